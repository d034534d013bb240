#!/usr/bin/env bash
# Builds the scene-loader fuzz target (Clang, libFuzzer, ASan + UBSan) and runs it for a while
# on a scratch copy of the shipped scenes and of fuzz/corpus/scene_loader (libFuzzer adds what
# it finds to that copy).
#   scripts/fuzz.sh [SECONDS]      (default 180; HV_FUZZ_SEED picks the run, default 1, so CI
#                                   repeats the same search)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-180}
scripts/build.sh fuzz fuzz_scene_loader
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp assets/scenes/*.json "$corpus"/
# Inputs that once found a fault, so every run tries them again.
cp fuzz/corpus/scene_loader/*.json "$corpus"/
# Scene files run to a few hundred kilobytes: inputs may be as long as the longest of them.
max_len=$(stat -c %s assets/scenes/*.json | sort -n | tail -1)
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  build/fuzz/fuzz_scene_loader "$corpus" -max_total_time="$seconds" -max_len="$max_len" \
  -timeout=30 -rss_limit_mb=4096 -print_final_stats=1 -seed="${HV_FUZZ_SEED:-1}"
