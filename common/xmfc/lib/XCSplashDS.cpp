#include "XCSplashDS.h"

XCSplashDS::XCSplashDS(const char* soundFile, const char* pictureFile, XCSoundDS* player, int milliseconds)
    : XCSplashDS("BlankDialog", nullptr, soundFile, pictureFile, player, milliseconds)
{
}

XCSplashDS::XCSplashDS(const char* templateName, platform::Window* parent, const char* soundFile,
                       const char* pictureFile, XCSoundDS* player, int milliseconds)
    : SplashDialog(templateName, parent, pictureFile, milliseconds), m_soundFile(soundFile ? soundFile : ""),
      m_hasSound(soundFile != nullptr), m_player(player)
{
}

XCSplashDS::~XCSplashDS()
{
    // Removed here so that the sound stops with it.
    destroy();
}

void XCSplashDS::OnFirstPaint()
{
    if (!m_hasSound)
    {
        StartTimeout();
        return;
    }
    // The sound's end, whatever its code, ends the splash. A sound that
    // cannot start (no sound device, no file) leaves the time-out to end it,
    // so that the splash lasts as it does without a sound.
    m_soundId = m_player ? m_player->Play(m_soundFile, new SoundNotify(this, MM_MCINOTIFY, 1, 0), false) : 0;
    if (m_soundId == 0)
        StartTimeout();
}

void XCSplashDS::OnDestroy()
{
    if (m_hasSound && m_player && m_soundId != 0)
        m_player->Stop(m_soundId);
    else
        StopTimeout();
    m_soundId = 0;
}
