#!/usr/bin/env bash
# Makes the README's pictures from real captures: the programs run in oxdos in a tmux pane of
# 80x25, a resident OXCATCH /ANSI captures each screen on its hot key (the Ctrl-] 5 fallback),
# and ansilove renders the .ANS files to PNG.
# Usage: tools/pictures.sh BIN_FOLDER OUT_FOLDER   (e.g. build-release/bin docs/pictures)
set -euo pipefail
bin=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
command -v ansilove >/dev/null || { echo "pictures.sh: needs ansilove (apt-get install ansilove)" >&2; exit 1; }
socket="ox-pictures-$$"
scratch=$(mktemp -d)
# The pictures must come out the same on every run (tools/pictures_test.sh checks them), so the
# DOS session starts in a folder whose name is deeper than DOS's 63 characters: oxdos makes it
# drive D: and the prompt reads D:\> wherever the temporary folder lies.
work="$scratch/pictures-are-made-in-a-folder-deeper-than-dos-can-show-so-the-prompt-is-d"
mkdir "$work"
tm() { tmux -L "$socket" "$@"; }
trap 'tm kill-server 2>/dev/null; rm -rf "$scratch"' EXIT

wait_for() {
  for _ in $(seq 150); do
    tm capture-pane -p -t dos | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  echo "pictures.sh: the screen never showed: $1" >&2
  tm capture-pane -p -t dos >&2
  exit 1
}
keys() { tm send-keys -t dos "$@"; }
shots=0
# Captures the screen on the hot key and renders it as NAME.png.
shoot() {
  local file
  file=$(printf '%s/SCRN%04d.ANS' "$work" "$shots")
  sleep 0.3
  keys C-] 5
  for _ in $(seq 50); do [ -s "$file" ] && break; sleep 0.1; done
  [ -s "$file" ] || { echo "pictures.sh: no capture for $1" >&2; exit 1; }
  sleep 0.2
  ansilove -q -o "$out/$1.png" "$file"
  shots=$((shots + 1))
  echo "$out/$1.png"
}

"$bin/mkeditor" "$work/ORNATEX.EXE"
tm new-session -d -s dos -x 80 -y 25 "cd '$work' && '$bin/oxdos' --quiet; sleep 600"
wait_for ">"
keys "oxcatch /key /ansi" Enter
wait_for "Installed."
shoot oxdos

keys "oxfonts art" Enter
wait_for "Create it?"
keys y
wait_for "Command:"
for name in Block:b Outline:o Rainbow:c; do
  keys n
  wait_for "Enter new font name"
  keys "${name%%:*}" Enter
  wait_for "Select font type"
  keys "${name##*:}"
  wait_for "How many blanks"
  keys 1 Enter
  wait_for "${name%%:*}"
done
shoot oxfonts
# The symbol editor on the colour font: a word in white, a yellow box drawn in line mode.
keys c
wait_for "CHANGE FONT"
keys c
wait_for "CHANGING COLOR FONT"
keys A Enter
wait_for "Press ALT-H for Help"
keys Enter Right Right Right Hello Enter Enter Right C-Down M-m
for key in Right:9 Down:3 Left:9 Up:3 Right:1; do
  for _ in $(seq "${key##*:}"); do keys "${key%%:*}"; done
done
wait_for "Draw"
shoot oxfonts-editor
keys Escape
wait_for "Changes will be lost"
keys y
sleep 0.5
keys Escape
sleep 0.5
keys q
wait_for ">"

keys "oxsetup" Enter
wait_for "Modify file"
keys Enter
wait_for "Quit/Save"
shoot oxsetup
keys c
sleep 1
shoot oxsetup-colors
keys Escape
sleep 0.5
keys q
wait_for ">"
keys exit Enter

# oxbanner writes .ANS files of its own; ansilove draws them the same way. The gallery of the
# demo library is oxbanner's own picture.
if [ -x "$bin/oxbanner" ]; then
  "$bin/oxbanner" -f fire -o "$scratch/fire.ans" Ornatex
  ansilove -q -o "$out/oxbanner.png" "$scratch/fire.ans"
  echo "$out/oxbanner.png"
  "$bin/oxbanner" --gallery -o "$out/oxbanner-gallery.png"
  echo "$out/oxbanner-gallery.png"
fi
