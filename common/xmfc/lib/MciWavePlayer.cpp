/*
 * Loads the samples of a wave file into memory and gives them to a platform device, which the
 * other calls drive. m_device and m_deviceId are set together at the end of Open and reset
 * together in Close. A failed Open therefore leaves the player closed, with the previous sound
 * gone.
 */
#include "MciWavePlayer.h"

#include "WaveFile.h"

#include <vector>

MciWavePlayer::MciWavePlayer(const char* path) : m_deviceType("waveaudio")
{
    if (path)
        Open(path);
}

MciWavePlayer::~MciWavePlayer()
{
    Close();
}

bool MciWavePlayer::Open(const char* path)
{
    Close();
    WaveFile file;
    if (file.Open(path) != WAVE_OK)
        return false;
    const platform::SoundFormat format = SoundFormatOf(*file.Format());
    if (!platform::IsPlayableFormat(format))
        return false;
    // Read in pieces, so that what is held is what the file holds, whatever
    // size its data chunk declares.
    std::vector<std::uint8_t> samples;
    for (;;)
    {
        const std::size_t at = samples.size();
        samples.resize(at + 65536);
        unsigned got = 0;
        if (file.Read(65536, samples.data() + at, &got) != WAVE_OK)
            return false;
        // Trims the block to what arrived: 100000 bytes may come as 65536, 34464 and then 0, and
        // the last trim removes the whole spare block.
        samples.resize(at + got);
        if (got == 0)
            break;
    }
    // The device stays local until it has opened, so a failure destroys it and leaves the members
    // in their closed state.
    auto device = std::make_unique<platform::WavePlayer>();
    const int id = device->open(format, std::move(samples));
    if (id == -1)
        return false;
    m_device = std::move(device);
    m_deviceId = id;
    return true;
}

bool MciWavePlayer::Play(platform::Window* window)
{
    return m_device && m_device->play(window ? window->handle() : platform::WindowHandle());
}

void MciWavePlayer::Stop()
{
    if (m_device)
        m_device->stop();
}

void MciWavePlayer::Pause()
{
    if (m_device)
        m_device->pause();
}

void MciWavePlayer::Resume()
{
    if (m_device)
        m_device->resume();
}

void MciWavePlayer::Close()
{
    if (m_device)
        m_device->close();
    m_device.reset();
    m_deviceId = -1;
}
