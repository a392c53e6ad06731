/*
 * Drives a scroller with scroll codes, direct jumps, range changes and edge-scrolling ticks, and
 * checks the positions, the scroll bars and the calls made into the view. A recording subclass
 * notes the drawing hooks and scroll codes and passes the codes on to the real handlers, so the
 * position changes are genuine. Tests that compare calls first clear what their own setup
 * recorded. For edge scrolling, the clock, the cursor and the screen are replaced by test values.
 */
#include "XmfcTest.h"

#include "XCScroller.h"

#include "system/Clock.h"
#include "system/Screen.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace platform;

namespace
{
// Records every call the scroller makes into the view.
class RecordingScroller : public XCScroller
{
public:
    std::vector<std::string> calls;
    // Horizontal codes are kept as they are and vertical ones get 100 added, so that equal numbers
    // stay apart: SB_LINERIGHT and SB_LINEDOWN are both 1, recorded as 1 and 101.
    std::vector<std::pair<int, int>> scrollCodes;
    int afterScroll = 0;

    void ScrollContentsX(int dx) override { calls.push_back("contentsX " + std::to_string(dx)); }
    void ScrollContentsY(int dy) override { calls.push_back("contentsY " + std::to_string(dy)); }
    void RedrawAfterScrollX(int dx) override { calls.push_back("redrawX " + std::to_string(dx)); }
    void RedrawAfterScrollY(int dy) override { calls.push_back("redrawY " + std::to_string(dy)); }
    void RedrawAll() override { calls.push_back("all"); }
    void OnHScroll(int code, int position) override
    {
        scrollCodes.push_back({code, position});
        // Without the base call the code would be recorded but no position would move.
        XCScroller::OnHScroll(code, position);
    }
    void OnVScroll(int code, int position) override
    {
        scrollCodes.push_back({100 + code, position});
        XCScroller::OnVScroll(code, position);
    }
};

class Counter
{
public:
    int count = 0;
    void Hit() { ++count; }
};

class ScrollerTest : public XmfcTest
{
protected:
    void SetUp() override
    {
        XmfcTest::SetUp();
        ASSERT_TRUE(scroller.Create(nullptr, {0, 0, 400, 300}));
        // Steps of 48 pixels with positions 0 to 20 across, and steps of 40 pixels with positions
        // 0 to 30 down.
        scroller.SetHorizontalRange(48, 20);
        scroller.SetVerticalRange(40, 30);
        scroller.calls.clear();
    }
    void TearDown() override
    {
        setCursorPosForTesting(std::nullopt);
        setScreenRectForTesting(std::nullopt);
    }
    RecordingScroller scroller;
};
} // namespace

TEST_F(ScrollerTest, MovingRightShiftsTheContentsLeftByWholeSteps)
{
    scroller.SetHorizontalPosition(3);
    scroller.calls.clear();
    scroller.OnHScroll(SB_THUMBPOSITION, 5);
    // The move from 3 to 5 is two steps of 48 pixels, and moving right shifts the picture left:
    // -96.
    EXPECT_EQ(scroller.calls, (std::vector<std::string>{"contentsX -96", "redrawX -96"}));
    EXPECT_EQ(scroller.HorizontalPosition(), 5);
    EXPECT_EQ(scroller.getScrollPos(SB_HORZ), 5);
    scroller.calls.clear();
    scroller.OnHScroll(SB_THUMBTRACK, 5);
    EXPECT_TRUE(scroller.calls.empty()) << "the same position does nothing";
}

TEST_F(ScrollerTest, ScrollCodesMoveAndClampAtBothEnds)
{
    // Gives both axes the same end, 20, so one expected value serves for both in the rows below.
    scroller.SetVerticalRange(40, 20);
    // Each row: code, carried position, start; the new position is the start
    // plus lines and pages, or the carried position, limited to 0..20.
    struct Row
    {
        int code;
        int position;
        int start;
        int lines;
        int pages;
        // A carried position of -1 could not be told from the marker; the row that goes below zero
        // carries -5.
        int fixed; // -1: start + lines + pages; else this position
    };
    const Row rows[] = {
        {SB_LINERIGHT, 0, 4, +1, 0, -1},  {SB_LINELEFT, 0, 4, -1, 0, -1},  {SB_LINELEFT, 0, 0, -1, 0, -1},
        {SB_LINERIGHT, 0, 20, +1, 0, -1}, {SB_PAGERIGHT, 0, 4, 0, +1, -1}, {SB_PAGELEFT, 0, 4, 0, -1, -1},
        {SB_PAGERIGHT, 0, 18, 0, +1, -1}, {SB_THUMBPOSITION, 7, 4, 0, 0, 7}, {SB_THUMBTRACK, 9, 4, 0, 0, 9},
        {SB_THUMBPOSITION, 99, 4, 0, 0, 99}, {SB_THUMBTRACK, -5, 4, 0, 0, -5}, {SB_LEFT, 0, 4, 0, 0, 0},
        {SB_RIGHT, 0, 4, 0, 0, 20},       {SB_ENDSCROLL, 0, 4, 0, 0, 4},
    };
    for (const Row& row : rows)
    {
        for (int axis : {SB_HORZ, SB_VERT})
        {
            const int page = axis == SB_HORZ ? scroller.HorizontalPage() : scroller.VerticalPage();
            ASSERT_GT(page, 0);
            // With a page of 8, a page right from 18 asks for 26 and is limited to 20; a line left
            // from 0 asks for -1 and is limited to 0. The page is read from the scroller because
            // it depends on the client area.
            const int wanted = row.fixed != -1 ? row.fixed : row.start + row.lines + row.pages * page;
            const int expected = std::clamp(wanted, 0, 20);
            if (axis == SB_HORZ)
            {
                scroller.SetHorizontalPosition(row.start);
                scroller.OnHScroll(row.code, row.position);
                EXPECT_EQ(scroller.HorizontalPosition(), expected) << "code " << row.code << " from " << row.start;
            }
            else
            {
                scroller.SetVerticalPosition(row.start);
                scroller.OnVScroll(row.code, row.position);
                EXPECT_EQ(scroller.VerticalPosition(), expected) << "vertical code " << row.code;
            }
        }
    }
}

TEST_F(ScrollerTest, ScrollToPicksOneLineScrollsThumbMessagesOrAJump)
{
    struct Row
    {
        int dx;
        int dy;
        std::vector<std::pair<int, int>> codes; // horizontal code, or 100 + vertical code
        bool jump;
    };
    const Row rows[] = {
        {0, +1, {{100 + SB_LINEDOWN, 0}}, false},
        {0, -1, {{100 + SB_LINEUP, 0}}, false},
        {+1, 0, {{SB_LINERIGHT, 0}}, false},
        {-1, 0, {{SB_LINELEFT, 0}}, false},
        {0, +5, {{100 + SB_THUMBPOSITION, 15}}, false},
        {+3, 0, {{SB_THUMBPOSITION, 8}}, false},
        {+1, +1, {}, true},
        {+3, +2, {}, true},
    };
    for (const Row& row : rows)
    {
        // Each row starts from 5 across and 10 down, so +3 across must carry 8 in the thumb
        // message and +5 down must carry 15.
        scroller.SetHorizontalPosition(5);
        scroller.SetVerticalPosition(10);
        scroller.scrollCodes.clear();
        scroller.calls.clear();
        scroller.ScrollTo(5 + row.dx, 10 + row.dy);
        EXPECT_EQ(scroller.scrollCodes, row.codes) << row.dx << "," << row.dy;
        EXPECT_EQ(scroller.HorizontalPosition(), 5 + row.dx);
        EXPECT_EQ(scroller.VerticalPosition(), 10 + row.dy);
        if (row.jump)
        {
            // A move on both axes sends no scroll codes and shifts nothing; one full redraw
            // replaces two partial ones, and the bars must still follow.
            EXPECT_EQ(scroller.calls, (std::vector<std::string>{"all"}));
            EXPECT_EQ(scroller.getScrollPos(SB_HORZ), 5 + row.dx);
            EXPECT_EQ(scroller.getScrollPos(SB_VERT), 10 + row.dy);
        }
    }
}

TEST_F(ScrollerTest, ScrollToBeyondTheEndsStopsThere)
{
    scroller.ScrollTo(500, 700);
    EXPECT_EQ(scroller.HorizontalPosition(), 20);
    EXPECT_EQ(scroller.VerticalPosition(), 30);
    scroller.ScrollTo(-4, -9);
    EXPECT_EQ(scroller.HorizontalPosition(), 0);
    EXPECT_EQ(scroller.VerticalPosition(), 0);
}

TEST_F(ScrollerTest, ANegativeMaximumIsZeroAndALowerMaximumPullsThePositionDown)
{
    scroller.SetHorizontalPosition(12);
    scroller.calls.clear();
    // Position 12 lies beyond the new maximum 6 and is drawn down to it without a call into the
    // view.
    scroller.SetHorizontalRange(48, 6);
    EXPECT_EQ(scroller.HorizontalPosition(), 6);
    EXPECT_TRUE(scroller.calls.empty()) << "no redraw";
    scroller.SetVerticalRange(40, -3);
    EXPECT_EQ(scroller.VerticalMaximum(), 0);
    scroller.OnVScroll(SB_LINEDOWN, 0);
    EXPECT_EQ(scroller.VerticalPosition(), 0);
    int minimum = -1, maximum = -1;
    scroller.getScrollRange(SB_VERT, &minimum, &maximum);
    EXPECT_EQ(maximum, 0);
}

TEST_F(ScrollerTest, ThePageIsTheWholeStepsThatFitTheClientArea)
{
    scroller.SetHorizontalRange(48, 20);
    // Whole-number division drops a partly visible step: a width of 400 would hold 8 steps of 48
    // pixels, with 16 left over.
    EXPECT_EQ(scroller.HorizontalPage(), scroller.clientRect().width() / 48);
    scroller.SetVerticalRange(7, 100);
    EXPECT_EQ(scroller.VerticalPage(), scroller.clientRect().height() / 7);
}

TEST_F(ScrollerTest, TheCallbackRunsAfterEveryChangeOfPosition)
{
    Counter counter;
    scroller.SetAfterScrollCallback(std::make_unique<ClassCallbackk<Counter>>(&counter, &Counter::Hit));
    scroller.OnHScroll(SB_LINERIGHT, 0);
    scroller.OnVScroll(SB_LINEDOWN, 0);
    scroller.OnVScroll(SB_LINEUP, 0);
    scroller.OnVScroll(SB_LINEUP, 0); // already at 0: no change
    scroller.ScrollTo(4, 4);
    // The line right, line down and first line up count three; ScrollTo changes both axes, from 1
    // and 0 to 4 and 4, yet counts once.
    EXPECT_EQ(counter.count, 4);
}

TEST_F(ScrollerTest, EdgeScrollingTakesOneStepPerTickInTheFixedOrder)
{
    // Made before auto-scroll starts the edge timer, so that the ticks come from advance() and not
    // from real time.
    ManualClock clock;
    // The left edge lies at 100, so a check against 0 would miss it. Right and bottom are
    // exclusive: the last column is 1123 and the last row 767.
    setScreenRectForTesting(Rect{100, 0, 1124, 768});
    scroller.SetHorizontalPosition(5);
    scroller.SetVerticalPosition(5);
    scroller.SetAutoScroll(true);
    EXPECT_FALSE(scroller.isScrollBarShown(SB_HORZ));
    EXPECT_FALSE(scroller.isScrollBarShown(SB_VERT));
    struct Row
    {
        Point cursor;
        int dx;
        int dy;
    };
    const Row rows[] = {
        {{100, 0}, -1, 0},     // top-left corner: left only
        {{500, 0}, 0, -1},     // top edge
        {{1123, 0}, 0, -1},    // top-right corner: up comes before right
        {{1123, 300}, +1, 0},  // right edge
        {{1123, 767}, +1, 0},  // bottom-right corner: right before down
        {{500, 767}, 0, +1},   // bottom edge
        {{500, 300}, 0, 0},    // inside
        {{99, 300}, -1, 0},    // beyond the left edge (another screen)
    };
    for (const Row& row : rows)
    {
        scroller.SetHorizontalPosition(5);
        scroller.SetVerticalPosition(5);
        setCursorPosForTesting(row.cursor);
        // A tick is due every 50 ms: 49 must move nothing, and one more completes it. Each row
        // uses exactly one period, so the next row starts right after a tick.
        clock.advance(49);
        EXPECT_EQ(scroller.HorizontalPosition(), 5) << "before the tick";
        clock.advance(1);
        EXPECT_EQ(scroller.HorizontalPosition(), 5 + row.dx) << row.cursor.x << "," << row.cursor.y;
        EXPECT_EQ(scroller.VerticalPosition(), 5 + row.dy) << row.cursor.x << "," << row.cursor.y;
    }
}

TEST_F(ScrollerTest, ASuspendedTickDoesNothingAndTurningAutoScrollOffRestoresTheBars)
{
    ManualClock clock;
    setScreenRectForTesting(Rect{0, 0, 800, 600});
    setCursorPosForTesting(Point{0, 300});
    scroller.SetHorizontalPosition(5);
    scroller.SetAutoScroll(true);
    scroller.SetSuspended(true);
    // Four periods pass with the cursor on the left edge, and the position must hold.
    clock.advance(200);
    EXPECT_EQ(scroller.HorizontalPosition(), 5);
    scroller.SetSuspended(false);
    clock.advance(50);
    EXPECT_EQ(scroller.HorizontalPosition(), 4);
    // Set while the bars are hidden, so they must take up 7 when they return.
    scroller.SetVerticalPosition(7);
    scroller.SetAutoScroll(false);
    EXPECT_TRUE(scroller.isScrollBarShown(SB_HORZ));
    EXPECT_TRUE(scroller.isScrollBarShown(SB_VERT));
    EXPECT_EQ(scroller.getScrollPos(SB_HORZ), 4);
    EXPECT_EQ(scroller.getScrollPos(SB_VERT), 7);
    EXPECT_FALSE(scroller.isTimerRunning(XCScroller::kEdgeTimer));
    clock.advance(200);
    EXPECT_EQ(scroller.HorizontalPosition(), 4);
}

TEST_F(ScrollerTest, TheCurrentCursorIsShownOverTheClientArea)
{
    scroller.SetCursorShape(1, CursorShape::cross());
    EXPECT_EQ(scroller.cursor().kind(), CursorShape::Arrow) << "cursor 0 is not loaded: the default";
    scroller.SetCursorIndex(1);
    EXPECT_EQ(scroller.cursor().kind(), CursorShape::Cross);
    EXPECT_EQ(scroller.CursorIndex(), 1);
    scroller.SetCursorIndex(7);
    EXPECT_EQ(scroller.CursorIndex(), 1) << "no such cursor";
}

TEST_F(ScrollerTest, AScrollMovesTheFrontSurfaceByThePixelDistance)
{
    scroller.show();
    {
        DeviceContext dc = scroller.clientDC();
        dc.fillSolidRect(scroller.clientRect(), RGB(255, 255, 255));
        dc.setPixel(100, 50, RGB(1, 2, 3));
    }
    scroller.SetHorizontalPosition(0);
    scroller.OnHScroll(SB_LINERIGHT, 0);
    // One step is 48 pixels, so the marked pixel moves from x 100 to 52 while y stays 50.
    EXPECT_EQ(scroller.frontSurface().pixel(52, 50), RGB(1, 2, 3));
}
