/*
 * Decides which input events end the screensaver; an ending event removes both hooks and then asks
 * the window to close.
 */
#include "player/hooks.h"

namespace player {

bool MouseMessageEnds(uint32_t message) {
    return message == input::kLeftButtonDown || message == input::kRightButtonDown;
}

bool KeyEnds(uint32_t virtualKey) {
    return virtualKey == input::kKeyEscape || virtualKey == input::kKeySpace ||
           virtualKey == input::kKeyReturn;
}

void HookModule::InstallHooks() {
    if (mouse_ == 0) mouse_ = api_.InstallMouseHook();
    if (keyboard_ == 0) keyboard_ = api_.InstallKeyboardHook();
}

void HookModule::RemoveHooks() {
    if (mouse_ != 0) {
        api_.Unhook(mouse_);
        mouse_ = 0;
    }
    if (keyboard_ != 0) {
        api_.Unhook(keyboard_);
        keyboard_ = 0;
    }
}

void HookModule::End() {
    // Emptied handles make a later RemoveHooks do nothing, so no handle is unhooked twice.
    RemoveHooks();
    if (closeWindow_) closeWindow_();
}

int32_t HookModule::MouseHookProc(uint32_t message) {
    if (!MouseMessageEnds(message)) return 0;
    End();
    return 1;
}

int32_t HookModule::KeyboardHookProc(uint32_t virtualKey) {
    if (KeyEnds(virtualKey)) End();
    // Zero even for an ending key, so unlike an ending click it still reaches the window.
    return 0;
}

}  // namespace player
