#pragma once

#include "CountingStreamBuffer.h"

#include <cstdint>
#include <streambuf>

// Passes a stream through while it stays within two limits: lines of at most
// a given number of characters (the line feed not counted) and a given number
// of characters in all. The character that would pass a limit is not given:
// the reader sees the end of the stream there, so that a damaged file (a
// gigabyte without a line feed, say) stops any reader in bounded time and
// memory, and which limit was passed is kept for the error.
//
// It counts as the counting buffer does (whose counts it keeps), so it too
// can be put back by one character and seek only to the very beginning.
class LimitedStreamBuffer : public CountingStreamBuffer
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
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

private:
    // Whether c, the next character, may be given; notes the limit it would
    // pass when it may not.
    bool Admits(int_type c);

    std::int64_t m_maxLine;
    std::int64_t m_maxTotal;
    Passed m_passed = Passed::None;
};
