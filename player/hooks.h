#pragma once
// mHook: the two thread-local input hooks that end the screensaver on the first press of the left
// or right mouse button, or of Enter, Escape or Space.

#include <cstdint>
#include <functional>

namespace player {

// Window messages and virtual keys as the platform numbers them.
namespace input {
constexpr uint32_t kMouseMove = 0x0200;
constexpr uint32_t kLeftButtonDown = 0x0201;
constexpr uint32_t kLeftButtonUp = 0x0202;
constexpr uint32_t kRightButtonDown = 0x0204;
constexpr uint32_t kRightButtonUp = 0x0205;
constexpr uint32_t kMiddleButtonDown = 0x0207;
constexpr uint32_t kMouseWheel = 0x020A;
constexpr uint32_t kKeyReturn = 0x0D;
constexpr uint32_t kKeyEscape = 0x1B;
constexpr uint32_t kKeySpace = 0x20;
}  // namespace input

// Only presses end it: the pointer moves by itself (Windows reports a move at the current position
// as soon as the window appears), and a release may belong to a click made before the start.
bool MouseMessageEnds(uint32_t message);
// Key-down, key-up and repeats alike: the hook is not told which one it sees.
bool KeyEnds(uint32_t virtualKey);

// The platform side: installing a hook for the program's own thread gives its handle, 0 on failure.
class HookApi {
  public:
    virtual ~HookApi() = default;
    virtual uintptr_t InstallMouseHook() = 0;
    virtual uintptr_t InstallKeyboardHook() = 0;
    virtual void Unhook(uintptr_t handle) = 0;
};

class HookModule {
  public:
    HookModule(HookApi& api, std::function<void()> closeWindow)
        : api_(api), closeWindow_(std::move(closeWindow)) {}

    // Installs each hook whose handle is empty; a failed install leaves it empty.
    void InstallHooks();
    // Removes each installed hook and empties its handle.
    void RemoveHooks();

    // The hook procedures' decisions; the platform passes every event on to the next hook itself.
    // The mouse result is 1 for an ending press, which keeps the click from reaching the window.
    int32_t MouseHookProc(uint32_t message);
    int32_t KeyboardHookProc(uint32_t virtualKey);

    uintptr_t MouseHandle() const { return mouse_; }
    uintptr_t KeyboardHandle() const { return keyboard_; }

  private:
    void End();

    HookApi& api_;
    std::function<void()> closeWindow_;
    uintptr_t mouse_ = 0;
    uintptr_t keyboard_ = 0;
};

}  // namespace player
