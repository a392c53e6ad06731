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
    // The sound's end, whatever its code, ends the splash.
    m_soundId = m_player ? m_player->Play(m_soundFile, new SoundNotify(this, MM_MCINOTIFY, 1, 0), false) : 0;
}

void XCSplashDS::OnDestroy()
{
    if (m_hasSound)
    {
        if (m_player && m_soundId != 0)
            m_player->Stop(m_soundId);
        m_soundId = 0;
    }
    else
    {
        StopTimeout();
    }
}
