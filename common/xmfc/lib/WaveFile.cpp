/*
 * Reads a wave file in two stages: opening parses the headers and leaves the stream at the sample
 * data, then Read hands the samples out. Both forms of Open close what was open before and end in
 * OpenFile, which closes again when a stage returns an error. The size in m_dataChunk is the count
 * of bytes left, which Read lowers as it goes.
 */
#include "WaveFile.h"

#include "GameFiles.h"

#include <cstring>
#include <new>

namespace
{
std::uint16_t Le16(const unsigned char* p)
{
    // The low byte comes first whatever the byte order of the machine: 0x44, 0xAC gives 0xAC44,
    // which is 44100.
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
std::uint32_t Le32(const unsigned char* p)
{
    // Each byte is widened to unsigned before the shift, so a top byte of 0x80 or more does not
    // reach the sign bit of an int.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
} // namespace

unsigned WaveFile::Open(const char* path)
{
    Close();
    if (!path)
        return WAVE_CANNOT_OPEN;
    const auto resolved = GameFiles::Game().Resolve(path);
    if (!resolved || !m_file.Open(resolved->string()))
        return WAVE_CANNOT_OPEN;
    return OpenFile();
}

unsigned WaveFile::Open(std::unique_ptr<std::istream> stream)
{
    Close();
    m_file.Open(std::move(stream));
    if (!m_file.IsOpen())
        return WAVE_CANNOT_OPEN;
    return OpenFile();
}

unsigned WaveFile::OpenFile()
{
    unsigned error;
    try
    {
        error = ReadFormat();
        if (error == WAVE_OK)
            error = StartDataRead();
    }
    catch (const std::bad_alloc&)
    {
        // Allocating the format block or its extra bytes can throw; the caller gets an error code
        // instead.
        error = WAVE_OUT_OF_MEMORY;
    }
    if (error != WAVE_OK)
        Close();
    return error;
}

// The "RIFF" chunk of form "WAVE", then its "fmt " chunk wherever it stands.
unsigned WaveFile::ReadFormat()
{
    if (unsigned error = m_file.Descend(m_riffChunk))
        return error;
    if (m_riffChunk.id != RiffCode("RIFF") || m_riffChunk.formType != RiffCode("WAVE"))
        return WAVE_NOT_WAVE_FILE;
    RiffChunk fmt;
    if (unsigned error = m_file.Find(fmt, RiffCode("fmt "), &m_riffChunk))
        return error;
    // The fixed part read below takes 16 bytes; with a shorter chunk the read would run into
    // whatever follows it.
    if (fmt.size < 16)
        return WAVE_NOT_WAVE_FILE;

    unsigned char base[16];
    if (m_file.Read(base, 16) != 16)
        return WAVE_CANNOT_READ;
    auto format = std::make_unique<WaveFormat>();
    format->formatTag = Le16(base);
    format->channels = Le16(base + 2);
    format->samplesPerSec = Le32(base + 4);
    format->avgBytesPerSec = Le32(base + 8);
    format->blockAlign = Le16(base + 12);
    format->bitsPerSample = Le16(base + 14);
    if (format->formatTag != WAVE_FORMAT_PCM)
    {
        // The extra size and the extra bytes must lie inside the chunk, so
        // that nothing of the next chunk is taken for them.
        unsigned char extraSize[2];
        if (fmt.size < 18 || m_file.Read(extraSize, 2) != 2)
            return WAVE_CANNOT_READ;
        format->extraSize = Le16(extraSize);
        // 18 is the fixed 16 bytes plus the 2 of the extra size, so a chunk of 40 bytes has room
        // for at most 22 extra ones.
        if (18u + format->extraSize > fmt.size)
            return WAVE_NOT_WAVE_FILE;
        format->extra.resize(format->extraSize);
        if (m_file.Read(format->extra.data(), format->extraSize) != format->extraSize)
            return WAVE_NOT_WAVE_FILE;
    }
    m_format = std::move(format);
    return m_file.Ascend(fmt);
}

// The data chunk is searched from just after the form type, so it may stand
// before the format chunk.
unsigned WaveFile::StartDataRead()
{
    if (unsigned error = m_file.Seek(m_riffChunk.dataOffset + 4))
        return error;
    return m_file.Find(m_dataChunk, RiffCode("data"), &m_riffChunk);
}

unsigned WaveFile::Read(unsigned count, void* destination, unsigned* bytesRead)
{
    if (bytesRead)
        *bytesRead = 0;
    if (!m_file.IsOpen())
        return WAVE_CANNOT_READ;
    // The request is cut to what is left: with 100 bytes remaining, a request for 4096 copies 100,
    // and the next call returns WAVE_OK with 0 bytes.
    const unsigned wanted = count < m_dataChunk.size ? count : m_dataChunk.size;
    if (wanted == 0)
        return WAVE_OK;
    // Tested after the empty case, so a null destination is accepted when there is nothing to
    // copy.
    if (!destination)
        return WAVE_CANNOT_READ;
    const std::uint64_t start = m_file.Position();
    if (m_file.Read(destination, wanted) != wanted)
    {
        // Going back to the start matches the remaining size, which a short read leaves as it was.
        m_file.Seek(start);
        return WAVE_CORRUPT;
    }
    m_dataChunk.size -= wanted;
    if (bytesRead)
        *bytesRead = wanted;
    return WAVE_OK;
}

void WaveFile::Close()
{
    m_format.reset();
    m_file.Close();
    m_dataChunk = RiffChunk();
    m_riffChunk = RiffChunk();
}

platform::SoundFormat SoundFormatOf(const WaveFormat& wave)
{
    platform::SoundFormat f;
    f.formatTag = wave.formatTag;
    f.channels = wave.channels;
    f.samplesPerSec = wave.samplesPerSec;
    f.avgBytesPerSec = wave.avgBytesPerSec;
    f.blockAlign = wave.blockAlign;
    f.bitsPerSample = wave.bitsPerSample;
    // The 22 bytes are 2 + 4 + 16, so the comparison of 16 bytes from offset 6 stays inside the
    // vector.
    if (wave.formatTag == WAVE_FORMAT_EXTENSIBLE && wave.extra.size() >= 22)
    {
        // Valid bits (2), channel mask (4), then the sub-format GUID.
        static const std::uint8_t kPcmGuid[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                                  0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        if (std::memcmp(wave.extra.data() + 6, kPcmGuid, 16) == 0)
            f.formatTag = platform::kFormatPcm;
    }
    return f;
}
