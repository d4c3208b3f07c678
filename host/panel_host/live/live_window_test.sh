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
# Then the workbench, on copies of the panel folder (panel.cfg in CRLF) and
# the gauges, after a scenario that leaves the generator feeding: the
# offsets pane shows its two writes; a tank's level is set in the pane; a
# bad entry is refused with a message; in edit mode a drag moves the
# MainSwitch and W writes panel.cfg, which then differs from the original in
# that one line only, with a backup beside it; Ctrl+Z and W give the
# original back byte for byte; the Clock's module, replaced by one with
# another face, is reloaded with R and shows the new face; Q quits; and the
# replay of live.txt (which holds the reload) writes the very same trace.
# Usage: live_window_test.sh PREFIX OUT_DIR PANEL_HOST PANEL GAUGES SCENARIO GENERATOR_SCENARIO CLOCK_BITMAPS_DIR
set -u
prefix=$1 out=$2 program=$3 panel=$4 gauges=$5 handover=$6 generator=$7 clock_bitmaps=$8
. "$(dirname "$0")/../../../tools/wine_path.sh"
rm -rf "$out"
mkdir -p "$out/live" "$out/replay" "$out/handover" "$out/handover_replay"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The window's client area: the 720 x 270 panel, the 440 x 720 strip to its right.
client_w=1160 client_h=720

fail() { echo "FAIL: $*"; [ -f "${log:-}" ] && cat "$log"; exit 1; }
. "$(dirname "$0")/xvfb_display.sh"
start_xvfb "$out"

log=$out/live.log
# What open_window opens: first the panel folder as it is.
run_panel=$panel run_gauges=$gauges window_seconds=1800
. "$(dirname "$0")/live_helpers.sh"
# replay LIVE_DIR REPLAY_DIR AWK_PROGRAM [OPTION...]: live.txt run without a
# window; the two traces, each row through the awk program, must be equal.
replay() {
  [ -s "$1/live.txt" ] || fail "no live.txt"
  wine "$program" --panel "$run_panel" --gauges "$run_gauges" --scenario "$(wine_path "$1/live.txt")" --out "$(wine_path "$2")" "${@:4}" \
    >"$2.log" 2>&1 || { cat "$2.log"; fail "the replay of $1/live.txt failed"; }
  tr -d '\r' <"$1/trace.csv" | awk -F, -v OFS=, "$3" >"$1_rows.csv"
  tr -d '\r' <"$2/trace.csv" | awk -F, -v OFS=, "$3" >"$2_rows.csv"
  rows=$(wc -l <"$1_rows.csv")
  diff -q "$1_rows.csv" "$2_rows.csv" >/dev/null ||
    { diff "$1_rows.csv" "$2_rows.csv" | head -n 20; fail "the replay's trace differs from the live one"; }
  echo "replay of $1: $rows trace rows as live"
}

open_window "$out/live.log" --out "$(wine_path "$out/live")"


clock=140x131+570+12 lamp=63x30+351+12 main_switch=20x64+228+108

# The clock runs without a scenario: its second hand moves.
poll clock_before || fail "no screenshot"
poll 180 clock_moved || fail "the clock's hands did not move (${changed:-?} pixels changed)"
echo "clock: $changed pixels changed"

# The run permit through the strip, then a start: MainSwitch, FuelSwitch,
# RezhimSwitch, StartButton.
# The strip lists the element variables first, the RI needle's 769 at the
# top: its on/off box turns it on, the typed entry sets it again.
click 1052 101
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
poll 1500 rezhim_lit || fail "no run-up past 90: the RezhimLamp stayed dark (green ${lit:-?})"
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
poll test -s "$out/live/session_1/live_1.png" || fail "S wrote no snapshot"

close_window
# The running clock's values are in the variables read; the rest is the same.
replay "$out/live/session_1" "$out/replay" '{ $2 = ""; print }'

# The hand-over: the scenario's ten cycles, then the window's, paused and
# stepped three times.
open_window "$out/handover.log" --scenario "$(wine_path "$handover")" --out "$(wine_path "$out/handover")"
xdotool type ' '
poll log_has 'live: paused after cycle' || fail "space did not pause"
paused=$(sed -n 's/^live: paused after cycle \([0-9]*\).*/\1/p' "$log" | head -n1)
xdotool type --delay 100 nnn
poll log_has "live: cycle $((paused + 3))[[:space:]]*\$" || fail "N did not run cycles $((paused + 1)) to $((paused + 3))"
close_window
last=$(tr -d '\r' <"$out/handover/session_1/trace.csv" | tail -n 2 | head -n 1 | cut -d, -f1)
[ "$last" = $((paused + 3)) ] || fail "paused after cycle $paused and three steps, but the trace ends at cycle $last"
lines=$(wc -l <"$handover")
head -n "$lines" "$out/handover/session_1/live.txt" | cmp -s - "$handover" || fail "live.txt does not begin with the scenario"
grep -Eq '^set (557|5) ' <(tail -n +$((lines + 1)) "$out/handover/session_1/live.txt") &&
  fail "the clock that the scenario set was recorded as running"
replay "$out/handover/session_1" "$out/handover_replay" '{ print }'

# --- The workbench.
bench=$out/bench
mkdir -p "$bench/panel" "$bench/gauges" "$bench/live" "$bench/replay"
cp "$(unix_path "$panel")"/* "$bench/panel/"
sed 's/$/\r/' "$(unix_path "$panel")/panel.cfg" >"$bench/panel/panel.cfg"
cp "$bench/panel/panel.cfg" "$bench/original.cfg"
cp "$(unix_path "$gauges")"/*.gau "$bench/gauges/"
run_panel=$(wine_path "$bench/panel") run_gauges=$(wine_path "$bench/gauges")
open_window "$out/bench.log" --scenario "$(wine_path "$generator")" --server --out "$(wine_path "$bench/live")"

# The offsets pane: the generator's two doubles in the last cycle's exchange
# (each time the pane is chosen it is printed too; the window's first cycle
# may not have run yet).
panes_printed() { [ "$(grep -c 'live: offsets after cycle' "$log")" -gt "$printed" ]; }
generator_writes() {
  printed=$(grep -c 'live: offsets after cycle' "$log")
  xdotool type 12
  poll panes_printed || return 1
  log_has 'write 0x282C 8  10  GeneratorSwitch' && log_has 'write 0x2870 8  28  GeneratorSwitch'
}
poll 90 generator_writes || fail "the offsets pane did not show the generator's writes at 0x282C and 0x2870"
shot offsets_pane && convert "$out/offsets_pane.png" -crop "440x720+$((cx + 720))+$cy" +repage "$out/offsets_strip.png"
# Tank 1 (the pane's first tank row) to 50 %.
click 740 487
xdotool type --delay 30 '50'
xdotool key Return
poll log_has 'live: seed 0x0B74 4 4194304' || fail "the pane did not set tank 1's level"

# A bad entry: refused, said so (in red under the entry), nothing set.
xdotool type --delay 30 'v769 1x'
xdotool key Return
refusal() {
  shot refused && convert "$out/refused.png" -crop "440x16+$((cx + 720))+$((cy + 76))" +repage "$out/refused_line.png"
  red=$(convert "$out/refused_line.png" -fuzz 12% -fill black +opaque '#FF7060' -fill white -opaque '#FF7060' \
        -format '%[fx:round(mean*w*h)]' info:)
  [ "$red" -gt 30 ]
}
poll refusal || fail "a bad entry said nothing (${red:-?} red pixels under it)"
grep -q 'live: set 769' "$log" && fail "a bad entry set a value"
xdotool key Escape  # closes the entry, no more
echo "bad entry refused ($red pixels of the message)"

# Edit mode: the MainSwitch (20 x 64 at 228, 108) dragged by (30, 10). E
# after the Escape: the window still runs and takes keys again.
xdotool type e
poll log_has 'live: edit mode on' ||
  { kill -0 "$program_pid" 2>/dev/null || fail "Escape in an entry ended the program"; fail "E did not start edit mode"; }
xdotool mousemove $((cx + 238)) $((cy + 140)) mousedown 1
for step in 1 2 3 4 5 6; do xdotool mousemove $((cx + 238 + 5 * step)) $((cy + 140 + step * 10 / 6)); sleep 0.05; done
xdotool mouseup 1
poll log_has 'live: moved MainSwitch at 258, 118' || fail "the drag did not move the MainSwitch"
shot edit_mode
xdotool type w
poll log_has 'live: wrote 1 changed line' || fail "W wrote nothing"
line=$(grep -n 'MainSwitch' "$bench/original.cfg" | cut -d: -f1)
sed "${line}s/228, 108/258, 118/" "$bench/original.cfg" >"$bench/expected.cfg"
grep -q $'258, 118, 20\r$' "$bench/expected.cfg" || fail "no CRLF line to expect"
cmp "$bench/expected.cfg" "$bench/panel/panel.cfg" ||
  { diff "$bench/expected.cfg" "$bench/panel/panel.cfg" | cat -A | head; fail "panel.cfg differs from the original in more than the MainSwitch's line"; }
cmp -s "$bench/original.cfg" "$bench/panel/panel.cfg.bak" || fail "no backup of the original beside panel.cfg"
# Undone and written again: the original, byte for byte; the backup stays the one.
xdotool key ctrl+z
poll log_has 'live: undone: back MainSwitch at 228, 108' || fail "Ctrl+Z did not undo the move"
xdotool type w
poll log_has 'live: wrote 1 changed line.*' || fail "W after the undo wrote nothing"
writes() { [ "$(grep -c 'live: wrote 1 changed line' "$log")" -eq 2 ]; }
poll writes || fail "W after the undo wrote nothing"
cmp "$bench/original.cfg" "$bench/panel/panel.cfg" || fail "the undone move did not give the original panel.cfg back"
[ -e "$bench/panel/panel.cfg.bak1" ] && fail "a second backup for one session"
echo "edit mode: one line moved and written, undone and written back"

# A rebuilt Clock: its bitmaps with their palettes inverted (black, the
# transparent colour, kept), put in place of the loaded file as a build does.
clock=140x131+570+12
shot clock_old_face && crop "$out/clock_old_face.png" "$clock" "$out/clock_old.png"
perl -e '
  local $/; open(F, "<:raw", $ARGV[0]) or die; my $gau = <F>; close F;
  my $found = 0;
  for my $bmp (@ARGV[2 .. $#ARGV]) {
    open(B, "<:raw", $bmp) or die; my $dib = substr(<B>, 14); close B;
    for (my $at = index($gau, $dib); $at >= 0; $at = index($gau, $dib, $at + 1)) {
      for my $i (0 .. 255) {
        my $p = $at + 40 + 4 * $i;
        my ($b, $g, $r) = unpack("C3", substr($gau, $p, 3));
        substr($gau, $p, 3) = pack("C3", 255 - $b, 255 - $g, 255 - $r) if $b + $g + $r > 0;
      }
      $found++;
    }
  }
  $found or die "no bitmap of the Clock in the module\n";
  open(O, ">:raw", $ARGV[1]) or die; print O $gau; close O;
' "$bench/gauges/Karvo_Clock.gau" "$bench/Karvo_Clock.gau.new" "$clock_bitmaps"/*.bmp || fail "could not make the rebuilt Clock"
mv "$bench/Karvo_Clock.gau.new" "$bench/gauges/Karvo_Clock.gau"
click 640 40  # picks the Clock
# The new file alone reloads nothing: 36 cycles on, still no reload.
poll 36 log_has 'live: reload' && fail "reloaded before R"
xdotool type r
poll log_has 'live: reload Karvo_Clock in cycle' || fail "R did not reload the Clock's module"
log_has 'live: reload ZK8_N1_APU' && fail "R reloaded another module than the picked gauge's"
new_face() {
  shot clock_new_face && crop "$out/clock_new_face.png" "$clock" "$out/clock_new.png"
  face_changed=$(compare -metric AE "$out/clock_old.png" "$out/clock_new.png" null: 2>&1)
  [ "${face_changed%% *}" -gt 3000 ] 2>/dev/null
}
poll 90 new_face || fail "the reloaded Clock does not show its new face (${face_changed:-?} pixels changed)"
echo "reload: $face_changed pixels of the Clock changed"
xdotool type q
wait_exit 300 || fail "Q did not end the program"
wait "$program_pid" || fail "exit status $? after Q"
program_pid=
grep -q '^reload Karvo_Clock$' "$bench/live/session_1/live.txt" || fail "live.txt does not hold the reload"
grep -q '^reload' <(tr -d '\r' <"$bench/live/session_1/trace.csv") || fail "the trace does not show the reload"
replay "$bench/live/session_1" "$bench/replay" '{ print }' --server
echo "live window test passed"
