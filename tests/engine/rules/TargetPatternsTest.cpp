// Fire patterns (radius, water, downwind length, beams), what loads leave in
// a hex (smoke, mines, illumination, gas, cleared mines, broken bridges,
// collateral points) and detection fire.

#include <gtest/gtest.h>

#include "TargetDraws.h"
#include "TargetTestEngine.h"

using namespace target_test;

namespace
{

void EqualLosses(FireEngine& e)
{
    e.SetParameter(Parameters::FireLowLoss, 2000);
    e.SetParameter(Parameters::FireHighLoss, 2000);
}

// The four loss draws of one counter hit without immobilisation.
std::vector<Draw> Losses(const char* what)
{
    return {{what, 0.5}, {what, 0.999}, {what, 0.5}, {what, 0.999}};
}

} // namespace

TEST(TargetPatterns, ExplosionRadiusHitsTheRingAtReducedEffect)
{
    FireEngine e;
    ASSERT_TRUE(e.Build());
    e.SetParameter(Parameters::FireLowLoss, 200);
    e.SetParameter(Parameters::FireHighLoss, 200);
    e.Put(2, 1, "crew atgun#1"); // high explosive, radius 1
    e.Put(2, 5, "eteam.g");
    e.Put(2, 6, "eteam.g"); // next to the centre
    e.Put(2, 7, "eteam.g"); // outside the radius
    // 100 at 4 hexes (half range 10) against protection 4: full effect; a
    // tenth of it as condition loss, a fiftieth of 100 x 0.8 as hits. Beside
    // the centre half of it: 5 and no hit.
    ScriptedDraws draws(Join({Losses("centre"), {Die("centre morale", 1)}, Losses("ring"),
                              {Die("ring morale gate", 6), {"wear", 0.5}}}));
    EXPECT_EQ(e.FireText(Selection(HexPos(2, 1), {2}), HexPos(2, 5)), "1");
    EXPECT_EQ(e.At(2, 5, 1).Condition(), 90);
    EXPECT_EQ(e.At(2, 5, 1).Strength(), 7);
    EXPECT_EQ(e.At(2, 6, 1).Condition(), 95);
    EXPECT_EQ(e.At(2, 7, 1).Condition(), 100);
}

TEST(TargetPatterns, ExplosionOnWaterCoversOnlyItsCentre)
{
    FireEngine e;
    ASSERT_TRUE(e.Build());
    EqualLosses(e);
    e.SetTerrain(2, 5, TerrainWater);
    e.Put(2, 1, "crew atgun#1");
    e.Put(2, 6, "eteam.g");
    ScriptedDraws draws({{"wear", 0.5}});
    EXPECT_EQ(e.FireText(Selection(HexPos(2, 1), {2}), HexPos(2, 5)), ""); // nothing visible was hit
    EXPECT_EQ(e.At(2, 6, 1).Condition(), 100);
}

TEST(TargetPatterns, LengthRepeatsTheShotDownwindToTheEdge)
{
    FireEngine e;
    ASSERT_TRUE(e.Build());
    e.SetParameter(Parameters::FireLowLoss, 200);
    e.SetParameter(Parameters::FireHighLoss, 200);
    // The wind of a 10 x 10 map blows DnR: from (6, 5) to (7, 6), (8, 6).
    ASSERT_EQ(e.WindDirection(), Direction(Direction::DnR));
    e.Put(2, 5, "crew howitzer"); // barrage: indirect, length 2, no radius
    e.Put(6, 5, "eteam.g");
    e.Put(8, 6, "eteam.g");
    e.Put(7, 5, "eteam.g"); // beside the line
    // Indirect fire meets no hexside: 100 at each centre, a tenth of it as
    // condition loss, one hit.
    ScriptedDraws draws(Join({Losses("first centre"), {Die("morale", 1)}, Losses("last centre"),
                              {Die("morale", 1), {"wear", 0.5}}}));
    EXPECT_EQ(e.FireText(Selection(HexPos(2, 5), {2}), HexPos(6, 5)), "2");
    EXPECT_EQ(e.At(6, 5, 1).Condition(), 90);
    EXPECT_EQ(e.At(8, 6, 1).Condition(), 90);
    EXPECT_EQ(e.At(7, 5, 1).Condition(), 100);

    // From (8, 8) the wind reaches (9, 9), then the edge: one centre more only.
    FireEngine edge;
    ASSERT_TRUE(edge.Build());
    edge.Put(2, 5, "crew howitzer");
    edge.Put(9, 9, "eteam.g");
    std::vector<Draw> one = Losses("second centre");
    one.push_back(Die("morale gate", 6));
    one.push_back({"wear", 0.5});
    edge.SetParameter(Parameters::FireLowLoss, 100);
    edge.SetParameter(Parameters::FireHighLoss, 100);
    ScriptedDraws draws2(one);
    edge.FireText(Selection(HexPos(2, 5), {2}), HexPos(8, 8));
    EXPECT_EQ(edge.At(9, 9, 1).Condition(), 95);
}

TEST(TargetPatterns, LastingEffectsOfSmokeMinesIlluminationAndGas)
{
    struct Row
    {
        const char* name;
        const char* firer;
        std::function<void(FireEngine&)> setup;
        std::vector<Draw> draws;
        std::function<void(FireEngine&)> check;
    };
    const HexPos t(5, 5);
    const std::vector<Row> rows = {
        {"SmokeLaid", "crew mortar#1", nullptr, {{"smoke", 0.5}, {"wear", 0.5}},
         [](FireEngine& e) {
             EXPECT_EQ(e.Smoke(5, 5), 0);
             EXPECT_EQ(e.SmokeAllowance(0), 1);
         }},
        {"SmokeUnreliable", "crew mortar#1", nullptr, {{"smoke", 0.98}, {"wear", 0.5}},
         [](FireEngine& e) {
             EXPECT_EQ(e.Smoke(5, 5), -1);
             EXPECT_EQ(e.SmokeAllowance(0), 1);
         }},
        {"NoSmokeOnWater", "crew mortar#1", [](FireEngine& e) { e.SetTerrain(5, 5, TerrainWater); },
         {{"wear", 0.5}},
         [](FireEngine& e) {
             EXPECT_EQ(e.Smoke(5, 5), -1);
             EXPECT_EQ(e.SmokeAllowance(0), 1);
         }},
        {"SingleUseSmokeKeepsTheSupply", "team grenade", nullptr, {{"reliability", 0.5}, {"smoke", 0.5}},
         [](FireEngine& e) {
             EXPECT_EQ(e.Smoke(5, 5), 0);
             EXPECT_EQ(e.SmokeAllowance(0), 2);
         }},
        {"MinesLaid", "crew mortar#2", nullptr, {{"mines", 0.5}, {"wear", 0.5}},
         [](FireEngine& e) {
             EXPECT_TRUE(e.HasHexFlags(5, 5, HexApMine));
             EXPECT_EQ(e.MineAllowance(0), 1);
         }},
        {"NoMinesInAFortifiedHex", "crew mortar#2", [](FireEngine& e) { e.SetFortificationOwner(5, 5, 1); },
         {{"wear", 0.5}},
         [](FireEngine& e) {
             EXPECT_FALSE(e.HasHexFlags(5, 5, HexApMine));
             EXPECT_EQ(e.MineAllowance(0), 1);
         }},
        {"IlluminationZone", "crew mortar#3", nullptr, {{"illumination", 0.5}, {"wear", 0.5}},
         [](FireEngine& e) {
             ASSERT_EQ(e.Zones().Count(), 1);
             const Zone& z = e.Zones().First()->value;
             EXPECT_EQ(z.side, 0);
             EXPECT_EQ(z.x, 5);
             EXPECT_EQ(z.y, 5);
             EXPECT_EQ(z.radius, 3);
             EXPECT_EQ(e.IlluminationAllowance(0), 1);
         }},
        {"GasLaid", "crew mortar#4", nullptr, {{"gas", 0.5}, {"wear", 0.5}},
         [](FireEngine& e) {
             EXPECT_TRUE(e.HasHexFlags(5, 5, HexGas));
             EXPECT_EQ(e.ChemicalAllowance(0), 1);
         }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        FireEngine e;
        ASSERT_TRUE(e.Build());
        for (int side = 0; side < 2; ++side)
        {
            e.SetSmokeAllowance(side, 2);
            e.SetMineAllowance(side, 2);
            e.SetIlluminationAllowance(side, 2);
            e.SetChemicalAllowance(side, 2);
        }
        e.Put(2, 5, row.firer);
        if (row.setup)
            row.setup(e);
        ScriptedDraws draws(row.draws);
        e.FireText(Selection(HexPos(2, 5), {2}), t);
        row.check(e);
    }
}

TEST(TargetPatterns, ClearingLoadsClearTheirMask)
{
    FireEngine e;
    ASSERT_TRUE(e.Build());
    // A flame load (clearing with lethality) clears obstacles and mines,
    // not barriers.
    e.Put(2, 2, "team special#3");
    e.SetHexFlags(2, 5, HexObstacles | HexApMine | HexBarriers | HexBoobyTrap);
    ScriptedDraws draws({{"clearing", 0.5}, {"wear", 0.5}});
    e.FireText(Selection(HexPos(2, 2), {2}), HexPos(2, 5));
    EXPECT_EQ(e.HexFlags(2, 5), std::uint32_t(HexBarriers));
}

TEST(TargetPatterns, DemolitionDropsABridge)
{
    struct Row
    {
        const char* name;
        double bridge;
        bool destroyed;
    };
    for (const Row& row : {Row{"Dropped", 0.39, true}, Row{"Stands", 0.4, false}})
    {
        SCOPED_TRACE(row.name);
        FireEngine e;
        ASSERT_TRUE(e.Build());
        // A light bridge: shallow water with a trail. The charge goes off in
        // its own hex: the team carrying it is its crew and is spared.
        e.SetTerrain(4, 4, TerrainShallow);
        e.SetFeature(4, 4, FeatureTrail, Direction::Up | Direction::Dn);
        e.Put(4, 4, "team satchel");
        ScriptedDraws draws({{"reliability", 0.5}, {"bridge", row.bridge}, {"clearing", 0.5}});
        EXPECT_EQ(e.FireText(Selection(HexPos(4, 4), {2}), HexPos(4, 4)), "0");
        EXPECT_EQ(e.HasHexFlags(4, 4, HexDestroyedTerrain), row.destroyed);
        EXPECT_EQ(e.Names(4, 4), "team"); // the charge is used up
    }
}

TEST(TargetPatterns, CollateralPointsForFireOnTheOwnersCollateral)
{
    FireEngine e;
    ASSERT_TRUE(e.Build());
    EqualLosses(e);
    e.Put(2, 2, "team rifle");
    Objective& o = e.ObjectiveAt(2, 5);
    o.type = Objective::Collateral;
    o.owner = e.Unit("eteam")->Nationality();
    o.variant = true;
    o.points = 5;
    // No counter in the hex: only the collateral roll, a fire loss of 10.
    ScriptedDraws draws({{"collateral c", 0.5}, {"collateral d", 0.999}, {"wear", 0.5}});
    e.FireText(Selection(HexPos(2, 2), {2}), HexPos(2, 5));
    EXPECT_EQ(e.ObjectiveAt(2, 5).points, 5 + 10 * 2);
    EXPECT_FALSE(e.ObjectiveAt(2, 5).variant);

    // Fire on one's own collateral scores nothing and draws nothing.
    o.owner = e.Unit("team")->Nationality();
    ScriptedDraws none({{"wear", 0.5}});
    e.At(2, 2, 2).SetSpent(0);
    e.FireText(Selection(HexPos(2, 2), {2}), HexPos(2, 5));
    EXPECT_EQ(e.ObjectiveAt(2, 5).points, 25);
}

TEST(TargetPatterns, DetectionFireSpotsAndLights)
{
    struct Row
    {
        const char* name;
        int load;
        const char* target;
        std::vector<Draw> draws;
        int spottedTarget;   // side 0's value of the target hex
        int spottedFirer;    // side 1's value of the firing hex
        std::uint32_t targetFlags;
        bool hiddenAfter;
    };
    // Lamp: reliability 4, effective range 5; at 3 hexes the fire factor is 0.5.
    const std::vector<Row> rows = {
        {"FlareSpotsAndLights", 0, "eteam", {Die("detection", 4), {"fraction", 0.49}}, 2, 2, HexLit, false},
        {"FlareDieTooHigh", 0, "eteam", {Die("detection", 5)}, 0, 2, HexLit, false},
        {"FlareFractionTooHigh", 0, "eteam", {Die("detection", 1), {"fraction", 0.5}}, 0, 2, HexLit, false},
        {"SpotFindsOneHiddenTeam", 1, "eteam.h", {Die("detection", 2), {"fraction", 0.2}, {"which", 0.5}}, 2, 0, 0,
         false},
        {"SpotNeedsAnEnemyInTheHex", 1, "", {}, 0, 0, 0, false},
        {"InfraredMarksTheHex", 2, "eteam.h", {Die("detection", 3), {"fraction", 0.1}}, 2, 0, HexLitInfrared, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        FireEngine e;
        ASSERT_TRUE(e.Build());
        char firer[32];
        std::snprintf(firer, sizeof firer, "team lamp#%d", row.load);
        e.Put(2, 2, firer);
        e.Put(2, 5, row.target);
        ScriptedDraws draws(row.draws);
        EXPECT_EQ(e.FireText(Selection(HexPos(2, 2), {2}), HexPos(2, 5)), ""); // detection shows no number
        EXPECT_EQ(e.Units::Spotted(0, 2, 5), row.spottedTarget);
        EXPECT_EQ(e.Units::Spotted(1, 2, 2), row.spottedFirer);
        EXPECT_EQ(e.HexFlags(2, 5), row.targetFlags);
        if (*row.target)
        {
            EXPECT_EQ(e.At(2, 5, 1).HasStatus(Counter::Hidden), row.hiddenAfter);
        }
        EXPECT_EQ(e.At(2, 2, 2).Spent(), 1);
        EXPECT_EQ(e.At(2, 2, 2).Condition(), 100); // detection weapons do not wear
    }
}

TEST(TargetPatterns, BeamHitsEachHexOfItsPathOnce)
{
    FireEngine e;
    ASSERT_TRUE(e.Build());
    e.SetParameter(Parameters::FireLowLoss, 200);
    e.SetParameter(Parameters::FireHighLoss, 200);
    e.Put(2, 2, "team projector");
    e.Put(2, 4, "eteam.g");
    e.Put(2, 5, "eteam.g");
    e.Put(4, 2, "eteam.g"); // off the beam
    // The beam widens to radius 1 from 2 hexes on, so (2, 4) and (2, 5)
    // each lie in two positions' circles: each is hit once, as its own
    // radius-0 pattern: 50 against protection 4 on the ground.
    ScriptedDraws draws(Join({Losses("first"), {Die("morale gate", 6)}, Losses("second"),
                              {Die("morale gate", 6), {"wear", 0.5}}}));
    e.FireText(Selection(HexPos(2, 2), {2}), HexPos(2, 5));
    EXPECT_EQ(e.At(2, 4, 1).Condition(), 95);
    EXPECT_EQ(e.At(2, 5, 1).Condition(), 95);
    EXPECT_EQ(e.At(4, 2, 1).Condition(), 100);
}

TEST(TargetPatterns, SpreadOfLoads)
{
    FireEngine e;
    ASSERT_TRUE(e.Build());
    e.SetTerrain(6, 6, TerrainWater);
    const UnitItem* atgun = e.Unit("atgun");
    EXPECT_EQ(e.LoadSpread(atgun, 0, 1, HexPos(3, 3)), 1); // HE radius 1
    EXPECT_EQ(e.LoadSpread(atgun, 0, 1, HexPos(6, 6)), 0); // on water
    EXPECT_EQ(e.LoadSpread(atgun, 0, 7, HexPos(3, 3)), 0); // no such load
    EXPECT_EQ(e.LoadSpread(e.Unit("howitzer"), 0, 0, HexPos(3, 3)), 2);
    e.Put(2, 2, "team atgun#1 projector howitzer");
    EXPECT_EQ(e.MaxLoadSpread(Selection(HexPos(2, 2), {2}), HexPos(2, 5)), 1);
    EXPECT_EQ(e.MaxLoadSpread(Selection(HexPos(2, 2), {2, 4}), HexPos(2, 5)), 2);
    // The beam: distance 3 + length 0 + radius 2.
    EXPECT_EQ(e.MaxLoadSpread(Selection(HexPos(2, 2), {2, 3, 4}), HexPos(2, 5)), 5);
}
