#!/bin/sh
# Runs the scenario scripts of one folder in name order, each in a fresh launch of the game
# headless, all sharing one data folder: what the first launch stores, the next one finds.
# usage: run_restart.sh HARROWVALE FOLDER
bin=$1; folder=$2
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
for script in "$folder"/*.hvs; do
  "$bin" --headless --script "$script" --data-dir "$data" --seed 1 || {
    echo "launch $script failed" >&2
    exit 1
  }
done
exit 0
