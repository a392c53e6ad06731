// The 3D unit layer: the picture lists and the sheet of each weapon and
// team, the slots of a hex by facing, figures and bases at pixel probes in
// both 3D modes with their draw order and front clip, nationalities, vehicles,
// fog, the 3D markers, the view-mode change, and missing or spoilt art.

#include "TopLayersFixture.h"

#include "Direction.h"
#include "WeaponType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

using namespace top_test;

namespace
{

// An inner hex of the 8 by 6 map, so the neighbours (X + 1, Y) and (X, Y + 1) that some tests fill
// or raise are on the map too.
constexpr int X = 2, Y = 2;

// The six rows matter: the tests that put one stack in each row count y up from 0 and must stay
// below 6.
FixtureMap Clear()
{
    return FixtureMap(8, 6);
}

// Turns a slot number into a facing by rotating from Up: 0 Up, 1 UpR, 2 DnR, 3 Dn, 4 DnL, 5 UpL.
// The same number indexes Slots, SlotPoints and the figure columns.
Direction FacingOf(int index)
{
    return Direction(Direction::Up).Rotate(index);
}

// Renders the view and keeps the back buffer.
Bitmap Picture(TestDraw& view)
{
    // The redraw must come first, or the buffer would still show the state before the last change.
    // The clone has pixels of its own, so a picture kept in a test stays as it was when a later
    // call draws into the same buffer.
    view.RedrawAll();
    return view.BackBitmap().clone();
}

} // namespace

TEST(ZoomDrawLists, ReadIntegersUntilTheStreamFailsAndEntriesOutsideTheSheetsCountAsMissing)
{
    // The newline is plain white space between numbers. The x makes the extraction fail, and since
    // reading ends there the 3 behind it is lost.
    std::istringstream text("1 2\n 12 x 3");
    EXPECT_EQ(ZoomDraw::ReadPictureList(text), (std::vector<int>{1, 2, 12}));
    std::istringstream empty("");
    EXPECT_TRUE(ZoomDraw::ReadPictureList(empty).empty());

    const std::vector<int> guns{13, -1, 6};
    struct Row
    {
        int picture, sheet;
    };
    // Two things can go wrong and both give sheet 1. The entry may name no sheet: entry 0 is 13
    // and entry 1 is -1. Or the picture may lie outside the list, as 3, -1 and 1000000 do, so it
    // has to be checked before it is used as an index. Only entry 2, a 6, is taken as it stands.
    for (const Row& row : {Row{0, 1}, Row{1, 1}, Row{2, 6}, Row{3, 1}, Row{-1, 1}, Row{1000000, 1}})
        EXPECT_EQ(ZoomDraw::ListEntry(guns, row.picture), row.sheet) << "picture " << row.picture;
}

TEST_F(TopLayersTest, WeaponsAndTeamsTakeTheSheetTheirListsName)
{
    Make(Clear(), 2);
    EXPECT_EQ(view->MiscList(), (std::vector<int>{0, 0, 4}));
    EXPECT_EQ(view->GunsList(), (std::vector<int>{13, -1, 6}));
    struct WeaponRow
    {
        const char* name;
        int sheet;
    };
    // Sheets are numbered from the letter a, so 1 is b and 6 is g. The 0 of "how" is a real sheet
    // and must not be confused with a missing entry, which gives 1.
    const std::vector<WeaponRow> weapons = {
        {"rifle", 1},    // crew 0: the default
        {"mg", 4},       // crew-served: HvyWeapons entry 1
        {"gun", 1},      // towed: Guns entry 1 names no sheet
        {"mortar", 4},   // H: Misc entry 2
        {"how", 0},      // H and towed: Misc entry 0
        {"radio", 6},    // radios always g
        {"nameless", 1}, // picture -1
        {"lost", 1},     // picture 10^6
    };
    for (const WeaponRow& row : weapons)
    {
        const UnitItem* item = engine->Unit(row.name);
        EXPECT_EQ(view->WeaponSheet(item->GetWeaponType(), item->Picture()), row.sheet) << row.name;
    }
    // No weapon type at all is accepted and gives the default sheet as well.
    EXPECT_EQ(view->WeaponSheet(nullptr, 0), 1);

    struct TeamRow
    {
        const char* name;
        std::vector<std::string> stack; // the team first
        int sheet;
    };
    // TeamSheet walks down the stack from the team and takes the sheet of the first weapon that is
    // not a rifle. The walk ends at the next unit, so in the last row the radio belongs to the
    // leader and the team keeps sheet 1.
    const std::vector<TeamRow> teams = {
        {"alone", {"team"}, 1},
        {"a rifle is passed over for the radio", {"team", "rifle", "radio"}, 6},
        {"a crew-served weapon", {"team", "mg"}, 4},
        {"only a rifle", {"team", "rifle"}, 1},
        {"the weapons end at the next unit", {"team", "leader", "radio"}, 1},
    };
    int y = 0;
    for (const TeamRow& row : teams)
    {
        SCOPED_TRACE(row.name);
        // Add appends, so the order of the names is the order of the stack and First() is the
        // team. Each case has a hex of its own in column 0.
        for (const std::string& name : row.stack)
            engine->Add(0, y, name);
        EXPECT_EQ(view->TeamSheet(engine->StackAt(0, y).First()), row.sheet);
        ++y;
    }
}

TEST_F(TopLayersTest, FiguresShowStrengthAndWhatALeaderHolds)
{
    Make(Clear(), 2);
    struct Row
    {
        std::vector<std::string> stack;
        int strength; // of the first, 0 to keep
        int row;
    };
    // A leader's row depends on what follows it in the stack: 0 for nothing held, 1 for a rifle, 2
    // for a radio. A team behind it is a unit of its own and leaves row 0. A team's row is its
    // strength, capped at 3, so strength 2 gives row 2 and 7 gives row 3.
    const std::vector<Row> rows = {
        {{"leader"}, 0, 0},
        {{"leader", "rifle"}, 0, 1},
        {{"leader", "radio"}, 0, 2},
        {{"leader", "team"}, 0, 0},
        {{"team"}, 2, 2},
        {{"team"}, 7, 3},
        {{"rifle"}, 0, 0},
    };
    int y = 0;
    for (const Row& r : rows)
    {
        for (const std::string& name : r.stack)
            engine->Add(1, y, name);
        auto* first = engine->StackAt(1, y).First();
        if (r.strength)
            first->value.SetStrength(r.strength);
        EXPECT_EQ(view->FigureRow(first), r.row) << r.stack.front() << " row " << y;
        if (++y == 6)
            break;
    }
}

TEST_F(TopLayersTest, EachFacingHasOneSlotAndTheLaterCounterWins)
{
    Make(Clear(), 2);
    // Both counters face Up and compete for slot 0. The order of the Add calls decides the result,
    // and the pointer steps below count on it.
    engine->Add(X, Y, "team").SetFacing(Direction::Up);
    engine->Add(X, Y, "leader").SetFacing(Direction::Up);
    engine->Add(X, Y, "rifle").SetFacing(Direction::DnL);  // carried by the leader: no slot
    engine->Add(X, Y, "other").SetFacing(Direction::None); // no direction: no slot
    engine->Add(X, Y, "other", Counter::Hidden).SetFacing(Direction::UpR);
    engine->Add(X, Y, "eteam").SetFacing(Direction::DnL);
    const auto slots = view->Slots(X, Y);
    const auto* stack = engine->StackAt(X, Y).First();
    EXPECT_EQ(slots[0], stack->next) << "the leader, later in the stack";
    EXPECT_EQ(slots[4], engine->StackAt(X, Y).Last());
    // Four links on from the team: leader, rifle, the "other" without a direction, then the hidden
    // "other". Its Hidden flag alone does not cost it the slot.
    EXPECT_EQ(slots[1], stack->next->next->next->next) << "hidden only from an enemy under fog";
    EXPECT_EQ(slots[2], nullptr);
    EXPECT_EQ(slots[3], nullptr);
    EXPECT_EQ(slots[5], nullptr);
    // Fog is set per side. Slots works from the present state, so the changed flag shows at once
    // without a redraw.
    engine->fog[0] = true;
    EXPECT_EQ(view->Slots(X, Y)[1], nullptr) << "a hidden counter under fog has no slot";
}

TEST_F(TopLayersTest, SixTeamsStandOnTheirBasesInEverySlotInBoth3DModes)
{
    for (int mode : {2, 3})
    {
        SCOPED_TRACE(mode);
        Make(Clear(), mode);
        for (int d = 0; d < 6; ++d)
        {
            // The counter on the ground at d = 3 takes its figure from a second block of six
            // columns, here column 3 + 6 = 9.
            Counter& c = engine->Add(X, Y, "team", d == 3 ? std::uint32_t{Counter::OnGround} : 0u);
            c.SetFacing(FacingOf(d));
            // Strengths run 1, 2, 3, 1, 2, 3 over the slots, so a figure taken from the wrong row
            // is noticed as well as one from the wrong column.
            c.SetStrength(1 + d % 3);
        }
        view->RedrawAll();
        const auto points = view->SlotPoints(X, Y);
        const int s = mode == 2 ? 1 : 2; // the zoom-out art is halved
        for (int d = 0; d < 6; ++d)
        {
            SCOPED_TRACE(d);
            const Point p = points[static_cast<std::size_t>(d)];
            const int column = d + (d == 3 ? 6 : 0);
            // The figure is probed above the slot point and the base below and to the right of it,
            // where the figure does not cover it. Sheet 1 is the default of a team without
            // weapons.
            EXPECT_EQ(At(p.x, p.y - 16 / s), Figure3D(kRepublican, 1, column, 1 + d % 3));
            EXPECT_EQ(At(p.x + 15 / s, p.y + 15 / s), Base3D(kRepublican, 0));
        }
        // Slots are 16 (8) px from the hex's centre vertically, 48 (24)
        // horizontally, as the base outline has them.
        EXPECT_EQ(points[0], (Point{Cx(X, Y), Cy(X, Y) - 32 / s}));
        EXPECT_EQ(points[2], (Point{Cx(X, Y) + 48 / s, Cy(X, Y) + 12 / s}));
    }
}

TEST_F(TopLayersTest, BasesAreDrawnFirstThenFiguresNearerSlotsOverFartherOnes)
{
    for (int mode : {2, 3})
    {
        SCOPED_TRACE(mode);
        Make(Clear(), mode);
        // UpR and DnR share a strip of base; the highlighted DnR base is
        // told apart by its column.
        engine->Add(X, Y, "team").SetFacing(Direction::UpR);
        // The leader is followed by a team, so it holds nothing and its figure comes from row 0 of
        // sheet 0.
        engine->Add(X, Y, "leader").SetFacing(Direction::DnR);
        engine->Add(X, Y, "team").SetFacing(Direction::UpL);
        engine->Add(X, Y, "other").SetFacing(Direction::DnL);
        engine->StackAt(X, Y).First()->value.SetStrength(3);
        // With this mode a counter that has spent something gets base column 1 instead of 0. Only
        // the leader in DnR and the last counter in DnL are marked as spent, which tells their
        // bases from those of the two teams.
        view->SetHighlightMode(ForcesDraw::HighlightMoved);
        engine->StackAt(X, Y).First()->next->value.SetSpent(1);
        engine->StackAt(X, Y).Last()->value.SetSpent(1);
        view->RedrawAll();
        const int s = mode == 2 ? 1 : 2;
        const int cx = Cx(X, Y), cy = Cy(X, Y);
        // This pixel is 6 above DnR's slot point at cy + 12 and also lies on UpR's base. The
        // nearer base has to win, although nothing but its column tells the two apart.
        EXPECT_EQ(At(cx + 48 / s, cy + 6 / s), Base3D(kRepublican, 1)) << "DnR's base over UpR's";
        EXPECT_EQ(At(cx - 48 / s, cy + 6 / s), Base3D(kRepublican, 1)) << "DnL's base over UpL's";
        // The figure of DnR reaches up over the base of the slot behind it. If each counter were
        // drawn whole, base and figure together, the result would depend on the order of the
        // counters.
        EXPECT_EQ(At(cx + 48 / s, cy - 10 / s), Figure3D(kRepublican, 0, 2, 0))
            << "DnR's figure over UpR's base";
        EXPECT_EQ(At(cx + 48 / s, cy - 28 / s), Figure3D(kRepublican, 1, 1, 3)) << "UpR's figure";
    }
}

TEST_F(TopLayersTest, AHigherHexInFrontHidesTheFiguresBehindItsEdge)
{
    // The flat round proves that the probe does hit the base when nothing is in front. Without it,
    // the inequality of the raised round could pass for a wrong reason.
    for (bool raised : {false, true})
    {
        SCOPED_TRACE(raised);
        FixtureMap map = Clear();
        if (raised)
            map.Level(X, Y + 1, 4);
        Make(map, 2);
        engine->Add(X, Y, "team").SetFacing(Direction::Dn);
        engine->Add(X, Y, "leader").SetFacing(Direction::Up);
        view->RedrawAll();
        const int cx = Cx(X, Y), cy = Cy(X, Y);
        // The Dn base spans cy + 12 .. cy + 51; the raised hex's top edge
        // lies at cy + 86 - 48 - 43 = cy - 5.
        if (raised)
            EXPECT_NE(At(cx, cy + 45), Base3D(kRepublican, 0));
        else
            EXPECT_EQ(At(cx, cy + 45), Base3D(kRepublican, 0));
        // The Up slot point is at cy - 32 and the figure probe 16 above it, at cy - 48. That is
        // above the raised edge at cy - 5, so the clip must leave it alone.
        EXPECT_EQ(At(cx, cy - 32 - 16), Figure3D(kRepublican, 0, 0, 0)) << "the Up slot is not clipped";
    }
}

TEST_F(TopLayersTest, BasesShowTheOwnNationalityAndFiguresTheArtNationality)
{
    Make(Clear(), 2);
    // The nationality belongs to the unit item, not to the counter. The later change to -1
    // therefore also reaches the counter already on the map.
    engine->Unit("team")->SetNationality(kGermanSS);
    engine->Add(X, Y, "team").SetFacing(Direction::Up);
    view->RedrawAll();
    const Point p = view->SlotPoints(X, Y)[0];
    EXPECT_EQ(At(p.x + 15, p.y + 15), Base3D(kGermanSS, 0));
    EXPECT_EQ(At(p.x, p.y - 16),
              Figure3D(kGerman, 1, 0, std::min(engine->StackAt(X, Y).First()->value.Strength(), 3)));

    // A nationality that is none (an objective's "X") draws nothing.
    engine->Unit("team")->SetNationality(-1);
    // The picture with the counter of no nationality must match that of the emptied hex in every
    // pixel, so base and figure are both covered.
    const Bitmap none = Picture(*view);
    engine->StackAt(X, Y).Clear();
    EXPECT_TRUE(SamePixels(none, Picture(*view)));
}

TEST_F(TopLayersTest, VehiclesStandOnTheSlotPointAndTheirWreckSymbolBesideIt)
{
    for (bool withArt : {true, false})
    {
        SCOPED_TRACE(withArt);
        ArtFaults faults;
        faults.noVehicles = !withArt;
        // The size is spelt out only to reach the parameter for the art faults.
        Make(Clear(), 2, 600, 450, faults);
        engine->Add(X, Y, "truck", Counter::Destroyed).SetFacing(Direction::DnR);
        view->RedrawAll();
        const Point p = view->SlotPoints(X, Y)[2];
        if (withArt)
            EXPECT_EQ(At(p.x, p.y), Vehicle3D(2, 3));
        else
            EXPECT_NE(At(p.x, p.y), Vehicle3D(2, 3));
        // The symbol has its own sheet and is placed from the slot point, 32 to the right and 16
        // up. It must not depend on the vehicle art having loaded.
        EXPECT_EQ(At(p.x + 32, p.y - 16), Sym3D(5)) << "the destroyed symbol shows either way";
        EXPECT_EQ(!view->Vehicles3D().IsEmpty(), withArt);
    }
}

TEST_F(TopLayersTest, AHostilePictureNumberDrawsNothing)
{
    Make(Clear(), 2);
    const Bitmap empty = Picture(*view);
    engine->Add(X, Y, "phantom").SetFacing(Direction::Up);
    engine->Add(X, Y, "ghost").SetFacing(Direction::Dn);
    // Whole pictures are compared, since a bad picture number could otherwise leave stray pixels
    // away from the slots.
    EXPECT_TRUE(SamePixels(empty, Picture(*view)));
    // The zoomed-out mode goes through the same counters with its halved art. Here the test only
    // requires that the drawing gets through.
    view->SetViewMode(3, false);
    view->RedrawAll();
}

TEST_F(TopLayersTest, AHiddenEnemyIsNotDrawnInAnyMode)
{
    for (int mode = 0; mode < 4; ++mode)
    {
        SCOPED_TRACE(mode);
        Make(Clear(), mode);
        engine->fog[1] = true;
        // A counter that is seen in the neighbouring hex is part of both pictures, so the
        // comparison does not rest on an empty map.
        engine->Add(X + 1, Y, "team").SetFacing(Direction::Up);
        const Bitmap without = Picture(*view);
        engine->Add(X, Y, "eteam", Counter::Hidden).SetFacing(Direction::Up);
        EXPECT_TRUE(SamePixels(without, Picture(*view)));
        engine->fog[1] = false;
        // The counter is unchanged and still flagged Hidden. That the picture now differs shows
        // that it takes flag and fog together to suppress it.
        EXPECT_FALSE(SamePixels(without, Picture(*view))) << "seen without fog";
    }
}

TEST_F(TopLayersTest, MarkersFollowWhatTheViewerMaySee)
{
    struct Row
    {
        const char* name;
        std::uint32_t flags;
        int owner;
        bool fog;
        int symbol; // -1: the ground cell below
        bool shown;
    };
    // The second and third rows differ only in the owner: with -1 no side's fog applies and the
    // marker stays. Gas picks one of six symbols by the hex, here 24 + (2 + 2) % 6 = 28.
    const std::vector<Row> rows = {
        {"obstacles", 0x2, 0, false, 4, true},
        {"obstacles under fog", 0x2, 1, true, 4, false},
        {"obstacles of no side are never under fog", 0x2, -1, true, 4, true},
        {"AP mines", 0x8, 0, false, 2, true},
        {"grappling", 0x2000, 0, false, 19, true},
        {"gas", 0x80000, 0, false, 24 + (X + Y) % 6, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Make(Clear(), 2);
        engine->SetHexFlags(X, Y, row.flags);
        engine->SetFortificationOwner(X, Y, row.owner);
        // Fog is set alike for both sides, so the owner alone decides whether it applies to the
        // hex.
        engine->fog = {row.fog, row.fog};
        view->RedrawAll();
        EXPECT_EQ(At(Cx(X, Y), Cy(X, Y)) == Sym3D(row.symbol), row.shown);
    }
    // Impassable: the base sheet's darkening piece in each 3D mode.
    for (int mode : {2, 3})
    {
        Make(Clear(), mode);
        engine->SetHexFlags(X, Y, 0x1);
        view->RedrawAll();
        const int cy = Cy(X, Y);
        EXPECT_EQ(At(Cx(X, Y), cy + view->PieceLift() - cy % 2), Ground3D(mode == 2 ? 1 : 2, 17)) << mode;
    }
}

TEST_F(TopLayersTest, TheViewModeChangeLoadsThe3DArtAndKeepsTheCentreOfTheOldMode)
{
    // The map is larger than the window shows, so that there is room to scroll and the centre can
    // be kept.
    Make(FixtureMap(40, 30), 0);
    EXPECT_FALSE(view->Is3DUnitArtLoaded());
    view->ScrollTo(10, 10);
    // The count must be taken before the mode changes, because the two modes show different
    // numbers of hexes. If 12 columns are visible from position 10, the centre is 16; with 8
    // visible afterwards the position becomes 16 - 4 = 12, held within 0 and the maximum.
    const HexCount old = view->VisibleHexCount();
    const int cx = view->HorizontalPosition() + old.columns / 2, cy = view->VerticalPosition() + old.rows / 2;
    view->SetViewMode(2, true);
    EXPECT_TRUE(view->Is3DUnitArtLoaded());
    EXPECT_FALSE(view->Symbols3D().IsEmpty());
    EXPECT_FALSE(view->BaseSheet(kRepublican).IsEmpty());
    EXPECT_FALSE(view->InfantrySheet(kGerman, 0).IsEmpty());
    EXPECT_TRUE(view->InfantrySheet(kGermanSS, 0).IsEmpty()) << "a borrower loads no figures";
    EXPECT_TRUE(view->InfantrySheet(kRepublican, 2).IsEmpty()) << "a missing sheet stays empty";
    const HexCount now = view->VisibleHexCount();
    EXPECT_EQ(view->HorizontalPosition(), std::clamp(cx - now.columns / 2, 0, view->HorizontalMaximum()));
    EXPECT_EQ(view->VerticalPosition(), std::clamp(cy - now.rows / 2, 0, view->VerticalMaximum()));

    // With false as the second argument the view centres on the hot spot, not on the old centre.
    view->SetHotSpot(5, 6);
    view->SetViewMode(0, false);
    const HexCount flat = view->VisibleHexCount();
    EXPECT_EQ(view->HorizontalPosition(), std::clamp(5 - flat.columns / 2, 0, view->HorizontalMaximum()));
    view->SetViewMode(7, false);
    EXPECT_EQ(view->ViewMode(), 0) << "a mode outside 0..3 is refused";
}

TEST_F(TopLayersTest, SpoiltOrMissingArtDrawsNothingOfWhatItLacks)
{
    // Three faults at once, each checked by its own probe. A sheet that cannot be used must not
    // take the whole ones with it.
    ArtFaults faults;
    faults.truncatedFigures = true;
    faults.smallBases = true;
    faults.noLists = true;
    Make(Clear(), 2, 600, 450, faults);
    EXPECT_TRUE(view->InfantrySheet(kRepublican, 1).IsEmpty()) << "a cut-short sheet is refused";
    EXPECT_TRUE(view->MiscList().empty());
    engine->Add(X, Y, "team").SetFacing(Direction::Up);
    engine->Add(X, Y, "leader").SetFacing(Direction::Dn);
    // The weapon comes after the leader, who therefore holds it and is drawn from row 1 below.
    engine->Add(X, Y, "mg").SetFacing(Direction::UpR);
    view->RedrawAll();
    const auto points = view->SlotPoints(X, Y);
    EXPECT_NE(At(points[0].x, points[0].y - 16), Figure3D(kRepublican, 1, 0, 3)) << "team: sheet b is gone";
    EXPECT_EQ(At(points[3].x, points[3].y - 16), Figure3D(kRepublican, 0, 3, 1))
        << "leader: sheet a is whole";
    EXPECT_NE(At(points[3].x + 15, points[3].y + 15), Base3D(kRepublican, 0)) << "bases too small for a cell";
    // With the lists present the same weapon takes sheet 4.
    EXPECT_EQ(view->WeaponSheet(engine->Unit("mg")->GetWeaponType(), 1), 1) << "no lists: the default sheet";
}
