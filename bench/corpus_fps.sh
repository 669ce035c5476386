#!/usr/bin/env bash
# Frames per second of the engine on every corpus movie, one thread, high quality: at the movie's
# own stage size and at 1920x1080. Prints one line per movie, then the median and the worst.
#   bench/corpus_fps.sh [VARNEX] [FRAMES]
# VARNEX defaults to the release build (cmake --preset release && cmake --build --preset release).
set -euo pipefail
cd "$(dirname "$0")/.."
varnex=${1:-build/release/cli/varnex}
frames=${2:-200}
corpus=${VARNEX_SHARED_DIR:-../shared}/corpus
[ -x "$varnex" ] || { echo "corpus_fps: build varnex first ($varnex)" >&2; exit 2; }
[ -d "$corpus" ] || { echo "corpus_fps: no corpus at $corpus" >&2; exit 2; }

results=$(mktemp)
trap 'rm -f "$results"' EXIT
printf '%-60s %10s %10s\n' movie stage 1920x1080
for swf in "$corpus"/*/test.swf; do
  name=$(basename "$(dirname "$swf")")
  stage=$("$varnex" bench "$swf" --frames "$frames" --quality high --threads 1 | awk '{print $1}')
  full=$("$varnex" bench "$swf" --frames "$frames" --size 1920x1080 --quality high --threads 1 | awk '{print $1}')
  printf '%-60s %10s %10s\n' "$name" "$stage" "$full"
  echo "$stage $full" >>"$results"
done
summary() {  # column number -> "median M, worst W"
  sort -n -k"$1","$1" "$results" | awk -v c="$1" '{v[NR]=$c} END {
    m = (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2; printf "median %s fps, worst %s fps", m, v[1] }'
}
echo "stage size: $(summary 1)"
echo "1920x1080:  $(summary 2)"
