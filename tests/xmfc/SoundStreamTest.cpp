/*
 * Plays wave files through the sound player into a virtual output and checks the samples heard,
 * the end notices and the error log. A test writes its files into the Media folder, starts a
 * player and calls Play, then alternates advance on the output, which makes it take samples, with
 * a service pass that refills the ring. Notices are posted from the pass's thread and reach the
 * owner window when Take runs the message queue on the test's thread. With a ring of 4 seconds and
 * passes 1 second apart, loops of five or six passes outlast a short sound.
 */
#include "XCSoundDS.h"

#include "GameFiles.h"
#include "Logging.h"
#include "sound/VirtualOutput.h"
#include "window/Application.h"
#include "xmfc/SoundOwnerWindow.h"
#include "xmfc/WaveBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

using namespace wavebytes;
using platform::VirtualOutput;

namespace
{

constexpr std::size_t kRate = 22050;

// Atomic because a record may be deleted on the thread of a service pass, while the test reads the
// count on its own.
std::atomic<int> g_notifyDeleted{0};

// A notify record that counts its deletions.
struct CountedNotify : SoundNotify
{
    using SoundNotify::SoundNotify;
    ~CountedNotify() override { ++g_notifyDeleted; }
};

// Distinct sample values, so that a sample out of place shows.
std::vector<std::int16_t> Pattern16(std::size_t count)
{
    std::vector<std::int16_t> s(count);
    // Values run from -30000 to 30000 in jumps of 7919, wrapping at 60001: index 0 gives -29987
    // and index 1 gives -22068. The sequence repeats only after 60001 samples, so a piece shifted
    // by a second or by a ring length does not match.
    for (std::size_t i = 0; i < count; ++i)
        s[i] = static_cast<std::int16_t>(static_cast<long>((i * 7919 + 13) % 60001) - 30000);
    return s;
}

Bytes Pattern8(std::size_t count)
{
    Bytes b(count);
    // Values stay in 1 to 254, starting 8, 39, 70, and repeat after 254 bytes.
    for (std::size_t i = 0; i < count; ++i)
        b[i] = static_cast<std::uint8_t>(1 + (i * 31 + 7) % 254);
    return b;
}

// What the mixer makes of a file's samples: 16-bit stereo at 22050 Hz.
std::vector<std::int16_t> Converted(std::uint16_t channels, std::uint16_t bits, const Bytes& data)
{
    std::vector<std::int16_t> out;
    // Bytes in one frame: 4 for 16-bit stereo, 1 for 8-bit mono. The loop drops an incomplete last
    // frame.
    const std::size_t align = channels * bits / 8;
    for (std::size_t i = 0; i + align <= data.size(); i += align)
    {
        for (std::uint16_t c = 0; c < 2; ++c)
        {
            const std::size_t at = i + (channels == 2 ? c : 0) * (bits / 8);
            // 8-bit samples are unsigned with silence at 128: 128 becomes 0, 255 becomes 32512 and
            // 0 becomes -32768.
            if (bits == 8)
                out.push_back(static_cast<std::int16_t>((int(data[at]) - 128) * 256));
            else
                out.push_back(static_cast<std::int16_t>(data[at] | data[at + 1] << 8));
        }
    }
    return out;
}

std::string ReadText(const std::filesystem::path& path)
{
    // A log that was never created reads as empty text, so an empty result means that nothing was
    // logged, whether or not the file exists.
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int CountLines(const std::string& text)
{
    int n = 0;
    for (char c : text)
        n += c == '\n';
    return n;
}

class SoundStream : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test has a folder named after itself, emptied at the start, so files and log lines
        // of an earlier run cannot be counted.
        m_root = std::filesystem::path(TORVALE_BINARY_DIR) / "test-sound" /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root / "Media");
        GameFiles::SetGameFolder(m_root);
        SetLogPaths((m_root / "program.log").string(), (m_root / "error.log").string(), "");
        // A prompt would mean that the user was asked something; it fails the test but is
        // answered, so the run goes on.
        SetPromptFunction([](const char* text, const char*, unsigned) {
            ADD_FAILURE() << "unexpected prompt: " << text;
            return int(IDOK);
        });
        // Shared before a test makes its player. Sound time moves with the calls the tests make,
        // so the timing does not depend on the machine.
        m_output = std::make_shared<VirtualOutput>();
        platform::AudioOutput::setShared(m_output);
        g_notifyDeleted = 0;
        platform::ensureApplication();
        ASSERT_TRUE(m_owner.create(nullptr, {0, 0, 8, 8}, 0));
    }

    void TearDown() override
    {
        platform::AudioOutput::setShared(nullptr);
        SetPromptFunction({});
        SetLogPaths("", "", "");
    }

    void Write(const char* name, const Bytes& bytes) { WriteFile(m_root / "Media" / name, bytes); }

    // One service pass on a thread of its own, as the service thread runs it.
    static void RunPass(XCSoundDS& player)
    {
        std::thread service([&player] { player.ServicePass(); });
        // Waiting here ends the pass before the test goes on, so the test sees its finished
        // result.
        service.join();
    }

    // The player window's creation.
    static void Start(XCSoundDS& player) { ASSERT_TRUE(player.create(nullptr, {0, 0, 1, 1}, 0)); }

    std::string ErrorLog() const { return ReadText(m_root / "error.log"); }

    // The index of the first expected sample that was not played in its
    // place (the expected count when all were).
    static std::size_t FirstMismatch(const std::vector<std::int16_t>& played, const std::vector<std::int16_t>& expected)
    {
        // The callers first assert that played is at least as long as expected, which keeps this
        // index inside it.
        for (std::size_t i = 0; i < expected.size(); ++i)
            if (played[i] != expected[i])
                return i;
        return expected.size();
    }

    std::filesystem::path m_root;
    std::shared_ptr<VirtualOutput> m_output;
    SoundOwnerWindow m_owner;
};

} // namespace

TEST_F(SoundStream, WithoutADeviceEveryPlayReturnsZeroAndDeletesItsRecord)
{
    Write("Tone.wav", Wave(1, 16, 22050, Pcm16(Pattern16(100))));
    {
        // The player's window has not been created yet, so Play must refuse here, even though the
        // shared output is there.
        XCSoundDS notStarted(4, 1, XCSoundDS::Service::Manual);
        EXPECT_EQ(notStarted.Play("Media\\Tone.wav", new CountedNotify(&m_owner, MM_MCINOTIFY, 1, 0), false), 0);
    }
    platform::AudioOutput::setShared(std::make_shared<platform::NullOutput>());
    XCSoundDS player(4, 1); // a service thread would start here if there were a device
    Start(player);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(player.Play("Media\\Tone.wav", new CountedNotify(&m_owner, MM_MCINOTIFY, 1, 0), false), 0);
    // One record from the player that was not started and three from the loop.
    EXPECT_EQ(g_notifyDeleted, 4);
    EXPECT_EQ(player.Play("Media\\Tone.wav", nullptr, false), 0);
    EXPECT_TRUE(m_owner.Take().empty());
    EXPECT_TRUE(ErrorLog().empty());
}

TEST_F(SoundStream, FilesThatCannotBePlayedReturnZeroWithoutABuffer)
{
    // Builds a file of the extensible format: the common format body, the extension fields, then
    // the sub-format that decides whether the samples can be played.
    auto extensible = [](const Bytes& subFormat) {
        Bytes fmt = FormatBody(0xFFFE, 2, 22050, 16);
        Put16(fmt, 22);
        Put16(fmt, 16);
        Put32(fmt, 3);
        fmt.insert(fmt.end(), subFormat.begin(), subFormat.end());
        return Riff("WAVE", Concat({Chunk("fmt ", fmt), Chunk("data", Bytes(400, 0))}));
    };
    const Bytes pcmGuid = {0x01, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    // The two sub-formats differ in the first byte alone, so a reader that ignored it would take
    // float samples for PCM.
    Bytes floatGuid = pcmGuid;
    floatGuid[0] = 0x03;

    struct Case
    {
        const char* name;
        Bytes bytes;
        bool plays;
    };
    const std::vector<Case> cases = {
        {"text, not a wave file", Bytes{'h', 'e', 'l', 'l', 'o'}, false},
        {"truncated header", Bytes{'R', 'I', 'F', 'F'}, false},
        {"24-bit samples", Riff("WAVE", Concat({Chunk("fmt ", FormatBody(1, 2, 22050, 24)), Chunk("data", Bytes(600, 0))})), false},
        {"three channels", Wave(3, 16, 22050, Bytes(600, 0)), false},
        {"rate 2000", Wave(1, 8, 2000, Bytes(600, 0x80)), false},
        {"compressed format", Riff("WAVE", Concat({Chunk("fmt ", Concat({FormatBody(2, 1, 22050, 4), Bytes{0, 0}})), Chunk("data", Bytes(600, 0))})), false},
        {"extensible float", extensible(floatGuid), false},
        {"extensible PCM", extensible(pcmGuid), true},
        {"plain PCM", Wave(1, 8, 11025, Bytes(600, 0x80)), true},
    };
    XCSoundDS player(4, 1, XCSoundDS::Service::Manual);
    Start(player);
    for (const auto& c : cases)
    {
        Write("Case.wav", c.bytes);
        // Taken before Play, because a refused sound must delete its record at once while an
        // accepted one keeps it until it is stopped below.
        const int deleted = g_notifyDeleted;
        const int id = player.Play("Media\\Case.wav", new CountedNotify(&m_owner, MM_MCINOTIFY, 1, 0), false);
        EXPECT_EQ(id != 0, c.plays) << c.name;
        EXPECT_EQ(g_notifyDeleted, deleted + (c.plays ? 0 : 1)) << c.name;
        EXPECT_EQ(m_output->mixer().voiceCount(), c.plays ? 1u : 0u) << c.name;
        if (id)
            player.Stop(id);
    }
    // A missing file and an unplayable one are both quiet: Play returns 0 and nothing is logged.
    EXPECT_EQ(player.Play("Media\\Missing.wav", nullptr, false), 0);
    EXPECT_TRUE(ErrorLog().empty());
}

TEST_F(SoundStream, IdsCountFromOneAndAStoppedSoundPostsNoNotice)
{
    Write("Short.wav", Wave(1, 16, 22050, Pcm16(Pattern16(kRate / 2))));
    XCSoundDS player(4, 1, XCSoundDS::Service::Manual);
    Start(player);
    const int first = player.Play("Media\\Short.wav", new CountedNotify(&m_owner, MM_MCINOTIFY, 1, 11), false);
    const int second = player.Play("Media\\Short.wav", new CountedNotify(&m_owner, MM_MCINOTIFY, 1, 22), false);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_TRUE(player.Stop(1));
    // The first Stop removed the sound, so a second one finds nothing; 3 has not been given out
    // yet.
    EXPECT_FALSE(player.Stop(1));
    EXPECT_FALSE(player.Stop(3));
    EXPECT_EQ(g_notifyDeleted, 1) << "the stopped sound's record is deleted, not posted";
    // The sound lasts half a second, but its end is noticed only after the ring has played out, so
    // the loop runs 6 seconds.
    for (int second = 0; second < 6; ++second)
    {
        m_output->advance(kRate);
        RunPass(player);
    }
    const auto notices = m_owner.Take();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].lParam, 22);
    // Numbers are not reused: 1 was stopped and 2 has ended, and the next sound is 3.
    EXPECT_EQ(player.Play("Media\\Short.wav", nullptr, false), 3);
}

TEST_F(SoundStream, StreamsEverySampleInOrderOnceThenNotifiesAfterTheLastSample)
{
    struct Case
    {
        const char* name;
        std::uint16_t channels;
        std::uint16_t bits;
        Bytes data;
    };
    const std::vector<Case> cases = {
        {"16-bit stereo, 10 s through a 4-s ring", 2, 16, Pcm16(Pattern16(10 * kRate * 2))},
        {"16-bit mono, 6.5 s", 1, 16, Pcm16(Pattern16(13 * kRate / 2))},
        {"8-bit mono, odd length, padded with 0x80", 1, 8, Pattern8(5 * kRate + 1)},
        {"8-bit stereo, 4.5 s", 2, 8, Pattern8(9 * kRate)},
        {"16-bit stereo, 1 s: shorter than the ring, heard once", 2, 16, Pcm16(Pattern16(kRate * 2))},
        {"16-bit stereo, exactly the ring", 2, 16, Pcm16(Pattern16(4 * kRate * 2))},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_output->clearSamples();
        Write("Stream.wav", Wave(c.channels, c.bits, 22050, c.data));
        XCSoundDS player(4, 1, XCSoundDS::Service::Manual);
        Start(player);
        ASSERT_NE(player.Play("Media\\Stream.wav", new CountedNotify(&m_owner, MM_MCINOTIFY, 1, 7), false), 0);

        const std::vector<std::int16_t> expected = Converted(c.channels, c.bits, c.data);
        // Two values, left and right, make one frame; 10 seconds of stereo are 441000 values and
        // 220500 frames.
        const std::size_t soundFrames = expected.size() / 2;
        std::vector<SoundOwnerWindow::Message> notices;
        std::size_t noticeAt = 0;
        // Ends at the first notice; the limit of 30 seconds keeps a lost notice from running the
        // loop for ever.
        for (int second = 1; second <= 30 && notices.empty(); ++second)
        {
            m_output->advance(kRate);
            RunPass(player);
            // Looked at before Take, which would fill the list: a message here could have come
            // from nowhere but the pass's thread.
            ASSERT_TRUE(m_owner.messages.empty()) << "posted by the pass, never handled on its thread";
            notices = m_owner.Take();
            noticeAt = m_output->framesPlayed();
        }
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].message, MM_MCINOTIFY);
        EXPECT_EQ(notices[0].wParam, MCI_NOTIFY_SUCCESSFUL);
        EXPECT_EQ(notices[0].lParam, 7);
        EXPECT_EQ(notices[0].thread, std::this_thread::get_id()) << "handled on the owner's thread";
        // At the first pass after the ring has played out: not before the
        // last sample, and at most the ring length plus one interval later.
        EXPECT_GE(noticeAt, soundFrames);
        // The ring's 4 seconds plus one interval: the 1-second sound must be reported between
        // frames 22050 and 132300.
        EXPECT_LE(noticeAt, soundFrames + 5 * kRate);

        const auto& played = m_output->samples();
        ASSERT_GE(played.size(), expected.size());
        EXPECT_EQ(FirstMismatch(played, expected), expected.size()) << "first sample out of place";
        std::size_t loud = 0;
        for (std::size_t i = expected.size(); i < played.size(); ++i)
            loud += played[i] != 0;
        EXPECT_EQ(loud, 0u) << "silence after the sound";

        for (int second = 0; second < 6; ++second)
        {
            m_output->advance(kRate);
            RunPass(player);
        }
        EXPECT_TRUE(m_owner.Take().empty());
        EXPECT_EQ(player.PlayingCount(), 0);
        EXPECT_EQ(m_output->mixer().voiceCount(), 0u);
    }
    EXPECT_TRUE(ErrorLog().empty());
}

// A pass that runs before the first pull sees a play position that has not moved. It must not read
// this as a ring already played out, or it would end the sound or write over samples not yet
// heard.
TEST_F(SoundStream, PassesBeforeTheOutputHasPulledLeaveTheSoundWhole)
{
    struct Case
    {
        const char* name;
        std::size_t frames;
        int earlyPasses;
    };
    const std::vector<Case> cases = {
        {"a short sound, one pass before the first pull", kRate / 10, 1},
        {"a short sound, three passes before the first pull", kRate / 10, 3},
        {"a sound longer than the ring, two passes before the first pull", 6 * kRate, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_output->clearSamples();
        const Bytes data = Pcm16(Pattern16(c.frames * 2));
        Write("Early.wav", Wave(2, 16, 22050, data));
        XCSoundDS player(4, 1, XCSoundDS::Service::Manual);
        Start(player);
        ASSERT_NE(player.Play("Media\\Early.wav", nullptr, false), 0);
        // The service thread may come round before the output takes a sample.
        for (int i = 0; i < c.earlyPasses; ++i)
            RunPass(player);
        // Twelve seconds cover the longest case: 6 of sound, 4 of ring and 1 interval.
        for (int second = 1; second <= 12; ++second)
        {
            m_output->advance(kRate);
            RunPass(player);
        }
        const std::vector<std::int16_t> expected = Converted(2, 16, data);
        const auto& played = m_output->samples();
        ASSERT_GE(played.size(), expected.size());
        EXPECT_EQ(FirstMismatch(played, expected), expected.size()) << "first sample out of place";
        EXPECT_EQ(player.PlayingCount(), 0);
    }
    EXPECT_TRUE(ErrorLog().empty());
}

TEST_F(SoundStream, LongSoundLoopsTheRingUntilStopped)
{
    // A constant 1000 makes a gap show as a different value, and 30 seconds keep the file from
    // ending during the test.
    Write("Long.wav", Wave(2, 16, 22050, Pcm16(std::vector<std::int16_t>(30 * kRate * 2, 1000))));
    XCSoundDS player(4, 1, XCSoundDS::Service::Manual);
    Start(player);
    const int id = player.Play("Media\\Long.wav", new CountedNotify(&m_owner, MM_MCINOTIFY, 1, 0), false);
    ASSERT_EQ(id, 1);
    for (int second = 0; second < 9; ++second)
    {
        m_output->advance(kRate);
        RunPass(player);
    }
    const auto& played = m_output->samples();
    EXPECT_EQ(played.size(), 9 * kRate * 2);
    EXPECT_EQ(std::count(played.begin(), played.end(), 1000), static_cast<long>(played.size()))
        << "two laps of the ring and more, without a gap";
    EXPECT_TRUE(player.Stop(id));
    m_output->clearSamples();
    m_output->advance(kRate);
    RunPass(player);
    EXPECT_EQ(std::count(m_output->samples().begin(), m_output->samples().end(), 0),
              static_cast<long>(m_output->samples().size()));
    EXPECT_TRUE(m_owner.Take().empty());
    EXPECT_EQ(g_notifyDeleted, 1);
}

TEST_F(SoundStream, SoundsThatWouldClipTogetherAreBroughtUnderFullScale)
{
    Write("Loud.wav", Wave(1, 16, 22050, Pcm16(std::vector<std::int16_t>(kRate, 30000))));
    Write("Low.wav", Wave(1, 16, 22050, Pcm16(std::vector<std::int16_t>(kRate, -30000))));
    XCSoundDS player(4, 1, XCSoundDS::Service::Manual);
    Start(player);
    ASSERT_NE(player.Play("Media\\Loud.wav", nullptr, false), 0);
    // Ten frames are 20 values, so index 18 is the left side of the last frame.
    m_output->advance(10);
    EXPECT_EQ(m_output->samples()[18], 30000) << "one sound alone is as it is";
    ASSERT_NE(player.Play("Media\\Loud.wav", nullptr, false), 0);
    m_output->advance(100);
    // Two sounds add up to 60000, over the 16-bit limit of 32767. Index 20 is the first value of
    // the new stretch and 219 the last, so the limit must hold from the first frame to the last.
    EXPECT_EQ(m_output->samples()[20], platform::Mixer::kLimitCeiling);
    EXPECT_EQ(m_output->samples()[219], platform::Mixer::kLimitCeiling);
    ASSERT_NE(player.Play("Media\\Low.wav", nullptr, false), 0);
    ASSERT_NE(player.Play("Media\\Low.wav", nullptr, false), 0);
    ASSERT_NE(player.Play("Media\\Low.wav", nullptr, false), 0);
    m_output->advance(1);
    // The sum is now 60000 - 90000 = -30000, which would fit unchanged, but the gain lowered by
    // the loud stretch still applies, so the value lies nearer to 0.
    EXPECT_LT(m_output->samples()[220], -10000) << "the gain rises again gradually";
    EXPECT_GT(m_output->samples()[220], -30000);
    // A fourth low sound takes the sum to -60000, so the limit must work on the negative side too.
    ASSERT_NE(player.Play("Media\\Low.wav", nullptr, false), 0);
    m_output->advance(1);
    EXPECT_EQ(m_output->samples()[222], -platform::Mixer::kLimitCeiling);
}

// The player goes away (the program ends) while sounds play: the output
// fades to silence before they are cut off.
TEST_F(SoundStream, SoundsPlayingWhenThePlayerGoesAwayFadeOut)
{
    Write("Loud.wav", Wave(1, 16, 22050, Pcm16(std::vector<std::int16_t>(kRate, 25000))));
    {
        XCSoundDS player(4, 1, XCSoundDS::Service::Manual);
        Start(player);
        ASSERT_NE(player.Play("Media\\Loud.wav", nullptr, false), 0);
        m_output->advance(100);
    }
    m_output->advance(10);
    const auto& s = m_output->samples();
    // 100 frames before the player goes, the fade itself, and 10 after it; two values to a frame.
    ASSERT_GE(s.size(), 2 * (110 + platform::AudioOutput::kFadeFrames));
    EXPECT_EQ(s[2 * 99], 25000);
    int step = 0;
    // Walks the left side alone, comparing neighbouring frames; it starts at the second frame, so
    // the jump from nothing to 25000 at the start does not count.
    for (std::size_t i = 2; i < s.size(); i += 2)
        step = std::max(step, std::abs(s[i] - s[i - 2]));
    // An even fade from 25000 falls by 25000 / kFadeFrames a frame; the 1 allows for rounding.
    EXPECT_LE(step, 25000 / int(platform::AudioOutput::kFadeFrames) + 1) << "the sound is cut off";
    EXPECT_EQ(s[s.size() - 2], 0);
    EXPECT_FALSE(m_output->mixer().isFadingOut()) << "the output stays silent for what plays next";
}

TEST_F(SoundStream, OtherRatesPlayAtTheirLengthAndPitch)
{
    for (const std::uint32_t rate : {11025u, 44100u, 16000u})
    {
        SCOPED_TRACE(rate);
        m_output->clearSamples();
        const double hz = 441.0;
        // Six seconds at each rate; if an 11025 Hz file were taken as 22050 Hz, it would last 3
        // seconds and sound an octave higher.
        std::vector<std::int16_t> tone(6 * rate);
        for (std::size_t i = 0; i < tone.size(); ++i)
            tone[i] = static_cast<std::int16_t>(std::lround(10000.0 * std::sin(2.0 * M_PI * hz * double(i) / rate)));
        Write("Tone.wav", Wave(1, 16, rate, Pcm16(tone)));
        XCSoundDS player(4, 1, XCSoundDS::Service::Manual);
        Start(player);
        ASSERT_NE(player.Play("Media\\Tone.wav", new SoundNotify(&m_owner, MM_MCINOTIFY, 1, 0), false), 0);
        for (int second = 0; second < 12 && m_owner.Take().empty(); ++second)
        {
            m_output->advance(kRate);
            RunPass(player);
        }
        const auto& s = m_output->samples();
        std::size_t last = 0;
        int crossings = 0;
        for (std::size_t i = 1; i < s.size() / 2; ++i)
        {
            if (s[2 * i] != 0)
                last = i;
            // Counts upward passes through zero on the left side, one per period: 441 Hz for 6
            // seconds make 2646. The very start has no value before it, so the tolerance of 2
            // covers the ends.
            if (s[2 * (i - 1)] < 0 && s[2 * i] >= 0)
                ++crossings;
        }
        EXPECT_NEAR(double(last), 6.0 * kRate, 4.0) << "six seconds long";
        EXPECT_NEAR(crossings, 6 * hz, 2) << "at its own pitch";
    }
}

TEST_F(SoundStream, ReadErrorMidStreamIsLoggedOnTheOwnersThreadAndNotifiedAsAFailure)
{
    // The data chunk promises 10 s; the file holds 6 s.
    Bytes truncated = Riff("WAVE", Concat({Chunk("fmt ", FormatBody(1, 2, 22050, 16)),
                                           Chunk("data", Pcm16(Pattern16(6 * kRate * 2)), 10 * kRate * 4)}));
    Write("Cut.wav", truncated);
    Write("Good.wav", Wave(1, 16, 22050, Pcm16(std::vector<std::int16_t>(5 * kRate, 500))));
    XCSoundDS player(4, 1, XCSoundDS::Service::Manual);
    Start(player);
    ASSERT_EQ(player.Play("Media\\Cut.wav", new CountedNotify(&m_owner, MM_MCINOTIFY, 1, 1), false), 1);
    ASSERT_EQ(player.Play("Media\\Good.wav", new CountedNotify(&m_owner, MM_MCINOTIFY, 1, 2), false), 2);

    // The first fill takes about 4 seconds of data and two passes take one each, which uses up the
    // 6; the third pass asks for the missing seventh.
    for (int second = 1; second <= 3; ++second)
    {
        m_output->advance(kRate);
        RunPass(player);
    }
    EXPECT_TRUE(ErrorLog().empty()) << "nothing is logged from the service thread";
    EXPECT_TRUE(m_owner.messages.empty());
    // Handling the posted messages here logs the error (the player window's
    // own notice) and delivers the end notice.
    std::vector<SoundOwnerWindow::Message> notices = m_owner.Take();
    ASSERT_EQ(notices.size(), 1u) << "the read that reaches the end of the file fails in the third pass";
    EXPECT_EQ(notices[0].lParam, 1);
    EXPECT_EQ(notices[0].wParam, MCI_NOTIFY_FAILURE);
    const std::string log = ErrorLog();
    EXPECT_EQ(CountLines(log), 1) << log;
    EXPECT_NE(log.find("[ERROR ID 1000]"), std::string::npos) << log;
    EXPECT_NE(log.find("Error reading from wave file (sound 1, code 0xE103)"), std::string::npos) << log;

    // The other sound plays on to its end.
    EXPECT_EQ(player.PlayingCount(), 1);
    for (int second = 4; second <= 12 && notices.size() < 2; ++second)
    {
        m_output->advance(kRate);
        RunPass(player);
        for (const auto& n : m_owner.Take())
            notices.push_back(n);
    }
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].lParam, 2);
    EXPECT_EQ(notices[1].wParam, MCI_NOTIFY_SUCCESSFUL);
    // The failed sound left in the third pass, so this second, values 176400 to 220499, holds 500
    // alone and not a mix of two.
    EXPECT_EQ(std::count(m_output->samples().begin() + 4 * kRate * 2, m_output->samples().begin() + 5 * kRate * 2, 500),
              static_cast<long>(kRate * 2))
        << "its fifth second, after the failed sound was removed";
    EXPECT_EQ(g_notifyDeleted, 2);
    EXPECT_EQ(CountLines(ErrorLog()), 1);
}

TEST_F(SoundStream, FailedBufferCallsEndTheSoundWithAFailureNotice)
{
    struct Case
    {
        unsigned fault;
        const char* text;
    };
    // Twice the ring's length, so the pass still has data to write and reaches the lock and unlock
    // calls.
    Write("Long.wav", Wave(2, 16, 22050, Pcm16(std::vector<std::int16_t>(8 * kRate * 2, 100))));
    int expectedLines = 0;
    for (const Case c : {Case{platform::FAULT_POSITION, "Failure to get Direct Sound buffer position"},
                         Case{platform::FAULT_LOCK, "Failure to lock Direct Sound buffer"},
                         Case{platform::FAULT_UNLOCK, "Error unlocking Direct Sound buffer"},
                         Case{platform::FAULT_STATUS, "Failure to get Direct Sound buffer status"}})
    {
        SCOPED_TRACE(c.text);
        XCSoundDS player(4, 1, XCSoundDS::Service::Manual);
        Start(player);
        const int id = player.Play("Media\\Long.wav", new CountedNotify(&m_owner, MM_MCINOTIFY, 1, 5), false);
        ASSERT_NE(id, 0);
        m_output->advance(kRate);
        // Set after Play has made its first fill, so the failure strikes in the pass.
        m_output->setFaults(c.fault);
        RunPass(player);
        m_output->setFaults(platform::FAULT_NONE);
        const auto notices = m_owner.Take();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].wParam, MCI_NOTIFY_FAILURE);
        EXPECT_EQ(player.PlayingCount(), 0);
        EXPECT_EQ(m_output->mixer().voiceCount(), 0u);
        // The log is kept across the cases of this test, so it grows by one line with each.
        ++expectedLines;
        const std::string log = ErrorLog();
        EXPECT_EQ(CountLines(log), expectedLines);
        EXPECT_NE(log.find(c.text), std::string::npos) << log;
    }
}

TEST_F(SoundStream, FailedFirstFillReturnsZeroAndIsLogged)
{
    Write("Long.wav", Wave(2, 16, 22050, Pcm16(std::vector<std::int16_t>(8 * kRate * 2, 100))));
    XCSoundDS player(4, 1, XCSoundDS::Service::Manual);
    Start(player);
    // Set before Play, so the failure strikes in the first fill, on the caller's thread; the log
    // line is there without a Take.
    m_output->setFaults(platform::FAULT_LOCK);
    EXPECT_EQ(player.Play("Media\\Long.wav", new CountedNotify(&m_owner, MM_MCINOTIFY, 1, 0), false), 0);
    m_output->setFaults(platform::FAULT_NONE);
    EXPECT_EQ(g_notifyDeleted, 1);
    EXPECT_EQ(m_output->mixer().voiceCount(), 0u);
    EXPECT_NE(ErrorLog().find("Failure to lock Direct Sound buffer"), std::string::npos);
    EXPECT_TRUE(m_owner.Take().empty());
    EXPECT_EQ(player.Play("Media\\Long.wav", nullptr, false), 1) << "ids advance only on success";
}

TEST_F(SoundStream, EarlyNoticeComesWhenTheDataIsUsedUp)
{
    Write("Short.wav", Wave(1, 16, 22050, Pcm16(std::vector<std::int16_t>(kRate, 700))));
    XCSoundDS player(4, 1, XCSoundDS::Service::Manual);
    Start(player);
    // The last argument asks for the early notice. The 1-second file fits into the ring whole, so
    // its data is used up at once and the first pass, half a second in, reports it.
    ASSERT_NE(player.Play("Media\\Short.wav", new CountedNotify(&m_owner, MM_MCINOTIFY, 1, 3), true), 0);
    m_output->advance(kRate / 2);
    RunPass(player);
    auto notices = m_owner.Take();
    ASSERT_EQ(notices.size(), 1u) << "the first refill after the file ran out";
    EXPECT_EQ(notices[0].wParam, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(player.PlayingCount(), 1) << "the sound itself plays on";
    for (int second = 0; second < 6; ++second)
    {
        m_output->advance(kRate);
        RunPass(player);
    }
    // No second notice comes when the sound really ends.
    EXPECT_TRUE(m_owner.Take().empty());
    EXPECT_EQ(player.PlayingCount(), 0);
    EXPECT_EQ(g_notifyDeleted, 1);
}

TEST_F(SoundStream, DestructionReleasesPlayingSoundsWithoutNotices)
{
    Write("Long.wav", Wave(2, 16, 22050, Pcm16(std::vector<std::int16_t>(8 * kRate * 2, 100))));
    {
        XCSoundDS player(4, 1); // with its service thread
        Start(player);
        ASSERT_NE(player.Play("Media\\Long.wav", new CountedNotify(&m_owner, MM_MCINOTIFY, 1, 0), false), 0);
        ASSERT_NE(player.Play("Media\\Long.wav", new CountedNotify(&m_owner, MM_MCINOTIFY, 1, 0), false), 0);
    } // the stop event ends the thread at once, not after an interval
    // Both records are deleted by the player's end, though neither sound finished.
    EXPECT_EQ(g_notifyDeleted, 2);
    EXPECT_TRUE(m_owner.Take().empty());
    EXPECT_EQ(m_output->mixer().voiceCount(), 0u);
}

TEST_F(SoundStream, NoticeToAWindowThatIsGoneIsDropped)
{
    Write("Short.wav", Wave(1, 16, 22050, Pcm16(std::vector<std::int16_t>(kRate / 4, 100))));
    XCSoundDS player(4, 1, XCSoundDS::Service::Manual);
    Start(player);
    {
        SoundOwnerWindow gone;
        ASSERT_TRUE(gone.create(nullptr, {0, 0, 8, 8}, 0));
        // The record keeps pointing to a window that is destroyed when this block ends, before the
        // sound does.
        ASSERT_NE(player.Play("Media\\Short.wav", new CountedNotify(&gone, MM_MCINOTIFY, 1, 0), false), 0);
    }
    for (int second = 0; second < 5; ++second)
    {
        m_output->advance(kRate);
        RunPass(player);
    }
    // The player must finish and delete the record as usual, though no window takes the notice.
    EXPECT_EQ(player.PlayingCount(), 0);
    EXPECT_EQ(g_notifyDeleted, 1);
    EXPECT_TRUE(m_owner.Take().empty());
}
