#!/bin/bash
# The live window under Xvfb, on the APU panel file with no scenario: the
# clock's hands move by themselves; the run permit (769) set through the
# strip (its on/off box, then a typed entry) reaches the RI gauge, so that
# a start runs up past 90 % and lights the RezhimLamp; O shows every mouse area and hides it again; S writes a
# snapshot. Then the window is closed and OUT\live.txt, the session as a
# scenario, is replayed without a window: its trace must equal the live
# one's row by row, the variables read (the running clock) aside.
# Then a scenario that sets the clock hands over to the window: space
# pauses, N runs one cycle at a time; live.txt is the scenario and the
# cycles, and replays to the very same trace.
# Usage: live_window_test.sh PREFIX OUT_DIR PANEL_HOST PANEL GAUGES SCENARIO
set -u
prefix=$1 out=$2 program=$3 panel=$4 gauges=$5 handover=$6
rm -rf "$out"
mkdir -p "$out/live" "$out/replay" "$out/handover" "$out/handover_replay"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The window's client area: the 720 x 270 panel, the 380 x 720 strip to its right.
client_w=1100 client_h=720

fail() { echo "FAIL: $*"; [ -f "${log:-}" ] && cat "$log"; exit 1; }
. "$(dirname "$0")/xvfb_display.sh"
start_xvfb "$out"

log=$out/live.log
# open_window LOG ARGS...: panel_host --window in the background.
open_window() {
  log=$1
  shift
  timeout 200 wine "$program" --panel "$panel" --gauges "$gauges" "$@" --window >"$log" 2>&1 &
  program_pid=$!
  find_window "$client_w" "$client_h"
  xdotool windowfocus --sync "$window" 2>/dev/null
}
# replay LIVE_DIR REPLAY_DIR AWK_PROGRAM: live.txt run without a window; the
# two traces, each row through the awk program, must be equal.
replay() {
  [ -s "$1/live.txt" ] || fail "no live.txt"
  wine "$program" --panel "$panel" --gauges "$gauges" --scenario "Z:$1/live.txt" --out "Z:$2" \
    >"$2.log" 2>&1 || { cat "$2.log"; fail "the replay of $1/live.txt failed"; }
  tr -d '\r' <"$1/trace.csv" | awk -F, -v OFS=, "$3" >"$1_rows.csv"
  tr -d '\r' <"$2/trace.csv" | awk -F, -v OFS=, "$3" >"$2_rows.csv"
  rows=$(wc -l <"$1_rows.csv")
  diff -q "$1_rows.csv" "$2_rows.csv" >/dev/null ||
    { diff "$1_rows.csv" "$2_rows.csv" | head -n 20; fail "the replay's trace differs from the live one"; }
  echo "replay of $1: $rows trace rows as live"
}

open_window "$out/live.log" --out "Z:$out/live"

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
log_has() { grep -q "$1" "$log"; }

clock=140x131+570+12 lamp=63x30+351+12 main_switch=20x64+228+108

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
# The strip lists the element variables first, the RI needle's 769 at the
# top: its on/off box turns it on, the typed entry sets it again.
click 1030 101
poll log_has 'live: set 769 1' || fail "the on/off box of the strip's first row did not set 769"
xdotool type --delay 30 'v769 1'
xdotool key Return
sets() { [ "$(grep -c 'live: set 769 1' "$log")" -eq 2 ]; }
poll sets || fail "the strip's entry did not set 769"
click 238 120
click 294 144
click 498 120
click 248 226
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

close_window
# The running clock's values are in the variables read; the rest is the same.
replay "$out/live" "$out/replay" '{ $2 = ""; print }'

# The hand-over: the scenario's ten cycles, then the window's, paused and
# stepped three times.
open_window "$out/handover.log" --scenario "Z:$handover" --out "Z:$out/handover"
xdotool type ' '
poll log_has 'live: paused after cycle' || fail "space did not pause"
paused=$(sed -n 's/^live: paused after cycle \([0-9]*\).*/\1/p' "$log" | head -n1)
xdotool type --delay 100 nnn
poll log_has "live: cycle $((paused + 3))[[:space:]]*\$" || fail "N did not run cycles $((paused + 1)) to $((paused + 3))"
close_window
last=$(tr -d '\r' <"$out/handover/trace.csv" | tail -n 2 | head -n 1 | cut -d, -f1)
[ "$last" = $((paused + 3)) ] || fail "paused after cycle $paused and three steps, but the trace ends at cycle $last"
lines=$(wc -l <"$handover")
head -n "$lines" "$out/handover/live.txt" | cmp -s - "$handover" || fail "live.txt does not begin with the scenario"
grep -Eq '^set (557|5) ' <(tail -n +$((lines + 1)) "$out/handover/live.txt") &&
  fail "the clock that the scenario set was recorded as running"
replay "$out/handover" "$out/handover_replay" '{ print }'
echo "live window test passed"
