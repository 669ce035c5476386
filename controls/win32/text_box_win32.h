#pragma once
// A text box backed by an edit control.

#include <windows.h>

#include "controls/text_box.h"

namespace controls {

class EditControlTextBox : public TextBox {
  public:
    EditControlTextBox() = default;
    explicit EditControlTextBox(HWND edit) : edit_(edit) {}
    void Attach(HWND edit) { edit_ = edit; }
    HWND Handle() const { return edit_; }

    std::wstring Text() const override;
    void SetText(const std::wstring& text) override;

  private:
    HWND edit_ = nullptr;
};

}  // namespace controls
