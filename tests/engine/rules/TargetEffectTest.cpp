// The effect of one shot on one counter, read off the condition it loses:
// with the fire loss values set equal, the condition loss is the effect
// itself (teams) or a tenth of it times ten (vehicles), so each row's
// expected effect is worked out from the rules by hand.

#include <gtest/gtest.h>

#include "TargetDraws.h"
#include "TargetTestEngine.h"

#include <functional>

using namespace target_test;

namespace
{

struct EffectRow
{
    const char* name;
    std::function<void(FireEngine&)> setup;
    const char* firer;       // the firing stack at (2, 2) unless moved by the setup
    int position;            // the firing counter's position
    const char* target;      // the target stack at (2, 5)
    std::vector<Draw> draws;
    int condition;           // of the first target counter afterwards
    int strength;
    const char* text;
};

void RunEffectRows(const std::vector<EffectRow>& rows, int lossValue, HexPos from = HexPos(2, 2))
{
    for (const EffectRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        FireEngine e;
        ASSERT_TRUE(e.Build());
        e.SetParameter(Parameters::FireLowLoss, lossValue);
        e.SetParameter(Parameters::FireHighLoss, lossValue);
        HexPos f = from;
        e.Put(f.x, f.y, row.firer);
        e.Put(2, 5, row.target);
        if (row.setup)
            row.setup(e);
        // A setup may move the firer: find it again.
        for (int x = 0; x < e.Width(); ++x)
            for (int y = 0; y < e.Height(); ++y)
                if (!e.StackAt(x, y).IsEmpty() && !(x == 2 && y == 5))
                    f = HexPos(x, y);
        ScriptedDraws draws(row.draws);
        EXPECT_EQ(e.FireText(Selection(f, {row.position}), HexPos(2, 5)), row.text);
        ASSERT_FALSE(e.StackAt(2, 5).IsEmpty());
        EXPECT_EQ(e.At(2, 5, 1).Condition(), row.condition);
        EXPECT_EQ(e.At(2, 5, 1).Strength(), row.strength);
    }
}

// Draws of a team target: condition loss, hits, one die (the morale check
// after a hit, or the gate of the check without one), the rifle's wear.
std::vector<Draw> TeamDraws(bool hit)
{
    return {{"condition c", 0.5}, {"condition d", 0.999}, {"hits c", 0.5}, {"hits d", 0.999},
            hit ? Die("morale", 1) : Die("morale gate", 6), {"wear", 0.5}};
}

std::vector<Draw> NoDieDraws()
{
    return {{"condition c", 0.5}, {"condition d", 0.999}, {"hits c", 0.5}, {"hits d", 0.999}, {"wear", 0.5}};
}

} // namespace

// A rifle (lethality 10, penetration 2) three hexes from an enemy team of 8
// (protection 4: personal armour 0 plus Infantry Protection): 10 x 2 (standing
// team) x 2 / 4 = 10 before the density; hits are a fifth of the effect
// times strength / 10.
TEST(TargetEffect, AgainstATeamByTerrainStateAndOptionalRules)
{
    const std::vector<EffectRow> rows = {
        {"InTheOpen", nullptr, "team rifle", 2, "eteam", TeamDraws(true), 90, 7, "1"},
        {"OnTheGroundNotDoubled", nullptr, "team rifle", 2, "eteam.g", TeamDraws(false), 95, 8, "0"},
        {"ChargingNotDoubled", nullptr, "team rifle", 2, "eteam.c", TeamDraws(false), 95, 8, "0"},
        {"HiddenHalved", nullptr, "team rifle", 2, "eteam.h", TeamDraws(false), 95, 8, "0"},
        {"VulnerableDoubled", nullptr, "team rifle", 2, "eteam.u", TeamDraws(true), 80, 5, "3"},
        {"SmokeInTheTargetHex", [](FireEngine& e) { e.SetSmoke(2, 5, 0); }, "team rifle", 2, "eteam",
         TeamDraws(false), 95, 8, "0"},
        {"SmokeInTheFiringHex", [](FireEngine& e) { e.SetSmoke(2, 2, 1); }, "team rifle", 2, "eteam",
         TeamDraws(false), 95, 8, "0"},
        {"FirerInGasMasks", nullptr, "team.k rifle", 2, "eteam", TeamDraws(false), 95, 8, "0"},
        {"FirerInGasWithMasksHalvedOnce", [](FireEngine& e) { e.SetHexFlags(2, 2, HexGas); }, "team.k rifle", 2,
         "eteam", TeamDraws(false), 95, 8, "0"},
        {"AdjacentDoubled",
         [](FireEngine& e) {
             e.Put(2, 4, "team rifle");
             e.StackAt(2, 2).Clear();
         },
         "team rifle", 2, "eteam", TeamDraws(true), 80, 5, "3"},
        {"BeyondHalfRangeHalved",
         [](FireEngine& e) {
             e.Put(2, 0, "team rifle");
             e.StackAt(2, 2).Clear();
         },
         "team rifle", 2, "eteam", TeamDraws(false), 95, 8, "0"},
        {"QualityLossModifier",
         [](FireEngine& e) {
             e.SetOptionFlags(RuleQualityLossModifier);
             e.Unit("eteam")->SetQuality(2);
         },
         "team rifle", 2, "eteam", TeamDraws(true), 84, 7, "1"},
        {"QualityWithoutTheRule", [](FireEngine& e) { e.Unit("eteam")->SetQuality(2); }, "team rifle", 2, "eteam",
         TeamDraws(true), 90, 7, "1"},
        // Two hit rolls, 1 and 2, averaged with the rounding draw of an odd sum.
        {"OptionalFireResultsAverageTwoRolls", [](FireEngine& e) { e.SetOptionFlags(RuleOptionalFireResults); },
         "team rifle", 2, "eteam",
         {{"condition c", 0.5}, {"condition d", 0.999}, {"hits c", 0.5}, {"hits d", 0.999}, {"second hits c", 0.5},
          {"second hits d", 0.5}, {"rounding", 0.3}, Die("morale", 1), {"wear", 0.5}},
         90, 6, "2"},
        {"LoneManWithoutAlternateDensity", nullptr, "team rifle", 2, "eteam=1", TeamDraws(false), 90, 1, "0"},
        {"NegativeInfantryProtectionGivesFullEffectOnly",
         [](FireEngine& e) { e.SetParameter(Parameters::InfantryProtection, -6); }, "team rifle", 2, "eteam",
         TeamDraws(true), 80, 5, "3"},
        {"ZeroProtectionFullEffect", [](FireEngine& e) { e.SetParameter(Parameters::InfantryProtection, 0); },
         "team rifle", 2, "eteam", TeamDraws(true), 80, 5, "3"},
        {"TreesProtect",
         [](FireEngine& e) {
             e.SetTerrain(2, 5, TerrainTrees);
             e.SetParameter(int(Parameters::TerrainProtection) + TerrainTrees, 4);
         },
         "team rifle", 2, "eteam", TeamDraws(false), 95, 8, "0"},
        {"OwnImprovedPosition",
         [](FireEngine& e) {
             e.SetHexFlags(2, 5, HexImproved);
             e.SetFortificationOwner(2, 5, 1);
         },
         "team rifle", 2, "eteam", TeamDraws(false), 97, 8, "0"},
        {"EnemyImprovedPositionHalf",
         [](FireEngine& e) {
             e.SetHexFlags(2, 5, HexImproved);
             e.SetFortificationOwner(2, 5, 0);
         },
         "team rifle", 2, "eteam", TeamDraws(false), 95, 8, "0"},
        {"OwnTrench",
         [](FireEngine& e) {
             e.SetHexFlags(2, 5, HexTrench);
             e.SetFortificationOwner(2, 5, 1);
         },
         "team rifle", 2, "eteam", TeamDraws(false), 98, 8, "0"},
        {"BunkerFacingTheFire",
         [](FireEngine& e) {
             e.SetHexFlags(2, 5, HexBunker);
             e.SetFortificationOwner(2, 5, 1);
             e.SetFortificationFacing(2, 5, Direction::Up);
         },
         "team rifle", 2, "eteam", TeamDraws(false), 99, 8, "0"},
        {"BunkerFiredOnFromBehindDoubled",
         [](FireEngine& e) {
             e.SetHexFlags(2, 5, HexBunker);
             e.SetFortificationOwner(2, 5, 1);
             e.SetFortificationFacing(2, 5, Direction::Dn);
         },
         "team rifle", 2, "eteam", NoDieDraws(), 100, 8, "0"},
        {"OwnCave",
         [](FireEngine& e) {
             e.SetHexFlags(2, 5, HexCave);
             e.SetFortificationOwner(2, 5, 1);
         },
         "team rifle", 2, "eteam", TeamDraws(false), 99, 8, "0"},
        {"Cratered", [](FireEngine& e) { e.SetHexFlags(2, 5, HexCratered); }, "team rifle", 2, "eteam",
         TeamDraws(true), 94, 7, "1"},
        {"CratersAddNothingToWorks",
         [](FireEngine& e) {
             e.SetHexFlags(2, 5, HexCratered | HexImproved);
             e.SetFortificationOwner(2, 5, 1);
         },
         "team rifle", 2, "eteam", TeamDraws(false), 97, 8, "0"},
        {"HedgeFacingTheFirer",
         [](FireEngine& e) {
             e.SetFeature(2, 5, FeatureHedge, Direction::Up);
             e.SetParameter(int(Parameters::FeatureProtection) + FeatureHedge, 4);
         },
         "team rifle", 2, "eteam", TeamDraws(false), 95, 8, "0"},
        {"HedgeOnTheFarSide",
         [](FireEngine& e) {
             e.SetFeature(2, 5, FeatureHedge, Direction::Dn);
             e.SetParameter(int(Parameters::FeatureProtection) + FeatureHedge, 4);
         },
         "team rifle", 2, "eteam", TeamDraws(true), 90, 7, "1"},
        {"StreamOnAnySide",
         [](FireEngine& e) {
             e.SetFeature(2, 5, FeatureStream, Direction::Dn);
             e.SetParameter(int(Parameters::FeatureProtection) + FeatureStream, 4);
         },
         "team rifle", 2, "eteam", TeamDraws(false), 95, 8, "0"},
        {"Breastwork", [](FireEngine& e) { e.SetWorks(2, 5, DirectionMask(Direction::Up)); }, "team rifle", 2,
         "eteam", TeamDraws(false), 98, 8, "0"},
        {"TargetUphill",
         [](FireEngine& e) {
             e.SetLevel(2, 5, 2);
             e.SetParameter(Parameters::ElevationProtection, 2);
         },
         "team rifle", 2, "eteam", TeamDraws(false), 95, 8, "0"},
        {"FirerAboveIgnoresTheHedge",
         [](FireEngine& e) {
             e.SetLevel(2, 2, 2);
             e.SetFeature(2, 5, FeatureHedge, Direction::Up);
             e.SetParameter(int(Parameters::FeatureProtection) + FeatureHedge, 4);
         },
         "team rifle", 2, "eteam", TeamDraws(true), 90, 7, "1"},
    };
    RunEffectRows(rows, 2000);
}

TEST(TargetEffect, AlternateFireDensityTakesBothFactors)
{
    // A lone man: density 0.1, and 5 / 1 under the rule: a fifth of 10 x 0.5.
    FireEngine e;
    ASSERT_TRUE(e.Build());
    e.SetParameter(Parameters::FireLowLoss, 2000);
    e.SetParameter(Parameters::FireHighLoss, 2000);
    e.SetOptionFlags(RuleAlternateFireDensity);
    e.Put(2, 2, "team rifle");
    e.Put(2, 5, "eteam=1");
    ScriptedDraws draws(TeamDraws(true));
    EXPECT_EQ(e.FireText(Selection(HexPos(2, 2), {2}), HexPos(2, 5)), "1");
    EXPECT_TRUE(e.StackAt(2, 5).IsEmpty());
    EXPECT_EQ(e.LossCount(LossMen, 1), 1);
}

TEST(TargetEffect, IntactVehicleInTheHexProtectsTheTeam)
{
    FireEngine e;
    ASSERT_TRUE(e.Build());
    e.SetParameter(Parameters::FireLowLoss, 2000);
    e.SetParameter(Parameters::FireHighLoss, 2000);
    e.Put(2, 2, "team rifle");
    e.Put(2, 5, "eteam etruck");
    ScriptedDraws draws({
        {"team condition c", 0.5}, {"team condition d", 0.999}, {"team hits c", 0.5}, {"team hits d", 0.999},
        Die("team morale gate", 6),
        {"truck condition c", 0.5}, {"truck condition d", 0.999}, {"truck hits c", 0.5}, {"truck hits d", 0.999},
        {"truck immobilised", 0.99},
        {"wear", 0.5},
    });
    EXPECT_EQ(e.FireText(Selection(HexPos(2, 2), {2}), HexPos(2, 5)), "2"); // the truck's crew
    EXPECT_EQ(e.At(2, 5, 1).Condition(), 95);                              // protection 8
    ASSERT_EQ(e.StackSize(2, 5), 2);
    EXPECT_TRUE(e.At(2, 5, 2).HasStatus(Counter::Destroyed)); // the wreck at the bottom
    EXPECT_TRUE(e.ImpactFlag());
}

// Vehicles, with the loss values at 200 per 10000: the condition loss is the
// effect, the hits a fiftieth of it.
TEST(TargetEffect, AgainstVehiclesByArmourAndFacing)
{
    const auto inWater = [](FireEngine& e) { e.SetTerrain(2, 5, TerrainWater); };
    const std::vector<EffectRow> rows = {
        // Rifle against a truck: 10 x 0.5 (vehicle fire factor), no armour.
        {"TruckHasNoArmour", nullptr, "team rifle", 2, "etruck", NoDieDraws(), 95, 2, "0"},
        // Anti-tank gun (60, 40, vehicles only): 30 against a side of 40.
        {"TankSide", nullptr, "crew atgun", 2, "etank^2", NoDieDraws(), 70, 4, "0"},
        // From behind: 75 % armour 30, ratio 4/3: x (4/3 + 1) / 2.
        {"TankRear", nullptr, "crew atgun", 2, "etank^8", NoDieDraws(), 65, 4, "0"},
        // From the front: 150 % armour 60, ratio 2/3: x 2 (2/3 - 1/2).
        {"TankFront", nullptr, "crew atgun", 2, "etank^1",
         {{"condition c", 0.5}, {"condition d", 0.0}, {"hits c", 0.5}, {"hits d", 0.999}, {"wear", 0.5}}, 90, 4,
         "0"},
        // High explosive (penetration 6) does nothing to the front.
        {"TankFrontHighExplosive", nullptr, "crew atgun#1", 2, "etank^1", NoDieDraws(), 100, 4, "0"},
        // A damaged boat on water: harmless fire leaves it afloat.
        {"DamagedShipNotSunkByHarmlessFire", inWater, "team rifle", 2, "eboat%40", NoDieDraws(), 40, 6, "0"},
        // Flak against a vulnerable hovering helicopter: 5 x 2 hovering, armour
        // halved to 2 against penetration 2, x 2 vulnerable.
        {"HoveringVulnerableHelicopter", [](FireEngine& e) { e.SetOptionFlags(RuleHelicopterHovering); },
         "team flak", 2, "eheli.uo", NoDieDraws(), 80, 2, "0"},
        // A friend beside the flak does not keep it from the helicopter
        // (only a charge set off in place reaches no flyer): 5 x 2 vulnerable.
        {"FlakBesideAFriendStillReachesTheHelicopter", [](FireEngine& e) { e.Put(1, 2, "crew"); }, "team flak", 2,
         "eheli.u", NoDieDraws(), 90, 2, "0"},
    };
    RunEffectRows(rows, 200);
}

TEST(TargetEffect, ShipsSinkOnceDamagedByFireThatHarmsThem)
{
    FireEngine e;
    ASSERT_TRUE(e.Build());
    e.SetParameter(Parameters::FireLowLoss, 200);
    e.SetParameter(Parameters::FireHighLoss, 200);
    e.SetTerrain(2, 5, TerrainWater);
    e.Put(2, 2, "crew atgun");
    e.Put(2, 5, "eboat%40");
    // 30 against armour 10, vehicles only at ratio 4: x 1.5 = 45; no hits,
    // but the condition falls to 25 and the ship takes its one hit.
    ScriptedDraws draws(NoDieDraws());
    EXPECT_EQ(e.FireText(Selection(HexPos(2, 2), {2}), HexPos(2, 5)), "6");
    ASSERT_EQ(e.StackSize(2, 5), 1);
    EXPECT_TRUE(e.At(2, 5, 1).HasStatus(Counter::Destroyed));
}

TEST(TargetEffect, SingleUseHeatAgainstATank)
{
    FireEngine e;
    ASSERT_TRUE(e.Build());
    e.SetParameter(Parameters::FireLowLoss, 200);
    e.SetParameter(Parameters::FireHighLoss, 200);
    e.Put(2, 2, "team bazooka");
    e.Put(2, 5, "etank^2");
    // 200 x 0.98 (reliability), x 0.5 vehicle, x 2 against a hard target,
    // ratio 30 / 40: x 2 (0.75 - 0.5) = 98; one hit destroys it.
    ScriptedDraws draws({{"reliability", 0.0}, {"condition c", 0.5}, {"condition d", 0.999}, {"hits c", 0.5},
                         {"hits d", 0.999}, {"immobilised", 0.99}});
    EXPECT_EQ(e.FireText(Selection(HexPos(2, 2), {2}), HexPos(2, 5)), "4");
    EXPECT_TRUE(e.At(2, 5, 1).HasStatus(Counter::Destroyed));
    EXPECT_EQ(e.Names(2, 2), "team"); // the bazooka is used up
}

TEST(TargetEffect, HeavyGunImmobilisesInsteadOfDestroying)
{
    struct Row
    {
        const char* name;
        double immobilised;
        const char* text;
        bool destroyed;
    };
    // Lethality 300, penetration 50: immobilisation factor x / 4 = 0.25, so
    // the chance is 10 % x 0.25.
    for (const Row& row : {Row{"Immobilised", 0.02, "0", false}, Row{"Destroyed", 0.03, "2", true}})
    {
        SCOPED_TRACE(row.name);
        FireEngine e;
        ASSERT_TRUE(e.Build());
        e.SetParameter(Parameters::FireLowLoss, 200);
        e.SetParameter(Parameters::FireHighLoss, 200);
        e.Put(2, 2, "tank tank/1#2 tank/2");
        e.Put(2, 5, "etruck");
        ScriptedDraws draws({{"condition c", 0.5}, {"condition d", 0.999}, {"hits c", 0.5}, {"hits d", 0.999},
                             {"immobilised", row.immobilised}, {"wear", 0.5}});
        EXPECT_EQ(e.FireText(Selection(HexPos(2, 2), {2}), HexPos(2, 5)), row.text);
        EXPECT_EQ(e.At(2, 5, 1).HasStatus(Counter::Destroyed), row.destroyed);
        EXPECT_EQ(e.At(2, 5, 1).HasStatus(Counter::Immobile), !row.destroyed);
    }
}

// Other loads against men, with the loss values at 200 per 10000: the
// condition loss is a tenth of the effect, the hits a fiftieth of the effect
// times strength / 10.
TEST(TargetEffect, LoadsAgainstMen)
{
    const auto hedge = [](FireEngine& e) {
        e.SetFeature(2, 5, FeatureHedge, Direction::Up);
        e.SetParameter(int(Parameters::FeatureProtection) + FeatureHedge, 4);
    };
    const std::vector<Draw> hit = {{"condition c", 0.5}, {"condition d", 0.999}, {"hits c", 0.5},
                                   {"hits d", 0.999}, Die("morale", 1), {"wear", 0.5}};
    const std::vector<EffectRow> rows = {
        // Armour-piercing (vehicles only) finds no hard target in the open.
        {"VehiclesOnlyLoadMissesATeamInTheOpen", nullptr, "crew atgun", 2, "eteam", {{"wear", 0.5}}, 100, 8, "0"},
        // In a city a team is a hard target: 60 x 2 against 4, penetration 40.
        {"VehiclesOnlyLoadHitsATeamInACity", [](FireEngine& e) { e.SetTerrain(2, 5, TerrainCity); }, "crew atgun", 2,
         "eteam", hit, 88, 7, "1"},
        // A single-use anti-tank rocket at a team: 200 x 0.98 x 2, not doubled
        // again (no hard target), no wear.
        {"HeatAgainstATeam", nullptr, "team bazooka", 2, "eteam",
         {{"reliability", 0.0}, {"condition c", 0.5}, {"condition d", 0.999}, {"hits c", 0.5}, {"hits d", 0.999},
          Die("morale", 1)},
         61, 2, "6"},
        // Indirect fire comes from no hex: no hexside protects from it.
        {"IndirectFireIgnoresTheHedge", hedge, "crew mortar", 2, "eteam", hit, 80, 5, "3"},
        // Direct high explosive meets the hedge: 200 x 6 / 8.
        {"DirectFireMeetsTheHedge", hedge, "crew atgun#1", 2, "eteam", hit, 85, 6, "2"},
        // Smoke in the target hex does not halve indirect fire of an
        // indirect weapon.
        {"IndirectFireThroughSmoke", [](FireEngine& e) { e.SetSmoke(2, 5, 1); }, "crew mortar", 2, "eteam", hit,
         80, 5, "3"},
    };
    RunEffectRows(rows, 200);
    // A leader: density 0.1 (loss values 2000): 10 x 2 / 2 = 10, no hit.
    RunEffectRows({{"LeaderByRifle", nullptr, "team rifle", 2, "eleader",
                    {{"condition c", 0.5}, {"condition d", 0.999}, {"hits c", 0.5}, {"hits d", 0.999}, {"wear", 0.5}},
                    90, 1, "0"}},
                  2000);
}
