/*
 * Reads scenario and battle text into a Units engine and checks what the engine then holds, what
 * it writes back and what a refused text leaves untouched. The texts come from fixture files or a
 * basic scenario, often with one piece replaced, and they name map and order of battle files that
 * SetUp has put into a temporary folder. Some tests compare fields after one read; others read,
 * write, read and write again and compare the bytes. The failure tests send a bad text through
 * ReadIntoFreshEngine and compare the live battle's written form before and after. One test also
 * changes the program-wide capture factor, which outlives it, and so sets it again at its end.
 */
#include "Units.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "BattleFixtures.h"
#include "Item.h"
#include "OrderOfBattle.h"
#include "Parameters.h"
#include "UnitItem.h"

using battle_fixtures::BasicScenario;
using battle_fixtures::InstallBattleData;
using battle_fixtures::Replaced;
using battle_fixtures::SetNextDraw;
using battle_fixtures::TempGameFolder;

namespace
{

// Opened in binary, so the line ends reach the byte comparisons unchanged. A file that cannot be
// opened is not reported here: the result is then an empty string, and the failure shows at the
// caller's read or comparison.
std::string Fixture(const std::string& name)
{
    std::ifstream in(std::string(TORVALE_FIXTURES) + "/scenario/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Uses EXPECT_TRUE because gtest's ASSERT macros return without a value and cannot stand in a
// function that returns a string. After a failed write the test is marked failed, but the caller
// still gets whatever text was produced.
std::string Written(const Units& units)
{
    std::ostringstream out;
    EXPECT_TRUE(units.WriteScenarioFile(out));
    return out.str();
}

// The counterpart of Written for battle files. For a plain Units engine both give the same bytes,
// which BattleTailIsEmptyAtThisLayer checks; the tests of play in progress use this one together
// with ReadBattleFile.
std::string WrittenBattle(const Units& units)
{
    std::ostringstream out;
    EXPECT_TRUE(units.WriteBattleFile(out));
    return out.str();
}

// An engine layer above the units layer that owns a parameter block, as the
// count layer does: building one sets the program-wide capture factor.
class ParameterLayer : public Units
{
public:
    // A fresh ParameterLayer made for a read brings a second block with it, so even a read that
    // fails has touched the program-wide factor. FailedReadLeavesTheLiveBattleAlone uses this
    // layer to check that the old value comes back.
    Parameters parameters;
};

// gtest builds a new fixture object for each test, so a file that one test writes into its folder
// object is not handed on to the next test through it.
class BattleFileTest : public ::testing::Test
{
protected:
    // Must run before any read: the scenarios name test.map and test.oob, and a map or order of
    // battle that is not found fails the read.
    void SetUp() override { InstallBattleData(folder); }

    // Returns false for a refused text, with the reason left in units.ReadError(). The stream is
    // local, so its position is lost on return; tests that ask which line was reached, or that
    // read inside ReadIntoFreshEngine, mostly build their own stream.
    bool Read(Units& units, const std::string& text, bool upgrade = true)
    {
        std::istringstream in(text);
        return units.ReadScenarioFile(in, upgrade);
    }

    // Tests also write into this folder: a broken order of battle, a directory and a FIFO in place
    // of a map, or a changed test.oob. A scenario reaches such a file simply by naming it.
    TempGameFolder folder{"battle"};
};

// Comparing the two written texts alone would miss a field that the first read drops, since both
// would lack it. The last comparison, with the fixture itself, closes that gap, but it holds only
// as long as full.scn keeps the writer's exact spacing and record order.
TEST_F(BattleFileTest, ScenarioWrittenAfterAReadIsStable)
{
    const std::string original = Fixture("full.scn");
    Units first;
    ASSERT_TRUE(Read(first, original)) << first.ReadError();
    const std::string once = Written(first);
    Units second;
    ASSERT_TRUE(Read(second, once)) << second.ReadError();
    const std::string twice = Written(second);
    EXPECT_EQ(once, twice);
    // The fixture is in the writer's own layout, so nothing changed at all.
    EXPECT_EQ(once, original);
}

// The expected values mirror the numbers in full.scn, and neighbouring fields mostly hold
// different numbers so that a swapped pair shows. When the fixture changes, this test and the
// replacement tables further down, which search for pieces of its lines, have to change with it.
TEST_F(BattleFileTest, FullScenarioFieldsAreRead)
{
    Units units;
    ASSERT_TRUE(Read(units, Fixture("full.scn"))) << units.ReadError();
    const OrderOfBattle& order = units.Order();
    EXPECT_EQ(units.Title(), "Full House at Tarn Mill");
    // The qualified name picks the comparison of the engine's Date part. The fixture line is "1944
    // 6 3 7 20 1 4 12 13": the date and time, then side to move 1, turn 4, last turn 12 and actual
    // last turn 13.
    EXPECT_EQ(units.Date::operator==(Date(1944, 6, 3, 7, 20)), true);
    EXPECT_EQ(units.Side(), 1);
    EXPECT_EQ(units.TurnNumber(), 4);
    EXPECT_EQ(units.LastTurn(), 12);
    EXPECT_EQ(units.ActualLastTurn(), 13);
    // From the line "-10 0 10 20 0 6": the first four numbers are the victory thresholds, index 0
    // to 3, followed by the scoring side and its points. A threshold may be negative.
    EXPECT_EQ(units.VictoryThreshold(0), -10);
    EXPECT_EQ(units.VictoryThreshold(3), 20);
    EXPECT_EQ(units.ScoringSide(), 0);
    EXPECT_EQ(units.ScoredPoints(), 6);
    // The losses take one line per side, in groups of three: count, points, scored points. Side 1
    // has "2 18 9 3 3 3 0 0 0 1 12 12", so its vehicles are 2 lost, 18 points, 9 scored, and the
    // last group, the guns, scores 12.
    EXPECT_EQ(units.LossCount(LossVehicles, 0), 1);
    EXPECT_EQ(units.LossPoints(LossVehicles, 0), 4);
    EXPECT_EQ(units.LossCount(LossVehicles, 1), 2);
    EXPECT_EQ(units.LossPoints(LossVehicles, 1), 18);
    EXPECT_EQ(units.ScoredLossPoints(LossVehicles, 1), 9);
    EXPECT_EQ(units.ScoredLossPoints(LossGuns, 1), 12);
    // One line holds the values from here to the gas masks: "0 21 30 3 2 4 5 1 6 7 8 9 10 11 1 0".
    // The smoke, illumination, mine and chemical allowances are pairs, side 0 first (4 5, 6 7, 8
    // 9, 10 11), while the special charge allowance between smoke and illumination is a single
    // number.
    EXPECT_EQ(units.FirstSide(), 0);
    EXPECT_EQ(units.RuleFlags(), 21u);
    EXPECT_EQ(units.Visibility(), 30);
    EXPECT_EQ(units.Ground(), 3);
    EXPECT_EQ(units.SoundSet(), 2);
    EXPECT_EQ(units.SmokeAllowance(0), 4);
    EXPECT_EQ(units.SmokeAllowance(1), 5);
    EXPECT_EQ(units.SpecialChargeAllowance(), 1);
    EXPECT_EQ(units.IlluminationAllowance(0), 6);
    EXPECT_EQ(units.IlluminationAllowance(1), 7);
    EXPECT_EQ(units.MineAllowance(0), 8);
    EXPECT_EQ(units.MineAllowance(1), 9);
    EXPECT_EQ(units.ChemicalAllowance(0), 10);
    EXPECT_EQ(units.ChemicalAllowance(1), 11);
    EXPECT_TRUE(units.GasMasks(0));
    EXPECT_FALSE(units.GasMasks(1));
    EXPECT_EQ(units.MapFileName(), "test.map");

    // The truck's record begins "1 0 0 17 8 8 2 70 3": record kind 1, hex (0, 0), unit 17, facing
    // 8, slot 8, strength 2, condition 70, spent 3. Facing and slot are equal here, so a reader
    // that swapped them would pass this check.
    const Units::Stack& truck = units.StackAt(0, 0);
    ASSERT_EQ(truck.Count(), 2);
    const Counter& t = truck.First()->value;
    EXPECT_EQ(t.GetItem(), order.FindById(17));
    EXPECT_EQ(t.Facing(), Direction(Direction::Dn));
    EXPECT_EQ(t.Strength(), 2);
    EXPECT_EQ(t.Condition(), 70);
    EXPECT_EQ(t.Spent(), 3);
    EXPECT_TRUE(truck.Last()->value.HasStatus(Counter::Pinned));
    // This counter's record is "1 1 1 15 1 1 1 100 0 1 0 0". The number after spent is the load
    // for a weapon, here 1; in the squad's record the same place holds its status word, 1024.
    EXPECT_EQ(units.StackAt(1, 1).First()->next->value.LoadIndex(), 1);
    // Item ids may be negative: -290 is found in the order of battle like other ids, whereas an id
    // that is not there, such as 999, fails the read.
    EXPECT_EQ(units.StackAt(2, 3).Last()->value.GetItem()->Id(), -290);
    // The record ends in "0 0 1 3": spent 0, status 0, second status word 1, which is the armed
    // timer, and the timer's count of 3.
    const Counter& mortar = units.StackAt(4, 3).First()->next->value;
    EXPECT_TRUE(mortar.HasStatus2(Counter::TimerArmed));
    EXPECT_EQ(mortar.Timer(), 3);

    EXPECT_EQ(units.ObjectiveAt(0, 4), (Objective{-3, Objective::Collateral, false, NationalityFromName("Nationalist")}));
    EXPECT_EQ(units.ObjectiveAt(3, 0), (Objective{15, Objective::Held, true, NationalityFromName("Republican")}));
    // The record is "2 5 2 8 1 0 X": hex (5, 2), 8 points, type 1 for an exit, no variant, and X
    // where an owner's name would stand, which reads as owner -1.
    EXPECT_EQ(units.ObjectiveAt(5, 2), (Objective{8, Objective::Exit, false, -1}));
    EXPECT_EQ(units.Spotted(1, 1, 1), 2);
    EXPECT_EQ(units.Spotted(0, 4, 3), 1);
    // The record "4 3 2 96" stores the flags as one number; 96 is the two named flags together.
    EXPECT_EQ(units.HexFlags(3, 2), static_cast<std::uint32_t>(HexImproved | HexTrench));
    EXPECT_EQ(units.Eliminated().Count(), 1);
    EXPECT_EQ(units.Exited().Count(), 1);

    ASSERT_EQ(units.Reinforcements().Count(), 1);
    // Read from "9 1944 6 3 7 40 60 1 2 5 5 0 2": date, chance 60, radius 1, drift 2, flags 5,
    // entry hex (5, 0) and the number of counters that follow, 2. The alternatives come after the
    // counters, one hex and weight to a line, such as "5 1 30".
    const Reinforcement& r = units.Reinforcements().First()->value;
    EXPECT_EQ(r.date, Date(1944, 6, 3, 7, 40));
    EXPECT_EQ(r.chance, 60);
    EXPECT_EQ(r.radius, 1);
    EXPECT_EQ(r.drift, 2);
    EXPECT_EQ(r.flags, 5u);
    EXPECT_EQ(r.entry, HexPos(5, 0));
    EXPECT_EQ(r.counters.Count(), 2);
    EXPECT_EQ(r.alternatives.Count(), 2);

    ASSERT_EQ(units.Releases().Count(), 2);
    // The sign of the chance in the file carries the triggered state: "7 1944 6 3 7 30 -50 21" is
    // a release of unit 21 that has been triggered, with chance 50.
    EXPECT_TRUE(units.Releases().First()->value.triggered);
    EXPECT_EQ(units.Releases().First()->value.chance, 50);
    EXPECT_EQ(units.ArrivedList(0).Count(), 1);
    EXPECT_EQ(units.ArrivedList(1).Count(), 1);
    EXPECT_EQ(units.ArrivedList(1).First()->value.entry, HexPos(5, 0));
    EXPECT_EQ(units.FortificationOwner(3, 2), 0);
    EXPECT_EQ(units.Smoke(2, 1), 1);
    ASSERT_EQ(units.Support().Count(), 1);
    // The support record "11 26 2 1 3 2 0" ends in the delay 3, the calls left 2 and the call
    // state 0.
    EXPECT_EQ(units.Support().First()->value.callState, 0);
    ASSERT_EQ(units.Withdrawals().Count(), 1);
    EXPECT_EQ(units.Withdrawals().First()->value.chance, 50);
    ASSERT_EQ(units.Zones().Count(), 1);
    EXPECT_EQ(units.Zones().First()->value, (Zone{1, 2, 2, 1}));
    // The file holds 4 for DnR. Directions are single bits, which lets the works of a hex be a
    // mask: the 6 expected below is the bits 2 and 4, two hexsides.
    EXPECT_EQ(units.FortificationFacing(3, 2), Direction(Direction::DnR));
    EXPECT_EQ(units.Works(3, 2).Value(), 6);
    ASSERT_EQ(units.Barrages().Count(), 1);
    EXPECT_EQ(units.Barrages().First()->value.b2, HexPos(5, 4));
    // The script section opens with "2 1": the number of scripts and the index, counted from 0, of
    // the current one. Scripts are numbered from 0 here, but from 1 in the default names they get.
    ASSERT_EQ(units.ScriptCount(), 2);
    EXPECT_EQ(units.CurrentScriptIndex(), 1);
    EXPECT_EQ(units.Script(0).name, "Left Hook");
    EXPECT_EQ(units.Script(1).value, 60);
    EXPECT_EQ(units.Script(1).waypoints.Count(), 3);
}

// A battle in the middle of play, with every kind of state changed, is
// written, read into a fresh engine and written again: the same bytes.
TEST_F(BattleFileTest, BattleInMidPlayRoundTrips)
{
    // Starts from full.scn rather than an empty battle, so the counts checked at the end are the
    // fixture's own plus what the steps below add.
    Units units;
    ASSERT_TRUE(Read(units, Fixture("full.scn"))) << units.ReadError();
    const OrderOfBattle& order = units.Order();

    // Positions in the stack count from 1, top first. The moved counters enter the hex of a
    // 20-point objective, which is what turns its points to -20 in the check below.
    std::vector<int> moved{1, 2, 3};
    units.MoveCounters(HexPos(1, 1), HexPos(2, 2), moved, true);  // squad, rifle and leader: the capture
    // The three men lost come on top of the three that full.scn already counts for side 1, hence
    // the 3 + 3 at the end of the test.
    int loss = 3;
    units.ApplyLoss(units.StackAt(4, 3).First()->value, loss);
    units.DestroyCounter(5, 4, units.StackAt(5, 4).First());
    units.ExitCounters(0, 0, {1, 2});
    units.SetSpotted(0, 2, 2, 2);
    units.SetHexFlags(1, 3, HexApMine | HexLit);
    units.SetSmoke(0, 4, 0);
    units.SetFortificationOwner(4, 4, 1);
    units.SetFortificationFacing(4, 4, Direction::UpL);
    units.SetWorks(4, 4, DirectionMask(Direction::Up | Direction::UpL));
    units.AddZone(Zone{0, 3, 3, 2});
    units.SetSmokeAllowance(0, 1);
    units.Support().First()->value.CountDown();
    // A barrage reduced to its smallest extent: it starts and ends at the same minute, and both
    // points of each pair fall on one hex. Such equal values have to survive the round trip too.
    RollingBarrage barrage;
    barrage.start = Date(1944, 6, 3, 8, 0);
    barrage.end = Date(1944, 6, 3, 8, 0);
    barrage.a1 = barrage.a2 = HexPos(1, 0);
    barrage.b1 = barrage.b2 = HexPos(1, 4);
    barrage.shots = 1;
    barrage.impacts = 2;
    // FindById returns an Item, and the cast is not checked at run time, so id 16 must be a unit
    // in the installed order of battle; an id of a formation, such as 20, would not do.
    barrage.unit = static_cast<UnitItem*>(order.FindById(16));
    units.Barrages().Append(barrage);
    units.Script(1).waypoints.Remove(units.Script(1).waypoints.First());
    units.Script(0).name = "Left Hook, changed";
    // The side to move (1) gets its reinforcement (chance 60: a draw of 0.5).
    List<ArrivalNotice> arrivals;
    // The order matters. 7:40 is the date of the fixture's reinforcement, so the clock is set
    // first, then the draw, then the arrivals are checked. AdvanceTurn has to come last because it
    // passes the move from side 1, which receives the group, to side 0.
    units.SetDate(Date(1944, 6, 3, 7, 40));
    SetNextDraw(0.5);
    units.CheckArrivals(arrivals);
    ASSERT_EQ(arrivals.Count(), 1);
    ASSERT_TRUE(units.AdvanceTurn(5));

    const std::string once = WrittenBattle(units);
    Units live;
    String error;
    std::istringstream in(once);
    // ReadIntoFreshEngine hands the lambda a new engine, and live takes over the result only when
    // the lambda returns true. The stream is captured by reference and consumed by the read, so it
    // cannot serve a second time.
    ASSERT_TRUE(ReadIntoFreshEngine(live, [&](Units& fresh) { return fresh.ReadBattleFile(in); }, &error))
        << error;
    EXPECT_EQ(WrittenBattle(live), once);

    EXPECT_EQ(live.TurnNumber(), 5);
    EXPECT_EQ(live.Side(), 0);
    EXPECT_EQ(live.StackAt(2, 2).Count(), 3);
    EXPECT_EQ(live.ObjectiveAt(2, 2).points, -20);
    // The sums, fixture plus change: arrived groups 1 + 1 from the reinforcement, which leaves the
    // waiting list empty; exited counters 1 + 2; eliminated counters 1 + 1; barrages 1 + 1.
    EXPECT_EQ(live.ArrivedList(1).Count(), 2);
    EXPECT_TRUE(live.Reinforcements().IsEmpty());
    EXPECT_EQ(live.Exited().Count(), 3);
    EXPECT_EQ(live.Eliminated().Count(), 2);
    EXPECT_EQ(live.Barrages().Count(), 2);
    EXPECT_EQ(live.Script(0).name, "Left Hook, changed");
    EXPECT_EQ(live.LossCount(LossMen, 1), 3 + 3);
}

// One fixture per version the reader distinguishes: each field a version
// lacks takes its default.
TEST_F(BattleFileTest, EveryVersionReadsItsLayout)
{
    struct Row
    {
        int version;
        // Slots are written in the file from version 2 on. In version 1 the squad and the leader
        // get 1 and 2 in stack order, while the later fixtures give them 2 and 1, which shows that
        // the stored value is used.
        int squadSlot, leaderSlot;
        // Before version 7 this equals the last turn, 12; from then on the file's own value, 14,
        // is used.
        int actualLast;
        int scoringSide, scoredPoints, scoredMen1;
        int soundSet, smoke1, special, illumination0, mine1, chemical0;
        bool gasMask0;
        int objectiveType11;
        bool variant44;
        unsigned status2;
        int timer;
        int alternatives;
        int withdrawalChance;
        int scripts, current;
    };
    // Each row differs from the one above only in what its version adds. Version 12, for example,
    // brings the scoring side and points (1, 7 and 3 instead of -1, 0 and 0), version 13 the
    // script section, and version 16 the withdrawal chance (60 instead of the default 100). A new
    // version needs a row, a fixture and a new value for the 16 expected below.
    const Row rows[] = {
        // v  slots  last  score     snd sm1 sp il0 mi1 ch0 gas obj var s2 tm alt wd sc cur
        {1, 1, 2, 12, -1, 0, 0, 0, 0, 0, 0, 0, 0, false, 0, false, 0, 0, 0, 100, 1, 0},
        {2, 2, 1, 12, -1, 0, 0, 0, 0, 0, 0, 0, 0, false, 0, false, 0, 0, 0, 100, 1, 0},
        {3, 2, 1, 12, -1, 0, 0, 4, 0, 0, 0, 0, 0, false, 0, false, 0, 0, 0, 100, 1, 0},
        {4, 2, 1, 12, -1, 0, 0, 4, 2, 1, 0, 0, 0, false, 0, false, 0, 0, 0, 100, 1, 0},
        {5, 2, 1, 12, -1, 0, 0, 4, 2, 1, 6, 0, 0, false, 0, false, 0, 0, 0, 100, 1, 0},
        {6, 2, 1, 12, -1, 0, 0, 4, 2, 1, 6, 0, 0, false, 2, false, 0, 0, 0, 100, 1, 0},
        {7, 2, 1, 14, -1, 0, 0, 4, 2, 1, 6, 0, 0, false, 2, false, 0, 0, 0, 100, 1, 0},
        {8, 2, 1, 14, -1, 0, 0, 4, 2, 1, 6, 1, 0, false, 2, false, 0, 0, 0, 100, 1, 0},
        {9, 2, 1, 14, -1, 0, 0, 4, 2, 1, 6, 1, 0, false, 2, true, 0, 0, 0, 100, 1, 0},
        {10, 2, 1, 14, -1, 0, 0, 4, 2, 1, 6, 1, 1, false, 2, true, 0, 0, 0, 100, 1, 0},
        {11, 2, 1, 14, -1, 0, 0, 4, 2, 1, 6, 1, 1, true, 2, true, 0, 0, 0, 100, 1, 0},
        {12, 2, 1, 14, 1, 7, 3, 4, 2, 1, 6, 1, 1, true, 2, true, 0, 0, 0, 100, 1, 0},
        {13, 2, 1, 14, 1, 7, 3, 4, 2, 1, 6, 1, 1, true, 2, true, 0, 0, 0, 100, 2, 1},
        {14, 2, 1, 14, 1, 7, 3, 4, 2, 1, 6, 1, 1, true, 2, true, 1, 5, 0, 100, 2, 1},
        {15, 2, 1, 14, 1, 7, 3, 4, 2, 1, 6, 1, 1, true, 2, true, 1, 5, 1, 100, 2, 1},
        {16, 2, 1, 14, 1, 7, 3, 4, 2, 1, 6, 1, 1, true, 2, true, 1, 5, 1, 60, 2, 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(::testing::Message() << "version " << row.version);
        char name[16];
        // The number is padded to two digits, so version 5 reads v05.scn.
        std::snprintf(name, sizeof name, "v%02d.scn", row.version);
        Units units;
        // Read without upgrading, and still Version() must give 16: the old layout is converted
        // while reading and the engine does not remember where it came from.
        ASSERT_TRUE(Read(units, Fixture(name), false)) << units.ReadError();
        EXPECT_EQ(units.Version(), 16);
        const OrderOfBattle& order = units.Order();

        EXPECT_EQ(units.Side(), 1);
        EXPECT_EQ(units.TurnNumber(), 3);
        EXPECT_EQ(units.LastTurn(), 12);
        EXPECT_EQ(units.ActualLastTurn(), row.actualLast);
        EXPECT_EQ(units.ScoringSide(), row.scoringSide);
        EXPECT_EQ(units.ScoredPoints(), row.scoredPoints);
        EXPECT_EQ(units.LossCount(LossVehicles, 0), 1);
        EXPECT_EQ(units.LossPoints(LossGuns, 0), 12);
        EXPECT_EQ(units.LossPoints(LossMen, 1), 3);
        EXPECT_EQ(units.LossPoints(LossLeaders, 1), 2);
        EXPECT_EQ(units.ScoredLossPoints(LossMen, 1), row.scoredMen1);
        EXPECT_EQ(units.Visibility(), 30);
        EXPECT_EQ(units.Ground(), 2);
        EXPECT_EQ(units.RuleFlags(), 5u);
        EXPECT_EQ(units.SoundSet(), row.soundSet);
        EXPECT_EQ(units.SmokeAllowance(1), row.smoke1);
        EXPECT_EQ(units.SpecialChargeAllowance(), row.special);
        EXPECT_EQ(units.IlluminationAllowance(0), row.illumination0);
        EXPECT_EQ(units.MineAllowance(1), row.mine1);
        EXPECT_EQ(units.ChemicalAllowance(0), row.chemical0);
        EXPECT_EQ(units.GasMasks(0), row.gasMask0);
        EXPECT_FALSE(units.GasMasks(1));

        const Units::Stack& stack = units.StackAt(2, 3);
        ASSERT_EQ(stack.Count(), 2);
        const Counter& squad = stack.First()->value;
        EXPECT_EQ(squad.GetItem(), order.FindById(13));
        EXPECT_EQ(squad.Facing(), Direction(Direction::DnR));
        EXPECT_EQ(squad.Slot().Value(), row.squadSlot);
        EXPECT_EQ(stack.Last()->value.Slot().Value(), row.leaderSlot);
        EXPECT_EQ(squad.Strength(), 8);
        EXPECT_EQ(squad.Condition(), 90);
        EXPECT_EQ(squad.Spent(), 3);
        EXPECT_EQ(squad.StatusWord(), 1024u);  // assaulting is cleared
        EXPECT_EQ(squad.Status2Word(), row.status2);
        EXPECT_EQ(squad.Timer(), row.timer);

        // Points -11 of a plain objective: an exit objective of 10.
        EXPECT_EQ(units.ObjectiveAt(4, 4), (Objective{10, Objective::Exit, row.variant44, NationalityFromName("Republican")}));
        EXPECT_EQ(units.ObjectiveAt(1, 1).type, row.objectiveType11);
        EXPECT_EQ(units.ObjectiveAt(1, 1).points, 25);

        ASSERT_EQ(units.Reinforcements().Count(), 1);
        const Reinforcement& reinforcement = units.Reinforcements().First()->value;
        EXPECT_EQ(reinforcement.chance, 80);
        EXPECT_EQ(reinforcement.entry, HexPos(3, 2));
        EXPECT_EQ(reinforcement.alternatives.Count(), row.alternatives);
        // In version 1 this counter, alone in its group, gets slot 1; from version 2 on the file's
        // 8 is kept.
        EXPECT_EQ(reinforcement.counters.First()->value.Slot().Value(), row.version > 1 ? 8 : 1);
        ASSERT_EQ(units.Releases().Count(), 1);
        EXPECT_TRUE(units.Releases().First()->value.triggered);
        ASSERT_EQ(units.Withdrawals().Count(), 1);
        EXPECT_EQ(units.Withdrawals().First()->value.turn, 5);
        EXPECT_EQ(units.Withdrawals().First()->value.chance, row.withdrawalChance);

        ASSERT_EQ(units.ScriptCount(), row.scripts);
        EXPECT_EQ(units.CurrentScriptIndex(), row.current);
        const AIScript& script = units.CurrentScript();
        ASSERT_EQ(script.waypoints.Count(), 1);
        const Waypoint& waypoint = script.waypoints.First()->value;
        EXPECT_EQ(waypoint.organisation, order.FindById(11));
        // In v12.scn the waypoint is the record "12 11 1530 4 4", so its 1530 has become step 6;
        // the result must match what the script section gives from version 13 on.
        EXPECT_EQ(waypoint.step, 6);
        EXPECT_EQ(waypoint.flags, 3u);
        EXPECT_EQ(waypoint.hex, HexPos(4, 4));
        EXPECT_EQ(script.name, row.version >= 13 ? "Push" : "AI Script #1");

        // Written again, it is a file of the current version that reads back
        // to the same bytes.
        const std::string once = Written(units);
        // The version stands alone on the first line, so three characters are enough to check it.
        EXPECT_EQ(once.substr(0, 3), "16\n");
        Units again;
        ASSERT_TRUE(Read(again, once)) << again.ReadError();
        EXPECT_EQ(Written(again), once);
    }
}

// A battle of an old version read without upgrading is saved in the current
// layout under the current version number, and reads back whole.
TEST_F(BattleFileTest, OldBattleSavedWithoutUpgradeReadsBackWhole)
{
    // If the save kept the number 12 on top of the current layout, the reader would look for
    // version 12 fields and misread what follows. Reading back with upgrading off as well shows
    // that the text is complete without that step.
    Units old;
    ASSERT_TRUE(Read(old, Fixture("v12.scn"), false)) << old.ReadError();
    EXPECT_EQ(old.Version(), 16);
    const std::string saved = Written(old);
    ASSERT_EQ(saved.substr(0, 3), "16\n");
    Units back;
    ASSERT_TRUE(Read(back, saved, false)) << back.ReadError();
    EXPECT_EQ(back.StackAt(2, 3).Count(), 2);
    EXPECT_EQ(back.StackAt(2, 3).First()->value.StatusWord(), 1024u);
    EXPECT_EQ(back.Reinforcements().Count(), 1);
    EXPECT_EQ(back.Withdrawals().Count(), 1);
    EXPECT_EQ(Written(back), saved);
}

// A bar in a title or script name is turned into one space, not removed, so "Crossing | at" comes
// back with three spaces and the length is kept. A bar in a file name is treated differently:
// there it fails the read.
TEST_F(BattleFileTest, TitleAndScriptNamesLoseTheirBars)
{
    std::string text = Replaced(BasicScenario(), "Crossing at Tarn Mill", "Crossing | at | Tarn Mill");
    text = Replaced(text, "0 100 Main", "0 100 Plan A|B");
    Units units;
    ASSERT_TRUE(Read(units, text)) << units.ReadError();
    EXPECT_EQ(units.Title(), "Crossing   at   Tarn Mill");
    EXPECT_EQ(units.Script(0).name, "Plan A B");
}

// The first script line ends in a space after its value and the third ends right at the value;
// both count as nameless. The default name uses the position in the list, so the third script is
// #3 although only one nameless script stands before it.
TEST_F(BattleFileTest, EmptyScriptNamesAreNumbered)
{
    const std::string text = Replaced(BasicScenario(), "1 0\n0 100 Main\n", "3 0\n0 100 \n0 50 Named\n0 20\n");
    Units units;
    ASSERT_TRUE(Read(units, text)) << units.ReadError();
    EXPECT_EQ(units.Script(0).name, "AI Script #1");
    EXPECT_EQ(units.Script(1).name, "Named");
    EXPECT_EQ(units.Script(2).name, "AI Script #3");
}

// Puts records in front of the "0" that closes the list. The hex flags 8 and then 64 for one hex
// must give 64: the later record replaces the earlier one, where merging would give 72. The
// counter record, kind 1, comes after kinds 4 and 17 and is still accepted.
TEST_F(BattleFileTest, RecordsInAnyOrderAndLaterOnesWin)
{
    const std::string text = Replaced(BasicScenario(), "0\n1 0\n", "4 3 3 8\n17 3 3 1\n4 3 3 64\n1 0 0 14 1 1 6 100 0 0 0 0\n0\n1 0\n");
    Units units;
    ASSERT_TRUE(Read(units, text)) << units.ReadError();
    EXPECT_EQ(units.HexFlags(3, 3), 64u);
    EXPECT_EQ(units.Works(3, 3).Value(), 1);
    EXPECT_EQ(units.StackAt(0, 0).Count(), 1);
}

// An arrived group and a reinforcement with a counter number of 0 are well formed, so the read
// succeeds, but nothing is kept for them. The lists therefore hold no entry without counters after
// a read.
TEST_F(BattleFileTest, EmptyGroupsAreDropped)
{
    const std::string text =
        Replaced(BasicScenario(), "0\n1 0\n", "8 1 0 0 0 2 2 0\n9 1944 6 3 8 0 50 0 0 0 2 2 0    0\n0\n1 0\n");
    Units units;
    ASSERT_TRUE(Read(units, text)) << units.ReadError();
    EXPECT_TRUE(units.ArrivedList(1).IsEmpty());
    EXPECT_TRUE(units.Reinforcements().IsEmpty());
}

TEST_F(BattleFileTest, RecordsEndAtTheEndOfAnOldFile)
{
    // Below version 13 neither the "0" nor a script section is needed.
    std::string text = Fixture("v12.scn");
    // The inner search moves to the waypoint record first, because earlier lines may end in 0 as
    // well. The text is cut at the closing "0" found from there, and the withdrawal record before
    // the cut must still be read.
    text = text.substr(0, text.find("0\n", text.find("12 11 1530")));
    Units units;
    ASSERT_TRUE(Read(units, text)) << units.ReadError();
    EXPECT_EQ(units.Withdrawals().Count(), 1);
    // From version 13 the script section must be there.
    std::string v13 = Fixture("v13.scn");
    // Removes the closing "0" together with "2 1", the start of the script section, so the text
    // ends after its records.
    v13 = v13.substr(0, v13.find("0\n2 1\n"));
    Units cut;
    EXPECT_FALSE(Read(cut, v13));
}

// Every row fails the read, with no out-of-range access; the sanitizer build
// runs this table.
TEST_F(BattleFileTest, MalformedScenariosFail)
{
    const std::string good = Fixture("full.scn");
    struct Row
    {
        const char* name;
        const char* from;
        const char* to;
    };
    // A row replaces one piece of the good text, and the piece has to be long enough to hit the
    // intended line. Many rows sit just past a limit: facings must be a single direction bit, so 0
    // and 3 fail; a works mask has six bits, so 64 fails; flag words are unsigned 32-bit numbers,
    // so -21 and 4294967296 fail. A release chance of -2147483648 fails since its positive form
    // does not fit in 32 bits.
    const Row rows[] = {
        {"version 0", "16\nFull", "0\nFull"},
        {"version 17", "16\nFull", "17\nFull"},
        {"version missing", "16\nFull", "sixteen\nFull"},
        {"month 13", "1944 6 3 7 20 1 4", "1944 13 3 7 20 1 4"},
        {"day 31 of June", "1944 6 3 7 20 1 4", "1944 6 31 7 20 1 4"},
        {"hour 24", "1944 6 3 7 20 1 4", "1944 6 3 24 20 1 4"},
        {"minute 60", "1944 6 3 7 20 1 4", "1944 6 3 7 60 1 4"},
        {"year 10000", "1944 6 3 7 20 1 4", "10000 6 3 7 20 1 4"},
        {"side to move 2", "1944 6 3 7 20 1 4", "1944 6 3 7 20 2 4"},
        {"scoring side 2", "-10 0 10 20 0 6", "-10 0 10 20 2 6"},
        {"first side -1", "0 21 30 3 2", "-1 21 30 3 2"},
        {"first side 2", "0 21 30 3 2", "2 21 30 3 2"},
        {"ground 5", "0 21 30 3 2", "0 21 30 5 2"},
        {"ground -1", "0 21 30 3 2", "0 21 30 -1 2"},
        {"map name with a bar", "test.map", "test|map"},
        {"parameter name with a bar", "test.par", "te|st.par"},
        {"map missing", "test.map", "missing.map"},
        {"map absolute", "test.map", "/etc/passwd"},
        {"map outside the folder", "test.map", "../test.map"},
        {"map is a folder", "test.map", "maps"},
        {"map is a FIFO", "test.map", "pipe.map"},
        {"order of battle missing", "test.oob", "missing.oob"},
        {"order of battle broken", "test.oob", "broken.oob"},
        {"record number 19", "10 3 2 0\n", "19 3 2 0\n"},
        {"record number -1", "10 3 2 0\n", "-1 3 2 0\n"},
        {"counter off the map", "1 0 0 17", "1 6 0 17"},
        {"counter at a negative hex", "1 0 0 17", "1 0 -1 17"},
        {"counter of a formation", "1 0 0 17", "1 0 0 11"},
        {"counter of an unknown id", "1 0 0 17", "1 0 0 999"},
        {"counter facing 3", "1 0 0 17 8 8", "1 0 0 17 3 8"},
        {"counter slot 0", "1 0 0 17 8 8", "1 0 0 17 8 0"},
        {"counter cut", "1 5 4 28 32 32 2 100 0 0 0 0", "1 5 4 28 32 32"},
        {"objective off the map", "2 5 2 8", "2 5 5 8"},
        {"objective type 4", "2 5 2 8 1 0 X", "2 5 2 8 4 0 X"},
        {"objective type -2", "2 5 2 8 1 0 X", "2 5 2 8 -2 0 X"},
        {"spotted value 3", "3 1 1 1 2", "3 1 1 1 3"},
        {"spotted value -1", "3 1 1 1 2", "3 1 1 1 -1"},
        {"spotted off the map", "3 1 1 1 2", "3 1 9 1 2"},
        {"hex flags off the map", "4 3 2 96", "4 30 2 96"},
        {"eliminated unknown", "5 24 8 8", "5 999 8 8"},
        {"exited of a formation", "6 16 1 1", "6 20 1 1"},
        {"reinforcement date", "9 1944 6 3 7 40 60", "9 1944 6 3 7 61 60"},
        {"reinforcement entry off the map", "60 1 2 5 5 0 2", "60 1 2 5 6 0 2"},
        {"reinforcement alternative off the map", "    5 1 30\n", "    5 9 30\n"},
        {"reinforcement counter unknown", "    27 32 32 3", "    99 32 32 3"},
        {"release unknown", "7 1944 6 3 7 30 -50 21", "7 1944 6 3 7 30 -50 999"},
        {"release date", "7 1944 6 3 7 30 -50 21", "7 1944 2 29 7 30 -50 21"},
        {"arrived side 2", "8 1 0 1 0 5 0 1", "8 2 0 1 0 5 0 1"},
        {"arrived side -1", "8 1 0 1 0 5 0 1", "8 -1 0 1 0 5 0 1"},
        {"arrived entry off the map", "8 1 0 1 0 5 0 1", "8 1 0 1 0 5 -1 1"},
        {"fortification owner 2", "10 3 2 0", "10 3 2 2"},
        {"fortification owner off the map", "10 3 2 0", "10 3 5 0"},
        {"smoke side -2", "14 2 1 1", "14 2 1 -2"},
        {"support of a formation", "11 26 2 1 3 2 0", "11 21 2 1 3 2 0"},
        {"support cut", "11 26 2 1 3 2 0\n13", "11 26 2 1 3\n13"},
        {"waypoint record unknown", "13 8 50 11", "12 999 1 1 1 0"},
        {"withdrawal unknown", "13 8 50 11", "13 8 50 999"},
        {"zone side 2", "15 1 2 2 1", "15 2 2 2 1"},
        {"zone cut", "15 1 2 2 1\n16", "15 1 2\n16"},
        {"facing 3", "16 3 2 4", "16 3 2 3"},
        {"facing 0", "16 3 2 4", "16 3 2 0"},
        {"facing off the map", "16 3 2 4", "16 3 7 4"},
        {"works mask 64", "17 3 2 6", "17 3 2 64"},
        {"works mask -1", "17 3 2 6", "17 3 2 -1"},
        {"barrage hex off the map", "0 0 0 4 5 0 5 4 2 3 26", "0 0 0 4 5 0 5 5 2 3 26"},
        {"barrage unit unknown", "0 0 0 4 5 0 5 4 2 3 26", "0 0 0 4 5 0 5 4 2 3 99"},
        {"barrage unit is a formation", "0 0 0 4 5 0 5 4 2 3 26", "0 0 0 4 5 0 5 4 2 3 20"},
        {"barrage date", "18 1944 6 3 7 20", "18 1944 6 3 7 99"},
        {"script count 0", "0\n2 1\n", "0\n0 0\n"},
        {"script count 1001", "0\n2 1\n", "0\n1001 0\n"},
        {"script count negative", "0\n2 1\n", "0\n-2 0\n"},
        {"current script past the count", "0\n2 1\n", "0\n2 2\n"},
        {"current script negative", "0\n2 1\n", "0\n2 -1\n"},
        {"script section missing", "0\n2 1\n", "0\n"},
        {"script waypoints cut", "21 1 2 2 0\n", ""},
        {"header cut after line 7", "test.map\ntest.oob\ntest.par\n", ""},
        {"rule flags negative", "0 21 30 3 2", "0 -21 30 3 2"},
        {"rule flags most negative", "0 21 30 3 2", "0 -2147483648 30 3 2"},
        {"rule flags past 32 bits", "0 21 30 3 2", "0 4294967296 30 3 2"},
        {"the same unit twice in a hex", "1 1 1 12 2 2", "1 1 1 13 2 2"},
        {"counter strength negative", "1 0 0 17 8 8 2 70", "1 0 0 17 8 8 -2 70"},
        {"counter condition negative", "1 0 0 17 8 8 2 70", "1 0 0 17 8 8 2 -70"},
        {"counter spent negative", "1 0 0 17 8 8 2 70 3", "1 0 0 17 8 8 2 70 -3"},
        {"counter status negative", "1 1 1 13 1 1 8 100 0 1024", "1 1 1 13 1 1 8 100 0 -1024"},
        {"counter status2 negative", "1 4 3 25 16 16 2 100 0 0 1 3", "1 4 3 25 16 16 2 100 0 0 -1 3"},
        {"counter timer negative", "1 4 3 25 16 16 2 100 0 0 1 3", "1 4 3 25 16 16 2 100 0 0 1 -3"},
        {"weapon load negative", "1 2 3 -290 4 4 1 100 0 0", "1 2 3 -290 4 4 1 100 0 -1"},
        {"hex flags negative", "4 3 2 96", "4 3 2 -96"},
        {"hex flags most negative", "4 3 2 96", "4 3 2 -2147483648"},
        {"eliminated counter status negative", "5 24 8 8 5 100 0 0", "5 24 8 8 5 100 0 -1"},
        {"reinforcement flags most negative", "60 1 2 5 5 0 2", "60 1 2 -2147483648 5 0 2"},
        {"reinforcement flags past 32 bits", "60 1 2 5 5 0 2", "60 1 2 4294967296 5 0 2"},
        {"reinforcement counter twice", "    24 32 32 5", "    27 32 32 5"},
        {"reinforcement alternative weight negative", "    5 1 30\n", "    5 1 -30\n"},
        {"arrived group flags negative", "8 1 0 1 0 5 0 1", "8 1 0 1 -1 5 0 1"},
        {"release chance most negative", "7 1944 6 3 7 30 -50 21", "7 1944 6 3 7 30 -2147483648 21"},
        {"script waypoint flags negative", "11 1 3 1 3\n", "11 1 3 1 -3\n"},
    };
    // Starts like a good file, with a header line and a battalion, and goes wrong only inside the
    // Begin block, so the file is found and opened and the refusal has to come from reading its
    // items.
    folder.Write("broken.oob", "2 100\nRepublican B 10 Battalion\nBegin\nZ 11 Nothing\n");
    std::filesystem::create_directories(folder.Root() / "maps");
    // Opening a FIFO for reading normally blocks until something opens it for writing. The reader
    // has to turn it down by its file type; a plain open would leave this test hanging instead of
    // failing.
    ASSERT_EQ(::mkfifo((folder.Root() / "pipe.map").c_str(), 0600), 0);
    Units live;
    ASSERT_TRUE(Read(live, good)) << live.ReadError();
    // Taken once, before the loop: the rows all run against the same live engine, so a change that
    // one failed read left behind would show in that row's comparison.
    const std::string before = Written(live);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const std::string text = Replaced(good, row.from, row.to);
        // Guards the table against the fixture: if the searched piece is no longer in full.scn,
        // the row would read a good scenario and prove nothing. ASSERT ends the whole test here,
        // so the rows after it do not run.
        ASSERT_NE(text, good);
        Units units;
        EXPECT_FALSE(Read(units, text));
        EXPECT_GT(units.ReadError().Length(), 0);
        // The first read, straight into an engine, checks only the refusal and its message, as
        // that engine may be left half filled. The same text then needs a new stream for the read
        // that must spare the live battle.
        std::istringstream in(text);
        EXPECT_FALSE(ReadIntoFreshEngine(live, [&](Units& fresh) { return fresh.ReadScenarioFile(in, true); }));
        EXPECT_EQ(Written(live), before);
    }
}

// The pieces of a weapon may lie in one hex in several counters (a dropped
// piece is a counter of its own).
TEST_F(BattleFileTest, PiecesOfOneWeaponShareAHex)
{
    // Doubles the line of weapon 15, taking the hex from three counters to four. For a squad the
    // same repetition is an error, as the row "the same unit twice in a hex" in the malformed
    // table shows.
    const std::string text = Replaced(Fixture("full.scn"), "1 1 1 15 1 1 1 100 0 1 0 0\n",
                                      "1 1 1 15 1 1 1 100 0 1 0 0\n1 1 1 15 1 1 1 100 0 1 0 0\n");
    Units units;
    ASSERT_TRUE(Read(units, text)) << units.ReadError();
    EXPECT_EQ(units.StackAt(1, 1).Count(), 4);
}

// A value above the bound of its field is refused with the field, the value
// and the bound, and the reader stops on the line that holds it (the line a
// file's error names); the same unit in a second hex is refused as well.
TEST_F(BattleFileTest, ValuesBeyondTheirBoundsAreRefusedAtTheirLine)
{
    const std::string good = Fixture("full.scn");
    struct Row
    {
        const char* field;
        const char* from;
        const char* to;
        const char* error;
        int line;
    };
    const Row rows[] = {
        {"strength", "1 0 0 17 8 8 2 70 3", "1 0 0 17 8 8 10000 70 3", "unit 17: strength 10000 is not 0 to 9999", 11},
        {"strength", "1 0 0 17 8 8 2 70 3", "1 0 0 17 8 8 2147483647 70 3",
         "unit 17: strength 2147483647 is not 0 to 9999", 11},
        {"condition", "1 0 0 17 8 8 2 70 3", "1 0 0 17 8 8 2 101 3", "unit 17: condition 101 is not 0 to 100", 11},
        {"spent", "1 0 0 17 8 8 2 70 3", "1 0 0 17 8 8 2 70 1000000", "unit 17: spent 1000000 is not 0 to 999999",
         11},
        {"timer", "1 4 3 25 16 16 2 100 0 0 1 3", "1 4 3 25 16 16 2 100 0 0 1 10000",
         "unit 25: timer 10000 is not 0 to 9999", 19},
        {"eliminated strength", "5 24 8 8 5 100 0 0", "5 24 8 8 10000 100 0 0",
         "record 5 (eliminated counter): unit 24: strength 10000 is not 0 to 9999", 30},
        {"a unit in a second hex", "1 1 1 12 2 2 1 100 0 0 0 0\n",
         "1 1 1 12 2 2 1 100 0 0 0 0\n1 4 3 12 2 2 1 100 0 0 0 0\n", "unit 12 is already in hex (1, 1)", 16},
        // The header: turns, victory values, losses, visibility, allowances.
        {"turn", "1944 6 3 7 20 1 4 12 13", "1944 6 3 7 20 1 10000 12 13", "turn 10000 is not 0 to 9999", 3},
        {"last turn", "1944 6 3 7 20 1 4 12 13", "1944 6 3 7 20 1 4 2147483647 13",
         "last turn 2147483647 is not 0 to 9999", 3},
        {"actual last turn", "1944 6 3 7 20 1 4 12 13", "1944 6 3 7 20 1 4 12 -1",
         "actual last turn -1 is not 0 to 9999", 3},
        {"victory threshold", "-10 0 10 20 0 6", "-10 0 10 1000000 0 6",
         "victory threshold 1000000 is not -999999 to 999999", 4},
        {"victory threshold", "-10 0 10 20 0 6", "-2147483648 0 10 20 0 6",
         "victory threshold -2147483648 is not -999999 to 999999", 4},
        {"scored points", "-10 0 10 20 0 6", "-10 0 10 20 0 2147483647",
         "scored points 2147483647 is not -99999999 to 99999999", 4},
        {"loss count", "1 4 4 5 5 5 1 2 2 0 0 0", "-1 4 4 5 5 5 1 2 2 0 0 0", "loss count -1 is not 0 to 999999", 5},
        {"loss points", "2 18 9 3 3 3 0 0 0 1 12 12", "2 18 9 3 3 3 0 0 0 1 2147483647 12",
         "loss points 2147483647 is not 0 to 99999999", 6},
        {"scored loss points", "2 18 9 3 3 3 0 0 0 1 12 12", "2 18 9 3 3 3 0 0 0 1 12 -1",
         "scored loss points -1 is not 0 to 99999999", 6},
        {"visibility", "0 21 30 3 2 4 5 1", "0 21 2147483647 3 2 4 5 1", "visibility 2147483647 is not 0 to 1000", 7},
        {"smoke allowance", "0 21 30 3 2 4 5 1", "0 21 30 3 2 -1 5 1", "smoke allowance -1 is not 0 to 9999", 7},
        {"special charge allowance", "0 21 30 3 2 4 5 1", "0 21 30 3 2 4 5 10000",
         "special charge allowance 10000 is not 0 to 9999", 7},
        {"illumination allowance", "4 5 1 6 7 8", "4 5 1 6 2147483647 8",
         "illumination allowance 2147483647 is not 0 to 9999", 7},
        {"mine allowance", "6 7 8 9 10 11", "6 7 -2147483648 9 10 11", "mine allowance -2147483648 is not 0 to 9999",
         7},
        {"chemical allowance", "8 9 10 11 1 0", "8 9 10 10000 1 0", "chemical allowance 10000 is not 0 to 9999", 7},
        // The records.
        {"objective points", "2 2 2 20 2 0 Nationalist", "2 2 2 10000 2 0 Nationalist",
         "record 2 (objective): points 10000 is not -10000 to 9999", 23},
        {"objective points, old exit form", "2 5 2 8 1 0 X", "2 5 2 -2147483648 0 0 X",
         "record 2 (objective): points -2147483648 is not -10000 to 9999", 25},
        {"reinforcement radius", "60 1 2 5 5 0 2", "60 1001 2 5 5 0 2",
         "record 9 (reinforcement): radius 1001 is not 0 to 1000", 32},
        {"reinforcement counter strength", "    27 32 32 3 100", "    27 32 32 10000 100",
         "record 9 (reinforcement): unit 27: strength 10000 is not 0 to 9999", 33},
        {"arrived group drift", "8 0 0 0 0 0 4 1", "8 0 0 2147483647 0 0 4 1",
         "record 8 (arrived group): drift 2147483647 is not 0 to 1000", 39},
        {"support shots", "11 26 2 1 3 2 0", "11 26 -1 1 3 2 0", "record 11 (support entry): shots -1 is not 0 to 9999",
         45},
        {"support delay", "11 26 2 1 3 2 0", "11 26 2 1 2147483647 2 0",
         "record 11 (support entry): delay 2147483647 is not 0 to 9999", 45},
        {"support calls left", "11 26 2 1 3 2 0", "11 26 2 1 3 10000 0",
         "record 11 (support entry): calls left 10000 is not 0 to 9999", 45},
        {"support call state", "11 26 2 1 3 2 0", "11 26 2 1 3 2 -2",
         "record 11 (support entry): call state -2 is not -1 to 29997", 45},
        {"zone radius", "15 1 2 2 1", "15 1 2 2 1001", "record 15 (zone): radius 1001 is not 0 to 1000", 47},
        {"zone centre", "15 1 2 2 1", "15 1 2147483647 2 1", "record 15 (zone): hex (2147483647, 2) lies off the", 47},
        {"barrage shots", "5 4 2 3 26", "5 4 -1 3 26", "record 18 (rolling barrage): shots -1 is not 0 to 9999", 50},
        {"barrage impacts", "5 4 2 3 26", "5 4 2 2147483647 26",
         "record 18 (rolling barrage): impacts 2147483647 is not 0 to 9999", 50},
    };
    // A refused file leaves the battle read before it as it was.
    Units live;
    std::istringstream first(good);
    ASSERT_TRUE(live.ReadScenarioFile(first, true)) << live.ReadError().c_str();
    const std::string before = Written(live);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string(row.field) + ": " + row.to);
        const std::string text = Replaced(good, row.from, row.to);
        ASSERT_NE(text, good);
        Units units;
        // Built here instead of going through the fixture's Read because LineReached below needs
        // the very stream the reader stopped in.
        std::istringstream in(text);
        EXPECT_FALSE(units.ReadScenarioFile(in, true));
        // Searches for the expected words inside the message, since it may say more around them;
        // the row for the zone's hex, for instance, gives only the start of its sentence.
        EXPECT_NE(std::string(units.ReadError().c_str()).find(row.error), std::string::npos) << units.ReadError().c_str();
        EXPECT_EQ(OrderOfBattle::LineReached(in), row.line);
        std::istringstream again(text);
        EXPECT_FALSE(ReadIntoFreshEngine(live, [&](Units& fresh) { return fresh.ReadScenarioFile(again, true); }));
        EXPECT_EQ(Written(live), before);
    }
}

// Every number of the order of battle at its bound is read; one past it fails
// the scenario with the file, the field, its bounds and the item's line, and
// leaves the battle read before it as it was.
TEST_F(BattleFileTest, OrderOfBattleValuesBeyondTheirBoundsFailTheScenario)
{
    // Takes the installed file as the base, so a row changes one number and the remaining items
    // stay as the scenario needs them.
    std::ifstream file(folder.Root() / "test.oob", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    const std::string oob = text.str();
    struct Row
    {
        const char* from;
        const char* to;
        const char* error;  // empty: read
        int line;
    };
    const Row rows[] = {
        {"2 100", "2 67108864", "", 0},
        {"2 100", "2 67108865", "next id 67108865 is not 0 to 67108864", 1},
        {"2 100", "2 -1", "next id -1 is not 0 to 67108864", 1},
        {"B 10 1st", "B 67108863 1st", "", 0},
        {"B 10 1st", "B 67108864 1st", "item id 67108864 is not 0 to 67108863", 2},
        {"L 12 5 3 0 Captain", "L 12 7 9999 999 Captain", "", 0},
        {"L 12 5 3 0 Captain", "L 12 0 0 0 Captain", "", 0},
        {"L 12 5 3 0 Captain", "L 12 8 3 0 Captain", "leader quality 8 is not 0 to 7", 6},
        {"L 12 5 3 0 Captain", "L 12 -2147483648 3 0 Captain", "leader quality -2147483648 is not 0 to 7", 6},
        {"L 12 5 3 0 Captain", "L 12 5 10000 0 Captain", "leader picture 10000 is not 0 to 9999", 6},
        {"L 12 5 3 0 Captain", "L 12 5 -1 0 Captain", "leader picture -1 is not 0 to 9999", 6},
        {"L 12 5 3 0 Captain", "L 12 5 3 1000 Captain", "leader armor 1000 is not 0 to 999", 6},
        {"L 12 5 3 0 Captain", "L 12 5 3 -1 Captain", "leader armor -1 is not 0 to 999", 6},
        {"S 13 8 4 1 0 First", "S 13 999 7 9999 999 First", "", 0},
        {"S 13 8 4 1 0 First", "S 13 1000 4 1 0 First", "team men 1000 is not 0 to 999", 7},
        {"S 13 8 4 1 0 First", "S 13 2147483647 4 1 0 First", "team men 2147483647 is not 0 to 999", 7},
        {"S 13 8 4 1 0 First", "S 13 -1 4 1 0 First", "team men -1 is not 0 to 999", 7},
        {"S 13 8 4 1 0 First", "S 13 8 8 1 0 First", "team quality 8 is not 0 to 7", 7},
        {"S 13 8 4 1 0 First", "S 13 8 -2147483648 1 0 First", "team quality -2147483648 is not 0 to 7", 7},
        {"S 13 8 4 1 0 First", "S 13 8 2147483647 1 0 First", "team quality 2147483647 is not 0 to 7", 7},
        {"S 13 8 4 1 0 First", "S 13 8 4 10000 0 First", "team picture 10000 is not 0 to 9999", 7},
        {"S 13 8 4 1 0 First", "S 13 8 4 1 1000 First", "team armor 1000 is not 0 to 999", 7},
        {"S 13 8 4 1 0 First", "S 13 8 4 1 2147483647 First", "team armor 2147483647 is not 0 to 999", 7},
        {"W 15 1 Rifle", "W 15 999 Rifle", "", 0},
        {"W 15 1 Rifle", "W 15 1000 Rifle", "weapon pieces 1000 is not 0 to 999", 9},
        {"W 15 1 Rifle", "W 15 -1 Rifle", "weapon pieces -1 is not 0 to 999", 9},
        {"V 17 4 Truck", "V 17 7 Truck", "", 0},
        {"V 17 4 Truck", "V 17 8 Truck", "vehicle quality 8 is not 0 to 7", 11},
        {"V 17 4 Truck", "V 17 -1 Truck", "vehicle quality -1 is not 0 to 7", 11},
        {"V 17 4 Truck", "V 17 4 Lorry", "no vehicle type is named \"Lorry\"", 12},
    };
    const std::string good = Fixture("full.scn");
    Units live;
    // Must be read before the loop starts to overwrite test.oob, so that the live battle rests on
    // the unchanged order of battle.
    ASSERT_TRUE(Read(live, good)) << live.ReadError().c_str();
    const std::string before = Written(live);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.to);
        const std::string changed = Replaced(oob, row.from, row.to);
        ASSERT_NE(changed, oob);
        // The scenario text stays the same for all rows. It names test.oob, so replacing that file
        // is enough to give the next read different items.
        folder.Write("test.oob", changed);
        const bool read = row.error[0] == '\0';
        Units units;
        EXPECT_EQ(Read(units, good), read) << units.ReadError().c_str();
        if (!read)
        {
            EXPECT_NE(std::string(units.ReadError().c_str())
                          .find(std::string("order of battle file \"test.oob\": ") + row.error +
                                ", at or before line " + std::to_string(row.line)),
                      std::string::npos)
                << units.ReadError().c_str();
            // The lambda calls the fixture's own Read, so the text is put into a new stream and no
            // second stream is needed here.
            EXPECT_FALSE(ReadIntoFreshEngine(live, [&](Units& fresh) { return Read(fresh, good); }));
            EXPECT_EQ(Written(live), before);
        }
    }
    folder.Write("test.oob", oob);
}

// The largest and smallest values a battle holds are written back exactly as
// they were read.
TEST_F(BattleFileTest, ExtremeValuesAreWrittenBackAsRead)
{
    struct Row
    {
        const char* from;
        const char* to;
    };
    // The flag words take 4294967295, the largest unsigned 32-bit number. The squad's status word
    // is 4294967279 instead, all bits but the one worth 16. The release chance goes down to
    // -2147483647, whose positive form still fits, one above the value that the malformed table
    // refuses.
    const Row rows[] = {
        {"0 21 30 3 2", "0 4294967295 30 3 2"},
        {"1 1 1 13 1 1 8 100 0 1024 0 0", "1 1 1 13 1 1 0 0 999999 4294967279 4294967295 9999"},
        {"1 4 3 23 16 16 7 90 0 8 0 0", "1 4 3 23 16 16 9999 100 0 8 0 0"},
        {"4 3 2 96", "4 3 2 4294967295"},
        {"60 1 2 5 5 0 2", "60 0 0 4294967295 5 0 2"},
        {"    5 1 30\n", "    5 1 2147483647\n"},
        {"7 1944 6 3 7 30 -50 21", "7 1944 6 3 7 30 -2147483647 21"},
        {"7 1944 6 3 8 0 100 22", "7 1944 6 3 8 0 2147483647 22"},
        {"13 8 50 11", "13 2147483647 0 11"},
        {"11 1 3 1 3\n", "11 1 3 1 4294967295\n"},
        {"1944 6 3 7 20 1 4 12 13", "1944 6 3 7 20 1 9999 9999 0"},
        {"-10 0 10 20 0 6", "-999999 0 10 999999 0 -99999999"},
        {"1 4 4 5 5 5 1 2 2 0 0 0", "999999 99999999 99999999 5 5 5 1 2 2 0 0 0"},
        {"3 2 4 5 1 6 7 8 9 10 11 1 0", "3 2 9999 0 9999 9999 9999 9999 9999 9999 9999 1 0"},
        {"2 2 2 20 2 0 Nationalist", "2 2 2 9999 2 0 Nationalist"},
        {"8 0 0 0 0 0 4 1", "8 0 1000 1000 0 0 4 1"},
        {"11 26 2 1 3 2 0", "11 26 9999 9999 9999 9999 29997"},
        {"15 1 2 2 1", "15 1 2 2 1000"},
        {"5 4 2 3 26", "5 4 9999 9999 26"},
    };
    std::string text = Fixture("full.scn");
    // The replacements pile up in one text, so a single battle holds all these limits at once. A
    // later row must therefore find its piece after the earlier ones: the first row leaves "3 2"
    // in place, which the row for the allowances starts with. A row that found nothing would show
    // below, as its new text would be missing from the output.
    for (const Row& row : rows)
        text = Replaced(text, row.from, row.to);
    Units units;
    ASSERT_TRUE(Read(units, text)) << units.ReadError();
    const std::string written = Written(units);
    for (const Row& row : rows)
        EXPECT_NE(written.find(row.to), std::string::npos) << row.to << " in\n" << written;
    Units again;
    ASSERT_TRUE(Read(again, written)) << again.ReadError();
    EXPECT_EQ(Written(again), written);
}

// An off-map waypoint is left out and the read goes on, unlike an off-map counter or objective,
// which fails it. The map has five rows, so row 9 drops one of three waypoints in a script, and
// row 7 drops the only one of an old file, whose script stays with an empty list.
TEST_F(BattleFileTest, OffMapScriptWaypointsAreDropped)
{
    const std::string text = Replaced(Fixture("full.scn"), "21 1 2 2 0\n", "21 1 2 9 0\n");
    Units units;
    ASSERT_TRUE(Read(units, text)) << units.ReadError();
    EXPECT_EQ(units.Script(1).waypoints.Count(), 2);
    const std::string old = Replaced(Fixture("v12.scn"), "12 11 1530 4 4", "12 11 1530 4 7");
    Units units12;
    ASSERT_TRUE(Read(units12, old)) << units12.ReadError();
    EXPECT_TRUE(units12.Script(0).waypoints.IsEmpty());
}

TEST_F(BattleFileTest, FileNameErrorsNameTheFile)
{
    struct Row
    {
        const char* name;
        const char* expect;
    };
    const Row rows[] = {
        {"/etc/passwd", "absolute"},
        {"../test.map", ".."},
        {"maps", "not a regular file"},
        {"nowhere.map", "not found"},
        {"te|st.map", "vertical bar"},
    };
    // The directory has to exist for its row: without it the error would be "not found" instead of
    // "not a regular file".
    std::filesystem::create_directories(folder.Root() / "maps");
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Units units;
        EXPECT_FALSE(Read(units, Replaced(BasicScenario(), "test.map", row.name)));
        const std::string error = units.ReadError().c_str();
        EXPECT_NE(error.find(row.expect), std::string::npos) << error;
        EXPECT_NE(error.find("map"), std::string::npos) << error;
    }
}

// A version-5 scenario cut right after its seventh line fails: it would
// otherwise read as a success holding the previous battle's map.
TEST_F(BattleFileTest, TruncatedOldHeaderFails)
{
    std::string text = Fixture("v05.scn");
    text = text.substr(0, text.find("test.map"));
    Units units;
    // The same engine reads the whole file first and the cut one next. It then still holds a map
    // and a header from the first read, and this is the state in which a missing rest of the
    // header could pass unnoticed.
    ASSERT_TRUE(Read(units, Fixture("v05.scn"))) << units.ReadError();
    EXPECT_FALSE(Read(units, text));
    EXPECT_NE(std::string(units.ReadError().c_str()).find("header"), std::string::npos) << units.ReadError();

    Units live;
    ASSERT_TRUE(Read(live, Fixture("v05.scn")));
    std::istringstream in(text);
    EXPECT_FALSE(ReadIntoFreshEngine(live, [&](Units& fresh) { return fresh.ReadScenarioFile(in, true); }));
    // The live engine must still have the map, six hexes wide, and the two counters of its first
    // read.
    EXPECT_EQ(live.Width(), 6);
    EXPECT_EQ(live.StackAt(2, 3).Count(), 2);
}

// A failed read leaves the live battle, and the program-wide capture factor,
// as they were.
TEST_F(BattleFileTest, FailedReadLeavesTheLiveBattleAlone)
{
    ParameterLayer live;
    ASSERT_TRUE(Read(live, Fixture("full.scn"))) << live.ReadError();
    // Set after the good read, so that 7 is the value in force when the fresh ParameterLayer below
    // builds its own parameter block.
    SetProgramCaptureFactor(7);
    const std::string before = Written(live);
    // Kept as a pointer: finding the same address after the failed read shows that the live order
    // of battle was not rebuilt, not merely that it has equal contents.
    const Item* squad = live.Order().FindById(13);

    // A mask of 99 is past the six direction bits, and record 17 stands near the end of the file,
    // so the read has already taken in most of the battle when it fails.
    const std::string corrupt = Replaced(Fixture("full.scn"), "17 3 2 6", "17 3 2 99");
    std::istringstream in(corrupt);
    String error;
    EXPECT_FALSE(ReadIntoFreshEngine(live, [&](ParameterLayer& fresh) { return fresh.ReadScenarioFile(in, true); },
                                     &error));
    EXPECT_NE(std::string(error.c_str()).find("17"), std::string::npos) << error;
    EXPECT_EQ(Written(live), before);
    EXPECT_EQ(live.Order().FindById(13), squad);
    EXPECT_EQ(ProgramCaptureFactor(), 7);

    // A good read replaces the battle; the engine object stays where it is.
    ParameterLayer* address = &live;
    std::istringstream basic(BasicScenario());
    ASSERT_TRUE(ReadIntoFreshEngine(live, [&](ParameterLayer& fresh) { return fresh.ReadScenarioFile(basic, true); },
                                    &error))
        << error;
    EXPECT_EQ(address, &live);
    EXPECT_EQ(live.Title(), "Crossing at Tarn Mill");
    // full.scn has a counter in this hex and the basic scenario has none, so an empty stack shows
    // that the old battle was replaced and not merged with the new one.
    EXPECT_EQ(live.StackAt(2, 3).Count(), 0);
    // The factor belongs to the program, not to the fixture, so a 7 left here would reach tests
    // that run later in the same process.
    SetProgramCaptureFactor(10);
}

// The check inside the lambda runs before the read. It shows that the setting is already in the
// fresh engine when reading starts; the check at the end shows that it is still there once live
// has taken the result over.
TEST_F(BattleFileTest, LeadersOnTopCarriesIntoTheFreshEngine)
{
    Units live;
    live.SetLeadersOnTop(true);
    std::istringstream in(BasicScenario());
    ASSERT_TRUE(ReadIntoFreshEngine(live, [&](Units& fresh) {
        EXPECT_TRUE(fresh.LeadersOnTop());
        return fresh.ReadScenarioFile(in, true);
    }));
    EXPECT_TRUE(live.LeadersOnTop());
}

// Reading works across the two kinds as well: a plain scenario text is accepted by ReadBattleFile,
// because at this layer nothing has to follow the scenario part.
TEST_F(BattleFileTest, BattleTailIsEmptyAtThisLayer)
{
    Units units;
    ASSERT_TRUE(Read(units, BasicScenario()));
    EXPECT_EQ(WrittenBattle(units), Written(units));
    std::istringstream in(BasicScenario());
    Units battle;
    EXPECT_TRUE(battle.ReadBattleFile(in));
}

}  // namespace
