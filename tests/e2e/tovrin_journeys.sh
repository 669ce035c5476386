#!/usr/bin/env bash
# Runs a capture program journey under Wine through its real windows, then checks the pictures it
# saved: valid bitmaps of the preview's movie area, each the engine's render of its frame.
#   tovrin_journeys.sh capture | high_dpi | full_disk
# Environment: VARNEX_WIN32_DIR (the Windows build), VARNEX_E2E_WORK (a folder of the build tree),
# VARNEX_CLI (the native varnex, for the reference renders).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine_env.sh"

journey=${1:?journey name}
work_root=${VARNEX_E2E_WORK:?VARNEX_E2E_WORK}
varnex=${VARNEX_CLI:?VARNEX_CLI}
wine_env_begin_journey tovrin
tovrin_exe=$build_dir/capture/win32/tovrin.exe
driver_exe=$build_dir/tests/e2e/driver/e2e_driver.exe
wine_env_require "$tovrin_exe" "$driver_exe" "$varnex"

escaped() { wine_env_winpath "$1" | sed 's/\\/\\\\/g'; }
settings_key='HKCU\Software\VB and VBA Program Settings\Varnex Flash\Options'

# Width and height of a bitmap file, from its header.
bitmap_size() {
  python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
if len(data) < 54 or data[:2] != b"BM" or struct.unpack_from("<I", data, 2)[0] != len(data):
    sys.exit("not a whole bitmap file")
width, height, planes, bits = struct.unpack_from("<iiHH", data, 18)
if struct.unpack_from("<I", data, 14)[0] != 40 or planes != 1 or bits != 24 or height <= 0:
    sys.exit("not a 24-bit bottom-up bitmap")
print(f"{width}x{height}")
PY
}

# The picture `file` is a valid bitmap (of `expected_size` unless that is empty) and the engine's
# render of `frame` at its size; sets size.
check_picture() {
  local file=$1 frame=$2 expected_size=$3
  size=$(bitmap_size "$file") || fail "$file is not a valid bitmap"
  [ -z "$expected_size" ] || [ "$size" = "$expected_size" ] ||
    fail "$file is $size, not $expected_size"
  "$varnex" render "$work/intro.swf" --frame "$frame" --size "$size" --out "$work/render.png" ||
    fail "varnex cannot render frame $frame"
  python3 "$here/compare_pictures.py" "$file" "$work/render.png" 2 ||
    fail "$file is not the engine's render of frame $frame"
}

# Writes the journey's script with its places filled in and runs it with "OutputDir" set to
# $output (work/out unless set), as the installer sets it; the setting is gone again afterwards.
run_journey() {
  local output=${output:-$work/out}
  wine_env_run reg add "$settings_key" /v OutputDir /t REG_SZ \
    /d "$(wine_env_winpath "$output")\\" /f >/dev/null 2>&1
  sed -e "s|@WORK@|$(escaped "$work")|g" -e "s|@OUT@|$(escaped "$work/out")|g" \
    -e "s|@DISK@|$(escaped "$work/disk")|g" \
    -e "s|@TOVRIN@|$(escaped "$tovrin_exe")|g" "$here/journeys/tovrin_$journey.txt" \
    >"$work/$journey.txt"
  local status=0
  (cd "$work" && wine_env_run "$driver_exe" "$(wine_env_winpath "$work/$journey.txt")") ||
    status=$?
  wine_env_run reg delete "$settings_key" /v OutputDir /f >/dev/null 2>&1 || true
  [ "$status" = 0 ] || fail "the journey script stopped"
}

# Every picture of `folder` is the engine's render of its frame at the picture's size; sets
# folder_size to that size.
check_folder() {
  local folder=$1 expected_size=$2 frame
  [ -d "$folder" ] || fail "no folder $folder"
  local names
  names=$(cd "$folder" && ls | sort | tr '\n' ' ')
  [ "$names" = "intro_第10帧.bmp intro_第1帧.bmp intro_第4帧.bmp intro_第7帧.bmp " ] ||
    fail "$folder holds: $names"
  for frame in 1 4 7 10; do
    check_picture "$folder/intro_第${frame}帧.bmp" "$frame" "$expected_size"
  done
  folder_size=$size
}

case $journey in
  capture)
    # A movie whose main timeline alone moves: a frame it is sent to looks the same however long
    # the control waited before its picture was taken, which a movie with playing sprites does not.
    python3 "$here/player_movie.py" "$work/intro.swf"
    mkdir -p "$work/out"
    wine_env_start "$work_root/wineprefix-$wine_env_arch"
    run_journey
    check_folder "$work/out/Tovrin/intro" ""
    first=$folder_size
    # The design's movie area: the preview's client area less the bottom strip, at 96 DPI.
    [ "$first" = 271x197 ] || fail "the pictures are $first, not the preview's movie area 271x197"
    check_folder "$work/out/Tovrin/intro(2)" "$first"
    check_folder "$work/out/Tovrin/intro(3)" ""
    larger=$folder_size
    [ "$larger" != "$first" ] || fail "the pictures kept their size $first after the preview grew"
    echo "pictures: $first, then $larger after the preview grew"
    [ ! -e "$work/out/Tovrin/intro(4)" ] || fail "a fourth folder was made"
    wine_env_keep_picture "$work/tovrin.bmp" tovrin
    wine_env_keep_picture "$work/preview.bmp" tovrin_preview
    wine_env_keep_picture "$work/preview_larger.bmp" tovrin_preview_larger
    ;;
  high_dpi)
    python3 "$here/player_movie.py" "$work/intro.swf"
    mkdir -p "$work/out"
    wine_env_start "$work_root/wineprefix-$wine_env_arch"
    wine_env_use_dpi "$work/prefix-144dpi" 144 || fail "cannot set 144 DPI"
    run_journey
    check_picture "$work/out/Tovrin/intro/intro_第3帧.bmp" 3 ""
    # At 96 DPI the movie area is 271 x 197 pixels: the design's twips, less the bottom strip.
    case $size in
      406x295 | 406x296 | 407x295 | 407x296) ;;
      *) fail "the picture is $size at 144 DPI, not the design's movie area half as large again" ;;
    esac
    wine_env_keep_picture "$work/tovrin.bmp" tovrin-144dpi
    wine_env_keep_picture "$work/preview.bmp" tovrin_preview-144dpi
    ;;
  full_disk)
    # Pictures of the preview's movie area, 271 x 197 at 24 bits, take 157 KB each: a disk of
    # 400 KB holds two of the four.
    python3 "$here/player_movie.py" "$work/intro.swf"
    wine_env_small_disk "$work/disk" 400k
    wine_env_start "$work_root/wineprefix-$wine_env_arch"
    output=$work/disk run_journey
    folder=$work/disk/Tovrin/intro
    names=$(cd "$folder" && LC_ALL=C ls -A | tr '\n' ' ')
    [ "$names" = "intro_第1帧.bmp intro_第2帧.bmp " ] ||
      fail "$folder holds $names instead of the first two pictures (nothing partial, no temporary)"
    for frame in 1 2; do
      check_picture "$folder/intro_第${frame}帧.bmp" "$frame" 271x197
    done
    [ "$(cd "$work/disk/Tovrin" && ls -A)" = intro ] || fail "the run made more than one folder"
    ;;
  *)
    fail "no journey named $journey"
    ;;
esac
echo "PASSED: tovrin $journey"
