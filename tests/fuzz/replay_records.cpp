// Action logs from arbitrary bytes: every record read is within the limit
// and holds no NUL, the reader always comes to an end, and the recording
// check looks at the head alone.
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

    // The recording check reads no more than its head, and what it accepts
    // begins with a full-state record.
    std::istringstream head(input);
    std::string why;
    const bool recording = ReplayRecordReader::BeginsAsRecording(head, &why);
    const std::streamoff taken = head.eof() ? static_cast<std::streamoff>(size) : static_cast<std::streamoff>(head.tellg());
    if (taken > static_cast<std::streamoff>(ReplayRecordReader::kMaxHead) || recording != why.empty() ||
        (recording && input.compare(0, 2, "s ") != 0))
        std::abort();
    return 0;
}
