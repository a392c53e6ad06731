/*
 * Tests reading, drawing and writing of BMP pictures by Dib. Most cases build a file from
 * BmpFields, read it with readDib, then look at single pixels through pictureOf or compare whole
 * files through written. Files that break a rule must be refused with an error text, and the Dib
 * must keep the picture it held before. The tests that open pictures by name work in folders below
 * the build directory; two of them also change the global game folder and put it back afterwards.
 */
#include "BmpBuilder.h"

#include "Dib.h"
#include "GameFiles.h"
#include "Logging.h"

#include "gdi/DibConvert.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace platform;

namespace
{
// Without ok the result of Read is dropped, which suits callers that know the bytes are good. The
// Dib is returned even after a refusal, so that the caller can print its Error.
Dib readDib(const std::vector<std::uint8_t>& bytes, bool* ok = nullptr)
{
    std::istringstream in(asString(bytes));
    Dib dib;
    const bool result = dib.Read(in);
    if (ok)
        *ok = result;
    return dib;
}

// A failed write marks the test as failed but does not stop it; the caller then compares whatever
// bytes came out.
std::vector<std::uint8_t> written(const Dib& dib)
{
    std::ostringstream out;
    EXPECT_TRUE(dib.WriteBmp(out));
    const std::string s = out.str();
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

// Pixels are checked through the packed form, so the header, table and rows that Dib hands out
// must fit together as well. Row 0 of the bitmap is the top row, while the file stores the bottom
// row first.
Bitmap pictureOf(const Dib& dib) { return bitmapFromDib(dib.PackedDib(), dib.PackedSize()); }

// Canonical files of each depth, as this program writes them: colours used
// equal to the table, the true image size, pixels right after the table.
BmpFields oneBit()
{
    BmpFields f;
    f.width = 3;
    f.height = 2;
    f.bits = 1;
    f.colorsUsed = 2;
    // The highest bit is the leftmost pixel, so 0b01100000 is 0 1 1. Three bits still fill a row
    // of 4 bytes.
    f.table = {0x000000, 0xFFFFFF};
    // Top row (stored last) 1 0 0, bottom row 0 1 1.
    f.pixels = {0b01100000, 0, 0, 0, 0b10000000, 0, 0, 0};
    return f;
}
BmpFields fourBit()
{
    BmpFields f;
    f.width = 5;
    f.height = 1;
    f.bits = 4;
    f.colorsUsed = 16;
    // Entry i is a grey of i * 16: index 10 gives 0xA0A0A0, which is 160 in each channel.
    for (std::uint32_t i = 0; i < 16; ++i)
        f.table.push_back(i * 0x101010u);
    // Two pixels to a byte, the high half first: 01 2F A0 gives the indices 0, 1, 2, 15, 10. The
    // last half byte and the fourth byte are padding.
    f.pixels = {0x01, 0x2F, 0xA0, 0};
    return f;
}
BmpFields eightBit()
{
    BmpFields f;
    f.width = 2;
    f.height = 2;
    f.bits = 8;
    f.colorsUsed = 256;
    // Red rises and blue falls with the index, so an entry shows both which index was used and
    // whether the channels were swapped: index 7 is RGB(7, 0, 248).
    for (std::uint32_t i = 0; i < 256; ++i)
        f.table.push_back((i << 16) | (255 - i));
    f.pixels = {7, 200, 0, 0, 255, 0, 0, 0};
    return f;
}
BmpFields rgb()
{
    BmpFields f;
    f.width = 3;
    f.height = 2;
    f.bits = 24;
    // Bottom row: blue, green, red; top row: white, black, grey. Blue,
    // green, red bytes per pixel, 9 bytes padded to 12.
    f.pixels = {0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x80, 0x80, 0x80, 0, 0, 0};
    return f;
}
} // namespace

TEST(DibTest, HandBuiltFilesOfEachDepthReadToTheRightPixels)
{
    bool ok = false;
    Dib d1 = readDib(buildBmp(oneBit()), &ok);
    ASSERT_TRUE(ok) << d1.Error();
    EXPECT_EQ(d1.Width(), 3);
    EXPECT_EQ(d1.Height(), 2);
    EXPECT_EQ(d1.ColorCount(), 2);
    Bitmap p1 = pictureOf(d1);
    // The top-left pixel comes from the second stored row, 0b10000000, whose first bit selects
    // entry 1, white.
    EXPECT_EQ(p1.pixel(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(p1.pixel(1, 0), RGB(0, 0, 0));
    EXPECT_EQ(p1.pixel(0, 1), RGB(0, 0, 0));
    EXPECT_EQ(p1.pixel(2, 1), RGB(255, 255, 255));

    Dib d4 = readDib(buildBmp(fourBit()), &ok);
    ASSERT_TRUE(ok) << d4.Error();
    Bitmap p4 = pictureOf(d4);
    const int indices[5] = {0, 1, 2, 15, 10};
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(p4.pixel(x, 0), RGB(indices[x] * 16, indices[x] * 16, indices[x] * 16)) << x;

    Dib d8 = readDib(buildBmp(eightBit()), &ok);
    ASSERT_TRUE(ok) << d8.Error();
    Bitmap p8 = pictureOf(d8);
    EXPECT_EQ(p8.pixel(0, 0), RGB(255, 0, 0)) << "top row: index 255";
    EXPECT_EQ(p8.pixel(0, 1), RGB(7, 0, 248));
    EXPECT_EQ(p8.pixel(1, 1), RGB(200, 0, 55));

    Dib d24 = readDib(buildBmp(rgb()), &ok);
    ASSERT_TRUE(ok) << d24.Error();
    EXPECT_EQ(d24.ColorCount(), 0);
    EXPECT_EQ(d24.ImageSize(), 24u) << "rows of width 3 are 12 bytes";
    Bitmap p24 = pictureOf(d24);
    EXPECT_EQ(p24.pixel(0, 1), RGB(0, 0, 255));
    EXPECT_EQ(p24.pixel(1, 1), RGB(0, 255, 0));
    EXPECT_EQ(p24.pixel(2, 1), RGB(255, 0, 0));
    EXPECT_EQ(p24.pixel(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(p24.pixel(2, 0), RGB(128, 128, 128));
}

TEST(DibTest, FilesThisProgramWritesReadBackAndWriteAgainByteForByte)
{
    // One file for each depth that DibColorCount knows. Only files in the canonical form come back
    // byte for byte; a gap or a zero image size is not kept, as later tests show.
    for (const BmpFields& f : {oneBit(), fourBit(), eightBit(), rgb()})
    {
        const auto original = buildBmp(f);
        bool ok = false;
        const Dib dib = readDib(original, &ok);
        ASSERT_TRUE(ok) << dib.Error();
        const auto first = written(dib);
        EXPECT_EQ(first, original) << f.bits << " bits";
        const Dib again = readDib(first, &ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(written(again), first);
    }
}

TEST(DibTest, ColourCountComesFromColoursUsedCappedByTheDepth)
{
    struct Row
    {
        std::uint32_t used;
        int tableEntries;
        int expected;
    };
    // Zero means the full table of the depth, 300 is cut to the 256 that 8 bits can address, and 3
    // is taken as it is. With 3 entries the pixels start at 14 + 40 + 12 = 66, so a reader that
    // assumed 256 entries would run past the end of the file.
    for (const Row& row : {Row{0, 256, 256}, Row{300, 256, 256}, Row{3, 3, 3}})
    {
        BmpFields f;
        f.width = 1;
        f.height = 1;
        f.bits = 8;
        f.colorsUsed = row.used;
        f.table.assign(static_cast<std::size_t>(row.tableEntries), 0x123456);
        // Index 2 is the last entry of the shortest table, so the pixel has a colour in each of
        // the rows.
        f.pixels = {2, 0, 0, 0};
        bool ok = false;
        const Dib dib = readDib(buildBmp(f), &ok);
        ASSERT_TRUE(ok) << dib.Error();
        EXPECT_EQ(dib.ColorCount(), row.expected) << "colours used " << row.used;
        EXPECT_EQ(pictureOf(dib).pixel(0, 0), RGB(0x12, 0x34, 0x56));
    }
}

TEST(DibTest, BytesBetweenTheTableAndThePixelsAreSkipped)
{
    BmpFields f = rgb();
    // The pixel offset becomes 54 + 5 = 59. A reader that went straight on after the headers would
    // take DE AD BE as the first pixel instead of blue.
    f.gap = {0xDE, 0xAD, 0xBE, 0xEF, 0x55};
    bool ok = false;
    const Dib dib = readDib(buildBmp(f), &ok);
    ASSERT_TRUE(ok) << dib.Error();
    EXPECT_EQ(pictureOf(dib).pixel(0, 1), RGB(0, 0, 255));
    // Written back without the gap: the canonical file.
    EXPECT_EQ(written(dib), buildBmp(rgb()));
}

TEST(DibTest, AZeroImageSizeFieldIsWrittenBackWithTheTrueSize)
{
    BmpFields f = rgb();
    // An explicit 0 is written as it is; only -1 makes buildBmp fill in the size.
    f.imageSize = 0;
    const auto original = buildBmp(f);
    bool ok = false;
    const Dib dib = readDib(original, &ok);
    ASSERT_TRUE(ok) << dib.Error();
    auto expected = original;
    // The field lies 20 bytes into the info header, which follows the 14 bytes of the file header:
    // 14 + 20 = 34. The value 24 fits in the lowest byte, so the other three stay zero.
    expected[34] = 24; // the image-size field, the only difference
    EXPECT_EQ(written(dib), expected);
}

TEST(DibTest, ABlankPictureIsZeroFilledAndOfTheRightSize)
{
    const Dib blank(2, 2, 256);
    ASSERT_FALSE(blank.IsEmpty());
    EXPECT_EQ(blank.BitCount(), 8);
    const auto bytes = written(blank);
    // File header, info header, 256 table entries of 4 bytes, and two rows of 2 pixels padded to 4
    // bytes each.
    EXPECT_EQ(bytes.size(), 14u + 40 + 1024 + 8);
    for (std::size_t i = 54; i < bytes.size(); ++i)
        ASSERT_EQ(bytes[i], 0) << "byte " << i << ": the table and rows start as zero";

    struct Row
    {
        int colors;
        int bits;
    };
    // The number of colours is rounded up to the next depth that can hold it, so 3 needs 4 bits
    // and 17 needs 8. Both 0 and anything above 256 need 24 bits, which have no table.
    for (const Row& row : {Row{0, 24}, Row{1, 1}, Row{2, 1}, Row{3, 4}, Row{16, 4}, Row{17, 8}, Row{256, 8}, Row{257, 24}})
        EXPECT_EQ(Dib(4, 4, row.colors).BitCount(), row.bits) << row.colors << " colours";
    EXPECT_TRUE(Dib(0, 4, 0).IsEmpty());
    EXPECT_TRUE(Dib(4, 40000, 0).IsEmpty());
}

TEST(DibTest, TruncatedAndHostileFilesAreRefusedAndLeaveTheDibAsItWas)
{
    struct Row
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    // Each call starts from a new rgb() picture, so a change made for one row cannot reach
    // another.
    auto with = [](auto change) {
        BmpFields f = rgb();
        change(f);
        return buildBmp(f);
    };
    const auto good = buildBmp(rgb());
    // The two short headers are cut at 10 and 40 bytes: the first ends inside the 14-byte file
    // header, the second inside the info header, which runs to byte 54.
    std::vector<Row> rows = {
        {"empty file", {}},
        {"not BM", with([](BmpFields& f) { f.type[0] = 'X'; })},
        {"short file header", std::vector<std::uint8_t>(good.begin(), good.begin() + 10)},
        {"short info header", std::vector<std::uint8_t>(good.begin(), good.begin() + 40)},
        {"header size 12", with([](BmpFields& f) { f.headerSize = 12; })},
        {"header size 108", with([](BmpFields& f) { f.headerSize = 108; })},
        {"32 bits", with([](BmpFields& f) { f.bits = 32; })},
        {"16 bits", with([](BmpFields& f) { f.bits = 16; })},
        {"top-down height -2", with([](BmpFields& f) { f.height = -2; })},
        {"width 0", with([](BmpFields& f) { f.width = 0; })},
        {"width 2^20", with([](BmpFields& f) { f.width = 1 << 20; })},
        {"height 32768", with([](BmpFields& f) { f.height = 32768; })},
        {"two planes", with([](BmpFields& f) { f.planes = 2; })},
        {"run-length compressed", with([](BmpFields& f) {
             // Compression 1 goes with 8-bit pixels, so the depth is changed along with it.
             f.bits = 8;
             f.compression = 1;
         })},
        {"over 256 MiB", with([](BmpFields& f) {
             // The rows are 98304 bytes each, and 32767 of them make about 3.2 billion bytes, more
             // than a signed 32-bit number holds.
             f.width = 32767;
             f.height = 32767;
         })},
        {"pixels cut short", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
        {"colour table cut short", [] {
             // The headers are whole, but only 25 of the 256 table entries follow them.
             auto b = buildBmp(eightBit());
             b.resize(54 + 100);
             return b;
         }()},
        {"gap beyond the end", with([](BmpFields& f) { f.pixelOffset = 1000; })},
    };
    for (const Row& row : rows)
    {
        // The Dib must hold a good picture first, or there would be nothing that a failed read
        // could damage.
        Dib dib = readDib(buildBmp(oneBit()));
        ASSERT_FALSE(dib.IsEmpty());
        const auto before = written(dib);
        std::istringstream in(asString(row.bytes));
        EXPECT_FALSE(dib.Read(in)) << row.name;
        EXPECT_FALSE(dib.Error().empty()) << row.name;
        EXPECT_EQ(written(dib), before) << row.name << ": a failed read changes nothing";
        // The same bytes go into an empty Dib through a new stream, as the first one has been read
        // from. This shows that no half-read picture is left behind.
        Dib fresh;
        std::istringstream again(asString(row.bytes));
        EXPECT_FALSE(fresh.Read(again));
        EXPECT_TRUE(fresh.IsEmpty()) << row.name;
        EXPECT_TRUE(pictureOf(fresh).isNull());
    }
}

TEST(DibTest, DibColorCountOfEachDepth)
{
    // A 0 and a -1 mean different things: 24 bits is a valid depth without a table, while -1 marks
    // a depth that is not supported.
    const std::pair<int, int> rows[] = {{1, 2}, {4, 16}, {8, 256}, {24, 0}, {16, -1}, {32, -1}, {0, -1}, {2, -1}};
    for (const auto& [bits, count] : rows)
        EXPECT_EQ(DibColorCount(bits), count) << bits;
}

TEST(DibTest, GameFolderNamesResolveWithBackslashesAndAnyCase)
{
    const auto folder = std::filesystem::path(TORVALE_BINARY_DIR) / "test-dib-game";
    std::filesystem::create_directories(folder / "Map");
    {
        std::ofstream out(folder / "Map" / "Sheet100.bmp", std::ios::binary);
        const auto bytes = buildBmp(oneBit());
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // The game folder is shared by the whole process, so the old root is kept here and set again
    // at the end.
    const std::filesystem::path before = GameFiles::Game().Root();
    GameFiles::SetGameFolder(folder);
    const Dib dib("map\\SHEET100.bmp");
    EXPECT_FALSE(dib.IsEmpty()) << dib.Error();
    EXPECT_TRUE(Dib("..\\Map\\Sheet100.bmp").IsEmpty()) << "no way out of the game folder";
    EXPECT_TRUE(Dib("Map").IsEmpty());
    // The name to write is resolved like the name to read: the backslash must lead into Map and
    // not become part of a file name.
    ASSERT_TRUE(dib.WriteFile("Map\\Copy.bmp"));
    EXPECT_TRUE(std::filesystem::exists(folder / "Map" / "Copy.bmp"));
    GameFiles::SetGameFolder(before);
}

TEST(DibTest, FilesByNameAndAFailedWriteLeavesTheOldFile)
{
    const auto folder = std::filesystem::path(TORVALE_BINARY_DIR) / "test-dib";
    std::filesystem::create_directories(folder);
    const auto path = folder / "picture.bmp";
    {
        std::ofstream out(path, std::ios::binary);
        const auto bytes = buildBmp(fourBit());
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    const Dib dib(path.string().c_str());
    ASSERT_FALSE(dib.IsEmpty()) << dib.Error();
    EXPECT_TRUE(Dib((folder / "missing.bmp").string().c_str()).IsEmpty());
    EXPECT_TRUE(Dib(folder.string().c_str()).IsEmpty()) << "a folder is no picture";

    const auto copy = folder / "copy.bmp";
    ASSERT_TRUE(dib.WriteFile(copy.string().c_str()));
    EXPECT_EQ(std::filesystem::file_size(copy), std::filesystem::file_size(path));
    EXPECT_FALSE(std::filesystem::exists(folder / "copy.bmp.tmp"));
    // copy.bmp exists by now, so the refusal must come before the file is emptied; its size stays
    // 54 + 64 + 4 = 122 bytes.
    EXPECT_FALSE(Dib().WriteFile(copy.string().c_str())) << "an empty picture is not written";
    EXPECT_EQ(std::filesystem::file_size(copy), std::filesystem::file_size(path));
    EXPECT_FALSE(dib.WriteFile((folder / "no-such-folder" / "x.bmp").string().c_str()));
}

namespace
{
// A 1-bit picture of the given size whose pixel rows are all there (zeros).
std::vector<std::uint8_t> wholeOneBit(std::int32_t width, std::int32_t height)
{
    BmpFields f;
    f.width = width;
    f.height = height;
    f.bits = 1;
    f.colorsUsed = 2;
    f.table = {0x000000, 0xFFFFFF};
    // All the rows are present, so a refusal can only come from the bounds on the size and not
    // from missing data. At 4096 x 4096 a row is 512 bytes and the whole picture 2 MiB.
    f.pixels.assign(static_cast<std::size_t>(rowBytes(width, 1)) * static_cast<std::size_t>(height), 0);
    return buildBmp(f);
}

// A header that claims a large picture, with only a few pixel bytes.
std::vector<std::uint8_t> claimsMore(std::int32_t width, std::int32_t height, int bits)
{
    BmpFields f;
    f.width = width;
    f.height = height;
    f.bits = static_cast<std::uint16_t>(bits);
    f.pixels.assign(64, 0);
    if (bits == 1)
        f.table = {0x000000, 0xFFFFFF};
    // Two for the 1-bit table, and 0 for the other depths, which get no table here.
    f.colorsUsed = static_cast<std::uint32_t>(f.table.size());
    return buildBmp(f);
}

// A stream buffer that cannot seek, as a pipe: the reader cannot know the
// length before it reads.
class UnseekableBuffer : public std::stringbuf
{
public:
    explicit UnseekableBuffer(const std::string& s) : std::stringbuf(s) {}

protected:
    // tellg and seeks with a direction come through seekoff, seeks to a position through seekpos;
    // both must fail for the length to stay unknown. Reading characters still works as in a plain
    // string buffer.
    pos_type seekoff(off_type, std::ios::seekdir, std::ios::openmode) override { return pos_type(-1); }
    pos_type seekpos(pos_type, std::ios::openmode) override { return pos_type(-1); }
};
} // namespace

TEST(DibTest, PicturesBeyondTheGamesBoundOrShorterThanTheirHeaderAreRefused)
{
    struct Row
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool accepted;
    };
    // The bounds are 8192 for each side and 4096 * 4096 = 16777216 for the pixels in all, both
    // inclusive. 8000 x 2000 and 100 x 100 are within them and are refused only because 64 bytes
    // are far fewer than the rows need.
    const std::vector<Row> rows = {
        {"1-bit 8192 x 1, whole", wholeOneBit(8192, 1), true},
        {"1-bit 4096 x 4096 (16 Mi pixels), whole", wholeOneBit(4096, 4096), true},
        {"1-bit 8193 x 1, whole", wholeOneBit(8193, 1), false},
        {"1-bit 1 x 8193, whole", wholeOneBit(1, 8193), false},
        {"1-bit 4096 x 4097 (over 16 Mi pixels), whole", wholeOneBit(4096, 4097), false},
        {"1-bit 32767 x 32767 header, 64 pixel bytes", claimsMore(32767, 32767, 1), false},
        {"24-bit 8000 x 2000 header, 64 pixel bytes", claimsMore(8000, 2000, 24), false},
        {"24-bit 100 x 100 header, 64 pixel bytes", claimsMore(100, 100, 24), false},
    };
    for (const Row& row : rows)
    {
        Dib dib = readDib(buildBmp(oneBit()));
        const auto before = written(dib);
        std::istringstream in(asString(row.bytes));
        EXPECT_EQ(dib.Read(in), row.accepted) << row.name << ": " << dib.Error();
        if (row.accepted)
            continue;
        EXPECT_FALSE(dib.Error().empty()) << row.name;
        EXPECT_EQ(written(dib), before) << row.name << ": the picture held before is unchanged";
    }
}

TEST(DibTest, AShortFileIsRefusedBeforeItsPixelsAreReadWhenTheStreamKnowsItsLength)
{
    // 16000000 pixels are still within the bound, so the refusal has to come from the comparison
    // with the length of the stream.
    const auto bytes = claimsMore(4000, 4000, 24);
    Dib seekable;
    std::istringstream in(asString(bytes));
    EXPECT_FALSE(seekable.Read(in));
    EXPECT_NE(seekable.Error().find("promises"), std::string::npos) << seekable.Error();
    // tellg gives -1 on a failed stream, so Read must also leave the stream in a good state after
    // this refusal.
    EXPECT_EQ(in.tellg(), std::streampos(54)) << "nothing beyond the header was read";

    // A pipe cannot say its length: the pixels are read as they come, and
    // the file is still refused where it ends.
    UnseekableBuffer buffer(asString(bytes));
    std::istream pipe(&buffer);
    Dib piped;
    EXPECT_FALSE(piped.Read(pipe));
    EXPECT_TRUE(piped.IsEmpty());
    // The error text tells the two refusals apart: here the data ran out during reading, above the
    // header was found out beforehand.
    EXPECT_NE(piped.Error().find("cut short"), std::string::npos) << piped.Error();
}

TEST(DibTest, ARefusedPictureFileIsLoggedByNameAndDrawsAsAMissingOne)
{
    const auto folder = std::filesystem::path(TORVALE_BINARY_DIR) / "test-dib-refused";
    // Starts from an empty folder, since lines in a log from an earlier run could satisfy the
    // searches below.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    {
        std::ofstream out(folder / "TurnBox.bmp", std::ios::binary);
        const auto bytes = claimsMore(32767, 32767, 1);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    const std::filesystem::path before = GameFiles::Game().Root();
    GameFiles::SetGameFolder(folder);
    SetLogPaths((folder / "program.log").string(), (folder / "error.log").string(), "");
    const Dib refused("TurnBox.bmp");
    const Dib missing("Missing.bmp");
    // The log is redirected only around the two loads, so what is searched below comes from them.
    SetLogPaths("", "", "");
    GameFiles::SetGameFolder(before);

    EXPECT_TRUE(refused.IsEmpty());
    EXPECT_TRUE(pictureOf(refused).isNull()) << "drawn as a missing picture";
    std::ifstream log(folder / "program.log");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("TurnBox.bmp"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("32767 x 32767"), std::string::npos) << text.str();
    // Both pictures end up empty; only the log tells a refused file from one that is not there.
    EXPECT_EQ(text.str().find("Missing.bmp"), std::string::npos) << "a missing picture is not a refusal";
}
