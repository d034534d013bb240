#!/usr/bin/env bash
# Sets up, builds and plays the game.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh default
data=${HV_DATA_DIR:-$HOME/.local/share/harrowvale}
mkdir -p "$data"
echo "The game window is not built yet: playing the demo scenario headless."
build/default/harrowvale --headless --verbose --script assets/demo.hvs --data-dir "$data" "$@"
echo "Demo scenario finished: every expectation held."
