/*
 * Reads through a wider signed type, so -1 and 4294967296 are both refused and the target keeps
 * its old value.
 */
#include "UnsignedField.h"

#include <istream>
#include <limits>

std::istream& operator>>(std::istream& in, UnsignedField field)
{
    long long value = 0;
    if (!(in >> value))
        return in;
    if (value < 0 || value > static_cast<long long>(std::numeric_limits<std::uint32_t>::max()))
    {
        in.setstate(std::ios::failbit);
        return in;
    }
    field.m_value = static_cast<std::uint32_t>(value);
    return in;
}
