/*
 * Turns a description of a BMP file into its bytes, so that a test can spoil one field and keep
 * the others valid. A BmpFields starts as a 1 x 1 picture of 24 bits without any pixel bytes; the
 * test sets what it needs and passes it to buildBmp, which appends headers, table, gap and pixels
 * in file order. Nothing is checked: a value that contradicts the data is written as it stands.
 */
#pragma once

// BMP files written field by field in the test, independent of the code
// under test.

#include <cstdint>
#include <string>
#include <vector>

struct BmpFields
{
    char type[2] = {'B', 'M'};
    std::int64_t fileSize = -1;    // -1: the true size
    std::int64_t pixelOffset = -1; // -1: right after the colour table
    std::uint32_t headerSize = 40;
    std::int32_t width = 1;
    std::int32_t height = 1;
    std::uint16_t planes = 1;
    std::uint16_t bits = 24;
    std::uint32_t compression = 0;
    std::int64_t imageSize = -1; // -1: height x row size
    std::uint32_t colorsUsed = 0;
    std::vector<std::uint32_t> table; // 0x00RRGGBB per entry
    std::vector<std::uint8_t> gap;    // bytes between the table and the pixels
    std::vector<std::uint8_t> pixels; // the rows as stored, bottom row first
};

// Lowest byte first: putLE(out, 0x123456, 4) appends 56 34 12 00. bytes must not exceed 8, the
// width of v.
inline void putLE(std::vector<std::uint8_t>& out, std::uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Rounds a row up to whole 32-bit words: width 3 at 24 bits is 72 bits, (72 + 31) / 32 = 3 words,
// 12 bytes.
inline std::uint32_t rowBytes(std::int64_t width, int bits)
{
    return static_cast<std::uint32_t>(((width * bits + 31) / 32) * 4);
}

inline std::vector<std::uint8_t> buildBmp(const BmpFields& f)
{
    const std::uint32_t tableBytes = static_cast<std::uint32_t>(4 * f.table.size());
    const std::uint32_t offset = f.pixelOffset >= 0 ? static_cast<std::uint32_t>(f.pixelOffset)
                                                    : 14 + f.headerSize + tableBytes + static_cast<std::uint32_t>(f.gap.size());
    // Left at -1, the field holds the number of bytes in pixels; width, height and bits play no
    // part.
    const std::uint32_t image =
        f.imageSize >= 0 ? static_cast<std::uint32_t>(f.imageSize) : static_cast<std::uint32_t>(f.pixels.size());
    std::vector<std::uint8_t> out;
    out.push_back(static_cast<std::uint8_t>(f.type[0]));
    out.push_back(static_cast<std::uint8_t>(f.type[1]));
    const std::uint32_t total = 14 + f.headerSize + tableBytes + static_cast<std::uint32_t>(f.gap.size()) +
                                static_cast<std::uint32_t>(f.pixels.size());
    putLE(out, f.fileSize >= 0 ? static_cast<std::uint64_t>(f.fileSize) : total, 4);
    putLE(out, 0, 4);
    putLE(out, offset, 4);
    putLE(out, f.headerSize, 4);
    putLE(out, static_cast<std::uint32_t>(f.width), 4);
    putLE(out, static_cast<std::uint32_t>(f.height), 4);
    putLE(out, f.planes, 2);
    putLE(out, f.bits, 2);
    putLE(out, f.compression, 4);
    putLE(out, image, 4);
    putLE(out, 0, 4);
    putLE(out, 0, 4);
    putLE(out, f.colorsUsed, 4);
    putLE(out, 0, 4);
    // Size 108 adds 68 zeros; a size below 40 adds none, and the 40 bytes above stay.
    for (std::uint32_t i = 40; i < f.headerSize; ++i)
        out.push_back(0);
    for (std::uint32_t c : f.table)
        putLE(out, c, 4);
    out.insert(out.end(), f.gap.begin(), f.gap.end());
    out.insert(out.end(), f.pixels.begin(), f.pixels.end());
    return out;
}

inline std::string asString(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }
