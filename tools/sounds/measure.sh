#!/usr/bin/env bash
# Peak and RMS level of every sound effect, so none clips and none is lost under the others.
# Needs sox (Debian package "sox").
set -euo pipefail
dir="${1:-$(dirname "$0")/../../assets/sounds}"
command -v sox >/dev/null || { echo "measure.sh: needs sox (apt-get install sox)" >&2; exit 1; }
printf "%-16s %7s %9s %9s %8s\n" clip seconds "peak dB" "RMS dB" "crest"
for f in "$dir"/*.wav; do
  stats=$(sox "$f" -n stats 2>&1)
  field() { echo "$stats" | awk -v k="$1" '$0 ~ k {print $NF; exit}'; }
  printf "%-16s %7s %9s %9s %8s\n" "$(basename "$f" .wav)" "$(field 'Length s')" "$(field 'Pk lev dB')" \
    "$(field 'RMS lev dB')" "$(field 'Crest factor')"
done
printf "total: %s bytes\n" "$(cat "$dir"/*.wav | wc -c)"
