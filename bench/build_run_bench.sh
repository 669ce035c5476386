#!/usr/bin/env bash
# Throughput of writing screensavers: `varnex pack` (the builder's layout code) against plain `cat`
# of player, movie and trailer, for COUNT movies of SIZE_MB megabytes each. Best of ROUNDS rounds.
#   bench/build_run_bench.sh VARNEX PLAYER [COUNT] [SIZE_MB] [ROUNDS]
set -euo pipefail
varnex=${1:?path of a release-built varnex}
player=${2:?path of pavrel.scr}
count=${3:-100}
size_mb=${4:-5}
rounds=${5:-3}

work=$(mktemp -d "${TMPDIR:-/tmp}/build_run_bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/movies" "$work/cat" "$work/pack"
printf '\001\211\003\000' >"$work/trailer.bin"
head -c 43 /dev/zero >>"$work/trailer.bin"
for i in $(seq 1 "$count"); do
  head -c $((size_mb * 1024 * 1024)) /dev/urandom >"$work/movies/m$i.swf"
done

now() { date +%s.%N; }
best_cat=""
best_pack=""
for _ in $(seq 1 "$rounds"); do
  rm -f "$work"/cat/* "$work"/pack/*
  sync
  t0=$(now)
  for i in $(seq 1 "$count"); do
    cat "$player" "$work/movies/m$i.swf" "$work/trailer.bin" >"$work/cat/m$i.scr"
  done
  t1=$(now)
  for i in $(seq 1 "$count"); do
    "$varnex" pack "$work/movies/m$i.swf" "$work/pack/m$i.scr" --player "$player"
  done
  t2=$(now)
  c=$(echo "$t1 - $t0" | bc -l)
  p=$(echo "$t2 - $t1" | bc -l)
  if [ -z "$best_cat" ] || [ "$(echo "$c < $best_cat" | bc -l)" = 1 ]; then best_cat=$c; fi
  if [ -z "$best_pack" ] || [ "$(echo "$p < $best_pack" | bc -l)" = 1 ]; then best_pack=$p; fi
done

# Both must have written the same bytes, or the comparison means nothing.
for i in $(seq 1 "$count"); do
  cmp -s "$work/cat/m$i.scr" "$work/pack/m$i.scr" || { echo "m$i.scr differs" >&2; exit 1; }
done

total=$(stat -c %s "$work"/pack/*.scr | paste -sd+ | bc)
mb=$(echo "$total / 1048576" | bc -l)
printf 'movies: %d x %d MB, output %.1f MB, best of %d rounds\n' "$count" "$size_mb" "$mb" "$rounds"
printf 'cat:         %6.3f s  %8.1f MB/s\n' "$best_cat" "$(echo "$mb / $best_cat" | bc -l)"
printf 'varnex pack: %6.3f s  %8.1f MB/s\n' "$best_pack" "$(echo "$mb / $best_pack" | bc -l)"
printf 'ratio (pack throughput / cat throughput): %.2f\n' "$(echo "$best_cat / $best_pack" | bc -l)"
