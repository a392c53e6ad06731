#pragma once

#include <iosfwd>

// A hex of the grid: column x (0 at the left), row y (0 at the top).
// (-1, -1) is no hex.
class HexPos
{
public:
    constexpr HexPos() : x(-1), y(-1) {}
    constexpr HexPos(int column, int row) : x(column), y(row) {}

    constexpr bool operator==(const HexPos& other) const { return x == other.x && y == other.y; }
    // Not the "no hex" value (whether it lies on a map is the map's question).
    constexpr bool IsSet() const { return !(x == -1 && y == -1); }

    // Two integers, x first. A failed read leaves the position unchanged.
    std::istream& Read(std::istream& in);
    // x, one blank, y.
    std::ostream& Write(std::ostream& out) const;

    int x;
    int y;
};
