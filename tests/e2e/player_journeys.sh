#!/usr/bin/env bash
# Runs one player journey under Wine with a screensaver made of the real pavrel.scr, a movie and
# the trailer, then checks what it left.
#   player_journeys.sh full_screen | preview | particles | sound | full_disk | hostile
# Environment: VARNEX_WIN32_DIR (the Windows build), VARNEX_E2E_WORK (a folder of the build tree),
# VARNEX_JOURNEY_MOVIES (the native journey_movies, for the script-driven movie), VARNEX_CLI
# (the native varnex, for the sound the movie should make).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine_env.sh"
source "$here/player_checks.sh"

journey=${1:?journey name}
work_root=${VARNEX_E2E_WORK:?VARNEX_E2E_WORK}
wine_env_begin_journey player
player_scr=$build_dir/player/win32/pavrel.scr
host_exe=$build_dir/player/win32/preview_host.exe
driver_exe=$build_dir/tests/e2e/driver/e2e_driver.exe
wine_env_require "$player_scr" "$host_exe" "$driver_exe"

wine_env_start "$work_root/wineprefix-$wine_env_arch"

settings_key='HKCU\Software\VB and VBA Program Settings\Varnex Flash\Startup'

# player image + movie + the 47-byte trailer, the way the builder lays a screensaver out
if [ "$journey" = particles ] || [ "$journey" = hostile ]; then
  "${VARNEX_JOURNEY_MOVIES:?VARNEX_JOURNEY_MOVIES}" "$journey" "$work/movie.swf"
elif [ "$journey" = sound ]; then
  python3 "$here/player_movie.py" "$work/movie.swf" --sound
else
  python3 "$here/player_movie.py" "$work/movie.swf"
fi
printf '\001\211\003' >"$work/trailer.bin"
head -c 44 /dev/zero >>"$work/trailer.bin"
cat "$player_scr" "$work/movie.swf" "$work/trailer.bin" >"$work/waves.scr"
cat "$work/movie.swf" "$work/trailer.bin" >"$work/expected.swf"

# Starts the driver on a full-screen journey script (journeys/SCRIPT) in the background as
# $driver and waits until it has taken the picture $work/screen.bmp. The screensaver is
# $screensaver, work/waves.scr unless set.
start_full_screen() {
  local screensaver=${screensaver:-$work/waves.scr}
  sed -e "s|@WORK@|$(wine_env_winpath "$work" | sed 's/\\/\\\\/g')|g" \
    -e "s|@SCREENSAVER@|$(wine_env_winpath "$screensaver" | sed 's/\\/\\\\/g')|g" \
    "$here/journeys/$1" >"$work/$1"
  wine_env_run "$driver_exe" "$(wine_env_winpath "$work/$1")" >"$work/driver.log" 2>&1 &
  driver=$!
  wait_for_picture "$work/screen.bmp" "$driver" "the player"
}

case $journey in
  full_screen)
    # A value written for some other player build must not stop this one from playing.
    wine_env_run reg add "$settings_key" /v SCRStart /t REG_SZ /d 32209 /f >/dev/null 2>&1
    start_full_screen player_full_screen.txt
    [ -f "$work/waves.swf" ] || fail "no temporary movie file beside the screensaver while it plays"
    cmp "$work/expected.swf" "$work/waves.swf" || fail "the temporary movie is not movie + trailer"
    xdotool key Escape
    wait "$driver" || fail "the player did not end on Escape: $(cat "$work/driver.log")"
    wine_env_run reg delete "$settings_key" /v SCRStart /f >/dev/null 2>&1 || true
    [ ! -e "$work/waves.swf" ] || fail "the temporary movie file is still there after the end"

    wine_env_keep_picture "$work/screen.bmp" player_full_screen
    check_full_screen_picture "$work/screen.bmp"
    ;;
  preview)
    wine_env_run "$host_exe" "$(wine_env_winpath "$work/waves.scr")" "$(wine_env_winpath "$work")" \
      >"$work/host.log" 2>&1 &
    host=$!
    # The host's client area as the X server shows it, at each of the host's two moments.
    for moment in probe player; do
      for _ in $(seq 1 1200); do
        [ -s "$work/$moment.ready" ] || ! kill -0 "$host" 2>/dev/null && break
        sleep 0.1
      done
      [ -s "$work/$moment.ready" ] || fail "the host did not get to its $moment: $(cat "$work/host.log")"
      read -r x y w h <"$work/$moment.ready"
      import -window root -crop "${w}x${h}+${x}+${y}" +repage "$work/$moment.png"
      : >"$work/$moment.taken"
    done
    wait "$host" || fail "$(cat "$work/host.log")"
    cat "$work/host.log"
    [ ! -e "$work/waves.swf" ] || fail "the temporary movie file is still there after the end"
    wine_env_keep_picture "$work/player.png" player_preview

    area=$((w * h))
    probe_red=$(count_colour "$work/probe.png" '#FF0000')
    stage=$(count_colour "$work/player.png" '#102060')
    square=$(count_colour "$work/player.png" '#FF8A00')
    echo "the probe's red covers $probe_red of $area pixels; the preview shows $stage stage and $square square pixels"
    if [ "$probe_red" -gt $((area * 9 / 10)) ]; then
      # This display shows what a child window of another process paints: so must it show the
      # movie, whose stage fills most of the miniature.
      [ "$stage" -gt $((area / 2)) ] || fail "the preview shows no movie ($stage stage pixels)"
      [ "$square" -gt 0 ] || fail "the preview shows no square"
    else
      # Wine paints a child window of another process into nothing: the probe's plain red child
      # does not show either, so the movie's pixels cannot be seen here. Placement, painting and
      # lifetime were checked by the host.
      echo "NOTE: this display does not show child windows of other processes; movie pixels not checked"
    fi
    ;;
  particles)
    # A screensaver whose movie is made by its script: forty particles that duplicateMovieClip
    # makes from one hidden template and onEnterFrame spreads over the stage.
    start_full_screen player_particles.txt
    xdotool key Escape
    wait "$driver" || fail "the player did not end on Escape: $(cat "$work/driver.log")"
    wine_env_keep_picture "$work/screen.bmp" player_particles
    check_full_screen_picture "$work/screen.bmp"
    check_particles_picture "$work/screen.bmp" 400 300 40
    ;;
  sound)
    # What the screensaver plays reaches the system's sound output: Wine's ALSA driver plays
    # into ALSA's default device, which a private configuration makes a file of raw samples.
    varnex=${VARNEX_CLI:?VARNEX_CLI}
    drivers_key='HKCU\Software\Wine\Drivers'
    mkdir -p "$work/home"
    printf 'pcm.!default { type file; slave.pcm "null"; file "%s"; format "raw" }\n' \
      "$work/out.raw" >"$work/home/.asoundrc"
    wine_env_run reg add "$drivers_key" /v Audio /t REG_SZ /d alsa /f >/dev/null 2>&1
    "$varnex" audio "$work/movie.swf" --seconds 2 --out "$work/expected.wav" ||
      fail "varnex audio failed"
    HOME=$work/home start_full_screen player_sound.txt
    # The second sound starts when the frames get to it, which a busy machine delays: the
    # capture is compared until it holds both, for half a minute at most.
    matched=no
    for _ in $(seq 1 15); do
      sleep 2
      if python3 "$here/compare_sound.py" "$work/expected.wav" "$work/out.raw" \
        --tones 440,660 >"$work/compare.log" 2>&1; then
        matched=yes
        break
      fi
    done
    xdotool key Escape
    wait "$driver" || fail "the player did not end on Escape: $(cat "$work/driver.log")"
    cat "$work/compare.log"
    check_full_screen_picture "$work/screen.bmp"
    [ -s "$work/out.raw" ] || fail "nothing reached the sound output"
    [ "$matched" = yes ] || fail "the sound that reached the output is not the movie's"

    # No sound device at all: the movie plays silent and nothing is shown.
    rm -f "$work/out.raw" "$work/screen.bmp"
    wine_env_run reg add "$drivers_key" /v Audio /t REG_SZ /d "" /f >/dev/null 2>&1
    HOME=$work/home start_full_screen player_sound.txt
    xdotool key Escape
    wait "$driver" || fail "without a sound device the player did not end on Escape: $(cat "$work/driver.log")"
    wine_env_run reg delete "$drivers_key" /v Audio /f >/dev/null 2>&1 || true
    check_full_screen_picture "$work/screen.bmp"
    [ ! -s "$work/out.raw" ] || fail "sound reached an output Wine has no driver for"
    ;;
  hostile)
    # Scripts that never end on their own: a recursion without end, a storm of objects and an
    # endless loop, each on its own frame of a looping timeline that moves a square. The budget of
    # a frame stops each, the square goes on moving, and Escape still ends the screensaver at once.
    start_full_screen player_hostile.txt
    check_full_screen_picture "$work/early.bmp"
    check_full_screen_picture "$work/screen.bmp"
    for picture in early screen; do
      convert "$work/$picture.bmp" -fuzz 12% -fill white -opaque '#FF8A00' -fill black +opaque white \
        "$work/$picture.square.png"
    done
    moved=$(compare -metric AE "$work/early.square.png" "$work/screen.square.png" null: 2>&1 || true)
    echo "the square's pixels differ in $moved places between the two pictures"
    [ "${moved%%.*}" -gt 200 ] 2>/dev/null || fail "the square did not move: the movie stopped"
    pressed=$(date +%s%N)
    xdotool key Escape
    wait "$driver" || fail "the player did not end on Escape: $(cat "$work/driver.log")"
    took=$((($(date +%s%N) - pressed) / 1000000))
    echo "the screensaver ended ${took} ms after Escape"
    [ "$took" -le 1000 ] || fail "the screensaver took $took ms to end on Escape"
    wine_env_keep_picture "$work/screen.bmp" player_hostile
    ;;
  full_disk)
    # The screensaver on a disk that it fills: its movie cannot be copied beside it, so the player
    # copies it into the user's temporary folder and plays it from there. The full disk gets
    # nothing partial, and the copy goes when the screensaver ends.
    wine_env_small_disk "$work/disk" 4m
    cp "$work/waves.scr" "$work/disk/waves.scr"
    head -c 8m /dev/zero >"$work/disk/filler" 2>/dev/null || true
    temp_root=$WINEPREFIX/drive_c/users
    find "$temp_root" -name waves.swf -delete 2>/dev/null || true
    screensaver=$work/disk/waves.scr start_full_screen player_full_disk.txt
    files=$(cd "$work/disk" && LC_ALL=C ls -A | tr '\n' ' ')
    [ "$files" = "filler waves.scr " ] ||
      fail "the full disk holds $files while the player plays (no movie, nothing partial)"
    copy=$(find "$temp_root" -name waves.swf | head -n 1)
    [ -n "$copy" ] || fail "no movie in the temporary folder while the player plays"
    cmp "$work/expected.swf" "$copy" || fail "the temporary movie is not movie + trailer"
    xdotool key Escape
    wait "$driver" || fail "the player did not end on Escape: $(cat "$work/driver.log")"
    [ ! -e "$copy" ] || fail "the temporary movie $copy is still there after the end"
    files=$(cd "$work/disk" && LC_ALL=C ls -A | tr '\n' ' ')
    [ "$files" = "filler waves.scr " ] || fail "the full disk holds $files after the end"
    wine_env_keep_picture "$work/screen.bmp" player_full_disk
    check_full_screen_picture "$work/screen.bmp"
    ;;
  *)
    fail "no journey named $journey"
    ;;
esac
echo "PASSED: player $journey"
