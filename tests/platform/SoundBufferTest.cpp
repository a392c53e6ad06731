/*
 * Tests sound buffers from creation to removal from the mixer, and which output the program gets
 * when there is no device. Most buffers sit on a VirtualOutput, which a test moves on with advance
 * by a number of frames, so cursors and samples can be compared exactly. Sound data goes in
 * through lock, a copy into one or two parts, and unlock, before play. At 22050 samples per second
 * one block of the buffer lasts one output frame.
 */
#include "sound/AudioOutput.h"
#include "sound/SoundBuffer.h"
#include "sound/VirtualOutput.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

using namespace platform;

namespace
{

// Fills in a consistent PCM format, deriving the last two fields: 2 channels of 16 bits at 22050
// give blocks of 4 bytes and 88200 bytes per second.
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

} // namespace

TEST(SoundBuffer, RefusesWhatTheMixerCannotPlay)
{
    struct Case
    {
        const char* name;
        SoundFormat format;
        std::uint32_t bytes;
    };
    // Starts from a valid format and spoils it. The three-channel and 24-bit cases also redo the
    // alignment (3 * 16 / 8 and 2 * 24 / 8 are both 6) and byte rate, so these cannot be the
    // reason for the refusal.
    auto with = [](auto change) {
        SoundFormat f = Pcm(2, 16, 22050);
        change(f);
        return f;
    };
    // In the last case 402 bytes are 100 blocks of 4 and 2 bytes over.
    const std::vector<Case> cases = {
        {"not PCM", with([](SoundFormat& f) { f.formatTag = 2; }), 400},
        {"three channels", with([](SoundFormat& f) { f.channels = 3; f.blockAlign = 6; f.avgBytesPerSec = 22050 * 6; }), 600},
        {"no channels", with([](SoundFormat& f) { f.channels = 0; }), 400},
        {"24 bits", with([](SoundFormat& f) { f.bitsPerSample = 24; f.blockAlign = 6; f.avgBytesPerSec = 22050 * 6; }), 600},
        {"alignment not channels times bytes", with([](SoundFormat& f) { f.blockAlign = 2; }), 400},
        {"byte rate not rate times alignment", with([](SoundFormat& f) { f.avgBytesPerSec = 1000; }), 400},
        {"rate below 4000", Pcm(1, 8, 3999), 400},
        {"rate above 192000", Pcm(1, 8, 192001), 400},
        {"size 0", Pcm(2, 16, 22050), 0},
        {"size not whole blocks", Pcm(2, 16, 22050), 402},
    };
    VirtualOutput out;
    for (const auto& c : cases)
    {
        std::string why;
        EXPECT_EQ(SoundBuffer::create(out, c.format, c.bytes, &why), nullptr) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
    }
    EXPECT_EQ(out.mixer().voiceCount(), 0u);
    // Both rate limits are themselves allowed. Each size is one second of sound: 4000 * 1 and
    // 192000 * 4 bytes.
    EXPECT_TRUE(SoundBuffer::create(out, Pcm(1, 8, 4000), 4000));
    EXPECT_TRUE(SoundBuffer::create(out, Pcm(2, 16, 192000), 768000));
}

TEST(SoundBuffer, NullOutputMakesNoBuffer)
{
    NullOutput none;
    std::string why;
    // Format and size are valid here, which leaves the missing device as the reason.
    EXPECT_EQ(SoundBuffer::create(none, Pcm(2, 16, 22050), 88200, &why), nullptr);
    EXPECT_EQ(why, "no sound device");
}

TEST(SoundBuffer, LockSplitsARegionThatWrapsPastTheEnd)
{
    struct Case
    {
        std::uint32_t offset, bytes, first, second;
    };
    VirtualOutput out;
    auto b = SoundBuffer::create(out, Pcm(2, 16, 22050), 400);
    ASSERT_TRUE(b);
    // The ring has 400 bytes. From 396, 12 bytes split into 4 up to the end and 8 from the start;
    // from 100, 400 bytes split into 300 and 100. A single byte shows that a lock need not cover
    // whole blocks.
    for (const Case c : {Case{0, 400, 400, 0}, Case{396, 12, 4, 8}, Case{100, 400, 300, 100}, Case{200, 200, 200, 0},
                         Case{0, 1, 1, 0}})
    {
        void* p1 = nullptr;
        // Wrong on purpose, like the 99 below: lock has to overwrite both with null and 0 when
        // nothing wraps.
        void* p2 = reinterpret_cast<void*>(1);
        std::uint32_t n1 = 0, n2 = 99;
        ASSERT_TRUE(b->lock(c.offset, c.bytes, &p1, &n1, &p2, &n2)) << c.offset << "+" << c.bytes;
        EXPECT_EQ(n1, c.first);
        EXPECT_EQ(n2, c.second);
        EXPECT_EQ(p2 != nullptr, c.second > 0);
        // Unlocking with 0 bytes written still releases the lock, without which the next round's
        // lock would be refused.
        EXPECT_TRUE(b->unlock(p1, 0, p2, 0));
    }
    void* p1 = nullptr;
    void* p2 = nullptr;
    std::uint32_t n1 = 0, n2 = 0;
    EXPECT_FALSE(b->lock(400, 4, &p1, &n1, &p2, &n2)) << "offset at the end";
    EXPECT_FALSE(b->lock(0, 0, &p1, &n1, &p2, &n2)) << "no bytes";
    EXPECT_FALSE(b->lock(0, 401, &p1, &n1, &p2, &n2)) << "more than the ring";
    ASSERT_TRUE(b->lock(0, 8, &p1, &n1, &p2, &n2));
    EXPECT_FALSE(b->lock(0, 8, &p1, &n1, &p2, &n2)) << "a second lock";
    // A refused unlock leaves the lock held, so the correct unlock after these two refusals still
    // succeeds.
    EXPECT_FALSE(b->unlock(p1, 9, p2, 0)) << "more than locked";
    int other = 0;
    EXPECT_FALSE(b->unlock(&other, 8, p2, 0)) << "not the locked part";
    EXPECT_TRUE(b->unlock(p1, 8, p2, 0));
    EXPECT_FALSE(b->unlock(p1, 8, p2, 0)) << "unlocked already";
}

TEST(SoundBuffer, WrappedWritesPlayInRingOrder)
{
    VirtualOutput out;
    auto b = SoundBuffer::create(out, Pcm(1, 8, 22050), 6);
    ASSERT_TRUE(b);
    void* p1;
    void* p2;
    std::uint32_t n1, n2;
    ASSERT_TRUE(b->lock(4, 6, &p1, &n1, &p2, &n2));
    ASSERT_EQ(n1, 2u);
    ASSERT_EQ(n2, 4u);
    // Unsigned 8-bit samples have silence at 0x80, and each step is worth 256 in 16 bits. The
    // bytes are written from offset 4 but play from offset 0, so 0x80 to 0x85 come out as 0 to
    // 1280.
    const std::uint8_t first[] = {0x84, 0x85};
    const std::uint8_t second[] = {0x80, 0x81, 0x82, 0x83};
    std::memcpy(p1, first, 2);
    std::memcpy(p2, second, 4);
    ASSERT_TRUE(b->unlock(p1, 2, p2, 4));
    ASSERT_TRUE(b->play(false));
    out.advance(6);
    std::vector<std::int16_t> left;
    for (std::size_t i = 0; i < 6; ++i)
        left.push_back(out.samples()[2 * i]);
    EXPECT_EQ(left, (std::vector<std::int16_t>{0, 256, 512, 768, 1024, 1280}));
}

TEST(SoundBuffer, CursorFollowsTheOutputAndStopsAtTheEndWhenLoopingEnds)
{
    VirtualOutput out;
    auto b = SoundBuffer::create(out, Pcm(2, 16, 22050), 4 * 100);
    ASSERT_TRUE(b);
    std::uint32_t play = 99;
    ASSERT_TRUE(b->currentPosition(&play));
    EXPECT_EQ(play, 0u);
    ASSERT_TRUE(b->play(true));
    // 130 frames pass the end of the 100-block ring once and stop at block 30, which is byte 120.
    out.advance(130);
    ASSERT_TRUE(b->currentPosition(&play));
    EXPECT_EQ(play, 4u * 30);
    SoundBuffer::Status status;
    ASSERT_TRUE(b->status(&status));
    EXPECT_TRUE(status.playing);
    EXPECT_TRUE(status.looping);

    // Ending the loop in place: the buffer plays on to its end, then stops.
    ASSERT_TRUE(b->play(false));
    // From block 30, 69 frames lead to block 99, with one still to play; the next frame reaches
    // the end.
    out.advance(69);
    ASSERT_TRUE(b->status(&status));
    EXPECT_TRUE(status.playing);
    out.advance(1);
    ASSERT_TRUE(b->status(&status));
    EXPECT_FALSE(status.playing);

    // Byte 43 lies inside block 10, which starts at byte 40.
    EXPECT_TRUE(b->setCurrentPosition(4 * 10 + 3));
    ASSERT_TRUE(b->currentPosition(&play));
    EXPECT_EQ(play, 40u) << "rounded down to a block";
    EXPECT_FALSE(b->setCurrentPosition(400));
}

TEST(SoundBuffer, VirtualOutputFaultsFailTheNamedCalls)
{
    VirtualOutput out;
    auto b = SoundBuffer::create(out, Pcm(2, 16, 22050), 400);
    ASSERT_TRUE(b);
    std::uint32_t play;
    void* p1;
    void* p2;
    std::uint32_t n1, n2;
    SoundBuffer::Status status;
    // The faults combine as flags and lock is not among them, so the lock below succeeds and is
    // still held for the unlock fault.
    out.setFaults(FAULT_POSITION | FAULT_STATUS);
    EXPECT_FALSE(b->currentPosition(&play));
    EXPECT_FALSE(b->status(&status));
    EXPECT_TRUE(b->lock(0, 4, &p1, &n1, &p2, &n2));
    out.setFaults(FAULT_UNLOCK);
    EXPECT_FALSE(b->unlock(p1, 4, p2, 0));
    out.setFaults(FAULT_LOCK);
    EXPECT_FALSE(b->lock(0, 4, &p1, &n1, &p2, &n2)) << "the failed unlock released the lock; the fault refuses";
    out.setFaults(FAULT_NONE);
    // The refusal above would look the same if the lock were still held. Success with the faults
    // cleared shows that the failed unlock had released it.
    EXPECT_TRUE(b->lock(0, 4, &p1, &n1, &p2, &n2));
    EXPECT_TRUE(b->unlock(p1, 4, p2, 0));
}

TEST(SoundBuffer, BufferLeavesTheMixerWhenDestroyed)
{
    VirtualOutput out;
    {
        auto b = SoundBuffer::create(out, Pcm(1, 8, 22050), 10);
        // The voice is in the mixer from creation on, though play was never called.
        EXPECT_EQ(out.mixer().voiceCount(), 1u);
    }
    EXPECT_EQ(out.mixer().voiceCount(), 0u);
}

TEST(SoundOutput, WithoutADeviceTheDefaultOutputIsTheNullOutput)
{
    // Test processes have no sound device (and no application object here):
    // the program's output is then the null output, and nothing blocks.
    std::string why;
    auto output = AudioOutput::openDefault(&why);
    ASSERT_TRUE(output);
    EXPECT_FALSE(output->hasDevice());
    EXPECT_STREQ(output->kind(), "none");
    EXPECT_FALSE(why.empty());
}

TEST(SoundOutput, SharedOutputIsTheOneSetUntilReset)
{
    auto virt = std::make_shared<VirtualOutput>();
    AudioOutput::setShared(virt);
    EXPECT_EQ(AudioOutput::shared(), virt);
    // Null drops the set output, so the next shared() opens the default one, which has no device
    // here.
    AudioOutput::setShared(nullptr);
    auto opened = AudioOutput::shared();
    EXPECT_NE(opened, virt);
    EXPECT_FALSE(opened->hasDevice());
    // Leaves no output set for the tests that follow in this process.
    AudioOutput::setShared(nullptr);
}
