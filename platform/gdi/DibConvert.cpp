/*
 * Converts between packed DIB blocks in memory and the platform's bitmaps, and draws such blocks
 * into device contexts. Each function that takes a block has it checked by inspectPackedDib,
 * directly or through bitmapFromDib, and the resulting PackedDibLayout gives the offsets that the
 * pixel loops then use without further checks. Reading goes through convertPart into a 32-bit
 * bitmap, which is returned, reduced to a mask, or passed to bitBlt or stretchBlt.
 * getDibFromBitmap goes the other way and writes into the caller's block. Both directions flip the
 * rows, since the block stores the bottom row first.
 */
#include "gdi/DibConvert.h"

#include "gdi/BitmapData.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace platform
{

namespace
{
// Puts the little-endian value together byte by byte, so the block needs no alignment and the
// host's byte order does not matter: 28 00 00 00 reads as 40.
std::uint32_t readU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::int32_t readI32(const std::uint8_t* p) { return static_cast<std::int32_t>(readU32(p)); }
std::uint16_t readU16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Returns false so that a check can report and leave in one statement. A null error pointer drops
// the reason.
bool fail(std::string* error, const char* reason)
{
    if (error)
        *error = reason;
    return false;
}

bool fail(std::string* error, const std::string& reason) { return fail(error, reason.c_str()); }

// The colour (0xFFRRGGBB) of table entry i, black beyond the table.
inline std::uint32_t tableColor(const std::uint8_t* table, int count, unsigned index)
{
    // A table may hold fewer colours than the depth can index; without this test a larger index
    // would read pixel bytes as a colour.
    if (index >= static_cast<unsigned>(count))
        return 0xFF000000u;
    // Entries are stored blue, green, red and a fourth byte that is ignored: 10 20 30 00 gives
    // FF302010.
    const std::uint8_t* e = table + 4 * index;
    return 0xFF000000u | (static_cast<std::uint32_t>(e[2]) << 16) | (static_cast<std::uint32_t>(e[1]) << 8) | e[0];
}

// Pixel x of a row, as 0xFFRRGGBB.
inline std::uint32_t dibPixel(const std::uint8_t* row, int x, int bitCount, const std::uint8_t* table, int count)
{
    switch (bitCount)
    {
    case 1:
        // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1.
        return tableColor(table, count, (row[x >> 3] >> (7 - (x & 7))) & 1u);
    case 4:
        // Even columns are in the high half of the byte, odd ones in the low half: x = 5 is the
        // low half of byte 2.
        return tableColor(table, count, (x & 1) ? (row[x >> 1] & 0x0Fu) : (row[x >> 1] >> 4));
    case 8:
        return tableColor(table, count, row[x]);
    default:
    {
        const std::uint8_t* p = row + 3 * x;
        return 0xFF000000u | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) | p[0];
    }
    }
}

// Converts the DIB's rectangle (top-down picture coordinates, inside it)
// into a colour bitmap. Indexed pictures go through their table once turned
// into pixels, black beyond its entries.
Bitmap convertPart(const std::uint8_t* block, const PackedDibLayout& l, int sx, int sy, int w, int h)
{
    // Every pixel is written below: no fill first.
    Bitmap out(makeUnfilledBitmapData(w, h, false));
    if (out.isNull())
        return out;
    Bitmap::Data& d = *out.data();
    const std::uint8_t* table = block + l.colorTableOffset;
    std::uint32_t palette[256];
    // All 256 slots are filled even for a short table, so the 8-bit and 4-bit loops can index with
    // any value without a test per pixel.
    if (l.bitCount <= 8)
        for (unsigned i = 0; i < 256; ++i)
            palette[i] = tableColor(table, l.colorCount, i);
    for (int y = 0; y < h; ++y)
    {
        // Rows are stored bottom-up.
        const std::uint8_t* row = block + l.pixelOffset + static_cast<std::size_t>(l.height - 1 - (sy + y)) * l.rowSize;
        auto* o = d.line32(y);
        switch (l.bitCount)
        {
        case 24:
        {
            const std::uint8_t* p = row + 3 * sx;
            for (int x = 0; x < w; ++x, p += 3)
                o[x] = 0xFF000000u | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) | p[0];
            break;
        }
        case 8:
        {
            const std::uint8_t* p = row + sx;
            for (int x = 0; x < w; ++x)
                o[x] = palette[p[x]];
            break;
        }
        case 4:
            for (int x = 0; x < w; ++x)
            {
                // The half of the byte depends on the picture's column, not on x, because the part
                // may start at an odd column: sx = 3 begins with the low half of byte 1.
                const int px = sx + x;
                o[x] = palette[(px & 1) ? (row[px >> 1] & 0x0Fu) : (row[px >> 1] >> 4)];
            }
            break;
        // Of the depths inspectPackedDib accepts, only 1 bit gets here.
        default:
            for (int x = 0; x < w; ++x)
                o[x] = dibPixel(row, sx + x, l.bitCount, table, l.colorCount);
            break;
        }
    }
    return out;
}

// Scans the table for the smallest squared distance in red, green and blue. The strict comparison
// gives ties to the lower index, and an empty table yields 0. Grey 808080 against black and white
// has distances 49152 and 48387, so it takes white.
int nearestIndex(std::uint32_t color, const std::uint8_t* table, int count)
{
    int best = 0;
    long bestDistance = std::numeric_limits<long>::max();
    const int r = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF, b = color & 0xFF;
    for (int i = 0; i < count; ++i)
    {
        const std::uint8_t* e = table + 4 * i;
        const long dr = r - e[2], dg = g - e[1], db = b - e[0];
        const long distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = i;
            if (distance == 0)
                break;
        }
    }
    return best;
}
} // namespace

int dibDepthColorCount(int bitCount)
{
    switch (bitCount)
    {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    case 24:
        return 0;
    default:
        return -1;
    }
}

// Rounds the row's bits up to whole 32-bit words. Five pixels of 24 bits are 120 bits: (120 + 31)
// / 32 = 4 words, 16 bytes, one of them padding. A width or depth that is not positive gives 0.
std::uint64_t dibRowSize(std::int64_t width, int bitCount)
{
    if (width <= 0 || bitCount <= 0)
        return 0;
    return ((static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bitCount) + 31) / 32) * 4;
}

// The sign is ignored, so a height of -600 counts as 600. The sides are tested before they are
// multiplied, which keeps the product small. A picture of 8192 x 2048 just meets the pixel limit;
// one more row exceeds it.
bool pictureWithinBounds(std::int64_t width, std::int64_t height, std::string* error)
{
    const std::int64_t w = width < 0 ? -width : width;
    const std::int64_t h = height < 0 ? -height : height;
    if (w <= kPictureMaxSide && h <= kPictureMaxSide &&
        static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) <= kPictureMaxPixels)
        return true;
    return fail(error, "the picture is " + std::to_string(w) + " x " + std::to_string(h) +
                           " pixels, larger than any picture of the game may be (at most " +
                           std::to_string(kPictureMaxSide) + " pixels a side and " +
                           std::to_string(kPictureMaxPixels) + " pixels in all)");
}

bool inspectPackedDib(const std::uint8_t* block, std::size_t size, PackedDibLayout* layout, std::string* error)
{
    // The length must be checked first: the fields read below all lie within these 40 bytes.
    if (!block || size < static_cast<std::size_t>(kDibHeaderSize))
        return fail(error, "the picture's header is incomplete");
    if (readU32(block) != static_cast<std::uint32_t>(kDibHeaderSize))
        return fail(error, "the picture's header is not the 40-byte form");
    const std::int32_t width = readI32(block + 4), height = readI32(block + 8);
    if (width < 1 || width > kDibMaxSide)
        return fail(error, "the picture's width is outside 1 to 32767");
    if (height < 1 || height > kDibMaxSide)
        return fail(error, "the picture's height is outside 1 to 32767 (top-down pictures are not read)");
    if (readU16(block + 12) != 1)
        return fail(error, "the picture has more than one plane");
    const int bitCount = readU16(block + 14);
    const int depthColors = dibDepthColorCount(bitCount);
    if (depthColors < 0)
        return fail(error, "the picture's depth is not 1, 4, 8 or 24 bits");
    if (readU32(block + 16) != 0)
        return fail(error, "the picture is compressed");
    const std::uint32_t used = readU32(block + 32);
    // The minimum is taken before the cast to int, so a huge stored count cannot turn negative. At
    // 8 bits, a count of 0 gives 256 colours, 20 gives 20 and 300 gives 256.
    const int colors = used == 0 ? depthColors : static_cast<int>(std::min<std::uint64_t>(used, static_cast<std::uint64_t>(depthColors)));
    const std::uint64_t rowSize = dibRowSize(width, bitCount);
    // Computed in 64 bits because the sides alone allow about 3.2 billion bytes at 24 bits, too
    // many for an int. The limit is applied before the sizes are narrowed to size_t.
    const std::uint64_t imageSize = rowSize * static_cast<std::uint64_t>(height);
    if (imageSize > kDibMaxImageSize)
        return fail(error, "the picture is larger than 256 MiB");
    const std::uint64_t needed = static_cast<std::uint64_t>(kDibHeaderSize) + 4ull * static_cast<std::uint64_t>(colors) + imageSize;
    if (needed > size)
        return fail(error, "the picture's colour table or pixels are cut short");
    // Filled in only once all checks have passed, so a failed call leaves the caller's layout as
    // it was. A null pointer asks for the check alone.
    if (layout)
    {
        layout->width = width;
        layout->height = height;
        layout->bitCount = bitCount;
        layout->colorCount = colors;
        layout->rowSize = static_cast<std::size_t>(rowSize);
        layout->imageSize = static_cast<std::size_t>(imageSize);
        layout->colorTableOffset = static_cast<std::size_t>(kDibHeaderSize);
        layout->pixelOffset = static_cast<std::size_t>(kDibHeaderSize + 4 * colors);
    }
    return true;
}

Bitmap bitmapFromDib(const std::uint8_t* block, std::size_t size)
{
    PackedDibLayout l;
    if (!inspectPackedDib(block, size, &l, nullptr))
        return Bitmap();
    return convertPart(block, l, 0, 0, l.width, l.height);
}

// Goes through the colour bitmap so that all depths share one decoding path, then reduces each
// pixel with toMonoValue. A null colour bitmap gives a null mask.
MonoBitmap monoBitmapFromDib(const std::uint8_t* block, std::size_t size)
{
    const Bitmap color = bitmapFromDib(block, size);
    if (color.isNull())
        return MonoBitmap();
    MonoBitmap mask(color.width(), color.height());
    const QImage& src = color.data()->image;
    Bitmap::Data& dst = *mask.data();
    for (int y = 0; y < src.height(); ++y)
    {
        const auto* s = reinterpret_cast<const std::uint32_t*>(src.constScanLine(y));
        std::uint8_t* d = dst.line(y);
        for (int x = 0; x < src.width(); ++x)
            d[x] = toMonoValue(fromPixel(s[x]));
    }
    return mask;
}

bool setBitmapFromDib(Bitmap& bitmap, const std::uint8_t* block, std::size_t size)
{
    PackedDibLayout l;
    if (bitmap.isNull() || !inspectPackedDib(block, size, &l, nullptr))
        return false;
    // Both pictures are aligned at their top-left corners. An 80 x 60 DIB on a 100 x 50 bitmap
    // replaces 80 x 50 pixels, and the rest of the bitmap keeps its contents.
    const int w = std::min(l.width, bitmap.width()), h = std::min(l.height, bitmap.height());
    const Bitmap part = convertPart(block, l, 0, 0, w, h);
    DeviceContext dst = DeviceContext::forBitmap(bitmap), src = DeviceContext::forBitmap(part);
    return dst.bitBlt(0, 0, w, h, &src, 0, 0, SRCCOPY);
}

// The caller must have filled in the header and, for indexed depths, the colour table beforehand.
// Both are only read here; the pixel rows are overwritten entirely.
bool getDibFromBitmap(const Bitmap& bitmap, std::uint8_t* block, std::size_t size)
{
    PackedDibLayout l;
    if (bitmap.isNull() || !inspectPackedDib(block, size, &l, nullptr))
        return false;
    const std::uint8_t* table = block + l.colorTableOffset;
    for (int y = 0; y < l.height; ++y)
    {
        std::uint8_t* row = block + l.pixelOffset + static_cast<std::size_t>(l.height - 1 - y) * l.rowSize;
        // Clears the padding bytes, and the 4-bit and 1-bit cases need the zeros because they OR
        // their pixels into shared bytes.
        std::memset(row, 0, l.rowSize);
        for (int x = 0; x < l.width; ++x)
        {
            const ColorRef c = bitmap.pixel(x, y);
            // In the indexed depths this black goes through nearestIndex like any other colour.
            const std::uint32_t p = c == CLR_INVALID ? 0xFF000000u : toPixel(c);
            switch (l.bitCount)
            {
            case 24:
                row[3 * x] = static_cast<std::uint8_t>(p & 0xFF);
                row[3 * x + 1] = static_cast<std::uint8_t>((p >> 8) & 0xFF);
                row[3 * x + 2] = static_cast<std::uint8_t>((p >> 16) & 0xFF);
                break;
            case 8:
                row[x] = static_cast<std::uint8_t>(nearestIndex(p, table, l.colorCount));
                break;
            case 4:
                // The even column fills the high half and the odd one the low half: indices 3 and
                // 5 make the byte 35 in hexadecimal.
                row[x >> 1] |= static_cast<std::uint8_t>(nearestIndex(p, table, l.colorCount) << ((x & 1) ? 0 : 4));
                break;
            case 1:
                row[x >> 3] |= static_cast<std::uint8_t>((nearestIndex(p, table, l.colorCount) & 1) << (7 - (x & 7)));
                break;
            default:
                break;
            }
        }
    }
    return true;
}

// Copies pixels one to one; the destination's size only says how much of the picture is wanted.
// Just the part inside the picture is converted, which keeps small pieces of a large sheet cheap.
bool setDibBitsToDevice(DeviceContext& dc, const Rect& dest, Point source, const std::uint8_t* block, std::size_t size)
{
    PackedDibLayout l;
    if (!inspectPackedDib(block, size, &l, nullptr))
        return false;
    // Only the part of the source rectangle inside the picture is drawn.
    const Rect wanted = rectOfSize(source.x, source.y, dest.width(), dest.height());
    const Rect inside = wanted.intersected({0, 0, l.width, l.height});
    // Having nothing to draw counts as success; false is left for a bad block or a failed blit.
    if (inside.isEmpty())
        return true;
    const Bitmap part = convertPart(block, l, inside.left, inside.top, inside.width(), inside.height());
    DeviceContext src = DeviceContext::forBitmap(part);
    // The target moves by as much as was cut off at the left and top. With source.x = -5 and
    // dest.left = 20, drawing starts at 25.
    return dc.bitBlt(dest.left + (inside.left - source.x), dest.top + (inside.top - source.y), inside.width(),
                     inside.height(), &src, 0, 0, SRCCOPY);
}

bool stretchDibBits(DeviceContext& dc, const Rect& dest, const Rect& source, const std::uint8_t* block,
                    std::size_t size, std::uint32_t rop)
{
    // The whole picture is converted, so the source rectangle can be passed on in picture
    // coordinates. It is not cropped here, unlike in setDibBitsToDevice.
    const Bitmap whole = bitmapFromDib(block, size);
    if (whole.isNull())
        return false;
    DeviceContext src = DeviceContext::forBitmap(whole);
    return dc.stretchBlt(dest.left, dest.top, dest.width(), dest.height(), &src, source.left, source.top,
                         source.width(), source.height(), rop);
}

// The result is empty both for a malformed block and for a 24-bit one, whose colour count is 0.
Palette paletteFromDib(const std::uint8_t* block, std::size_t size)
{
    Palette palette;
    PackedDibLayout l;
    if (!inspectPackedDib(block, size, &l, nullptr))
        return palette;
    const std::uint8_t* table = block + l.colorTableOffset;
    for (int i = 0; i < l.colorCount; ++i)
        palette.entries.push_back(RGB(table[4 * i + 2], table[4 * i + 1], table[4 * i]));
    return palette;
}

} // namespace platform
