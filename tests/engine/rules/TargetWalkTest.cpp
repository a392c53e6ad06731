// The stack walk of direct fire: who is hit, cascades through carriers and
// riders, one destroyed vehicle per hex, and firing several counters whose
// shots remove counters of the firing hex.

#include <gtest/gtest.h>

#include "TargetDraws.h"
#include "TargetTestEngine.h"

using namespace target_test;

namespace
{

// With the fire loss values at 2000 per 10000 the condition loss of a team
// is the effect (of a vehicle ten times the effect) and the hits a fifth.
void EqualLosses(FireEngine& e)
{
    e.SetParameter(Parameters::FireLowLoss, 2000);
    e.SetParameter(Parameters::FireHighLoss, 2000);
}

std::vector<Draw> Vehicle(const char* what, double immobilised = -1.0)
{
    std::vector<Draw> d = {{what, 0.5}, {what, 0.999}, {what, 0.5}, {what, 0.999}};
    if (immobilised >= 0.0)
        d.push_back({what, immobilised});
    return d;
}

} // namespace

TEST(TargetWalk, OnlyOneVehiclePerHexIsDestroyedByOneShot)
{
    FireEngine e;
    ASSERT_TRUE(e.Build());
    EqualLosses(e);
    e.Put(2, 2, "team rifle");
    e.Put(2, 5, "etruck etruck");
    // The first truck: 5 against no armour, one hit; the second meets the
    // shot with fire factor 0, but its loss rolls are still made.
    ScriptedDraws draws(Join({Vehicle("first truck", 0.99), Vehicle("second truck"), {{"wear", 0.5}}}));
    EXPECT_EQ(e.FireText(Selection(HexPos(2, 2), {2}), HexPos(2, 5)), "2");
    ASSERT_EQ(e.StackSize(2, 5), 2);
    EXPECT_FALSE(e.At(2, 5, 1).HasStatus(Counter::Destroyed));
    EXPECT_EQ(e.At(2, 5, 1).Condition(), 100);
    EXPECT_FALSE(e.At(2, 5, 1).HasStatus(Counter::UnderFire));
    EXPECT_TRUE(e.At(2, 5, 2).HasStatus(Counter::Destroyed));
}

TEST(TargetWalk, DestroyedCarrierTakesItsCargoWithIt)
{
    FireEngine e;
    ASSERT_TRUE(e.Build());
    EqualLosses(e);
    e.Put(2, 2, "team rifle");
    e.Put(2, 5, "etruck eteam");
    // The truck is destroyed; its team loses floor(0.5 x 9) = 4 men and
    // leaves the wreck.
    ScriptedDraws draws(Join({Vehicle("truck", 0.99), {{"cargo loss", 0.5}, {"wear", 0.5}}}));
    EXPECT_EQ(e.FireText(Selection(HexPos(2, 2), {2}), HexPos(2, 5)), "6"); // crew 2, 4 men
    EXPECT_EQ(e.Names(2, 5), "eteam etruck");
    EXPECT_EQ(e.At(2, 5, 1).Strength(), 4);
    EXPECT_TRUE(e.At(2, 5, 1).HasStatus(Counter::Demoralized));
    EXPECT_TRUE(e.At(2, 5, 2).HasStatus(Counter::Destroyed));
}

TEST(TargetWalk, RidersOfAHitVehicleAreThrownOff)
{
    FireEngine e;
    ASSERT_TRUE(e.Build());
    EqualLosses(e);
    e.Put(2, 2, "team rifle");
    e.Put(2, 5, "escout eteam");
    // The scout (armour 10) shrugs off the rifle; its riders lose
    // floor(0.5 x (9 / 2 + 1)) = 2 men, are disrupted and get off.
    ScriptedDraws draws(Join({Vehicle("scout"), {{"rider loss", 0.5}, {"wear", 0.5}}}));
    EXPECT_EQ(e.FireText(Selection(HexPos(2, 2), {2}), HexPos(2, 5)), "2");
    EXPECT_EQ(e.Names(2, 5), "eteam escout");
    EXPECT_EQ(e.At(2, 5, 1).Strength(), 6);
    EXPECT_TRUE(e.At(2, 5, 1).HasStatus(Counter::Disrupted));
}

TEST(TargetWalk, FireIntoTheFiringHexSparesTheFirersCrew)
{
    FireEngine e;
    ASSERT_TRUE(e.Build());
    EqualLosses(e);
    e.Put(2, 2, "team rifle crew");
    // The crew: 10 x 2 / 4 = 10, no hexside or elevation, 3 men: one hit
    // (a fifth of 10 x 0.3 is 0.6: none). Its side is the side to move, so
    // it stays standing.
    ScriptedDraws draws({{"crew c", 0.5}, {"crew d", 0.999}, {"crew hits c", 0.5}, {"crew hits d", 0.999},
                         Die("crew morale gate", 6), {"wear", 0.5}});
    EXPECT_EQ(e.FireText(Selection(HexPos(2, 2), {2}), HexPos(2, 2)), "0");
    EXPECT_EQ(e.At(2, 2, 1).Condition(), 100); // the firing team untouched
    EXPECT_EQ(e.At(2, 2, 3).Condition(), 90);
    EXPECT_FALSE(e.At(2, 2, 3).HasStatus(Counter::OnGround));
}

TEST(TargetWalk, EverySelectedWeaponFiresOnceWhileShotsRemoveCounters)
{
    // Two single-use weapons of count 1 are eliminated by their own shots:
    // the second still fires although its position has moved up.
    FireEngine e;
    ASSERT_TRUE(e.Build());
    e.SetParameter(Parameters::FireLowLoss, 200);
    e.SetParameter(Parameters::FireHighLoss, 200);
    e.Put(2, 2, "team bazooka bazooka");
    e.Put(2, 5, "etank^2");
    ScriptedDraws draws(Join({{{"first reliability", 0.0}}, Vehicle("tank", 0.99),
                              {{"second reliability", 0.0}}})); // the wreck is not hit again
    EXPECT_EQ(e.FireText(Selection(HexPos(2, 2), {2, 3}), HexPos(2, 5)), "4");
    EXPECT_EQ(e.Names(2, 2), "team");
}

TEST(TargetWalk, TheTextCountsOnlyHexesThePlayerMaySee)
{
    FireEngine e;
    ASSERT_TRUE(e.Build());
    EqualLosses(e);
    e.fog = {false, true};
    e.Put(2, 2, "team rifle");
    e.Put(2, 5, "eteam.h");
    // Hidden under fog: the losses happen, the number is not shown.
    ScriptedDraws draws({{"c", 0.5}, {"d", 0.999}, {"hits c", 0.5}, {"hits d", 0.999}, Die("gate", 6),
                         {"wear", 0.5}});
    EXPECT_EQ(e.FireText(Selection(HexPos(2, 2), {2}), HexPos(2, 5)), "");
    EXPECT_FALSE(e.ResultShown());
    EXPECT_EQ(e.At(2, 5, 1).Condition(), 95);
}

TEST(TargetWalk, NothingFiresWithoutAllowance)
{
    FireEngine e;
    ASSERT_TRUE(e.Build());
    e.Put(2, 2, "team rifle$3");
    e.Put(2, 5, "eteam");
    ScriptedDraws draws({});
    EXPECT_EQ(e.FireText(Selection(HexPos(2, 2), {2}), HexPos(2, 5)), "");
    EXPECT_EQ(e.At(2, 5, 1).Condition(), 100);
}
