#pragma once

#include "controls/Control.h"

#include <string>

namespace platform
{

// A push button (and the base of check boxes and radio buttons): its text;
// a click, by the player or by click(), goes to the dialog's OnCommand with
// the button's id. A disabled or hidden button cannot be clicked.
class Button : public Control
{
public:
    using Control::Control;
    void setText(const std::string& text);
    std::string text() const;
    // Clicks the button as the player would; false when it cannot be clicked.
    bool click();
};

} // namespace platform
