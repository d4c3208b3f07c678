# Sourced by the live window's tests after xvfb_display.sh: opening the
# window, screenshots, clicks and waits. The sourcing script sets program,
# out, client_w and client_h, and run_panel, run_gauges and window_seconds
# (what open_window opens, and for how long at most).

# open_window LOG ARGS...: panel_host --window in the background.
open_window() {
  log=$1
  shift
  timeout "$window_seconds" wine "$program" --panel "$run_panel" --gauges "$run_gauges" "$@" --window >"$log" 2>&1 &
  program_pid=$!
  find_window "$client_w" "$client_h"
  xdotool windowfocus --sync "$window" 2>/dev/null
}
# crop SHOT WxH+X+Y OUT: a rectangle of the client area cut from a screenshot.
crop() {
  local size=${2%%+*} at=${2#*+}
  convert "$1" -crop "$size+$(( cx + ${at%+*} ))+$(( cy + ${at#*+} ))" +repage "$3"
}
shot() { import -window root "$out/$1.png" 2>/dev/null; }
# poll [TRIES] CHECK...: the check, every half second, until it holds (by
# default up to about 60 s).
poll() {
  local tries=120
  case $1 in ''|*[!0-9]*) ;; *) tries=$1; shift ;; esac
  for _ in $(seq "$tries"); do
    "$@" && return 0
    sleep 0.5
  done
  return 1
}
click() { xdotool mousemove "$((cx + $1))" "$((cy + $2))" click 1; }
log_has() { grep -q "$1" "$log"; }
# The Clock ($clock, a client rectangle) before, then whether its hands have
# moved since: more than 10 pixels changed (changed: the count).
clock_before() { shot clock_0 && crop "$out/clock_0.png" "$clock" "$out/clock_before.png"; }
clock_moved() {
  shot clock_1 && crop "$out/clock_1.png" "$clock" "$out/clock_after.png"
  changed=$(compare -metric AE "$out/clock_before.png" "$out/clock_after.png" null: 2>&1)
  [ "${changed%% *}" -gt 10 ] 2>/dev/null
}
