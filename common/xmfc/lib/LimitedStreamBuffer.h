#pragma once

#include <cstdint>
#include <streambuf>

// Passes a stream through while it stays within two limits: lines of at most
// a given number of characters (the line feed not counted) and a given number
// of characters in all. The character that would pass a limit is not given:
// the reader sees the end of the stream there, so that a damaged file (a
// gigabyte without a line feed, say) stops any reader in bounded time and
// memory, and which limit was passed is kept for the error.
//
// Like the counting buffer it keeps no characters of its own, and it can be
// put back by one character and seek only to the very beginning.
class LimitedStreamBuffer : public std::streambuf
{
public:
    enum class Passed
    {
        None,
        Line,
        Total,
    };

    LimitedStreamBuffer(std::streambuf* wrapped, std::int64_t maxLine, std::int64_t maxTotal);

    // The limit the stream would have passed, None while it has not.
    Passed LimitPassed() const { return m_passed; }

protected:
    int_type underflow() override;
    int_type uflow() override;
    int_type pbackfail(int_type c) override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

private:
    // Whether c may be given as the next character; notes the limit it would
    // pass when it may not.
    bool Admits(int_type c);

    std::streambuf* m_wrapped;
    std::int64_t m_maxLine;
    std::int64_t m_maxTotal;
    std::int64_t m_line = 0;
    std::int64_t m_lineBeforeLineFeed = 0;
    std::int64_t m_total = 0;
    Passed m_passed = Passed::None;
};
