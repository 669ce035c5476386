/*
 * Steps the control by hand and paints its current state into a fresh image sized from twips.
 */
#include "controls/headless_flash_control.h"

namespace controls {

void HeadlessFlashControl::Tick() {
    if (TimerRunning()) TimerElapsed();
}

movie::Image HeadlessFlashControl::Picture() const {
    movie::Image image(Width() / kTwipsPerPixelAt96Dpi, Height() / kTwipsPerPixelAt96Dpi);
    Draw(image);
    return image;
}

}  // namespace controls
