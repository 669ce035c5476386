#!/usr/bin/env bash
# Shows one movie frame in the real Win32 Flash control under Wine, takes a picture of the
# control, and compares it with the headless render of the same frame at the same size and quality:
# the same engine drew both, so they differ only where the window's way to the screen goes wrong.
#   flash_view_journeys.sh square | corpus | bitmap_text | particles | input | sound
# Environment: VARNEX_WIN32_DIR (the Windows build), VARNEX_E2E_WORK (a folder of the build tree),
# VARNEX_CLI (the native varnex), VARNEX_SHARED_DIR (the corpus, for the corpus journey),
# VARNEX_JOURNEY_MOVIES (the native journey_movies, for the bitmap and script journeys).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine_env.sh"

journey=${1:?journey name}
work_root=${VARNEX_E2E_WORK:?VARNEX_E2E_WORK}
varnex=${VARNEX_CLI:?VARNEX_CLI}
wine_env_begin_journey flash_view
view_exe=$build_dir/tests/e2e/flash_view/flash_view.exe
driver_exe=$build_dir/tests/e2e/driver/e2e_driver.exe
wine_env_require "$view_exe" "$driver_exe" "$varnex"


# A size of another shape than the stage, with odd sides: the control must centre the stage with
# bands of background on two sides, and any slip of a row or a column shows.
# Most journeys stand the control on one frame; a script-driven movie plays until it stands still.
script=flash_view.txt pause=0 render_at=()
case $journey in
  square)
    # A movie of our own, so this journey needs nothing from outside the project. Its main
    # timeline alone moves: stopped on a frame it stands still, unlike a movie whose sprites play
    # on while the control waits for its picture to be taken.
    python3 "$here/player_movie.py" "$work/movie.swf"
    size=333x251 frame=9 quality=high
    ;;
  bitmap_text)
    # A lossless bitmap and a line of text in an embedded font: the Windows build decodes and lays
    # out both with the same code as the headless one, so nothing but the screen may differ.
    "${VARNEX_JOURNEY_MOVIES:?VARNEX_JOURNEY_MOVIES}" bitmap_text "$work/movie.swf"
    size=333x251 frame=0 quality=high
    ;;
  particles)
    # Forty particles made by duplicateMovieClip and moved by onEnterFrame for 48 frames (two
    # seconds): what the control shows once they stand is what 60 frames played headless show.
    "${VARNEX_JOURNEY_MOVIES:?VARNEX_JOURNEY_MOVIES}" particles "$work/movie.swf"
    size=333x251 frame=0 quality=high script=flash_view_play.txt pause=6000
    render_at=(--advance 60)
    ;;
  input)
    # A press on the square and a key: the movie's handlers move the square right and down, so
    # the control must show what the same movie shows with its square placed there.
    "${VARNEX_JOURNEY_MOVIES:?VARNEX_JOURNEY_MOVIES}" input "$work/movie.swf"
    "$VARNEX_JOURNEY_MOVIES" input_after "$work/after.swf"
    size=400x300 frame=0 quality=high script=flash_view_play.txt pause=8000
    ;;
  sound)
    # The square movie with two tones: what the control plays reaches the system's output
    # (Wine's ALSA driver writing into a file, set up below), and is the sound the same movie
    # makes headless.
    python3 "$here/player_movie.py" "$work/movie.swf" --sound
    size=333x251 frame=9 quality=high script=flash_view_play.txt pause=5000
    ;;
  corpus)
    corpus=${VARNEX_SHARED_DIR:-}/corpus
    movie=$corpus/visual__simple_shapes__winding_rule/test.swf
    if [ ! -f "$movie" ]; then
      echo "SKIPPED: the corpus movie $movie is not on this machine"
      exit 77
    fi
    cp "$movie" "$work/movie.swf"
    size=301x203 frame=0 quality=low
    ;;
  *)
    fail "no journey named $journey"
    ;;
esac

[ ${#render_at[@]} -gt 0 ] || render_at=(--frame "$frame")
shown=$work/movie.swf
[ "$journey" = input ] && shown=$work/after.swf
"$varnex" render "$shown" "${render_at[@]}" --size "$size" --quality "$quality" \
  --out "$work/render.png" || fail "varnex cannot render ${render_at[*]}"
# A blank frame would match a blank window: the frame chosen must show more than one colour.
colours=$(identify -format '%k' "$work/render.png")
[ "$colours" -ge 2 ] || fail "the rendered frame has only $colours colours: choose a frame with a picture"

wine_env_start "$work_root/wineprefix-$wine_env_arch"
winpath_escaped() { wine_env_winpath "$1" | sed 's/\\/\\\\/g'; }
sed -e "s|@VIEW@|$(winpath_escaped "$view_exe")|" \
  -e "s|@MOVIE@|$(winpath_escaped "$work/movie.swf")|" \
  -e "s|@SIZE@|$size|" -e "s|@FRAME@|$frame|" -e "s|@QUALITY@|$quality|" -e "s|@PAUSE@|$pause|" \
  -e "s|@PICTURE@|$(winpath_escaped "$work/control.bmp")|" \
  "$here/journeys/$script" >"$work/flash_view.txt"
drivers_key='HKCU\Software\Wine\Drivers'
if [ "$journey" = sound ]; then
  mkdir -p "$work/home"
  printf 'pcm.!default { type file; slave.pcm "null"; file "%s"; format "raw" }\n' \
    "$work/out.raw" >"$work/home/.asoundrc"
  rm -f "$work/out.raw"
  wine_env_run reg add "$drivers_key" /v Audio /t REG_SZ /d alsa /f >/dev/null 2>&1
  "$varnex" audio "$work/movie.swf" --seconds 2 --out "$work/expected.wav" ||
    fail "varnex audio failed"
  HOME=$work/home wine_env_run "$driver_exe" "$(wine_env_winpath "$work/flash_view.txt")" \
    >"$work/driver.log" 2>&1 &
else
  wine_env_run "$driver_exe" "$(wine_env_winpath "$work/flash_view.txt")" >"$work/driver.log" 2>&1 &
fi
driver=$!
if [ "$journey" = input ]; then
  # While the driver waits, the user clicks the square (at 150, 100 of the window) and presses
  # the Down key.
  window=
  for _ in $(seq 1 600); do
    window=$(xdotool search --name '^Flash view$' 2>/dev/null | head -n 1) || true
    [ -n "$window" ] || ! kill -0 "$driver" 2>/dev/null && break
    sleep 0.1
  done
  [ -n "$window" ] || fail "the view's window never showed: $(cat "$work/driver.log")"
  sleep 1
  xdotool mousemove --window "$window" 150 100 click 1
  sleep 0.5
  xdotool key Down
fi
wait "$driver" || fail "the journey did not go through: $(cat "$work/driver.log")"
if [ "$journey" = sound ]; then
  wine_env_run reg delete "$drivers_key" /v Audio /f >/dev/null 2>&1 || true
  [ -s "$work/out.raw" ] || fail "nothing the control played reached the sound output"
  python3 "$here/compare_sound.py" "$work/expected.wav" "$work/out.raw" --tones 440,660 ||
    fail "the sound that reached the output is not the movie's"
  echo "PASSED: flash_view sound"
  exit 0
fi

mkdir -p "$work_root/screenshots"
convert "$work/control.bmp" "$work_root/screenshots/flash_view_$journey.png"
cp "$work/render.png" "$work_root/screenshots/flash_view_${journey}_headless.png"
echo "screenshot: $work_root/screenshots/flash_view_$journey.png"
echo "headless:   $work_root/screenshots/flash_view_${journey}_headless.png"
# The same engine drew both, through a 24-bit screen: a few levels allow for nothing but rounding.
python3 "$here/compare_pictures.py" "$work/control.bmp" "$work/render.png" 2 ||
  fail "the control's picture is not the headless render (${render_at[*]})"
echo "PASSED: flash_view $journey"
