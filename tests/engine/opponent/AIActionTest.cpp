// The opponent's unit actions and its judgement of the battle: what units
// and loads are worth, who attacks, hold-up and step-up orders, heavy
// weapons picked up, engineers' shots and single steps.

#include "Control.h"

#include "AITestEngine.h"
#include "TargetDraws.h"

#include "AIAssignment.h"
#include "LoadType.h"
#include "Objective.h"
#include "Random.h"
#include "UnitItem.h"
#include "Waypoint.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace
{

using Engine = ai_test::AIEngineOf<Control>;

// Turns a row's description into a test name. GoogleTest accepts only letters, digits and
// underscores there and needs the names of a suite to be unique, so two rows that differ only in
// punctuation would clash: "too few men" becomes "too_few_men".
template <class Row>
std::string RowName(const ::testing::TestParamInfo<Row>& info)
{
    std::string name = info.param.name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

// ASSERT_TRUE leaves only this function, not the calling test. After a failed Build the caller
// still runs on, so the first failure reported is the one to look at.
void Prepare(Engine& engine)
{
    ASSERT_TRUE(engine.Build(10, 10));
    engine.SetControl(0, 1);
}

int Nationality(const Engine& engine, const char* item)
{
    return engine.Unit(item)->Nationality();
}

// Copies the steps in list order, so a comparison with an expected vector checks the order of the
// waypoints as well as their turns.
std::vector<int> WaypointSteps(Engine& engine)
{
    std::vector<int> steps;
    for (const ListNode<Waypoint>* w = engine.CurrentScript().waypoints.First(); w; w = w->next)
        steps.push_back(w->value.step);
    return steps;
}

// --- Worth -----------------------------------------------------------------------------------

struct LoadRow
{
    const char* name;
    int lethality;
    int penetration;
    int range;
    int value;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// row type. Without it a failing row would be shown as raw bytes instead of its description.
void PrintTo(const LoadRow& row, std::ostream* out)
{
    *out << row.name;
}

class AIAssignmentLoadValue : public ::testing::TestWithParam<LoadRow>
{
};

TEST_P(AIAssignmentLoadValue, ALoadIsWorthWhatItsLethalityAndRangeGive)
{
    const LoadRow& row = GetParam();
    LoadType load;
    load.lethality = row.lethality;
    load.penetration = row.penetration;
    load.effectiveRange = row.range;
    EXPECT_EQ(AIAssignment::LoadValue(load), row.value);
}

// The rows sit on both sides of each boundary. At range 10 or more, lethality 100 gives 100,
// doubled from penetration 100 on (99 does not count); lethality 50 to 99 gives 50, doubled from
// penetration 30 on; lethality 20 gives 15 and 19 gives nothing. At range 9 even lethality 150 is
// worth 0, yet at range 1 lethality 100 still gives 10.
INSTANTIATE_TEST_SUITE_P(Rows, AIAssignmentLoadValue,
                         ::testing::Values(LoadRow{"heavy at point blank", 100, 0, 1, 10},
                                           LoadRow{"heavy at middle range", 150, 200, 9, 0},
                                           LoadRow{"heavy long range piercing", 100, 100, 10, 200},
                                           LoadRow{"heavy long range", 100, 99, 10, 100},
                                           LoadRow{"medium long range piercing", 50, 30, 12, 100},
                                           LoadRow{"medium long range", 99, 29, 10, 50},
                                           LoadRow{"medium short range", 99, 100, 9, 0},
                                           LoadRow{"light long range", 20, 0, 10, 15},
                                           LoadRow{"light short range", 49, 0, 1, 0},
                                           LoadRow{"feeble long range", 19, 100, 30, 0}),
                         RowName<LoadRow>);

TEST(AIAssignmentValue, UnitsAreWorthTheirMenTheirArmourAndTheirWeapons)
{
    Engine engine;
    Prepare(engine);
    // Read from the item instead of written as a number, so the expectations below survive a
    // change of the team's quality in the data set.
    const int quality = engine.Unit("team")->Quality();
    EXPECT_EQ(AIAssignment::CounterValue(engine.MakeCounter("team=5")), 5 * quality);
    EXPECT_EQ(AIAssignment::CounterValue(engine.MakeCounter("leader")), 2 * engine.Unit("leader")->Quality());
    EXPECT_EQ(AIAssignment::CounterValue(engine.MakeCounter("truck")), 50);   // armour 0
    EXPECT_EQ(AIAssignment::CounterValue(engine.MakeCounter("scout")), 50);   // armour 10
    EXPECT_EQ(AIAssignment::CounterValue(engine.MakeCounter("tank")), 400);   // armour 30
    // Shell: lethality 100, penetration 6, range 30.
    EXPECT_EQ(AIAssignment::CounterValue(engine.MakeCounter("howitzer=2")), 200);
    EXPECT_EQ(AIAssignment::CounterValue(engine.MakeCounter("mg")), 0);
    // A unit with the weapons it carries, up to the next unit.
    engine.Put(2, 2, "team=5 howitzer mg team=1");
    // Positions count from 1. The team at 1 brings 5 men times quality, the howitzer adds 100 for
    // its one piece and the MG adds 0; the sum stops at the second team, whose man must not be
    // counted here.
    EXPECT_EQ(AIAssignment::UnitValue(engine.NodeAt(2, 2, 1)), 5 * quality + 100);
    EXPECT_EQ(AIAssignment::UnitValue(engine.NodeAt(2, 2, 4)), quality);
}

struct AttackerRow
{
    const char* name;
    int ownPoints;
    int enemyPoints;
    int ownStrength;
    int enemyStrength;
    int reinforcementStrength;  // of the side, still to come
    bool attacker;
};

void PrintTo(const AttackerRow& row, std::ostream* out)
{
    *out << row.name;
}

class AIAssignmentAttacker : public ::testing::TestWithParam<AttackerRow>
{
};

// Strength decides differently depending on the points. With fewer points than the enemy, being
// stronger is enough: 6 against 5 attacks, 5 against 6 does not, and 5 with 2 still to come makes
// 7 and attacks. With more points the side needs over twice the enemy's strength: 11 against 5
// attacks, 10 against 5 does not.
TEST_P(AIAssignmentAttacker, TheSideAttacksWhenItsPointsAreFewAndItsUnitsStrong)
{
    const AttackerRow& row = GetParam();
    Engine engine;
    Prepare(engine);
    engine.Put(2, 2, "team=" + std::to_string(row.ownStrength));
    engine.Put(7, 7, "eteam=" + std::to_string(row.enemyStrength));
    // Zero points place no objective at all, rather than one worth nothing; the last row depends
    // on this to have a map without objectives.
    if (row.ownPoints)
        engine.SetObjective(2, 2, Objective::Held, Nationality(engine, "team"), false, row.ownPoints);
    if (row.enemyPoints)
        engine.SetObjective(7, 7, Objective::Held, Nationality(engine, "eteam"), false, row.enemyPoints);
    if (row.reinforcementStrength)
        engine.AddReinforcement("team=" + std::to_string(row.reinforcementStrength), 0, 0);
    // Built last, when units, objectives and reinforcements are all in place, so that the
    // judgement is made on the complete position.
    const AIAssignment assignment(engine, 0);
    EXPECT_EQ(assignment.IsAttacker(), row.attacker);
    EXPECT_FALSE(assignment.HasOwnExit());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, AIAssignmentAttacker,
    ::testing::Values(AttackerRow{"no points against ten and stronger", 0, 10, 6, 5, 0, true},
                      AttackerRow{"no points against ten and weaker", 0, 10, 5, 6, 0, false},
                      AttackerRow{"no points against ten and weaker until reinforced", 0, 10, 5, 6, 2, true},
                      AttackerRow{"more points but twice as strong", 10, 5, 11, 5, 0, true},
                      AttackerRow{"more points and not twice as strong", 10, 5, 10, 5, 0, false},
                      AttackerRow{"no objectives at all", 0, 0, 20, 1, 0, false}),
    RowName<AttackerRow>);

TEST(AIAssignmentExit, AnExitOfTheSideIsNoObjectiveButIsKnown)
{
    Engine engine;
    Prepare(engine);
    engine.Put(2, 2, "team");
    // One exit hex is looked at from both sides: its owner, side 0, knows of it but does not list
    // it among its objectives, while side 1 must not take it for an exit of its own.
    engine.SetObjective(5, 5, Objective::Exit, Nationality(engine, "team"), false, 20);
    const AIAssignment own(engine, 0);
    EXPECT_TRUE(own.HasOwnExit());
    EXPECT_TRUE(own.Objectives().empty());
    const AIAssignment enemy(engine, 1);
    EXPECT_FALSE(enemy.HasOwnExit());
}

// --- Heavy weapons ----------------------------------------------------------------------------

struct PickUpRow
{
    const char* name;
    int strength;
    int gunCondition;
    bool picksUp;
    // Also empty in the rows where nothing is picked up; the test returns before reading it there.
    std::vector<const char*> dropped;  // left in the hex, in stack order
};

void PrintTo(const PickUpRow& row, std::ostream* out)
{
    *out << row.name;
}

class AIActionPickUp : public ::testing::TestWithParam<PickUpRow>
{
};

// The items of the weapons with pieces before and after the team.
void SplitAroundTeam(Engine& engine, HexPos hex, std::vector<const UnitItem*>& before,
                     std::vector<const UnitItem*>& after)
{
    // Flips at the team's counter and stays set. Stack order shows who carries what: weapons after
    // the team are with it, those before it lie free in the hex.
    bool team = false;
    for (const ListNode<Counter>* n = engine.StackAt(hex.x, hex.y).First(); n; n = n->next)
    {
        // The team itself goes into neither list, and weapons without any pieces left are passed
        // over.
        if (n->value.GetItem() == engine.Unit("team"))
            team = true;
        else if (n->value.Strength() > 0)
            (team ? after : before).push_back(n->value.GetItem());
    }
}

// The free men are the team's strength less one for each weapon carried. With 5 men three are free
// and nothing is dropped; with 4 the MG must go, being less lethal than the projector; with 3 both
// go. With 2 men even dropping both leaves one too few for the gun.
TEST_P(AIActionPickUp, ATeamPicksUpAGunWithTheMenItCanFree)
{
    // The gun needs three men; the team carries an MG (lethality 10) and a
    // projector (lethality 50), one man each.
    const PickUpRow& row = GetParam();
    Engine engine;
    Prepare(engine);
    const HexPos hex(3, 3);
    engine.Put(hex.x, hex.y,
               "atgun%" + std::to_string(row.gunCondition) + " team=" + std::to_string(row.strength) + " mg projector");
    SeedRandom(1);
    EXPECT_EQ(engine.PickUpHeavyWeapons(0), row.picksUp);
    std::vector<const UnitItem*> before, after;
    SplitAroundTeam(engine, hex, before, after);
    // A refusal must leave the stack as it was: the gun alone before the team, and the MG and
    // projector still behind it.
    if (!row.picksUp)
    {
        EXPECT_EQ(before, (std::vector<const UnitItem*>{engine.Unit("atgun")}));
        EXPECT_EQ(after.size(), 2u);
        return;
    }
    std::vector<const UnitItem*> dropped;
    for (const char* name : row.dropped)
        dropped.push_back(engine.Unit(name));
    // The gun must be gone from before the team, leaving just the dropped weapons there, in the
    // order in which they were let go.
    EXPECT_EQ(before, dropped);
    // Three weapons are in the hex, the gun included, so whatever was not dropped must now follow
    // the team: with the MG dropped, the gun and the projector.
    EXPECT_EQ(after.size(), 3u - dropped.size());
    // Starts as false so that a gun missing from the stack fails the test too.
    bool gunCrewed = false;
    for (const ListNode<Counter>* n = engine.StackAt(hex.x, hex.y).First(); n; n = n->next)
        if (n->value.GetItem() == engine.Unit("atgun"))
            gunCrewed = engine.IsCrewed(n);
    EXPECT_TRUE(gunCrewed);
}

// The worn gun row has the same 4 men as the row that drops the MG; only the condition of 40
// differs, so it is the gun's wear that makes the exchange not worthwhile.
INSTANTIATE_TEST_SUITE_P(
    Rows, AIActionPickUp,
    ::testing::Values(PickUpRow{"enough free men", 5, 100, true, {}},
                      PickUpRow{"the least lethal weapon dropped", 4, 100, true, {"mg"}},
                      PickUpRow{"both weapons dropped one after the other", 3, 100, true, {"mg", "projector"}},
                      PickUpRow{"too few men", 2, 100, false, {}},
                      PickUpRow{"a worn gun is worth no good weapon", 4, 40, false, {}}),
    RowName<PickUpRow>);

TEST(AIActionPickUpPlayed, APickUpIsAnActionNamingTheHexItChangedForTheOtherMachines)
{
    Engine engine;
    Prepare(engine);
    const HexPos hex(3, 3);
    engine.Put(hex.x, hex.y, "atgun team=4 mg projector");
    SeedRandom(1);
    AIActionRecord record;
    // The qualified name runs AIAction's own NextAction, whatever a class derived from it declares
    // under that name.
    ASSERT_TRUE(engine.AIAction::NextAction(record));
    EXPECT_FALSE(record.move);
    EXPECT_FALSE(record.fire);
    EXPECT_EQ(record.changed, std::vector<HexPos>{hex});
    // Nothing more to take up: no further action, no hex named again.
    AIActionRecord next;
    // Uses a fresh record, so that an empty list cannot be confused with what the first call left
    // behind.
    EXPECT_FALSE(engine.AIAction::NextAction(next));
    EXPECT_TRUE(next.changed.empty());
}

TEST(AIActionPickUpRefused, AGunThatCannotBeLoadedIsNotTriedAgainAndThePhaseGoesOn)
{
    Engine engine;
    Prepare(engine);
    // The gun has fired all it may: loading it costs more than it has left.
    engine.Put(3, 3, "atgun$99 team=6");
    SeedRandom(2);
    AIActionRecord record;
    // Six men are more than the three the gun needs, so only the spent gun stands in the way. That
    // the call returns at all matters as well: a refused pick-up tried over and over would never
    // end the phase.
    EXPECT_FALSE(engine.AIAction::NextAction(record));
    EXPECT_FALSE(record.move);
    EXPECT_FALSE(record.fire);
    EXPECT_EQ(engine.At(3, 3, 1).GetItem(), engine.Unit("atgun"));
    EXPECT_FALSE(engine.AIAction::NextAction(record));
    EXPECT_FALSE(engine.PickUpHeavyWeapons(0));
}

// --- Orders -------------------------------------------------------------------------------------

TEST(AIActionOrders, AHeldVehiclesWaypointKeepsItsLaterWaypointsAfterIt)
{
    Engine engine;
    Prepare(engine);
    engine.SetTurnNumber(5);
    engine.Put(1, 1, "tank");
    engine.Put(0, 9, "team");
    engine.AddWaypoint("company", 5, 8, 2);
    engine.AddWaypoint("company", 6, 8, 4);
    engine.HoldUpOrders(0, HexPos(1, 1));
    // The waypoint due on turn 5 is put off by two turns to 7, and the one for turn 6 moves by the
    // same two to 8. Left at 6, it would come before the waypoint it is meant to follow.
    EXPECT_EQ(WaypointSteps(engine), (std::vector<int>{7, 8}));
    // Only this bit is compared, so other flags on the held waypoint do not matter.
    EXPECT_EQ(engine.CurrentScript().waypoints.First()->value.flags & 2u, 2u);
    // Due again on turn 7: not held a second time.
    engine.SetTurnNumber(7);
    engine.HoldUpOrders(0, HexPos(1, 1));
    EXPECT_EQ(WaypointSteps(engine), (std::vector<int>{7, 8}));
}

TEST(AIActionOrders, AVehicleNearItsInfantryOrWithoutInfantryIsNotHeld)
{
    Engine engine;
    Prepare(engine);
    engine.SetTurnNumber(5);
    engine.Put(1, 1, "tank");
    engine.AddWaypoint("company", 5, 8, 2);
    // No team of the side on the map.
    engine.HoldUpOrders(0, HexPos(1, 1));
    EXPECT_EQ(WaypointSteps(engine), (std::vector<int>{5}));
    // A team within 4 hexes of the waypoint.
    engine.Put(8, 5, "team");
    engine.HoldUpOrders(0, HexPos(1, 1));
    EXPECT_EQ(WaypointSteps(engine), (std::vector<int>{5}));
}

TEST(AIActionOrders, AWaypointIsBroughtForwardOnlyAlongASafeWay)
{
    Engine engine;
    Prepare(engine);
    engine.SetTurnNumber(2);
    engine.Put(1, 1, "team");
    engine.AddWaypoint("company", 6, 1, 4);
    engine.StepUpOrders(0, HexPos(1, 1));
    // The step falls from 6 to the current turn, 2.
    EXPECT_EQ(WaypointSteps(engine), (std::vector<int>{2}));

    // A second engine, because the first one's waypoint has already been moved. The only
    // difference is the enemy team near the way, so it alone accounts for the step staying at 6.
    Engine watched;
    Prepare(watched);
    watched.SetTurnNumber(2);
    watched.Put(1, 1, "team");
    watched.Put(3, 2, "eteam");
    watched.AddWaypoint("company", 6, 1, 4);
    watched.StepUpOrders(0, HexPos(1, 1));
    EXPECT_EQ(WaypointSteps(watched), (std::vector<int>{6}));
}

TEST(AIActionOrders, ADefenderIssuesNeitherHoldUpNorStepUpOrders)
{
    // Both passes use the same units and waypoint; only the points of the enemy's objective change
    // the side's role.
    for (const bool attacker : {false, true})
    {
        Engine engine;
        Prepare(engine);
        engine.SetTurnNumber(5);
        engine.Put(1, 1, "tank");
        // Far from the waypoint at (8, 6), so the tank has reason to be held, and strong enough
        // against one enemy for the side to attack once points are at stake.
        engine.Put(0, 9, "team=10");
        // An enemy in sight of the way to the waypoint: the held waypoint
        // is not brought forward again.
        engine.Put(5, 4, "eteam=1");
        engine.SetObjective(5, 4, Objective::Held, Nationality(engine, "eteam"), false, attacker ? 10 : 0);
        engine.AddWaypoint("company", 5, 8, 6);
        SeedRandom(3);
        AIActionRecord record;
        // Orders are issued while the next action is being looked for. The loop passes over
        // actions that neither move nor fire and stops at the first that does, since nothing here
        // plays it back.
        while (engine.AIAction::NextAction(record) && !record.move && !record.fire)
        {
        }
        // Confirms that the position gives the intended role before the steps are judged: the
        // attacker's waypoint goes from 5 to 7, the defender's stays at 5.
        EXPECT_EQ(engine.IsAttacker(), attacker);
        EXPECT_EQ(WaypointSteps(engine), (std::vector<int>{attacker ? 7 : 5})) << attacker;
    }
}

// --- Engineers ------------------------------------------------------------------------------------

struct OneHexRow
{
    const char* name;
    const char* stack;
    // The test plays on turn 3, so turns 1 and 2 are both past. Only a waypoint for turn 1 brings
    // the single step; being overdue is not enough.
    int waypointTurn;
    std::uint32_t flags;
    bool moves;
};

void PrintTo(const OneHexRow& row, std::ostream* out)
{
    *out << row.name;
}

class AIActionOneHex : public ::testing::TestWithParam<OneHexRow>
{
};

TEST_P(AIActionOneHex, AnEngineerWithOrdersForTheFirstTurnStepsOneHex)
{
    const OneHexRow& row = GetParam();
    Engine engine;
    Prepare(engine);
    engine.SetTurnNumber(3);
    engine.Put(2, 2, row.stack);
    engine.AddWaypoint("company", row.waypointTurn, 2, 6, row.flags);
    SeedRandom(4);
    AIActionRecord record;
    EXPECT_EQ(engine.AIAction::NextAction(record), row.moves);
    EXPECT_EQ(record.move, row.moves);
    EXPECT_FALSE(record.fire);
    if (row.moves)
    {
        EXPECT_EQ(record.from, HexPos(2, 2));
        // The next hex down the column towards the waypoint at (2, 6).
        EXPECT_EQ(record.to, HexPos(2, 3));
        // The stack position, counted from 1: the team is named, not the sapper it carries.
        EXPECT_EQ(record.counter, 1);
        // The engine reports the step; the playback makes it.
        EXPECT_EQ(engine.StackAt(2, 2).Count(), 2);
    }
    // No action-done mark is left behind either way.
    for (const ListNode<Counter>* n = engine.StackAt(2, 2).First(); n; n = n->next)
        EXPECT_FALSE(n->value.HasStatus(AIAction::ActionDoneMark));
}

INSTANTIATE_TEST_SUITE_P(Rows, AIActionOneHex,
                         ::testing::Values(OneHexRow{"orders for turn one", "team sapper", 1, 0, true},
                                           OneHexRow{"orders for turn two", "team sapper", 2, 0, false},
                                           OneHexRow{"a fire waypoint", "team sapper", 1, 1, false},
                                           OneHexRow{"no engineer's load", "team mg", 1, 0, false}),
                         RowName<OneHexRow>);

TEST(AIActionDemolition, AnEngineerShootsAtAnObstacleNextToIt)
{
    Engine engine;
    Prepare(engine);
    engine.Put(2, 2, "team sapper");
    engine.AddWaypoint("company", 1, 2, 6);
    // The obstacle lies on the side away from the waypoint at (2, 6), so the shot is not just a
    // matter of clearing the way there.
    engine.SetHexFlags(2, 1, HexObstacles);
    SeedRandom(5);
    AIActionRecord record;
    ASSERT_TRUE(engine.AIAction::NextAction(record));
    EXPECT_TRUE(record.fire);
    EXPECT_FALSE(record.move);
    EXPECT_EQ(record.from, HexPos(2, 2));
    EXPECT_EQ(record.to, HexPos(2, 1));
    // The sapper, second in the stack, is the one that fires; a step would name the team at
    // position 1.
    EXPECT_EQ(record.counter, 2);
}

} // namespace
