#include "XCSplash.h"

#include "system/Screen.h"

#include "Logging.h"

namespace
{
constexpr int kTimeoutTimer = 1;
}

XCSplash::XCSplash(const char* soundFile, const char* pictureFile, int milliseconds)
    : XCSplash("BlankDialog", nullptr, soundFile, pictureFile, milliseconds)
{
}

XCSplash::XCSplash(const char* templateName, platform::Window* parent, const char* soundFile,
                   const char* pictureFile, int milliseconds)
    : platform::Dialog(templateName ? templateName : "BlankDialog", parent, Frame::Bare),
      m_picture(pictureFile), m_milliseconds(milliseconds)
{
    if (soundFile)
        m_player = std::make_unique<MciWavePlayer>(soundFile);
}

XCSplash::~XCSplash()
{
    // Removed here so that the sound stops with it; then the device closes.
    destroy();
    if (m_player)
        m_player->Close();
}

bool XCSplash::OnInitDialog()
{
    if (m_picture.IsEmpty())
    {
        endDialog(IDCANCEL);
        return true;
    }
    moveWindow(platform::screenRect());
    return true;
}

void XCSplash::OnPaint(platform::DeviceContext& dc)
{
    const platform::Rect client = clientRect();
    SplashPicture::EraseBackground(dc, client);
    m_picture.Draw(dc, client);
    if (!m_firstPaint)
        return;
    m_firstPaint = false;
    const bool playing = m_player && m_player->Play(this);
    if (!playing && m_milliseconds != 0)
        setTimer(kTimeoutTimer, m_milliseconds);
}

void XCSplash::OnKeyDown(unsigned, unsigned, unsigned)
{
    endDialog(IDOK);
}

void XCSplash::OnLButtonDown(unsigned, platform::Point)
{
    endDialog(IDOK);
}

void XCSplash::OnTimer(int id)
{
    if (id == kTimeoutTimer)
        endDialog(IDCANCEL);
}

void XCSplash::OnMessage(unsigned message, platform::WParam, platform::LParam)
{
    if (message == MM_MCINOTIFY)
        endDialog(IDCANCEL);
}

void XCSplash::OnDestroy()
{
    if (m_player && m_player->DeviceId() != -1)
        m_player->Stop();
    else
        killTimer(kTimeoutTimer);
}
