#pragma once

// Wave files written byte by byte for the sound tests, independent of the
// reader under test.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace wavebytes
{

using Bytes = std::vector<std::uint8_t>;

inline void Put16(Bytes& b, std::uint32_t v)
{
    b.push_back(std::uint8_t(v & 0xFF));
    b.push_back(std::uint8_t((v >> 8) & 0xFF));
}

inline void Put32(Bytes& b, std::uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

inline void PutCode(Bytes& b, const char* code)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(std::uint8_t(code[i]));
}

// A chunk: code, the given size (the body's own by default), the body, and
// a pad byte after an odd body.
inline Bytes Chunk(const char* code, const Bytes& body, long long declared = -1)
{
    Bytes b;
    PutCode(b, code);
    Put32(b, declared < 0 ? std::uint32_t(body.size()) : std::uint32_t(declared));
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() % 2)
        b.push_back(0);
    return b;
}

inline Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes b;
    for (const auto& p : parts)
        b.insert(b.end(), p.begin(), p.end());
    return b;
}

// "RIFF", its size (form type and chunks, unless given), the form type, the chunks.
inline Bytes Riff(const char* form, const Bytes& chunks, long long declared = -1)
{
    Bytes body;
    PutCode(body, form);
    body.insert(body.end(), chunks.begin(), chunks.end());
    return Chunk("RIFF", body, declared);
}

// The 16 bytes of a format description.
inline Bytes FormatBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits)
{
    Bytes b;
    const std::uint16_t align = std::uint16_t(channels * bits / 8);
    Put16(b, tag);
    Put16(b, channels);
    Put32(b, rate);
    Put32(b, rate * align);
    Put16(b, align);
    Put16(b, bits);
    return b;
}

inline Bytes Pcm16(const std::vector<std::int16_t>& samples)
{
    Bytes b;
    for (std::int16_t s : samples)
        Put16(b, std::uint16_t(s));
    return b;
}

// A plain PCM wave file: "fmt " then "data".
inline Bytes Wave(std::uint16_t channels, std::uint16_t bits, std::uint32_t rate, const Bytes& data)
{
    return Riff("WAVE", Concat({Chunk("fmt ", FormatBody(1, channels, rate, bits)), Chunk("data", data)}));
}

inline void WriteFile(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace wavebytes
