#!/usr/bin/env bash
# The player's time from start to its first frame for a 5 MB movie.
#   bench/player_start_bench.sh NATIVE_RELEASE_BUILD WIN32_BUILD
# 1. Native: the player's own work (extraction, load, first frame drawn) through
#    player_start_bench, built in NATIVE_RELEASE_BUILD.
# 2. Under Wine, where this machine can run it: the real pavrel.scr (the 64-bit build where Wine
#    runs only 64-bit programs here) from launch until the movie's
#    square is on the screen, polled with screenshots of the root window.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
# Wine takes only an absolute prefix path.
native=$(cd "${1:?native release build folder}" && pwd)
win32=$(realpath -m "${2:?Windows build folder}")
work=$native/bench/player_start
mkdir -p "$work"

source "$root/tests/e2e/wine_env.sh"
if wine_env_can_run; then wine_run=yes; else wine_run=""; fi
# The image the screensaver carries: the build Wine can run here, else the 32-bit one.
player=$win32/player/win32/pavrel.scr
if [ -n "$wine_run" ]; then player=$(wine_env_build_dir "$win32")/player/win32/pavrel.scr; fi
[ -f "$player" ] || { echo "no $player: build the Windows programs first" >&2; exit 1; }
python3 "$root/tests/e2e/player_movie.py" "$work/movie.swf" 5000000
printf '\001\211\003' >"$work/trailer.bin"
head -c 44 /dev/zero >>"$work/trailer.bin"
cat "$player" "$work/movie.swf" "$work/trailer.bin" >"$work/big.scr"
echo "screensaver: $(stat -c %s "$work/big.scr") bytes, movie $(stat -c %s "$work/movie.swf") bytes"

if [ -z "${VARNEX_BENCH_NO_BUILD:-}" ]; then
  cmake --build "$native" --target player_start_bench >"$work/build.log" 2>&1 ||
    { echo "cannot build player_start_bench: see $work/build.log" >&2; exit 1; }
fi
"$native/bench/player_start_bench" "$work/big.scr" --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true

if [ -z "$wine_run" ]; then
  echo "under Wine: not measured: $wine_env_why"
  exit 0
fi
# The journeys' prefix serves as well when given; making one takes minutes on a busy machine.
wine_env_start "${VARNEX_WINE_PREFIX:-$work/wineprefix-$wine_env_arch}"
for run in 1 2 3; do
  start=$(date +%s.%N)
  wine_env_run "$work/big.scr" /s >/dev/null 2>&1 &
  player_pid=$!
  shown=""
  for _ in $(seq 1 600); do
    if [ "$(import -window root png:- 2>/dev/null |
      convert - -fuzz 12% -fill white -opaque '#FF8A00' -fill black +opaque white \
        -format '%[fx:round(mean*w*h)]' info:)" -gt 200 ]; then
      shown=$(date +%s.%N)
      break
    fi
  done
  xdotool key Escape
  wait "$player_pid" || true
  [ -n "$shown" ] || { echo "run $run: no frame seen"; continue; }
  echo "run $run: first frame on screen after $(echo "$shown - $start" | bc) s"
done
