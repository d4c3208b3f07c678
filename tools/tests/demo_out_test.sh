#!/usr/bin/env bash
# tools/demo.sh and its output folder.
#   demo_out_test.sh refuse SCRATCH        a folder of someone else's files is
#                                          refused before anything is built
#   demo_out_test.sh run SCRATCH TREE      a relative, then an absolute
#                                          DEMO_OUT on a built cross tree
set -uo pipefail
mode=$1 scratch=$2
demo=$(cd "$(dirname "$0")/.." && pwd)/demo.sh
status=0
check() {  # check WHAT COMMAND...
  local what=$1
  shift
  if ! "$@"; then
    echo "FAILED: $what"
    status=1
  fi
}

rm -rf "$scratch"
mkdir -p "$scratch"
cd "$scratch"

if [ "$mode" = refuse ]; then
  mkdir theirs
  echo keep >theirs/notes.txt
  echo keep >a_file
  for target in theirs "$scratch/theirs" a_file; do
    output=$(DEMO_OUT=$target DEMO_TREE=$scratch/tree "$demo" 2>&1)
    code=$?
    echo "$output"
    check "DEMO_OUT=$target exits non-zero" test "$code" -ne 0
    check "DEMO_OUT=$target says why" grep -q "^demo: DEMO_OUT .*$(basename "$target")" <<<"$output"
  done
  check "the files are kept" grep -q keep theirs/notes.txt
  check "the plain file is kept" grep -q keep a_file
  check "nothing was built" test ! -e tree
  exit $status
fi

tree=$3
run() {  # run DEMO_OUT FOLDER-IT-MEANS
  local output code
  output=$(DEMO_OUT=$1 DEMO_TREE=$tree DEMO_BUILD=0 "$demo" 2>&1)
  code=$?
  echo "$output"
  check "DEMO_OUT=$1 exits 0" test "$code" -eq 0
  check "DEMO_OUT=$1: the snapshot lands in $2" test -f "$2/1_dark_panel.png"
  check "DEMO_OUT=$1: the summary names it" grep -qF "snapshot  $2/1_dark_panel.png" <<<"$output"
  check "DEMO_OUT=$1: no glob in the summary" bash -c '! grep -qF "*" <<<"$1"' _ "$output"
  check "DEMO_OUT=$1: nothing missing" bash -c '! grep -q MISSING <<<"$1"' _ "$output"
}
mkdir caller
cd caller
run demo_out "$scratch/caller/demo_out"
# A second run on a folder of the first: it is the demo's own, so it is reused.
echo stale >"$scratch/caller/demo_out/stale.png"
run "$scratch/caller/demo_out" "$scratch/caller/demo_out"
check "the earlier output was cleared" test ! -e "$scratch/caller/demo_out/stale.png"
exit $status
