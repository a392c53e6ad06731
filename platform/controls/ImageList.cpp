/*
 * Cuts bitmaps into equal cells and keeps them in one vector, whose positions are the indexes
 * callers use. Both add methods start from a cell filled with the mask colour and copy pixels over
 * it, so whatever the source does not cover stays transparent. Images are only appended, so an
 * index once given out keeps its meaning.
 */
#include "controls/ImageList.h"

#include "gdi/DeviceContext.h"

namespace platform
{

// Negative sizes become 0, which makes the list null: both add methods then refuse, and addStrip
// never divides by a zero width.
ImageList::ImageList(int width, int height, ColorRef maskColor)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)), m_mask(maskColor)
{
}

int ImageList::addStrip(const Bitmap& strip)
{
    if (isNull() || strip.isNull() || strip.height() <= 0)
        return -1;
    // Integer division drops a partial image at the right: a strip 70 wide with images 16 wide
    // gives 4, and the last 6 columns are ignored.
    const int n = strip.width() / m_width;
    if (n <= 0)
        return -1;
    const int first = count();
    DeviceContext source = DeviceContext::forBitmap(strip);
    for (int i = 0; i < n; ++i)
    {
        Bitmap one(m_width, m_height);
        one.fill(m_mask);
        DeviceContext dc = DeviceContext::forBitmap(one);
        dc.bitBlt(0, 0, m_width, std::min(m_height, strip.height()), &source, i * m_width, 0, SRCCOPY);
        m_images.push_back(one);
    }
    return first;
}

int ImageList::addImage(const Bitmap& bitmap)
{
    if (isNull() || bitmap.isNull())
        return -1;
    Bitmap one(m_width, m_height);
    one.fill(m_mask);
    DeviceContext dc = DeviceContext::forBitmap(one);
    DeviceContext source = DeviceContext::forBitmap(bitmap);
    dc.bitBlt(0, 0, std::min(m_width, bitmap.width()), std::min(m_height, bitmap.height()), &source, 0, 0,
              SRCCOPY);
    m_images.push_back(one);
    return count() - 1;
}

Bitmap ImageList::image(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return m_images[static_cast<std::size_t>(index)];
}

bool ImageList::isOpaqueAt(int index, int x, int y) const
{
    if (index < 0 || index >= count() || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return false;
    return m_images[static_cast<std::size_t>(index)].pixel(x, y) != m_mask;
}

} // namespace platform
