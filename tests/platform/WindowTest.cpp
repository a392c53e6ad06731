/*
 * Tests windows, their message queue, timers, painting, scroll bars and input without a user at
 * hand. RecordingWindow notes what its handlers receive, so a test acts on a window, lets events
 * or time pass, and compares the record with what it expects. Posted messages arrive when
 * processEvents runs. Timers follow real time on the message loop, or a ManualClock when a test
 * declares one; the clock is passed to nothing, its existence is enough. Handles may outlive their
 * window and then refuse posts.
 */
#include "PlatformTest.h"

#include "system/Clock.h"
#include "window/Application.h"
#include "window/InputSimulator.h"
#include "window/Window.h"

#include <memory>
#include <thread>
#include <vector>

using namespace platform;

namespace
{
struct Message
{
    unsigned id;
    WParam w;
    LParam l;
    std::thread::id thread;
};

class RecordingWindow : public Window
{
public:
    std::vector<Message> messages;
    std::vector<int> ticks;
    std::vector<std::string> events;
    int paints = 0;
    Rect lastPaintClip;
    // When false, keys and wheel turns go on to the base class after they are noted; when true
    // they end here.
    bool handleKeys = false;

    void OnMessage(unsigned id, WParam w, LParam l) override
    {
        // The thread is kept with the message so a test can prove that a post from elsewhere is
        // handled on the window's own thread.
        messages.push_back({id, w, l, std::this_thread::get_id()});
    }
    void OnTimer(int id) override { ticks.push_back(id); }
    void OnPaint(DeviceContext& dc) override
    {
        ++paints;
        lastPaintClip = dc.clipBox();
    }
    void OnLButtonDown(unsigned, Point p) override { events.push_back("down " + pos(p)); }
    void OnLButtonUp(unsigned, Point p) override { events.push_back("up " + pos(p)); }
    void OnLButtonDblClk(unsigned, Point p) override { events.push_back("double " + pos(p)); }
    void OnRButtonDown(unsigned, Point p) override { events.push_back("right " + pos(p)); }
    void OnMouseMove(unsigned flags, Point p) override
    {
        events.push_back(std::string("move ") + pos(p) + ((flags & MK_LBUTTON) ? " left" : ""));
    }
    void OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override
    {
        events.push_back("key " + std::to_string(key));
        if (!handleKeys)
            Window::OnKeyDown(key, repeat, flags);
    }
    void OnMouseWheel(unsigned flags, int delta, Point p) override
    {
        events.push_back("wheel " + std::to_string(delta));
        if (!handleKeys)
            Window::OnMouseWheel(flags, delta, p);
    }

    static std::string pos(Point p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
};

class WindowTest : public PlatformTest
{
};
} // namespace

TEST_F(WindowTest, PostFromAnotherThreadArrivesOnTheWindowThreadInOrder)
{
    RecordingWindow window;
    ASSERT_TRUE(window.create(nullptr, {0, 0, 64, 48}, WS_VISIBLE));
    const WindowHandle handle = window.handle();
    // The handle is captured by value, so the thread never touches the window object. The negated
    // index as the last value also shows that signed values arrive whole.
    std::thread poster([handle] {
        for (unsigned i = 0; i < 5; ++i)
            EXPECT_TRUE(handle.post(0x3B9, i, -static_cast<LParam>(i)));
    });
    poster.join();
    EXPECT_TRUE(window.messages.empty()) << "posting never calls the handler directly";
    processEvents();
    ASSERT_EQ(window.messages.size(), 5u);
    for (unsigned i = 0; i < 5; ++i)
    {
        EXPECT_EQ(window.messages[i].id, 0x3B9u);
        EXPECT_EQ(window.messages[i].w, i);
        EXPECT_EQ(window.messages[i].l, -static_cast<LParam>(i));
        EXPECT_EQ(window.messages[i].thread, std::this_thread::get_id());
    }
}

TEST_F(WindowTest, PostToAWindowThatIsGoneIsDropped)
{
    WindowHandle handle;
    {
        RecordingWindow window;
        ASSERT_TRUE(window.create(nullptr, {0, 0, 32, 32}, 0));
        handle = window.handle();
        EXPECT_TRUE(handle.isAlive());
        // Queued before the window goes: never delivered to the dead window.
        EXPECT_TRUE(handle.post(WM_USER, 1, 2));
    }
    // The window's destructor has run by now with one post still queued; processEvents below has
    // to pass over it.
    EXPECT_FALSE(handle.isAlive());
    EXPECT_FALSE(handle.post(WM_USER, 3, 4));
    processEvents();
    EXPECT_FALSE(WindowHandle().post(WM_USER, 0, 0));
}

TEST_F(WindowTest, PostsRacingWithDestructionNeverReachADeadWindow)
{
    for (int round = 0; round < 20; ++round)
    {
        auto window = std::make_unique<RecordingWindow>();
        ASSERT_TRUE(window->create(nullptr, {0, 0, 16, 16}, 0));
        const WindowHandle handle = window->handle();
        std::thread poster([handle] {
            for (int i = 0; i < 200; ++i)
                handle.post(WM_USER, static_cast<WParam>(i), 0);
        });
        // Destroyed while the other thread may still be posting. Posts can get in before the end
        // or come after it, so their results are not checked; the events processed at the end of
        // each round give a leftover post its chance to hit the dead window.
        window.reset();
        poster.join();
        processEvents();
    }
}

TEST_F(WindowTest, DestroyedWindowDropsItsPostsAndTimers)
{
    ManualClock clock;
    RecordingWindow window;
    ASSERT_TRUE(window.create(nullptr, {0, 0, 16, 16}, 0));
    window.setTimer(1, 10);
    const WindowHandle handle = window.handle();
    window.destroy();
    EXPECT_FALSE(window.isCreated());
    EXPECT_FALSE(handle.post(WM_USER, 0, 0));
    // Ten periods of the timer pass, yet no tick may come.
    clock.advance(100);
    EXPECT_TRUE(window.ticks.empty());
}

TEST_F(WindowTest, TimersFireOnlyWhenTheManualClockAdvances)
{
    ManualClock clock;
    RecordingWindow window;
    ASSERT_TRUE(window.create(nullptr, {0, 0, 16, 16}, 0));
    window.setTimer(1, 50);
    window.setTimer(2, 20);
    clock.advance(19);
    EXPECT_TRUE(window.ticks.empty());
    clock.advance(31); // t = 50: 2 at 20 and 40, 1 at 50
    EXPECT_EQ(window.ticks, (std::vector<int>{2, 2, 1}));
    window.ticks.clear();
    window.killTimer(2);
    window.killTimer(7); // never set: harmless
    // From t = 50 to 150, timer 1 is due at 100 and 150; timer 2 is gone.
    clock.advance(100);
    EXPECT_EQ(window.ticks, (std::vector<int>{1, 1}));
    EXPECT_FALSE(window.isTimerRunning(2));
    EXPECT_TRUE(window.isTimerRunning(1));
}

TEST_F(WindowTest, WithoutAManualClockTimersRunOnTheMessageLoop)
{
    RecordingWindow window;
    ASSERT_TRUE(window.create(nullptr, {0, 0, 16, 16}, 0));
    window.setTimer(4, 5);
    // Waits for the first ticks, however slow the machine.
    const std::uint64_t start = tickCount();
    // The 20000 limit keeps a timer that never ticks from hanging the test.
    while (window.ticks.size() < 2 && tickCount() - start < 20000)
    {
        processEvents();
        pause(1);
    }
    ASSERT_GE(window.ticks.size(), 2u);
    EXPECT_EQ(window.ticks[0], 4);
    window.killTimer(4);
    const std::size_t seen = window.ticks.size();
    // Six periods of 5 go by, so a timer still alive would show itself.
    pause(30);
    processEvents();
    EXPECT_EQ(window.ticks.size(), seen);
}

TEST_F(WindowTest, SettingARunningTimerRestartsItWithTheNewPeriod)
{
    ManualClock clock;
    RecordingWindow window;
    ASSERT_TRUE(window.create(nullptr, {0, 0, 16, 16}, 0));
    window.setTimer(5, 100);
    clock.advance(90);
    // The period counts anew from t = 90, so the tick moves from 100 to 120: an advance of 29
    // reaches 119 in silence and 1 more brings it.
    window.setTimer(5, 30);
    clock.advance(29);
    EXPECT_TRUE(window.ticks.empty());
    clock.advance(1);
    EXPECT_EQ(window.ticks, (std::vector<int>{5}));
}

TEST_F(WindowTest, PauseMovesTheManualClockAndMissedTicksFireOnce)
{
    ManualClock clock(1000);
    RecordingWindow window;
    ASSERT_TRUE(window.create(nullptr, {0, 0, 16, 16}, 0));
    window.setTimer(1, 50);
    // The clock goes from 1000 to 1500 past ten due times, but no tick is handled until the
    // advance of 0, which gives just one. An advance that itself crosses several due times fires
    // each of them, as the two ticks of timer 2 in an earlier test show.
    pause(500);
    EXPECT_EQ(tickCount(), 1500u);
    EXPECT_TRUE(window.ticks.empty()) << "nothing is handled during a pause";
    clock.advance(0);
    EXPECT_EQ(window.ticks.size(), 1u) << "a busy window gets one tick, not a burst";
    clock.advance(50);
    EXPECT_EQ(window.ticks.size(), 2u);
}

TEST_F(WindowTest, ATimerThatKillsItselfInItsTickStops)
{
    ManualClock clock;
    struct SelfKilling : Window
    {
        int ticks = 0;
        void OnTimer(int id) override
        {
            ++ticks;
            killTimer(id);
        }
    } window;
    ASSERT_TRUE(window.create(nullptr, {0, 0, 16, 16}, 0));
    window.setTimer(3, 10);
    // Ten periods pass in one advance, so the kill has to take effect between ticks of the same
    // advance.
    clock.advance(100);
    EXPECT_EQ(window.ticks, 1);
}

TEST_F(WindowTest, PresentShowsTheFrontSurfaceWithoutPaintingAndInvalidatePaints)
{
    RecordingWindow window;
    ASSERT_TRUE(window.create(nullptr, {0, 0, 40, 30}, WS_VISIBLE));
    processEvents();
    window.paints = 0;
    {
        // The context lives in its own block so that it is released before the surface is
        // presented.
        DeviceContext dc = window.clientDC();
        dc.fillSolidRect({0, 0, 10, 10}, RGB(200, 10, 20));
    }
    window.present({0, 0, 10, 10});
    EXPECT_EQ(window.paints, 0);
    EXPECT_EQ(window.frontSurface().pixel(5, 5), RGB(200, 10, 20));

    window.InvalidateRect({4, 6, 12, 9});
    window.UpdateWindow();
    EXPECT_EQ(window.paints, 1);
    EXPECT_EQ(window.lastPaintClip, (Rect{4, 6, 12, 9}));
    window.UpdateWindow();
    EXPECT_EQ(window.paints, 1) << "nothing left to paint";
}

TEST_F(WindowTest, ScrollBarsShrinkTheClientAreaAndClampPositions)
{
    RecordingWindow window;
    ASSERT_TRUE(window.create(nullptr, {0, 0, 200, 100}, WS_VISIBLE | WS_HSCROLL | WS_VSCROLL));
    const Rect client = window.clientRect();
    EXPECT_LT(client.width(), 200);
    EXPECT_LT(client.height(), 100);
    EXPECT_EQ(window.frontSurface().size(), (Size{client.width(), client.height()}));
    window.setScrollRange(SB_HORZ, 0, 10);
    // Setting a position returns the one before, here 0, while 15 is clamped to the range's end at
    // 10.
    EXPECT_EQ(window.setScrollPos(SB_HORZ, 15), 0);
    EXPECT_EQ(window.getScrollPos(SB_HORZ), 10);
    window.setScrollPos(SB_HORZ, -3);
    EXPECT_EQ(window.getScrollPos(SB_HORZ), 0);
    window.showScrollBar(SB_BOTH, false);
    EXPECT_EQ(window.clientRect(), (Rect{0, 0, 200, 100}));
    window.setScrollPos(SB_HORZ, 4);
    EXPECT_EQ(window.getScrollPos(SB_HORZ), 4) << "a hidden bar keeps its position";
}

TEST_F(WindowTest, MouseInputReachesTheHandlersAndADoubleClickIsNoSecondPress)
{
    RecordingWindow window;
    ASSERT_TRUE(window.create(nullptr, {0, 0, 50, 50}, WS_VISIBLE));
    simulateMouse(window, MouseAction::Press, {3, 4}, MK_LBUTTON);
    simulateMouse(window, MouseAction::Release, {3, 4}, MK_LBUTTON);
    // A double click stands in place of the second press: the sequence gives one down and one
    // double, each with its own up.
    simulateMouse(window, MouseAction::DoubleClick, {3, 4}, MK_LBUTTON);
    simulateMouse(window, MouseAction::Release, {3, 4}, MK_LBUTTON);
    // A move has no button of its own, hence the 0; the held button goes in the last argument and
    // reaches the handler as a flag.
    simulateMouse(window, MouseAction::Move, {7, 8}, 0, MK_LBUTTON);
    simulateMouse(window, MouseAction::Press, {9, 1}, MK_RBUTTON);
    EXPECT_EQ(window.events, (std::vector<std::string>{"down 3,4", "up 3,4", "double 3,4", "up 3,4", "move 7,8 left",
                                                       "right 9,1"}));
}

TEST_F(WindowTest, UnhandledKeysAndTheWheelGoOnToTheParent)
{
    RecordingWindow parent;
    ASSERT_TRUE(parent.create(nullptr, {0, 0, 100, 100}, WS_VISIBLE));
    parent.handleKeys = true;
    RecordingWindow child;
    ASSERT_TRUE(child.create(&parent, {10, 10, 50, 50}));
    simulateKey(child, VK_LEFT, true);
    simulateWheel(child, 120, {5, 5});
    EXPECT_EQ(child.events, (std::vector<std::string>{"key 37", "wheel 120"}));
    EXPECT_EQ(parent.events, (std::vector<std::string>{"key 37", "wheel 120"}));

    child.handleKeys = true;
    parent.events.clear();
    simulateKey(child, 'A', true);
    EXPECT_TRUE(parent.events.empty());
}

TEST_F(WindowTest, ACreateThatFailsLeavesNoWindow)
{
    struct Refusing : Window
    {
        // A negative result refuses the creation, which create has to turn into false with no
        // window left behind.
        int OnCreate() override { return -1; }
    } window;
    EXPECT_FALSE(window.create(nullptr, {0, 0, 10, 10}, WS_VISIBLE));
    EXPECT_FALSE(window.isCreated());
    EXPECT_FALSE(window.handle().isAlive());
}

TEST_F(WindowTest, ChildWindowsDieWithTheirParent)
{
    auto parent = std::make_unique<RecordingWindow>();
    ASSERT_TRUE(parent->create(nullptr, {0, 0, 100, 100}, 0));
    RecordingWindow child;
    ASSERT_TRUE(child.create(parent.get(), {0, 0, 10, 10}));
    const WindowHandle handle = child.handle();
    // Only the window of the child goes with the parent; the child object itself lives on until
    // the test ends and must know that it is no longer created.
    parent.reset();
    EXPECT_FALSE(child.isCreated());
    EXPECT_FALSE(handle.post(WM_USER, 0, 0));
}
