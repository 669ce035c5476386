#pragma once
// A two-state check box that can be enabled and disabled.

#include "controls/text_box.h"

namespace controls {

class CheckBox : public Enableable {
  public:
    virtual bool Checked() const = 0;
    virtual void SetChecked(bool checked) = 0;
};

// A text box that can also be switched off; most edit boxes of the windows are both.
class EditBox : public TextBox, public Enableable {};

}  // namespace controls
