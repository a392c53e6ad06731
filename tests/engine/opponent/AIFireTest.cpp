// The opponent's shots: which counters fit a fire mode, how a target and a
// load are picked (with the draws each takes), the scan for a shot, the
// script's fire, the counters that fire together and the phase's budgets.

#include "AITestEngine.h"
#include "TargetDraws.h"

#include "Parameters.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{

using ai_test::AIEngine;
using ai_test::DeckOrder;
using ai_test::DeckPick;
using ai_test::Joined;
using ai_test::Named;
using target_test::Draw;
using target_test::ScriptedDraws;

// Most tests put the firer on this hex, while targets and expected distances are spelled out for
// it: (2, 6) is four hexes away and (2, 7) five. Moving the firer means working those literals out
// again.
constexpr int kFx = 2;
constexpr int kFy = 2;

// A 10 x 14 clear map, side 0 to move with allowances for its special
// loads, every hex spotted by both sides.
void Prepare(AIEngine& engine, bool automatic = true)
{
    // ASSERT_TRUE returns from the function it stands in, so this helper has to stay void.
    ASSERT_TRUE(engine.Build(10, 14));
    // The manual setting matters to load choice: a manual side fires the load its weapon has, an
    // automatic side picks one by a deck of draws.
    engine.SetControl(0, automatic ? 1 : 0);
    engine.SpotEverything();
    engine.SetSmokeAllowance(0, 5);
    engine.SetIlluminationAllowance(0, 5);
    engine.SetChemicalAllowance(0, 5);
}

// --- Fire modes -------------------------------------------------------------------------

struct ModeRow
{
    const char* name;
    // The suffixes set a counter's state: $n is the number of fires spent, #n the load index, =n
    // the strength, .c charging and .h hidden. A counter without a suffix has not fired.
    const char* stack;      // at (2, 2)
    // Positions in a stack count from 1 at the top, so in "team mg" the team is 1 and the gun 2.
    int position;
    int mode;
    bool automatic;
    bool fog;               // side 0 plays with fog
    int spottedByEnemy;     // side 1's spotted value at (2, 2)
    // The values handed out, in the order in which the gates ask for them. An empty list belongs
    // to a row that is decided without chance.
    std::vector<Draw> draws;
    bool fits;
};

// The table pins the order of the gates as well as their results. Fog is asked before single use,
// and single use before the second shot. An unknown mode is refused ahead of them all, which is
// why the hidden bazooka in mode 4 has no draws. Moving a gate shifts which draw answers it.
TEST(AIFireModes, WhichCountersFitAMode)
{
    // The chances are tested on both sides of their limits. A second indirect shot goes on at 0.74
    // and stops at 0.75, so the comparison is strict. A hidden, spotted counter is refused at 0.94
    // and goes on at 0.95. Single use passes at 0.09 with strength 1 and at 0.29 with strength 3,
    // which fits a tenth for each strength point.
    const std::vector<ModeRow> rows = {
        {"a team is no weapon", "team mg", 1, 2, false, false, 2, {}, false},
        {"mode 0: indirect, not fired", "crew mortar", 2, 0, false, false, 2, {}, true},
        {"mode 0: indirect, fired, a draw below .75", "crew mortar$1", 2, 0, false, false, 2, {{"second shot", 0.74}}, true},
        {"mode 0: indirect, fired, a draw of .75", "crew mortar$1", 2, 0, false, false, 2, {{"second shot", 0.75}}, false},
        {"mode 0: direct fire", "team mg", 2, 0, false, false, 2, {}, false},
        {"mode 1: direct, not fired", "team mg", 2, 1, false, false, 2, {}, true},
        {"mode 1: direct, fired", "team mg$1", 2, 1, false, false, 2, {}, false},
        {"mode 1: indirect, fired", "crew mortar$1", 2, 1, false, false, 2, {}, true},
        {"mode 2: direct, fired", "team mg$1", 2, 2, false, false, 2, {}, true},
        {"mode 2: a charging crew", "team.c mg", 2, 2, false, false, 2, {}, true},
        {"mode 1: not with a charging crew", "team.c mg", 2, 1, false, false, 2, {}, false},
        {"mode 0: not with a charging crew", "crew.c mortar", 2, 0, false, false, 2, {}, false},
        {"mode 3: any weapon allowed to fire", "team.c mg$1", 2, 3, false, false, 2, {}, true},
        {"no fires left", "team mg$3", 2, 2, false, false, 2, {}, false},
        {"a weapon without its crew", "mg", 1, 2, false, false, 2, {}, false},
        {"mode 1: a stun load fits before the crew is asked", "team.c special$1", 2, 1, false, false, 2, {}, true},
        {"hidden under fog, spotted: a draw below .95 refuses", "team.h mg", 2, 2, false, true, 1, {{"fog", 0.94}}, false},
        {"hidden under fog, spotted: a draw of .95 goes on", "team.h mg", 2, 2, false, true, 1, {{"fog", 0.95}}, true},
        {"hidden under fog, not spotted: no draw", "team.h mg", 2, 2, false, true, 0, {}, true},
        {"hidden without fog: no draw", "team.h mg", 2, 2, false, false, 2, {}, true},
        {"seen under fog: no draw", "team mg", 2, 2, false, true, 2, {}, true},
        {"single use, strength 1: below .1 goes on", "team bazooka", 2, 2, false, false, 2, {{"single use", 0.09}}, true},
        {"single use, strength 1: .1 refuses", "team bazooka", 2, 2, false, false, 2, {{"single use", 0.1}}, false},
        {"single use, strength 3: .29 goes on", "team bazooka=3", 2, 2, false, false, 2, {{"single use", 0.29}}, true},
        {"single use without crew", "team satchel", 2, 2, false, false, 2, {{"single use", 0.5}}, false},
        {"the fog gate before the single-use gate", "team.h bazooka", 2, 2, false, true, 1,
         {{"fog", 0.96}, {"single use", 0.05}}, true},
        {"single use refused before the second-shot draw", "team bazooka$1", 2, 0, false, false, 2,
         {{"single use", 0.2}}, false},
        {"manual: a load without allowance", "crew mortar#1", 2, 0, false, false, 2, {}, false},
        {"automatic: the load is chosen later", "crew mortar#1", 2, 0, true, false, 2, {}, true},
        {"automatic, mode 3: the load it has", "crew mortar#1", 2, 3, true, false, 2, {}, false},
        {"automatic: a weapon without its crew", "mortar#1", 1, 0, true, false, 2, {}, false},
        {"no such mode", "team.h bazooka", 2, 4, false, true, 1, {}, false},
        {"no such mode below 0", "team mg", 2, -1, false, false, 2, {}, false},
    };
    for (const ModeRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A new engine for each row keeps spent fires, loads and spotting from leaking into the
        // next one.
        AIEngine engine;
        Prepare(engine, row.automatic);
        // This has to follow Prepare, which gives an allowance of 5. With none left, a mortar on
        // load 1 is refused for a manual side but still fits modes 0 to 2 of an automatic one,
        // which may change to another load.
        engine.SetSmokeAllowance(0, 0);
        engine.SetFog(0, row.fog);
        engine.Put(kFx, kFy, row.stack);
        // Prepare has spotted the whole map for both sides, so the row's value must be written
        // afterwards to count.
        engine.SetSpotted(1, kFx, kFy, row.spottedByEnemy);
        ScriptedDraws draws(row.draws);
        EXPECT_EQ(engine.FitsFireMode(engine.NodeAt(kFx, kFy, row.position), HexPos(kFx, kFy), row.mode), row.fits);
    }
}

// --- Picking a target and a load -------------------------------------------------------

struct PickRow
{
    const char* name;
    const char* firer;
    bool automatic;
    int smokeBudget;
    int illuminationBudget;
    std::vector<Draw> draws;
    bool found;
    // An unset hex stands for no target: a failed pick must not leave an earlier target behind.
    HexPos target;
    int load;               // the load index afterwards
    int smokeAfter;
    int illuminationAfter;
};

// The first draw decides between the closest and a random target, and the deck draws for the loads
// follow. With a single enemy on the map both ways end at (2, 6), so the rows differ only in
// loads, budgets and draws taken.
TEST(AIFirePick, TheLoadsOfAnAutomaticSideAreTriedInRandomOrder)
{
    // One visible enemy team at (2, 6), four hexes from the firer.
    const std::vector<PickRow> rows = {
        {"manual: the current load, the closest target", "team mg", false, 0, 0, {{"closest", 0.5}}, true,
         HexPos(2, 6), 0, 0, 0},
        {"manual: a random target", "team mg", false, 0, 0, {{"random", 0.75}}, true, HexPos(2, 6), 0, 0, 0},
        {"manual: a weapon without loads", "team radio", false, 0, 0, {{"closest", 0.1}}, false, HexPos(), 0, 0, 0},
        {"automatic: one load, one deck draw", "team mg", true, 0, 0,
         Joined({{{"closest", 0.5}}, Named("load", DeckPick(1, 0))}), true, HexPos(2, 6), 0, 0, 0},
        {"automatic: no budgets, smoke and illumination passed over", "crew mortar", true, 0, 0,
         Joined({{{"closest", 0.5}}, Named("load", DeckOrder(3, {1, 2, 0}))}), true, HexPos(2, 6), 0, 0, 0},
        {"automatic: smoke paid from its budget", "crew mortar", true, 1, 1,
         Joined({{{"closest", 0.5}}, Named("load", DeckOrder(3, {1}))}), true, HexPos(2, 6), 1, 0, 1},
        {"automatic: illumination paid from its budget", "crew mortar", true, 1, 2,
         Joined({{{"random", 0.8}}, Named("load", DeckOrder(3, {2}))}), true, HexPos(2, 6), 2, 1, 1},
        {"automatic: a weapon without loads", "team radio", true, 0, 0, {{"closest", 0.1}}, false, HexPos(), 0, 0, 0},
    };
    for (const PickRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        AIEngine engine;
        Prepare(engine, row.automatic);
        engine.SetBudgets(row.smokeBudget, row.illuminationBudget);
        engine.Put(kFx, kFy, row.firer);
        engine.Put(2, 6, "eteam");
        // The choice among target hexes has its own generator outside the script, so it is seeded
        // to make the row repeatable.
        SeedRandom(11);
        ScriptedDraws draws(row.draws);
        ListNode<Counter>* weapon = engine.NodeAt(kFx, kFy, 2);
        // PickTarget reports only success. The hex, the weapon's load and the budgets are changed
        // as side effects, which the checks below read back.
        EXPECT_EQ(engine.PickTarget(weapon, HexPos(kFx, kFy)), row.found);
        EXPECT_EQ(engine.TargetHex(), row.target);
        EXPECT_EQ(weapon->value.LoadIndex(), row.load);
        EXPECT_EQ(engine.SmokeBudget(), row.smokeAfter);
        EXPECT_EQ(engine.IlluminationBudget(), row.illuminationAfter);
    }
}

// There is no enemy on the map and both budgets are 3, so no load is skipped for lack of budget
// and the whole deck is tried. A failed pick must then leave no trace: neither a changed load nor
// a charged budget.
TEST(AIFirePick, WithoutATargetTheOldLoadIsPutBack)
{
    AIEngine engine;
    Prepare(engine);
    engine.SetBudgets(3, 3);
    engine.Put(kFx, kFy, "crew mortar#2");
    ScriptedDraws draws(Joined({{{"closest", 0.2}}, Named("load", DeckOrder(3, {0, 1, 2}))}));
    ListNode<Counter>* weapon = engine.NodeAt(kFx, kFy, 2);
    EXPECT_FALSE(engine.PickTarget(weapon, HexPos(kFx, kFy)));
    EXPECT_EQ(weapon->value.LoadIndex(), 2);
    EXPECT_FALSE(engine.TargetHex().IsSet());
    EXPECT_EQ(engine.SmokeBudget(), 3);
    EXPECT_EQ(engine.IlluminationBudget(), 3);
}

// The suffix ~4 sets the hold-fire range. The enemy at five hexes is refused when alone, and when
// another stands at exactly four hexes that one is picked, so the limit itself is still in range.
TEST(AIFirePick, AHoldFireRangeOfFourNeverPicksATargetFiveHexesAway)
{
    for (const bool nearer : {false, true})
    {
        AIEngine engine;
        Prepare(engine);
        engine.Put(kFx, kFy, "team mg~4");
        engine.Put(2, 7, "eteam");  // 5 hexes
        if (nearer)
            engine.Put(2, 6, "eteam");
        // A low and a high first draw take the closest and the random way of picking, and both
        // must respect the range. The engine can be reused because a pick spends no fire.
        for (double pick : {0.1, 0.9})
        {
            SeedRandom(3);
            ScriptedDraws draws(Joined({{{"pick", pick}}, Named("load", DeckPick(1, 0))}));
            EXPECT_EQ(engine.PickTarget(engine.NodeAt(kFx, kFy, 2), HexPos(kFx, kFy)), nearer);
            EXPECT_EQ(engine.TargetHex(), nearer ? HexPos(2, 6) : HexPos());
        }
    }
}

// The fire-hex chooser's draws, worked out from the generator's formula.
class HexDraws
{
public:
    // The seed must be the one given to SeedRandom, and the stream the chooser's own, or the
    // predictions part from the engine at the first draw.
    explicit HexDraws(std::uint32_t seed) : m_generator(StreamSeed(seed, StreamOpponentFireHex)) {}
    // Offers one candidate as the k-th: whether it replaces the choice.
    bool Offer(int k) { return 1.0 / k > m_generator.Next(); }

private:
    // Each Offer moves this generator on by one draw, so a test has to offer candidates in the
    // order and number in which the engine meets them.
    RandomSC m_generator;
};

TEST(AIFirePick, TheClosestTargetIsRandomAmongEquals)
{
    // Two enemies at 3 hexes, met column by column: (2, 5), then (5, 2) or
    // its like; one farther away is never taken. Each equal candidate draws
    // once from the chooser's own generator.
    AIEngine engine;
    Prepare(engine);
    engine.Put(kFx, kFy, "team mg");
    const HexPos near1(2, 5);
    HexPos near2;
    // The search starts one column right of the firer, so the hex it finds is met after (2, 5).
    // That order makes it candidate number two below.
    for (int x = kFx + 1; x < engine.Width() && !near2.IsSet(); ++x)
        for (int y = 0; y < engine.Height() && !near2.IsSet(); ++y)
            if (HexDistance(kFx, kFy, x, y) == 3)
                near2 = HexPos(x, y);
    engine.Put(near1.x, near1.y, "eteam");
    engine.Put(near2.x, near2.y, "eteam");
    engine.Put(2, 9, "eteam");
    std::set<std::pair<int, int>> seen;
    // Twelve seeds let both outcomes turn up, which the count of two after the loop demands.
    for (std::uint32_t seed = 1; seed <= 12; ++seed)
    {
        SeedRandom(seed);
        HexDraws chooser(seed);
        ScriptedDraws none({});
        ASSERT_TRUE(engine.TriggerClosest(engine.NodeAt(kFx, kFy, 2), HexPos(kFx, kFy), 0, 8));
        // The first enemy at the smallest distance is taken without a draw. Only the equal one
        // after it is offered, as number two, and it replaces the first when the draw is below
        // 0.5.
        const HexPos first = chooser.Offer(2) ? near2 : near1;
        EXPECT_EQ(engine.TargetHex(), first) << seed;
        // The next call draws on from there: exactly one draw was taken.
        ASSERT_TRUE(engine.TriggerClosest(engine.NodeAt(kFx, kFy, 2), HexPos(kFx, kFy), 0, 8));
        EXPECT_EQ(engine.TargetHex(), chooser.Offer(2) ? near2 : near1) << seed;
        seen.insert({first.x, first.y});
    }
    EXPECT_EQ(seen.size(), 2u);
}

TEST(AIFirePick, ARandomTargetIsAnyOfThem)
{
    AIEngine engine;
    Prepare(engine);
    engine.Put(kFx, kFy, "team mg");
    // The list must stay in scan order, columns before rows, because the k-th offer is matched
    // with entry k - 1. That is why (2, 9) comes before (6, 4).
    const std::vector<HexPos> enemies = {HexPos(2, 5), HexPos(2, 9), HexPos(6, 4)};
    for (const HexPos& h : enemies)
        engine.Put(h.x, h.y, "eteam");
    // Met column by column: (2, 5), (2, 9), then (6, 4).
    std::set<std::pair<int, int>> seen;
    for (std::uint32_t seed = 1; seed <= 20; ++seed)
    {
        SeedRandom(seed);
        HexDraws chooser(seed);
        ASSERT_TRUE(engine.TriggerRandom(engine.NodeAt(kFx, kFy, 2), HexPos(kFx, kFy), 0, 8));
        HexPos expected;
        // Unlike the closest pick, the random one draws for its first candidate too. Candidate k
        // replaces the choice with chance 1/k, which gives each of the three an equal share: the
        // first survives with 1/2 times 2/3, or 1/3.
        for (int k = 1; k <= 3; ++k)
            if (chooser.Offer(k))
                expected = enemies[static_cast<std::size_t>(k - 1)];
        EXPECT_EQ(engine.TargetHex(), expected) << seed;
        seen.insert({expected.x, expected.y});
    }
    EXPECT_EQ(seen.size(), 3u);
}

// For a ready sniper the closest pick counts only hexes with a leader. The bare team at two hexes
// is ignored in favour of the leader's stack at five, and once that leader is gone there is no
// closest target at all.
TEST(AIFirePick, AReadySniperAimsAtLeaders)
{
    AIEngine engine;
    Prepare(engine);
    engine.Put(kFx, kFy, "team sniper");
    engine.Put(2, 4, "eteam");
    engine.Put(2, 7, "eteam eleader");
    ASSERT_TRUE(engine.IsReadySniper(engine.NodeAt(kFx, kFy, 2)));
    EXPECT_TRUE(engine.TriggerClosest(engine.NodeAt(kFx, kFy, 2), HexPos(kFx, kFy), 0, 8));
    EXPECT_EQ(engine.TargetHex(), HexPos(2, 7));
    // Put replaces the stack on the hex, so this takes the leader away.
    engine.Put(2, 7, "eteam");
    EXPECT_FALSE(engine.TriggerClosest(engine.NodeAt(kFx, kFy, 2), HexPos(kFx, kFy), 0, 8));
    // The random pick asks for no leader.
    SeedRandom(2);
    EXPECT_TRUE(engine.TriggerRandom(engine.NodeAt(kFx, kFy, 2), HexPos(kFx, kFy), 0, 8));
}

// --- The scan for a shot ------------------------------------------------------------------

TEST(AIFireFind, AShotLeavesTheCursorOnItsHex)
{
    AIEngine engine;
    Prepare(engine);
    engine.Put(kFx, kFy, "team mg");
    engine.Put(2, 6, "eteam");
    engine.StartScanInOrder(0);
    // FindFire spends nothing and leaves the scan on the firer's hex. Without ExecuteFire in
    // between, the second call finds the same shot again and takes the same kinds of draws.
    for (int call = 0; call < 2; ++call)
    {
        SCOPED_TRACE(call);
        ScriptedDraws draws(Joined({{{"closest", 0.5}}, Named("load", DeckPick(1, 0))}));
        HexPos firer, target;
        int index = 0;
        ASSERT_TRUE(engine.FindFire(2, firer, target, index));
        EXPECT_EQ(firer, HexPos(kFx, kFy));
        EXPECT_EQ(target, HexPos(2, 6));
        EXPECT_EQ(index, 2);
        EXPECT_EQ(engine.ScanHex(), HexPos(kFx, kFy));
        EXPECT_EQ(engine.FirerHex(), firer);
        EXPECT_EQ(engine.CounterIndex(), 2);
        // The crew turned to its target.
        EXPECT_EQ(engine.At(kFx, kFy, 1).Facing(), Direction(Direction::Dn));
    }
}

TEST(AIFireFind, APassWithoutAShotEndsOnceAndStartsAnew)
{
    AIEngine engine;
    Prepare(engine);
    engine.Put(kFx, kFy, "team mg");
    engine.Put(7, 7, "team rifle");
    engine.Put(5, 12, "eteam.d");
    engine.StartScanInOrder(3);
    // The failed pass must give false once and put the scan back on a hex, ready to go. The second
    // round proves it by asking both weapons again with a full set of draws.
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass);
        // Both weapons look for a target and find none.
        ScriptedDraws draws(Joined({{{"pick", 0.5}}, Named("load", DeckPick(1, 0)), {{"pick", 0.9}},
                                    Named("load", DeckPick(1, 0))}));
        HexPos firer(1, 1), target(1, 1);
        int index = 7;
        EXPECT_FALSE(engine.FindFire(2, firer, target, index));
        EXPECT_TRUE(engine.ScanHex().IsSet());
        EXPECT_FALSE(engine.FirerHex().IsSet());
    }
}

TEST(AIFireFind, AMortarOnASmokeLoadWithoutAllowanceFiresHighExplosive)
{
    AIEngine engine;
    Prepare(engine);
    // The smoke budget of 2 would pay for a smoke shell, but the allowance is gone. The two limits
    // are checked separately, and an unmade smoke shot must leave the budget at 2.
    engine.SetSmokeAllowance(0, 0);
    engine.SetBudgets(2, 0);
    engine.Put(kFx, kFy, "crew mortar#1");
    engine.Put(2, 6, "eteam");
    engine.StartScanInOrder(0);
    {
        // Smoke drawn first is not allowed; the shell drawn next fires.
        ScriptedDraws draws(Joined({{{"closest", 0.5}}, Named("load", DeckOrder(3, {1, 0}))}));
        HexPos firer, target;
        int index = 0;
        ASSERT_TRUE(engine.FindFire(0, firer, target, index));
        EXPECT_EQ(index, 2);
        EXPECT_EQ(target, HexPos(2, 6));
    }
    EXPECT_EQ(engine.At(kFx, kFy, 2).LoadIndex(), 0);
    EXPECT_EQ(engine.SmokeBudget(), 2);
    // The script has gone out of scope with its block, so the draws for the shot itself come from
    // the seeded generator. ExecuteFire takes the shot from what FindFire stored and hands both
    // hexes back.
    SeedRandom(8);
    HexPos firer, target;
    int spread = -1;
    engine.ExecuteFire(firer, target, spread);
    EXPECT_EQ(firer, HexPos(kFx, kFy));
    EXPECT_EQ(spread, 1);
    EXPECT_EQ(engine.At(kFx, kFy, 2).Spent(), 1);
}

// Fire stages as the playback runs them: find a shot, fire it, until none
// is found; the number of shots fired, at most cap.
int FireUntilNone(AIEngine& engine, int mode, int cap = 50)
{
    int shots = 0;
    HexPos firer, target;
    int index = 0;
    // The cap is tested first, so no further shot is looked for once it is reached. A result equal
    // to the cap means the stage did not end by itself. ExecuteFire spends the fires that let
    // FindFire run dry.
    while (shots < cap && engine.FindFire(mode, firer, target, index))
    {
        int spread = 0;
        engine.ExecuteFire(firer, target, spread);
        ++shots;
    }
    return shots;
}

TEST(AIFireFind, AShotTheWeaponCannotMakeIsNeverChosen)
{
    // A set-up weapon facing up, a steady enemy team below it: its stun and
    // demoralize loads would find the team, but the weapon may not fire out
    // of its arc; chosen, the same unfired shot would come back for ever.
    AIEngine engine;
    Prepare(engine);
    engine.Put(kFx, kFy, "team special.s^1");
    engine.Put(2, 5, "eteam");
    // The team is left unspotted by the firing side, since that is the case in which the stun and
    // demoralize loads find it.
    engine.SetSpotted(0, 2, 5, 0);
    SeedRandom(17);
    for (int mode = 0; mode <= 2; ++mode)
        EXPECT_EQ(FireUntilNone(engine, mode), 0) << mode;
    // In its arc it fires, while the team is steady enough to be a target
    // and the weapon has fires left.
    engine.Put(2, 0, "eteam");
    engine.SetSpotted(0, 2, 0, 0);
    // Mode 2 also accepts weapons that have fired, so one weapon may shoot repeatedly. How often
    // depends on the results, because the team may stop being a target, hence a range instead of a
    // fixed count.
    const int shots = FireUntilNone(engine, 2);
    EXPECT_GE(shots, 1);
    EXPECT_LE(shots, 3);
}

TEST(AIFireFind, EveryFireStageEndsWithTheWeaponsSpent)
{
    AIEngine engine;
    Prepare(engine);
    engine.SetBudgets(1, 1);
    engine.Put(kFx, kFy, "team mg rifle");
    engine.Put(6, 3, "crew mortar");
    engine.Put(3, 8, "team bazooka satchel");
    engine.Put(2, 6, "eteam");
    engine.Put(5, 8, "eteam etank");
    SeedRandom(23);
    int shots = 0;
    // The script's mode goes first, then the others. The cap of 200 holds for each mode, so a sum
    // below 200 shows that none of them reached it.
    for (int mode : {3, 0, 1, 2})
        shots += FireUntilNone(engine, mode, 200);
    EXPECT_LT(shots, 200);
    EXPECT_GT(shots, 0);
}

TEST(AIFireFind, UnseenIndirectTargetsDriftOnlyWhereTheWeaponCanFire)
{
    // A set-up mortar facing up fires at enemies it cannot see near the
    // edge of its arc: a target that drifts out of the arc is no shot.
    const HexPos mortar(5, 12);
    // The lowest hexes of the arc in columns 1 and 9: their neighbours below
    // lie outside it.
    std::vector<HexPos> edges;
    for (int x : {1, 9})
    {
        int edge = -1;
        // Later rows overwrite earlier ones, so edge ends as the largest y inside the arc, the
        // lowest hex of the column.
        for (int y = 0; y < 14; ++y)
            if (InDirectionSector(mortar.x, mortar.y, Direction::Up, x, y))
                edge = y;
        ASSERT_GE(edge, 0);
        // The test rests on this: a drift of a single hex downwards must be enough to leave the
        // arc.
        ASSERT_FALSE(InDirectionSector(mortar.x, mortar.y, Direction::Up, x, edge + 1));
        edges.push_back(HexPos(x, edge));
    }
    int shotsSeen = 0;
    int refused = 0;
    for (std::uint32_t seed = 1; seed <= 60; ++seed)
    {
        AIEngine engine;
        Prepare(engine);
        // The enemies stand at least four columns away, beyond a visibility of 2, so the mortar
        // fires at them unseen and its targets drift.
        engine.SetVisibility(2);
        engine.Put(mortar.x, mortar.y, "crew mortar.s^1");
        for (const HexPos& e : edges)
            engine.Put(e.x, e.y, "eteam");
        SeedRandom(seed);
        HexPos firer, target;
        int index = 0;
        // The mortar is the only weapon on its side, so a drift out of the arc leaves FindFire
        // with nothing and it returns false.
        if (!engine.FindFire(0, firer, target, index))
        {
            ++refused;
            continue;
        }
        ++shotsSeen;
        EXPECT_TRUE(engine.CanWeaponFireAt(engine.NodeAt(firer.x, firer.y, index), firer, target))
            << "seed " << seed << " target " << target.x << ", " << target.y;
    }
    // Both outcomes have to occur among the 60 seeds. If one never came up, the check inside the
    // loop would prove nothing about drifting.
    EXPECT_GT(shotsSeen, 0);
    // Some drifts leave the arc: those shots are not made.
    EXPECT_GT(refused, 0);
}

TEST(AIFireFind, AWeaponWhoseTargetDriftsOutOfReachGivesItsPickBackAndTheHexsNextWeaponFires)
{
    // The set-up mortar of the test above is asked first; a howitzer with
    // its own crew stands behind it and can fire wherever a target drifts.
    const HexPos hex(5, 12);
    std::vector<HexPos> edges;
    for (int x : {1, 9})
    {
        int edge = -1;
        for (int y = 0; y < 14; ++y)
            if (InDirectionSector(hex.x, hex.y, Direction::Up, x, y))
                edge = y;
        ASSERT_GE(edge, 0);
        edges.push_back(HexPos(x, edge));
    }
    int byHowitzer = 0;
    for (std::uint32_t seed = 1; seed <= 60; ++seed)
    {
        SCOPED_TRACE(seed);
        AIEngine engine;
        Prepare(engine);
        engine.SetVisibility(2);
        engine.SetBudgets(3, 3);
        // Positions 1 and 2 are the mortar's crew and the mortar, 3 and 4 the howitzer's crew and
        // the howitzer. An index of 4 therefore means that the mortar gave up its shot.
        engine.Put(hex.x, hex.y, "crew mortar.s^1 crew howitzer");
        for (const HexPos& e : edges)
            engine.Put(e.x, e.y, "eteam");
        // The load is read before the search, because a pick changes it and only this copy shows
        // whether it was put back.
        const int mortarLoad = engine.At(hex.x, hex.y, 2).LoadIndex();
        SeedRandom(seed);
        HexPos firer, target;
        int index = 0;
        // Every pass over the hex makes a shot: the howitzer fires where
        // the mortar cannot.
        ASSERT_TRUE(engine.FindFire(0, firer, target, index));
        EXPECT_EQ(firer, hex);
        EXPECT_TRUE(engine.CanWeaponFireAt(engine.NodeAt(firer.x, firer.y, index), firer, target));
        if (index != 4)
            continue;
        ++byHowitzer;
        // The mortar's pick is taken back: the load it had and the budgets,
        // less only what the howitzer's own load took.
        EXPECT_EQ(engine.At(hex.x, hex.y, 2).LoadIndex(), mortarLoad);
        const LoadType* load = engine.CurrentLoad(engine.At(hex.x, hex.y, 4));
        ASSERT_NE(load, nullptr);
        // If the mortar picks smoke, the budget falls from 3 to 2, and giving up the shot returns
        // it to 3. A final 2 is then right only when the howitzer fires smoke itself; a missing
        // refund would show 2 without it.
        EXPECT_EQ(engine.SmokeBudget(), 3 - (load->HasFlag(LoadType::Smoke) ? 1 : 0));
        EXPECT_EQ(engine.IlluminationBudget(), 3 - (load->HasFlag(LoadType::Illumination) ? 1 : 0));
    }
    // Some of the mortar's targets drifted out of its arc.
    EXPECT_GT(byHowitzer, 0);
}

// --- The script's fire ---------------------------------------------------------------------

struct ScriptRow
{
    const char* name;
    const char* firer;
    int position;
    int turn;
    // The turn the waypoint is set for. Fire orders hold up to and including it: on turn 3, steps
    // 3 and 5 fire and step 2 no longer does.
    int step;
    // A value of 1 marks a fire order; the row with 2 must not fire.
    std::uint32_t flags;
    int visibility;
    HexPos waypoint;
    const char* atWaypoint;
    HexPos other;           // another stack (none: -1, -1)
    const char* otherStack;
    bool fires;
};

TEST(AIFireScript, TheFireAWaypointOrders)
{
    const HexPos none;
    // A seen waypoint needs an enemy unit on it or within the largest radius of the weapon's
    // loads. From (2, 6) an enemy at (2, 9) is three hexes off and counts, while (2, 10) at four
    // does not. With visibility 2 the same waypoint is unseen, and the weapon fires without any
    // enemy there.
    const std::vector<ScriptRow> rows = {
        {"an enemy team at a seen waypoint", "team mg", 2, 1, 1, 1, 50, HexPos(2, 5), "eteam", none, "", true},
        {"a seen waypoint without an enemy", "team mg", 2, 1, 1, 1, 50, HexPos(2, 5), "", none, "", false},
        {"only an enemy weapon there", "team mg", 2, 1, 1, 1, 50, HexPos(2, 5), "emg", none, "", false},
        {"an unseen waypoint is fired on regardless", "crew mortar", 2, 1, 1, 1, 2, HexPos(2, 6), "", none, "", true},
        {"an enemy within the largest radius of the loads", "crew mortar", 2, 1, 1, 1, 50, HexPos(2, 6), "",
         HexPos(2, 9), "eteam", true},
        {"an enemy beyond it", "crew mortar", 2, 1, 1, 1, 50, HexPos(2, 6), "", HexPos(2, 10), "eteam", false},
        {"a waypoint of a later turn", "team mg", 2, 3, 5, 1, 50, HexPos(2, 5), "eteam", none, "", true},
        {"a waypoint of this turn", "team mg", 2, 3, 3, 1, 50, HexPos(2, 5), "eteam", none, "", true},
        {"a waypoint of an earlier turn", "team mg", 2, 3, 2, 1, 50, HexPos(2, 5), "eteam", none, "", false},
        {"a waypoint that is no fire order", "team mg", 2, 1, 1, 2, 50, HexPos(2, 5), "eteam", none, "", false},
        {"out of the weapon's range", "team mg", 2, 1, 1, 1, 50, HexPos(2, 12), "eteam", none, "", false},
        {"a weapon with no unit above it", "mg team", 1, 1, 1, 1, 50, HexPos(2, 5), "eteam", none, "", false},
        {"a weapon below a leader", "leader mg", 2, 1, 1, 1, 50, HexPos(2, 5), "eteam", none, "", true},
    };
    for (const ScriptRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        AIEngine engine;
        Prepare(engine);
        engine.SetTurnNumber(row.turn);
        engine.SetVisibility(row.visibility);
        engine.Put(kFx, kFy, row.firer);
        engine.Put(row.waypoint.x, row.waypoint.y, row.atWaypoint);
        if (row.other.IsSet())
            engine.Put(row.other.x, row.other.y, row.otherStack);
        engine.AddWaypoint("company", row.step, row.waypoint.x, row.waypoint.y, row.flags);
        ScriptedDraws none({});
        EXPECT_EQ(engine.ScriptedFire(engine.NodeAt(kFx, kFy, row.position), HexPos(kFx, kFy)), row.fires);
        if (row.fires)
        {
            // The target is the ordered hex, even where the enemy that justified the shot stands
            // beside it.
            EXPECT_EQ(engine.TargetHex(), row.waypoint);
        }
    }
}

TEST(AIFireScript, TheUnitsOwnWaypointComesBeforeItsFormations)
{
    AIEngine engine;
    Prepare(engine);
    engine.Put(kFx, kFy, "team mg");
    engine.Put(2, 5, "eteam");
    engine.Put(2, 6, "eteam");
    engine.AddWaypoint("company", 1, 2, 5, 1);
    // The team has no waypoint of its own yet, so the lookup climbs to its company. After the next
    // AddWaypoint the team's own comes first, while the crew still gets the company's.
    EXPECT_EQ(engine.FirstWaypointOfFormation(engine.Unit("team")), engine.FirstWaypoint(engine.ItemNamed("company")));
    engine.AddWaypoint("team", 1, 2, 6, 1);
    ASSERT_TRUE(engine.ScriptedFire(engine.NodeAt(kFx, kFy, 2), HexPos(kFx, kFy)));
    EXPECT_EQ(engine.TargetHex(), HexPos(2, 6));
    EXPECT_EQ(engine.FirstWaypointOfFormation(engine.Unit("crew")), engine.FirstWaypoint(engine.ItemNamed("company")));
    EXPECT_EQ(engine.FirstWaypointOfFormation(engine.Unit("eteam")), nullptr);
    EXPECT_EQ(engine.FirstWaypointOfFormation(nullptr), nullptr);
}

TEST(AIFireScript, ModeThreeFiresTheScriptWithoutDraws)
{
    AIEngine engine;
    Prepare(engine);
    engine.Put(kFx, kFy, "team mg");
    engine.Put(2, 5, "eteam");
    engine.Put(6, 6, "team rifle");
    engine.AddWaypoint("company", 1, 2, 5, 1);
    engine.StartScanInOrder(4);
    // With an empty script, a scripted shot has to be settled before the pick that would draw for
    // a target and a load.
    ScriptedDraws none({});
    HexPos firer, target;
    int index = 0;
    ASSERT_TRUE(engine.FindFire(3, firer, target, index));
    EXPECT_EQ(firer, HexPos(kFx, kFy));
    EXPECT_EQ(target, HexPos(2, 5));
}

// --- Fire together and fire ------------------------------------------------------------------

TEST(AIFireTogether, TheWeaponsThatJoinAShot)
{
    AIEngine engine;
    Prepare(engine);
    // 1 team, 2 MG, 3 MG without fires, 4 mortar on smoke, 5 rifle, 6 MG,
    // 7 leader, 8 MG.
    engine.Put(kFx, kFy, "team mg mg$3 mortar#1 rifle mg leader mg");
    engine.Put(2, 6, "eteam");
    const HexPos firer(kFx, kFy), target(2, 6);
    // Weapons join downwards from the chosen one until the next unit. From 2, the spent gun at 3
    // and the mortar on smoke at 4 are passed over, 5 and 6 join, and the leader at 7 ends the
    // search, so 8 stays out. Starting at 4 leaves out 2, which lies above.
    EXPECT_EQ(engine.SelectWeapons(firer, 2, target).Positions(), (std::vector<int>{2, 5, 6}));
    EXPECT_EQ(engine.SelectWeapons(firer, 4, target).Positions(), (std::vector<int>{4, 5, 6}));
    // The chosen weapon is included without a check of its fires; only those that join are tested.
    EXPECT_EQ(engine.SelectWeapons(firer, 3, target).Positions(), (std::vector<int>{3, 5, 6}));
    EXPECT_EQ(engine.SelectWeapons(firer, 8, target).Positions(), (std::vector<int>{8}));
    EXPECT_EQ(engine.SelectWeapons(firer, 2, target).Hex(), firer);
    // Position 0 names no counter and (-1, -1) no hex; both give an empty selection.
    EXPECT_TRUE(engine.SelectWeapons(firer, 0, target).IsEmpty());
    EXPECT_TRUE(engine.SelectWeapons(HexPos(-1, -1), 1, target).IsEmpty());
}

TEST(AIFireTogether, NothingIsFiredBeforeAShotIsFound)
{
    AIEngine engine;
    Prepare(engine);
    engine.Put(kFx, kFy, "team mg");
    engine.Put(2, 6, "eteam");
    ScriptedDraws none({});
    // The outputs start with wrong values on purpose, to show that ExecuteFire resets them even
    // when there is no shot.
    HexPos firer(3, 3), target(3, 3);
    int spread = 9;
    EXPECT_EQ(std::string(engine.ExecuteFire(firer, target, spread).c_str()), "");
    EXPECT_FALSE(firer.IsSet());
    EXPECT_FALSE(target.IsSet());
    EXPECT_EQ(spread, 0);
    EXPECT_EQ(engine.At(kFx, kFy, 2).Spent(), 0);
}

// --- Budgets ---------------------------------------------------------------------------------

TEST(AIFireBudgets, HalfTheAllowancesRoundedUpAtEveryPhase)
{
    // The budget is (allowance + 1) / 2 in whole numbers: 3 gives 2, 4 gives 2, and -1 gives 0
    // instead of a negative budget.
    const struct
    {
        int allowance;
        int budget;
    } rows[] = {{0, 0}, {1, 1}, {3, 2}, {4, 2}, {-1, 0}};
    for (const auto& row : rows)
    {
        AIEngine engine;
        ASSERT_TRUE(engine.Build(6, 6));
        engine.SetSide(1);
        engine.SetSmokeAllowance(1, row.allowance);
        // Illumination gets one more than smoke, so mixed-up budgets show: an allowance of 4 gives
        // 2 for smoke and (4 + 2) / 2 = 3 here. Side 0 has 9 of both, which would give 5 if the
        // wrong side were read.
        engine.SetIlluminationAllowance(1, row.allowance + 1);
        engine.SetSmokeAllowance(0, 9);
        engine.SetIlluminationAllowance(0, 9);
        SeedRandom(4);
        List<ArrivalNotice> arrivals;
        List<int> releases, withdrawals;
        List<HexPos> hexes;
        engine.BeginPhase(arrivals, releases, withdrawals, hexes);
        EXPECT_EQ(engine.SmokeBudget(), row.budget) << row.allowance;
        EXPECT_EQ(engine.IlluminationBudget(), (row.allowance + 2) / 2) << row.allowance;
        engine.Clear();
        EXPECT_EQ(engine.SmokeBudget(), 0);
        EXPECT_EQ(engine.IlluminationBudget(), 0);
    }
}

} // namespace
