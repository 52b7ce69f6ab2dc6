#!/usr/bin/env bash
# Kill test: OXFONTS rewrites its library (moving a font) and OXSETUP saves the editor's
# executable (flipping the keyboard driver), over and over, and each is killed with SIGKILL at a
# random moment. After every kill the file must be one that a finished run could have left:
# never torn, never half written. A temporary file a kill leaves behind is counted, and one
# more clean run must remove it.
#
#   tools/killtest/kill_test.sh [TRIALS] [BUILD_DIR]     (defaults: 300 trials each, build)
#
# Too slow for CI (a few minutes for the default count); run it by hand after changing how a
# file is written.
set -euo pipefail
cd "$(dirname "$0")/../.."
trials=${1:-300}
build=${2:-build}
bin=$build/bin/ox_killtest
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j3 --target ox_killtest >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
for what in fonts setup; do
  folder=$work/$what
  "$bin" "$what" "$folder" init
  file=$(ls "$folder")
  torn=0
  temps=0
  declare -A states=()
  for ((i = 0; i < trials; i++)); do
    "$bin" "$what" "$folder" run &
    pid=$!
    sleep "0.$(printf '%03d' $((RANDOM % 400 + 10)))"
    kill -9 "$pid"
    wait "$pid" 2>/dev/null || true
    if ! out=$("$bin" "$what" "$folder" check); then torn=$((torn + 1)); fi
    [[ $out == *temp* ]] && temps=$((temps + 1))
    states[$(md5sum <"$folder/$file" | cut -c1-32)]=1
  done
  "$bin" "$what" "$folder" once
  out=$("$bin" "$what" "$folder" check) || torn=$((torn + 1))
  left=$([[ $out == *temp* ]] && echo "a temporary file stayed" || echo "no temporary file stayed")
  echo "$what: $trials kills, $torn torn, $temps left a temporary file behind," \
    "${#states[@]} different whole files seen; after one more run $left"
  unset states
  if ((torn > 0)) || [[ $out == *temp* ]]; then failed=1; fi
done
exit $failed
