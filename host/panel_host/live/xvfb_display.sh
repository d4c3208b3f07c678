# Sourced by the window tests: a display of their own under Xvfb, and the
# clean-up of it, the program under test (program_pid) and its Wine server.
# The sourcing script defines fail() first and sets WINEPREFIX.
xvfb_pid= program_pid=
cleanup() {
  # The program (through its timeout), then this prefix's server ends by itself.
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  timeout 20 wineserver -w 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT

# wait_exit SECONDS: the program has ended (after Q or Alt+F4); false if it
# still runs after that many seconds, a guard only.
wait_exit() {
  local start=$SECONDS
  while kill -0 "$program_pid" 2>/dev/null; do
    [ $((SECONDS - start)) -ge "$1" ] && return 1
    sleep 0.1
  done
}

# start_xvfb OUT_DIR: Xvfb picks a free display itself and writes its number
# to fd 3; DISPLAY is exported.
start_xvfb() {
  local display_file="$1/display"
  rm -f "$display_file"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" 2>"$1/xvfb.log" &
  xvfb_pid=$!
  local start=$SECONDS
  until [ -s "$display_file" ] || [ $((SECONDS - start)) -ge 120 ]; do sleep 0.1; done
  [ -s "$display_file" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$display_file")"
}

# find_window CLIENT_W CLIENT_H: the program's window; cx, cy the top left of
# its client area on the screen, which sits at the bottom centre of whatever
# frame Wine draws itself when no window manager runs.
find_window() {
  window=$(timeout 300 xdotool search --sync --onlyvisible --name 'panel_host$' | head -n1)
  [ -n "$window" ] || fail "no panel window"
  eval "$(xdotool getwindowgeometry --shell "$window")"  # X Y WIDTH HEIGHT
  local border=$(( (WIDTH - $1) / 2 ))
  cx=$(( X + border )) cy=$(( Y + HEIGHT - $2 - border ))
  echo "window $window at $X,$Y size ${WIDTH}x$HEIGHT, client area at $cx,$cy"
}

# close_window: Alt+F4 to the window ends the program, with status 0.
close_window() {
  xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool key alt+F4
  wait_exit 300 || fail "the program still runs after its window was closed"
  wait "$program_pid"
  local status=$?
  program_pid=
  [ "$status" -eq 0 ] || fail "exit status $status after the window closed"
}
