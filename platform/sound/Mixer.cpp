#include "sound/Mixer.h"

#include <algorithm>

namespace platform
{

namespace
{

constexpr std::uint64_t kOne = std::uint64_t{1} << 32;
constexpr std::size_t kBlockFrames = 512;

// One block of a voice as a left and right 16-bit value.
inline void SampleAt(const MixerVoice& v, std::uint32_t frame, std::int32_t& left, std::int32_t& right)
{
    const std::uint8_t* p = v.ring.data() + std::size_t{frame} * v.format.blockAlign;
    if (v.format.bitsPerSample == 8)
    {
        left = (std::int32_t{p[0]} - 128) * 256;
        right = v.format.channels == 2 ? (std::int32_t{p[1]} - 128) * 256 : left;
    }
    else
    {
        left = static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
        right = v.format.channels == 2 ? static_cast<std::int16_t>(static_cast<std::uint16_t>(p[2] | (p[3] << 8)))
                                       : left;
    }
}

inline std::int32_t S16(const std::uint8_t* p)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

inline std::int16_t Saturate(std::int32_t v)
{
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(v, -32768, 32767));
}

} // namespace

std::uint64_t Mixer::StepFor(std::uint32_t rate)
{
    return (std::uint64_t{rate} << 32) / kOutputRate;
}

std::shared_ptr<MixerVoice> Mixer::addVoice(const SoundFormat& format, std::uint32_t bytes)
{
    auto voice = std::make_shared<MixerVoice>();
    voice->format = format;
    voice->frames = bytes / format.blockAlign;
    voice->ring.assign(std::size_t{voice->frames} * format.blockAlign, format.bitsPerSample == 8 ? 0x80 : 0);
    voice->step = StepFor(format.samplesPerSec);
    std::lock_guard<std::mutex> hold(m_mutex);
    m_voices.push_back(voice);
    return voice;
}

void Mixer::removeVoice(const std::shared_ptr<MixerVoice>& voice)
{
    std::lock_guard<std::mutex> hold(m_mutex);
    m_voices.erase(std::remove(m_voices.begin(), m_voices.end(), voice), m_voices.end());
}

std::size_t Mixer::voiceCount() const
{
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_voices.size();
}

void Mixer::mix(std::int16_t* out, std::size_t frames)
{
    std::vector<std::function<void()>> ended;
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        std::int32_t sum[kBlockFrames * 2];
        for (std::size_t done = 0; done < frames;)
        {
            const std::size_t count = std::min(kBlockFrames, frames - done);
            std::fill(sum, sum + count * 2, 0);
            for (const auto& voice : m_voices)
            {
                if (voice->playing && MixVoice(*voice, sum, count) && voice->onEnd)
                    ended.push_back(voice->onEnd);
            }
            std::int16_t* o = out + done * 2;
            for (std::size_t i = 0; i < count * 2; ++i)
                o[i] = Saturate(sum[i]);
            done += count;
        }
    }
    for (auto& call : ended)
        call();
}

bool Mixer::MixVoice(MixerVoice& voice, std::int32_t* sum, std::size_t count)
{
    if (voice.frames == 0)
    {
        voice.playing = false;
        return true;
    }
    if (voice.step == kOne && voice.fraction == 0)
        return MixVoiceDirect(voice, sum, count);
    return MixVoiceResampled(voice, sum, count);
}

// The voice's rate is the output's: whole blocks, copied in runs up to the
// end of the ring.
bool Mixer::MixVoiceDirect(MixerVoice& v, std::int32_t* sum, std::size_t count)
{
    std::size_t n = 0;
    while (n < count)
    {
        const std::size_t run = std::min<std::size_t>(count - n, v.frames - v.frame);
        const std::uint8_t* p = v.ring.data() + std::size_t{v.frame} * v.format.blockAlign;
        std::int32_t* s = sum + n * 2;
        const unsigned kind = (v.format.bitsPerSample == 16 ? 2u : 0u) | (v.format.channels == 2 ? 1u : 0u);
        switch (kind)
        {
        case 0: // 8-bit mono
            for (std::size_t i = 0; i < run; ++i)
            {
                const std::int32_t x = (std::int32_t{p[i]} - 128) * 256;
                s[2 * i] += x;
                s[2 * i + 1] += x;
            }
            break;
        case 1: // 8-bit stereo
            for (std::size_t i = 0; i < run * 2; ++i)
                s[i] += (std::int32_t{p[i]} - 128) * 256;
            break;
        case 2: // 16-bit mono
            for (std::size_t i = 0; i < run; ++i)
            {
                const std::int32_t x = S16(p + 2 * i);
                s[2 * i] += x;
                s[2 * i + 1] += x;
            }
            break;
        default: // 16-bit stereo
            for (std::size_t i = 0; i < run * 2; ++i)
                s[i] += S16(p + 2 * i);
            break;
        }
        n += run;
        v.frame += static_cast<std::uint32_t>(run);
        if (v.frame >= v.frames)
        {
            v.frame = 0;
            if (!v.looping)
            {
                v.playing = false;
                return true;
            }
        }
    }
    return false;
}

// Another rate: each output frame interpolates linearly between the two
// blocks around the cursor. At the end of a buffer that does not loop the
// last block is held instead of reading past it.
bool Mixer::MixVoiceResampled(MixerVoice& v, std::int32_t* sum, std::size_t count)
{
    const std::uint32_t stepWhole = static_cast<std::uint32_t>(v.step >> 32);
    const std::uint32_t stepFraction = static_cast<std::uint32_t>(v.step);
    for (std::size_t n = 0; n < count; ++n)
    {
        std::int32_t left, right;
        SampleAt(v, v.frame, left, right);
        if (v.fraction != 0)
        {
            std::uint32_t next = v.frame + 1;
            if (next >= v.frames)
                next = v.looping ? 0 : v.frame;
            std::int32_t left2, right2;
            SampleAt(v, next, left2, right2);
            left += static_cast<std::int32_t>((std::int64_t{left2 - left} * v.fraction) >> 32);
            right += static_cast<std::int32_t>((std::int64_t{right2 - right} * v.fraction) >> 32);
        }
        sum[2 * n] += left;
        sum[2 * n + 1] += right;

        const std::uint64_t f = std::uint64_t{v.fraction} + stepFraction;
        v.fraction = static_cast<std::uint32_t>(f);
        std::uint64_t frame = std::uint64_t{v.frame} + stepWhole + (f >> 32);
        if (frame >= v.frames)
        {
            if (!v.looping)
            {
                v.frame = 0;
                v.fraction = 0;
                v.playing = false;
                return true;
            }
            frame %= v.frames;
        }
        v.frame = static_cast<std::uint32_t>(frame);
    }
    return false;
}

} // namespace platform
