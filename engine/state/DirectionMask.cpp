/*
 * Streams a set of hexsides as one plain decimal number, and replaces the stored mask only after
 * extraction and range check succeed.
 */
#include "DirectionMask.h"

#include <istream>
#include <ostream>

std::istream& DirectionMask::Read(std::istream& in)
{
    int value = 0;
    if (!(in >> value))
        return in;
    if (value < 0 || value > AllSides)
    {
        in.setstate(std::ios::failbit);
        return in;
    }
    m_mask = value;
    return in;
}

std::ostream& DirectionMask::Write(std::ostream& out) const
{
    return out << m_mask;
}
