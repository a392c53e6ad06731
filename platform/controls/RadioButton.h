#pragma once

#include "controls/Button.h"

namespace platform
{

// A radio button: the buttons of one group box (or of the dialog) exclude
// each other. setCheck(1) checks it and clears the others silently; a click
// checks it and notifies the dialog.
class RadioButton : public Button
{
public:
    using Button::Button;
    void setCheck(int state);
    int getCheck() const;
};

} // namespace platform
