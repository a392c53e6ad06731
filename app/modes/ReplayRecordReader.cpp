/*
 * Takes records one at a time from an action log and tests whether a stream begins as a recording.
 * Next works on the stream's buffer and leaves it behind the line feed that closes the record,
 * ready for the next call. BeginsAsRecording reads a short head from the same kind of stream and
 * judges that alone.
 */
#include "ReplayRecordReader.h"

#include <istream>

ReplayRecordReader::Result ReplayRecordReader::Next(std::istream& in, std::string& record)
{
    record.clear();
    // Reading from the buffer directly bypasses the stream's own state, so the end and failure
    // bits are set by hand below.
    std::streambuf* buffer = in.rdbuf();
    if (!in.good() || !buffer)
    {
        in.setstate(std::ios::failbit);
        return End;
    }
    using Traits = std::char_traits<char>;
    bool bad = false;
    for (;;)
    {
        const Traits::int_type c = buffer->sbumpc();
        if (Traits::eq_int_type(c, Traits::eof()))
        {
            in.setstate(std::ios::eofbit | std::ios::failbit);
            return End;
        }
        const char ch = Traits::to_char_type(c);
        if (ch == '|')
            break;
        // A bad record is still read up to its "|", so that the next call starts at the following
        // record. Its text stops growing here, which bounds the memory used.
        if (ch == '\0' || record.size() >= kMaxRecord)
            bad = true;
        if (!bad)
            record += ch;
    }
    for (;;)
    {
        const Traits::int_type c = buffer->sbumpc();
        if (Traits::eq_int_type(c, Traits::eof()))
        {
            in.setstate(std::ios::eofbit | std::ios::failbit);
            return End;
        }
        if (Traits::to_char_type(c) == '\n')
            break;
    }
    if (bad)
    {
        record.clear();
        return Unreadable;
    }
    return Good;
}

bool ReplayRecordReader::BeginsAsRecording(std::istream& in, std::string* why)
{
    auto refuse = [why](const char* reason) {
        if (why)
            *why = reason;
        return false;
    };
    std::string head(kMaxHead, '\0');
    // This moves the stream, and a file shorter than kMaxHead also sets its end and failure bits.
    // Next needs a good stream, so a caller must clear and rewind it first.
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    if (head.empty())
        return refuse("the file is empty");
    if (head.find('\0') != std::string::npos)
        return refuse("the file holds NUL bytes, which no recording does");
    if (head.compare(0, 2, "s ") != 0)
        return refuse("the file does not begin with the battle's full state, as a recording does");
    std::size_t at = 2;
    if (at >= head.size() || (head[at] != '0' && head[at] != '1'))
        return refuse("the recording's first record names no side");
    ++at;
    if (at < head.size() && head[at] == '\r')
        ++at;
    if (at >= head.size() || head[at] != '\n')
        return refuse("the recording's first record names no side");
    ++at;
    int version = 0;
    std::size_t digits = 0;
    // Three digits at most keep the number small: "016" is read as 16 and passes, while "0016"
    // leaves a "6" where the line end must stand.
    while (at < head.size() && head[at] >= '0' && head[at] <= '9' && digits < 3)
    {
        version = version * 10 + (head[at] - '0');
        ++at;
        ++digits;
    }
    if (at < head.size() && head[at] == '\r')
        ++at;
    if (digits == 0 || version < 1 || version > 16 || at >= head.size() || head[at] != '\n')
        return refuse("the battle in the recording's first record has no version line from 1 to 16");
    if (why)
        why->clear();
    return true;
}
