/*
 * Checks a sound's format before it is played, and builds the mixer's own format. The checks run
 * from the tag down to the byte rate and stop at the first failure, so a later check may rely on
 * the ones before it.
 */
#include "sound/SoundFormat.h"

#include <cstdio>

namespace platform
{

namespace
{
bool Refuse(std::string* why, const char* text, unsigned value)
{
    if (why)
    {
        char line[128];
        std::snprintf(line, sizeof line, "%s (%u)", text, value);
        *why = line;
    }
    return false;
}
} // namespace

bool IsPlayableFormat(const SoundFormat& format, std::string* why)
{
    if (format.formatTag != kFormatPcm)
        return Refuse(why, "not PCM sample data", format.formatTag);
    if (format.channels != 1 && format.channels != 2)
        return Refuse(why, "unsupported channel count", format.channels);
    if (format.bitsPerSample != 8 && format.bitsPerSample != 16)
        return Refuse(why, "unsupported bits per sample", format.bitsPerSample);
    // With 2 channels of 16 bits the block must be 2 * 16 / 8 = 4 bytes. Once this passes it is at
    // least 1, so WavePlayer::open can divide by it.
    if (format.blockAlign != format.channels * format.bitsPerSample / 8)
        return Refuse(why, "block alignment does not match the channels and bits", format.blockAlign);
    if (format.samplesPerSec < kMinRate || format.samplesPerSec > kMaxRate)
        return Refuse(why, "unsupported sample rate", format.samplesPerSec);
    // The rate limit above keeps this product far from overflow: at most 192000 * 4 = 768000.
    if (format.avgBytesPerSec != format.samplesPerSec * format.blockAlign)
        return Refuse(why, "byte rate does not match the sample rate", format.avgBytesPerSec);
    return true;
}

SoundFormat OutputFormat()
{
    SoundFormat f;
    f.formatTag = kFormatPcm;
    f.channels = kOutputChannels;
    f.samplesPerSec = kOutputRate;
    f.bitsPerSample = kOutputBits;
    f.blockAlign = kOutputChannels * kOutputBits / 8;
    f.avgBytesPerSec = kOutputRate * f.blockAlign;
    return f;
}

} // namespace platform
