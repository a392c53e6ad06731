#pragma once

#include "controls/RangeControl.h"

namespace platform
{

// A slider (track bar): a position within a range (see RangeControl).
class Slider : public RangeControl
{
public:
    using RangeControl::RangeControl;
};

} // namespace platform
