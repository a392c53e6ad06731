// Network battle files from arbitrary bytes under a key taken from the
// input: combining twice gives the bytes back, and a side line that is taken
// is 0 or 1.
#include "NetworkBattleText.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\n');
    const std::string key = split == std::string::npos ? std::string() : input.substr(0, split);
    const std::string text = split == std::string::npos ? input : input.substr(split + 1);

    std::string bytes = text;
    NetworkBattleText::Xor(bytes.data(), bytes.size(), key);
    NetworkBattleText::Xor(bytes.data(), bytes.size(), key);
    if (bytes != text)
        std::abort();
    NetworkBattleText::Xor(bytes.data(), bytes.size(), key);
    if (!NetworkBattleText::IsText(bytes.data(), bytes.size()))
        return 0;
    if (bytes.find('\0') != std::string::npos)
        std::abort();
    int side = -1;
    std::string battle;
    if (NetworkBattleText::Split(bytes, side, battle))
    {
        if (side != 0 && side != 1)
            std::abort();
        if (NetworkBattleText::Join(side, battle).size() > bytes.size())
            std::abort();
    }
    return 0;
}
