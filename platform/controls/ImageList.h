#pragma once

#include "gdi/Bitmap.h"
#include "gdi/Types.h"

#include <vector>

namespace platform
{

// Small pictures of one size, by index, each with a mask: the pixels of the
// mask colour are transparent. A tree control shows them beside its items.
class ImageList
{
public:
    ImageList() = default;
    ImageList(int width, int height, ColorRef maskColor);

    bool isNull() const { return m_width <= 0 || m_height <= 0; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    ColorRef maskColor() const { return m_mask; }
    int count() const { return static_cast<int>(m_images.size()); }

    // Adds every whole image of a strip, left to right (the strip's width
    // divided by the image width, its top rows); the index of the first, or
    // -1 when none was added.
    int addStrip(const Bitmap& strip);
    // Adds exactly one image: the top-left part of the bitmap, padded with
    // the mask colour where the bitmap is smaller; its index, or -1 for a
    // null bitmap.
    int addImage(const Bitmap& bitmap);

    // The image (the mask colour where transparent); null out of range.
    Bitmap image(int index) const;
    // Whether the image's pixel is drawn (not the mask colour).
    bool isOpaqueAt(int index, int x, int y) const;

private:
    int m_width = 0;
    int m_height = 0;
    ColorRef m_mask = RGB(255, 255, 255);
    std::vector<Bitmap> m_images;
};

} // namespace platform
