#pragma once

#include "gdi/Types.h"

#include <vector>

namespace platform
{

// A logical palette. Kept because the drawing calls pass one around; at 32
// bits a pixel it changes no colour.
struct Palette
{
    std::vector<ColorRef> entries;
    bool isEmpty() const { return entries.empty(); }
};

} // namespace platform
