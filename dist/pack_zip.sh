#!/bin/sh
# pack_zip.sh ZIP STAGE NAME... : the files NAME of STAGE, in the order given,
# into ZIP, so that the same files make the same bytes on any machine: one
# time and one mode for every file, no owner or extra time fields (-X), no
# folder entries (-D), the order of the list.
set -eu
zip=$1
stage=$2
shift 2
export TZ=UTC
cd "$stage"
for name in "$@"; do
  chmod 0644 "$name"
  touch -d '2002-01-01 00:00:00' "$name"
done
rm -f "$zip"
zip -X -D -q -9 "$zip" -- "$@"
