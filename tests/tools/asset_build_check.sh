#!/bin/sh
# Builds a throw-away asset folder with the game's asset rules and checks the outcome.
# usage: asset_build_check.sh CMAKE GENERATOR ASSET_RULES TOOL CASE
#   good     a valid drawing and recipe build, and the manifest lists both with their sizes
#   recipe   a recipe with a mistake on line 3 fails the build naming FILE:3
#   svg      a drawing broken on line 3 fails the build naming FILE:3
#   program  a missing sox stops the configure naming sox
#   name     a recipe whose name holds a space stops the configure naming the file
#   removed  after a recipe is deleted, a rebuild drops its WAV and its manifest entry
set -u
cmake=$1; generator=$2; rules=$3; tool=$4; case=$5
project=$(cd "$(dirname "$0")/asset_project" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
src=$work/assets
mkdir -p "$src/art/shapes" "$src/sounds/beeps"

cat >"$src/art/shapes/dot.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="24" height="16">
  <circle cx="8" cy="8" r="8" fill="#40A0FF"/>
</svg>
SVG
cat >"$src/sounds/beeps/short.recipe" <<'RECIPE'
# a quarter-second beep
tone sine A4 0.25
RECIPE

case $case in
  recipe)
    cat >"$src/sounds/beeps/broken.recipe" <<'RECIPE'
# the wave on line 3 does not exist
tone sine C5 0.1
tone wobble C5 0.1
RECIPE
    want="sounds/beeps/broken.recipe:3: error: unknown wave 'wobble'";;
  svg)
    cat >"$src/art/shapes/broken.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">
  <rect width="10" height="10"
</svg>
SVG
    want="art/shapes/broken.svg:3: error:";;
  program)
    extra="-DHV_SOX=$work/no-such-folder/sox"
    want="sox was not found";;
  name)
    printf 'tone sine A4 0.1\n' >"$src/sounds/beeps/two words.recipe"
    want="  $src/sounds/beeps/two words.recipe"
    also="An asset name may hold only";;
  good | removed) want="";;
  *) echo "unknown case $case" >&2; exit 2;;
esac

log=$work/log.txt
"$cmake" -S "$project" -B "$work/build" -G "$generator" -DHV_ASSET_RULES="$rules" \
  -DHV_ASSETTOOL="$tool" -DASSET_SOURCE_DIR="$src" ${extra:-} >"$log" 2>&1
configured=$?
built=1
if [ $configured -eq 0 ]; then
  "$cmake" --build "$work/build" -j1 >>"$log" 2>&1
  built=$?
fi

fail() { echo "$case: $1" >&2; cat "$log" >&2; exit 1; }
if [ "$case" = removed ]; then
  [ $built -eq 0 ] || fail "the first build failed"
  [ -f "$work/build/assets/sounds/beeps/short.wav" ] || fail "no WAV was written"
  rm "$src/sounds/beeps/short.recipe"
  "$cmake" --build "$work/build" -j1 >>"$log" 2>&1 || fail "the rebuild failed"
  [ -f "$work/build/assets/sounds/beeps/short.wav" ] && fail "the WAV of the deleted recipe is left"
  grep -q '"beeps/short"' "$work/build/assets/manifest.json" && fail "the manifest still lists it"
  grep -q '"shapes/dot"' "$work/build/assets/manifest.json" || fail "the manifest lost the sprite"
  exit 0
fi
if [ "$case" = good ]; then
  [ $built -eq 0 ] || fail "the build failed"
  manifest=$work/build/assets/manifest.json
  grep -q '"shapes/dot"' "$manifest" || fail "the manifest lacks the sprite"
  grep -q '"width": 24' "$manifest" || fail "the manifest lacks the sprite's width"
  grep -q '"height": 16' "$manifest" || fail "the manifest lacks the sprite's height"
  grep -q '"beeps/short"' "$manifest" || fail "the manifest lacks the sound"
  grep -q '"seconds": 0.25' "$manifest" || fail "the manifest lacks the sound's length"
  [ -f "$work/build/assets/art/shapes/dot.png" ] || fail "no PNG was written"
  [ -f "$work/build/assets/sounds/beeps/short.wav" ] || fail "no WAV was written"
  exit 0
fi
[ $built -ne 0 ] || fail "the build succeeded despite the broken input"
grep -qF -- "$want" "$log" || fail "the output does not say '$want'"
grep -qF -- "${also:-$want}" "$log" || fail "the output does not say '$also'"
if [ "$case" = program ] || [ "$case" = name ]; then
  [ $configured -ne 0 ] || fail "the configure went through"
else
  # The broken file must leave no output behind that a later build would take as done.
  ls "$work/build/assets/sounds/beeps/broken.wav" "$work/build/assets/art/shapes/broken.png" \
    >/dev/null 2>&1 && fail "a broken input left an output file"
fi
exit 0
