#pragma once

#include "sound/AudioOutput.h"
#include "sound/Mixer.h"
#include "sound/SoundFormat.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform
{

// A streaming sound buffer on an output's mixer: a ring of bytes in its own
// sample format, a play cursor that the output moves, looping, and a region
// that the writer locks, fills and unlocks (in two parts when it wraps past
// the end of the ring). The buffer is made stopped, silent, cursor at 0.
//
// One thread at a time uses a buffer; the output's mixer may run beside it.
class SoundBuffer
{
public:
    // A buffer of the given size in bytes. Null with the reason when the
    // output has no device, the format is not playable, or the size is 0 or
    // not a whole number of blocks.
    static std::unique_ptr<SoundBuffer> create(const AudioOutput& output, const SoundFormat& format,
                                               std::uint32_t bytes, std::string* why = nullptr);
    ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    std::uint32_t size() const { return m_size; }
    const SoundFormat& format() const { return m_format; }

    // The play cursor, in bytes from the start of the ring.
    bool currentPosition(std::uint32_t* play) const;
    // Moves the play cursor (rounded down to a block); false beyond the end.
    bool setCurrentPosition(std::uint32_t play);

    // Locks bytes from offset for writing: part 1 runs to the end of the ring
    // at most, part 2 (null, 0 when the region does not wrap) from its start.
    // The parts hold the ring's present bytes. One lock at a time; bytes
    // from 1 to the size, offset below the size.
    bool lock(std::uint32_t offset, std::uint32_t bytes, void** part1, std::uint32_t* bytes1, void** part2,
              std::uint32_t* bytes2);
    // Writes back the locked parts; the counts are the bytes written in each
    // part, at most what was locked.
    bool unlock(void* part1, std::uint32_t bytes1, void* part2, std::uint32_t bytes2);

    // Starts playing from the cursor, or changes looping in place when it
    // plays already: a buffer that stops looping plays on to its end and stops.
    bool play(bool looping);
    // Stops at the cursor.
    bool stop();

    struct Status
    {
        bool playing = false;
        bool looping = false;
    };
    bool status(Status* status) const;

private:
    SoundBuffer(std::shared_ptr<Mixer> mixer, std::shared_ptr<MixerVoice> voice, const SoundFormat& format,
                std::uint32_t bytes);

    std::shared_ptr<Mixer> m_mixer;
    std::shared_ptr<MixerVoice> m_voice;
    SoundFormat m_format;
    std::uint32_t m_size;

    // The locked region: staged here and copied into the ring on unlock, so
    // that the mixer never reads bytes that are being written.
    std::vector<std::uint8_t> m_staging;
    bool m_locked = false;
    std::uint32_t m_lockOffset = 0;
    std::uint32_t m_lockBytes1 = 0;
    std::uint32_t m_lockBytes2 = 0;
};

} // namespace platform
