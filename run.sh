#!/usr/bin/env bash
# Builds the programs and starts a DOS session in this terminal, in a demo folder that holds a
# stand-in Ornatex executable: OXFONTS, OXSETUP and OXCATCH run there as DOS commands.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh
cmake -S . -B build -DOX_SANITIZE=ON >/dev/null
cmake --build build -j"$(nproc)" --target oxdos oxfonts oxsetup oxcatch mkeditor oxbanner oxbanner_demo
mkdir -p build/demo
[ -f build/demo/ORNATEX.EXE ] || build/bin/mkeditor build/demo/ORNATEX.EXE
cd build/demo
exec ../bin/oxdos "$@"
