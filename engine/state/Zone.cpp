/*
 * Converts a zone to and from four numbers; reading fills a temporary, so a failed read changes
 * nothing.
 */
#include "Zone.h"

#include <istream>
#include <ostream>

bool Zone::Read(std::istream& in)
{
    Zone read;
    if (!(in >> read.side >> read.x >> read.y >> read.radius))
        return false;
    *this = read;
    return true;
}

bool Zone::Write(std::ostream& out) const
{
    out << side << ' ' << x << ' ' << y << ' ' << radius;
    return static_cast<bool>(out);
}
