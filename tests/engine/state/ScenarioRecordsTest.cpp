/*
 * Reads scenario records from literal text, compares the parsed fields and, for those with a
 * writer under test, writes them back and compares the text exactly. The fixture loads an order of
 * battle from a temporary game folder first, because most records name units or formations by id
 * and resolve them while reading. Where a record's layout changed over time, the version passed to
 * Read selects it. Map labels, points and zones hold no ids, so their tests run without the
 * fixture.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "AIScript.h"
#include "BattleFixtures.h"
#include "Item.h"
#include "Map.h"
#include "MapLabel.h"
#include "OrderOfBattle.h"
#include "Reinforcement.h"
#include "Release.h"
#include "RollingBarrage.h"
#include "SupportEntry.h"
#include "UnitItem.h"
#include "Waypoint.h"
#include "Withdrawal.h"
#include "Zone.h"

using battle_fixtures::InstallBattleData;
using battle_fixtures::TempGameFolder;

namespace
{

class ScenarioRecordsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The data must be installed first, since test.oob is opened from that folder. A failed
        // ASSERT here makes gtest skip the test body, so tests can dereference order without
        // checking it.
        InstallBattleData(folder);
        order = std::make_unique<OrderOfBattle>(GameFiles(folder.Root()));
        std::ifstream in(folder.Root() / "test.oob");
        ASSERT_TRUE(order->Read(in));
    }

    template <class Record>
    std::string Written(const Record& record)
    {
        std::ostringstream out;
        // EXPECT is needed because gtest's ASSERT macros return without a value and do not compile
        // in a function returning a string.
        EXPECT_TRUE(record.Write(out));
        return out.str();
    }

    // Declared before order, so it is destroyed after it.
    TempGameFolder folder{"records"};
    std::unique_ptr<OrderOfBattle> order;
};

TEST_F(ScenarioRecordsTest, ReleaseChanceCarriesTheTrigger)
{
    struct Row
    {
        const char* name;
        int chance;
        bool triggered;
        const char* written;
        int readChance;
        bool readTriggered;
    };
    // The sign of the written chance holds the trigger: a triggered 100 is written as -100 and
    // reads back as 100 with triggered set. The expected read values have their own columns
    // because the last row does not survive the round trip.
    const Row rows[] = {
        {"plain", 60, false, "1944 6 3 7 5 60 11\n", 60, false},
        {"triggered 100", 100, true, "1944 6 3 7 5 -100 11\n", 100, true},
        {"triggered 0", 0, true, "1944 6 3 7 5 0 11\n", 0, true},
        // A chance of 0 cannot say "not triggered": it reads back triggered.
        {"untriggered 0 reads back triggered", 0, false, "1944 6 3 7 5 0 11\n", 0, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Release release;
        release.date = Date(1944, 6, 3, 7, 5);
        release.chance = row.chance;
        release.triggered = row.triggered;
        release.organisation = order->FindById(11);
        const std::string text = Written(release);
        EXPECT_EQ(text, row.written);
        Release back;
        std::istringstream in(text);
        ASSERT_TRUE(back.Read(in, *order));
        EXPECT_EQ(back.chance, row.readChance);
        EXPECT_EQ(back.triggered, row.readTriggered);
        EXPECT_EQ(back.organisation, order->FindById(11));
        EXPECT_EQ(back.date, Date(1944, 6, 3, 7, 5));
    }
    // Both an id missing from the order of battle and an impossible date, here month 13, make Read
    // return false.
    Release unknown;
    std::istringstream in("1944 6 3 7 5 60 999\n");
    EXPECT_FALSE(unknown.Read(in, *order));
    std::istringstream badDate("1944 13 3 7 5 60 11\n");
    EXPECT_FALSE(unknown.Read(badDate, *order));
}

TEST_F(ScenarioRecordsTest, ReinforcementLayoutByVersion)
{
    // The first line holds the date, chance, radius, drift, flags, entry hex and the number of
    // counters, here 2. Version 14 text ends after the counters, so reading it leaves alternatives
    // empty.
    const char* v14 = "1944 6 3 8 0 80 2 1 7 3 4 2\n"
                      "    13 8 8 8 100 0 0 0 0\n"
                      "    15 8 8 1 100 0 0 0 0\n";
    Reinforcement old;
    std::istringstream in14(v14);
    ASSERT_TRUE(old.Read(in14, *order, 14));
    EXPECT_EQ(old.date, Date(1944, 6, 3, 8, 0));
    EXPECT_EQ(old.chance, 80);
    EXPECT_EQ(old.radius, 2);
    EXPECT_EQ(old.drift, 1);
    EXPECT_EQ(old.flags, 7u);
    EXPECT_EQ(old.entry, HexPos(3, 4));
    EXPECT_EQ(old.counters.Count(), 2);
    EXPECT_TRUE(old.alternatives.IsEmpty());
    EXPECT_EQ(old.Side(), 0);

    old.alternatives.Append(AlternativeEntry{5, 1, 30});
    old.alternatives.Append(AlternativeEntry{0, 4, 50});
    // Writing uses the newer layout even for a record read as version 14. The number of
    // alternatives follows the last counter on the same line, then each alternative gets a line
    // with its hex and weight.
    const std::string text = Written(old);
    EXPECT_EQ(text, "1944 6 3 8 0 80 2 1 7 3 4 2\n"
                    "    13 8 8 8 100 0 0 0 0\n"
                    "    15 8 8 1 100 0 0 0 0    2\n"
                    "    5 1 30\n"
                    "    0 4 50\n");
    Reinforcement back;
    std::istringstream in16(text);
    ASSERT_TRUE(back.Read(in16, *order, 16));
    EXPECT_EQ(Written(back), text);

    // One counter with an unknown id fails the whole reinforcement.
    Reinforcement unknown;
    std::istringstream bad("1944 6 3 8 0 80 0 0 0 3 4 1\n    999 8 8 8 100 0 0 0 0    0\n");
    EXPECT_FALSE(unknown.Read(bad, *order, 16));
}

TEST_F(ScenarioRecordsTest, WeightedEntryChoice)
{
    Reinforcement r;
    r.entry = HexPos(1, 1);
    // Weights are percentages laid end to end: draws below 0.30 pick (2, 2), and draws from 0.30
    // up to but excluding 0.80 pick (3, 3). The draws just below and on each limit pin down which
    // side owns it.
    r.alternatives.Append(AlternativeEntry{2, 2, 30});
    r.alternatives.Append(AlternativeEntry{3, 3, 50});
    EXPECT_EQ(r.ChooseEntry(0.0), HexPos(2, 2));
    EXPECT_EQ(r.ChooseEntry(0.299), HexPos(2, 2));
    EXPECT_EQ(r.ChooseEntry(0.30), HexPos(3, 3));
    EXPECT_EQ(r.ChooseEntry(0.799), HexPos(3, 3));
    EXPECT_EQ(r.ChooseEntry(0.80), HexPos(1, 1));  // weights add up to 80: the own entry
    r.alternatives.Clear();
    EXPECT_EQ(r.ChooseEntry(0.5), HexPos(1, 1));
}

TEST_F(ScenarioRecordsTest, GroupSideAndUnknownCounter)
{
    // The side comes from the counters, so a group without any reports -1.
    ReinforcementGroup empty;
    EXPECT_EQ(empty.Side(), -1);
    ReinforcementGroup group;
    std::istringstream in("0 0 0 1 1 1\n    23 8 8 7 100 0 0 0 0");
    ASSERT_TRUE(group.Read(in, *order, 16));
    EXPECT_EQ(group.Side(), 1);
    EXPECT_EQ(Written(group), "0 0 0 1 1 1\n    23 8 8 7 100 0 0 0 0");
    // The first counter is valid, so the failure comes from the second: an id must belong to a
    // unit, even if the order of battle knows it.
    ReinforcementGroup bad;
    std::istringstream unknown("0 0 0 1 1 2\n    23 8 8 7 100 0 0 0 0\n    10 8 8 7 100 0 0 0 0");
    EXPECT_FALSE(bad.Read(unknown, *order, 16));  // 10 is a formation
}

TEST_F(ScenarioRecordsTest, WaypointFlagsOfOldFiles)
{
    struct Row
    {
        const char* text;
        int version;
        int step;
        unsigned flags;
    };
    // Version 12 packs the flags into the step number: 700 gives step 200 with flag 1, 1030 sets
    // flag 2 and 1530 sets both. Exactly 500 is still a plain step. From version 13 the flags are
    // a fifth number, so 1530 stays a step of 1530.
    const Row rows[] = {
        {"11 1530 4 4", 12, 6, 3},
        {"11 700 4 4", 12, 200, 1},
        {"11 1030 4 4", 12, 6, 2},
        {"11 500 4 4", 12, 500, 0},
        {"11 1530 4 4 0", 13, 1530, 0},
        {"11 6 4 4 3", 16, 6, 3},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.text);
        Waypoint w;
        std::istringstream in(row.text);
        ASSERT_TRUE(w.Read(in, *order, row.version));
        EXPECT_EQ(w.step, row.step);
        EXPECT_EQ(w.flags, row.flags);
        EXPECT_EQ(w.hex, HexPos(4, 4));
    }
    // Read returns false while the stream stays usable, which lets a caller tell a waypoint to
    // drop from input that broke off.
    Waypoint w;
    std::istringstream unknown("999 1 4 4 0\n");
    EXPECT_FALSE(w.Read(unknown, *order, 16));
    EXPECT_TRUE(static_cast<bool>(unknown));  // an unknown id is no stream failure
}

TEST_F(ScenarioRecordsTest, WithdrawalChanceFromVersion16)
{
    // Version 15 has only turn and id, and the chance becomes 100. Version 16 puts the chance
    // between them, so the same text means different things under the two versions.
    Withdrawal w15;
    std::istringstream in15("5 21");
    ASSERT_TRUE(w15.Read(in15, *order, 15));
    EXPECT_EQ(w15.turn, 5);
    EXPECT_EQ(w15.chance, 100);
    EXPECT_EQ(w15.organisation, order->FindById(21));
    Withdrawal w16;
    std::istringstream in16("5 40 21");
    ASSERT_TRUE(w16.Read(in16, *order, 16));
    EXPECT_EQ(w16.chance, 40);
    EXPECT_EQ(Written(w16), "5 40 21");
}

TEST_F(ScenarioRecordsTest, ScriptReadDropsUnknownAndOffMapWaypoints)
{
    // On a 6 by 5 map counted from zero, (5, 4) is the last valid hex and is kept, while (9, 9) is
    // dropped.
    Map map(6, 5);
    const char* text = "4 70 Push | North\n"
                       "11 1 2 2 0 trailing words\n"
                       "999 2 2 2 0\n"
                       "11 3 9 9 0\n"
                       "21 4 5 4 1\n"
                       "next";
    AIScript script;
    std::istringstream in(text);
    ASSERT_TRUE(script.Read(in, *order, 16, &map));
    // The bar in the name is replaced by a space, which together with its neighbours gives three
    // spaces.
    EXPECT_EQ(script.name, "Push   North");
    EXPECT_EQ(script.value, 70);
    ASSERT_EQ(script.waypoints.Count(), 2);
    EXPECT_EQ(script.waypoints.First()->value.step, 1);
    EXPECT_EQ(script.waypoints.Last()->value.organisation, order->FindById(21));
    // The header count covers dropped lines too. Finding "next" here proves that exactly four
    // waypoint lines were consumed, including the trailing words of the first. The script is then
    // written with the count of those kept, 2.
    std::string rest;
    in >> rest;
    EXPECT_EQ(rest, "next");
    EXPECT_EQ(Written(script), "2 70 Push   North\n11 1 2 2 0\n21 4 5 4 1\n");

    // Unlike an unknown id, running out of lines is an error: three waypoints are announced and
    // one follows.
    AIScript cut;
    std::istringstream short_("3 100 Hold\n11 1 2 2 0\n");
    EXPECT_FALSE(cut.Read(short_, *order, 16, &map));

    // A header without a name is accepted and gives an empty name.
    AIScript unnamed;
    std::istringstream noName("0 100\n");
    ASSERT_TRUE(unnamed.Read(noName, *order, 16, &map));
    EXPECT_EQ(unnamed.name, "");
    unnamed.name = "x";
    unnamed.Clear();
    EXPECT_EQ(unnamed.name, "");
    EXPECT_EQ(unnamed.value, 100);
}

TEST_F(ScenarioRecordsTest, SupportEntryCountsDown)
{
    SupportEntry entry;
    std::istringstream in("16 2 1 3 2 4");
    ASSERT_TRUE(entry.Read(in, *order));
    EXPECT_EQ(entry.unit, order->FindById(16));
    EXPECT_EQ(Written(entry), "16 2 1 3 2 4");
    entry.CountDown();
    EXPECT_EQ(entry.callsLeft, 1);
    EXPECT_EQ(entry.callState, 5);
    // Using up the last call sets callState to -1.
    entry.CountDown();
    EXPECT_EQ(entry.callsLeft, 0);
    EXPECT_EQ(entry.callState, -1);
    // A callState of 0 is left alone by the countdown.
    SupportEntry random;
    random.callState = 0;
    random.CountDown();
    EXPECT_EQ(random.callState, 0);

    // Id 11 resolves as an organisation in other records, but support must come from a unit, so
    // Read fails.
    SupportEntry formation;
    std::istringstream notUnit("11 1 0 0 1 -1");
    EXPECT_FALSE(formation.Read(notUnit, *order));
}

TEST_F(ScenarioRecordsTest, RollingBarragePositions)
{
    RollingBarrage barrage;
    std::istringstream in("1944 6 3 7 0 1944 6 3 8 0 0 0 0 4 4 0 4 4 2 3 16");
    ASSERT_TRUE(barrage.Read(in, *order));
    EXPECT_EQ(Written(barrage), "1944 6 3 7 0 1944 6 3 8 0 0 0 0 4 4 0 4 4 2 3 16");
    // At the start the line runs A1 (0, 0) to B1 (0, 4); at the end A2 (4, 0)
    // to B2 (4, 4).
    EXPECT_EQ(barrage.PositionAt(Date(1944, 6, 3, 7, 0), 0.0), HexPos(0, 0));
    // The second argument is the fraction along the line. 0.99 of the 4 hexes is 3.96, which is
    // cut to 3, not rounded to 4.
    EXPECT_EQ(barrage.PositionAt(Date(1944, 6, 3, 7, 0), 0.99), HexPos(0, 3));
    EXPECT_EQ(barrage.PositionAt(Date(1944, 6, 3, 8, 0), 0.0), HexPos(4, 0));
    // Halfway through the hour the line has moved halfway from A1 to A2, from (0, 0) to (2, 0).
    EXPECT_EQ(barrage.PositionAt(Date(1944, 6, 3, 7, 30), 0.0), HexPos(2, 0));

    // Equal dates: the barrage fires along its start line A1-B1, and no
    // division by zero happens.
    barrage.end = barrage.start;
    EXPECT_EQ(barrage.PositionAt(Date(1944, 6, 3, 7, 0), 0.0), HexPos(0, 0));
    EXPECT_EQ(barrage.PositionAt(Date(1944, 6, 3, 7, 0), 0.99), HexPos(0, 3));
    // A time after the shared date still gives the start line, not A2-B2.
    EXPECT_EQ(barrage.PositionAt(Date(1944, 6, 3, 9, 0), 0.99), HexPos(0, 3));

    RollingBarrage unknown;
    std::istringstream bad("1944 6 3 7 0 1944 6 3 8 0 0 0 0 4 4 0 4 4 2 3 11");
    EXPECT_FALSE(unknown.Read(bad, *order));
}

TEST(MapRecordsTest, PointsAndLabels)
{
    // Points compare with a tolerance: a difference of 0.000005 counts as equal and 0.00002 does
    // not, in either coordinate and either direction.
    EXPECT_EQ(MapPoint(1.0, 2.0), MapPoint(1.000005, 2.0));
    EXPECT_FALSE(MapPoint(1.0, 2.0) == MapPoint(1.00002, 2.0));
    EXPECT_FALSE(MapPoint(1.0, 2.0) == MapPoint(1.0, 1.99998));

    MapLabel label;
    // The text runs to the end of the line, so it may contain spaces. The carriage return is
    // stripped on reading, and writing ends the line with a bare newline.
    std::istringstream in("1.5 2.25 3 2 1 Old Quarry\r\n");
    ASSERT_TRUE(label.Read(in));
    EXPECT_EQ(label.position, MapPoint(1.5, 2.25));
    EXPECT_EQ(label.size, 3);
    EXPECT_EQ(label.alignment, 2);
    EXPECT_EQ(label.colour, 1);
    EXPECT_EQ(label.text, "Old Quarry");
    std::ostringstream out;
    label.Write(out);
    EXPECT_EQ(out.str(), "1.5 2.25 3 2 1 Old Quarry\n");

    // A label whose line stops after the numbers is rejected, as is one with a word where a number
    // belongs.
    MapLabel cut;
    std::istringstream noText("1 2 0 0 0");
    EXPECT_FALSE(cut.Read(noText));
    std::istringstream badNumber("1 2 zero 0 0 A\n");
    EXPECT_FALSE(cut.Read(badNumber));
}

TEST(ZoneRecordTest, ReadsAndWrites)
{
    Zone zone;
    std::istringstream in("1 4 3 2");
    ASSERT_TRUE(zone.Read(in));
    EXPECT_EQ(zone, (Zone{1, 4, 3, 2}));
    std::ostringstream out;
    zone.Write(out);
    // The zone is written without a line end.
    EXPECT_EQ(out.str(), "1 4 3 2");
}

}  // namespace
