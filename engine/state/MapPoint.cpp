/*
 * Compares, reads and writes points given in hex units.
 */
#include "MapPoint.h"

#include <cmath>
#include <istream>
#include <ostream>

bool MapPoint::operator==(const MapPoint& other) const
{
    return std::fabs(x - other.x) < Tolerance && std::fabs(y - other.y) < Tolerance;
}

std::istream& MapPoint::Read(std::istream& in)
{
    double px = 0.0;
    double py = 0.0;
    // Both numbers must parse before either member changes, so no half-read point results.
    if (in >> px >> py)
    {
        x = px;
        y = py;
    }
    return in;
}

std::ostream& MapPoint::Write(std::ostream& out) const
{
    return out << x << ' ' << y;
}
