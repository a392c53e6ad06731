#pragma once

#include <cstdint>
#include <streambuf>

// Wraps a file's stream buffer and counts what is taken from it: lines
// (from 1), the column (from 0) and characters, so that a reader's data
// error can name its line. It keeps no characters of its own: every
// character taken, by get, getline or >>, passes through the count.
//
// Putting a character back undoes its count; seeking is possible only to
// the very beginning, which starts the counts again.
class CountingStreamBuffer : public std::streambuf
{
public:
    explicit CountingStreamBuffer(std::streambuf* wrapped);

    int LineNumber() const { return m_lineNumber; }
    int PreviousLineNumber() const { return m_previousLineNumber; }
    int Column() const { return m_column; }
    int ColumnBeforeLineFeed() const { return m_columnBeforeLineFeed; }
    std::int64_t CharacterCount() const { return m_characterCount; }

protected:
    int_type underflow() override;
    int_type uflow() override;
    int_type pbackfail(int_type c) override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction,
                     std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

private:
    void Reset();

    std::streambuf* m_wrapped;
    int m_lineNumber = 1;
    int m_previousLineNumber = 1;
    int m_column = 0;
    int m_columnBeforeLineFeed = -1;
    std::int64_t m_characterCount = 0;
};
