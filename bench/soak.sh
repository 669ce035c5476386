#!/usr/bin/env bash
# A night of playing: each movie played headless through the player's Flash control, with its
# watchdog, for FRAMES frames (1,000,000 unless given), the resident memory printed every EVERY
# frames (100,000 unless given). Movies: the suite's sample movie, a particle movie that drops and
# makes 200 scripted clips every other frame, scripted test movies that create and remove clips
# and objects (looped by the watchdog, so their scripts run again and again), and a corpus movie
# with bitmaps and text. Drawing is left out unless DRAW=WxH is set. The last column of each
# movie's report is its growth after the first sample.
#   bench/soak.sh SOAK_BENCH [FRAMES] [EVERY]
# SOAK_BENCH: a release-built soak_bench (build/release/bench/soak_bench). Runs at the lowest
# priority; SHARED (default ../shared) holds the scripted and corpus movies. The particle movie
# costs a few milliseconds a frame: PARTICLE_FRAMES (default FRAMES) shortens its run, sampled ten
# times.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
soak=${1:?path of a release-built soak_bench}
frames=${2:-1000000}
every=${3:-100000}
shared=${SHARED:-$here/../../shared}
draw=()
[ -n "${DRAW:-}" ] && draw=(--draw "$DRAW")

movies=(--sample --particles)
for name in create_empty_movie_clip duplicate_movie_clip_drawing function_base_clip_removed \
            new_object_enumerate; do
  [ -f "$shared/avm1/$name/test.swf" ] && movies+=("$shared/avm1/$name/test.swf")
done
for name in from_shumway__acid__acid-bitmap-fill from_shumway__acid__acid-chars; do
  for movie in "$shared/corpus/$name"/*.swf; do
    [ -f "$movie" ] && movies+=("$movie")
  done
done

for movie in "${movies[@]}"; do
  echo "== ${movie#"$shared/"}"
  n=$frames k=$every
  if [ "$movie" = --particles ] && [ -n "${PARTICLE_FRAMES:-}" ]; then
    n=$PARTICLE_FRAMES k=$((PARTICLE_FRAMES / 10))
  fi
  nice -n 19 "$soak" "$movie" --frames "$n" --every "$k" "${draw[@]}" |
    awk -v every="$k" '
      NR == 1 { print $0 "   growth_kB"; next }
      { if ($1 == every) base = $2
        growth = ($1 >= every) ? $2 - base : 0
        printf "%s %11d\n", $0, growth }'
done
