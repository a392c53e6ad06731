/*
 * Tests a wave player on an output that they drive frame by frame, so what was played can be
 * compared sample by sample. Each sound is a ramp whose samples count up from 1, so a value found
 * at a frame tells which part of the sound played there. Plays report their end by posting to a
 * window, where Queue collects the notices until Take hands them over.
 */
#include "sound/VirtualOutput.h"
#include "sound/WavePlayer.h"
#include "window/Application.h"
#include "window/Window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using namespace platform;

namespace
{

struct Notice
{
    unsigned message;
    std::uintptr_t code;
    std::intptr_t device;
};

// A window that keeps its posted messages.
class Queue : public Window
{
public:
    Queue()
    {
        ensureApplication();
        create(nullptr, {0, 0, 8, 8}, 0);
    }
    void OnMessage(unsigned message, WParam w, LParam l) override { m_notices.push_back({message, w, l}); }
    // Handles what was posted, then takes what came here.
    std::vector<Notice> Take()
    {
        // Posts reach OnMessage while events are processed, so this comes first; the exchange then
        // empties the list, and a later call sees only newer notices.
        processEvents();
        return std::exchange(m_notices, {});
    }

private:
    std::vector<Notice> m_notices;
};

SoundFormat Mono16()
{
    SoundFormat f;
    f.formatTag = 1;
    f.channels = 1;
    f.bitsPerSample = 16;
    f.samplesPerSec = 22050;
    // One 16-bit channel is 2 bytes a frame, and 22050 such frames are 44100 bytes.
    f.blockAlign = 2;
    f.avgBytesPerSec = 44100;
    return f;
}

// 16-bit mono samples 1, 2, 3, ... n.
std::vector<std::uint8_t> Ramp(std::size_t n)
{
    std::vector<std::uint8_t> b;
    for (std::size_t i = 1; i <= n; ++i)
    {
        // Low byte first: sample 300, hex 012C, becomes 2C then 01.
        b.push_back(static_cast<std::uint8_t>(i & 0xFF));
        b.push_back(static_cast<std::uint8_t>(i >> 8));
    }
    return b;
}

std::vector<std::int16_t> Left(const VirtualOutput& out)
{
    std::vector<std::int16_t> left;
    // Frames hold two interleaved samples, so frame 3 starts at index 6.
    for (std::size_t i = 0; i < out.framesPlayed(); ++i)
        left.push_back(out.samples()[2 * i]);
    return left;
}

class WavePlayerTest : public ::testing::Test
{
protected:
    // Comes before the player, which is built from it.
    std::shared_ptr<VirtualOutput> m_out = std::make_shared<VirtualOutput>();
    WavePlayer m_player{m_out};
    Queue m_window;
};

} // namespace

TEST_F(WavePlayerTest, PlaysTheWholeSoundThenPostsSuccessWithTheDeviceId)
{
    const int id = m_player.open(Mono16(), Ramp(100));
    ASSERT_GT(id, 0);
    EXPECT_EQ(m_player.deviceId(), id);
    ASSERT_TRUE(m_player.play(m_window.handle()));
    m_out->advance(99);
    EXPECT_TRUE(m_window.Take().empty()) << "not before the last sample";
    // The first of these 3 frames plays sample 100; the other two are silence, checked at frame
    // 100 below.
    m_out->advance(3);
    const auto notices = m_window.Take();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].message, MM_MCINOTIFY);
    EXPECT_EQ(notices[0].code, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(notices[0].device, id);
    const auto left = Left(*m_out);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(left[i], i + 1);
    EXPECT_EQ(left[100], 0);

    // At the end already: a new play ends at once.
    ASSERT_TRUE(m_player.play(m_window.handle()));
    ASSERT_EQ(m_window.Take().size(), 1u);
}

TEST_F(WavePlayerTest, StopAbortsAndANewPlaySupersedesTheWaitingRequest)
{
    ASSERT_GT(m_player.open(Mono16(), Ramp(100)), 0);
    Queue other;
    ASSERT_TRUE(m_player.play(m_window.handle()));
    m_out->advance(10);
    // The new play takes over the notice but keeps the position: sample 11 comes next, so frame 19
    // holds sample 20.
    ASSERT_TRUE(m_player.play(other.handle()));
    auto notices = m_window.Take();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].code, MCI_NOTIFY_SUPERSEDED);
    m_out->advance(10);
    ASSERT_TRUE(m_player.stop());
    notices = other.Take();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].code, MCI_NOTIFY_ABORTED);
    // Longer than the 80 samples left, so a sound still running would end and post here.
    m_out->advance(200);
    EXPECT_TRUE(m_window.Take().empty());
    EXPECT_TRUE(other.Take().empty());
    const auto left = Left(*m_out);
    EXPECT_EQ(left[19], 20);
    EXPECT_EQ(left[20], 0) << "silent after the stop";
}

TEST_F(WavePlayerTest, PauseHoldsThePositionAndResumeGoesOn)
{
    ASSERT_GT(m_player.open(Mono16(), Ramp(50)), 0);
    ASSERT_TRUE(m_player.play(m_window.handle()));
    m_out->advance(20);
    ASSERT_TRUE(m_player.pause());
    m_out->advance(5);
    EXPECT_TRUE(m_window.Take().empty());
    ASSERT_TRUE(m_player.resume());
    // After 20 played and 5 paused frames, samples 21 to 50 take frames 25 to 54.
    m_out->advance(40);
    const auto left = Left(*m_out);
    EXPECT_EQ(left[19], 20);
    for (int i = 20; i < 25; ++i)
        EXPECT_EQ(left[i], 0) << "paused";
    EXPECT_EQ(left[25], 21);
    EXPECT_EQ(left[54], 50);
    const auto notices = m_window.Take();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].code, MCI_NOTIFY_SUCCESSFUL);
}

TEST_F(WavePlayerTest, CloseAbortsAndLeavesNoDevice)
{
    ASSERT_GT(m_player.open(Mono16(), Ramp(50)), 0);
    ASSERT_TRUE(m_player.play(m_window.handle()));
    ASSERT_TRUE(m_player.close());
    auto notices = m_window.Take();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].code, MCI_NOTIFY_ABORTED);
    EXPECT_EQ(m_player.deviceId(), -1);
    EXPECT_FALSE(m_player.play(m_window.handle()));
    EXPECT_FALSE(m_player.stop());
    EXPECT_EQ(m_out->mixer().voiceCount(), 0u);
}

TEST_F(WavePlayerTest, PlayWithoutAWindowReturnsWhenTheSoundHasPlayed)
{
    ASSERT_GT(m_player.open(Mono16(), Ramp(3000)), 0);
    // Set by the caller thread and polled here; framesWhenReturned belongs to this thread alone.
    std::atomic<bool> returned{false};
    std::size_t framesWhenReturned = 0;
    std::thread caller([&] {
        EXPECT_TRUE(m_player.play(WindowHandle()));
        returned = true;
    });
    // The output runs on this thread until the play returns.
    while (!returned)
    {
        m_out->advance(100);
        if (!returned)
            framesWhenReturned = m_out->framesPlayed();
        std::this_thread::yield();
    }
    caller.join();
    // The play can return during the advance that ends the sound, before that block is recorded:
    // 3000 frames done may be noted as 2900, hence the added 100.
    EXPECT_GE(framesWhenReturned + 100, 3000u);
    EXPECT_GE(m_out->framesPlayed(), 3000u);
}

TEST(WavePlayer, RefusesNoDeviceAndUnplayableFormats)
{
    std::string why;
    WavePlayer silent(std::make_shared<NullOutput>());
    EXPECT_EQ(silent.open(Mono16(), Ramp(10), &why), -1);
    EXPECT_EQ(why, "no sound device");
    EXPECT_FALSE(silent.play(WindowHandle())) << "no device: returns at once";

    WavePlayer player(std::make_shared<VirtualOutput>());
    SoundFormat bad = Mono16();
    // Only the sample size differs from a playable format, so the refusal must come from it.
    bad.bitsPerSample = 12;
    EXPECT_EQ(player.open(bad, Ramp(10), &why), -1);
    EXPECT_FALSE(player.isOpen());
}
