#!/usr/bin/env bash
# Builds the libraries the browser build links (SDL2 with its image, font and sound
# companions, Box2D, SQLite, FreeType) for WebAssembly, from Debian's source packages,
# into a cache folder that later runs reuse:
#   scripts/web-deps.sh            prints the cache folder when it is complete
# The cache is ${HV_WEB_CACHE:-~/.cache/harrowvale-web}; delete it to rebuild.
# Runs at the same time take turns (a lock in the cache folder): the second waits, then finds
# the first one's libraries. The libraries count as complete only once the last step has run
# (a marker written last); whatever a failed or killed run left is thrown away by the next.
# HV_WEB_DEPS_BUILD names a program run instead of the library build, with the prefix and the
# cache folder as arguments (the script's own tests use a short one).
set -euo pipefail
cd "$(dirname "$0")/.."

CACHE=${HV_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/harrowvale-web}
PREFIX=$CACHE/prefix
STAMP=$PREFIX/.complete-v1
if [ -f "$STAMP" ]; then
  echo "$PREFIX"
  exit 0
fi

mkdir -p "$CACHE"
exec 9>"$CACHE/.lock"
if ! flock -n 9; then
  echo "web-deps: another run is building $CACHE; waiting for it" >&2
  flock 9
fi
if [ -f "$STAMP" ]; then
  echo "$PREFIX"
  exit 0
fi
# No marker: what is here is a failed or killed run's. Only the downloaded source archives are
# kept (apt checks them against their checksums); sources are unpacked again and everything
# built is made again.
rm -rf "$PREFIX" "$CACHE/build"
if [ -d "$CACHE/src" ]; then
  find "$CACHE/src" -mindepth 1 -maxdepth 1 -type d -exec rm -rf {} +
fi
mkdir -p "$PREFIX"

if [ -n "${HV_WEB_DEPS_BUILD:-}" ]; then
  "$HV_WEB_DEPS_BUILD" "$PREFIX" "$CACHE" >&2
  touch "$STAMP"
  echo "$PREFIX"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

need=()
for p in emscripten dpkg-dev tcl xz-utils nlohmann-json3-dev libtweeny-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  $SUDO apt-get update -q >&2
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${need[@]}" >&2
fi

# Source packages need a deb-src entry; add one for the machine's own suites if none exists.
if ! grep -rqs "deb-src" /etc/apt/sources.list /etc/apt/sources.list.d/; then
  suites=$(. /etc/os-release && echo "$VERSION_CODENAME $VERSION_CODENAME-updates")
  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$suites" | $SUDO tee /etc/apt/sources.list.d/harrowvale-deb-src.sources >/dev/null
  $SUDO apt-get update -q >&2
fi

# Debian's emscripten finds its JavaScript tools (acorn and friends) among Debian's node
# modules; a Node.js from elsewhere does not look there by itself.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

SRC=$CACHE/src
BUILD=$CACHE/build
mkdir -p "$SRC" "$BUILD"
JOBS=$(nproc)
FLAGS="-O2 -pthread"

fetch() {  # fetch PACKAGE DIRNAME: unpacked upstream source of a Debian source package
  local pkg=$1 dir=$2
  if [ ! -d "$SRC/$dir" ]; then
    (cd "$SRC" && apt-get source --download-only -q "$pkg" >&2)
    local orig
    orig=$(ls "$SRC"/"${pkg}"_*.orig.tar.* | grep -v -E -- '-(www|ft2demos|ft2docs)|\.asc$' | head -1)
    tar -xf "$orig" -C "$SRC"
  fi
  echo "$SRC/$dir"
}

cmake_dep() {  # cmake_dep SOURCE NAME ARGS...
  local src=$1 name=$2
  shift 2
  emcmake cmake -S "$src" -B "$BUILD/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" \
    -DCMAKE_FIND_ROOT_PATH="$PREFIX" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_C_FLAGS="$FLAGS" -DCMAKE_CXX_FLAGS="$FLAGS" "$@" >&2
  cmake --build "$BUILD/$name" -j "$JOBS" >&2
  cmake --install "$BUILD/$name" >&2
}

sdl=$(fetch libsdl2 SDL2-2.26.5)
cmake_dep "$sdl" sdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=ON -DSDL_THREADS=ON

ft=$(fetch freetype freetype-2.12.1)
cmake_dep "$ft" freetype -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON

img=$(fetch libsdl2-image SDL2_image-2.6.3)
cmake_dep "$img" sdl2_image -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF -DSDL2IMAGE_BACKEND_STB=ON \
  -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF \
  -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF

ttf=$(fetch libsdl2-ttf SDL2_ttf-2.20.1)
cmake_dep "$ttf" sdl2_ttf -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF

mix=$(fetch libsdl2-mixer SDL2_mixer-2.6.2)
cmake_dep "$mix" sdl2_mixer -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_CMD=OFF

b2=$(fetch box2d box2d-2.4.1)
cmake_dep "$b2" box2d -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF

sq=$(fetch sqlite3 sqlite3-3.40.1)
if [ ! -f "$BUILD/sqlite/sqlite3.c" ]; then
  mkdir -p "$BUILD/sqlite"
  (cd "$BUILD/sqlite" && "$sq/configure" --disable-tcl >&2 && make sqlite3.c >&2)
fi
emcc $FLAGS -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=1 -c "$BUILD/sqlite/sqlite3.c" -o "$BUILD/sqlite/sqlite3.o"
mkdir -p "$PREFIX/lib" "$PREFIX/include"
emar rcs "$PREFIX/lib/libsqlite3.a" "$BUILD/sqlite/sqlite3.o"
cp "$BUILD/sqlite/sqlite3.h" "$PREFIX/include/"

# Header-only libraries come from the machine's own packages.
cp -r /usr/include/nlohmann "$PREFIX/include/"
cp -r /usr/include/tweeny "$PREFIX/include/"
for f in /usr/include/tweeny*.h; do [ -e "$f" ] && cp "$f" "$PREFIX/include/"; done

mkdir -p "$PREFIX/share/cmake"
cp -r /usr/share/cmake/nlohmann_json "$PREFIX/share/cmake/"

touch "$STAMP"
echo "$PREFIX"
