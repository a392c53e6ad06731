/*
 * Shows a picture over the whole screen and closes itself through endDialog. OnInitDialog sizes
 * the window, the first OnPaint calls OnFirstPaint, where a derived class starts its sound or
 * time-out, and a key, click, timer or sound notice then ends it.
 */
#include "SplashDialog.h"

#include "SoundNotify.h"

#include "system/Screen.h"

#include "Logging.h"

namespace
{
constexpr int kTimeoutTimer = 1;
}

SplashDialog::SplashDialog(const char* templateName, platform::Window* parent, const char* pictureFile,
                           int milliseconds)
    : platform::Dialog(templateName ? templateName : "BlankDialog", parent, Frame::Bare), m_picture(pictureFile),
      m_milliseconds(milliseconds)
{
}

bool SplashDialog::OnInitDialog()
{
    // Tested before the window is enlarged, so a missing picture does not cover the screen.
    if (m_picture.IsEmpty())
    {
        endDialog(IDCANCEL);
        return true;
    }
    moveWindow(platform::screenRect());
    return true;
}

void SplashDialog::OnPaint(platform::DeviceContext& dc)
{
    const platform::Rect client = clientRect();
    SplashPicture::EraseBackground(dc, client);
    m_picture.Draw(dc, client);
    if (!m_firstPaint)
        return;
    // Cleared before the call, so a paint that arrives while OnFirstPaint runs does not start
    // things twice.
    m_firstPaint = false;
    OnFirstPaint();
}

void SplashDialog::OnKeyDown(unsigned, unsigned, unsigned)
{
    endDialog(IDOK);
}

void SplashDialog::OnLButtonDown(unsigned, platform::Point)
{
    endDialog(IDOK);
}

void SplashDialog::OnTimer(int id)
{
    if (id == kTimeoutTimer)
        endDialog(IDCANCEL);
}

void SplashDialog::OnMessage(unsigned message, platform::WParam, platform::LParam)
{
    // The parameters are not looked at: an aborted or failed sound ends the splash just as a
    // finished one does.
    if (message == MM_MCINOTIFY)
        endDialog(IDCANCEL);
}

void SplashDialog::StartTimeout()
{
    if (m_milliseconds != 0)
        setTimer(kTimeoutTimer, m_milliseconds);
}

void SplashDialog::StopTimeout()
{
    killTimer(kTimeoutTimer);
}
