#pragma once

#include "gdi/Types.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace platform
{

// The colour returned for a pixel outside a bitmap.
constexpr ColorRef CLR_INVALID = 0xFFFFFFFF;

// A bitmap handle: 32-bit colour pixels (or one bit per pixel for a
// MonoBitmap). Copies of the handle share the pixels, as a bitmap handle
// selected into several device contexts does; clone() copies them.
class MonoBitmap;

class Bitmap
{
public:
    Bitmap();
    // A colour bitmap of that size, all black; a size of 0 or less gives a null bitmap.
    Bitmap(int width, int height);

    bool isNull() const { return !m_data; }
    explicit operator bool() const { return !isNull(); }
    int width() const;
    int height() const;
    Size size() const { return {width(), height()}; }
    bool isMono() const;

    // CLR_INVALID outside the bitmap. A mono bitmap reads black or white.
    ColorRef pixel(int x, int y) const;
    // A mono bitmap stores white for colours nearer white than black.
    void setPixel(int x, int y, ColorRef color);
    void fill(ColorRef color);

    Bitmap clone() const;
    // In one pass over the pixels: the mask of the key colour (white where
    // a pixel has it, black elsewhere), and with blackenKey those pixels
    // made black, as a sprite draws them. A null mask for a mono or null
    // bitmap.
    MonoBitmap takeColorMask(ColorRef key, bool blackenKey);
    // Whether both handles name the same pixels.
    bool sharesPixelsWith(const Bitmap& other) const { return m_data && m_data == other.m_data; }
    // A number naming the pixels while they live (0 for a null bitmap).
    std::uint64_t id() const;

    struct Data;
    const std::shared_ptr<Data>& data() const { return m_data; }
    explicit Bitmap(std::shared_ptr<Data> data) : m_data(std::move(data)) {}

protected:
    std::shared_ptr<Data> m_data;
};

// A monochrome bitmap (a mask): each pixel black (0) or white (1).
class MonoBitmap : public Bitmap
{
public:
    MonoBitmap() = default;
    explicit MonoBitmap(std::shared_ptr<Data> data) : Bitmap(std::move(data)) {}
    // A mono bitmap of that size, all black.
    MonoBitmap(int width, int height);
    bool isWhite(int x, int y) const { return pixel(x, y) == RGB(255, 255, 255); }
};

} // namespace platform
