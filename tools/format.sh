#!/usr/bin/env bash
# clang-format over the tree's C++ files, with the tree's .clang-format.
# Usage: tools/format.sh [--check | --fix] [file...]
#   --check (the default): lists the files whose layout differs and fails if there are any.
#   --fix: rewrites them in place.
# Without files, every .h and .cpp under the parts of the tree (build folders aside).
set -euo pipefail
cd "$(dirname "$0")/.."
mode=--check
case "${1:-}" in
  --check | --fix) mode=$1; shift ;;
  -*) echo "usage: tools/format.sh [--check | --fix] [file...]" >&2; exit 2 ;;
esac
format=$(command -v clang-format || true)
[ -n "$format" ] || { echo "clang-format not found (tools/install-deps.sh installs it)" >&2; exit 2; }
if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files -- '*.h' '*.cpp' | grep -E '^(platform|fonts|setup|capture|tools|fuzz)/')
fi
if [ "$mode" = --fix ]; then
  "$format" -i --style=file "${files[@]}"
  exit 0
fi
differ=0
for f in "${files[@]}"; do
  if ! "$format" --style=file "$f" | cmp -s - "$f"; then
    echo "$f"
    differ=1
  fi
done
[ $differ = 0 ] || echo "tools/format.sh --fix rewrites the files above" >&2
exit $differ
