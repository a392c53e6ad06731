#pragma once

#include "SoundNotify.h"
#include "String.h"
#include "sound/WavePlayer.h"
#include "window/Window.h"

#include <memory>

// Plays a whole wave file through the "waveaudio" device, with an optional
// end notice (MM_MCINOTIFY) to a window.
class MciWavePlayer
{
public:
    // Opens the file when a path is given.
    explicit MciWavePlayer(const char* path = nullptr);
    ~MciWavePlayer();
    MciWavePlayer(const MciWavePlayer&) = delete;
    MciWavePlayer& operator=(const MciWavePlayer&) = delete;

    // Closes any open device, then opens one for the file; false when the
    // file cannot be read or played.
    bool Open(const char* path);
    // Plays from the current position: with a window at once, the window
    // getting the end notice; without one until the sound has played.
    // False when no device is open.
    bool Play(platform::Window* window);
    void Stop();
    void Pause();
    void Resume();
    // The device id becomes -1.
    void Close();

    int DeviceId() const { return m_deviceId; }
    const char* DeviceType() const { return m_deviceType; }

private:
    String m_deviceType;
    int m_deviceId = -1;
    std::unique_ptr<platform::WavePlayer> m_device;
};
