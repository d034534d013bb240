#!/usr/bin/env bash
# Builds Harrowvale for the browser (build/web/harrowvale.html, .js, .wasm, .data):
#   scripts/web.sh            set up and build
#   scripts/web.sh --serve    ... then serve it on http://127.0.0.1:8080 for playing
#   scripts/web.sh --test     ... then play it in headless Chromium and check it
# The WebAssembly libraries are built once into a cache (scripts/web-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-}

scripts/setup.sh
HV_WEB_PREFIX=$(scripts/web-deps.sh)
export HV_WEB_PREFIX
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# Pictures, sounds and fonts are made by the desktop asset tools, then preloaded.
scripts/build.sh default hv_assets
emcmake cmake --preset web >/dev/null
cmake --build --preset web -j "$(nproc)"
ls -l build/web/harrowvale.html build/web/harrowvale.js build/web/harrowvale.wasm build/web/harrowvale.data

case "$mode" in
  --serve)
    exec python3 web/serve.py build/web "${HV_WEB_PORT:-8080}"
    ;;
  --test)
    exec bash tests/web/run.sh
    ;;
  "") ;;
  *)
    echo "usage: scripts/web.sh [--serve|--test]" >&2
    exit 2
    ;;
esac
