#!/usr/bin/env bash
# Runs panel_host and checks what its trace and its summary say.
#   check_sound_calls.sh OUT [TEXT=COUNT...] [--key-events-exact] -- PROGRAM ARGS...
# TEXT=COUNT: the trace's sound-call column holds TEXT exactly COUNT times;
# said:TEXT=COUNT: so many lines of the program's output hold TEXT.
# --key-events-exact: every key event of the summary's total is in the trace's
# rows, and the last cycle's row has its key events.
set -euo pipefail
out=$1
shift
checks=()
exact=0
while [[ $1 != -- ]]; do
  if [[ $1 == --key-events-exact ]]; then exact=1; else checks+=("$1"); fi
  shift
done
shift
rm -rf "$out"
mkdir -p "$out"
"$@" >"$out/run.txt" 2>&1 || { cat "$out/run.txt"; echo "FAILED: panel_host exited $?" >&2; exit 1; }
trace=$out/trace.csv
status=0
# Columns: label, reads, traced gauges..., key events, sound calls, writes.
sound_column() { awk -F, 'NR > 1 { print $(NF - 1) }' "$trace"; }
for check in "${checks[@]}"; do
  text=${check%=*} want=${check##*=} where="the trace's sound calls"
  if [[ $text == said:* ]]; then
    text=${text#said:} where="the output"
    got=$(grep -cF -- "$text" "$out/run.txt" || true)
  else
    got=$(sound_column | { grep -oF -- "$text" || true; } | wc -l)
  fi
  if [[ $got -ne $want ]]; then
    echo "FAILED: \"$text\" $got times in $where, not $want" >&2
    status=1
  else
    echo "\"$text\": $got times"
  fi
done
if [[ $exact -eq 1 ]]; then
  total=$(sed -n 's/^[0-9]* cycles, \([0-9]*\) key events.*/\1/p' "$out/run.txt")
  rows=$(awk -F, 'NR > 1 && $(NF - 2) != "" { n += split($(NF - 2), a, " ") } END { print n + 0 }' "$trace")
  last=$(awk -F, '$1 == "70000" { print $(NF - 2) }' "$trace")
  echo "summary: $total key events; the trace's rows: $rows; the last held cycle's: $last"
  if [[ -z $total || $total -ne $rows || $total -le 65536 ]]; then
    echo "FAILED: the summary's key events ($total) are not those of the trace's rows ($rows), or no more than the log keeps" >&2
    status=1
  fi
  [[ $last == *65927:0* ]] || { echo "FAILED: the last cycle's row lost its key event" >&2; status=1; }
fi
[[ $status -eq 0 ]] || tail -5 "$out/run.txt"
exit $status
