#!/usr/bin/env bash
# The main command: builds the three modules and the stand-ins (cross tree),
# then runs the default scenario on the shipped APU panel under Wine, with the
# offset server on a thread of panel_host.exe and tanks holding fuel: the APU
# from dark panel through lamp test, start, 100 %, generator on, stop and
# spool-down; a clock stopwatch cycle; an event sound trigger. Pictures, the
# trace and the plot land in build/demo/; the users' archive in
# build/cross/dist/. See README.md.
#
# DEMO_TREE=build/me-cross DEMO_OUT=build/me-demo tools/demo.sh uses a tree
# and an output folder of one's own (beside others in one checkout).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
build=${DEMO_TREE:-build/cross}
out=${DEMO_OUT:-build/demo}
if [ -z "${DEMO_TREE:-}" ]; then
  cmake --preset cross >/dev/null
  cmake --build --preset cross
else
  cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-mingw-i686.cmake" >/dev/null
  cmake --build "$build" -j "$(nproc)"
fi
tools/wine-prefix-init "$PWD/$build/wineprefix"
rm -rf "$out"
mkdir -p "$out"
# A desktop of its own, so that no other program's offset server is met.
if ! "$build/wine-run" "$build/bin/panel_host.exe" \
  --panel "Z:$PWD/panels/apu_panel.cfg" --gauges "Z:$PWD/$build/gauges" \
  --scenario "Z:$PWD/scenarios/demo.txt" --out "Z:$PWD/$out" --server --desktop \
  >"$out/run.txt"; then
  cat "$out/run.txt"
  echo "demo: the scenario failed (see above)" >&2
  exit 1
fi
grep -E '^# ' "$out/run.txt" || true
echo
echo "Demo output in $out/:"
for f in "$out"/*.png; do
  case "$f" in
    */apu_rpm.png) ;;
    *) echo "  snapshot  $f" ;;
  esac
done
echo "  plot      $out/apu_rpm.png   (apuRpm against panel cycles)"
echo "  trace     $out/trace.csv     (one row per panel cycle)"
echo "  offsets   $out/offsets_at_100.txt, $out/offsets_stopped.txt, $out/offsets.log"
echo "  run       $out/run.txt"
echo "  archive   $build/dist/panel_gauges.zip"
grep -E '^expectations:|cycles, ' "$out/run.txt" | sed 's/^/  /'
