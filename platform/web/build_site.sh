#!/usr/bin/env bash
# Builds the web page into build-web/site/ with Emscripten (emcmake), taking the host tools it
# runs while building (mkpictures, mkeditor, the demo library) from a native build.
#   platform/web/build_site.sh NATIVE_BUILD_FOLDER
set -euo pipefail
cd "$(dirname "$0")/../.."
native=$(realpath "$1")
cmake --build "$native" -j"${OX_JOBS:-$(nproc)}" --target mkpictures mkeditor oxbanner_demo >/dev/null
# Debian's Emscripten finds Debian's acorn there.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B build-web -DOX_WEB=ON -DCMAKE_BUILD_TYPE=Release \
  -DOX_NATIVE_BUILD="$native" >/dev/null
cmake --build build-web -j"${OX_JOBS:-$(nproc)}" --target oxdos_web
