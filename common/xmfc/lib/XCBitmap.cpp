/*
 * Keeps a colour image and a mono mask side by side and draws the image through the mask. The
 * constructors and LoadDib fill the pair, from a key colour or a separate mask picture, and select
 * it into the two member device contexts, through which CopyInto and StretchFrom write. Drawing
 * combines the two, so code that changes the pixels of one must keep the other in step.
 */
#include "XCBitmap.h"

#include "gdi/DibConvert.h"

#include <algorithm>

using namespace platform;

namespace
{
// image AND NOT mask: black where the mask is white.
constexpr std::uint32_t kAndNotSource = 0x00220326;

Bitmap imageFromDib(const Dib& dib)
{
    if (dib.IsEmpty())
        return Bitmap();
    return bitmapFromDib(dib.PackedDib(), dib.PackedSize());
}
} // namespace

XCBitmap::XCBitmap(const Dib& dib, const Palette*) : Bitmap(imageFromDib(dib))
{
    // The corner is read before BuildMask runs, because that turns the pixels of this colour black
    // in the image.
    if (!isNull())
        m_transparent = pixel(0, 0);
    BuildMask();
}

XCBitmap::XCBitmap(const Bitmap& bitmap, const Palette*) : Bitmap(bitmap)
{
    if (!isNull())
        m_transparent = pixel(0, 0);
    BuildMask();
}

// The top byte is dropped to leave a plain 24-bit colour. With corner keying off, a later LoadDib
// keeps this colour instead of reading a new one.
XCBitmap::XCBitmap(const Dib& dib, ColorRef transparent, const Palette*)
    : Bitmap(imageFromDib(dib)), m_transparent(transparent & 0xFFFFFF), m_keyFromCorner(false)
{
    BuildMask();
}

XCBitmap::XCBitmap(const Dib& dib, const Dib& maskDib, const Palette*) : Bitmap(imageFromDib(dib))
{
    if (isNull())
    {
        Select();
        return;
    }
    m_transparent = pixel(0, 0);
    MonoBitmap fromDib =
        maskDib.IsEmpty() ? MonoBitmap() : monoBitmapFromDib(maskDib.PackedDib(), maskDib.PackedSize());
    // The mask takes the size of the image, not that of the mask picture, which is copied in from
    // its top-left corner.
    m_mask = MonoBitmap(width(), height());
    Select();
    if (!fromDib.isNull())
    {
        DeviceContext src = DeviceContext::forBitmap(fromDib);
        m_maskDC.bitBlt(0, 0, width(), height(), &src, 0, 0, SRCCOPY);
    }
    if (m_transparent != RGB(0, 0, 0))
        m_imageDC.bitBlt(0, 0, width(), height(), &m_maskDC, 0, 0, kAndNotSource);
}

XCBitmap::XCBitmap(DeviceContext&, int width, int height) : Bitmap(width, height), m_keyFromCorner(false)
{
    if (!isNull())
        fill(RGB(255, 255, 255));
    m_transparent = RGB(255, 255, 255);
    m_mask = MonoBitmap(width, height);
    Select();
}

XCBitmap::XCBitmap(const XCBitmap& source, const Palette*, int numerator, int denominator, int stretchMode)
    : m_transparent(source.m_transparent), m_keyFromCorner(false)
{
    if (source.isNull() || numerator <= 0 || denominator <= 0)
    {
        Select();
        return;
    }
    // The product is formed in 64 bits so that it cannot overflow, and the division rounds down:
    // 33 pixels at 1 / 2 give 16.
    const int w = static_cast<int>(static_cast<long long>(source.width()) * numerator / denominator);
    const int h = static_cast<int>(static_cast<long long>(source.height()) * numerator / denominator);
    static_cast<Bitmap&>(*this) = Bitmap(w, h);
    m_mask = MonoBitmap(w, h);
    Select();
    StretchFrom(source, {0, 0, source.width(), source.height()}, {0, 0, w, h}, stretchMode);
}

XCBitmap::~XCBitmap()
{
    // m_mask is destroyed before m_maskDC, and the Bitmap base after both contexts, so both
    // selections are undone here while everything still exists.
    m_imageDC.RestoreBitmap();
    m_maskDC.RestoreBitmap();
}

void XCBitmap::Select()
{
    if (!isNull())
        m_imageDC.selectBitmap(*this);
    if (!m_mask.isNull())
        m_maskDC.selectBitmap(m_mask);
}

// Changes the image as well as the mask, so m_transparent must be settled before the call.
void XCBitmap::BuildMask()
{
    if (isNull())
    {
        m_mask = MonoBitmap();
        return;
    }
    // One pass: the transparent colour becomes white in the mask, all else
    // black, and black in the image (unless it is black already).
    m_mask = takeColorMask(m_transparent, m_transparent != RGB(0, 0, 0));
    Select();
}

void XCBitmap::LoadDib(const Dib& dib, const Palette*)
{
    Bitmap image = imageFromDib(dib);
    // The old bitmaps leave the contexts before they are replaced; BuildMask selects the new pair.
    m_imageDC.RestoreBitmap();
    m_maskDC.RestoreBitmap();
    static_cast<Bitmap&>(*this) = image;
    if (m_keyFromCorner && !isNull())
        m_transparent = pixel(0, 0);
    BuildMask();
}

bool XCBitmap::IsOpaqueAt(int x, int y) const
{
    // Points outside the mask count as transparent, so a hit test needs no range check of its own.
    return !m_mask.isNull() && x >= 0 && y >= 0 && x < m_mask.width() && y < m_mask.height() && !m_mask.isWhite(x, y);
}

void XCBitmap::CopyInto(XCBitmap& target, const Rect& source, Point destination) const
{
    if (isNull() || target.isNull())
        return;
    DeviceContext image = DeviceContext::forBitmap(*this), mask = DeviceContext::forBitmap(m_mask);
    // Both copies overwrite the target rectangle outright, transparent pixels included, so the
    // target's old image and mask there are lost together.
    target.m_imageDC.bitBlt(destination.x, destination.y, source.width(), source.height(), &image, source.left,
                            source.top, SRCCOPY);
    target.m_maskDC.bitBlt(destination.x, destination.y, source.width(), source.height(), &mask, source.left,
                           source.top, SRCCOPY);
}

void XCBitmap::StretchFrom(const XCBitmap& source, const Rect& sourceRect, const Rect& destRect, int stretchMode)
{
    if (isNull() || source.isNull())
        return;
    DeviceContext image = DeviceContext::forBitmap(source), mask = DeviceContext::forBitmap(source.m_mask);
    // The two mono modes merge dropped pixels by AND or OR, which suits a mask but distorts
    // colours, so the image is averaged instead.
    const int imageMode = (stretchMode == BLACKONWHITE || stretchMode == WHITEONBLACK) ? HALFTONE : stretchMode;
    m_imageDC.setStretchBltMode(imageMode);
    m_imageDC.stretchBlt(destRect.left, destRect.top, destRect.width(), destRect.height(), &image, sourceRect.left,
                         sourceRect.top, sourceRect.width(), sourceRect.height(), SRCCOPY);
    m_maskDC.setStretchBltMode(stretchMode);
    m_maskDC.stretchBlt(destRect.left, destRect.top, destRect.width(), destRect.height(), &mask, sourceRect.left,
                        sourceRect.top, sourceRect.width(), sourceRect.height(), SRCCOPY);
    // Averaged colours would leave traces where the mask is white: black
    // there keeps the transparent parts transparent.
    m_imageDC.bitBlt(destRect.left, destRect.top, destRect.width(), destRect.height(), &m_maskDC, destRect.left,
                         destRect.top, kAndNotSource);
}

void XCBitmap::Draw(DeviceContext& dc, const Rect& dest, Point source) const
{
    if (isNull() || m_mask.isNull())
        return;
    // One pass with the same pixels as mask AND, then image OR.
    dc.maskedBlt(dest.left, dest.top, dest.width(), dest.height(), *this, m_mask, source.x, source.y);
}

void XCBitmap::StretchDraw(DeviceContext& dc, const Rect& dest, const Rect& source) const
{
    if (isNull() || m_mask.isNull())
        return;
    // Equal sizes need no scaling and take the single pass of Draw.
    if (dest.width() == source.width() && dest.height() == source.height())
    {
        Draw(dc, dest, {source.left, source.top});
        return;
    }
    DeviceContext image = DeviceContext::forBitmap(*this), mask = DeviceContext::forBitmap(m_mask);
    // The mask must go first. Where it is white, a destination pixel 0x123456 stays as it is
    // through the AND, and the OR with the black image keeps it; where it is black, the AND clears
    // the pixel and the OR puts the image colour there.
    dc.stretchBlt(dest.left, dest.top, dest.width(), dest.height(), &mask, source.left, source.top, source.width(),
                  source.height(), SRCAND);
    dc.stretchBlt(dest.left, dest.top, dest.width(), dest.height(), &image, source.left, source.top, source.width(),
                  source.height(), SRCPAINT);
}
