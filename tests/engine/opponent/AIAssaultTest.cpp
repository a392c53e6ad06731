// The opponent's assaults: the odds, which own hexes it assaults from, the
// random order of the directions, refused attackers, and the search over the
// map.

#include "AITestEngine.h"
#include "TargetDraws.h"

#include "Parameters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using ai_test::AIEngine;
using ai_test::DeckFirst;
using ai_test::DeckOrder;
using ai_test::DeckPick;
using ai_test::Named;
using target_test::ScriptedDraws;

// The hex lies well inside the 8 x 8 map, so that all six directions from it lead to a hex on the
// map and a test may put attackers in whichever direction it likes.
constexpr int kX = 3;
constexpr int kY = 3;  // the defending hex

// nx and ny hold nothing until Neighbour reports success, so they are read only after that. Off
// the map the result is a default HexPos. The tests do not check for it and so depend on asking
// from a hex inside the map.
HexPos NeighbourOf(const AIEngine& engine, HexPos hex, int directionIndex)
{
    int nx, ny;
    if (!engine.Neighbour(DirectionFromIndex(directionIndex), hex.x, hex.y, nx, ny))
        return HexPos();
    return HexPos(nx, ny);
}

// An 8 x 8 clear map, side 0 to move, one man worth 1 in an assault (so that
// the assault values are the men of the teams).
void Prepare(AIEngine& engine)
{
    // A fatal gtest assertion needs a function that returns void, which is why Prepare hands back
    // no result and takes the engine by reference.
    ASSERT_TRUE(engine.Build(8, 8));
    engine.SetParameter(Parameters::InfantryAssaultValue, 1);
}

// Walks the stack of every hex, whichever side owns the counters, and stops at the first mark
// found. The tests use it after a failed search or a resolved assault, where a mark left on any
// counter would count in the next odds.
bool AnyAssaulting(const AIEngine& engine)
{
    for (int x = 0; x < engine.Width(); ++x)
        for (int y = 0; y < engine.Height(); ++y)
            for (const ListNode<Counter>* n = engine.StackAt(x, y).First(); n; n = n->next)
                if (n->value.HasStatus(Counter::Assaulting))
                    return true;
    return false;
}

// --- Odds ---------------------------------------------------------------------------------

struct OddsRow
{
    const char* name;
    int attackers;          // men of the attacking team (0: no attacker checked)
    int defenders;          // men of the defending team
    // An empty string leaves that neighbour empty.
    const char* beside;     // counters placed after the preparation in another neighbour
    int defenderTerrain;
    // -1 stands for no objective. 0 cannot do so, because it is an objective type of its own, used
    // by the row in which the ratio is kept.
    int objectiveType;
    bool sufficient;
};

// Most thresholds are tested from both sides, since the attack must be strictly greater than ratio
// times defence. The ratio starts at 2. An assaulting vehicle beside the defender multiplies it by
// 10 and a charging assaulter halves it, so with both it is 2 * 10 / 2 = 10: 101 against 10 goes
// in, 100 does not. The armour rows set 1 against 500, where the values alone could not succeed.
TEST(AIAssaultOdds, AttackAboveTheLossRatioTimesTheDefence)
{
    const OddsRow rows[] = {
        {"21 against 10: the ratio 2 is beaten", 21, 10, "", TerrainClear, -1, true},
        {"20 against 10: not strictly above", 20, 10, "", TerrainClear, -1, false},
        {"a collateral objective needs only more than the defence", 11, 10, "", TerrainClear, 3, true},
        {"a collateral objective, equal values", 10, 10, "", TerrainClear, 3, false},
        {"any other objective keeps the ratio", 11, 10, "", TerrainClear, 0, false},
        {"beside an assaulting vehicle the ratio is 20", 201, 10, "scout.a", TerrainClear, -1, true},
        {"beside an assaulting vehicle, 200 against 10", 200, 10, "scout.a", TerrainClear, -1, false},
        {"and a charging attacker halves it to 10", 101, 10, "scout.a team.ac", TerrainClear, -1, true},
        {"both factors, 100 against 10", 100, 10, "scout.a team.ac", TerrainClear, -1, false},
        {"a charging attacker alone: ratio 1", 11, 10, "team.ac", TerrainClear, -1, true},
        {"a charging unit that does not assault changes nothing", 11, 10, "team.c", TerrainClear, -1, false},
        {"assaulting armour against Clear always goes", 1, 500, "tank.a", TerrainClear, -1, true},
        {"assaulting armour against Field", 1, 500, "tank.a", TerrainField, -1, true},
        {"assaulting armour against Grass", 1, 500, "tank.a", TerrainGrass, -1, true},
        {"assaulting armour against Brush: the values decide", 1, 500, "tank.a", TerrainBrush, -1, false},
        {"light armour is no armour", 1, 500, "scout.a", TerrainClear, -1, false},
        {"no attack value, even with armour", 0, 5, "tank.a", TerrainClear, -1, false},
    };
    for (const OddsRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A new engine for each row keeps the marks, terrain and prepared assault of one row out
        // of the next.
        AIEngine engine;
        Prepare(engine);
        const HexPos defender(kX, kY);
        const HexPos from = NeighbourOf(engine, defender, 0);
        // Directions 0 and 3 give two different hexes, so the marked counters put down later do
        // not mix with the stack of the attacker that is checked.
        const HexPos other = NeighbourOf(engine, defender, 3);
        engine.SetTerrain(kX, kY, row.defenderTerrain);
        if (row.objectiveType != -1)
            engine.SetObjective(kX, kY, row.objectiveType, 40);
        engine.Put(kX, kY, "eteam=" + std::to_string(row.defenders));
        // With 0 attackers nothing is placed or checked, so the attack value stays 0. That row
        // shows that the armour rule needs a prepared attacker as well as the tank.
        if (row.attackers > 0)
            engine.Put(from.x, from.y, "team=" + std::to_string(row.attackers));
        // The order matters: SetDefenders opens the preparation for the defending hex, then Check
        // adds an attacker's value to it. SufficientOdds judges what these two have gathered.
        ASSERT_TRUE(engine.SetDefenders(defender));
        if (row.attackers > 0)
        {
            // Positions in a stack count from 1, so {1} selects the lone team of the hex.
            ASSERT_TRUE(engine.Check(Selection(from, {1}))) << engine.AssaultMessage().c_str();
        }
        // Both sums are checked before the odds, so that a failure shows whether the adding up or
        // the comparison went wrong.
        EXPECT_EQ(engine.AttackValue(), row.attackers);
        EXPECT_EQ(engine.DefenceValue(), row.defenders);
        // The marks of other attackers, as an earlier preparation would
        // leave them.
        engine.Put(other.x, other.y, row.beside);
        EXPECT_EQ(engine.SufficientOdds(), row.sufficient);
    }
}

// An assaulting tank beside a defender in the open is the case that goes in whatever the defence,
// once an attacker has been checked. Here neither SetDefenders nor Check has run, and the marked
// tank alone must not be enough.
TEST(AIAssaultOdds, NoOddsWithoutAPreparedAssault)
{
    AIEngine engine;
    Prepare(engine);
    engine.Put(kX, kY, "eteam");
    const HexPos other = NeighbourOf(engine, HexPos(kX, kY), 2);
    engine.Put(other.x, other.y, "tank.a");
    EXPECT_FALSE(engine.SufficientOdds());
}

// The ratio is the halved sum of the attack loss values over the halved sum of the defend loss
// values. With 24 + 240 and 1 + 0 the halves are 132 and 0, which leaves nothing to divide by, and
// the answer is no. A defend half of 0 decides first: with every value 0 there is no assault,
// although an attack half of 0 alone lets any attack in.
TEST(AIAssaultOdds, LossValuesOfZeroGiveNoNumbersToJudge)
{
    struct Row
    {
        const char* name;
        int attackLow, attackHigh, defendLow, defendHigh;
        bool sufficient;
    };
    // In the last row 25 / 2 is 12 and 13 / 2 is 6, which gives the ratio 2, and 21 men beat 2 *
    // 10.
    const Row rows[] = {
        {"no defend loss values: no assault", 24, 240, 0, 0, false},
        {"a defend sum of 1 halves to 0: no assault", 24, 240, 1, 0, false},
        {"no attack loss values: any attack", 0, 0, 12, 120, true},
        {"every loss value 0", 0, 0, 0, 0, false},
        {"the halves are whole numbers: 25 / 2 over 13 / 2", 12, 13, 6, 7, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        AIEngine engine;
        Prepare(engine);
        engine.SetParameter(Parameters::AttackLowLoss, row.attackLow);
        engine.SetParameter(Parameters::AttackHighLoss, row.attackHigh);
        engine.SetParameter(Parameters::DefendLowLoss, row.defendLow);
        engine.SetParameter(Parameters::DefendHighLoss, row.defendHigh);
        const HexPos from = NeighbourOf(engine, HexPos(kX, kY), 0);
        engine.Put(kX, kY, "eteam=10");
        engine.Put(from.x, from.y, "team=21");
        ASSERT_TRUE(engine.SetDefenders(HexPos(kX, kY)));
        ASSERT_TRUE(engine.Check(Selection(from, {1})));
        EXPECT_EQ(engine.SufficientOdds(), row.sufficient);
    }
}

// --- Choosing the assault -------------------------------------------------------------------

struct FromRow
{
    const char* name;
    const char* attackers;       // in the neighbour the deck draws first
    int fromTerrain;
    int defenderTerrain;
    // For both objective fields -1 means none, while 0 and 1 are real types.
    int fromObjective;
    int defenderObjective;
    std::uint32_t fromFlags;
    std::uint32_t defenderFlags;
    // Also decides how many draws the script holds: a search that finds its assault stops drawing
    // at that direction, one that fails goes through the whole deck.
    bool assault;
};

// One neighbour holds the possible attackers, and each row changes what speaks for or against
// leaving it. Rows about ground or objectives keep 21 men against 10, enough for the ratio 2, so
// that a refusal there cannot come from the odds. The charging rows manage with 11, because
// charging halves the ratio to 1.
TEST(AIAssaultChoice, WhichOwnHexesAssault)
{
    const FromRow rows[] = {
        {"open ground into open ground", "team=21", TerrainClear, TerrainClear, -1, -1, 0, 0, true},
        {"out of cover into the open: no", "team=21", TerrainBrush, TerrainClear, -1, -1, 0, 0, false},
        {"out of the open into cover", "team=21", TerrainClear, TerrainBrush, -1, -1, 0, 0, true},
        {"a charging unit leaves cover", "team=11.c", TerrainBrush, TerrainClear, -1, -1, 0, 0, true},
        {"an enemy objective is always worth it", "team=21", TerrainBrush, TerrainClear, -1, 2, 0, 0, true},
        {"an own objective is held", "team=21", TerrainClear, TerrainClear, 1, -1, 0, 0, false},
        {"an own objective, charging", "team=11.c", TerrainClear, TerrainClear, 0, -1, 0, 0, true},
        {"out of a trench into the open: no", "team=21", TerrainClear, TerrainClear, -1, -1, HexTrench, 0, false},
        {"out of a cave into the open: no", "team=21", TerrainClear, TerrainClear, -1, -1, HexCave, 0, false},
        {"out of a trench into a bunker", "team=21", TerrainClear, TerrainClear, -1, -1, HexTrench, HexBunker, true},
        {"mines are no works", "team=21", TerrainClear, TerrainClear, -1, -1, HexApMine, 0, true},
        {"a gun crew is not offered", "crew atgun", TerrainClear, TerrainClear, -1, -1, 0, 0, false},
        {"too weak", "team=20", TerrainClear, TerrainClear, -1, -1, 0, 0, false},
        {"a pinned team is refused", "team=21.p", TerrainClear, TerrainClear, -1, -1, 0, 0, false},
        {"refused and accepted in one hex", "team=21.p team=21", TerrainClear, TerrainClear, -1, -1, 0, 0, true},
        {"an enemy neighbour is no own hex", "eteam=21", TerrainClear, TerrainClear, -1, -1, 0, 0, false},
    };
    for (const FromRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        AIEngine engine;
        Prepare(engine);
        // The protection values are a run of parameters, one per terrain type, so the terrain is
        // added to the first as an offset. Setting both here makes Brush (4) better cover than
        // Clear (0) whatever the default values are.
        engine.SetParameter(static_cast<int>(Parameters::TerrainProtection) + TerrainClear, 0);
        engine.SetParameter(static_cast<int>(Parameters::TerrainProtection) + TerrainBrush, 4);
        const HexPos defender(kX, kY);
        const int direction = 4;  // DnL
        const HexPos from = NeighbourOf(engine, defender, direction);
        engine.Put(kX, kY, "eteam=10");
        engine.Put(from.x, from.y, row.attackers);
        engine.SetTerrain(from.x, from.y, row.fromTerrain);
        engine.SetTerrain(kX, kY, row.defenderTerrain);
        if (row.fromObjective != -1)
            engine.SetObjective(from.x, from.y, row.fromObjective, 41);
        if (row.defenderObjective != -1)
            engine.SetObjective(kX, kY, row.defenderObjective, 40);
        engine.SetHexFlags(from.x, from.y, row.fromFlags);
        engine.SetHexFlags(kX, kY, row.defenderFlags);
        // A set order replaces the random one of a new scan, so the script has to supply nothing
        // but the draws for the directions.
        engine.StartScanInOrder(0);
        // The deck draws the attackers' direction first; without an
        // assault the other five are drawn too.
        std::vector<target_test::Draw> script =
            Named("direction", row.assault ? DeckPick(6, direction) : DeckFirst(6, direction));
        // The prefix e puts a counter on side 1. The search then meets two enemy hexes with
        // defenders, and each of them uses up a deck of six draws.
        if (row.attackers[0] == 'e')  // the neighbour is an enemy hex of its own
            script = ai_test::Joined({script, Named("its own deck", DeckFirst(6, 0))});
        // The script has to be in place before FindAssault, which takes its directions from it.
        ScriptedDraws draws(script);
        HexPos target;
        EXPECT_EQ(engine.FindAssault(target), row.assault);
        // A found assault stays prepared, so the target, the defending hex and the odds can still
        // be asked for and must agree. After a failed search all of that has to be gone again.
        if (row.assault)
        {
            EXPECT_EQ(target, defender);
            EXPECT_EQ(engine.AssaultTarget(), defender);
            EXPECT_EQ(engine.DefenderHex(), defender);
            EXPECT_TRUE(engine.SufficientOdds());
        }
        else
        {
            EXPECT_FALSE(target.IsSet());
            EXPECT_FALSE(engine.IsPrepared());
            EXPECT_FALSE(AnyAssaulting(engine));
        }
    }
}

TEST(AIAssaultChoice, TheDirectionsAreTriedInTheDecksOrder)
{
    // Attackers in two neighbours: Up is too weak, DnR strong enough. The
    // deck draws UpL (empty), Up (fails the odds), then DnR: 6 + 5 + 4 draws.
    AIEngine engine;
    Prepare(engine);
    const HexPos defender(kX, kY);
    const HexPos up = NeighbourOf(engine, defender, 0);
    const HexPos downRight = NeighbourOf(engine, defender, 2);
    // The defence of 10 asks for more than 20 men: the 15 in Up fail and the 30 in DnR pass.
    engine.Put(kX, kY, "eteam=10");
    engine.Put(up.x, up.y, "team=15");
    engine.Put(downRight.x, downRight.y, "team=30");
    engine.StartScanInOrder(0);
    ScriptedDraws draws(Named("direction", DeckOrder(6, {5, 0, 2})));
    HexPos target;
    ASSERT_TRUE(engine.FindAssault(target));
    EXPECT_EQ(target, defender);
    // 30 and not 45: the men of the direction that failed must be taken out of the sum before the
    // next direction is tried. The mark on their counter has to go with them.
    EXPECT_EQ(engine.AttackValue(), 30);
    EXPECT_FALSE(engine.At(up.x, up.y, 1).HasStatus(Counter::Assaulting));
    EXPECT_TRUE(engine.At(downRight.x, downRight.y, 1).HasStatus(Counter::Assaulting));
}

TEST(AIAssaultChoice, ARefusedAttackerLeavesNothingBehind)
{
    // Tanks against a tank in the open: each tank is refused (vehicles
    // against vehicles); a refusal must not leave its value and mark behind,
    // or the armour rule would send in an assault that cannot be made.
    AIEngine engine;
    Prepare(engine);
    const HexPos defender(kX, kY);
    const HexPos from = NeighbourOf(engine, defender, 1);
    engine.Put(kX, kY, "etank");
    // Two tanks, so that the second is checked after a refusal as well.
    engine.Put(from.x, from.y, "tank tank");
    engine.StartScanInOrder(0);
    ScriptedDraws draws(Named("direction", DeckFirst(6, 1)));
    HexPos target;
    EXPECT_FALSE(engine.FindAssault(target));
    EXPECT_FALSE(engine.IsPrepared());
    EXPECT_EQ(engine.AttackValue(), 0);
    EXPECT_FALSE(AnyAssaulting(engine));
}

TEST(AIAssaultChoice, TanksOfTwoMovementPointsDoNotAssaultForEver)
{
    // A crawler spends a third of 2 (nothing) per assault: an assault that
    // went in once would be found again every time.
    AIEngine engine;
    Prepare(engine);
    const HexPos defender(kX, kY);
    const HexPos from = NeighbourOf(engine, defender, 3);
    engine.Put(kX, kY, "etank");
    engine.Put(from.x, from.y, "crawler");
    // No script here: the number of draws depends on how often the loop runs, so a fixed seed
    // makes the run repeatable instead.
    SeedRandom(99);
    int assaults = 0;
    HexPos target;
    // FindAssault is asked first, so the loop ends as soon as nothing is found. The limit of 100
    // turns an endless series into a failed expectation instead of a test that hangs.
    while (engine.FindAssault(target) && assaults < 100)
    {
        engine.ExecuteAssault(target);
        ++assaults;
    }
    EXPECT_EQ(assaults, 0);
}

TEST(AIAssaultChoice, ASearchWithoutAnAssaultEndsOnceAndStartsAnew)
{
    AIEngine engine;
    Prepare(engine);
    engine.Put(1, 1, "eteam");
    engine.Put(6, 6, "eteam");
    engine.Put(4, 0, "team");  // next to neither
    engine.Put(6, 2, "eteam.d");  // nothing active: no defenders, no draws
    engine.StartScanInOrder(4);
    // Starts with a hex set, so that the check after the search proves that a failed search clears
    // the target.
    HexPos target(5, 5);
    {
        // Each enemy hex with defenders draws the whole deck.
        ScriptedDraws draws(ai_test::Joined({Named("first hex", DeckFirst(6, 0)), Named("second hex", DeckFirst(6, 0))}));
        EXPECT_FALSE(engine.FindAssault(target));
    }
    EXPECT_FALSE(target.IsSet());
    EXPECT_FALSE(engine.IsPrepared());
    EXPECT_FALSE(AnyAssaulting(engine));
    // A new scan has begun: the next search goes over the map again.
    EXPECT_TRUE(engine.ScanHex().IsSet());
    {
        // Twelve draws again, as in the first search: both enemy hexes are visited anew. The names
        // follow the order of visiting, not particular hexes, since neither deck finds an
        // attacker.
        ScriptedDraws draws(ai_test::Joined({Named("first hex", DeckFirst(6, 3)), Named("second hex", DeckFirst(6, 5))}));
        EXPECT_FALSE(engine.FindAssault(target));
    }
}

TEST(AIAssaultChoice, TheAssaultFoundIsTheOneResolved)
{
    AIEngine engine;
    Prepare(engine);
    const HexPos defender(kX, kY);
    const HexPos from = NeighbourOf(engine, defender, 3);
    engine.Put(kX, kY, "eteam=2");
    // 6 men against 2 beat the 2 * 2 that the ratio asks for, so the search must succeed whatever
    // order the directions come in.
    engine.Put(from.x, from.y, "team=6");
    engine.StartScanInOrder(7);
    SeedRandom(5);
    HexPos target;
    ASSERT_TRUE(engine.FindAssault(target));
    // The mark has to last from the search to the execution, which resolves the assault that was
    // prepared.
    EXPECT_TRUE(engine.At(from.x, from.y, 1).HasStatus(Counter::Assaulting));
    // A second variable, so that the hex compared below is the one ExecuteAssault reports and not
    // what the search left in target.
    HexPos resolved;
    const String text = engine.ExecuteAssault(resolved);
    EXPECT_EQ(resolved, defender);
    // Looks for no more than a slash in the text, so the check holds whichever way the dice of the
    // assault fall.
    EXPECT_NE(std::string(text.c_str()).find('/'), std::string::npos) << text.c_str();
    // Resolving the assault closes the preparation and takes the marks away. Otherwise the next
    // search would start with old values.
    EXPECT_FALSE(engine.IsPrepared());
    EXPECT_FALSE(AnyAssaulting(engine));
}

} // namespace
