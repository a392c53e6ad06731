#include "LimitedStreamBuffer.h"

LimitedStreamBuffer::LimitedStreamBuffer(std::streambuf* wrapped, std::int64_t maxLine, std::int64_t maxTotal)
    : m_wrapped(wrapped), m_maxLine(maxLine), m_maxTotal(maxTotal)
{
    // No get area: every character taken passes the limits.
    setg(nullptr, nullptr, nullptr);
}

bool LimitedStreamBuffer::Admits(int_type c)
{
    if (m_passed != Passed::None)
        return false;
    if (m_total >= m_maxTotal)
    {
        m_passed = Passed::Total;
        return false;
    }
    if (traits_type::to_char_type(c) != '\n' && m_line >= m_maxLine)
    {
        m_passed = Passed::Line;
        return false;
    }
    return true;
}

LimitedStreamBuffer::int_type LimitedStreamBuffer::underflow()
{
    if (!m_wrapped)
        return traits_type::eof();
    const int_type c = m_wrapped->sgetc();
    if (traits_type::eq_int_type(c, traits_type::eof()) || !Admits(c))
        return traits_type::eof();
    return c;
}

LimitedStreamBuffer::int_type LimitedStreamBuffer::uflow()
{
    if (!m_wrapped)
        return traits_type::eof();
    const int_type c = m_wrapped->sgetc();
    if (traits_type::eq_int_type(c, traits_type::eof()) || !Admits(c))
        return traits_type::eof();
    m_wrapped->sbumpc();
    ++m_total;
    if (traits_type::to_char_type(c) == '\n')
    {
        m_lineBeforeLineFeed = m_line;
        m_line = 0;
    }
    else
        ++m_line;
    return c;
}

LimitedStreamBuffer::int_type LimitedStreamBuffer::pbackfail(int_type c)
{
    if (!m_wrapped || m_total == 0)
        return traits_type::eof();
    const int_type back = traits_type::eq_int_type(c, traits_type::eof())
                              ? m_wrapped->sungetc()
                              : m_wrapped->sputbackc(traits_type::to_char_type(c));
    if (traits_type::eq_int_type(back, traits_type::eof()))
        return back;
    --m_total;
    if (traits_type::to_char_type(back) == '\n')
        m_line = m_lineBeforeLineFeed;
    else if (m_line > 0)
        --m_line;
    return back;
}

LimitedStreamBuffer::pos_type LimitedStreamBuffer::seekoff(off_type offset, std::ios_base::seekdir direction,
                                                           std::ios_base::openmode which)
{
    if (!m_wrapped || offset != 0 || direction != std::ios_base::beg)
        return pos_type(off_type(-1));
    const pos_type at = m_wrapped->pubseekoff(offset, direction, which);
    if (at != pos_type(off_type(-1)))
    {
        m_line = 0;
        m_lineBeforeLineFeed = 0;
        m_total = 0;
        m_passed = Passed::None;
    }
    return at;
}

LimitedStreamBuffer::pos_type LimitedStreamBuffer::seekpos(pos_type position, std::ios_base::openmode which)
{
    if (position != pos_type(off_type(0)))
        return pos_type(off_type(-1));
    return seekoff(0, std::ios_base::beg, which);
}
