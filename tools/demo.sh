#!/usr/bin/env bash
# Builds the three modules and runs them in the bundled panel host under Wine:
# each module's gauges, then a short run of each (see README.md).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake --preset cross >/dev/null
cmake --build --preset cross
build=build/cross
tools/wine-prefix-init "$PWD/$build/wineprefix"
"$build/wine-run" "$build/bin/panel_host.exe" --demo "Z:$PWD/$build/gauges"
