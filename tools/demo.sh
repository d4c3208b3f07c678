#!/usr/bin/env bash
# The main command: builds the three modules and the stand-ins (cross tree),
# then runs the default scenario on the shipped APU panel under Wine, with the
# offset server on a thread of panel_host.exe and tanks holding fuel: the APU
# from dark panel through lamp test, start, 100 %, generator on, stop and
# spool-down; a clock stopwatch cycle; an event sound trigger. Then the clock
# alone, drawn large, for its stopwatch (scenarios/demo_clock.txt on
# panels/clock). Pictures, the trace and the plot land in build/demo/; the
# archives in build/cross/dist/.
# See tools/README.md.
#
# DEMO_TREE=build/me-cross DEMO_OUT=build/me-demo tools/demo.sh uses a tree
# and an output folder of one's own (beside others in one checkout).
# DEMO_OUT is taken from the caller's current folder; DEMO_TREE from the
# checkout. A DEMO_OUT that holds anything but an earlier demo's output is
# refused: the demo empties only a folder that it marked as its own.
# DEMO_BUILD=0 runs on the tree as it is, without building it.
set -euo pipefail

fail() {
  echo "demo: $*" >&2
  exit 1
}

# The marker of a folder that holds nothing but a demo's output.
marker=.panel-demo-output

out=${DEMO_OUT:-}
checkout=$(cd "$(dirname "$0")/.." && pwd)
. "$checkout/tools/wine_path.sh"
if [ -z "$out" ]; then
  out=$checkout/build/demo
elif [ "${out#/}" = "$out" ]; then
  out=$PWD/$out
fi
if [ -e "$out" ] && [ ! -d "$out" ]; then
  fail "DEMO_OUT $out is not a folder"
fi
if [ -d "$out" ] && [ ! -f "$out/$marker" ] && [ -n "$(ls -A "$out")" ]; then
  fail "DEMO_OUT $out holds files that no demo wrote; give an empty or new folder"
fi

cd "$checkout"
tools/setup.sh
build=${DEMO_TREE:-build/cross}
case "$build" in
  /*) ;;
  *) build=$checkout/$build ;;
esac
if [ "${DEMO_BUILD:-1}" = 0 ]; then
  [ -x "$build/wine-run" ] || fail "DEMO_BUILD=0 but $build is not a built cross tree"
elif [ -z "${DEMO_TREE:-}" ]; then
  cmake --preset cross >/dev/null
  cmake --build --preset cross --parallel "$(nproc)"
else
  cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$checkout/cmake/toolchain-mingw-i686.cmake" >/dev/null
  cmake --build "$build" --parallel "$(nproc)"
fi
tools/wine-prefix-init "$build/wineprefix"

# Only a folder that carries the marker is emptied, and only of what is in it.
if [ -f "$out/$marker" ]; then
  find "$out" -mindepth 1 -delete
fi
mkdir -p "$out"
touch "$out/$marker"

# A desktop of its own, so that no other program's offset server is met.
# The build tree is the main folder (its Sound/ beside gauges/), so the
# sounds load and end as in the live window and the simulator.
if ! "$build/wine-run" "$build/bin/panel_host.exe" \
  --panel "$(wine_path "$checkout/panels/apu")" --gauges "$(wine_path "$build/gauges")" --root "$(wine_path "$build")" \
  --scenario "$(wine_path "$checkout/scenarios/demo.txt")" --out "$(wine_path "$out")" --server --desktop \
  >"$out/run.txt"; then
  cat "$out/run.txt"
  fail "the scenario failed (see above)"
fi
grep -E '^# ' "$out/run.txt" || true
mkdir -p "$out/clock"
if ! "$build/wine-run" "$build/bin/panel_host.exe" \
  --panel "$(wine_path "$checkout/panels/clock")" --gauges "$(wine_path "$build/gauges")" --root "$(wine_path "$build")" \
  --scenario "$(wine_path "$checkout/scenarios/demo_clock.txt")" --out "$(wine_path "$out/clock")" \
  >"$out/clock/run.txt"; then
  cat "$out/clock/run.txt"
  fail "the clock's scenario failed (see above)"
fi
grep -E '^# ' "$out/clock/run.txt" || true

echo
echo "Demo output in $out/:"
missing=0
show() {
  local kind=$1 file=$2 what=${3:-}
  if [ -f "$file" ]; then
    printf '  %-9s %s%s\n' "$kind" "$file" "${what:+   ($what)}"
  else
    printf '  %-9s %s   MISSING\n' "$kind" "$file"
    missing=1
  fi
}
shopt -s nullglob
snapshots=0
for f in "$out"/*.png; do
  case "$f" in
    */apu_rpm.png) ;;
    *) show snapshot "$f"; snapshots=$((snapshots + 1)) ;;
  esac
done
shopt -u nullglob
if [ "$snapshots" = 0 ]; then
  echo "  snapshot  none written"
  missing=1
fi
show plot "$out/apu_rpm.png" "apuRpm against panel cycles"
show trace "$out/trace.csv" "one row per panel cycle"
show offsets "$out/offsets_at_100.txt"
show offsets "$out/offsets_stopped.txt"
show offsets "$out/offsets.log"
show run "$out/run.txt"
show snapshot "$out/clock/clock_stopwatch.png" "the clock alone, its lower stopwatch held at 2:30"
show run "$out/clock/run.txt"
show archive "$build/dist/panel_gauges.zip" "for the simulator's users"
show archive "$build/dist/panel_bench.zip" "the bench with the APU panel, for add-on makers"
grep -E '^expectations:|cycles, ' "$out/run.txt" | sed 's/^/  /' || true
[ "$missing" = 0 ] || fail "some of the demo's output is missing (see above)"
