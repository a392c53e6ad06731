// Column movement with the movement rules: the leading unit of a hex, road
// hexes before the others, the ambiguous junction, the formation's own units
// before those of its sub-units, no turning back, the end of the column.

#include "MoveTestEngine.h"

#include "Column.h"
#include "CompoundItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using movetest::MapFile;
using movetest::ScriptedDraws;
using movetest::Sel;
using movetest::TestEngine;

namespace
{

// Five columns, seven rows of Clear; a road down column 2 from row 0 to
// row 6, and a side road leaving (2, 4) to the lower right.
std::string RoadMap(bool sideRoad)
{
    std::vector<std::string> road(7, std::string(5, ' '));
    for (int y = 0; y < 7; ++y)
    {
        int mask = Direction::Up | Direction::Dn;
        if (y == 0)
            mask = Direction::Dn;
        if (y == 6)
            mask = Direction::Up;
        if (sideRoad && y == 4)
            mask |= Direction::DnR;
        road[static_cast<std::size_t>(y)][2] = movetest::Side(mask);
    }
    if (sideRoad)
        road[5][3] = movetest::Side(Direction::UpL);  // (3, 5) is DnR of (2, 4)
    return MapFile(std::vector<std::string>(7, "     "), {}, {{'b', road}});
}

struct Road
{
    explicit Road(bool sideRoad = false) { EXPECT_TRUE(e.Build(RoadMap(sideRoad))); }

    // One step of the march: the text, the next hex.
    std::string Step(HexPos& next)
    {
        HexPos from;
        Selection moved;
        const std::string text = march.Next(e, next, from, moved).c_str();
        EXPECT_EQ(from, lastCurrent);
        lastCurrent = march.Current();
        return text;
    }

    std::string Start(HexPos from, HexPos to, Selection selected)
    {
        const std::string text = march.Start(e, from, to, selected).c_str();
        lastCurrent = march.Current();
        moved = selected;
        return text;
    }

    TestEngine e;
    ColumnMarch march;
    HexPos lastCurrent;
    Selection moved;
};

}  // namespace

TEST(ColumnMarch, LeadingUnitIsTheStackUpToItsFirstVehicleOrTeam)
{
    Road c;
    c.e.Put(1, 1, "captain mg rifles crew");
    EXPECT_EQ(ColumnMarch::LeadingUnit(c.e, HexPos(1, 1)).Positions(), (std::vector<int>{1, 2, 3}));
    c.e.Put(1, 1, "captain mg");
    EXPECT_EQ(ColumnMarch::LeadingUnit(c.e, HexPos(1, 1)).Positions(), (std::vector<int>{1, 2}));
    c.e.Put(1, 1, "truck rifles");
    EXPECT_EQ(ColumnMarch::LeadingUnit(c.e, HexPos(1, 1)).Positions(), (std::vector<int>{1}));
}

TEST(ColumnMarch, UnitsFollowAlongTheRoadUntilTheLineEnds)
{
    Road c;
    c.e.Put(2, 4, "rifles");
    c.e.Put(2, 5, "pair");
    c.e.Put(2, 6, "five");
    EXPECT_EQ(c.Start(HexPos(2, 4), HexPos(2, 3), Selection(HexPos(2, 4))), "");
    EXPECT_EQ(c.e.Names(2, 3), "rifles");
    EXPECT_EQ(c.march.Formation(), nullptr);

    HexPos next;
    EXPECT_EQ(c.Step(next), "");
    EXPECT_EQ(next, HexPos(2, 5));
    EXPECT_EQ(c.e.Names(2, 4), "pair");
    EXPECT_EQ(c.Step(next), "");
    EXPECT_EQ(next, HexPos(2, 6));
    EXPECT_EQ(c.e.Names(2, 5), "five");
    EXPECT_EQ(c.Step(next), "");
    EXPECT_EQ(next, HexPos());
    EXPECT_EQ(c.e.Names(2, 6), "");
}

TEST(ColumnMarch, TwoRoadHexesBehindAreAmbiguous)
{
    Road c(true);
    c.e.Put(2, 4, "rifles");
    c.e.Put(2, 5, "pair");
    c.e.Put(3, 5, "five");
    EXPECT_EQ(c.Start(HexPos(2, 4), HexPos(2, 3), Selection(HexPos(2, 4))), "");
    HexPos next(0, 0);
    EXPECT_EQ(c.Step(next), "Ambiguous next unit to move by column");
    EXPECT_EQ(next, HexPos());
    EXPECT_EQ(c.e.Names(2, 5), "pair");
    EXPECT_EQ(c.e.Names(3, 5), "five");
}

TEST(ColumnMarch, AHexOffTheRoadIsFollowedOnlyWhenNoRoadHexHoldsUnits)
{
    {
        Road c;
        c.e.Put(2, 4, "rifles");
        c.e.Put(3, 5, "five");  // DnR of (2, 4), off the road, met first
        c.e.Put(2, 5, "pair");  // Dn, on the road
        c.Start(HexPos(2, 4), HexPos(2, 3), Selection(HexPos(2, 4)));
        HexPos next;
        EXPECT_EQ(c.Step(next), "");
        EXPECT_EQ(next, HexPos(2, 5));
    }
    {
        Road c;
        c.e.Put(2, 4, "rifles");
        c.e.Put(3, 5, "five");
        c.e.Put(1, 5, "pair");  // DnL, off the road, met later: it replaces the first
        c.Start(HexPos(2, 4), HexPos(2, 3), Selection(HexPos(2, 4)));
        HexPos next;
        EXPECT_EQ(c.Step(next), "");
        EXPECT_EQ(next, HexPos(1, 5));
    }
}

TEST(ColumnMarch, FormationsOwnUnitsComeBeforeThoseOfItsSubUnits)
{
    const UnitItem* rifles = nullptr;
    {
        // The selection names the formation; its own team off the road is
        // chosen (one draw) before the sub-unit's team on the road.
        Road c;
        c.e.Put(2, 4, "rifles");
        c.e.Put(2, 5, "other");
        c.e.Put(1, 5, "pair");
        rifles = c.e.Unit("rifles");
        EXPECT_EQ(c.Start(HexPos(2, 4), HexPos(2, 3), Sel(2, 4, {1})), "");
        EXPECT_EQ(c.march.Formation(), rifles->Parent());
        ScriptedDraws draws({0.7});
        HexPos next;
        EXPECT_EQ(c.Step(next), "");
        EXPECT_EQ(next, HexPos(1, 5));
    }
    {
        // Only the sub-unit's team: taken by the road rules, no draw.
        Road c;
        c.e.Put(2, 4, "rifles");
        c.e.Put(2, 5, "other");
        c.Start(HexPos(2, 4), HexPos(2, 3), Sel(2, 4, {1}));
        ScriptedDraws draws;
        HexPos next;
        EXPECT_EQ(c.Step(next), "");
        EXPECT_EQ(next, HexPos(2, 5));
    }
    {
        // Two of its own: each offered once, the second taken on a draw
        // below 1/2.
        Road c;
        c.e.Put(2, 4, "rifles");
        c.e.Put(2, 5, "pair");
        c.e.Put(1, 5, "five");
        c.Start(HexPos(2, 4), HexPos(2, 3), Sel(2, 4, {1}));
        ScriptedDraws draws({0.9, 0.3});
        HexPos next;
        EXPECT_EQ(c.Step(next), "");
        EXPECT_EQ(next, HexPos(1, 5));
    }
    {
        // Units of another formation beside the column are not picked up.
        Road c;
        c.e.Put(2, 4, "rifles");
        c.e.Put(2, 5, "eteam");
        c.Start(HexPos(2, 4), HexPos(2, 3), Sel(2, 4, {1}));
        HexPos next(0, 0);
        EXPECT_EQ(c.Step(next), "");
        EXPECT_EQ(next, HexPos());
        EXPECT_EQ(c.e.Names(2, 5), "eteam");
    }
}

TEST(ColumnMarch, SelectionIsCutAfterItsFirstVehicleOrTeam)
{
    Road c;
    c.e.Put(2, 4, "captain rifles pair");
    EXPECT_EQ(c.Start(HexPos(2, 4), HexPos(2, 3), Sel(2, 4, {1, 2, 3})), "");
    EXPECT_EQ(c.e.Names(2, 3), "captain rifles");
    EXPECT_EQ(c.e.Names(2, 4), "pair");
    // Units left behind in the hex stop the column.
    HexPos next(0, 0);
    EXPECT_EQ(c.Step(next), "");
    EXPECT_EQ(next, HexPos());
}

TEST(ColumnMarch, NeverTurnsBackIntoAHexItHasPassed)
{
    // (2, 2), (2, 3) and (3, 3) touch each other. The head goes from (2, 3)
    // to (2, 2); the team in (3, 3) follows into (2, 3); from (3, 3) the only
    // occupied neighbour is (2, 2), which the column has passed.
    Road c;
    c.e.Put(2, 3, "rifles");
    c.e.Put(3, 3, "pair");
    EXPECT_EQ(c.Start(HexPos(2, 3), HexPos(2, 2), Selection(HexPos(2, 3))), "");
    HexPos next;
    EXPECT_EQ(c.Step(next), "");
    EXPECT_EQ(next, HexPos(3, 3));
    EXPECT_EQ(c.Step(next), "");
    EXPECT_EQ(next, HexPos());
    EXPECT_EQ(c.e.Names(2, 2), "rifles");
}

TEST(ColumnMarch, AUnitThatCannotLeaveEndsTheColumnAtTheNextCall)
{
    Road c;
    c.e.Put(2, 4, "rifles");
    c.e.Put(2, 5, "pair$99");
    c.e.Put(2, 6, "five");
    c.Start(HexPos(2, 4), HexPos(2, 3), Selection(HexPos(2, 4)));
    HexPos next;
    EXPECT_EQ(c.Step(next), "Movement allowance exceeded");
    EXPECT_EQ(next, HexPos(2, 5));
    EXPECT_EQ(c.Step(next), "");
    EXPECT_EQ(next, HexPos());
    EXPECT_EQ(c.e.Names(2, 6), "five");
}
