#!/usr/bin/env bash
# The browser-library cache of scripts/web-deps.sh, with a short stand-in for the library build
# (HV_WEB_DEPS_BUILD): runs at the same time take turns and share one build; a failed or killed
# run leaves nothing a later run takes as complete.
#   web_deps_cache_check.sh SCRIPT
set -uo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The stand-in: notes each run, holds the build for a moment, and fails when another build is
# inside the same prefix at the same time. FAKE_MODE=fail stops half-way with an error,
# FAKE_MODE=hang waits to be killed.
cat > "$work/fake-build" <<'FAKE'
#!/usr/bin/env bash
prefix=$1 cache=$2
echo run >> "$FAKE_RUNS"
if [ -e "$prefix/lib/building" ]; then
  echo "two builds in one prefix" >&2
  exit 3
fi
if [ -e "$cache/src/lib-1.0/half" ]; then
  echo "a half-unpacked source was taken for a whole one" >&2
  exit 4
fi
mkdir -p "$prefix/lib" "$cache/src/lib-1.0"
touch "$prefix/lib/building" "$cache/src/lib_1.0.orig.tar.xz"
echo half > "$prefix/lib/libSDL2.a"
case ${FAKE_MODE:-ok} in
  fail)
    touch "$cache/src/lib-1.0/half"
    exit 1
    ;;
  hang) sleep 60 ;;
esac
sleep 1
echo whole > "$prefix/lib/libSDL2.a"
rm "$prefix/lib/building"
FAKE
chmod +x "$work/fake-build"

run() {  # run CACHE [MODE]: the script against a cache (a minute at most)
  HV_WEB_CACHE=$1 HV_WEB_DEPS_BUILD="$work/fake-build" FAKE_RUNS="$1.runs" FAKE_MODE=${2:-ok} \
    timeout 60 "$script"
}
runs() { [ -f "$1.runs" ] && wc -l < "$1.runs" | tr -d ' ' || echo 0; }

# Two at once: both succeed, print the same prefix, and the build ran once.
cache=$work/together
run "$cache" > "$work/a" 2> "$work/a.err" &
a=$!
run "$cache" > "$work/b" 2> "$work/b.err" &
b=$!
wait $a || fail "first of two runs at once failed: $(cat "$work/a.err")"
wait $b || fail "second of two runs at once failed: $(cat "$work/b.err")"
[ "$(cat "$work/a")" = "$cache/prefix" ] || fail "first run printed '$(cat "$work/a")'"
[ "$(cat "$work/b")" = "$cache/prefix" ] || fail "second run printed '$(cat "$work/b")'"
[ "$(runs "$cache")" = 1 ] || fail "two runs at once built $(runs "$cache") times, not once"
[ "$(cat "$cache/prefix/lib/libSDL2.a")" = whole ] || fail "the shared build is not whole"
# A complete cache is reused without building.
run "$cache" > /dev/null 2>&1 || fail "a run on a complete cache failed"
[ "$(runs "$cache")" = 1 ] || fail "a complete cache was built again"

# A failed run: an error, no cache to use; the next run builds afresh.
cache=$work/failed
if run "$cache" fail > /dev/null 2>&1; then fail "a failed build ended with success"; fi
[ ! -e "$cache/prefix/.complete-v1" ] || fail "a failed build marked the cache complete"
run "$cache" > "$work/c" 2> "$work/c.err" || fail "the run after a failed one failed: $(cat "$work/c.err")"
[ "$(runs "$cache")" = 2 ] || fail "the run after a failed one did not build"
[ "$(cat "$cache/prefix/lib/libSDL2.a")" = whole ] || fail "the run after a failed one is not whole"
[ -e "$cache/src/lib_1.0.orig.tar.xz" ] || fail "a downloaded source archive was thrown away"

# A killed run (its lock goes with it): the next run waits for nothing and builds afresh.
cache=$work/killed
# In a session of its own, so the run and everything it started go with one kill.
HV_WEB_CACHE=$cache HV_WEB_DEPS_BUILD="$work/fake-build" FAKE_RUNS="$cache.runs" FAKE_MODE=hang \
  setsid "$script" > /dev/null 2>&1 &
k=$!
for _ in $(seq 100); do [ -e "$cache/prefix/lib/building" ] && break; sleep 0.1; done
[ -e "$cache/prefix/lib/building" ] || fail "the run to be killed never started building"
kill -9 -- -$k
wait $k 2> /dev/null
[ ! -e "$cache/prefix/.complete-v1" ] || fail "a killed build marked the cache complete"
run "$cache" > "$work/d" 2> "$work/d.err" || fail "the run after a killed one failed: $(cat "$work/d.err")"
[ "$(runs "$cache")" = 2 ] || fail "the run after a killed one did not build"
[ "$(cat "$cache/prefix/lib/libSDL2.a")" = whole ] || fail "the run after a killed one is not whole"

if [ $failures -gt 0 ]; then exit 1; fi
echo "web-deps cache: all cases passed"
