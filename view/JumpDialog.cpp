/*
 * Shows a map view's overview in a dialog sized to the map's proportions and turns a left click
 * into a map point. OnInitDialog creates the memory DC and bitmap that the drawing methods need;
 * until then they draw nothing. Painting and the timer both refresh the off-screen picture and
 * then copy it to the window. A click stores the map pixel before closing with IDOK, so the caller
 * reads it after the dialog ends.
 */
#include "JumpDialog.h"

#include "JumpMap.h"
#include "Map.h"
#include "Units.h"

#include "Logging.h"

using namespace platform;

JumpDialog::JumpDialog(const char* templateName, Window* parent, JumpMap* view)
    : Dialog(templateName ? templateName : "JumpDialog", parent), m_view(view)
{
}

JumpDialog::~JumpDialog()
{
    // The window goes first, while the bitmap and DC that its handlers use still exist.
    destroy();
    if (m_dc)
        m_dc->RestoreBitmap();
}

Size JumpDialog::DialogSize(int W, int H)
{
    // The state readers guarantee a map of at least one hex; a view without
    // one still gets a picture.
    W = std::max(W, 1);
    H = std::max(H, 1);
    long long width = 640;
    // At width 640 the height is 768 * H / W: a 100 x 60 map gives 460. Taller results are
    // refitted to height 480 with width 400 * W / H, so 50 x 50 gives 400 x 480, which the
    // small-map rule below reduces to 300 x 360.
    long long height = static_cast<long long>(H) * 76800 / (static_cast<long long>(W) * 100);
    if (height >= 481)
    {
        width = static_cast<long long>(W) * 48000 / (static_cast<long long>(H) * 120);
        height = 480;
    }
    if (W <= 63)
    {
        if (H < 48)
        {
            width /= 2;
            height /= 2;
        }
        else if (H <= 71)
        {
            width = width * 3 / 4;
            height = height * 3 / 4;
        }
    }
    else if (W <= 95)
    {
        if (H <= 71)
        {
            width = width * 3 / 4;
            height = height * 3 / 4;
        }
    }
    // Integer division can reach 0 on extreme maps, such as 1000 x 1, and a bitmap needs at least
    // one pixel.
    return {static_cast<int>(std::max(width, 1LL)), static_cast<int>(std::max(height, 1LL))};
}

bool JumpDialog::OnInitDialog()
{
    if (!m_view)
    {
        LogMessage(LOG_TO_PROGRAM, false, LOG_ERROR, ID_INFO, __FILE__, __LINE__, "JumpDialog::OnInitDialog",
                   "the jump dialog has no map view");
        endDialog(IDCANCEL);
        return false;
    }
    const Map& map = m_view->Engine();
    const Size size = DialogSize(map.Width(), map.Height());
    setClientSize(size.cx, size.cy);
    if (m_dc)
        m_dc->RestoreBitmap();
    m_dc = std::make_unique<XCMemoryDC>();
    m_bitmap = Bitmap(size.cx, size.cy);
    m_dc->selectBitmap(m_bitmap);
    setTimer(RedrawTimer, RedrawMilliseconds);
    return true;
}

void JumpDialog::DrawOverview()
{
    if (!m_view || !m_dc)
        return;
    const Rect client = clientRect();
    if (client.width() != m_bitmap.width() || client.height() != m_bitmap.height())
    {
        if (client.width() <= 0 || client.height() <= 0)
            return;
        // The old bitmap must leave the DC before it is replaced.
        m_dc->RestoreBitmap();
        m_bitmap = Bitmap(client.width(), client.height());
        m_dc->selectBitmap(m_bitmap);
    }
    m_view->DrawJumpMap(*m_dc, m_bitmap.width(), m_bitmap.height());
}

void JumpDialog::OnPaint(DeviceContext& dc)
{
    DrawOverview();
    if (m_dc)
        dc.bitBlt(0, 0, m_bitmap.width(), m_bitmap.height(), m_dc.get(), 0, 0, SRCCOPY);
}

void JumpDialog::OnTimer(int id)
{
    if (id != RedrawTimer)
        return;
    DrawOverview();
    DeviceContext dc = clientDC();
    if (m_dc)
        dc.bitBlt(0, 0, m_bitmap.width(), m_bitmap.height(), m_dc.get(), 0, 0, SRCCOPY);
    present();
}

void JumpDialog::OnLButtonDown(unsigned, Point p)
{
    killTimer(RedrawTimer);
    const Rect client = clientRect();
    if (m_view && client.width() > 0 && client.height() > 0)
    {
        // The 64-bit product cannot overflow: x 160 in a 640-pixel client of a 4000-pixel map
        // gives 1000.
        m_x = static_cast<int>(static_cast<long long>(p.x) * m_view->MapPixelWidth() / client.width());
        m_y = static_cast<int>(static_cast<long long>(p.y) * m_view->MapPixelHeight() / client.height());
    }
    endDialog(IDOK);
}

void JumpDialog::OnDestroy()
{
    killTimer(RedrawTimer);
}
