#!/bin/bash
# The live window runs the simulator's world by itself, under Xvfb: the real
# bench with --server (its default world: fuel in the left main tank), no
# scenario, and a main folder that holds the APU's WAV files.
# - The lamp test lights all ten lamps and ends by itself, after two to three
#   seconds of the panel's clock (604).
# - The run permit (769) through the strip and the panel's own controls
#   (MainSwitch, FuelSwitch, RezhimSwitch, StartButton) start the APU to 100;
#   stop, start and stop again: each stop plays the shut-down sound, each
#   start ends in the run loop.
# - live.txt, replayed without a window and with the RI traced, writes the
#   same trace, and its RI column shows both runs at exactly 100.
# - After a scenario that set the time of day, the clock goes on from there:
#   the Clock's hands move and the trace's 557 and 5 count on at 1/18 s a
#   cycle from the values set.
# The window is paused (space) to learn the cycle it stands at; N steps it.
# Usage: live_world_test.sh PREFIX OUT_DIR PANEL_HOST PANEL GAUGES SOUNDS CLOCK_SCENARIO
#   SOUNDS: a main folder's Sound folder, the modules' WAV files in it.
set -u
prefix=$1 out=$2 program=$3 panel=$4 gauges=$5 sounds=$6 clock_scenario=$7
. "$(dirname "$0")/../../../tools/wine_path.sh"
rm -rf "$out"
mkdir -p "$out/live" "$out/replay" "$out/clock" "$out/clock_replay" "$out/root"
cp -r "$sounds" "$out/root/Sound"
root=$(wine_path "$out/root")
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The window's client area: the 720 x 270 panel, the 440 x 720 strip to its right.
client_w=1160 client_h=720

fail() { echo "FAIL: $*"; [ -f "${log:-}" ] && tail -n 40 "$log"; exit 1; }
. "$(dirname "$0")/xvfb_display.sh"
start_xvfb "$out"

run_panel=$panel run_gauges=$gauges window_seconds=3600
. "$(dirname "$0")/live_helpers.sh"
log_count() { tr -d '\r' <"$log" | grep -c "$1"; }
count_is() { [ "$(log_count "$1")" -eq "$2" ]; }

# Pausing prints the cycle the window stands at; resuming goes on from it.
pause() {
  local before
  before=$(log_count '^live: paused after cycle')
  xdotool type ' '
  more_paused() { [ "$(log_count '^live: paused after cycle')" -gt "$before" ]; }
  poll more_paused || fail "space did not pause"
  cycle=$(tr -d '\r' <"$log" | sed -n 's/^live: paused after cycle \([0-9]*\)$/\1/p' | tail -n 1)
}
resume() {
  local before
  before=$(log_count '^live: running from cycle')
  xdotool type ' '
  more_running() { [ "$(log_count '^live: running from cycle')" -gt "$before" ]; }
  poll more_running || fail "space did not resume"
}
# wait_for_cycle N: the window, running by itself, has passed cycle N (its
# trace has as many rows first, then a pause says the cycle it stands at).
wait_for_cycle() {
  local target=$1 start=$SECONDS
  while :; do
    if [ "$(trace_rows)" -gt "$target" ]; then
      pause
      resume
      [ "$cycle" -ge "$target" ] && return 0
    fi
    [ $((SECONDS - start)) -ge "$poll_seconds" ] && fail "the window did not reach cycle $target (at ${cycle:-?})"
    sleep 1
  done
}

# The lamps, 63 x 30 at these panel pixels, and the colour of each legend.
lamps="ReadyLamp:215,12:g FuelLamp:283,12:g RezhimLamp:351,12:g ZabornikLamp:419,12:g BatteryLoadLamp:487,12:r
OilPressureLamp:215,48:r ThresholdRILamp:283,48:r ThresholdTemperatureLamp:351,48:r TCA6FailLamp:419,48:r
OilLevelLamp:487,48:r"
# lamp_lit SHOT NAME: the lamp's legend shows in the screenshot.
lamp_lit() {
  local entry at colour level
  entry=$(tr ' ' '\n' <<<"$lamps" | grep "^$2:")
  at=$(cut -d: -f2 <<<"$entry") colour=$(cut -d: -f3 <<<"$entry")
  crop "$out/$1.png" "63x30+${at%,*}+${at#*,}" "$out/$1_$2.png"
  level=$(convert "$out/$1_$2.png" -format "%[fx:maxima.$colour]" info:)
  awk -v v="$level" 'BEGIN { exit !(v > 0.5) }'
}
# lit_lamps SHOT: the names of the lamps lit in a new screenshot.
lit_lamps() {
  shot "$1" || return 1
  lit=
  for entry in $lamps; do
    lamp_lit "$1" "${entry%%:*}" && lit="$lit ${entry%%:*}"
  done
  lit=${lit# }
}

open_window "$out/live.log" --server --root "$root" --out "$(wine_path "$out/live")"
log_has 'sounds played from' && fail "the window plays the sounds without --sound"

# --- The lamp test, from the dark panel.
panel_shown() { lit_lamps dark && [ "$(convert "$out/dark.png" -format '%[fx:maxima.r]' info:)" != 0 ]; }
poll panel_shown || fail "no screenshot of the panel"
# Paused, the window shows its last cycle: the lamps before the test.
pause
[ "$cycle" -gt 0 ] || fail "paused before the first cycle"
poll panel_shown || fail "no screenshot of the paused panel"
dark=$lit
echo "before the lamp test (cycle $cycle), lit: ${dark:-none}"
all_lamps=$(tr ' ' '\n' <<<"$lamps" | cut -d: -f1 | tr '\n' ' ')
all_lamps=${all_lamps% }
click 388 226
poll log_has 'live: click LampCheckButton' || fail "the click did not reach the LampCheckButton"
xdotool type n
poll log_has "live: cycle $((cycle + 1))" || fail "N ran no cycle"
all_lit() { lit_lamps lamp_test && [ "$lit" = "$all_lamps" ]; }
poll all_lit || fail "the lamp test lit only: ${lit:-none}"
resume
back_dark() { lit_lamps after_lamp_test && [ "$lit" = "$dark" ]; }
poll 360 back_dark || fail "the lamp test did not end by itself (lit: ${lit:-none})"
echo "lamp test: all ten lit, then back to: ${dark:-none}"

# --- The run permit through the strip's on/off box of its first row (769),
# then a start with the panel's own controls.
click 1052 101
poll log_has 'live: set 769 1' || fail "the on/off box of the strip's first row did not set 769"
click 238 120   # MainSwitch
click 294 144   # FuelSwitch
click 498 120   # RezhimSwitch
# start_to_100 N: the StartButton, then the run-up past 90 (the RezhimLamp
# lit); from 90.25, 100 is 37 cycles on: the window is let run past them.
start_to_100() {
  click 248 226
  poll count_is '^live: click StartButton' "$1" || fail "start $1 did not reach the StartButton"
  start_shot=start_$1
  rezhim_lit() { lit_lamps "$start_shot" && [[ " $lit " == *" RezhimLamp "* ]]; }
  poll 1500 rezhim_lit || fail "start $1: no run-up past 90, the RezhimLamp stayed dark (lit: ${lit:-none})"
  pause
  resume
  wait_for_cycle $((cycle + 40))
  echo "start $1: the RezhimLamp lit; at 100 by cycle $cycle"
}
# stop N: the StopButton, clicked between two known cycles.
stop() {
  pause
  click 318 226
  poll count_is '^live: click StopButton' "$1" || fail "stop $1 did not reach the StopButton"
  stopped_at=$cycle
  resume
}
start_to_100 1
stop 1
# A spool-down from 100 ends at exactly 0 after 188 cycles; only then does
# a stop command clear and a start answer.
wait_for_cycle $((stopped_at + 200))
rezhim_dark() { lit_lamps spooled_down && [[ " $lit " != *" RezhimLamp "* ]]; }
poll 90 rezhim_dark || fail "the RezhimLamp still lit after a stop"
start_to_100 2
stop 2
wait_for_cycle $((stopped_at + 20))
close_window

# --- What the trace shows. Columns by their names in its first row.
trace=$out/live/session_1/trace.csv
[ -s "$trace" ] || fail "no trace"
column() { tr -d '\r' <"$1" | head -n 1 | tr ',' '\n' | grep -n -x "$2" | cut -d: -f1; }
sounds_at=$(column "$trace" 'sound operations')
[ -n "$sounds_at" ] || fail "the trace has no sound operations"
# One word a sound event, in order: S start sound played, R run loop played,
# X run loop stopped, D shut-down played.
events=$(tr -d '\r' <"$trace" | tail -n +2 | awk -F, -v c="$sounds_at" '{
    n = split($c, w, " ")
    for (i = 1; i + 1 <= n; i++) {
      if (w[i] == "play" && w[i + 1] ~ /VSU_Strt/) printf "S"
      if (w[i] == "play" && w[i + 1] ~ /VSU_Act/ && w[i + 2] == "loop1") printf "R"
      if (w[i] == "stop" && w[i + 1] ~ /VSU_Act/) printf "X"
      if (w[i] == "play" && w[i + 1] ~ /VSU_Shut/ && w[i + 2] == "loop0") printf "D"
      if (w[i] ~ /^->/) printf "!"
    }
  }')
# S may repeat (the start sound restarted while it runs up); the rest once each.
squeezed=$(tr -s S <<<"$events")
[ "$squeezed" = SRDXSRDX ] || fail "the sounds in order: $events (S start, R run loop, D shut-down, X run stopped, ! a failed call); wanted S...RDXS...RDX"
echo "sounds: $events"
# The lamp test: lit in a stretch of cycles that the panel's clock ends,
# more than 2 and at most 3 seconds of 18 cycles.
oil_at=$(column "$trace" OilLevelLamp)
[ -n "$oil_at" ] || fail "the trace has no OilLevelLamp column"
lamp_rows=$(tr -d '\r' <"$trace" | tail -n +2 | awk -F, -v c="$oil_at" '$c == 1 { n++ } END { print n + 0 }')
[ "$lamp_rows" -gt 36 ] && [ "$lamp_rows" -le 55 ] || fail "the lamp test lasted $lamp_rows cycles, not 2 to 3 s of the panel's clock"
echo "lamp test: $lamp_rows cycles lit"
# 604 counts one every 18 cycles, from the window's first: wherever a
# timer read it, it stood at its first value plus the whole seconds since.
clock_604=$(tr -d '\r' <"$trace" | tail -n +2 | awk -F, '
    $1 ~ /^[0-9]+$/ && match($2, /(^| )604=[0-9.e+-]+/) {
      v = substr($2, RSTART, RLENGTH); sub(/.*=/, "", v)
      d = v - int(($1 - 1) / 18)
      if (n == 0) base = d
      else if (d != base) { printf "cycle %s: 604=%s", $1, v; bad = 1; exit }
      n++
    }
    END { if (!bad) printf "%d", n; exit bad }') || fail "604 does not count one a second: $clock_604"
[ "$clock_604" -gt 100 ] || fail "604 was read in only $clock_604 cycles"
echo "604: one a second in each of the $clock_604 cycles that read it"

# --- The replay of live.txt, the RI traced: the same trace, and the RI at
# exactly 100 in two stretches, with 0 between them.
{ echo "trace rpm RI"; cat "$out/live/session_1/live.txt"; } >"$out/replayed.txt"
wine "$program" --panel "$panel" --gauges "$gauges" --scenario "$(wine_path "$out/replayed.txt")" --out "$(wine_path "$out/replay")" \
  --server --root "$root" >"$out/replay.log" 2>&1 || { cat "$out/replay.log"; fail "the replay of live.txt failed"; }
# Without the clock's reads (they differ where the clock moved within a
# stretch of cycles) and, in the replay, the added column.
tr -d '\r' <"$trace" | cut -d, -f1,3- >"$out/live_rows.csv"
tr -d '\r' <"$out/replay/trace.csv" | cut -d, -f1,4- >"$out/replay_rows.csv"
diff -q "$out/live_rows.csv" "$out/replay_rows.csv" >/dev/null ||
  { diff "$out/live_rows.csv" "$out/replay_rows.csv" | head -n 20; fail "the replay's trace differs from the live one"; }
rpm_at=$(column "$out/replay/trace.csv" rpm)
runs=$(tr -d '\r' <"$out/replay/trace.csv" | tail -n +2 | awk -F, -v c="$rpm_at" '
    $c == "" { next }
    $c > 100 { print "over"; exit }
    { s = ($c == 100) ? "F" : ($c == 0) ? "0" : "m"; if (s != prev) printf "%s", s; prev = s }')
[ "$runs" = 0mFm0mFm ] || fail "the RI in the replay went through: $runs (0 stopped, m moving, F exactly 100); wanted 0mFm0mFm"
echo "replay: the same trace; RI: $runs"

# --- The hand-over: a scenario sets the time of day; the window's clock
# goes on from there.
open_window "$out/clock.log" --scenario "$(wine_path "$clock_scenario")" --out "$(wine_path "$out/clock")"
clock=140x131+570+12
poll clock_before || fail "no screenshot"
poll 180 clock_moved || fail "the Clock's hands did not move after the hand-over (${changed:-?} pixels changed)"
echo "clock: $changed pixels changed"
pause
resume
wait_for_cycle $((cycle + 36))
close_window
set_time=$(sed -n 's/^set 557 //p' "$clock_scenario") set_seconds=$(sed -n 's/^set 5 //p' "$clock_scenario")
handover=$(sed -n 's/^cycles //p' "$clock_scenario" | awk '{ n += $1 } END { print n }')
# Held through the scenario; from its first cycle after, one 18th of a second a cycle.
tr -d '\r' <"$out/clock/session_1/trace.csv" | tail -n +2 | awk -F, -v t="$set_time" -v s="$set_seconds" -v h="$handover" '
    function read(id,   v) { if (!match($2, "(^| )" id "=[0-9.e+-]+")) return ""; v = substr($2, RSTART, RLENGTH); sub(/.*=/, "", v); return v }
    $1 ~ /^[0-9]+$/ {
      tod = read(557); sec = read(5)
      if (tod == "") next
      k = $1 <= h ? 0 : $1 - h - 1
      want = t + k / 18; wantSec = (s + k / 18) % 60
      if (tod - want > 1e-3 || want - tod > 1e-3 || sec - wantSec > 1e-3 || wantSec - sec > 1e-3) {
        printf "cycle %s: 557=%s 5=%s, wanted %.4f and %.4f\n", $1, tod, sec, want, wantSec; bad = 1; exit
      }
      last = $1; lastTod = tod
    }
    END { if (bad) exit 1; if (last <= h + 36) { print "only " last " cycles"; exit 1 }
          printf "clock: 557 from %s to %s by cycle %d\n", t, lastTod, last }' || fail "the clock did not run on from the scenario's time"
replay_clock() {
  wine "$program" --panel "$panel" --gauges "$gauges" --scenario "$(wine_path "$out/clock/session_1/live.txt")" --out "$(wine_path "$out/clock_replay")" \
    >"$out/clock_replay.log" 2>&1 || { cat "$out/clock_replay.log"; fail "the replay of the hand-over failed"; }
  tr -d '\r' <"$out/clock/session_1/trace.csv" | cut -d, -f1,3- >"$out/clock_rows.csv"
  tr -d '\r' <"$out/clock_replay/trace.csv" | cut -d, -f1,3- >"$out/clock_replay_rows.csv"
  cmp -s "$out/clock_rows.csv" "$out/clock_replay_rows.csv" || fail "the hand-over's replay differs from the live trace"
}
replay_clock
echo "live world test passed"
