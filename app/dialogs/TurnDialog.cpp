/*
 * Shows the current and last turn numbers over a picture for the side to move, centred on the
 * screen. A key, a left click or the timer closes it. The timer starts in OnInitDialog only when
 * m_autoClose is set, and a right click switches that setting.
 */
#include "TurnDialog.h"

#include "Control.h"
#include "Logging.h"

#include <string>

TurnDialog::TurnDialog(Control& engine, platform::Window* owner)
    : platform::Dialog(kTemplate, owner), m_engine(engine), m_picture("TurnBox.bmp")
{
}

TurnDialog::~TurnDialog() = default;

platform::Rect TurnDialog::PlaceOnScreen(const platform::Rect& screen)
{
    return platform::rectOfSize(screen.left + (screen.width() - kWidth) / 2,
                                screen.top + (screen.height() - kHeight) / 2, kWidth, kHeight);
}

bool TurnDialog::OnInitDialog()
{
    const platform::Rect place = PlaceOnScreen(screenRect());
    setClientSize(kWidth, kHeight);
    moveWindow(place);
    if (m_autoClose)
        setTimer(kCloseTimer, kCloseMilliseconds);
    return true;
}

void TurnDialog::OnPaint(platform::DeviceContext& dc)
{
    const int side = m_engine.Side() == 1 ? 1 : 0;
    // The bitmap holds both sides' pictures one above the other: side 1 is read from kHeight down,
    // side 0 from the top.
    m_picture.Draw(dc, platform::rectOfSize(0, 0, kWidth, kHeight), platform::Point{0, side * kHeight});
    const platform::Font old = dc.selectFont(m_font);
    dc.setBkMode(platform::TRANSPARENT);
    dc.setTextColor(platform::RGB(255, 204, 0));
    // The numbers stand on the line through the given points, as the "/"
    // between them in the picture does.
    const unsigned align = dc.setTextAlign(platform::TA_CENTER | platform::TA_BASELINE);
    dc.textOut(kTurnX, kTextY, std::to_string(m_engine.TurnNumber()));
    dc.textOut(kLastTurnX, kTextY, std::to_string(m_engine.LastTurn()));
    dc.setTextAlign(align);
    dc.selectFont(old);
}

void TurnDialog::OnKeyDown(unsigned, unsigned, unsigned)
{
    endDialog(IDOK);
}

void TurnDialog::OnLButtonDown(unsigned, platform::Point)
{
    endDialog(IDOK);
}

void TurnDialog::OnRButtonDown(unsigned, platform::Point)
{
    // The first right click stops the countdown and leaves the dialog open; with the setting off,
    // a right click turns it on again and closes.
    if (m_autoClose)
    {
        killTimer(kCloseTimer);
        m_autoClose = false;
        return;
    }
    m_autoClose = true;
    endDialog(IDOK);
}

void TurnDialog::OnTimer(int id)
{
    if (id == kCloseTimer)
        endDialog(IDOK);
}

void TurnDialog::OnDestroy()
{
    // A key or click can end the dialog before the timer fires, so it is stopped here too.
    killTimer(kCloseTimer);
    platform::Dialog::OnDestroy();
}
