// The opponent's support missions: who can call, which entries are due, the
// load taken and paid from the budgets, the target choosers and the hexes
// worth lighting.

#include "AITestEngine.h"
#include "TargetDraws.h"

#include "Parameters.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

using ai_test::AIEngine;
using ai_test::Named;
using target_test::Draw;
using target_test::ScriptedDraws;

const HexPos kCaller(1, 1);

// A 10 x 10 clear map, side 0 automatic and to move on turn 4, a leader
// with a radio at (1, 1), every hex spotted by both sides.
void Prepare(AIEngine& engine, bool caller = true)
{
    ASSERT_TRUE(engine.Build(10, 10));
    engine.SetControl(0, 1);
    engine.SetTurnNumber(4);
    engine.SpotEverything();
    engine.SetSmokeAllowance(0, 5);
    engine.SetIlluminationAllowance(0, 5);
    engine.Put(kCaller.x, kCaller.y, caller ? "leader radio" : "leader");
}

std::vector<Draw> Offers(const char* what, int n)
{
    return Named(what, std::vector<double>(static_cast<std::size_t>(n), 0.0));
}

// --- Calling support ------------------------------------------------------------------------

TEST(AISupportCall, NobodyToCallIsNoCall)
{
    AIEngine engine;
    Prepare(engine, false);
    engine.SetBudgets(2, 2);
    engine.Put(6, 6, "eteam");
    engine.AddSupport("howitzer", 1, 1, 4);
    ScriptedDraws none({});
    SupportCall call;
    EXPECT_FALSE(engine.CallSupport(call));
    EXPECT_EQ(engine.SmokeBudget(), 2);
    EXPECT_EQ(engine.IlluminationBudget(), 2);
    EXPECT_EQ(engine.Support().First()->value.callsLeft, 1);
}

TEST(AISupportCall, ADueEntryFiresAtAnEnemyHexAndCountsDown)
{
    AIEngine engine;
    Prepare(engine);
    engine.Put(6, 6, "eteam");
    SupportEntry& entry = engine.AddSupport("howitzer", 2, 2, 4);
    // One qualifying hex: the visible, the spotted and the all chooser.
    ScriptedDraws draws(Offers("chooser", 3));
    SupportCall call;
    ASSERT_TRUE(engine.CallSupport(call));
    EXPECT_EQ(call.unit, engine.Unit("howitzer"));
    EXPECT_EQ(call.shots, 2);
    EXPECT_EQ(call.weapon, 0);
    EXPECT_EQ(call.load, 0);
    EXPECT_EQ(call.target, HexPos(6, 6));
    EXPECT_EQ(call.caller, kCaller);
    EXPECT_EQ(entry.callsLeft, 1);
    EXPECT_EQ(entry.callState, 5);
}

TEST(AISupportCall, OnlyDueEntriesOfTheSideToMoveWithCallsLeft)
{
    struct Row
    {
        const char* name;
        const char* unit;
        int callState;
        int callsLeft;
        bool called;
    };
    const Row rows[] = {
        {"due this turn", "gun", 4, 1, true},
        {"due since an earlier turn", "gun", 2, 1, true},
        {"due on a later turn", "gun", 5, 1, false},
        {"not called", "gun", -1, 1, false},
        {"called at random by the phase", "gun", 0, 1, false},
        {"no calls left", "gun", 4, 0, false},
        {"the other side's entry", "ehowitzer", 4, 1, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        AIEngine engine;
        Prepare(engine);
        engine.Put(6, 6, "eteam");
        SupportEntry& entry = engine.AddSupport(row.unit, 1, row.callsLeft, row.callState);
        ScriptedDraws draws(row.called ? Offers("chooser", 3) : std::vector<Draw>{});
        SupportCall call;
        EXPECT_EQ(engine.CallSupport(call), row.called);
        EXPECT_EQ(entry.callsLeft, row.called ? row.callsLeft - 1 : row.callsLeft);
    }
}

TEST(AISupportCall, EveryEntryExaminedPaysForItsSmokeLoad)
{
    // The enemy's battery comes first: its smoke load is taken and paid for
    // before its side is asked; the own gun has no smoke and fires a shell.
    AIEngine engine;
    Prepare(engine);
    engine.SetBudgets(3, 1);
    engine.Put(6, 6, "eteam");
    engine.AddSupport("ehowitzer", 2, 1, 4);
    engine.AddSupport("gun", 3, 1, 4);
    ScriptedDraws draws(Offers("chooser", 3));
    SupportCall call;
    ASSERT_TRUE(engine.CallSupport(call));
    EXPECT_EQ(call.unit, engine.Unit("gun"));
    EXPECT_EQ(call.load, 0);
    EXPECT_EQ(engine.SmokeBudget(), 1);
    EXPECT_EQ(engine.IlluminationBudget(), 1);
}

TEST(AISupportCall, ABudgetPaysForAllTheShotsAndMayFallBelowZero)
{
    AIEngine engine;
    Prepare(engine);
    engine.SetBudgets(1, 0);
    engine.Put(6, 6, "eteam");
    engine.AddSupport("howitzer", 3, 1, 4);
    ScriptedDraws draws(Offers("chooser", 3));
    SupportCall call;
    ASSERT_TRUE(engine.CallSupport(call));
    EXPECT_EQ(call.load, 1);  // the first smoke load
    EXPECT_EQ(engine.SmokeBudget(), -2);
}

TEST(AISupportCall, SmokeGoesWhereNoSmokeLies)
{
    AIEngine engine;
    Prepare(engine);
    engine.SetBudgets(1, 0);
    engine.Put(6, 2, "eteam");
    engine.Put(6, 6, "eteam");
    engine.SetSmoke(6, 2, 0);
    engine.AddSupport("howitzer", 1, 1, 4);
    ScriptedDraws draws(Offers("chooser", 3));
    SupportCall call;
    ASSERT_TRUE(engine.CallSupport(call));
    EXPECT_EQ(call.load, 1);
    EXPECT_EQ(call.target, HexPos(6, 6));
}

TEST(AISupportCall, IlluminationLightsAHexWorthLighting)
{
    // Without smoke budget the star shell is taken: its radius of 3 decides
    // the score of the hexes.
    AIEngine engine;
    Prepare(engine);
    engine.SetBudgets(0, 1);
    engine.Put(0, 9, "team");
    for (const HexPos& h : {HexPos(8, 2), HexPos(8, 3), HexPos(9, 2), HexPos(9, 3), HexPos(7, 3)})
        engine.Put(h.x, h.y, "eteam");
    engine.AddSupport("howitzer", 1, 1, 4);
    SeedRandom(31);
    SupportCall call;
    ASSERT_TRUE(engine.CallSupport(call));
    EXPECT_EQ(call.load, 2);
    EXPECT_EQ(engine.IlluminationBudget(), 0);
    EXPECT_GE(engine.IlluminationScore(call.target.x, call.target.y, 3), 5);
}

TEST(AISupportCall, AnEntryWithoutATargetPassesToTheNext)
{
    // Every enemy hex lies next to an own one: no high-explosive target is
    // clear; the smoke of the second entry may land there.
    AIEngine engine;
    Prepare(engine);
    engine.SetBudgets(0, 0);
    engine.Put(6, 6, "eteam");
    engine.Put(6, 7, "team");
    SupportEntry& first = engine.AddSupport("gun", 1, 1, 4);
    SupportEntry& second = engine.AddSupport("howitzer", 1, 1, 4);
    {
        ScriptedDraws none({});
        SupportCall call;
        EXPECT_FALSE(engine.CallSupport(call));
    }
    EXPECT_EQ(first.callsLeft, 1);
    EXPECT_EQ(second.callsLeft, 1);
    engine.SetBudgets(1, 0);
    ScriptedDraws draws(Offers("chooser", 3));
    SupportCall call;
    ASSERT_TRUE(engine.CallSupport(call));
    EXPECT_EQ(call.unit, engine.Unit("howitzer"));
    EXPECT_EQ(call.load, 1);
    EXPECT_EQ(first.callsLeft, 1);
    EXPECT_EQ(second.callsLeft, 0);
}

TEST(AISupportCall, CallingUntilNothingIsLeftEnds)
{
    AIEngine engine;
    Prepare(engine);
    engine.SetBudgets(2, 2);
    engine.Put(6, 6, "eteam");
    engine.Put(8, 2, "eteam");
    engine.AddSupport("howitzer", 2, 3, 4);
    engine.AddSupport("gun", 1, 2, 1);
    SeedRandom(2);
    int calls = 0;
    SupportCall call;
    while (calls < 50 && engine.CallSupport(call))
        ++calls;
    // A call moves the entry's call turn on by one: the battery's to the
    // next turn, the gun's (called since turn 1) to turn 2, still due, then
    // its calls are used up.
    EXPECT_EQ(calls, 3);
}

// --- Support targets ------------------------------------------------------------------------

struct ChooserRow
{
    const char* name;
    HexPos caller;
    bool spotted;            // the side to move has spotted B
    std::vector<Draw> draws;
    HexPos target;
};

TEST(AISupportTarget, VisibleFromTheCallerThenSpottedThenAny)
{
    // A at (5, 1) is seen from the caller; B at (1, 7) lies behind trees.
    const HexPos a(5, 1), b(1, 7);
    const std::vector<ChooserRow> rows = {
        // Met column by column: B (spotted, all), then A (visible, spotted, all).
        {"a hex seen from the caller wins", kCaller, true,
         {{"B spotted", 0.0}, {"B all", 0.0}, {"A visible", 0.0}, {"A spotted", 0.9}, {"A all", 0.9}}, a},
        {"without a caller hex: a spotted one", HexPos(), true,
         {{"B spotted", 0.0}, {"B all", 0.0}, {"A spotted", 0.9}, {"A all", 0.9}}, b},
        {"nothing spotted, no caller: any", HexPos(), false, {{"B all", 0.0}, {"A all", 0.7}}, b},
        {"nothing spotted, no caller: the other", HexPos(), false, {{"B all", 0.0}, {"A all", 0.2}}, a},
    };
    for (const ChooserRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        AIEngine engine;
        Prepare(engine);
        engine.SetParameter(static_cast<int>(Parameters::TerrainElevations) + TerrainTrees, 20);
        engine.SetTerrain(1, 4, TerrainTrees);
        engine.Put(a.x, a.y, "eteam");
        engine.Put(b.x, b.y, "eteam");
        ASSERT_TRUE(engine.CanSee(kCaller.x, kCaller.y, a.x, a.y, 0));
        ASSERT_FALSE(engine.CanSee(kCaller.x, kCaller.y, b.x, b.y, 0));
        if (!row.spotted)
            for (int x = 0; x < engine.Width(); ++x)
                for (int y = 0; y < engine.Height(); ++y)
                    engine.SetSpotted(0, x, y, 0);
        ScriptedDraws draws(row.draws);
        HexPos target;
        EXPECT_TRUE(engine.ChooseSupportTarget(row.caller, 0, false, false, target));
        EXPECT_EQ(target, row.target);
    }
}

TEST(AISupportTarget, WhichEnemyHexesQualify)
{
    struct Row
    {
        const char* name;
        int radius;
        bool smoke;
        bool litTest;
        std::function<void(AIEngine&)> setup;
        bool found;
    };
    const Row rows[] = {
        {"an enemy team", 0, false, false, nullptr, true},
        {"no enemy hex with an active unit", 0, false, false, [](AIEngine& e) { e.Put(6, 6, "eteam.d emg"); }, false},
        {"an own hex within the radius", 2, false, false, [](AIEngine& e) { e.Put(6, 8, "team"); }, false},
        {"an own hex beyond the radius", 1, false, false, [](AIEngine& e) { e.Put(6, 8, "team"); }, true},
        {"a collateral objective within it", 1, false, false, [](AIEngine& e) { e.SetObjective(6, 7, 3, 40); }, false},
        {"smoke: an own hex next door does not matter", 2, true, false, [](AIEngine& e) { e.Put(6, 7, "team"); },
         true},
        {"smoke: smoke lies there", 0, true, false, [](AIEngine& e) { e.SetSmoke(6, 6, 1); }, false},
        {"lit test: a lit hex", 0, false, true, [](AIEngine& e) { e.SetHexFlags(6, 6, HexLit); }, false},
        {"lit test: inside a zone", 0, false, true,
         [](AIEngine& e) {
             Zone zone;
             zone.side = 0;
             zone.x = 7;
             zone.y = 7;
             zone.radius = 2;
             e.AddZone(zone);
         },
         false},
        {"lit test: dark", 0, false, true, nullptr, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        AIEngine engine;
        Prepare(engine);
        engine.Put(6, 6, "eteam");
        if (row.setup)
            row.setup(engine);
        SeedRandom(6);
        HexPos target(3, 3);
        EXPECT_EQ(engine.ChooseSupportTarget(kCaller, row.radius, row.smoke, row.litTest, target), row.found);
        EXPECT_EQ(target, row.found ? HexPos(6, 6) : HexPos());
    }
}

// --- Hexes worth lighting -----------------------------------------------------------------------

// The score written out over the whole map: -1 with an own hex within r + 1;
// else the dark enemy hexes within r + 1, plus 5 with an own hex at r + 2 to
// r + 4, minus 10 without.
int PlainScore(const AIEngine& engine, int x, int y, int r)
{
    int enemies = 0;
    bool ownRing = false;
    for (int hx = 0; hx < engine.Width(); ++hx)
        for (int hy = 0; hy < engine.Height(); ++hy)
        {
            if (engine.StackAt(hx, hy).IsEmpty())
                continue;
            const int side = SideOfNationality(engine.HexNationality(hx, hy));
            const int d = HexDistance(x, y, hx, hy);
            if (side == 0 && d <= r + 1)
                return -1;
            if (side == 0 && d >= r + 2 && d <= r + 4)
                ownRing = true;
            if (side == 1 && d <= r + 1 && !engine.InZone(hx, hy))
                ++enemies;
        }
    return enemies + (ownRing ? 5 : -10);
}

void PlaceLightingBattle(AIEngine& engine)
{
    for (const HexPos& h : {HexPos(0, 11), HexPos(7, 2), HexPos(3, 13)})
        engine.Put(h.x, h.y, "team");
    for (int x = 4; x <= 9; ++x)
        for (int y = 5; y <= 9; ++y)
            if ((x + y) % 2 == 0)
                engine.Put(x, y, "eteam");
    engine.SetHexFlags(6, 6, HexLit);
}

TEST(AISupportLight, TheScoreOfEveryHex)
{
    AIEngine engine;
    ASSERT_TRUE(engine.Build(12, 14));
    PlaceLightingBattle(engine);
    for (int r : {0, 1, 2, 3})
        for (int x = 0; x < engine.Width(); ++x)
            for (int y = 0; y < engine.Height(); ++y)
                EXPECT_EQ(engine.IlluminationScore(x, y, r), PlainScore(engine, x, y, r))
                    << "radius " << r << " at " << x << ", " << y;
    EXPECT_EQ(engine.IlluminationScore(-1, 0, 1), -1);
}

TEST(AISupportLight, TheBestBandWinsOneDrawPerHexInABand)
{
    for (int r : {0, 1, 2})
    {
        SCOPED_TRACE(r);
        AIEngine engine;
        ASSERT_TRUE(engine.Build(12, 14));
        PlaceLightingBattle(engine);
        int inBands = 0;
        HexPos lastOfBest;
        int bestBand = 0;
        for (int x = 0; x < engine.Width(); ++x)
            for (int y = 0; y < engine.Height(); ++y)
            {
                const int score = PlainScore(engine, x, y, r);
                const int band = score >= 15 ? 3 : score >= 10 ? 2 : score >= 5 ? 1 : 0;
                if (band == 0)
                    continue;
                ++inBands;
                if (band >= bestBand)
                {
                    bestBand = band;
                    lastOfBest = HexPos(x, y);
                }
            }
        ASSERT_GT(inBands, 0);
        // Every offer taken: each chooser keeps the last hex of its band.
        ScriptedDraws draws(Offers("band", inBands));
        HexPos target;
        ASSERT_TRUE(engine.AITargetIllum(r, target));
        EXPECT_EQ(target, lastOfBest);
    }
}

TEST(AISupportLight, NothingWorthLighting)
{
    // Without own hexes to light for, every hex scores its enemies less 10.
    AIEngine engine;
    ASSERT_TRUE(engine.Build(12, 14));
    for (const HexPos& h : {HexPos(2, 2), HexPos(2, 3), HexPos(3, 3), HexPos(9, 9)})
        engine.Put(h.x, h.y, "eteam");
    ScriptedDraws none({});
    HexPos target(1, 1);
    EXPECT_FALSE(engine.AITargetIllum(1, target));
    EXPECT_FALSE(target.IsSet());
}

} // namespace
