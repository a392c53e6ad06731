#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>

// A four-character chunk code as it is stored ("RIFF", "fmt ", ...).
constexpr std::uint32_t RiffCode(const char (&c)[5])
{
    return std::uint32_t(std::uint8_t(c[0])) | std::uint32_t(std::uint8_t(c[1])) << 8 |
           std::uint32_t(std::uint8_t(c[2])) << 16 | std::uint32_t(std::uint8_t(c[3])) << 24;
}

// Failures of the RIFF routines.
enum RiffError : unsigned
{
    RIFF_OK = 0,
    RIFF_CANNOT_READ = 0x105,
    RIFF_CANNOT_SEEK = 0x107,
    RIFF_CHUNK_NOT_FOUND = 0x109,
};

// One chunk: its code, the size of its data, the form type of a "RIFF" or
// "LIST" chunk, where its data starts in the file, and its flags.
struct RiffChunk
{
    std::uint32_t id = 0;
    std::uint32_t size = 0;
    std::uint32_t formType = 0;
    std::uint64_t dataOffset = 0;
    std::uint32_t flags = 0;

    // Where the chunk ends, its pad byte included when the size is odd.
    std::uint64_t End() const { return dataOffset + size + (size & 1u); }
};

// Sequential reading of a RIFF file: chunks are found by code inside their
// parent, in any order, each skipped with its pad byte. Positions may lie
// past the end of the file; reads there come back short.
class RiffFile
{
public:
    RiffFile() = default;

    bool Open(const std::string& path);
    void Open(std::unique_ptr<std::istream> stream);
    void Close();
    bool IsOpen() const { return m_stream != nullptr; }

    // The chunk at the current position (any code), or the first chunk with
    // the code from the current position on, inside the parent when one is
    // given. On success the position is at the chunk's data (after the form
    // type for "RIFF" and "LIST").
    unsigned Descend(RiffChunk& chunk, const RiffChunk* parent = nullptr);
    unsigned Find(RiffChunk& chunk, std::uint32_t id, const RiffChunk* parent = nullptr);
    // To the end of the chunk, past its pad byte.
    unsigned Ascend(const RiffChunk& chunk);

    // Up to count bytes from the current position; the count read.
    std::uint64_t Read(void* destination, std::uint64_t count);
    unsigned Seek(std::uint64_t position);
    std::uint64_t Position() const { return m_position; }

private:
    unsigned ReadHeader(RiffChunk& chunk, std::uint64_t limit);

    std::unique_ptr<std::istream> m_stream;
    std::uint64_t m_size = 0;
    std::uint64_t m_position = 0;
};
