/*
 * Checks how losses are carried out: spent movement shared between carrier and cargo, wrecks,
 * cargo leaving a destroyed carrier, weapons a reduced crew can no longer serve, and airborne
 * landings. Each test builds a small map, writes a stack as text with Put, calls one operation of
 * the engine and compares the stack that Describe reads back. ReduceCounter gathers destroyed
 * vehicles in a list owned by the caller, and PlaceWrecks puts them into the hex afterwards. Where
 * chance plays a part, ScriptedDraws supplies the random values in the order the rules ask for
 * them, in a scope that ends with the call.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Reduce.h"
#include "RulesFixture.h"
#include "Selection.h"
#include "TargetDraws.h"
#include "Units.h"
#include "WeaponUnit.h"

using rulestest::MapText;
using target_test::Draw;
using target_test::ScriptedDraws;

namespace
{

using ReduceEngine = rulestest::Engine<Reduce>;

// Five by five: water at (0, 0), woods at (4, 4), the rest clear.
const std::vector<std::string> Rows = {"a    ", "     ", "     ", "     ", "    f"};
// All on one level, so that height plays no part in the results.
const std::vector<std::string> FlatLevels = {"00000", "00000", "00000", "00000", "00000"};

// Builds the standard map in the caller's engine, with hedge rows or other side features where a
// test needs them, and returns the same engine. It has to run before any counter is put on the
// map.
ReduceEngine& Open(ReduceEngine& engine, const std::vector<rulestest::SideFeature>& features = {})
{
    engine.Build(MapText(Rows, FlatLevels, features));
    return engine;
}

// Positions count from 1 at the top of the stack. The node is used without a check, so the
// position must exist.
bool Has(ReduceEngine& e, int x, int y, int position, std::uint32_t status)
{
    return e.NodeAt(x, y, position)->value.HasStatus(status);
}

// --- Shared spent movement ---------------------------------------------------------

struct ShareCase
{
    // Becomes part of the googletest name, so it may hold letters and digits but no spaces, and
    // must be unique within the table.
    const char* name;
    const char* carrier;
    const char* cargo;
    int spent;  // the cargo's spent afterwards
};

// Googletest finds this overload by argument-dependent lookup and prints it when a row fails;
// without it the row would appear as raw bytes.
void PrintTo(const ShareCase& row, std::ostream* out)
{
    *out << row.name << ": " << row.cargo << " carried by " << row.carrier << " spends " << row.spent;
}

// Empty on purpose: it gives the suite a name and fixes the type of its parameter.
class ReduceShareSpentCases : public ::testing::TestWithParam<ShareCase>
{
};

// Allowances: truck 20, team 24, parachute vehicle 10, hulk 0.
TEST_P(ReduceShareSpentCases, RaisesTheCargoToTheCarriersShare)
{
    const ShareCase& c = GetParam();
    ReduceEngine engine;
    Open(engine);
    // Loose counters that stand in no hex; sharing between two counters needs no stack.
    Counter carrier = engine.MakeCounter(c.carrier);
    Counter cargo = engine.MakeCounter(c.cargo);
    // The result is both returned and stored in the cargo, so both are compared.
    EXPECT_EQ(engine.ShareSpent(carrier, cargo), c.spent);
    EXPECT_EQ(cargo.Spent(), c.spent);
}

// The cargo's spent becomes the larger of its own and the carrier's share, rounded up. A truck
// with 7 of 20 gives a team 7 x 24 / 20 = 8.4, so 9; a team with 13 of 24 gives the parachute
// vehicle 13 x 10 / 24 = 5.4, so 6. A truck with 30 of 20 counts as 20 of 20, the whole 24. The
// hulk has an allowance of 0, so no share can be formed and the team keeps its 1.
INSTANTIATE_TEST_SUITE_P(
    Rows, ReduceShareSpentCases,
    ::testing::ValuesIn(std::vector<ShareCase>{
        {"HalfTheCarriersAllowanceIsHalfTheCargos", "truck$10", "team", 12},
        {"TheShareIsRoundedUp", "truck$7", "team", 9},
        {"ACargoThatSpentMoreKeepsIt", "truck$10", "team$15", 15},
        {"SpentBeyondTheAllowanceCountsAsTheWholeAllowance", "truck$30", "team", 24},
        {"ACarrierThatSpentNothingChangesNothing", "truck", "team$3", 3},
        {"TwelveOfTwentyFourIsFiveOfTen", "team$12", "chute", 5},
        {"ThirteenOfTwentyFourIsSixOfTen", "team$13", "chute", 6},
        {"ACarrierWithoutAllowanceChangesNothing", "hulk$5", "team$1", 1},
    }),
    [](const ::testing::TestParamInfo<ShareCase>& info) { return std::string(info.param.name); });

// The cargo is whatever follows the carrier in the stack, up to the next counter that could carry
// the carrier or is its equal. Sharing also ends the set-up and hidden states of the cargo. The
// team gets 10 x 24 / 20 = 12, the mortar 1.5 rounded up to 2.
TEST(Reduce, ShareSpentWithCargoReachesWhatTheCarrierCarries)
{
    ReduceEngine engine;
    Open(engine);
    engine.Put(2, 2, "truck$10 team.s mortar.hs truck team");
    engine.ShareSpentWithCargo(engine.NodeAt(2, 2, 1));
    EXPECT_EQ(engine.NodeAt(2, 2, 2)->value.Spent(), 12);
    EXPECT_FALSE(Has(engine, 2, 2, 2, Counter::SetUp));
    EXPECT_EQ(engine.NodeAt(2, 2, 3)->value.Spent(), 2);  // 10 of 20 of a weapon's 3
    EXPECT_FALSE(Has(engine, 2, 2, 3, Counter::Hidden));
    EXPECT_FALSE(Has(engine, 2, 2, 3, Counter::SetUp));
    // The next vehicle ends the cargo.
    EXPECT_EQ(engine.NodeAt(2, 2, 5)->value.Spent(), 0);
}

// The same walk with smaller carriers. The first team passes 12 of 24 on to its mortar, 1.5 of 3
// and so 2, and stops at the second team, whose mortar stays at 0.
TEST(Reduce, ShareSpentWithCargoStopsAtWhatCouldCarryTheCarrier)
{
    ReduceEngine engine;
    Open(engine);
    // A team shares with its weapons, up to the next team.
    engine.Put(2, 2, "team$12 mortar.h team mortar");
    engine.ShareSpentWithCargo(engine.NodeAt(2, 2, 1));
    EXPECT_EQ(engine.NodeAt(2, 2, 2)->value.Spent(), 2);
    EXPECT_FALSE(Has(engine, 2, 2, 2, Counter::Hidden));
    EXPECT_EQ(engine.NodeAt(2, 2, 4)->value.Spent(), 0);
    // A weapon carries nothing and stops at the truck that could carry it.
    engine.Put(2, 2, "mortar$3 truck team");
    engine.ShareSpentWithCargo(engine.NodeAt(2, 2, 1));
    EXPECT_EQ(engine.NodeAt(2, 2, 3)->value.Spent(), 0);
}

// --- Wrecks ---------------------------------------------------------------------------

TEST(Reduce, MakeWreckLeavesADestroyedCounterOnTheGround)
{
    // The glider starts in the air with statuses, spent movement and condition that a wreck must
    // not keep.
    ReduceEngine engine;
    Open(engine);
    Counter glider = engine.MakeCounter("glider.hfi$3%80");
    glider.SetStatus(Counter::HullDown);
    ASSERT_TRUE(glider.IsAirborne());
    engine.MakeWreck(glider);
    EXPECT_TRUE(glider.HasStatus(Counter::Destroyed));
    EXPECT_TRUE(glider.HasStatus(Counter::OnGround));
    EXPECT_FALSE(glider.HasStatus(Counter::Hidden));
    EXPECT_FALSE(glider.HasStatus(Counter::Fixed));
    EXPECT_FALSE(glider.HasStatus(Counter::Immobile));
    EXPECT_FALSE(glider.HasStatus(Counter::HullDown));
    EXPECT_EQ(glider.Strength(), 0);
    EXPECT_EQ(glider.Condition(), 0);
    // This depends on the order: the condition falls to 0 first, and the spent movement is then
    // set to the allowance that remains, 10 and not 20.
    EXPECT_EQ(glider.Spent(), 10);  // the allowance at condition 0: half the speed of 20

    // A weapon keeps its selected load.
    Counter mortar = engine.MakeCounter("mortar");
    mortar.SetLoadIndex(3);
    engine.MakeWreck(mortar);
    EXPECT_TRUE(mortar.HasStatus(Counter::Destroyed));
    EXPECT_EQ(mortar.LoadIndex(), 3);
    // A newly made counter is not on the ground, so the status seen above was set by MakeWreck.
    EXPECT_FALSE(engine.MakeCounter("team").HasStatus(Counter::OnGround));
}

// The counters go into the list intact; PlaceWrecks turns them into wrecks, adds them below the
// stack in list order and empties the list, so a second call cannot place them twice.
TEST(Reduce, PlaceWrecksPutsThemAtTheBottomAndEmptiesTheList)
{
    ReduceEngine engine;
    Open(engine);
    engine.Put(2, 2, "team");
    List<Counter> wrecks;
    wrecks.Append(engine.MakeCounter("truck"));
    wrecks.Append(engine.MakeCounter("tank"));
    engine.PlaceWrecks(wrecks, 2, 2);
    EXPECT_TRUE(wrecks.IsEmpty());
    EXPECT_EQ(engine.Describe(2, 2), "team truck=0 tank=0");
    EXPECT_TRUE(Has(engine, 2, 2, 2, Counter::Destroyed));
    EXPECT_TRUE(Has(engine, 2, 2, 3, Counter::Destroyed));
}

// --- Leaving a carrier -------------------------------------------------------------

struct UnloadCase
{
    const char* name;
    const char* stack;
    // The counter that leaves, counted from 1 at the top of the stack.
    int position;
    const char* after;
};

void PrintTo(const UnloadCase& row, std::ostream* out)
{
    *out << row.name << ": counter " << row.position << " of " << row.stack << " leaves, giving " << row.after;
}

class ReduceUnloadCases : public ::testing::TestWithParam<UnloadCase>
{
};

// A counter that leaves its carrier moves up to just behind the last counter on foot, that is,
// before the first vehicle, or to the top if the stack begins with a vehicle. In "leader truck
// team mortar" the mortar passes the team and the truck and stops behind the leader.
TEST_P(ReduceUnloadCases, UnloadFromCarrier)
{
    const UnloadCase& c = GetParam();
    ReduceEngine engine;
    Open(engine);
    engine.Put(2, 2, c.stack);
    // Remembered before the call, because the counter may change its place in the stack and the
    // position then no longer finds it.
    const UnitItem* moving = engine.NodeAt(2, 2, c.position)->value.GetItem();
    const ListNode<Counter>* node = engine.UnloadFromCarrier(2, 2, engine.NodeAt(2, 2, c.position));
    EXPECT_EQ(engine.Describe(2, 2), c.after);
    // Must stop the test on null, since the next line uses the node.
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->value.GetItem(), moving);
}

INSTANTIATE_TEST_SUITE_P(Rows, ReduceUnloadCases,
                         ::testing::ValuesIn(std::vector<UnloadCase>{
                             {"ToJustBehindTheNearestCounterOnFoot", "team truck leader", 3, "team leader truck"},
                             {"PastEveryoneAboard", "leader truck team mortar", 4, "leader mortar truck team"},
                             {"ToTheTopWhenNoOneIsOnFoot", "truck team", 2, "team truck"},
                             {"NothingWhenAlreadyBehindSomeoneOnFoot", "team mortar", 2, "team mortar"},
                             {"NothingAtTheTop", "team truck", 1, "team truck"},
                         }),
                         [](const ::testing::TestParamInfo<UnloadCase>& info) { return std::string(info.param.name); });

// --- A destroyed carrier's cargo ---------------------------------------------------

TEST(Reduce, ACargoTeamLosesSomeMenAndStepsOutOfTheWreck)
{
    ReduceEngine engine;
    Open(engine);
    engine.Put(2, 2, "truck team.px");
    List<Counter> wrecks;
    int menLost = 0;
    // Taken before the truck is reduced. The truck leaves the stack at once, and position 2 would
    // then no longer be the team.
    ListNode<Counter>* team = engine.NodeAt(2, 2, 2);
    engine.ReduceCounter(engine.NodeAt(2, 2, 1), 2, 2, false, menLost, wrecks);
    EXPECT_EQ(wrecks.Count(), 1);
    {
        // 0.35 of 11 equally likely losses: 3 men.
        ScriptedDraws draws({{"men lost", 0.35}});
        // 0.35 x 11 = 3.85, cut to 3. There are eleven outcomes for ten men because losing no one
        // counts as well.
        engine.ReduceCounter(team, 2, 2, false, menLost, wrecks);
    }
    engine.PlaceWrecks(wrecks, 2, 2);
    EXPECT_EQ(menLost, 3);
    EXPECT_EQ(engine.Describe(2, 2), "team=7 truck=0");
    // The team that lost men is demoralised, and this replaces the pinned and disrupted states it
    // had before.
    EXPECT_TRUE(Has(engine, 2, 2, 1, Counter::Demoralized));
    EXPECT_FALSE(Has(engine, 2, 2, 1, Counter::Pinned));
    EXPECT_FALSE(Has(engine, 2, 2, 1, Counter::Disrupted));
    EXPECT_EQ(engine.LossCount(LossMen, 0), 3);
    EXPECT_EQ(engine.LossCount(LossVehicles, 0), 1);
}

// 0.05 x 11 = 0.55, cut to 0. Without a loss the team keeps its statuses and also its place behind
// the truck.
TEST(Reduce, ACargoTeamThatLosesNoOneIsUntouched)
{
    ReduceEngine engine;
    Open(engine);
    engine.Put(2, 2, "truck team.px");
    List<Counter> wrecks;
    int menLost = 0;
    {
        ScriptedDraws draws({{"men lost", 0.05}});
        engine.ReduceCounter(engine.NodeAt(2, 2, 2), 2, 2, false, menLost, wrecks);
    }
    EXPECT_EQ(menLost, 0);
    EXPECT_EQ(engine.Describe(2, 2), "truck team");
    EXPECT_TRUE(Has(engine, 2, 2, 2, Counter::Pinned));
    EXPECT_TRUE(Has(engine, 2, 2, 2, Counter::Disrupted));
    EXPECT_FALSE(Has(engine, 2, 2, 2, Counter::Demoralized));
}

// Water leaves nothing to chance: the script is empty and the full strength of 10 is lost. The
// mortar vanishes too, but adds nothing to the men lost.
TEST(Reduce, InWaterEveryManAndEveryPieceIsLost)
{
    ReduceEngine engine;
    Open(engine);
    engine.Put(0, 0, "truck team mortar");
    List<Counter> wrecks;
    int menLost = 0;
    ScriptedDraws none({});
    // Both nodes are fetched first, because each reduction takes a counter out and shifts the
    // positions of the rest.
    ListNode<Counter>* team = engine.NodeAt(0, 0, 2);
    ListNode<Counter>* mortar = engine.NodeAt(0, 0, 3);
    engine.ReduceCounter(engine.NodeAt(0, 0, 1), 0, 0, false, menLost, wrecks);
    engine.ReduceCounter(team, 0, 0, false, menLost, wrecks);
    engine.ReduceCounter(mortar, 0, 0, false, menLost, wrecks);
    EXPECT_EQ(menLost, 10);
    EXPECT_TRUE(engine.StackAt(0, 0).IsEmpty());
    EXPECT_EQ(engine.LossCount(LossMen, 0), 10);
}

// The flag gives clear ground the same outcome as water, again without a draw.
TEST(Reduce, WithAllLostEveryManDiesAnywhere)
{
    ReduceEngine engine;
    Open(engine);
    engine.Put(2, 2, "glider leader team");
    List<Counter> wrecks;
    // Starts at 2 to show that ReduceCounter adds to the count and does not reset it: 2 + 1 leader
    // + 10 men = 13. A caller has to set it to 0 before the first counter.
    int menLost = 2;
    ScriptedDraws none({});
    ListNode<Counter>* leader = engine.NodeAt(2, 2, 2);
    ListNode<Counter>* team = engine.NodeAt(2, 2, 3);
    engine.ReduceCounter(leader, 2, 2, true, menLost, wrecks);
    engine.ReduceCounter(team, 2, 2, true, menLost, wrecks);
    EXPECT_EQ(menLost, 13);
    EXPECT_EQ(engine.Describe(2, 2), "glider");
    EXPECT_EQ(engine.LossCount(LossLeaders, 0), 1);
}

// Separates three kinds of weapon aboard: one with strength, one without, and one that is part of
// the vehicle. None of them needs a draw or costs men.
TEST(Reduce, WeaponsOfADestroyedCarrier)
{
    ReduceEngine engine;
    Open(engine);
    engine.Put(2, 2, "team tank mortar mortar=0");
    List<Counter> wrecks;
    int menLost = 0;
    ScriptedDraws none({});
    // The tank's own gun dies with it; a piece with strength steps out; an
    // empty one is eliminated.
    ListNode<Counter>* tank = engine.NodeAt(2, 2, 2);
    ListNode<Counter>* mortar = engine.NodeAt(2, 2, 3);
    ListNode<Counter>* empty = engine.NodeAt(2, 2, 4);
    // Reduced from the bottom up. The mortar with strength moves up behind the team, and the tank
    // goes into the list of wrecks.
    engine.ReduceCounter(empty, 2, 2, false, menLost, wrecks);
    engine.ReduceCounter(mortar, 2, 2, false, menLost, wrecks);
    engine.ReduceCounter(tank, 2, 2, false, menLost, wrecks);
    EXPECT_EQ(engine.Describe(2, 2), "team mortar");
    EXPECT_EQ(wrecks.Count(), 1);
    EXPECT_EQ(menLost, 0);

    engine.Put(3, 3, "tank");
    // The gun belongs to the tank's unit data and is not in the stack by itself, so the test adds
    // a counter for it by hand. The list may be null or empty, hence the check before it is used.
    const List<WeaponUnit*>* contents = engine.Unit("tank")->Contents();
    ASSERT_TRUE(contents && contents->First());
    engine.StackAt(3, 3).Append(Counter(contents->First()->value));
    ASSERT_EQ(engine.StackAt(3, 3).Count(), 2);
    engine.ReduceCounter(engine.NodeAt(3, 3, 2), 3, 3, false, menLost, wrecks);
    // The gun is gone and the tank remains: a built-in weapon does not step out as a loose mortar
    // does.
    EXPECT_EQ(engine.StackAt(3, 3).Count(), 1);
}

// 0.999 x 11 = 10.989, cut to 10, so no one survives. The draws after that belong to the mortar,
// which loses its piece while the team is being reduced.
TEST(Reduce, ACargoTeamWipedOutLosesItsWeaponsFirst)
{
    ReduceEngine engine;
    Open(engine);
    engine.Put(2, 2, "truck team mortar");
    List<Counter> wrecks;
    int menLost = 0;
    {
        ScriptedDraws draws({{"men lost: all ten", 0.999}, {"the mortar's piece", 0.3}, {"an empty load", 0.3}});
        engine.ReduceCounter(engine.NodeAt(2, 2, 2), 2, 2, false, menLost, wrecks);
    }
    EXPECT_EQ(menLost, 10);
    // The mortar stays in the stack with strength 0. The team is the one counter listed as
    // eliminated.
    EXPECT_EQ(engine.Describe(2, 2), "truck mortar=0");
    EXPECT_EQ(engine.Eliminated().Count(), 1);
}

// --- Weapons the crew cannot serve ----------------------------------------------------

struct LossesCase
{
    const char* name;
    const char* stack;  // the crew first
    // True leaves the dropped pieces in the hex as abandoned counters, false loses them for good.
    bool split;
    // In the order the rules ask for them. The text beside each value tells a reader what the draw
    // decides.
    std::vector<Draw> draws;
    const char* after;
};

void PrintTo(const LossesCase& row, std::ostream* out)
{
    *out << row.name << ": " << row.stack << (row.split ? " with" : " without") << " split, "
         << row.draws.size() << " draws, giving " << row.after;
}

class ReduceApplyLossesCases : public ::testing::TestWithParam<LossesCase>
{
};

// The crew is the counter at position 1, and the weapons behind it are cut down to what it can
// serve. With two mortars the first is picked and the second may replace it: 0.1 does, so the
// second mortar is dropped and stands before the crew as an abandoned piece; 0.7 does not, so the
// first is lost and, without split, nothing appears in its place. Emptied counters stay in the
// stack with strength 0.
TEST_P(ReduceApplyLossesCases, ApplyLosses)
{
    const LossesCase& c = GetParam();
    ReduceEngine engine;
    Open(engine);
    engine.Put(2, 2, c.stack);
    {
        // The script covers ApplyLosses alone; building the stack and describing it stay outside.
        ScriptedDraws draws(c.draws);
        engine.ApplyLosses(engine.NodeAt(2, 2, 1), 2, 2, c.split);
    }
    EXPECT_EQ(engine.Describe(2, 2), c.after);
}

// A crew of 2 ("crew"), mortars needing 3, machineguns 1, flags none.
INSTANTIATE_TEST_SUITE_P(
    Rows, ReduceApplyLossesCases,
    ::testing::ValuesIn(std::vector<LossesCase>{
        {"AnEnoughCrewKeepsEverything", "team mortar mortar", true, {}, "team mortar mortar"},
        {"ALoneCrewServedWeaponIsKept", "crew mortar", true, {{"the mortar's piece", 0.5}, {"an empty load", 0.5}},
         "crew mortar"},
        {"OfTwoMortarsOneIsDropped", "crew mortar mortar", true,
         {{"first piece", 0.9}, {"second piece replaces it", 0.1}, {"an empty load", 0.5}, {"the other piece", 0.3},
          {"an empty load", 0.5}},
         "mortar crew mortar mortar=0"},
        {"WithoutSplitThePieceIsLost", "crew mortar mortar", false,
         {{"first piece", 0.9}, {"second piece does not replace it", 0.7}, {"an empty load", 0.5},
          {"the other piece", 0.3}, {"an empty load", 0.5}},
         "crew mortar=0 mortar"},
        {"AWeaponNeverDividedIsDroppedWhole", "crew howitzer=2", true,
         {{"first piece", 0.9}, {"second piece", 0.9}, {"an empty load", 0.5}}, "howitzer=2 crew howitzer=0"},
        {"PersonalWeaponsGoFirst", "crew=1 mg=2 mortar", false,
         {{"first piece", 0.2}, {"second piece", 0.2}, {"an empty load", 0.9}, {"the last piece", 0.4},
          {"an empty load", 0.9}, {"the mortar, not required", 0.4}, {"an empty load", 0.9}},
         "crew=1 mg=0 mortar"},
        {"EquipmentIsDroppedWithItsChance", "crew=1 mg=2 flag=3", true,
         {{"first piece", 0.2}, {"second piece", 0.9}, {"an empty load passes", 0.7}, {"flag 1", 0.5},
          {"flag 2", 0.6}, {"flag 3", 0.1}},
         "mg flag crew=1 mg flag=2"},
        {"ACrewWithoutMenDropsEverything", "crew=0 mortar", false,
         {{"the mortar's piece", 0.5}, {"an empty load", 0.5}}, "crew=0 mortar=0"},
    }),
    [](const ::testing::TestParamInfo<LossesCase>& info) { return std::string(info.param.name); });

// The second draw of 0.9 does not replace the first pick, so the first mortar is dropped both
// times. Its condition goes from 80 to 40, and from 40 to 20, which is raised to 25.
TEST(Reduce, AnAbandonedPieceHasHalfTheConditionAtLeastTwentyFive)
{
    ReduceEngine engine;
    Open(engine);
    engine.Put(2, 2, "crew mortar%80 mortar%40");
    {
        ScriptedDraws draws({{"first", 0.9}, {"second", 0.9}, {"empty", 0.9}, {"other", 0.9}, {"empty", 0.9}});
        engine.ApplyLosses(engine.NodeAt(2, 2, 1), 2, 2, true);
    }
    // The abandoned piece stands before the crew, so it is now the counter at position 1.
    EXPECT_EQ(engine.NodeAt(2, 2, 1)->value.Condition(), 40);
    engine.Put(2, 2, "crew mortar%40 mortar%30");
    {
        ScriptedDraws draws({{"first", 0.9}, {"second", 0.9}, {"empty", 0.9}, {"other", 0.9}, {"empty", 0.9}});
        engine.ApplyLosses(engine.NodeAt(2, 2, 1), 2, 2, true);
    }
    EXPECT_EQ(engine.NodeAt(2, 2, 1)->value.Condition(), 25);
}

// --- Abandoned pieces ------------------------------------------------------------------

TEST(Reduce, AnAbandonedMachinegunJoinsOneOfItsKindBeforeAnyCarrier)
{
    // The piece adds to the strength of the loose machinegun at the top, and no new counter is
    // made. The counter it came from stays, with strength 0.
    ReduceEngine engine;
    Open(engine);
    engine.Put(2, 2, "mg team mg");
    EXPECT_EQ(engine.SplitOff(engine.NodeAt(2, 2, 3), 2, 2, 50), 1);
    EXPECT_EQ(engine.Describe(2, 2), "mg=2 team mg=0");
}

TEST(Reduce, AnAbandonedPieceStandsBeforeTheFirstCounterThatCouldCarryIt)
{
    // Follows a machinegun of two pieces until it is empty. The first piece becomes a new counter
    // before the truck, the second joins that counter, and the third call finds nothing left and
    // returns 0.
    ReduceEngine engine;
    Open(engine);
    engine.Put(2, 2, "truck team mg=2$1");
    engine.NodeAt(2, 2, 3)->value.SetLoadIndex(2);
    engine.NodeAt(2, 2, 3)->value.SetStatus(Counter::HoldFire);
    EXPECT_EQ(engine.SplitOff(engine.NodeAt(2, 2, 3), 2, 2, 60), 1);
    EXPECT_EQ(engine.Describe(2, 2), "mg truck team mg");
    const Counter& abandoned = engine.NodeAt(2, 2, 1)->value;
    // Spent movement and selected load come from the original counter, the condition comes from
    // the argument, and the hold-fire order is not passed on.
    EXPECT_EQ(abandoned.Spent(), 1);
    EXPECT_EQ(abandoned.Condition(), 60);
    EXPECT_EQ(abandoned.LoadIndex(), 2);
    EXPECT_FALSE(abandoned.HasStatus(Counter::HoldFire));
    EXPECT_FALSE(abandoned.HasStatus(Counter::Hidden));
    // The new counter at the top has moved the machinegun from position 3 to 4.
    EXPECT_EQ(engine.SplitOff(engine.NodeAt(2, 2, 4), 2, 2, 60), 1);
    EXPECT_EQ(engine.Describe(2, 2), "mg=2 truck team mg=0");
    EXPECT_EQ(engine.SplitOff(engine.NodeAt(2, 2, 4), 2, 2, 60), 0);
}

// Hiding needs both cover and fog of war: woods without fog and clear ground with fog each leave
// the piece visible.
TEST(Reduce, AnAbandonedPieceHidesInWoodsUnderFogOfWar)
{
    ReduceEngine engine;
    Open(engine);
    engine.Put(4, 4, "team mg=2");
    engine.SplitOff(engine.NodeAt(4, 4, 2), 4, 4, 50);
    EXPECT_FALSE(Has(engine, 4, 4, 1, Counter::Hidden));
    engine.fog[1] = true;
    // This piece joins the visible counter from the first split, so the stack is set up anew below
    // to see a counter that is created under fog.
    engine.SplitOff(engine.NodeAt(4, 4, 3), 4, 4, 50);
    EXPECT_EQ(engine.Describe(4, 4), "mg=2 team mg=0");
    engine.Put(4, 4, "team mg=2");
    engine.SplitOff(engine.NodeAt(4, 4, 2), 4, 4, 50);
    EXPECT_TRUE(Has(engine, 4, 4, 1, Counter::Hidden));
    engine.Put(3, 3, "team mg=2");
    engine.SplitOff(engine.NodeAt(3, 3, 2), 3, 3, 50);
    EXPECT_FALSE(Has(engine, 3, 3, 1, Counter::Hidden));
}

// --- Landing ---------------------------------------------------------------------------

struct LandingCase
{
    // Used as the googletest name, so it must be a plain identifier.
    const char* name;
    HexPos hex;
    const char* stack;
    std::vector<int> selected;
    // Features on hex sides, added to the standard map for this row alone. A hedge row threatens a
    // glider just on the side it faces.
    std::vector<rulestest::SideFeature> features;
    std::vector<Draw> draws;
    const char* after;
    // Men lost in this landing.
    int menLost;
    // True for a glider that crashes. A parachute drop into water loses its cargo without setting
    // it.
    bool impact;
    // False when a glider crashes or a parachute drop ends in water: the selection is then
    // emptied.
    bool selectionKept;
};

void PrintTo(const LandingCase& row, std::ostream* out)
{
    *out << row.name << ": " << row.stack << " at (" << row.hex.x << ", " << row.hex.y << "), "
         << row.draws.size() << " draws, giving " << row.after << ", " << row.menLost << " men lost";
}

class ReduceLandingCases : public ::testing::TestWithParam<LandingCase>
{
};

TEST_P(ReduceLandingCases, LandAirborne)
{
    const LandingCase& c = GetParam();
    ReduceEngine engine;
    Open(engine, c.features);
    engine.Put(c.hex.x, c.hex.y, c.stack);
    Selection selection(c.hex, c.selected);
    // Starts at -1 so that rows without losses prove something: LandAirborne has to set the count
    // itself and, unlike ReduceCounter, does not add to it.
    int menLost = -1;
    {
        ScriptedDraws draws(c.draws);
        engine.LandAirborne(selection, menLost);
    }
    EXPECT_EQ(engine.Describe(c.hex.x, c.hex.y), c.after);
    EXPECT_EQ(menLost, c.menLost);
    EXPECT_EQ(engine.ImpactFlag(), c.impact);
    EXPECT_EQ(!selection.IsEmpty(), c.selectionKept);
}

// Glider and parachute allowances 20 and 10; maximum stacking 40.
INSTANTIATE_TEST_SUITE_P(
    Rows, ReduceLandingCases,
    ::testing::ValuesIn(std::vector<LandingCase>{
        {"AGliderThatUsedItsWholeAllowanceLandsSafely", HexPos(2, 2), "glider$20 team", {1, 2}, {},
         {{"stacking", 0.5}, {"allowance", 0.0}}, "glider team", 0, false, true},
        {"AGliderWithAllowanceLeftMayCrash", HexPos(2, 2), "glider$10 team", {1, 2}, {},
         {{"stacking", 0.5}, {"allowance: 10 left > 0.4 of 20", 0.4}, {"men lost", 0.5}}, "team=5 glider=0", 5, true,
         false},
        {"AGliderWithAllowanceLeftMayLandSafely", HexPos(2, 2), "glider$10 team", {1, 2}, {},
         {{"stacking", 0.5}, {"allowance: 10 left < 0.6 of 20", 0.6}}, "glider team", 0, false, true},
        {"AGliderFacingAHedgeRowCrashesOnAnEvenChance", HexPos(2, 2), "glider$20^8 team", {1}, {{2, 2, 6, 8}},
         {{"stacking", 0.5}, {"allowance", 0.9}, {"hedge row", 0.4}, {"men lost", 0.0}}, "team glider=0", 0, true,
         false},
        {"AGliderFacingAHedgeRowMayLandSafely", HexPos(2, 2), "glider$20^8 team", {1}, {{2, 2, 6, 8}},
         {{"stacking", 0.5}, {"allowance", 0.9}, {"hedge row", 0.6}}, "glider team", 0, false, true},
        {"AHedgeRowOnAnotherSideIsNoDanger", HexPos(2, 2), "glider$20^8 team", {1}, {{2, 2, 6, 1}},
         {{"stacking", 0.5}, {"allowance", 0.9}}, "glider team", 0, false, true},
        {"AGliderCrashesInWoodsWithoutADraw", HexPos(4, 4), "glider$20 team", {1}, {}, {{"men lost", 0.95}},
         "glider=0", 10, true, false},
        {"AGliderCrashesInWater", HexPos(0, 0), "glider$20 team mortar", {1}, {}, {}, "glider=0", 10, true, false},
        {"ACrowdedHexFailsTheStackingTest", HexPos(2, 2), "team team team glider$20 team", {4}, {},
         {{"stacking: 30 + 10 > 0.5 of 40", 0.5}, {"men lost", 0.1}}, "team team team team=9 glider=0", 1, true,
         false},
        {"AParachuteDropIntoWaterLosesItsCargo", HexPos(0, 0), "chute team", {1}, {}, {}, "chute", 10, false, false},
        {"AParachuteDropOnClearGroundShares", HexPos(2, 2), "chute$5 team", {1}, {}, {{"stacking", 0.5}},
         "chute team", 0, false, true},
        {"UnselectedGlidersDoNotLand", HexPos(2, 2), "glider team", {2}, {}, {}, "glider team", 0, false, true},
        {"OtherVehiclesDoNotLand", HexPos(2, 2), "truck team", {1, 2}, {}, {}, "truck team", 0, false, true},
    }),
    [](const ::testing::TestParamInfo<LandingCase>& info) { return std::string(info.param.name); });

// Just the glider is selected, yet its cargo shares the movement as well. 20 of 20 is the whole
// allowance, so the team goes to 24 and the mortar to 3.
TEST(Reduce, ALandedGliderHasSpentItsAllowanceAndItsCargoTheShare)
{
    ReduceEngine engine;
    Open(engine);
    engine.Put(2, 2, "glider$20 team mortar");
    Selection selection(HexPos(2, 2), {1});
    int menLost = 0;
    {
        ScriptedDraws draws({{"stacking", 0.5}, {"allowance", 0.5}});
        engine.LandAirborne(selection, menLost);
    }
    EXPECT_EQ(engine.NodeAt(2, 2, 1)->value.Spent(), 20);
    EXPECT_EQ(engine.NodeAt(2, 2, 2)->value.Spent(), 24);
    EXPECT_EQ(engine.NodeAt(2, 2, 3)->value.Spent(), 3);
}

// The impact and hit flags belong to the battle in progress and must not outlive it. They are set
// again before each call, so that every way of starting or reading a battle has to clear them by
// itself. What the calls return is not looked at.
TEST(Reduce, SoundFlagsAreClearedByStartsAndReads)
{
    ReduceEngine engine;
    Open(engine);
    engine.SetImpactFlag(true);
    engine.SetHitFlag(true);
    engine.Reset();
    EXPECT_FALSE(engine.ImpactFlag());
    EXPECT_FALSE(engine.HitFlag());
    engine.SetImpactFlag(true);
    std::istringstream nothing("");
    engine.ReadBattleFile(nothing);
    EXPECT_FALSE(engine.ImpactFlag());
    engine.SetHitFlag(true);
    std::istringstream scenario("");
    engine.StartScenario(scenario, 0);
    EXPECT_FALSE(engine.HitFlag());
    engine.SetHitFlag(true);
    std::istringstream file("");
    engine.ReadScenarioFile(file, false);
    EXPECT_FALSE(engine.HitFlag());
}

// Zero allowances and stacking limits divide nothing.
TEST(Reduce, ZeroAllowancesAndLimitsAreSafe)
{
    // A limit of 0 makes the stacking threshold 0.5 x 0 = 0, so any team outside the glider is too
    // much and the glider crashes.
    ReduceEngine engine;
    Open(engine);
    engine.SetParameter(Parameters::MaximumStacking, 0);
    engine.Put(2, 2, "team glider$20 team");
    Selection selection(HexPos(2, 2), {2});
    int menLost = 0;
    {
        // The team outside weighs 10 > 0: the stacking test fails.
        ScriptedDraws draws({{"stacking", 0.5}, {"men lost", 0.0}});
        engine.LandAirborne(selection, menLost);
    }
    EXPECT_TRUE(engine.ImpactFlag());
    // With 3 spent of an allowance of 0 the share would be 3 / 0; the team must simply stay at 0.
    Counter hulk = engine.MakeCounter("hulk$3");
    Counter team = engine.MakeCounter("team");
    EXPECT_EQ(engine.ShareSpent(hulk, team), 0);
}

}  // namespace
