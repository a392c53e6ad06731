#pragma once

#include "controls/Control.h"

#include <string>

namespace platform
{

// A static text (a label or a group box's title): its text, and show/hide
// from the base.
class Static : public Control
{
public:
    using Control::Control;
    void setText(const std::string& text);
    std::string text() const;
};

} // namespace platform
