#pragma once
// The Flash control without a window: draws into memory, and its timer is whoever calls Tick.
// The command-line tool and the tests use it; it decides nothing the window does not.

#include "controls/flash_control_base.h"
#include "movie/image.h"

namespace controls {

class HeadlessFlashControl : public FlashControlBase {
  public:
    // One period of the timer, as the window's timer would fire it; nothing when no timer runs.
    void Tick();
    bool TimerRunning() const { return TimerWanted(); }

    // The control's area as shown: Width and Height in pixels at 96 dots per inch.
    movie::Image Picture() const;
    // How many times the picture changed: each change is a redraw the window would make.
    int Redraws() const { return redraws_; }

  protected:
    void FrameChanged() override { ++redraws_; }

  private:
    int redraws_ = 0;
};

}  // namespace controls
