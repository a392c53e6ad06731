#pragma once

#include <iosfwd>

// An illumination circle laid by a side.
class Zone
{
public:
    bool operator==(const Zone& other) const = default;

    // side x y radius. False when the stream failed.
    bool Read(std::istream& in);
    // The same, no line feed.
    bool Write(std::ostream& out) const;

    int side = -1;
    int x = -1;
    int y = -1;
    int radius = 0;
};
