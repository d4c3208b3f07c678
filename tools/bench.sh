#!/usr/bin/env bash
# Measures the tree it runs in and writes BENCHMARKS.md from that run (with
# the commit, the machine's core count and the date); every figure printed
# is also kept in build/bench-results.txt.
#   tools/bench.sh [--quick]     --quick: fewer repetitions and cycles, to
#                                try it out (the report says so)
#   BENCH_BASE=<commit> tools/bench.sh
#                                builds that commit (default 0457e56; none:
#                                no base) in a temporary worktree
#                                (build/bench-base) and measures the flight
#                                and the instructions there, side by side
#                                with this tree's
#   BENCH_REPORT=FILE            where the report goes (default BENCHMARKS.md)
# Trees of its own: build/bench-native (-m32, RelWithDebInfo, no
# sanitizers) and build/bench-cross (the modules as the cross preset
# builds them), and for the base build/bench-base/{native,cross}. Every
# Wine run is as users run it: unpinned, on whatever CPUs the system gives.
# The figures are of the committed tree: the report names the commit, and
# says so when the working tree differs from it.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
. tools/wine_path.sh
quick=0
[[ ${1:-} == --quick ]] && quick=1
report=${BENCH_REPORT:-$root/BENCHMARKS.md}
base=${BENCH_BASE-0457e56}
[[ $base == none ]] && base=
jobs=${BENCH_JOBS:-4}

tools/setup.sh >&2
export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER:-ccache}
command -v ccache >/dev/null || unset CMAKE_CXX_COMPILER_LAUNCHER CMAKE_C_COMPILER_LAUNCHER

native_targets=(apu_bench clock_bench eventsound_bench)
# The Windows benchmark programs; the report lists them with the native cases.
windows_programs=(exchange_bench offset_ipc_bench module_load_bench)

# build SOURCE NATIVE_TREE CROSS_TREE: the two trees of one checkout.
build() {
  local src=$1 nat=$2 crs=$3
  cmake -S "$src" -B "$nat" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS=-m32 -DCMAKE_CXX_FLAGS=-m32 -DGAUGES_SANITIZE=OFF >/dev/null
  cmake --build "$nat" -j"$jobs" --target "${native_targets[@]}" >/dev/null
  cmake -S "$src" -B "$crs" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$src/cmake/toolchain-mingw-i686.cmake" >/dev/null
  local t targets=(ZK8_N1_APU Karvo_Clock Orvane FSSound panel_host offset_server heap_test)
  for t in "${windows_programs[@]}"; do
    grep -rqsE "(add_executable|add_windows_program)\($t[ )]" "$src/benchmarks" "$src/host" && targets+=("$t")
  done
  cmake --build "$crs" -j"$jobs" --target "${targets[@]}" >/dev/null
  # This checkout's, so that the base tree's prefix has its drive too.
  "$root/tools/wine-prefix-init" "$crs/wineprefix" >/dev/null
}

native=$root/build/bench-native
cross=$root/build/bench-cross
results=$root/build/bench-results.txt
scratch=$root/build/bench-scratch
mkdir -p "$root/build"
rm -rf "$scratch"
mkdir -p "$scratch"
build "$root" "$native" "$cross" >&2

# The base's sources in a worktree that lasts as long as the run; its
# build trees stay, for the next run's ccache-warm rebuild.
base_src=$root/build/bench-base/src
drop_base() { git worktree remove --force "$base_src" 2>/dev/null || true; }
if [[ -n $base ]]; then
  base=$(git rev-parse --short "$base")
  drop_base
  rm -rf "$base_src"
  trap drop_base EXIT
  git worktree add --detach "$base_src" "$base" >&2
  build "$base_src" "$root/build/bench-base/native" "$root/build/bench-base/cross" >&2
fi

seconds() { date +%s.%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# instructions TREE PROG CASE: "all module" per step, from the difference
# of two callgrind runs of N and 2N steps, so that nothing of the set-up,
# the program's start or its end is counted.
instructions() {
  local tree=$1 prog=$2 name=$3 n=1000 out1 out2 ir1 ir2 own1 own2
  out1=$scratch/$prog-$name-$RANDOM
  out2=$out1-2n
  ir1=$(valgrind --tool=callgrind --callgrind-out-file="$out1" "$tree/bin/$prog" --count $n "$name" 2>&1 >/dev/null |
        sed -n 's/.*Collected : *//p')
  ir2=$(valgrind --tool=callgrind --callgrind-out-file="$out2" "$tree/bin/$prog" --count $((2 * n)) "$name" 2>&1 >/dev/null |
        sed -n 's/.*Collected : *//p')
  own() {
    callgrind_annotate --threshold=100 "$1" 2>/dev/null | awk '
      /%\) +(build\/bench-base\/src\/)?(apu|clock|eventsound|frame)\// && !/_double/ { gsub(",", "", $1); sum += $1 }
      END { print sum + 0 }'
  }
  own1=$(own "$out1")
  own2=$(own "$out2")
  echo "$(( (ir2 - ir1) / n )) $(( (own2 - own1) / n ))"
}

# panel_run CROSS PANEL SCENARIO OUT [OPTION...]: seconds of one panel_host run.
panel_run() {
  local crs=$1 panel=$2 scenario=$3 out=$4 start end
  shift 4
  rm -rf "$out"
  mkdir -p "$out"
  start=$(seconds)
  "$crs/wine-run" "$crs/bin/panel_host.exe" --panel "$(wine_path "$panel")" --gauges "$(wine_path "$crs/gauges")" \
    --scenario "$(wine_path "$scenario")" --out "$(wine_path "$out")" "$@" >"$out/run.txt" 2>&1 ||
    { echo "bench.sh: panel_host failed, see $out/run.txt" >&2; cp "$out/run.txt" "$scratch/failed.txt"; exit 1; }
  end=$(seconds)
  echo "$end - $start" | bc -l
}

# flight CROSS CYCLES REPEATS [OPTION...]: seconds of the flight's cycles,
# the median of REPEATS differences between a run of CYCLES + 1 and one of
# 1 cycle after the same set-up (Wine's start, the set-up and the end cancel
# out); OPTIONs are panel_host's (--server, or none for the same flight
# without the server, its set-up without the seed steps, which need one).
flight() {
  local crs=$1 cycles=$2 repeats=$3 i long short
  shift 3
  for n in "$cycles" 1; do
    if [[ " $* " == *" --server "* ]]; then
      cat "$root/benchmarks/flight_setup.txt"
    else
      grep -v '^seed ' "$root/benchmarks/flight_setup.txt"
    fi >"$scratch/flight_$n.txt"
    echo "cycles $n" >>"$scratch/flight_$n.txt"
  done
  for ((i = 0; i < repeats; ++i)); do
    long=$(panel_run "$crs" "$root/panels/apu" "$scratch/flight_$cycles.txt" "$scratch/flight_out" "$@" --desktop)
    short=$(panel_run "$crs" "$root/panels/apu" "$scratch/flight_1.txt" "$scratch/flight_out1" "$@" --desktop)
    echo "$long - $short" | bc -l
  done | median | xargs printf '%.3f'
}

# placements_panel N: a panel folder with the Clock placed N times, each
# placement a gauge of its own, in rows of 32.
placements_panel() {
  local n=$1 dir=$scratch/placed_$1 i
  mkdir -p "$dir"
  {
    printf '[Window Titles]\nWindow00=Clocks\n\n[Window00]\nsize_mm=1024,1024\n'
    for ((i = 0; i < n; ++i)); do
      printf 'gauge%02d=Karvo_Clock!Clock, %d, %d, 32, 32\n' "$i" $(( (i % 32) * 32 )) $(( (i / 32) * 32 ))
    done
  } >"$dir/panel.cfg"
  echo "$dir"
}

# cycle_cost CROSS N CALLS REPEATS: microseconds of one panel cycle with N
# placements, the median of the differences of a run of CALLS / N + 1
# cycles (so that every size makes about as many gauge calls) and 1 cycle.
cycle_cost() {
  local crs=$1 n=$2 cycles=$(( $3 / $2 )) repeats=$4 dir i long short
  dir=$(placements_panel "$n")
  # A cycles step takes at most a million.
  : >"$scratch/placed_long.txt"
  for ((i = cycles + 1; i > 0; i -= 1000000)); do
    echo "cycles $((i < 1000000 ? i : 1000000))" >>"$scratch/placed_long.txt"
  done
  echo "cycles 1" >"$scratch/placed_short.txt"
  for ((i = 0; i < repeats; ++i)); do
    long=$(panel_run "$crs" "$dir" "$scratch/placed_long.txt" "$scratch/placed_out" --max-cycles 2000000)
    short=$(panel_run "$crs" "$dir" "$scratch/placed_short.txt" "$scratch/placed_out1")
    echo "($long - $short) * 1000000 / $cycles" | bc -l
  done | median | xargs printf '%.1f'
}

# peak_kib CROSS PANEL SCENARIO [OPTION...]: the largest resident set of a
# panel_host run, in KiB (the Wine process itself: wine execs into it).
peak_kib() {
  local crs=$1 panel=$2 scenario=$3
  shift 3
  rm -rf "$scratch/peak_out"
  mkdir -p "$scratch/peak_out"
  /usr/bin/time -f '%M' -o "$scratch/peak.txt" "$crs/wine-run" "$crs/bin/panel_host.exe" --panel "$(wine_path "$panel")" \
    --gauges "$(wine_path "$crs/gauges")" --scenario "$(wine_path "$scenario")" --out "$(wine_path "$scratch/peak_out")" "$@" >/dev/null 2>&1 ||
    { echo "bench.sh: panel_host failed in the peak-memory run" >&2; exit 1; }
  tail -n1 "$scratch/peak.txt"
}

# live_figures CROSS SECONDS: the live window's CPU idle, while the APU
# runs up, and that run-up at zoom 2x, as tools/live_cpu.sh measures it
# (under Xvfb); n/a where it cannot show.
live_figures() {
  local crs=$1 span=$2 figures
  if figures=$("$root/tools/live_cpu.sh" "$crs" "$span" 2>"$scratch/live_cpu.err"); then
    sed -n 's/^live_cpu \(idle\|runup\|runup_zoom2\) /\1 /p' <<<"$figures"
  else
    cat "$scratch/live_cpu.err" >&2
    echo "idle n/a"
    echo "runup n/a"
    echo "runup_zoom2 n/a"
  fi
}

# snapshots CROSS PANEL COUNT REPEATS: seconds a snapshot, the median of the
# differences between a run with COUNT snapshots and one with none.
snapshots() {
  local crs=$1 panel=$2 count=$3 repeats=$4 i with without
  { echo "cycles 1"; for ((i = 1; i <= count; ++i)); do echo "snapshot s$i"; done; } >"$scratch/snap_$count.txt"
  echo "cycles 1" >"$scratch/snap_0.txt"
  for ((i = 0; i < repeats; ++i)); do
    with=$(panel_run "$crs" "$panel" "$scratch/snap_$count.txt" "$scratch/snap_out")
    without=$(panel_run "$crs" "$panel" "$scratch/snap_0.txt" "$scratch/snap_out0")
    echo "($with - $without) / $count" | bc -l
  done | median | xargs printf '%.4f'
}

names() {
  local b
  for b in "${native_targets[@]}"; do "$native/bin/$b" --benchmark_list_tests=true; done
  printf '%s\n' "${windows_programs[@]}"
}

run() {
  local reps=15 rounds=11 per=200 flight_cycles=20000 flight_reps=3 snaps=20 snap_reps=3 loads=51
  local place_calls=1000000 place_reps=3 live_seconds=15
  if [[ $quick -eq 1 ]]; then
    reps=3 rounds=3 per=50 flight_cycles=2000 flight_reps=1 snaps=5 snap_reps=1 loads=5 place_calls=100000 place_reps=1
  fi
  echo "== machine"
  echo "cores (nproc): $(nproc)"
  echo "CPU: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
  echo "commit: $(git rev-parse --short HEAD)$(git diff --quiet HEAD -- . 2>/dev/null || echo ' (working tree differs)')"
  echo "base: ${base:-none}"
  echo "date: $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "quick: $quick"
  echo "names: $(names | sort | tr '\n' ' ' | sed 's/ $//')"
  echo

  echo "== native panel cycles (Google Benchmark, median of $reps repetitions)"
  local b
  for b in "${native_targets[@]}"; do
    "$native/bin/$b" --benchmark_repetitions=$reps --benchmark_report_aggregates_only=true 2>/dev/null |
      awk '$1 ~ /_(median|cv)$/ { print $1, $2, $3 }'
  done
  echo

  echo "== native instructions per step (callgrind: difference of 1000 and 2000 steps)"
  local c prog name
  for c in apu_bench:ApuPanelCycleAtRest apu_bench:ApuPanelCycleRunning clock_bench:ClockCycle \
           eventsound_bench:VelSoundPreUpdateIdle eventsound_bench:VelSoundPreUpdateHeld; do
    IFS=: read -r prog name <<<"$c"
    echo "tree $name $(instructions "$native" "$prog" "$name")"
    [[ -n $base ]] && echo "base $name $(instructions "$root/build/bench-base/native" "$prog" "$name")"
  done
  echo "exchanges $("$native/bin/apu_bench" --count 1000 ApuPanelCycleRunning | sed -n 's/exchanges a step: //p')"
  echo

  echo "== under Wine: the bench's running cycle against bare round trips of its blocks"
  "$cross/wine-run" "$cross/bin/exchange_bench.exe" "$(wine_path "$cross/gauges")" $rounds $per
  echo

  echo "== under Wine: IpcProcess, two 4-byte reads, against a bare SendMessageTimeoutA"
  "$cross/wine-run" "$cross/bin/offset_ipc_bench.exe" $rounds 500
  echo

  echo "== under Wine: a flight of $flight_cycles cycles with the server (panel_host, seconds)"
  echo "tree $(flight "$cross" $flight_cycles $flight_reps --server)"
  echo "noserver $(flight "$cross" $flight_cycles $flight_reps)"
  [[ -n $base ]] && echo "base $(flight "$root/build/bench-base/cross" $flight_cycles $flight_reps --server)"
  echo

  echo "== under Wine: a panel cycle by placements of the Clock (panel_host, microseconds, median of $place_reps)"
  local n
  for n in 1 16 64 256 1024; do
    echo "placed $n $(cycle_cost "$cross" $n $place_calls $place_reps)"
  done
  echo

  echo "== under Wine: peak memory (panel_host's resident set, KiB)"
  echo "demo $(peak_kib "$cross" "$root/panels/apu" "$root/scenarios/demo.txt" --server --desktop)"
  echo "cycles 100" >"$scratch/peak_1024.txt"
  echo "placed1024 $(peak_kib "$cross" "$(placements_panel 1024)" "$scratch/peak_1024.txt")"
  echo

  echo "== under Wine: the live window's CPU (percent of one CPU over $live_seconds s, panels/apu, tools/live_cpu.sh)"
  live_figures "$cross" $live_seconds
  echo

  echo "== under Wine: one snapshot (panel_host, seconds, median of $snap_reps)"
  echo "clocks16 $(snapshots "$cross" "$root/benchmarks/clocks_16" $snaps $snap_reps)"
  echo "clocks1 $(snapshots "$cross" "$root/benchmarks/clock_1" $snaps $snap_reps)"
  echo

  echo "== under Wine: module load"
  "$cross/wine-run" "$cross/bin/module_load_bench.exe" $loads
  echo

  echo "== .gau sizes"
  local g tmp
  for g in ZK8_N1_APU Karvo_Clock Orvane; do
    tmp=$(mktemp)
    i686-w64-mingw32-strip -o "$tmp" "$cross/gauges/$g.gau"
    echo "size $g.gau $(stat -c %s "$cross/gauges/$g.gau") $(stat -c %s "$tmp")"
    rm -f "$tmp"
  done
  echo

  echo "== no heap (heap_test under Wine)"
  if (cd "$cross" && ctest -R '^heap_test$' --output-on-failure >"$scratch/heap.txt" 2>&1); then
    echo "heap passed"
  else
    echo "heap FAILED"
  fi
}

run | tee "$results"
# A run inside a figure's subshell that failed ends only that subshell.
if [[ -f $scratch/failed.txt ]]; then
  echo "bench.sh: a panel_host run failed (its output: $scratch/failed.txt); no report written" >&2
  exit 1
fi
tools/bench_report.sh "$results" >"$report"
echo "report: $report" >&2
