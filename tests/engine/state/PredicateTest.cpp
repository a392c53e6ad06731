// The counter and hex questions of the count layer, one tiny stack per row.

#include "CountTestEngine.h"

#include "HexStack.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

using counttest::TestEngine;
using Node = ListNode<Counter>;

namespace
{

// Every row's stack stands at this hex (clear terrain, all neighbours on the
// map) unless the row's setup says otherwise.
constexpr int X = 3;
constexpr int Y = 4;

using Setup = std::function<void(TestEngine&)>;

// Turns a node that a query returned into its 1-based position in the stack at (X, Y), so that
// CarrierOf and CrewingUnit can share the int column of the other rows. A null node, meaning no
// carrier or no crewing unit, becomes 0, which no counter occupies. For "truck team mg" asked at
// position 3, CarrierOf returns the team's node and the row expects 2.
int PositionIn(const TestEngine& e, const Node* node)
{
    return node ? HexStack::PositionOf(e.StackAt(X, Y), node) : 0;
}

// The counter questions by name: each takes the row's node at (X, Y).
using CounterQuery = std::function<int(const TestEngine&, const Node*)>;

// Gives the questions one signature so that a row can name its question as text. Yes-or-no answers
// become 1 or 0, numbers pass through, nodes become positions and a facing becomes its numeric
// value. Questions that need more than a node get the rest here: the hex (X, Y), the side for the
// two IsCapturedIn entries, or the counter's item in place of its node. A new counter question
// needs an entry under the exact name its rows use.
const std::map<std::string, CounterQuery>& CounterQueries()
{
    // Built on the first call and then kept, so an iterator from one call can be compared with
    // end() from another. A map built anew for each call would make that comparison invalid.
    static const std::map<std::string, CounterQuery> queries = {
        {"IsCrewed", [](const TestEngine& e, const Node* n) { return int(e.IsCrewed(n)); }},
        {"IsGun", [](const TestEngine& e, const Node* n) { return int(e.IsGun(n)); }},
        {"CrewsGun", [](const TestEngine& e, const Node* n) { return int(e.CrewsGun(n)); }},
        {"IsReadySniper", [](const TestEngine& e, const Node* n) { return int(e.IsReadySniper(n)); }},
        {"IsUnattendedCharge", [](const TestEngine& e, const Node* n) { return int(e.IsUnattendedCharge(n)); }},
        {"HasClearingLoad", [](const TestEngine& e, const Node* n) { return int(e.HasClearingLoad(n)); }},
        {"CarriesCrewServedWeapon",
         [](const TestEngine& e, const Node* n) { return int(e.CarriesCrewServedWeapon(n)); }},
        {"HasPassengers", [](const TestEngine& e, const Node* n) { return int(e.HasPassengers(n)); }},
        {"VehicleHasCargo", [](const TestEngine& e, const Node* n) { return int(e.VehicleHasCargo(n)); }},
        {"HasRiders", [](const TestEngine& e, const Node* n) { return int(e.HasRiders(n)); }},
        {"CarrierHasRiders", [](const TestEngine& e, const Node* n) { return int(e.CarrierHasRiders(n)); }},
        {"VehicleHasRadio", [](const TestEngine& e, const Node* n) { return int(e.VehicleHasRadio(n)); }},
        {"HasVehicleLadder", [](const TestEngine& e, const Node* n) { return int(e.HasVehicleLadder(n)); }},
        {"HasVehicleRope", [](const TestEngine& e, const Node* n) { return int(e.HasVehicleRope(n)); }},
        {"HasGasMasks", [](const TestEngine& e, const Node* n) { return int(e.HasGasMasks(n)); }},
        {"HasSkis", [](const TestEngine& e, const Node* n) { return int(e.HasSkis(n)); }},
        {"HasMotivator", [](const TestEngine& e, const Node* n) { return int(e.HasMotivator(n)); }},
        {"MotivatorValue", [](const TestEngine& e, const Node* n) { return e.MotivatorValue(n); }},
        {"CrewHasDetection", [](const TestEngine& e, const Node* n) { return int(e.CrewHasDetection(n)); }},
        {"IsAirborneVehicleOrRider",
         [](const TestEngine& e, const Node* n) { return int(e.IsAirborneVehicleOrRider(n)); }},
        {"CarrierIsDiving", [](const TestEngine& e, const Node* n) { return int(e.CarrierIsDiving(n)); }},
        {"IsShipborne", [](const TestEngine& e, const Node* n) { return int(e.IsShipborne(n)); }},
        {"CarrierIsShipborne", [](const TestEngine& e, const Node* n) { return int(e.CarrierIsShipborne(n)); }},
        {"IsVehicleBorne", [](const TestEngine& e, const Node* n) { return int(e.IsVehicleBorne(n)); }},
        {"VehicleFireOverApplies",
         [](const TestEngine& e, const Node* n) { return int(e.VehicleFireOverApplies(n)); }},
        {"MovesUnderOwnPower", [](const TestEngine& e, const Node* n) { return int(e.MovesUnderOwnPower(n)); }},
        {"IsHovering", [](const TestEngine& e, const Node* n) { return int(e.IsHovering(n)); }},
        {"IsConcealed", [](const TestEngine& e, const Node* n) { return int(e.IsConcealed(n, X, Y)); }},
        {"IsHoldFire", [](const TestEngine& e, const Node* n) { return int(e.IsHoldFire(n)); }},
        {"IsCapturedIn0", [](const TestEngine& e, const Node* n) { return int(e.IsCapturedIn(n, 0)); }},
        {"IsCapturedIn1", [](const TestEngine& e, const Node* n) { return int(e.IsCapturedIn(n, 1)); }},
        {"CarrierOf", [](const TestEngine& e, const Node* n) { return PositionIn(e, e.CarrierOf(n)); }},
        {"CrewingUnit", [](const TestEngine& e, const Node* n) { return PositionIn(e, e.CrewingUnit(n)); }},
        {"CarryingBoatFacing",
         [](const TestEngine& e, const Node* n) { return e.CarryingBoatFacing(n).Value(); }},
        {"AirFireClass", [](const TestEngine& e, const Node* n) { return e.AirFireClass(n, X, Y); }},
        {"IsFortificationProtected",
         [](const TestEngine& e, const Node* n) { return int(e.IsFortificationProtected(n->value.GetItem(), X, Y)); }},
        {"IsInOwnCave", [](const TestEngine& e, const Node* n) { return int(e.IsInOwnCave(n->value.GetItem(), X, Y)); }},
        {"IsHardTarget",
         [](const TestEngine& e, const Node* n) { return int(e.IsHardTarget(n->value.GetItem(), X, Y)); }},
        {"IsCounterVisible", [](const TestEngine& e, const Node* n) { return int(e.IsCounterVisible(n, X, Y)); }},
    };
    return queries;
}

// One question about one counter of a stack. Many questions depend on what stands before or behind
// the counter, so the position and the order of the words matter as much as the words: "truck team
// ladder" answers HasVehicleLadder with 1 at position 1 and with 0 at position 2.
struct CounterRow
{
    // Must match a key of CounterQueries exactly; a name without an entry fails at the lookup.
    const char* query;
    // Counters from the top down, separated by spaces. In the rows of both tables a leading e puts
    // a counter on the other side, letters after a dot set states (several may follow, as in
    // eteam.ca), = gives the number of men, ^ the facing and $ the shots fired. "team=7 mask" is
    // thus seven men with six masks, one too few.
    const char* stack;
    int position;  // the row's node, 1-based
    // A truth value, a position, a facing or another number, depending on the query. Some rows
    // expect a marker for no answer: 0 from the node questions, 64 from CarryingBoatFacing and -1
    // from MotivatorValue.
    int expected;
    const char* what;
    // Left empty by rows that need nothing but the stack. An empty std::function tests false, and
    // the test checks that first because calling one would throw.
    Setup setup = nullptr;
};

// Puts one side under fog. The side is captured by value because the setup runs after this
// function has returned. Which side is named matters to some queries: the lone satchel is
// invisible under the fog of either side, while a plain team stays visible under both.
Setup FogFor(int side)
{
    return [side](TestEngine& e) { e.fog[static_cast<std::size_t>(side)] = true; };
}

// Switches on optional rules for one row. The same stack appears with and without the flag, as
// "truck team" does for VehicleFireOverApplies, so a query that ignored the rule would fail one of
// the two rows.
Setup Rules(std::uint32_t flags)
{
    return [flags](TestEngine& e) { e.SetOptionFlags(flags); };
}

// Gives (X, Y) a fortification flag and an owner together. The cave rows pass side 0 or 1, because
// IsInOwnCave answers 1 for a lone team with owner 0 and 0 with owner 1. The bunker, pillbox and
// trench rows leave the owner at -1; there the flag and the kind of counter decide.
Setup HexFlag(std::uint32_t flags, int owner = -1)
{
    return [flags, owner](TestEngine& e) {
        e.SetHexFlags(X, Y, flags);
        e.SetFortificationOwner(X, Y, owner);
    };
}

// Many rows are contrasts that differ in one detail, so a failing row points at the condition that
// broke. The search for a crew stops at the nearest unit above: in "team truck mg" the weapon
// meets the truck first and is not crewed, although a team stands further up. The search for
// passengers stops at the next vehicle, so the team in "truck jeep team" belongs to the jeep. For
// hovering, 2 shots of 3 give 2 * 30 = 60, which reaches 20 * 3 = 60 and counts; one shot gives 30
// and does not.
const CounterRow CounterRows[] = {
    {"IsCrewed", "team mg", 2, 1, "a weapon behind a team"},
    {"IsCrewed", "team rifle mg", 3, 1, "other weapons between do not matter"},
    {"IsCrewed", "truck mg", 2, 0, "a weapon behind a truck without the on-vehicle flag"},
    {"IsCrewed", "truck carmg", 2, 1, "an on-vehicle weapon behind its vehicle"},
    {"IsCrewed", "team truck mg", 3, 0, "the vehicle is nearer than the team"},
    {"IsCrewed", "mg", 1, 0, "nothing before it"},
    {"IsCrewed", "team", 1, 0, "not a weapon"},

    {"IsGun", "gun", 1, 1, "a towed gun"},
    {"IsGun", "fgun", 1, 1, "a fixed gun"},
    {"IsGun", "hgun", 1, 0, "a towed gun with H"},
    {"IsGun", "mg", 1, 0, "no gun flag"},
    {"IsGun", "team", 1, 0, "not a weapon"},

    {"CrewsGun", "crew mg gun", 1, 1, "a gun among the carried weapons"},
    {"CrewsGun", "crew mg team gun", 1, 0, "the gun belongs to the next team"},
    {"CrewsGun", "crew hgun", 1, 0, "a weapon that is no gun"},

    {"IsReadySniper", "team sniper", 2, 1, "a sniper with a steady crew"},
    {"IsReadySniper", "team.p sniper", 2, 0, "a pinned crew"},
    {"IsReadySniper", "team.m sniper", 2, 0, "a demoralized crew"},
    {"IsReadySniper", "team.x sniper", 2, 0, "a disrupted crew"},
    {"IsReadySniper", "sniper", 1, 0, "no crewing unit"},
    {"IsReadySniper", "team mg", 2, 0, "no sniper flag"},

    {"IsUnattendedCharge", "satchel", 1, 1, "a demolition charge without crew or crewing unit"},
    {"IsUnattendedCharge", "team satchel", 2, 0, "a team stands with it"},
    {"IsUnattendedCharge", "truck satchel", 2, 0, "a vehicle crews it"},
    {"IsUnattendedCharge", "grenade", 1, 0, "no demolition load"},

    {"HasClearingLoad", "team clearer", 1, 1, "a clearing-only load"},
    {"HasClearingLoad", "team sweeper", 1, 1, "a clearing load not limited to the ground"},
    {"HasClearingLoad", "team rifle clearer", 1, 1, "the second carried weapon"},
    {"HasClearingLoad", "team mg", 1, 0, "no clearing load"},
    {"HasClearingLoad", "team truck clearer", 1, 0, "the weapon is not carried by the team"},

    {"CarriesCrewServedWeapon", "team mg", 1, 1, "a weapon of crew 2"},
    {"CarriesCrewServedWeapon", "team hgun", 1, 1, "crew 3 and no gun"},
    {"CarriesCrewServedWeapon", "team gun", 1, 0, "a gun"},
    {"CarriesCrewServedWeapon", "team rifle", 1, 0, "crew 0"},

    {"HasPassengers", "truck team", 1, 1, "a team behind the truck"},
    {"HasPassengers", "truck mg", 1, 0, "only a weapon"},
    {"HasPassengers", "truck jeep team", 1, 0, "the team is behind the next vehicle"},
    {"HasPassengers", "team", 1, 0, "not a vehicle"},

    {"VehicleHasCargo", "truck mg", 1, 1, "a weapon without V"},
    {"VehicleHasCargo", "truck leader", 1, 1, "a leader"},
    {"VehicleHasCargo", "truck carmg", 1, 0, "only its own on-vehicle weapon"},
    {"VehicleHasCargo", "truck", 1, 0, "nothing behind it"},
    {"VehicleHasCargo", "truck jeep team", 1, 0, "cargo of the next vehicle"},

    {"HasRiders", "tank team", 1, 1, "a zero-capacity vehicle with cargo"},
    {"HasRiders", "truck team", 1, 0, "a vehicle with capacity"},
    {"HasRiders", "glider team", 1, 0, "a glider"},
    {"HasRiders", "tank carmg", 1, 0, "no cargo"},

    {"CarrierHasRiders", "tank team", 2, 1, "riding a tank"},
    {"CarrierHasRiders", "tank team mg", 3, 1, "a weapon of the riders"},
    {"CarrierHasRiders", "truck team", 2, 0, "a truck has capacity"},
    {"CarrierHasRiders", "team", 1, 0, "no vehicle"},

    {"VehicleHasRadio", "tank carradio", 1, 1, "an on-vehicle radio"},
    {"VehicleHasRadio", "tank radio", 1, 0, "a radio without V"},
    {"VehicleHasRadio", "tank truck carradio", 1, 0, "the radio of the next vehicle"},

    {"HasVehicleLadder", "truck ladder", 1, 1, "the vehicle's own ladder"},
    {"HasVehicleLadder", "truck team ladder", 1, 1, "behind the vehicle before the next one"},
    {"HasVehicleLadder", "truck ladder team", 3, 1, "a ladder before the team, back to its vehicle"},
    {"HasVehicleLadder", "truck team ladder", 2, 0, "the ladder is behind the team"},
    {"HasVehicleLadder", "ladder team", 2, 0, "a ladder behind no vehicle"},
    {"HasVehicleRope", "truck rope", 1, 1, "a rope"},
    {"HasVehicleRope", "truck ladder", 1, 0, "a ladder is no rope"},

    {"HasGasMasks", "team mask", 1, 1, "six masks for six men"},
    {"HasGasMasks", "team=7 mask", 1, 0, "six masks for seven men"},
    {"HasGasMasks", "team=7", 1, 1, "the side has gas masks", [](TestEngine& e) { e.SetGasMasks(0, true); }},
    {"HasGasMasks", "eteam", 1, 0, "only the other side has gas masks",
     [](TestEngine& e) { e.SetGasMasks(0, true); }},

    {"HasSkis", "team skis", 1, 1, "six pairs for six men"},
    {"HasSkis", "team=7 skis", 1, 0, "too few"},
    {"HasSkis", "truck skis", 1, 0, "a vehicle"},

    {"HasMotivator", "team motiv", 1, 1, "a motivator of its side"},
    {"HasMotivator", "team farmotiv", 1, 0, "a motivator with H"},
    {"HasMotivator", "team emotiv", 1, 0, "the enemy's motivator"},
    {"MotivatorValue", "team farmotiv", 1, 4, "reliability 5 - 1"},
    {"MotivatorValue", "team motiv farmotiv", 1, 4, "the first with H"},
    {"MotivatorValue", "team motiv", 1, -1, "no motivator with H"},

    {"CrewHasDetection", "team scope mg", 3, 1, "the crewing unit carries an infrared detector"},
    {"CrewHasDetection", "team lamp mg", 3, 0, "a detector without infrared"},
    {"CrewHasDetection", "mg", 1, 0, "no crewing unit"},

    {"IsAirborneVehicleOrRider", "heli team", 1, 1, "a flying helicopter"},
    {"IsAirborneVehicleOrRider", "heli team", 2, 1, "its rider"},
    {"IsAirborneVehicleOrRider", "heli.g team", 2, 0, "a landed helicopter"},
    {"IsAirborneVehicleOrRider", "heli truck team", 3, 0, "the nearest vehicle is a truck"},

    {"CarrierIsDiving", "sub team", 2, 1, "aboard a diving vehicle"},
    {"CarrierIsDiving", "truck team", 2, 0, "aboard a truck"},
    {"CarrierIsDiving", "sub", 1, 0, "the vehicle itself"},

    {"IsShipborne", "ship jeep", 2, 1, "a jeep aboard a landing ship"},
    {"IsShipborne", "ship", 1, 0, "the ship itself"},
    {"IsShipborne", "ship ship", 2, 0, "a ship is never aboard, even behind another"},
    {"IsShipborne", "ship amphib", 2, 1, "an amphibious vessel can be aboard"},
    {"IsShipborne", "truck jeep", 2, 0, "a truck carries no vehicles"},
    {"CarrierIsShipborne", "ship jeep team", 3, 1, "riding a jeep aboard a ship"},
    {"CarrierIsShipborne", "jeep team", 2, 0, "riding a jeep ashore"},

    {"IsVehicleBorne", "truck team", 2, 1, "a team in a truck"},
    {"IsVehicleBorne", "team", 1, 0, "on foot"},
    {"IsVehicleBorne", "ship truck", 2, 1, "a vehicle aboard a ship"},
    {"IsVehicleBorne", "truck", 1, 0, "a vehicle ashore"},
    {"VehicleFireOverApplies", "truck team", 2, 1, "with the rule", Rules(RuleVehicleFireOver)},
    {"VehicleFireOverApplies", "truck team", 2, 0, "without the rule"},

    {"MovesUnderOwnPower", "mg", 1, 0, "a weapon"},
    {"MovesUnderOwnPower", "truck", 1, 1, "a vehicle"},
    {"MovesUnderOwnPower", "ship truck", 2, 0, "a vehicle aboard a ship"},
    {"MovesUnderOwnPower", "team", 1, 1, "a team on foot"},
    {"MovesUnderOwnPower", "truck team", 2, 0, "a team in a truck"},
    {"MovesUnderOwnPower", "ship truck team", 3, 0, "the ship carries them all"},

    {"IsHovering", "heli.o", 1, 1, "a hovering helicopter", Rules(RuleHelicopterHovering)},
    {"IsHovering", "heli.o", 1, 0, "without the rule"},
    {"IsHovering", "heli", 1, 0, "a helicopter that has not hovered", Rules(RuleHelicopterHovering)},
    {"IsHovering", "heli carmg$2", 1, 1, "its weapon fired 2 of 3 (2 * 30 >= 20 * 3)", Rules(RuleHelicopterHovering)},
    {"IsHovering", "heli carmg$1", 1, 0, "its weapon fired once", Rules(RuleHelicopterHovering)},

    {"IsConcealed", "team.h", 1, 1, "hidden while its side plays under fog", FogFor(0)},
    {"IsConcealed", "team.h", 1, 0, "hidden without fog"},
    {"IsConcealed", "team", 1, 0, "not hidden", FogFor(0)},
    {"IsHoldFire", "team.f", 1, 1, "holding fire"},
    {"IsHoldFire", "team", 1, 0, "free to fire"},
    {"IsCapturedIn1", "team", 1, 1, "men of side 0 in a side-1 question"},
    {"IsCapturedIn0", "team", 1, 0, "its own side"},
    {"IsCapturedIn1", "mg", 1, 0, "a weapon has no men"},

    {"CarrierOf", "team mg", 2, 1, "a team carries its weapon"},
    {"CarrierOf", "truck team mg", 3, 2, "the nearest that can carry it"},
    {"CarrierOf", "truck team", 2, 1, "a truck carries a team"},
    {"CarrierOf", "mg team", 2, 0, "a weapon carries nothing"},
    {"CarrierOf", "ship truck", 2, 1, "a ship carries a truck"},
    {"CarrierOf", "truck jeep", 2, 0, "a truck carries no vehicle"},
    {"CrewingUnit", "truck team mg", 3, 2, "the nearest unit before"},
    {"CrewingUnit", "team", 1, 0, "none at the top"},

    {"CarryingBoatFacing", "amphib^4 team", 2, 4, "an amphibious carrier's facing"},
    {"CarryingBoatFacing", "truck^4 team", 2, 64, "a truck is no boat"},
    {"CarryingBoatFacing", "ship^8 amphib^4 team", 3, 8, "the carrier aboard a ship is passed over"},
    {"CarryingBoatFacing", "team", 1, 64, "no carrier"},

    {"AirFireClass", "heli mg", 2, 1, "riding a flying helicopter"},
    {"AirFireClass", "heli team", 1, 2, "the helicopter itself is in an airborne hex"},
    {"AirFireClass", "truck mg", 2, 0, "on the ground"},

    {"IsFortificationProtected", "team", 1, 1, "a team in a bunker", HexFlag(HexBunker)},
    {"IsFortificationProtected", "mg", 1, 1, "a weapon in a pillbox", HexFlag(HexPillbox)},
    {"IsFortificationProtected", "truck", 1, 0, "a vehicle", HexFlag(HexBunker)},
    {"IsFortificationProtected", "carmg", 1, 0, "an on-vehicle weapon", HexFlag(HexBunker)},
    {"IsFortificationProtected", "team", 1, 0, "no fortification", HexFlag(HexTrench)},
    {"IsInOwnCave", "team", 1, 1, "a cave of its side", HexFlag(HexCave, 0)},
    {"IsInOwnCave", "team", 1, 0, "the enemy's cave", HexFlag(HexCave, 1)},
    {"IsInOwnCave", "truck", 1, 0, "a vehicle", HexFlag(HexCave, 0)},
    {"IsInOwnCave", "eteam team", 2, 0, "the hex is held by the enemy", HexFlag(HexCave, 0)},
    {"IsHardTarget", "truck", 1, 1, "a vehicle"},
    {"IsHardTarget", "team", 1, 1, "in its own cave", HexFlag(HexCave, 0)},
    {"IsHardTarget", "team", 1, 1, "in a pillbox", HexFlag(HexPillbox)},
    {"IsHardTarget", "team", 1, 0, "in the open"},

    {"IsCounterVisible", "team", 1, 1, "nobody plays under fog"},
    {"IsCounterVisible", "team.h", 1, 0, "hidden under its side's fog", FogFor(0)},
    {"IsCounterVisible", "team", 1, 1, "not hidden under its side's fog", FogFor(0)},
    {"IsCounterVisible", "truck team", 2, 0, "riding a truck under fog", FogFor(0)},
    {"IsCounterVisible", "tank team", 2, 1, "riding on a tank under fog", FogFor(0)},
    {"IsCounterVisible", "truck carmg", 2, 1, "an on-vehicle weapon under fog", FogFor(0)},
    {"IsCounterVisible", "satchel", 1, 0, "an unattended charge under fog", FogFor(0)},
    {"IsCounterVisible", "satchel", 1, 0, "a lone weapon the other side's fog hides", FogFor(1)},
    {"IsCounterVisible", "satchel", 1, 1, "the same once its side has spotted the hex",
     [](TestEngine& e) {
         // The row above has the same stack and the same fog and expects 0, so the spotting mark
         // set next is what turns the answer to 1. If the query dropped the fog, the row above
         // would fail; if it dropped the mark, this one would.
         e.fog[1] = true;
         e.SetSpotted(0, X, Y, 1);
     }},
    {"IsCounterVisible", "satchel.d", 1, 1, "a destroyed weapon", FogFor(1)},
    {"IsCounterVisible", "team", 1, 1, "an active unit under the other side's fog", FogFor(1)},
};

}  // namespace

// Takes a row through fixed steps: build an engine, apply the setup, place the stack, find the
// node, look up the question by name and compare. The ASSERT checks guard what later lines depend
// on, and a failure there ends the whole test, so the rows after it are not tried. A wrong answer
// is an EXPECT and lets the remaining rows run.
TEST(Predicates, CounterQuestionsAnswerForTheirStack)
{
    for (const CounterRow& row : CounterRows)
    {
        SCOPED_TRACE(std::string(row.query) + " [" + row.stack + "] #" + std::to_string(row.position) + ": " +
                     row.what);
        // A fresh engine for each row keeps the fog, rule flags, hex flags and stacks of one row
        // from reaching the next.
        TestEngine e;
        ASSERT_TRUE(e.Build());
        // Runs before the stack is placed. The setups in CounterRows change fog, rules, hex flags,
        // gas masks or spotting and need no counters; one that looked for the row's stack would
        // not find it yet. The hex test further down uses the opposite order.
        if (row.setup)
            row.setup(e);
        List<Counter>& stack = e.Put(X, Y, row.stack);
        // Positions count from 1, the same numbering PositionIn hands back. Some of the wrappers
        // read n->value with no null check, so the assertion on the node has to come before the
        // query. The stack must also stay unchanged until the query has run, because the node is
        // part of it.
        const Node* node = HexStack::NodeAt(stack, row.position);
        ASSERT_NE(node, nullptr);
        auto query = CounterQueries().find(row.query);
        // A misspelt question name leaves the iterator at end(), and dereferencing that in the
        // comparison would be undefined.
        ASSERT_NE(query, CounterQueries().end());
        EXPECT_EQ(query->second(e, node), row.expected);
    }
}

namespace
{

// The hex questions: each asked of one hex, with the stacks of the row.
using HexQuery = std::function<int(const TestEngine&)>;

// One question about a hex. Unlike a counter row it carries the call itself, because the hex
// questions differ in their arguments: one hex, two hexes, or a hex and a formation. There is no
// lookup by name. The name serves the failure message alone, so nothing checks that it agrees with
// the query beside it.
struct HexRow
{
    const char* name;
    HexQuery query;
    const char* stack;  // at (X, Y)
    // Holds 0 or 1 for the yes-or-no questions and a plain number for the others: a count, a
    // height, a protection value, or 1 or 2 for the end AirborneEnd picks.
    int expected;
    const char* what;
    Setup setup = nullptr;
};

// Wraps a yes-or-no member of Count that takes a column and a row. A question with further
// arguments, such as HexHasFormationUnit, does not fit this pointer type and needs a lambda in its
// row. The call works on a TestEngine because that class derives from Count. Rows about terrain
// pass another hex to reach known ground of the built map, such as (2, 1) for Trees, while the
// row's stack still goes to (X, Y).
HexQuery At(bool (Count::*query)(int, int) const, int x = X, int y = Y)
{
    return [query, x, y](const TestEngine& e) { return int((e.*query)(x, y)); };
}

// The counterpart of At for members that return a number. The answer is passed on unchanged, so
// values other than 0 and 1 survive, such as the -1 that BestMotivatorValue gives for an empty
// hex.
HexQuery Value(int (Count::*query)(int, int) const, int x = X, int y = Y)
{
    return [query, x, y](const TestEngine& e) { return (e.*query)(x, y); };
}

// Neighbours of (X, Y) = (3, 4), an odd column: Up (3, 3), Dn (3, 5); (3, 2)
// is two hexes away.
Setup Beside(const char* stack, int x = X, int y = Y + 1)
{
    // Keeps the text pointer and not a copy, so the text has to outlive the table; the rows pass
    // string literals, which do. The default hex is (3, 5), and Y - 2 gives (3, 2) for the row in
    // which an assaulting tank is too far away to count.
    return [stack, x, y](TestEngine& e) { e.Put(x, y, stack); };
}

// Looked up at the moment of the query, because each row builds its own engine and the table
// exists before any of them. A null result would change the question: HexHasFormationUnit takes
// null as no formation given and answers 1 for a plain team, where the row asking for this platoon
// expects 0.
const Item* SecondPlatoon(const TestEngine& e)
{
    return e.Order().FindById(40);
}

// Where two hexes are given, their order can matter. AirborneEnd answers 1 when the first hex is
// airborne, even if the second is too, 2 when the second alone is, and 0 for neither.
// IsRoadOrRailHexside is true from (0, 0) to (1, 1) but not the other way round.
// IsBridgedByVehicle works in both directions: a bridge at (3, 4) with facing 8 points to (3, 5),
// and the swapped call still gives 1. TeamCount of "team crew leader mg" is 2: the team and the
// crew count, the leader and the weapon do not.
const HexRow HexRows[] = {
    {"HexHasActiveUnit", At(&Count::HexHasActiveUnit), "team", 1, "a team"},
    {"HexHasActiveUnit", At(&Count::HexHasActiveUnit), "truck", 1, "a crewed vehicle"},
    {"HexHasActiveUnit", At(&Count::HexHasActiveUnit), "drone", 1, "a remote-controlled vehicle without crew"},
    {"HexHasActiveUnit", At(&Count::HexHasActiveUnit), "wagon", 0, "a vehicle without crew"},
    {"HexHasActiveUnit", At(&Count::HexHasActiveUnit), "mg", 0, "a weapon"},
    {"HexHasActiveUnit", At(&Count::HexHasActiveUnit), "team.d", 0, "a destroyed team"},
    {"HexHasActiveUnit", At(&Count::HexHasActiveUnit), "team.v", 0, "civilians"},
    {"HexHasActiveUnit", At(&Count::HexHasActiveUnit), "", 0, "an empty hex"},

    {"HexHasIntactVehicle", At(&Count::HexHasIntactVehicle), "team truck", 1, "a truck"},
    {"HexHasIntactVehicle", At(&Count::HexHasIntactVehicle), "truck.d", 0, "a wreck"},
    {"HexHasDestroyedUnit", At(&Count::HexHasDestroyedUnit), "team truck.d", 1, "a wreck"},
    {"HexHasDestroyedUnit", At(&Count::HexHasDestroyedUnit), "team", 0, "nothing destroyed"},
    {"HexHasChargingUnit", At(&Count::HexHasChargingUnit), "team leader.c", 1, "a charging leader"},
    {"HexHasChargingUnit", At(&Count::HexHasChargingUnit), "team", 0, "nobody charging"},
    {"HexHasPinnedOrDemoralized", At(&Count::HexHasPinnedOrDemoralized), "team.p", 1, "pinned"},
    {"HexHasPinnedOrDemoralized", At(&Count::HexHasPinnedOrDemoralized), "team.m", 1, "demoralized"},
    {"HexHasPinnedOrDemoralized", At(&Count::HexHasPinnedOrDemoralized), "team.x", 0, "only disrupted"},
    {"HexHasIntactFlyer", At(&Count::HexHasIntactFlyer), "heli.g", 1, "a landed helicopter"},
    {"HexHasIntactFlyer", At(&Count::HexHasIntactFlyer), "glider", 1, "a glider"},
    {"HexHasIntactFlyer", At(&Count::HexHasIntactFlyer), "heli.d", 0, "a wrecked helicopter"},
    {"HexHasIntactFlyer", At(&Count::HexHasIntactFlyer), "truck", 0, "a truck"},

    {"IsAirborneHex", At(&Count::IsAirborneHex), "team heli", 1, "a flying helicopter"},
    {"IsAirborneHex", At(&Count::IsAirborneHex), "chute", 1, "a parachute in the air"},
    {"IsAirborneHex", At(&Count::IsAirborneHex), "heli.g", 0, "a landed helicopter"},
    {"AirborneEnd", [](const TestEngine& e) { return e.AirborneEnd(X, Y, X, Y + 1); }, "heli", 1,
     "the first hex is airborne", Beside("heli")},
    {"AirborneEnd", [](const TestEngine& e) { return e.AirborneEnd(X, Y, X, Y + 1); }, "team", 2,
     "only the second is", Beside("heli")},
    {"AirborneEnd", [](const TestEngine& e) { return e.AirborneEnd(X, Y, X, Y + 1); }, "team", 0, "neither",
     Beside("truck")},

    {"HasGroundUnit", At(&Count::HasGroundUnit), "team", 1, "a team"},
    {"HasGroundUnit", At(&Count::HasGroundUnit), "heli.g", 1, "a landed helicopter"},
    {"HasGroundUnit", At(&Count::HasGroundUnit), "heli", 0, "a flying helicopter"},
    {"HasGroundUnit", At(&Count::HasGroundUnit), "chute.g", 0, "a landed parachute"},
    {"HasGroundUnit", At(&Count::HasGroundUnit), "mg team.d", 0, "a weapon and a destroyed team"},
    {"HexHasStandingUnit", At(&Count::HexHasStandingUnit), "team", 1, "a team standing"},
    {"HexHasStandingUnit", At(&Count::HexHasStandingUnit), "team.g", 0, "a team on the ground"},
    {"HexHasStandingUnit", At(&Count::HexHasStandingUnit), "truck", 1, "a truck"},
    {"HexHasStandingUnit", At(&Count::HexHasStandingUnit), "truck.d heli chute.g", 0,
     "a wreck, a flyer and a parachute"},

    {"HexHasVehicleOrGun", At(&Count::HexHasVehicleOrGun), "team truck", 1, "a vehicle"},
    {"HexHasVehicleOrGun", At(&Count::HexHasVehicleOrGun), "crew gun", 1, "an intact gun"},
    {"HexHasVehicleOrGun", At(&Count::HexHasVehicleOrGun), "gun.d", 1, "only a wrecked gun"},
    {"HexHasVehicleOrGun", At(&Count::HexHasVehicleOrGun), "team gun.d", 0, "a wrecked gun beside a team"},
    {"HexHasVehicleOrGun", At(&Count::HexHasVehicleOrGun), "team hgun", 0, "no gun"},

    {"HexHasClearingEquipment", At(&Count::HexHasClearingEquipment), "team clearer", 1, "ground clearing"},
    {"HexHasClearingEquipment", At(&Count::HexHasClearingEquipment), "team sweeper", 0,
     "clearing not limited to the ground"},
    {"HexHasClearingEquipment", At(&Count::HexHasClearingEquipment), "clearer", 0, "nobody carries it"},
    {"HexHasRadio", At(&Count::HexHasRadio), "team radio", 1, "a radio"},
    {"HexHasRadio", At(&Count::HexHasRadio), "tank carradio", 0, "a vehicle's radio"},
    {"HexHasSetUpRadio", At(&Count::HexHasSetUpRadio), "team radio.s", 1, "set up"},
    {"HexHasSetUpRadio", At(&Count::HexHasSetUpRadio), "team radio", 0, "not set up"},
    {"HexHasVisibleUnit", At(&Count::HexHasVisibleUnit), "team", 1, "no fog"},
    {"HexHasVisibleUnit", At(&Count::HexHasVisibleUnit), "team.h", 0, "hidden under fog", FogFor(0)},
    {"HexHasCapturedUnit", At(&Count::HexHasCapturedUnit), "eteam team", 1, "a team held by the enemy"},
    {"HexHasCapturedUnit", At(&Count::HexHasCapturedUnit), "team leader", 0, "one side only"},

    {"HexHasFormationUnit", [](const TestEngine& e) { return int(e.HexHasFormationUnit(X, Y, SecondPlatoon(e))); },
     "team other", 1, "a team of the platoon"},
    {"HexHasFormationUnit", [](const TestEngine& e) { return int(e.HexHasFormationUnit(X, Y, SecondPlatoon(e))); },
     "team", 0, "a team of another formation"},
    {"HexHasFormationUnit", [](const TestEngine& e) { return int(e.HexHasFormationUnit(X, Y, nullptr)); }, "team",
     1, "no formation given"},
    {"TeamCount", [](const TestEngine& e) { return e.TeamCount(X, Y, nullptr); }, "team crew leader mg", 2,
     "every team"},
    {"TeamCount", [](const TestEngine& e) { return e.TeamCount(X, Y, SecondPlatoon(e)); }, "team other", 1,
     "the platoon's teams"},
    {"BestMotivatorValue", Value(&Count::BestMotivatorValue), "team motiv crew farmotiv", 4, "the one with H"},
    {"BestMotivatorValue", Value(&Count::BestMotivatorValue), "team.p farmotiv", -1, "carried by a pinned team"},
    {"BestMotivatorValue", Value(&Count::BestMotivatorValue), "", -1, "an empty hex"},

    {"IsOwnExitHex", At(&Count::IsOwnExitHex), "team", 1, "an exit of its side",
     [](TestEngine& e) {
         // Owner 41 makes this an exit of the team's side and 40 makes it the enemy's, as the next
         // row shows with nothing else changed. ObjectiveAt returns a reference, so these
         // assignments alter the engine's own objective.
         e.ObjectiveAt(X, Y).type = Objective::Exit;
         e.ObjectiveAt(X, Y).owner = 41;
     }},
    {"IsOwnExitHex", At(&Count::IsOwnExitHex), "team", 0, "the enemy's exit",
     [](TestEngine& e) {
         e.ObjectiveAt(X, Y).type = Objective::Exit;
         e.ObjectiveAt(X, Y).owner = 40;
     }},
    {"IsOwnExitHex", At(&Count::IsOwnExitHex), "team", 0, "an objective that is no exit",
     [](TestEngine& e) {
         // Keeps owner 41, which was accepted for an exit, so the type alone accounts for the 0.
         e.ObjectiveAt(X, Y).type = Objective::Held;
         e.ObjectiveAt(X, Y).owner = 41;
     }},

    {"IsTrenchConnected", [](const TestEngine& e) { return int(e.IsTrenchConnected(X, Y, X, Y + 1)); }, "", 1,
     "neighbours with trenches of one owner",
     [](TestEngine& e) {
         // Both hexes get a trench and the same owner, which is the complete case. The next row
         // changes the second owner to 1, leaves the rest alone and expects 0.
         e.SetHexFlags(X, Y, HexTrench);
         e.SetHexFlags(X, Y + 1, HexTrench);
         e.SetFortificationOwner(X, Y, 0);
         e.SetFortificationOwner(X, Y + 1, 0);
     }},
    {"IsTrenchConnected", [](const TestEngine& e) { return int(e.IsTrenchConnected(X, Y, X, Y + 1)); }, "", 0,
     "owners differ",
     [](TestEngine& e) {
         e.SetHexFlags(X, Y, HexTrench);
         e.SetHexFlags(X, Y + 1, HexTrench);
         e.SetFortificationOwner(X, Y, 0);
         e.SetFortificationOwner(X, Y + 1, 1);
     }},
    {"IsTrenchConnected", [](const TestEngine& e) { return int(e.IsTrenchConnected(X, Y, X, Y - 2)); }, "", 0,
     "not neighbours",
     [](TestEngine& e) {
         // (3, 2) lies two hexes from (3, 4). Both ends have a trench, yet the answer is 0: the
         // connection holds between neighbours and does not reach further.
         e.SetHexFlags(X, Y, HexTrench);
         e.SetHexFlags(X, Y - 2, HexTrench);
     }},
    {"IsRoadOrRailHexside", [](const TestEngine& e) { return int(e.IsRoadOrRailHexside(0, 0, 1, 1)); }, "", 1,
     "the trail side of (0, 0)"},
    {"IsRoadOrRailHexside", [](const TestEngine& e) { return int(e.IsRoadOrRailHexside(0, 0, 0, 1)); }, "", 0,
     "another side"},
    {"IsRoadOrRailHexside", [](const TestEngine& e) { return int(e.IsRoadOrRailHexside(1, 1, 0, 0)); }, "", 0,
     "only the first hex's layers count"},
    {"IsBridgedByVehicle", [](const TestEngine& e) { return int(e.IsBridgedByVehicle(X, Y, X, Y + 1)); },
     "bridger^8", 1, "a bridge facing the side"},
    {"IsBridgedByVehicle", [](const TestEngine& e) { return int(e.IsBridgedByVehicle(X, Y + 1, X, Y)); },
     "bridger^8", 1, "the bridge in the second hex, facing the opposite side"},
    {"IsBridgedByVehicle", [](const TestEngine& e) { return int(e.IsBridgedByVehicle(X, Y, X, Y + 1)); },
     "bridger^2", 0, "a bridge facing elsewhere"},
    {"IsBridgedByVehicle", [](const TestEngine& e) { return int(e.IsBridgedByVehicle(X, Y, X, Y + 1)); },
     "bridger.d^8", 0, "a wrecked bridge"},

    {"AdjacentChargingUnit", At(&Count::AdjacentChargingUnit), "team", 1, "a charging, assaulting neighbour",
     Beside("eteam.ca")},
    {"AdjacentChargingUnit", At(&Count::AdjacentChargingUnit), "team", 0, "charging without assault",
     Beside("eteam.c")},
    {"AdjacentAssaultingVehicle", At(&Count::AdjacentAssaultingVehicle), "team", 1, "an assaulting truck",
     Beside("etruck.a")},
    {"AdjacentAssaultingVehicle", At(&Count::AdjacentAssaultingVehicle), "team", 0, "an assaulting team",
     Beside("eteam.a")},
    {"AdjacentAssaultingArmour", At(&Count::AdjacentAssaultingArmour), "team", 1, "an assaulting tank",
     Beside("etank.a")},
    {"AdjacentAssaultingArmour", At(&Count::AdjacentAssaultingArmour), "team", 0, "an unarmoured truck",
     Beside("etruck.a")},
    {"AdjacentAssaultingArmour", At(&Count::AdjacentAssaultingArmour), "team", 0, "two hexes away",
     Beside("etank.a", X, Y - 2)},

    {"HasBlockedNeighbour", At(&Count::HasBlockedNeighbour), "", 0, "every neighbour open"},
    {"HasBlockedNeighbour", At(&Count::HasBlockedNeighbour, 0, 3), "", 1, "the map edge"},
    {"HasBlockedNeighbour", At(&Count::HasBlockedNeighbour, 5, 5), "", 1, "the map corner"},
    {"HasBlockedNeighbour", At(&Count::HasBlockedNeighbour, 2, 3), "", 1, "Impassible terrain above"},
    {"HasBlockedNeighbour", At(&Count::HasBlockedNeighbour), "", 1, "an impassable hex flag",
     [](TestEngine& e) { e.SetHexFlags(X, Y + 1, HexImpassable); }},

    {"TerrainProtection", Value(&Count::TerrainProtection, 2, 1), "", 2, "Trees"},
    {"TerrainProtection", Value(&Count::TerrainProtection), "", 0, "Clear"},
    {"HexsideProtection", Value(&Count::HexsideProtection, 3, 3), "", 3, "stream and gully"},
    {"HexsideProtection", Value(&Count::HexsideProtection), "", 0, "no features"},
    {"TerrainHeight", Value(&Count::TerrainHeight, 3, 1), "", 4, "Town"},
    {"TerrainHeight", Value(&Count::TerrainHeight, 3, 1), "", 2, "a destroyed Town",
     [](TestEngine& e) { e.SetHexFlags(3, 1, HexDestroyedTerrain); }},
    {"IsObstructingTerrain", At(&Count::IsObstructingTerrain, 2, 1), "", 1, "Trees"},
    {"IsObstructingTerrain", At(&Count::IsObstructingTerrain), "", 0, "Clear"},
    {"IsHighTerrain", At(&Count::IsHighTerrain, 3, 1), "", 1, "Town"},
    {"IsHighTerrain", At(&Count::IsHighTerrain, 3, 1), "", 0, "a destroyed Town",
     [](TestEngine& e) { e.SetHexFlags(3, 1, HexDestroyedTerrain); }},
    {"IsHighTerrain", At(&Count::IsHighTerrain, 2, 1), "", 0, "Trees are not high"},
    {"IndirectFireAllowed", At(&Count::IndirectFireAllowed, 1, 2), "", 0, "Jungle without jungle indirect fire"},
    {"IndirectFireAllowed", At(&Count::IndirectFireAllowed, 1, 2), "", 1, "destroyed Jungle",
     [](TestEngine& e) { e.SetHexFlags(1, 2, HexDestroyedTerrain); }},
    {"IndirectFireAllowed", At(&Count::IndirectFireAllowed, 1, 2), "", 1, "with jungle indirect fire",
     [](TestEngine& e) { e.SetParameter(Parameters::JungleIndirectFire, 1); }},
    {"IndirectFireAllowed", At(&Count::IndirectFireAllowed), "", 1, "Clear"},
    {"IsConcealingHex", At(&Count::IsConcealingHex, 2, 1), "", 1, "Trees under fog", FogFor(1)},
    {"IsConcealingHex", At(&Count::IsConcealingHex, 2, 1), "", 0, "Trees without fog"},
    {"IsConcealingHex", At(&Count::IsConcealingHex), "team", 1, "its own cave under fog",
     [](TestEngine& e) {
         // Fog alone is not enough on clear ground: the next row has the same team and the same
         // fog but no cave, and expects 0. The fog is set for side 1, while the cave belongs to
         // side 0, the side of the team.
         e.fog[1] = true;
         e.SetHexFlags(X, Y, HexCave);
         e.SetFortificationOwner(X, Y, 0);
     }},
    {"IsConcealingHex", At(&Count::IsConcealingHex), "team", 0, "open ground under fog", FogFor(1)},
    {"IsHexResultVisible", At(&Count::IsHexResultVisible), "team", 1, "no fog"},
    {"IsHexResultVisible", At(&Count::IsHexResultVisible, 2, 1), "", 0, "empty Trees under fog",
     [](TestEngine& e) { e.fog[0] = true; }},
    {"IsHexResultVisible", At(&Count::IsHexResultVisible), "team", 1, "a visible unit in the open under fog",
     FogFor(0)},
    {"IsHexResultVisible", At(&Count::IsHexResultVisible), "team.h", 0, "a hidden unit under fog", FogFor(0)},
};

}  // namespace

// The row supplies the call, so there is no node to find and no name to look up. An engine that
// fails to build ends the test, while a wrong answer is noted and the loop goes on to the next
// row.
TEST(Predicates, HexQuestionsAnswerForTheirHex)
{
    for (const HexRow& row : HexRows)
    {
        SCOPED_TRACE(std::string(row.name) + " [" + row.stack + "]: " + row.what);
        TestEngine e;
        ASSERT_TRUE(e.Build());
        e.Put(X, Y, row.stack);
        // Comes after the stack is placed, the reverse of the counter test. Beside puts its second
        // stack on the map at this point, next to the one already there; the other setups change
        // hex flags, owners, fog, a parameter or an objective and leave the stack at (X, Y) alone.
        if (row.setup)
            row.setup(e);
        EXPECT_EQ(row.query(e), row.expected);
    }
}

// The selection questions take a hex, an array of 1-based positions and the number of entries to
// use. One engine serves the whole test, so the order of its steps matters: a question is answered
// for the stack placed last, and moving a Put would change what the positions after it refer to.
TEST(Predicates, SelectionQuestionsLookAtTheListedCounters)
{
    TestEngine e;
    ASSERT_TRUE(e.Build());

    // Positions are 1 amphib, 2 team, 3 mg, 4 truck and 5 crew. The nearest vehicle before 2 and 3
    // is the amphib with facing 4; before 5 it is the truck with facing 2.
    e.Put(X, Y, "amphib^4 team mg truck^2 crew");
    const int boat[] = {2, 3};
    EXPECT_EQ(e.SelectionBoatFacing(X, Y, boat, 2).Value(), 4) << "both ride the amphibious carrier";
    // One listed counter without a boat is enough to lose the answer. The team rides the amphib
    // and the crew rides the truck, so the result is 64, the same marker that CarryingBoatFacing
    // gives when there is no boat.
    const int mixed[] = {2, 5};
    EXPECT_EQ(e.SelectionBoatFacing(X, Y, mixed, 2).Value(), 64) << "the truck is no boat";
    // With a count of 0 the entries are not considered, although the array holds the two positions
    // that gave 4 above.
    EXPECT_EQ(e.SelectionBoatFacing(X, Y, boat, 0).Value(), 64) << "nothing listed";

    // The lists below count from the team as position 1, so this stack has to take the place of
    // the old one and not be added beneath it.
    e.Put(X, Y, "team lamp lamp#1 scope");
    // Skips position 3, the lamp with #1, which the next list takes alone. The team at position 1
    // does not spoil the answer; the lamp at 2 and the scope at 4 are the detectors.
    const int detectors[] = {1, 2, 4};
    EXPECT_TRUE(e.IsDetectionFire(X, Y, detectors, 3)) << "a team, a light and an infrared detector";
    // The same kind of counter as position 2 but with another load, so the answer depends on the
    // load in use and not on the weapon as such.
    const int ball[] = {3};
    EXPECT_FALSE(e.IsDetectionFire(X, Y, ball, 1)) << "the detector's ordinary load";
    e.Put(X, Y, "team mg");
    const int weapon[] = {2};
    EXPECT_FALSE(e.IsDetectionFire(X, Y, weapon, 1)) << "a weapon that detects nothing";
}
