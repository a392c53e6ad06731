/*
 * Drives the XCVideo dialog through a fake player, so that the tests need neither a real film nor
 * a real video backend. The fixture installs a factory that hands out FakePlayer objects, and
 * these write what they are asked into one FakeState, which also holds the answers they give. A
 * test sets the answers, opens a dialog, then sends notices, input or clock steps and looks at
 * both the dialog and the state. Notices are posted, so they take effect only once processEvents
 * has run.
 */
#include "XCVideo.h"

#include "GameFiles.h"
#include "Logging.h"
#include "media/VideoPlayer.h"
#include "system/Clock.h"
#include "system/Screen.h"
#include "window/Application.h"
#include "window/InputSimulator.h"
#include "xmfc/XmfcTest.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

namespace fs = std::filesystem;
using platform::Rect;
using platform::Size;

namespace
{
// What the fake player was asked, and what it answers.
struct FakeState
{
    bool openResult = true;
    Size size{320, 240};
    bool playResult = true;
    std::string openedPath;
    Rect placed;
    bool played = false;
    bool closed = false;
    // Filled in by open, so notify has a window to post to only after a dialog has opened its
    // player. It is a handle and not a pointer, which lets a test post after the window is gone.
    platform::WindowHandle parent;

    void notify(platform::VideoMode mode) { parent.post(platform::MCIWNDM_NOTIFYMODE, 0, mode); }
};

class FakePlayer : public platform::VideoPlayer
{
public:
    // Keeps a reference, so the record can still be read after the dialog has destroyed its
    // player.
    explicit FakePlayer(FakeState& state) : m_state(state) {}
    bool open(platform::Window& parent, const std::string& path) override
    {
        m_state.openedPath = path;
        m_state.parent = parent.handle();
        return m_state.openResult;
    }
    Size videoSize(int) override { return m_state.size; }
    void moveWindow(const Rect& rect) override { m_state.placed = rect; }
    // Stores the answer and returns it in one step: played stays false when the play was asked for
    // but failed.
    bool play() override { return m_state.played = m_state.playResult; }
    void close() override { m_state.closed = true; }

private:
    FakeState& m_state;
};

// Counts through a reference to the test's own variable, so the test needs no pointer to the
// callback to read the count.
struct CountingCallback : Callbackk
{
    explicit CountingCallback(int& count) : count(count) {}
    void Invoke() override { ++count; }
    int& count;
};

class XCVideoTest : public XmfcTest
{
protected:
    void SetUp() override
    {
        XmfcTest::SetUp();
        m_root = fs::path(TORVALE_BINARY_DIR) / "test-video" /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Clears what an earlier run left behind. The folder is named after the test, so tests do
        // not share files.
        fs::remove_all(m_root);
        fs::create_directories(m_root / "media");
        std::ofstream(m_root / "media" / "intro.wmv") << "video";
        GameFiles::SetGameFolder(m_root);
        // A fixed screen size makes the centred positions predictable on every machine.
        platform::setScreenRectForTesting(Rect{0, 0, 640, 480});
        // The factory captures this fixture, so TearDown has to replace it before the fixture goes
        // away.
        platform::VideoPlayer::setFactory([this] { return std::make_unique<FakePlayer>(m_fake); });
        m_clock = std::make_unique<platform::ManualClock>();
    }
    void TearDown() override
    {
        m_clock.reset();
        platform::VideoPlayer::setFactory({});
        platform::setScreenRectForTesting(std::nullopt);
    }

    fs::path m_root;
    FakeState m_fake;
    std::unique_ptr<platform::ManualClock> m_clock;
};
} // namespace

TEST_F(XCVideoTest, TheVideoPlaysAtItsSizeCentredOnTheScreen)
{
    // The name differs from the file on disk in its separator and in the case of both parts. The
    // dialog has to find media/intro.wmv all the same.
    XCVideo video("VideoDialog", nullptr, "Media\\Intro.wmv", nullptr, 0);
    ASSERT_TRUE(video.createModeless());
    EXPECT_EQ(fs::path(m_fake.openedPath), m_root / "media" / "intro.wmv") << "a game-folder name";
    // The left edge is (640 - 320) / 2 = 160 and the top edge (480 - 240) / 2 = 120. Adding the
    // video's size gives 480 and 360.
    EXPECT_EQ(video.windowRect(), (Rect{160, 120, 480, 360}));
    // The player's rectangle is relative to the dialog, so it starts at 0, 0 wherever the dialog
    // stands.
    EXPECT_EQ(m_fake.placed, (Rect{0, 0, 320, 240}));
    EXPECT_TRUE(m_fake.played);
    EXPECT_TRUE(video.isVisible());
    EXPECT_FALSE(video.hasEnded());

    XCVideo placed("VideoDialog", nullptr, (m_root / "media" / "intro.wmv").string().c_str(), nullptr, 0);
    placed.SetCentre(100, 50);
    ASSERT_TRUE(placed.createModeless());
    EXPECT_EQ(m_fake.openedPath, (m_root / "media" / "intro.wmv").string()) << "a path as it is";
    // The centre 100, 50 less half of 320 by 240 gives -60, -70. The window is expected to stay
    // partly off the screen and not to be pushed back.
    EXPECT_EQ(placed.windowRect(), (Rect{-60, -70, 260, 170}));
}

TEST_F(XCVideoTest, TheEndOfTheVideoOrAPlayingFailureEndsTheDialog)
{
    for (platform::VideoMode mode : {platform::MCI_MODE_STOP, platform::MCI_MODE_NOT_READY})
    {
        XCVideo video("VideoDialog", nullptr, "Media\\intro.wmv", nullptr, 0);
        ASSERT_TRUE(video.createModeless());
        // A pause comes first to show that not every notice ends the dialog.
        m_fake.notify(platform::MCI_MODE_PAUSE);
        platform::processEvents();
        EXPECT_FALSE(video.hasEnded());
        m_fake.notify(mode);
        platform::processEvents();
        EXPECT_TRUE(video.hasEnded()) << mode;
        EXPECT_EQ(video.result(), IDOK);
    }
}

TEST_F(XCVideoTest, ThePlayingNoticeRunsTheStartCallback)
{
    int starts = 0;
    XCVideo video("VideoDialog", nullptr, "Media\\intro.wmv", nullptr, 0, new CountingCallback(starts));
    ASSERT_TRUE(video.createModeless());
    // A successful play call alone must not run the callback; it waits for the notice that playing
    // has begun.
    EXPECT_EQ(starts, 0);
    m_fake.notify(platform::MCI_MODE_PLAY);
    platform::processEvents();
    EXPECT_EQ(starts, 1);
    EXPECT_FALSE(video.hasEnded());
}

TEST_F(XCVideoTest, NoVideoClosesTheDialogAtOnce)
{
    struct Row
    {
        const char* name;
        const char* file;
        bool open;
        Size size;
        bool play;
        // Whether the player's open is reached at all. A missing file is expected to stop the
        // dialog before that.
        bool opened;
    };
    const Row rows[] = {
        {"missing file", "Media\\missing.wmv", true, {320, 240}, true, false},
        {"no backend or unreadable file", "Media\\intro.wmv", false, {320, 240}, true, true},
        {"size not known", "Media\\intro.wmv", true, {0, 0}, true, true},
        {"zero width", "Media\\intro.wmv", true, {0, 240}, true, true},
        {"zero height", "Media\\intro.wmv", true, {320, 0}, true, true},
        {"play fails", "Media\\intro.wmv", true, {320, 240}, false, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Assigned in place, so the factory's reference stays valid. Without the reset, openedPath
        // and closed would carry over from the row before and hide a failure.
        m_fake = FakeState();
        m_fake.openResult = row.open;
        m_fake.size = row.size;
        m_fake.playResult = row.play;
        XCVideo video("VideoDialog", nullptr, row.file, nullptr, 0);
        EXPECT_EQ(video.doModal(), IDCANCEL);
        EXPECT_EQ(!m_fake.openedPath.empty(), row.opened);
        EXPECT_FALSE(video.isCreated());
        EXPECT_TRUE(m_fake.closed) << "the video window is closed with the dialog";
    }
}

TEST_F(XCVideoTest, AClickOrEnterEndsTheVideoAndEscapeCancelsIt)
{
    struct Row
    {
        const char* name;
        std::function<void(platform::Window&)> act;
        int result;
    };
    const Row rows[] = {
        {"click",
         [](platform::Window& w) {
             platform::simulateMouse(w, platform::MouseAction::Press, {3, 3}, platform::MK_LBUTTON);
         },
         IDOK},
        {"enter", [](platform::Window& w) { platform::simulateKey(w, platform::VK_RETURN, true); }, IDOK},
        {"escape", [](platform::Window& w) { platform::simulateKey(w, platform::VK_ESCAPE, true); },
         IDCANCEL},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A forced time of 0 means that input counts from the start.
        XCVideo video("VideoDialog", nullptr, "Media\\intro.wmv", nullptr, 0);
        ASSERT_TRUE(video.createModeless());
        row.act(video);
        EXPECT_TRUE(video.hasEnded());
        EXPECT_EQ(video.result(), row.result);
    }
}

TEST_F(XCVideoTest, DuringTheForcedTimeOnlyTheEndOfTheVideoEndsIt)
{
    XCVideo video("VideoDialog", nullptr, "Media\\intro.wmv", nullptr, 3);
    ASSERT_TRUE(video.createModeless());
    EXPECT_TRUE(video.InForcedTime());
    platform::simulateMouse(video, platform::MouseAction::Press, {3, 3}, platform::MK_LBUTTON);
    platform::simulateKey(video, platform::VK_RETURN, true);
    platform::simulateKey(video, platform::VK_ESCAPE, true);
    EXPECT_FALSE(video.hasEnded());
    // The forced time is given in seconds and the clock counts milliseconds: 3 becomes 3000, so
    // 2999 is still inside and one more step ends it.
    m_clock->advance(2999);
    EXPECT_TRUE(video.InForcedTime());
    m_clock->advance(1);
    EXPECT_FALSE(video.InForcedTime());
    EXPECT_FALSE(video.isTimerRunning(0));
    platform::simulateMouse(video, platform::MouseAction::Press, {3, 3}, platform::MK_LBUTTON);
    EXPECT_TRUE(video.hasEnded());

    XCVideo ending("VideoDialog", nullptr, "Media\\intro.wmv", nullptr, 3);
    ASSERT_TRUE(ending.createModeless());
    // The clock has not moved for this dialog, so it is still in its forced time when the stop
    // notice ends it.
    m_fake.notify(platform::MCI_MODE_STOP);
    platform::processEvents();
    EXPECT_TRUE(ending.hasEnded());
}

TEST_F(XCVideoTest, RemovingTheDialogClosesTheVideoWindow)
{
    auto video = std::make_unique<XCVideo>("VideoDialog", nullptr, "Media\\intro.wmv", nullptr, 0);
    ASSERT_TRUE(video->createModeless());
    EXPECT_FALSE(m_fake.closed);
    // Taken while the window exists, since the dialog object cannot be asked once it is deleted.
    const platform::WindowHandle handle = video->handle();
    video.reset();
    EXPECT_TRUE(m_fake.closed);
    EXPECT_FALSE(handle.isAlive());
    // A late notice for a window that is gone must simply be dropped.
    m_fake.notify(platform::MCI_MODE_STOP);
    platform::processEvents();
}
