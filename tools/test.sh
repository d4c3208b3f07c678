#!/usr/bin/env bash
# Builds both trees and runs every test: native unit tests, then the
# Windows builds under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
for preset in native cross; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --parallel "$(nproc)"
done
# The native suites in a shuffled order, so that no test leans on what
# another left behind; GoogleTest prints the seed of each run.
GTEST_SHUFFLE=1 ctest --preset native
ctest --preset cross
# The tree again from a deep folder: nothing may lean on a short checkout
# path (docs/testing.md). DEEP_PATH_LENGTH=0 leaves it out.
if [ "${DEEP_PATH_LENGTH:-200}" != 0 ]; then
  tools/deep-path-test.sh "${DEEP_PATH_LENGTH:-200}"
fi
