#!/usr/bin/env bash
# Builds the programs (release, in build-release) and starts a DOS session in this terminal, in
# a demo folder that holds a stand-in Ornatex executable: OXFONTS, OXSETUP and OXCATCH run there
# as DOS commands. Ctrl-] then q leaves the session from anywhere.
# `./run.sh --web [--port N]` builds the session as a web page (build-web/site) and serves it on
# http://127.0.0.1:8080/.
set -euo pipefail
cd "$(dirname "$0")"
if [ "${1:-}" = --web ]; then
  ./tools/install-deps.sh web
  port=8080
  [ "${2:-}" = --port ] && port=${3:?--port needs a number}
  cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DOX_SANITIZE=OFF -DOX_TESTS=OFF >/dev/null
  ./platform/web/build_site.sh build-release
  exec node platform/web/serve.mjs build-web/site --port "$port"
fi
./tools/install-deps.sh run
echo "Configuring the release build in build-release"
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DOX_SANITIZE=OFF -DOX_TESTS=OFF >/dev/null
cmake --build build-release -j"$(nproc)" \
  --target oxdos oxfonts oxsetup oxcatch mkeditor oxbanner oxbanner_demo oxcatch-run
mkdir -p build-release/demo
[ -f build-release/demo/ORNATEX.EXE ] || build-release/bin/mkeditor build-release/demo/ORNATEX.EXE
cd build-release/demo
exec ../bin/oxdos "$@"
