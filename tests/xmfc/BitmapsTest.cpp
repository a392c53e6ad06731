/*
 * Tests drawing and bitmap helpers on small in-memory pictures: sprites with a transparent key
 * colour, pooled memory contexts, saving and restoring of a background, strip animations, plain
 * copies from files, and some cursor, palette and file helpers. Most drawing tests follow one
 * path: dibOf turns a grid of colours into a DIB, a sprite is made from it and drawn through a
 * context on a patterned bitmap, and the pixels are compared with a clone. The clone has to be
 * taken before the drawing, since the context writes into the bitmap itself. The pool of contexts
 * outlives a single test, so the test that counts it empties it first.
 */
#include "BmpBuilder.h"
#include "XmfcTest.h"

#include "Dib.h"
#include "Drawing.h"
#include "MemoryBitmap.h"
#include "StripAnimation.h"
#include "WaitCursor.h"
#include "XCBackingDC.h"
#include "XCBitmap.h"
#include "XCMemoryDC.h"

#include "window/CursorShape.h"

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace platform;

namespace
{
// A 24-bit DIB of the given pixels (rows top first).
Dib dibOf(const std::vector<std::vector<ColorRef>>& rows)
{
    // The grid must have at least one row, and its first row sets the width for all. A shorter row
    // further down would be read past its end.
    BmpFields f;
    f.height = static_cast<int>(rows.size());
    f.width = static_cast<int>(rows[0].size());
    f.bits = 24;
    // BMP rows are padded to a multiple of four bytes: two pixels take 6 bytes and are stored in
    // 8. The vector below starts out as zeros, so the padding needs no step of its own.
    const std::uint32_t row = rowBytes(f.width, 24);
    // A BMP with a positive height stores its bottom row first, so the grid is walked from its
    // last row up.
    for (int y = f.height - 1; y >= 0; --y)
    {
        std::vector<std::uint8_t> bytes(row, 0);
        for (int x = 0; x < f.width; ++x)
        {
            const ColorRef c = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            // 24-bit pixels are stored as blue, green, red.
            bytes[3 * x] = static_cast<std::uint8_t>(GetBValue(c));
            bytes[3 * x + 1] = static_cast<std::uint8_t>(GetGValue(c));
            bytes[3 * x + 2] = static_cast<std::uint8_t>(GetRValue(c));
        }
        f.pixels.insert(f.pixels.end(), bytes.begin(), bytes.end());
    }
    std::istringstream in(asString(buildBmp(f)));
    Dib dib;
    // An ASSERT cannot stand here, as it returns without a value. On a failed read the test is
    // marked as failed and goes on with the DIB as it is.
    EXPECT_TRUE(dib.Read(in)) << dib.Error();
    return dib;
}

constexpr ColorRef M = RGB(255, 0, 255); // the key of the tests
// Differs from the key by one step of blue, so a match with any tolerance would be caught.
constexpr ColorRef N = RGB(255, 0, 254); // one off the key
constexpr ColorRef K = RGB(0, 0, 0);
constexpr ColorRef A = RGB(10, 200, 30);
constexpr ColorRef B = RGB(250, 250, 5);

// Every column has its own red and every row its own green at the sizes used here, so a pixel from
// the wrong place is noticed. Pixel (2, 1), for example, is RGB(85, 57, 61).
Bitmap pattern(int w, int h)
{
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.setPixel(x, y, RGB(x * 40 + 5, y * 50 + 7, (x + y) * 20 + 1));
    return b;
}

class BitmapsTest : public XmfcTest
{
};
} // namespace

TEST_F(BitmapsTest, TheKeyColourExactlyIsTransparentAndBlackenedInTheImage)
{
    // The sprite gets no key from the caller and takes the colour of the top-left pixel.
    const Dib dib = dibOf({{M, N, A, M}, {K, M, B, N}, {A, A, M, K}, {M, B, K, A}});
    XCBitmap sprite(dib);
    EXPECT_EQ(sprite.TransparentColor(), M);
    const std::vector<std::vector<ColorRef>> source = {{M, N, A, M}, {K, M, B, N}, {A, A, M, K}, {M, B, K, A}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            // Black in the image is ambiguous: it is a blackened key pixel or a black one of the
            // source, as at (0, 1). Only the mask tells them apart, so the mask is checked at
            // every pixel too.
            const bool key = source[y][x] == M;
            EXPECT_EQ(sprite.Mask().isWhite(x, y), key) << x << "," << y;
            EXPECT_EQ(sprite.IsOpaqueAt(x, y), !key);
            EXPECT_EQ(sprite.pixel(x, y), key ? K : source[y][x]) << x << "," << y;
        }
    // Column 4 is just past the right edge; a point outside the sprite counts as not opaque.
    EXPECT_FALSE(sprite.IsOpaqueAt(4, 0));
}

TEST_F(BitmapsTest, ABlackKeyLeavesTheImageUnchanged)
{
    // With black in the top-left corner the blackening changes nothing, and M is a colour like the
    // others.
    const std::vector<std::vector<ColorRef>> source = {{K, A, K, B}, {A, K, B, N}, {M, A, K, K}, {B, B, A, K}};
    XCBitmap sprite(dibOf(source));
    EXPECT_EQ(sprite.TransparentColor(), K);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            EXPECT_EQ(sprite.pixel(x, y), source[y][x]);
            EXPECT_EQ(sprite.Mask().isWhite(x, y), source[y][x] == K);
        }
}

TEST_F(BitmapsTest, DrawKeepsTheDestinationUnderTheKeyWhateverTheTextColour)
{
    const std::vector<std::vector<ColorRef>> source = {{M, N, A, M}, {K, M, B, N}, {A, A, M, K}, {M, B, K, A}};
    XCBitmap sprite(dibOf(source));
    // In GDI a one-bit mask copied to a colour surface takes on the text and background colours of
    // the target. Draw must not let the caller's colours tint the result, so three text colours
    // are tried on a green background.
    for (ColorRef text : {RGB(0, 0, 0), RGB(255, 0, 0), RGB(255, 255, 255)})
    {
        Bitmap dest = pattern(6, 6);
        const Bitmap before = dest.clone();
        DeviceContext dc = DeviceContext::forBitmap(dest);
        dc.setTextColor(text);
        dc.setBkColor(RGB(0, 255, 0));
        sprite.Draw(dc, {1, 2, 5, 6}, {0, 0});
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x)
            {
                const bool inside = x >= 1 && x < 5 && y >= 2;
                // The test for inside must come first: it keeps y - 2 and x - 1 from indexing
                // outside the source. Target (1, 2) falls on source (0, 0), the key, and keeps its
                // old colour; (2, 2) falls on N and is painted.
                const ColorRef expected =
                    !inside || source[y - 2][x - 1] == M ? before.pixel(x, y) : source[y - 2][x - 1];
                EXPECT_EQ(dest.pixel(x, y), expected) << x << "," << y;
            }
    }
}

TEST_F(BitmapsTest, ASeparateMaskDecidesTransparency)
{
    const std::vector<std::vector<ColorRef>> image = {{A, B}, {B, A}};
    // White in the mask means transparent. The image has A at (0, 0), which would be its key
    // without a mask; here the mask alone decides, so B at (1, 0) stays.
    const std::vector<std::vector<ColorRef>> mask = {{RGB(255, 255, 255), K}, {K, RGB(255, 255, 255)}};
    XCBitmap sprite(dibOf(image), dibOf(mask));
    EXPECT_TRUE(sprite.Mask().isWhite(0, 0));
    EXPECT_FALSE(sprite.Mask().isWhite(1, 0));
    EXPECT_EQ(sprite.pixel(0, 0), K) << "blackened where the mask is white";
    EXPECT_EQ(sprite.pixel(1, 0), B);
}

TEST_F(BitmapsTest, AStretchedCopyScalesImageAndMask)
{
    XCBitmap sprite(dibOf({{M, A}, {B, M}}));
    // The scale is the ratio 2 to 1. COLORONCOLOR repeats pixels without blending, so each source
    // pixel becomes a block of 2 by 2 with its exact colour: (1, 1) still belongs to M, while (2,
    // 1) already belongs to A.
    XCBitmap twice(sprite, nullptr, 2, 1, COLORONCOLOR);
    ASSERT_EQ(twice.width(), 4);
    ASSERT_EQ(twice.height(), 4);
    EXPECT_EQ(twice.TransparentColor(), M);
    EXPECT_TRUE(twice.Mask().isWhite(1, 1));
    EXPECT_FALSE(twice.Mask().isWhite(2, 1));
    EXPECT_EQ(twice.pixel(3, 0), A);
    EXPECT_EQ(twice.pixel(0, 3), B);
    EXPECT_TRUE(twice.Mask().isWhite(3, 3));
}

TEST_F(BitmapsTest, AnEmptyDibGivesASpriteThatDrawsNothing)
{
    // The braces are needed: with parentheses the line would declare a function instead of a
    // sprite.
    XCBitmap sprite{Dib()};
    Bitmap dest = pattern(3, 3);
    const Bitmap before = dest.clone();
    DeviceContext dc = DeviceContext::forBitmap(dest);
    sprite.Draw(dc, {0, 0, 3, 3}, {0, 0});
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(dest.pixel(x, y), before.pixel(x, y));
}

TEST_F(BitmapsTest, TheFreeListIsFirstInFirstOut)
{
    // Contexts released by earlier tests would otherwise be handed out first and spoil the count.
    XCMemoryDC::DeletePool();
    std::uint64_t first = 0, second = 0;
    {
        auto a = std::make_unique<XCMemoryDC>();
        auto b = std::make_unique<XCMemoryDC>();
        first = a->handleId();
        second = b->handleId();
        // The order of release is what is tested. The handle of a enters the free list before that
        // of b and must come out before it.
        a.reset();
        b.reset();
    }
    EXPECT_EQ(XCMemoryDC::PoolSize(), 2);
    XCMemoryDC reused;
    EXPECT_EQ(reused.handleId(), first);
    EXPECT_EQ(XCMemoryDC::PoolSize(), 1);
    XCMemoryDC next;
    EXPECT_EQ(next.handleId(), second);
    // The list is empty by now and the two handles taken from it are still in use, so this one has
    // to be new.
    XCMemoryDC fresh;
    EXPECT_NE(fresh.handleId(), first);
    EXPECT_NE(fresh.handleId(), second);
}

TEST_F(BitmapsTest, RestoreBitmapSelectsTheInitialBitmapBack)
{
    XCMemoryDC dc;
    const Bitmap initial = dc.selectedBitmap();
    Bitmap mine(4, 4);
    dc.selectBitmap(mine);
    dc.RestoreBitmap();
    // Shared pixels prove that it is the same bitmap; equal colours would also fit a copy.
    EXPECT_TRUE(dc.selectedBitmap().sharesPixelsWith(initial));
}

TEST_F(BitmapsTest, BackingSavesAndRestoresARectangle)
{
    Bitmap screen = pattern(8, 8);
    const Bitmap before = screen.clone();
    DeviceContext dc = DeviceContext::forBitmap(screen);
    XCBackingDC backing(dc, 4, 3);
    EXPECT_EQ(backing.Width(), 4);
    EXPECT_EQ(backing.Height(), 3);
    // Right and bottom are exclusive, so the rectangle is 4 by 3 and fills the backing exactly.
    // Restore gets no rectangle and relies on the one given here.
    backing.Save(dc, {2, 1, 6, 4});
    // The whole screen is painted over, so pixels outside the saved rectangle must stay black
    // after the restore.
    dc.fillSolidRect({0, 0, 8, 8}, K);
    backing.Restore(dc);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            const bool saved = x >= 2 && x < 6 && y >= 1 && y < 4;
            EXPECT_EQ(screen.pixel(x, y), saved ? before.pixel(x, y) : K);
        }
}

TEST_F(BitmapsTest, StripAnimationDrawsEachFrameThenRestoresTheBackground)
{
    // A sheet of 20 frames of 2 x 2, frame k a colour of its own with the key
    // in its top-left corner.
    std::vector<std::vector<ColorRef>> rows(2, std::vector<ColorRef>(40));
    // Frame k takes columns 2k and 2k + 1: frame 3 is in columns 6 and 7 with RGB(35, 100, 200).
    // The key corner of frame 0 is also the sheet's top-left pixel, which makes M the key of the
    // whole sheet.
    for (int k = 0; k < 20; ++k)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                rows[y][2 * k + x] = (x == 0 && y == 0) ? M : RGB(k * 10 + 5, 100, 200);
    XCBitmap sheet(dibOf(rows));
    Bitmap screen = pattern(6, 6);
    const Bitmap before = screen.clone();
    DeviceContext dc = DeviceContext::forBitmap(screen);
    StripAnimation animation(dc, 2, 2);
    animation.Start(dc, {3, 3, 5, 5}, &sheet, {0, 0}, 20);
    for (int k = 0; k < 20; ++k)
    {
        ASSERT_TRUE(animation.Step(dc)) << "step " << k + 1;
        EXPECT_EQ(screen.pixel(4, 4), RGB(k * 10 + 5, 100, 200)) << "frame " << k;
        EXPECT_EQ(screen.pixel(3, 3), before.pixel(3, 3)) << "the key shows the background";
    }
    // Step 21 finds no frame left. It puts the background back and reports the end with false.
    EXPECT_FALSE(animation.Step(dc));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(screen.pixel(x, y), before.pixel(x, y));
    // The black square shows whether a further step would paint the saved background a second
    // time.
    dc.fillSolidRect({3, 3, 5, 5}, K);
    EXPECT_FALSE(animation.Step(dc)) << "later steps do nothing";
    EXPECT_EQ(screen.pixel(4, 4), K);
}

TEST_F(BitmapsTest, StripAnimationWithALoopFrameRepeats)
{
    // Three frames of one pixel; the key is a colour none of them has.
    XCBitmap frames(dibOf({{M, RGB(1, 0, 0), RGB(2, 0, 0)}}), RGB(9, 9, 9));
    Bitmap screen(1, 1);
    DeviceContext dc = DeviceContext::forBitmap(screen);
    StripAnimation animation(dc, 1, 1);
    // The last argument is the frame to go on with after the last one. Frames run 0, 1, 2, then 1,
    // 2, 1, 2, so frame 0 appears once and Step keeps returning true. The explicit key is needed,
    // as M in the corner would otherwise make frame 0 transparent.
    animation.Start(dc, {0, 0, 1, 1}, &frames, {0, 0}, 3, 1);
    std::vector<ColorRef> seen;
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_TRUE(animation.Step(dc));
        seen.push_back(screen.pixel(0, 0));
    }
    EXPECT_EQ(seen, (std::vector<ColorRef>{M, RGB(1, 0, 0), RGB(2, 0, 0), RGB(1, 0, 0), RGB(2, 0, 0), RGB(1, 0, 0),
                                           RGB(2, 0, 0)}));
}

TEST_F(BitmapsTest, MemoryBitmapCopiesPlainlyAndAMissingFileDrawsNothing)
{
    const auto folder = std::filesystem::path(TORVALE_BINARY_DIR) / "test-memorybitmap";
    std::filesystem::create_directories(folder);
    const auto path = folder / "plain.bmp";
    {
        const Dib dib = dibOf({{M, A}, {B, K}});
        ASSERT_TRUE(dib.WriteFile(path.string().c_str()));
    }
    MemoryBitmap picture(path.string().c_str());
    ASSERT_FALSE(picture.IsEmpty());
    EXPECT_EQ(picture.Width(), 2);
    EXPECT_EQ(picture.Height(), 2);
    Bitmap screen = pattern(4, 4);
    DeviceContext dc = DeviceContext::forBitmap(screen);
    picture.Draw(dc, {1, 1, 3, 3}, {0, 0});
    // The target starts at (1, 1), so this is the picture's top-left pixel, the one a sprite would
    // take as its key.
    EXPECT_EQ(screen.pixel(1, 1), M) << "no transparency in a plain copy";
    EXPECT_EQ(screen.pixel(2, 2), K);

    MemoryBitmap missing((folder / "missing.bmp").string().c_str());
    EXPECT_TRUE(missing.IsEmpty());
    EXPECT_EQ(missing.Width(), 0);
    const Bitmap before = screen.clone();
    missing.Draw(dc, {0, 0, 4, 4}, {0, 0});
    EXPECT_EQ(screen.pixel(0, 0), before.pixel(0, 0));
}

TEST_F(BitmapsTest, WaitCursorRestoresThePreviousCursorOnce)
{
    // Depths are compared with the starting value, so the test does not depend on cursors already
    // in force.
    const int depth = overrideCursorDepth();
    {
        WaitCursor outer;
        EXPECT_EQ(overrideCursorDepth(), depth + 1);
        EXPECT_EQ(currentOverrideCursor().kind(), CursorShape::Wait);
        {
            WaitCursor wait;
            EXPECT_EQ(overrideCursorDepth(), depth + 2);
            wait.Restore();
            // The second call must do nothing. If it or the destructor took off another cursor, it
            // would be the one of outer, and the depth would fall below depth + 1.
            wait.Restore();
            EXPECT_EQ(overrideCursorDepth(), depth + 1);
        }
        EXPECT_EQ(overrideCursorDepth(), depth + 1) << "the destructor restores nothing more";
    }
    EXPECT_EQ(overrideCursorDepth(), depth);
}

TEST_F(BitmapsTest, NewPaletteTakesTheColoursUsedOrTheDepthsCount)
{
    BmpFields f;
    f.bits = 4;
    f.colorsUsed = 3;
    // Entries are read as red, green, blue from the high byte down, so 0x070809 becomes RGB(7, 8,
    // 9). Four bits could address 16 colours, but the palette gets just the 3 declared as used.
    f.table = {0x010203, 0x040506, 0x070809};
    f.pixels = {0, 0, 0, 0};
    std::istringstream in(asString(buildBmp(f)));
    Dib dib;
    ASSERT_TRUE(dib.Read(in)) << dib.Error();
    auto palette = NewPalette(dib, 0);
    ASSERT_EQ(palette->entries.size(), 3u);
    EXPECT_EQ(palette->entries[2], RGB(7, 8, 9));
    EXPECT_TRUE(NewPalette(dibOf({{A}}), 0)->isEmpty()) << "24 bits: no entries";
}

TEST_F(BitmapsTest, SnapshotPixelsGoIntoABlankDib)
{
    Bitmap screen = pattern(3, 2);
    // The pixels make a full round: from the screen into this DIB, out as a BMP, back into a
    // second DIB and into a new bitmap. A wrong row order or colour order on the way would show in
    // the comparison.
    Dib snapshot(3, 2, 0);
    DeviceContext dc = DeviceContext::forBitmap(screen);
    ASSERT_TRUE(GetDibFromBitmap(dc, screen, snapshot));
    std::ostringstream out;
    ASSERT_TRUE(snapshot.WriteBmp(out));
    std::istringstream in(out.str());
    Dib back;
    ASSERT_TRUE(back.Read(in));
    Bitmap picture;
    ASSERT_TRUE(CreateBitmapFromDib(picture, back));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(picture.pixel(x, y), screen.pixel(x, y));
    EXPECT_EQ(BitmapWidth(picture), 3);
    // A bitmap without pixels has height 0 and is no error.
    EXPECT_EQ(BitmapHeight(Bitmap()), 0);
}

TEST_F(BitmapsTest, ReadOnlyFilesAreThoseWeMayNotWrite)
{
    const auto folder = std::filesystem::path(TORVALE_BINARY_DIR) / "test-readonly";
    std::filesystem::create_directories(folder);
    const auto path = folder / "file.txt";
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before its permissions are set.
    std::ofstream(path) << "x";
    // Replaces all permissions, so a file left by an earlier run starts from the same state.
    std::filesystem::permissions(path, std::filesystem::perms::owner_write | std::filesystem::perms::owner_read);
    EXPECT_FALSE(IsReadOnlyFile(path.string().c_str()));
    // A path that does not exist is reported as not read-only, the same answer as for a writable
    // file.
    EXPECT_FALSE(IsReadOnlyFile((folder / "missing").string().c_str()));
    EXPECT_FALSE(IsReadOnlyFile(""));
}
