/*
 * Turns the playing voices into 16-bit stereo output. A mix call clears a 32-bit sum buffer, adds
 * each playing voice to it block by block, then hands the whole sum to the limiter and fade, which
 * write the result. The play cursors, limiter gain and fade counters carry over from one call to
 * the next, all under one mutex. End callbacks are gathered under that mutex and run after it is
 * released.
 */
#include "sound/Mixer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform
{

namespace
{

constexpr std::uint64_t kOne = std::uint64_t{1} << 32;
// Also the unit in which overlap is judged: one flag in m_overlaps covers 512 frames.
constexpr std::size_t kBlockFrames = 512;

// One block of a voice as a left and right 16-bit value.
inline void SampleAt(const MixerVoice& v, std::uint32_t frame, std::int32_t& left, std::int32_t& right)
{
    // No bounds check here: frame must be below v.frames, which both cursor steps keep true.
    const std::uint8_t* p = v.ring.data() + std::size_t{frame} * v.format.blockAlign;
    if (v.format.bitsPerSample == 8)
    {
        // 8-bit samples are unsigned with silence at 128: 0 becomes -32768, 128 becomes 0 and 255
        // becomes 32512.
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

// Low byte first. The cast to 16 bits restores the sign: bytes 00 80 give 0x8000, which is -32768.
inline std::int32_t S16(const std::uint8_t* p)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

inline std::int16_t Saturate(std::int32_t v)
{
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(v, -32768, 32767));
}

} // namespace

// 22050 Hz gives exactly kOne, 11025 Hz half of it and 44100 Hz twice it. The remainder of the
// division is dropped.
std::uint64_t Mixer::StepFor(std::uint32_t rate)
{
    return (std::uint64_t{rate} << 32) / kOutputRate;
}

// Divides by blockAlign, so the format must have been checked before. The voice is filled in
// before the lock is taken; the mixing thread sees it only once it is in the list.
std::shared_ptr<MixerVoice> Mixer::addVoice(const SoundFormat& format, std::uint32_t bytes)
{
    auto voice = std::make_shared<MixerVoice>();
    voice->format = format;
    voice->frames = bytes / format.blockAlign;
    // Silence is 0x80 in 8-bit samples and 0 in 16-bit ones.
    voice->ring.assign(std::size_t{voice->frames} * format.blockAlign, format.bitsPerSample == 8 ? 0x80 : 0);
    voice->step = StepFor(format.samplesPerSec);
    std::lock_guard<std::mutex> hold(m_mutex);
    m_voices.push_back(voice);
    return voice;
}

// Once this returns no later mix touches the voice, but an onEnd that a running mix has already
// copied can still be called.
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
    // Holds copies of the callbacks, so they stay valid if a voice is removed meanwhile. They run
    // unlocked because the mutex is not recursive: a callback that stops or refills its buffer
    // would otherwise deadlock.
    std::vector<std::function<void()>> ended;
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        // The whole request is summed first, so that the limiter sees the
        // peaks ahead of the frame it writes.
        m_sum.assign(frames * 2, 0);
        // Rounded up, so a short last block gets its flag too: 1000 frames need 2.
        m_overlaps.assign((frames + kBlockFrames - 1) / kBlockFrames, 0);
        for (std::size_t done = 0; done < frames;)
        {
            const std::size_t count = std::min(kBlockFrames, frames - done);
            std::int32_t* sum = m_sum.data() + done * 2;
            int playing = 0;
            for (const auto& voice : m_voices)
            {
                if (!voice->playing)
                    continue;
                ++playing;
                if (MixVoice(*voice, sum, count) && voice->onEnd)
                    ended.push_back(voice->onEnd);
            }
            // Counts the voices playing as the block begins, including one that ends inside it.
            m_overlaps[done / kBlockFrames] = playing > 1;
            done += count;
        }
        limitAndFade(m_sum.data(), out, frames);
    }
    for (auto& call : ended)
        call();
}

// Runs with the mutex held by mix, so it must not call the public methods that lock it.
void Mixer::limitAndFade(const std::int32_t* sum, std::int16_t* out, std::size_t frames)
{
    // The gain each frame needs: 1 while both channels fit the range (and,
    // where sounds overlap, stay under the ceiling), else what brings the
    // larger one down to the ceiling.
    m_gain.resize(frames);
    // A gain still below 1 from the last call must go on rising, even if nothing in this one is
    // too loud.
    bool limiting = m_limitGain < 1.0;
    for (std::size_t i = 0; i < frames; ++i)
    {
        const std::int32_t l = sum[2 * i], r = sum[2 * i + 1];
        const std::int32_t top = m_overlaps[i / kBlockFrames] ? kLimitCeiling : 32767;
        const std::int32_t bottom = m_overlaps[i / kBlockFrames] ? -kLimitCeiling : -32768;
        if (l > top || l < bottom || r > top || r < bottom)
        {
            // A sum of 40000 needs 29491 / 40000, about 0.74. One voice alone never gets here, as
            // its samples fit 16 bits.
            m_gain[i] = double(kLimitCeiling) / std::max(std::abs(l), std::abs(r));
            limiting = true;
        }
        else
            m_gain[i] = 1.0;
    }
    if (limiting)
    {
        // Backwards: the gain comes down ahead of each loud frame at the
        // attack's rate; forwards: it rises again at the release's rate,
        // never above what the frame needs.
        const double attack = 1.0 / kLimitAttackFrames;
        const double release = 1.0 / kLimitReleaseFrames;
        // If frame 200 needs 0.75, frame 199 may have at most 0.75 + 1/128, and so on back to
        // frame 168, where the limit reaches 1.
        for (std::size_t i = frames; i-- > 1;)
            m_gain[i - 1] = std::min(m_gain[i - 1], m_gain[i] + attack);
        double gain = m_limitGain;
        for (std::size_t i = 0; i < frames; ++i)
        {
            // A drop is taken at once, as the backward pass has already sloped it; only the rise
            // is held back. From 0.75 to 1 takes about 1100 frames.
            gain = std::min(m_gain[i], gain + release);
            m_gain[i] = gain;
        }
        m_limitGain = gain;
    }

    for (std::size_t i = 0; i < frames; ++i)
    {
        double gain = limiting ? m_gain[i] : 1.0;
        if (m_fading)
        {
            // Counted down before use, so the fade's last frame is already silent: a length of 4
            // gives 3/4, 2/4, 1/4, 0. At 0 it stays there until openUp.
            if (m_fadeLeft > 0)
                --m_fadeLeft;
            gain *= static_cast<double>(m_fadeLeft) / static_cast<double>(m_fadeFrames);
        }
        for (int c = 0; c < 2; ++c)
        {
            const std::int32_t v = sum[2 * i + c];
            out[2 * i + c] = gain == 1.0 ? Saturate(v) : Saturate(static_cast<std::int32_t>(std::lround(v * gain)));
        }
        // Silence means both samples are exactly 0, whether from a fade, stopped voices or silent
        // data. DeviceOutput::fadeOut waits on this count.
        if (out[2 * i] == 0 && out[2 * i + 1] == 0)
            ++m_framesSilent;
        else
            m_framesSilent = 0;
    }
}

void Mixer::fadeOut(std::size_t frames)
{
    std::lock_guard<std::mutex> hold(m_mutex);
    if (m_fading)
        return;
    m_fading = true;
    // At least 1, since the length is the divisor of the ramp.
    m_fadeFrames = std::max<std::size_t>(frames, 1);
    m_fadeLeft = m_fadeFrames;
}

bool Mixer::isFadingOut() const
{
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_fading;
}

bool Mixer::isFadedOut() const
{
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_fading && m_fadeLeft == 0;
}

std::uint64_t Mixer::framesSilent() const
{
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_framesSilent;
}

// Leaves m_framesSilent alone; the next frame that is not silent resets it.
void Mixer::openUp()
{
    std::lock_guard<std::mutex> hold(m_mutex);
    m_fading = false;
    m_fadeLeft = 0;
}

bool Mixer::MixVoice(MixerVoice& voice, std::int32_t* sum, std::size_t count)
{
    // An empty ring ends at once; in the loops below it would never advance, or would divide by
    // zero.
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
        // Never 0, because the cursor stays below v.frames. With 100 blocks left and 512 wanted,
        // the first run is 100 and a looping voice goes on from block 0.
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
            // Rewound at the end too, so the next play starts from the beginning. The rest of the
            // sum is left as it was.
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
            // 64 bits are needed for a difference times a 32-bit fraction. Halfway (2^31) between
            // 1000 and 2000 this adds 500.
            left += static_cast<std::int32_t>((std::int64_t{left2 - left} * v.fraction) >> 32);
            right += static_cast<std::int32_t>((std::int64_t{right2 - right} * v.fraction) >> 32);
        }
        sum[2 * n] += left;
        sum[2 * n + 1] += right;

        // The fraction's overflow carries into the frame: at frame 3.5 with a step of 1.5, f
        // reaches 2^32, so the cursor moves to 3 + 1 + 1 = 5 with fraction 0.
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
            // A remainder, not one subtraction, since a large step can pass a tiny ring more than
            // once.
            frame %= v.frames;
        }
        v.frame = static_cast<std::uint32_t>(frame);
    }
    return false;
}

} // namespace platform
