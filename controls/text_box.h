#pragma once
// A single-line text box whose text the user may edit.

#include <string>

namespace controls {

class TextBox {
public:
    virtual ~TextBox() = default;
    virtual std::wstring Text() const = 0;
    virtual void SetText(const std::wstring& text) = 0;
};

// Any control that can be enabled and disabled (buttons, boxes, check boxes).
class Enableable {
public:
    virtual ~Enableable() = default;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool Enabled() const = 0;
};

}  // namespace controls
