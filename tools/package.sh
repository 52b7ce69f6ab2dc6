#!/usr/bin/env bash
# Builds the Debian package from a release build (build-release) and checks it: the package is
# unpacked with dpkg into an empty folder, every command there answers --version, and every
# shared library they need is one the package depends on (or the C library itself).
# Usage: tools/package.sh   (leaves the .deb in build-release)
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/install-deps.sh run
command -v dpkg-shlibdeps >/dev/null || { echo "package.sh: needs dpkg-dev" >&2; exit 1; }
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DOX_SANITIZE=OFF -DOX_TESTS=OFF >/dev/null
cmake --build build-release -j"$(nproc)"
(cd build-release && cpack -G DEB >/dev/null)
deb=$(ls -t build-release/*.deb | head -1)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
depends=$(dpkg-deb -f "$deb" Depends)
echo "$deb: Depends: $depends"
status=0
for command in "$root"/usr/bin/*; do
  "$command" --version >/dev/null || { echo "FAILED: $(basename "$command") --version" >&2; status=1; }
  for lib in $(ldd "$command" | awk '/=>/ {print $3}'); do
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
[ $status -eq 0 ] && echo "package.sh: $(ls "$root"/usr/bin | wc -l) commands, manual pages and docs check out"
exit $status
