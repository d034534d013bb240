#!/usr/bin/env bash
# Sets up, builds and runs every test. With --sanitizers also runs the tests in
# the AddressSanitizer + UndefinedBehaviorSanitizer build, the threaded tests
# under ThreadSanitizer, the Release builds, every test in the Clang build, and the
# fuzz targets for a few minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh default
ctest --preset default -j "$(nproc)"
if [ "${1:-}" = "--sanitizers" ]; then
  scripts/build.sh asan
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --preset asan -j "$(nproc)"
  # Only the threaded tests run under ThreadSanitizer, so only they are built there.
  scripts/build.sh tsan hv_thread_tests
  ctest --preset tsan -j "$(nproc)"
  # A packager's Release build with each compiler (-O3 finds warnings the other builds do not).
  scripts/build.sh release
  scripts/build.sh release-clang
  # Android's and the browser's compilers are Clang: it must build warning-free and pass too.
  scripts/build.sh clang
  ctest --preset clang -j "$(nproc)"
  # The scene loader fuzzed for three minutes from the shipped scenes, the network side (remote
  # settings, the cross-promotion descriptor, the icon check and decode) for a minute each.
  scripts/fuzz.sh 180 scene_loader
  scripts/fuzz.sh 60 remote_settings cross_promo_descriptor picture_check
fi
