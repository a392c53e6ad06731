// Direct fire at a hex: one row per case, each listing the draws it consumes.

#include <gtest/gtest.h>

#include "TargetDraws.h"
#include "TargetTestEngine.h"

using namespace target_test;

namespace
{
double Wear(double u) { return u; } // a reliability draw's fraction
} // namespace

TEST(TargetFire, RifleTeamHitsAnEnemyTeamInTheOpen)
{
    FireEngine e;
    ASSERT_TRUE(e.Build());
    e.Put(2, 2, "team rifle");
    e.Put(2, 5, "eteam");
    ScriptedDraws draws({
        {"condition loss c", 0.5}, {"condition loss d", 0.1},   // 5 x 10 -> 0.165 -> 1
        {"hits c", 0.9}, {"hits d", 0.01},                        // 8 -> 0.0437 -> 1
        Die("morale", 5),                                         // morale 4 fails
        {"wear", Wear(0.5)},                                      // 0.99 x 100
    });
    EXPECT_EQ(e.FireText(Selection(HexPos(2, 2), {2}), HexPos(2, 5)), "1");
    const Counter& enemy = e.At(2, 5, 1);
    EXPECT_EQ(enemy.Strength(), 7);
    EXPECT_EQ(enemy.Condition(), 99);
    EXPECT_TRUE(enemy.HasStatus(Counter::Pinned));
    EXPECT_FALSE(enemy.HasStatus(Counter::Disrupted));
    EXPECT_TRUE(enemy.HasStatus(Counter::OnGround));
    EXPECT_TRUE(enemy.HasStatus(Counter::UnderFire));
    const Counter& rifle = e.At(2, 2, 2);
    EXPECT_EQ(rifle.Spent(), 1);
    EXPECT_EQ(rifle.Condition(), 99);
    EXPECT_EQ(e.At(2, 2, 1).Spent(), 8); // the team's share: 1 of 3 fires of 24 points
}

namespace
{
void LossValues(FireEngine& e, int value)
{
    e.SetParameter(Parameters::FireLowLoss, value);
    e.SetParameter(Parameters::FireHighLoss, value);
}

std::vector<Draw> Losses(const char* what, double roundUp = 0.999)
{
    return {{what, 0.5}, {what, roundUp}, {what, 0.5}, {what, 0.999}};
}

std::vector<Draw> Then(std::vector<Draw> a, std::initializer_list<Draw> b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
} // namespace

TEST(TargetFire, FireFactorOfTheFiringWeapon)
{
    struct Row
    {
        const char* name;
        HexPos from;
        const char* firer;
        const char* target;
        int lossValue;
        std::vector<Draw> draws;
        int condition;
        int strength;
    };
    const std::vector<Row> rows = {
        // A ready sniper five hexes off: no range factor and no density: 10,
        // hits a fifth of 10.
        {"ReadySniperKeepsRangeAndIgnoresDensity", HexPos(2, 0), "team sniper", "eteam", 2000,
         Then(Losses("target"), {Die("morale", 1), {"wear", 0.5}}), 90, 6},
        // A set-up machinegun facing its target fires three times as hard.
        {"SetUpTriples", HexPos(2, 2), "crew mg.s^8", "eteam", 2000,
         Then(Losses("target"), {Die("morale", 1), {"wear", 0.5}}), 70, 4},
        // Two of the gun's three crew: two thirds of 30 against a side of 40.
        {"CrewShortage", HexPos(2, 2), "crew=2 atgun", "etank^2", 200,
         Then(Losses("target", 0.0), {{"wear", 0.5}}), 80, 4},
        // Worn crew: the crew's condition 50 halves the fire.
        {"WornCrew", HexPos(2, 2), "crew%50 atgun", "etank^2", 200, Then(Losses("target", 0.0), {{"wear", 0.5}}),
         85, 4},
        // A pinned crew fires at half.
        {"PinnedCrew", HexPos(2, 2), "crew.p atgun", "etank^2", 200, Then(Losses("target", 0.0), {{"wear", 0.5}}),
         85, 4},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        FireEngine e;
        ASSERT_TRUE(e.Build());
        LossValues(e, row.lossValue);
        e.Put(row.from.x, row.from.y, row.firer);
        e.Put(2, 5, row.target);
        ScriptedDraws draws(row.draws);
        e.FireText(Selection(row.from, {2}), HexPos(2, 5));
        EXPECT_EQ(e.At(2, 5, 1).Condition(), row.condition);
        EXPECT_EQ(e.At(2, 5, 1).Strength(), row.strength);
    }
}

TEST(TargetFire, GuidedMissileFromAHelicopter)
{
    FireEngine e;
    ASSERT_TRUE(e.Build());
    LossValues(e, 200);
    e.SetOptionFlags(RuleHelicopterHovering);
    e.Put(2, 2, "heli heli/1");
    e.Put(2, 5, "etank^2");
    // No range factor for a guided missile; from the air no hexside counts:
    // 60 x 0.5 = 30 against a side of 40 at ratio 1.
    ScriptedDraws draws(Then(Losses("tank"), {{"wear", 0.5}}));
    EXPECT_EQ(e.FireText(Selection(HexPos(2, 2), {2}), HexPos(2, 5)), "0");
    EXPECT_EQ(e.At(2, 5, 1).Condition(), 70);
    EXPECT_TRUE(e.HitFlag()); // a vehicles-only load that hurt a hard vehicle
    EXPECT_TRUE(e.At(2, 2, 1).HasStatus(Counter::Hovering));
}

TEST(TargetFire, EnemyFireFreesFixedUnitsAndMarksThemFiredUpon)
{
    FireEngine e;
    ASSERT_TRUE(e.Build());
    LossValues(e, 2000);
    e.Put(2, 2, "team rifle crew.f");
    e.Put(2, 5, "eteam.g.f");
    ScriptedDraws draws(Then(Losses("enemy"), {Die("gate", 6), {"wear", 0.5}}));
    e.FireText(Selection(HexPos(2, 2), {2}), HexPos(2, 5));
    EXPECT_FALSE(e.At(2, 5, 1).HasStatus(Counter::Fixed));
    EXPECT_TRUE(e.At(2, 5, 1).HasStatus(Counter::UnderFire));
    EXPECT_TRUE(e.At(2, 2, 3).HasStatus(Counter::Fixed)); // not fired upon
}

TEST(TargetFire, StunAndDemoralizeLoads)
{
    struct Row
    {
        const char* name;
        const char* firer;
        const char* target;
        std::vector<Draw> draws;
        std::uint32_t set;
        std::uint32_t clear;
    };
    const std::uint32_t x = Counter::Disrupted, m = Counter::Demoralized, p = Counter::Pinned;
    const std::vector<Row> rows = {
        // Lethality 5 against protection 4 with penetration 0: no effect, no
        // check, but the stun disrupts.
        {"StunDisrupts", "team special", "eteam", Then(Losses("stun"), {{"wear", 0.5}}), x, m | Counter::UnderFire},
        {"StunLeavesThePinned", "team special", "eteam.p", Then(Losses("stun"), {{"wear", 0.5}}), p, x},
        // The morale die comes between the condition loss and the hits.
        {"DemoralizeFails", "team special#1", "eteam",
         {{"c", 0.5}, {"d", 0.999}, Die("morale", 5), {"hits c", 0.5}, {"hits d", 0.999}, {"wear", 0.5}}, m, x | p},
        {"DemoralizePasses", "team special#1", "eteam",
         {{"c", 0.5}, {"d", 0.999}, Die("morale", 4), {"hits c", 0.5}, {"hits d", 0.999}, {"wear", 0.5}}, x, m},
        {"ChargingTeamOnlyDisrupted", "team special#1", "eteam.c", Then(Losses("panic"), {{"wear", 0.5}}), x, m},
        {"ChargingAndDisruptedUntouched", "team special#1", "eteam.c.x", Then(Losses("panic"), {{"wear", 0.5}}), x,
         m},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        FireEngine e;
        ASSERT_TRUE(e.Build());
        e.Put(2, 2, row.firer);
        e.Put(2, 5, row.target);
        ScriptedDraws draws(row.draws);
        e.FireText(Selection(HexPos(2, 2), {2}), HexPos(2, 5));
        EXPECT_EQ(e.At(2, 5, 1).StatusWord() & row.set, row.set);
        EXPECT_EQ(e.At(2, 5, 1).StatusWord() & row.clear, 0u);
    }
}

TEST(TargetFire, SuicideWeaponsCostTheirCrewOrVehicle)
{
    {
        SCOPED_TRACE("BeltCostsOneMan");
        FireEngine e;
        ASSERT_TRUE(e.Build());
        e.Put(3, 3, "team belt");
        // In its own hex: the reliability of the charge, then the clearing of
        // a demolition load; its crew is spared by the blast.
        ScriptedDraws draws({{"reliability", 0.5}, {"clearing", 0.5}});
        EXPECT_EQ(e.FireText(Selection(HexPos(3, 3), {2}), HexPos(3, 3)), "0");
        EXPECT_EQ(e.Names(3, 3), "team");
        EXPECT_EQ(e.At(3, 3, 1).Strength(), 5);
    }
    {
        SCOPED_TRACE("CarBombWrecksItsVehicle");
        FireEngine e;
        ASSERT_TRUE(e.Build());
        e.Put(3, 3, "tankette tankette/1");
        ScriptedDraws draws({{"reliability", 0.5}, {"clearing", 0.5}});
        EXPECT_EQ(e.FireText(Selection(HexPos(3, 3), {2}), HexPos(3, 3)), "0");
        EXPECT_EQ(e.Names(3, 3), "tankette");
        EXPECT_TRUE(e.At(3, 3, 1).HasStatus(Counter::Destroyed));
    }
}
