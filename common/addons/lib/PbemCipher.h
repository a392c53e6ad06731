#pragma once

#include "String.h"

#include <memory>

// Scrambles lines of text with a repeating key so that a battle file sent by
// e-mail stays a text file but cannot be read or edited by eye. Printable
// characters shift within 32..126 by the next key value; control characters
// and bytes 128..255 pass unchanged. A scrambler, not encryption.
class PbemCipher
{
public:
    PbemCipher() = default;
    PbemCipher(const PbemCipher&) = delete;
    PbemCipher& operator=(const PbemCipher&) = delete;

    // Takes the key and restarts the key stream. A key holding a byte outside
    // 32..126 is refused (false) and the cipher keeps its key and position.
    bool SetKey(const char* key);
    const String& Key() const { return m_key; }

    // The scrambled text, in the cipher's own buffer until the next Encode;
    // with no key the text itself.
    const char* Encode(const char* text);
    // Unscrambles the text in place; with no key nothing changes.
    char* Decode(char* text);

private:
    int NextKeyChar();

    String m_key;
    int m_position = 0;
    int m_capacity = 0;
    std::unique_ptr<char[]> m_output;
};
