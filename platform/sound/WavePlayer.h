#pragma once

#include "sound/AudioOutput.h"
#include "sound/Mixer.h"
#include "sound/SoundFormat.h"
#include "sound/SoundNotices.h"
#include "window/Window.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform
{

// Playback of one whole sound on the program's output, shaped as the
// "waveaudio" device: open a device on the sound's samples, play from the
// current position (with an end notice posted to a window, or waiting until
// the sound has played), stop, pause, resume, close.
//
// The end notice is MM_MCINOTIFY with MCI_NOTIFY_SUCCESSFUL when the sound
// played to its end, MCI_NOTIFY_SUPERSEDED when another play replaced the
// request, MCI_NOTIFY_ABORTED when a stop or close ended it; the second
// parameter is the device id.
class WavePlayer
{
public:
    // Null: the program's shared output.
    explicit WavePlayer(std::shared_ptr<AudioOutput> output = nullptr);
    ~WavePlayer();
    WavePlayer(const WavePlayer&) = delete;
    WavePlayer& operator=(const WavePlayer&) = delete;

    // Closes any open device, then opens one for the samples (a trailing
    // part block is dropped). The device id (1, 2, ...), or -1 with the
    // reason when the output has no device or the format is not playable.
    int open(const SoundFormat& format, std::vector<std::uint8_t> samples, std::string* why = nullptr);
    int deviceId() const;
    bool isOpen() const { return deviceId() != -1; }

    // Plays from the current position. With a window (a handle that is not
    // null) the call returns at once and the window gets the end notice;
    // without one it returns when the sound has played (or was stopped from
    // another thread). False when no device is open.
    bool play(const WindowHandle& window);
    bool stop();
    bool pause();
    bool resume();
    bool close();

    struct Device;

private:
    std::shared_ptr<AudioOutput> m_output;
    std::shared_ptr<Device> m_device;
};

} // namespace platform
