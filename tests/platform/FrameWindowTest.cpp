/*
 * Drives a top-level frame window through creation, close requests and destruction, and checks
 * what becomes of its children and of the area under a departing window. Small subclasses record
 * the callbacks they get, so a test acts, reads the counters, runs processEvents() and reads them
 * again. The moment of each check matters: a posted message must show up only after
 * processEvents(), while a repaint must already have happened before it.
 */
#include "PlatformTest.h"

#include "gdi/DeviceContext.h"
#include "window/Application.h"
#include "window/FrameWindow.h"

#include <memory>
#include <vector>

using namespace platform;

namespace
{
class Frame : public FrameWindow
{
public:
    bool allowClose = true;
    int closeRequests = 0;
    int destroyed = 0;
    std::vector<unsigned> messages;

    void OnClose() override
    {
        // Counted before the decision, so a refused close is counted as well.
        ++closeRequests;
        if (allowClose)
            FrameWindow::OnClose();
    }
    void OnDestroy() override { ++destroyed; }
    void OnMessage(unsigned id, WParam, LParam) override { messages.push_back(id); }
};

class FrameWindowTest : public PlatformTest
{
};
} // namespace

TEST_F(FrameWindowTest, TheFrameCarriesTheTitleAndItsClientAreaIsAWindow)
{
    Frame frame;
    ASSERT_TRUE(frame.createFrame("Torvale", {10, 20, 410, 320}, false));
    EXPECT_EQ(frame.text(), "Torvale");
    frame.setText("Demo Battle");
    EXPECT_EQ(frame.text(), "Demo Battle");
    // The width is 410 - 10 = 400, so the given rectangle must yield a client area of that full
    // width.
    EXPECT_EQ(frame.clientRect().width(), 400);

    Window child;
    ASSERT_TRUE(child.create(&frame, {0, 0, 50, 50}));
    EXPECT_TRUE(frame.post(WM_USER + 1, 0, 0));
    processEvents();
    // The whole list is compared, so creating the child must not have added a message of its own.
    EXPECT_EQ(frame.messages, std::vector<unsigned>{WM_USER + 1});
    EXPECT_FALSE(frame.createFrame("again", {0, 0, 10, 10}, false));
}

TEST_F(FrameWindowTest, APostedCloseReachesOnCloseOnlyAtTheMessageLoop)
{
    Frame frame;
    ASSERT_TRUE(frame.createFrame("Torvale", {0, 0, 200, 100}, true));
    frame.allowClose = false;
    frame.postClose();
    EXPECT_EQ(frame.closeRequests, 0);
    processEvents();
    EXPECT_EQ(frame.closeRequests, 1);
    EXPECT_TRUE(frame.isCreated()) << "a refused close keeps the frame";
    EXPECT_TRUE(frame.isVisible());

    frame.allowClose = true;
    // Taken while the frame still exists; after the close it shows that posting to the destroyed
    // window fails.
    const WindowHandle handle = frame.handle();
    frame.postClose();
    processEvents();
    EXPECT_EQ(frame.closeRequests, 2);
    EXPECT_EQ(frame.destroyed, 1);
    EXPECT_FALSE(frame.isCreated());
    EXPECT_FALSE(handle.post(WM_USER, 0, 0));
    frame.postClose();
    processEvents();
    EXPECT_EQ(frame.closeRequests, 2) << "a closed frame gets no close message";
}

TEST_F(FrameWindowTest, ChildrenGoWithTheFrame)
{
    auto frame = std::make_unique<Frame>();
    ASSERT_TRUE(frame->createFrame("Torvale", {0, 0, 200, 100}, false));
    Window child;
    ASSERT_TRUE(child.create(frame.get(), {0, 0, 10, 10}));
    frame->postClose();
    processEvents();
    EXPECT_FALSE(child.isCreated());

    frame = std::make_unique<Frame>();
    ASSERT_TRUE(frame->createFrame("Torvale", {0, 0, 200, 100}, false));
    Window second;
    ASSERT_TRUE(second.create(frame.get(), {0, 0, 10, 10}));
    // No close message this time: destroying the C++ object alone must take the child window with
    // it, although the second Window object lives on.
    frame.reset();
    EXPECT_FALSE(second.isCreated());
}

TEST_F(FrameWindowTest, AFrameWhoseCreationFailsIsNotLeftBehind)
{
    struct Refusing : FrameWindow
    {
        // A result of -1 refuses the creation, so createFrame must return false and leave no
        // window.
        int OnCreate() override { return -1; }
    } frame;
    EXPECT_FALSE(frame.createFrame("Torvale", {0, 0, 100, 100}, true));
    EXPECT_FALSE(frame.isCreated());
}

namespace
{
class PaintCounter : public Window
{
public:
    int paints = 0;
    Rect lastClip;
    void OnPaint(DeviceContext& dc) override
    {
        ++paints;
        lastClip = dc.clipBox();
    }
};
} // namespace

TEST_F(FrameWindowTest, AWindowThatGoesHasWhatItCoveredRepaintedAtOnce)
{
    // A box or a menu over the frame closes while the program goes on with
    // a long action (no message loop): the frame's part under it is painted
    // again before the action goes on, not when the loop next runs.
    Frame frame;
    ASSERT_TRUE(frame.createFrame("Torvale", {0, 0, 400, 300}, true));
    PaintCounter map;
    ASSERT_TRUE(map.create(&frame, frame.clientRect()));
    for (const bool destroyIt : {false, true})
    {
        SCOPED_TRACE(destroyIt ? "destroyed" : "hidden");
        Window box;
        ASSERT_TRUE(box.create(nullptr, {60, 60, 160, 140}, WS_VISIBLE));
        processEvents();
        // Reset after the box's own appearance has been processed, so only paints caused by its
        // going are counted.
        map.paints = 0;
        if (destroyIt)
            box.destroy();
        else
            box.show(false);
        // Checked before processEvents() runs, so a repaint left waiting for the loop would fail
        // here.
        EXPECT_GT(map.paints, 0);
        // Only the part the box covered (with its frame, if any).
        EXPECT_LE(map.lastClip.width(), 100 + 16);
        EXPECT_LE(map.lastClip.height(), 80 + 40);
        processEvents();
    }
    // A window that covered nothing of the frame repaints nothing.
    Window away;
    // The frame ends at 400, 300 and this window starts at 1000, 800, so they share no pixel.
    ASSERT_TRUE(away.create(nullptr, {1000, 800, 1100, 900}, WS_VISIBLE));
    processEvents();
    map.paints = 0;
    away.show(false);
    EXPECT_EQ(map.paints, 0);
}
