#!/usr/bin/env bash
# Records what each terminal sends for every key in keys.list, with the terminal's default
# settings: starts a private X server (Xvfb), runs key_recorder in each terminal in turn, where
# it sets the terminal up as the programs do and presses the keys with xdotool, and writes one
# recording per terminal. Record one terminal at a time, on a quiet machine: a terminal busy
# drawing (a zoom) under a heavy load can lose a key.
# Needs the Debian packages xvfb, xdotool and the terminals (xterm, kitty, alacritty, pterm,
# xfce4-terminal, sakura, lxterminal, terminator, konsole, qterminal, rxvt-unicode, stterm,
# mlterm; dbus for the VTE and Qt ones); terminals not installed are skipped.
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
    *) dpkg-query -W -f '${Version}' "$(dpkg -S "$(command -v "$1")" | cut -d: -f1)" ;;
  esac
}

# TERMINALS names the ones to record (all that are installed by default).
for terminal in ${TERMINALS:-xterm kitty alacritty pterm xfce4-terminal sakura lxterminal terminator
                              konsole qterminal urxvt st mlterm}; do
  command -v "$terminal" >/dev/null || { echo "not installed: $terminal"; continue; }
  version=$(version_of "$terminal")
  echo "recording $terminal $version"
  run_in_terminal "$terminal" "$bin/key_recorder" "$here/keys.list" "$out/$terminal.keys" \
    "$terminal $version"
done
