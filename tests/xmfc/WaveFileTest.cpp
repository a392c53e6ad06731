/*
 * Checks a wave reader against files built byte by byte: which chunk layouts it opens, which error
 * each malformed one gives, and how far it reads into the sound data. The bytes reach it as a
 * stream in memory, so a case can misstate a size or stop short; only the last test writes a real
 * file, in a game folder its fixture makes afresh. Open fills in Format and DataChunk, and each
 * successful Read then lowers the size that DataChunk reports by the bytes it took.
 */
#include "WaveFile.h"

#include "GameFiles.h"
#include "xmfc/WaveBytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

using namespace wavebytes;

namespace
{

// Building the string from a range keeps the zero bytes, where a C string would end. The reader
// takes ownership of the stream.
unsigned OpenBytes(WaveFile& wave, const Bytes& bytes)
{
    return wave.Open(std::make_unique<std::istringstream>(std::string(bytes.begin(), bytes.end())));
}

Bytes Fmt(std::uint16_t tag = 1) { return Chunk("fmt ", FormatBody(tag, 2, 22050, 16)); }
Bytes Data(std::size_t n = 8) { return Chunk("data", Bytes(n, 0x11)); }

// Gives each test an empty game folder named after it, so that files of another test or an earlier
// run cannot be found by mistake.
class WaveFileFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_root = std::filesystem::path(TORVALE_BINARY_DIR) / "test-wave" /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root / "Media");
        GameFiles::SetGameFolder(m_root);
    }
    std::filesystem::path m_root;
};

} // namespace

TEST(WaveFile, MalformedFilesGiveTheirErrorAndLeaveTheReaderClosed)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        unsigned error;
    };
    // The extra size claims 22 bytes, so the chunk would need 16 + 2 + 22 = 40, while its body
    // ends at 28.
    Bytes extra22 = FormatBody(0xFFFE, 2, 22050, 16);
    Put16(extra22, 22);
    extra22.resize(extra22.size() + 10, 0); // 12 of the 22 extra bytes inside the chunk

    // The error depends on where the reader gets stuck. A RIFF size of 12 covers the form type (4)
    // and the header of fmt (8) but none of its body, so fmt counts as not found. The file cut by
    // 6 bytes does reach fmt and fails on reading it, with 10 of the 16 bytes there. 0xFFFFFFF0
    // taken as a signed 32-bit number is -16, a step backwards, and must end the search instead.
    const std::vector<Case> cases = {
        {"empty file", {}, RIFF_CHUNK_NOT_FOUND},
        {"shorter than a chunk header", {'R', 'I', 'F', 'F', 4, 0}, RIFF_CHUNK_NOT_FOUND},
        {"RIFF of form AVI", Riff("AVI ", Concat({Fmt(), Data()})), WAVE_NOT_WAVE_FILE},
        {"first chunk not RIFF", Chunk("LIST", Concat({Bytes{'W', 'A', 'V', 'E'}, Fmt(), Data()})), WAVE_NOT_WAVE_FILE},
        {"big-endian RIFX", Chunk("RIFX", Concat({Bytes{'W', 'A', 'V', 'E'}, Fmt(), Data()})), WAVE_NOT_WAVE_FILE},
        {"fmt of 14 bytes", Riff("WAVE", Concat({Chunk("fmt ", Bytes(14, 1)), Data()})), WAVE_NOT_WAVE_FILE},
        {"no fmt chunk", Riff("WAVE", Data()), RIFF_CHUNK_NOT_FOUND},
        {"no data chunk", Riff("WAVE", Fmt()), RIFF_CHUNK_NOT_FOUND},
        {"fmt cut short by the end of the file",
         [] { Bytes b = Riff("WAVE", Fmt()); b.resize(b.size() - 6); return b; }(), WAVE_CANNOT_READ},
        {"non-PCM fmt without its extra size", Riff("WAVE", Concat({Fmt(2), Data()})), WAVE_CANNOT_READ},
        {"extra bytes run past the fmt chunk", Riff("WAVE", Concat({Chunk("fmt ", extra22), Data()})),
         WAVE_NOT_WAVE_FILE},
        {"RIFF size too small to hold fmt", Riff("WAVE", Concat({Fmt(), Data()}), 12), RIFF_CHUNK_NOT_FOUND},
        {"chunk size beyond the file before fmt",
         Riff("WAVE", Concat({Chunk("junk", Bytes(4, 0), 0xFFFFFFF0), Fmt(), Data()})), RIFF_CHUNK_NOT_FOUND},
        {"data beyond the RIFF chunk", Concat({Riff("WAVE", Fmt()), Data()}), RIFF_CHUNK_NOT_FOUND},
    };
    for (const auto& c : cases)
    {
        WaveFile wave;
        EXPECT_EQ(OpenBytes(wave, c.bytes), c.error) << c.name;
        EXPECT_FALSE(wave.IsOpen()) << c.name;
        EXPECT_EQ(wave.Format(), nullptr) << c.name;
        // Starts at a value that a Read of 4 bytes cannot give, so the 0 below shows that the
        // failed call set it.
        unsigned got = 99;
        char buffer[4];
        EXPECT_NE(wave.Read(4, buffer, &got), WAVE_OK) << c.name;
        EXPECT_EQ(got, 0u) << c.name;
    }
}

TEST(WaveFile, AcceptsChunksInAnyOrderWithPadBytes)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
    };
    const Bytes data = Chunk("data", {1, 2, 3, 4, 5, 6, 7, 8});
    // Tag 1 has no extra data: the two bytes after the first 16 would read as an extra size of
    // 0xBBAA, yet extraSize must come out as 0.
    const Bytes fmt18 = Chunk("fmt ", Concat({FormatBody(1, 2, 22050, 16), Bytes{0xAA, 0xBB}}));
    // A chunk's size leaves out its pad byte: LIST states 3 and fills 4, so skipping only 3 would
    // look for the next code one byte early. With data ahead of fmt, Read must still start at the
    // first byte of the data.
    const std::vector<Case> cases = {
        {"fmt then data", Riff("WAVE", Concat({Fmt(), data}))},
        {"PCM fmt of 18 bytes", Riff("WAVE", Concat({fmt18, data}))},
        {"data before fmt", Riff("WAVE", Concat({data, Fmt()}))},
        {"odd LIST before data", Riff("WAVE", Concat({Fmt(), Chunk("LIST", {'I', 'N', 'F'}), data}))},
        {"odd chunk before fmt", Riff("WAVE", Concat({Chunk("junk", {9}), Fmt(), data}))},
        {"trailing bytes after RIFF", Concat({Riff("WAVE", Concat({Fmt(), data})), Bytes{'j', 'u', 'n', 'k'}})},
    };
    for (const auto& c : cases)
    {
        WaveFile wave;
        ASSERT_EQ(OpenBytes(wave, c.bytes), WAVE_OK) << c.name;
        ASSERT_NE(wave.Format(), nullptr);
        EXPECT_EQ(wave.Format()->formatTag, 1);
        EXPECT_EQ(wave.Format()->channels, 2);
        EXPECT_EQ(wave.Format()->samplesPerSec, 22050u);
        EXPECT_EQ(wave.Format()->avgBytesPerSec, 88200u);
        EXPECT_EQ(wave.Format()->blockAlign, 4);
        EXPECT_EQ(wave.Format()->bitsPerSample, 16);
        EXPECT_EQ(wave.Format()->extraSize, 0);
        EXPECT_EQ(wave.DataChunk().size, 8u) << c.name;
        std::uint8_t buffer[16] = {};
        unsigned got = 0;
        ASSERT_EQ(wave.Read(16, buffer, &got), WAVE_OK) << c.name;
        ASSERT_EQ(got, 8u) << c.name;
        EXPECT_EQ(Bytes(buffer, buffer + 8), (Bytes{1, 2, 3, 4, 5, 6, 7, 8})) << c.name;
    }
}

TEST(WaveFile, ReadsTheExtraBytesOfOtherFormats)
{
    Bytes body = FormatBody(0xFFFE, 2, 22050, 16);
    Put16(body, 3);
    // The body is now 21 bytes, so a pad byte follows it, and data is found only if that is
    // skipped.
    body.insert(body.end(), {7, 8, 9});
    WaveFile wave;
    ASSERT_EQ(OpenBytes(wave, Riff("WAVE", Concat({Chunk("fmt ", body), Data()}))), WAVE_OK);
    EXPECT_EQ(wave.Format()->formatTag, 0xFFFE);
    EXPECT_EQ(wave.Format()->extraSize, 3);
    EXPECT_EQ(wave.Format()->extra, (Bytes{7, 8, 9}));
    EXPECT_EQ(wave.DataChunk().size, 8u);
}

TEST(WaveFile, ReadStopsAtTheEndOfTheDataChunk)
{
    WaveFile wave;
    Bytes samples(100);
    // Each byte holds its own index, so a value in the buffer tells which part of the chunk it
    // came from. The 0xEE of the next chunk must not turn up.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = std::uint8_t(i);
    ASSERT_EQ(OpenBytes(wave, Riff("WAVE", Concat({Fmt(), Chunk("data", samples), Chunk("next", {0xEE, 0xEE})}))),
              WAVE_OK);
    std::vector<std::uint8_t> buffer(4096, 0xFF);
    unsigned got = 0;
    ASSERT_EQ(wave.Read(30, buffer.data(), &got), WAVE_OK);
    EXPECT_EQ(got, 30u);
    EXPECT_EQ(wave.DataChunk().size, 70u);
    ASSERT_EQ(wave.Read(4096, buffer.data(), &got), WAVE_OK);
    EXPECT_EQ(got, 70u);
    EXPECT_EQ(buffer[0], 30);
    EXPECT_EQ(buffer[69], 99);
    EXPECT_EQ(buffer[70], 0xFF) << "nothing written past what was read";
    ASSERT_EQ(wave.Read(4096, buffer.data(), &got), WAVE_OK);
    EXPECT_EQ(got, 0u);
}

TEST(WaveFile, DataChunkLongerThanTheFileFailsOnTheReadThatReachesTheEnd)
{
    WaveFile wave;
    ASSERT_EQ(OpenBytes(wave, Riff("WAVE", Concat({Fmt(), Chunk("data", Bytes(100, 3), 1000)}))), WAVE_OK);
    std::uint8_t buffer[64];
    unsigned got = 0;
    ASSERT_EQ(wave.Read(64, buffer, &got), WAVE_OK);
    EXPECT_EQ(got, 64u);
    // Only 36 of the 100 bytes are left here, though the header still promises 936. The failed
    // call has to go back to where it began, or the read of 36 would find nothing.
    EXPECT_EQ(wave.Read(64, buffer, &got), WAVE_CORRUPT);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(wave.DataChunk().size, 936u) << "a failed read takes nothing";
    EXPECT_EQ(wave.Read(36, buffer, &got), WAVE_OK) << "what the file holds can still be read";
    EXPECT_EQ(got, 36u);
}

TEST_F(WaveFileFolder, OpensGameFolderNamesOnly)
{
    WriteFile(m_root / "Media" / "Tone.wav", Wave(1, 8, 22050, Bytes(10, 0x80)));
    WaveFile wave;
    EXPECT_EQ(wave.Open("media\\tone.WAV"), WAVE_OK) << "separator and letter case as written by the game";
    EXPECT_EQ(wave.DataChunk().size, 10u);
    EXPECT_EQ(wave.Open("Media\\Missing.wav"), WAVE_CANNOT_OPEN);
    // The open that failed has also closed the file opened before it.
    EXPECT_FALSE(wave.IsOpen());
    EXPECT_EQ(wave.Open("..\\Media\\Tone.wav"), WAVE_CANNOT_OPEN);
    EXPECT_EQ(wave.Open((m_root / "Media" / "Tone.wav").string().c_str()), WAVE_CANNOT_OPEN) << "absolute";
    EXPECT_EQ(wave.Open("Media"), WAVE_CANNOT_OPEN) << "a folder";
    EXPECT_EQ(wave.Open(static_cast<const char*>(nullptr)), WAVE_CANNOT_OPEN);
}
