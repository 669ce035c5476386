/*
 * Reads and writes the text directly in the attached edit control, keeping no copy here.
 */
#include "controls/win32/text_box_win32.h"

#include <vector>

namespace controls {

std::wstring EditControlTextBox::Text() const {
    const int length = GetWindowTextLengthW(edit_);
    if (length <= 0) return {};
    // GetWindowTextW also writes a terminating NUL, so 5 characters need room for 6.
    std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1);
    const int copied = GetWindowTextW(edit_, buffer.data(), length + 1);
    return std::wstring(buffer.data(), copied > 0 ? static_cast<size_t>(copied) : 0);
}

void EditControlTextBox::SetText(const std::wstring& text) {
    SetWindowTextW(edit_, text.c_str());
}

}  // namespace controls
