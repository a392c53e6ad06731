// The opponent's movement: the passes and their end, the moved marks, exits
// and withdrawals, scripted moves to waypoints, holding objectives, the
// positions a move reports, a fresh start at every phase, and counters that
// act in place without end.

#include "Control.h"

#include "AITestEngine.h"
#include "TargetDraws.h"

#include "HexGeometry.h"
#include "Objective.h"
#include "Parameters.h"
#include "Random.h"
#include "ReinforcementGroup.h"
#include "UnitItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace
{

using Engine = ai_test::AIEngineOf<Control>;
using target_test::ScriptedDraws;

// Side 0 automatic on a clear 10 x 10 map, turn 1 of 10.
void Prepare(Engine& engine)
{
    ASSERT_TRUE(engine.Build(10, 10));
    engine.SetControl(0, 1);
}

int Nationality(const Engine& engine, const char* item)
{
    return engine.Unit(item)->Nationality();
}

bool AnyMovedMark(const Engine& engine)
{
    for (int x = 0; x < engine.Width(); ++x)
        for (int y = 0; y < engine.Height(); ++y)
            for (const ListNode<Counter>* n = engine.StackAt(x, y).First(); n; n = n->next)
                if (n->value.HasStatus(AIMove::MovedMark))
                    return true;
    return false;
}

TEST(AIMovePasses, ASideWithNothingToMoveEndsAtOnceAndClearsTheMarks)
{
    Engine engine;
    Prepare(engine);
    engine.Put(3, 3, "team.f mg");
    engine.Put(6, 6, "eteam");
    engine.At(3, 3, 1).SetStatus(AIMove::MovedMark);
    engine.At(6, 6, 1).SetStatus(AIMove::MovedMark);
    engine.RebuildDistanceGrid();
    // No counter can move: no draw is made either.
    ScriptedDraws draws({});
    AIMoveResult move;
    EXPECT_FALSE(engine.NextMove(move));
    EXPECT_TRUE(move.path.IsEmpty());
    EXPECT_EQ(engine.PassIndex(), 0);
    EXPECT_FALSE(engine.ResumeHex().IsSet());
    EXPECT_FALSE(AnyMovedMark(engine));
    EXPECT_FALSE(engine.ChargeAllowed());
    // The next call starts the passes again and ends the same way.
    EXPECT_FALSE(engine.NextMove(move));
}

TEST(AIMovePasses, AnEmptyPathHasNoFirstOrLastHex)
{
    AIMoveResult move;
    EXPECT_FALSE(move.FirstHex().IsSet());
    EXPECT_FALSE(move.LastHex().IsSet());
    Engine engine;
    Prepare(engine);
    EXPECT_FALSE(engine.IsHexShownDuringAITurn(move.FirstHex().x, move.FirstHex().y));
    EXPECT_FALSE(engine.IsHexShownDuringAITurn(engine.Width(), 0));
}

// --- Exits and withdrawals ---------------------------------------------------------------

struct ExitRow
{
    const char* name;
    const char* stack;
    bool ownExit;       // the hex is an exit of side 0 (else of side 1)
    bool moves;
    int countersLeft;
};

void PrintTo(const ExitRow& row, std::ostream* out)
{
    *out << row.name;
}

class AIMoveExit : public ::testing::TestWithParam<ExitRow>
{
};

TEST_P(AIMoveExit, OnlyALeavingThatSucceedsIsAMove)
{
    const ExitRow& row = GetParam();
    Engine engine;
    Prepare(engine);
    const HexPos hex(4, 4);
    engine.Put(hex.x, hex.y, row.stack);
    engine.Put(8, 8, "eteam");
    engine.SetObjective(hex.x, hex.y, Objective::Exit, Nationality(engine, row.ownExit ? "team" : "eteam"));
    engine.RebuildDistanceGrid();
    SeedRandom(3);
    AIMoveResult move;
    EXPECT_EQ(engine.NextMove(move), row.moves);
    if (row.moves)
    {
        EXPECT_EQ(move.FirstHex(), hex);
        EXPECT_EQ(move.LastHex(), hex);
        EXPECT_TRUE(move.counters.IsEmpty());
    }
    else
    {
        // The phase has ended: no pass, no resume left behind.
        EXPECT_EQ(engine.PassIndex(), 0);
        EXPECT_FALSE(engine.ResumeHex().IsSet());
    }
    EXPECT_EQ(engine.StackAt(hex.x, hex.y).Count(), row.countersLeft);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, AIMoveExit,
    ::testing::Values(ExitRow{"a team leaves by its own exit with its weapon", "team mg", true, true, 0},
                      ExitRow{"an immobile vehicle on its own exit stays and the phase ends", "truck.i", true, false,
                              1},
                      ExitRow{"a fixed team on its own exit stays", "team.f", true, false, 1},
                      ExitRow{"the enemy's exit is no way out", "team", false, false, 1}),
    [](const ::testing::TestParamInfo<ExitRow>& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (!isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(AIMoveArrivals, APlacedGroupReportsThePositionItHeldInTheArrivedList)
{
    Engine engine;
    Prepare(engine);
    // The first group cannot enter on the enemy; the second can.
    engine.Put(2, 2, "eteam");
    for (const HexPos entry : {HexPos(2, 2), HexPos(6, 6)})
    {
        ReinforcementGroup group;
        group.counters.Append(engine.MakeCounter("team"));
        group.entry = entry;
        engine.ArrivedList(0).Append(group);
    }
    engine.RebuildDistanceGrid();
    SeedRandom(4);
    AIMoveResult move;
    ASSERT_TRUE(engine.NextMove(move));
    EXPECT_EQ(move.LastHex(), HexPos(6, 6));
    EXPECT_EQ(move.arrivedRemoved, 2);
    ASSERT_EQ(engine.ArrivedList(0).Count(), 1);
    EXPECT_EQ(engine.ArrivedList(0).First()->value.entry, HexPos(2, 2));
    // A move that places no group takes none off the list.
    engine.NextMove(move);
    EXPECT_EQ(move.arrivedRemoved, 0);
    EXPECT_EQ(engine.ArrivedList(0).Count(), 1);
}

TEST(AIMoveWithdrawal, ADoneTransportOnAnEdgeHexIsTakenOffTheMap)
{
    Engine engine;
    Prepare(engine);
    engine.Put(0, 5, "truck");
    engine.At(0, 5, 1).SetStatus(AIMove::TransportDoneMark);
    engine.Put(8, 5, "eteam");
    engine.RebuildDistanceGrid();
    SeedRandom(4);
    AIMoveResult move;
    ASSERT_TRUE(engine.NextMove(move));
    EXPECT_EQ(move.LastHex(), HexPos(0, 5));
    EXPECT_TRUE(engine.StackAt(0, 5).IsEmpty());
    EXPECT_FALSE(engine.NextMove(move));
}

TEST(AIMoveWithdrawal, ADoneTransportStepsToTheEdgeAndLeavesThereAtItsNextMove)
{
    Engine engine;
    Prepare(engine);
    // Unreached by the distance grid (no enemy): the way away is up.
    engine.Put(5, 1, "truck");
    engine.At(5, 1, 1).SetStatus(AIMove::TransportDoneMark);
    engine.RebuildDistanceGrid();
    SeedRandom(5);
    AIMoveResult move;
    ASSERT_TRUE(engine.NextMove(move));
    EXPECT_EQ(move.FirstHex(), HexPos(5, 1));
    EXPECT_EQ(move.LastHex(), HexPos(5, 0));
    ASSERT_EQ(engine.StackAt(5, 0).Count(), 1);
    // The scan resumes at the edge hex, where the transport leaves.
    EXPECT_EQ(engine.ScanHex(), HexPos(5, 0));
    ASSERT_TRUE(engine.NextMove(move));
    EXPECT_TRUE(engine.StackAt(5, 0).IsEmpty());
    EXPECT_FALSE(engine.NextMove(move));
}

TEST(AIMoveWithdrawal, ADoneTransportThatCannotLeaveOrStepMakesNoMoveAndNoResume)
{
    Engine engine;
    Prepare(engine);
    engine.Put(0, 5, "truck.i");
    engine.At(0, 5, 1).SetStatus(AIMove::TransportDoneMark);
    engine.Put(8, 5, "eteam");
    engine.RebuildDistanceGrid();
    SeedRandom(6);
    AIMoveResult move;
    EXPECT_FALSE(engine.NextMove(move));
    EXPECT_FALSE(engine.ResumeHex().IsSet());
    EXPECT_EQ(engine.StackAt(0, 5).Count(), 1);
}

// --- Scripted moves ---------------------------------------------------------------------------

struct WaypointRow
{
    const char* name;
    int turn;
    int waypointTurn;
    std::uint32_t flags;
    bool moves;
};

void PrintTo(const WaypointRow& row, std::ostream* out)
{
    *out << row.name;
}

class AIMoveWaypoint : public ::testing::TestWithParam<WaypointRow>
{
};

TEST_P(AIMoveWaypoint, ATeamWalksOnlyToADueMovementWaypoint)
{
    const WaypointRow& row = GetParam();
    Engine engine;
    Prepare(engine);
    engine.SetTurnNumber(row.turn);
    engine.Put(4, 6, "team");
    engine.Put(4, 0, "eteam");
    // Before the team's hex in the first pass's scan (rows from the top).
    engine.AddWaypoint("company", row.waypointTurn, 4, 5, row.flags);
    engine.RebuildDistanceGrid();
    SeedRandom(7);
    AIMoveResult move;
    const bool moved = engine.NextMove(move);
    EXPECT_EQ(moved, row.moves);
    if (row.moves)
    {
        EXPECT_EQ(move.FirstHex(), HexPos(4, 6));
        EXPECT_EQ(move.LastHex(), HexPos(4, 5));
        ASSERT_EQ(engine.StackAt(4, 5).Count(), 1);
        EXPECT_TRUE(engine.At(4, 5, 1).HasStatus(AIMove::MovedMark));
    }
    else
    {
        EXPECT_EQ(engine.StackAt(4, 6).Count(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, AIMoveWaypoint,
                         ::testing::Values(WaypointRow{"due this turn", 3, 3, 0, true},
                                           WaypointRow{"due an earlier turn", 5, 2, 0, true},
                                           WaypointRow{"for a later turn", 11, 12, 0, false},
                                           WaypointRow{"a fire waypoint", 3, 1, 1, false}),
                         [](const ::testing::TestParamInfo<WaypointRow>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

TEST(AIMoveScript, AWaypointAfterTheHexInTheScanWaitsForALaterPass)
{
    Engine engine;
    Prepare(engine);
    engine.Put(4, 4, "team");
    engine.Put(9, 9, "eteam");
    // Below the team: after it in scan order 0, before it in order 2 (rows
    // from the bottom).
    engine.AddWaypoint("company", 1, 4, 5);
    engine.RebuildDistanceGrid();
    engine.StartScanInOrder(0);
    AIMoveResult move;
    EXPECT_FALSE(engine.ScriptMove(HexPos(4, 4), 1, move));
    EXPECT_EQ(engine.StackAt(4, 4).Count(), 1);
    engine.StartScanInOrder(2);
    SeedRandom(8);
    EXPECT_TRUE(engine.ScriptMove(HexPos(4, 4), 1, move));
    EXPECT_EQ(move.LastHex(), HexPos(4, 5));
}

TEST(AIMoveScript, TheMovedCountersAreNamedByTheirPositionsInTheLastHex)
{
    Engine engine;
    Prepare(engine);
    // The team and its gun are counters 5 and 6 of the hex; in the empty
    // hex they reach they are counters 1 and 2.
    engine.Put(4, 6, "crew.f crew.f crew.f crew.f team mg");
    engine.Put(4, 0, "eteam");
    engine.AddWaypoint("company", 1, 4, 5);
    engine.SetHexFlags(4, 5, HexApMine);
    engine.RebuildDistanceGrid();
    SeedRandom(9);
    AIMoveResult move;
    ASSERT_TRUE(engine.NextMove(move));
    ASSERT_EQ(move.LastHex(), HexPos(4, 5));
    EXPECT_EQ(move.counters.Hex(), HexPos(4, 5));
    EXPECT_EQ(move.counters.Positions(), (std::vector<int>{1, 2}));
    ASSERT_EQ(engine.StackAt(4, 5).Count(), 2);
    EXPECT_EQ(engine.At(4, 5, 1).GetItem(), engine.Unit("team"));
    EXPECT_EQ(engine.StackAt(4, 6).Count(), 4);
    // A mine that went off there strikes those counters.
    if (engine.IsMinePending())
    {
        const String text = engine.MineAttackText(move.counters);
        EXPECT_NE(text.Length(), 0);
        for (int p = 1; p <= 4; ++p)
            EXPECT_EQ(engine.At(4, 6, p).Strength(), engine.MakeCounter("crew").Strength());
    }
}

TEST(AIMoveScript, ABoatThatMustTurnToLandAfterItsWalkKeepsTheWalkAsItsMove)
{
    Engine engine;
    ASSERT_TRUE(engine.BuildWithOrder(ai_test::PlatoonOrderText, 10, 10));
    engine.SetControl(0, 1);
    for (int x = 0; x <= 4; ++x)
        for (int y = 0; y < 10; ++y)
            engine.SetTerrain(x, y, TerrainWater);
    // The boat carries a squad of another platoon along the shore; its own
    // platoon's last waypoint lies in the water there, so it unloads there
    // once it faces the land. It arrives facing along the shore.
    engine.Put(4, 6, "boat^1 squad");
    engine.AddWaypoint("platoon2", 1, 4, 5);
    engine.RebuildDistanceGrid();
    SeedRandom(14);
    AIMoveResult move;
    ASSERT_TRUE(engine.NextMove(move));
    EXPECT_EQ(move.FirstHex(), HexPos(4, 6));
    EXPECT_EQ(move.LastHex(), HexPos(4, 5));
    EXPECT_EQ(move.path.Count(), 2);
    ASSERT_EQ(engine.StackAt(4, 5).Count(), 2);
    EXPECT_EQ(engine.At(4, 5, 1).Facing(), Direction(Direction::Up));
    // Its next move is the turn; the one after, the unloading.
    ASSERT_TRUE(engine.NextMove(move));
    EXPECT_EQ(move.FirstHex(), HexPos(4, 5));
    EXPECT_FALSE(engine.At(4, 5, 1).Facing() == Direction(Direction::Up));
}

// --- Holding objectives -----------------------------------------------------------------------

struct HoldRow
{
    const char* name;
    const char* stack;
    int enemyRow;        // the enemy's row in the team's column
    bool holds;
};

void PrintTo(const HoldRow& row, std::ostream* out)
{
    *out << row.name;
}

class AIMoveHold : public ::testing::TestWithParam<HoldRow>
{
};

TEST_P(AIMoveHold, ALoneTeamNearTheEnemyHoldsItsObjective)
{
    const HoldRow& row = GetParam();
    Engine engine;
    Prepare(engine);
    engine.Put(4, 5, row.stack);
    engine.Put(4, row.enemyRow, "eteam");
    engine.SetObjective(4, 5, Objective::Held, Nationality(engine, "team"));
    engine.AddWaypoint("company", 1, 4, 4);
    engine.RebuildDistanceGrid();
    EXPECT_EQ(engine.IsHoldHex(HexPos(4, 5)), row.holds);
    SeedRandom(10);
    AIMoveResult move;
    const bool moved = engine.NextMove(move);
    EXPECT_EQ(moved, !row.holds);
    if (row.holds)
        EXPECT_EQ(engine.StackAt(4, 5).Count(), 1);
    else
        EXPECT_EQ(move.LastHex(), HexPos(4, 4));
}

INSTANTIATE_TEST_SUITE_P(Rows, AIMoveHold,
                         ::testing::Values(HoldRow{"one team four hexes from the enemy", "team", 9, true},
                                           HoldRow{"two teams may leave", "team team", 9, false},
                                           HoldRow{"one team five hexes from the enemy", "team", 0, false}),
                         [](const ::testing::TestParamInfo<HoldRow>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// --- A fresh start every phase ------------------------------------------------------------------

TEST(AIMovePhase, APhaseStartLeavesNoPassResumeOrMarkOfAnInterruptedPhase)
{
    Engine engine;
    Prepare(engine);
    // The team's waypoint lies after it in the first two passes' scans and
    // before it in the third's (rows from the bottom).
    engine.Put(4, 4, "team");
    engine.Put(9, 9, "eteam");
    engine.AddWaypoint("company", 1, 4, 5);
    engine.RebuildDistanceGrid();
    SeedRandom(12);
    AIMoveResult move;
    ASSERT_TRUE(engine.NextMove(move));
    EXPECT_EQ(engine.PassIndex(), 2);
    EXPECT_EQ(move.LastHex(), HexPos(4, 5));
    EXPECT_TRUE(AnyMovedMark(engine));

    // The phase is left here; the next one begins.
    List<ArrivalNotice> arrivals;
    List<int> releases;
    List<int> withdrawals;
    List<HexPos> hexes;
    engine.BeginPhase(arrivals, releases, withdrawals, hexes);
    EXPECT_EQ(engine.PassIndex(), 0);
    EXPECT_FALSE(engine.ResumeHex().IsSet());
    EXPECT_FALSE(AnyMovedMark(engine));
    EXPECT_TRUE(engine.ChargeAllowed());
}

// --- Gas --------------------------------------------------------------------------------------------

// The walk along a path, and both sides equipped with gas masks.
class GasEngine : public Engine
{
public:
    using AIMove::WalkPath;
    void EquipBothSidesWithMasks()
    {
        for (int side = 0; side < SideCount; ++side)
            m_gasMasks[SideIndex(side)] = true;
    }
};

TEST(AIMoveGas, MasksGoOnTheCountersThatStepIntoGasAndNotOnAWeaponNobodyCrews)
{
    // The other side's machine-gun lies in the hex, crewed by nobody, above
    // the team that walks into the gas next door with its own.
    GasEngine engine;
    Prepare(engine);
    engine.EquipBothSidesWithMasks();
    const HexPos from(3, 3);
    engine.Put(from.x, from.y, "emg team mg");
    int nx = 0, ny = 0;
    ASSERT_TRUE(engine.Neighbour(DirectionFromIndex(0), from.x, from.y, nx, ny));
    const HexPos gas(nx, ny);
    engine.SetHexFlags(gas.x, gas.y, HexGas);
    List<HexPos> path;
    path.Append(from);
    path.Append(gas);
    Selection movers(from, {1, 2, 3});
    AIMoveResult result;
    ASSERT_TRUE(engine.WalkPath(path, movers, result));
    ASSERT_EQ(engine.StackAt(gas.x, gas.y).Count(), 2);
    for (const ListNode<Counter>* n = engine.StackAt(gas.x, gas.y).First(); n; n = n->next)
        EXPECT_TRUE(n->value.HasStatus(Counter::GasMask)) << n->value.GetItem()->Name().c_str();
    ASSERT_EQ(engine.StackAt(from.x, from.y).Count(), 1);
    EXPECT_FALSE(engine.StackAt(from.x, from.y).First()->value.HasStatus(Counter::GasMask));
}

// --- Leaders ---------------------------------------------------------------------------------------

// A leader in masks over a team demoralised in gas at (4, 4), where no rally
// helps the team, with the infantry allowance given.
void PutAMaskedLeaderOverATeamInGas(Engine& engine, int allowance)
{
    engine.SetParameter(Parameters::InfantryAllowance, allowance);
    engine.Put(4, 4, "leader team.m");
    engine.SetHexFlags(4, 4, HexGas);
    engine.At(4, 4, 1).SetStatus(Counter::GasMask);
}

// How many moves the engine makes before it has none left; limit at the most.
int MovesUntilNone(Engine& engine, int limit)
{
    int moves = 0;
    AIMoveResult move;
    while (moves < limit && engine.NextMove(move))
        ++moves;
    return moves;
}

TEST(AIMoveLeader, ALeaderFarFromTheEnemyRalliesItsHexInPlace)
{
    Engine engine;
    Prepare(engine);
    engine.Put(4, 4, "leader team.p");
    engine.Put(4, 9, "eteam");
    engine.RebuildDistanceGrid();
    ASSERT_GE(engine.DistanceAt(4, 4), 5);
    // One die for the pinned team: a 1 rallies it.
    ScriptedDraws draws({target_test::Die("rally", 1)});
    AIMoveResult move;
    ASSERT_TRUE(engine.NextMove(move));
    draws.ExpectUsedUp();
    EXPECT_EQ(move.rallyNationality, Nationality(engine, "leader"));
    EXPECT_EQ(move.FirstHex(), HexPos(4, 4));
    EXPECT_EQ(move.LastHex(), HexPos(4, 4));
    EXPECT_FALSE(engine.At(4, 4, 2).HasStatus(Counter::Pinned));
}

TEST(AIMoveLeader, ARallyThatCostsTheLeaderNothingIsMadeAtMostThreeTimesAPhase)
{
    Engine engine;
    Prepare(engine);
    // Two movement points: a third of them is nothing. The team is
    // demoralised in gas, where no rally helps it; the leader wears masks.
    PutAMaskedLeaderOverATeamInGas(engine, 2);
    engine.Put(4, 9, "eteam");
    engine.RebuildDistanceGrid();

    // The loop the count ends: the rally succeeds every time, costs the
    // leader nothing, draws nothing and changes nothing, so without a count
    // every call of the phase would rally again.
    {
        Engine probe;
        Prepare(probe);
        PutAMaskedLeaderOverATeamInGas(probe, 2);
        ScriptedDraws none({});
        for (int i = 0; i < 20; ++i)
        {
            int rallied = -1;
            ASSERT_TRUE(probe.Rally(Selection(HexPos(4, 4), {1}), rallied));
            EXPECT_EQ(rallied, 0);
        }
        none.ExpectUsedUp();
        EXPECT_EQ(probe.At(4, 4, 1).Spent(), 0);
        EXPECT_TRUE(probe.At(4, 4, 2).HasStatus(Counter::Demoralized));
    }

    ScriptedDraws none({});
    int rallies = 0;
    int calls = 0;
    for (; calls < 50; ++calls)
    {
        AIMoveResult move;
        if (!engine.NextMove(move))
            break;
        EXPECT_NE(move.rallyNationality, -1);
        ++rallies;
    }
    EXPECT_LT(calls, 50);
    EXPECT_EQ(rallies, AIMove::FreeActsPerPhase);
    EXPECT_TRUE(engine.At(4, 4, 2).HasStatus(Counter::Demoralized));
    EXPECT_EQ(engine.At(4, 4, 1).Spent(), 0);
}

TEST(AIMoveLeader, ARallyThatCostsTheLeaderMovementEndsWithItsAllowance)
{
    Engine engine;
    Prepare(engine);
    // Six movement points, halved to three by the masks: each rally costs
    // one, and the leader acts while it has spent no more than two.
    PutAMaskedLeaderOverATeamInGas(engine, 6);
    engine.Put(4, 9, "eteam");
    engine.RebuildDistanceGrid();
    ScriptedDraws none({});
    EXPECT_EQ(MovesUntilNone(engine, 50), 3);
    EXPECT_EQ(engine.At(4, 4, 1).Spent(), 3);
}

TEST(AIMoveLeader, ALeaderNearTheEnemyAwayFromItsTeamsJoinsTheNearest)
{
    Engine engine;
    Prepare(engine);
    engine.Put(4, 4, "leader");
    engine.Put(4, 6, "team");
    engine.Put(6, 4, "eteam");
    engine.RebuildDistanceGrid();
    ASSERT_LT(engine.DistanceAt(4, 4), 6);
    SeedRandom(13);
    AIMoveResult move;
    ASSERT_TRUE(engine.NextMove(move));
    EXPECT_EQ(move.rallyNationality, -1);
    EXPECT_EQ(move.FirstHex(), HexPos(4, 4));
    EXPECT_TRUE(engine.StackAt(4, 4).IsEmpty());
    EXPECT_FALSE(move.LastHex() == HexPos(4, 4));
}

// --- Acts in place -----------------------------------------------------------------------------------

// The directions, in order, whose neighbour of the hex is nearer the enemy
// than the neighbour it faces: the candidates of a turn towards the enemy.
std::vector<Direction> NearerDirections(const Engine& engine, HexPos hex, Direction facing)
{
    const auto distance = [&](Direction d) {
        const HexPos n = NeighbourHex(hex.x, hex.y, d);
        return engine.Contains(n.x, n.y) ? engine.DistanceAt(n.x, n.y) : AI::Unreached;
    };
    std::vector<Direction> nearer;
    for (int i = 0; i < 6; ++i)
    {
        const Direction d = Direction(Direction::Up).Rotate(i);
        if (distance(d) < distance(facing))
            nearer.push_back(d);
    }
    return nearer;
}

// The draws that lead the tank's next turn away again: the candidate
// farthest from the facing, and for the opposite one the way round that
// faces the farther neighbour.
std::vector<target_test::Draw> TurnAwayDraws(const Engine& engine, HexPos hex)
{
    const Direction facing = engine.At(hex.x, hex.y, 1).Facing();
    const std::vector<Direction> nearer = NearerDirections(engine, hex, facing);
    std::vector<target_test::Draw> script;
    if (nearer.empty())
        return script;
    int pick = 0;
    int farthest = -1;
    for (std::size_t i = 0; i < nearer.size(); ++i)
    {
        const int steps = (DirectionIndex(nearer[i]) - DirectionIndex(facing) + 6) % 6;
        const int away = std::min(steps, 6 - steps);
        if (away > farthest)
        {
            farthest = away;
            pick = static_cast<int>(i);
        }
    }
    for (double d : ai_test::DeckPick(static_cast<int>(nearer.size()), pick))
        script.push_back({"direction", d});
    if (farthest == 3)
    {
        const HexPos cw = NeighbourHex(hex.x, hex.y, facing.Rotate(1));
        const HexPos ccw = NeighbourHex(hex.x, hex.y, facing.Rotate(-1));
        const bool clockwise = engine.DistanceAt(cw.x, cw.y) >= engine.DistanceAt(ccw.x, ccw.y);
        script.push_back({"way round", clockwise ? 0.0 : 0.999});
    }
    return script;
}

TEST(AIMoveInPlace, ATankTurnsTowardsTheEnemyUntilItFacesTheNearestNeighbour)
{
    Engine engine;
    Prepare(engine);
    const HexPos hex(4, 4);
    engine.Put(hex.x, hex.y, "tank^1");
    engine.Put(4, 8, "eteam");
    engine.RebuildDistanceGrid();
    // Six turns led away again, then the generator's own choices: the tank
    // keeps turning (more than three times) until no neighbour is nearer
    // the enemy than the one it faces.
    SeedRandom(5);
    int turns = 0;
    int calls = 0;
    for (; calls < 200; ++calls)
    {
        std::vector<target_test::Draw> script;
        if (turns < 6)
        {
            script = TurnAwayDraws(engine, hex);
            ASSERT_FALSE(script.empty());
        }
        AIMoveResult move;
        bool moved = false;
        if (script.empty())
            moved = engine.NextMove(move);
        else
        {
            ScriptedDraws draws(script);
            moved = engine.NextMove(move);
            draws.ExpectUsedUp();
        }
        if (!moved)
            break;
        EXPECT_EQ(move.FirstHex(), hex);
        ++turns;
    }
    EXPECT_LT(calls, 200);
    EXPECT_GT(turns, 6);
    EXPECT_TRUE(NearerDirections(engine, hex, engine.At(hex.x, hex.y, 1).Facing()).empty());
}

TEST(AIMoveInPlace, TheTurnsOfATankEndFacingTheEnemyWhateverTheDraws)
{
    for (std::uint32_t seed = 1; seed <= 40; ++seed)
    {
        SCOPED_TRACE(seed);
        Engine engine;
        Prepare(engine);
        const HexPos hex(4, 4);
        engine.Put(hex.x, hex.y, "tank^1");
        engine.Put(4, 8, "eteam");
        engine.Put(8, 2, "eteam");
        engine.RebuildDistanceGrid();
        SeedRandom(seed);
        EXPECT_LT(MovesUntilNone(engine, 500), 500);
        EXPECT_TRUE(NearerDirections(engine, hex, engine.At(hex.x, hex.y, 1).Facing()).empty());
    }
}

// --- Objectives ------------------------------------------------------------------------------------

TEST(AIMoveObjective, ATeamThatHasMadeItsMoveStillTakesAnEmptyObjectiveBesideIt)
{
    Engine engine;
    Prepare(engine);
    engine.Put(4, 4, "team");
    engine.At(4, 4, 1).SetStatus(AIMove::MovedMark);
    engine.Put(4, 9, "eteam");
    engine.SetObjective(4, 3, Objective::Held);
    engine.RebuildDistanceGrid();
    SeedRandom(9);
    AIMoveResult move;
    ASSERT_TRUE(engine.NextMove(move));
    EXPECT_EQ(move.FirstHex(), HexPos(4, 4));
    EXPECT_EQ(move.LastHex(), HexPos(4, 3));
    EXPECT_TRUE(engine.StackAt(4, 4).IsEmpty());
}

TEST(AIMoveObjective, StepsBetweenEmptyObjectivesEndWithTheMovementAllowance)
{
    Engine engine;
    Prepare(engine);
    engine.Put(4, 4, "team");
    engine.Put(4, 9, "eteam");
    engine.SetObjective(4, 3, Objective::Held);
    engine.SetObjective(4, 2, Objective::Held);
    engine.RebuildDistanceGrid();
    SeedRandom(9);
    const int steps = MovesUntilNone(engine, 100);
    EXPECT_LT(steps, 100);
    EXPECT_GE(steps, 2);
    const Counter* team = nullptr;
    for (int y : {2, 3})
        if (!engine.StackAt(4, y).IsEmpty())
            team = &engine.At(4, y, 1);
    ASSERT_NE(team, nullptr);
    EXPECT_LE(team->Spent(), engine.Allowance(*team));
}

} // namespace
