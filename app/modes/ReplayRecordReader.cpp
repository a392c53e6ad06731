#include "ReplayRecordReader.h"

#include <istream>

ReplayRecordReader::Result ReplayRecordReader::Next(std::istream& in, std::string& record)
{
    record.clear();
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
