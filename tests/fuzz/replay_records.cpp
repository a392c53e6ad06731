// Action logs from arbitrary bytes: every record read is within the limit
// and holds no NUL, and the reader always comes to an end.
#include "ReplayRecordReader.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::istringstream in(input);
    std::string record;
    std::size_t records = 0;
    for (;;)
    {
        const ReplayRecordReader::Result result = ReplayRecordReader::Next(in, record);
        if (result == ReplayRecordReader::End)
            break;
        if (result == ReplayRecordReader::Unreadable)
        {
            if (!record.empty())
                std::abort();
            continue;
        }
        if (record.size() > ReplayRecordReader::kMaxRecord || record.find('\0') != std::string::npos)
            std::abort();
        // Each record takes at least its "|" and its line feed.
        if (++records > size / 2)
            std::abort();
    }
    return 0;
}
