// Mouse input of the map view: the hex under a click in every view mode,
// the four callbacks and what each changes, clicks beyond the map, keeping
// a hex in view with and without smooth scrolling, the redraw groups, the
// view mode change that keeps the centre, and the explosion sheets.

#include "MapCopy.h"

#include "ViewLayerFixture.h"

#include "system/Clock.h"
#include "window/InputClock.h"
#include "window/InputSimulator.h"
#include "window/WindowTypes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace mapdraw_test;
using platform::DeviceContext;
using platform::MouseAction;
using platform::Point;
using platform::Rect;

namespace
{

// Records the selections, the callbacks and the composed rectangles in
// the order they happen.
class RecordingView : public MapCopy
{
public:
    using MapCopy::MapCopy;
    using MapCopy::KeepInViewOrigin;

    // Selections and callbacks write to this one list, so a test can compare their order as well
    // as their number.
    std::vector<std::string> events;
    std::vector<Rect> composed;

    void SelectHex(int x, int y) override
    {
        // The entry is made before the base class acts, so anything the selection sets off is
        // listed after it.
        events.push_back("select " + std::to_string(x) + ',' + std::to_string(y));
        MapCopy::SelectHex(x, y);
    }
    void DrawMapRect(DeviceContext& dc, const Rect& rect) override
    {
        // Counts calls, not areas: overlapping or equal rectangles are each kept, which the redraw
        // test relies on.
        composed.push_back(rect);
        MapCopy::DrawMapRect(dc, rect);
    }
};

// Holds a reference to the event list, so the list must exist whenever Invoke runs. The view's own
// list meets this, as the view also owns the callback.
class EventCallback : public Callbackk
{
public:
    EventCallback(std::vector<std::string>& events, std::string name, bool* deleted = nullptr)
        : m_events(events), m_name(std::move(name)), m_deleted(deleted)
    {
    }
    // Must not touch m_events. The list is a member of RecordingView and is destroyed before the
    // base class lets go of its callbacks, so it is already gone when this runs at the end of a
    // view.
    ~EventCallback() override
    {
        // The flag is optional; the callbacks of MakeWithCallbacks pass none.
        if (m_deleted)
            *m_deleted = true;
    }
    void Invoke() override { m_events.push_back(m_name); }

private:
    std::vector<std::string>& m_events;
    std::string m_name;
    bool* m_deleted;
};

// Records the scroll position after every change.
class ScrollRecorder : public Callbackk
{
public:
    ScrollRecorder(const XCScroller& scroller, std::vector<Point>& steps) : m_scroller(scroller), m_steps(steps) {}
    // Reads the position when it is called, so a scroll in several steps leaves one point per step
    // and a scroll in one go leaves a single point.
    void Invoke() override { m_steps.push_back({m_scroller.HorizontalPosition(), m_scroller.VerticalPosition()}); }

private:
    const XCScroller& m_scroller;
    // The list belongs to the test, so the view must not scroll with this callback set once the
    // list is gone.
    std::vector<Point>& m_steps;
};

class MapCopyTest : public ViewLayerTest<RecordingView>
{
protected:
    // The callbacks can be set only after Make, because they write to the event list of the view
    // that Make creates.
    void MakeWithCallbacks(const FixtureMap& map, int width = 400, int height = 300)
    {
        Make(map, width, height);
        view->SetLeftDownCallback(std::make_unique<EventCallback>(view->events, "left down"));
        view->SetDoubleClickCallback(std::make_unique<EventCallback>(view->events, "double click"));
        view->SetRightDownCallback(std::make_unique<EventCallback>(view->events, "right down"));
        view->SetDragEndCallback(std::make_unique<EventCallback>(view->events, "drag end"));
        // Drops what the set-up itself recorded, so a test starts with an empty list.
        view->events.clear();
    }
    // The client point of a hex's centre.
    Point ClientCentre(int x, int y) const
    {
        // Depends on the present scroll position and view mode, so a point has to be worked out
        // after both are set and becomes stale when the view scrolls.
        return {view->HexPixelX(x, y) - view->ScrollOriginX(), view->HexPixelY(x, y) - view->ScrollOriginY()};
    }
    void Mouse(MouseAction action, Point p, unsigned button = platform::MK_LBUTTON)
    {
        // The action goes through the simulated window input and not straight to a handler, so the
        // view handles it as it would real input.
        platform::simulateMouse(*view, action, p, button);
    }
    // Press and release fall on the same point and so on the same hex, which is why a click does
    // not report a drag end.
    void Click(Point p)
    {
        Mouse(MouseAction::Press, p);
        Mouse(MouseAction::Release, p);
    }
};

using Events = std::vector<std::string>;

} // namespace

TEST_F(MapCopyTest, AClickSelectsTheHexUnderItInEveryViewMode)
{
    struct Case
    {
        int mode;
        int x, y;
    };
    // Each mode is tried with one odd and one even column, since the two are offset against each
    // other by half a hex.
    const Case cases[] = {{0, 3, 2}, {0, 4, 3}, {1, 7, 5}, {1, 8, 6}, {2, 2, 1}, {2, 3, 2}, {3, 5, 4}, {3, 6, 3}};
    FixtureMap map(12, 10);
    // Lifted hexes in 3D: the click finds the hex by its lifted picture.
    map.Level(3, 2, 2);
    // Hex 3,2 is clicked in modes 0 and 2 and hex 6,3 in mode 3, so a raised hex is tested in more
    // than one kind of view.
    map.Level(6, 3, 1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " hex " + std::to_string(c.x) + ',' + std::to_string(c.y));
        MakeWithCallbacks(map, 600, 450);
        view->SetViewMode(c.mode, 0, 0);
        // The view is moved off the corner so that a click which ignores the scroll origin would
        // find the wrong hex. It comes after the mode is set, and the click point is worked out
        // after both.
        view->ScrollTo(1, 1);
        view->events.clear();
        Click(ClientCentre(c.x, c.y));
        // The selection comes before the callback, so a callback that asks for the hot spot finds
        // the new hex.
        EXPECT_EQ(view->events, (Events{"select " + std::to_string(c.x) + ',' + std::to_string(c.y), "left down"}));
        EXPECT_EQ(view->HotSpot(), HexPos(c.x, c.y));
        EXPECT_EQ(view->Target(), HexPos(c.x, c.y)) << "the release stores its hex";
        EXPECT_FALSE(view->PressedHere());
    }
}

TEST_F(MapCopyTest, AClickOnTheHotSpotReportsItWithoutSelectingAgain)
{
    MakeWithCallbacks(FixtureMap(10, 8));
    view->SelectHex(3, 2);
    // Removes the entry of the direct SelectHex call; a further select in the list would then come
    // from the click.
    view->events.clear();
    Click(ClientCentre(3, 2));
    EXPECT_EQ(view->events, (Events{"left down"}));
    EXPECT_EQ(view->HotSpot(), HexPos(3, 2));
}

TEST_F(MapCopyTest, ADragSelectsTheFirstHexAndReportsItsEndOnAnother)
{
    MakeWithCallbacks(FixtureMap(10, 8));
    Mouse(MouseAction::Press, ClientCentre(2, 2));
    EXPECT_TRUE(view->PressedHere());
    // Moving with the button held adds no event and leaves the hot spot on the first hex.
    Mouse(MouseAction::Move, ClientCentre(4, 3));
    Mouse(MouseAction::Release, ClientCentre(4, 3));
    // The drag end is reported because the release hex differs from the pressed one.
    EXPECT_EQ(view->events, (Events{"select 2,2", "left down", "drag end"}));
    EXPECT_EQ(view->HotSpot(), HexPos(2, 2));
    EXPECT_EQ(view->Target(), HexPos(4, 3));
    EXPECT_FALSE(view->PressedHere());

    // A release without a press in this window (the press began elsewhere)
    // is no drag, but still stores its hex.
    view->events.clear();
    Mouse(MouseAction::Release, ClientCentre(6, 5));
    EXPECT_EQ(view->events, Events{});
    // The target changes although no callback is called, so code that reads it cannot take a new
    // target as a sign of a drag.
    EXPECT_EQ(view->Target(), HexPos(6, 5));
}

TEST_F(MapCopyTest, ARightClickSetsOnlyTheTarget)
{
    MakeWithCallbacks(FixtureMap(10, 8));
    view->SelectHex(1, 1);
    view->events.clear();
    Mouse(MouseAction::Press, ClientCentre(5, 4), platform::MK_RBUTTON);
    Mouse(MouseAction::Release, ClientCentre(5, 4), platform::MK_RBUTTON);
    // One event for the pair: the right button reports on the press and its release adds nothing.
    EXPECT_EQ(view->events, (Events{"right down"}));
    EXPECT_EQ(view->HotSpot(), HexPos(1, 1));
    EXPECT_EQ(view->Target(), HexPos(5, 4));
}

TEST_F(MapCopyTest, ADoubleClickReportsAfterItsFirstClickSelected)
{
    MakeWithCallbacks(FixtureMap(10, 8));
    const Point p = ClientCentre(4, 4);
    // The window system's order: down, up, double, up.
    Mouse(MouseAction::Press, p);
    Mouse(MouseAction::Release, p);
    Mouse(MouseAction::DoubleClick, p);
    // A double click counts as a press of its own, so the release after it has a press to clear.
    EXPECT_TRUE(view->PressedHere());
    Mouse(MouseAction::Release, p);
    // The second press arrives as a double click and does not report "left down" again. Neither
    // release is a drag end, as the hex stays the same.
    EXPECT_EQ(view->events, (Events{"select 4,4", "left down", "double click"}));
    EXPECT_FALSE(view->PressedHere());
}

TEST_F(MapCopyTest, ClicksMadeBeforeTheRefusalTimeDoNothingWhenTheyArrive)
{
    // Clicks the window system held back while a playback ran arrive with
    // the time they were made; the view had scrolled under them meanwhile.
    MakeWithCallbacks(FixtureMap(10, 8));
    clock.advance(10000);
    // The hot spot starts on a hex other than the one clicked, so an accepted click would show.
    view->SelectHex(1, 1);
    // This time is 40 before the limit set below, and all five held actions carry it.
    const std::uint64_t madeDuringPlayback = platform::inputClockNow();
    clock.advance(40);
    view->RefuseClicksMadeBefore(platform::inputClockNow());
    view->events.clear();
    const Point p = ClientCentre(4, 3);
    struct Held
    {
        MouseAction action;
        unsigned button;
    };
    // Both buttons, the double click and the releases are covered, since each must be refused by
    // itself: a release that got through would still store its hex as the target.
    for (const Held& held : {Held{MouseAction::Press, platform::MK_LBUTTON}, Held{MouseAction::Release, platform::MK_LBUTTON},
                             Held{MouseAction::DoubleClick, platform::MK_LBUTTON},
                             Held{MouseAction::Release, platform::MK_LBUTTON},
                             Held{MouseAction::Press, platform::MK_RBUTTON}})
        platform::simulateMouseMadeAt(*view, held.action, p, held.button, madeDuringPlayback);
    EXPECT_EQ(view->events, Events{});
    EXPECT_EQ(view->HotSpot(), HexPos(1, 1));
    EXPECT_FALSE(view->PressedHere());
    // A release without a press normally stores its hex, so an unchanged target shows that the
    // releases were refused too.
    EXPECT_NE(view->Target(), HexPos(4, 3));

    // A click made after the playback acts as ever.
    clock.advance(1);
    // The clock is now one past the limit, so this press and release are accepted. Refused clicks
    // leave nothing behind that could disturb them.
    Click(p);
    EXPECT_EQ(view->events, (Events{"select 4,3", "left down"}));
    EXPECT_EQ(view->HotSpot(), HexPos(4, 3));
}

TEST_F(MapCopyTest, ClicksBeyondTheMapReportTheNearestHexOfTheMap)
{
    // The map picture is smaller than the client area.
    MakeWithCallbacks(FixtureMap(5, 4), 500, 400);
    struct Case
    {
        Point p;
        HexPos hex;
    };
    // One point each for left of, above and below the map, then the far corner, where both
    // coordinates are held to the last hex. They are worked out once, at the scroll position that
    // Make leaves.
    const Case cases[] = {
        {{2, ClientCentre(0, 2).y}, HexPos(0, 2)},
        {{ClientCentre(2, 0).x, 1}, HexPos(2, 0)},
        {{ClientCentre(3, 3).x, 395}, HexPos(3, 3)},
        {{499, 399}, HexPos(4, 3)},
    };
    for (const Case& c : cases)
    {
        view->events.clear();
        // The right press is checked first, because the release of the left click that follows
        // stores a target of its own and would hide a wrong one.
        Mouse(MouseAction::Press, c.p, platform::MK_RBUTTON);
        EXPECT_EQ(view->Target(), c.hex) << c.p.x << ',' << c.p.y;
        Click(c.p);
        EXPECT_EQ(view->HotSpot(), c.hex) << c.p.x << ',' << c.p.y;
    }
    // Right of the map the column is the last one and the row one of the map.
    Click({495, ClientCentre(4, 1).y});
    EXPECT_EQ(view->HotSpot().x, 4);
    EXPECT_GE(view->HotSpot().y, 1);
    // The height is that of the centre of hex 4,1, but this far to the right the nearest hex may
    // also be the one below, so either row passes.
    EXPECT_LE(view->HotSpot().y, 2);
}

TEST_F(MapCopyTest, WithoutCallbacksClicksStillSelectAndTarget)
{
    // Plain Make leaves the three callbacks unset; each of the mouse actions below must then do
    // its own work and skip the report.
    Make(FixtureMap(10, 8));
    Click(ClientCentre(3, 3));
    Mouse(MouseAction::DoubleClick, ClientCentre(3, 3));
    Mouse(MouseAction::Press, ClientCentre(5, 5), platform::MK_RBUTTON);
    EXPECT_EQ(view->HotSpot(), HexPos(3, 3));
    EXPECT_EQ(view->Target(), HexPos(5, 5));
}

TEST_F(MapCopyTest, TheViewOwnsItsCallbacks)
{
    Make(FixtureMap(6, 6));
    std::vector<std::string> events;
    bool first = false, second = false;
    // The flags are set by the destructors, so they show when the view really deletes a callback,
    // not merely that it stops calling it.
    view->SetLeftDownCallback(std::make_unique<EventCallback>(events, "first", &first));
    // Setting a callback again destroys the old one at once, without waiting for the view to end.
    view->SetLeftDownCallback(std::make_unique<EventCallback>(events, "second", &second));
    EXPECT_TRUE(first) << "a replaced callback is deleted";
    EXPECT_FALSE(second);
    view.reset();
    EXPECT_TRUE(second);
}

TEST_F(MapCopyTest, SmoothScrollingStepsEveryColumnThenEveryRow)
{
    Make(FixtureMap(40, 30));
    // The start position is reached without steps and before the recorder is attached, so the list
    // holds just the steps of the scroll under test.
    view->SetSmoothScroll(false);
    view->ScrollTo(10, 8);
    std::vector<Point> steps;
    view->SetAfterScrollCallback(std::make_unique<ScrollRecorder>(*view, steps));
    const HexCount visible = view->VisibleHexCount();
    view->SetSmoothScroll(true);
    // Centre column 4 + c/2 and row 5 + r/2: the origin moves to (4, 5).
    view->ScrollToHex(4 + visible.columns / 2, 5 + visible.rows / 2, true);
    // Six columns from 10 down to 4, then three rows from 8 down to 5: nine steps, with no
    // diagonal one.
    const std::vector<Point> expected = {{9, 8}, {8, 8}, {7, 8}, {6, 8}, {5, 8}, {4, 8}, {4, 7}, {4, 6}, {4, 5}};
    EXPECT_EQ(steps, expected);

    steps.clear();
    view->SetSmoothScroll(false);
    view->ScrollToHex(20 + visible.columns / 2, 12 + visible.rows / 2, true);
    // Both axes change, yet the callback runs once and sees the final position, not a state with
    // only the columns moved.
    EXPECT_EQ(steps, (std::vector<Point>{{20, 12}}));
}

TEST_F(MapCopyTest, KeepingAHexInViewScrollsOnlyWhenItLeavesTheMiddleHalf)
{
    Make(FixtureMap(40, 30), 520, 420);
    const HexCount visible = view->VisibleHexCount();
    // The origins expected below are worked out for 9 by 6 visible hexes, so the test stops here
    // if the window shows another number.
    ASSERT_EQ(visible.columns, 9);
    ASSERT_EQ(visible.rows, 6);
    view->SetSmoothScroll(false);
    view->ScrollTo(10, 8);
    struct Case
    {
        int x, y;
        Point origin;
    };
    // From origin 10,8 the middle half spans columns 12 to 16 and rows 9 to 12. Beyond it the view
    // moves just far enough to put the hex on the nearest line: column 17 gives 17 - 6 = 11 and
    // column 11 gives 11 - 2 = 9. Each axis is judged by itself, so hex 11,9 moves the columns and
    // leaves the rows.
    const Case cases[] = {
        {12, 9, {10, 8}},  // inside the middle half: no scroll
        {16, 12, {10, 8}}, // on the far quarter lines still inside
        {17, 13, {17 - 6, 13 - 4}},
        {11, 9, {11 - 2, 8}},
        {10, 8, {10 - 2, 8 - 1}},
        {0, 0, {0, 0}},    // held to the map
        {39, 29, {view->HorizontalMaximum(), view->VerticalMaximum()}},
    };
    for (const Case& c : cases)
    {
        // Each case starts again from the same origin, as the one before may have scrolled the
        // view.
        view->ScrollTo(10, 8);
        // KeepInViewOrigin is asked before the scroll, since its answer depends on where the view
        // stands. ScrollToHex with false must then end at that same origin.
        EXPECT_EQ(view->KeepInViewOrigin(c.x, c.y), c.origin) << c.x << ',' << c.y;
        view->ScrollToHex(c.x, c.y, false);
        EXPECT_EQ((Point{view->HorizontalPosition(), view->VerticalPosition()}), c.origin) << c.x << ',' << c.y;
    }
}

TEST_F(MapCopyTest, JumpingToAPointCentresAndSelectsItsHex)
{
    Make(FixtureMap(40, 30));
    // The point is in pixels of the whole map picture, so no scroll origin is taken off as it is
    // for a client point.
    view->JumpToPoint({view->HexPixelX(20, 15), view->HexPixelY(20, 15)});
    EXPECT_EQ(view->HotSpot(), HexPos(20, 15));
    const Point centred = view->ScrollOriginForHex(20, 15);
    EXPECT_EQ((Point{view->HorizontalPosition(), view->VerticalPosition()}), centred);
    // A point beyond the map picture jumps to its nearest hex.
    view->JumpToPoint({view->MapPixelWidth() + 500, -300});
    // Each coordinate is held to the map separately: too far right gives the last column, 39, and
    // above the top gives row 0.
    EXPECT_EQ(view->HotSpot(), HexPos(39, 0));
}

TEST_F(MapCopyTest, RedrawGroupsComposeEachHexOfTheGroupOnce)
{
    // Every hex of the test lies inside the client area.
    Make(FixtureMap(20, 20), 800, 700);
    struct Case
    {
        int x, y, r;
        std::size_t rects;
    };
    // A full group of radius r has 1 + 3r(r + 1) hexes, which is 7 for radius 1 and 19 for radius
    // 2. At the corner 0,0 just three neighbours lie on the map, so 4 remain.
    const Case cases[] = {{5, 5, 1, 7}, {6, 5, 1, 7}, {5, 5, 2, 19}, {0, 0, 1, 4}, {5, 5, 0, 1}};
    for (const Case& c : cases)
    {
        view->composed.clear();
        view->RedrawHexesInRadius(c.x, c.y, c.r);
        EXPECT_EQ(view->composed.size(), c.rects) << c.x << ',' << c.y << " r " << c.r;
    }
    // Radius 0 composes the hex with its surroundings in one rectangle.
    view->composed.clear();
    view->RedrawHexesInRadius(5, 5, 0);
    const Rect wide = view->composed.at(0);
    view->composed.clear();
    view->RedrawHex(5, 5);
    const Rect one = view->composed.at(0);
    // The hex alone gives the narrower rectangle; radius 0 must reach past it on both sides.
    EXPECT_LT(wide.left, one.left);
    EXPECT_GT(wide.right, one.right);

    List<HexPos> hexes;
    hexes.Append(HexPos(1, 1));
    hexes.Append(HexPos(5, 6));
    hexes.Append(HexPos(1, 1));
    view->composed.clear();
    view->RedrawHexList(hexes);
    // Hex 1,1 is in the list twice and is composed twice: a list is taken as it comes, without
    // removing duplicates.
    EXPECT_EQ(view->composed.size(), 3u);
}

TEST_F(MapCopyTest, ChangingTheViewModeKeepsTheHotSpotOrTheMiddleOfTheView)
{
    Make(FixtureMap(60, 40), 520, 420);
    view->SelectHex(40, 30);
    // The view is moved well away from the hot spot, so keeping the middle and keeping the hot
    // spot lead to different origins.
    view->ScrollTo(10, 8);
    // Read before the mode changes, because the number of visible hexes depends on the mode and
    // the old middle is the one to keep.
    const HexCount before = view->VisibleHexCount();
    view->SetViewModeKeepingCentre(1, true);
    EXPECT_EQ(view->ViewMode(), 1);
    // The middle hex comes from the old mode and its origin from the new one. With 9 by 6 visible
    // hexes it would be 10 + 4 = 14 and 8 + 3 = 11.
    const Point middle = view->ScrollOriginForHex(10 + before.columns / 2, 8 + before.rows / 2);
    EXPECT_EQ((Point{view->HorizontalPosition(), view->VerticalPosition()}), middle);

    view->SetViewModeKeepingCentre(0, false);
    EXPECT_EQ(view->ViewMode(), 0);
    // Asked after the switch back, so the origin is the one that centres the hot spot in mode 0.
    const Point hot = view->ScrollOriginForHex(40, 30);
    EXPECT_EQ((Point{view->HorizontalPosition(), view->VerticalPosition()}), hot);
}

TEST_F(MapCopyTest, EachViewModeHasItsExplosionSheetAndAMissingOneIsNone)
{
    const std::filesystem::path root = std::filesystem::path(TORVALE_BINARY_DIR) / "test-view" / "explosions";
    // Clears what an interrupted earlier run may have left, as a leftover sheet would make a
    // missing one appear to exist.
    std::filesystem::remove_all(root);
    std::vector<std::uint8_t> index(64 * 64, 1);
    // The first pixel has the key colour and all others the sheet's own colour, which is what
    // pixel 5,5 reads below.
    index[0] = 0;
    WriteIndexedBmp(root / "Map" / "2DExplosions100.bmp", 64, 64, {kKey, platform::RGB(1, 1, 1)}, index);
    WriteIndexedBmp(root / "Map" / "3DExplosions50.bmp", 64, 64, {kKey, platform::RGB(3, 3, 3)}, index);
    std::filesystem::create_directories(root / "Map");
    // This sheet exists but cannot be read as a picture; the view must treat it like one that is
    // absent.
    std::ofstream(root / "Map" / "2DExplosions50.bmp") << "not a picture";
    Make(FixtureMap(10, 10), 400, 300, root);
    // Zero marks a mode without a sheet. The two real colours differ, so a mode that took the
    // other mode's sheet would fail.
    const platform::ColorRef expected[4] = {platform::RGB(1, 1, 1), 0, 0, platform::RGB(3, 3, 3)};
    for (int mode = 0; mode < 4; ++mode)
    {
        view->SetViewMode(mode, 0, 0);
        const auto sheet = view->CurrentExplosionSheet();
        if (expected[mode] == 0)
            EXPECT_FALSE(sheet) << mode;
        else
        {
            // Stops the test before the sheet is used, as the next line would go through an empty
            // pointer.
            ASSERT_TRUE(sheet) << mode;
            EXPECT_EQ(sheet->pixel(5, 5), expected[mode]);
        }
    }
    // The view is destroyed before the folder it was given is deleted.
    view.reset();
    std::filesystem::remove_all(root);
}
