#pragma once

#include "controls/Button.h"

namespace platform
{

// A check box: BST_UNCHECKED 0 or BST_CHECKED 1. setCheck is silent; a
// click toggles it and notifies the dialog as a button's click does.
class CheckBox : public Button
{
public:
    using Button::Button;
    void setCheck(int state);
    int getCheck() const;
};

} // namespace platform
