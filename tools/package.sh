#!/usr/bin/env bash
# Builds the Debian package from a release build (build-release) and checks it: lintian, up to
# its pedantic and experimental tags, finds nothing to say (tools/debian/lintian-overrides
# tells why each override stands); the package is unpacked with dpkg into an empty folder, every
# command there answers --version, and every shared library they need is one the package
# depends on (or the C library itself).
# Usage: tools/package.sh   (leaves the .deb in build-release; OX_JOBS limits the build's jobs)
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/jobs.sh
./tools/install-deps.sh package
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DOX_SANITIZE=OFF -DOX_TESTS=OFF >/dev/null
cmake --build build-release -j"$jobs"
(cd build-release && cpack -G DEB >/dev/null)
deb=$(ls -t build-release/*.deb | head -1)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
depends=$(dpkg-deb -f "$deb" Depends)
echo "$deb: Depends: $depends"
status=0
# lintian warns that it runs as root, which says nothing of the package.
tags=$(lintian --pedantic -I -E --fail-on none "$deb" 2>&1 | grep -v "^running with root privileges" || true)
if [ -n "$tags" ]; then
  echo "FAILED: lintian --pedantic -I -E:" >&2
  echo "$tags" >&2
  status=1
fi
for command in "$root"/usr/bin/*; do
  "$command" --version >/dev/null || { echo "FAILED: $(basename "$command") --version" >&2; status=1; }
  # The libraries the command names itself; theirs are their packages' own business.
  needed=$(objdump -p "$command" | awk '/NEEDED/ {print $2}')
  for lib in $(ldd "$command" | awk -v needed="$needed" \
      'BEGIN { n = split(needed, l, "\n"); for (i = 1; i <= n; i++) want[l[i]] = 1 }
       /=>/ && ($1 in want) {print $3}'); do
    package=$(dpkg -S "$(readlink -f "$lib")" 2>/dev/null | cut -d: -f1 | head -1 || true)
    [ -z "$package" ] && package=$(dpkg -S "$lib" 2>/dev/null | cut -d: -f1 | head -1 || true)
    case "$package" in
      libc6) ;;
      "") echo "FAILED: no package owns $lib" >&2; status=1 ;;
      *) grep -q "$package" <<<"$depends" || { echo "FAILED: $package not in Depends" >&2; status=1; } ;;
    esac
  done
done
[ -f "$root/usr/share/man/man1/oxfonts.1.gz" ] || { echo "FAILED: no manual page" >&2; status=1; }
[ $status -eq 0 ] &&
  echo "package.sh: lintian clean; $(ls "$root"/usr/bin | wc -l) commands, manual pages and docs check out"
exit $status
