#pragma once
// The slider as a trackbar common control: the state and its rules live in SliderBase, the
// trackbar shows them, and a drag reaches the state through UserMoved.

#include <windows.h>

#include "controls/slider.h"

namespace controls {

class SliderWindow : public SliderBase {
  public:
    void Attach(HWND trackbar, int dpi);
    HWND Handle() const { return trackbar_; }
    // Twips become pixels at this DPI (the window's).
    void SetDpi(int dpi);
    // The window got WM_HSCROLL from the trackbar: the thumb moved under the user's hand.
    void UserMoved();

  protected:
    void StateChanged() override;
    void PlacementChanged() override;

  private:
    HWND trackbar_ = nullptr;
    int dpi_ = 96;
};

}  // namespace controls
