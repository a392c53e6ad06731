/*
 * Draws into small bitmaps through device contexts and compares the resulting pixels with sets
 * worked out by hand or with a second way of drawing the same thing. pixelsNot turns a bitmap into
 * the set of pixels that differ from a background, and box and minus build expected sets, so one
 * comparison catches both missing and stray pixels. The background must differ from the drawn
 * colours, or the drawing goes unseen. Contexts draw straight into the bitmap they were made for,
 * which is why the tests read results from the bitmap itself.
 */
#include "PlatformTest.h"

#include "gdi/Bitmap.h"
#include "gdi/DeviceContext.h"
#include "gdi/Region.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace platform;

namespace
{
using PixelSet = std::set<std::pair<int, int>>;

// The pixels of a bitmap that are not the background colour.
PixelSet pixelsNot(const Bitmap& b, ColorRef background)
{
    PixelSet out;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            if (b.pixel(x, y) != background)
                out.insert({x, y});
    return out;
}

// Right and bottom are left out, as in the rectangles under test: box(0, 0, 4, 3) holds the 12
// pixels with x 0 to 3 and y 0 to 2. An empty or reversed range gives an empty set.
PixelSet box(int l, int t, int r, int b)
{
    PixelSet out;
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x)
            out.insert({x, y});
    return out;
}

// The first set is taken by value, so the caller's copy stays whole; pixels of b that are not in a
// are ignored.
PixelSet minus(PixelSet a, const PixelSet& b)
{
    for (const auto& p : b)
        a.erase(p);
    return a;
}

// Used as a background because the default pen draws black and the default brush white, and both
// show against grey.
constexpr ColorRef kGrey = RGB(128, 128, 128);
constexpr ColorRef kWhite = RGB(255, 255, 255);
constexpr ColorRef kBlack = RGB(0, 0, 0);

class GdiTest : public PlatformTest
{
};
} // namespace

TEST_F(GdiTest, RasterOperationsGiveTheExactBytes)
{
    // The last two source pixels have all bits clear and all bits set, so each operation is also
    // tried at both extremes. For the second pair, SRCAND gives RGB(0x30, 0x0C, 0x00) and
    // SRCINVERT gives RGB(0xC3, 0xC3, 0xFF).
    const ColorRef src[4] = {RGB(0x12, 0x34, 0x56), RGB(0xF0, 0x0F, 0xAA), RGB(0, 0, 0), RGB(255, 255, 255)};
    const ColorRef dst[4] = {RGB(0x9A, 0xBC, 0xDE), RGB(0x33, 0xCC, 0x55), RGB(0x80, 0x01, 0xFE), RGB(0x11, 0x22, 0x33)};
    struct Row
    {
        std::uint32_t rop;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        std::uint32_t (*expect)(std::uint32_t s, std::uint32_t d);
        const char* name;
    };
    // The inverting rows mask with 0xFFFFFF because ~ also sets the top byte of the 32-bit value,
    // which a colour read back from a bitmap is expected to have clear.
    const Row rows[] = {
        {SRCCOPY, [](std::uint32_t s, std::uint32_t) { return s; }, "SRCCOPY"},
        {SRCAND, [](std::uint32_t s, std::uint32_t d) { return s & d; }, "SRCAND"},
        {SRCPAINT, [](std::uint32_t s, std::uint32_t d) { return s | d; }, "SRCPAINT"},
        {SRCINVERT, [](std::uint32_t s, std::uint32_t d) { return s ^ d; }, "SRCINVERT"},
        {NOTSRCCOPY, [](std::uint32_t s, std::uint32_t) { return ~s & 0xFFFFFFu; }, "NOTSRCCOPY"},
        {SRCERASE, [](std::uint32_t s, std::uint32_t d) { return s & ~d & 0xFFFFFFu; }, "SRCERASE"},
        {DSTINVERT, [](std::uint32_t, std::uint32_t d) { return ~d & 0xFFFFFFu; }, "DSTINVERT"},
    };
    for (const Row& row : rows)
    {
        // Made anew for each operation, since the transfer overwrites the destination and the next
        // row needs the original values.
        Bitmap s(4, 1), d(4, 1);
        for (int x = 0; x < 4; ++x)
        {
            s.setPixel(x, 0, src[x]);
            d.setPixel(x, 0, dst[x]);
        }
        DeviceContext sdc = DeviceContext::forBitmap(s), ddc = DeviceContext::forBitmap(d);
        ASSERT_TRUE(ddc.bitBlt(0, 0, 4, 1, &sdc, 0, 0, row.rop)) << row.name;
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(d.pixel(x, 0), row.expect(src[x], dst[x])) << row.name << " pixel " << x;
    }
}

TEST_F(GdiTest, AMonoSourceDrawsBlackAndWhiteWhateverTheDestinationColours)
{
    // Only pixel 0 is set; pixel 1 relies on a new mono bitmap starting out black.
    MonoBitmap mask(2, 1);
    mask.setPixel(0, 0, kWhite);
    for (ColorRef text : {kBlack, RGB(255, 0, 0), RGB(0, 255, 0)})
    {
        Bitmap d(2, 1);
        d.fill(RGB(0x40, 0x80, 0xC0));
        DeviceContext ddc = DeviceContext::forBitmap(d), mdc = DeviceContext::forBitmap(mask);
        ddc.setTextColor(text);
        // Were this colour used for white mask pixels, the AND would give 0x40 & 1, 0x80 & 2 and
        // 0xC0 & 3, all 0, and the destination would turn black. White has to act as 0xFFFFFF,
        // which leaves every bit in place.
        ddc.setBkColor(RGB(1, 2, 3));
        ddc.bitBlt(0, 0, 2, 1, &mdc, 0, 0, SRCAND);
        EXPECT_EQ(d.pixel(0, 0), RGB(0x40, 0x80, 0xC0)) << "white keeps the destination";
        EXPECT_EQ(d.pixel(1, 0), kBlack) << "black clears it";
    }
}

TEST_F(GdiTest, AColourSourceBecomesWhiteInAMaskWhereItIsTheSourceBackground)
{
    Bitmap image(3, 1);
    image.setPixel(0, 0, RGB(255, 0, 255));
    // One step away from the key in blue only, to show that the match has no tolerance.
    image.setPixel(1, 0, RGB(255, 0, 254));
    image.setPixel(2, 0, kWhite);
    MonoBitmap mask(3, 1);
    DeviceContext idc = DeviceContext::forBitmap(image), mdc = DeviceContext::forBitmap(mask);
    // The key is the background colour of the source context; the mask's own context is left at
    // its defaults. White at pixel 2 therefore comes out black in the mask, since brightness plays
    // no part.
    idc.setBkColor(RGB(255, 0, 255));
    mdc.bitBlt(0, 0, 3, 1, &idc, 0, 0, SRCCOPY);
    EXPECT_TRUE(mask.isWhite(0, 0));
    EXPECT_FALSE(mask.isWhite(1, 0)) << "only the exact colour is the key";
    EXPECT_FALSE(mask.isWhite(2, 0));
}

TEST_F(GdiTest, AColourMaskInOnePassEqualsTheTwoTransfers)
{
    // A picture of every kind of pixel: the key, near the key, black, white.
    const ColorRef key = RGB(255, 0, 255);
    // The key stands at both ends of the list, and each row starts one colour later. Key pixels
    // thus fall on x = 0 and 5 in the first row and on x = 4 and 5 in the second.
    const ColorRef colours[] = {key, RGB(255, 0, 254), RGB(0, 0, 0), kWhite, RGB(10, 20, 30), key};
    for (const bool blacken : {true, false})
    {
        SCOPED_TRACE(blacken);
        Bitmap onePass(6, 2), twoTransfers(6, 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 6; ++x)
            {
                onePass.setPixel(x, y, colours[(x + y) % 6]);
                twoTransfers.setPixel(x, y, colours[(x + y) % 6]);
            }
        // One call both builds the mask and, when blacken is true, turns the key pixels of the
        // image black. With false the image must stay as it was, which the pixel comparison below
        // also checks.
        const MonoBitmap mask = onePass.takeColorMask(key, blacken);
        MonoBitmap expected(6, 2);
        DeviceContext idc = DeviceContext::forBitmap(twoTransfers), mdc = DeviceContext::forBitmap(expected);
        idc.setBkColor(key);
        mdc.bitBlt(0, 0, 6, 2, &idc, 0, 0, SRCCOPY);
        // This has to follow the mask's creation, because it wipes out the key colour the mask is
        // found by. A white mask pixel gives image & ~0xFFFFFF = 0, black; a black one gives image
        // & 0xFFFFFF, unchanged.
        if (blacken)
            idc.bitBlt(0, 0, 6, 2, &mdc, 0, 0, 0x00220326); // image AND NOT mask
        ASSERT_FALSE(mask.isNull());
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 6; ++x)
            {
                EXPECT_EQ(mask.isWhite(x, y), expected.isWhite(x, y)) << x << "," << y;
                EXPECT_EQ(onePass.pixel(x, y), twoTransfers.pixel(x, y)) << x << "," << y;
            }
        EXPECT_TRUE(mask.isWhite(0, 0));
        EXPECT_FALSE(mask.isWhite(1, 0));
    }
    // A null bitmap has no pixels to examine and gives a null mask.
    EXPECT_TRUE(Bitmap().takeColorMask(key, true).isNull());
}

TEST_F(GdiTest, MaskedDrawKeepsTheDestinationUnderWhiteMaskPixels)
{
    Bitmap image(2, 2), dest(2, 2);
    image.fill(RGB(10, 20, 30));
    image.setPixel(1, 1, kBlack); // a transparent pixel, blackened
    // The three pixels not set here stay black, which means the image is drawn there.
    MonoBitmap mask(2, 2);
    mask.setPixel(1, 1, kWhite);
    dest.fill(RGB(200, 100, 50));
    DeviceContext dc = DeviceContext::forBitmap(dest);
    // A text colour other than black must not tint the black mask pixels.
    dc.setTextColor(RGB(255, 0, 0));
    ASSERT_TRUE(dc.maskedBlt(0, 0, 2, 2, image, mask, 0, 0));
    EXPECT_EQ(dest.pixel(0, 0), RGB(10, 20, 30));
    EXPECT_EQ(dest.pixel(1, 1), RGB(200, 100, 50));

    // The same as the two transfers, mask AND then image OR.
    Bitmap viaTwo(2, 2);
    viaTwo.fill(RGB(200, 100, 50));
    DeviceContext two = DeviceContext::forBitmap(viaTwo), mdc = DeviceContext::forBitmap(mask),
                  idc = DeviceContext::forBitmap(image);
    // The order matters. AND first clears the destination under black mask pixels, then OR puts
    // the image into the cleared places; the other way round, AND would wipe the image out again.
    // Under the white pixel the image is black, so (200, 100, 50) & 0xFFFFFF | 0 keeps the
    // destination.
    two.bitBlt(0, 0, 2, 2, &mdc, 0, 0, SRCAND);
    two.bitBlt(0, 0, 2, 2, &idc, 0, 0, SRCPAINT);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(dest.pixel(x, y), viaTwo.pixel(x, y));
}

TEST_F(GdiTest, MaskedDrawEqualsTheTwoTransfersForAnyImageAndMask)
{
    // Images with colour also under white mask pixels, where the result is
    // destination OR image; clipped, offset and partly outside the source.
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        // Unsigned arithmetic wraps modulo 2^32, as this kind of generator needs. The lowest 8
        // bits are dropped because they repeat after short periods, and the 24 that remain fill a
        // colour.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFFFFu;
    };
    for (int round = 0; round < 8; ++round)
    {
        Bitmap image(13, 9);
        MonoBitmap mask(13, 9);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 13; ++x)
            {
                const std::uint32_t r = next();
                // Three kinds of pixel: 0 has a black mask and a coloured image, so the image
                // replaces the destination; 1 has a white mask and a black image, so the
                // destination stays; 2 has a white mask over a coloured image, so the two are
                // ORed.
                const int kind = static_cast<int>(r % 3);
                mask.setPixel(x, y, kind == 0 ? kBlack : kWhite);
                image.setPixel(x, y, kind == 1 ? kBlack : static_cast<ColorRef>(next()));
            }
        Bitmap one(16, 12), two(16, 12);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x)
            {
                // Both targets get the same random content, because the result depends on what was
                // there before.
                const ColorRef c = static_cast<ColorRef>(next());
                one.setPixel(x, y, c);
                two.setPixel(x, y, c);
            }
        DeviceContext a = DeviceContext::forBitmap(one), b = DeviceContext::forBitmap(two);
        // Leaves out column 0, column 15 and rows 10 and 11, so drawing that ignores the clip
        // would be noticed at the edges.
        const Region clip = Region::fromRect({1, 0, 15, 10});
        a.selectClipRegion(&clip);
        b.selectClipRegion(&clip);
        // The destination offset runs from -3 to 5 across and from -2 to 4 down, so some rounds
        // start beyond the top left corner.
        const int dx = static_cast<int>(next() % 9) - 3, dy = static_cast<int>(next() % 7) - 2;
        // With sx up to 4, a width of 12 reaches column 16 of an image only 13 wide; likewise any
        // sy above 0 runs past its 9 rows. Both routes must cut the source off in the same way.
        const int sx = static_cast<int>(next() % 5), sy = static_cast<int>(next() % 4);
        ASSERT_TRUE(a.maskedBlt(dx, dy, 12, 9, image, mask, sx, sy));
        DeviceContext m = DeviceContext::forBitmap(mask), i = DeviceContext::forBitmap(image);
        b.bitBlt(dx, dy, 12, 9, &m, sx, sy, SRCAND);
        b.bitBlt(dx, dy, 12, 9, &i, sx, sy, SRCPAINT);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(one.pixel(x, y), two.pixel(x, y)) << "round " << round << " at " << x << "," << y;
        // A change to the mask after a draw is seen by the next draw.
        mask.fill(kWhite);
        image.fill(kBlack);
        // A clone rather than another handle to the same pixels, as it must keep the state from
        // before the second draw. The image is black by now, so the OR under the white mask adds
        // nothing.
        const Bitmap before = one.clone();
        a.maskedBlt(dx, dy, 12, 9, image, mask, sx, sy);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(one.pixel(x, y), before.pixel(x, y)) << "an all-white mask keeps everything";
    }
}

TEST_F(GdiTest, ClipRegionsAreGivenInLogicalCoordinates)
{
    Bitmap b(20, 20);
    b.fill(kGrey);
    DeviceContext dc = DeviceContext::forBitmap(b);
    // Shifts logical coordinates by -10 and -5, so logical 10, 5 lands on device 0, 0 and logical
    // 14, 8 on device 4, 3.
    dc.setViewportOrg(-10, -5);
    dc.intersectClipRect({10, 5, 14, 8}); // device 0,0 .. 4,3
    dc.setViewportOrg(0, 0);              // the clip stays on its pixels
    dc.fillSolidRect({0, 0, 20, 20}, kBlack);
    EXPECT_EQ(pixelsNot(b, kGrey), box(0, 0, 4, 3));
    // Reported in logical coordinates too, which equal device coordinates now that the origin is
    // back at 0, 0.
    EXPECT_EQ(dc.clipBox(), (Rect{0, 0, 4, 3}));
    // A null region removes the clip; the pixel at 19, 19 lay outside it and can be drawn only
    // after this.
    dc.selectClipRegion(nullptr);
    dc.fillSolidRect({19, 19, 20, 20}, kBlack);
    EXPECT_EQ(b.pixel(19, 19), kBlack);
}

TEST_F(GdiTest, AHexClipMinusARectangleLeavesTheDifference)
{
    Bitmap b(12, 10);
    b.fill(kGrey);
    DeviceContext dc = DeviceContext::forBitmap(b);
    const std::vector<Point> hex{{3, 0}, {8, 0}, {11, 5}, {8, 10}, {3, 10}, {0, 5}};
    // The hole takes out columns 4 to 6 of rows 3 to 5, well inside the hexagon.
    Region clip = Region::fromPolygon(hex).subtracted(Region::fromRect({4, 3, 7, 6}));
    dc.selectClipRegion(&clip);
    dc.fillSolidRect({0, 0, 12, 10}, kBlack);
    const PixelSet drawn = pixelsNot(b, kGrey);
    // One probe for each kind of place: 5, 4 lies in the hole, 5, 0 on the top row of the hexagon,
    // and 0, 0 in the corner cut off by the slanted left edge.
    EXPECT_EQ(drawn.count({5, 4}), 0u);
    EXPECT_EQ(drawn.count({5, 0}), 1u);
    EXPECT_EQ(drawn.count({0, 0}), 0u);
    EXPECT_EQ(drawn.count({11, 5}), 0u) << "the right vertex is outside";
}

TEST_F(GdiTest, RectangleLeavesOutTheRightAndBottomEdges)
{
    Bitmap b(8, 7);
    b.fill(kGrey);
    DeviceContext dc = DeviceContext::forBitmap(b);
    dc.rectangle(1, 1, 6, 5);
    // The border is the 5 by 4 box without its 3 by 2 inside, which leaves 14 pixels in the pen's
    // colour.
    const PixelSet outline = minus(box(1, 1, 6, 5), box(2, 2, 5, 4));
    EXPECT_EQ(pixelsNot(b, kGrey), box(1, 1, 6, 5));
    for (const auto& p : outline)
        EXPECT_EQ(b.pixel(p.first, p.second), kBlack);
    for (const auto& p : box(2, 2, 5, 4))
        EXPECT_EQ(b.pixel(p.first, p.second), kWhite) << "the stock brush is white";

    b.fill(kGrey);
    // With no pen the brush fills the whole box, including the pixels an outline would have taken.
    dc.selectPen(Pen::null());
    dc.selectBrush(Brush(kBlack));
    dc.rectangle(2, 2, 4, 6);
    EXPECT_EQ(pixelsNot(b, kGrey), box(2, 2, 4, 6));
}

TEST_F(GdiTest, PolylineLeavesOutItsLastPixel)
{
    Bitmap b(8, 8);
    b.fill(kWhite);
    DeviceContext dc = DeviceContext::forBitmap(b);
    // Each segment leaves out its end point. The corner 4, 0 is still drawn because the second
    // segment starts there, while 4, 3 has no segment after it and stays white.
    dc.polyline(std::vector<Point>{{0, 0}, {4, 0}, {4, 3}});
    EXPECT_EQ(pixelsNot(b, kWhite), (PixelSet{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {4, 1}, {4, 2}}));

    b.fill(kWhite);
    dc.moveTo(1, 1);
    // Four steps across and two down: y rises by a half each step, through 1, 1.5, 2 and 2.5, and
    // the expected pixels take the halves downwards to 1, 1, 2 and 2.
    dc.lineTo(5, 3);
    EXPECT_EQ(pixelsNot(b, kWhite), (PixelSet{{1, 1}, {2, 1}, {3, 2}, {4, 2}}));
    // The position moves to the end point although that pixel is not drawn, so a following lineTo
    // would start there and fill it.
    EXPECT_EQ(dc.currentPosition(), (Point{5, 3}));
}

TEST_F(GdiTest, FilledHexHoldsThePixelsWhoseCentresAreInside)
{
    // A flat-topped hex 9 wide and 8 high; each row's run, worked out from
    // the edges at the row's centre line.
    const std::vector<Point> hex{{2, 0}, {7, 0}, {9, 4}, {7, 8}, {2, 8}, {0, 4}};
    // One pixel wider and higher than the hexagon, because its outline also draws the vertices at
    // x = 9 and y = 8, which the fill leaves out.
    Bitmap b(10, 9);
    b.fill(kWhite);
    DeviceContext dc = DeviceContext::forBitmap(b);
    dc.selectPen(Pen::null());
    dc.selectBrush(Brush(kBlack));
    dc.polygon(hex);
    // Row y, centre y + 0.5: left edge x = 2 - (y + 0.5) / 2 above the middle.
    const int runs[8][2] = {{2, 7}, {1, 8}, {1, 8}, {0, 9}, {0, 9}, {1, 8}, {1, 8}, {2, 7}};
    PixelSet expected;
    for (int y = 0; y < 8; ++y)
        for (int x = runs[y][0]; x < runs[y][1]; ++x)
            expected.insert({x, y});
    EXPECT_EQ(pixelsNot(b, kWhite), expected);

    // The outline is the closed polyline: every vertex, the bottom row too.
    b.fill(kWhite);
    // The hollow brush leaves the inside untouched, so the set holds the outline alone; 4, 4 near
    // the middle confirms that.
    dc.selectPen(Pen());
    dc.selectBrush(Brush::hollow());
    dc.polygon(hex);
    const PixelSet outline = pixelsNot(b, kWhite);
    for (const Point& p : hex)
        EXPECT_EQ(outline.count({p.x, p.y}), 1u) << p.x << "," << p.y;
    EXPECT_EQ(outline.count({4, 4}), 0u);
}

TEST_F(GdiTest, EllipsesStayInsideTheirBoxAndAreSymmetric)
{
    const Rect boxes[] = {{0, 0, 1, 1}, {0, 0, 5, 3}, {1, 2, 9, 10}, {0, 0, 7, 4}, {2, 1, 4, 10}, {0, 0, 16, 9}};
    for (const Rect& r : boxes)
    {
        for (bool filled : {false, true})
        {
            Bitmap b(20, 14);
            b.fill(kGrey);
            DeviceContext dc = DeviceContext::forBitmap(b);
            dc.selectBrush(filled ? Brush(kBlack) : Brush::hollow());
            dc.ellipse(r);
            const PixelSet drawn = pixelsNot(b, kGrey);
            ASSERT_FALSE(drawn.empty());
            // Start values beyond the 20 by 14 bitmap, so the first drawn pixel replaces all four.
            int minX = 99, maxX = -1, minY = 99, maxY = -1;
            for (const auto& [x, y] : drawn)
            {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
                // The mirror of x in a box without its right edge is left + right - 1 - x. For the
                // box from 1 to 9, x = 1 pairs with 8, the last column inside.
                EXPECT_EQ(drawn.count({r.left + r.right - 1 - x, y}), 1u) << "left-right symmetry";
                EXPECT_EQ(drawn.count({x, r.top + r.bottom - 1 - y}), 1u) << "top-bottom symmetry";
            }
            EXPECT_EQ(minX, r.left);
            EXPECT_EQ(maxX, r.right - 1) << "the right edge is outside";
            EXPECT_EQ(minY, r.top);
            EXPECT_EQ(maxY, r.bottom - 1) << "the bottom edge is outside";
            // A box no more than 4 pixels wide or high may have no inside left between its
            // outlines, so the middle is looked at only in larger ones.
            if (!filled && r.width() > 4 && r.height() > 4)
            {
                EXPECT_EQ(b.pixel((r.left + r.right) / 2, (r.top + r.bottom) / 2), kGrey) << "a hollow ellipse";
            }
        }
    }
}

TEST_F(GdiTest, AHollowEllipseIsTheFilledOnesPixelsWithANeighbourOutsideAndSaysWhichItDrew)
{
    // Small, flat, tall and screen-sized boxes, some partly off the bitmap.
    const Rect boxes[] = {{0, 0, 1, 1},     {0, 0, 2, 2},       {3, 4, 5, 12},     {0, 0, 7, 4},
                          {2, 1, 40, 9},    {5, 5, 6, 40},      {1, 1, 64, 63},    {10, 3, 131, 70},
                          {-30, -8, 90, 50}, {20, 10, 780, 300}, {-200, -90, 940, 480}};
    for (const Rect& r : boxes)
    {
        SCOPED_TRACE(std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
                     std::to_string(r.bottom));
        // The whole ellipse, and its outline worked out pixel by pixel.
        Bitmap full(800, 320);
        full.fill(kGrey);
        DeviceContext f = DeviceContext::forBitmap(full);
        // Pen and brush are both black, so every pixel of the ellipse can be recognised by that
        // one colour.
        f.selectBrush(Brush(kBlack));
        f.selectPen(Pen(PS_SOLID, 1, kBlack));
        std::vector<Rect> fullRows;
        // This overload also hands back the pixel runs it drew, as rectangles one pixel high and
        // not yet clipped to the bitmap.
        f.ellipse(r, fullRows);
        PixelSet inside;
        // Some boxes reach past the bitmap, so the scan keeps to the part they share.
        for (int y = std::max(r.top, 0); y < std::min(r.bottom, full.height()); ++y)
            for (int x = std::max(r.left, 0); x < std::min(r.right, full.width()); ++x)
                if (full.pixel(x, y) == kBlack)
                    inside.insert({x, y});
        // Tells whether a pixel belongs to the ellipse even where the bitmap cannot show it. For
        // the box starting at -30, the pixel left of x = 0 is still inside the ellipse; counting
        // it as outside would invent an outline along the bitmap's edge.
        auto in = [&](int x, int y)
        {
            if (x < 0 || y < 0 || x >= full.width() || y >= full.height())
            {
                // Off the bitmap: the ellipse's own test, as the rows say.
                for (const Rect& row : fullRows)
                    if (row.top == y && x >= row.left && x < row.right)
                        return true;
                return false;
            }
            return inside.count({x, y}) == 1;
        };
        PixelSet outline;
        // Only the four direct neighbours count; a pixel that touches the outside by a corner
        // alone is not part of the outline.
        for (const auto& [x, y] : inside)
            if (!in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1))
                outline.insert({x, y});

        Bitmap hollow(800, 320);
        hollow.fill(kGrey);
        DeviceContext h = DeviceContext::forBitmap(hollow);
        h.selectBrush(Brush::hollow());
        std::vector<Rect> rows;
        h.ellipse(r, rows);
        EXPECT_EQ(pixelsNot(hollow, kGrey), outline);

        // The rows told are the pixels drawn (before clipping): the outline
        // for the hollow one, all of it for the filled one.
        PixelSet told, toldFull;
        for (const Rect& row : rows)
        {
            EXPECT_EQ(row.height(), 1);
            // Rows come unclipped, so their pixels off the bitmap are dropped before they are
            // compared with what was drawn.
            for (int x = row.left; x < row.right; ++x)
                if (x >= 0 && row.top >= 0 && x < hollow.width() && row.top < hollow.height())
                    told.insert({x, row.top});
        }
        for (const Rect& row : fullRows)
            for (int x = row.left; x < row.right; ++x)
                if (x >= 0 && row.top >= 0 && x < full.width() && row.top < full.height())
                    toldFull.insert({x, row.top});
        EXPECT_EQ(told, outline);
        EXPECT_EQ(toldFull, inside);
    }
    // A wide pen: the rows still hold every pixel drawn.
    Bitmap b(60, 40);
    b.fill(kGrey);
    DeviceContext dc = DeviceContext::forBitmap(b);
    dc.selectBrush(Brush::hollow());
    dc.selectPen(Pen(PS_SOLID, 3, kBlack));
    std::vector<Rect> rows;
    dc.ellipse(Rect{4, 3, 50, 33}, rows);
    // No bounds check here: the box keeps far enough from the edges of the 60 by 40 bitmap for the
    // 3-pixel pen to stay on it.
    PixelSet told;
    for (const Rect& row : rows)
        for (int x = row.left; x < row.right; ++x)
            told.insert({x, row.top});
    EXPECT_EQ(pixelsNot(b, kGrey), told);
}

TEST_F(GdiTest, SourceOutsideTheBitmapDrawsTheOverlapOnly)
{
    Bitmap sheet(4, 4), dest(6, 6);
    sheet.fill(kBlack);
    dest.fill(kWhite);
    DeviceContext s = DeviceContext::forBitmap(sheet), d = DeviceContext::forBitmap(dest);
    // Reading starts at 2, 1 of a 4 by 4 sheet, so only 2 columns and 3 rows of the requested 6 by
    // 6 exist; the rest of the destination must stay white.
    d.bitBlt(0, 0, 6, 6, &s, 2, 1, SRCCOPY);
    EXPECT_EQ(pixelsNot(dest, kWhite), box(0, 0, 2, 3));
    d.bitBlt(-3, 4, 6, 6, &s, 0, 0, SRCCOPY); // a destination beyond the target
    // The sheet's columns land on x = -3 to 0 and its rows on y = 4 to 7, so this pixel comes from
    // column 3, row 1 of the sheet.
    EXPECT_EQ(dest.pixel(0, 5), kBlack);
}

TEST_F(GdiTest, ACopyOntoItselfMovesPixelsAsFromACopy)
{
    Bitmap b(5, 1);
    // The red value records where each pixel started.
    for (int x = 0; x < 5; ++x)
        b.setPixel(x, 0, RGB(x, 0, 0));
    DeviceContext dc = DeviceContext::forBitmap(b);
    // Source and target overlap. A plain left-to-right copy would read pixels it had just written
    // and spread the first one over the whole row.
    dc.bitBlt(1, 0, 4, 1, &dc, 0, 0, SRCCOPY);
    for (int x = 1; x < 5; ++x)
        EXPECT_EQ(b.pixel(x, 0), RGB(x - 1, 0, 0));
    dc.scrollPixels(-2, 0, {0, 0, 5, 1});
    // The row now reads 0, 0, 1, 2, 3. Moved left by two, pixel 0 takes the 1 and pixel 2 takes
    // the 3.
    EXPECT_EQ(b.pixel(0, 0), RGB(1, 0, 0));
    EXPECT_EQ(b.pixel(2, 0), RGB(3, 0, 0));
}

TEST_F(GdiTest, StretchDoublesByRepeatingAndHalvesByTheModeOfTheDestination)
{
    Bitmap src(2, 2), dest(4, 4);
    src.setPixel(0, 0, kWhite);
    src.setPixel(1, 0, kBlack);
    src.setPixel(0, 1, kBlack);
    src.setPixel(1, 1, kWhite);
    DeviceContext s = DeviceContext::forBitmap(src), d = DeviceContext::forBitmap(dest);
    d.setStretchBltMode(COLORONCOLOR);
    d.stretchBlt(0, 0, 4, 4, &s, 0, 0, 2, 2, SRCCOPY);
    // Each source pixel becomes a 2 by 2 block, so the white diagonal turns into two white blocks.
    EXPECT_EQ(pixelsNot(dest, kBlack), (PixelSet{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 2}, {3, 2}, {2, 3}, {3, 3}}));

    Bitmap one(1, 1);
    DeviceContext o = DeviceContext::forBitmap(one);
    // The mode is set on the destination context; the source context keeps its own throughout.
    o.setStretchBltMode(BLACKONWHITE);
    o.stretchBlt(0, 0, 1, 1, &s, 0, 0, 2, 2, SRCCOPY);
    EXPECT_EQ(one.pixel(0, 0), kBlack) << "AND keeps black";
    o.setStretchBltMode(WHITEONBLACK);
    o.stretchBlt(0, 0, 1, 1, &s, 0, 0, 2, 2, SRCCOPY);
    EXPECT_EQ(one.pixel(0, 0), kWhite) << "OR keeps white";
    o.setStretchBltMode(HALFTONE);
    o.stretchBlt(0, 0, 1, 1, &s, 0, 0, 2, 2, SRCCOPY);
    // Two white and two black pixels average 510 / 4 = 127.5, which is expected to round up to
    // 128.
    EXPECT_EQ(one.pixel(0, 0), RGB(128, 128, 128)) << "halftone averages";
}

TEST_F(GdiTest, TextIsDrawnWithoutAntiAliasingInTheTextColour)
{
    Bitmap b(120, 40);
    b.fill(kGrey);
    DeviceContext dc = DeviceContext::forBitmap(b);
    dc.selectFont(Font("Arial", 24, FW_BOLD));
    dc.setTextColor(RGB(250, 10, 10));
    // Without this the text's cell would be filled with the background colour, and a third colour
    // would turn up below.
    dc.setBkMode(TRANSPARENT);
    ASSERT_TRUE(dc.textOut(2, 2, "Torvale 42"));
    std::set<ColorRef> colours;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            colours.insert(b.pixel(x, y));
    // Exactly two colours may occur; a single blended pixel at a letter's edge would add another.
    EXPECT_EQ(colours, (std::set<ColorRef>{kGrey, RGB(250, 10, 10)}));

    const Size extent = dc.getTextExtent("Torvale 42");
    EXPECT_LE(extent.cy, 24) << "the height is the cell height";
    EXPECT_GE(extent.cy, 20);
    EXPECT_GT(extent.cx, 60);
}

TEST_F(GdiTest, OpaqueTextFillsItsCellAndAlignmentMovesIt)
{
    Bitmap b(100, 30);
    b.fill(kGrey);
    DeviceContext dc = DeviceContext::forBitmap(b);
    dc.selectFont(Font("MS Sans Serif", 14, FW_BOLD));
    // The background mode is left at its default, which must be opaque. White cell and black
    // letters both differ from grey, so the drawn set is the whole cell.
    dc.setBkColor(kWhite);
    const Size extent = dc.getTextExtent("Hex");
    // Makes the given x the right edge of the cell, itself left out: the text ends at column 89.
    dc.setTextAlign(TA_RIGHT | TA_TOP);
    dc.textOut(90, 5, "Hex");
    const PixelSet drawn = pixelsNot(b, kGrey);
    EXPECT_EQ(drawn, box(90 - extent.cx, 5, 90, 5 + extent.cy));

    Rect r{0, 0, 100, 30};
    b.fill(kGrey);
    // The right alignment set above would otherwise still be in force for drawText.
    dc.setTextAlign(TA_LEFT);
    dc.drawText("Hex", r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // Integer division puts an odd spare pixel on the right or at the bottom of the centred cell.
    EXPECT_EQ(pixelsNot(b, kGrey), box((100 - extent.cx) / 2, (30 - extent.cy) / 2,
                                       (100 - extent.cx) / 2 + extent.cx, (30 - extent.cy) / 2 + extent.cy));
}

TEST_F(GdiTest, AFreshMemoryContextHasTheStockAttributes)
{
    DeviceContext dc;
    EXPECT_EQ(dc.size(), (Size{1, 1}));
    EXPECT_TRUE(dc.selectedBitmap().isMono());
    EXPECT_EQ(dc.pen(), Pen());
    EXPECT_EQ(dc.brush(), Brush(kWhite));
    EXPECT_EQ(dc.bkColor(), kWhite);
    EXPECT_EQ(dc.textColor(), kBlack);
    EXPECT_FALSE(dc.hasClip());
    Bitmap b(3, 3);
    // Selecting returns the bitmap selected before, and selecting that again restores the first
    // state. Both checks ask for shared pixels, since a copy would not receive what is drawn.
    const Bitmap initial = dc.selectBitmap(b);
    EXPECT_TRUE(dc.selectedBitmap().sharesPixelsWith(b));
    dc.selectBitmap(initial);
    EXPECT_TRUE(dc.selectedBitmap().sharesPixelsWith(initial));
}

TEST_F(GdiTest, FocusRectangleDrawnTwiceLeavesNoTrace)
{
    Bitmap b(10, 8);
    b.fill(RGB(30, 60, 90));
    DeviceContext dc = DeviceContext::forBitmap(b);
    dc.drawFocusRect({1, 1, 9, 7});
    // Shows that the first call changes something; otherwise a call that draws nothing would pass
    // the check after the second.
    EXPECT_NE(b.pixel(1, 1), RGB(30, 60, 90));
    dc.drawFocusRect({1, 1, 9, 7});
    EXPECT_TRUE(pixelsNot(b, RGB(30, 60, 90)).empty());
}
