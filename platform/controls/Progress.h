#pragma once

#include "controls/Control.h"

namespace platform
{

// A progress bar: a position within a range. setRange and setPos are silent and hold
// the position to the range; the player cannot move it.
class Progress : public Control
{
public:
    using Control::Control;
    void setRange(int minimum, int maximum);
    int getRangeMin() const;
    int getRangeMax() const;
    void setPos(int position);
    int getPos() const;
};

} // namespace platform
