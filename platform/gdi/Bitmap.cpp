/*
 * Creates the pixel blocks behind bitmap handles and reads and writes their pixels. The
 * constructors, takeColorMask and clone each give a new block a fresh id, while copying a handle
 * only shares the block. Writes go through the block's line, line32 and fill, which count them, so
 * that mask runs worked out earlier can be seen to be stale. A null handle reads as size 0 and id
 * 0, and writing to it does nothing.
 */
#include "gdi/BitmapData.h"

#include <atomic>

namespace platform
{

std::uint64_t nextBitmapId()
{
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

std::shared_ptr<Bitmap::Data> makeUnfilledBitmapData(int width, int height, bool mono)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    auto data = std::make_shared<Bitmap::Data>();
    data->mono = mono;
    data->image = QImage(width, height, mono ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    // QImage is null when its pixels can't be allocated, so callers get a null bitmap rather than
    // one with a size but no memory.
    if (data->image.isNull())
        return nullptr;
    data->id = nextBitmapId();
    return data;
}

std::shared_ptr<Bitmap::Data> makeBitmapData(int width, int height, bool mono)
{
    auto data = makeUnfilledBitmapData(width, height, mono);
    if (!data)
        return nullptr;
    if (mono)
        data->image.fill(0);
    else
        data->image.fill(0xFF000000u);
    return data;
}

MonoBitmap Bitmap::takeColorMask(ColorRef key, bool blackenKey)
{
    if (!m_data || m_data->mono)
        return MonoBitmap();
    const int w = m_data->image.width(), h = m_data->image.height();
    MonoBitmap mask(makeUnfilledBitmapData(w, h, true));
    if (mask.isNull())
        return mask;
    // The key is put in pixel order without its top byte: RGB(255, 128, 0) becomes 0xFF8000, which
    // matches a stored 0xFFFF8000.
    const std::uint32_t k = toPixel(key) & 0x00FFFFFFu;
    Bitmap::Data& image = *m_data;
    Bitmap::Data& bits = *mask.data();
    for (int y = 0; y < h; ++y)
    {
        std::uint32_t* row = image.line32(y);
        std::uint8_t* out = bits.line(y);
        for (int x = 0; x < w; ++x)
        {
            const bool isKey = (row[x] & 0x00FFFFFFu) == k;
            out[x] = isKey ? 255 : 0;
            if (isKey && blackenKey)
                row[x] = 0xFF000000u;
        }
    }
    return mask;
}

Bitmap::Bitmap() = default;

Bitmap::Bitmap(int width, int height) : m_data(makeBitmapData(width, height, false)) {}

MonoBitmap::MonoBitmap(int width, int height) : Bitmap(makeBitmapData(width, height, true)) {}

int Bitmap::width() const { return m_data ? m_data->image.width() : 0; }
int Bitmap::height() const { return m_data ? m_data->image.height() : 0; }
bool Bitmap::isMono() const { return m_data && m_data->mono; }
std::uint64_t Bitmap::id() const { return m_data ? m_data->id : 0; }

ColorRef Bitmap::pixel(int x, int y) const
{
    if (!m_data || x < 0 || y < 0 || x >= m_data->image.width() || y >= m_data->image.height())
        return CLR_INVALID;
    if (m_data->mono)
        return m_data->image.constScanLine(y)[x] ? RGB(255, 255, 255) : RGB(0, 0, 0);
    return fromPixel(reinterpret_cast<const std::uint32_t*>(m_data->image.constScanLine(y))[x]);
}

void Bitmap::setPixel(int x, int y, ColorRef color)
{
    if (!m_data || x < 0 || y < 0 || x >= m_data->image.width() || y >= m_data->image.height())
        return;
    // A mono pixel turns white from a channel sum of 384: RGB(128, 128, 128) is stored white,
    // RGB(127, 128, 128) black.
    if (m_data->mono)
        m_data->line(y)[x] = toMonoValue(color);
    else
        m_data->line32(y)[x] = toPixel(color);
}

void Bitmap::fill(ColorRef color)
{
    if (!m_data)
        return;
    if (m_data->mono)
        m_data->fill(toMonoValue(color));
    else
        m_data->fill(toPixel(color));
}

Bitmap Bitmap::clone() const
{
    if (!m_data)
        return Bitmap();
    auto copy = std::make_shared<Data>();
    copy->image = m_data->image.copy();
    copy->mono = m_data->mono;
    // The copy needs its own id, since runs cached for the original are looked up by id and would
    // otherwise be taken for the copy's.
    copy->id = nextBitmapId();
    return Bitmap(std::move(copy));
}

} // namespace platform
