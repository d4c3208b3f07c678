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

# MainSwitch drawn 30 x 96 at (20, 20), ZabornikLamp 126 x 60 at (80, 38).
lever="30x96+$((cx + 20))+$((cy + 20))"
lamp="126x60+$((cx + 80))+$((cy + 38))"
crop() { convert "$1" -crop "$2" +repage "$3"; }
channel_max() { convert "$1" -format "%[fx:maxima.$2]" info:; }
# Polls with screenshots (up to about 20 s) until the named check holds.
poll() {
  for _ in $(seq 40); do
    import -window root "$out/$1.png" 2>/dev/null && "$2" && return 0
    sleep 0.5
  done
  return 1
}

# Before: the panel is drawn (its grey shows around the lever) and the lamp is dark.
panel_drawn() {
  crop "$out/before.png" "$lever" "$out/lever_before.png"
  crop "$out/before.png" "$lamp" "$out/lamp_before.png"
  [ "$(convert "$out/before.png" -crop "1x1+$((cx + 5))+$((cy + 5))" -format '%[hex:p{0,0}]' info:)" = 3A4048 ]
}
poll before panel_drawn || fail "the panel was not drawn where expected"
awk -v g="$(channel_max "$out/lamp_before.png" g)" 'BEGIN { exit !(g < 0.05) }' ||
  fail "the ZabornikLamp was lit before the click"

xdotool mousemove "$((cx + 35))" "$((cy + 40))" click 1

# After: the lever has moved and the lamp shows its green legend.
lever_moved_lamp_lit() {
  crop "$out/after.png" "$lever" "$out/lever_after.png"
  crop "$out/after.png" "$lamp" "$out/lamp_after.png"
  changed=$(compare -metric AE "$out/lever_before.png" "$out/lever_after.png" null: 2>&1)
  green=$(channel_max "$out/lamp_after.png" g) red=$(channel_max "$out/lamp_after.png" r)
  [ "${changed%% *}" -gt 20 ] 2>/dev/null && awk -v g="$green" -v r="$red" 'BEGIN { exit !(g > 0.5 && g > r) }'
}
if ! poll after lever_moved_lamp_lit; then
  cat "$out/probe.log"
  fail "after the click: lever pixels changed ${changed:-?}, lamp green ${green:-?} red ${red:-?}"
fi
grep -q '^click MainSwitch' "$out/probe.log" || { cat "$out/probe.log"; fail "the click did not reach the MainSwitch"; }
echo "lever pixels changed: $changed; ZabornikLamp brightest green $green, red $red"
kill -0 "$probe_pid" 2>/dev/null || fail "the panel window closed by itself"
echo "window test passed"
