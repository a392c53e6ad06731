/*
 * Copies a rectangle to the origin of its own bitmap and later back to where it came from; with a
 * null bitmap no pixels are copied.
 */
#include "XCBackingDC.h"

XCBackingDC::XCBackingDC(platform::DeviceContext&, int width, int height) : m_backing(width, height)
{
    if (!m_backing.isNull())
        selectBitmap(m_backing);
}

// m_backing is destroyed before the base class, so the selection is undone first.
XCBackingDC::~XCBackingDC() { RestoreBitmap(); }

void XCBackingDC::Save(platform::DeviceContext& dc, const platform::Rect& rect)
{
    m_saved = rect;
    if (m_backing.isNull())
        return;
    bitBlt(0, 0, rect.width(), rect.height(), &dc, rect.left, rect.top, platform::SRCCOPY);
}

void XCBackingDC::Restore(platform::DeviceContext& dc)
{
    if (m_backing.isNull())
        return;
    dc.bitBlt(m_saved.left, m_saved.top, m_saved.width(), m_saved.height(), this, 0, 0, platform::SRCCOPY);
}
