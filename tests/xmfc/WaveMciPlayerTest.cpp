/*
 * Plays small wave files through a virtual output that the test moves on by hand, and checks the
 * samples, the device id and the notices posted to the owner window. The fixture puts the output
 * in place before a test makes its player, since the player opens its file in its constructor. A
 * device id of -1 stands for no open device, and in that state Play returns false.
 */
#include "MciWavePlayer.h"

#include "GameFiles.h"
#include "sound/VirtualOutput.h"
#include "xmfc/SoundOwnerWindow.h"
#include "xmfc/WaveBytes.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace wavebytes;

namespace
{

class WaveMciPlayer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_root = std::filesystem::path(TORVALE_BINARY_DIR) / "test-mci" /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root / "Media");
        GameFiles::SetGameFolder(m_root);
        m_output = std::make_shared<platform::VirtualOutput>();
        platform::AudioOutput::setShared(m_output);
        platform::ensureApplication();
        ASSERT_TRUE(m_window.create(nullptr, {0, 0, 8, 8}, 0));
    }
    // The output is shared by the whole program, so it is taken away again for the tests that
    // follow.
    void TearDown() override { platform::AudioOutput::setShared(nullptr); }

    std::filesystem::path m_root;
    std::shared_ptr<platform::VirtualOutput> m_output;
    SoundOwnerWindow m_window;
};

} // namespace

TEST_F(WaveMciPlayer, PlaysTheFileAndNotifiesTheWindowWithTheDeviceId)
{
    WriteFile(m_root / "Media" / "cover.wav", Wave(1, 8, 22050, Bytes{0x80, 0x90, 0xA0, 0x7F}));
    MciWavePlayer player("Media\\cover.wav");
    EXPECT_STREQ(player.DeviceType(), "waveaudio");
    ASSERT_NE(player.DeviceId(), -1);
    ASSERT_TRUE(player.Play(&m_window));
    m_output->advance(6);
    const auto notices = m_window.Take();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].message, MM_MCINOTIFY);
    EXPECT_EQ(notices[0].wParam, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(notices[0].lParam, player.DeviceId());
    // Eight-bit samples are centred on 0x80 and widened by 256: 0x90 gives 16 * 256 = 4096 and
    // 0x7F gives -256. Each goes to both channels, so the 6 frames make 12 values, the last 4 of
    // them silence after the end.
    const std::vector<std::int16_t> expected = {0, 0, 4096, 4096, 8192, 8192, -256, -256, 0, 0, 0, 0};
    EXPECT_EQ(m_output->samples(), expected);
    player.Close();
    EXPECT_EQ(player.DeviceId(), -1);
}

TEST_F(WaveMciPlayer, PlayIsFalseWhenTheFileDidNotOpen)
{
    WriteFile(m_root / "Media" / "text.wav", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v', 'e'});
    WriteFile(m_root / "Media" / "float.wav",
              Riff("WAVE", Concat({Chunk("fmt ", Concat({FormatBody(3, 1, 22050, 32), Bytes{0, 0}})),
                                   Chunk("data", Bytes(40, 0))})));
    // WaveFile opens a file like this and fails only once the bytes run out, but the player has to
    // refuse it at the start: 40 bytes stand where 4000 are claimed.
    WriteFile(m_root / "Media" / "short.wav",
              Riff("WAVE", Concat({Chunk("fmt ", FormatBody(1, 1, 22050, 16)), Chunk("data", Bytes(40, 0), 4000)})));
    for (const char* name : {"Media\\missing.wav", "Media\\text.wav", "Media\\float.wav", "Media\\short.wav"})
    {
        MciWavePlayer player(name);
        EXPECT_EQ(player.DeviceId(), -1) << name;
        EXPECT_FALSE(player.Play(&m_window)) << name;
        EXPECT_FALSE(player.Play(nullptr)) << name;
        // Without a device these calls must post no notice, which the empty window confirms after
        // the loop.
        player.Stop();
        player.Pause();
        player.Resume();
    }
    EXPECT_TRUE(m_window.Take().empty());
}

TEST_F(WaveMciPlayer, WithoutADevicePlayIsFalse)
{
    WriteFile(m_root / "Media" / "cover.wav", Wave(1, 8, 22050, Bytes(100, 0x80)));
    platform::AudioOutput::setShared(std::make_shared<platform::NullOutput>());
    MciWavePlayer player("Media\\cover.wav");
    EXPECT_FALSE(player.Play(&m_window));
    EXPECT_FALSE(player.Play(nullptr)) << "returns at once";
}

TEST_F(WaveMciPlayer, OpeningAnotherFileClosesTheFirstDevice)
{
    WriteFile(m_root / "Media" / "a.wav", Wave(1, 8, 22050, Bytes(100, 0x80)));
    MciWavePlayer player("Media\\a.wav");
    const int first = player.DeviceId();
    ASSERT_TRUE(player.Play(&m_window));
    ASSERT_TRUE(player.Open("Media\\a.wav"));
    EXPECT_NE(player.DeviceId(), first);
    const auto notices = m_window.Take();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].wParam, MCI_NOTIFY_ABORTED);
    // The notice names the old device, so the window can tell it from the one now open.
    EXPECT_EQ(notices[0].lParam, first);
    EXPECT_EQ(m_output->mixer().voiceCount(), 1u);
}
