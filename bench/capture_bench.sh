#!/usr/bin/env bash
# Frames per second of a capture run for a movie area of 550 x 400 pixels: headless with
# `varnex capture` (the engine, the run's logic and the files), and under Wine through tovrin's
# real windows (slider, repaint, copy of the window, picture box, file). Two movies: the suite's
# sample movie (48 frames of gradients over the whole stage, sprites, strokes) and the journeys'
# plain movie (24 frames, a square sliding over a flat stage), where little but the files is left
# to cost; every run captures all frames of one into a fresh folder.
#   bench/capture_bench.sh VARNEX [RUNS] [WINDOWS_BUILD]
# VARNEX: a release-built varnex. WINDOWS_BUILD: the Windows build whose tovrin.exe and driver to
# drive under Wine (default build/win32, or its 64-bit sibling where wine32 cannot start); the
# Wine part is left out where Windows programs cannot run.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
varnex=${1:?path of a release-built varnex}
runs=${2:-10}
windows_build=${3:-$here/../build/win32}
frames=48

work=$(mktemp -d "${TMPDIR:-/tmp}/capture_bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$varnex" sample "$work/intro.swf" >/dev/null
python3 "$here/../tests/e2e/player_movie.py" "$work/square.swf"

now() { date +%s.%N; }
for movie in intro:48 square:24; do
  name=${movie%%:*}
  count=${movie#*:}
  for format in bmp png; do
    rm -rf "$work/out"
    t0=$(now)
    for _ in $(seq 1 "$runs"); do
      "$varnex" capture "$work/$name.swf" --first 0 --last $((count - 1)) --size 550x400 \
        --format "$format" --out "$work/out" >/dev/null
    done
    t1=$(now)
    written=$(find "$work/out" -name "*.$format" | wc -l)
    [ "$written" = $((runs * count)) ] || { echo "only $written pictures were written" >&2; exit 1; }
    printf 'headless, %s, %s: %d frames in %.2f s, %.0f frames per second\n' "$name" "$format" \
      "$written" "$(echo "$t1 - $t0" | bc -l)" "$(echo "$written / ($t1 - $t0)" | bc -l)"
  done
done

source "$here/../tests/e2e/wine_env.sh"
if ! wine_env_can_run; then
  echo "under Wine: left out ($wine_env_why)"
  exit 0
fi
build_dir=$(wine_env_build_dir "$windows_build")
tovrin=$build_dir/capture/win32/tovrin.exe
driver=$build_dir/tests/e2e/driver/e2e_driver.exe
[ -f "$tovrin" ] && [ -f "$driver" ] || { echo "build the Windows programs first" >&2; exit 1; }
wine_env_start "$work/prefix"
escaped() { wine_env_winpath "$1" | sed 's/\\/\\\\/g'; }
{
  echo "timeout 120"
  echo "start $(escaped "$tovrin") $(escaped "$work/intro.swf") 0"
  echo "window \"Flash 快照生成\""
  echo "settext txtDir $(escaped "$work/wine")"
  echo "settext txtShotEnd $((frames - 1))"
  echo "window \"Flash 预览（改变窗口大小可改变快照大小）\""
  echo "resizeclient 550 $((400 + 22))"
  echo "window \"Flash 快照生成\""
  for run in $(seq 1 "$runs"); do
    echo "mark"
    echo "click cmdStart"
    echo "expectbox 呵呵：） information \"恭喜恭喜！截取完成！总共有 ${frames}幅快照被截取！\""
    echo "elapsed run$run"
  done
  echo "close"
  echo "expectexit 0"
} | sed 's/$/\r/' >"$work/bench.txt"
mkdir -p "$work/wine"
wine_env_run "$driver" "$(wine_env_winpath "$work/bench.txt")" >"$work/driver.log" 2>&1 ||
  { cat "$work/driver.log" >&2; exit 1; }
size=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(); print("%dx%d" % struct.unpack_from("<ii", d, 18))' \
  "$(find "$work/wine" -name '*.bmp' | head -1)")
total_ms=$(sed -n 's/^elapsed run[0-9]* \([0-9]*\) ms.*/\1/p' "$work/driver.log" | paste -sd+ | bc)
written=$(find "$work/wine" -name '*.bmp' | wc -l)
printf 'under Wine through the windows (%s, pictures %s): %d frames in %.2f s, %.0f frames per second\n' \
  "$wine_env_arch" "$size" "$written" "$(echo "$total_ms / 1000" | bc -l)" \
  "$(echo "$written * 1000 / $total_ms" | bc -l)"
