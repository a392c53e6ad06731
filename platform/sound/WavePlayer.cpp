#include "sound/WavePlayer.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace platform
{

namespace
{
std::atomic<int> g_nextDeviceId{1};

void SetWhy(std::string* why, const std::string& text)
{
    if (why)
        *why = text;
}
} // namespace

// One open device. The voice's end is reported on the mixing thread; the
// device's lock orders it against the calls of the player's thread (the
// device lock is always taken before the mixer's).
struct WavePlayer::Device
{
    std::shared_ptr<Mixer> mixer;
    std::shared_ptr<MixerVoice> voice;
    int id = -1;

    std::mutex mutex;
    std::condition_variable finished;
    WindowHandle notify;          // the window waiting for the end notice (null: none)
    bool atEnd = false;           // played to its end: a play from here ends at once
    bool paused = false;
    std::uint64_t plays = 0;      // counts plays and stops, so a waiting play knows its own end

    bool VoicePlaying() const
    {
        std::lock_guard<std::mutex> hold(mixer->mutex());
        return voice->playing;
    }
    void SetPlaying(bool playing)
    {
        std::lock_guard<std::mutex> hold(mixer->mutex());
        voice->playing = playing;
    }

    // The pending notice, if any, is posted with the code.
    void EndRequest(std::uintptr_t code)
    {
        if (!notify.isNull())
            notify.post(MM_MCINOTIFY, code, id);
        notify = WindowHandle();
    }

    void OnVoiceEnd()
    {
        std::lock_guard<std::mutex> hold(mutex);
        // A play that started again after the mixer ended the voice is not ended.
        if (VoicePlaying())
            return;
        atEnd = true;
        paused = false;
        ++plays;
        EndRequest(MCI_NOTIFY_SUCCESSFUL);
        finished.notify_all();
    }
};

WavePlayer::WavePlayer(std::shared_ptr<AudioOutput> output)
    : m_output(output ? std::move(output) : AudioOutput::shared())
{
}

WavePlayer::~WavePlayer()
{
    close();
}

int WavePlayer::open(const SoundFormat& format, std::vector<std::uint8_t> samples, std::string* why)
{
    close();
    if (!m_output || !m_output->hasDevice())
    {
        SetWhy(why, "no sound device");
        return -1;
    }
    if (!IsPlayableFormat(format, why))
        return -1;
    samples.resize(samples.size() - samples.size() % format.blockAlign);
    if (samples.size() > UINT32_MAX)
    {
        SetWhy(why, "sound too long");
        return -1;
    }

    auto device = std::make_shared<Device>();
    device->mixer = m_output->sharedMixer();
    device->voice = device->mixer->addVoice(format, static_cast<std::uint32_t>(samples.size()));
    device->id = g_nextDeviceId.fetch_add(1);
    {
        std::lock_guard<std::mutex> hold(device->mixer->mutex());
        device->voice->ring = std::move(samples);
        std::weak_ptr<Device> weak = device;
        device->voice->onEnd = [weak] {
            if (auto d = weak.lock())
                d->OnVoiceEnd();
        };
    }
    m_device = std::move(device);
    return m_device->id;
}

int WavePlayer::deviceId() const
{
    return m_device ? m_device->id : -1;
}

bool WavePlayer::play(const WindowHandle& window)
{
    if (!m_device)
        return false;
    Device& d = *m_device;
    std::unique_lock<std::mutex> hold(d.mutex);
    // An earlier request still waiting for its end is replaced.
    d.EndRequest(MCI_NOTIFY_SUPERSEDED);
    d.paused = false;
    const std::uint64_t play = ++d.plays;
    if (d.atEnd)
    {
        // Already at the end: the play is over at once.
        if (!window.isNull())
            window.post(MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, d.id);
        return true;
    }
    d.notify = window;
    d.SetPlaying(true);
    if (window.isNull())
        d.finished.wait(hold, [&] { return d.plays != play; });
    return true;
}

bool WavePlayer::stop()
{
    if (!m_device)
        return false;
    Device& d = *m_device;
    std::lock_guard<std::mutex> hold(d.mutex);
    d.SetPlaying(false);
    d.paused = false;
    ++d.plays;
    d.EndRequest(MCI_NOTIFY_ABORTED);
    d.finished.notify_all();
    return true;
}

bool WavePlayer::pause()
{
    if (!m_device)
        return false;
    Device& d = *m_device;
    std::lock_guard<std::mutex> hold(d.mutex);
    if (d.VoicePlaying())
    {
        d.SetPlaying(false);
        d.paused = true;
    }
    return true;
}

bool WavePlayer::resume()
{
    if (!m_device)
        return false;
    Device& d = *m_device;
    std::lock_guard<std::mutex> hold(d.mutex);
    if (d.paused)
    {
        d.paused = false;
        d.SetPlaying(true);
    }
    return true;
}

bool WavePlayer::close()
{
    if (!m_device)
        return false;
    stop();
    m_device->mixer->removeVoice(m_device->voice);
    m_device.reset();
    return true;
}

} // namespace platform
