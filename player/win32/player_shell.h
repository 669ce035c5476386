#pragma once
// The Windows side of frmMain: the borderless black window (full screen, or a child of the
// settings dialog's preview area), its two labels, the mouse pointer and the thread's input hooks.
// Every decision lives in frmMain and HookModule; this file only carries them out.

#include <windows.h>

#include <memory>
#include <string>

#include "controls/win32/flash_control_win32.h"
#include "controls/win32/settings_store_win32.h"
#include "player/frm_main.h"

namespace player::win32 {

// A GDI font released with its owner.
class Font {
  public:
    Font() = default;
    explicit Font(HFONT font) : font_(font) {}
    ~Font() { Reset(nullptr); }
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    HFONT get() const { return font_; }
    void Reset(HFONT font) {
        if (font_) DeleteObject(font_);
        font_ = font;
    }

  private:
    HFONT font_ = nullptr;
};

// Twips to pixels and back at the screen's resolution.
class TwipScale {
  public:
    TwipScale();
    int ToPixels(int32_t twips) const { return MulDiv(twips, dpi_, 1440); }
    int32_t ToTwips(int pixels) const { return MulDiv(pixels, 1440, dpi_); }
    int Dpi() const { return dpi_; }

  private:
    int dpi_ = 96;
};

// A static text child drawn white on the black window, sized to its text.
class StaticLabel : public Label {
  public:
    StaticLabel(HWND parent, int id, const std::wstring& text, HFONT font, const TwipScale& scale,
                int32_t left, int32_t top);
    void Move(int32_t left, int32_t top) override;
    void SetVisible(bool visible) override;

  private:
    HWND window_ = nullptr;
    const TwipScale& scale_;
    SIZE size_{};
};

class PlayerShell : public PlayerWindow, public Pointer, public HookApi {
  public:
    // Creates the hidden window: full screen, or filling `mode.host` for the preview.
    static std::unique_ptr<PlayerShell> Create(HINSTANCE instance, StartMode mode);
    ~PlayerShell() override;

    // Runs start-up, shows the window and pumps messages until it is gone; the exit code.
    int Run();

    // PlayerWindow
    int32_t Width() const override;
    int32_t Height() const override;
    bool Minimized() const override;
    void CoverScreen() override;
    void MakeTopmost() override;
    void FillHost() override;
    bool HostPresent() const override;
    void Close() override;
    // Pointer
    void Show(bool show) override;
    // HookApi
    uintptr_t InstallMouseHook() override;
    uintptr_t InstallKeyboardHook() override;
    void Unhook(uintptr_t handle) override;

  private:
    PlayerShell(HINSTANCE instance, StartMode mode);
    bool CreateParts();
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK MouseProc(int code, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK KeyboardProc(int code, WPARAM wParam, LPARAM lParam);

    HINSTANCE instance_;
    StartMode mode_;
    HWND window_ = nullptr;
    TwipScale scale_;
    Font homeFont_;
    Font brandFont_;
    std::unique_ptr<controls::FlashControlWindow> swfMain_;
    std::unique_ptr<StaticLabel> lblHome_;
    std::unique_ptr<StaticLabel> lblVarnex_;
    controls::RegistrySettingsStore settings_;
    std::unique_ptr<HookModule> hooks_;
    std::unique_ptr<frmMain> form_;
    bool closeRequested_ = false;
};

}  // namespace player::win32
