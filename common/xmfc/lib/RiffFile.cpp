/*
 * Walks the chunks of a RIFF stream using its own position, to which the stream is moved before
 * each read. A caller opens it, enters the outer chunk, finds inner chunks with the outer one as
 * parent, reads their data and ascends. Errors are non-zero codes. Seeking past the end succeeds
 * and shows up only when a later read comes back short.
 */
#include "RiffFile.h"

#include <algorithm>
#include <fstream>
#include <limits>

namespace
{
std::uint32_t Le32(const unsigned char* p)
{
    // Lowest byte first, whatever the host's byte order: 10 01 00 00 in hexadecimal gives 0x110,
    // or 272.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
} // namespace

bool RiffFile::Open(const std::string& path)
{
    auto file = std::make_unique<std::ifstream>(path, std::ios::binary);
    if (!*file)
        return false;
    Open(std::move(file));
    return m_stream != nullptr;
}

void RiffFile::Open(std::unique_ptr<std::istream> stream)
{
    Close();
    if (!stream || !*stream)
        return;
    stream->seekg(0, std::ios::end);
    const std::streamoff end = stream->tellg();
    // A stream that cannot tell its length is dropped here and the file stays closed, which the
    // other Open reports as false.
    if (end < 0)
        return;
    m_size = static_cast<std::uint64_t>(end);
    m_position = 0;
    m_stream = std::move(stream);
}

void RiffFile::Close()
{
    m_stream.reset();
    m_size = 0;
    m_position = 0;
}

std::uint64_t RiffFile::Read(void* destination, std::uint64_t count)
{
    if (!m_stream || m_position >= m_size || count == 0)
        return 0;
    // The position is below the size here, so the subtraction cannot wrap: at 90 of 100, a request
    // for 20 becomes 10.
    const std::uint64_t available = std::min(count, m_size - m_position);
    // A failure left by an earlier read would make the seek fail as well.
    m_stream->clear();
    m_stream->seekg(static_cast<std::streamoff>(m_position));
    if (!*m_stream)
        return 0;
    m_stream->read(static_cast<char*>(destination), static_cast<std::streamsize>(available));
    const auto got = static_cast<std::uint64_t>(m_stream->gcount());
    m_position += got;
    return got;
}

unsigned RiffFile::Seek(std::uint64_t position)
{
    if (!m_stream)
        return RIFF_CANNOT_SEEK;
    m_position = position;
    return RIFF_OK;
}

// The header at the current position, when it lies wholly before the limit.
unsigned RiffFile::ReadHeader(RiffChunk& chunk, std::uint64_t limit)
{
    unsigned char header[8];
    if (m_position + 8 > limit || Read(header, 8) != 8)
        return RIFF_CHUNK_NOT_FOUND;
    // Filled locally, so on failure the caller's chunk is unchanged, though the position may have
    // moved past the bytes read.
    RiffChunk found;
    found.id = Le32(header);
    found.size = Le32(header + 4);
    found.dataOffset = m_position;
    // The form type is part of the chunk's data, so dataOffset stays in front of it: for a chunk
    // at 0, dataOffset is 8 and the position ends at 12.
    if (found.id == RiffCode("RIFF") || found.id == RiffCode("LIST"))
    {
        unsigned char type[4];
        if (m_position + 4 > limit || Read(type, 4) != 4)
            return RIFF_CHUNK_NOT_FOUND;
        found.formType = Le32(type);
    }
    chunk = found;
    return RIFF_OK;
}

unsigned RiffFile::Descend(RiffChunk& chunk, const RiffChunk* parent)
{
    if (!m_stream)
        return RIFF_CHUNK_NOT_FOUND;
    const std::uint64_t limit = parent ? parent->dataOffset + parent->size : std::numeric_limits<std::uint64_t>::max();
    return ReadHeader(chunk, limit);
}

unsigned RiffFile::Find(RiffChunk& chunk, std::uint32_t id, const RiffChunk* parent)
{
    if (!m_stream)
        return RIFF_CHUNK_NOT_FOUND;
    const std::uint64_t limit = parent ? parent->dataOffset + parent->size : std::numeric_limits<std::uint64_t>::max();
    for (;;)
    {
        RiffChunk candidate;
        if (unsigned error = ReadHeader(candidate, limit))
            return error;
        // A "LIST" with another code is stepped over whole, so chunks nested in it are not found
        // unless it is passed as the parent.
        if (candidate.id == id)
        {
            chunk = candidate;
            return RIFF_OK;
        }
        // Every step moves forward by at least the 8 header bytes, so the
        // search ends at the limit or at the end of the file.
        m_position = candidate.End();
        if (m_position >= m_size)
            return RIFF_CHUNK_NOT_FOUND;
    }
}

unsigned RiffFile::Ascend(const RiffChunk& chunk)
{
    // Counted from the chunk's data offset, so it does not matter how much of the chunk was read.
    return Seek(chunk.End());
}
