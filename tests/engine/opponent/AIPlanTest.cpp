// The opponent's plan for a defending side: when it is made, how threats and
// garrisons are judged, which units stay committed, how far the enemy is and
// what ground is worth, the free units' single steps, and the objective a
// formation is nearest to.

#include "Control.h"

#include "AITestEngine.h"
#include "TargetDraws.h"

#include "Objective.h"
#include "Random.h"
#include "UnitItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace
{

using Engine = ai_test::AIEngineOf<Control>;
using target_test::ScriptedDraws;

template <class Row>
std::string RowName(const ::testing::TestParamInfo<Row>& info)
{
    std::string name = info.param.name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

int Nationality(const Engine& engine, const char* item)
{
    return engine.Unit(item)->Nationality();
}

// A long map, side 0 automatic: the enemy at the far end, more than 15
// hexes from the free team, which stands next to improved ground.
void PrepareFreeTeam(Engine& engine, int turn)
{
    ASSERT_TRUE(engine.Build(24, 10));
    engine.SetControl(0, 1);
    engine.SetTurnNumber(turn);
    engine.SetLastTurn(30);
    // Worth more than the enemy: with an objective of the enemy it attacks.
    engine.Put(2, 5, "team=10");
    engine.Put(22, 5, "eteam");
    engine.SetHexFlags(2, 4, HexImproved);
}

bool Contains(const std::vector<HexPos>& hexes, HexPos hex)
{
    return std::find(hexes.begin(), hexes.end(), hex) != hexes.end();
}

// --- When a plan is made --------------------------------------------------------------------------

struct TurnRow
{
    const char* name;
    int turn;
    double draw;       // the free unit's chance draw
    bool draws;        // a plan is made and the draw taken
    bool moves;
};

void PrintTo(const TurnRow& row, std::ostream* out)
{
    *out << row.name;
}

class AIPlanTurn : public ::testing::TestWithParam<TurnRow>
{
};

TEST_P(AIPlanTurn, FreeUnitsCreepFromTheThirdTurnWithAChanceThatGrowsToCertainty)
{
    const TurnRow& row = GetParam();
    Engine engine;
    PrepareFreeTeam(engine, row.turn);
    std::vector<target_test::Draw> script;
    if (row.draws)
        script.push_back({"free unit", row.draw});
    ScriptedDraws draws(script);
    AIActionRecord record;
    EXPECT_EQ(engine.NextAction(record), row.moves);
    EXPECT_EQ(engine.PlanBuilt(), row.draws);
    if (row.moves)
    {
        EXPECT_TRUE(record.move);
        EXPECT_EQ(record.from, HexPos(2, 5));
        EXPECT_EQ(record.to, HexPos(2, 4));
        EXPECT_EQ(record.counter, 1);
    }
    else if (row.draws)
    {
        // The unit that did not move is dropped: nothing more this phase.
        EXPECT_TRUE(engine.FreeUnits().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, AIPlanTurn,
                         ::testing::Values(TurnRow{"no plan on the first turn", 1, 0.0, false, false},
                                           TurnRow{"no plan on the second turn", 2, 0.0, false, false},
                                           TurnRow{"turn three below one half", 3, 0.49, true, true},
                                           TurnRow{"turn three above one half", 3, 0.51, true, false},
                                           TurnRow{"turn six always", 6, 0.999, true, true},
                                           TurnRow{"turn nine always", 9, 0.999, true, true}),
                         RowName<TurnRow>);

TEST(AIPlanMoves, AFreeUnitMovesAtMostOneHexAPhase)
{
    Engine engine;
    PrepareFreeTeam(engine, 6);
    SeedRandom(1);
    AIActionRecord record;
    ASSERT_TRUE(engine.NextAction(record));
    Selection moving(record.from, {record.counter});
    ASSERT_EQ(std::string(engine.MoveUnits(record.to, moving).c_str()), "");
    // Its entry keeps the old hex: the unit is not found there again.
    EXPECT_FALSE(engine.NextAction(record));
    EXPECT_TRUE(engine.FreeUnits().empty());
}

TEST(AIPlanMoves, AFreeUnitOnTheBestGroundStaysAndIsDropped)
{
    Engine engine;
    PrepareFreeTeam(engine, 6);
    engine.Put(2, 5, "");
    engine.Put(2, 4, "team");
    ScriptedDraws draws({{"free unit", 0.0}});
    AIActionRecord record;
    EXPECT_FALSE(engine.NextAction(record));
    EXPECT_TRUE(engine.FreeUnits().empty());
}

struct SideRow
{
    const char* name;
    int enemyPoints;    // on an objective of the enemy
    bool ownExit;
    int control;
};

void PrintTo(const SideRow& row, std::ostream* out)
{
    *out << row.name;
}

class AIPlanSide : public ::testing::TestWithParam<SideRow>
{
};

TEST_P(AIPlanSide, OnlyAnAutomaticDefenderWithoutAnExitMakesAPlan)
{
    const SideRow& row = GetParam();
    Engine engine;
    PrepareFreeTeam(engine, 6);
    engine.SetControl(0, row.control);
    if (row.enemyPoints)
        engine.SetObjective(22, 5, Objective::Held, Nationality(engine, "eteam"), false, row.enemyPoints);
    if (row.ownExit)
        engine.SetObjective(0, 0, Objective::Exit, Nationality(engine, "team"));
    // No draw: no plan is made.
    ScriptedDraws draws({});
    AIActionRecord record;
    EXPECT_FALSE(engine.NextAction(record));
    EXPECT_FALSE(engine.PlanBuilt());
}

INSTANTIATE_TEST_SUITE_P(Rows, AIPlanSide,
                         ::testing::Values(SideRow{"an attacker", 10, false, 1},
                                           SideRow{"a side with its own exit", 0, true, 1},
                                           SideRow{"a manual side", 0, false, 0}),
                         RowName<SideRow>);

// --- Committed and free units -----------------------------------------------------------------------

struct FreeRow
{
    const char* name;
    const char* stack;
    bool free;
};

void PrintTo(const FreeRow& row, std::ostream* out)
{
    *out << row.name;
}

class AIPlanFree : public ::testing::TestWithParam<FreeRow>
{
};

TEST_P(AIPlanFree, OnlyTeamsAndLeadersInGoodOrderAndUncommittedAreFree)
{
    const FreeRow& row = GetParam();
    Engine engine;
    PrepareFreeTeam(engine, 6);
    engine.Put(2, 5, row.stack);
    engine.BuildPlan(0);
    EXPECT_EQ(engine.FreeUnits().size(), row.free ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Rows, AIPlanFree,
                         ::testing::Values(FreeRow{"a team", "team", true},
                                           FreeRow{"a leader", "leader", true},
                                           FreeRow{"a vehicle", "truck", false},
                                           FreeRow{"a pinned team", "team.p", false},
                                           FreeRow{"a demoralised team", "team.m", false},
                                           FreeRow{"a fixed team", "team.f", false},
                                           FreeRow{"a charging team", "team.c", false},
                                           FreeRow{"a team with an A/I fire range", "team~5", false},
                                           FreeRow{"a team with an indirect gun", "team howitzer", false},
                                           FreeRow{"a leader beside a radio", "leader team~5 radio", false}),
                         RowName<FreeRow>);

TEST(AIPlanFree, UnitsNearTheEnemyAreCommitted)
{
    Engine engine;
    PrepareFreeTeam(engine, 6);
    engine.Put(18, 5, "team");
    engine.BuildPlan(0);
    ASSERT_EQ(engine.FreeUnits().size(), 1u);
    EXPECT_EQ(engine.FreeUnits()[0].hex, HexPos(2, 5));
    EXPECT_TRUE(engine.At(18, 5, 1).HasStatus(AIAction::ActionDoneMark));
}

// --- Threats and garrisons ---------------------------------------------------------------------------

struct ThreatRow
{
    const char* name;
    int enemyValue;
    int threat;
};

void PrintTo(const ThreatRow& row, std::ostream* out)
{
    *out << row.name;
}

class AIPlanThreat : public ::testing::TestWithParam<ThreatRow>
{
};

TEST_P(AIPlanThreat, AnObjectivesThreatIsTheEnemyWorthWithinFourHexes)
{
    const ThreatRow& row = GetParam();
    Engine engine;
    ASSERT_TRUE(engine.Build(12, 12));
    engine.SetControl(0, 1);
    const int quality = engine.Unit("eteam")->Quality();
    ASSERT_EQ(row.enemyValue % quality, 0);
    engine.SetObjective(5, 5, Objective::Held, Nationality(engine, "team"));
    engine.Put(5, 5, "team team team");
    engine.Put(5, 9, "eteam=" + std::to_string(row.enemyValue / quality));
    // Outside the four hexes: not counted.
    engine.Put(5, 11, "eteam=100");
    engine.BuildPlan(0);
    ASSERT_EQ(engine.PlanObjectives().size(), 1u);
    EXPECT_EQ(engine.PlanObjectives()[0].owner, 0);
    EXPECT_EQ(engine.PlanObjectives()[0].threat, row.threat);
}

INSTANTIATE_TEST_SUITE_P(Rows, AIPlanThreat,
                         ::testing::Values(ThreatRow{"two hundred", 200, 0}, ThreatRow{"above two hundred", 204, 1},
                                           ThreatRow{"four hundred", 400, 1}, ThreatRow{"above four hundred", 404, 2}),
                         RowName<ThreatRow>);

TEST(AIPlanGarrison, TheEnemysUnitsAreNoGarrisonOfTheSidesWorks)
{
    Engine engine;
    ASSERT_TRUE(engine.Build(12, 12));
    engine.SetControl(0, 1);
    const int quality = engine.Unit("eteam")->Quality();
    engine.SetObjective(5, 5, Objective::Held, Nationality(engine, "team"));
    engine.Put(5, 5, "team team");
    // Improved ground within three of the objective, held by an enemy team
    // whose worth makes the threat 1: the works need one unit of the side.
    engine.SetHexFlags(5, 7, HexImproved);
    engine.Put(5, 7, "eteam=" + std::to_string(240 / quality));
    engine.BuildPlan(0);
    ASSERT_EQ(engine.PlanObjectives().size(), 1u);
    ASSERT_EQ(engine.PlanObjectives()[0].threat, 1);
    EXPECT_TRUE(Contains(engine.WeakHexes(), HexPos(5, 7)));
    EXPECT_FALSE(Contains(engine.WeakHexes(), HexPos(5, 5)));
    EXPECT_FALSE(engine.At(5, 7, 1).HasStatus(AIAction::ActionDoneMark));
    EXPECT_TRUE(engine.At(5, 5, 1).HasStatus(AIAction::ActionDoneMark));
    EXPECT_TRUE(engine.At(5, 5, 2).HasStatus(AIAction::ActionDoneMark));
}

TEST(AIPlanGarrison, ALoneUnitOnAnObjectiveUnderHeavyThreatIsWeakAndNotFree)
{
    Engine engine;
    ASSERT_TRUE(engine.Build(12, 12));
    engine.SetControl(0, 1);
    engine.SetObjective(5, 5, Objective::Held, Nationality(engine, "team"));
    engine.Put(5, 5, "team");
    // Two tanks four hexes away: worth 800, threat 2, three units needed.
    engine.Put(5, 9, "etank etank");
    engine.BuildPlan(0);
    ASSERT_EQ(engine.PlanObjectives().size(), 1u);
    EXPECT_EQ(engine.PlanObjectives()[0].threat, 2);
    EXPECT_TRUE(Contains(engine.WeakHexes(), HexPos(5, 5)));
    EXPECT_TRUE(engine.FreeUnits().empty());
    EXPECT_TRUE(engine.At(5, 5, 1).HasStatus(AIAction::ActionDoneMark));
}

// --- Grids ------------------------------------------------------------------------------------------

TEST(AIPlanGrids, ProximityCountsStepsFromTheEnemyUpToElevenThenFar)
{
    Engine engine;
    PrepareFreeTeam(engine, 6);
    engine.BuildPlan(0);
    EXPECT_EQ(engine.Proximity(22, 5), 0);
    EXPECT_EQ(engine.Proximity(21, 5), 1);
    EXPECT_EQ(engine.Proximity(11, 5), 11);
    EXPECT_EQ(engine.Proximity(10, 5), AIPlan::Far);
    EXPECT_EQ(engine.Proximity(-1, 5), AIPlan::Far);
}

TEST(AIPlanGrids, GoodGroundLendsItsNeighboursItsValueLessFive)
{
    Engine engine;
    PrepareFreeTeam(engine, 6);
    engine.SetHexFlags(10, 0, HexObstacles);
    engine.BuildPlan(0);
    EXPECT_EQ(engine.HexValueAt(2, 4), 50);
    // Its neighbour gets 45, which lends nothing further.
    EXPECT_EQ(engine.HexValueAt(2, 3), 45);
    EXPECT_EQ(engine.HexValueAt(2, 2), 0);
    // Ground in sight of the enemy within 5 is worth 100 and lends 95, 90,
    // ... down to 45.
    EXPECT_EQ(engine.HexValueAt(18, 5), 100);
    EXPECT_EQ(engine.HexValueAt(16, 0) % 5, 0);
    EXPECT_GE(engine.HexValueAt(16, 0), 45);
    EXPECT_LT(engine.HexValueAt(16, 0), 100);
    // The enemy's hex and an obstacle take nothing; far ground keeps 0.
    EXPECT_EQ(engine.HexValueAt(22, 5), AIPlan::EnemyHexValue);
    EXPECT_EQ(engine.HexValueAt(10, 0), AIPlan::EnemyHexValue);
    EXPECT_EQ(engine.HexValueAt(0, 9), 0);
}

// --- Nearest objectives -----------------------------------------------------------------------------

TEST(AIPlanObjective, AFormationHiddenByFogMeasuresFromAllItsCounters)
{
    Engine engine;
    ASSERT_TRUE(engine.Build(12, 12));
    // The side plays automatic under fog: its unspotted hexes hide their
    // units.
    engine.SetControl(0, 1);
    engine.SetFog(0, true);
    engine.Put(9, 9, "team");
    engine.SetObjective(1, 1, Objective::Held, Nationality(engine, "eteam"));
    engine.SetObjective(9, 8, Objective::Held, Nationality(engine, "eteam"));
    engine.SetObjective(10, 10, Objective::Exit, Nationality(engine, "team"));
    // The view's centre sees only what the fog shows: nothing of the team.
    HexPos shown;
    engine.FormationCentre(shown, engine.ItemNamed("company"));
    EXPECT_FALSE(shown.IsSet());
    EXPECT_EQ(engine.NearestObjective(engine.ItemNamed("company")), HexPos(9, 8));
    // A formation with nothing on the map and nothing to come has none.
    EXPECT_FALSE(engine.NearestObjective(engine.ItemNamed("enemy")).IsSet());
}

TEST(AIPlanObjective, ReinforcementsToComeCountTowardsTheCentre)
{
    Engine engine;
    ASSERT_TRUE(engine.Build(12, 12));
    engine.AddReinforcement("team", 1, 1);
    engine.AddReinforcement("team", 1, 3);
    engine.SetObjective(1, 2, Objective::Held, Nationality(engine, "eteam"));
    engine.SetObjective(9, 9, Objective::Held, Nationality(engine, "eteam"));
    EXPECT_EQ(engine.FormationCentreOfAll(engine.ItemNamed("company")), HexPos(1, 2));
    EXPECT_EQ(engine.NearestObjective(engine.ItemNamed("company")), HexPos(1, 2));
}

} // namespace
