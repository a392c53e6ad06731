// Allowances, crews, carrying, stacking, what the viewer is shown, loads,
// and the count layer's part of Load.

#include "CountTestEngine.h"

#include "GameFiles.h"
#include "HexGeometry.h"
#include "HexStack.h"
#include "LoadType.h"
#include "WeaponType.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

using counttest::TestEngine;
using Node = ListNode<Counter>;

namespace
{

// The hex most of the tests build on. It behaves as land, unlike (1, 1), which is water on the
// test map: the road stacking limit applies here but at (1, 1) not until the ground is frozen.
constexpr int X = 3;
constexpr int Y = 4;

using Setup = std::function<void(TestEngine&)>;
using Query = std::function<double(const TestEngine&, const Node*)>;

// Gives the measures of the engine one shape, so that a table row can pick one by name. Integers,
// booleans and the wrapped results behind Value() all become a double, which is why rows expect 1
// for true, 0 for false and 64 for a slot or facing without a crewing unit.
const std::map<std::string, Query>& Queries()
{
    // Built on the first call and kept until the program ends, so the returned reference and
    // iterators into it stay valid.
    static const std::map<std::string, Query> queries = {
        {"Allowance", [](const TestEngine& e, const Node* n) { return e.Allowance(n->value); }},
        {"CrewingUnitSlot", [](const TestEngine& e, const Node* n) { return e.CrewingUnitSlot(n).Value(); }},
        {"OwnerFacing", [](const TestEngine& e, const Node* n) { return e.OwnerFacing(n).Value(); }},
        {"CrewingUnitSide", [](const TestEngine& e, const Node* n) { return e.CrewingUnitSide(n); }},
        {"CrewingUnitIsHidden", [](const TestEngine& e, const Node* n) { return e.CrewingUnitIsHidden(n); }},
        {"CrewingUnitIsCharging", [](const TestEngine& e, const Node* n) { return e.CrewingUnitIsCharging(n); }},
        {"CrewConditionFactor", [](const TestEngine& e, const Node* n) { return e.CrewConditionFactor(n); }},
        {"CrewFireFactor", [](const TestEngine& e, const Node* n) { return e.CrewFireFactor(n); }},
        {"CrewStateFactor", [](const TestEngine& e, const Node* n) { return e.CrewStateFactor(n); }},
        {"CrewAvailable", [](const TestEngine& e, const Node* n) { return e.CrewAvailable(n->value); }},
        {"CrewingUnitCrewAvailable",
         [](const TestEngine& e, const Node* n) { return e.CrewingUnitCrewAvailable(n); }},
        {"CarryingCapacity", [](const TestEngine& e, const Node* n) { return e.CarryingCapacity(n->value); }},
        {"CarriedLoad", [](const TestEngine& e, const Node* n) { return e.CarriedLoad(n); }},
        {"SpareCapacity", [](const TestEngine& e, const Node* n) { return e.SpareCapacity(n); }},
        {"CarriedWeaponCrewNeed", [](const TestEngine& e, const Node* n) { return e.CarriedWeaponCrewNeed(n); }},
        {"OverloadFactor", [](const TestEngine& e, const Node* n) { return e.OverloadFactor(n); }},
        {"CarriedWeaponCount", [](const TestEngine& e, const Node* n) { return e.CarriedWeaponCount(n); }},
        {"CarriedPersonalWeapons", [](const TestEngine& e, const Node* n) { return e.CarriedPersonalWeapons(n); }},
        {"CarriedEquipmentCount", [](const TestEngine& e, const Node* n) { return e.CarriedEquipmentCount(n); }},
        {"GroundClearing", [](const TestEngine& e, const Node* n) { return e.ClearingCapacity(n, true); }},
        {"OtherClearing", [](const TestEngine& e, const Node* n) { return e.ClearingCapacity(n, false); }},
        {"SkisFactor", [](const TestEngine& e, const Node* n) { return e.SkisFactor(n); }},
        {"StackingValue", [](const TestEngine& e, const Node* n) { return e.StackingValue(n->value); }},
        {"EffectiveMorale", [](const TestEngine& e, const Node* n) { return e.EffectiveMorale(n->value); }},
    };
    return queries;
}

// One expectation: build the stack text in a hex, take the counter at a position and compare one
// measure. Positions count from 1 at the top, so in "team mg" the mg is 2.
struct Row
{
    const char* query;
    const char* stack;
    int position;
    double expected;
    const char* what;
    // Last and defaulted, so a row that needs no extra state can leave it out. An empty function
    // tests false, and the loop relies on that.
    Setup setup = nullptr;
};

// The returned function holds its own copy of the ground value. It has to, because the rows keep
// it and run it long after this call has returned.
Setup Ground(int ground)
{
    return [ground](TestEngine& e) { e.SetGround(ground); };
}

// In the stack text a leading e marks an enemy, %40 the condition, =3 the men, #1 the load index
// and ^16 the facing. Letters after a dot are states, such as p for pinned or x for disrupted.
// Rows sit on both sides of a threshold where there is one. For truck%41, 100 - 41 = 59, halved to
// 29 by integer division, leaves 71 per cent; 20 * 71 / 100 is cut to 14. For eteam%40.p the sum 3
// - 2 - 2 = -1 is raised to 0.
const Row Rows[] = {
    {"Allowance", "truck%40", 1, 14, "Speed 20 at condition 40: 20 * 70 / 100"},
    {"Allowance", "truck%50", 1, 15, "condition 50 keeps three quarters"},
    {"Allowance", "truck%41", 1, 14, "integer steps: 100 - 59 / 2 = 71 per cent, 14.2 cut to 14"},
    {"Allowance", "truck", 1, 20, "a fresh truck"},
    {"Allowance", "team", 1, 24, "the infantry allowance"},
    {"Allowance", "leader.c", 1, 48, "charging doubles it"},
    {"Allowance", "team.k", 1, 12, "gas masks halve it"},
    {"Allowance", "team.ck", 1, 24, "charging with gas masks: 24 * 2 / 2"},
    {"Allowance", "team.v", 1, 12, "civilians halve it"},
    {"Allowance", "team.kv", 1, 6, "masked civilians"},
    {"Allowance", "mg", 1, 3, "a weapon fires three times"},
    {"Allowance", "grenade", 1, 1, "a plain single-use weapon fires once"},
    {"Allowance", "satchel", 1, 3, "a single-use weapon without crew is not plain"},
    {"Allowance", "clearer", 1, 1, "a clearing-only load"},
    {"Allowance", "sweeper", 1, 3, "a clearing load not limited to the ground"},
    {"Allowance", "team", 1, 30, "the parameter file's allowance",
     [](TestEngine& e) { e.SetParameter(Parameters::InfantryAllowance, 30); }},

    {"CrewingUnitSlot", "team mg", 2, 4, "the team's slot",
     [](TestEngine& e) { e.StackAt(X, Y).First()->value.SetSlot(Direction::DnR); }},
    {"CrewingUnitSlot", "mg", 1, 64, "no crewing unit"},
    {"OwnerFacing", "team^16 rifle mg", 3, 16, "the crewing unit's facing"},
    {"OwnerFacing", "mg", 1, 64, "no crewing unit"},
    {"CrewingUnitSide", "eteam mg", 2, 1, "an enemy crew"},
    {"CrewingUnitSide", "mg", 1, -1, "no crewing unit"},
    {"CrewingUnitIsHidden", "team.h mg", 2, 1, "a hidden crew"},
    {"CrewingUnitIsHidden", "mg", 1, 0, "no crewing unit"},
    {"CrewingUnitIsCharging", "team.c mg", 2, 1, "a charging crew"},
    {"CrewingUnitIsCharging", "team mg", 2, 0, "a crew at rest"},
    {"CrewConditionFactor", "team%60 mg", 2, 0.6, "condition 60"},
    {"CrewConditionFactor", "mg", 1, 1.0, "no crewing unit"},
    {"CrewFireFactor", "team.x mg", 2, 0.5, "disrupted"},
    {"CrewFireFactor", "team.p mg", 2, 0.5, "pinned"},
    {"CrewFireFactor", "team.m mg", 2, 0.25, "demoralized"},
    {"CrewFireFactor", "team.pm mg", 2, 0.5, "pinned is tested before demoralized"},
    {"CrewFireFactor", "mg", 1, 1.0, "no crewing unit"},
    {"CrewStateFactor", "team.x mg", 2, 0.5, "disrupted"},
    {"CrewStateFactor", "team.pm mg", 2, 0.25, "pinned before demoralized"},
    {"CrewStateFactor", "team.m mg", 2, 0.125, "demoralized"},
    {"CrewStateFactor", "team mg", 2, 1.0, "steady"},
    {"CrewAvailable", "truck", 1, 10, "a vehicle"},
    {"CrewAvailable", "team", 1, 6, "a team's men"},
    {"CrewAvailable", "leader", 1, 1, "a leader"},
    {"CrewAvailable", "mg", 1, 0, "a weapon"},
    {"CrewingUnitCrewAvailable", "crew mg", 2, 2, "the crew's men"},
    {"CrewingUnitCrewAvailable", "mg", 1, 0, "no crewing unit"},

    {"CarryingCapacity", "truck", 1, 10, "the truck's capacity"},
    {"CarryingCapacity", "tank", 1, 0, "a tank carries nobody inside"},
    {"CarryingCapacity", "team=3", 1, 3, "a team carries for each man"},
    {"CarryingCapacity", "leader", 1, 1, "a leader"},
    {"CarryingCapacity", "mg", 1, 0, "a weapon"},
    {"CarriedLoad", "truck team mg crew jeep leader", 1, 8, "the men up to the next vehicle"},
    {"CarriedLoad", "team mg gun rifle mask", 1, 5, "crews of the weapons that need one"},
    {"SpareCapacity", "truck team", 1, 4, "10 - 6"},
    {"SpareCapacity", "crew gun", 1, -1, "a gun needs three men"},
    {"CarriedWeaponCrewNeed", "team mg gun mask", 1, 5, "mg 2 + gun 3, the masks need nobody"},
    {"CarriedWeaponCount", "team mg rifle truck mg", 1, 2, "up to the first non-weapon"},
    {"CarriedPersonalWeapons", "team mask grenade mg", 1, 7, "six masks and a grenade"},
    {"CarriedEquipmentCount", "team mask skis grenade mg", 1, 7, "skis are no equipment"},
    {"GroundClearing", "team clearer clearer team clearer", 1, 4, "only the team's own two weapons"},
    {"GroundClearing", "team clearer clearer team clearer", 4, 2, "the second team's"},
    {"OtherClearing", "team clearer", 1, 0, "a ground-only load"},
    {"GroundClearing", "truck clearer", 1, 8, "times the vehicle's stacking"},
    {"OtherClearing", "team sweeper", 1, 1, "clearing not limited to the ground"},
    {"OtherClearing", "team sweeper#1", 1, 0, "a clearing load with a range"},
    {"SkisFactor", "team skis", 1, 0.33334, "on snow", Ground(GroundSnow)},
    {"SkisFactor", "team skis", 1, 0.33334, "on frozen ground", Ground(GroundFrozen)},
    {"SkisFactor", "team skis", 1, 1.0, "on mud", Ground(GroundMud)},
    {"SkisFactor", "team=7 skis", 1, 1.0, "too few skis", Ground(GroundSnow)},

    {"OverloadFactor", "team mg", 1, 1.0, "within capacity"},
    {"OverloadFactor", "team=2 gun mg", 1, 2.5, "need 3 + 2 over 2 men"},
    {"OverloadFactor", "leader rifle", 1, 1.0, "a weapon of crew 0 counts as one"},
    {"OverloadFactor", "leader mask", 1, 2.0, "six masks need no crew: 6 / 3 over 1"},
    {"OverloadFactor", "team=0 mg", 1, 2.0, "a team without men counts as capacity 1"},
    {"OverloadFactor", "team=0 skis", 1, 1.0, "skis weigh nothing"},
    {"OverloadFactor", "truck gun gun gun gun", 1, 1.0, "a vehicle is never overloaded"},

    {"StackingValue", "truck", 1, 4, "the truck's stacking"},
    {"StackingValue", "heli", 1, 0, "airborne"},
    {"StackingValue", "heli.g", 1, 3, "landed"},
    {"StackingValue", "team", 1, 6, "its men"},
    {"StackingValue", "leader", 1, 1, "one man"},
    {"StackingValue", "mg", 1, 0, "a weapon"},

    {"EffectiveMorale", "team", 1, 4, "quality 4"},
    {"EffectiveMorale", "team%76", 1, 4, "above 75 per cent"},
    {"EffectiveMorale", "team%75", 1, 3, "75 per cent"},
    {"EffectiveMorale", "team%51", 1, 3, "51 per cent"},
    {"EffectiveMorale", "team%50", 1, 2, "50 per cent"},
    {"EffectiveMorale", "team%60.px", 1, 2, "pinned and disrupted: only the disruption counts"},
    {"EffectiveMorale", "team.p", 1, 2, "pinned"},
    {"EffectiveMorale", "team.pm", 1, 2, "pinned before demoralized"},
    {"EffectiveMorale", "team.m", 1, 0, "demoralized"},
    {"EffectiveMorale", "team.d", 1, 0, "destroyed"},
    {"EffectiveMorale", "eteam%40.p", 1, 0, "never below 0 (3 - 2 - 2)"},
};

}  // namespace

// Runs the whole table. An EXPECT failure lets the following rows run, but a failed ASSERT returns
// from the test and skips the rest of them.
TEST(Count, CounterMeasuresFollowTheirStack)
{
    for (const Row& row : Rows)
    {
        // The trace is added to any failure in this pass of the loop. Without it a failure would
        // show the shared source line but not the row.
        SCOPED_TRACE(std::string(row.query) + " [" + row.stack + "] #" + std::to_string(row.position) + ": " +
                     row.what);
        // A new engine for each row keeps a changed ground or parameter from reaching the next
        // one: the row that sets the infantry allowance to 30 must not alter the others, which
        // count on 24.
        TestEngine e;
        ASSERT_TRUE(e.Build());
        e.Put(X, Y, row.stack);
        // Has to follow Put, because the slot row changes the first counter of the stack and needs
        // that counter to be there.
        if (row.setup)
            row.setup(e);
        const Node* node = HexStack::NodeAt(e.StackAt(X, Y), row.position);
        ASSERT_NE(node, nullptr);
        // The map is const, so the name is looked up with find; a misspelt query name then fails
        // the assertion below and adds no empty entry.
        auto query = Queries().find(row.query);
        ASSERT_NE(query, Queries().end());
        // Allows a difference of a few units in the last place and no more. The skis factor must
        // therefore be 0.33334 itself; a computed third would fail.
        EXPECT_DOUBLE_EQ(query->second(e, node), row.expected);
    }
}

// With 0 men a plain division of need by capacity would give infinity. The capacity is taken as 1
// instead, so a gun needing three men gives 3 / 1 = 3.
TEST(Count, OverloadOfACarrierWithoutMenStaysFinite)
{
    TestEngine e;
    ASSERT_TRUE(e.Build());
    e.Put(X, Y, "team=0 gun");
    const double factor = e.OverloadFactor(e.StackAt(X, Y).First());
    EXPECT_TRUE(std::isfinite(factor));
    EXPECT_DOUBLE_EQ(factor, 3.0);
}

// Follows one hex through several stacks. Each Put replaces what the hex held: the second stack
// gives 7, not 4 + 7. The steps depend on their order, since the last checks rely on the ground
// set just before them.
TEST(Count, StackValuesCountTheUncarriedCounters)
{
    TestEngine e;
    ASSERT_TRUE(e.Build());
    e.Put(X, Y, "truck team mg leader");
    EXPECT_EQ(e.StackValue(X, Y), 4) << "everything rides the truck";
    e.Put(X, Y, "team leader mg");
    EXPECT_EQ(e.StackValue(X, Y), 7) << "a team does not carry a leader";
    e.Put(X, Y, "team.d truck heli");
    // Destroyed team 6 + truck 4 + airborne helicopter 0. The active value below leaves out the
    // wreck and keeps the 4 of the truck.
    EXPECT_EQ(e.StackValue(X, Y), 10) << "a wreck counts, an airborne helicopter does not";
    EXPECT_EQ(e.ActiveStackValue(X, Y), 4);
    e.Put(X, Y, "team leader truck crew");
    EXPECT_EQ(e.PersonnelStackValue(X, Y), 7) << "the crew rides the truck";
    // Selections are positions counted from 1, so these are the team and the truck: 6 + 4 = 10.
    // The leader between them is left out because it is not selected.
    const int selected[] = {1, 3};
    EXPECT_EQ(e.SelectedStackValue(X, Y, selected, 2), 10);
    const int withCarried[] = {3, 4, 9};
    EXPECT_EQ(e.SelectedStackValue(X, Y, withCarried, 3), 4) << "carried and missing positions add nothing";

    e.Put(X, Y, "team");
    // The limit itself is still allowed. The third argument is added to what stands in the hex,
    // here the 6 men of the team, so 34 more fit and 35 do not.
    EXPECT_FALSE(e.ExceedsStackingLimit(X, Y, 34)) << "6 + 34 = 40 is the limit";
    EXPECT_TRUE(e.ExceedsStackingLimit(X, Y, 35));

    e.Put(X, Y, "team crew team");
    EXPECT_FALSE(e.IsWithinRoadStacking(X, Y)) << "14 men over the road limit of 10";
    // Twenty men are twice the road limit. They pass because the rule concerns counters sharing
    // the hex, and a lone one has nothing to share with.
    e.Put(X, Y, "team=20");
    EXPECT_TRUE(e.IsWithinRoadStacking(X, Y)) << "a single counter always fits";
    e.Put(1, 1, "team crew team");
    EXPECT_TRUE(e.IsWithinRoadStacking(1, 1)) << "on water";
    // The ground belongs to the engine and not to a hex. The stack at (1, 1) stays as it was, and
    // the answer changes from true to false with the ground alone.
    e.SetGround(GroundFrozen);
    EXPECT_FALSE(e.IsWithinRoadStacking(1, 1)) << "frozen water is clear ground";
}

// Compares the two exposure sums over the same selection. The general one divides a vehicle's
// stacking by four and adds the horse; the vehicle one takes the truck at its full 4 and leaves
// the horse out.
TEST(Count, MineExposureCountsWhatTouchesTheGround)
{
    TestEngine e;
    ASSERT_TRUE(e.Build());
    e.Put(X, Y, "truck team horse crew clearer team");
    // Selects the whole stack, to show that selected riders still add nothing. Riding follows the
    // order of the stack and not the capacity: the two teams and the crew are 14 men, over the
    // truck's 10, and still none of them is counted.
    const int all[] = {1, 2, 3, 4, 5, 6};
    // Truck 4 / 4 and the horse 2 (not divided); everything else rides the
    // truck.
    EXPECT_EQ(e.SelectedMineExposure(X, Y, all, 6), 3);
    EXPECT_EQ(e.SelectedVehicleMineExposure(X, Y, all, 6), 4) << "the truck only: a horse is no vehicle here";
    e.Put(X, Y, "truck clearer");
    // The clearer is carried by the truck but not selected, and it still brings both sums to 0. In
    // the stack before, a clearer further down, behind the crew, left the truck's exposure
    // standing.
    const int truck[] = {1};
    EXPECT_EQ(e.SelectedMineExposure(X, Y, truck, 1), 0);
    EXPECT_EQ(e.SelectedVehicleMineExposure(X, Y, truck, 1), 0);
}

// Covers three lookups that treat a bad index differently: the current load of a counter falls
// back to the first load, while a weapon or load asked for by number gives null.
TEST(Count, LoadsAreFoundByTheirIndex)
{
    TestEngine e;
    ASSERT_TRUE(e.Build());
    struct LoadRow
    {
        const char* counter;
        const char* load;  // null: none
    };
    // The lamp has two loads, Flare at index 0 and Ball at 1. Index 5 is past the end and gives
    // Flare again. The radio and the team have no load to fall back on, so they give null.
    const LoadRow rows[] = {
        {"lamp", "Flare"}, {"lamp#1", "Ball"}, {"lamp#5", "Flare"}, {"radio", nullptr}, {"team", nullptr},
    };
    for (const LoadRow& row : rows)
    {
        SCOPED_TRACE(row.counter);
        const LoadType* load = e.CurrentLoad(e.MakeCounter(row.counter));
        if (!row.load)
        {
            EXPECT_EQ(load, nullptr);
            // Nothing is left to check for a counter without a load, and going on would fail the
            // not-null assertion.
            continue;
        }
        ASSERT_NE(load, nullptr);
        // Compares the characters. A plain equality of the two pointers would compare addresses.
        EXPECT_STREQ(load->name.c_str(), row.load);
    }

    // A vehicle's weapons are numbered from 0 and the tank has one, so 0 finds it, while 1 and -1
    // are out of range and give null.
    const WeaponType* tankWeapon = e.WeaponTypeOf(e.Unit("tank"), 0);
    ASSERT_NE(tankWeapon, nullptr);
    EXPECT_STREQ(tankWeapon->name.c_str(), "CarMG");
    EXPECT_EQ(e.WeaponTypeOf(e.Unit("tank"), 1), nullptr);
    EXPECT_EQ(e.WeaponTypeOf(e.Unit("tank"), -1), nullptr);
    ASSERT_NE(e.WeaponTypeOf(e.Unit("mg"), 3), nullptr);
    EXPECT_STREQ(e.WeaponTypeOf(e.Unit("mg"), 3)->name.c_str(), "MG") << "a weapon's own type, whatever n";
    EXPECT_EQ(e.WeaponTypeOf(e.Unit("team"), 0), nullptr);

    // The arguments after the unit are the weapon number and then the load number, both from 0.
    ASSERT_NE(e.LoadOf(e.Unit("tank"), 0, 0), nullptr);
    EXPECT_STREQ(e.LoadOf(e.Unit("tank"), 0, 0)->name.c_str(), "Ball");
    ASSERT_NE(e.LoadOf(e.Unit("lamp"), 0, 1), nullptr);
    EXPECT_STREQ(e.LoadOf(e.Unit("lamp"), 0, 1)->name.c_str(), "Ball");
    // One past the last load. Here there is no fallback to Flare, unlike a counter whose current
    // index is too high.
    EXPECT_EQ(e.LoadOf(e.Unit("lamp"), 0, 2), nullptr);
    EXPECT_EQ(e.LoadOf(e.Unit("lamp"), 0, -1), nullptr);
}

// Counts what a viewer sees drawn apart, which differs from the counters in the hex. In "team crew
// gun leader" the crew is drawn with its gun and the leader adds nothing after it, so four
// counters give 2.
TEST(Count, ShownUnitsCountSeparatelyDrawnUnits)
{
    struct ShowRow
    {
        const char* stack;
        bool fog;  // the hex's side plays under fog of war
        int count;
        const char* what;
    };
    // The fog rows come in contrast pairs: "team.h" is 0 under fog and 1 without it, so being
    // hidden takes a unit out of the count only together with fog.
    const ShowRow rows[] = {
        {"", false, 0, "an empty hex"},
        {"gun.d", false, 1, "only a wrecked gun: the standalone weapon"},
        {"team heli leader", false, 1, "an airborne hex is one unit"},
        {"gun team leader", false, 1, "a gun at the top"},
        {"mg team", false, 1, "a standalone weapon and a team"},
        {"team leader", false, 2, "a team and a leader"},
        {"team leader truck tank", false, 3, "all vehicles are one unit"},
        {"crew gun", false, 1, "a crew serving its gun"},
        {"team crew gun leader", false, 2, "the team, then the gun"},
        {"team.h leader", true, 1, "a concealed team"},
        {"team.h", true, 0, "nothing shown"},
        {"mg.h", true, 0, "a concealed weapon"},
        {"team.h", false, 1, "hidden without fog"},
    };
    for (const ShowRow& row : rows)
    {
        SCOPED_TRACE(std::string("[") + row.stack + "] " + row.what);
        TestEngine e;
        ASSERT_TRUE(e.Build());
        // Counters written without the leading e belong to side 0, so this is the flag that
        // decides whether a hidden one is concealed.
        e.fog[0] = row.fog;
        e.Put(X, Y, row.stack);
        EXPECT_EQ(e.ShownUnitCount(X, Y), row.count);
    }
}

// Turns the number of a shown unit, from 1, into its counter. In "mg team" the standalone weapon
// is a fallback taken after the others: number 1 is the team at position 2, and number 2 is the mg
// at position 1, although the count for that stack is 1.
TEST(Count, ShownUnitAtFollowsTheSameWalk)
{
    struct AtRow
    {
        const char* stack;
        int n;
        int position;  // 0: none
        const char* what;
    };
    const AtRow rows[] = {
        {"team leader truck jeep", 1, 1, "the first unit"},
        {"team leader truck jeep", 2, 2, "the second"},
        {"team leader truck jeep", 3, 3, "the vehicles are drawn as their first"},
        {"team leader truck jeep", 4, 0, "past the last"},
        {"mg team", 2, 1, "the fallback weapon at the top"},
        {"mg team", 1, 2, "the team"},
        {"gun team", 1, 1, "a gun at the top comes at once"},
        {"team crew gun", 2, 3, "a crewed gun"},
        {"team truck heli", 1, 3, "an airborne vehicle stands for the hex"},
        {"", 1, 0, "an empty hex"},
    };
    for (const AtRow& row : rows)
    {
        SCOPED_TRACE(std::string("[") + row.stack + "] " + std::to_string(row.n) + ": " + row.what);
        TestEngine e;
        ASSERT_TRUE(e.Build());
        e.Put(X, Y, row.stack);
        const Node* node = e.ShownUnitAt(X, Y, row.n);
        // Null is turned into 0, which no real position uses because positions start at 1. The
        // expected 0 in the table thus stands for no unit.
        EXPECT_EQ(node ? HexStack::PositionOf(e.StackAt(X, Y), node) : 0, row.position);
    }
}

// The mg belongs to side 0 throughout; the answer changes with who stands in the hex. With an
// active enemy team it is 1, and with nobody, or with a destroyed team, it returns to the weapon's
// own side.
TEST(Count, EffectiveSideIsTheHoldersWhileAnActiveUnitStands)
{
    TestEngine e;
    ASSERT_TRUE(e.Build());
    e.Put(X, Y, "eteam mg");
    EXPECT_EQ(e.EffectiveSide(e.Unit("mg"), X, Y), 1) << "a weapon taken by the enemy";
    e.Put(X, Y, "mg");
    EXPECT_EQ(e.EffectiveSide(e.Unit("mg"), X, Y), 0) << "a weapon lying alone";
    e.Put(X, Y, "eteam.d mg");
    EXPECT_EQ(e.EffectiveSide(e.Unit("mg"), X, Y), 0) << "beside a destroyed team";
}

// The steps share one engine and build on each other. When nothing is found the result is one more
// than the search range, and the range is the visibility capped at 20: a visibility of 50 gives
// 21, and 2 gives 3.
TEST(Count, DistanceToEnemyLooksWithinVisibility)
{
    TestEngine e;
    ASSERT_TRUE(e.Build());
    e.Put(0, 3, "team");
    EXPECT_EQ(e.DistanceToEnemy(0, 3, 0), 21) << "no enemy: min(50, 20) + 1";

    e.Put(3, 4, "eteam");
    e.Put(4, 1, "etank");
    const int nearer = HexDistance(0, 3, 3, 4);
    // Guards the test itself. If the two enemies were equally far, the checks below could not tell
    // whether the nearer one was chosen or, later, whether the hidden one was skipped.
    ASSERT_LT(nearer, HexDistance(0, 3, 4, 1));
    EXPECT_EQ(e.DistanceToEnemy(0, 3, 0), nearer);
    EXPECT_EQ(e.DistanceToEnemy(0, 3, -1), nearer) << "side -1 is the side to move";
    EXPECT_EQ(e.DistanceToEnemy(3, 4, 1), nearer) << "the other way round";

    e.SetVisibility(2);
    EXPECT_EQ(e.DistanceToEnemy(0, 3, 0), 3) << "beyond the visibility: 2 + 1";
    // Puts the range back to its cap of 20; otherwise the checks that follow would give 3 whatever
    // the enemies are.
    e.SetVisibility(50);

    // Replaces the visible team with a hidden one. It is concealed only once side 1 also plays
    // under fog, and the tank at (4, 1) then becomes the nearest.
    e.Put(3, 4, "eteam.h");
    e.fog[1] = true;
    EXPECT_EQ(e.DistanceToEnemy(0, 3, 0), HexDistance(0, 3, 4, 1)) << "a concealed enemy is not shown";
    // Takes the place of the tank, so the hex is still occupied but by a weapon alone. With the
    // team concealed as well, no enemy is left to find.
    e.Put(4, 1, "esatchel");
    EXPECT_EQ(e.DistanceToEnemy(0, 3, 0), 21) << "a lone weapon is no active unit";
}

TEST(Count, DistanceToEnemyIsTheNearestEvenWhenAFartherColumnHoldsIt)
{
    // A column's hexes are never nearer than the columns between: the
    // nearest enemy may still lie in a farther column than another enemy.
    struct Row
    {
        std::vector<HexPos> enemies;
    };
    // The enemies in a row stand in different columns, some on both sides of the searching team in
    // column 2, so a search that stops at the first column with an enemy may report the wrong one.
    const Row rows[] = {
        {{HexPos(3, 5), HexPos(5, 2)}},
        {{HexPos(2, 5), HexPos(0, 1), HexPos(5, 4)}},
        {{HexPos(1, 5), HexPos(4, 2)}},
        {{HexPos(5, 0)}},
        {{HexPos(0, 2), HexPos(5, 2)}},
    };
    for (const Row& row : rows)
    {
        TestEngine e;
        ASSERT_TRUE(e.Build());
        e.Put(2, 2, "team");
        // The answer for an empty search at the default visibility, used as the starting value of
        // the minimum.
        int expected = 21;
        for (const HexPos& h : row.enemies)
        {
            e.Put(h.x, h.y, "eteam");
            // The plain minimum over all the enemies does not depend on any order of columns, so
            // it is an independent check on the engine's search.
            expected = std::min(expected, HexDistance(2, 2, h.x, h.y));
        }
        EXPECT_EQ(e.DistanceToEnemy(2, 2, 0), expected)
            << "first enemy at " << row.enemies.front().x << "," << row.enemies.front().y;
    }
}

// Covers move construction and then move assignment into an engine that is already built. The
// value 17 differs from the default limit of 40, so a target that kept its own parameters would be
// noticed.
TEST(Count, EnginesMoveWithTheirParameters)
{
    TestEngine e;
    ASSERT_TRUE(e.Build());
    e.SetParameter(Parameters::MaximumStacking, 17);
    e.Put(X, Y, "team mg");
    TestEngine moved(std::move(e));
    EXPECT_EQ(moved.Parameter(Parameters::MaximumStacking), 17);
    // The team's 6 men; the mg is carried and adds nothing. It shows that the map and its stacks
    // moved along with the parameters.
    EXPECT_EQ(moved.StackValue(X, Y), 6);
    TestEngine assigned;
    assigned = std::move(moved);
    EXPECT_EQ(assigned.Parameter(Parameters::MaximumStacking), 17);
    EXPECT_EQ(assigned.StackAt(X, Y).Count(), 2);
}

namespace
{

// A game folder of its own with the data files, a map, an order of battle
// and parameter files.
class CountLoad : public ::testing::Test
{
protected:
    // Writes the files first and switches the game folder last. The folder is a setting of the
    // whole program, so the old one is remembered before anything else and given back in TearDown.
    void SetUp() override
    {
        m_previous = GameFiles::Game().Root();
        // The process number and the test name keep tests that run at the same time from writing
        // into one folder.
        m_folder = std::filesystem::temp_directory_path() /
                   ("torvale-count-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an earlier run that happened to have the same process number must not
        // lend its files to this test.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        Write("Loads.dat", counttest::LoadsText);
        Write("Weapons.dat", counttest::WeaponsText);
        Write("Vehicles.dat", counttest::VehiclesText);
        Write("test.map", counttest::MapText);
        Write("test.oob", counttest::OrderText);
        Write("bad.oob", "2 100\nRepublican C 1 Co\nBegin\nS x\n");
        Write("test.par", ParameterText(33, false));
        Write("short.par", ParameterText(33, true));
        Write("nodelta.par", ParameterText(33, false, 0));
        GameFiles::SetGameFolder(m_folder);
    }

    // Switches back before deleting, so the game folder does not point at a directory that is
    // gone. The fixture runs this after a failed assertion too.
    void TearDown() override
    {
        GameFiles::SetGameFolder(m_previous);
        std::filesystem::remove_all(m_folder);
    }

    void Write(const char* name, const std::string& text)
    {
        // Opening for output empties an existing file, which lets a test rewrite the same name for
        // each row. Binary mode writes the line ends as given.
        std::ofstream out(m_folder / name, std::ios::binary);
        out << text;
    }

    // A version-1 parameter file (232 values after the version): every value
    // 1, the maximum stacking as given; cut short after 100 values when asked.
    static std::string ParameterText(int maximumStacking, bool cut, int turnDelta = 1)
    {
        std::string text = "1\n";
        const int count = cut ? 100 : 232;
        for (int i = 1; i <= count; ++i)
        {
            const int value = i == 1 ? maximumStacking : i == 8 ? turnDelta : 1;
            text += std::to_string(value) + (i % 10 == 0 ? "\n" : " ");
        }
        return text + "\n";
    }

    std::filesystem::path m_previous;
    std::filesystem::path m_folder;
};

}  // namespace

// Follows a good load through to its effects: the map, the order of battle and the parameters are
// all in place afterwards. The version reads as the current one although the file says 1.
TEST_F(CountLoad, ReadsTheParameterFileAfterTheMapAndOrderOfBattle)
{
    TestEngine e;
    e.SetFileNames("test.map", "test.oob", "test.par");
    ASSERT_TRUE(e.Load()) << e.ReadError().c_str();
    EXPECT_EQ(e.Width(), 6);
    EXPECT_NE(e.Order().FindById(22), nullptr);
    EXPECT_EQ(e.Parameter(Parameters::MaximumStacking), 33);
    EXPECT_EQ(e.Parameter(Parameters::Version), Parameters::CurrentVersion);
    EXPECT_EQ(e.Parameter(Parameters::SmokeHeight), 20) << "a version-1 file keeps the later defaults";
    // Column 5 is the last of a map six wide, so a mark grid of a smaller size would not hold it.
    // The stored mark is the direction index plus one.
    e.SaveMove(HexPos(5, 4), HexPos(5, 5));
    EXPECT_EQ(e.Mark(5, 4), DirectionIndex(Direction::Dn) + 1) << "the mark grid is sized to the new map";
}

// A good file read after a bad one must not hide the failure. The rows with a missing map or a
// malformed order of battle therefore come with a parameter file that reads well.
TEST_F(CountLoad, EveryFailedReadFailsTheLoad)
{
    struct LoadRow
    {
        const char* map;
        const char* order;
        const char* parameters;
        bool ok;
        const char* what;
    };
    const LoadRow rows[] = {
        {"test.map", "test.oob", "test.par", true, "all three read"},
        {"test.map", "test.oob", "", true, "no parameter file: the defaults"},
        {"missing.map", "test.oob", "test.par", false, "a missing map with good parameters"},
        {"test.map", "bad.oob", "test.par", false, "a malformed order of battle with good parameters"},
        {"test.map", "test.oob", "missing.par", false, "a missing parameter file"},
        {"test.map", "test.oob", "short.par", false, "a parameter file cut short"},
        {"test.map", "test.oob", "nodelta.par", false, "a turn length of 0"},
        {"test.map", "test.oob", "../test.par", false, "a name leaving the game folder"},
        {"test.map", "test.oob", "/etc/passwd", false, "an absolute name"},
        {"test.map", "test.oob", ".", false, "a folder"},
        {"test.map", "test.oob", "te|st.par", false, "a name with a vertical bar"},
    };
    for (const LoadRow& row : rows)
    {
        SCOPED_TRACE(row.what);
        TestEngine e;
        e.SetFileNames(row.map, row.order, row.parameters);
        EXPECT_EQ(e.Load(), row.ok) << e.ReadError().c_str();
        if (!row.ok)
        {
            // Checks that there is some message; the exact wording is tested further down for
            // values out of bounds.
            EXPECT_GT(e.ReadError().Length(), 0);
        }
    }
}

// The cut file starts with a maximum stacking of 33, which is read well before the end is missed.
// Finding 17 afterwards shows that no value takes effect until the whole file has been read.
TEST_F(CountLoad, AFailedParameterReadKeepsTheBlockAndTheCaptureFactor)
{
    TestEngine e;
    e.SetParameter(Parameters::MaximumStacking, 17);
    // The capture factor belongs to the program and not to an engine, so it outlives this test. It
    // is set to 7 to be recognisable and put back to 10 at the end.
    SetProgramCaptureFactor(7);
    e.SetFileNames("test.map", "test.oob", "short.par");
    EXPECT_FALSE(e.Load());
    EXPECT_EQ(e.Parameter(Parameters::MaximumStacking), 17);
    EXPECT_EQ(ProgramCaptureFactor(), 7);
    SetProgramCaptureFactor(10);
}

// The load runs on a separate engine that replaces the live one only on success. After a failure
// the parameters are still those of the first load, the stack is still there and the message has
// been handed out.
TEST_F(CountLoad, AFailedLoadIntoAFreshEngineLeavesTheLiveOne)
{
    TestEngine live;
    live.SetFileNames("test.map", "test.oob", "test.par");
    ASSERT_TRUE(live.Load());
    live.Put(X, Y, "team mg");
    String error;
    const bool ok = ReadIntoFreshEngine(live, [](TestEngine& fresh) {
        fresh.SetFileNames("test.map", "test.oob", "short.par");
        return fresh.Load();
    }, &error);
    // An EXPECT is enough: the checks below still say something useful if this one fails.
    EXPECT_FALSE(ok);
    EXPECT_GT(error.Length(), 0);
    EXPECT_EQ(live.Parameter(Parameters::MaximumStacking), 33);
    EXPECT_EQ(live.StackAt(X, Y).Count(), 2);
}

// A parameter value past its bound fails the load with the file, the value's
// caption and bounds and its line, and leaves the live engine as it was.
TEST_F(CountLoad, ParameterValuesBeyondTheirBoundsFailTheLoadWithTheFileAndLine)
{
    struct Row
    {
        int maximumStacking;
        int turnDelta;
        const char* error;  // empty: read
    };
    // Each bound is tried on both sides: 99999 and 1440 are accepted, 100000 and 1441 are not.
    // 2147483647, the largest 32-bit signed value, has to appear unchanged in the message, which
    // rules out wrapping or clamping before the test.
    const Row rows[] = {
        {99999, 1440, ""},
        {100000, 1, "parameter file \"bound.par\": Maximum stacking 100000 is not 0 to 99999, at or before line 2"},
        {2147483647, 1, "parameter file \"bound.par\": Maximum stacking 2147483647 is not 0 to 99999, at or before line 2"},
        {-1, 1, "parameter file \"bound.par\": Maximum stacking -1 is not 0 to 99999, at or before line 2"},
        {40, 1441, "parameter file \"bound.par\": Turn Delta 1441 is not 1 to 1440, at or before line 2"},
        {40, 0, "parameter file \"bound.par\": Turn Delta 0 is not 1 to 1440, at or before line 2"},
    };
    TestEngine live;
    live.SetFileNames("test.map", "test.oob", "test.par");
    ASSERT_TRUE(live.Load());
    live.Put(X, Y, "team mg");
    // Set after the live load, so that reading the good file cannot overwrite it before the
    // failing rows compare against it.
    SetProgramCaptureFactor(7);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.error);
        Write("bound.par", ParameterText(row.maximumStacking, false, row.turnDelta));
        // An empty message marks a row that must succeed. The same flag chooses between checking
        // the new values and checking that nothing changed.
        const bool read = row.error[0] == '\0';
        String error;
        const bool ok = ReadIntoFreshEngine(live, [](TestEngine& fresh) {
            fresh.SetFileNames("test.map", "test.oob", "bound.par");
            return fresh.Load();
        }, &error);
        EXPECT_EQ(ok, read) << error.c_str();
        if (read)
        {
            // On success the live engine holds the new battle, so its limit is the row's 99999 and
            // no longer 33.
            EXPECT_EQ(live.Parameter(Parameters::MaximumStacking), row.maximumStacking);
            // Back to the live battle of the other rows.
            ASSERT_TRUE(ReadIntoFreshEngine(live, [](TestEngine& fresh) {
                fresh.SetFileNames("test.map", "test.oob", "test.par");
                return fresh.Load();
            }));
            // The reload replaced the whole battle, including the stack placed by hand. Stack and
            // capture factor are set again because the failing rows compare against both.
            live.Put(X, Y, "team mg");
            SetProgramCaptureFactor(7);
            continue;
        }
        EXPECT_STREQ(error.c_str(), row.error);
        EXPECT_EQ(live.Parameter(Parameters::MaximumStacking), 33);
        EXPECT_EQ(live.StackAt(X, Y).Count(), 2);
        EXPECT_EQ(ProgramCaptureFactor(), 7);
    }
    // Later tests in the same program would otherwise run with 7.
    SetProgramCaptureFactor(10);
}
