// Hit effects on one counter: condition, going to ground, the morale check
// and its gate, immobilisation, ships, and the hits taken as a loss.

#include <gtest/gtest.h>

#include "TargetDraws.h"
#include "TargetTestEngine.h"

#include <functional>

using namespace target_test;

namespace
{

// Checks what one call for hit effects does to a single counter, through a table of scripted
// cases, and tests the morale value separately. Each row places a stack, adjusts the map if it
// must, scripts the random draws, makes the call, then compares the returned verdict, the hits and
// the counter's condition and status bits. Every row gets a fresh engine, so no state carries
// over, and the draws have to be scripted before the call that consumes them.
struct HitRow
{
    const char* name;
    std::function<void(FireEngine&)> setup;
    const char* stack;   // at (3, 3); the first counter is hit
    int hits;
    int conditionLoss;
    bool forced;
    // Not the chance itself: at 0.0 a hit truck still draws, and 0.05 immobilises it while 0.1
    // does not; at 2.0 a draw of 0.19 is enough even without a hit.
    double immobilisation;
    // In the order the call consumes them, gate before morale. An empty list means the case rolls
    // nothing.
    std::vector<Draw> draws;
    bool destroyed;
    int hitsTaken;
    // The loss is subtracted down to a floor: 30 less 20 gives 25, not 10.
    int condition;
    std::uint32_t set;   // status bits the counter must have afterwards
    std::uint32_t clear; // and must not have
};

} // namespace

TEST(TargetHitEffects, ByKindStateAndTerrain)
{
    const std::uint32_t ground = Counter::OnGround;
    const std::uint32_t disrupted = Counter::Disrupted;
    const std::uint32_t pinned = Counter::Pinned;
    const std::uint32_t demoralized = Counter::Demoralized;
    const std::uint32_t immobile = Counter::Immobile;
    // For a standing team, condition loss without hits rolls the gate, which a 1 opens and a 2 or
    // 6 leaves shut; hits go straight to the morale die unless the team is charging. A die up to
    // the morale value passes and disrupts; a higher one pins, or demoralises a team already
    // pinned.
    const std::vector<HitRow> rows = {
        {"ConditionNeverBelow25", nullptr, "eteam%30", 0, 20, false, 0.0, {Die("gate", 2)}, false, 0, 25, ground, 0},
        {"NoConditionLossNoGate", nullptr, "eteam", 0, 0, false, 0.0, {}, false, 0, 100, ground, disrupted},
        {"SideToMoveStaysStanding", nullptr, "team", 0, 0, false, 0.0, {}, false, 0, 100, 0, ground},
        {"ShallowWaterStaysStanding", [](FireEngine& e) { e.SetTerrain(3, 3, TerrainShallow); }, "eteam", 0, 0,
         false, 0.0, {}, false, 0, 100, 0, ground},
        {"MotivatorKeepsThemStanding", nullptr, "eteam eflag", 0, 0, false, 0.0, {}, false, 0, 100, 0, ground},
        {"ChargingStaysStanding", nullptr, "eteam.c", 0, 0, false, 0.0, {}, false, 0, 100, 0, ground},
        // The gate's die shows 1: the check runs; morale 4 against a 5 fails.
        {"GateOpensOnAOne", nullptr, "eteam", 0, 5, false, 0.0, {Die("gate", 1), Die("morale", 5)}, false, 0, 95,
         pinned | ground, disrupted},
        {"MoralePassLeavesDisrupted", nullptr, "eteam", 0, 5, false, 0.0, {Die("gate", 1), Die("morale", 4)}, false,
         0, 95, disrupted | ground, pinned},
        // A forced check still rolls the gate first (it is written first).
        {"ForcedCheckAfterTheGate", nullptr, "eteam", 0, 5, true, 0.0, {Die("gate", 6), Die("morale", 1)}, false, 0,
         95, disrupted, pinned},
        {"HitsOpenTheCheckWithoutGate", nullptr, "eteam", 2, 5, false, 0.0, {Die("morale", 1)}, false, 2, 95,
         disrupted, pinned},
        // Pinned at condition 40: morale 4 - 2 - 2 = 0 fails, demoralised.
        {"PinnedAndWornDemoralised", nullptr, "eteam.p%45", 1, 5, false, 0.0, {Die("morale", 6)}, false, 1, 40,
         demoralized | ground, pinned},
        {"ChargingEndsTheCheck", nullptr, "eteam.c", 1, 5, false, 0.0, {}, false, 1, 95, disrupted, pinned},
        {"LeadersTakeNoMoraleCheck", nullptr, "eleader", 1, 5, false, 0.0, {}, true, 1, 95, 0, 0},
        {"VehicleImmobilised", nullptr, "etruck", 1, 10, false, 0.0, {{"immobilised", 0.05}}, false, 0, 90,
         immobile, 0},
        {"VehicleNotImmobilisedIsDestroyed", nullptr, "etruck", 1, 10, false, 0.0, {{"immobilised", 0.1}}, true, 1,
         90, 0, immobile},
        {"ImmobilisationFactorScalesTheChance", nullptr, "etruck", 0, 0, false, 2.0, {{"immobilised", 0.19}}, false,
         0, 100, immobile, 0},
        {"NoImmobilisationInWater", [](FireEngine& e) { e.SetTerrain(3, 3, TerrainWater); }, "etruck", 1, 0, false,
         0.0, {}, true, 1, 100, 0, immobile},
        {"NoImmobilisationFlyingOverHighTerrain",
         [](FireEngine& e) {
             e.SetTerrain(3, 3, TerrainTrees);
             // Elevations are one parameter per terrain, indexed from the base by the terrain's
             // code.
             e.SetParameter(int(Parameters::TerrainElevations) + TerrainTrees, 30);
         },
         "eheli", 1, 0, false, 0.0, {}, true, 1, 100, 0, immobile},
        {"BrokenBridgeHoldsAVehicle",
         [](FireEngine& e) {
             e.SetTerrain(3, 3, TerrainWater);
             e.SetFeature(3, 3, FeatureTrail, Direction::Up | Direction::Dn);
             // Water, a trail and this flag together make the broken bridge. The truck is held
             // with no hit, loss or draw, whereas in plain water it is not immobilised.
             e.SetHexFlags(3, 3, HexDestroyedTerrain);
         },
         "etruck", 0, 0, false, 0.0, {}, false, 0, 100, immobile, 0},
        {"ShipTakesOneHitAtHalfCondition", [](FireEngine& e) { e.SetTerrain(3, 3, TerrainWater); }, "eboat%60", 0,
         15, false, 0.0, {}, true, 1, 45, 0, 0},
        {"ShipAboveHalfConditionUnhurt", [](FireEngine& e) { e.SetTerrain(3, 3, TerrainWater); }, "eboat%80", 3, 15,
         false, 0.0, {}, false, 0, 65, 0, 0},
        {"ShipUntouchedByHarmlessFire", [](FireEngine& e) { e.SetTerrain(3, 3, TerrainWater); }, "eboat%40", 0, 0,
         false, 0.0, {}, false, 0, 40, 0, 0},
        {"TeamLosesItsHits", nullptr, "eteam.g", 3, 0, false, 0.0, {}, false, 3, 100, 0, 0},
    };
    for (const HitRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        FireEngine e;
        ASSERT_TRUE(e.Build());
        e.Put(3, 3, row.stack);
        // A nullptr row holds an empty std::function, which would throw if called.
        if (row.setup)
            row.setup(e);
        ScriptedDraws draws(row.draws);
        // The call rewrites its hits argument, so it needs a variable: an immobilised truck goes
        // from 1 to 0, a ship worn to 45 from 0 to 1.
        int hits = row.hits;
        EXPECT_EQ(e.ApplyHitEffects(e.NodeAt(3, 3, 1), 3, 3, hits, row.conditionLoss, row.forced,
                                    row.immobilisation),
                  row.destroyed);
        // Read for destroyed rows too: the call reports the loss but leaves the counter in its
        // place.
        const Counter& c = e.At(3, 3, 1);
        EXPECT_EQ(hits, row.hitsTaken);
        EXPECT_EQ(c.Condition(), row.condition);
        // A mask of 0 passes whatever the status is, as in the leader's row.
        EXPECT_EQ(c.StatusWord() & row.set, row.set);
        EXPECT_EQ(c.StatusWord() & row.clear, 0u);
    }
}

// The readings build on each other, so their order matters: 3 alone, 4 with the friend near, 0
// once demoralised.
TEST(TargetHitEffects, MoraleValueCountsAFriendWhoSeesTheHex)
{
    FireEngine e;
    ASSERT_TRUE(e.Build());
    e.Put(3, 3, "eteam%60");
    EXPECT_EQ(e.MoraleValue(e.At(3, 3, 1), 3, 3), 3); // quality 4, condition 60
    // A leader of the same side with a motivator that reaches 3 hexes, 2
    // hexes away in the open.
    e.Put(3, 5, "eleader eflag");
    EXPECT_EQ(e.MoraleValue(e.At(3, 3, 1), 3, 3), 4);
    e.At(3, 3, 1).SetStatus(Counter::Demoralized);
    // The leader and motivator are still in place, but their point does not lift a demoralised
    // team above 0.
    EXPECT_EQ(e.MoraleValue(e.At(3, 3, 1), 3, 3), 0);
}
