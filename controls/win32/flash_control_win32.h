#pragma once
// The Flash control as a child window: shows the frame through a device-independent bitmap at
// the window's size, plays on a window timer at the movie's frame rate, and places itself in
// twips like any child control. Everything it decides lives in FlashControlBase.

#include <windows.h>

#include <cstdint>
#include <vector>

#include "controls/flash_control_base.h"
#include "movie/image.h"

namespace controls {

class FlashControlWindow : public FlashControlBase {
  public:
    FlashControlWindow() = default;
    ~FlashControlWindow() override;
    FlashControlWindow(const FlashControlWindow&) = delete;
    FlashControlWindow& operator=(const FlashControlWindow&) = delete;

    // Creates the window as child `id` of `parent`, at the placement given so far.
    bool Create(HWND parent, int id);
    HWND Handle() const { return window_; }

  protected:
    void FrameChanged() override;
    void TimerChanged() override;
    void PlacementChanged() override;

  private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnPaint();
    void OnContextMenu(LPARAM where);
    // The pointer at a mouse message's client position, handed to the movie.
    void OnPointer(LPARAM where);
    int TwipsToPixels(int32_t twips) const;

    HWND window_ = nullptr;
    movie::Image frame_;         // the last frame drawn, kept for its buffer
    std::vector<uint8_t> bgrx_;  // the same pixels in the order a DIB takes
    bool frameDrawn_ = false;    // frame_ shows the picture as it stands now
};

}  // namespace controls
