#!/usr/bin/env bash
# Builds the programs (release, in build-release) and starts a DOS session in this terminal, in
# a demo folder that holds a stand-in Ornatex executable and a font library made from our demo
# fonts: OXFONTS, OXSETUP and OXCATCH run there as DOS commands. Ctrl-] then q leaves the
# session from anywhere. OX_JOBS limits the build's parallel jobs (one per core by default).
# `./run.sh --web [--port N]` builds the session as a web page (build-web/site) and serves it on
# http://127.0.0.1:8080/.
set -euo pipefail
cd "$(dirname "$0")"
source tools/jobs.sh
export OX_JOBS=$jobs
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
# Everything that `cmake --install` puts in place is built, manual pages included.
cmake --build build-release -j"$jobs"
mkdir -p build-release/demo
# What the user changed there stays: each file is put in place only when it is missing.
[ -f build-release/demo/ORNATEX.EXE ] || build-release/bin/mkeditor build-release/demo/ORNATEX.EXE
[ -f build-release/demo/OXFONTS.OXF ] ||
  cp build-release/share/oxbanner/demo.oxf build-release/demo/OXFONTS.OXF
cd build-release/demo
exec ../bin/oxdos "$@"
