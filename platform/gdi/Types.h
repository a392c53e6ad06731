/*
 * Supplies the small value types that the drawing and window code pass around: packed colours,
 * points, sizes and half-open rectangles. Because right and bottom are exclusive, width is a plain
 * subtraction and neighbouring rectangles share an edge without sharing a pixel.
 */
#pragma once

#include <cstdint>

namespace platform
{

// A colour as the drawing calls take it: 0x00BBGGRR.
using ColorRef = std::uint32_t;

// Each channel keeps its low 8 bits, so 256 becomes 0 instead of spilling into the next channel.
// RGB(1, 2, 3) gives 0x030201.
constexpr ColorRef RGB(int red, int green, int blue)
{
    return static_cast<ColorRef>(red & 0xFF) | (static_cast<ColorRef>(green & 0xFF) << 8) |
           (static_cast<ColorRef>(blue & 0xFF) << 16);
}
constexpr int GetRValue(ColorRef color) { return static_cast<int>(color & 0xFF); }
constexpr int GetGValue(ColorRef color) { return static_cast<int>((color >> 8) & 0xFF); }
constexpr int GetBValue(ColorRef color) { return static_cast<int>((color >> 16) & 0xFF); }

struct Point
{
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size
{
    int cx = 0;
    int cy = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// A rectangle as left, top, right, bottom: the right column and the bottom
// row lie outside it.
struct Rect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr int width() const { return right - left; }
    constexpr int height() const { return bottom - top; }
    constexpr bool isEmpty() const { return right <= left || bottom <= top; }
    constexpr bool contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    constexpr Rect offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    // Takes the larger of the left and top edges and the smaller of the right and bottom ones. {0,
    // 0, 5, 5} with {5, 0, 9, 5} gives left 5 and right 5, which is empty. Such results are
    // returned as the zero Rect, so they compare equal whatever the operands were.
    constexpr Rect intersected(const Rect& o) const
    {
        Rect r{left > o.left ? left : o.left, top > o.top ? top : o.top, right < o.right ? right : o.right,
               bottom < o.bottom ? bottom : o.bottom};
        if (r.isEmpty())
            return {};
        return r;
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

constexpr Rect rectOfSize(int x, int y, int width, int height) { return {x, y, x + width, y + height}; }

} // namespace platform
