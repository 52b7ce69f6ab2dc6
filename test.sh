#!/usr/bin/env bash
# Builds everything under AddressSanitizer and UndefinedBehaviorSanitizer and runs every test,
# builds the web page and drives it in a browser, then runs each fuzz target for a few seconds,
# and builds the Debian package from a release build and checks it. OX_JOBS limits the parallel
# jobs of builds and tests (one per core by default).
set -euo pipefail
cd "$(dirname "$0")"
source tools/jobs.sh
export OX_JOBS=$jobs
./tools/install-deps.sh test
cmake -S . -B build -DOX_SANITIZE=ON >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure --timeout 600 -j"$jobs")
# The web page, built once, in headless Chromium.
./platform/web/build_site.sh build
node platform/web/page_test.mjs build-web/site build-web/npm/node_modules build-web/test-output
# A few seconds of each fuzz target, built with clang and libFuzzer.
if command -v clang++ >/dev/null; then
  OX_FUZZ_FRESH=1 ./tools/fuzz.sh 5
else
  echo "clang++ not found: the fuzz targets were not run"
fi
./tools/package.sh
