#!/usr/bin/env bash
# Records what xterm, kitty and alacritty send for every key in keys.list: starts a private X
# server (Xvfb), runs key_recorder in each terminal in turn, where it sets the terminal up as the
# programs do and presses the keys with xdotool, and writes one recording per terminal.
# Needs the Debian packages xvfb, xterm, kitty, alacritty and xdotool.
# Usage: record.sh BIN_FOLDER OUTPUT_FOLDER   (e.g. record.sh build/bin platform/terminal/recordings)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "$1" && pwd)
out=$(mkdir -p "$2" && cd "$2" && pwd)
source "$here/xvfb.sh"
start_xvfb

version_of() {
  case $1 in
    xterm) xterm -version | sed 's/^XTerm(\(.*\))$/\1/' ;;
    kitty) kitty --version | awk '{print $2}' ;;
    alacritty) alacritty --version | awk '{print $2}' ;;
  esac
}

for terminal in xterm kitty alacritty; do
  version=$(version_of "$terminal")
  echo "recording $terminal $version"
  run_in_terminal "$terminal" "$bin/key_recorder" "$here/keys.list" "$out/$terminal.keys" \
    "$terminal $version"
done
