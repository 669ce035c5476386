#!/usr/bin/env bash
# Runs one splitter journey under Wine through the real window, then checks the files it left.
#   splitter_journeys.sh split_and_join | refusals | high_dpi | full_disk
# Environment: VARNEX_WIN32_DIR (the Windows build), VARNEX_E2E_WORK (a folder of the build tree).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine_env.sh"

journey=${1:?journey name}
work_root=${VARNEX_E2E_WORK:?VARNEX_E2E_WORK}
wine_env_begin_journey splitter
splitter_exe=$build_dir/splitter/win32/Splitter.exe
driver_exe=$build_dir/tests/e2e/driver/e2e_driver.exe
wine_env_require "$splitter_exe" "$driver_exe"

wine_env_start "$work_root/wineprefix-$wine_env_arch"

file_size() { stat -c %s "$1"; }
# Little-endian unsigned integer of `bytes` bytes at `offset` of a file.
le_int() { od -An -t "u$3" -j "$2" -N "$3" "$1" | tr -d ' '; }

run_script() {
  local script=$work/$journey.txt
  sed -e "s|@WORK@|$(wine_env_winpath "$work" | sed 's/\\/\\\\/g')|g" \
    -e "s|@DISK@|$(wine_env_winpath "$work/disk" | sed 's/\\/\\\\/g')|g" \
    -e "s|@SPLITTER@|$(wine_env_winpath "$splitter_exe" | sed 's/\\/\\\\/g')|g" \
    "$here/journeys/splitter_$journey.txt" >"$script"
  wine_env_run "$driver_exe" "$(wine_env_winpath "$script")" || fail "the journey script stopped"
}

case $journey in
  split_and_join)
    head -c 3000000 /dev/urandom >"$work/big.bin"
    cp "$work/big.bin" "$work/original.bin"
    run_script
    for piece in 000:1024590 001:1024590 002:950862; do
      size=$(file_size "$work/big.bin.${piece%%:*}")
      [ "$size" = "${piece##*:}" ] || fail "big.bin.${piece%%:*} is $size bytes, not ${piece##*:}"
    done
    [ ! -e "$work/big.bin.003" ] || fail "a fourth piece was written"
    index=$work/big.bin.tpl
    [ "$(le_int "$index" 0 4)" = 3000000 ] || fail "the index's file length is not 3000000"
    path_length=$(le_int "$index" 4 2)
    [ "$(file_size "$index")" = $((12 + path_length)) ] || fail "the index is not 12 + L bytes"
    [ "$(le_int "$index" $((6 + path_length)) 2)" = 3 ] || fail "the index does not count 3 pieces"
    [ "$(le_int "$index" $((8 + path_length)) 4)" = 0 ] || fail "the first piece number is not 0"
    cmp "$work/original.bin" "$work/big.bin" || fail "the joined file differs from the source"
    wine_env_keep_picture "$work/splitter.bmp" splitter
    ;;
  high_dpi)
    # The same window on a display of 144 dots per inch: a prefix of its own that shares the
    # files of the prepared one and differs only in its registry.
    "$wine_env_server" -k >/dev/null 2>&1 || true
    shared=$WINEPREFIX
    export WINEPREFIX=$work/prefix-144dpi
    mkdir -p "$WINEPREFIX"
    cp "$shared"/*.reg "$WINEPREFIX/"
    cp -a "$shared/dosdevices" "$WINEPREFIX/"
    ln -s "$shared/drive_c" "$WINEPREFIX/drive_c"
    wine_env_run reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f \
      >/dev/null 2>&1 || fail "cannot set 144 DPI"
    "$wine_env_server" -w
    "$wine_env_server" -p
    run_script
    wine_env_keep_picture "$work/splitter.bmp" splitter-144dpi
    ;;
  refusals)
    head -c 3000 /dev/urandom >"$work/small.bin"
    printf 'earlier contents\n' >"$work/target.bin"
    cp "$work/target.bin" "$work/target.expected"
    run_script
    cmp "$work/target.expected" "$work/target.bin" || fail "the failed join changed its target"
    files=$(cd "$work" && LC_ALL=C ls | tr '\n' ' ')
    expected="refusals.txt small.bin small.bin.000 small.bin.002 small.bin.tpl target.bin target.expected "
    [ "$files" = "$expected" ] || fail "the folder holds $files instead of $expected"
    ;;
  full_disk)
    # A disk of 192 KB that holds a source of 120,000 bytes: its pieces and the joined file of
    # 300,000 bytes do not fit.
    wine_env_small_disk "$work/disk" 192k
    head -c 120000 /dev/urandom >"$work/disk/source.bin"
    cp "$work/disk/source.bin" "$work/source.expected"
    printf 'earlier contents\n' >"$work/disk/joined.bin"
    head -c 300000 /dev/urandom >"$work/big.bin"
    run_script
    cmp "$work/source.expected" "$work/disk/source.bin" || fail "the split changed its source"
    [ "$(cat "$work/disk/joined.bin")" = "earlier contents" ] ||
      fail "the failed join changed the file it would replace"
    files=$(cd "$work/disk" && LC_ALL=C ls -A | tr '\n' ' ')
    [ "$files" = "joined.bin source.bin " ] ||
      fail "the full disk holds $files instead of joined.bin source.bin (no piece, no temporary)"
    ;;
  *)
    fail "no journey named $journey"
    ;;
esac
echo "PASSED: splitter $journey"
