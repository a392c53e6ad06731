#pragma once

#include "gdi/Types.h"

namespace platform
{

enum PenStyle
{
    PS_SOLID = 0,
    PS_DASH = 1,
    PS_DOT = 2,
    PS_DASHDOT = 3,
    PS_DASHDOTDOT = 4,
    PS_NULL = 5,
};

// A pen: style, width in pixels and colour. The default is the stock black
// one-pixel pen.
struct Pen
{
    int style = PS_SOLID;
    int width = 1;
    ColorRef color = RGB(0, 0, 0);

    Pen() = default;
    Pen(int penStyle, int penWidth, ColorRef penColor) : style(penStyle), width(penWidth), color(penColor) {}
    static Pen null() { return Pen(PS_NULL, 0, 0); }
    bool isNull() const { return style == PS_NULL; }
    friend bool operator==(const Pen&, const Pen&) = default;
};

} // namespace platform
