#include "sound/Mixer.h"
#include "sound/SoundBuffer.h"
#include "sound/VirtualOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <vector>

using namespace platform;

namespace
{

SoundFormat Pcm(std::uint16_t channels, std::uint16_t bits, std::uint32_t rate)
{
    SoundFormat f;
    f.formatTag = 1;
    f.channels = channels;
    f.bitsPerSample = bits;
    f.samplesPerSec = rate;
    f.blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    f.avgBytesPerSec = rate * f.blockAlign;
    return f;
}

// Little-endian bytes of 16-bit samples.
std::vector<std::uint8_t> Bytes16(const std::vector<std::int16_t>& samples)
{
    std::vector<std::uint8_t> out;
    for (std::int16_t s : samples)
    {
        const auto u = static_cast<std::uint16_t>(s);
        out.push_back(static_cast<std::uint8_t>(u & 0xFF));
        out.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    return out;
}

// Writes bytes at the start of a buffer through lock and unlock.
void Fill(SoundBuffer& buffer, const std::vector<std::uint8_t>& bytes)
{
    void* p1 = nullptr;
    void* p2 = nullptr;
    std::uint32_t n1 = 0, n2 = 0;
    ASSERT_TRUE(buffer.lock(0, static_cast<std::uint32_t>(bytes.size()), &p1, &n1, &p2, &n2));
    ASSERT_EQ(n1, bytes.size());
    std::copy(bytes.begin(), bytes.end(), static_cast<std::uint8_t*>(p1));
    ASSERT_TRUE(buffer.unlock(p1, n1, p2, 0));
}

std::unique_ptr<SoundBuffer> Make(VirtualOutput& out, const SoundFormat& f, const std::vector<std::uint8_t>& bytes)
{
    auto b = SoundBuffer::create(out, f, static_cast<std::uint32_t>(bytes.size()));
    EXPECT_TRUE(b);
    if (b)
        Fill(*b, bytes);
    return b;
}

struct ConversionCase
{
    const char* name;
    std::uint16_t channels;
    std::uint16_t bits;
    std::vector<std::uint8_t> bytes;
    std::vector<std::int16_t> expected; // interleaved left, right
};

} // namespace

TEST(SoundMixer, ConvertsEachFormatToSixteenBitStereoAtTheOutputRate)
{
    const std::vector<ConversionCase> cases = {
        {"8-bit mono: unsigned around 0x80, both channels", 1, 8, {0x80, 0xFF, 0x00, 0x81},
         {0, 0, 32512, 32512, -32768, -32768, 256, 256}},
        {"8-bit stereo: each channel its own", 2, 8, {0x00, 0xFF, 0x80, 0x7F},
         {-32768, 32512, 0, -256}},
        {"16-bit mono: both channels", 1, 16, Bytes16({1, -1, 32767, -32768}),
         {1, 1, -1, -1, 32767, 32767, -32768, -32768}},
        {"16-bit stereo: unchanged", 2, 16, Bytes16({100, -200, 12345, -32768}), {100, -200, 12345, -32768}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        VirtualOutput out;
        auto buffer = Make(out, Pcm(c.channels, c.bits, 22050), c.bytes);
        ASSERT_TRUE(buffer->play(false));
        out.advance(c.expected.size() / 2 + 2);
        std::vector<std::int16_t> expected = c.expected;
        expected.insert(expected.end(), {0, 0, 0, 0}); // stopped at its end: silence after
        EXPECT_EQ(out.samples(), expected);
    }
}

TEST(SoundMixer, SumsPlayingBuffersUnderTheCeilingExactly)
{
    VirtualOutput out;
    auto a = Make(out, Pcm(2, 16, 22050), Bytes16({20000, -20000, 1000, -5, 20000, 0}));
    auto b = Make(out, Pcm(2, 16, 22050), Bytes16({9000, -9000, 2000, 5, 9491, 0}));
    a->play(false);
    b->play(false);
    out.advance(3);
    EXPECT_EQ(out.samples(), (std::vector<std::int16_t>{29000, -29000, 3000, 0, Mixer::kLimitCeiling, 0}));
}

namespace
{

// A tone at 0.89 of full scale, the level the game's own sounds peak at.
std::vector<std::int16_t> Tone(double hz, std::size_t frames, double level = 0.89)
{
    std::vector<std::int16_t> tone(frames);
    for (std::size_t i = 0; i < frames; ++i)
        tone[i] = static_cast<std::int16_t>(std::lround(level * 32767 * std::sin(2 * 3.14159265358979 * hz * i / 22050)));
    return tone;
}

int LargestStep(const std::vector<std::int16_t>& interleaved, std::size_t from, std::size_t to)
{
    int step = 0;
    for (std::size_t i = std::max<std::size_t>(from, 1); i < to; ++i)
        step = std::max(step, std::abs(interleaved[2 * i] - interleaved[2 * i - 2]));
    return step;
}

} // namespace

// Alone, a sound plays as it is, at any level; loud sounds that overlap are
// brought down under full scale instead of clipping, smoothly, and the
// output rises back to the plain sum once they no longer overlap.
TEST(SoundMixer, OverlappingLoudSoundsAreLimitedInsteadOfClipping)
{
    const std::size_t second = 22050;
    struct Case
    {
        const char* name;
        std::vector<std::int16_t> sound;
    };
    const std::vector<Case> alone = {
        {"a tone at the game's level", Tone(440, second)},
        {"a tone at full scale", Tone(440, second, 1.0)},
        {"full-scale extremes", {32767, -32768, 32767, -32768, 0, 32767}},
    };
    for (const Case& c : alone)
    {
        SCOPED_TRACE(c.name);
        VirtualOutput out;
        auto a = Make(out, Pcm(1, 16, 22050), Bytes16(c.sound));
        a->play(false);
        out.advance(c.sound.size());
        for (std::size_t i = 0; i < c.sound.size(); ++i)
            ASSERT_EQ(out.samples()[2 * i], c.sound[i]) << "frame " << i;
    }

    // Two tones in step for half a second, then one goes on alone.
    VirtualOutput out;
    const std::vector<std::int16_t> tone = Tone(440, second);
    auto a = Make(out, Pcm(1, 16, 22050), Bytes16(tone));
    auto b = Make(out, Pcm(1, 16, 22050), Bytes16(std::vector<std::int16_t>(tone.begin(), tone.begin() + second / 2)));
    a->play(false);
    b->play(false);
    // The device takes the mix in pieces of its own sizes.
    for (std::size_t done = 0; done < second;)
    {
        const std::size_t piece = std::min<std::size_t>(second - done, 700 + done % 333);
        out.advance(piece);
        done += piece;
    }
    const auto& mixed = out.samples();
    int peak = 0;
    for (std::size_t i = 0; i < second / 2; ++i)
        peak = std::max(peak, std::abs(int(mixed[2 * i])));
    EXPECT_LE(peak, Mixer::kLimitCeiling) << "the overlap clips";
    EXPECT_GE(peak, Mixer::kLimitCeiling * 95 / 100) << "the overlap is brought down further than it needs";
    // A step no larger than the loud tone's own (2 pi 440 / 22050 of its level), and a little.
    const int toneStep = LargestStep(mixed, 201, 400);
    EXPECT_LE(LargestStep(mixed, 0, second), toneStep * 12 / 10) << "the limiter jumps";
    const std::size_t back = second / 2 + Mixer::kLimitReleaseFrames;
    for (std::size_t i = back; i < second; ++i)
        ASSERT_EQ(mixed[2 * i], tone[i]) << "frame " << i << ": the tone alone is not as it is again";
}

// When the output stops it is faded to silence rather than cut off, and
// opened up it is heard again at full level.
TEST(SoundMixer, FadingOutRampsTheOutputToSilenceAndOpeningUpBringsItBack)
{
    VirtualOutput out;
    auto a = Make(out, Pcm(1, 16, 22050), Bytes16(std::vector<std::int16_t>(1000, 20000)));
    a->play(true);
    out.advance(10);
    out.mixer().fadeOut(100);
    EXPECT_TRUE(out.mixer().isFadingOut());
    EXPECT_FALSE(out.mixer().isFadedOut());
    out.advance(150);
    const auto& s = out.samples();
    EXPECT_EQ(s[2 * 9], 20000);
    EXPECT_LE(LargestStep(s, 1, 160), 20000 / 100 + 1) << "the fade jumps";
    for (std::size_t i = 110; i < 160; ++i)
        ASSERT_EQ(s[2 * i], 0) << "frame " << i;
    EXPECT_TRUE(out.mixer().isFadedOut());
    EXPECT_EQ(out.mixer().framesSilent(), 51u);
    out.mixer().openUp();
    out.advance(1);
    EXPECT_EQ(out.samples().back(), 20000);
    EXPECT_FALSE(out.mixer().isFadingOut());
}

TEST(SoundMixer, LoopingBufferWrapsUntilStopped)
{
    VirtualOutput out;
    auto a = Make(out, Pcm(1, 16, 22050), Bytes16({1, 2, 3}));
    a->play(true);
    out.advance(7);
    a->stop();
    out.advance(2);
    EXPECT_EQ(out.samples(), (std::vector<std::int16_t>{1, 1, 2, 2, 3, 3, 1, 1, 2, 2, 3, 3, 1, 1, 0, 0, 0, 0}));
    SoundBuffer::Status status;
    ASSERT_TRUE(a->status(&status));
    EXPECT_FALSE(status.playing);
}

TEST(SoundMixer, EndOfVoiceIsReportedOnceAfterItsLastFrame)
{
    Mixer mixer;
    auto voice = mixer.addVoice(Pcm(1, 8, 22050), 4);
    int ends = 0;
    voice->onEnd = [&] { ++ends; };
    {
        std::lock_guard<std::mutex> hold(mixer.mutex());
        voice->playing = true;
    }
    std::vector<std::int16_t> frames(2 * 3);
    mixer.mix(frames.data(), 3);
    EXPECT_EQ(ends, 0);
    mixer.mix(frames.data(), 3);
    EXPECT_EQ(ends, 1);
    mixer.mix(frames.data(), 3);
    EXPECT_EQ(ends, 1);
}

TEST(SoundMixer, InterpolatesLinearlyBetweenBlocksAtHalfTheRate)
{
    VirtualOutput out;
    auto a = Make(out, Pcm(1, 16, 11025), Bytes16({0, 1000, -1000, 0}));
    a->play(false);
    out.advance(9);
    // Two output frames per block: the block, then the midpoint to the next;
    // the last block is held at the end of a buffer that does not loop.
    const std::vector<std::int16_t> left = {0, 500, 1000, 0, -1000, -500, 0, 0, 0};
    ASSERT_EQ(out.samples().size(), left.size() * 2);
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        EXPECT_EQ(out.samples()[2 * i], left[i]) << "frame " << i;
        EXPECT_EQ(out.samples()[2 * i + 1], left[i]) << "frame " << i;
    }
}

namespace
{

// A sine tone of the given frequency, 16-bit mono, a whole number of periods long.
std::vector<std::uint8_t> Tone(std::uint32_t rate, double hz, double seconds)
{
    const auto n = static_cast<std::size_t>(rate * seconds);
    std::vector<std::int16_t> s(n);
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<std::int16_t>(std::lround(12000.0 * std::sin(2.0 * M_PI * hz * double(i) / rate)));
    return Bytes16(s);
}

// Upward zero crossings of the left channel.
int Crossings(const std::vector<std::int16_t>& samples, std::size_t frames)
{
    int count = 0;
    for (std::size_t i = 1; i < frames; ++i)
        if (samples[2 * (i - 1)] < 0 && samples[2 * i] >= 0)
            ++count;
    return count;
}

} // namespace

TEST(SoundMixer, OtherRatesKeepTheirLengthAndFrequency)
{
    struct Case
    {
        std::uint32_t rate;
        double hz;
    };
    for (const Case c : {Case{11025, 441.0}, Case{44100, 441.0}, Case{8000, 250.0}, Case{48000, 1000.0}})
    {
        SCOPED_TRACE(c.rate);
        VirtualOutput out;
        auto a = Make(out, Pcm(1, 16, c.rate), Tone(c.rate, c.hz, 1.0));
        a->play(false);
        out.advance(kOutputRate + 100);
        // One second of sound is one second of output, within a frame.
        std::size_t last = 0;
        for (std::size_t i = 0; i < out.framesPlayed(); ++i)
            if (out.samples()[2 * i] != 0)
                last = i;
        EXPECT_NEAR(double(last), double(kOutputRate), 2.0 * kOutputRate / c.rate + 2.0);
        SoundBuffer::Status status;
        a->status(&status);
        EXPECT_FALSE(status.playing);
        // The tone's frequency: one upward crossing per period.
        EXPECT_NEAR(Crossings(out.samples(), kOutputRate), c.hz, 1.0);
    }
}
