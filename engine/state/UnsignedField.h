#pragma once

#include <cstdint>
#include <iosfwd>

// An unsigned field of a file or payload (flag words, status words), read as
// the writer writes it: decimal, 0 to 4294967295. A minus sign or a larger
// number fails the stream, as any malformed number does, rather than
// wrapping round to a value that would be written back as another number.
class UnsignedField
{
public:
    explicit UnsignedField(std::uint32_t& value) : m_value(value) {}

    friend std::istream& operator>>(std::istream& in, UnsignedField field);

private:
    std::uint32_t& m_value;
};
