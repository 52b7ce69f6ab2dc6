#!/usr/bin/env bash
# End to end in real terminal emulators: in each of xterm, kitty, alacritty, st, urxvt and pterm
# that is installed (under a private Xvfb, keys pressed with xdotool) `oxdos` starts,
# `OXCATCH /ASC` installs the capture, the hot key Ctrl with right Shift is pressed (kitty
# reports it; the others cannot, so there the fallback Ctrl-] 5 is typed), and the captured
# screen must appear as SCRN0000.ASC. Then two pastes must stand whole on the command line, as
# later captures show: a burst of keys typed right after the fallback prefix (xdotool type
# without a delay) and a selection pasted with the middle button (bracketed paste).
# Needs the Debian packages xvfb, xdotool, xclip, xterm, kitty, alacritty (stterm, rxvt-unicode,
# pterm).
# Usage: terminals_test.sh BIN_FOLDER
set -u
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "$1" && pwd)
source "$here/xvfb.sh"
start_xvfb || exit 1
passed=0
failed=0
terminal_limit=60

# Waits up to 20 seconds for a file.
wait_for_file() {
  for _ in $(seq 200); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

# Presses the hot key until a capture holds the text; 0 when one does.
capture_shows() {
  local text=$1
  for _ in $(seq 10); do
    sleep 1
    hot_key_in "$terminal"
    sleep 0.5
    grep -qF -- "$text" "$scratch"/SCRN*.ASC 2>/dev/null && return 0
  done
  return 1
}

hot_key_in() {
  case $1 in
    kitty) xdotool keydown Control_L keydown 62 keyup 62 keyup Control_L ;;
    *) xdotool key ctrl+bracketright 5 ;;
  esac
}

for terminal in ${TERMINALS:-xterm kitty alacritty st urxvt pterm}; do
  command -v "$terminal" >/dev/null || { echo "not installed: $terminal"; continue; }
  scratch=$(mktemp -d)
  cat >"$scratch/session.sh" <<SCRIPT
#!/bin/sh
cd '$scratch' && '$bin/oxdos' --quiet
echo \$? >'$scratch/exit-code'
SCRIPT
  chmod +x "$scratch/session.sh"
  run_in_terminal "$terminal" "$scratch/session.sh" &
  runner=$!
  sleep 2
  # No window manager gives out the focus: xterm takes no keys without it, and alacritty
  # ignores their modifiers.
  window=$(xdotool search --sync --onlyvisible --class "$terminal" | head -1)
  xdotool windowfocus --sync "$window" 2>/dev/null
  sleep 0.5
  xdotool type --delay 50 'OXCATCH /ASC'
  sleep 0.5
  xdotool key Return
  # Pressed until OXCATCH, installed by now or a moment later, writes the screen.
  for _ in $(seq 10); do
    sleep 1
    hot_key_in "$terminal"
    [ -s "$scratch/SCRN0000.ASC" ] && break
  done
  if wait_for_file "$scratch/SCRN0000.ASC" && grep -q 'OXCATCH /ASC' "$scratch/SCRN0000.ASC"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: no capture in $terminal"
    ls -l "$scratch"
  fi
  # A burst right after the prefix's chord: every key is held until the prompt takes it.
  burst='TYPE z1/abcdefghijklmnopqrstuvwxyz/0123456789/z2'
  xdotool key ctrl+bracketright 5
  sleep 1
  xdotool type --delay 0 "$burst"
  if capture_shows "$burst"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: the burst after Ctrl-] 5 did not arrive whole in $terminal"
    cat "$scratch"/SCRN*.ASC
  fi
  xdotool key Escape
  # Esc is told from a sequence's start by the quiet after it: the paste waits that out.
  sleep 0.5
  # The X selection pasted with the middle button: plain text, none of it shifted or lost.
  selection='DIR m1/ABCDEFGHIJKLMNOPQRSTUVWXYZ)!@#$%^&*(/0123456789/m2'
  printf %s "$selection" | xclip -selection primary
  xdotool mousemove --window "$window" 200 150 click 2
  if capture_shows "$selection"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: the pasted selection did not arrive whole in $terminal"
    cat "$scratch"/SCRN*.ASC
  fi
  xdotool key Escape
  sleep 0.5
  xdotool type --delay 50 'EXIT'
  sleep 0.5
  xdotool key Return
  wait "$runner"
  if [ "$(cat "$scratch/exit-code" 2>/dev/null)" = 0 ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: oxdos did not end with EXIT in $terminal"
  fi
  rm -rf "$scratch"
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
