/*
 * Checks the conversion of packed DIBs, where header, colour table and pixel rows share one block
 * of memory, into bitmaps and back, and the refusal of malformed blocks. The helpers write the
 * blocks byte by byte, so the expected values do not depend on the converter under test. Pixels
 * start at byte 40 plus 4 for each table entry, which is where the offsets in the tests come from.
 */
#include "gdi/DibConvert.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace platform;

namespace
{
// Stores the lowest byte first: 0x00FF8000 becomes 00 80 FF 00. The four bytes must already exist
// in b.
void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A packed DIB written field by field: header, table, rows as given
// (bottom row first).
std::vector<std::uint8_t> packed(int width, int height, int bits, std::vector<std::uint32_t> table,
                                 std::vector<std::uint8_t> rows, std::uint32_t colorsUsed = 0)
{
    // The block starts out zeroed, so fields not written below, such as the compression at byte
    // 16, read as 0.
    std::vector<std::uint8_t> b(40 + 4 * table.size());
    put32(b, 0, 40);
    put32(b, 4, static_cast<std::uint32_t>(width));
    put32(b, 8, static_cast<std::uint32_t>(height));
    b[12] = 1;
    b[14] = static_cast<std::uint8_t>(bits);
    put32(b, 32, colorsUsed);
    for (std::size_t i = 0; i < table.size(); ++i)
        put32(b, 40 + 4 * i, table[i]); // 0x00RRGGBB is blue, green, red, 0 in memory
    b.insert(b.end(), rows.begin(), rows.end());
    return b;
}
} // namespace

TEST(DibConvertTest, EachDepthReadsToTheRightPixels)
{
    // 1 bit, 3 x 2: top row 1 0 1, bottom row 0 1 1; rows padded to 4 bytes.
    auto one = packed(3, 2, 1, {0x000000, 0xFF8000}, {0b01100000, 0, 0, 0, 0b10100000, 0, 0, 0});
    Bitmap b1 = bitmapFromDib(one.data(), one.size());
    ASSERT_FALSE(b1.isNull());
    // In a 1-bit row the highest bit is the leftmost pixel. The image's top row is the second one
    // in the block, 101, and index 1 is the table's 0xFF8000.
    EXPECT_EQ(b1.pixel(0, 0), RGB(255, 128, 0));
    EXPECT_EQ(b1.pixel(1, 0), RGB(0, 0, 0));
    EXPECT_EQ(b1.pixel(2, 0), RGB(255, 128, 0));
    EXPECT_EQ(b1.pixel(0, 1), RGB(0, 0, 0));
    EXPECT_EQ(b1.pixel(2, 1), RGB(255, 128, 0));

    // 4 bits, 3 x 1: indices 2, 0, 1.
    auto four = packed(3, 1, 4, {0x000000, 0x0000FF, 0x00FF00}, {0x20, 0x10, 0, 0}, 3);
    Bitmap b4 = bitmapFromDib(four.data(), four.size());
    ASSERT_FALSE(b4.isNull());
    // The high half of a byte is the left pixel: 0x20 0x10 gives 2, 0, 1 and an unused 0.
    EXPECT_EQ(b4.pixel(0, 0), RGB(0, 255, 0));
    EXPECT_EQ(b4.pixel(1, 0), RGB(0, 0, 0));
    EXPECT_EQ(b4.pixel(2, 0), RGB(0, 0, 255));

    // 8 bits with a two-entry table: an index beyond it reads black.
    auto eight = packed(2, 1, 8, {0x102030, 0xFFFFFF}, {1, 200, 0, 0}, 2);
    Bitmap b8 = bitmapFromDib(eight.data(), eight.size());
    ASSERT_FALSE(b8.isNull());
    EXPECT_EQ(b8.pixel(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(b8.pixel(1, 0), RGB(0, 0, 0));

    // 24 bits, 3 x 1: blue, green, red per pixel, 9 bytes padded to 12.
    auto rgb = packed(3, 1, 24, {}, {0x30, 0x20, 0x10, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0});
    Bitmap b24 = bitmapFromDib(rgb.data(), rgb.size());
    ASSERT_FALSE(b24.isNull());
    EXPECT_EQ(b24.pixel(0, 0), RGB(0x10, 0x20, 0x30));
    EXPECT_EQ(b24.pixel(1, 0), RGB(0xFF, 0, 0));
    EXPECT_EQ(b24.pixel(2, 0), RGB(0, 0, 255));
}

TEST(DibConvertTest, MalformedBlocksAreRefusedWithAReason)
{
    // A row of two pixels takes 6 bytes, padded to 8, so two rows make 16 and the whole block 56.
    const auto good = packed(2, 2, 24, {}, std::vector<std::uint8_t>(16, 0));
    struct Row
    {
        const char* name;
        // Byte offset of the field to spoil; wide tells a 4-byte field from a 2-byte one.
        std::size_t at;
        std::uint32_t value;
        bool wide;
        std::string reason;
    };
    const Row rows[] = {
        {"header size 12", 0, 12, true, "40-byte"},
        {"width 0", 4, 0, true, "width"},
        {"width 2^20", 4, 1u << 20, true, "width"},
        {"top-down", 8, static_cast<std::uint32_t>(-2), true, "height"},
        {"two planes", 12, 2, false, "plane"},
        {"32 bits", 14, 32, false, "depth"},
        {"16 bits", 14, 16, false, "depth"},
        {"run-length", 16, 1, true, "compressed"},
    };
    for (const Row& row : rows)
    {
        auto b = good;
        if (row.wide)
            put32(b, row.at, row.value);
        else
        {
            // Planes and depth are neighbours at 12 and 14. Writing four bytes at 12 would
            // overwrite the depth too, and the refusal could then name the wrong field.
            b[row.at] = static_cast<std::uint8_t>(row.value);
            b[row.at + 1] = static_cast<std::uint8_t>(row.value >> 8);
        }
        std::string error;
        EXPECT_FALSE(inspectPackedDib(b.data(), b.size(), nullptr, &error)) << row.name;
        EXPECT_NE(error.find(row.reason), std::string::npos) << row.name << ": " << error;
        EXPECT_TRUE(bitmapFromDib(b.data(), b.size()).isNull()) << row.name;
    }
    std::string error;
    EXPECT_FALSE(inspectPackedDib(good.data(), good.size() - 1, nullptr, &error)) << "one pixel byte short";
    EXPECT_FALSE(inspectPackedDib(good.data(), 39, nullptr, &error));
    EXPECT_TRUE(inspectPackedDib(good.data(), good.size(), nullptr, &error)) << error;
    // 32767 x 32767 at 24 bits is over 256 MiB.
    auto huge = good;
    put32(huge, 4, 32767);
    put32(huge, 8, 32767);
    // A row is 98301 bytes, padded to 98304, and 32767 of them come to 3221127168 bytes. The size
    // bound is the reason given although the block itself still has just 56 bytes.
    EXPECT_FALSE(inspectPackedDib(huge.data(), huge.size(), nullptr, &error));
    EXPECT_NE(error.find("256 MiB"), std::string::npos);
}

TEST(DibConvertTest, BitmapPixelsGoBackIntoTheDibRows)
{
    Bitmap b(3, 2);
    b.setPixel(0, 0, RGB(1, 2, 3));
    b.setPixel(2, 1, RGB(250, 0, 5));
    // Filled with 0xEE so that padding the conversion leaves unwritten would show.
    auto dib = packed(3, 2, 24, {}, std::vector<std::uint8_t>(24, 0xEE));
    ASSERT_TRUE(getDibFromBitmap(b, dib.data(), dib.size()));
    // Bottom row first: (2, 1) is in the first row.
    EXPECT_EQ(dib[40 + 6], 5);
    // Pixel (2, 1) starts 6 bytes into the first row, stored blue, green, red, so its red is at 8.
    // The second row begins at 12.
    EXPECT_EQ(dib[40 + 8], 250);
    EXPECT_EQ(dib[40 + 9], 0) << "padding is zero";
    EXPECT_EQ(dib[40 + 12], 3);
    EXPECT_EQ(dib[40 + 14], 1);
    const Bitmap back = bitmapFromDib(dib.data(), dib.size());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(back.pixel(x, y), b.pixel(x, y));

    auto indexed = packed(2, 1, 8, {0x000000, 0xFFFFFF, 0xFF0000}, std::vector<std::uint8_t>(4, 0), 3);
    Bitmap c(2, 1);
    c.setPixel(0, 0, RGB(250, 10, 10));
    c.setPixel(1, 0, RGB(240, 240, 240));
    ASSERT_TRUE(getDibFromBitmap(c, indexed.data(), indexed.size()));
    // Three table entries put the pixels at 40 + 12. (250, 10, 10) lies closest to the red at
    // index 2, and (240, 240, 240) to the white at index 1.
    EXPECT_EQ(indexed[40 + 12], 2) << "nearest colour";
    EXPECT_EQ(indexed[40 + 13], 1);
}
