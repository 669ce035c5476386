/*
 * Turns list texts into frame numbers and builds the status texts.
 */
#include "capture/capture_item.h"

#include "common/number_text.h"

namespace capture {

int16_t FrameNumber(const std::wstring& text) {
    // "2.5" gives 2, "3.5" gives 4, and "40000" gives 0.
    return varnex::WholeInt16(varnex::LenientNumber(text)).value_or(0);
}

std::wstring FailedText(const std::wstring& cause) {
    return cause.empty() ? std::wstring(kStatusFailed) : kStatusFailed + (L"：" + cause);
}

std::wstring ItemCountText(int n) {
    return L"共有 " + std::to_wstring(n) + L" 个项目";
}

}  // namespace capture
