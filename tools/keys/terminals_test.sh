#!/usr/bin/env bash
# End to end in real terminal emulators: in each of xterm, kitty, alacritty, st, urxvt and pterm
# that is installed (under one private Xvfb, keys pressed with xdotool) `oxdos` starts three
# times: under the terminal's own TERM, under TERM=xterm-256color, and with the terminal and the
# session in the C locale (LC_ALL=C: the line-drawing set and ASCII stand-ins).
# - Each time OXFONTS' rule and OXSETUP's box must be drawn as lines: a screenshot (xwd) must
#   show a stroke as long as the rule, and the box's top or bottom edge with its side
#   (tools/keys/drawn_lines), not the set's letters (`lqqqk`), a rule of one cell where a
#   repeat was ignored, or broken pieces. Then `EXIT` must end the session.
# - Under the terminal's own TERM, the keys too: `OXCATCH /ASC` installs the capture, the hot
#   key Ctrl with right Shift is pressed (kitty reports it; the others cannot, so there the
#   fallback Ctrl-] 5 is typed), and the captured screen must appear as SCRN0000.ASC. Then two
#   pastes must stand whole on the command line, as later captures show: a burst of keys typed
#   right after the fallback prefix (xdotool type without a delay) and a selection pasted with
#   the middle button (bracketed paste) right after Esc.
# Needs the Debian packages xvfb, xdotool, xclip, x11-apps (xwd), xterm, kitty, alacritty
# (stterm, rxvt-unicode, pterm).
# Usage: terminals_test.sh BIN_FOLDER
set -u
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "$1" && pwd)
source "$here/xvfb.sh"
start_xvfb || exit 1
passed=0
failed=0
terminal_limit=60
# The window's size in cells (run_in_terminal starts each terminal so).
columns=100
rows=30

pass() { passed=$((passed + 1)); }
fail() {
  failed=$((failed + 1))
  echo "FAILED in $terminal ($how): $*"
}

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

# Screenshots the window until it shows the lines (drawn_lines CELLS [BOX_ROWS]), for at most
# 10 seconds: a screen drawn right passes as soon as it is there.
lines_drawn() {
  local what=$1
  shift
  for _ in $(seq 20); do
    sleep 0.5
    xwd -id "$window" -silent >"$scratch/screen.xwd" 2>/dev/null || continue
    "$bin/drawn_lines" "$scratch/screen.xwd" $columns $rows "$@" >"$scratch/lines" && {
      pass
      return 0
    }
  done
  fail "$what not drawn as lines: $(cat "$scratch/lines")"
  cp "$scratch/screen.xwd" "${OX_SCREENSHOTS:-/tmp}/$terminal-$how.xwd" 2>/dev/null
  return 1
}

type_command() {
  xdotool type --delay 50 "$1"
  sleep 0.3
  xdotool key Return
}

# OXFONTS' main screen with its rule under the title (78 cells), left with Q; OXSETUP's menu in
# its box (33 x 14 cells), left with Q.
screens_drawn() {
  type_command OXFONTS
  sleep 1
  xdotool key y
  lines_drawn "OXFONTS' rule" 78
  xdotool key q
  sleep 0.5
  type_command OXSETUP
  sleep 1
  xdotool key Return
  lines_drawn "OXSETUP's box" 32 13
  xdotool key q
  sleep 0.5
}

keys_arrive() {
  type_command 'OXCATCH /ASC'
  # Pressed until OXCATCH, installed by now or a moment later, writes the screen.
  for _ in $(seq 10); do
    sleep 1
    hot_key_in "$terminal"
    [ -s "$scratch/SCRN0000.ASC" ] && break
  done
  if wait_for_file "$scratch/SCRN0000.ASC" && grep -q 'OXCATCH /ASC' "$scratch/SCRN0000.ASC"; then
    pass
  else
    fail "no capture"
    ls -l "$scratch"
  fi
  # A burst right after the prefix's chord: every key is held until the prompt takes it.
  burst='TYPE z1/abcdefghijklmnopqrstuvwxyz/0123456789/z2'
  xdotool key ctrl+bracketright 5
  sleep 1
  xdotool type --delay 0 "$burst"
  if capture_shows "$burst"; then
    pass
  else
    fail "the burst after Ctrl-] 5 did not arrive whole"
    cat "$scratch"/SCRN*.ASC
  fi
  # The X selection pasted with the middle button right after Esc: plain text, none of it
  # shifted or lost, and the Esc still an Esc.
  xdotool key Escape
  selection='DIR m1/ABCDEFGHIJKLMNOPQRSTUVWXYZ)!@#$%^&*(/0123456789/m2'
  printf %s "$selection" | xclip -selection primary
  xdotool mousemove --window "$window" 200 150 click 2
  if capture_shows "$selection"; then
    pass
  else
    fail "the pasted selection did not arrive whole"
    cat "$scratch"/SCRN*.ASC
  fi
  xdotool key Escape
  sleep 0.5
}

for terminal in ${TERMINALS:-xterm kitty alacritty st urxvt pterm}; do
  command -v "$terminal" >/dev/null || {
    echo "not installed: $terminal"
    continue
  }
  for how in own-TERM xterm-256color C-locale; do
    scratch=$(mktemp -d)
    "$bin/mkeditor" "$scratch/ORNATEX.EXE" >/dev/null
    case $how in
      own-TERM) locale=C.UTF-8 term_line="" ;;
      xterm-256color) locale=C.UTF-8 term_line="TERM=xterm-256color; export TERM" ;;
      C-locale) locale=C term_line="" ;;
    esac
    cat >"$scratch/session.sh" <<SCRIPT
#!/bin/sh
$term_line
cd '$scratch' && '$bin/oxdos' --quiet
echo \$? >'$scratch/exit-code'
SCRIPT
    chmod +x "$scratch/session.sh"
    LC_ALL=$locale run_in_terminal "$terminal" "$scratch/session.sh" &
    runner=$!
    # No window manager gives out the focus: xterm takes no keys without it, and alacritty
    # ignores their modifiers.
    window=$(xdotool search --sync --onlyvisible --class "$terminal" | head -1)
    xdotool windowfocus --sync "$window" 2>/dev/null
    sleep 1
    [ "$how" = own-TERM ] && keys_arrive
    screens_drawn
    type_command EXIT
    wait "$runner"
    if [ "$(cat "$scratch/exit-code" 2>/dev/null)" = 0 ]; then
      pass
    else
      fail "oxdos did not end with EXIT"
    fi
    rm -rf "$scratch"
  done
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
