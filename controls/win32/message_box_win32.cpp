/*
 * Shows a message with an OK button alone and returns once it is closed; IconStyle supplies the
 * icon flag.
 */
#include "controls/win32/message_box_win32.h"

namespace controls {

namespace {

UINT IconStyle(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Information:
            return MB_ICONINFORMATION;
        case MessageIcon::Exclamation:
            return MB_ICONEXCLAMATION;
        case MessageIcon::Stop:
            return MB_ICONSTOP;
        case MessageIcon::None:
            break;
    }
    // No flag gives a box without an icon, for None and for values outside the enum.
    return 0;
}

}  // namespace

void PlatformMessageBoxes::Show(const std::wstring& text, const std::wstring& title,
                                MessageIcon icon) {
    MessageBoxW(owner_, text.c_str(), title.c_str(), MB_OK | IconStyle(icon));
}

}  // namespace controls
