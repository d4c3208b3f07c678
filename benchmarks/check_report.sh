#!/usr/bin/env bash
# BENCHMARKS.md was written by tools/bench.sh, unedited, for this tree's
# benchmarks (their names, not their numbers):
#   check_report.sh CHECKOUT
set -euo pipefail
src=$1
report=$src/BENCHMARKS.md
fail() { echo "FAILED: $*" >&2; exit 1; }
[[ -f $report ]] || fail "no $report"
grep -q '^<!-- Written by tools/bench.sh from one run' "$report" || fail "BENCHMARKS.md was not written by tools/bench.sh"

# The tree's names: each native case (the name in a BenchCase table) and
# each Windows benchmark program.
tree=$( {
  grep -ohE '^ *\{"[A-Za-z0-9]+", ' "$src"/benchmarks/*_bench.cpp | sed -E 's/^ *\{"([A-Za-z0-9]+)".*/\1/'
  grep -ohE '(add_executable|add_windows_program)\([a-z_]+_bench ' "$src/benchmarks/CMakeLists.txt" "$src/host/offset_server/CMakeLists.txt" |
    sed -E 's/(add_executable|add_windows_program)\(([a-z_]+) /\2/'
} | sort | tr '\n' ' ' | sed 's/ $//')
written=$(sed -n 's/^<!-- names: \(.*\) -->$/\1/p' "$report")
[[ $written == "$tree" ]] || fail "BENCHMARKS.md is for the benchmarks \"$written\", the tree has \"$tree\": rerun tools/bench.sh"

want=$(sed -n 's/^<!-- sha1 of the text below: \([0-9a-f]*\) -->$/\1/p' "$report")
got=$(awk 'found == 2 { print } found == 1 { found = 2 } /^<!-- sha1 of the text below:/ { found = 1 }' "$report" | sha1sum | cut -d' ' -f1)
[[ -n $want && $want == "$got" ]] || fail "BENCHMARKS.md was edited after tools/bench.sh wrote it: rerun the script"
echo "BENCHMARKS.md: written by tools/bench.sh for $tree"
