#!/usr/bin/env bash
# Writes BENCHMARKS.md (to stdout) from the results tools/bench.sh kept:
#   tools/bench_report.sh build/bench-results.txt > BENCHMARKS.md
# The report carries the names of the tree's benchmarks and a checksum of
# its text, which benchmarks/check_report.sh holds against the tree.
set -euo pipefail
results=$1

# value SECTION KEY [FIELD]: field FIELD (default 2) of the line starting
# with KEY in the section whose heading starts with SECTION.
value() {
  awk -v s="== $1" -v k="$2" -v f="${3:-2}" '
    /^== / { on = index($0, s) == 1; next }
    on && $1 == k { print $f; exit }' "$results"
}
# line SECTION PATTERN: the first line of the section that holds PATTERN.
line() {
  awk -v s="== $1" -v p="$2" '
    /^== / { on = index($0, s) == 1; next }
    on && index($0, p) { print; exit }' "$results"
}
after() { sed -n "s/^$1 *//p" "$results" | head -1; }   # the rest of a line after KEY
num() { grep -oE '[-0-9.]+' | head -1; }
calc() { echo "$1" | bc -l | awk '{ printf "%.2f", $1 }'; }
section() {
  awk -v s="== $1" '/^== / { on = index($0, s) == 1; next } on && NF' "$results"
}

commit=$(after 'commit:')
base=$(after 'base:')
quick=$(after 'quick:')
names=$(after 'names:')

# Instructions: tree and base per case.
ins_row() {
  local name=$1 t b
  t=$(awk -v n="$name" '$1 == "tree" && $2 == n { print $3 " | " $4 }' "$results")
  b=$(awk -v n="$name" '$1 == "base" && $2 == n { print $3 " | " $4 }' "$results")
  local time cv
  time=$(awk -v n="${name}_median" '$1 == n { print $2 " " $3 }' "$results")
  cv=$(awk -v n="${name}_cv" '$1 == n { print $2 }' "$results")
  echo "| \`$name\` | $time (cv $cv %) | $t | ${b:-n/a | n/a} |"
}

ex_cycle=$(line 'under Wine: the bench' 'bench cycle' | num)
ex_bare=$(line 'under Wine: the bench' 'bare SendMessageTimeoutA' | sed 's/.*blocks: *//' | num)
ex_null=$(line 'under Wine: the bench' 'WM_NULL' | sed 's/.*trips: *//' | num)
ex_ratio=$(line 'under Wine: the bench' 'ratio cycle / bare' | sed 's/.*: *//' | num)
ex_ratio_null=$(line 'under Wine: the bench' 'ratio cycle / as many' | sed 's/.*: *//' | num)
ex_count=$(line 'under Wine: the bench' 'exchanges a cycle' | sed 's/.*exchanges a cycle *//' | num)
ex_blocks=$(line 'under Wine: the bench' 'blocks sent bare' | sed 's/.*bare: *//' | num)
ex_rounds=$(line 'under Wine: the bench' 'rounds' | sed 's/;.*//')
flight_heading=$(grep -m1 '^== under Wine: a flight' "$results" | sed 's/^== under Wine: //')
flight_cycles=$(echo "$flight_heading" | sed 's/a flight of \([0-9]*\).*/\1/')
flight_tree=$(value 'under Wine: a flight' tree)
flight_base=$(value 'under Wine: a flight' base)
flight_none=$(value 'under Wine: a flight' noserver)
placed_heading=$(grep -m1 '^== under Wine: a panel cycle by placements' "$results" | sed 's/.*(\(.*\))$/\1/')
peak_demo=$(value 'under Wine: peak memory' demo)
peak_1024=$(value 'under Wine: peak memory' placed1024)
live_idle=$(value "under Wine: the live window" idle)
live_runup=$(value "under Wine: the live window" runup)
live_zoom=$(value "under Wine: the live window" runup_zoom2)
live_heading=$(grep -m1 "^== under Wine: the live window" "$results" | sed 's/.*(\(.*\))$/\1/')
snap16=$(value 'under Wine: one snapshot' clocks16)
snap1=$(value 'under Wine: one snapshot' clocks1)
heap=$(value 'no heap' heap)
cores=$(after 'cores (nproc):')

per_cycle_us=$(calc "$flight_tree * 1000000 / $flight_cycles")
none_cycle_us=$(calc "$flight_none * 1000000 / $flight_cycles")
flight_ratio=n/a
[[ -n $flight_base ]] && flight_ratio=$(calc "$flight_tree / $flight_base")
server_ratio=$(calc "$flight_tree / $flight_none")
# A cycle by placements: microseconds, and over the placements.
placed_rows() {
  awk '$1 == "placed" {
    if ($2 == 1) { one = $3; printf "| 1 | %s | |\n", $3; next }
    printf "| %d | %s | %.3f |\n", $2, $3, ($3 - one) / ($2 - 1) }' "$results"
}
mib() { [[ $1 =~ ^[0-9]+$ ]] && calc "$1 / 1024" || echo n/a; }
snap_ratio=$(calc "$snap16 / $snap1")

cat <<EOF
# Benchmarks

<!-- Written by tools/bench.sh from one run (tools/bench_report.sh): rerun the script, do not edit. -->
<!-- names: $names -->
EOF
{
cat <<EOF
Figures of one run of \`tools/bench.sh\`$([[ $quick == 1 ]] && echo ' --quick (fewer repetitions: for a try, not for the record)'),
measured on commit $commit$([[ $base != none ]] && echo ", side by side with the base commit $base (\`BENCH_BASE=$base\`, built in a temporary worktree)"),
on $(after 'date:'), on a machine of $cores cores (\`nproc\`), CPU "$(after 'CPU:')", that other
builds and tests may have been using at the same time: timings move between runs (see
the \`cv\` column); instruction counts do not.

Native: \`-m32\`, \`RelWithDebInfo\`, no sanitizers, Google Benchmark from Debian's
\`libbenchmark-dev:i386\`, valgrind. Windows: the cross preset's modules under Wine
with the build's private prefix. \`tools/bench.sh\` builds its own trees
(\`build/bench-native\`, \`build/bench-cross\`; the base's under \`build/bench-base/\`),
keeps every figure in \`build/bench-results.txt\` and writes this file from them.

## The figures held to a bound

| figure | method | measured | bound |
|---|---|---:|---|
| bench cycle against bare round trips | \`exchange_bench.exe\`: the APU panel's cycle (host stand-in, FSSound.dll, offset server on a thread), running with generator and bleed air, against bare \`SendMessageTimeoutA\` of the very $ex_blocks blocks that cycle sent, to the same window; $ex_rounds, interleaved; median of the rounds' ratios | $ex_ratio | at most 1.2 |
| flight with the server against without | the flight below, and the same without \`--server\` (its set-up without the seed steps): $per_cycle_us us a cycle against $none_cycle_us us | $server_ratio | at most 6 |
| flight of $flight_cycles cycles with the server | \`panel_host.exe --server --desktop\` on \`panels/apu\`, \`benchmarks/flight_setup.txt\` then the cycles: seconds of a run of $flight_cycles + 1 cycles less a run of 1 (Wine's start, the set-up and the end cancel out), median; this tree and the base alike, unpinned, as users run them | ${flight_tree} s$([[ -n $flight_base ]] && echo "; base ${flight_base} s; ratio $flight_ratio") | at most a tenth of the base |
| live window, idle | \`panel_host.exe --window\` on \`panels/apu\` under a private X server (Xvfb, \`tools/live_cpu.sh\`), the panel dark, the program's user and system time: $live_heading | ${live_idle} % | at most 5 % |
| live window, APU running up | the same after the start's clicks, while the APU runs up | ${live_runup} % | at most 15 % |
| live window, running up at zoom 2x | the same run-up with the window zoomed (\`Z\` once; on this panel the zoom is capped to fit a 1,400-pixel screen, so each changed box is area-scaled) | ${live_zoom} % | none; for scale |
| snapshot of 16 placed clocks | \`panel_host.exe\` on \`benchmarks/clocks_16\` (the Clock placed 16 times) and \`benchmarks/clock_1\`: seconds of a run with N snapshots less one without, over N; median | 16: ${snap16} s, 1: ${snap1} s; ratio $snap_ratio | at most 2 |
| no heap | \`heap_test\` under Wine (\`tests/heap/\`): every allocation function a module imports counted from load to \`moduleDeinit\`, 10,000 cycles between | $heap | passed |

Exchanges a running cycle: $ex_count under Wine, $(value 'native instructions' exchanges) natively (the
fuel probe, the fuel draw, the generator's and the bleed air's feeds). For scale, as many
\`WM_NULL\` round trips as the cycle's exchanges take ${ex_null} us, the cycle
${ex_cycle} us (ratio $ex_ratio_null), the bare sends of its blocks ${ex_bare} us.

## A panel cycle by placements, under Wine

\`panel_host.exe\` on a panel of the Clock placed N times (each placement a gauge of its
own, made by \`tools/bench.sh\`): microseconds of a cycle, the difference of a run of
about as many gauge calls in all for each N and a run of 1 cycle, over its cycles; the
bound is a cost linear in the placements: the last column, what each placement past the
first adds, about constant. $placed_heading.

| placements | us a cycle | us each placement adds |
|---|---:|---:|
$(placed_rows)

Peak memory (\`/usr/bin/time\`'s largest resident set of the run): the demo
(\`scenarios/demo.txt\` with the server) $(mib "$peak_demo") MiB; a panel of 1,024
placements of the Clock, 100 cycles, $(mib "$peak_1024") MiB.

## Panel cycles, native

Each case's step through the host stand-in (\`sim_host::PanelCycle\` for the APU: the
sound stand-in's cycle, then the twenty gauges in the Linkage's order), the offset
server's native twin for the APU. Instructions: the difference of two callgrind runs of
1000 and 2000 steps, over 1000, so nothing of the set-up or the program's start is
counted; "all" is everything the step runs, "module" the self cost of the module's own
functions (apu/, clock/, eventsound/, frame/), without the C library. The running case
opens the bleed valve in its set-up as a flight does (the base's running case, where
given, did not: its bleed feed never ran).

| case | time (median) | all | module | base: all | base: module |
|---|---:|---:|---:|---:|---:|
$(for n in ApuPanelCycleAtRest ApuPanelCycleRunning ClockCycle VelSoundPreUpdateIdle VelSoundPreUpdateHeld; do ins_row $n; done)

## Offset client against a bare round trip, under Wine

\`offset_ipc_bench.exe\`: one \`IpcProcess\` with two 4-byte reads against one bare
\`SendMessageTimeoutA\` of the same message to \`offset_server.exe\` in its own process.

\`\`\`
$(section 'under Wine: IpcProcess')
\`\`\`

## Module load, under Wine

\`module_load_bench.exe\`: from \`LoadLibraryEx\` of the .gau to the end of installing
all its gauges as the host does it; removal and unload follow untimed.

\`\`\`
$(section 'under Wine: module load')
\`\`\`

## .gau sizes

| module | bytes | stripped |
|---|---:|---:|
$(awk '$1 == "size" { print "| `" $2 "` | " $3 " | " $4 " |" }' "$results")
EOF
} >"${TMPDIR:-/tmp}/bench_report_body.$$"
echo "<!-- sha1 of the text below: $(sha1sum <"${TMPDIR:-/tmp}/bench_report_body.$$" | cut -d' ' -f1) -->"
echo
cat "${TMPDIR:-/tmp}/bench_report_body.$$"
rm -f "${TMPDIR:-/tmp}/bench_report_body.$$"
