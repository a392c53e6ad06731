// Turning, ground mode, loading, unloading, placing arrivals and removal.

#include "MoveTestEngine.h"

#include "ReinforcementGroup.h"

#include <gtest/gtest.h>

using movetest::MapFile;
using movetest::ScriptedDraws;
using movetest::Sel;
using movetest::TestEngine;

namespace
{

// Six by four: Clear, with (1, 0) Trees, (4, 0) Water, (4, 1) Shallow,
// (5, 0) Town.
const std::string ActionMap = MapFile({" f  ap", "    u ", "      ", "      "});

// Building in the constructor gives each test, and each row of a table that declares a Fixture
// inside its loop, a fresh map, so points spent or counters moved in one case cannot leak into the
// next. The check is an EXPECT, so a failed build is reported but the test body still runs.
struct Fixture
{
    TestEngine e;
    Fixture() { EXPECT_TRUE(e.Build(ActionMap)); }
};

// Puts a stack, runs an operation on the given selection and compares its
// text; rows of the refusal tables.
struct ActionRow
{
    // Printed only in failure messages, to tell which row of a table went wrong.
    const char* name;
    // The layout in the word notation of Put, one word for a counter: a leading "e" gives the
    // other side, "$" the points already spent, "=" the strength, and letters after a dot the
    // statuses, which can be combined as in "rifles.gp".
    const char* stack;
    // Positions in the stack count from 1, in the order of the words in the layout.
    std::vector<int> selected;
    // The refusal text the operation must return. An empty text means the operation is allowed,
    // and the loops then skip their check that nothing changed.
    const char* text;
};

} // namespace

// --- Turning -------------------------------------------------------------------------

TEST(MoveTurn, WorkFormChargesNothingWrapperChargesVehicles)
{
    Fixture f;
    f.e.Put(2, 2, "truck rifles");
    // Only the truck is selected. The turn widens the selection to its passengers, which is why
    // the positions read 1 and 2 afterwards and why the second turn below starts from a new
    // selection of the truck alone.
    Selection s = Sel(2, 2, {1});
    ASSERT_TRUE(f.e.TurnClockwise(s));
    EXPECT_EQ(f.e.CounterAt(2, 2, 1).Facing(), Direction(Direction::UpR));
    EXPECT_EQ(f.e.CounterAt(2, 2, 1).Spent(), 0) << "the opponent's turn form";
    EXPECT_EQ(s.Positions(), (std::vector<int>{1, 2})) << "the passengers are part of the turn";

    Selection again = Sel(2, 2, {1});
    ASSERT_EQ(f.e.RotateCounterclockwise(again), String(""));
    EXPECT_EQ(f.e.CounterAt(2, 2, 1).Facing(), Direction(Direction::Up));
    EXPECT_EQ(f.e.CounterAt(2, 2, 1).Spent(), 3) << "the wheeled Clear cost";
    // The truck's allowance is 20 and the team's 24, so the truck's 3 points are scaled to the
    // same share of the team's allowance: 3 x 24 / 20 = 3.6, rounded up to 4.
    EXPECT_EQ(f.e.CounterAt(2, 2, 2).Spent(), 4) << "shared with the passengers: ceil(3 x 24 / 20)";
    EXPECT_EQ(f.e.CounterAt(2, 2, 2).Facing(), Direction(Direction::Up));

    // In trees a wheeled vehicle has no entry cost: it turns at its Clear cost.
    f.e.Put(1, 0, "truck");
    Selection woods = Sel(1, 0, {1});
    ASSERT_EQ(f.e.RotateClockwise(woods), String(""));
    EXPECT_EQ(f.e.CounterAt(1, 0, 1).Spent(), 3);
}

TEST(MoveTurn, Refusals)
{
    // The truck that has spent 18 fails because the turn costs 3 and 18 + 3 = 21 is over its
    // allowance of 20. The team has spent all 24 of its points and may still turn, so a team's
    // turn is not charged against the allowance. The two mortar rows differ only in the set-up
    // status.
    const ActionRow rows[] = {
        {"glider", "glider", {1}, "Gliders cannot turn in same hex"},
        {"parachute", "chute", {1}, "Parachutes cannot turn in same hex"},
        {"landed helicopter", "heli.g", {1}, "Helicopters cannot move when on ground"},
        {"remote vehicle alone", "drone", {1}, "Vehicle cannot move without remote control"},
        {"vehicle without crew", "wagon", {1}, "Vehicle cannot move without passengers"},
        {"immobile", "tank.i", {1}, "Immobile unit cannot turn"},
        {"no first-move exception", "truck$18", {1}, "Movement allowance exceeded"},
        {"set-up mortar", "crew mortar.s", {1, 2}, "Setup weapons that can fire cannot turn"},
        {"mortar not set up", "crew mortar", {1, 2}, ""},
        {"team", "rifles$24", {1}, ""},
    };
    for (const ActionRow& row : rows)
    {
        Fixture f;
        f.e.Put(2, 2, row.stack);
        Selection s = Sel(2, 2, row.selected);
        EXPECT_EQ(f.e.RotateClockwise(s), String(row.text)) << row.name;
        if (row.text[0] != '\0')
        {
            // The stacks of this table start facing Up, so Up after a refusal shows that the text
            // was returned before any facing was changed. Only the first counter is looked at.
            EXPECT_EQ(f.e.CounterAt(2, 2, 1).Facing(), Direction(Direction::Up)) << row.name << ": unchanged";
        }
    }
    Fixture f;
    f.e.Put(2, 2, "eteam");
    // A selection with a hex but no positions is the empty case. It has its own text, different
    // from the one for a selection of enemy counters below.
    Selection none(HexPos(2, 2));
    EXPECT_EQ(f.e.RotateClockwise(none), String("No units have been selected to change facing"));
    Selection enemy = Sel(2, 2, {1});
    EXPECT_EQ(f.e.RotateCounterclockwise(enemy), String("Cannot change facing of units from other side"));
}

// The same helicopter turns twice, first with the option off and then with it on. Only the second
// turn may set the hovering status, which shows that the status comes from the rule and not from
// the turn alone.
TEST(MoveTurn, FlyingHelicopterHoversUnderTheRule)
{
    Fixture f;
    f.e.Put(2, 2, "heli");
    Selection s = Sel(2, 2, {1});
    ASSERT_EQ(f.e.RotateClockwise(s), String(""));
    EXPECT_FALSE(f.e.CounterAt(2, 2, 1).HasStatus(Counter::Hovering));
    f.e.SetOptionFlags(RuleHelicopterHovering);
    ASSERT_EQ(f.e.RotateClockwise(s), String(""));
    EXPECT_TRUE(f.e.CounterAt(2, 2, 1).HasStatus(Counter::Hovering));
}

// --- Ground mode ---------------------------------------------------------------------

TEST(MoveGround, LandingAndTakingOffCosts)
{
    struct Row
    {
        const char* name;
        const char* stack;
        int spent;       // of the first counter afterwards
        bool onGround;   // of the first counter afterwards
        // The value expected in ToggleGround's output flag. In this table it is false only for the
        // team that goes to ground; the landings, the take-off and standing up give true.
        bool out;
    };
    const Row rows[] = {
        {"helicopter lands for a third of its allowance", "heli", 10, true, true},
        {"helicopter takes off for a third", "heli.g", 10, false, true},
        // A glider or parachute lands for nothing; landing then uses up what
        // is left of its allowance (one that kept none crashes).
        {"glider lands for nothing", "glider$20", 20, true, true},
        {"parachute lands for nothing", "chute$10", 10, true, true},
        {"team goes to ground for nothing", "rifles", 0, true, false},
        {"team stands up for the from-ground cost", "rifles.g", 3, false, true},
    };
    for (const Row& row : rows)
    {
        Fixture f;
        f.e.Put(2, 2, row.stack);
        Selection s = Sel(2, 2, {1});
        // The flag starts as the opposite of the expected value, so the check below passes only if
        // ToggleGround writes it. A call that left it untouched would fail in both directions.
        bool out = !row.out;
        ASSERT_EQ(f.e.ToggleGround(s, out), String("")) << row.name;
        EXPECT_EQ(f.e.CounterAt(2, 2, 1).Spent(), row.spent) << row.name;
        EXPECT_EQ(f.e.CounterAt(2, 2, 1).HasStatus(Counter::OnGround), row.onGround) << row.name;
        EXPECT_EQ(out, row.out) << row.name;
    }
}

TEST(MoveGround, Refusals)
{
    // Standing up costs 3, so a team that has spent 22 would reach 25 against an allowance of 24
    // and is refused, while one that has spent nothing may stand up. In the crowded hex the
    // helicopter at position 2 is the selected counter, and the 38 men already there leave no room
    // for it to land.
    const ActionRow rows[] = {
        {"pinned team on the ground", "rifles.gp", {1}, "Cannot change Pinned units from ground"},
        {"immobile", "rifles.i", {1}, "Immobile unit cannot toggle ground"},
        {"landed glider", "glider.g", {1}, "Gliders cannot take-off once landed"},
        {"landed parachute", "chute.g", {1}, "Parachutes cannot take-off once landed"},
        {"taking off under another aircraft", "heli.g hopper", {1}, "Cannot take-off when hex contains flying aircraft"},
        {"landing in a crowded hex", "rifles=38 heli", {2}, "Landing exceeds maximum stacking in hex"},
        {"standing up without the points", "rifles.g$22", {1}, "Movement allowance exceeded"},
        {"standing up as the first action", "rifles.g", {1}, ""},
    };
    for (const ActionRow& row : rows)
    {
        Fixture f;
        f.e.Put(2, 2, row.stack);
        Selection s = Sel(2, 2, row.selected);
        bool out = false;
        EXPECT_EQ(f.e.ToggleGround(s, out), String(row.text)) << row.name;
    }
    // The cases below depend on the terrain or on who is selected, so they are written out here
    // instead of as rows, which all use the Clear hex (2, 2).
    Fixture f;
    // The elevation parameters are indexed by a base plus the terrain's number. Town is raised to
    // 4 before the helicopter tries to land, and the landing is then refused as Obstructed
    // terrain.
    f.e.SetParameter(int(Parameters::TerrainElevations) + TerrainTown, 4);
    f.e.Put(5, 0, "heli");
    Selection town = Sel(5, 0, {1});
    bool out = false;
    EXPECT_EQ(f.e.ToggleGround(town, out), String("Helicopter cannot land in Obstructed terrain"));
    f.e.Put(4, 1, "rifles");
    Selection shallow = Sel(4, 1, {1});
    EXPECT_EQ(f.e.ToggleGround(shallow, out), String("Cannot change Ground Mode in Shallow Water"));
    // The refusal must also leave the team standing; the returned text alone would not show that
    // the status was untouched.
    EXPECT_FALSE(f.e.CounterAt(4, 1, 1).HasStatus(Counter::OnGround));
    Selection none(HexPos(4, 1));
    EXPECT_EQ(f.e.ToggleGround(none, out), String("No units have been selected to toggle ground"));
    f.e.Put(3, 3, "eteam");
    Selection enemy = Sel(3, 3, {1});
    EXPECT_EQ(f.e.ToggleGround(enemy, out), String("Cannot change ground mode of units from other side"));
}

// --- Loading -------------------------------------------------------------------------

TEST(MoveLoad, TeamBoardsATruck)
{
    Fixture f;
    f.e.Put(2, 2, "rifles mg truck");
    // The machine gun at position 2 is not selected. It belongs to the team in front of it and
    // boards with it, so the resulting selection covers three counters although two were given.
    Selection s = Sel(2, 2, {1, 3});
    ASSERT_EQ(f.e.LoadSelection(s), String(""));
    EXPECT_EQ(f.e.Names(2, 2), "truck rifles mg");
    EXPECT_EQ(s.Positions(), (std::vector<int>{1, 2, 3})) << "carrier, then its passengers";
    // A third of 24 is 8. The truck's own charge is worked out from its passengers' charges, so a
    // change to this figure also changes the truck's first share below.
    EXPECT_EQ(f.e.CounterAt(2, 2, 2).Spent(), 8) << "a third of the team's allowance";
    // The truck takes the team's share, ceil(8 x 20 / 24) = 7; then the
    // machine gun's (one fire in three, loaded by the same pairing) raises
    // it to ceil(2 x 20 / 3).
    EXPECT_EQ(f.e.CounterAt(2, 2, 1).Spent(), 14);
    EXPECT_FALSE(f.e.CounterAt(2, 2, 2).HasStatus(Counter::OnGround));
}

// With more teams than carriers, the surplus teams go to the last carrier in the selection, and
// the passengers keep their order behind it. Here one truck takes all three.
TEST(MoveLoad, PassengersBeyondTheCarriersAllBoardTheLastOne)
{
    Fixture f;
    f.e.Put(2, 2, "rifles pair captain truck");
    Selection s = Sel(2, 2, {1, 2, 3, 4});
    ASSERT_EQ(f.e.LoadSelection(s), String(""));
    EXPECT_EQ(f.e.Names(2, 2), "truck rifles pair captain");
    EXPECT_EQ(s.Positions(), (std::vector<int>{1, 2, 3, 4})) << "each position once, ascending";
    // Their loads add up on the one truck: 6 + 2 + 5 would not fit.
    f.e.Put(3, 2, "rifles pair five truck");
    Selection full = Sel(3, 2, {1, 2, 3, 4});
    EXPECT_EQ(f.e.LoadSelection(full), String("Loading requirements exceed capacity"));
    EXPECT_EQ(f.e.Names(3, 2), "rifles pair five truck") << "nothing moved";
    // The capacity is checked for the whole selection before anything is charged or moved. The
    // first team alone would fit, yet it has neither boarded nor paid when the total is too high.
    EXPECT_EQ(f.e.CounterAt(3, 2, 1).Spent(), 0);
}

// Each weapon needs two men, so five men carry two (four men) and the fifth is not enough for
// another. The counter of three is split: one weapon remains at position 1 and a new counter of
// two goes behind the team. The selection then follows the team and what it carries, not the
// remainder.
TEST(MoveLoad, FiveMenPickUpTwoOfThreeTwoManWeapons)
{
    Fixture f;
    f.e.Put(2, 2, "mg=3 five");
    Selection s = Sel(2, 2, {1, 2});
    ASSERT_EQ(f.e.LoadSelection(s), String(""));
    // Names lists the counters in order but shows no strengths, so both halves of the split read
    // "mg" and the strengths have to be checked separately.
    ASSERT_EQ(f.e.Names(2, 2), "mg five mg");
    EXPECT_EQ(f.e.CounterAt(2, 2, 1).Strength(), 1) << "one stays where it lay";
    EXPECT_EQ(f.e.CounterAt(2, 2, 3).Strength(), 2);
    EXPECT_EQ(s.Positions(), (std::vector<int>{2, 3}));
}

TEST(MoveLoad, WeaponWithoutCrewIsCarriedOneByEachMan)
{
    // A weapon that needs no crew of its own but has a load: each man
    // carries one, when picking up as when splitting the counter.
    Fixture f;
    // Two men take one each, so 8 splits into 6 left lying and 2 carried.
    f.e.Put(2, 2, "rifle=8 pair");
    Selection s = Sel(2, 2, {1, 2});
    ASSERT_EQ(f.e.LoadSelection(s), String(""));
    ASSERT_EQ(f.e.Names(2, 2), "rifle pair rifle");
    EXPECT_EQ(f.e.CounterAt(2, 2, 1).Strength(), 6);
    EXPECT_EQ(f.e.CounterAt(2, 2, 3).Strength(), 2);
}

// The weapon at position 3 is already carried by the team in front of it. Picking up the one at
// position 1 adds it to that counter, 1 + 1 = 2, and its own counter disappears, so the team moves
// up from position 2 to position 1.
TEST(MoveLoad, PickedUpWeaponMergesWithOneAlreadyCarried)
{
    Fixture f;
    f.e.Put(2, 2, "mg rifles mg");
    Selection s = Sel(2, 2, {1, 2});
    ASSERT_EQ(f.e.LoadSelection(s), String(""));
    EXPECT_EQ(f.e.Names(2, 2), "rifles mg");
    EXPECT_EQ(f.e.CounterAt(2, 2, 2).Strength(), 2);
}

TEST(MoveLoad, TowedGunHooksUpForItsWholeAllowance)
{
    Fixture f;
    f.e.Put(2, 2, "atgun truck");
    Selection s = Sel(2, 2, {1, 2});
    ASSERT_EQ(f.e.LoadSelection(s), String(""));
    EXPECT_EQ(f.e.Names(2, 2), "truck atgun");
    // The gun's whole allowance is 3, so hooking it up leaves it no points for the rest of the
    // turn.
    EXPECT_EQ(f.e.CounterAt(2, 2, 2).Spent(), 3);
}

TEST(MoveLoad, Refusals)
{
    // Boarding costs the team 8, so one that has spent 20 would reach 28 against 24. The truck's
    // share is 7, so one that has spent 15 would reach 22 against 20. Counters behind a vehicle or
    // team in the layout are already carried by it: the second machine gun in "mg pair mg"
    // occupies both men, and the team in "pair scooter rifles" has already taken the scooter. A
    // rope does not let a team board a flying helicopter, although it serves for leaving one.
    const ActionRow rows[] = {
        {"a team alone", "rifles", {1}, "No valid units have been selected to load/unload"},
        {"a team and its own weapon", "rifles mg", {1, 2}, "No valid units have been selected to load/unload"},
        {"the passenger has spent too much", "rifles$20 truck", {1, 2}, "Movement allowance exceeded"},
        {"the carrier has spent too much", "rifles truck$15", {1, 2}, "Movement allowance exceeded"},
        {"onto a wreck (the carrier of a selected team)", "mg truck.d rifles", {1, 3}, "Cannot load units on wreck"},
        {"a civilian picks up a weapon", "mg pair.v", {1, 2}, "Civilians cannot pick up weapons"},
        {"an enemy in our hex picks up a weapon", "mg rifles eteam", {1, 3}, "Captured units cannot pick up weapons"},
        {"too many men", "rifles five truck", {1, 2, 3}, "Loading requirements exceed capacity"},
        {"a civilian boards a flying helicopter", "pair.v heli heli/1", {1, 2},
         "Civilians cannot board or leave flying helicopter"},
        {"boarding a flying helicopter by rope", "pair hopper hopper/1", {1, 2},
         "Units can only load on flying helicopter with ladder"},
        {"a fixed gun onto a truck", "fgun truck", {1, 2}, "Fixed weapons cannot be moved"},
        {"a towed gun onto a vehicle that cannot tow", "atgun scooter", {1, 2}, "Vehicle cannot tow artillery piece"},
        {"a towed gun onto a flying helicopter", "atgun skyhook", {1, 2},
         "Towed guns cannot load on flying helicopters"},
        {"a two-man weapon onto a full team", "mg pair mg", {1, 2}, "Loading requirements exceed capacity"},
        {"equipment beyond the men", "kit pair kit=2", {1, 2}, "Loading requirements exceed capacity"},
        {"a fixed team", "rifles.f truck", {1, 2}, "Fixed units cannot load"},
        {"a riderless vehicle takes one team", "rifles scooter", {1, 2}, ""},
        {"a riderless vehicle with riders takes no more", "pair scooter rifles", {1, 2},
         "Loading requirements exceed capacity"},
        {"boarding a flying helicopter by ladder", "pair heli heli/1", {1, 2}, ""},
    };
    for (const ActionRow& row : rows)
    {
        Fixture f;
        f.e.Put(2, 2, row.stack);
        // The order before the attempt is kept, so that a refusal found late, after part of the
        // selection was examined, is still shown to have rearranged nothing.
        const std::string before = f.e.Names(2, 2);
        Selection s = Sel(2, 2, row.selected);
        EXPECT_EQ(f.e.LoadSelection(s), String(row.text)) << row.name;
        if (row.text[0] != '\0')
        {
            EXPECT_EQ(f.e.Names(2, 2), before) << row.name << ": nothing moved";
        }
    }
    Fixture f;
    // An amphibian in a Water hex cannot take passengers aboard there: loading is refused by the
    // hex, whatever the carrier. Unloading from water is looser and depends on the hex the boat
    // faces.
    f.e.Put(4, 0, "rifles amphib");
    Selection water = Sel(4, 0, {1, 2});
    EXPECT_EQ(f.e.LoadSelection(water), String("Cannot load or unload in water"));
    Selection none(HexPos(4, 0));
    EXPECT_EQ(f.e.LoadSelection(none), String("No units have been selected to load/unload"));
    f.e.Put(3, 3, "eteam etruck");
    Selection enemy = Sel(3, 3, {1, 2});
    EXPECT_EQ(f.e.LoadSelection(enemy), String("Cannot load/unload units from other side"));
}

// The ladder is a counter of its own behind the helicopter, and the boarding team is put after it.
// Hovering is set on the helicopter, not on the passengers.
TEST(MoveLoad, HelicopterHoversAfterTakingOnPassengersUnderTheRule)
{
    Fixture f;
    f.e.SetOptionFlags(RuleHelicopterHovering);
    f.e.Put(2, 2, "pair heli heli/1");
    Selection s = Sel(2, 2, {1, 2});
    ASSERT_EQ(f.e.LoadSelection(s), String(""));
    EXPECT_EQ(f.e.Names(2, 2), "heli Ladder pair");
    EXPECT_EQ(f.e.CounterAt(2, 2, 3).Spent(), 24) << "boarding a flying helicopter takes the whole allowance";
    EXPECT_TRUE(f.e.CounterAt(2, 2, 1).HasStatus(Counter::Hovering));
}

// --- Unloading -----------------------------------------------------------------------

TEST(MoveUnload, TeamLeavesATruckInItsHex)
{
    Fixture f;
    f.e.Put(2, 2, "truck rifles mg");
    // Selecting the team is enough: its machine gun leaves with it, and the selection ends up
    // naming both at their new positions ahead of the truck.
    Selection s = Sel(2, 2, {2});
    // Filled in by Unload. It equals the selection's own hex unless the units leave a boat for the
    // shore it faces.
    HexPos destination;
    ASSERT_EQ(f.e.Unload(s, destination), String(""));
    EXPECT_EQ(destination, HexPos(2, 2));
    EXPECT_EQ(f.e.Names(2, 2), "rifles mg truck");
    EXPECT_EQ(s.Positions(), (std::vector<int>{1, 2}));
    EXPECT_EQ(f.e.CounterAt(2, 2, 1).Spent(), 0) << "unloading from a truck costs nothing";
}

// Unloading a weapon that lies on its own is accepted and changes nothing. A team on its own feet
// is refused instead, as the table of refusals further down shows.
TEST(MoveUnload, AWeaponWithNothingToCarryItStaysInItsHex)
{
    Fixture f;
    f.e.Put(2, 2, "mg");
    Selection s = Sel(2, 2, {1});
    HexPos destination;
    ASSERT_EQ(f.e.Unload(s, destination), String(""));
    EXPECT_EQ(f.e.Names(2, 2), "mg") << "the counter is kept";
}

TEST(MoveUnload, FromABoatOntoTheShoreItFaces)
{
    Fixture f;
    // (4, 0) Water; the amphibian faces Dn towards (4, 1) Shallow, UpL
    // towards (3, 0) Clear.
    f.e.Put(4, 0, "amphib^32 rifles");
    // A weapon already lies on the shore, so the arriving team must be placed behind it at
    // position 2; placed in front, it would take the weapon as its own.
    f.e.Put(3, 0, "mg");
    Selection s = Sel(4, 0, {2});
    HexPos destination;
    ASSERT_EQ(f.e.Unload(s, destination), String(""));
    EXPECT_EQ(destination, HexPos(3, 0));
    EXPECT_EQ(f.e.Names(3, 0), "mg rifles");
    EXPECT_EQ(f.e.CounterAt(3, 0, 2).Spent(), 2) << "the entry cost of the shore";
    EXPECT_EQ(f.e.Names(4, 0), "amphib");

    // Shallow water counts as a hex that is not Water, so a boat facing (4, 1) can put its team
    // ashore there.
    f.e.Put(4, 0, "amphib^8 rifles");
    Selection facingWater = Sel(4, 0, {2});
    EXPECT_EQ(f.e.Unload(facingWater, destination), String(""));
    // Facing Up from row 0 points off the map. This gives the text about the facing, whereas a
    // boat with no facing at all, as in the last case, gets the general text about water.
    f.e.Put(4, 0, "amphib^1 rifles");
    Selection offMap = Sel(4, 0, {2});
    EXPECT_EQ(f.e.Unload(offMap, destination), String("Boats are not facing non-Water hex"));
    f.e.Put(4, 0, "amphib^64 rifles");
    Selection noFacing = Sel(4, 0, {2});
    EXPECT_EQ(f.e.Unload(noFacing, destination), String("Cannot load or unload in water"));
}

TEST(MoveUnload, UnloadedWeaponMergesWithOneInTheDestination)
{
    Fixture f;
    f.e.Put(4, 0, "amphib^32 mg");
    // Two weapons could receive the arriving one, the loose one at position 1 and the one carried
    // at position 3. The loose one must go from 1 to 2; adding to the carried one would give the
    // team a load it never picked up.
    f.e.Put(3, 0, "mg rifles mg");
    Selection s = Sel(4, 0, {2});
    HexPos destination;
    ASSERT_EQ(f.e.Unload(s, destination), String(""));
    EXPECT_EQ(f.e.Names(3, 0), "mg rifles mg");
    EXPECT_EQ(f.e.CounterAt(3, 0, 1).Strength(), 2) << "merged into the weapon lying there";
    EXPECT_EQ(f.e.CounterAt(3, 0, 3).Strength(), 1) << "not into the one the team carries";
}

TEST(MoveUnload, WeaponIntoAConcealingHexHides)
{
    Fixture f;
    // The fog flag and the raised elevation of Trees are both set before the weapon leaves the
    // truck, because hiding is decided as it enters the hex.
    f.e.fog[1] = true;
    f.e.SetParameter(int(Parameters::TerrainElevations) + TerrainTrees, 2);
    f.e.Put(1, 0, "truck mg");
    Selection s = Sel(1, 0, {2});
    HexPos destination;
    ASSERT_EQ(f.e.Unload(s, destination), String(""));
    EXPECT_EQ(f.e.Names(1, 0), "mg truck");
    EXPECT_TRUE(f.e.CounterAt(1, 0, 1).HasStatus(Counter::Hidden));
}

TEST(MoveUnload, CostsAndRefusals)
{
    struct Row
    {
        const char* name;
        const char* stack;
        std::vector<int> selected;
        const char* text;
        // Compared only for allowed rows; the 0 in the refused ones is a filler.
        int spent;  // of the unloaded counter, when allowed
    };
    // By ladder the team pays its whole 24 points, by rope half of them, 12. A pair that has spent
    // 13 would reach 25 by rope and is refused. A vehicle's own weapon sits behind it in the stack
    // as a passenger would, but it is not something to unload.
    const Row rows[] = {
        {"by ladder from a flying helicopter", "heli heli/1 pair", {3}, "", 24},
        {"by rope from a flying helicopter", "hopper hopper/1 pair", {3}, "", 12},
        {"a towed gun from a truck", "truck atgun", {2}, "", 3},
        {"by rope without the points", "hopper hopper/1 pair$13", {3}, "Movement allowance exceeded", 0},
        {"a towed gun from a flying helicopter", "skyhook atgun", {2}, "Towed artillery cannot be unloaded while in air", 0},
        {"a civilian from a flying helicopter", "heli heli/1 pair.v", {3},
         "Civilians cannot board or leave flying helicopter", 0},
        {"from a flying helicopter without rope or ladder", "skyhook pair", {2}, "Unit cannot unload while in air", 0},
        {"a team on its own feet", "rifles", {1}, "No valid units have been selected to load/unload", 0},
        {"a vehicle's own weapon", "tank tank/1", {2}, "No valid units have been selected to load/unload", 0},
    };
    for (const Row& row : rows)
    {
        Fixture f;
        f.e.Put(2, 2, row.stack);
        const std::string before = f.e.Names(2, 2);
        Selection s = Sel(2, 2, row.selected);
        HexPos destination;
        EXPECT_EQ(f.e.Unload(s, destination), String(row.text)) << row.name;
        if (row.text[0] != '\0')
        {
            EXPECT_EQ(f.e.Names(2, 2), before) << row.name << ": nothing moved";
        }
        else
        {
            // The next line reads the first selected position, so the row must stop here if the
            // selection is empty.
            ASSERT_EQ(s.Count(), 1) << row.name;
            // Unloading moves the counter within the stack, so it is found through the updated
            // selection and not through the position given in the row.
            EXPECT_EQ(f.e.StackAt(2, 2).FindNth(s[0])->value.Spent(), row.spent) << row.name;
        }
    }
}

// --- Arrivals ------------------------------------------------------------------------

namespace
{

// Builds an arriving group from the same word notation as Put, but leaves the counters off the map
// until Place takes them. Order is kept, so a weapon must follow the team that carries it. An
// empty layout gives a group without counters.
ReinforcementGroup Group(const TestEngine& e, const std::string& layout, HexPos entry, int radius)
{
    ReinforcementGroup group;
    std::istringstream words(layout);
    std::string word;
    while (words >> word)
        group.counters.Append(e.MakeCounter(word));
    group.entry = entry;
    group.radius = radius;
    return group;
}

} // namespace

TEST(MovePlace, GroupIsPlacedAndLeavesTheGroup)
{
    Fixture f;
    f.e.Put(2, 2, "pair truck");
    ReinforcementGroup group = Group(f.e, "rifles$30 mg", {2, 2}, 0);
    Selection placed;
    // Starts as true so that the check for false shows Place has written it.
    bool displaced = true;
    List<HexPos> hexes;
    ASSERT_EQ(f.e.Place(group, placed, displaced, hexes), String(""));
    EXPECT_FALSE(displaced);
    EXPECT_TRUE(group.counters.IsEmpty()) << "moved, not copied";
    EXPECT_EQ(f.e.Names(2, 2), "pair rifles mg truck");
    EXPECT_EQ(placed.Hex(), HexPos(2, 2));
    // Arrivals go behind the team already there but ahead of the truck; behind the truck they
    // would count as its passengers.
    EXPECT_EQ(placed.Positions(), (std::vector<int>{2, 3}));
    // The arriving team has spent 30 points, more than its allowance of 24, and is cut down to 24,
    // which leaves it nothing to spend on arrival.
    EXPECT_EQ(f.e.CounterAt(2, 2, 2).Spent(), 24) << "limited to the allowance";
    EXPECT_TRUE(f.e.CounterAt(2, 2, 2).HasStatus(Counter::Acted));
    EXPECT_TRUE(hexes.IsEmpty());
}

TEST(MovePlace, EnemyWithinTheRadiusIsDemoralisedNotAtIt)
{
    Fixture f;
    f.e.Put(2, 1, "eteam.p");   // distance 1
    f.e.Put(2, 0, "eteam");     // distance 2
    f.e.Put(3, 3, "eteam.c");   // distance 1, charging
    // The radius of 2 is exclusive: the team at distance 1 is affected, the one at exactly 2 is
    // not. The team at (3, 3) is near enough but is spared because it is charging.
    ReinforcementGroup group = Group(f.e, "rifles", {2, 2}, 2);
    Selection placed;
    bool displaced = false;
    List<HexPos> hexes;
    ASSERT_EQ(f.e.Place(group, placed, displaced, hexes), String(""));
    EXPECT_TRUE(f.e.CounterAt(2, 1, 1).HasStatus(Counter::Demoralized));
    // Demoralisation takes the place of the pinned status; the two are not kept together.
    EXPECT_FALSE(f.e.CounterAt(2, 1, 1).HasStatus(Counter::Pinned));
    EXPECT_FALSE(f.e.CounterAt(2, 0, 1).HasStatus(Counter::Demoralized)) << "exactly at the radius";
    EXPECT_FALSE(f.e.CounterAt(3, 3, 1).HasStatus(Counter::Demoralized)) << "a charging team";
    // The list names the hexes where units were affected, not all hexes inside the radius, so the
    // spared teams' hexes are absent.
    ASSERT_EQ(hexes.Count(), 1);
    EXPECT_EQ(hexes.First()->value, HexPos(2, 1));
}

TEST(MovePlace, EnemyInThePlacementHexIsDisplacedOrEliminated)
{
    Fixture f;
    // Our team at (0, 2) is the enemy's enemy: the displaced team goes to a
    // neighbour of (2, 2) farthest from it. (3, 2) and (3, 3) tie with
    // (2, 3) at distance 3; the draws settle it.
    f.e.Put(0, 2, "pair");
    f.e.Put(2, 2, "eteam emg");
    // A radius of 1 reaches only distance 0, the placement hex itself. With radius 0 the enemy
    // there would not be affected and the placement would be refused, as a later test shows.
    ReinforcementGroup group = Group(f.e, "rifles", {2, 2}, 1);
    Selection placed;
    bool displaced = false;
    List<HexPos> hexes;
    {
        // Up (2,1) d2, UpR (3,2) d3, DnR (3,3) d3, Dn (2,3) d2, DnL (1,3) d1, UpL (1,2) d1.
        ScriptedDraws draws{0.9};  // (3, 3) does not replace (3, 2)
        ASSERT_EQ(f.e.Place(group, placed, displaced, hexes), String(""));
    }
    EXPECT_TRUE(displaced);
    EXPECT_EQ(f.e.Names(3, 2), "eteam emg");
    EXPECT_TRUE(f.e.CounterAt(3, 2, 1).HasStatus(Counter::Demoralized));
    EXPECT_EQ(f.e.Names(2, 2), "rifles");
    // The hex the enemy was pushed into is reported as well, since its contents changed.
    EXPECT_TRUE(hexes.Find(HexPos(3, 2)) != nullptr);

    // Walled in by impassable hexes, the enemy is eliminated.
    Fixture g;
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 4; ++y)
            g.e.SetHexFlags(x, y, HexImpassable);
    g.e.ClearHexFlags(2, 2, HexImpassable);
    // The gun stands in front of the team and so is not carried by it. It has no crew, does not
    // block the placement, and is left where it is, while the team is the single counter
    // eliminated.
    g.e.Put(2, 2, "eatgun eteam");
    ReinforcementGroup second = Group(g.e, "rifles", {2, 2}, 1);
    ASSERT_EQ(g.e.Place(second, placed, displaced, hexes), String(""));
    EXPECT_TRUE(displaced);
    EXPECT_EQ(g.e.Names(2, 2), "eatgun rifles") << "the uncrewed gun stays";
    EXPECT_EQ(g.e.Eliminated().Count(), 1);
}

TEST(MovePlace, DisplacementProbesRevealNothing)
{
    // The only way out of (2, 2) leads into a hidden team of ours: the
    // displaced enemy cannot go there, is eliminated, and learns nothing.
    Fixture f;
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 4; ++y)
            f.e.SetHexFlags(x, y, HexImpassable);
    f.e.ClearHexFlags(2, 2, HexImpassable);
    // Only (2, 1) is opened besides the placement hex, so the search for a way out has exactly one
    // candidate and must test it against the hidden team.
    f.e.ClearHexFlags(2, 1, HexImpassable);
    f.e.Put(2, 1, "pair.h");
    f.e.Put(2, 2, "eteam");
    ReinforcementGroup group = Group(f.e, "rifles", {2, 2}, 1);
    Selection placed;
    bool displaced = false;
    List<HexPos> hexes;
    ASSERT_EQ(f.e.Place(group, placed, displaced, hexes), String(""));
    EXPECT_EQ(f.e.Names(2, 2), "rifles");
    // Testing the hex must not unhide the team; otherwise a failed displacement would tell the
    // other side what is there.
    EXPECT_TRUE(f.e.CounterAt(2, 1, 1).HasStatus(Counter::Hidden));
}

TEST(MovePlace, NoPlacementAmongEnemyUnits)
{
    Fixture f;
    f.e.Put(2, 2, "eteam");
    ReinforcementGroup group = Group(f.e, "rifles", {2, 2}, 0);
    Selection placed;
    bool displaced = false;
    List<HexPos> hexes;
    EXPECT_EQ(f.e.Place(group, placed, displaced, hexes), String("Cannot place unit with enemy units"));
    // A refused group keeps its counters, so the same placement can be tried again later.
    EXPECT_EQ(group.counters.Count(), 1) << "the group waits";
    EXPECT_EQ(f.e.Names(2, 2), "eteam");
    // An entry hex off the map (a damaged file) places nothing.
    ReinforcementGroup lost = Group(f.e, "rifles", {-1, -1}, 0);
    EXPECT_EQ(f.e.Place(lost, placed, displaced, hexes), String("Cannot place units off the map"));
    EXPECT_EQ(lost.counters.Count(), 1);
}

// --- Removal -------------------------------------------------------------------------

TEST(MoveRemove, ExitHexesAndRefusals)
{
    Fixture f;
    f.e.Put(2, 2, "rifles");
    Selection interior = Sel(2, 2, {1});
    EXPECT_EQ(f.e.Remove(interior), String("Units are not on a valid exit hex"));
    // The reference changes the engine's own objective. An interior hex becomes an exit only with
    // both the type and an owner of the units' nationality set, after which the same selection is
    // accepted.
    Objective& exit = f.e.ObjectiveAt(2, 2);
    exit.type = Objective::Exit;
    exit.owner = f.e.Unit("rifles")->Nationality();
    ASSERT_EQ(f.e.Remove(interior), String(""));
    EXPECT_TRUE(f.e.StackAt(2, 2).IsEmpty());
    EXPECT_EQ(f.e.Exited().Count(), 1);

    // Any hex on the map edge will do.
    f.e.Put(0, 3, "truck.i");
    Selection immobile = Sel(0, 3, {1});
    EXPECT_EQ(f.e.Remove(immobile), String("Immobile unit cannot be removed"));
    f.e.Put(0, 3, "rifles.f");
    Selection fixed = Sel(0, 3, {1});
    EXPECT_EQ(f.e.Remove(fixed), String("Fixed unit cannot be removed"));
    Selection none(HexPos(0, 3));
    EXPECT_EQ(f.e.Remove(none), String("No units have been selected to remove"));
    f.e.Put(0, 3, "eteam");
    Selection enemy = Sel(0, 3, {1});
    EXPECT_EQ(f.e.Remove(enemy), String("Cannot remove units from other side"));
    f.e.Put(0, 3, "truck rifles");
    Selection truck = Sel(0, 3, {1});
    ASSERT_EQ(f.e.Remove(truck), String(""));
    // One team left earlier, and now the truck and its passengers add two more: 1 + 2 = 3. Only
    // the truck was selected, and the refused removals in between added nothing.
    EXPECT_EQ(f.e.Exited().Count(), 3) << "the truck left with its passengers";
}
