#!/bin/sh
# Runs one scenario script headless in a fresh data folder and checks the exit code.
# usage: run_scenario.sh HARROWVALE SCRIPT EXPECTED_CODE [MORE OPTIONS...]
bin=$1; script=$2; want=$3
shift 3
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$bin" --headless --script "$script" --data-dir "$data" --seed 1 "$@"
got=$?
if [ "$got" -ne "$want" ]; then
  echo "scenario $script: exit code $got, expected $want" >&2
  exit 1
fi
exit 0
