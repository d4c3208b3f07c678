#!/bin/bash
# Replaying a recorded session from the folder it was recorded in: the
# window would write its new live.txt over the scenario it replays, so the
# run is refused before anything starts, and the recording is as it was.
# Usage: live_replay_refused_test.sh PREFIX OUT_DIR PANEL_HOST PANEL GAUGES
set -u
prefix=$1 out=$2 program=$3 panel=$4 gauges=$5
rm -rf "$out"
mkdir -p "$out/live"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
log=$out/run.log
fail() { echo "FAIL: $*"; [ -f "$log" ] && cat "$log"; exit 1; }
. "$(dirname "$0")/xvfb_display.sh"
start_xvfb "$out"

printf 'cycles 2\nset 769 1\ncycles 1\n' >"$out/live/live.txt"
cp "$out/live/live.txt" "$out/recorded.txt"
status=0
timeout 120 wine "$program" --panel "Z:$panel" --gauges "Z:$gauges" --window \
  --scenario "Z:$out/live/live.txt" --out "Z:$out/live" >"$log" 2>&1 || status=$?
[ "$status" = 2 ] || fail "exit status $status, not 2"
grep -q 'live.txt is the scenario this run reads (Z:.*live.txt): the run would write over it' "$log" ||
  fail "no word of the scenario being the run's live.txt"
cmp -s "$out/live/live.txt" "$out/recorded.txt" || fail "the recording was changed"
[ -e "$out/live/trace.csv" ] && fail "the run started: it wrote a trace"
echo "live replay refused test passed"
