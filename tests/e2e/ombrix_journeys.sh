#!/usr/bin/env bash
# Runs one builder journey under Wine through the real window, then checks the screensavers it
# wrote byte for byte: the built player, the movie, the 47-byte trailer.
#   ombrix_journeys.sh build | edit_and_delete | preview | high_dpi | full_disk
# Environment: VARNEX_WIN32_DIR (the Windows build), VARNEX_E2E_WORK (a folder of the build tree).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine_env.sh"
source "$here/player_checks.sh"

journey=${1:?journey name}
work_root=${VARNEX_E2E_WORK:?VARNEX_E2E_WORK}
wine_env_begin_journey ombrix
ombrix_exe=$build_dir/builder/win32/ombrix.exe
player=$build_dir/player/win32/pavrel.scr
driver_exe=$build_dir/tests/e2e/driver/e2e_driver.exe
wine_env_require "$ombrix_exe" "$player" "$driver_exe"

mkdir -p "$work/out"
wine_env_start "$work_root/wineprefix-$wine_env_arch"
# The open dialog starts in the folder last chosen in it, when it remembers one, rather than in
# the program's current folder: forget what an earlier journey chose.
wine_env_run reg delete 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\ComDlg32\LastVisitedMRU' \
  /f >/dev/null 2>&1 || true

escaped() { wine_env_winpath "$1" | sed 's/\\/\\\\/g'; }

# What a screensaver of `movie` must hold, made without any of the suite's code.
expected_screensaver() {
  cat "$player" "$1"
  printf '\001\211\003\000'
  head -c 43 /dev/zero
}

# The journey's script with its places filled in.
prepare_script() {
  sed -e "s|@WORK@|$(escaped "$work")|g" -e "s|@OUT@|$(escaped "$work/out")|g" \
    -e "s|@DISK@|$(escaped "$work/disk")|g" \
    -e "s|@SYSTEM@|C:\\\\windows\\\\system32\\\\|g" \
    -e "s|@OMBRIX@|$(escaped "$ombrix_exe")|g" "$here/journeys/ombrix_$journey.txt" \
    >"$work/$journey.txt"
}

# The open dialog starts in the program's current folder, which the driver hands on.
run_script() {
  prepare_script
  (cd "$work" && wine_env_run "$driver_exe" "$(wine_env_winpath "$work/$journey.txt")") ||
    fail "the journey script stopped"
}

no_leftovers() {
  local leftovers
  leftovers=$(find "$work" -name '*.partial')
  [ -z "$leftovers" ] || fail "temporary files were left: $leftovers"
}

case $journey in
  build)
    head -c 300000 /dev/urandom >"$work/first.swf"
    printf 'FWS\006not really a movie' >"$work/a.swf"
    : >"$work/empty.swf"
    head -c 5000 /dev/urandom >"$work/影片.swf"
    system_dir=$WINEPREFIX/drive_c/windows/system32
    rm -f "$system_dir/first.scr"
    run_script
    for pair in "$work/first.swf:$system_dir/first.scr" "$work/a.swf:$work/out/a.scr" \
      "$work/empty.swf:$work/out/empty.scr" "$work/影片.swf:$work/out/影片.scr"; do
      movie=${pair%%:*}
      built=${pair#*:}
      [ -f "$built" ] || fail "$built was not written"
      cmp <(expected_screensaver "$movie") "$built" ||
        fail "$built is not player + $(basename "$movie") + trailer"
      [ -f "$movie" ] || fail "$movie was deleted although deletion was off"
    done
    no_leftovers
    wine_env_keep_picture "$work/ombrix.bmp" ombrix
    ;;
  edit_and_delete)
    printf 'FWS\006first' >"$work/a.swf"
    head -c 70000 /dev/urandom >"$work/b.swf"
    printf 'CWS\010third' >"$work/c.swf"
    cp "$work/a.swf" "$work/a.orig"
    cp "$work/b.swf" "$work/b.orig"
    cp "$work/c.swf" "$work/c.orig"
    run_script
    [ ! -e "$work/a.swf" ] || fail "a.swf was not deleted after its screensaver was written"
    cmp <(expected_screensaver "$work/a.orig") "$work/out/a.scr" || fail "a.scr is wrong"
    [ -f "$work/b.swf" ] || fail "the screensaver written over its own movie was deleted"
    cmp <(expected_screensaver "$work/b.orig") "$work/b.swf" || fail "b.swf is not its screensaver"
    cmp "$work/c.orig" "$work/c.swf" || fail "c.swf changed although its row was redirected"
    [ ! -e "$work/out/c.scr" ] && [ ! -e "$work/missing.scr" ] ||
      fail "a screensaver was written for the row whose movie cannot be read"
    no_leftovers
    ;;
  high_dpi)
    printf 'FWS\006first' >"$work/first.swf"
    wine_env_use_dpi "$work/prefix-144dpi" 144 || fail "cannot set 144 DPI"
    run_script
    wine_env_keep_picture "$work/ombrix.bmp" ombrix-144dpi
    ;;
  preview)
    python3 "$here/player_movie.py" "$work/waves.swf"
    : >"$work/empty.swf"
    # Where the movie starts, as the host that installs screensavers records it.
    settings_key='HKCU\Software\VB and VBA Program Settings\Varnex Flash\Startup'
    wine_env_run reg add "$settings_key" /v SCRStart /t REG_SZ /d "$(stat -c %s "$player")" /f \
      >/dev/null 2>&1
    prepare_script
    (cd "$work" && wine_env_run "$driver_exe" "$(wine_env_winpath "$work/$journey.txt")") \
      >"$work/driver.log" 2>&1 &
    driver=$!
    wait_for_picture "$work/screen.bmp" "$driver" "the previewed screensaver"
    cmp <(expected_screensaver "$work/waves.swf") "$work/out/waves.scr" ||
      fail "waves.scr is not player + movie + trailer"
    [ -f "$work/out/waves.swf" ] || fail "no temporary movie file beside the screensaver while it plays"
    cmp <(cat "$work/waves.swf"; printf '\001\211\003\000'; head -c 43 /dev/zero) \
      "$work/out/waves.swf" || fail "the temporary movie is not movie + trailer"
    xdotool key Escape
    wait "$driver" || fail "the preview did not end on Escape as expected: $(cat "$work/driver.log")"
    wine_env_run reg delete "$settings_key" /v SCRStart /f >/dev/null 2>&1 || true
    [ ! -e "$work/out/waves.swf" ] || fail "the temporary movie file is still there after the end"
    [ -f "$work/waves.swf" ] || fail "the source movie was deleted although deletion was off"
    no_leftovers
    wine_env_keep_picture "$work/screen.bmp" ombrix_preview
    check_full_screen_picture "$work/screen.bmp"
    ;;
  full_disk)
    # Room for the player twice and 200 KB more: the two small screensavers fit, the one with a
    # movie of 600 KB between them does not.
    player_kb=$((($(stat -c %s "$player") + 1023) / 1024))
    wine_env_small_disk "$work/disk" "$((2 * player_kb + 200))k"
    head -c 1000 /dev/urandom >"$work/small.swf"
    head -c 600000 /dev/urandom >"$work/big.swf"
    head -c 2000 /dev/urandom >"$work/tail.swf"
    run_script
    for name in small tail; do
      cmp <(expected_screensaver "$work/$name.swf") "$work/disk/$name.scr" ||
        fail "$name.scr is not player + $name.swf + trailer"
    done
    files=$(cd "$work/disk" && LC_ALL=C ls -A | tr '\n' ' ')
    [ "$files" = "small.scr tail.scr " ] ||
      fail "the full disk holds $files instead of small.scr tail.scr (nothing partial, no temporary)"
    [ -f "$work/big.swf" ] || fail "the movie whose screensaver failed is gone"
    ;;
  *)
    fail "no journey named $journey"
    ;;
esac
echo "PASSED: ombrix $journey"
