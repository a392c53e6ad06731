#pragma once

#include "gdi/Bitmap.h"
#include "gdi/DeviceContext.h"
#include "gdi/Palette.h"
#include "gdi/Types.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform
{

// A packed device-independent bitmap: a 40-byte info header, the colour
// table (blue, green, red, 0 per entry) and the pixel rows, bottom-up, each
// padded to 4 bytes; 1, 4 or 8 bits (indexed) or 24 bits (blue, green, red)
// a pixel, uncompressed.
struct PackedDibLayout
{
    int width = 0;
    int height = 0;
    int bitCount = 0;
    int colorCount = 0;
    std::size_t rowSize = 0;
    std::size_t imageSize = 0;
    std::size_t colorTableOffset = 0; // from the start of the block
    std::size_t pixelOffset = 0;
};

constexpr int kDibHeaderSize = 40;
constexpr int kDibMaxSide = 32767;
constexpr std::uint64_t kDibMaxImageSize = 256ull * 1024 * 1024;
// The largest picture a picture file of the game may hold: a side of at most
// 8192 pixels and at most 16 Mi pixels in all (64 MiB once converted), many
// times the largest sheet the game draws. Readers of picture files refuse
// larger ones before they allocate anything for them.
constexpr int kPictureMaxSide = 8192;
constexpr std::uint64_t kPictureMaxPixels = 16ull * 1024 * 1024;

// Whether a picture of that size is within the bounds above; false with the
// reason otherwise.
bool pictureWithinBounds(std::int64_t width, std::int64_t height, std::string* error);

// The colour-table size of a depth: 2, 16, 256, 0 for 24 bits, -1 otherwise.
int dibDepthColorCount(int bitCount);
// Bytes per row, padded to 4 bytes.
std::uint64_t dibRowSize(std::int64_t width, int bitCount);

// Checks a block: header size 40, width and height 1..32767, planes 1, no
// compression, a depth of 1, 4, 8 or 24, the colour count (colours used,
// lowered to the depth's count; the depth's count when 0), an image of at
// most 256 MiB, and all of it inside the block. False with the reason.
bool inspectPackedDib(const std::uint8_t* block, std::size_t size, PackedDibLayout* layout, std::string* error);

// A colour bitmap with the DIB's pixels (indices beyond the colour table
// read black); null when the block is malformed.
Bitmap bitmapFromDib(const std::uint8_t* block, std::size_t size);
// A mask: white where the DIB's colour is nearer white than black.
MonoBitmap monoBitmapFromDib(const std::uint8_t* block, std::size_t size);
// Sets the bitmap's pixels from the DIB, over the part both cover.
bool setBitmapFromDib(Bitmap& bitmap, const std::uint8_t* block, std::size_t size);
// Fills the DIB's pixel rows from the bitmap (the block's header says size
// and depth; indexed depths take the nearest colour of the table). Pixels
// beyond the bitmap are written black (index 0).
bool getDibFromBitmap(const Bitmap& bitmap, std::uint8_t* block, std::size_t size);
// Draws the DIB's pixels into the device context: the destination rectangle
// from the source point (top-left origin of the picture).
bool setDibBitsToDevice(DeviceContext& dc, const Rect& dest, Point source, const std::uint8_t* block,
                        std::size_t size);
bool stretchDibBits(DeviceContext& dc, const Rect& dest, const Rect& source, const std::uint8_t* block,
                    std::size_t size, std::uint32_t rop);
// The DIB's colour table as a palette.
Palette paletteFromDib(const std::uint8_t* block, std::size_t size);

} // namespace platform
