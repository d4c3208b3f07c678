#!/usr/bin/env bash
# Runs every fuzz target (or those named) for SECONDS each, from its committed
# corpus; new inputs go to build/<tree>/fuzz/<target>/, never into the corpus.
#   tools/fuzz.sh [SECONDS] [TARGET...]       (default 60 s, every target)
# FUZZ_TREE=build/me-native uses a tree of one's own (default build/native).
# A find is written as crash-*/leak-*/timeout-* in that folder and ends the
# command with status 1; rerun it with build/<tree>/bin/TARGET FILE.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
tree=${FUZZ_TREE:-build/native}
if [[ ! -f $tree/CMakeCache.txt ]]; then
  tools/setup.sh
  cmake --preset native >/dev/null
fi
cmake --build "$tree" --target fuzzers -j"$(nproc)"
list=$tree/fuzz_targets.txt
status=0
while IFS='|' read -r name corpus dict max_len; do
  [[ -n $name ]] || continue
  if [[ $# -gt 0 ]] && [[ ! " $* " == *" $name "* ]]; then continue; fi
  work=$tree/fuzz/$name
  mkdir -p "$work/new"
  args=(-max_total_time="$seconds" -max_len="$max_len" -artifact_prefix="$work/" -print_final_stats=1)
  [[ -n $dict ]] && args+=(-dict="$dict")
  echo "== $name: $seconds s"
  if ! ASAN_OPTIONS=detect_leaks=0 "$tree/bin/$name" "${args[@]}" "$work/new" "$corpus" >"$work/log.txt" 2>&1; then
    echo "   FOUND: see $work/log.txt and $work/crash-*" >&2
    status=1
  fi
  grep -E 'stat::number_of_executed_units|cov:' "$work/log.txt" | tail -2 | sed 's/^/   /'
done <"$list"
exit $status
