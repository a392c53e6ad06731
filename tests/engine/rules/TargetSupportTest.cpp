// Support missions, the fire efficiency that paces the animation, the
// question of opportunity fire and the opponent, and the fire state across
// battles.

#include <gtest/gtest.h>

#include "TargetDraws.h"
#include "TargetTestEngine.h"

#include <functional>
#include <sstream>

using namespace target_test;

namespace
{
// Script for two loss rolls, a c and a d each. The d of 0.999 keeps a roll at its whole part
// unless the fraction is greater still. The tests that use it set the low and high loss equal, so
// c has no effect and the loss follows from the effect alone.
std::vector<Draw> Losses(const char* what)
{
    return {{what, 0.5}, {what, 0.999}, {what, 0.5}, {what, 0.999}};
}
} // namespace

// The order of the script is part of the check: the centre hex is resolved fully, morale included,
// before the hex beside it. The other hexes of the pattern are empty and have no draws in the
// script.
TEST(TargetSupport, MissionResolvesEveryHexOfItsPattern)
{
    FireEngine e;
    ASSERT_TRUE(e.Build());
    e.SetParameter(Parameters::FireLowLoss, 200);
    e.SetParameter(Parameters::FireHighLoss, 200);
    e.Put(5, 5, "eteam");
    e.Put(5, 6, "eteam.g");
    // The bomber's shell (radius 1): firer strength 1, factor 1, no firing
    // hex. Centre: 100 x 2 (standing) against 4: 200, condition loss 20,
    // hits 200 x 0.8 / 50 = 3. Beside it 50 on the ground: 5, no hit.
    std::vector<Draw> d = Losses("centre");
    d.push_back(Die("centre morale", 1));
    for (const Draw& x : Losses("ring"))
        d.push_back(x);
    d.push_back(Die("ring morale gate", 6));
    ScriptedDraws draws(d);
    // The text returned is the number of hits, 3, all from the centre. The team beside it loses
    // condition but no strength, so it adds nothing.
    EXPECT_EQ(e.SupportFireText(e.Unit("bomber"), 0, 1, HexPos(5, 5)), "3");
    EXPECT_EQ(e.At(5, 5, 1).Condition(), 80);
    EXPECT_EQ(e.At(5, 5, 1).Strength(), 5);
    EXPECT_EQ(e.At(5, 6, 1).Condition(), 95);
}

// Two outcomes must stay apart: "0" means the mission was resolved and hit nobody, an empty text
// means there was nothing to fire. A bad index in either place and a null unit both end in the
// empty text, and none of the calls may draw.
TEST(TargetSupport, NothingHitGivesZeroAndAMissingLoadNothing)
{
    FireEngine e;
    ASSERT_TRUE(e.Build());
    ScriptedDraws draws({});
    EXPECT_EQ(e.SupportFireText(e.Unit("bomber"), 0, 1, HexPos(5, 5)), "0");
    EXPECT_EQ(e.SupportFireText(e.Unit("bomber"), 0, 9, HexPos(5, 5)), "");
    EXPECT_EQ(e.SupportFireText(e.Unit("bomber"), 3, 0, HexPos(5, 5)), "");
    EXPECT_EQ(e.SupportFireText(nullptr, 0, 0, HexPos(5, 5)), "");
}

// The flyer stands first in the stack and has no draws in the script, so it must be passed over
// before any roll is made. Both trucks then take losses in turn, each followed by its own
// immobilisation draw.
TEST(TargetSupport, AirborneCountersAreNotHitAndVehiclesAreNotLimitedToOne)
{
    FireEngine e;
    ASSERT_TRUE(e.Build());
    e.SetParameter(Parameters::FireLowLoss, 2000);
    e.SetParameter(Parameters::FireHighLoss, 2000);
    e.Put(5, 5, "eheli etruck etruck");
    // Shell on trucks: 100 x 0.5, no armour: 50; both destroyed.
    std::vector<Draw> d = Losses("first truck");
    d.push_back({"first immobilised", 0.99});
    for (const Draw& x : Losses("second truck"))
        d.push_back(x);
    d.push_back({"second immobilised", 0.99});
    ScriptedDraws draws(d);
    // The text adds up the hits on both trucks. Destroyed counters stay in the stack, so the names
    // and positions checked below are the same as before the fire.
    EXPECT_EQ(e.SupportFireText(e.Unit("mortar"), 0, 0, HexPos(5, 5)), "4");
    EXPECT_EQ(e.Names(5, 5), "eheli etruck etruck");
    EXPECT_FALSE(e.At(5, 5, 1).HasStatus(Counter::Destroyed));
    EXPECT_TRUE(e.At(5, 5, 2).HasStatus(Counter::Destroyed));
    EXPECT_TRUE(e.At(5, 5, 3).HasStatus(Counter::Destroyed));
}

// The mission has no firing hex of its own, so direct fire is reckoned from the target's hex,
// which is the case that halves the armour.
TEST(TargetSupport, DirectFireAircraftFireFromTheTargetHex)
{
    FireEngine e;
    ASSERT_TRUE(e.Build());
    e.SetParameter(Parameters::FireLowLoss, 200);
    e.SetParameter(Parameters::FireHighLoss, 200);
    e.Put(5, 5, "etank^1");
    // From the tank's own hex it shows half its armour, 20: armour-piercing
    // 60 x 0.5 = 30 at ratio 2 is x 1.5 = 45.
    ScriptedDraws draws(Losses("tank"));
    // All of the 45 goes into condition, 100 down to 55. No strength is lost, hence the text "0".
    EXPECT_EQ(e.SupportFireText(e.Unit("plane"), 0, 0, HexPos(5, 5)), "0");
    EXPECT_EQ(e.At(5, 5, 1).Condition(), 55);
}

// Smoke hits nobody, so the text is "0", yet the mission costs one of side 0's three smoke rounds.
// It takes a single draw and makes no loss roll.
TEST(TargetSupport, SupportSmokeDrawsOnTheItemsSide)
{
    FireEngine e;
    ASSERT_TRUE(e.Build());
    e.SetSmokeAllowance(0, 3);
    ScriptedDraws draws({{"smoke", 0.1}});
    EXPECT_EQ(e.SupportFireText(e.Unit("mortar"), 0, 1, HexPos(4, 4)), "0");
    EXPECT_EQ(e.Smoke(4, 4), 0);
    EXPECT_EQ(e.SmokeAllowance(0), 2);
}

// The hex holds no units; the damage goes to the objective. Its owner has to be set to the other
// nationality before the fire, since the firer being the owner's enemy is what this case is about.
// The loss of 20 is booked as 200 points.
TEST(TargetSupport, CollateralOfSupportFire)
{
    FireEngine e;
    ASSERT_TRUE(e.Build());
    e.SetParameter(Parameters::FireLowLoss, 2000);
    e.SetParameter(Parameters::FireHighLoss, 2000);
    Objective& o = e.ObjectiveAt(4, 4);
    o.type = Objective::Collateral;
    o.owner = e.Unit("eteam")->Nationality();
    // Fire of the owner's enemy: a loss roll of the lethality 100: 20.
    ScriptedDraws draws({{"collateral c", 0.5}, {"collateral d", 0.999}});
    e.SupportFireText(e.Unit("mortar"), 0, 0, HexPos(4, 4));
    EXPECT_EQ(e.ObjectiveAt(4, 4).points, 200);
}

// The estimate needs a random reliability, but it must not disturb the sequence that decides the
// battle, or merely asking for it would change later results. The seed comparison and the empty
// script check this in two ways.
TEST(TargetSupport, FireEfficiencyLeavesTheProgramWideGeneratorAlone)
{
    FireEngine e;
    ASSERT_TRUE(e.Build());
    e.Put(2, 2, "team.x rifle bazooka crew=2 atgun");
    e.Put(2, 5, "etank");
    SeedRandom(1234);
    const std::uint32_t before = ProgramRandom().Seed();
    // Rifle: disrupted crew 0.5 -> 50. Bazooka: 0.5 x its reliability draw
    // of its own generator: 49 or 50. Gun: crew 2 of 3: 66.
    const int efficiency = e.AverageFireEfficiency(Selection(HexPos(2, 2), {2, 3, 5}), HexPos(2, 5));
    EXPECT_EQ(ProgramRandom().Seed(), before);
    // The division is in whole numbers: 165 / 3 and 166 / 3 both give 55, so the two bounds leave
    // no slack for the bazooka's draw.
    EXPECT_GE(efficiency, (50 + 49 + 66) / 3);
    EXPECT_LE(efficiency, (50 + 50 + 66) / 3);
    {
        ScriptedDraws none({}); // any program-wide draw fails the test
        e.AverageFireEfficiency(Selection(HexPos(2, 2), {2, 3, 5}), HexPos(2, 5));
    }
    EXPECT_EQ(e.AverageFireEfficiency(Selection(HexPos(2, 2), {1}), HexPos(2, 5)), 100); // no weapon
}

// The answer is yes as soon as one unit in the hex can be affected. The same tank therefore gives
// false alone and true with a team on it. The flak rows part two reasons for a no: the team
// doesn't fly, the helicopter does but its armour holds.
TEST(TargetSupport, WhatAWeaponCanAffectInAHex)
{
    struct Row
    {
        const char* name;
        const char* firer;
        const char* target;
        bool expected;
    };
    const std::vector<Row> rows = {
        {"RifleAgainstATeam", "team rifle", "eteam", true},
        {"NothingThere", "team rifle", "", false},
        {"HiddenTeamIsNotSeen", "team rifle", "eteam.h", false},
        {"OnlyAWreck", "team rifle", "etruck.d", false},
        {"CargoIsNotATarget", "team rifle", "emg", false},
        {"RifleCannotHarmATankButItsRiders", "team rifle", "etank^1 eteam", true},
        {"RifleAgainstABareTank", "team rifle", "etank^1", false},
        {"GunCanImmobiliseNothingButPierces", "crew atgun", "etank^2", true},
        {"VehicleOnlyLoadNeedsAHardTarget", "crew atgun", "eteam", false},
        {"AirOnlyNeedsAFlyer", "team flak", "eteam", false},
        {"AirOnlyAgainstAFlyerTooWellArmoured", "team flak", "eheli", false},
        {"IndirectFireIgnoresFlyers", "crew mortar", "eheli", false},
        {"StunAffectsATeam", "team special", "eteam", true},
        {"SniperIgnoresVehicles", "team sniper", "etruck", false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A new engine for each row keeps the counters of one row out of the stacks of the next.
        FireEngine e;
        ASSERT_TRUE(e.Build());
        e.Put(2, 2, row.firer);
        e.Put(2, 5, row.target);
        // The weapon is the second node of the firer's stack; its user comes first.
        EXPECT_EQ(e.CanFireAtUnitsInHex(e.NodeAt(2, 2, 2), HexPos(2, 2), HexPos(2, 5)), row.expected);
    }
}

// Four ways into a new battle must each clear the flag. They are kept as functions so that each
// one runs on a fresh engine after the same shot.
TEST(TargetSupport, TheResultShownFlagStartsAfreshWithEveryBattle)
{
    struct Row
    {
        const char* name;
        std::function<void(FireEngine&)> step;
    };
    const std::vector<Row> rows = {
        {"Reset", [](FireEngine& e) { e.Reset(); }},
        {"StartScenario",
         [](FireEngine& e) {
             std::istringstream in("");
             e.StartScenario(in, 0);
         }},
        {"ReadScenarioFile",
         [](FireEngine& e) {
             std::istringstream in("");
             e.ReadScenarioFile(in, true);
         }},
        {"ReadBattleFile",
         [](FireEngine& e) {
             std::istringstream in("");
             e.ReadBattleFile(in);
         }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        FireEngine e;
        ASSERT_TRUE(e.Build());
        e.SetParameter(Parameters::FireLowLoss, 2000);
        e.SetParameter(Parameters::FireHighLoss, 2000);
        e.Put(2, 2, "team rifle");
        e.Put(2, 5, "eteam.g");
        {
            ScriptedDraws draws({{"c", 0.5}, {"d", 0.999}, {"c", 0.5}, {"d", 0.999}, Die("gate", 6), {"wear", 0.5}});
            e.FireText(Selection(HexPos(2, 2), {2}), HexPos(2, 5));
        }
        // Without this check the one after the step would also pass if the shot had never set the
        // flag.
        EXPECT_TRUE(e.ResultShown());
        row.step(e);
        EXPECT_FALSE(e.ResultShown());
    }
}

TEST(TargetSupport, AZeroParameterBlockResolvesEveryShotSoundly)
{
    // Every parameter 0: no protection, no loss range, no vehicle fire
    // factor, no hard vehicle armour. Nothing divides by them: every
    // condition stays in range and no strength goes negative.
    struct Shot
    {
        const char* firer;
        int position;
        const char* target;
        HexPos at;
    };
    // The shots vary weapon, load and target so that different branches meet the zeros. The first
    // two include a target of strength 0, where a share per man would also have nothing to divide
    // by.
    const Shot shots[] = {
        {"team rifle", 2, "eteam=0", HexPos(2, 5)},
        {"team rifle", 2, "eteam=0 eteam", HexPos(2, 5)},
        {"crew atgun", 2, "etank^1 eteam", HexPos(2, 5)},
        {"crew atgun#1", 2, "etruck eteam", HexPos(2, 5)},
        {"team projector", 2, "eteam", HexPos(2, 5)},
        {"team special#1", 2, "eteam", HexPos(2, 5)},
        {"crew howitzer", 2, "eteam eleader", HexPos(6, 5)},
    };
    for (const Shot& shot : shots)
    {
        SCOPED_TRACE(shot.firer);
        FireEngine e;
        ASSERT_TRUE(e.Build());
        // Parameter numbers start at 1, so the loop leaves index 0 alone.
        for (int i = 1; i < Parameters::ValueCount; ++i)
            e.SetParameter(i, 0);
        // The three optional rules are switched on together so that their additional arithmetic
        // also runs on zeros.
        e.SetOptionFlags(RuleAlternateFireDensity | RuleOptionalFireResults | RuleQualityLossModifier);
        // The draws are not scripted here, so a fixed seed keeps each shot repeatable.
        SeedRandom(77);
        e.Put(2, 2, shot.firer);
        e.Put(shot.at.x, shot.at.y, shot.target);
        e.FireText(Selection(HexPos(2, 2), {shot.position}), shot.at);
        for (const ListNode<Counter>* n = e.StackAt(shot.at.x, shot.at.y).First(); n; n = n->next)
        {
            const Counter& c = n->value;
            EXPECT_GE(c.Strength(), 0);
            // A destroyed counter stays in the stack and is exempt from the range. For the others
            // 25 is the lowest condition allowed.
            if (!c.HasStatus(Counter::Destroyed))
            {
                EXPECT_GE(c.Condition(), 25);
                EXPECT_LE(c.Condition(), 100);
            }
        }
        EXPECT_GT(e.AverageFireEfficiency(Selection(HexPos(2, 2), {shot.position}), shot.at), 0);
    }
    // A support mission takes another path than FireText and gets its own engine. Its draws are
    // not scripted, so the check asks only that a result comes back, not which one.
    FireEngine e;
    ASSERT_TRUE(e.Build());
    for (int i = 1; i < Parameters::ValueCount; ++i)
        e.SetParameter(i, 0);
    e.Put(5, 5, "eteam etank");
    EXPECT_NE(e.SupportFireText(e.Unit("bomber"), 0, 1, HexPos(5, 5)), "");
}
