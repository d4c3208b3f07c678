#!/usr/bin/env bash
# The tree built and tested from a deep folder: nothing in it may depend on
# the length of the folder it is built in (a message that holds a path is
# shortened visibly, never dropped; a path that Windows cannot take is
# refused with its length).
#
#   tools/deep-path-test.sh [LENGTH [CTEST_REGEX]]
#
# Copies the checkout's files as they are on disk (tracked and untracked,
# not the ignored ones: no build trees) into a folder whose path is LENGTH
# characters (default 150), under DEEP_ROOT (default build/deep-path of the
# checkout, or /tmp when that is already too long), builds the cross tree
# there and runs the cross tests that carry paths (CTEST_REGEX, default:
# the bench runs, the dumps, the demo's folders and the live window's
# session test). The copy is left for a look and replaced on the next run.
set -euo pipefail
checkout=$(cd "$(dirname "$0")/.." && pwd)
length=${1:-150}
regex=${2:-'^(bench_.*|panel_host_demo|demo_out_folders|panel_host_live_session|panel_host_window)$'}
root=${DEEP_ROOT:-$checkout/build/deep-path}
# The folder's name pads the path to LENGTH characters.
pad=$(( length - ${#root} - 1 ))
if [ "$pad" -lt 8 ]; then
  root=$(mktemp -d /tmp/deep-path.XXXXXX)
  pad=$(( length - ${#root} - 1 ))
fi
[ "$pad" -ge 8 ] || { echo "deep-path-test: cannot make a folder path of $length characters under $root" >&2; exit 2; }
deep=$root/$(printf 'd%.0s' $(seq "$pad"))
[ "${#deep}" -eq "$length" ] || { echo "deep-path-test: made a path of ${#deep} characters, not $length" >&2; exit 2; }
rm -rf "$root"/ddddddd*
mkdir -p "$deep"
(cd "$checkout" && git ls-files -z --cached --others --exclude-standard | xargs -0 -r cp --parents -t "$deep" 2>/dev/null) || true
[ -f "$deep/CMakeLists.txt" ] ||
  { echo "deep-path-test: could not copy the checkout into $deep" >&2; exit 2; }
echo "deep-path-test: the checkout copied into a folder of ${#deep} characters: $deep"
cd "$deep"
cmake --preset cross >/dev/null
jobs=$(nproc); [ "$jobs" -le 6 ] || jobs=6
cmake --build --preset cross -j "$jobs" >build.log 2>&1 || { tail -n 40 build.log; echo "deep-path-test: the build failed" >&2; exit 1; }
ctest --preset cross -R "$regex"
