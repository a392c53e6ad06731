/*
 * Exercises the stacks on the map: moving, placing, merging, turning, finding and removing
 * counters, and the text forms in which a hex and the allowances are stored. Positions in a stack
 * count from 1 at the top, and a move rewrites the list it is given, so the caller can go on with
 * the same counters in the new hex. The cases compare item ids, top first, or the complete text of
 * a hex. Reading a hex or the state values either succeeds as a whole or leaves the target as it
 * was, and several cases rest on that rule.
 */
#include "Units.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "UnitsFixture.h"
#include "HexGeometry.h"
#include "Item.h"
#include "UnitItem.h"

using battle_fixtures::BasicScenario;
using battle_fixtures::Replaced;
using battle_fixtures::SetNextDraw;

namespace
{

// Adds helpers that build counters and describe a hex, either by its item ids or by its full
// stored text, so a case can compare a whole stack at once.
class UnitsStacksTest : public battle_fixtures::UnitsFixture
{
protected:
    UnitsStacksTest() : UnitsFixture("stacks") {}

    Counter Make(int id, int facing = Direction::Up)
    {
        Counter counter(Unit(id));
        counter.SetFacing(facing);
        return counter;
    }
    std::vector<int> Ids(int x, int y)
    {
        std::vector<int> ids;
        for (const Units::StackNode* node = units->StackAt(x, y).First(); node; node = node->next)
            ids.push_back(node->value.GetItem()->Id());
        return ids;
    }
    // Uses the stored form itself, which covers counters, spotting, objective, flags and smoke, so
    // one string comparison shows whether something in the hex has changed.
    std::string Contents(int x, int y)
    {
        std::ostringstream out;
        units->WriteHexContents(out, x, y);
        return out.str();
    }
};

TEST_F(UnitsStacksTest, TeamAndWeaponsGoAboveATruck)
{
    units->StackAt(2, 1).Append(Make(17));
    std::vector<int> positions{1, 2};  // squad 13 and its rifle 15
    // The two counters go in above the truck that is already there and keep their order. The
    // positions are rewritten for the destination, where they happen to be 1 and 2 again.
    units->MoveCounters(HexPos(1, 1), HexPos(2, 1), positions, true);
    EXPECT_EQ(Ids(2, 1), (std::vector<int>{13, 15, 17}));
    EXPECT_EQ(positions, (std::vector<int>{1, 2}));
    EXPECT_EQ(Ids(1, 1), (std::vector<int>{12}));
    // Stepping down-right (odd column): everything faces the move.
    EXPECT_EQ(units->StackAt(2, 1).First()->value.Facing(), Direction(Direction::DnR));
}

TEST_F(UnitsStacksTest, LeadersOnTopDecidesWhereALeaderGoes)
{
    for (bool onTop : {true, false})
    {
        SCOPED_TRACE(onTop);
        // Both rounds share the same units, so the two hexes are emptied and filled anew.
        units->StackAt(3, 3).Clear();
        units->StackAt(3, 3).Append(Make(13));
        units->StackAt(3, 3).Append(Make(14));
        units->StackAt(2, 2).Clear();
        units->StackAt(2, 2).Append(Make(12));
        units->SetLeadersOnTop(onTop);
        std::vector<int> positions{1};
        units->MoveCounters(HexPos(2, 2), HexPos(3, 3), positions, false);
        EXPECT_EQ(Ids(3, 3), onTop ? (std::vector<int>{12, 13, 14}) : (std::vector<int>{13, 14, 12}));
        // The moved leader ends up first or third, and the caller's list must follow it: 1 turns
        // into 3 when leaders do not go on top.
        EXPECT_EQ(positions, (std::vector<int>{onTop ? 1 : 3}));
    }
}

TEST_F(UnitsStacksTest, MovingTurnsCountersByKind)
{
    struct Row
    {
        const char* name;
        int id;
        int facing;
        bool airborne;
        int moveTo;  // direction of the step from (2, 2)
        int facingAfter;
        bool hovering;
    };
    // A team turns to face the step. A vehicle turns only for a step ahead of it and backs up
    // without turning for one behind. A helicopter turns in both rows, but the half turn sets
    // Hovering and the turn by one side does not.
    const Row rows[] = {
        {"team faces the move", 13, Direction::Up, false, Direction::Dn, Direction::Dn, false},
        {"vehicle forward", 17, Direction::Up, false, Direction::UpR, Direction::UpR, false},
        {"vehicle backs up", 17, Direction::Up, false, Direction::Dn, Direction::Up, false},
        {"helicopter turns around", 28, Direction::Up, true, Direction::Dn, Direction::Dn, true},
        {"helicopter one side off", 28, Direction::Up, true, Direction::UpL, Direction::UpL, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        units->StackAt(2, 2).Clear();
        // With the map cleared, the first counter in the destination must be the one that moved.
        // None of the steps from (2, 2) leads to one of the two hexes that are spared.
        for (int x = 0; x < units->Width(); ++x)
            for (int y = 0; y < units->Height(); ++y)
                if (!(x == 1 && y == 1) && !(x == 4 && y == 3))
                    units->StackAt(x, y).Clear();
        Counter counter = Make(row.id, row.facing);
        units->StackAt(2, 2).Append(counter);
        int nx = 0;
        int ny = 0;
        ASSERT_TRUE(units->Neighbour(row.moveTo, 2, 2, nx, ny));
        std::vector<int> positions{1};
        units->MoveCounters(HexPos(2, 2), HexPos(nx, ny), positions, true);
        const Counter& moved = units->StackAt(nx, ny).First()->value;
        EXPECT_EQ(moved.Facing().Value(), row.facingAfter);
        EXPECT_EQ(moved.HasStatus(Counter::Hovering), row.hovering);
    }
}

TEST_F(UnitsStacksTest, SmokeIsLaidFromTheAllowance)
{
    units->StackAt(1, 1).First()->value.SetStatus(Counter::MakingSmoke | Counter::HullDown);
    // An allowance of one pays for one hex. Smoke is laid in the hex that is left, so the first
    // step puts it in (1, 1) and brings the allowance to 0.
    units->SetSmokeAllowance(0, 1);
    std::vector<int> positions{1};
    units->MoveCounters(HexPos(1, 1), HexPos(1, 2), positions, true);
    EXPECT_EQ(units->Smoke(1, 1), 0);
    EXPECT_EQ(units->SmokeAllowance(0), 0);
    const Counter& squad = units->StackAt(1, 2).First()->value;
    // The order to make smoke outlasts the step that used up the allowance. Being hull down does
    // not outlast a move.
    EXPECT_TRUE(squad.HasStatus(Counter::MakingSmoke));
    EXPECT_FALSE(squad.HasStatus(Counter::HullDown));
    // The list was rewritten by the first move, so it is set again before the second.
    positions = {1};
    units->MoveCounters(HexPos(1, 2), HexPos(1, 3), positions, true);
    // Nothing is left to pay with: the hex stays at -1, which stands for no smoke, and the
    // counter's smoke status is taken away.
    EXPECT_EQ(units->Smoke(1, 2), -1);
    EXPECT_FALSE(units->StackAt(1, 3).First()->value.HasStatus(Counter::MakingSmoke));
}

TEST_F(UnitsStacksTest, PlaceMergeAndSlots)
{
    units->StackAt(0, 0).Clear();
    units->PlaceCounter(Make(13, Direction::Dn), 0, 0);
    // This counter faces the same way as the first, whose slot is taken, so it gets the
    // neighbouring slot DnR. The mask combines the slots in use.
    units->PlaceCounter(Make(14, Direction::Dn), 0, 0);
    EXPECT_EQ(units->StackAt(0, 0).First()->value.Slot(), Direction(Direction::Dn));
    EXPECT_EQ(units->StackAt(0, 0).Last()->value.Slot(), Direction(Direction::DnR));
    EXPECT_EQ(units->SlotMask(0, 0), Direction::Dn | Direction::DnR);

    units->StackAt(3, 0).Append(Make(17));
    List<Counter> group;
    group.Append(Make(19));
    group.Append(Make(16));
    std::vector<int> positions;
    // The group goes above the truck in its own order, and the positions returned are those of the
    // group's counters in the merged stack.
    units->MergeStackInto(group, HexPos(3, 0), positions);
    EXPECT_EQ(Ids(3, 0), (std::vector<int>{19, 16, 17}));
    EXPECT_EQ(positions, (std::vector<int>{1, 2}));
}

TEST_F(UnitsStacksTest, ExitPointsByKind)
{
    units->ObjectiveAt(0, 0) = Objective{0, Objective::Exit, false, NationalityFromName("Republican")};
    units->StackAt(0, 0).Clear();
    Counter civilians = Make(14);
    civilians.SetStrength(5);
    civilians.SetStatus(Counter::Civilian);
    units->StackAt(0, 0).Append(Make(17));    // truck: 4 x crew 2
    units->StackAt(0, 0).Append(civilians);   // 5 x capture factor 10
    units->StackAt(0, 0).Append(Make(12));    // leader: 2
    units->StackAt(0, 0).Append(Make(16));    // towed gun 1 x crew 4 x 3
    units->StackAt(0, 0).Append(Make(15));    // rifle: 0
    // The positions are those of the full stack before anything leaves; the exits must not shift
    // them, or some counters would stay behind. The objective belongs to the exiting side and
    // gains 8 + 50 + 2 + 12 = 72 points.
    units->ExitCounters(0, 0, {1, 2, 3, 4, 5});
    EXPECT_EQ(units->ObjectiveAt(0, 0).points, 8 + 50 + 2 + 12);
    EXPECT_EQ(units->Exited().Count(), 5);
    EXPECT_TRUE(units->StackAt(0, 0).IsEmpty());

    // An exit objective of the other side gains nothing.
    units->ObjectiveAt(0, 1) = Objective{0, Objective::Exit, false, NationalityFromName("Nationalist")};
    units->StackAt(0, 1).Append(Make(13));
    // The counter itself may leave here; it is the objective's owner that decides about points.
    units->ExitCounters(0, 1, {1});
    EXPECT_EQ(units->ObjectiveAt(0, 1).points, 0);
}

TEST_F(UnitsStacksTest, FindRotateAndRemove)
{
    int x = 0;
    int y = 0;
    EXPECT_EQ(units->FindCounter(ItemOf(22), x, y), 3);
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 3);
    // A unit that is not on the map gives position 0 and sets the column to -1, so coordinates
    // from an earlier search do not linger.
    EXPECT_EQ(units->FindCounter(ItemOf(19), x, y), 0);
    EXPECT_EQ(x, -1);
    units->StackAt(1, 1).First()->value.SetStatus(Counter::HullDown);
    // Turns the first and third counters by one side, Up to UpR and UpR to DnR, and ends the hull
    // down status of the turned counter.
    units->RotateCountersClockwise(1, 1, {1, 3});
    EXPECT_EQ(units->StackAt(1, 1).First()->value.Facing(), Direction(Direction::UpR));
    EXPECT_FALSE(units->StackAt(1, 1).First()->value.HasStatus(Counter::HullDown));
    EXPECT_EQ(units->StackAt(1, 1).Last()->value.Facing(), Direction(Direction::DnR));
    // 0 and 9 name no counter in this stack of three and are passed over, while position 1 is
    // turned back to Up.
    units->RotateCountersCounterclockwise(1, 1, {1, 0, 9});
    EXPECT_EQ(units->StackAt(1, 1).First()->value.Facing(), Direction(Direction::Up));
    // The squad's rifle goes with it, so the leader is what remains.
    units->RemoveWithCargo(1, 1, units->StackAt(1, 1).First());
    EXPECT_EQ(Ids(1, 1), (std::vector<int>{12}));
    EXPECT_EQ(units->HexNationality(1, 1), NationalityFromName("Republican"));
    // An empty hex and a hex off the map both answer -1, so a caller needs no bounds check first.
    EXPECT_EQ(units->HexNationality(0, 0), -1);
    EXPECT_EQ(units->HexNationality(-1, 0), -1);
}

TEST_F(UnitsStacksTest, DriftStaysOnItsKindOfGround)
{
    // (1, 1) is water in the test map; its neighbours (1, 2) and (0, 2) too.
    ASSERT_EQ(units->Terrain(1, 1), TerrainWater);
    // Many seeds are tried because a single drift might stay on water by luck. The multiplier
    // spreads the seeds apart.
    for (int seed = 1; seed < 40; ++seed)
    {
        SeedRandom(static_cast<std::uint32_t>(seed * 7919));
        int x = 1;
        int y = 1;
        const int distance = units->RandomDrift(x, y, 5);
        ASSERT_TRUE(units->Contains(x, y));
        EXPECT_EQ(units->Terrain(x, y), TerrainWater);
        // The return value is the distance between start and end, not the number of steps, so a
        // drift that doubles back reports less.
        EXPECT_EQ(distance, HexDistance(1, 1, x, y));
    }
    SetNextDraw(0.875);  // floor(0.875 * 7) = 6: stay
    int x = 3;
    int y = 3;
    // The draw picks one of seven outcomes, the six directions or staying put. Here it is the
    // seventh, so the distance is 0 and the coordinates keep their values.
    EXPECT_EQ(units->RandomDrift(x, y, 1), 0);
    EXPECT_EQ(x, 3);
}

TEST_F(UnitsStacksTest, HexContentsRoundTripAndOverwriteRule)
{
    units->SetSpotted(0, 4, 3, 1);
    units->SetSpotted(1, 4, 3, 2);
    units->ObjectiveAt(4, 3) = Objective{7, Objective::Held, false, NationalityFromName("Nationalist")};
    units->SetHexFlags(4, 3, HexTrench);
    units->SetSmoke(4, 3, 1);
    const std::string payload = Contents(4, 3);
    // The text begins with the number of counters, then gives nine numbers for each, item id
    // first. After them come spotting by side 0 and by side 1, the owner, the points, the flags
    // and the smoke.
    EXPECT_EQ(payload, "3 23 16 16 7 100 0 0 0 0 25 16 16 2 100 0 0 0 0 22 16 32 1 100 0 0 0 0 1 2 40 7 64 1");

    // Into another hex: a stored 2 is not lowered to 1 without overwrite.
    units->SetSpotted(1, 0, 0, 2);
    // The received text lowers side 1's spotting from 2 to 1, while the hex already holds a 2.
    // Without overwrite the higher level wins, but the other values are taken over.
    std::istringstream in(Replaced(payload, " 1 2 40 7 64 1", " 1 1 40 7 64 1"));
    ASSERT_TRUE(units->ReadHexContents(in, 0, 0, false));
    EXPECT_EQ(units->StackAt(0, 0).Count(), 3);
    EXPECT_EQ(units->Spotted(0, 0, 0), 1);  // stored 0: taken
    EXPECT_EQ(units->Spotted(1, 0, 0), 2);  // stored 2, received 1: kept
    EXPECT_EQ(units->ObjectiveAt(0, 0).owner, 40);
    EXPECT_EQ(units->ObjectiveAt(0, 0).points, 7);
    EXPECT_EQ(units->HexFlags(0, 0), 64u);
    EXPECT_EQ(units->Smoke(0, 0), 1);
    std::istringstream again(Replaced(payload, " 1 2 40 7 64 1", " 1 1 40 7 64 1"));
    // With overwrite the received level counts even if it is lower, so the 2 becomes 1.
    ASSERT_TRUE(units->ReadHexContents(again, 0, 0, true));
    EXPECT_EQ(units->Spotted(1, 0, 0), 1);
}

// A malformed payload leaves the hex exactly as it was.
TEST_F(UnitsStacksTest, MalformedHexContentsChangeNothing)
{
    // The hex gets values of its own that differ from those in the payload, so a partial read
    // would change its text.
    units->SetSpotted(0, 1, 1, 1);
    units->SetSmoke(1, 1, 0);
    const std::string before = Contents(1, 1);
    const std::string good = "3 23 16 16 7 100 0 0 0 0 25 16 16 2 100 0 0 0 0 22 16 32 1 100 0 0 0 0 1 2 40 7 64 1";
    struct Row
    {
        const char* name;
        std::string text;
    };
    // Each row breaks the good payload in one place. Some values fit an int and are still refused:
    // 2 and -2 for smoke, 3 for spotting, or a negative flag word. 4294967296 is one more than 32
    // bits can hold. Naming a unit twice fails even though each counter reads well by itself.
    const Row rows[] = {
        {"cut after two of three counters", good.substr(0, good.find(" 22 16 32"))},
        {"cut before the smoke", good.substr(0, good.rfind(' '))},
        {"negative count", Replaced(good, "3 23", "-1 23")},
        {"unknown counter", Replaced(good, " 25 16", " 99 16")},
        {"spotted 3", Replaced(good, " 1 2 40", " 3 2 40")},
        {"spotted -1", Replaced(good, " 1 2 40", " 1 -1 40")},
        {"owner 51", Replaced(good, " 1 2 40 7", " 1 2 51 7")},
        {"owner -2", Replaced(good, " 1 2 40 7", " 1 2 -2 7")},
        {"smoke 2", Replaced(good, " 64 1", " 64 2")},
        {"smoke -2", Replaced(good, " 64 1", " 64 -2")},
        {"not a number", Replaced(good, " 7 64", " seven 64")},
        {"the same unit twice", Replaced(good, " 25 16 16 2", " 23 16 16 2")},
        {"the same unit 51 times", [&] {
             std::string text = "51";
             for (int i = 0; i < 51; ++i)
                 text += " 23 16 16 7 100 0 0 0 0";
             return text + " 1 2 40 7 64 1";
         }()},
        {"negative hex flags", Replaced(good, " 7 64 1", " 7 -64 1")},
        {"most negative hex flags", Replaced(good, " 7 64 1", " 7 -2147483648 1")},
        {"hex flags past 32 bits", Replaced(good, " 7 64 1", " 7 4294967296 1")},
        {"negative counter status", Replaced(good, " 2 100 0 0 0 0", " 2 100 0 -16 0 0")},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::istringstream in(row.text);
        // Overwrite is on, so an unchanged hex comes from the refusal and not from the rule that
        // keeps higher spotting levels.
        EXPECT_FALSE(units->ReadHexContents(in, 1, 1, true));
        EXPECT_EQ(Contents(1, 1), before);
    }
    std::istringstream offMap(good);
    // The payload is the good one; the hex alone is wrong, as column 6 lies off the map.
    EXPECT_FALSE(units->ReadHexContents(offMap, 6, 0, true));
}

TEST_F(UnitsStacksTest, StateValuesRoundTripAndChangeNothingWhenCut)
{
    Units other;
    std::istringstream scenario(battle_fixtures::BasicScenario());
    // The second object reads the same scenario first, so the state values come into a set-up that
    // matches the first.
    ASSERT_TRUE(other.ReadScenarioFile(scenario, true));
    Counter squad = Make(23);
    int loss = 3;
    units->ApplyLoss(squad, loss);
    units->SetSmokeAllowance(1, 4);
    units->SetSpecialChargeAllowance(2);
    units->SetIlluminationAllowance(0, 5);
    units->SetMineAllowance(1, 6);
    units->SetChemicalAllowance(0, 7);
    std::ostringstream out;
    ASSERT_TRUE(units->WriteStateValues(out));
    // The loss of 3 stands in the second column of lines four to six, the column of side 1. The
    // last line has the special charges, 2, then a pair for sides 0 and 1 each: smoke 0 4,
    // illumination 5 0, mines 0 6 and chemical 7 0.
    EXPECT_EQ(out.str(), "0 0 0 0\n0 0 0 0\n0 0 0 0\n0 3 0 0\n0 3 0 0\n0 3 0 0\n2 0 4 5 0 0 6 7 0\n");
    std::istringstream in(out.str());
    ASSERT_TRUE(other.ReadStateValues(in));
    std::ostringstream copy;
    other.WriteStateValues(copy);
    EXPECT_EQ(copy.str(), out.str());

    Units fresh;
    std::istringstream scenario2(battle_fixtures::BasicScenario());
    ASSERT_TRUE(fresh.ReadScenarioFile(scenario2, true));
    // Dropping four characters removes "7 0" and the line end, so the two chemical allowances are
    // missing while everything before them reads well.
    std::istringstream cut(out.str().substr(0, out.str().size() - 4));
    EXPECT_FALSE(fresh.ReadStateValues(cut));
    std::ostringstream unchanged;
    fresh.WriteStateValues(unchanged);
    // All values are still zero, including those that stood before the cut, so nothing is stored
    // until the whole text has been read.
    EXPECT_EQ(unchanged.str(), "0 0 0 0\n0 0 0 0\n0 0 0 0\n0 0 0 0\n0 0 0 0\n0 0 0 0\n0 0 0 0 0 0 0 0 0\n");
}

}  // namespace
