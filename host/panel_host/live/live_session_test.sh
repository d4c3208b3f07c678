#!/bin/bash
# A live session's files are kept apart from every other session's, and
# nothing moved is lost without a word:
# - a recorded session (OUT/session_1) replayed in the window with --out OUT
#   reads its live.txt and writes a session of its own, OUT/session_2, whose
#   live.txt begins with the recording; the output says where; session_1 is
#   as it was; a file named session_7 beside it is no session's folder;
# - in that window a gauge moved in edit mode and not written: Q, and then
#   the window's close, ask first (the window stays), Q again quits, saying
#   how many moved gauges were not written, and live.txt keeps each as a
#   comment with where it was moved to;
# - a run whose output really is one of its inputs (a scenario named
#   trace.csv in the output folder) is still refused before it starts.
# Usage: live_session_test.sh PREFIX OUT_DIR PANEL_HOST PANEL GAUGES
set -u
prefix=$1 out=$2 program=$3 panel=$4 gauges=$5
. "$(dirname "$0")/../../../tools/wine_path.sh"
rm -rf "$out"
mkdir -p "$out/live/session_1" "$out/same"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
client_w=1160 client_h=720
fail() { echo "FAIL: $*"; [ -f "${log:-}" ] && cat "$log"; exit 1; }
. "$(dirname "$0")/xvfb_display.sh"
start_xvfb "$out"
run_panel=$(wine_path "$panel") run_gauges=$(wine_path "$gauges") window_seconds=200
. "$(dirname "$0")/live_helpers.sh"

# The earlier session, as it left its folder.
recorded=$out/live/session_1
printf 'cycles 2\nset 769 1\ncycles 1\n' >"$recorded/live.txt"
printf 'cycle\n0\n' >"$recorded/trace.csv"
printf 'png' >"$recorded/live_1.png"
cp -R "$recorded" "$out/recorded"
printf 'not a session\n' >"$out/live/session_7"

log=$out/replay.log
open_window "$log" --scenario "$(wine_path "$recorded/live.txt")" --out "$(wine_path "$out/live")"
poll log_has "live: this session's files go to $(wine_path "$out/live/session_2") " ||
  fail "the output does not say where the new session's files go"
poll test -s "$out/live/session_2/live.txt" || fail "no live.txt in the new session's folder"
head -n 3 "$out/live/session_2/live.txt" | cmp -s - "$recorded/live.txt" ||
  fail "the new session's live.txt does not begin with the recording it replays"

# A move not written, then Q and the close: each asks, the window stays.
xdotool type e
poll log_has 'live: edit mode on' || fail "E did not start edit mode"
xdotool mousemove $((cx + 238)) $((cy + 140)) mousedown 1
for step in 1 2 3 4 5 6; do xdotool mousemove $((cx + 238 + 5 * step)) $((cy + 140 + step * 10 / 6)); sleep 0.05; done
xdotool mouseup 1
poll log_has 'live: moved MainSwitch at 258, 118' || fail "the drag did not move the MainSwitch"
xdotool type q
poll log_has 'live: 1 moved gauge not written: W writes, Q again quits' || fail "Q with a move not written did not ask"
sleep 1
kill -0 "$program_pid" 2>/dev/null || fail "the first Q quit, a move not written"
xdotool key Left  # a move anew: the next Q asks again
poll log_has 'live: moved MainSwitch at 257, 118' || fail "the arrow did not move the MainSwitch"
xdotool key alt+F4
asked() { [ "$(grep -c 'live: 1 moved gauge not written: W writes' "$log")" -eq 2 ]; }
poll asked || fail "the window's close with a move not written did not ask"
sleep 1
kill -0 "$program_pid" 2>/dev/null || fail "the close quit, a move not written"
xdotool type q
for _ in $(seq 100); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program_pid" 2>/dev/null && fail "Q again did not quit"
wait "$program_pid" || fail "exit status $? after Q"
program_pid=
record=$out/live/session_2/live.txt
log_has "live: 1 moved gauge not written to $(wine_path "$panel.panel.cfg"): kept in .*session_2.live.txt as comments" ||
  fail "the quit did not say how many moves were not written, and where they are kept"
grep -q '^# live: not written: MainSwitch at 257, 118, width 20 (line [0-9]*; the file has 228, 108, width 20)' \
  "$record" || fail "live.txt does not keep the move not written"
diff -r "$out/recorded" "$recorded" || fail "the recorded session's folder was changed"
echo "replayed into session_2, session_1 kept; a move not written asked for and kept in live.txt"

# An output that is an input is still refused, whatever the session rule.
printf 'cycles 1\n' >"$out/same/trace.csv"
status=0
wine "$program" --panel "$(wine_path "$panel")" --gauges "$(wine_path "$gauges")" --scenario "$(wine_path "$out/same/trace.csv")" --out "$(wine_path "$out/same")" \
  >"$out/same.log" 2>&1 || status=$?
[ "$status" = 2 ] || { cat "$out/same.log"; fail "exit status $status, not 2, for a scenario the run would write over"; }
grep -q "trace.csv is the scenario this run reads ($(wine_path "$out/same").trace.csv): the run would write over it" "$out/same.log" ||
  { cat "$out/same.log"; fail "no word of the scenario being the run's trace"; }
[ "$(cat "$out/same/trace.csv")" = "cycles 1" ] || fail "the scenario was written over"
echo "live session test passed"
