# Shared by record.sh and terminals_test.sh: a private X server and a terminal run in it.
# kitty and alacritty draw with OpenGL, which Xvfb offers only through Mesa's software renderer.

start_xvfb() {
  local display
  for display in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ] && continue
    Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
      [ -e "/tmp/.X11-unix/X$display" ] && break
      sleep 0.1
    done
    if kill -0 "$xvfb_pid" 2>/dev/null; then
      export DISPLAY=":$display"
      trap stop_xvfb EXIT
      # Keys go to the window under the pointer while no window manager gives out focus.
      xdotool mousemove 200 200
      return 0
    fi
  done
  echo "no free display for Xvfb" >&2
  return 1
}

stop_xvfb() {
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null || true
}

# Runs a command in a new window of the terminal and waits until it ends (at most
# $terminal_limit seconds, 300 unless set).
run_in_terminal() {
  local terminal=$1
  shift
  case $terminal in
    xterm) xterm -geometry 100x30+0+0 -e "$@" & ;;
    kitty) LIBGL_ALWAYS_SOFTWARE=1 kitty -o initial_window_width=100c \
             -o initial_window_height=30c -o remember_window_size=no "$@" >/dev/null 2>&1 & ;;
    alacritty) LIBGL_ALWAYS_SOFTWARE=1 alacritty -o window.dimensions.columns=100 \
                 -o window.dimensions.lines=30 -e "$@" >/dev/null 2>&1 & ;;
    st) st -g 100x30+0+0 -e "$@" >/dev/null 2>&1 & ;;
    urxvt) urxvt -geometry 100x30+0+0 -e "$@" >/dev/null 2>&1 & ;;
    mlterm) mlterm -g 100x30+0+0 -e "$@" >/dev/null 2>&1 & ;;
    pterm) pterm -geometry 100x30+0+0 -e "$@" >/dev/null 2>&1 & ;;
    # The VTE terminals and the Qt ones want a session bus; each gets a private one.
    sakura) dbus-run-session -- sakura -c 100 -r 30 -x "$(printf '%q ' "$@")" >/dev/null 2>&1 & ;;
    lxterminal) dbus-run-session -- lxterminal --no-remote --geometry=100x30 \
                  -e "$(printf '%q ' "$@")" >/dev/null 2>&1 & ;;
    xfce4-terminal) dbus-run-session -- xfce4-terminal --disable-server --geometry=100x30 \
                      -x "$@" >/dev/null 2>&1 & ;;
    terminator) dbus-run-session -- terminator -u --geometry=1000x700+0+0 \
                  -x "$@" >/dev/null 2>&1 & ;;
    qterminal) dbus-run-session -- qterminal -geometry 1000x700+0+0 -e "$(printf '%q ' "$@")" >/dev/null 2>&1 & ;;
    konsole) dbus-run-session -- konsole --separate --nofork -e "$@" >/dev/null 2>&1 & ;;
  esac
  local pid=$!
  for _ in $(seq $((${terminal_limit:-300} * 10))); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    return 1
  fi
  wait "$pid" 2>/dev/null || true
}
