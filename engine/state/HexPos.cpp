/*
 * Reads and writes a hex position as two integers, storing neither coordinate unless both were
 * read.
 */
#include "HexPos.h"

#include <istream>
#include <ostream>

std::istream& HexPos::Read(std::istream& in)
{
    int column = 0;
    int row = 0;
    if (in >> column >> row)
    {
        x = column;
        y = row;
    }
    return in;
}

std::ostream& HexPos::Write(std::ostream& out) const
{
    return out << x << ' ' << y;
}
