#pragma once

#include <cstdint>
#include <string>

namespace platform
{

// The sample format of one sound buffer, as a wave file describes it.
struct SoundFormat
{
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSec = 0;
    std::uint32_t avgBytesPerSec = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
};

inline constexpr std::uint16_t kFormatPcm = 1;

// The mixer's own format: every buffer is converted to it while mixing.
inline constexpr std::uint32_t kOutputRate = 22050;
inline constexpr std::uint16_t kOutputChannels = 2;
inline constexpr std::uint16_t kOutputBits = 16;

inline constexpr std::uint32_t kMinRate = 4000;
inline constexpr std::uint32_t kMaxRate = 192000;

// Whether the mixer can play buffers of this format: PCM, 1 or 2 channels,
// 8 or 16 bits, a consistent block alignment and byte rate, a rate in
// 4000..192000. On refusal the reason is put in why.
bool IsPlayableFormat(const SoundFormat& format, std::string* why = nullptr);

// The primary format: PCM, 2 channels, 16 bits, 22050 samples per second.
SoundFormat OutputFormat();

} // namespace platform
