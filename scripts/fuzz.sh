#!/usr/bin/env bash
# Builds the libFuzzer targets (Clang, libFuzzer, ASan + UBSan) and runs each for a while from its
# seed inputs, on a scratch copy (libFuzzer adds what it finds to that copy). Prints, per target,
# the executions and the findings; findings are kept in build/fuzz/findings/TARGET/.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#     SECONDS  per target (default 180)
#     TARGET   scene_loader, remote_settings, cross_promo_descriptor, picture_check (default all)
#   HV_FUZZ_SEED picks the run (default 1, so CI repeats the same search); HV_BUILD_JOBS the
#   build's parallel jobs (default all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-180}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(scene_loader remote_settings cross_promo_descriptor picture_check)
fi
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${HV_BUILD_JOBS:-$(nproc)}" --target "${targets[@]/#/fuzz_}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for t in "${targets[@]}"; do
  corpus="$work/$t"
  findings="$work/$t-findings"
  mkdir -p "$corpus" "$findings"
  # Network answers are capped at 64 kB for remote settings (the descriptor at 256 kB, but its
  # structure, not its length, is what the parse is about); icons are checked by their header,
  # so a few dozen kilobytes reach every decoder path. A picture whose header lies about its
  # size must not get near the memory limit: 1 GB is far below what the seeds' headers claim.
  case $t in
    scene_loader)
      cp assets/scenes/*.json "$corpus"/
      # Scene files run to a few hundred kilobytes: inputs may be as long as the longest of them.
      max_len=$(stat -c %s assets/scenes/*.json | sort -n | tail -1)
      limits=(-timeout=30 -rss_limit_mb=4096)
      ;;
    picture_check) max_len=65536 limits=(-timeout=10 -rss_limit_mb=1024) ;;
    *) max_len=65536 limits=(-timeout=10 -rss_limit_mb=2048) ;;
  esac
  if [ -d "fuzz/corpus/$t" ]; then cp "fuzz/corpus/$t"/* "$corpus"/; fi
  log="$work/$t.log"
  ran=0
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "build/fuzz/fuzz_$t" "$corpus" -max_total_time="$seconds" -max_len="$max_len" \
    "${limits[@]}" -artifact_prefix="$findings/" -print_final_stats=1 \
    -seed="${HV_FUZZ_SEED:-1}" >"$log" 2>&1 || ran=$?
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  found=$(find "$findings" -type f | wc -l)
  echo "fuzz_$t: ${execs:-unknown} executions in $seconds s, $found findings (exit $ran)"
  if [ "$ran" -ne 0 ] || [ "$found" -ne 0 ]; then
    status=1
    mkdir -p "build/fuzz/findings/$t"
    cp "$findings"/* "build/fuzz/findings/$t"/ 2>/dev/null || true
    cp "$log" "build/fuzz/findings/$t/run.log"
    tail -40 "$log"
  fi
done
exit $status
