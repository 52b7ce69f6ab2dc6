#!/usr/bin/env bash
# Builds everything under AddressSanitizer and UndefinedBehaviorSanitizer and runs every test,
# then builds the Debian package from a release build and checks it.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh test
cmake -S . -B build -DOX_SANITIZE=ON >/dev/null
cmake --build build -j"$(nproc)"
(cd build && ctest --output-on-failure --timeout 600 -j"$(nproc)")
./tools/package.sh
