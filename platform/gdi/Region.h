#pragma once

#include "gdi/Types.h"

#include <memory>
#include <vector>

namespace platform
{

enum RegionCombine
{
    RGN_AND = 1,
    RGN_OR = 2,
    RGN_XOR = 3,
    RGN_DIFF = 4,
    RGN_COPY = 5,
};

enum RegionKind
{
    RGN_ERROR = 0,
    NULLREGION = 1,
    SIMPLEREGION = 2,
    COMPLEXREGION = 3,
};

enum PolyFillMode
{
    ALTERNATE = 1,
    WINDING = 2,
};

// A set of pixels: rectangles, polygons, and their combinations. A polygon
// holds the pixels whose centres lie inside it, so its right and bottom
// edges are outside, as a filled polygon draws.
class Region
{
public:
    Region();
    ~Region();
    Region(const Region& other);
    Region& operator=(const Region& other);
    Region(Region&& other) noexcept;
    Region& operator=(Region&& other) noexcept;

    static Region fromRect(const Rect& rect);
    static Region fromPolygon(const Point* points, int count, int fillMode = ALTERNATE);
    static Region fromPolygon(const std::vector<Point>& points, int fillMode = ALTERNATE)
    {
        return fromPolygon(points.data(), static_cast<int>(points.size()), fillMode);
    }

    // This = a op b (RGN_COPY takes a); returns the kind of the result.
    int combine(const Region& a, const Region& b, int mode);
    Region united(const Region& other) const;
    Region intersected(const Region& other) const;
    Region subtracted(const Region& other) const;
    void offset(int dx, int dy);

    bool isEmpty() const;
    bool contains(Point p) const;
    Rect boundingRect() const;
    int kind() const;
    std::vector<Rect> rects() const;
    friend bool operator==(const Region& a, const Region& b);

    struct Impl;
    const Impl& impl() const { return *d; }
    Impl& impl() { return *d; }

private:
    std::unique_ptr<Impl> d;
};

} // namespace platform
