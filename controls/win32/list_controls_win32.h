#pragma once
// The common controls behind the list, status bar, progress bar, check box, buttons and edit
// boxes of a window: each wraps a child window that the shell created.

#include <windows.h>

#include "controls/check_box.h"
#include "controls/list_view.h"
#include "controls/progress_bar.h"
#include "controls/status_bar.h"

namespace controls {

class ListViewWindow : public ListView {
  public:
    void Attach(HWND list) { list_ = list; }
    HWND Handle() const { return list_; }

    int AddRow(const std::wstring& text) override;
    int Count() const override;
    std::wstring Text(int row) const override { return SubItem(row, 0); }
    void SetText(int row, const std::wstring& text) override { SetSubItem(row, 0, text); }
    std::wstring SubItem(int row, int column) const override;
    void SetSubItem(int row, int column, const std::wstring& text) override;
    bool Checked(int row) const override;
    void SetChecked(int row, bool checked) override;
    void Select(int row) override;
    int Selected() const override;
    void Clear() override;

    // True while Select changes the selection, so a shell can tell the program's selection from
    // the user's.
    bool SelectingFromCode() const { return selectingFromCode_; }

  private:
    HWND list_ = nullptr;
    bool selectingFromCode_ = false;
};

class StatusBarWindow : public StatusBar {
  public:
    void Attach(HWND bar) { bar_ = bar; }
    void SetPanelText(int panel, const std::wstring& text) override;
    std::wstring PanelText(int panel) const override;

  private:
    HWND bar_ = nullptr;
};

class ProgressBarWindow : public ProgressBar {
  public:
    void Attach(HWND bar) { bar_ = bar; }
    void SetMax(int max) override;
    int Max() const override;
    void SetValue(int value) override;
    int Value() const override;

  private:
    HWND bar_ = nullptr;
};

// Any child window that can be switched on and off (buttons).
class WindowEnable : public Enableable {
  public:
    void Attach(HWND window) { window_ = window; }
    HWND Handle() const { return window_; }
    void SetEnabled(bool enabled) override { EnableWindow(window_, enabled ? TRUE : FALSE); }
    bool Enabled() const override { return IsWindowEnabled(window_) != FALSE; }

  private:
    HWND window_ = nullptr;
};

class CheckBoxWindow : public CheckBox {
  public:
    void Attach(HWND box) { box_ = box; }
    bool Checked() const override;
    void SetChecked(bool checked) override;
    void SetEnabled(bool enabled) override { EnableWindow(box_, enabled ? TRUE : FALSE); }
    bool Enabled() const override { return IsWindowEnabled(box_) != FALSE; }

  private:
    HWND box_ = nullptr;
};

// An edit control; setting its text raises EN_CHANGE at its parent, as typing does.
class EditBoxWindow : public EditBox {
  public:
    void Attach(HWND edit) { edit_ = edit; }
    HWND Handle() const { return edit_; }
    std::wstring Text() const override;
    void SetText(const std::wstring& text) override { SetWindowTextW(edit_, text.c_str()); }
    void SetEnabled(bool enabled) override { EnableWindow(edit_, enabled ? TRUE : FALSE); }
    bool Enabled() const override { return IsWindowEnabled(edit_) != FALSE; }

  private:
    HWND edit_ = nullptr;
};

}  // namespace controls
