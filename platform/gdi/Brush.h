#pragma once

#include "gdi/Types.h"

namespace platform
{

enum BrushStyle
{
    BS_SOLID = 0,
    BS_NULL = 1,
    BS_HOLLOW = 1,
};

// A brush: a solid colour, or the hollow brush that fills nothing. The
// default is the stock white brush.
struct Brush
{
    int style = BS_SOLID;
    ColorRef color = RGB(255, 255, 255);

    Brush() = default;
    explicit Brush(ColorRef brushColor) : style(BS_SOLID), color(brushColor) {}
    static Brush hollow()
    {
        Brush b;
        b.style = BS_NULL;
        return b;
    }
    bool isNull() const { return style == BS_NULL; }
    friend bool operator==(const Brush&, const Brush&) = default;
};

} // namespace platform
