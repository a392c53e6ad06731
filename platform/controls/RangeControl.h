#pragma once

#include "controls/Control.h"

namespace platform
{

// A position within a range, on a slider (track bar) or a spin box (up-down
// control with its number). setRange and setPos are silent and hold the
// position to the range; move() is the player's change, which notifies the
// dialog (ValueChanged).
class RangeControl : public Control
{
public:
    using Control::Control;

    void setRange(int minimum, int maximum);
    int getRangeMin() const;
    int getRangeMax() const;
    void setPos(int position);
    int getPos() const;
    // Moves to the position (held to the range) as the player would.
    bool move(int position);
};

} // namespace platform
