#pragma once

// Inside the platform layer: the pixel sets of the drawing primitives,
// computed in integer arithmetic so that every build draws the same pixels.

#include "gdi/Types.h"

#include <vector>

namespace platform::raster
{

// A run of pixels of one row: x0 <= x < x1.
struct Span
{
    int y;
    int x0;
    int x1;
};

// The pixels whose centres lie inside the polygon (the right and bottom
// edges are outside), row by row from the top, each row's runs left to right.
std::vector<Span> polygonSpans(const Point* points, int count, int fillMode);

// The points of a line from a to b without the end point b.
std::vector<Point> linePoints(Point a, Point b);

// The pixels of an ellipse filling the box left..right-1, top..bottom-1: those
// whose centres lie inside it; symmetric about the box centre.
std::vector<Span> ellipseSpans(const Rect& box);

// The outline of a set of spans: its pixels with a 4-neighbour outside it.
std::vector<Span> outlineSpans(const std::vector<Span>& spans);

// a minus b (both sorted by row, runs of a row disjoint and sorted).
std::vector<Span> subtractSpans(const std::vector<Span>& a, const std::vector<Span>& b);

// The pixel offsets a pen of the given width covers around each point of its path.
std::vector<Point> penFootprint(int width);

} // namespace platform::raster
