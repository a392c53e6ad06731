#pragma once

// An inclusive rectangle of hexes. All four bounds -1 is the empty area.
class Area
{
public:
    constexpr Area() : minX(-1), maxX(-1), minY(-1), maxY(-1) {}
    // Note the argument order: both minima first, unlike the members.
    constexpr Area(int minimumX, int minimumY, int maximumX, int maximumY)
        : minX(minimumX), maxX(maximumX), minY(minimumY), maxY(maximumY)
    {
    }

    constexpr bool operator==(const Area& other) const = default;

    constexpr bool IsEmpty() const { return minX == -1 && maxX == -1 && minY == -1 && maxY == -1; }
    // An empty area becomes the one hex; otherwise the bounds widen to hold it.
    void Extend(int x, int y);

    int minX;
    int maxX;
    int minY;
    int maxY;
};
