/*
 * Masks, checks and takes apart the text of a network battle: Join puts the side's line before the
 * battle, Xor masks the bytes and restores them when run again with the same key, IsText tests
 * what came out, and Split undoes Join.
 */
#include "NetworkBattleText.h"

void NetworkBattleText::Xor(char* bytes, std::size_t length, const std::string& key)
{
    if (key.empty())
        return;
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ key[i % key.size()]);
}

bool NetworkBattleText::IsText(const char* bytes, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
        if (!space && (c < 32 || c == 127))
            return false;
    }
    return true;
}

std::string NetworkBattleText::Join(int side, const std::string& battle)
{
    return std::to_string(side) + "\n" + battle;
}

bool NetworkBattleText::Split(const std::string& text, int& side, std::string& battle)
{
    const std::size_t end = text.find('\n');
    if (end == std::string::npos)
        return false;
    std::string first = text.substr(0, end);
    if (!first.empty() && first.back() == '\r')
        first.pop_back();
    // Blanks around the number are taken, as a number read from a stream.
    const std::size_t from = first.find_first_not_of(" \t");
    const std::size_t to = first.find_last_not_of(" \t");
    // The first and last non-blank must be the same character, so one digit alone passes: " 0 "
    // gives side 0, while "10" and "0 1" fail. The outputs are set after this test and stay
    // untouched on failure.
    if (from == std::string::npos || from != to || (first[from] != '0' && first[from] != '1'))
        return false;
    side = first[from] - '0';
    battle = text.substr(end + 1);
    return true;
}
