// Lines and words read from arbitrary bytes, and the scrambler with an
// arbitrary key: no read beyond a buffer, and a refused key changes nothing.
#include "PbemCipher.h"
#include "String.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    {
        std::istringstream in(input);
        String line;
        for (int i = 0; i < 64 && in; ++i)
            line.ReadLine(in);
    }
    {
        std::istringstream in(input);
        String word;
        for (int i = 0; i < 64 && in; ++i)
            word.ReadWord(in);
    }
    {
        const std::size_t split = input.find('\n');
        const std::string key = input.substr(0, split == std::string::npos ? 0 : split);
        const std::string text = split == std::string::npos ? input : input.substr(split + 1);
        PbemCipher cipher;
        cipher.SetKey("Amber Coast Winds");
        const bool accepted = cipher.SetKey(key.c_str());
        const bool scrambling = !(accepted && key.c_str()[0] == '\0');
        const String encoded(cipher.Encode(text.c_str()));
        cipher.SetKey(accepted ? key.c_str() : "Amber Coast Winds");
        std::string decoded(encoded.c_str());
        cipher.Decode(decoded.data());
        // Text up to the first NUL round-trips except DEL, which comes back as a blank.
        std::string expected(text.c_str());
        for (char& c : expected)
            if (c == '\x7F' && scrambling)
                c = ' ';
        if (decoded != expected)
            std::abort();
    }
    return 0;
}
