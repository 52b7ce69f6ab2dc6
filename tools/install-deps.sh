#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks: this is the one list. `install-deps.sh run`
# installs only what building the programs needs; `install-deps.sh web` also what building the
# web page needs; `install-deps.sh package` what building and checking the Debian package needs;
# `install-deps.sh test` (the default) all that and what the tests use.
set -euo pipefail
purpose=${1:-test}
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
# oxcatch-run keeps its screen in libvterm.
[ -f /usr/include/vterm.h ] || need+=(libvterm-dev)
# oxcatch-run --png and oxbanner -o x.png draw their pictures with libansilove.
[ -f /usr/include/ansilove.h ] || need+=(libansilove-dev)
# The terminal description (terminfo) tells whether the terminal repeats characters.
[ -f /usr/include/term.h ] || need+=(libncurses-dev)
command -v pkg-config >/dev/null || need+=(pkg-config)
# Repeated builds reuse their objects.
command -v ccache >/dev/null || need+=(ccache)
# oxbanner reads zip-packed FIGlet and TOIlet fonts through minizip.
[ -f /usr/include/minizip/unzip.h ] || need+=(libminizip-dev)
if [ "$purpose" = package ] || [ "$purpose" = test ]; then
  command -v dpkg-shlibdeps >/dev/null || need+=(dpkg-dev)
  command -v lintian >/dev/null || need+=(lintian)
fi
if [ "$purpose" = web ] || [ "$purpose" = test ]; then
  # The web page: Emscripten (which runs on Debian's acorn) and the console font it shows.
  command -v emcc >/dev/null || need+=(emscripten)
  [ -d /usr/share/nodejs/acorn ] || need+=(node-acorn)
  [ -f /usr/share/consolefonts/default8x16.psf.gz ] || need+=(console-data)
fi
if [ "$purpose" = test ]; then
  # The web page's test drives Debian's Chromium.
  command -v chromium >/dev/null || need+=(chromium)
  command -v npm >/dev/null || need+=(npm)
  [ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
  [ -f /usr/include/gmock/gmock.h ] || need+=(libgmock-dev)
  [ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
  # oxcatch-run's tests unpack the pictures ansilove draws.
  [ -f /usr/include/zlib.h ] || need+=(zlib1g-dev)
  command -v dosbox >/dev/null || need+=(dosbox)
  command -v tmux >/dev/null || need+=(tmux)
  # The fuzz targets: clang, and libFuzzer's runtime from clang's compiler-rt.
  fuzzer_probe='extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }'
  if ! command -v clang++ >/dev/null; then
    need+=(clang libclang-rt-dev)
  elif ! echo "$fuzzer_probe" | clang++ -fsanitize=fuzzer -x c++ - -o /dev/null 2>/dev/null; then
    need+=(libclang-rt-dev)
  fi
  # The keys test in real terminal emulators (tools/keys/terminals_test.sh).
  command -v Xvfb >/dev/null || need+=(xvfb)
  command -v xdotool >/dev/null || need+=(xdotool)
  command -v xclip >/dev/null || need+=(xclip)
  # The same test's screenshots (xwd).
  command -v xwd >/dev/null || need+=(x11-apps)
  for terminal in xterm kitty alacritty; do
    command -v $terminal >/dev/null || need+=($terminal)
  done
  # Three light terminals of other kinds for the same test (a few MB; the VTE and Qt ones are
  # proven by their checked-in recordings instead: konsole alone pulls in KDE's frameworks).
  command -v st >/dev/null || need+=(stterm)
  command -v urxvt >/dev/null || need+=(rxvt-unicode)
  command -v pterm >/dev/null || need+=(pterm)
  # The oxbanner tests check FIGlet import and export against these, and oxbanner's pictures
  # against the ansilove program's; the README's pictures are drawn by it.
  command -v figlet >/dev/null || need+=(figlet)
  command -v toilet >/dev/null || need+=(toilet)
  [ -d /usr/share/figlet ] && ls /usr/share/figlet/*.tlf >/dev/null 2>&1 || need+=(toilet-fonts)
  command -v ansilove >/dev/null || need+=(ansilove)
  # tools/format.sh checks the layout of the C++ files.
  command -v clang-format >/dev/null || need+=(clang-format)
fi
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing with apt-get: ${need[*]}"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${need[@]}"
fi
# playwright-core (the browser driver of the web page's test) comes from npm into the build tree.
if [ "$purpose" = test ] && [ ! -d build-web/npm/node_modules/playwright-core ]; then
  echo "Installing playwright-core with npm into build-web/npm"
  mkdir -p build-web/npm
  npm install --prefix build-web/npm --no-audit --no-fund --silent playwright-core@1.66
fi
