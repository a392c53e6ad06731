// The hex information panel in an offscreen window: the hex shown and its
// boxes, the selection it holds (clicks, carriers, single-use weapons, the
// calls of the command layers), the arrows that scroll hidden boxes, details
// mode, and bad input (a hex off the map, positions off the stack, missing
// art).

#include "HexInfoFixture.h"

#include "Callback.h"
#include "LoadType.h"
#include "Selection.h"

#include "system/Clock.h"
#include "window/InputSimulator.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace hexinfo_test;
using platform::MouseAction;
using platform::Point;

namespace
{

// Drives a real panel with simulated mouse input, a hand-moved clock and direct calls, then reads
// back pixels, draw lists and selected positions. A test loads the engine with Build, puts
// counters in a hex, makes the panel and only then shows the hex, since counters need the loaded
// order of battle and the panel needs the engine and symbol sheet. Probe art gives each frame,
// sheet cell and arrow its own colour, so one pixel tells which picture was drawn and in which
// state. The fixtures build on each other: the second adds a count of change callbacks, the third
// an overflowing stack.
class CountingCallback : public Callbackk
{
public:
    // Keeps a reference, not a copy, so the counted variable must live as long as the callback can
    // run.
    explicit CountingCallback(int& count) : m_count(count) {}
    void Invoke() override { ++m_count; }

private:
    int& m_count;
};

// Counters get positions from 0 in the order they are put. With boxes 210, 68 and 260 wide the
// left edges are 0, 210 and 278, and the terrain box starts at 538.
TEST_F(PanelTest, ShowsTheHotSpotHexWithOneBoxPerCounterThenTheTerrainBox)
{
    Build();
    engine.Put(2, 1, kTeam);
    engine.Put(2, 1, kRifle);
    engine.Put(2, 1, kTruck);
    Make();
    panel->ShowHex(2, 1);

    EXPECT_EQ(panel->HexX(), 2);
    EXPECT_EQ(panel->HexY(), 1);
    const std::vector<HexInfo::BoxPlace> expected = {{0, 0, kUnitW}, {1, kUnitW, kWeaponW}, {2, kUnitW + kWeaponW, kVehicleW}};
    // Each entry is stack position, left edge and width, so this checks the order and the layout
    // together.
    EXPECT_EQ(panel->BoxPlaces(), expected);
    EXPECT_EQ(panel->EntryCount(), 3);
    EXPECT_EQ(panel->EntryName(0), "Team");
    EXPECT_EQ(panel->EntryName(2), "Truck");

    // The frames in their normal halves, the terrain box after the last box.
    const int terrainLeft = kUnitW + kWeaponW + kVehicleW;
    EXPECT_EQ(Front(5, 120), FrameColour(kRepublican, 0, false));
    EXPECT_EQ(Front(kUnitW + 5, 120), FrameColour(kRepublican, 2, false));
    // The vehicle picture is as wide as its box and 120 high, so the frame is sampled at row 124,
    // below it.
    EXPECT_EQ(Front(kUnitW + kWeaponW + 5, 124), FrameColour(kRepublican, 3, false));
    // The truck's data gives picture 0, so the colour is that of sheet 53, column 0, row 0:
    // RGB(53, 0, 8).
    EXPECT_EQ(Front(kUnitW + kWeaponW + 5, 60), CellColour(53, 0, 0)); // the vehicle picture, cell 0
    // The terrain box covers 538 to 662 and the client is 900 wide, which leaves blank tiles from
    // 663 on.
    EXPECT_EQ(Front(terrainLeft + 2, 120), kTerrainColour);
    // The blank tile beyond it.
    EXPECT_EQ(Front(terrainLeft + kTerrainW + 2, 120), kBlankColour);
}

} // namespace

namespace
{

// A panel whose change callback counts its runs.
class SelectionTest : public PanelTest
{
protected:
    // Build must have run first, because Make takes the engine and the symbol sheet from it. The
    // default width lets the stacks of most selection tests fit without arrows; the arrow tests
    // pass a smaller one.
    void MakeCounting(int width = 1200)
    {
        Make(width);
        panel->SetChangeCallback(new CountingCallback(changes));
    }
    // Press and release fall on the same point, which an arrow needs to count as clicked. Tests
    // that hold a button or release it elsewhere send the two halves themselves.
    void Click(Point p)
    {
        platform::simulateMouse(*panel, MouseAction::Press, p, platform::MK_LBUTTON);
        platform::simulateMouse(*panel, MouseAction::Release, p, platform::MK_LBUTTON);
    }
    // These positions count from 0, while those of a Selection count from 1.
    std::vector<int> Selected() const { return panel->GetSelectedPositions(); }

    // The callback refers to this member, which is destroyed before the base class's panel.
    // TearDown resets the panel earlier, so no callback is left to reach a dead counter.
    int changes = 0;
};

using V = std::vector<int>;

// Stack positions: truck 0, team 1, rifle 2, satchel 3, tank 4. The boxes and the terrain box take
// 991 pixels, so all of them can be clicked in the default width.
TEST_F(SelectionTest, ClickingACarrierTakesWhatItCarriesButNotSingleUseWeaponsUnlessAsked)
{
    Build();
    for (int id : {kTruck, kTeam, kRifle, kSatchel, kTank})
        engine.Put(3, 2, id);
    MakeCounting();
    panel->ShowHex(3, 2);
    // Read after ShowHex, so that callbacks run while setting up do not enter the comparison.
    const int before = changes;

    Click({10, 60});
    EXPECT_EQ(Selected(), (V{0, 1, 2})) << "the tank ends what the truck carries; the satchel is single use";
    // Three counters change in this click, but the callback runs once for the whole change.
    EXPECT_EQ(changes, before + 1);
    // The selected half of the frame is on the front surface right after the click, without a call
    // to Redraw.
    EXPECT_EQ(Front(5, 124), FrameColour(kRepublican, 3, true));
    Click({10, 60});
    EXPECT_TRUE(Selected().empty()) << "deselecting the carrier deselects what it carries";
    EXPECT_EQ(Front(5, 124), FrameColour(kRepublican, 3, false));

    // The setting changes what later selecting calls take; the clicks before it left the satchel
    // out.
    panel->SetSelectSingleUse(true);
    Click({10, 60});
    EXPECT_EQ(Selected(), (V{0, 1, 2, 3}));
    // A click on a carried counter changes it alone (a team carries weapons).
    Click({kVehicleW + 5, 60});
    // The click at 265 lies in the team's box, 260 to 469. The team was selected, so it is
    // deselected with the rifle and satchel it carries, and the truck above it stays.
    EXPECT_EQ(Selected(), (V{0}));
}

TEST_F(SelectionTest, DoubleClickTogglesTwiceAndRightOfTheBoxesNothing)
{
    Build();
    engine.Put(3, 2, kTeam);
    MakeCounting();
    panel->ShowHex(3, 2);
    Click({20, 20});
    // The double click below must start from a selected counter, otherwise an even number of
    // toggles could not be told from the expected end state.
    ASSERT_EQ(Selected(), (V{0}));
    // A double click arrives as press, release, double click, release. The press deselects the
    // team and the double click selects it again, so treating only one of them as a click would
    // leave the selection empty.
    platform::simulateMouse(*panel, MouseAction::Press, {20, 20}, platform::MK_LBUTTON);
    platform::simulateMouse(*panel, MouseAction::Release, {20, 20}, platform::MK_LBUTTON);
    platform::simulateMouse(*panel, MouseAction::DoubleClick, {20, 20}, platform::MK_LBUTTON);
    platform::simulateMouse(*panel, MouseAction::Release, {20, 20}, platform::MK_LBUTTON);
    EXPECT_EQ(Selected(), (V{0}));
    // The terrain box and the blank tiles select nothing.
    Click({kUnitW + 10, 20});
    // The terrain box covers 210 to 334, so this click at 345 is on the blank tiles.
    Click({kUnitW + kTerrainW + 10, 20});
    EXPECT_EQ(Selected(), (V{0}));
}

TEST_F(SelectionTest, SelectAllLeavesSingleUseWeaponsOutUnlessAsked)
{
    Build();
    engine.Put(3, 2, kTeam);
    engine.Put(3, 2, kSatchel);
    MakeCounting();
    panel->ShowHex(3, 2);
    panel->SelectAll();
    EXPECT_EQ(Selected(), (V{0}));
    panel->SetSelectSingleUse(true);
    panel->SelectAll();
    EXPECT_EQ(Selected(), (V{0, 1}));
}

// The stack still holds two counters, so positions 0 and 1 are valid there. Each way of selecting
// has to go by the panel's own list, which is empty, or it would give away units the player may
// not see.
TEST_F(SelectionTest, HexWhoseUnitsAreNotShownHasAnEmptySelectionList)
{
    Build();
    engine.Put(3, 2, kTeam);
    engine.Put(3, 2, kRifle);
    engine.hideUnits = true;
    MakeCounting();
    const int positions[] = {0, 1};
    panel->ShowHexSelecting(3, 2, positions, 2);
    EXPECT_EQ(panel->EntryCount(), 0);
    EXPECT_TRUE(panel->BoxPlaces().empty());
    panel->SelectAll();
    Click({10, 10});
    // Position 0 exists in the stack but not in the panel's list.
    panel->SelectCounter(0);
    List<Counter*> counters;
    panel->GetSelectedCounters(counters);
    EXPECT_TRUE(counters.IsEmpty());
    // With no boxes before it the terrain box starts at the left edge.
    EXPECT_TRUE(panel->GetSelection().IsEmpty());
    // Only the terrain box is drawn.
    EXPECT_EQ(Front(5, 124), kTerrainColour);
}

TEST_F(SelectionTest, ShownPositionsOutsideTheStackSelectNothingAndAHexOffTheMapChangesNothing)
{
    Build();
    for (int id : {kTeam, kSatchel, kRifle})
        engine.Put(3, 2, id);
    MakeCounting();
    // The values lie just below the stack, on each of its three counters, just past its end and
    // far beyond it. Position 1 is valid but is the satchel, so 0 and 2 remain.
    const int positions[] = {-1, 0, 1, 2, 3, 1 << 30};
    panel->ShowHexSelecting(3, 2, positions, 6);
    EXPECT_EQ(Selected(), (V{0, 2})) << "the satchel is single use";
    const int before = changes;
    // The map is 6 by 4. Each pair breaks one bound of one axis while the other coordinate is
    // valid, so a check left out for one edge shows up.
    for (auto [x, y] : {std::pair{-1, 0}, {6, 0}, {0, 4}, {0, -1}})
    {
        panel->ShowHexSelecting(x, y, positions, 6);
        panel->ShowHex(x, y);
    }
    EXPECT_EQ(panel->HexX(), 3);
    EXPECT_EQ(panel->HexY(), 2);
    EXPECT_EQ(Selected(), (V{0, 2}));
    // A refused hex leaves the old hex and selection in place and also runs no callback.
    EXPECT_EQ(changes, before);
    // A null array with a count selects nothing.
    panel->ShowHexSelecting(3, 2, nullptr, 5);
    // The hex itself is valid here, so the call goes through and replaces the old selection with
    // an empty one.
    EXPECT_TRUE(Selected().empty());
}

TEST_F(SelectionTest, CommandLayersCallsSetAddAndTakeTheSelection)
{
    Build();
    for (int id : {kTeam, kRifle, kMG})
        engine.Put(3, 2, id);
    // Not in the shown hex; it serves below as a counter the panel must refuse.
    engine.Put(0, 0, kTeam);
    MakeCounting();
    panel->ShowHex(3, 2);

    int before = changes;
    // Out of order, with two positions outside the stack. The result comes back in stack order,
    // and the callback runs once, not once for each position.
    const int set[] = {2, 0, 9, -4};
    panel->SetSelection(set, 4);
    EXPECT_EQ(Selected(), (V{0, 2}));
    EXPECT_EQ(changes, before + 1);

    // Adding runs the callback without drawing.
    before = changes;
    panel->SelectCounter(1);
    panel->SelectCounter(7);
    panel->SelectCounter(-1);
    EXPECT_EQ(Selected(), (V{0, 1, 2}));
    // Only position 1 changed anything; the two positions outside the stack run no callback.
    EXPECT_EQ(changes, before + 1);
    // The rifle is already selected, but its box keeps the normal frame until Redraw, so a caller
    // that adds counters must redraw when it is done.
    EXPECT_EQ(Front(kUnitW + 2, 124), FrameColour(kRepublican, 2, false));
    panel->Redraw();
    EXPECT_EQ(Front(kUnitW + 2, 124), FrameColour(kRepublican, 2, true));

    List<Counter*> counters;
    panel->GetSelectedCounters(counters);
    // Must be an ASSERT, as the loop below steps through the stack once for each returned counter
    // and would run off its end if more came back.
    ASSERT_EQ(counters.Count(), 3);
    // Walks the stack beside the result and compares addresses: the panel returns the engine's own
    // counters in stack order, not copies.
    const ListNode<Counter>* node = engine.StackAt(3, 2).First();
    for (const ListNode<Counter*>* c = counters.First(); c; c = c->next, node = node->next)
        EXPECT_EQ(c->value, &node->value);
    const Selection selection = panel->GetSelection();
    EXPECT_EQ(selection.Hex(), HexPos(3, 2));
    // Positions 0, 1 and 2 of the panel are 1, 2 and 3 in a Selection.
    EXPECT_EQ(selection.Positions(), (V{1, 2, 3}));

    // Counters of another hex are not taken.
    List<Counter*> wanted;
    wanted.Append(&engine.StackAt(3, 2).Last()->value);
    wanted.Append(&engine.StackAt(0, 0).First()->value);
    panel->SelectCounters(wanted);
    // The call replaces the selection of all three counters; it does not add to it.
    EXPECT_EQ(Selected(), (V{2}));
}

// The stack is two counters over the limit. The panel lists all 130, but each getter of the
// selection stops after the first 128. Few of the boxes fit the window, so selecting does not
// depend on a box being visible.
TEST_F(SelectionTest, AtMost128CountersLeaveThePanel)
{
    Build();
    for (int i = 0; i < 130; ++i)
        engine.Put(3, 2, kTeam);
    MakeCounting();
    panel->ShowHex(3, 2);
    panel->SelectAll();
    EXPECT_EQ(panel->EntryCount(), 130);
    List<Counter*> counters;
    panel->GetSelectedCounters(counters);
    EXPECT_EQ(counters.Count(), HexInfo::kMaxSelected);
    // FindNth counts from 1, so this is the counter at position 127.
    EXPECT_EQ(counters.Last()->value, &engine.StackAt(3, 2).FindNth(128)->value);
    EXPECT_EQ(panel->GetSelectedPositions().size(), 128u);
    // The argument lowers the limit, and the first positions are the ones kept.
    EXPECT_EQ(panel->GetSelectedPositions(3), (V{0, 1, 2}));
    EXPECT_EQ(panel->GetSelection().Count(), 128);
    EXPECT_EQ(panel->GetSelection().Positions().back(), 128);
}

TEST_F(SelectionTest, BoxWidthsComeFromEachCountersOwnNationality)
{
    // The Nationalist frames are loaded before the Republican ones; each
    // counter's box keeps its own width for the layout and the hit test.
    Build();
    engine.Put(3, 2, kEnemyTeam);
    engine.Put(3, 2, kTeam);
    MakeCounting();
    panel->ShowHex(3, 2);
    const std::vector<HexInfo::BoxPlace> expected = {{0, 0, kEnemyUnitW}, {1, kEnemyUnitW, kUnitW}};
    EXPECT_EQ(panel->BoxPlaces(), expected);
    // The point tells the two widths apart: with the first box 150 wide it lies in the second, but
    // if the Republican width of 210 were used for both it would lie in the first.
    Click({170, 60});
    EXPECT_EQ(Selected(), (V{1}));
    EXPECT_EQ(Front(kEnemyUnitW + 2, 124), FrameColour(kRepublican, 0, true));
    EXPECT_EQ(Front(2, 124), FrameColour(kNationalist, 0, false));
}

TEST_F(SelectionTest, MissingFrameFallsBackToTheWeaponBoxThenToNothing)
{
    Build();
    engine.Put(3, 2, kEnemyLeader); // Nationalist: no leader box, a weapon box
    MakeCounting();
    panel->ShowHex(3, 2);
    ASSERT_EQ(panel->BoxPlaces().size(), 1u);
    // The width follows the frame that is really used, 68 for the weapon box instead of the
    // leader's 114.
    EXPECT_EQ(panel->BoxPlaces()[0].width, kWeaponW);
    EXPECT_EQ(Front(2, 124), FrameColour(kNationalist, 2, false));

    // Without any Nationalist frame: no frame is drawn, the box keeps a
    // width so that the next one does not cover it.
    const std::filesystem::path art = std::filesystem::path(TORVALE_BINARY_DIR) / "test-view" / "panel-art-no-enemy";
    std::filesystem::remove_all(art);
    WritePanelArt(art, ArtOptions{true, false});
    panel.reset();
    // Released before the next scope is made. A plain assignment would construct the new scope
    // while the old one still existed, and the two would overlap.
    folder.reset();
    folder = std::make_unique<mapdraw_test::GameFolderScope>(art);
    // Makes a new panel on the same engine, so the leader put above is still in the hex.
    MakeCounting();
    panel->ShowHex(3, 2);
    const PanelDrawList list = panel->Compose();
    EXPECT_TRUE(Pictures(list, PanelPicture::LeaderFrame).empty());
    EXPECT_TRUE(Pictures(list, PanelPicture::WeaponFrame).empty());
    // With no frame to measure, the width is the leader's usual 114 and not that of the weapon
    // box.
    EXPECT_EQ(panel->BoxPlaces()[0].width, kLeaderW);
    EXPECT_EQ(Front(2, 124), kBlankColour);
    panel.reset();
    std::filesystem::remove_all(art);
}

// --- Hidden boxes and the arrows ---------------------------------------------

class ArrowTest : public SelectionTest
{
protected:
    // Four teams in a panel where two fit.
    void MakeFour()
    {
        // Four boxes need 840 pixels and the client has 600. The arrows take 20 at the right edge;
        // two boxes and the terrain box need 545 of the remaining 580, and a third box would not
        // fit.
        Build();
        for (int i = 0; i < 4; ++i)
            engine.Put(3, 2, kTeam);
        MakeCounting(600);
        panel->ShowHex(3, 2);
    }
    // The arrow column covers x 580 to 599. The left arrow is its upper half, rows 0 to 61, and
    // the right arrow the lower, rows 62 to 123.
    static constexpr Point kLeftArrow{590, 20};
    static constexpr Point kRightArrow{590, 80};
};

TEST_F(ArrowTest, BoxesThatDoNotFitAreCountedOnTheRightArrow)
{
    MakeFour();
    EXPECT_EQ(panel->HiddenLeft(), 0);
    EXPECT_EQ(panel->HiddenRight(), 2);
    EXPECT_EQ(panel->LeftArrowRect(), platform::rectOfSize(580, 0, 20, 62));
    EXPECT_EQ(panel->RightArrowRect(), platform::rectOfSize(580, 62, 20, 62));
    EXPECT_EQ(Front(kLeftArrow.x, kLeftArrow.y), ArrowColour(2)) << "the left arrow is disabled";
    // Sampled near the lower edge, because the count is drawn in the same rectangle as the arrow.
    EXPECT_EQ(Front(kRightArrow.x, 120), ArrowColour(3));
    const PanelDrawList list = panel->Compose();
    const PanelDraw* count = FindText(list, "2");
    ASSERT_NE(count, nullptr);
    // The rectangle is checked too, as the text alone does not show which arrow carries the count.
    EXPECT_EQ(count->dest, panel->RightArrowRect());

    // One click on the right arrow hides the first box and enables the left arrow.
    Click(kRightArrow);
    EXPECT_EQ(panel->HiddenLeft(), 1);
    EXPECT_EQ(panel->HiddenRight(), 1);
    EXPECT_EQ(Front(kLeftArrow.x, 50), ArrowColour(0));
    EXPECT_TRUE(HasText(panel->Compose(), "1"));
    EXPECT_EQ(panel->BoxPlaces()[0].position, 1);
    // The first box shown is the second counter.
    Click({10, 60});
    // The hit test has to add the scrolled boxes: the first box on screen is position 1 of the
    // stack.
    EXPECT_EQ(Selected(), (V{1}));

    // The left arrow scrolls back; a click on a disabled arrow does nothing.
    Click(kLeftArrow);
    EXPECT_EQ(panel->HiddenLeft(), 0);
    Click(kLeftArrow);
    EXPECT_EQ(panel->HiddenLeft(), 0);
    // A finished click must leave no repeat timer running, or the boxes would go on scrolling by
    // themselves.
    EXPECT_FALSE(panel->isTimerRunning(HexInfo::kRepeatTimer));
}

// Time moves only when the test advances the clock, so the number of ticks is exact.
TEST_F(ArrowTest, HoldingAnArrowRepeatsUntilNothingIsHiddenOnThatSide)
{
    MakeFour();
    platform::simulateMouse(*panel, MouseAction::Press, kRightArrow, platform::MK_LBUTTON);
    EXPECT_TRUE(panel->RightPressed());
    EXPECT_EQ(Front(kRightArrow.x, 120), ArrowColour(4)) << "the pressed picture";
    EXPECT_TRUE(panel->isTimerRunning(HexInfo::kRepeatTimer));
    // Ten ticks are more than the two hidden boxes need. The extra ones show that the repeat ends
    // by itself and does not scroll past the last box.
    for (int tick = 0; tick < 10; ++tick)
        clock.advance(HexInfo::kRepeatPeriod);
    EXPECT_EQ(panel->HiddenLeft(), 2);
    EXPECT_EQ(panel->HiddenRight(), 0);
    EXPECT_FALSE(panel->isTimerRunning(HexInfo::kRepeatTimer));
    // The release after repeating scrolls no further.
    platform::simulateMouse(*panel, MouseAction::Release, kRightArrow, platform::MK_LBUTTON);
    EXPECT_EQ(panel->HiddenLeft(), 2);
    EXPECT_FALSE(panel->RightPressed());
    EXPECT_FALSE(panel->hasCapture());
}

TEST_F(ArrowTest, ReleaseAwayFromThePressedArrowOnlyRedrawsAndStopsTheRepeat)
{
    MakeFour();
    platform::simulateMouse(*panel, MouseAction::Press, kRightArrow, platform::MK_LBUTTON);
    // The release falls on the first team's box. It must neither scroll, as it is off the arrow,
    // nor select the team, as the press was not made there.
    platform::simulateMouse(*panel, MouseAction::Release, {100, 60}, platform::MK_LBUTTON);
    EXPECT_EQ(panel->HiddenLeft(), 0);
    EXPECT_FALSE(panel->RightPressed());
    clock.advance(10 * HexInfo::kRepeatPeriod);
    EXPECT_EQ(panel->HiddenLeft(), 0) << "no tick after the release";
    EXPECT_TRUE(Selected().empty());
}

// The five boxes need 766 pixels of 600. The two rifles in front are skipped so that the first
// team is visible at once, and the left arrow can bring them back.
TEST_F(ArrowTest, OverflowingStackThatBeginsWithWeaponsOpensWithThemScrolledAway)
{
    Build();
    for (int id : {kRifle, kRifle, kTeam, kTeam, kTeam})
        engine.Put(3, 2, id);
    MakeCounting(600);
    panel->ShowHex(3, 2);
    EXPECT_EQ(panel->HiddenLeft(), 2);
    EXPECT_EQ(panel->BoxPlaces()[0].position, 2);
}

TEST_F(ArrowTest, StackOfWeaponsOnlyKeepsItsLastBox)
{
    Build();
    for (int i = 0; i < 5; ++i)
        engine.Put(3, 2, kRifle);
    MakeCounting(150);
    panel->ShowHex(3, 2);
    // Skipping the weapons in front would pass over the whole stack here, so it stops at the last
    // counter and hides four.
    EXPECT_EQ(panel->HiddenLeft(), 4);
    // Narrower than one box and the terrain box: nothing fits.
    EXPECT_EQ(panel->HiddenRight(), 1);
}

// --- Details mode, art, back buffer ------------------------------------------

TEST_F(SelectionTest, RightButtonHoldsDetailsModeWithoutTheCallback)
{
    Build();
    engine.Put(3, 2, kTeam);
    Counter& mg = engine.Put(3, 2, kMG);
    mg.SetStatus(Counter::SetUp);
    MakeCounting();
    panel->ShowHex(3, 2);
    EXPECT_TRUE(HasText(panel->Compose(), " SETUP "));
    const int before = changes;
    // The boxes and the terrain box end at 403, so the button goes down over blank tiles: details
    // mode does not need a counter under the mouse.
    platform::simulateMouse(*panel, MouseAction::Press, {500, 60}, platform::MK_RBUTTON);
    EXPECT_TRUE(panel->DetailsMode());
    EXPECT_TRUE(panel->hasCapture());
    const PanelDrawList details = panel->Compose();
    // The expected texts come from the test data: the MG has reliability 5, and its load Ball has
    // lethality 10, penetration 1 and range 8.
    const std::string reliability = std::string("Reliability ") + GradeLetter(5).c_str();
    for (const std::string& text : {reliability, std::string("Range 8"), std::string("Leth 10"), std::string("Pen 1")})
        EXPECT_TRUE(HasText(details, text)) << text;
    EXPECT_FALSE(HasText(details, " SETUP ")) << "no status labels in details mode";
    EXPECT_FALSE(Pictures(details, PanelPicture::TerrainBox).empty());
    bool hexagon = false;
    for (const PanelDraw& d : details)
        hexagon = hexagon || d.op == PanelDraw::Hexagon;
    EXPECT_TRUE(hexagon);
    platform::simulateMouse(*panel, MouseAction::Release, {500, 60}, platform::MK_RBUTTON);
    EXPECT_FALSE(panel->DetailsMode());
    EXPECT_FALSE(panel->hasCapture());
    EXPECT_EQ(changes, before);
    EXPECT_TRUE(Selected().empty());
}

TEST_F(SelectionTest, MissingArtDrawsNothingAndTheSelectionStillWorks)
{
    const std::filesystem::path empty = std::filesystem::path(TORVALE_BINARY_DIR) / "test-view" / "panel-no-art";
    std::filesystem::remove_all(empty);
    // The folder exists but is empty, so each picture is missing by itself and not the folder as a
    // whole.
    std::filesystem::create_directories(empty);
    Build(DefaultMap(), empty);
    for (int id : {kTruck, kTeam, kRifle})
        engine.Put(3, 2, id);
    MakeCounting(400);
    panel->ShowHex(3, 2);
    const PanelDrawList list = panel->Compose();
    for (const PanelDraw& d : list)
        EXPECT_NE(d.op, PanelDraw::Picture) << static_cast<int>(d.picture);
    // Texts do not depend on the pictures and are still drawn.
    EXPECT_TRUE(HasText(list, "Elevation"));
    EXPECT_EQ(panel->EntryCount(), 3);
    panel->SelectAll();
    EXPECT_EQ(Selected(), (V{0, 1, 2}));
    // Hex (0, 0) holds no counters, so the list of three entries becomes empty.
    panel->Reset();
    EXPECT_EQ(panel->HexX(), 0);
    EXPECT_EQ(panel->EntryCount(), 0);
    std::filesystem::remove_all(empty);
}

TEST_F(SelectionTest, RefusedPictureFilesCountAsMissing)
{
    // The test damages these files. In the shared folder the damage would last, since its stamp
    // keeps the art from being written again.
    const std::filesystem::path art = std::filesystem::path(TORVALE_BINARY_DIR) / "test-view" / "panel-art-refused";
    std::filesystem::remove_all(art);
    WritePanelArt(art);
    // Three kinds of bad file follow: a right signature with no valid header, a file of no bytes,
    // and a header whose pixels are cut off.
    std::ofstream(art / "Info/BlankboxH.bmp", std::ios::binary) << "BM not a picture";
    std::ofstream(art / "Info/Units.bmp", std::ios::binary) << "";
    {
        // A sheet cut short after its header.
        std::ifstream in(art / "Info/Vehicles.bmp", std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration.
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The bytes are already in memory. The file is closed before it is opened for writing,
        // which empties it.
        in.close();
        std::ofstream(art / "Info/Vehicles.bmp", std::ios::binary) << bytes.substr(0, 200);
    }
    Build(DefaultMap(), art);
    engine.Put(3, 2, kTeam);
    engine.Put(3, 2, kTruck);
    MakeCounting();
    panel->ShowHex(3, 2);
    const PanelDrawList list = panel->Compose();
    EXPECT_TRUE(Pictures(list, PanelPicture::BlankTile).empty());
    EXPECT_TRUE(Pictures(list, PanelPicture::Units).empty());
    EXPECT_TRUE(Pictures(list, PanelPicture::Vehicles).empty());
    EXPECT_EQ(Pictures(list, PanelPicture::UnitFrame).size(), 1u) << "the rest is drawn";
    EXPECT_EQ(Pictures(list, PanelPicture::TerrainBox).size(), 1u);
    panel.reset();
    std::filesystem::remove_all(art);
}

TEST_F(SelectionTest, CounterOfNoKnownNationalityHasNoFrame)
{
    Build();
    engine.Put(3, 2, kTeam);
    engine.Put(3, 2, kRifle);
    MakeCounting();
    // One value below the range, the first one past its end and one far beyond it.
    for (int nationality : {-1, NationalityCount, 1 << 30})
    {
        SCOPED_TRACE(nationality);
        // The nationality is changed on the unit in the order of battle, and the counter already
        // in the hex follows it.
        engine.Unit(kRifle)->SetNationality(nationality);
        panel->ShowHex(3, 2);
        const PanelDrawList list = panel->Compose();
        EXPECT_TRUE(Pictures(list, PanelPicture::WeaponFrame).empty());
        ASSERT_EQ(panel->BoxPlaces().size(), 2u);
        // Only the frame is missing: the rifle keeps its place after the team's 210 pixels and can
        // still be selected.
        EXPECT_EQ(panel->BoxPlaces()[1].left, kUnitW);
        panel->SelectAll();
        EXPECT_EQ(Selected(), (V{0, 1}));
    }
    engine.Unit(kRifle)->SetNationality(kRepublican);
}

TEST_F(SelectionTest, PaintAndSizeComposeThePanelAgainWithoutTheCallback)
{
    Build();
    engine.Put(3, 2, kTeam);
    MakeCounting(600);
    panel->ShowHex(3, 2);
    const int before = changes;
    {
        // The block ends the device context before the repaint. The fill colour is none of the
        // probe colours, so anything left of it would be noticed.
        platform::DeviceContext dc = panel->clientDC();
        dc.fillSolidRect(panel->clientRect(), RGB(1, 2, 3));
    }
    panel->Invalidate();
    panel->UpdateWindow();
    EXPECT_EQ(Front(5, 124), FrameColour(kRepublican, 0, false));
    EXPECT_EQ(Front(kUnitW + 2, 124), kTerrainColour);
    // A wider panel shows more of the blank tiles at once.
    SetClient(800, HexInfo::kPanelHeight);
    // This column did not exist at the old width of 600, so the size change alone must have drawn
    // it.
    EXPECT_EQ(Front(790, 124), kBlankColour);
    EXPECT_EQ(changes, before);
}

TEST_F(SelectionTest, BackBufferGrowsWhenTheClientOutgrowsTheScreen)
{
    // Set before the panel is made, so that its client, 1000 wide, is larger than the screen from
    // the start.
    platform::setScreenRectForTesting(platform::Rect{0, 0, 800, 600});
    Build();
    MakeCounting(1000);
    panel->ShowHex(0, 0);
    // Column 950 lies past the screen's 800, where a buffer of screen size would have nothing to
    // show.
    EXPECT_EQ(Front(950, 60), kBlankColour);
    EXPECT_GE(panel->BackBitmap().width(), 1000);
}

TEST_F(SelectionTest, WreckFrameIsHeldToItsOwnBox)
{
    Build();
    engine.Put(3, 2, kTeam);
    engine.Put(3, 2, kRifle).SetStatus(Counter::Destroyed);
    MakeCounting();
    panel->ShowHex(3, 2);
    // One half of the wreck picture is 260 wide, the rifle's box only 68. Drawn in full from 210
    // it would reach 469 and cover the terrain box at 278 and the blank tiles after it, which the
    // next two checks sample.
    EXPECT_EQ(Front(kUnitW + 2, 124), kWreckNormal);
    EXPECT_EQ(Front(kUnitW + kWeaponW + 2, 124), kTerrainColour);
    EXPECT_EQ(Front(kUnitW + kWeaponW + kTerrainW + 2, 124), kBlankColour);
    Click({kUnitW + 2, 124});
    EXPECT_EQ(Front(kUnitW + 2, 124), kWreckSelected);
}

TEST_F(SelectionTest, ResetShowsHexZeroAndFetchesTheSymbolSheetAgain)
{
    Build();
    engine.Put(3, 2, kTeam);
    MakeCounting();
    int fetched = 0;
    std::shared_ptr<XCBitmap> sheet = symbols;
    // Replaces the source that Make installed, so each fetch from here on is counted.
    panel->SetSymbolSheetSource([&fetched, sheet] {
        ++fetched;
        return sheet;
    });
    panel->ShowHex(3, 2);
    panel->SelectAll();
    const int before = fetched;
    panel->Reset();
    // Exactly one fetch: the sheet is asked for again and not kept from before.
    EXPECT_EQ(fetched, before + 1);
    EXPECT_EQ(panel->HexX(), 0);
    EXPECT_EQ(panel->HexY(), 0);
    EXPECT_TRUE(Selected().empty());
}

TEST_F(SelectionTest, AlternateGraphicsReloadsTheUnitPicturesFromTheAltFolder)
{
    const std::filesystem::path art = std::filesystem::path(TORVALE_BINARY_DIR) / "test-view" / "panel-art-alt";
    std::filesystem::remove_all(art);
    WritePanelArt(art);
    // The sheet has its own id, 60, so its cells differ from those of Info/Units.bmp (51) and
    // Info/UnitsAlt.bmp (52).
    WriteSheet(art, {"Info/Alt/Units.bmp", 60, 108, 94, 5, 2});
    WritePlain(art / "Republican/Alt/Unitbox.bmp", 2 * kUnitW, 125, RGB(7, 7, 7), RGB(8, 8, 8));
    Build(DefaultMap(), art);
    engine.Put(3, 2, kTeam); // picture 1
    MakeCounting();
    panel->ShowHex(3, 2);
    EXPECT_EQ(Front(50, 50), CellColour(51, 1, 0));
    // No ShowHex follows: the switch reloads the pictures and redraws the panel itself, in both
    // directions.
    panel->SetAlternateGraphics(true);
    // Same cell, other sheet: the team's picture 1 changes from RGB(51, 0, 24) to RGB(60, 0, 24).
    EXPECT_EQ(Front(50, 50), CellColour(60, 1, 0));
    EXPECT_EQ(Front(5, 124), RGB(7, 7, 7));
    panel->SetAlternateGraphics(false);
    EXPECT_EQ(Front(50, 50), CellColour(51, 1, 0));
    panel.reset();
    std::filesystem::remove_all(art);
}

} // namespace
