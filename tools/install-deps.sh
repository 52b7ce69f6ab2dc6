#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks for building, testing and running.
set -euo pipefail
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
[ -f /usr/include/gmock/gmock.h ] || need+=(libgmock-dev)
[ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
command -v dosbox >/dev/null || need+=(dosbox)
command -v tmux >/dev/null || need+=(tmux)
# The keys test in real terminal emulators (tools/keys/terminals_test.sh).
command -v Xvfb >/dev/null || need+=(xvfb)
command -v xdotool >/dev/null || need+=(xdotool)
for terminal in xterm kitty alacritty; do
  command -v $terminal >/dev/null || need+=($terminal)
done
# The oxbanner tests check FIGlet import and export against these; oxbanner draws PNG files
# through ansilove.
command -v figlet >/dev/null || need+=(figlet)
command -v toilet >/dev/null || need+=(toilet)
[ -d /usr/share/figlet ] && ls /usr/share/figlet/*.tlf >/dev/null 2>&1 || need+=(toilet-fonts)
command -v ansilove >/dev/null || need+=(ansilove)
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}" >/dev/null
fi
