#pragma once

#include "controls/RangeControl.h"

namespace platform
{

// A spin box (up-down control with its number): a position within a range
// (see RangeControl).
class Spin : public RangeControl
{
public:
    using RangeControl::RangeControl;
};

} // namespace platform
