#pragma once

#include <iosfwd>

// A point of the map in hex units: x counts columns, y rows, fractions
// allowed. Two points are equal when both coordinates differ by less than
// 0.00001.
class MapPoint
{
public:
    static constexpr double Tolerance = 0.00001;

    constexpr MapPoint() : x(-1.0), y(-1.0) {}
    constexpr MapPoint(double px, double py) : x(px), y(py) {}

    bool operator==(const MapPoint& other) const;

    // Two doubles, x first. The stream's state tells whether both were read.
    std::istream& Read(std::istream& in);
    std::ostream& Write(std::ostream& out) const;

    double x;
    double y;
};
