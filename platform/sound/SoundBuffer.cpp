/*
 * Gives a writer access to one mixer voice: its ring, cursor and play state. Writes go through a
 * staging copy, filled from the ring by lock and copied back by unlock, so the mixer's mutex is
 * held only for the copies and not while the writer works. The cursor and the playing flag belong
 * to the voice, and the mixer changes them as it plays.
 */
#include "sound/SoundBuffer.h"

#include <algorithm>
#include <cstring>

namespace platform
{

namespace
{
void SetWhy(std::string* why, const std::string& text)
{
    if (why)
        *why = text;
}
} // namespace

std::unique_ptr<SoundBuffer> SoundBuffer::create(const AudioOutput& output, const SoundFormat& format,
                                                 std::uint32_t bytes, std::string* why)
{
    if (!output.hasDevice())
    {
        SetWhy(why, "no sound device");
        return nullptr;
    }
    // Checked before the size, whose test divides by blockAlign.
    if (!IsPlayableFormat(format, why))
        return nullptr;
    if (bytes == 0 || bytes % format.blockAlign != 0)
    {
        SetWhy(why, "buffer size is not a whole number of sample blocks");
        return nullptr;
    }
    auto voice = output.mixer().addVoice(format, bytes);
    return std::unique_ptr<SoundBuffer>(new SoundBuffer(output.sharedMixer(), std::move(voice), format, bytes));
}

SoundBuffer::SoundBuffer(std::shared_ptr<Mixer> mixer, std::shared_ptr<MixerVoice> voice, const SoundFormat& format,
                         std::uint32_t bytes)
    : m_mixer(std::move(mixer)), m_voice(std::move(voice)), m_format(format), m_size(bytes)
{
}

// The buffer shares ownership of the mixer, so this works even after the output itself is gone.
SoundBuffer::~SoundBuffer()
{
    m_mixer->removeVoice(m_voice);
}

bool SoundBuffer::currentPosition(std::uint32_t* play) const
{
    if (!play || m_mixer->fails(FAULT_POSITION))
        return false;
    // The voice counts in blocks, so the result is a multiple of blockAlign; the fraction between
    // blocks is left out.
    std::lock_guard<std::mutex> hold(m_mixer->mutex());
    *play = m_voice->frame * m_format.blockAlign;
    return true;
}

bool SoundBuffer::setCurrentPosition(std::uint32_t play)
{
    if (play >= m_size)
        return false;
    std::lock_guard<std::mutex> hold(m_mixer->mutex());
    m_voice->frame = play / m_format.blockAlign;
    m_voice->fraction = 0;
    return true;
}

bool SoundBuffer::lock(std::uint32_t offset, std::uint32_t bytes, void** part1, std::uint32_t* bytes1, void** part2,
                       std::uint32_t* bytes2)
{
    if (m_locked || !part1 || !bytes1 || offset >= m_size || bytes == 0 || bytes > m_size ||
        m_mixer->fails(FAULT_LOCK))
        return false;
    // In a ring of 1000 bytes, 300 from offset 900 give 100 in part 1 and 200 in part 2. The
    // offset test above keeps the subtraction from wrapping.
    const std::uint32_t first = std::min(bytes, m_size - offset);
    const std::uint32_t second = bytes - first;
    if (second > 0 && (!part2 || !bytes2))
        return false;
    // Both parts lie end to end in here, and the pointers handed out hold until a later lock
    // resizes it.
    m_staging.resize(bytes);
    {
        std::lock_guard<std::mutex> hold(m_mixer->mutex());
        std::memcpy(m_staging.data(), m_voice->ring.data() + offset, first);
        if (second > 0)
            std::memcpy(m_staging.data() + first, m_voice->ring.data(), second);
    }
    m_locked = true;
    m_lockOffset = offset;
    m_lockBytes1 = first;
    m_lockBytes2 = second;
    *part1 = m_staging.data();
    *bytes1 = first;
    if (part2)
        *part2 = second > 0 ? m_staging.data() + first : nullptr;
    if (bytes2)
        *bytes2 = second;
    return true;
}

// The pointers must be the ones lock gave. A call refused for its arguments leaves the region
// locked, so it can be tried again.
bool SoundBuffer::unlock(void* part1, std::uint32_t bytes1, void* part2, std::uint32_t bytes2)
{
    if (!m_locked || part1 != m_staging.data() || bytes1 > m_lockBytes1 || bytes2 > m_lockBytes2 ||
        (bytes2 > 0 && part2 != m_staging.data() + m_lockBytes1))
        return false;
    // Cleared before the fault test: a failure made there drops the written bytes but lets the
    // next lock succeed.
    m_locked = false;
    if (m_mixer->fails(FAULT_UNLOCK))
        return false;
    std::lock_guard<std::mutex> hold(m_mixer->mutex());
    // Only the counts given are copied; the rest of the region keeps its bytes in the ring.
    std::memcpy(m_voice->ring.data() + m_lockOffset, m_staging.data(), bytes1);
    if (bytes2 > 0)
        std::memcpy(m_voice->ring.data(), m_staging.data() + m_lockBytes1, bytes2);
    return true;
}

// Leaves the cursor alone, so play after stop resumes where it was.
bool SoundBuffer::play(bool looping)
{
    std::lock_guard<std::mutex> hold(m_mixer->mutex());
    m_voice->looping = looping;
    m_voice->playing = true;
    return true;
}

bool SoundBuffer::stop()
{
    std::lock_guard<std::mutex> hold(m_mixer->mutex());
    m_voice->playing = false;
    return true;
}

bool SoundBuffer::status(Status* status) const
{
    if (!status || m_mixer->fails(FAULT_STATUS))
        return false;
    std::lock_guard<std::mutex> hold(m_mixer->mutex());
    // Goes false by itself when the mixer reaches the end of a voice that does not loop.
    status->playing = m_voice->playing;
    status->looping = m_voice->looping;
    return true;
}

} // namespace platform
