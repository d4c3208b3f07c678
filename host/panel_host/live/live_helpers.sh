# Sourced by the live window's tests after xvfb_display.sh: opening the
# window, screenshots, clicks and waits. The sourcing script sets program,
# out, client_w and client_h, and run_panel, run_gauges and window_seconds
# (what open_window opens, and for how long at most).

# open_window LOG ARGS...: panel_host --window in the background; its --out
# folder's newest session_N holds the trace.csv that counts its cycles.
open_window() {
  log=$1
  shift
  local arg previous=
  for arg in "$@"; do
    [ "$previous" = --out ] && trace_folder=$(unix_path "$arg")
    previous=$arg
  done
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
# The rows of the window's trace so far: at least one a cycle run (the
# file is written in blocks, so it may lag a little behind).
trace_rows() {
  local session trace
  session=$(ls -d "$trace_folder"/session_*/ 2>/dev/null | sed 's,/$,,; s/.*_//' | sort -n | tail -n 1)
  trace=$trace_folder/session_$session/trace.csv
  if [ -n "$session" ] && [ -f "$trace" ]; then tr -d '\r' <"$trace" | wc -l; else echo 0; fi
}
# poll [CYCLES] CHECK...: the check, every half second, until it holds. A
# loaded machine makes the window slower, so what the check waits for is
# given up on by the window's own count: once it has run CYCLES more cycles
# (by its trace) with the check still false. Without CYCLES the check waits
# on something the window does at once (a line for a key or a click, a
# picture of a paused panel). Either way poll_seconds (600 s) is the last
# guard, against a window that runs no more.
poll_seconds=600
poll() {
  local cycles= start=$SECONDS from
  case $1 in ''|*[!0-9]*) ;; *) cycles=$1; shift ;; esac
  from=$(trace_rows)
  while :; do
    "$@" && return 0
    [ -n "$cycles" ] && [ "$(trace_rows)" -ge $((from + cycles)) ] && { "$@"; return; }
    [ $((SECONDS - start)) -ge "$poll_seconds" ] && return 1
    sleep 0.5
  done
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
