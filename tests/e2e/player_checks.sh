#!/usr/bin/env bash
# Checks of pictures of the player, shared by the journeys that show it. Sourced after
# wine_env.sh, whose `fail` they use.

# How many pixels of a picture are (nearly) the given colour.
count_colour() {
  convert "$1" -fuzz 12% -fill white -opaque "$2" -fill black +opaque white \
    -format '%[fx:round(mean*w*h)]' info:
}

# The full-screen player playing the journeys' movie (player_movie.py): as wide as the screen,
# with the orange square and the dark blue stage inside the movie area.
check_full_screen_picture() {
  local picture=$1 width height square stage
  read -r width height < <(identify -format '%w %h\n' "$picture")
  [ "$width" = "$(xdpyinfo | awk '/dimensions:/ {split($2, d, "x"); print d[1]}')" ] ||
    fail "the player is $width pixels wide, not the screen's width"
  # The movie area starts 10 pixels from the left and 33 from the top at 96 dots per inch.
  convert "$picture" -crop "$((width - 20))x$((height - 53))+10+33" +repage "$picture.area.png"
  square=$(count_colour "$picture.area.png" '#FF8A00')
  stage=$(count_colour "$picture.area.png" '#102060')
  [ "$square" -gt 200 ] || fail "the movie area shows no square ($square pixels)"
  [ "$stage" -gt 2000 ] || fail "the movie area shows no stage colour ($stage pixels)"
}

# Waits up to three minutes for the driver (process DRIVER, log $work/driver.log) to save PICTURE
# while the player keeps running, so that the shell can look at the player before ending it.
#   wait_for_picture PICTURE DRIVER WHAT
wait_for_picture() {
  local picture=$1 driver=$2
  for _ in $(seq 1 1800); do
    [ -s "$picture" ] || ! kill -0 "$driver" 2>/dev/null && break
    sleep 0.1
  done
  [ -s "$picture" ] || fail "no picture of $3: $(cat "$work/driver.log")"
  sleep 0.5  # let the picture's file be closed
}

# The full-screen player showing the particle movie (journey_movies particles): its orange
# particles, circles of 6 pixels radius at the movie's own size, are COUNT in the movie area,
# not the one hidden template. The movie of STAGE_W x STAGE_H pixels fills as much of the area as
# its shape allows; more than half the particles' area must show.
#   check_particles_picture PICTURE STAGE_W STAGE_H COUNT
check_particles_picture() {
  local picture=$1 stage_w=$2 stage_h=$3 count=$4 width height orange least
  read -r width height < <(identify -format '%w %h\n' "$picture.area.png")
  orange=$(count_colour "$picture.area.png" '#FF8A00')
  least=$(python3 -c "
scale = min($width / $stage_w, $height / $stage_h)
print(int(3.14159 * 36 * scale * scale * $count / 2))")
  echo "the movie area shows $orange particle pixels (at least $least wanted)"
  [ "$orange" -gt "$least" ] || fail "the movie area shows too few particles ($orange pixels)"
}
