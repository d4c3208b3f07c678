#!/bin/bash
# A panel window under Xvfb: a program shows the APU's MainSwitch and
# ZabornikLamp in a window (render::RunPanelWindow); a click on the switch
# must turn its lever up and light the lamp in the next cycles.
# Screenshots before and after go to OUT_DIR.
# Usage: window_test.sh PREFIX OUT_DIR CLIENT_WxH LEVER LAMP CLICK_X,Y BACK_X,Y,HEX -- PROGRAM ARGS...
#   CLIENT: the window's client area, the panel at its top left;
#   LEVER, LAMP: WxH+X+Y rectangles of the two gauges in panel pixels;
#   BACK: a panel pixel that shows the panel's background, and its colour.
set -u
prefix=$1 out=$2 panel=$3 lever_rect=$4 lamp_rect=$5 click=$6 back=$7
shift 7
[ "${1:-}" = -- ] && shift
mkdir -p "$out"
panel_w=${panel%x*} panel_h=${panel#*x}
IFS=, read -r click_x click_y <<<"$click"
IFS=, read -r back_x back_y back_hex <<<"$back"
# A panel rectangle WxH+X+Y moved to the screen.
on_screen() {
  local size=${1%%+*} at=${1#*+}
  echo "$size+$(( cx + ${at%+*} ))+$(( cy + ${at#*+} ))"
}
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

log=$out/probe.log
fail() { echo "FAIL: $*"; [ -f "$log" ] && cat "$log"; exit 1; }
. "$(dirname "$0")/xvfb_display.sh"
start_xvfb "$out"
echo "display $DISPLAY"

timeout 1800 wine "$@" >"$log" 2>&1 &
program_pid=$!

find_window "$panel_w" "$panel_h"

lever=$(on_screen "$lever_rect") lamp=$(on_screen "$lamp_rect")
crop() { convert "$1" -crop "$2" +repage "$3"; }
channel_max() { convert "$1" -format "%[fx:maxima.$2]" info:; }
# Polls with screenshots until the named check holds: the window draws what
# a cycle changed in the next few, however slowly a loaded machine runs
# them; 600 s is the last guard.
poll() {
  local start=$SECONDS
  until import -window root "$out/$1.png" 2>/dev/null && "$2"; do
    [ $((SECONDS - start)) -ge 600 ] && return 1
    sleep 0.5
  done
}

# Before: the panel is drawn (its grey shows around the lever) and the lamp is
# dark: its black lets the panel show, no green legend.
panel_drawn() {
  crop "$out/before.png" "$lever" "$out/lever_before.png"
  crop "$out/before.png" "$lamp" "$out/lamp_before.png"
  [ "$(convert "$out/before.png" -crop "1x1+$((cx + back_x))+$((cy + back_y))" -format '%[hex:p{0,0}]' info:)" = "$back_hex" ]
}
poll before panel_drawn || fail "the panel was not drawn where expected"
awk -v g="$(channel_max "$out/lamp_before.png" g)" 'BEGIN { exit !(g < 0.5) }' ||
  fail "the ZabornikLamp was lit before the click"

xdotool mousemove "$((cx + click_x))" "$((cy + click_y))" click 1

# After: the lever has moved and the lamp shows its green legend.
lever_moved_lamp_lit() {
  crop "$out/after.png" "$lever" "$out/lever_after.png"
  crop "$out/after.png" "$lamp" "$out/lamp_after.png"
  changed=$(compare -metric AE "$out/lever_before.png" "$out/lever_after.png" null: 2>&1)
  green=$(channel_max "$out/lamp_after.png" g) red=$(channel_max "$out/lamp_after.png" r)
  [ "${changed%% *}" -gt 20 ] 2>/dev/null && awk -v g="$green" -v r="$red" 'BEGIN { exit !(g > 0.5 && g > r) }'
}
if ! poll after lever_moved_lamp_lit; then
  fail "after the click: lever pixels changed ${changed:-?}, lamp green ${green:-?} red ${red:-?}"
fi
echo "lever pixels changed: $changed; ZabornikLamp brightest green $green, red $red"
kill -0 "$program_pid" 2>/dev/null || fail "the panel window closed by itself"

close_window
echo "window test passed"
