#!/bin/bash
# The live window under Xvfb, on the APU panel file with no scenario: the
# clock's hands move by themselves; the run permit (769) typed into the
# strip reaches the RI gauge, so that a start runs up past 90 % and lights
# the RezhimLamp; O shows every mouse area and hides it again; S writes a
# snapshot. Then the window is closed and OUT\live.txt, the session as a
# scenario, is replayed without a window: its trace must equal the live
# one's row by row, the variables read (the running clock) aside.
# Usage: live_window_test.sh PREFIX OUT_DIR PANEL_HOST PANEL GAUGES
set -u
prefix=$1 out=$2 program=$3 panel=$4 gauges=$5
rm -rf "$out"
mkdir -p "$out/live" "$out/replay"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The window's client area: the 720 x 270 panel, the 380 x 720 strip to its right.
client_w=1100 client_h=720

xvfb_pid= host_pid=
cleanup() {
  [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null
  timeout 20 wineserver -w 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -f "$out/live.log" ] && cat "$out/live.log"; exit 1; }

display_file="$out/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" 2>"$out/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
[ -s "$display_file" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$display_file")"

out_win="Z:$out/live"
timeout 200 wine "$program" --panel "$panel" --gauges "$gauges" --out "$out_win" --window >"$out/live.log" 2>&1 &
host_pid=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^panel_host$' | head -n1)
[ -n "$window" ] || fail "no panel window"
eval "$(xdotool getwindowgeometry --shell "$window")"  # X Y WIDTH HEIGHT
border=$(( (WIDTH - client_w) / 2 ))
cx=$(( X + border )) cy=$(( Y + HEIGHT - client_h - border ))
echo "window $window, client area at $cx,$cy"

# A panel rectangle WxH+X+Y cut from a screenshot.
crop() {
  local size=${2%%+*} at=${2#*+}
  convert "$1" -crop "$size+$(( cx + ${at%+*} ))+$(( cy + ${at#*+} ))" +repage "$3"
}
shot() { import -window root "$out/$1.png" 2>/dev/null; }
# Up to about 60 s of tries until the check holds.
poll() {
  for _ in $(seq 120); do
    "$@" && return 0
    sleep 0.5
  done
  return 1
}
click() { xdotool mousemove "$((cx + $1))" "$((cy + $2))" click 1; }
log_has() { grep -q "$1" "$out/live.log"; }

clock=140x131+570+12 lamp=63x30+351+12 main_switch=20x64+228+100

# The clock runs without a scenario: its second hand moves.
poll_first_clock() { shot clock_0 && crop "$out/clock_0.png" "$clock" "$out/clock_before.png"; }
poll poll_first_clock || fail "no screenshot"
clock_moved() {
  shot clock_1 && crop "$out/clock_1.png" "$clock" "$out/clock_after.png"
  changed=$(compare -metric AE "$out/clock_before.png" "$out/clock_after.png" null: 2>&1)
  [ "${changed%% *}" -gt 10 ] 2>/dev/null
}
poll clock_moved || fail "the clock's hands did not move (${changed:-?} pixels changed)"
echo "clock: $changed pixels changed"

# The run permit through the strip, then a start: MainSwitch, FuelSwitch,
# RezhimSwitch, StartButton.
xdotool windowfocus --sync "$window" 2>/dev/null
xdotool type --delay 30 'v769 1'
xdotool key Return
poll log_has 'live: set 769 1' || fail "the strip's entry did not set 769"
click 238 112
click 294 130
click 498 112
click 248 220
poll log_has 'live: click StartButton' || fail "the clicks did not reach the gauges"
rezhim_lit() {
  shot start && crop "$out/start.png" "$lamp" "$out/rezhim_lamp.png"
  lit=$(convert "$out/rezhim_lamp.png" -format '%[fx:maxima.g]' info:)
  awk -v g="$lit" 'BEGIN { exit !(g > 0.5) }'
}
poll rezhim_lit || fail "no run-up past 90: the RezhimLamp stayed dark (green ${lit:-?})"
echo "RezhimLamp lit (green $lit)"

# The overlay of mouse areas, on and off again.
overlay_pixels() {
  shot "$1" && crop "$out/$1.png" "$main_switch" "$out/$1_switch.png"
  pink=$(convert "$out/$1_switch.png" -fill black +opaque '#FF40FF' -fill white -opaque '#FF40FF' \
         -format '%[fx:round(mean*w*h)]' info:)
}
xdotool type o
overlay_on() { overlay_pixels overlay && [ "$pink" -gt 40 ]; }
poll overlay_on || fail "O showed no mouse area on the MainSwitch ($pink pixels)"
echo "overlay: $pink pixels of the MainSwitch's area outline"
xdotool type o
overlay_off() { overlay_pixels no_overlay && [ "$pink" -eq 0 ]; }
poll overlay_off || fail "O again left the overlay ($pink pixels)"

xdotool type s
poll test -s "$out/live/live_1.png" || fail "S wrote no snapshot"

xdotool key alt+F4
for _ in $(seq 100); do kill -0 "$host_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$host_pid" 2>/dev/null && fail "the program still runs after its window was closed"
wait "$host_pid"
status=$?
host_pid=
[ "$status" -eq 0 ] || fail "exit status $status after the window closed"
[ -s "$out/live/live.txt" ] || fail "no live.txt"

# The replay: the recorded session as a scenario, no window.
wine "$program" --panel "$panel" --gauges "$gauges" --scenario "Z:$out/live/live.txt" \
  --out "Z:$out/replay" >"$out/replay.log" 2>&1 || { cat "$out/replay.log"; fail "the replay failed"; }
strip_reads() { tr -d '\r' <"$1" | awk -F, -v OFS=, '{ $2 = ""; print }'; }
strip_reads "$out/live/trace.csv" >"$out/live_rows.csv"
strip_reads "$out/replay/trace.csv" >"$out/replay_rows.csv"
rows=$(wc -l <"$out/live_rows.csv")
diff -q "$out/live_rows.csv" "$out/replay_rows.csv" >/dev/null ||
  { diff "$out/live_rows.csv" "$out/replay_rows.csv" | head -n 20; fail "the replay's trace differs from the live one"; }
echo "replay: $rows trace rows as live"
echo "live window test passed"
