/*
 * Checks how a counter is built from an item, read from text in several file versions, written
 * back, and changed through its status, range, facing and spent methods. The text tests share
 * three helpers: FixtureOrder loads the order of battle, ReadAll turns a file into counters whose
 * ids are resolved through that order, and Written gives the text to compare. The remaining tests
 * take their items from MakeOrder, where the ids stand for other things than in the fixture, or
 * use a counter that has no item.
 */
#include "Counter.h"

#include "CounterTestOrder.h"
#include "VehicleUnit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using countertest::MakeOrder;
using countertest::Unit;

namespace
{

std::string Fixture(const char* name)
{
    // The macro is wrapped in a std::string first, because two C strings cannot be joined with +.
    return std::string(TORVALE_FIXTURES) + "/counters/" + name;
}

// The v2 order-of-battle fixture, whose ids the counter fixtures use.
OrderOfBattle FixtureOrder()
{
    OrderOfBattle order{GameFiles(std::string(TORVALE_FIXTURES) + "/data")};
    std::ifstream in(std::string(TORVALE_FIXTURES) + "/oob/version2.oob", std::ios::binary);
    // EXPECT is used here and in Written because the ASSERT macros return without a value, which a
    // function with a result cannot do. A failed read is therefore reported, and the test goes on
    // with whatever was loaded.
    EXPECT_TRUE(order.Read(in));
    return order;
}

std::string Written(const Counter& counter)
{
    std::ostringstream out;
    EXPECT_TRUE(counter.Write(out));
    return out.str();
}

std::vector<Counter> ReadAll(const char* file, const OrderOfBattle& order, int version)
{
    std::ifstream in(Fixture(file), std::ios::binary);
    std::vector<Counter> counters;
    Counter c;
    // The first failed read ends the loop, whether the cause is the end of the file or a bad
    // record, so a test that needs all the records must check the size. One counter is reused for
    // each read, and the vector keeps a copy of it.
    while (c.Read(in, order, version))
        counters.push_back(c);
    return counters;
}

} // namespace

TEST(Counter, ConstructedFromAnItem)
{
    OrderOfBattle order = MakeOrder();
    Counter team(Unit(order, 2));
    EXPECT_EQ(team.GetItem(), Unit(order, 2));
    EXPECT_EQ(team.Facing(), Direction(Direction::Up));
    EXPECT_EQ(team.Slot(), Direction(Direction::Up));
    // Strength comes from the item: 8 for this team, 2 for the truck with id 8 below, and 0 when
    // there is no item. Condition starts at 100 in each case checked here, with or without an
    // item.
    EXPECT_EQ(team.Strength(), 8);
    EXPECT_EQ(team.Spent(), 0);
    EXPECT_EQ(team.Condition(), 100);
    EXPECT_EQ(team.Timer(), 0);
    EXPECT_EQ(team.StatusWord(), 0u);
    EXPECT_EQ(team.Status2Word(), 0u);
    EXPECT_EQ(Counter(Unit(order, 8)).Strength(), 2);

    Counter empty;
    EXPECT_EQ(empty.GetItem(), nullptr);
    EXPECT_EQ(empty.Strength(), 0);
    EXPECT_EQ(empty.Condition(), 100);
    EXPECT_EQ(empty.Facing(), Direction(Direction::Up));
    EXPECT_FALSE(empty.IsUnit());
    // The fields are written as id, facing, slot, strength, condition, spent, status, status2 and
    // timer. A missing item is written as -1, which Read refuses (see the NoItem row below), so
    // this text does not make the round trip.
    EXPECT_EQ(Written(empty), "-1 1 1 0 100 0 0 0 0");
}

// One fixture per layout of the text form: the slot comes in after version 1,
// status2 and timer after version 13.
TEST(Counter, ReadsEveryFieldOfEachFileVersion)
{
    OrderOfBattle order = FixtureOrder();
    const struct
    {
        // Each file is read under the two ends of its version range. Versions 2 and 13 must treat
        // version13.txt alike, and 14 and 16 must do the same with version16.txt, so a version
        // test that is off by one fails here.
        const char* file;
        int version;
        int teamSlot, vehicleSlot, weaponSlot, mountedSlot;
        unsigned teamStatus2, weaponStatus2;
        int teamTimer, weaponTimer;
        unsigned mountedStatus;
    } rows[] = {
        {"version1.txt", 1, 1, 1, 1, 1, 0, 0, 0, 0, 0},
        {"version13.txt", 13, 4, 64, 16, 4, 0, 0, 0, 0, 0},
        {"version13.txt", 2, 4, 64, 16, 4, 0, 0, 0, 0, 0},
        {"version16.txt", 16, 4, 64, 16, 4, 1, 1, 5, 3, 0x400000},
        {"version16.txt", 14, 4, 64, 16, 4, 1, 1, 5, 3, 0x400000},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(std::string(r.file) + " as version " + std::to_string(r.version));
        const std::vector<Counter> c = ReadAll(r.file, order, r.version);
        // The count must hold before the indexing below. A record that was refused would leave
        // fewer than four counters and make c[3] run past the end.
        ASSERT_EQ(c.size(), 4u);

        EXPECT_EQ(c[0].GetItem(), Unit(order, 13));
        EXPECT_EQ(c[0].Facing().Value(), 2);
        EXPECT_EQ(c[0].Slot().Value(), r.teamSlot);
        EXPECT_EQ(c[0].Strength(), 9);
        EXPECT_EQ(c[0].Condition(), 80);
        EXPECT_EQ(c[0].Spent(), 3);
        // 0x402 is 1026 in decimal, which is how the same status appears in the written text
        // checked further down.
        EXPECT_EQ(c[0].StatusWord(), 0x402u);
        EXPECT_EQ(c[0].Status2Word(), r.teamStatus2);
        EXPECT_EQ(c[0].Timer(), r.teamTimer);

        // A vehicle keeps at most its type's crew; assaulting never survives a read.
        EXPECT_EQ(c[1].GetItem(), Unit(order, 21));
        EXPECT_EQ(c[1].Facing().Value(), 8);
        EXPECT_EQ(c[1].Slot().Value(), r.vehicleSlot);
        EXPECT_EQ(c[1].Strength(), 4);
        EXPECT_EQ(c[1].StatusWord(), 0u);

        // For a weapon 0x10 belongs to the load index and is kept.
        EXPECT_EQ(c[2].GetItem(), Unit(order, 14));
        EXPECT_EQ(c[2].Slot().Value(), r.weaponSlot);
        EXPECT_EQ(c[2].Strength(), 2);
        EXPECT_EQ(c[2].StatusWord(), 17u);
        EXPECT_EQ(c[2].LoadIndex(), 17);
        EXPECT_EQ(c[2].Status2Word(), r.weaponStatus2);
        EXPECT_EQ(c[2].Timer(), r.weaponTimer);

        // A vehicle's weapon is found through its vehicle.
        EXPECT_EQ(c[3].GetItem(), Unit(order, -338));
        EXPECT_EQ(c[3].Facing().Value(), 4);
        EXPECT_EQ(c[3].Slot().Value(), r.mountedSlot);
        EXPECT_EQ(c[3].Condition(), 90);
        EXPECT_EQ(c[3].Spent(), 1);
        EXPECT_EQ(c[3].StatusWord(), r.mountedStatus);
    }
}

TEST(Counter, WriteThenReadGivesTheSameCounterAndBytes)
{
    OrderOfBattle order = FixtureOrder();
    // The order is declared before the counters, so it outlives them. Both the counter and its
    // text are compared: equal counters show that no field was lost, and equal text shows that the
    // form is stable.
    for (const Counter& original : ReadAll("version16.txt", order, 16))
    {
        const std::string first = Written(original);
        std::istringstream in(first);
        Counter again;
        ASSERT_TRUE(again.Read(in, order, 16)) << first;
        EXPECT_EQ(again, original) << first;
        EXPECT_EQ(Written(again), first);
    }
    std::ifstream file(Fixture("version16.txt"), std::ios::binary);
    std::string line;
    // Here the text comes from the file and not from Write, so a mistake made alike in reading and
    // writing still shows. getline drops the line feed, so Write must add none. The file is opened
    // as binary, so a carriage return would stay in the line and fail the comparison.
    std::getline(file, line);
    Counter c;
    std::istringstream in(line);
    ASSERT_TRUE(c.Read(in, order, 16));
    EXPECT_EQ(Written(c), line);
}

TEST(Counter, WriteAlwaysGivesTheCurrentLayout)
{
    OrderOfBattle order = FixtureOrder();
    const std::vector<Counter> old = ReadAll("version1.txt", order, 1);
    ASSERT_EQ(old.size(), 4u);
    // Version 1 has no slot, status2 or timer. After the read they hold 1, 0 and 0, and Write puts
    // them out as the third, eighth and ninth numbers.
    EXPECT_EQ(Written(old[0]), "13 2 1 9 80 3 1026 0 0");
}

// Each row: a counter text and the version it is read with; every row fails
// and leaves the counter as it was.
struct BadCounter
{
    // This also becomes the last part of the test's name, so it must be unique and hold only
    // letters, digits or underscores, as GoogleTest demands.
    const char* name;
    const char* text;
    int version;
};

// The row as the test listings show it: "NoItem: -1 1 1 1 100 0 0 0 0 in version 16".
void PrintTo(const BadCounter& row, std::ostream* out)
{
    *out << row.name << ": " << row.text << " in version " << row.version;
}

class CounterReadFails : public testing::TestWithParam<BadCounter>
{
};

TEST_P(CounterReadFails, LeavesTheCounterUnchanged)
{
    OrderOfBattle order = FixtureOrder();
    Counter counter(Unit(order, 12));
    // Item 12 and a spent value of 7 occur in none of the rows, so a field stored before the
    // failure would show. CutBeforeTimer, for example, has eight good numbers before its text
    // ends; storing them as they were read would leave item 13 and spent 0.
    counter.SetSpent(7);
    const Counter before = counter;
    std::istringstream in(GetParam().text);
    EXPECT_FALSE(counter.Read(in, order, GetParam().version));
    EXPECT_EQ(counter, before);
}

// A facing or slot must be exactly one of 1, 2, 4, 8, 16, 32 or 64. So 3 (1 + 2), 65 (64 + 1), 96
// (64 + 32) and 63 (the six lowest together) fail, as do 0 and 128. The version 1 row has no slot,
// so its numbers are id, facing, strength, condition, spent and status. 4294967296 is one more
// than an unsigned 32-bit word can hold. The negative rows show that no field here takes a value
// below zero except the id, where a negative number names a vehicle's weapon.
INSTANTIATE_TEST_SUITE_P(
    Rows, CounterReadFails,
    testing::Values(BadCounter{"NoItem", "-1 1 1 1 100 0 0 0 0", 16},
                    BadCounter{"UnknownId", "9999 1 1 1 100 0 0 0 0", 16},
                    BadCounter{"FormationId", "11 1 1 1 100 0 0 0 0", 16},
                    BadCounter{"IdOutOfRange", "99999999999 1 1 1 100 0 0 0 0", 16},
                    BadCounter{"VehicleWeaponBeyondItsType", "-340 1 1 1 100 0 0 0 0", 16},
                    BadCounter{"FacingZero", "13 0 1 1 100 0 0 0 0", 16},
                    BadCounter{"FacingTwoSides", "13 3 1 1 100 0 0 0 0", 16},
                    BadCounter{"FacingNegative", "13 -1 1 1 100 0 0 0 0", 16},
                    BadCounter{"Facing128", "13 128 1 1 100 0 0 0 0", 16},
                    BadCounter{"FacingCharacterForm", "13 ! 1 1 100 0 0 0 0", 16},
                    BadCounter{"FacingBadInVersion1", "13 65 9 80 3 0", 1},
                    BadCounter{"SlotZero", "13 1 0 1 100 0 0 0 0", 16},
                    BadCounter{"Slot96", "13 1 96 1 100 0 0 0 0", 16},
                    BadCounter{"SlotMask", "13 1 63 1 100 0 0 0 0", 16},
                    BadCounter{"CutBeforeStatus", "13 1 1 1 100 0", 16},
                    BadCounter{"CutBeforeTimer", "13 1 1 1 100 0 0 0", 16},
                    BadCounter{"CutBeforeStatusInVersion13", "13 1 1 1 100 0", 13},
                    BadCounter{"BadNumber", "13 1 1 x 100 0 0 0 0", 16},
                    BadCounter{"StrengthNegative", "13 1 1 -1 100 0 0 0 0", 16},
                    BadCounter{"ConditionNegative", "13 1 1 1 -100 0 0 0 0", 16},
                    BadCounter{"SpentMostNegative", "13 1 1 1 100 -2147483648 0 0 0", 16},
                    BadCounter{"TimerNegative", "13 1 1 1 100 0 0 0 -1", 16},
                    BadCounter{"StatusNegative", "13 1 1 1 100 0 -1 0 0", 16},
                    BadCounter{"StatusMostNegative", "13 1 1 1 100 0 -2147483648 0 0", 16},
                    BadCounter{"StatusPast32Bits", "13 1 1 1 100 0 4294967296 0 0", 16},
                    BadCounter{"WeaponLoadNegative", "-290 1 1 1 100 0 -1 0 0", 16},
                    BadCounter{"Status2Negative", "13 1 1 1 100 0 0 -2 0", 16},
                    BadCounter{"Empty", "", 16}),
    [](const testing::TestParamInfo<BadCounter>& info) { return std::string(info.param.name); });

TEST(Counter, WeaponLoadIndexIsNoStatus)
{
    OrderOfBattle order = MakeOrder();
    Counter weapon(Unit(order, 5));
    Counter team(Unit(order, 2));
    // A weapon keeps its load index in the low byte of the status word, so status calls must not
    // read or change that byte. Index 3 sets the two lowest bits, and one of them is also in the
    // mask 0x406 tested below.
    weapon.SetLoadIndex(3);
    EXPECT_TRUE(weapon.SetStatus(Counter::Disrupted));
    team.SetStatus(Counter::Disrupted);

    // The mask reaches into the load index, so the weapon answers false even though Disrupted is
    // set. The team has no load index, and for it one matching bit of the mask is enough.
    EXPECT_FALSE(weapon.HasStatus(0x406));
    EXPECT_TRUE(team.HasStatus(0x406));
    EXPECT_TRUE(weapon.HasStatus(Counter::Disrupted));

    EXPECT_FALSE(weapon.SetStatus(Counter::Pinned));
    EXPECT_EQ(weapon.LoadIndex(), 3);
    // A mask that touches the load index is refused as a whole. Disrupted could be cleared alone,
    // but together with Assaulting nothing changes, and the false result tells the caller so.
    EXPECT_FALSE(weapon.ClearStatus(Counter::Assaulting | Counter::Disrupted));
    EXPECT_EQ(weapon.LoadIndex(), 3);
    EXPECT_TRUE(weapon.HasStatus(Counter::Disrupted));
    EXPECT_TRUE(weapon.ClearStatus(Counter::Disrupted));
    EXPECT_EQ(weapon.StatusWord(), 3u);

    // Load indexes 16 and 17 share their bit with assaulting.
    weapon.SetLoadIndex(0x10);
    EXPECT_FALSE(weapon.HasStatus(Counter::Assaulting));
    weapon.SetLoadIndex(0x11);
    EXPECT_EQ(weapon.LoadIndex(), 0x11);
    // 0x1FF needs nine bits. Only the low eight are kept, giving 0xFF, and the ninth must not
    // spill into the status bits above.
    weapon.SetLoadIndex(0x1FF);
    EXPECT_EQ(weapon.LoadIndex(), 0xFF);
    EXPECT_EQ(weapon.StatusWord() & ~0xFFu, 0u);

    EXPECT_TRUE(team.SetStatus(Counter::Pinned));
    EXPECT_TRUE(team.HasStatus(Counter::Pinned));
    EXPECT_TRUE(team.ClearStatus(Counter::Pinned | Counter::Disrupted));
    EXPECT_EQ(team.StatusWord(), 0u);
}

TEST(Counter, SecondStatusWordAndTimer)
{
    Counter c;
    c.SetStatus2(Counter::TimerArmed);
    EXPECT_TRUE(c.HasStatus2(Counter::TimerArmed));
    c.SetStatus2(0x4);
    // Clearing takes away only the bits it is given, so 0x4 must still be there afterwards.
    c.ClearStatus2(Counter::TimerArmed);
    EXPECT_FALSE(c.HasStatus2(Counter::TimerArmed));
    EXPECT_EQ(c.Status2Word(), 0x4u);
}

TEST(Counter, AIFireRangeUsesBits22To25)
{
    OrderOfBattle order = MakeOrder();
    Counter weapon(Unit(order, 5));
    weapon.SetLoadIndex(2);
    weapon.SetStatus(Counter::Civilian | Counter::MakingSmoke | Counter::SetUp);
    // Taken before the first range is set. It holds the load index and the status bits that each
    // row must leave alone.
    const std::uint32_t others = weapon.StatusWord();
    const struct
    {
        // Values outside 0 to 15 are clamped, not cut to four bits: cutting would turn 16 into 0
        // and -3 into 13. All rows use the same weapon, so going from 15 to 0 also shows that the
        // old range is cleared before the new one is stored.
        int set;
        int get;
    } rows[] = {{0, 0}, {1, 1}, {7, 7}, {15, 15}, {16, 15}, {-3, 0}, {1000, 15}};
    for (const auto& r : rows)
    {
        weapon.SetAIFireRange(r.set);
        EXPECT_EQ(weapon.AIFireRange(), r.get) << r.set;
        EXPECT_EQ(weapon.StatusWord() & ~static_cast<std::uint32_t>(Counter::FireRangeBits), others) << r.set;
    }
}

TEST(Counter, TurningChangesTheFacingAndEndsHullDown)
{
    const struct
    {
        // The six sides are the bits 1 to 32. Clockwise doubles the value and wraps from 32 to 1,
        // counterclockwise halves it and wraps from 1 to 32, and about moves three sides, so 2
        // becomes 16 and 32 becomes 4. 64 is none of the six and stays as it is, yet turning still
        // ends hull down.
        int from;
        int clockwise, counterClockwise, about;
    } rows[] = {{1, 2, 32, 8}, {2, 4, 1, 16}, {32, 1, 16, 4}, {8, 16, 4, 1}, {64, 64, 64, 64}};
    for (const auto& r : rows)
    {
        Counter c;
        c.SetFacing(r.from);
        c.SetStatus(Counter::HullDown | Counter::Pinned);
        c.TurnClockwise();
        EXPECT_EQ(c.Facing().Value(), r.clockwise) << r.from;
        EXPECT_FALSE(c.HasStatus(Counter::HullDown));
        EXPECT_TRUE(c.HasStatus(Counter::Pinned));
        // Each turn changes the facing and clears HullDown, so both are set again before the next
        // one.
        c.SetFacing(r.from);
        c.SetStatus(Counter::HullDown);
        c.TurnCounterClockwise();
        EXPECT_EQ(c.Facing().Value(), r.counterClockwise) << r.from;
        EXPECT_FALSE(c.HasStatus(Counter::HullDown));
        c.SetFacing(r.from);
        c.SetStatus(Counter::HullDown);
        c.TurnAbout();
        EXPECT_EQ(c.Facing().Value(), r.about) << r.from;
        EXPECT_FALSE(c.HasStatus(Counter::HullDown));
    }
}

TEST(Counter, KindsFlyersAndAirborne)
{
    OrderOfBattle order = MakeOrder();
    const struct
    {
        int id;
        bool unit, flyer, airborne;
    } rows[] = {
        {2, true, true, false},   // team
        {4, true, true, false},   // leader
        {5, false, false, false}, // weapon
        {8, true, false, false},  // truck
        {9, true, true, true},    // helicopter
        {10, true, true, true},   // glider
        {11, true, false, false}, // bridge
    };
    for (const auto& r : rows)
    {
        Counter c(Unit(order, r.id));
        EXPECT_EQ(c.IsUnit(), r.unit) << r.id;
        EXPECT_EQ(c.IsTeamLeaderOrFlyer(), r.flyer) << r.id;
        EXPECT_EQ(c.IsAirborne(), r.airborne) << r.id;
        // The order matters, because the status stays on the counter. OnGround ends being airborne
        // for the helicopter and the glider, and Charging then ends IsTeamLeaderOrFlyer for the
        // rows that had it.
        c.SetStatus(Counter::OnGround);
        EXPECT_FALSE(c.IsAirborne()) << r.id;
        c.SetStatus(Counter::Charging);
        EXPECT_FALSE(c.IsTeamLeaderOrFlyer()) << r.id;
    }
    Counter c;
    c.AddSpent(3);
    c.AddSpent(4);
    EXPECT_EQ(c.Spent(), 7);
}
