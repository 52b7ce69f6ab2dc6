#!/usr/bin/env bash
# End-to-end runs of the host commands in a real terminal emulator: tmux runs each command in a
# pane, keys go in with send-keys, the pane is read with capture-pane and the files are checked.
# Usage: tmux_test.sh BIN_FOLDER
set -u
bin=$(cd "$1" && pwd)
socket="ox-e2e-$$"
scratch=$(mktemp -d)
passed=0
failed=0

tm() { tmux -L "$socket" "$@"; }
cleanup() {
  tm kill-server 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

pane() { tm capture-pane -p -t "$1"; }

# Waits until the pane shows the text (up to 15 seconds).
wait_for() {
  local target=$1 text=$2
  for _ in $(seq 150); do
    pane "$target" | grep -qF -- "$text" && return 0
    sleep 0.1
  done
  return 1
}

check() {
  local what=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $what"
    for t in $(tm list-panes -a -F '#{session_name}' 2>/dev/null); do
      echo "--- pane $t ---"
      pane "$t"
    done
  fi
}

# A pane running one command in the scratch folder; afterwards the shell reports the exit code
# and whether the terminal is back in its normal (canonical) mode.
start() {
  local name=$1 columns=$2 rows=$3
  shift 3
  tm new-session -d -s "$name" -x "$columns" -y "$rows" \
    "cd '$scratch' && $*; echo EXIT=\$?; stty -a | grep -o -- '-\\?icanon' | sed 's/^/MODE=/'; sleep 600"
}

has_file_with() { [ -f "$1" ] && grep -q -- "$2" "$1"; }
pane_lacks() { ! pane "$1" | grep -qF -- "$2"; }

# 1. OXFONTS creates a library in a folder named by a host path and adds a font to it.
mkdir -p "$scratch/lib"
start fonts 80 25 "$bin/oxfonts" lib/MY
check "library question" wait_for fonts "Create it? (Y/N)"
tm send-keys -t fonts y
check "main screen" wait_for fonts "Command: View Change Move Delete Import Export New Rename Quit?"
tm send-keys -t fonts n
check "font name prompt" wait_for fonts "Enter new font name"
tm send-keys -t fonts Sample Enter
check "font type prompt" wait_for fonts "Select font type"
tm send-keys -t fonts c
check "spacing prompt" wait_for fonts "How many blanks"
tm send-keys -t fonts 2 Enter
check "font listed" wait_for fonts "A:  Sample"
tm send-keys -t fonts q
check "clean exit" wait_for fonts "EXIT=0"
check "terminal back in canonical mode" wait_for fonts "MODE=icanon"
check "library written" has_file_with "$scratch/lib/MY.OXF" Sample

# 2. A failure message stays readable after the program ends, and the status tells of it.
start missing 80 25 "$bin/oxfonts" nowhere/X
check "failure status" wait_for missing "EXIT=1"
check "message text" wait_for missing "Unable to open file NOWHERE\\X.OXF"
check "reason on stderr" wait_for missing "oxfonts: cannot open NOWHERE\\X.OXF"

# 3. SIGTERM from outside puts the terminal back.
start killed 80 25 "$bin/oxfonts" lib/MY
check "running before the kill" wait_for killed "Command: View"
shell_pid=$(tm display-message -p -t killed '#{pane_pid}')
kill -TERM "$(pgrep -P "$shell_pid" -x oxfonts)"
check "killed command ends" wait_for killed "EXIT=143"
check "terminal restored after SIGTERM" wait_for killed "MODE=icanon"

# 4. A terminal smaller than the PC screen gets a message.
start small 60 20 "$bin/oxfonts" lib/MY
check "too small message" wait_for small "The terminal is 60x20; the PC screen needs 80x25."
check "no garbled screen" pane_lacks small "Command: View"
tm resize-window -t small -x 80 -y 25 2>/dev/null
check "redrawn after resize" wait_for small "Command: View"
tm send-keys -t small q
check "small terminal exit" wait_for small "EXIT=0"

# 5. In the DOS session a resident OXCATCH captures OXFONTS' screen, and later unloads.
if [ -x "$bin/oxdos" ] && [ -x "$bin/oxcatch" ]; then
  start dos 80 25 "$bin/oxdos"
  check "prompt" wait_for dos ">"
  tm send-keys -t dos "oxcatch /single 2" Enter
  check "installed" wait_for dos "Capture Single Screen."
  tm send-keys -t dos "oxfonts lib\\my" Enter
  check "fonts inside the session" wait_for dos "Command: View"
  for _ in $(seq 50); do [ -f "$scratch/SCRN0000.OX" ] && break; sleep 0.1; done
  check "timed capture written" test -f "$scratch/SCRN0000.OX"
  tm send-keys -t dos q
  tm send-keys -t dos "oxcatch /key" Enter
  check "updated" wait_for dos "Resident OXCATCH updated."
  tm send-keys -t dos "oxfonts lib\\my" Enter
  check "fonts again" wait_for dos "Command: View"
  # The fallback prefix: Ctrl-] then 5 holds Ctrl with right Shift, the default hot key.
  tm send-keys -t dos C-] 5
  for _ in $(seq 50); do [ -f "$scratch/SCRN0001.OX" ] && break; sleep 0.1; done
  check "hot key capture written" test -f "$scratch/SCRN0001.OX"
  tm send-keys -t dos q
  tm send-keys -t dos "oxcatch /u" Enter
  check "unloaded" wait_for dos "OXCATCH unloaded."
  tm send-keys -t dos exit Enter
  check "session exit" wait_for dos "EXIT=0"
fi

# 6. Ctrl-] then q leaves the session from inside a program, and the terminal is back.
if [ -x "$bin/oxdos" ]; then
  start leave 80 25 "$bin/oxdos"
  check "leave hint in the banner" wait_for leave "Ctrl-] then q leaves the session"
  tm send-keys -t leave "oxfonts lib\\my" Enter
  check "program running" wait_for leave "Command: View"
  tm send-keys -t leave C-] q
  check "left with the keys" wait_for leave "EXIT=130"
  check "terminal restored after leaving" wait_for leave "MODE=icanon"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
