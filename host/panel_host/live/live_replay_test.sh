#!/bin/bash
# A live session of every kind of action, replayed: on a copy of the APU
# panel with a pop-up that starts closed (the Vel-Sound gauge moved into it),
# opened with Shift+2 and its gauge clicked, Window00 shown again with F and
# the pop-up closed with Shift+2 again, with
# the offset server, the window gets a click on every gauge of the panel
# (the lamps and the Clock's face meet no mouse area), a variable set in the
# strip, the time of day held for 1100 cycles (past what a set every cycle
# would have written: live.txt must hold one hold and one release), a tank
# filled, two snapshots (one picture per window), a reload of every module
# and the clock set. Then Q, and OUT\live.txt is run without a window: exit
# status 0, the same trace row by row, and the same files by name.
# Usage: live_replay_test.sh PREFIX OUT_DIR PANEL_HOST PANEL GAUGES
set -u
prefix=$1 out=$2 program=$3 panel=$4 gauges=$5
. "$(dirname "$0")/../../../tools/wine_path.sh"
rm -rf "$out"
mkdir -p "$out/panel" "$out/live" "$out/replay"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
client_w=1160 client_h=720

fail() { echo "FAIL: $*"; [ -f "${log:-}" ] && tail -n 40 "$log"; exit 1; }
. "$(dirname "$0")/xvfb_display.sh"
start_xvfb "$out"

# Two windows shown: the Vel-Sound gauge in a pop-up of its own.
cp "$(unix_path "$panel")"/* "$out/panel/"
grep -v '^gauge21=Orvane!Vel-Sound' "$(unix_path "$panel")/panel.cfg" >"$out/panel/panel.cfg"
printf '\n[Window01]\nfile=apu_panel.bmp\nsize_mm=720,270\nvisible=0\n\ngauge00=Orvane!Vel-Sound, 10, 10, 20\n' \
  >>"$out/panel/panel.cfg"
grep -q '^Window01=' "$out/panel/panel.cfg" || sed -i 's/^Window00=APU panel$/&\nWindow01=Sound/' "$out/panel/panel.cfg"

run_panel=$(wine_path "$out/panel") run_gauges=$gauges window_seconds=3600
. "$(dirname "$0")/live_helpers.sh"
open_window "$out/live.log" --server --out "$(wine_path "$out/live")"
count() { grep -c "$1" "$log"; }

# A click 5 pixels inside the top left corner of every gauge of Window00.
clicks=0
while IFS=, read -r name x y _; do
  click $((x + 5)) $((y + 5))
  clicks=$((clicks + 1))
  sleep 0.1
done < <(sed -n 's/^gauge[0-9]*=ZK8_N1_APU!\([A-Za-z]*\), *\([0-9]*\), *\([0-9]*\).*/\1,\2,\3/p; s/^gauge[0-9]*=Karvo_Clock!Clock, *\([0-9]*\), *\([0-9]*\).*/Clock,\1,\2/p' \
         "$(unix_path "$panel")/panel.cfg")
all_clicked() { [ "$(count 'live: click')" -ge "$clicks" ]; }
poll all_clicked || fail "$clicks clicks, $(count 'live: click') reached the gauges"
[ "$(count 'live: click-miss')" -gt 0 ] || fail "no click met no mouse area (the lamps have none)"
echo "clicks: $clicks, $(count 'live: click-miss') of them on no mouse area"

# The pop-up opened with Shift+2 and shown: its gauge is clicked (it has a
# mouse area over its whole bitmap); F shows Window00 again, Shift+2 closes
# the pop-up.
xdotool key shift+2
poll log_has 'live: window Window01' || fail "Shift+2 did not open Window01"
poll log_has 'live: shows \[Window01\]' || fail "the window opened is not shown"
click 15 15
poll log_has 'live: click Vel-Sound' || fail "the click did not reach the pop-up's gauge"
xdotool type f
poll log_has 'live: shows \[Window00\]' || fail "F did not show Window00 again"
xdotool key shift+2
poll log_has 'live: close-window Window01' || fail "Shift+2 again did not close Window01"

# A variable set in the strip, then the time of day held (H in an entry).
xdotool type --delay 30 'v769 1'
xdotool key Return
poll log_has 'live: set 769 1' || fail "the strip's entry did not set 769"
xdotool type --delay 30 'v557h'
poll log_has 'live: hold 557' || fail "H did not hold 557"
held_from=$(trace_rows)
held_long() { [ "$(trace_rows)" -ge $((held_from + 1100)) ]; }
poll held_long || fail "the window ran no 1100 cycles while 557 was held ($(trace_rows) trace rows)"
xdotool type --delay 30 'v557h'
poll log_has 'live: release 557' || fail "H again did not release 557"

# Tank 1 to 50 % in the offsets pane.
panes=$(count 'live: offsets after cycle')
xdotool type 2
pane_shown() { [ "$(count 'live: offsets after cycle')" -gt "$panes" ]; }
poll pane_shown || fail "2 did not show the offsets pane"
click 740 487
xdotool type --delay 30 '50'
xdotool key Return
poll log_has 'live: seed 0x0B74 4 4194304' || fail "the pane did not set tank 1's level"
xdotool type 1

# Snapshots: one picture per window, as a scenario's snapshot writes them.
xdotool type s
poll test -s "$out/live/session_1/live_1_Window01.png" || fail "S wrote no picture of each window: $(ls "$out/live/session_1")"
xdotool type s
poll test -s "$out/live/session_1/live_2_Window00.png" || fail "the second S wrote no picture"

# Every module reloaded (no gauge picked), then the clock set.
xdotool type r
reloaded() { [ "$(count 'live: reload .* in cycle')" -eq 3 ]; }
poll reloaded || fail "R did not reload the three modules"
xdotool type --delay 30 'v557 43200'
xdotool key Return
poll log_has 'live: set 557 43200' || fail "the strip did not set the clock"

xdotool type q
wait_exit 300 || fail "Q did not end the program"
wait "$program_pid" || fail "exit status $? after Q"
program_pid=

record=$out/live/session_1/live.txt
[ "$(grep -c '^hold 557$' "$record")" -eq 1 ] && [ "$(grep -c '^release 557$' "$record")" -eq 1 ] ||
  fail "live.txt does not hold the hold as one hold and one release"
awk '/^hold 557$/ { h = 1 } /^release 557$/ { h = 0 } h && /^set 557 / { bad = 1 } END { exit bad }' "$record" ||
  fail "sets of 557 recorded while it was held"
grep -q 'holds 512 steps' "$log" && fail "live.txt ran full"
grep -q '^click-miss ' "$record" || fail "live.txt holds no click-miss"
grep -q '^window Window01$' "$record" && grep -q '^close-window Window01$' "$record" ||
  fail "live.txt holds no window and close-window of the pop-up"
echo "live.txt: $(grep -vc '^#' "$record") steps"

wine "$program" --panel "$run_panel" --gauges "$run_gauges" --scenario "$(wine_path "$record")" --out "$(wine_path "$out/replay")" --server \
  >"$out/replay.log" 2>&1 || { tail -n 30 "$out/replay.log"; fail "the replay of live.txt exited with $?"; }
tr -d '\r' <"$out/live/session_1/trace.csv" >"$out/live_rows.csv"
tr -d '\r' <"$out/replay/trace.csv" >"$out/replay_rows.csv"
cmp -s "$out/live_rows.csv" "$out/replay_rows.csv" ||
  { diff "$out/live_rows.csv" "$out/replay_rows.csv" | head -n 20; fail "the replay's trace differs from the live one"; }
(cd "$out/live/session_1" && ls *.png) >"$out/live_files.txt"
(cd "$out/replay" && ls *.png) >"$out/replay_files.txt"
cmp -s "$out/live_files.txt" "$out/replay_files.txt" ||
  { diff "$out/live_files.txt" "$out/replay_files.txt"; fail "the replay names its pictures otherwise"; }
echo "replay: exit 0, $(wc -l <"$out/live_rows.csv") trace rows as live, pictures $(tr '\n' ' ' <"$out/live_files.txt")"
echo "live replay test passed"
