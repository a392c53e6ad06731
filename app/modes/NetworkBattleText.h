#pragma once

#include <cstddef>
#include <string>

// The text of a network battle file: the writer's side in decimal, a line
// feed and the battle text, every byte combined by exclusive or with the
// session key, its bytes taken in turn from the first. An empty key leaves
// the text as it is. This only keeps the file from being read by eye
// without the key; it is no encryption.
class NetworkBattleText
{
public:
    // The longest file taken.
    static constexpr std::size_t kMaxSize = std::size_t{1} << 20;

    static void Xor(char* bytes, std::size_t length, const std::string& key);
    // Whether every byte is text: printable, white space or a byte of 128 or
    // more (the battle's names may be UTF-8). A NUL or another control
    // character fails, as any text read with the wrong key soon does.
    static bool IsText(const char* bytes, std::size_t length);
    static std::string Join(int side, const std::string& battle);
    // The side (0 or 1) and the battle behind its line; false when the first
    // line is not a side.
    static bool Split(const std::string& text, int& side, std::string& battle);
};
