/*
 * Forwards reading, putting back and rewinding to a wrapped stream buffer and keeps the position
 * counts in step. Since the get area stays empty, each character reaches a virtual method:
 * underflow peeks without counting, uflow takes and counts, and pbackfail undoes one step. The
 * wrapped buffer is borrowed and must outlive this one.
 */
#include "CountingStreamBuffer.h"

CountingStreamBuffer::CountingStreamBuffer(std::streambuf* wrapped) : m_wrapped(wrapped)
{
    // No get area: the standard readers' fast paths would skip the counts.
    setg(nullptr, nullptr, nullptr);
}

void CountingStreamBuffer::Reset()
{
    // These repeat the members' initial values in the class and must change with them.
    m_lineNumber = 1;
    m_previousLineNumber = 1;
    m_column = 0;
    m_columnBeforeLineFeed = -1;
    m_characterCount = 0;
}

CountingStreamBuffer::int_type CountingStreamBuffer::underflow()
{
    return m_wrapped ? m_wrapped->sgetc() : traits_type::eof();
}

CountingStreamBuffer::int_type CountingStreamBuffer::uflow()
{
    if (!m_wrapped)
        return traits_type::eof();
    const int_type c = m_wrapped->sbumpc();
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return c;
    m_previousLineNumber = m_lineNumber;
    if (traits_type::to_char_type(c) == '\n')
    {
        ++m_lineNumber;
        // The line feed counts as a column: "ab" and a line feed give 3, and putting the line feed
        // back restores column 3 - 1 = 2.
        m_columnBeforeLineFeed = m_column + 1;
        m_column = 0;
    }
    else
    {
        ++m_column;
    }
    ++m_characterCount;
    return c;
}

CountingStreamBuffer::int_type CountingStreamBuffer::pbackfail(int_type c)
{
    // Nothing can go back before the first counted character.
    if (!m_wrapped || m_characterCount == 0)
        return traits_type::eof();
    // unget gives no character (end of file): the one before the read
    // position goes back. putback gives one, which must match it or be
    // accepted by the wrapped buffer.
    const int_type back = traits_type::eq_int_type(c, traits_type::eof())
                              ? m_wrapped->sungetc()
                              : m_wrapped->sputbackc(traits_type::to_char_type(c));
    if (traits_type::eq_int_type(back, traits_type::eof()))
        return back;
    if (traits_type::to_char_type(back) == '\n')
    {
        --m_lineNumber;
        m_previousLineNumber = m_lineNumber - 1;
        m_column = m_columnBeforeLineFeed - 1;
        m_columnBeforeLineFeed = 0;
    }
    else
    {
        --m_column;
    }
    --m_characterCount;
    return back;
}

CountingStreamBuffer::pos_type CountingStreamBuffer::seekoff(off_type offset,
                                                             std::ios_base::seekdir direction,
                                                             std::ios_base::openmode which)
{
    // Even asking for the position, as tellg does with offset 0 from the current place, gives -1.
    if (!m_wrapped || offset != 0 || direction != std::ios_base::beg)
        return pos_type(off_type(-1));
    Reset();
    return m_wrapped->pubseekoff(offset, direction, which);
}

CountingStreamBuffer::pos_type CountingStreamBuffer::seekpos(pos_type position, std::ios_base::openmode which)
{
    if (!m_wrapped || position != pos_type(off_type(0)))
        return pos_type(off_type(-1));
    Reset();
    return m_wrapped->pubseekpos(position, which);
}
