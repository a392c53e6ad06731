// The opponent's base layer: the eight map scans, the distance grid from the
// enemy, the fog view, the control values and the overdue support.

#include "AITestEngine.h"
#include "RulesFixture.h"
#include "TargetDraws.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using ai_test::AIEngine;
using target_test::Draw;
using target_test::ScriptedDraws;

constexpr std::uint32_t kSeed = 424242;

// A clear map file of any size (the map builder rounds widths up to even).
std::string ClearMap(int width, int height)
{
    // One string per row with one character per hex, '0' for clear ground. The levels need the
    // same number of rows and columns.
    std::vector<std::string> terrain(static_cast<std::size_t>(height), std::string(static_cast<std::size_t>(width), '0'));
    std::vector<std::string> levels(static_cast<std::size_t>(height), rulestest::Flat(width));
    return rulestest::MapText(terrain, levels);
}

// The scan of an order written out directly from its corner and its two
// steps: outer coordinate outer, inner coordinate inner.
std::vector<HexPos> PlainScan(int order, int width, int height)
{
    // Orders 0 to 3 go row by row, 4 to 7 column by column. Within each four, odd orders start at
    // the right, and the last two start at the bottom. Order 6 on a 5 x 4 map is column by column
    // from the bottom left: (0, 3), (0, 2) and so on, then column 1.
    const bool rowByRow = order < 4;
    const bool right = order == 1 || order == 3 || order == 5 || order == 7;
    const bool bottom = order == 2 || order == 3 || order == 6 || order == 7;
    // Each coordinate list is turned round on its own, so the loops below need no case for the
    // corner, just the choice of which list is the outer one.
    std::vector<int> columns, rows;
    for (int x = 0; x < width; ++x)
        columns.push_back(right ? width - 1 - x : x);
    for (int y = 0; y < height; ++y)
        rows.push_back(bottom ? height - 1 - y : y);
    std::vector<HexPos> hexes;
    if (rowByRow)
    {
        for (int y : rows)
            for (int x : columns)
                hexes.push_back(HexPos(x, y));
    }
    else
    {
        for (int x : columns)
            for (int y : rows)
                hexes.push_back(HexPos(x, y));
    }
    return hexes;
}

// Writes a hex for the failure messages.
std::string Text(HexPos h)
{
    std::ostringstream out;
    out << '(' << h.x << ", " << h.y << ')';
    return out.str();
}

// --- Scans ----------------------------------------------------------------------------

TEST(AIScan, EveryOrderVisitsEachHexOnceThenEnds)
{
    // The sizes include a single hex, a single column and a single row, where one of the two steps
    // has nowhere to go, and odd widths, where a mistake in turning a row round would show.
    const struct
    {
        int width;
        int height;
    } maps[] = {{1, 1}, {1, 4}, {5, 1}, {5, 4}, {2, 3}};
    for (const auto& size : maps)
    {
        AIEngine engine;
        ASSERT_TRUE(engine.BuildFromMap(ClearMap(size.width, size.height)));
        // The expected list is made from the width asked for, so a map rounded up to an even width
        // must stop the test here.
        ASSERT_EQ(engine.Width(), size.width);
        for (int order = 0; order < 8; ++order)
        {
            SCOPED_TRACE("map " + std::to_string(size.width) + " x " + std::to_string(size.height) + ", order " +
                         std::to_string(order));
            engine.StartScanInOrder(order);
            EXPECT_EQ(engine.ScanOrder(), order);
            // Runs the scan to its end. The comparison covers the sequence as well as the set of
            // hexes, so a hex left out, repeated or out of turn fails.
            const std::vector<HexPos> visited = engine.RestOfScan();
            EXPECT_EQ(visited, PlainScan(order, size.width, size.height));
            EXPECT_FALSE(engine.ScanHex().IsSet());
            // A step beyond the end must leave the scan ended, not start it again.
            engine.NextScanHex();
            EXPECT_FALSE(engine.ScanHex().IsSet());
        }
    }
}

// Orders 0 to 3 and 4 to 7 start from the same four corners, so the first hex cannot tell order 0
// from order 4. The second can: (1, 0) along the row against (0, 1) down the column.
TEST(AIScan, FirstHexOfEachOrderIsItsCorner)
{
    AIEngine engine;
    ASSERT_TRUE(engine.BuildFromMap(ClearMap(5, 4)));
    const HexPos first[8] = {HexPos(0, 0), HexPos(4, 0), HexPos(0, 3), HexPos(4, 3),
                             HexPos(0, 0), HexPos(4, 0), HexPos(0, 3), HexPos(4, 3)};
    const HexPos second[8] = {HexPos(1, 0), HexPos(3, 0), HexPos(1, 3), HexPos(3, 3),
                              HexPos(0, 1), HexPos(4, 1), HexPos(0, 2), HexPos(4, 2)};
    for (int order = 0; order < 8; ++order)
    {
        engine.StartScanInOrder(order);
        EXPECT_EQ(engine.ScanHex(), first[order]) << "order " << order;
        engine.NextScanHex();
        EXPECT_EQ(engine.ScanHex(), second[order]) << "order " << order;
    }
}

TEST(AIScan, AnOrderOutsideTheEightScansInOrderZero)
{
    AIEngine engine;
    ASSERT_TRUE(engine.Build(4, 3));
    // -1 and 8 lie directly on either side of the valid range 0 to 7. ScanOrder must report the 0
    // that is used, not the number passed in.
    for (int order : {-1, 8, 1000})
    {
        engine.StartScanInOrder(order);
        EXPECT_EQ(engine.ScanOrder(), 0);
        EXPECT_EQ(engine.ScanHex(), HexPos(0, 0));
    }
}

// Compares every pair of the 20 hexes with their places in the written-out scan. A hex counts as
// at or before itself, hence i <= j. No scan is started, because the order is passed in and the
// answer must not depend on a running one.
TEST(AIScan, AtOrBeforeAgreesWithTheVisitingOrder)
{
    AIEngine engine;
    ASSERT_TRUE(engine.BuildFromMap(ClearMap(5, 4)));
    for (int order = 0; order < 8; ++order)
    {
        const std::vector<HexPos> hexes = PlainScan(order, 5, 4);
        for (std::size_t i = 0; i < hexes.size(); ++i)
            for (std::size_t j = 0; j < hexes.size(); ++j)
                EXPECT_EQ(engine.IsScanAtOrBefore(hexes[i].x, hexes[i].y, hexes[j].x, hexes[j].y, order), i <= j)
                    << "order " << order << ": " << Text(hexes[i]) << " and " << Text(hexes[j]);
    }
}

TEST(AIScan, ARandomScanTakesItsOrderFromItsOwnGenerator)
{
    AIEngine engine;
    ASSERT_TRUE(engine.Build(6, 4));
    // The last seed is too large for a signed 32-bit number, so a conversion to int on the way
    // would come to light.
    for (std::uint32_t seed : {1u, 7u, kSeed, 4000000000u})
    {
        SeedRandom(seed);
        // An empty script: the order of the scan must come out right without a draw from it.
        ScriptedDraws none({});  // the program-wide generator is not asked
        engine.StartScan();
        EXPECT_EQ(engine.ScanOrder(), ai_test::ScanOrderAfterSeed(seed)) << seed;
        // Without a new seed the second scan takes the next number of the same sequence, which is
        // why the expected order is asked for with 1.
        engine.StartScan();
        EXPECT_EQ(engine.ScanOrder(), ai_test::ScanOrderAfterSeed(seed, 1)) << seed;
    }
}

// 400 seeds over 8 orders make about 50 of each, so more than 20 leaves ample room for chance. The
// seeds are fixed, so the counts are the same in every run.
TEST(AIScan, EveryOrderTurnsUpAmongManySeeds)
{
    AIEngine engine;
    ASSERT_TRUE(engine.Build(4, 4));
    std::array<int, 8> seen{};
    for (std::uint32_t seed = 1; seed <= 400; ++seed)
    {
        SeedRandom(seed);
        engine.StartScan();
        // Fatal checks, because the order is used as an index into the eight counters just below.
        ASSERT_GE(engine.ScanOrder(), 0);
        ASSERT_LT(engine.ScanOrder(), 8);
        ++seen[static_cast<std::size_t>(engine.ScanOrder())];
    }
    for (int order = 0; order < 8; ++order)
        EXPECT_GT(seen[static_cast<std::size_t>(order)], 20) << order;
}

// --- Distance grid ----------------------------------------------------------------------

struct Placement
{
    int x;
    int y;
    // In the notation of the test engine; the prefix e makes it a counter of side 1.
    const char* counter;
};

struct DistanceRow
{
    const char* name;
    int sideToMove;
    std::vector<Placement> stacks;
    std::vector<Placement> reinforcements;
    // Fog of the side that is not to move.
    bool enemyFog;
    // The hexes from which the distances are measured. If empty, the whole grid stays Unreached.
    std::vector<HexPos> sources;  // expected
};

// Each row names the sources that should count, and the test works out every hex of the grid from
// them by the direct distance formula. A source wrongly added or left out therefore shows up on
// the hexes around it.
TEST(AIDistance, StepsFromTheNearestEnemySource)
{
    // The last hex of the 8 x 6 map is (7, 5), so the entry hex (8, 2) is one column too far and
    // (3, 9) is below the last row. Fog takes away the entry hexes but not the enemy units on the
    // map, hidden ones included.
    const std::vector<DistanceRow> rows = {
        {"no enemy at all", 0, {{2, 2, "team"}}, {}, false, {}},
        {"one enemy team", 0, {{4, 3, "eteam"}}, {}, false, {HexPos(4, 3)}},
        {"hidden enemies count too", 0, {{1, 1, "eteam.h"}, {6, 4, "etank"}}, {}, false, {HexPos(1, 1), HexPos(6, 4)}},
        {"only destroyed or unmanned enemy counters", 0, {{3, 3, "eteam.d"}, {5, 1, "ehulk"}, {0, 4, "emg"}}, {}, false,
         {}},
        {"own units are no sources", 0, {{3, 3, "team"}, {5, 5, "eleader"}}, {}, false, {HexPos(5, 5)}},
        {"an enemy reinforcement's entry hex", 0, {}, {{7, 0, "etank"}}, false, {HexPos(7, 0)}},
        {"no entry hexes under the enemy's fog", 0, {{2, 4, "eteam"}}, {{7, 0, "etank"}}, true, {HexPos(2, 4)}},
        {"an enemy with fog and no units", 0, {}, {{7, 0, "etank"}}, true, {}},
        {"own reinforcements are no sources", 0, {}, {{7, 0, "tank"}}, false, {}},
        {"entry hexes off the map are skipped", 0, {}, {{-1, -1, "etank"}, {8, 2, "etank"}, {3, 9, "etank"}}, false, {}},
        {"side 1 to move measures from side 0", 1, {{1, 4, "team"}, {6, 1, "eteam"}}, {{0, 0, "tank"}}, false,
         {HexPos(1, 4), HexPos(0, 0)}},
    };
    for (const DistanceRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        AIEngine engine;
        ASSERT_TRUE(engine.Build(8, 6));
        engine.SetSide(row.sideToMove);
        engine.SetFog(OtherSide(row.sideToMove), row.enemyFog);
        for (const Placement& p : row.stacks)
            engine.Put(p.x, p.y, p.counter);
        for (const Placement& p : row.reinforcements)
            engine.AddReinforcement(p.counter, p.x, p.y);
        // The grid does not follow changes by itself, so it is rebuilt after the side, the fog and
        // all counters have been set.
        engine.RebuildDistanceGrid();
        for (int x = 0; x < engine.Width(); ++x)
            for (int y = 0; y < engine.Height(); ++y)
            {
                // Unreached serves as the start of the minimum, so it has to be larger than any
                // distance on the map. Without sources it remains the expected value.
                int expected = AI::Unreached;
                for (const HexPos& s : row.sources)
                    expected = std::min(expected, HexDistance(s.x, s.y, x, y));
                EXPECT_EQ(engine.DistanceAt(x, y), expected) << Text(HexPos(x, y));
            }
    }
}

TEST(AIDistance, TheGridIsUnreachedBeforeAFillAndOffTheMap)
{
    AIEngine engine;
    ASSERT_TRUE(engine.Build(6, 4));
    engine.Put(2, 2, "eteam");
    // The enemy team is already on the map, but no hex has a distance until the grid is built.
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 4; ++y)
            EXPECT_EQ(engine.DistanceAt(x, y), AI::Unreached);
    engine.RebuildDistanceGrid();
    EXPECT_EQ(engine.DistanceAt(2, 2), 0);
    // One step outside on the left, on the right and at the bottom of the 6 x 4 map. Such a hex
    // has no cell in the grid and must be answered without looking for one.
    EXPECT_EQ(engine.DistanceAt(-1, 0), AI::Unreached);
    EXPECT_EQ(engine.DistanceAt(6, 0), AI::Unreached);
    EXPECT_EQ(engine.DistanceAt(0, 4), AI::Unreached);
    // A rebuild forgets sources that have gone.
    engine.Put(2, 2, "");
    engine.RebuildDistanceGrid();
    EXPECT_EQ(engine.DistanceAt(2, 2), AI::Unreached);
    EXPECT_EQ(engine.DistanceAt(0, 0), AI::Unreached);
}

TEST(AIDistance, ALoadSizesTheGridToTheNewMap)
{
    AIEngine engine;
    ASSERT_TRUE(engine.Build(4, 4));
    engine.Put(1, 1, "eteam");
    engine.RebuildDistanceGrid();
    engine.Resize(12, 9);
    ASSERT_TRUE(engine.Load());
    // (11, 8) is the last hex of the new 12 x 9 map and lies outside the old 4 x 4 grid, so the
    // answer depends on the grid having grown. (1, 1) had the distance 0 before the load, which
    // must not survive it.
    EXPECT_EQ(engine.DistanceAt(11, 8), AI::Unreached);
    EXPECT_EQ(engine.DistanceAt(1, 1), AI::Unreached);
    engine.Put(11, 8, "eteam");
    engine.RebuildDistanceGrid();
    EXPECT_EQ(engine.DistanceAt(11, 8), 0);
    // The distance would be shorter if the team at (1, 1) of the old map still counted as a
    // source.
    EXPECT_EQ(engine.DistanceAt(0, 0), HexDistance(0, 0, 11, 8));
}

// --- Fog view and control ------------------------------------------------------------------

TEST(AIFog, FogOfEitherSideAndControlValues)
{
    AIEngine engine;
    ASSERT_TRUE(engine.Build(4, 4));
    // -1 asks whether either side has fog, 0 and 1 ask for one side.
    EXPECT_FALSE(engine.IsAIFog(-1));
    EXPECT_FALSE(engine.IsAIFog(0));
    EXPECT_FALSE(engine.IsAIFog(1));
    engine.SetFog(1, true);
    EXPECT_TRUE(engine.IsAIFog(-1));
    EXPECT_FALSE(engine.IsAIFog(0));
    EXPECT_TRUE(engine.IsAIFog(1));
    // Fog is on for side 1 here, so the answer no for 2 and -2 comes from the number of the side
    // alone: of the negative numbers tried, just -1 has a meaning.
    EXPECT_FALSE(engine.IsAIFog(2));
    EXPECT_FALSE(engine.IsAIFog(-2));
    engine.SetFog(1, false);
    engine.SetFog(0, true);
    EXPECT_TRUE(engine.IsAIFog(-1));

    EXPECT_EQ(engine.AIControl(0), 0);
    engine.SetControl(0, 2);  // any value other than 0 is automatic, kept as it is
    EXPECT_EQ(engine.AIControl(0), 2);
    EXPECT_EQ(engine.AIControl(1), 0);
    // Unlike the fog query, -1 does not mean either side here. Side 0 holds 2 at this point, and
    // the answer is still 0.
    EXPECT_EQ(engine.AIControl(-1), 0);
    EXPECT_EQ(engine.AIControl(5), 0);
    engine.SetControl(7, 1);  // no such side: nothing changes
    EXPECT_EQ(engine.AIControl(0), 2);
    EXPECT_EQ(engine.AIControl(1), 0);
}

struct ShowRow
{
    const char* name;
    const char* stack;     // at (1, 1)
    bool fog0;
    bool fog1;
    int spottedBy0;        // side 0's spotted value at (1, 1)
    int spottedBy1;
    bool shows;
};

// Without fog on the owner's side a counter shows even if it is hidden or destroyed. With fog, the
// other side must have spotted the hex and the team must not be hidden. The owner's own spotted
// value does not help, as the last row shows with 2 for side 0 and 0 for side 1. The empty hex
// shows nothing although both sides have spotted it.
TEST(AIFog, WhichHexesShowTheirUnits)
{
    const ShowRow rows[] = {
        {"empty hex", "", false, false, 2, 2, false},
        {"own team, no fog", "team", false, false, 0, 0, true},
        {"hidden team, no fog: active", "team.h", false, false, 0, 0, true},
        {"destroyed unit alone, no fog", "team.d", false, false, 0, 0, true},
        {"fog side's hex the other has not spotted", "eteam", false, true, 0, 0, false},
        {"fog side's hex the other has spotted", "eteam", false, true, 1, 0, true},
        {"fog side's hidden team, spotted", "eteam.h", false, true, 2, 0, false},
        {"fog of the other side only", "eteam", true, false, 0, 0, true},
        {"side 0 with fog, spotted by side 1", "team", true, false, 0, 1, true},
        {"side 0 with fog, spotted only by itself", "team", true, false, 2, 0, false},
    };
    for (const ShowRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        AIEngine engine;
        ASSERT_TRUE(engine.Build(4, 4));
        engine.Put(1, 1, row.stack);
        engine.SetFog(0, row.fog0);
        engine.SetFog(1, row.fog1);
        // The first argument is the side that sees, followed by the hex and the value.
        engine.SetSpotted(0, 1, 1, row.spottedBy0);
        engine.SetSpotted(1, 1, 1, row.spottedBy1);
        EXPECT_EQ(engine.ShowsUnits(1, 1), row.shows);
    }
}

TEST(AIFog, HexesShownDuringTheOpponentsTurn)
{
    AIEngine engine;
    ASSERT_TRUE(engine.Build(4, 4));
    engine.SetSide(1);
    EXPECT_TRUE(engine.IsHexShownDuringAITurn(2, 2));
    // A hex off the map (the end of an empty path) is never shown.
    EXPECT_FALSE(engine.IsHexShownDuringAITurn(-1, -1));
    // One column beyond the last of the 4 x 4 map.
    EXPECT_FALSE(engine.IsHexShownDuringAITurn(4, 0));
    engine.SetFog(1, true);
    EXPECT_FALSE(engine.IsHexShownDuringAITurn(2, 2));
    engine.SetSpotted(1, 2, 2, 2);  // the moving side's own view does not count
    EXPECT_FALSE(engine.IsHexShownDuringAITurn(2, 2));
    engine.SetSpotted(0, 2, 2, 1);
    EXPECT_TRUE(engine.IsHexShownDuringAITurn(2, 2));
    // Asked a second time because fog is now on: a hex off the map must be refused in both cases.
    EXPECT_FALSE(engine.IsHexShownDuringAITurn(-1, -1));
    // The fog of side 1 is still on and nobody has spotted (3, 3). It shows all the same, because
    // the fog of the side to move is the one that counts.
    engine.SetSide(0);  // side 0 plays without fog
    EXPECT_TRUE(engine.IsHexShownDuringAITurn(3, 3));
}

// --- Overdue support -----------------------------------------------------------------------

struct SupportRow
{
    const char* name;
    // 0 is a manual side, any other value an automatic one.
    int control;
    // Whether side 0 has a radio along with its leader. Without it nobody can call.
    bool caller;
    std::vector<int> states;    // call states of the two side-0 entries
    std::vector<int> calls;     // their calls left
    // The draws the call is expected to make. Empty where no entry gets a new turn.
    std::vector<Draw> draws;
    std::vector<int> after;     // the call states afterwards
};

// An entry is overdue if its call state is below the current turn and not 0, and it needs a call
// left. The first such entry gets its new turn and the search ends, so a second one keeps its
// state. In the row without calls left the first entry is passed over and the second gets 5 + 1 +
// floor(0.34 * 3) = 7.
TEST(AISupport, OnlyTheFirstOverdueEntryOfAnAutomaticSideGetsANewTurn)
{
    // Turn 5; the window of every entry is 1 to 3 turns: 5 + 1 + floor(r * 3).
    const std::vector<SupportRow> rows = {
        {"two overdue entries: the first only", 1, true, {3, 2}, {1, 1}, {{"window", 0.5}}, {7, 2}},
        {"an entry never called counts as overdue", 1, true, {-1, 2}, {1, 1}, {{"window", 0.0}}, {6, 2}},
        {"a random entry is left to the phase", 1, true, {0, 4}, {1, 1}, {{"window", 0.9}}, {0, 8}},
        {"due this turn is not overdue", 1, true, {5, 6}, {1, 1}, {}, {5, 6}},
        {"no calls left", 1, true, {2, 1}, {0, 1}, {{"window", 0.34}}, {2, 7}},
        {"any automatic value", 3, true, {1, 1}, {2, 2}, {{"window", 0.99}}, {8, 1}},
        {"a manual side", 0, true, {3, 2}, {1, 1}, {}, {3, 2}},
        {"nobody can call", 1, false, {3, 2}, {1, 1}, {}, {3, 2}},
    };
    for (const SupportRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        AIEngine engine;
        ASSERT_TRUE(engine.Build(6, 6));
        engine.SetTurnNumber(5);
        engine.SetControl(0, row.control);
        engine.Put(3, 3, row.caller ? "leader radio" : "leader");
        // The enemy has a caller too, so its entry is left alone because of its side and not for
        // want of a radio.
        engine.Put(1, 1, "eleader eradio");
        // The other side's overdue entry comes first and is never touched.
        SupportEntry& enemy = engine.AddSupport("ehowitzer", 2, 1, 1, 1, 3);
        // The references are read after further entries have been added and after the call, so
        // adding an entry must not move the earlier ones.
        SupportEntry& a = engine.AddSupport("howitzer", 2, row.calls[0], row.states[0], 1, 3);
        SupportEntry& b = engine.AddSupport("gun", 1, row.calls[1], row.states[1], 1, 3);
        {
            ScriptedDraws draws(row.draws);
            engine.RescheduleOverdueSupport();
        }
        EXPECT_EQ(a.callState, row.after[0]);
        EXPECT_EQ(b.callState, row.after[1]);
        // State 1 is overdue in turn 5 as well, so a search that ignored the side would have
        // changed it first.
        EXPECT_EQ(enemy.callState, 1);
    }
}

} // namespace

namespace
{

TEST(AIPhase, APhaseStartDropsPassedWaypointsAndCallsOverdueSupport)
{
    AIEngine engine;
    ASSERT_TRUE(engine.Build(6, 6));
    engine.SetTurnNumber(3);
    engine.SetControl(0, 1);
    engine.Put(3, 3, "leader radio");
    // The first number is the step, the other two are the hex.
    engine.AddWaypoint("company", 1, 1, 1);
    engine.AddWaypoint("company", 2, 2, 2);
    engine.AddWaypoint("company", 5, 4, 4);
    // The window runs from 1 to 1 turn, so floor(r * 1) is 0 for every r below 1 and the new call
    // state does not depend on the seed. State 2 is overdue in turn 3.
    SupportEntry& entry = engine.AddSupport("howitzer", 1, 1, 2, 1, 1);
    engine.StartScanInOrder(0);
    // Moves the scan off its corner to (1, 0). If BeginPhase did not start a new scan, the check
    // of the corners at the end would fail.
    engine.NextScanHex();
    SeedRandom(13);
    // BeginPhase needs these lists to report into; their contents are not checked here.
    List<ArrivalNotice> arrivals;
    List<int> releases, withdrawals;
    List<HexPos> hexes;
    engine.BeginPhase(arrivals, releases, withdrawals, hexes);
    // The waypoint of step 1 is passed (step 2 is due); step 2 stays until
    // step 5 is due.
    std::vector<int> steps;
    // Read in list order, so the comparison also checks that the waypoints that stay keep their
    // order.
    for (const ListNode<Waypoint>* n = engine.CurrentScript().waypoints.First(); n; n = n->next)
        steps.push_back(n->value.step);
    EXPECT_EQ(steps, (std::vector<int>{2, 5}));
    EXPECT_EQ(entry.callState, 4);  // 3 + 1 + floor(r * 1)
    // A new scan from the first hex of its order.
    const HexPos first = engine.ScanHex();
    // The order of the new scan is random, so any of the four corners of the 6 x 6 map is right.
    EXPECT_TRUE(first == HexPos(0, 0) || first == HexPos(5, 0) || first == HexPos(0, 5) || first == HexPos(5, 5));
}

} // namespace
