#pragma once
// The player window's platform parts in memory: a window that records what was asked of it, labels
// that remember their place, a pointer with the platform's show counter, and hooks that hand out
// handles. All of them append to one shared log so tests can check the order of start-up steps.

#include <cstdint>
#include <string>
#include <vector>

#include "player/hooks.h"
#include "player/player_window.h"

namespace fakes {

using StepLog = std::vector<std::string>;

class FakePlayerWindow : public player::PlayerWindow {
  public:
    explicit FakePlayerWindow(StepLog& log) : log_(log) {}
    // Screen or host size in twips, taken on CoverScreen / FillHost.
    int32_t screenWidth = 28800, screenHeight = 16200;
    int32_t hostWidth = 2280, hostHeight = 1680;
    int32_t width = 4800, height = 3600;
    bool minimized = false;
    bool topmost = false;
    bool hostPresent = true;
    int closeRequests = 0;

    int32_t Width() const override { return width; }
    int32_t Height() const override { return height; }
    bool Minimized() const override { return minimized; }
    void CoverScreen() override {
        log_.push_back("CoverScreen");
        minimized = false;
        width = screenWidth;
        height = screenHeight;
    }
    void MakeTopmost() override {
        log_.push_back("MakeTopmost");
        topmost = true;
    }
    void FillHost() override {
        log_.push_back("FillHost");
        width = hostWidth;
        height = hostHeight;
    }
    bool HostPresent() const override { return hostPresent; }
    void Close() override {
        log_.push_back("Close");
        ++closeRequests;
    }

  private:
    StepLog& log_;
};

class FakeLabel : public player::Label {
  public:
    FakeLabel(int32_t left, int32_t top) : left(left), top(top) {}
    int32_t left, top;
    bool visible = true;
    void Move(int32_t newLeft, int32_t newTop) override {
        left = newLeft;
        top = newTop;
    }
    void SetVisible(bool show) override { visible = show; }
};

// Like the platform's display counter: the pointer shows while the counter is 0 or more.
class FakePointer : public player::Pointer {
  public:
    explicit FakePointer(StepLog& log) : log_(log) {}
    int counter = 0;
    bool Visible() const { return counter >= 0; }
    void Show(bool show) override {
        log_.push_back(show ? "ShowPointer" : "HidePointer");
        counter += show ? 1 : -1;
    }

  private:
    StepLog& log_;
};

class FakeHookApi : public player::HookApi {
  public:
    explicit FakeHookApi(StepLog& log) : log_(log) {}
    bool failMouse = false, failKeyboard = false;
    std::vector<uintptr_t> installed;  // handles currently hooked

    uintptr_t InstallMouseHook() override { return Install("InstallMouseHook", failMouse); }
    uintptr_t InstallKeyboardHook() override {
        return Install("InstallKeyboardHook", failKeyboard);
    }
    void Unhook(uintptr_t handle) override {
        log_.push_back("Unhook");
        std::erase(installed, handle);
    }

  private:
    uintptr_t Install(const char* step, bool fail) {
        log_.push_back(step);
        if (fail) return 0;
        installed.push_back(++next_);
        return next_;
    }
    StepLog& log_;
    uintptr_t next_ = 0x100;
};

}  // namespace fakes
