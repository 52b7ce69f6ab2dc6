#!/usr/bin/env bash
# Builds the programs (release, in build-release) and starts a DOS session in this terminal, in
# a demo folder that holds a stand-in Ornatex executable: OXFONTS, OXSETUP and OXCATCH run there
# as DOS commands. Ctrl-] then q leaves the session from anywhere.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh run
echo "Configuring the release build in build-release"
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DOX_SANITIZE=OFF -DOX_TESTS=OFF >/dev/null
cmake --build build-release -j"$(nproc)" \
  --target oxdos oxfonts oxsetup oxcatch mkeditor oxbanner oxbanner_demo oxcatch-run
mkdir -p build-release/demo
[ -f build-release/demo/ORNATEX.EXE ] || build-release/bin/mkeditor build-release/demo/ORNATEX.EXE
cd build-release/demo
exec ../bin/oxdos "$@"
