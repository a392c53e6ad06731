/*
 * Converts a BMP file once, in the constructor, and keeps the bitmap selected in a private memory
 * context that both draw calls copy from.
 */
#include "MemoryBitmap.h"

#include "Dib.h"

#include "gdi/DibConvert.h"

MemoryBitmap::MemoryBitmap(const char* fileName, const platform::Palette*) : m_dc(std::make_unique<XCMemoryDC>())
{
    {
        const Dib dib(fileName);
        if (!dib.IsEmpty())
            m_bitmap = platform::bitmapFromDib(dib.PackedDib(), dib.PackedSize());
    }
    // A null bitmap is never selected; the draw calls test for it and return.
    if (!m_bitmap.isNull())
        m_dc->selectBitmap(m_bitmap);
}

// Runs before the members are destroyed, so the context lets go of the bitmap while both still
// exist.
MemoryBitmap::~MemoryBitmap() { m_dc->RestoreBitmap(); }

void MemoryBitmap::Draw(platform::DeviceContext& dc, const platform::Rect& dest, platform::Point source) const
{
    if (m_bitmap.isNull())
        return;
    dc.bitBlt(dest.left, dest.top, dest.width(), dest.height(), m_dc.get(), source.x, source.y, platform::SRCCOPY);
}

void MemoryBitmap::StretchDraw(platform::DeviceContext& dc, const platform::Rect& dest, const platform::Rect& source) const
{
    if (m_bitmap.isNull())
        return;
    dc.stretchBlt(dest.left, dest.top, dest.width(), dest.height(), m_dc.get(), source.left, source.top,
                  source.width(), source.height(), platform::SRCCOPY);
}
