// E-mail battle files from arbitrary bytes: the reader never reads beyond
// its input, refuses what does not follow the layout, and a file it takes
// is written and read back to the same contents.
#include "PbemFile.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace
{
// What the writer cannot give back as read: a NUL ends a line for the
// cipher, a CR before a line feed is dropped, DEL is not kept by the cipher.
bool RoundTrips(const std::string& text)
{
    return text.find('\0') == std::string::npos && text.find('\r') == std::string::npos &&
           text.find('\x7f') == std::string::npos;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    for (const bool decipherHead : {false, true})
    {
        std::istringstream in(input);
        PbemFile file;
        if (!file.Read(in, PbemFile::kDefaultFileKey, decipherHead))
            continue;
        if (file.replayFlag < 0 || file.replayFlag > 1 || file.side < 0 || file.side > 1)
            std::abort();
        if (file.sideKeys[0].Length() > PbemFile::kMaxSideKey || file.sideKeys[1].Length() > PbemFile::kMaxSideKey)
            std::abort();
        if (!decipherHead || !RoundTrips(input))
            continue;
        std::ostringstream out;
        if (!file.Write(out, PbemFile::kDefaultFileKey))
            std::abort();
        std::istringstream again(out.str());
        PbemFile copy;
        if (!copy.Read(again, PbemFile::kDefaultFileKey, true))
            std::abort();
        if (copy.enciphered != file.enciphered || copy.side != file.side || copy.replayFlag != file.replayFlag ||
            copy.battle != file.battle || copy.log != file.log || copy.sideKeys[0] != file.sideKeys[0] ||
            copy.sideKeys[1] != file.sideKeys[1])
            std::abort();
    }
    return 0;
}
