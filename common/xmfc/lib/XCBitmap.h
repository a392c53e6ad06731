#pragma once

#include "Dib.h"
#include "XCMemoryDC.h"

#include "gdi/Bitmap.h"
#include "gdi/DeviceContext.h"
#include "gdi/Palette.h"
#include "gdi/Types.h"

// A sprite: a colour image drawn transparently through a mask made from its
// transparent colour (by default the top-left pixel). Where the image has
// exactly that colour the mask is white and the destination shows through;
// the image is black there (unless the colour is black already), so that
// mask AND then image OR paints the image elsewhere.
class XCBitmap : public platform::Bitmap
{
public:
    explicit XCBitmap(const Dib& dib, const platform::Palette* palette = nullptr);
    explicit XCBitmap(const platform::Bitmap& bitmap, const platform::Palette* palette = nullptr);
    XCBitmap(const Dib& dib, platform::ColorRef transparent, const platform::Palette* palette = nullptr);
    XCBitmap(const Dib& dib, const Dib& maskDib, const platform::Palette* palette = nullptr);
    // A blank bitmap; white is the transparent colour, the mask all opaque.
    XCBitmap(platform::DeviceContext& dc, int width, int height);
    // The source stretched to numerator / denominator of its size: the image
    // with the stretch mode (halftone in place of the two mono modes), the
    // mask with the mode as given.
    XCBitmap(const XCBitmap& source, const platform::Palette* palette, int numerator, int denominator, int stretchMode);
    ~XCBitmap();
    XCBitmap(const XCBitmap&) = delete;
    XCBitmap& operator=(const XCBitmap&) = delete;

    // Replaces the image and builds the mask again.
    void LoadDib(const Dib& dib, const platform::Palette* palette = nullptr);
    bool IsOpaqueAt(int x, int y) const;
    // Copies the image and mask of a rectangle into another sprite at a point.
    void CopyInto(XCBitmap& target, const platform::Rect& source, platform::Point destination) const;
    // Stretches a rectangle of another sprite's image and mask into one of this.
    void StretchFrom(const XCBitmap& source, const platform::Rect& sourceRect, const platform::Rect& destRect,
                     int stretchMode);

    // Transparent drawing from the source point over the rectangle's size.
    void Draw(platform::DeviceContext& dc, const platform::Rect& dest, platform::Point source) const;
    void StretchDraw(platform::DeviceContext& dc, const platform::Rect& dest, const platform::Rect& source) const;

    platform::ColorRef TransparentColor() const { return m_transparent; }
    const platform::MonoBitmap& Mask() const { return m_mask; }
    XCMemoryDC& ImageDC() { return m_imageDC; }
    XCMemoryDC& MaskDC() { return m_maskDC; }

private:
    void Select();
    void BuildMask();

    XCMemoryDC m_imageDC;
    XCMemoryDC m_maskDC;
    platform::MonoBitmap m_mask;
    platform::ColorRef m_transparent = platform::RGB(255, 255, 255);
    bool m_keyFromCorner = true;
};
