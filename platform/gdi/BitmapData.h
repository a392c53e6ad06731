#pragma once

// Inside the platform layer only: the pixels behind a Bitmap handle.

#include "gdi/Bitmap.h"

#include <QImage>

namespace platform
{

// Colour bitmaps are QImage::Format_RGB32 (0xFFRRGGBB); mono bitmaps are
// Format_Grayscale8 holding 0 (black) or 255 (white), one byte a pixel so
// that blits stay simple loops.
struct MaskRuns;

struct Bitmap::Data
{
    QImage image;
    bool mono = false;
    std::uint64_t id = 0;
    // Counts the writes, so that what is worked out from the pixels (the
    // runs of a mask) knows when it is stale.
    std::uint64_t generation = 0;
    // A mask's runs for drawing with one image; kept by the mask.
    mutable std::shared_ptr<const MaskRuns> runs;

    // Every write to the pixels goes through these.
    std::uint8_t* line(int y)
    {
        ++generation;
        return image.scanLine(y);
    }
    std::uint32_t* line32(int y) { return reinterpret_cast<std::uint32_t*>(line(y)); }
    void fill(unsigned value)
    {
        ++generation;
        image.fill(value);
    }
};

std::uint64_t nextBitmapId();

inline std::uint32_t toPixel(ColorRef c)
{
    return 0xFF000000u | (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
           (static_cast<std::uint32_t>(GetGValue(c)) << 8) | static_cast<std::uint32_t>(GetBValue(c));
}
inline ColorRef fromPixel(std::uint32_t p)
{
    return RGB(static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF));
}
// The mono value a colour maps to when drawn into a mono bitmap: white when
// nearer white than black.
inline std::uint8_t toMonoValue(ColorRef c)
{
    return (GetRValue(c) + GetGValue(c) + GetBValue(c)) >= 384 ? 255 : 0;
}

std::shared_ptr<Bitmap::Data> makeBitmapData(int width, int height, bool mono);
// The same with its pixels left as they come: for a writer that sets every
// pixel itself.
std::shared_ptr<Bitmap::Data> makeUnfilledBitmapData(int width, int height, bool mono);

} // namespace platform
