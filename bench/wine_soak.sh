#!/usr/bin/env bash
# A night of playing under Wine: the real screensaver (the Windows build's pavrel.scr with the
# particle movie, whose script moves forty clips every frame) plays full screen for MINUTES
# minutes (30 unless given); every minute its working set, its GDI and USER object counts, its
# handle count and the windows it owns (as the Windows build's soak_probe reads them), the
# resident memory and open files of its Linux process, and the X resources held on the soak's own
# display (xrestop: windows, GCs, pixmaps and their bytes, summed over its clients, where Wine
# keeps what a GDI or USER object costs the display) are printed. Escape ends it at the end, as a
# user would.
#   bench/wine_soak.sh [MINUTES]
# Environment: VARNEX_WIN32_DIR (default build/win32; the 64-bit sibling is used where only 64-bit
# Wine runs), JOURNEY_MOVIES (default build/native/tests/e2e/journey_movies), SOAK_WORK (default
# build/wine_soak). The Wine prefix of the journeys is copied when it is ready, else made anew.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
minutes=${1:-30}
source "$root/tests/e2e/wine_env.sh"

if ! wine_env_can_run; then
  echo "wine_soak: cannot run Windows programs here: $wine_env_why" >&2
  exit 77
fi
build_dir=$(wine_env_build_dir "${VARNEX_WIN32_DIR:-$root/build/win32}")
movies=${JOURNEY_MOVIES:-$root/build/native/tests/e2e/journey_movies}
work=${SOAK_WORK:-$root/build/wine_soak}
player_scr=$build_dir/player/win32/pavrel.scr
probe_exe=$build_dir/tests/e2e/soak_probe/soak_probe.exe
for needed in "$player_scr" "$probe_exe" "$movies"; do
  [ -f "$needed" ] || { echo "wine_soak: $needed is missing: build it first" >&2; exit 1; }
done

rm -rf "$work"
mkdir -p "$work"
# A prefix of its own: a journey that ends stops the Wine server of its prefix, and with it every
# program of that prefix.
journeys_prefix=$root/build/native/tests/e2e/wineprefix-$wine_env_arch
if [ -f "$journeys_prefix/.varnex-ready" ]; then
  cp -a "$journeys_prefix" "$work/wineprefix"
fi
wine_env_start "$work/wineprefix"

"$movies" particles "$work/movie.swf"
printf '\001\211\003' >"$work/trailer.bin"
head -c 44 /dev/zero >>"$work/trailer.bin"
cat "$player_scr" "$work/movie.swf" "$work/trailer.bin" >"$work/soak.scr"

wine_env_run "$(wine_env_winpath "$work/soak.scr")" /s >"$work/player.log" 2>&1 &
player=$!

probe() { wine_env_run "$probe_exe" frmMain 2>>"$work/probe.log" | tr -d '\r'; }
for _ in $(seq 1 600); do
  probe >/dev/null && break
  kill -0 "$player" 2>/dev/null || { echo "wine_soak: the player ended at once" >&2; exit 1; }
  sleep 0.5
done

# The Linux process that runs the screensaver: the one whose command line names its file.
linux_pid=$(pgrep -n -f "soak\.scr" || true)
resident() {
  if [ -n "$linux_pid" ] && [ -r "/proc/$linux_pid/status" ]; then
    awk '/^VmRSS:/ {print $2}' "/proc/$linux_pid/status"
  else
    echo "n/a"
  fi
}

open_files() {
  if [ -n "$linux_pid" ] && [ -d "/proc/$linux_pid/fd" ]; then
    find "/proc/$linux_pid/fd" -mindepth 1 2>/dev/null | wc -l
  else
    echo "n/a"
  fi
}
x_resources() {
  if ! command -v xrestop >/dev/null 2>&1; then
    echo "x=n/a(no xrestop)"
    return
  fi
  xrestop -b -m 1 2>/dev/null | awk -F: '
    $1 ~ /^\twindows/ {w += $2} $1 ~ /^\tGCs/ {g += $2} $1 ~ /^\tpixmaps/ {p += $2}
    $1 ~ /^\tpixmap bytes/ {b += $2}
    END {printf "x_windows=%d x_gcs=%d x_pixmaps=%d x_pixmap_kb=%d", w, g, p, b / 1024}'
}
sample() {
  echo "$1 $(date +%H:%M:%S) $(probe) linux_rss_kb=$(resident) linux_fds=$(open_files)" \
    "$(x_resources)"
}

sample 0 | tee "$work/samples.txt"
start=$(date +%s)
for minute in $(seq 1 "$minutes"); do
  while [ $(($(date +%s) - start)) -lt $((minute * 60)) ]; do
    kill -0 "$player" 2>/dev/null || { echo "wine_soak: the player ended during minute $minute" >&2; exit 1; }
    sleep 5
  done
  sample "$minute" | tee -a "$work/samples.txt"
done

xdotool key Escape
for _ in $(seq 1 100); do
  kill -0 "$player" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$player" 2>/dev/null; then
  echo "wine_soak: the player did not end on Escape" >&2
  exit 1
fi
wait "$player" || { echo "wine_soak: the player ended with an error" >&2; exit 1; }
echo "wine_soak: played $minutes minutes; samples in $work/samples.txt"
