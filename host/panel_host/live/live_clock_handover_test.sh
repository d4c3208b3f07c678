#!/bin/bash
# A scenario that sets the clocks and leaves them running hands over to the
# live window: the window starts no clock of its own, so live.txt is the
# scenario and the window's cycles, with the scenario's one `clock run` and
# no second (a replay of a second would change nothing, but the record would
# no longer be what was done); and it replays to the very same trace.
# Usage: live_clock_handover_test.sh PREFIX OUT_DIR PANEL_HOST PANEL GAUGES
set -u
prefix=$1 out=$2 program=$3 panel=$4 gauges=$5
. "$(dirname "$0")/../../../tools/wine_path.sh"
rm -rf "$out"
mkdir -p "$out/live" "$out/replay"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
client_w=1160 client_h=720
fail() { echo "FAIL: $*"; [ -f "${log:-}" ] && tail -n 40 "$log"; exit 1; }
. "$(dirname "$0")/xvfb_display.sh"
start_xvfb "$out"
run_panel=$(wine_path "$panel") run_gauges=$(wine_path "$gauges") window_seconds=600
. "$(dirname "$0")/live_helpers.sh"

scenario=$out/running.txt
printf 'set 557 45015\nset 5 15\nclock run\ncycles 10\n' >"$scenario"
open_window "$out/live.log" --scenario "$(wine_path "$scenario")" --out "$(wine_path "$out/live")"
# The window's own cycles, well past the scenario's ten.
window_ran() { [ "$(trace_rows)" -ge 60 ]; }
poll window_ran || fail "the window ran no 50 cycles of its own ($(trace_rows) trace rows)"
close_window

record=$out/live/session_1/live.txt
[ -s "$record" ] || fail "no live.txt"
head -n 4 "$record" | cmp -s - "$scenario" || fail "live.txt does not begin with the scenario"
runs=$(grep -c '^clock run$' "$record")
[ "$runs" -eq 1 ] || { cat "$record"; fail "live.txt holds $runs clock runs: the clocks already ran at the hand-over"; }
grep -Eq '^set (557|5) ' <(tail -n +5 "$record") && fail "the clock that the scenario set was recorded again"

wine "$program" --panel "$run_panel" --gauges "$run_gauges" --scenario "$(wine_path "$record")" --out "$(wine_path "$out/replay")" \
  >"$out/replay.log" 2>&1 || { tail -n 30 "$out/replay.log"; fail "the replay of live.txt exited with $?"; }
tr -d '\r' <"$out/live/session_1/trace.csv" >"$out/live_rows.csv"
tr -d '\r' <"$out/replay/trace.csv" >"$out/replay_rows.csv"
cmp -s "$out/live_rows.csv" "$out/replay_rows.csv" ||
  { diff "$out/live_rows.csv" "$out/replay_rows.csv" | head -n 20; fail "the replay's trace differs from the live one"; }
echo "live.txt: one clock run in $(grep -vc '^#' "$record") steps; replay: $(wc -l <"$out/live_rows.csv") trace rows as live"
echo "live clock hand-over test passed"
