#!/bin/bash
# A trace column keeps its placement through reloads: the module's file taken
# away, R (the reload does not load, the gauge is an outline and its column
# shows nothing), the file put back, R again (the gauge is found), and the
# column shows the gauge's value again. The module is a copy in a gauges
# folder of the test's own, so that the build's stays where it is.
# Usage: live_reload_trace_test.sh PREFIX OUT_DIR PANEL_HOST GAUGES
set -u
prefix=$1 out=$2 program=$3 gauges=$4
. "$(dirname "$0")/../../../tools/wine_path.sh"
rm -rf "$out"
mkdir -p "$out/panel" "$out/main/gauges" "$out/live"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
client_w=240 client_h=226
fail() { echo "FAIL: $*"; [ -f "${log:-}" ] && tail -n 40 "$log"; exit 1; }
. "$(dirname "$0")/xvfb_display.sh"
start_xvfb "$out"
module=$out/main/gauges/Karvo_Clock.gau
cp "$gauges/Karvo_Clock.gau" "$module" || fail "no Karvo_Clock.gau in $gauges"
printf '[Window Titles]\nWindow00=Clock\n\n[Window00]\nsize_mm=240,226\nvisible=1\ngauge00=Karvo_Clock!Clock, 10, 10\n' \
  >"$out/panel/panel.cfg"
run_panel=$(wine_path "$out/panel") run_gauges=$(wine_path "$out/main/gauges") window_seconds=600
. "$(dirname "$0")/live_helpers.sh"

printf 'trace face Clock\ncycles 1\n' >"$out/scenario.txt"
open_window "$out/live.log" --scenario "$(wine_path "$out/scenario.txt")" --out "$(wine_path "$out/live")"
reloads() { grep -c "^live: reload Karvo_Clock in cycle" <(tr -d '\r' <"$log"); }
poll log_has "^live:" || fail "the window said nothing"

mv "$module" "$module.away"
xdotool key r
poll log_has "reload Karvo_Clock did not load" || fail "the reload with the module's file away loaded"
mv "$module.away" "$module"
xdotool key r
again() { [ "$(reloads)" -ge 2 ] && ! tail -n 1 "$log" | grep -q "did not load"; }
poll again || fail "the second reload did not happen"
# Some of the window's own cycles after it, by its trace.
from=$(trace_rows)
ran() { [ "$(trace_rows)" -ge $((from + 20)) ]; }
poll ran || fail "the window ran no 20 cycles after the reload"
close_window

trace=$out/live/session_1/trace.csv
[ -f "$trace" ] || fail "no trace"
tr -d '\r' <"$trace" >"$out/rows.csv"
column=$(head -n 1 "$out/rows.csv" | tr ',' '\n' | grep -nx face | cut -d: -f1)
[ -n "$column" ] || fail "the trace has no column face: $(head -n 1 "$out/rows.csv")"
# The rows between the two reloads show nothing; the last row after the second one, the value.
between=$(awk -F, -v c="$column" '$1 == "reload" { n++; next } n == 1 && $c != "" { print NR }' "$out/rows.csv" | head -n 1)
[ -z "$between" ] || fail "row $between shows the face of a gauge that was an outline"
last=$(tail -n 2 "$out/rows.csv" | head -n 1 | cut -d, -f"$column")
label=$(tail -n 2 "$out/rows.csv" | head -n 1 | cut -d, -f1)
[ -n "$last" ] || { grep -n reload "$out/rows.csv"; tail -n 3 "$out/rows.csv"; fail "after the second reload the column face shows nothing (row $label)"; }
echo "the column face: nothing while the module was away, $last in cycle $label after it came back"
echo "live reload trace test passed"
