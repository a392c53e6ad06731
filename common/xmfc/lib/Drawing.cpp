/*
 * Adapters between rectangle-based drawing calls and the platform layer's device contexts,
 * bitmaps, fonts, pens and palettes. A Dib crosses over as the address and size of its packed
 * block, and the functions that read that block test for an empty Dib first, because its address
 * is null. Nothing is kept between calls: results come back as a bool, through the reference
 * passed in, or as an object the caller owns.
 */
#include "Drawing.h"

#include "gdi/DibConvert.h"
#include "window/MessagePump.h"

#include <unistd.h>

#include <cstring>
#include <sys/stat.h>

bool BltRect(platform::DeviceContext& dest, const platform::Rect& rect, const platform::DeviceContext* source,
             platform::Point sourcePoint, std::uint32_t rop)
{
    // The platform call wants an origin and a size, so a rectangle from left 10 to right 50 goes
    // down as x 10, width 40.
    return dest.bitBlt(rect.left, rect.top, rect.width(), rect.height(), source, sourcePoint.x, sourcePoint.y, rop);
}

bool StretchBltRect(platform::DeviceContext& dest, const platform::Rect& rect, const platform::DeviceContext* source,
                    const platform::Rect& sourceRect, std::uint32_t rop)
{
    return dest.stretchBlt(rect.left, rect.top, rect.width(), rect.height(), source, sourceRect.left, sourceRect.top,
                           sourceRect.width(), sourceRect.height(), rop);
}

bool SetBitmapFromDib(platform::Bitmap& bitmap, const Dib& dib, const platform::Palette*)
{
    // An empty Dib returns before the bitmap is touched, so the old pixels stay.
    if (dib.IsEmpty())
        return false;
    return platform::setBitmapFromDib(bitmap, dib.PackedDib(), dib.PackedSize());
}

bool CreateBitmapFromDib(platform::Bitmap& bitmap, const Dib& dib, const platform::Palette*)
{
    // Unlike SetBitmapFromDib, this replaces the bitmap even on failure: an empty Dib leaves it
    // null and the former picture is gone.
    bitmap = dib.IsEmpty() ? platform::Bitmap() : platform::bitmapFromDib(dib.PackedDib(), dib.PackedSize());
    return !bitmap.isNull();
}

bool SetDIBitsToDeviceRect(platform::DeviceContext& dc, const platform::Rect& rect, platform::Point source,
                           const Dib& dib)
{
    if (dib.IsEmpty())
        return false;
    return platform::setDibBitsToDevice(dc, rect, source, dib.PackedDib(), dib.PackedSize());
}

bool StretchDIBitsRect(platform::DeviceContext& dc, const platform::Rect& rect, const platform::Rect& source,
                       const Dib& dib, std::uint32_t rop)
{
    if (dib.IsEmpty())
        return false;
    return platform::stretchDibBits(dc, rect, source, dib.PackedDib(), dib.PackedSize(), rop);
}

bool GetDibFromBitmap(platform::DeviceContext&, const platform::Bitmap& bitmap, Dib& dib)
{
    // The Dib must already have its header and rows, as one built from a width, height and colour
    // count has. Its block is filled in place at its present size and cannot grow here.
    if (dib.IsEmpty())
        return false;
    return platform::getDibFromBitmap(bitmap, dib.PackedDib(), dib.PackedSize());
}

std::unique_ptr<platform::Font> NewFont(const std::string& face, int height, int width, int escapement,
                                        int orientation, int weight, int, bool italic, bool underline,
                                        bool strikeOut, int, int, int, int)
{
    // Face, height and weight go through the constructor, the rest into fields. The unnamed
    // parameters (pitch and family, character set, precisions, quality) have no effect.
    auto font = std::make_unique<platform::Font>(face, height, weight);
    font->width = width;
    font->escapement = escapement;
    font->orientation = orientation;
    font->italic = italic;
    font->underline = underline;
    font->strikeOut = strikeOut;
    return font;
}

std::unique_ptr<platform::Pen> NewPen(int style, int width, platform::ColorRef color)
{
    return std::make_unique<platform::Pen>(style, width, color);
}

std::unique_ptr<platform::Palette> NewPalette(const Dib& dib, int)
{
    // The result is never a null pointer; an empty Dib gives a default palette.
    auto palette = std::make_unique<platform::Palette>();
    if (!dib.IsEmpty())
        *palette = platform::paletteFromDib(dib.PackedDib(), dib.PackedSize());
    return palette;
}

int BitmapWidth(const platform::Bitmap& bitmap) { return bitmap.isNull() ? 0 : bitmap.width(); }
int BitmapHeight(const platform::Bitmap& bitmap) { return bitmap.isNull() ? 0 : bitmap.height(); }

bool IsReadOnlyFile(const char* path)
{
    if (!path || !*path)
        return false;
    struct stat st;
    // A path that cannot be examined counts as not read-only, so false does not promise that a
    // write will succeed.
    if (::stat(path, &st) != 0)
        return false;
    // access checks the real user's rights, not the effective user's, and fails on a read-only
    // file system too.
    return ::access(path, W_OK) != 0;
}

void PumpMessages() { platform::pumpMessages(); }
