#pragma once

#include "sound/SoundFormat.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform
{

// One buffer the mixer plays: a ring of bytes in the buffer's own format and
// its play cursor. Every field is read and written under the mixer's lock.
struct MixerVoice
{
    SoundFormat format;
    std::vector<std::uint8_t> ring;
    std::uint32_t frames = 0;   // ring size in blocks
    std::uint32_t frame = 0;    // play cursor, in blocks
    std::uint32_t fraction = 0; // position between frame and frame + 1, in 1/2^32
    std::uint64_t step = 0;     // blocks per output frame, 32.32 fixed point
    bool playing = false;
    bool looping = false;
    // Raised when a buffer that does not loop reaches its end; called after
    // the mix that ended it, on the mixing thread, outside the lock.
    std::function<void()> onEnd;
};

// Calls of a buffer that a test output can make fail, to reach the error
// paths of the buffer's users.
enum SoundFault : unsigned
{
    FAULT_NONE = 0,
    FAULT_POSITION = 1,
    FAULT_LOCK = 2,
    FAULT_UNLOCK = 4,
    FAULT_STATUS = 8,
};

// Sums every playing buffer into the output format (PCM, 2 channels, 16 bits,
// 22050 Hz): 8-bit samples become 16-bit, mono goes to both channels, other
// rates are resampled by linear interpolation.
//
// Where sounds overlap, a limiter lowers the whole output, smoothly, so that
// its peaks stay at kLimitCeiling (the level the game's own sounds peak at)
// instead of clipping at full scale, and lets it rise again over
// kLimitReleaseFrames once they fit. A single sound is left as it is at any
// level. The gain comes down ahead of a peak within what one call mixes (at
// most 1/kLimitAttackFrames a frame), and never later than the peak itself.
//
// The whole output can be faded to silence (when it stops); it stays silent
// until it is opened up again.
class Mixer
{
public:
    Mixer() = default;
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // A silent, stopped voice of the given size (a whole number of blocks of
    // a playable format); the caller keeps it and removes it.
    std::shared_ptr<MixerVoice> addVoice(const SoundFormat& format, std::uint32_t bytes);
    void removeVoice(const std::shared_ptr<MixerVoice>& voice);
    std::size_t voiceCount() const;

    // Mixes the next frames (interleaved left, right) and advances every
    // playing voice by as much.
    void mix(std::int16_t* out, std::size_t frames);

    std::mutex& mutex() const { return m_mutex; }

    // Ramps the output down to silence over the next frames mixed and keeps
    // it silent; the voices play on unheard. Asked again while fading, the
    // ramp goes on as it is.
    void fadeOut(std::size_t frames);
    // Whether a fade has been asked, and whether it has reached silence.
    bool isFadingOut() const;
    bool isFadedOut() const;
    // Frames mixed since the output was last heard: since the last frame
    // that was not silence.
    std::uint64_t framesSilent() const;
    // Ends any fade: the next frames are heard at full level again.
    void openUp();

    static constexpr std::int32_t kLimitCeiling = 29491; // 0.9 of full scale
    static constexpr std::size_t kLimitAttackFrames = 128;
    static constexpr std::size_t kLimitReleaseFrames = kOutputRate / 5;

    void setFaults(unsigned faults) { m_faults.store(faults); }
    bool fails(SoundFault fault) const { return (m_faults.load() & fault) != 0; }

    // Blocks per output frame for a rate, in 32.32 fixed point.
    static std::uint64_t StepFor(std::uint32_t rate);

private:
    // Adds up to count frames of one voice; true when it reached its end.
    static bool MixVoice(MixerVoice& voice, std::int32_t* sum, std::size_t count);
    static bool MixVoiceDirect(MixerVoice& voice, std::int32_t* sum, std::size_t count);
    static bool MixVoiceResampled(MixerVoice& voice, std::int32_t* sum, std::size_t count);

    // Brings sums beyond the 16-bit range under the ceiling and applies the
    // fade, writing the frames out.
    void limitAndFade(const std::int32_t* sum, std::int16_t* out, std::size_t frames);

    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<MixerVoice>> m_voices;
    std::vector<std::int32_t> m_sum;
    std::vector<double> m_gain;
    std::vector<std::uint8_t> m_overlaps; // per block mixed: whether sounds overlapped in it
    double m_limitGain = 1.0;       // the limiter's gain at the last frame mixed
    bool m_fading = false;
    std::size_t m_fadeFrames = 1;   // the fade's length
    std::size_t m_fadeLeft = 0;     // frames of it still to mix
    std::uint64_t m_framesSilent = 0;
    std::atomic<unsigned> m_faults{FAULT_NONE};
};

} // namespace platform
