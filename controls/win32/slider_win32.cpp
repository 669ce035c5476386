/*
 * Mirrors the inherited slider state into a Win32 trackbar. State goes out through StateChanged
 * and PlacementChanged, and a drag comes back through UserMoved into TakeUserValue. Until Attach
 * supplies a window, these do nothing.
 */
#include "controls/win32/slider_win32.h"

#include <commctrl.h>

#include <algorithm>

namespace controls {

void SliderWindow::Attach(HWND trackbar, int dpi) {
    trackbar_ = trackbar;
    dpi_ = dpi;
    StateChanged();
    PlacementChanged();
}

void SliderWindow::SetDpi(int dpi) {
    dpi_ = dpi;
    PlacementChanged();
}

void SliderWindow::UserMoved() {
    if (!trackbar_) return;
    TakeUserValue(static_cast<int32_t>(SendMessageW(trackbar_, TBM_GETPOS, 0, 0)));
}

void SliderWindow::StateChanged() {
    if (!trackbar_) return;
    // The range goes in before the position, because a trackbar clamps a new position to its
    // current range.
    SendMessageW(trackbar_, TBM_SETRANGEMIN, FALSE, 0);
    SendMessageW(trackbar_, TBM_SETRANGEMAX, FALSE, Max());
    SendMessageW(trackbar_, TBM_SETTICFREQ, static_cast<WPARAM>(TickFrequency()), 0);
    // A range given backwards is shown the right way round.
    const int32_t from = std::min(SelStart(), SelStart() + SelLength());
    const int32_t to = std::max(SelStart(), SelStart() + SelLength());
    SendMessageW(trackbar_, TBM_SETSELSTART, FALSE, from);
    SendMessageW(trackbar_, TBM_SETSELEND, FALSE, to);
    SendMessageW(trackbar_, TBM_SETPOS, TRUE, Value());
}

void SliderWindow::PlacementChanged() {
    if (!trackbar_) return;
    // There are 1440 twips to an inch, so at 96 DPI a Left of 720 becomes pixel 48.
    MoveWindow(trackbar_, MulDiv(Left(), dpi_, 1440), MulDiv(Top(), dpi_, 1440),
               MulDiv(Width(), dpi_, 1440), MulDiv(Height(), dpi_, 1440), TRUE);
}

}  // namespace controls
