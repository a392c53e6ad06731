/*
 * Checks each character against the counts kept by the base class before handing it on. Once a
 * limit is hit, m_passed latches and further reads report the end of the stream, until a
 * successful seek clears it.
 */
#include "LimitedStreamBuffer.h"

LimitedStreamBuffer::LimitedStreamBuffer(std::streambuf* wrapped, std::int64_t maxLine, std::int64_t maxTotal)
    : CountingStreamBuffer(wrapped), m_maxLine(maxLine), m_maxTotal(maxTotal)
{
}

bool LimitedStreamBuffer::Admits(int_type c)
{
    // A real end of the stream leaves m_passed at None, which is how a reader tells it from a
    // limit.
    if (traits_type::eq_int_type(c, traits_type::eof()) || m_passed != Passed::None)
        return false;
    if (CharacterCount() >= m_maxTotal)
    {
        m_passed = Passed::Total;
        return false;
    }
    // A line feed is admitted in a full line: with a limit of 80, column 80 lets only the line
    // feed through.
    if (traits_type::to_char_type(c) != '\n' && Column() >= m_maxLine)
    {
        m_passed = Passed::Line;
        return false;
    }
    return true;
}

LimitedStreamBuffer::int_type LimitedStreamBuffer::underflow()
{
    const int_type c = CountingStreamBuffer::underflow();
    return Admits(c) ? c : traits_type::eof();
}

LimitedStreamBuffer::int_type LimitedStreamBuffer::uflow()
{
    // Looks before taking, so a refused character is not consumed.
    return Admits(CountingStreamBuffer::underflow()) ? CountingStreamBuffer::uflow() : traits_type::eof();
}

LimitedStreamBuffer::pos_type LimitedStreamBuffer::seekoff(off_type offset, std::ios_base::seekdir direction,
                                                           std::ios_base::openmode which)
{
    const pos_type at = CountingStreamBuffer::seekoff(offset, direction, which);
    if (at != pos_type(off_type(-1)))
        m_passed = Passed::None;
    return at;
}

LimitedStreamBuffer::pos_type LimitedStreamBuffer::seekpos(pos_type position, std::ios_base::openmode which)
{
    const pos_type at = CountingStreamBuffer::seekpos(position, which);
    if (at != pos_type(off_type(-1)))
        m_passed = Passed::None;
    return at;
}
