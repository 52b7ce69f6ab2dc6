#!/usr/bin/env bash
# Takes the text screenshots of the host commands that the README shows (docs/terminal-*.txt):
# each program runs in a tmux pane of 80x25 on a scratch folder and the pane is captured.
# Usage: screenshots.sh BIN_FOLDER DOCS_FOLDER
set -eu
bin=$(cd "$1" && pwd)
docs=$(cd "$2" && pwd)
socket="ox-shots-$$"
scratch=$(mktemp -d)
tm() { tmux -L "$socket" "$@"; }
trap 'tm kill-server 2>/dev/null; rm -rf "$scratch"' EXIT

wait_for() {
  for _ in $(seq 100); do
    tm capture-pane -p -t "$1" | grep -qF -- "$2" && return 0
    sleep 0.1
  done
  echo "screen never showed: $2" >&2
  return 1
}
# Lines drawn from the VT100 line-drawing set are read back as lines (plain capture-pane gives
# the set's letters): the pane with its escapes, shift-out to shift-in translated, colours dropped.
shot() {
  tm capture-pane -e -p -t "$1" | python3 -c '
import re, sys
lines = dict(zip("qxlkmjtuwvnafg{}~", "─│┌┐└┘├┤┬┴┼▒°±π£·"))
for row in sys.stdin.read().split("\n"):
    row = re.sub(r"\x1b\[[0-9;]*m", "", row)
    row = re.sub(r"\x0e([^\x0f]*)\x0f?", lambda m: "".join(lines.get(c, c) for c in m.group(1)), row)
    print(row.replace("\x0f", "").rstrip(" "))' | sed '$d' >"$docs/terminal-$2.txt"
}
start() { tm new-session -d -s "$1" -x 80 -y 25 "cd '$scratch' && $2; sleep 600"; }

start fonts "$bin/oxfonts ART"
wait_for fonts "Create it?"
tm send-keys -t fonts y
wait_for fonts "Command:"
for name in Block:b Outline:o Rainbow:c; do
  tm send-keys -t fonts n
  wait_for fonts "Enter new font name"
  tm send-keys -t fonts "${name%%:*}" Enter
  wait_for fonts "Select font type"
  tm send-keys -t fonts "${name##*:}"
  wait_for fonts "How many blanks"
  tm send-keys -t fonts 1 Enter
  wait_for fonts "${name%%:*}"
done
shot fonts oxfonts

# The symbol editor on the colour font: a word in white, a yellow box drawn in line mode.
tm send-keys -t fonts c
wait_for fonts "CHANGE FONT"
tm send-keys -t fonts c
wait_for fonts "CHANGING COLOR FONT"
tm send-keys -t fonts A Enter
wait_for fonts "Press ALT-H for Help"
tm send-keys -t fonts Enter Right Right Right Hello Enter Enter Right C-Down M-m
for key in Right:9 Down:3 Left:9 Up:3 Right:1; do
  for _ in $(seq "${key##*:}"); do tm send-keys -t fonts "${key%%:*}"; done
done
wait_for fonts "Draw"
sleep 0.5
shot fonts oxfonts-editor

if [ -x "$bin/mkeditor" ]; then
  "$bin/mkeditor" "$scratch/ORNATEX.EXE" >/dev/null
  start setup "$bin/oxsetup"
  wait_for setup "Modify file"
  tm send-keys -t setup Enter
  sleep 1
  shot setup oxsetup
fi

start dos "$bin/oxdos"
wait_for dos ">"
tm send-keys -t dos "oxcatch /single 0:30 /ansi" Enter
wait_for dos "Installed"
tm send-keys -t dos "dir" Enter
wait_for dos "file(s)"
shot dos oxcatch
