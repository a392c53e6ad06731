#pragma once

#include "RiffFile.h"
#include "sound/SoundFormat.h"

#include <cstdint>
#include <istream>
#include <memory>
#include <vector>

// Failures of the wave reader; 0 is success, other values are those of the
// RIFF routines.
enum WaveError : unsigned
{
    WAVE_OK = 0,
    WAVE_OUT_OF_MEMORY = 0xE000,
    WAVE_CANNOT_OPEN = 0xE100,
    WAVE_NOT_WAVE_FILE = 0xE101,
    WAVE_CANNOT_READ = 0xE102,
    WAVE_CORRUPT = 0xE103,
    WAVE_CANNOT_WRITE = 0xE104,
};

// The format block of a wave file: its format description and the extra
// bytes that follow it (none for PCM).
struct WaveFormat
{
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSec = 0;
    std::uint32_t avgBytesPerSec = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint16_t extraSize = 0;
    std::vector<std::uint8_t> extra;
};

inline constexpr std::uint16_t WAVE_FORMAT_PCM = 1;
inline constexpr std::uint16_t WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

// The sample format to ask the mixer for: the file's own, with the
// extensible form of PCM taken as PCM; any other format keeps its tag (and
// is refused by the mixer).
platform::SoundFormat SoundFormatOf(const WaveFormat& wave);

// A sequential reader of RIFF WAVE files: finds the format and the sample
// data, then hands the samples out in pieces, never past the data chunk.
class WaveFile
{
public:
    WaveFile() = default;
    ~WaveFile() { Close(); }
    WaveFile(const WaveFile&) = delete;
    WaveFile& operator=(const WaveFile&) = delete;

    // Opens a game-folder file and positions it at the start of the sample
    // data; on failure the file is closed and the error code returned.
    unsigned Open(const char* path);
    // The same over a stream already open (sounds held in memory).
    unsigned Open(std::unique_ptr<std::istream> stream);

    // Copies up to count bytes of sample data; bytesRead is 0 at the end.
    // A file that ends before its data chunk does gives WAVE_CORRUPT and 0.
    unsigned Read(unsigned count, void* destination, unsigned* bytesRead);

    // Frees the format block and closes the file.
    void Close();

    bool IsOpen() const { return m_file.IsOpen(); }
    // The format block; null when no file is open.
    const WaveFormat* Format() const { return m_format.get(); }
    // The data chunk: its size is what remains to be read.
    const RiffChunk& DataChunk() const { return m_dataChunk; }
    const RiffChunk& RiffChunkInfo() const { return m_riffChunk; }

private:
    unsigned OpenFile();
    unsigned ReadFormat();
    unsigned StartDataRead();

    RiffFile m_file;
    std::unique_ptr<WaveFormat> m_format;
    RiffChunk m_dataChunk;
    RiffChunk m_riffChunk;
};
