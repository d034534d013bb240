#!/usr/bin/env bash
# Sets up, builds and plays the game: in a window when there is a display,
# otherwise the demo scenario headless, with screenshots of what it shows.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh default
data=${HV_DATA_DIR:-$HOME/.local/share/harrowvale}
mkdir -p "$data"
shots=build/default/screenshots
mkdir -p "$shots"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  # The demo tour in the window, then the game is the player's.
  exec build/default/harrowvale --script assets/demo.hvs --data-dir "$data" --output-dir "$shots" "$@"
fi
echo "No display found: playing the demo scenario headless."
build/default/harrowvale --headless --verbose --script assets/demo.hvs --data-dir "$data" \
  --output-dir "$shots" "$@"
echo "Demo finished; screenshots of what it showed are in $shots/:"
ls -1 "$shots"
