#!/usr/bin/env bash
# What FSSound plays really reaches the sound system: Wine's audio driver
# is pointed at an ALSA device that writes its stream to a file, and the
# stream must begin with the WAV file's samples, byte for byte.
#   heard_test.sh WINE_RUN PROBE ROOT PATH WAV SCRATCH
# (WAV: the file that PATH names under ROOT, as Linux spells it)
set -euo pipefail
wine_run=$1 probe=$2 root=$3 path=$4 wav=$5 scratch=$6
. "$(dirname "$0")/../../../tools/wine_path.sh"
rm -rf "$scratch"
mkdir -p "$scratch"
cat >"$scratch/alsa.conf" <<CONF
</usr/share/alsa/alsa.conf>
pcm.!default {
  type file
  slave.pcm "null"
  file "$scratch/played.raw"
  format "raw"
}
CONF
ALSA_CONFIG_PATH=$scratch/alsa.conf "$wine_run" "$probe" "$(wine_path "$root")" "$path" 2> >(grep -v '^ALSA lib' >&2)
# Our WAV files have the plain 44-byte header: the samples follow it.
samples=$(( $(stat -c %s "$wav") - 44 ))
if ! cmp -n "$samples" <(tail -c +45 "$wav") "$scratch/played.raw"; then
  echo "FAILED: the stream written is not the samples of $wav" >&2
  exit 1
fi
echo "heard: $samples bytes of $wav"
