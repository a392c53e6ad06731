#pragma once

#include <iosfwd>

#include "String.h"

// One hexside of a flat-topped hex, or no side. The six sides are single bits,
// clockwise from straight up: Up 1, UpR 2, DnR 4, Dn 8, DnL 16, UpL 32; 64 is
// "no direction". Every turning operation keeps 64 as 64.
class Direction
{
public:
    static constexpr int Up = 1;
    static constexpr int UpR = 2;
    static constexpr int DnR = 4;
    static constexpr int Dn = 8;
    static constexpr int DnL = 16;
    static constexpr int UpL = 32;
    static constexpr int None = 64;

    constexpr Direction() : m_value(None) {}
    constexpr Direction(int value) : m_value(value) {}
    // The side of (x1, y1) across which (x2, y2) lies; None when the two hexes
    // are not neighbours (also for the same hex).
    Direction(int x1, int y1, int x2, int y2);

    constexpr int Value() const { return m_value; }
    constexpr bool operator==(const Direction& other) const { return m_value == other.m_value; }

    // One of the six sides (not None, not a set of sides).
    constexpr bool IsSide() const { return IsSideValue(m_value); }
    // Not None.
    constexpr bool IsValid() const { return m_value != None; }

    Direction Clockwise() const;
    Direction CounterClockwise() const;
    // The value doubled: Up .. UpL, then None. Taking Next from Up while the
    // result is valid visits the six sides in clockwise order.
    Direction Next() const;
    Direction Opposite() const;
    // n steps clockwise, or -n steps counter-clockwise when n is negative.
    Direction Rotate(int n) const;

    // "Up", "UpR", "DnR", "Dn", "DnL", "UpL"; "No" for anything else.
    String ShortName() const;

    // The one-character form of the map file: the character whose code is the
    // value + 32. A character that stands for no valid value fails the stream
    // and leaves the direction unchanged.
    std::istream& Read(std::istream& in);
    std::ostream& Write(std::ostream& out) const;

    static constexpr bool IsSideValue(int value)
    {
        return value == Up || value == UpR || value == DnR || value == Dn || value == DnL || value == UpL;
    }
    // A value a file may hold for a direction: one of the six sides or None.
    static constexpr bool IsDirectionValue(int value) { return IsSideValue(value) || value == None; }

private:
    int m_value;
};

// 0 to 5 for Up to UpL; 6 for None or anything that is not a single side.
int DirectionIndex(Direction d);
// Up advanced n times by Next, stopping at None: 0 Up .. 5 UpL, 6 or more None.
// A negative n gives None.
Direction DirectionFromIndex(int n);
