#pragma once
// The preview window: the Flash control over its client area less a strip at the bottom, a slider
// that picks the frame shown, and two toolbar buttons that take the slider's frame as the selected
// row's first or last frame. Its size is the size of every captured picture. It stays on the
// screen, above other windows, at the right edge where it starts.

#include <functional>
#include <string>
#include <utility>

#include "controls/flash_control.h"
#include "controls/form_window.h"
#include "controls/list_view.h"
#include "controls/slider.h"

namespace capture {

inline constexpr wchar_t kShotCaption[] = L"Flash 预览（改变窗口大小可改变快照大小）";
inline constexpr wchar_t kStartKey[] = L"Start";
inline constexpr wchar_t kEndKey[] = L"End";

// Twips of the bottom strip that holds the toolbar and the slider, and of the slider's left edge.
inline constexpr int32_t kStripHeight = 330;
inline constexpr int32_t kSliderLeft = 760;
// The window is never narrower or flatter than this, in twips.
inline constexpr int32_t kMinimumSize = 2500;

struct frmShotControls {
    controls::FormWindow& form;
    controls::FlashControl& swfShot;
    controls::Slider& sldShot;
    // The list window's list, and its row-click handling run for a row.
    controls::ListView& lvwFiles;
    std::function<void(int row)> rowClick;
};

class frmShot {
  public:
    explicit frmShot(frmShotControls controls) : c_(std::move(controls)) {}

    void Form_Load();
    void Form_Resize();
    // The slider's Scroll and Change events.
    void sldShot_Change();
    void swfShot_OnReadyStateChange(int32_t state);
    void tbrShot_ButtonClick(const std::wstring& key);
    void tmrPosition_Timer();

  private:
    frmShotControls c_;
};

}  // namespace capture
