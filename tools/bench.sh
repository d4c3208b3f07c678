#!/usr/bin/env bash
# Builds two trees of its own and prints every benchmark figure:
#   build/bench-native  -m32, RelWithDebInfo, no sanitizers: one panel cycle
#                       of each module (Google Benchmark) and its instruction
#                       count (callgrind, independent of machine load);
#   build/bench-cross   the modules as the cross preset builds them: the
#                       offset client against a bare round trip and the load
#                       of each .gau, under Wine; the sizes of the .gau files.
# Everything printed is also kept in build/bench-results.txt.
#   tools/bench.sh [--quick]   (--quick: fewer repetitions, for a try)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
quick=0
[[ ${1:-} == --quick ]] && quick=1

tools/setup.sh

native=$root/build/bench-native
cross=$root/build/bench-cross
results=$root/build/bench-results.txt
mkdir -p "$root/build"

{
cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS=-m32 -DCMAKE_CXX_FLAGS=-m32 -DGAUGES_SANITIZE=OFF >/dev/null
cmake --build "$native" -j"$(nproc)" --target apu_bench clock_bench eventsound_bench >/dev/null
cmake -S . -B "$cross" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-i686.cmake" >/dev/null
cmake --build "$cross" -j"$(nproc)" --target ZK8_N1_APU Karvo_Clock Orvane FSSound \
  offset_server offset_ipc_bench module_load_bench >/dev/null
tools/wine-prefix-init "$cross/wineprefix" >/dev/null
} >&2

run() {
  echo "== machine"
  echo "cores (nproc): $(nproc)"
  echo "CPU: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
  echo "commit: $(git rev-parse --short HEAD)$(git diff --quiet HEAD -- . 2>/dev/null || echo ' (working tree differs)')"
  echo "date: $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo

  echo "== native panel cycles (Google Benchmark, median of repetitions)"
  local reps=15
  [[ $quick -eq 1 ]] && reps=3
  for b in apu_bench clock_bench eventsound_bench; do
    "$native/bin/$b" --benchmark_repetitions=$reps --benchmark_report_aggregates_only=true \
      --benchmark_filter='.' 2>/dev/null | grep -E '^(Benchmark|[A-Za-z]+_median|[A-Za-z]+_cv)'
  done
  echo

  echo "== native instructions per step (callgrind, only the step collected)"
  echo "(all: everything the step runs, the host stand-in and the doubles too;"
  echo " module: the self cost of the module's own functions, C library calls left out)"
  local steps=2000
  mkdir -p "$native/callgrind"
  for c in apu_bench:ApuPanelCycleAtRest:ApuPanelCycle \
           apu_bench:ApuPanelCycleRunning:ApuPanelCycle \
           clock_bench:ClockCycle:ClockCycle \
           eventsound_bench:VelSoundPreUpdateIdle:VelSoundPreUpdate \
           eventsound_bench:VelSoundPreUpdateHeld:VelSoundPreUpdate; do
    IFS=: read -r prog name step <<<"$c"
    local out=$native/callgrind/$name.out ir own
    ir=$(valgrind --tool=callgrind --callgrind-out-file="$out" "--toggle-collect=*${step}()" \
           "$native/bin/$prog" --count $steps "$name" 2>&1 | sed -n 's/.*Collected : *//p')
    own=$(callgrind_annotate --threshold=100 "$out" 2>/dev/null | awk '
      /%\) +(apu|clock|eventsound|frame)\// && !/_double/ { gsub(",", "", $1); sum += $1 }
      END { print sum + 0 }')
    printf '%-24s all %7d, module %6d instructions per step (%d steps)\n' \
      "$name" $((ir / steps)) $((own / steps)) $steps
  done
  echo

  echo "== under Wine: IpcProcess, two 4-byte reads, against a bare SendMessageTimeoutA"
  if [[ $quick -eq 1 ]]; then
    "$cross/wine-run" "$cross/bin/offset_ipc_bench.exe" 5 200
  else
    "$cross/wine-run" "$cross/bin/offset_ipc_bench.exe"
  fi
  echo

  echo "== under Wine: module load"
  "$cross/wine-run" "$cross/bin/module_load_bench.exe" $([[ $quick -eq 1 ]] && echo 5 || echo 51)
  echo

  echo "== .gau sizes (cross build, RelWithDebInfo as the preset builds; stripped for scale)"
  local g
  for g in ZK8_N1_APU Karvo_Clock Orvane; do
    local file=$cross/gauges/$g.gau
    local tmp
    tmp=$(mktemp)
    i686-w64-mingw32-strip -o "$tmp" "$file"
    printf '%-16s %8d bytes, stripped %8d bytes\n' "$g.gau" "$(stat -c %s "$file")" "$(stat -c %s "$tmp")"
    rm -f "$tmp"
  done
}

run | tee "$results"
