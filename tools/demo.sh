#!/usr/bin/env bash
# Builds the three modules and runs them in the bundled panel host under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake --preset cross >/dev/null
cmake --build --preset cross
build=build/cross
"$build/wine-run" "$build/bin/panel_host.exe" --demo "Z:$PWD/$build/gauges"
