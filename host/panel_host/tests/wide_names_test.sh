#!/bin/bash
# Names outside the ANSI code page on the command line reach the bench whole:
# a panel folder, a gauges folder and an output folder named in Cyrillic and
# CJK; the module loads from there, the trace and the snapshot are written
# there, and the summary names them as given.
# Usage: wide_names_test.sh WINE_RUN PANEL_HOST GAUGES OUT_DIR
set -u
wine_run=$1 program=$2 gauges=$3 out=$4
. "$(dirname "$0")/../../../tools/wine_path.sh"
fail() { echo "FAIL: $*"; cat "$out/run.log" 2>/dev/null; exit 1; }
rm -rf "$out"
panel="$out/Панель 面板"
mkdir -p "$panel/Датчики" || fail "cannot make $panel"
cp "$gauges/Faulty.gau" "$panel/Датчики/" || fail "no Faulty.gau in $gauges"
printf '[Window Titles]\nWindow00=Test\n[Window00]\ngauge00=Faulty!Faulter, 0, 0\n' >"$panel/panel.cfg"
printf 'cycles 2\nsnapshot shot\n' >"$panel/сценарий.txt"
status=0
"$wine_run" "$program" --panel "$(wine_path "$panel")" --gauges "$(wine_path "$panel/Датчики")" --scenario "$(wine_path "$panel/сценарий.txt")" \
  --out "$(wine_path "$panel/выход 出力")" >"$out/run.log" 2>&1 || status=$?
[ "$status" = 0 ] || fail "exit status $status"
for file in trace.csv shot.png; do
  [ -s "$panel/выход 出力/$file" ] || fail "$file was not written into the folder named"
done
grep -q "^trace $(wine_path "$panel/выход 出力").trace.csv (" "$out/run.log" || fail "the summary does not name the folder as given"
grep -q '?' <(grep -v '^#' "$out/run.log") && fail "a name came through as ?"
echo "wide names test passed"
