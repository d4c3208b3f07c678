#!/bin/bash
# The panel window under Xvfb: window_probe.exe shows the MainSwitch and the
# ZabornikLamp; a click on the switch must turn its lever up and light the
# lamp in the next cycles. Screenshots before and after go to OUT_DIR.
# Usage: window_test.sh PREFIX PROBE_EXE MODULE_PATH OUT_DIR
set -u
prefix=$1 probe=$2 module=$3 out=$4
mkdir -p "$out"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

xvfb_pid= probe_pid=
cleanup() {
  [ -n "$probe_pid" ] && kill "$probe_pid" 2>/dev/null
  wineserver -k 2>/dev/null  # this prefix's own server only
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Xvfb picks a free display itself and writes its number to fd 3.
display_file="$out/display"
rm -f "$display_file"
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$display_file" 2>"$out/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
[ -s "$display_file" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$display_file")"
echo "display $DISPLAY"

timeout 120 wine "$probe" "$module" >"$out/probe.log" 2>&1 &
probe_pid=$!

window=$(timeout 60 xdotool search --sync --onlyvisible --name '^panel_host$' | head -n1)
[ -n "$window" ] || { cat "$out/probe.log"; fail "no panel window"; }
eval "$(xdotool getwindowgeometry --shell "$window")"  # X Y WIDTH HEIGHT
echo "window $window at $X,$Y size ${WIDTH}x$HEIGHT"
# The client area (230 x 136) sits at the bottom centre of whatever frame
# Wine draws itself when no window manager runs.
border=$(( (WIDTH - 230) / 2 ))
cx=$(( X + border )) cy=$(( Y + HEIGHT - 136 - border ))

sleep 1  # a few cycles at 18 a second
import -window root "$out/before.png" || fail "no screenshot"

# MainSwitch drawn 30 x 96 at (20, 20), ZabornikLamp 126 x 60 at (80, 38).
lever="30x96+$((cx + 20))+$((cy + 20))"
lamp="126x60+$((cx + 80))+$((cy + 38))"
green() { convert "$1" -crop "$lamp" +repage -format '%[fx:maxima.g]' info:; }
red_of_lamp() { convert "$1" -crop "$lamp" +repage -format '%[fx:maxima.r]' info:; }

xdotool mousemove "$((cx + 35))" "$((cy + 40))" click 1
sleep 1
import -window root "$out/after.png" || fail "no screenshot"
grep -q '^click MainSwitch' "$out/probe.log" || { cat "$out/probe.log"; fail "the click did not reach the MainSwitch"; }

convert "$out/before.png" -crop "$lever" +repage "$out/lever_before.png"
convert "$out/after.png" -crop "$lever" +repage "$out/lever_after.png"
changed=$(compare -metric AE "$out/lever_before.png" "$out/lever_after.png" null: 2>&1)
echo "lever pixels changed: $changed"
[ "${changed%% *}" -gt 20 ] 2>/dev/null || fail "the lever did not move"
before_g=$(green "$out/before.png") after_g=$(green "$out/after.png") after_r=$(red_of_lamp "$out/after.png")
echo "ZabornikLamp brightest green: before $before_g, after $after_g (red $after_r)"
awk -v b="$before_g" 'BEGIN { exit !(b < 0.05) }' || fail "the lamp was lit before the click"
awk -v a="$after_g" -v r="$after_r" 'BEGIN { exit !(a > 0.5 && a > r) }' || fail "the lamp did not light green"
kill -0 "$probe_pid" 2>/dev/null || fail "the panel window closed by itself"
echo "window test passed"
