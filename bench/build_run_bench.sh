#!/usr/bin/env bash
# Throughput of writing screensavers against plain `cat` of player, movie and trailer, for COUNT
# movies of SIZE_MB megabytes each. Best of ROUNDS rounds.
#   bench/build_run_bench.sh VARNEX PLAYER [COUNT] [SIZE_MB] [ROUNDS]
# Two ways of building are measured: one `varnex pack` per movie (a process each, like cat), and
# one `varnex pack` for all movies, which reads the player once the way the builder's run does.
#
# Fairness: every contender starts with no dirty pages of its own or of another contender still to
# be written back (a `sync` before each timed phase), writes into a folder emptied the same way,
# reads movies that are equally cached (all were just written), and the contenders take turns at
# going first, so none pays for the write-back of the one before it.
set -euo pipefail
varnex=${1:?path of a release-built varnex}
player=${2:?path of pavrel.scr}
count=${3:-100}
size_mb=${4:-5}
rounds=${5:-3}

work=$(mktemp -d "${TMPDIR:-/tmp}/build_run_bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/movies" "$work/cat" "$work/pack" "$work/run"
printf '\001\211\003\000' >"$work/trailer.bin"
head -c 43 /dev/zero >>"$work/trailer.bin"
for i in $(seq 1 "$count"); do
  head -c $((size_mb * 1024 * 1024)) /dev/urandom >"$work/movies/m$i.swf"
done
run_args=()
for i in $(seq 1 "$count"); do
  run_args+=("$work/movies/m$i.swf" "$work/run/m$i.scr")
done

contender_cat() {
  for i in $(seq 1 "$count"); do
    cat "$player" "$work/movies/m$i.swf" "$work/trailer.bin" >"$work/cat/m$i.scr"
  done
}
contender_pack() {
  for i in $(seq 1 "$count"); do
    "$varnex" pack "$work/movies/m$i.swf" "$work/pack/m$i.scr" --player "$player"
  done
}
contender_run() {
  "$varnex" pack "${run_args[@]}" --player "$player"
}

now() { date +%s.%N; }
declare -A best
# Seconds taken by one contender, from a clean start.
timed() {
  rm -f "$work/$1"/*
  sync
  local t0 t1
  t0=$(now)
  "contender_$1"
  t1=$(now)
  echo "$t1 - $t0" | bc -l
}

contenders=(cat pack run)
for round in $(seq 1 "$rounds"); do
  # Rotate who goes first.
  shift_by=$(((round - 1) % ${#contenders[@]}))
  order=("${contenders[@]:shift_by}" "${contenders[@]:0:shift_by}")
  for who in "${order[@]}"; do
    t=$(timed "$who")
    if [ -z "${best[$who]:-}" ] || [ "$(echo "$t < ${best[$who]}" | bc -l)" = 1 ]; then
      best[$who]=$t
    fi
  done
done

# All must have written the same bytes, or the comparison means nothing.
for i in $(seq 1 "$count"); do
  cmp -s "$work/cat/m$i.scr" "$work/pack/m$i.scr" || { echo "pack: m$i.scr differs" >&2; exit 1; }
  cmp -s "$work/cat/m$i.scr" "$work/run/m$i.scr" || { echo "run: m$i.scr differs" >&2; exit 1; }
done

total=$(stat -c %s "$work"/cat/*.scr | paste -sd+ | bc)
mb=$(echo "$total / 1048576" | bc -l)
printf 'movies: %d x %d MB, output %.1f MB, best of %d rounds\n' "$count" "$size_mb" "$mb" "$rounds"
printf 'cat per movie:          %6.3f s  %8.1f MB/s\n' "${best[cat]}" "$(echo "$mb / ${best[cat]}" | bc -l)"
printf 'varnex pack per movie:  %6.3f s  %8.1f MB/s\n' "${best[pack]}" "$(echo "$mb / ${best[pack]}" | bc -l)"
printf 'varnex pack, one run:   %6.3f s  %8.1f MB/s\n' "${best[run]}" "$(echo "$mb / ${best[run]}" | bc -l)"
printf 'ratio per movie (pack throughput / cat throughput): %.2f\n' "$(echo "${best[cat]} / ${best[pack]}" | bc -l)"
printf 'ratio one run   (pack throughput / cat throughput): %.2f\n' "$(echo "${best[cat]} / ${best[run]}" | bc -l)"
