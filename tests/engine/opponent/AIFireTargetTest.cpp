// Whether the opponent fires a counter at a hex: hold fire, saving
// armour-piercing loads, the special loads, objective, clearing and
// screening shots, visible enemies and the risk to its own hexes.

#include "AITestEngine.h"

#include "Parameters.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

using ai_test::AIEngine;

// The firer stands at (2, 2); targets lie straight below it, so that the
// distance is the row difference.
constexpr int kFx = 2;
// The row number of the firer is also a marker: a target row equal to it means that the firer acts
// on its own hex.
constexpr int kFy = 2;

// One case for RunRows. Each row starts from a clear map, so it depends on nothing but Prepare and
// its own fields, and the rows may stand in any order.
struct TargetRow
{
    const char* name;
    // Counters are separated by blanks. A suffix sets the state of the counter it follows: #n
    // takes a load, counted from 0, and ~n gives the hold fire range.
    const char* firer;     // the firer hex's stack
    // Counted from 1: in "team mg", position 2 is the machine gun.
    int position;          // the firing counter in it
    int targetRow;         // the target is (2, targetRow)
    // Ignored when the target row is the firer's own, as in the rows that clear mines or obstacles
    // there.
    const char* target;    // the target hex's stack
    // May be null. It runs after both stacks stand, so it can override what Prepare set, such as
    // the spotting or the control of side 0.
    std::function<void(AIEngine&)> setup;
    bool fires;
};

// A 10 x 14 clear map, side 0 automatic and to move with allowances for its
// special loads, every hex spotted by both sides; Brush is obstructing
// terrain.
void Prepare(AIEngine& engine)
{
    ASSERT_TRUE(engine.Build(10, 14));
    engine.SetControl(0, 1);
    engine.SpotEverything();
    // The elevations lie in the parameter block by terrain number, so the sum picks the entry of
    // Brush alone. The rows with cover need it.
    engine.SetParameter(static_cast<int>(Parameters::TerrainElevations) + TerrainBrush, 5);
    engine.SetSmokeAllowance(0, 5);
    engine.SetIlluminationAllowance(0, 5);
    engine.SetChemicalAllowance(0, 5);
}

void RunRows(const std::vector<TargetRow>& rows)
{
    for (const TargetRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A new engine for each row keeps smoke, objectives and counters of one case out of the
        // next.
        AIEngine engine;
        Prepare(engine);
        engine.Put(kFx, kFy, row.firer);
        // Without this test a row aimed at the own hex would put a second stack on top of the
        // firer's.
        if (row.targetRow != kFy)
            engine.Put(kFx, row.targetRow, row.target);
        if (row.setup)
            row.setup(engine);
        // This has to follow the setup: ShouldFire goes by the flags of the last computation, and
        // a tank that a setup puts on the map would otherwise not count.
        engine.CheckEnemyVehicles();
        const HexPos firer(kFx, kFy);
        const HexPos target(kFx, row.targetRow);
        EXPECT_EQ(engine.ShouldFire(engine.NodeAt(kFx, kFy, row.position), firer, target), row.fires);
    }
}

// Takes back, for side 0 and one hex, the spotting that Prepare gave to the whole map.
void Unspotted(AIEngine& engine, int x, int y)
{
    engine.SetSpotted(0, x, y, 0);
}

// The first row is the plain case that fires; the others mostly change one thing in it. The limits
// are met from both sides: with a hold fire range of 4, a target in row 6 is 4 hexes away and is
// fired at, one in row 7 is 5 away and is not. Row 10, at 8 hexes, is within the weapon's range
// and row 11, at 9, is beyond it.
TEST(AIFireTarget, VisibleEnemiesHoldFireAndTheRiskToOwnHexes)
{
    RunRows({
        {"a visible enemy team", "team mg", 2, 5, "eteam", nullptr, true},
        {"an enemy the side has not spotted", "team mg", 2, 5, "eteam", [](AIEngine& e) { Unspotted(e, 2, 5); }, false},
        {"an enemy vehicle without crew", "team mg", 2, 5, "ehulk", nullptr, false},
        {"a destroyed enemy", "team mg", 2, 5, "eteam.d", nullptr, false},
        {"an enemy weapon alone", "team mg", 2, 5, "emg", nullptr, false},
        {"an own hex", "team mg", 2, 5, "team", nullptr, false},
        {"beyond the weapon's range", "team mg", 2, 11, "eteam", nullptr, false},
        {"hold fire beyond 4 hexes", "team mg~4", 2, 7, "eteam", nullptr, false},
        {"hold fire at 4 hexes", "team mg~4", 2, 6, "eteam", nullptr, true},
        {"no hold fire range", "team mg~0", 2, 10, "eteam", nullptr, true},
        {"a manual side holds no fire", "team mg~4", 2, 7, "eteam", [](AIEngine& e) { e.SetControl(0, 0); }, true},
        {"a shell beside an own hex", "crew mortar", 2, 6, "eteam", [](AIEngine& e) { e.Put(2, 7, "team"); }, false},
        {"a shell two hexes from an own hex", "crew mortar", 2, 6, "eteam", [](AIEngine& e) { e.Put(2, 8, "team"); },
         true},
        {"a shell beside an undamaged collateral objective", "crew mortar", 2, 6, "eteam",
         [](AIEngine& e) { e.SetObjective(3, 6, 3, 40); }, false},
        {"a rifle beside an own hex: no spread", "team mg", 2, 6, "eteam", [](AIEngine& e) { e.Put(2, 7, "team"); },
         true},
    });
}

TEST(AIFireTarget, SpecialLoads)
{
    // The enemy's hexes are unspotted unless the row spots them: only the
    // special load's own test can make the shot.
    const auto hideTarget = [](AIEngine& e) { Unspotted(e, 2, 5); };
    // The flare rows cut the visibility to 2, which puts the target, 4 hexes away, out of sight;
    // the same flare at full visibility is refused.
    RunRows({
        {"demoralize a steady team", "team special#1", 2, 5, "eteam", hideTarget, true},
        {"demoralize a demoralized team", "team special#1", 2, 5, "eteam.m", hideTarget, false},
        {"demoralize out of range", "team special#1", 2, 9, "eteam", [](AIEngine& e) { Unspotted(e, 2, 9); }, false},
        {"stun a steady team", "team special#0", 2, 5, "eteam", hideTarget, true},
        {"stun a pinned team", "team special#0", 2, 5, "eteam.p", hideTarget, false},
        {"stun a disrupted team", "team special#0", 2, 5, "eteam.x", hideTarget, false},
        {"a beam at a steady team", "team projector", 2, 5, "eteam", hideTarget, true},
        {"a beam across an own hex", "team projector", 2, 5, "eteam",
         [](AIEngine& e) {
             // This setup takes the place of hideTarget, so it must hide the enemy itself;
             // otherwise the ordinary shot at a visible enemy could decide the row.
             Unspotted(e, 2, 5);
             e.Put(2, 4, "team");
         },
         false},
        {"a set-up weapon's load at a team outside its arc", "team special.s^1#1", 2, 5, "eteam", hideTarget, false},
        {"smoke on a visible enemy", "crew mortar#1", 2, 6, "eteam", nullptr, true},
        {"smoke where smoke lies", "crew mortar#1", 2, 6, "eteam", [](AIEngine& e) { e.SetSmoke(2, 6, 1); }, false},
        {"smoke on an unspotted enemy", "crew mortar#1", 2, 6, "eteam", [](AIEngine& e) { Unspotted(e, 2, 6); }, false},
        {"illumination of a dark enemy hex", "crew mortar#2", 2, 8, "eteam", nullptr, true},
        {"illumination of a lit hex", "crew mortar#2", 2, 8, "eteam",
         [](AIEngine& e) { e.SetHexFlags(2, 8, HexLit); }, false},
        {"illumination reaching an own hex", "crew mortar#2", 2, 8, "eteam", [](AIEngine& e) { e.Put(3, 10, "team"); },
         false},
        {"gas on a visible enemy", "crew gasmortar", 2, 6, "eteam", nullptr, true},
        {"gas on an unspotted enemy", "crew gasmortar", 2, 6, "eteam", [](AIEngine& e) { Unspotted(e, 2, 6); }, false},
        {"a flare beyond sight but in line", "team lamp", 2, 6, "eteam", [](AIEngine& e) { e.SetVisibility(2); }, true},
        {"a flare at an empty hex beyond sight", "team lamp", 2, 6, "", [](AIEngine& e) { e.SetVisibility(2); }, true},
        {"a flare at a hex in sight", "team lamp", 2, 6, "eteam", nullptr, false},
        {"a flare at an own hex beyond sight", "team lamp", 2, 6, "team", [](AIEngine& e) { e.SetVisibility(2); },
         false},
        {"a spotting load into cover in sight", "team lamp#1", 2, 5, "",
         [](AIEngine& e) { e.SetTerrain(2, 5, TerrainBrush); }, true},
        {"a spotting load into the open", "team lamp#1", 2, 5, "", nullptr, false},
    });
}

// Most target hexes here hold no enemy, so the reason to fire must come from the objective, the
// obstacles or the enemy one hex further on. The refusals mostly repeat a row that fires with one
// condition changed.
TEST(AIFireTarget, ObjectivesClearingAndScreens)
{
    const auto objective = [](int owner, bool variant, int terrain) {
        // The values are captured by copy because the setup runs later, inside RunRows, when the
        // parameters of the outer call are gone.
        return [=](AIEngine& e) {
            e.SetObjective(2, 5, 0, owner, variant);
            e.SetTerrain(2, 5, terrain);
        };
    };
    RunRows({
        {"an enemy objective in cover", "team mg", 2, 5, "", objective(40, false, TerrainBrush), true},
        {"after firing once", "team mg$1", 2, 5, "", objective(40, false, TerrainBrush), false},
        {"a hidden objective", "team mg", 2, 5, "", objective(40, true, TerrainBrush), false},
        {"an own objective", "team mg", 2, 5, "", objective(41, false, TerrainBrush), false},
        {"an objective in the open", "team mg", 2, 5, "", objective(40, false, TerrainClear), false},
        {"a single-use weapon keeps its shot", "team bazooka", 2, 5, "", objective(40, false, TerrainBrush), false},
        {"demolish obstacles next door", "team sapper", 2, 3, "",
         [](AIEngine& e) { e.SetHexFlags(2, 3, HexObstacles); }, true},
        {"demolish an own fortification", "team sapper", 2, 3, "",
         [](AIEngine& e) {
             e.SetHexFlags(2, 3, HexObstacles);
             // The obstacles alone would draw the shot, as in the row before; the owner, side 0,
             // is what stops it.
             e.SetFortificationOwner(2, 3, 0);
         },
         false},
        {"demolish in an own hex", "team sapper", 2, 3, "team", [](AIEngine& e) { e.SetHexFlags(2, 3, HexObstacles); },
         false},
        {"nothing to demolish", "team sapper", 2, 3, "", nullptr, false},
        {"clear a booby trap next door", "team sapper#2", 2, 3, "",
         [](AIEngine& e) { e.SetHexFlags(2, 3, HexBoobyTrap); }, true},
        {"clear mines in the own hex", "team sapper#1", 2, 2, "", [](AIEngine& e) { e.SetHexFlags(2, 2, HexApMine); },
         true},
        {"clear obstacles in the own hex", "team sapper#2", 2, 2, "",
         [](AIEngine& e) { e.SetHexFlags(2, 2, HexObstacles); }, true},
        {"nothing to clear in the own hex", "team sapper#1", 2, 2, "", nullptr, false},
        {"screen an enemy beyond the next hex", "team candle", 2, 3, "", [](AIEngine& e) { e.Put(2, 4, "eteam"); }, true},
        {"nothing to screen", "team candle", 2, 3, "", nullptr, false},
        {"smoke of a longer range is no screen", "team smoker", 2, 3, "", [](AIEngine& e) { e.Put(2, 4, "eteam"); },
         false},
        {"an own hex beyond", "team candle", 2, 3, "", [](AIEngine& e) { e.Put(2, 4, "team"); }, false},
        {"smoke already next door", "team candle", 2, 3, "",
         [](AIEngine& e) {
             // The enemy has to be there, or the row would be refused for having nothing to
             // screen.
             e.Put(2, 4, "eteam");
             // A last argument of 0 still lays smoke; it does not mean a hex without any.
             e.SetSmoke(2, 3, 0);
         },
         false},
    });
}

TEST(AIFireTarget, ArmourPiercingLoadsAreSavedForVehicles)
{
    // Loads: penetration 39, 40, 64 with lethality 199, then the same with
    // lethality 200; a heavy charge (200, 64) is no armour-piercing load.
    const bool saved[6] = {false, true, true, false, true, false};
    // The load number runs through the three penetrations first: load 1 is 40 with lethality 199
    // and is saved, load 4 is 40 with 200 and is saved too, load 5 is 64 with 200 and is not.
    for (int load = 0; load < 6; ++load)
    {
        SCOPED_TRACE("load " + std::to_string(load));
        // The rows keep only a pointer into this string, so it must live until RunRows returns.
        const std::string firer = "team piercer#" + std::to_string(load);
        // The tank stands far from the target: a live enemy vehicle anywhere makes the side save
        // the load, unless the target hex itself holds a vehicle.
        RunRows({
            {"an enemy vehicle elsewhere", firer.c_str(), 2, 5, "eteam", [](AIEngine& e) { e.Put(8, 12, "etank"); },
             !saved[load]},
            {"no enemy vehicle", firer.c_str(), 2, 5, "eteam", nullptr, true},
            {"a destroyed enemy vehicle", firer.c_str(), 2, 5, "eteam", [](AIEngine& e) { e.Put(8, 12, "etank.d"); },
             true},
            {"the target holds the vehicle", firer.c_str(), 2, 5, "eteam etruck",
             [](AIEngine& e) { e.Put(8, 12, "etank"); }, true},
        });
    }
}

// ShouldFire does not search the map for vehicles itself, so whoever changes the counters must
// call CheckEnemyVehicles before asking again.
TEST(AIFireTarget, TheVehicleFlagsAreTheLastOnesComputed)
{
    AIEngine engine;
    Prepare(engine);
    engine.Put(kFx, kFy, "team piercer#1");
    engine.Put(2, 5, "eteam");
    engine.CheckEnemyVehicles();
    engine.Put(8, 12, "etank");  // arrives after the flags were computed
    const ListNode<Counter>* weapon = engine.NodeAt(kFx, kFy, 2);
    // Load 1 is one of the saved loads, yet it is fired with the tank already on the map, because
    // the flags still say that there is none.
    EXPECT_TRUE(engine.ShouldFire(weapon, HexPos(kFx, kFy), HexPos(2, 5)));
    engine.CheckEnemyVehicles();
    EXPECT_FALSE(engine.ShouldFire(weapon, HexPos(kFx, kFy), HexPos(2, 5)));
}

} // namespace
