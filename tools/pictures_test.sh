#!/usr/bin/env bash
# The README's pictures are what tools/pictures.sh makes now, byte for byte: the programs run
# in oxdos under tmux and are captured and drawn again, and each picture is compared with the
# checked-in one. A picture that no longer matches fails, with the command that makes it anew.
# Usage: pictures_test.sh BIN_FOLDER PICTURES_FOLDER
set -u
bin=$1
checked_in=$(cd "$2" && pwd)
made=$(mktemp -d)
trap 'rm -rf "$made"' EXIT
tools=$(cd "$(dirname "$0")" && pwd)
"$tools/pictures.sh" "$bin" "$made" >/dev/null || { echo "FAILED: tools/pictures.sh"; exit 1; }
failed=0
for picture in "$checked_in"/*.png; do
  name=$(basename "$picture")
  if ! cmp -s "$picture" "$made/$name"; then
    echo "FAILED: docs/pictures/$name is not what tools/pictures.sh makes now"
    failed=1
  fi
done
for picture in "$made"/*.png; do
  [ -f "$checked_in/$(basename "$picture")" ] ||
    { echo "FAILED: tools/pictures.sh makes $(basename "$picture"), which the README lacks"; failed=1; }
done
[ $failed -eq 0 ] || echo "Make them anew with: tools/pictures.sh build-release/bin docs/pictures"
exit $failed
