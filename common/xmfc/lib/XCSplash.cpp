/*
 * Plays the sound from the first paint, and starts the time-out instead when there is no player or
 * Play fails.
 */
#include "XCSplash.h"

XCSplash::XCSplash(const char* soundFile, const char* pictureFile, int milliseconds)
    : XCSplash("BlankDialog", nullptr, soundFile, pictureFile, milliseconds)
{
}

XCSplash::XCSplash(const char* templateName, platform::Window* parent, const char* soundFile,
                   const char* pictureFile, int milliseconds)
    : SplashDialog(templateName, parent, pictureFile, milliseconds)
{
    if (soundFile)
        m_player = std::make_unique<MciWavePlayer>(soundFile);
}

// Waiting for the base destructor would be too late: m_player would be gone and OnDestroy would no
// longer reach this override.
XCSplash::~XCSplash()
{
    // Removed here so that the sound stops with it; then the device closes.
    destroy();
    if (m_player)
        m_player->Close();
}

void XCSplash::OnFirstPaint()
{
    if (!(m_player && m_player->Play(this)))
        StartTimeout();
}

void XCSplash::OnDestroy()
{
    if (m_player && m_player->DeviceId() != -1)
        m_player->Stop();
    else
        StopTimeout();
}
