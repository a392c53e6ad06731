// Step legality and the move operation.

#include "MoveTestEngine.h"

#include "HexGeometry.h"

#include <gtest/gtest.h>

using movetest::MapFile;
using movetest::ScriptedDraws;
using movetest::Sel;
using movetest::TestEngine;

namespace
{

// Six columns, four rows of Clear; (3, 0) Trees, (2, 1) level 2 (20 m).
const std::string OpenMap = MapFile({"   f  ", "      ", "      ", "      "}, {"000000", "002000", "000000", "000000"});

// Gives a test its own engine on the open map, so spent movement, statuses and undo records do not
// carry over from one test to the next. The build is checked with EXPECT because googletest's
// ASSERT macros cannot be used in a constructor; a failed build is reported, but the test body
// still runs.
struct Fixture
{
    TestEngine e;
    Fixture() { EXPECT_TRUE(e.Build(OpenMap)); }
};

} // namespace

// Each row sets up three stacks, asks CanMoveUnits about one step and compares both the answer and
// the text left in MoveMessage. The probe itself returns just yes or no, so the text is what tells
// which rule refused the step.
TEST(MoveStep, RefusalsOfTheStepInOrder)
{
    struct Row
    {
        const char* name;
        const char* origin;       // stack of (1, 2)
        // Positions in the stack, counted from 1 at the top.
        std::vector<int> selected;
        const char* destination;  // stack of (1, 1)
        const char* elsewhere;    // stack of (4, 3)
        HexPos to;
        const char* text;         // "" when allowed
    };
    // A clear step costs a team 2 of its allowance of 24: with 22 spent the total is exactly 24
    // and passes, with 23 it is 25 and is refused. The climb into (2, 1) costs 26, more than the
    // whole allowance, so it is allowed while nothing is spent and refused once 1 is spent. A
    // controller may stand hexes away at (4, 3), but it must belong to the vehicle's formation and
    // its crew must not be pinned.
    const Row rows[] = {
        {"a hex two steps away", "rifles", {1}, "", "", {1, 0}, "Cannot move units to non-adjacent hex"},
        {"the same hex", "rifles", {1}, "", "", {1, 2}, "Cannot move units to non-adjacent hex"},
        {"off the map", "rifles", {1}, "", "", {-1, 2}, "Cannot move units to non-adjacent hex"},
        {"remote-controlled vehicle alone", "drone", {1}, "", "", {1, 1}, "Vehicle cannot move without remote control"},
        {"remote-controlled vehicle with its controller", "drone", {1}, "", "rifles control", {1, 1}, ""},
        {"controller of another formation", "drone", {1}, "", "other ocontrol", {1, 1},
         "Vehicle cannot move without remote control"},
        {"controller whose crew is pinned", "drone", {1}, "", "rifles.p control", {1, 1},
         "Vehicle cannot move without remote control"},
        {"controller riding in the vehicle", "drone rifles control", {1}, "", "", {1, 1}, ""},
        {"vehicle without crew or passengers", "wagon", {1}, "", "", {1, 1}, "Vehicle cannot move without passengers"},
        {"vehicle without crew with passengers", "wagon rifles", {1}, "", "", {1, 1}, ""},
        {"towed gun with its team", "rifles atgun", {2}, "", "", {1, 1}, "Towed Guns cannot move unless carried by vehicle"},
        {"towed gun on a truck", "truck atgun", {1}, "", "", {1, 1}, ""},
        {"fixed gun", "rifles fgun", {1, 2}, "", "", {1, 1}, "Fixed weapons cannot move"},
        {"hidden enemy team", "rifles", {1}, "eteam.h", "", {1, 1}, "Cannot move into hex containing enemy units"},
        {"enemy weapons only", "rifles", {1}, "emg eatgun", "", {1, 1}, ""},
        {"allowance spent", "rifles$23", {1}, "", "", {1, 1}, "Movement allowance exceeded"},
        {"allowance just enough", "rifles$22", {1}, "", "", {1, 1}, ""},
        {"first move of the turn, however dear", "rifles", {1}, "", "", {2, 1}, ""},
        {"second move too dear", "rifles$1", {1}, "", "", {2, 1}, "Movement allowance exceeded"},
    };
    for (const Row& row : rows)
    {
        // Built inside the loop so that a stack or message of one row cannot decide the next.
        Fixture f;
        f.e.Put(1, 2, row.origin);
        f.e.Put(1, 1, row.destination);
        f.e.Put(4, 3, row.elsewhere);
        const Selection selection = Sel(1, 2, row.selected);
        const bool allowed = f.e.CanMoveUnits(row.to, selection);
        EXPECT_EQ(allowed, row.text[0] == '\0') << row.name;
        // An allowed row uses its empty text as a marker; the message is compared after a refusal
        // alone.
        if (!allowed)
        {
            EXPECT_STREQ(f.e.MoveMessage(), row.text) << row.name;
        }
    }
}

// Two refusals that depend on the kind of vehicle: horses are stopped by what lies in the
// destination hex, a flying glider by its own facing. The same glider is then allowed straight
// ahead, which shows that the direction made the difference.
TEST(MoveStep, HorsesAndGliders)
{
    Fixture f;
    f.e.SetHexFlags(1, 1, HexObstacles);
    f.e.Put(1, 2, "horse");
    EXPECT_FALSE(f.e.CanMoveUnits({1, 1}, Sel(1, 2, {1})));
    EXPECT_STREQ(f.e.MoveMessage(), "Horse vehicles cannot move into Obstacles");

    // A flying glider facing Up may not go Dn.
    f.e.Put(4, 1, "glider");
    EXPECT_FALSE(f.e.CanMoveUnits({4, 2}, Sel(4, 1, {1})));
    EXPECT_STREQ(f.e.MoveMessage(), "Gliders cannot fly backwards");
    EXPECT_TRUE(f.e.CanMoveUnits({4, 0}, Sel(4, 1, {1})));
}

// CanMoveUnits and MoveUnits refuse the same step with different side effects. The probe must
// change nothing, or asking about a hex would give away a hidden enemy; the real attempt reveals
// the enemy, yet still leaves the mover, its spent movement and the undo records as they were.
TEST(MoveStep, ProbeBesideHiddenEnemyRevealsNothingButAMoveDoes)
{
    Fixture f;
    f.e.Put(1, 2, "rifles");
    f.e.Put(1, 1, "eteam.h");
    EXPECT_FALSE(f.e.CanMoveUnits({1, 1}, Sel(1, 2, {1})));
    EXPECT_TRUE(f.e.CounterAt(1, 1, 1).HasStatus(Counter::Hidden)) << "a probe leaves the enemy hidden";

    // MoveUnits updates the selection it is given, so it needs a named variable where the probe
    // accepts a temporary.
    Selection moving = Sel(1, 2, {1});
    EXPECT_EQ(f.e.MoveUnits({1, 1}, moving), String("Cannot move into hex containing enemy units"));
    EXPECT_FALSE(f.e.CounterAt(1, 1, 1).HasStatus(Counter::Hidden)) << "bumping into it reveals it";
    EXPECT_EQ(f.e.Names(1, 2), "rifles") << "nothing moved";
    EXPECT_EQ(f.e.CounterAt(1, 2, 1).Spent(), 0);
    EXPECT_TRUE(f.e.SavedHexes().IsEmpty()) << "no undo record for a refused move";
}

// Checks the refusals that concern the selection itself and not the terrain or the destination:
// nothing selected, units of the side not to move, and a selection that becomes empty when it is
// completed.
TEST(MoveStep, WrapperTexts)
{
    Fixture f;
    f.e.Put(1, 2, "eteam");
    Selection none(HexPos(1, 2));
    EXPECT_EQ(f.e.MoveUnits({1, 1}, none), String("No units have been selected to move"));
    Selection enemy = Sel(1, 2, {1});
    EXPECT_EQ(f.e.MoveUnits({1, 1}, enemy), String("Cannot move units from other side"));
    // The same selection and step now pass, so the refusal above came from the side to move alone.
    f.e.SetSide(1);
    EXPECT_EQ(f.e.MoveUnits({1, 1}, enemy), String(""));
    // A selection whose counters are all destroyed is empty once completed.
    f.e.SetSide(0);
    // Only the wreck is selected. Completion drops it and does not bring the rifles behind it
    // along, so nothing is left to move.
    f.e.Put(2, 2, "truck.d rifles");
    Selection wreck = Sel(2, 2, {1});
    EXPECT_EQ(f.e.MoveUnits({2, 1}, wreck), String("No units have been selected to move"));
}

// Follows one successful step through all it changes: the selection, both stacks, the charge,
// facing, statuses, spotting and the arrow in the hex left behind.
TEST(MoveStep, MoveChargesTurnsAndSpots)
{
    Fixture f;
    f.e.Put(1, 2, "rifles.hp mg");
    Selection s = Sel(1, 2, {1});
    ASSERT_EQ(f.e.MoveUnits({0, 1}, s), String("")) << "(1,2) UpL is (0,1)";
    EXPECT_EQ(s.Hex(), HexPos(0, 1));
    EXPECT_EQ(s.Positions(), (std::vector<int>{1, 2})) << "the team took its machine gun along";
    EXPECT_EQ(f.e.Names(0, 1), "rifles mg");
    EXPECT_TRUE(f.e.StackAt(1, 2).IsEmpty());
    // Fetched after the move, from the hex the team now stands in.
    const Counter& team = f.e.CounterAt(0, 1, 1);
    EXPECT_EQ(team.Spent(), 2);
    EXPECT_EQ(team.Facing(), Direction(Direction::UpL));
    EXPECT_FALSE(team.HasStatus(Counter::Hidden));
    EXPECT_FALSE(team.HasStatus(Counter::Pinned)) << "a pinned team that moves";
    EXPECT_TRUE(team.HasStatus(Counter::Demoralized)) << "becomes demoralised";
    // 2 of 24 is a twelfth, and a twelfth of the weapon's 3 is 0.25; the share is rounded up,
    // which gives 1.
    EXPECT_EQ(f.e.CounterAt(0, 1, 2).Spent(), 1) << "the carried weapon shares the spent share (2 of 24 of 3)";
    EXPECT_EQ(f.e.Units::Spotted(0, 0, 1), 2);
    // The mark is stored one above the direction index, 5 + 1 = 6.
    EXPECT_EQ(f.e.Mark(1, 2), 6) << "moved-from arrow: UpL is direction index 5";
}

// The first step of a turn may cost more than the allowance, but no more than the allowance is
// charged: 26 becomes 24. The way back then fails because movement has been spent and nothing is
// left.
TEST(MoveStep, FirstStepChargesAtMostTheAllowanceThenTheSecondIsRefused)
{
    Fixture f;
    f.e.Put(1, 2, "rifles");
    Selection s = Sel(1, 2, {1});
    // Uphill into (2, 1): 2 + 12 x 20 / 10 = 26 for an allowance of 24.
    ASSERT_EQ(f.e.MoveUnits({2, 1}, s), String(""));
    EXPECT_EQ(f.e.CounterAt(2, 1, 1).Spent(), 24);
    EXPECT_EQ(f.e.MoveUnits({1, 2}, s), String("Movement allowance exceeded"));
}

// A unit that can afford a single point still gets its first step, which uses up that point. The
// second step is refused, so one scripted value is enough for both calls.
TEST(MoveStep, SmallestAllowanceStillMoves)
{
    Fixture f;
    f.e.Put(1, 2, "crawler");
    Selection s = Sel(1, 2, {1});
    ScriptedDraws draws{0.99};  // its immobilisation test
    ASSERT_EQ(f.e.MoveUnits({1, 1}, s), String(""));
    EXPECT_EQ(f.e.CounterAt(1, 1, 1).Spent(), 1);
    EXPECT_EQ(f.e.MoveUnits({1, 0}, s), String("Movement allowance exceeded"));
}

// Spent movement may exceed an allowance that has shrunk since. A refused move or turn must leave
// the number alone; cutting it down to the new allowance would turn 20 into 12 here.
TEST(MoveStep, SpentNeverFallsWhenTheAllowanceDropsBelowIt)
{
    // Gas masks halve a team's allowance: 20 spent of a new allowance of 12.
    Fixture f;
    f.e.Put(1, 2, "rifles.k$20");
    Selection s = Sel(1, 2, {1});
    EXPECT_EQ(f.e.MoveUnits({1, 1}, s), String("Movement allowance exceeded"));
    EXPECT_EQ(f.e.CounterAt(1, 2, 1).Spent(), 20);
    // Turning a vehicle whose allowance fell (condition) below its spent.
    f.e.Put(4, 2, "truck%40$18");
    Selection truck = Sel(4, 2, {1});
    EXPECT_EQ(f.e.RotateClockwise(truck), String("Movement allowance exceeded"));
    EXPECT_EQ(f.e.CounterAt(4, 2, 1).Spent(), 18);
}

// Two steps in a row touch four hexes in sequence, (1, 3), (1, 2), (1, 2) and (1, 1), but the
// middle one is recorded once. Restore must bring back its state from before the first step, when
// it was empty, and not the state between the steps.
TEST(MoveStep, UndoRestoresEveryHexOfAMove)
{
    Fixture f;
    f.e.Put(1, 3, "rifles");
    f.e.Put(1, 1, "pair");
    Selection s = Sel(1, 3, {1});
    ASSERT_EQ(f.e.MoveUnits({1, 2}, s), String(""));
    ASSERT_EQ(f.e.MoveUnits({1, 1}, s), String(""));
    // Arriving units go below those already in the hex.
    EXPECT_EQ(f.e.Names(1, 1), "pair rifles");
    EXPECT_EQ(f.e.SavedHexes().Count(), 3) << "A, B and C once each";
    f.e.Restore();
    f.e.Clear();
    EXPECT_EQ(f.e.Names(1, 3), "rifles");
    EXPECT_EQ(f.e.CounterAt(1, 3, 1).Spent(), 0);
    EXPECT_TRUE(f.e.StackAt(1, 2).IsEmpty());
    EXPECT_EQ(f.e.Names(1, 1), "pair");
}

// Completion works from the order of the stack: passengers follow their vehicle up to the next
// vehicle, and a weapon follows its team. Selecting the machine gun brings in the team, but not
// the truck both of them ride in.
TEST(MoveStep, SelectionCompletionKeepsCarriersAndCargoTogether)
{
    Fixture f;
    f.e.Put(1, 2, "truck rifles mg captain tank");
    // The truck alone: its passengers come along; the tank stays.
    Selection truck = Sel(1, 2, {1});
    f.e.CompleteSelection(truck, false);
    EXPECT_EQ(truck.Positions(), (std::vector<int>{1, 2, 3, 4}));
    // The machine gun alone: its team carries it.
    Selection mg = Sel(1, 2, {3});
    f.e.CompleteSelection(mg, false);
    EXPECT_EQ(mg.Positions(), (std::vector<int>{2, 3}));
    // Destroyed counters and weapons without crew drop out; uncrewed weapons
    // stay when asked (loading picks them up).
    f.e.Put(2, 2, "mg rifles.d truck2.d");
    Selection lying = Sel(2, 2, {1, 2});
    f.e.CompleteSelection(lying, false);
    EXPECT_TRUE(lying.IsEmpty());
    // The flag saves the uncrewed weapon at 1, while the destroyed team at 2 drops out even so.
    Selection kept = Sel(2, 2, {1, 2});
    f.e.CompleteSelection(kept, true);
    EXPECT_EQ(kept.Positions(), (std::vector<int>{1}));
}

TEST(MoveStep, TruckMovesWithItsCargoAndDrawsForImmobilisation)
{
    Fixture f;
    f.e.Put(1, 2, "truck rifles mg");
    Selection s = Sel(1, 2, {1});
    {
        ScriptedDraws draws{0.9};  // 3 / 600 x (7 - 6) = 0.005 does not exceed it
        ASSERT_EQ(f.e.MoveUnits({1, 1}, s), String(""));
    }
    EXPECT_EQ(f.e.Names(1, 1), "truck rifles mg");
    EXPECT_EQ(f.e.CounterAt(1, 1, 1).Spent(), 3);
    EXPECT_FALSE(f.e.CounterAt(1, 1, 1).HasStatus(Counter::Immobile));
    EXPECT_EQ(f.e.CounterAt(1, 1, 2).Spent(), 4) << "3 of 20 raised to 24 ths: ceil(3 x 24 / 20)";
    {
        ScriptedDraws draws{0.004};
        ASSERT_EQ(f.e.MoveUnits({1, 0}, s), String(""));
    }
    // The truck still reaches (1, 0) and is immobilised there; the effect shows in the refusal of
    // the next move.
    EXPECT_TRUE(f.e.CounterAt(1, 0, 1).HasStatus(Counter::Immobile));
    EXPECT_EQ(f.e.MoveUnits({2, 0}, s), String("Immobile unit cannot move"));
}

// With a factor of 0 the test is skipped altogether and not drawn with a chance of 0, so the move
// takes nothing from the random sequence.
TEST(MoveStep, NoImmobilisationWithoutAFactor)
{
    Fixture f;
    f.e.SetParameter(Parameters::MoveImmobileFactor, 0);
    f.e.Put(1, 2, "jalopy");
    Selection s = Sel(1, 2, {1});
    ScriptedDraws none;  // no draw at all
    ASSERT_EQ(f.e.MoveUnits({1, 1}, s), String(""));
    EXPECT_FALSE(f.e.CounterAt(1, 1, 1).HasStatus(Counter::Immobile));
}

// Moves three different units into a hex with obstacles, gas and abandoned enemy weapons, so that
// the effects can be compared side by side. The arrivals end up below the two enemy counters,
// hence positions 3 to 5.
TEST(MoveStep, ObstaclesGunsAndGasInTheDestination)
{
    Fixture f;
    f.e.SetHexFlags(1, 1, HexObstacles | HexGas);
    f.e.Put(1, 2, "rifles.x captain five.m");
    f.e.Put(1, 1, "eatgun.h emg");
    Selection s = Sel(1, 2, {1, 2, 3});
    ASSERT_EQ(f.e.MoveUnits({1, 1}, s), String(""));
    ASSERT_EQ(f.e.Names(1, 1), "eatgun emg rifles captain five");
    EXPECT_EQ(s.Positions(), (std::vector<int>{3, 4, 5}));
    const Counter& rifles = f.e.CounterAt(1, 1, 3);
    EXPECT_TRUE(rifles.HasStatus(Counter::Pinned)) << "obstacles pin a team";
    EXPECT_FALSE(rifles.HasStatus(Counter::Disrupted)) << "obstacles clear disrupted; gas spares a pinned team";
    const Counter& five = f.e.CounterAt(1, 1, 5);
    EXPECT_FALSE(five.HasStatus(Counter::Pinned)) << "a demoralised team is not pinned";
    EXPECT_FALSE(five.HasStatus(Counter::Disrupted));
    const Counter& gun = f.e.CounterAt(1, 1, 1);
    EXPECT_TRUE(gun.HasStatus(Counter::Destroyed)) << "the abandoned towed gun is destroyed";
    EXPECT_FALSE(gun.HasStatus(Counter::Hidden)) << "and was revealed";
    EXPECT_FALSE(f.e.CounterAt(1, 1, 2).HasStatus(Counter::Destroyed)) << "a machine gun is no gun";
    // The loss is counted for side 1, the gun's owner, not for the side that moved in.
    EXPECT_EQ(f.e.LossCount(LossGuns, 1), 1);
}

// Unlike the pinned team of the test before, this one is disrupted by the gas. Its mask goes on as
// well, but does not prevent that.
TEST(MoveStep, GasMasksGoOnWhereTheyAreCarried)
{
    Fixture f;
    f.e.SetHexFlags(1, 1, HexGas);
    f.e.Put(1, 2, "rifles mask");
    Selection s = Sel(1, 2, {1});
    ASSERT_EQ(f.e.MoveUnits({1, 1}, s), String(""));
    EXPECT_TRUE(f.e.CounterAt(1, 1, 1).HasStatus(Counter::GasMask));
    EXPECT_TRUE(f.e.CounterAt(1, 1, 1).HasStatus(Counter::Disrupted));
}

// Uses its own map of two by two, with the hedge row on the upper side of (0, 1), the side the
// truck leaves through. The charge is the full 20, where a clear step costs a truck 3.
TEST(MoveStep, UnbladedVehicleLeavingThroughAHedgeRowIsChargedItsAllowance)
{
    TestEngine e;
    ASSERT_TRUE(e.Build(MapFile({"  ", "  "}, {}, {{'g', {"  ", movetest::Sides("* ", {Direction::Up})}}})));
    e.SetFeatureCosts(FeatureHedgeRow, 2, 3, 3);
    e.Put(0, 1, "truck");
    Selection s = Sel(0, 1, {1});
    ScriptedDraws draws{0.99};
    ASSERT_EQ(e.MoveUnits({0, 0}, s), String(""));
    EXPECT_EQ(e.CounterAt(0, 0, 1).Spent(), 20);
    EXPECT_TRUE(e.CounterAt(0, 0, 1).HasStatus(Counter::Vulnerable));
}

// A tunnel move links two hexes that are not adjacent and charges 3 for each hex of distance. Four
// columns cover two of the three rows, so the distance is 5 and the charge 15. It clears and
// changes statuses like a normal move, but cannot be undone.
TEST(MoveStep, TunnelMoves)
{
    Fixture f;
    f.e.SetHexFlags(0, 0, HexTunnel);
    f.e.SetHexFlags(4, 3, HexSewer);
    f.e.SetFortificationOwner(0, 0, 0);
    f.e.SetFortificationOwner(4, 3, 0);
    f.e.Put(0, 0, "rifles.hgp mg");
    Selection s = Sel(0, 0, {1});
    ASSERT_TRUE(f.e.TunnelMove({4, 3}, s));
    EXPECT_EQ(f.e.Names(4, 3), "rifles mg");
    const Counter& team = f.e.CounterAt(4, 3, 1);
    const int d = HexDistance(0, 0, 4, 3) * 3;
    EXPECT_EQ(team.Spent(), d);
    EXPECT_FALSE(team.HasStatus(Counter::Hidden));
    EXPECT_FALSE(team.HasStatus(Counter::OnGround));
    EXPECT_TRUE(team.HasStatus(Counter::Demoralized));
    EXPECT_TRUE(f.e.SavedHexes().IsEmpty()) << "no undo record";

    // Refusals carry no text and change nothing.
    f.e.Put(0, 0, "truck rifles");
    Selection truck = Sel(0, 0, {1});
    EXPECT_FALSE(f.e.TunnelMove({4, 3}, truck)) << "a vehicle in the selection";
    f.e.Put(0, 0, "pair.c");
    Selection charging = Sel(0, 0, {1});
    EXPECT_FALSE(f.e.TunnelMove({4, 3}, charging));
    // Changed after the two refusals above, so that each of the three has a single cause.
    f.e.SetFortificationOwner(4, 3, 1);
    f.e.Put(0, 0, "pair");
    Selection pair = Sel(0, 0, {1});
    EXPECT_FALSE(f.e.TunnelMove({4, 3}, pair)) << "the enemy's sewer";
    EXPECT_EQ(f.e.Names(0, 0), "pair");
}

// The first team in the selection leads unless a vehicle is selected too, wherever that stands. A
// null result is a regular answer, for leaders and gun crews without anyone else to lead.
TEST(MoveStep, LeadCounter)
{
    Fixture f;
    f.e.Put(1, 1, "captain rifles mg truck crew atgun");
    EXPECT_EQ(TestEngine::NameOf(f.e.LeadCounter(Sel(1, 1, {1, 2, 3}), false)->value), "rifles");
    EXPECT_EQ(TestEngine::NameOf(f.e.LeadCounter(Sel(1, 1, {1, 2, 4}), false)->value), "truck")
        << "a vehicle later in the selection leads";
    EXPECT_EQ(f.e.LeadCounter(Sel(1, 1, {1}), false), nullptr) << "a leader never leads";
    f.e.Put(1, 2, "crew atgun");
    EXPECT_EQ(f.e.LeadCounter(Sel(1, 2, {1, 2}), false), nullptr) << "a gun crew does not lead";
    f.e.Put(2, 2, "heli rifles");
    EXPECT_EQ(TestEngine::NameOf(f.e.LeadCounter(Sel(2, 2, {1, 2}), true)->value), "heli");
}

// The weapon takes its state from the vehicle it rides in. A controller four columns away is
// enough to bring it under control.
TEST(MoveStep, RemoteControlledWeaponOutOfControl)
{
    Fixture f;
    f.e.Put(1, 1, "drone mg");
    EXPECT_TRUE(f.e.IsRemoteOutOfControl(f.e.At(1, 1, 2), 1, 1));
    f.e.Put(5, 3, "rifles control");
    EXPECT_FALSE(f.e.IsRemoteOutOfControl(f.e.At(1, 1, 2), 1, 1));
    f.e.Put(1, 2, "rifles mg");
    EXPECT_FALSE(f.e.IsRemoteOutOfControl(f.e.At(1, 2, 2), 1, 2)) << "a team is no remote vehicle";
}

// Every parameter from index 1 up is set to 0 after the map is built. The calls that follow must
// end in a refusal or a plain success, with no random draw and no division by zero.
TEST(MoveStep, AllZeroParametersNeitherCrashNorDrawNorDivideByZero)
{
    Fixture f;
    for (int i = 1; i < Parameters::ValueCount; ++i)
        f.e.SetParameter(i, 0);
    f.e.Put(1, 2, "truck rifles");
    f.e.Put(2, 2, "kit=2 pair mg=3");
    f.e.Put(3, 3, "crew mortar");
    ScriptedDraws none;
    Selection truck = Sel(1, 2, {1});
    EXPECT_EQ(f.e.MoveUnits({1, 1}, truck), String("Unit cannot move from terrain"));
    // The refused truck is still in (1, 2), so the turn is tried there.
    Selection turn = Sel(1, 2, {1});
    EXPECT_EQ(f.e.RotateClockwise(turn), String("")) << "a turn that costs nothing";
    Selection load = Sel(2, 2, {1, 2, 3});
    EXPECT_EQ(f.e.LoadSelection(load), String("Movement allowance exceeded")) << "a team with an allowance of 0";
    bool out = false;
    Selection ground = Sel(3, 3, {1});
    EXPECT_EQ(f.e.ToggleGround(ground, out), String(""));
    EXPECT_EQ(f.e.DirectFireText(Sel(3, 3, {2}), {3, 1}), String(""));
}
