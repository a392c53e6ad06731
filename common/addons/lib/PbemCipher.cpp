#include "PbemCipher.h"

#include <cstring>

bool PbemCipher::SetKey(const char* key)
{
    if (!key)
        key = "";
    for (const char* p = key; *p; ++p)
    {
        const int c = static_cast<unsigned char>(*p);
        if (c < 32 || c > 126)
            return false;
    }
    m_key = key;
    m_position = 0;
    return true;
}

int PbemCipher::NextKeyChar()
{
    const char c = m_key.c_str()[m_position++];
    if (c == '\0')
    {
        // The end of the key shifts by 0 and restarts it: period length + 1.
        m_position = 0;
        return 0;
    }
    return c == '_' ? 96 : static_cast<unsigned char>(c);
}

const char* PbemCipher::Encode(const char* text)
{
    if (m_key.Length() == 0 || !text)
        return text;
    const std::size_t length = std::strlen(text);
    if (static_cast<std::size_t>(m_capacity) < length + 1)
    {
        m_output = std::make_unique<char[]>(length + 1);
        m_capacity = static_cast<int>(length + 1);
    }
    for (std::size_t i = 0; i < length; ++i)
    {
        const signed char c = static_cast<signed char>(text[i]);
        if (c < 32)
        {
            m_output[i] = text[i];
            continue;
        }
        const int v = c + NextKeyChar();
        m_output[i] = static_cast<char>(v < 127 ? v : (v - 127) % 95 + 32);
    }
    m_output[length] = '\0';
    return m_output.get();
}

char* PbemCipher::Decode(char* text)
{
    if (m_key.Length() == 0 || !text)
        return text;
    for (char* p = text; *p; ++p)
    {
        const signed char c = static_cast<signed char>(*p);
        if (c < 32)
            continue;
        const int v = c - NextKeyChar();
        *p = static_cast<char>(v > 31 ? v : 126 - ((31 - v) % 95));
    }
    return text;
}
