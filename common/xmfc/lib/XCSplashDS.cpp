#include "XCSplashDS.h"

#include "system/Screen.h"

#include "Logging.h"

namespace
{
constexpr int kTimeoutTimer = 1;
}

XCSplashDS::XCSplashDS(const char* soundFile, const char* pictureFile, XCSoundDS* player, int milliseconds)
    : XCSplashDS("BlankDialog", nullptr, soundFile, pictureFile, player, milliseconds)
{
}

XCSplashDS::XCSplashDS(const char* templateName, platform::Window* parent, const char* soundFile,
                       const char* pictureFile, XCSoundDS* player, int milliseconds)
    : platform::Dialog(templateName ? templateName : "BlankDialog", parent, Frame::Bare),
      m_picture(pictureFile), m_soundFile(soundFile ? soundFile : ""), m_hasSound(soundFile != nullptr),
      m_player(player), m_milliseconds(milliseconds)
{
}

XCSplashDS::~XCSplashDS()
{
    // Removed here so that the sound stops with it.
    destroy();
}

bool XCSplashDS::OnInitDialog()
{
    if (m_picture.IsEmpty())
    {
        endDialog(IDCANCEL);
        return true;
    }
    moveWindow(platform::screenRect());
    return true;
}

void XCSplashDS::OnPaint(platform::DeviceContext& dc)
{
    const platform::Rect client = clientRect();
    SplashPicture::EraseBackground(dc, client);
    m_picture.Draw(dc, client);
    if (!m_firstPaint)
        return;
    m_firstPaint = false;
    if (m_hasSound)
    {
        // The sound's end, whatever its code, ends the splash; a sound that
        // cannot start leaves the picture up until a key or a click.
        m_soundId =
            m_player ? m_player->Play(m_soundFile, new SoundNotify(this, MM_MCINOTIFY, 1, 0), false) : 0;
    }
    else if (m_milliseconds != 0)
    {
        setTimer(kTimeoutTimer, m_milliseconds);
    }
}

void XCSplashDS::OnKeyDown(unsigned, unsigned, unsigned)
{
    endDialog(IDOK);
}

void XCSplashDS::OnLButtonDown(unsigned, platform::Point)
{
    endDialog(IDOK);
}

void XCSplashDS::OnTimer(int id)
{
    if (id == kTimeoutTimer)
        endDialog(IDCANCEL);
}

void XCSplashDS::OnMessage(unsigned message, platform::WParam, platform::LParam)
{
    if (message == MM_MCINOTIFY)
        endDialog(IDCANCEL);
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
        killTimer(kTimeoutTimer);
    }
}
