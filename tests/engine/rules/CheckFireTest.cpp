// Fire and support legality.

#include "MoveTestEngine.h"

#include "HexGeometry.h"

#include <gtest/gtest.h>

using movetest::MapFile;
using movetest::Sel;
using movetest::TestEngine;

namespace
{

// Five columns, eight rows of Clear; (2, 3) Trees ten metres high, (4, 6)
// Water, (0, 7) Jungle, (4, 7) Shallow. Lines along column 2 are straight.
const std::string FireMap =
    MapFile({"     ", "     ", "     ", "  f  ", "     ", "     ", "    a", "j   u"});

// Gives a test its own engine on FireMap. Trees of height 10 make (2, 3) block the lines along
// column 2, and indirect fire out of jungle is switched off so that its refusal can be reached.
struct Fixture
{
    TestEngine e;
    Fixture()
    {
        // EXPECT and not ASSERT, because the fatal form returns from the function, which does not
        // compile in a constructor.
        EXPECT_TRUE(e.Build(FireMap));
        // The elevations are a run of parameters, one per terrain; the cast lets the terrain
        // number be added to the first.
        e.SetParameter(int(Parameters::TerrainElevations) + TerrainTrees, 10);
        e.SetParameter(Parameters::JungleIndirectFire, 0);
        // Has to follow a change of heights; the cave test calls it again after raising a hex.
        e.TerrainChanged();
    }
};

} // namespace

TEST(CheckFire, RefusalsOfOneWeapon)
{
    struct Row
    {
        const char* name;
        HexPos hex;
        const char* stack;
        std::vector<int> selected;
        HexPos target;
        const char* text;
        // Last and with a default, so that rows on a plain hex can leave it out.
        std::uint32_t hexFlags = 0;
    };
    // The three hexes lie in one column: near is 2 hexes from f over open ground, far is 6 away
    // behind the trees.
    const HexPos f(2, 0);
    const HexPos near(2, 2);
    const HexPos far(2, 6);
    // In the stack texts $ gives the fires spent, # the load and ^ the facing. Crews face Up
    // unless ^ says otherwise, and near lies below f, so the weapons bound to a facing are refused
    // until ^8 turns the crew to Dn. Several rows with an empty text change one detail of a
    // refused row, which shows that this detail caused the refusal.
    const Row rows[] = {
        {"a weapon without loads", f, "crew kit", {2}, near, "Weapon cannot fire"},
        {"a destroyed gun", f, "crew atgun.d", {2}, near, "Destroyed gun cannot fire"},
        {"a weapon without its crew", f, "mg", {1}, near, "Weapon is uncrewed"},
        {"fires spent", f, "crew mg$3", {2}, near, "Firing allowance of weapon exceeded"},
        {"a clearing load allows one fire: spent 1", f, "crew sweeper$1", {2}, near,
         "Firing allowance of weapon exceeded"},
        {"a clearing load allows one fire: spent 2", f, "crew sweeper$2", {2}, near,
         "Firing allowance of weapon exceeded"},
        {"aboard a ship", f, "ship crew mg", {3}, near, "Unit cannot fire while passenger"},
        {"aboard a truck", f, "truck crew mg", {3}, near, "Unit cannot fire while passenger"},
        {"a remote control", f, "crew control", {2}, near, "Remote Controls cannot be fired"},
        {"smoke without allowance", f, "crew mortar#1", {2}, near, "Current side has no smoke allowance"},
        {"illumination without allowance", f, "crew mortar#2", {2}, near,
         "Current side has no illumination allowance"},
        {"mines without allowance", f, "crew pack#0", {2}, near, "Current side has no mine allowance"},
        {"gas without allowance", f, "crew pack#1", {2}, near, "Current side has no chemical allowance"},
        {"single use smoke needs no allowance", f, "crew smokepot", {2}, near, ""},
        {"indirect fire from jungle", {0, 7}, "crew mortar", {2}, {0, 5},
         "Indirect Fire not possible from Jungle hexes"},
        {"a tank with riders", f, "tank rifles tank/1", {3}, near, "Vehicle with external riders cannot fire"},
        {"a tank without riders", f, "tank tank/1", {2}, near, ""},
        {"a diving vehicle in water", {4, 6}, "sub sub/1", {2}, {4, 4}, "Diving vehicles cannot fire while in water"},
        {"a crew-served weapon in shallow water", {4, 7}, "crew mg", {2}, {4, 5},
         "Crew-served weapons cannot be fired from Shallow Water"},
        {"a remote vehicle's weapon without control", f, "drone drone/1", {2}, near,
         "Weapon on Remote Control vehicle cannot fire without control"},
        {"an unattended charge without control", f, "satchel", {1}, near,
         "Remote Control Weapon cannot fire without control"},
        {"a crew in gas", f, "crew mg", {2}, near, "Crew is incapacitated by gas", HexGas},
        {"a crew in gas with masks on", f, "crew.k mg", {2}, near, "", HexGas},
        {"set up, target behind", f, "crew mg.s", {2}, near, "Weapon can only fire in direction of facing"},
        {"in line, target behind the crew", f, "crew bazooka", {2}, near,
         "Weapon can only fire in direction of facing"},
        {"in line, target ahead of the crew", f, "crew^8 bazooka", {2}, near, ""},
        {"inside the minimum range", f, "crew mortar", {2}, {2, 1}, "Range is less than weapon minimum"},
        {"beyond the maximum range", f, "crew sweeper", {2}, near, "Range exceeds weapon maximum"},
        {"woods in the way", f, "crew mg", {2}, far, "Line-Of-Sight is blocked by terrain at (2, 3)"},
        {"indirect fire over the woods", f, "crew mortar", {2}, far, ""},
        {"the same mortar firing directly", f, "crew mortar#3", {2}, far,
         "Line-Of-Sight is blocked by terrain at (2, 3)"},
        {"a light beam needs the line", f, "crew lamp", {2}, far, "Line-Of-Sight is blocked by terrain at (2, 3)"},
        {"a light beam in range", f, "crew lamp", {2}, near, ""},
        {"a light beam beyond its range", {2, 7}, "crew lamp", {2}, {2, 0}, "Range exceeds weapon maximum"},
    };
    for (const Row& row : rows)
    {
        // A new engine for each row, since an allowed fire turns the crew, and stacks or flags
        // left on the map would reach later rows.
        Fixture fx;
        fx.e.Put(row.hex.x, row.hex.y, row.stack);
        if (row.hexFlags)
            fx.e.SetHexFlags(row.hex.x, row.hex.y, row.hexFlags);
        const Selection s = Sel(row.hex.x, row.hex.y, row.selected);
        // With one weapon selected the text is that weapon's own reason; the next test covers
        // wider selections.
        EXPECT_EQ(fx.e.DirectFireText(s, row.target), String(row.text)) << row.name;
    }
}

// Shows how the reasons of single weapons become one answer. One refused weapon gives its own
// text; two refused weapons, or a selection without any weapon, give the general one.
TEST(CheckFire, SelectionLevelTexts)
{
    Fixture f;
    f.e.Put(2, 0, "crew sweeper pair sweeper");
    EXPECT_EQ(f.e.DirectFireText(Selection(HexPos(2, 0)), {2, 2}), String("No units have been selected to fire"));
    EXPECT_EQ(f.e.DirectFireText(Sel(2, 0, {2, 4}), {2, 2}), String("No valid firing units have been selected"))
        << "two weapons tried";
    EXPECT_EQ(f.e.DirectFireText(Sel(2, 0, {2}), {2, 2}), String("Range exceeds weapon maximum")) << "one weapon";
    EXPECT_EQ(f.e.DirectFireText(Sel(2, 0, {1}), {2, 2}), String("No valid firing units have been selected"))
        << "no weapon at all";
    f.e.Put(3, 3, "eteam emg");
    // The enemy weapon has its crew beside it, so the side is what refuses it.
    EXPECT_EQ(f.e.DirectFireText(Sel(3, 3, {2}), {3, 5}), String("Cannot fire units from other side"));
    // The first weapon that may fire decides.
    f.e.Put(2, 0, "crew sweeper pair mg");
    // Put has replaced the stack, so position 4 is now the mg. The sweeper at 2 still fails on
    // range, but one weapon that may fire is enough.
    EXPECT_EQ(f.e.DirectFireText(Sel(2, 0, {2, 4}), {2, 2}), String(""));
}

// The blocking hex must match the latest text. If the old hex stayed after a refusal for range,
// the caller would scroll to woods that have nothing to do with it.
TEST(CheckFire, BlockingHexIsTheLastTestsOnly)
{
    Fixture f;
    f.e.Put(2, 0, "crew mg pair sweeper");
    EXPECT_EQ(f.e.DirectFireText(Sel(2, 0, {2}), {2, 6}), String("Line-Of-Sight is blocked by terrain at (2, 3)"));
    EXPECT_EQ(f.e.BlockingHex(), HexPos(2, 3)) << "the caller scrolls there";
    // The next check fails on range: its text, and no blocking hex.
    EXPECT_EQ(f.e.DirectFireText(Sel(2, 0, {4}), {2, 2}), String("Range exceeds weapon maximum"));
    // A default HexPos stands for no blocking hex.
    EXPECT_EQ(f.e.BlockingHex(), HexPos());
    // A weapon that sees resets what an earlier weapon of the same check left.
    EXPECT_EQ(f.e.DirectFireText(Sel(2, 0, {2}), {2, 2}), String(""));
    EXPECT_EQ(f.e.BlockingHex(), HexPos());
}

// Visibility is 3: (2, 2) is 2 hexes away and passes, (1, 5) is farther than 3. The text differs
// from the one for the weapon's own range.
TEST(CheckFire, DetectionNeedingAVisibleTarget)
{
    Fixture f;
    f.e.SetVisibility(3);
    f.e.Put(2, 0, "crew lamp#1");
    EXPECT_EQ(f.e.DirectFireText(Sel(2, 0, {2}), {1, 5}), String("Range exceeds maximum visibility"));
    EXPECT_EQ(f.e.DirectFireText(Sel(2, 0, {2}), {2, 2}), String(""));
}

TEST(CheckFire, AllowedFireTurnsTheCrewToTheNearerBoundary)
{
    // (3, 3) lies on the boundary of the Up and UpR sectors of (2, 4).
    Fixture f;
    Direction d1, d2;
    DirectionsToward(2, 4, 3, 3, d1, d2);
    // The facings expected below rest on these two directions, so another answer stops the test
    // here.
    ASSERT_EQ(d1, Direction(Direction::Up));
    ASSERT_EQ(d2, Direction(Direction::UpR));
    // ^32 is UpL, one step from Up and two from UpR, so the crew turns to Up.
    f.e.Put(2, 4, "crew^32 mg");
    ASSERT_EQ(f.e.DirectFireText(Sel(2, 4, {2}), {3, 3}), String(""));
    EXPECT_EQ(f.e.CounterAt(2, 4, 1).Facing(), Direction(Direction::Up));
    // ^4 is DnR, one step from UpR and two from Up, so the same target now gives the other
    // boundary.
    f.e.Put(2, 4, "crew^4 mg");
    ASSERT_EQ(f.e.DirectFireText(Sel(2, 4, {2}), {3, 3}), String(""));
    EXPECT_EQ(f.e.CounterAt(2, 4, 1).Facing(), Direction(Direction::UpR));
    // A refused fire turns nobody.
    f.e.Put(2, 4, "crew^4 sweeper");
    // Any refusal will do here, so the text is just compared with the empty one.
    EXPECT_NE(f.e.DirectFireText(Sel(2, 4, {2}), {3, 3}), String(""));
    EXPECT_EQ(f.e.CounterAt(2, 4, 1).Facing(), Direction(Direction::DnR));
}

// The facing of a bunker or cave limits fire out of it. The bunker's target lies to Dn, so it is
// refused while the bunker faces Up and allowed once it faces Dn. The cave faces Dn and refuses
// the target above it.
TEST(CheckFire, CavesAndFortifications)
{
    Fixture f;
    f.e.SetHexFlags(2, 0, HexBunker);
    f.e.SetFortificationFacing(2, 0, Direction::Up);
    f.e.Put(2, 0, "crew fgun");
    EXPECT_EQ(f.e.DirectFireText(Sel(2, 0, {2}), {2, 2}), String("Cannot fire out of rear of fortification"));
    f.e.SetFortificationFacing(2, 0, Direction::Dn);
    EXPECT_EQ(f.e.DirectFireText(Sel(2, 0, {2}), {2, 2}), String(""));

    f.e.SetHexFlags(2, 5, HexCave);
    f.e.SetFortificationOwner(2, 5, 0);
    f.e.SetFortificationFacing(2, 5, Direction::Dn);
    f.e.Put(2, 5, "crew mg");
    EXPECT_EQ(f.e.DirectFireText(Sel(2, 5, {2}), {2, 3}), String("Unit cannot fire behind Cave"));
    EXPECT_EQ(f.e.DirectFireText(Sel(2, 5, {2}), {2, 7}), String(""));
    // A cave without a facing sees out unless the ground rises beside it.
    f.e.SetFortificationFacing(2, 5, Direction());
    EXPECT_EQ(f.e.DirectFireText(Sel(2, 5, {2}), {2, 3}), String(""));
    // (2, 4) lies between the cave and its target. One level higher, it closes that side although
    // the cave has no facing.
    f.e.Map::HexAt(2, 4).level = 1;
    f.e.TerrainChanged();
    EXPECT_EQ(f.e.DirectFireText(Sel(2, 5, {2}), {2, 3}), String("Unit cannot fire behind Cave"));
}

// The check takes both hexes as arguments, so the firer is never put on the map. The mouth looks
// to Dn: (2, 7) is in front and (2, 2) behind. A firer in the adjacent hex (2, 4) is let through
// although it is also on the closed side.
TEST(CheckFire, FireIntoACave)
{
    Fixture f;
    f.e.SetHexFlags(2, 5, HexCave);
    f.e.SetFortificationOwner(2, 5, 1);
    f.e.SetFortificationFacing(2, 5, Direction::Dn);
    f.e.Put(2, 5, "eteam");
    const Counter firer = f.e.MakeCounter("mg");
    EXPECT_TRUE(f.e.CanFireIntoCave(firer, {2, 7}, {2, 5})) << "into the cave's mouth";
    EXPECT_FALSE(f.e.CanFireIntoCave(firer, {2, 2}, {2, 5})) << "from behind";
    EXPECT_TRUE(f.e.CanFireIntoCave(firer, {2, 4}, {2, 5})) << "from next door";
    // The enemy team is still inside; changing the owner alone allows the shot from (2, 2) that
    // was refused before.
    f.e.SetFortificationOwner(2, 5, 0);
    EXPECT_TRUE(f.e.CanFireIntoCave(firer, {2, 2}, {2, 5})) << "a cave not held by its owner";
}

// A weapon alone in its hex is normally refused as uncrewed. The grenade may still go off where it
// lies, if an own unit is beside it and its condition is high enough.
TEST(CheckFire, DetonationInPlaceAndUnattendedCharges)
{
    Fixture f;
    f.e.Put(2, 2, "grenade");
    EXPECT_FALSE(f.e.CanDetonateInPlace(f.e.At(2, 2, 1), 2, 2)) << "no own unit beside it";
    f.e.Put(2, 1, "rifles");
    EXPECT_TRUE(f.e.CanDetonateInPlace(f.e.At(2, 2, 1), 2, 2));
    EXPECT_EQ(f.e.DirectFireText(Sel(2, 2, {1}), {2, 2}), String(""));
    // 75 itself already fails. With detonation in place ruled out, the ordinary crew rule applies
    // again and gives the text.
    f.e.CounterAt(2, 2, 1).SetCondition(75);
    EXPECT_FALSE(f.e.CanDetonateInPlace(f.e.At(2, 2, 1), 2, 2)) << "condition must exceed 75";
    EXPECT_EQ(f.e.DirectFireText(Sel(2, 2, {1}), {2, 2}), String("Weapon is uncrewed"));

    // An unattended charge fires where it lies, even on the enemy's turn.
    f.e.Put(3, 3, "satchel");
    // The satchel is side 0's and the turn is now side 1's. It is aimed at its own hex; aimed at
    // another, it is refused for lack of control, as in the table above.
    f.e.SetSide(1);
    EXPECT_EQ(f.e.DirectFireText(Sel(3, 3, {1}), {3, 3}), String(""));
}

// An armed timer does not replace the crew until it has run down: at 1 the weapon is refused, at 0
// it fires with nobody beside it.
TEST(CheckFire, TimedWeaponFiresWithoutItsCrew)
{
    Fixture f;
    f.e.Put(2, 0, "mg");
    // A reference into the stack, so the next check sees the timer set through it.
    Counter& mg = f.e.CounterAt(2, 0, 1);
    mg.SetStatus2(Counter::TimerArmed);
    mg.SetTimer(1);
    EXPECT_EQ(f.e.DirectFireText(Sel(2, 0, {1}), {2, 2}), String("Weapon is uncrewed"));
    mg.SetTimer(0);
    EXPECT_EQ(f.e.DirectFireText(Sel(2, 0, {1}), {2, 2}), String(""));
}

// CanWeaponFireAt only answers yes or no. It keeps the text of the last DirectFireText and turns
// no crew, so code that wants to show a reason has to ask through DirectFireText.
TEST(CheckFire, NonReportingTestsLeaveTheReason)
{
    Fixture f;
    f.e.Put(2, 0, "crew mg rifles sweeper");
    EXPECT_EQ(f.e.DirectFireText(Sel(2, 0, {4}), {2, 2}), String("Range exceeds weapon maximum"));
    // The trees stop this shot, yet the reason read below is still the sweeper's range.
    EXPECT_FALSE(f.e.CanWeaponFireAt(f.e.At(2, 0, 2), {2, 0}, {2, 6}));
    EXPECT_EQ(f.e.BlockingHex(), HexPos()) << "reset afterwards";
    EXPECT_EQ(f.e.FireReason(), String("Range exceeds weapon maximum"));
    EXPECT_TRUE(f.e.CanWeaponFireAt(f.e.At(2, 0, 2), {2, 0}, {2, 2}));
    EXPECT_FALSE(f.e.CanWeaponFireAt(f.e.At(2, 0, 1), {2, 0}, {2, 2})) << "a team is no weapon";
    EXPECT_EQ(f.e.CounterAt(2, 0, 1).Facing(), Direction(Direction::Up)) << "only an allowed fire text turns crews";
}

// The last argument is the load: for the mortar 1 is smoke, 2 illumination and 3 direct fire. Load
// 9 does not exist and gives no refusal, so an empty text does not prove that there is such a
// load.
TEST(CheckFire, SupportLoads)
{
    Fixture f;
    const UnitItem* mortar = f.e.Unit("mortar");
    EXPECT_EQ(f.e.SupportFireText(mortar, 0, 0), String(""));
    EXPECT_EQ(f.e.SupportFireText(mortar, 0, 1), String("Current side has no smoke allowance"));
    EXPECT_EQ(f.e.SupportFireText(mortar, 0, 2), String("Current side has no illumination allowance"));
    EXPECT_EQ(f.e.SupportFireText(mortar, 0, 3), String("Direct Fire load cannot be used for support"));
    EXPECT_EQ(f.e.SupportFireText(mortar, 0, 9), String("")) << "no such load";
    f.e.SetSmokeAllowance(0, 1);
    f.e.SetIlluminationAllowance(0, 2);
    EXPECT_EQ(f.e.SupportFireText(mortar, 0, 1), String(""));
    EXPECT_EQ(f.e.SupportFireText(mortar, 0, 2), String(""));
    EXPECT_EQ(f.e.SupportFireText(f.e.Unit("smokepot"), 0, 0), String("Direct Fire load cannot be used for support"))
        << "single use needs no smoke allowance, but a direct load is no support";
    EXPECT_EQ(f.e.SupportFireText(f.e.Unit("plane"), 0, 0), String("")) << "aircraft support with direct loads";
    EXPECT_EQ(f.e.SupportFireText(f.e.Unit("tank"), 0, 0), String("Direct Fire load cannot be used for support"));
}

// An allowance has to be at least 1. The negative value shows that the check is not just for a
// number other than 0.
TEST(CheckFire, SideAllowancesCountFromOne)
{
    Fixture f;
    f.e.Put(2, 0, "crew mortar#1");
    f.e.SetSmokeAllowance(0, -2);
    EXPECT_EQ(f.e.DirectFireText(Sel(2, 0, {2}), {2, 2}), String("Current side has no smoke allowance"));
    f.e.SetSmokeAllowance(0, 1);
    EXPECT_EQ(f.e.DirectFireText(Sel(2, 0, {2}), {2, 2}), String(""));
}
