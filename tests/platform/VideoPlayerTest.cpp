/*
 * Checks that a video player turns a missing or unreadable video into no video rather than an
 * error, and that tests can put their own player in place. Players come from VideoPlayer::make,
 * which uses the factory last set through setFactory; that factory is shared by all tests, so it
 * has to be cleared again.
 */
#include "PlatformTest.h"

#include "media/VideoPlayer.h"
#include "window/Window.h"

#include <filesystem>
#include <fstream>

using namespace platform;

namespace
{
class VideoPlayerTest : public PlatformTest
{
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // A folder per test name keeps tests apart, and it is emptied first so files from an
        // earlier run cannot change the result.
        m_folder = std::filesystem::path(TORVALE_BINARY_DIR) / "test-videoplayer" /
                   ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        ASSERT_TRUE(m_parent.create(nullptr, {0, 0, 200, 100}, 0));
    }
    // Runs even when a test stops at a failed assertion, so a stub factory cannot leak into the
    // next test.
    void TearDown() override { VideoPlayer::setFactory({}); }

    std::filesystem::path m_folder;
    Window m_parent;
};

class StubPlayer : public VideoPlayer
{
public:
    bool open(Window&, const std::string&) override { return true; }
    Size videoSize(int) override { return {4, 3}; }
    void moveWindow(const Rect&) override {}
    bool play() override { return true; }
    void close() override {}
};
} // namespace

TEST_F(VideoPlayerTest, AMissingFileOrAFolderGivesNoVideo)
{
    auto player = VideoPlayer::make();
    ASSERT_TRUE(player);
    EXPECT_FALSE(player->open(m_parent, (m_folder / "intro.wmv").string()));
    EXPECT_FALSE(player->open(m_parent, m_folder.string()));
    EXPECT_FALSE(player->open(m_parent, ""));
    EXPECT_EQ(player->videoSize(0), Size{});
    EXPECT_FALSE(player->play());
    player->close();
}

// With no media backend the open fails; with one, a file that is no video
// has no size and does not play: either way the caller shows no video.
TEST_F(VideoPlayerTest, AFileThatIsNoVideoGivesNoVideo)
{
    const auto path = m_folder / "intro.avi";
    std::ofstream(path) << "this is not a video file\n";
    auto player = VideoPlayer::make();
    if (player->open(m_parent, path.string()))
    {
        EXPECT_EQ(player->videoSize(5000), Size{});
    }
    player->close();
}

TEST_F(VideoPlayerTest, TestsInstallTheirOwnPlayer)
{
    VideoPlayer::setFactory([] { return std::make_unique<StubPlayer>(); });
    auto fake = VideoPlayer::make();
    EXPECT_TRUE(fake->open(m_parent, "anything"));
    // The parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(fake->videoSize(0), (Size{4, 3}));
    VideoPlayer::setFactory({});
    EXPECT_FALSE(VideoPlayer::make()->open(m_parent, "anything"));
}
