/*
 * Checks how the rules engine decides which hexes each of the two sides has spotted, and what
 * follows from it. Maps are small text grids on which stacks are placed by name; the tests then
 * run a full rebuild, a spotting of one hex or area, or an update, and read the per-side grids
 * back. Table rows cover single rules, and each rebuild is also compared with a plain reference
 * rebuild. Later tests follow state kept between calls: the grids, the marks on changed hexes, the
 * snapshot of earlier values and the hidden flag of counters. The map has to be built before
 * stacks or flags are set.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ReferenceSpotting.h"
#include "RulesFixture.h"
#include "SightMaps.h"
#include "Spotted.h"
#include "Units.h"
#include "Zone.h"

using rulestest::MapText;

namespace
{

using SpottedEngine = rulestest::Engine<Spotted>;

// Seven columns by five rows.
const std::vector<std::string> ClearRows = {"       ", "       ", "       ", "       ", "       "};
// Has the same shape as the clear rows because MapText takes the two together. With one level
// throughout, only terrain can tell two test maps apart.
const std::vector<std::string> FlatLevels = {"0000000", "0000000", "0000000", "0000000", "0000000"};

// The rows come in by value, so the shared clear map stays as it is and calls can be nested to
// change several hexes. The row is indexed first, by y, and nothing is range checked: x must be 0
// to 6 and y 0 to 4.
std::vector<std::string> With(std::vector<std::string> rows, int x, int y, char c)
{
    rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = c;
    return rows;
}

// One expected spotted value: side, hex, value.
struct Value
{
    int side;
    int x;
    int y;
    // 0 is unspotted, 1 is spotted only from a hex without visible units, 2 is spotted from a hex
    // with visible ones.
    int value;
};

// One map with its stacks and the values to find after a rebuild. The expected list names only the
// hexes that matter to the rule; the comparison with the plain form covers the rest of the map.
struct RebuildCase
{
    const char* name;
    std::vector<std::string> terrain;
    // Runs on a map already built and before the rebuild, so it can place stacks, flags, zones,
    // fog and visibility but sees no spotting results.
    std::function<void(SpottedEngine&)> setup;
    std::vector<Value> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the row
// type; without it a failing row would be printed as raw bytes.
void PrintTo(const RebuildCase& row, std::ostream* out)
{
    *out << row.name << ": " << row.expected.size() << " spotted values";
}

class SpottedRebuildCases : public ::testing::TestWithParam<RebuildCase>
{
};

TEST_P(SpottedRebuildCases, GivesTheSpottedValues)
{
    const RebuildCase& c = GetParam();
    SpottedEngine engine;
    engine.Build(MapText(c.terrain, FlatLevels));
    c.setup(engine);
    engine.RecomputeSpotting();
    for (const Value& v : c.expected)
        EXPECT_EQ(engine.SpottedValue(v.side, v.x, v.y), v.value)
            << "side " << v.side << " at (" << v.x << ", " << v.y << ")";
    // The plain form of the rebuild gives the same grids.
    std::vector<int> fast;
    // The values are stored by position alone, so the loop order of side, x, y has to match the
    // comparing loop below.
    for (int side = 0; side < 2; ++side)
        for (int x = 0; x < engine.Width(); ++x)
            for (int y = 0; y < engine.Height(); ++y)
                fast.push_back(engine.SpottedValue(side, x, y));
    // Works on the same engine and replaces its grids, which is why the first results were copied
    // out beforehand.
    ReferenceRecomputeSpotting(engine);
    std::size_t i = 0;
    for (int side = 0; side < 2; ++side)
        for (int x = 0; x < engine.Width(); ++x)
            for (int y = 0; y < engine.Height(); ++y)
                EXPECT_EQ(engine.SpottedValue(side, x, y), fast[i++]) << "plain form, side " << side << " at ("
                                                                         << x << ", " << y << ")";
}

std::vector<RebuildCase> RebuildCases()
{
    return {
        {"EnemiesInTheOpenSpotEachOtherFromVisibleHexes", ClearRows,
         [](SpottedEngine& e) {
             // Four columns of open ground lie between the teams. Each side ends with 2 for both
             // occupied hexes, its own included, while the empty hex (3, 2) stays 0.
             e.Put(1, 2, "team");
             e.Put(5, 2, "eteam");
         },
         {{0, 1, 2, 2}, {1, 5, 2, 2}, {1, 1, 2, 2}, {0, 5, 2, 2}, {0, 3, 2, 0}, {1, 3, 2, 0}}},
        {"WoodsBetweenKeepEnemiesUnspotted", With(ClearRows, 3, 2, 'f'),
         [](SpottedEngine& e) {
             // Both teams stand in column 3, so the woods at (3, 2) lie on the straight line
             // between them and block both looks. Each side still holds 2 for its own hex.
             e.Put(3, 0, "team");
             e.Put(3, 4, "eteam");
         },
         {{1, 3, 0, 0}, {0, 3, 4, 0}, {0, 3, 0, 2}, {1, 3, 4, 2}}},
        {"BeyondTheVisibilityNothingIsSpotted", ClearRows,
         [](SpottedEngine& e) {
             // The teams are six hexes apart, twice the visibility, so the open ground alone does
             // not help either of them.
             e.SetVisibility(3);
             e.Put(0, 2, "team");
             e.Put(6, 2, "eteam");
         },
         {{1, 0, 2, 0}, {0, 6, 2, 0}}},
        {"ALitHexIsSpottedFromTheWholeMap", ClearRows,
         [](SpottedEngine& e) {
             e.SetVisibility(3);
             e.Put(0, 2, "team");
             e.Put(6, 2, "eteam");
             // The stacks and visibility are those of the row before, so the flag alone makes the
             // difference. It works one way: side 0 gains the lit hex, while the unlit (0, 2)
             // stays 0 for side 1.
             e.SetHexFlags(6, 2, HexLit);
         },
         // The lit hex is seen, and from it the far team (its look at the
         // team goes beyond the visibility only because the team's hex is
         // looked at from the lit one's whole-map square).
         {{0, 6, 2, 2}, {1, 0, 2, 0}}},
        {"AHexInAnIlluminationZoneIsSpottedFromTheWholeMap", ClearRows,
         [](SpottedEngine& e) {
             e.SetVisibility(3);
             e.Put(0, 2, "team");
             e.Put(6, 2, "eteam");
             Zone zone;
             zone.side = 0;
             zone.x = 6;
             zone.y = 1;
             // The zone is centred on (6, 1), so this radius is what brings the target at (6, 2)
             // into it.
             zone.radius = 1;
             e.AddZone(zone);
         },
         {{0, 6, 2, 2}, {1, 0, 2, 0}}},
        {"AnEmptyHexWithoutFeaturesStaysUnspotted", ClearRows, [](SpottedEngine& e) { e.Put(1, 2, "team"); },
         {{0, 2, 2, 0}, {1, 2, 2, 0}, {0, 1, 2, 2}}},
        {"MinesOnAnEmptyHexAreSpottedByBothSides", ClearRows,
         [](SpottedEngine& e) {
             e.Put(1, 2, "team");
             e.Put(5, 2, "eteam");
             // No unit stands at (3, 0). The mine flag alone makes the empty hex worth spotting,
             // and each side needs its own team on the map to look at it.
             e.SetHexFlags(3, 0, HexApMine);
         },
         {{0, 3, 0, 2}, {1, 3, 0, 2}}},
        {"LitFlagsAloneAreNoFeature", ClearRows,
         [](SpottedEngine& e) {
             e.Put(1, 2, "team");
             // Three flags at once still leave the empty hex at 0, in contrast to the mines of the
             // row before.
             e.SetHexFlags(3, 0, HexLit | HexGas | HexCratered);
         },
         {{0, 3, 0, 0}}},
        {"AHexOfWeaponsOnlyHasNoActiveUnitButIsSeenByBothSides", ClearRows,
         [](SpottedEngine& e) {
             e.Put(1, 2, "team");
             e.Put(3, 2, "mortar");
             e.Put(5, 2, "eteam");
         },
         {{0, 3, 2, 2}, {1, 3, 2, 2}}},
        {"AWeaponsHexSeenByNoOneOfItsSideStaysUnspottedForIt", With(ClearRows, 3, 1, 'f'),
         [](SpottedEngine& e) {
             // The woods at (3, 1) separate the team from its own mortar. A hex without an active
             // unit gets no value from ownership, so it stays 0 until a friend sees it.
             e.Put(3, 0, "team");
             e.Put(3, 2, "mortar");
         },
         {{0, 3, 2, 0}, {0, 3, 0, 2}}},
        {"AWreckIsNoActiveUnit", ClearRows,
         [](SpottedEngine& e) {
             // Side 0 has nothing else on the map, so no one looks at the wreck for it and even
             // its own hex stays 0. The enemy team sees the hex as usual.
             e.Put(3, 2, "tank.d");
             e.Put(5, 2, "eteam");
         },
         {{0, 3, 2, 0}, {1, 3, 2, 2}}},
        {"AFixedTeamSpotsLikeAnyOther", ClearRows,
         [](SpottedEngine& e) {
             e.Put(1, 2, "team.f");
             e.Put(5, 2, "eteam");
         },
         {{0, 5, 2, 2}, {0, 1, 2, 2}}},
        {"AnObserverWhoseUnitsAreNotVisibleSpotsWithOne", ClearRows,
         [](SpottedEngine& e) {
             // Side 0 plays under fog with its team hidden: its hex holds an
             // active unit but no visible one.
             e.fog[0] = true;
             e.Put(1, 2, "team.h");
             e.Put(5, 2, "eteam");
         },
         {{0, 5, 2, 1}, {0, 1, 2, 2}, {1, 1, 2, 2}}},
        // An own inactive hex first seen from a visible hex (2), then from one
        // without visible units: the 1 is written over the 2 while the enemy
        // has not spotted the hex.
        {"ALaterOwnLookWithoutVisibleUnitsWritesOneOverTwo", ClearRows,
         [](SpottedEngine& e) {
             e.fog[0] = true;
             e.Put(1, 2, "team");
             // The columns of the two observers matter: the look from (1, 2) comes before the one
             // from (5, 2), so there is a 2 to be written over.
             e.Put(3, 2, "mortar");
             e.Put(5, 2, "team.h");
         },
         {{0, 3, 2, 1}}},
        {"AFlyingObserverSeesOverWoodsBesideIt", With(ClearRows, 3, 1, 'f'),
         [](SpottedEngine& e) {
             e.Put(3, 0, "heli");
             e.Put(3, 4, "eteam");
         },
         // The helicopter's own look flies above the woods; the enemy looks
         // up at it from the ground through them.
         {{0, 3, 4, 2}, {1, 3, 0, 0}}},
    };
}

// The row name becomes part of the test name, so it must be unique within the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, SpottedRebuildCases, ::testing::ValuesIn(RebuildCases()),
                         [](const ::testing::TestParamInfo<RebuildCase>& info) { return std::string(info.param.name); });

// Call this before placing stacks or flags, since they belong to the map it builds.
SpottedEngine& Open(SpottedEngine& engine, const std::vector<std::string>& terrain = ClearRows)
{
    engine.Build(MapText(terrain, FlatLevels));
    return engine;
}

TEST(Spotted, SpotValueIsTwoFromAVisibleHexOneFromAnyOther)
{
    SpottedEngine engine;
    Open(engine);
    engine.Put(5, 2, "eteam");
    // Side 0 has no unit on the map yet, so there is no hex to look from.
    EXPECT_EQ(engine.SpotValue(5, 2, 0), 0);
    engine.Put(1, 2, "team");
    EXPECT_EQ(engine.SpotValue(5, 2, 0), 2);
    engine.fog[0] = true;
    // Placing a stack replaces what stood in the hex. Were the visible team still there, the
    // answer would remain 2.
    engine.Put(1, 2, "team.h");
    EXPECT_EQ(engine.SpotValue(5, 2, 0), 1);
    // Weapons alone do not look.
    engine.Put(1, 2, "mortar");
    EXPECT_EQ(engine.SpotValue(5, 2, 0), 0);
    // A side of -1 asks for the side opposing the hex's occupants, here side 0 again, with the
    // same answer.
    EXPECT_EQ(engine.SpotValue(5, 2, -1), 0);
}

TEST(Spotted, AFlyingObserverLooksFromAboveForItsSpotValue)
{
    SpottedEngine engine;
    Open(engine, With(ClearRows, 3, 1, 'f'));
    engine.Put(3, 0, "heli");
    engine.Put(3, 4, "eteam");
    EXPECT_EQ(engine.SpotValue(3, 4, 0), 2);
    // In this state the helicopter no longer looks from above, so the woods beside it block the
    // line and the answer drops from 2 to 0.
    engine.Put(3, 0, "heli.g");
    EXPECT_EQ(engine.SpotValue(3, 4, 0), 0);
}

TEST(Spotted, SpotHexRaisesTheEnemyGridOnlyWhereItHoldsNothing)
{
    SpottedEngine engine;
    Open(engine);
    engine.Put(1, 2, "team");
    engine.Put(5, 2, "eteam");
    // With -1 the spotted side is taken from the occupants: the hex holds side 1, so the grid of
    // side 0 is written.
    engine.SpotHex(5, 2, -1);
    EXPECT_EQ(engine.SpottedValue(0, 5, 2), 2);
    EXPECT_TRUE(engine.IsMarkedChanged(5, 2));

    // The side passed to SpotHex is the one being spotted, and the other side's grid is written;
    // in SpotValue it is the side that looks. A value of 1 already counts as spotted, so the call
    // below neither writes nor marks.
    engine.SetSpotted(1, 1, 2, 1);
    engine.SpotHex(1, 2, 0);
    EXPECT_EQ(engine.SpottedValue(1, 1, 2), 1);  // never raised from 1 to 2 here
    EXPECT_FALSE(engine.IsMarkedChanged(1, 2));
}

TEST(Spotted, SpotHexWithoutASideDoesNothing)
{
    SpottedEngine engine;
    Open(engine);
    engine.Put(1, 2, "team");
    // An empty hex has no occupants to take a side from, so -1 resolves to nothing even with a
    // team in view of it.
    engine.SpotHex(3, 2, -1);
    EXPECT_EQ(engine.SpottedValue(0, 3, 2), 0);
    EXPECT_EQ(engine.SpottedValue(1, 3, 2), 0);
    EXPECT_FALSE(engine.IsMarkedChanged(3, 2));
    // A column off the map and a side other than 0 or 1 are ignored in the same way.
    engine.SpotHex(-1, 2, 0);
    engine.SpotHex(3, 2, 7);
    EXPECT_FALSE(engine.IsMarkedChanged(3, 2));
}

TEST(Spotted, SpotAroundSpotsEveryHexWithinItsRadiusForTheCentresSide)
{
    SpottedEngine engine;
    Open(engine);
    engine.Put(0, 2, "team");
    engine.Put(4, 2, "eteam");
    engine.Put(6, 2, "eteam");
    Zone area;
    // Leaves the side to the occupants of the centre hex: they belong to side 1, so the spotting
    // goes into the grid of side 0.
    area.side = -1;
    area.x = 4;
    area.y = 2;
    area.radius = 1;
    engine.SpotAround(area);
    EXPECT_EQ(engine.SpottedValue(0, 4, 2), 2);
    EXPECT_EQ(engine.SpottedValue(0, 6, 2), 0);  // two hexes from the centre
    EXPECT_TRUE(engine.IsMarkedChanged(4, 2));
    area.radius = 2;
    engine.SpotAround(area);
    EXPECT_EQ(engine.SpottedValue(0, 6, 2), 2);
}

// Probes ask and change nothing: no grid value, no mark, no hidden flag.
TEST(Spotted, ProbesBesideAHiddenUnitRevealNothing)
{
    SpottedEngine engine;
    Open(engine, With(ClearRows, 4, 2, 'f'));
    engine.Put(4, 2, "eteam.h");
    engine.Put(3, 2, "team");
    // Answers yes while the grid still holds 0, so the answer comes from a fresh look by the
    // adjacent team and is not stored.
    EXPECT_TRUE(engine.IsHexSpotted(4, 2, -1));
    EXPECT_EQ(engine.SpotValue(4, 2, 0), 2);
    EXPECT_FALSE(engine.IsExposed(engine.StackAt(4, 2).First(), 4, 2));
    EXPECT_EQ(engine.SpottedValue(0, 4, 2), 0);
    EXPECT_FALSE(engine.IsMarkedChanged(4, 2));
    EXPECT_TRUE(engine.StackAt(4, 2).First()->value.HasStatus(Counter::Hidden));
}

TEST(Spotted, IsHexSpottedReadsTheGridOrLooksNow)
{
    SpottedEngine engine;
    Open(engine);
    engine.Put(5, 2, "eteam");
    EXPECT_FALSE(engine.IsHexSpotted(5, 2, -1));
    // Side 0 has no unit on the map here, so the yes below can only come from the grid, and a 1 is
    // enough for it.
    engine.SetSpotted(0, 5, 2, 1);
    EXPECT_TRUE(engine.IsHexSpotted(5, 2, -1));
    // Clearing the grid first makes sure that the next yes comes from the look of the team placed
    // below.
    engine.SetSpotted(0, 5, 2, 0);
    engine.Put(1, 2, "team");
    EXPECT_TRUE(engine.IsHexSpotted(5, 2, 0));
    EXPECT_FALSE(engine.IsHexSpotted(3, 3, -1));  // an empty hex has no opposing side
}

// One counter in a stack and whether it would be exposed in the given terrain. Positions count
// from 1 in the order of the stack text, so in "team mortar" the mortar is 2.
struct ExposureCase
{
    const char* name;
    char terrain;
    const char* stack;
    int position;
    bool exposed;
};

void PrintTo(const ExposureCase& row, std::ostream* out)
{
    *out << row.name << ": counter " << row.position << " of " << row.stack << " on terrain '" << row.terrain
         << "' is " << (row.exposed ? "exposed" : "covered");
}

class SpottedExposureCases : public ::testing::TestWithParam<ExposureCase>
{
};

// No enemy is placed and no rebuild is run: exposure depends on the counter, its stack and its
// hex, not on whether anyone is looking.
TEST_P(SpottedExposureCases, IsExposed)
{
    const ExposureCase& c = GetParam();
    SpottedEngine engine;
    Open(engine, With(ClearRows, 3, 2, c.terrain));
    engine.Put(3, 2, c.stack);
    EXPECT_EQ(engine.IsExposed(engine.NodeAt(3, 2, c.position), 3, 2), c.exposed);
}

// Terrain heights: brush 1, orchard 10, trees 20.
INSTANTIATE_TEST_SUITE_P(Rows, SpottedExposureCases,
                         ::testing::ValuesIn(std::vector<ExposureCase>{
                             {"ATeamInTheOpen", ' ', "team", 1, true},
                             {"ATeamInWoods", 'f', "team", 1, false},
                             {"ALeaderInAnOrchard", 'e', "leader", 1, false},
                             {"AVehicleInWoods", 'f', "truck", 1, true},
                             {"AStandingTeamInBrush", 'c', "team", 1, true},
                             {"AProneTeamInBrush", 'c', "team.g", 1, false},
                             {"AProneTeamInTheOpen", ' ', "team.g", 1, true},
                             {"AWeaponOfAHiddenCrew", ' ', "team.h mortar", 2, false},
                             {"AWeaponOfAVisibleCrew", ' ', "team mortar", 2, true},
                             {"AnUnattendedCharge", ' ', "satchel", 1, false},
                             {"AnAttendedCharge", ' ', "team satchel", 2, true},
                         }),
                         [](const ::testing::TestParamInfo<ExposureCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(Spotted, ATeamInItsSidesOwnCaveMayHide)
{
    SpottedEngine engine;
    Open(engine);
    engine.Put(3, 2, "team");
    engine.SetHexFlags(3, 2, HexCave);
    // Side 1 owns the cave at first, so it gives the team of side 0 no cover and the open ground
    // decides.
    engine.SetFortificationOwner(3, 2, 1);
    EXPECT_TRUE(engine.IsExposed(engine.NodeAt(3, 2, 1), 3, 2));
    engine.SetFortificationOwner(3, 2, 0);
    EXPECT_FALSE(engine.IsExposed(engine.NodeAt(3, 2, 1), 3, 2));
}

TEST(Spotted, HideAllUnitsHidesWhatMayHideCrewsFirst)
{
    SpottedEngine engine;
    Open(engine, With(With(ClearRows, 3, 2, 'f'), 5, 2, 'f'));
    engine.Put(3, 2, "team mortar truck");
    engine.Put(1, 2, "team.g mortar satchel");
    engine.Put(5, 2, "satchel");
    // A weapon follows its crew, so crews have to be settled first. In the woods at (3, 2) the
    // team hides, then its mortar, but the truck cannot. In the open at (1, 2) the prone team
    // stays visible and so do its mortar and charge. The charge at (5, 2) has no crew and hides by
    // itself.
    engine.HideAllUnits();
    EXPECT_TRUE(engine.NodeAt(3, 2, 1)->value.HasStatus(Counter::Hidden));
    EXPECT_TRUE(engine.NodeAt(3, 2, 2)->value.HasStatus(Counter::Hidden));
    EXPECT_FALSE(engine.NodeAt(3, 2, 3)->value.HasStatus(Counter::Hidden));
    EXPECT_FALSE(engine.NodeAt(1, 2, 1)->value.HasStatus(Counter::Hidden));
    EXPECT_FALSE(engine.NodeAt(1, 2, 2)->value.HasStatus(Counter::Hidden));
    EXPECT_FALSE(engine.NodeAt(1, 2, 3)->value.HasStatus(Counter::Hidden));  // the team crews it
    EXPECT_TRUE(engine.NodeAt(5, 2, 1)->value.HasStatus(Counter::Hidden));
}

TEST(Spotted, UpdateSpottingListsChangesAndHidesOrRevealsByTheEnemysView)
{
    SpottedEngine engine;
    Open(engine, With(ClearRows, 5, 2, 'c'));
    engine.Put(1, 2, "team");
    engine.Put(5, 2, "eteam.gh");  // hidden prone in brush: may stay hidden
    engine.Put(5, 4, "eteam.h");  // hidden in the open: exposed once seen
    engine.Put(3, 0, "erifle");   // a weapon alone in the open
    List<HexPos> hexes;
    // The update adds to the caller's list without clearing it; this entry has to be there exactly
    // once afterwards.
    hexes.Append(HexPos(0, 0));
    engine.UpdateSpotting(hexes);

    EXPECT_EQ(engine.SpottedValue(0, 5, 2), 2);
    EXPECT_TRUE(engine.NodeAt(5, 2, 1)->value.HasStatus(Counter::Hidden));   // seen, but may stay hidden
    EXPECT_FALSE(engine.NodeAt(5, 4, 1)->value.HasStatus(Counter::Hidden));  // seen and exposed
    EXPECT_TRUE(hexes.Find(HexPos(5, 2)));
    EXPECT_TRUE(hexes.Find(HexPos(5, 4)));
    EXPECT_TRUE(hexes.Find(HexPos(1, 2)));
    EXPECT_FALSE(hexes.Find(HexPos(3, 2)));
    int zeroes = 0;
    for (const ListNode<HexPos>* n = hexes.First(); n; n = n->next)
        zeroes += n->value == HexPos(0, 0) ? 1 : 0;
    EXPECT_EQ(zeroes, 1);
    // The snapshot holds the grid as it stood before this update, so it still reads 0 while the
    // live grid reads 2.
    EXPECT_EQ(engine.SnapshotValue(0, 5, 2), 0);

    // Nothing changed since: a second update lists nothing, and a hex spotted
    // by a single move in between is listed once more.
    List<HexPos> again;
    engine.UpdateSpotting(again);
    EXPECT_TRUE(again.IsEmpty());
    // SpotHex writes only over a 0, so the value left by the updates has to go before the hex can
    // be marked.
    engine.SetSpotted(0, 3, 0, 0);
    engine.SpotHex(3, 0, 1);
    EXPECT_TRUE(engine.IsMarkedChanged(3, 0));
    List<HexPos> marked;
    // The value of (3, 0) is back at 2 before this update and is 2 after it. Comparing grids would
    // show no change, so the mark alone gets the hex listed, and listing it uses the mark up.
    engine.UpdateSpotting(marked);
    EXPECT_TRUE(marked.Find(HexPos(3, 0)));
    EXPECT_FALSE(engine.IsMarkedChanged(3, 0));
}

TEST(Spotted, UpdateSpottingHidesUnitsTheEnemyNoLongerSees)
{
    SpottedEngine engine;
    Open(engine, With(ClearRows, 5, 2, 'f'));
    engine.Put(1, 2, "team");
    engine.Put(4, 2, "eteam");
    engine.SetSpotted(0, 5, 2, 0);
    engine.Put(5, 2, "eteam");
    List<HexPos> hexes;
    engine.UpdateSpotting(hexes);
    // The team in the woods is seen (adjacent look from (4, 2) is its own
    // side's; the enemy at (1, 2) sees it) but may hide there.
    EXPECT_FALSE(engine.NodeAt(4, 2, 1)->value.HasStatus(Counter::Hidden));
    // This was the only unit of side 0, so from here on nobody looks for that side.
    engine.StackAt(1, 2).Clear();
    List<HexPos> later;
    engine.UpdateSpotting(later);
    EXPECT_EQ(engine.SpottedValue(0, 5, 2), 0);
    EXPECT_TRUE(engine.NodeAt(5, 2, 1)->value.HasStatus(Counter::Hidden));
    // Losing sight of a hex is listed just as gaining it is: (5, 2) is no longer spotted, and (1,
    // 2) is now empty.
    EXPECT_TRUE(later.Find(HexPos(5, 2)));
    EXPECT_TRUE(later.Find(HexPos(1, 2)));
}

TEST(Spotted, SnapshotsAndMarksAreClearedByStartsAndReads)
{
    SpottedEngine engine;
    Open(engine);
    engine.Put(1, 2, "team");
    engine.Put(5, 2, "eteam");
    List<HexPos> hexes;
    engine.UpdateSpotting(hexes);
    // The second update is needed to bring the 2 found by the first into the snapshot, so that the
    // reset has something to clear.
    engine.UpdateSpotting(hexes);
    engine.SetSpotted(0, 5, 2, 0);
    engine.SpotHex(5, 2, 1);
    ASSERT_TRUE(engine.IsMarkedChanged(5, 2));
    ASSERT_EQ(engine.SnapshotValue(0, 5, 2), 2);
    engine.Reset();
    EXPECT_FALSE(engine.IsMarkedChanged(5, 2));
    EXPECT_EQ(engine.SnapshotValue(0, 5, 2), 0);

    SpottedEngine other;
    Open(other);
    other.Put(1, 2, "team");
    other.Put(5, 2, "eteam");
    other.SpotHex(5, 2, 1);
    ASSERT_TRUE(other.IsMarkedChanged(5, 2));
    std::istringstream empty("");
    // Starting a scenario drops marks as a reset does. The mark was set by SpotHex alone, with no
    // update run on this engine.
    other.StartScenario(empty, 0);
    EXPECT_FALSE(other.IsMarkedChanged(5, 2));
}

// The rebuild over occupied hexes with kept answers gives the grids of the
// plain rebuild on random battles: fog on either side, flyers, hidden
// teams, features on empty hexes, lit hexes, zones, several visibilities.
TEST(SpottedDifferential, RandomBattlesGiveThePlainRebuildsGrids)
{
    // The settings repeat with different periods, so the seeds combine them differently. Seed 10,
    // for example, has fog on both sides (10 % 3 is 1, 10 % 4 is 2), visibility 3 + 1 = 4 and a
    // zone. The generator's sequence is fixed by the C++ standard, so a seed named in a failure
    // can be run again.
    for (std::uint32_t seed = 1; seed <= 24; ++seed)
    {
        SpottedEngine engine;
        engine.Build(sightmaps::RandomMapText(24, 18, seed));
        // The offset gives the scattering a different seed from the generator used below for
        // features and hidden flags.
        sightmaps::ScatterBattleState(engine, seed + 100, 4);
        std::mt19937 rng(seed);
        engine.fog[0] = seed % 3 == 1;
        engine.fog[1] = seed % 4 == 2;
        engine.SetVisibility(static_cast<int>(3 + seed % 9));
        for (int x = 0; x < engine.Width(); ++x)
            for (int y = 0; y < engine.Height(); ++y)
            {
                // The braces of this branch are needed: without them the else below would bind to
                // the inner one-in-twelve test, and occupied hexes would never get hidden units.
                if (engine.StackAt(x, y).IsEmpty())
                {
                    if (rng() % 12 == 0)
                        engine.SetHexFlags(x, y, rng() % 2 ? HexTankMine : HexTrench);
                }
                else if (rng() % 3 == 0)
                    for (ListNode<Counter>* n = engine.StackAt(x, y).First(); n; n = n->next)
                        n->value.SetStatus(Counter::Hidden);
            }
        if (seed % 5 == 0)
        {
            Zone zone;
            zone.side = 1;
            zone.x = 12;
            zone.y = 9;
            zone.radius = 3;
            engine.AddZone(zone);
        }
        engine.RecomputeSpotting();
        std::vector<int> fast;
        long long nonZero = 0;
        for (int side = 0; side < 2; ++side)
            for (int x = 0; x < engine.Width(); ++x)
                for (int y = 0; y < engine.Height(); ++y)
                {
                    fast.push_back(engine.SpottedValue(side, x, y));
                    nonZero += fast.back() != 0;
                }
        // Two empty grids would agree without proving anything, so each battle must give more than
        // ten spotted values.
        EXPECT_GT(nonZero, 10) << "seed " << seed;
        ReferenceRecomputeSpotting(engine);
        // Each seed compares 2 x 24 x 18 = 864 values, in the order they were stored. The
        // assertion ends the test at the first difference, as one wrong look could otherwise
        // report hundreds.
        std::size_t i = 0;
        for (int side = 0; side < 2; ++side)
            for (int x = 0; x < engine.Width(); ++x)
                for (int y = 0; y < engine.Height(); ++y)
                    ASSERT_EQ(engine.SpottedValue(side, x, y), fast[i++])
                        << "seed " << seed << ", side " << side << " at (" << x << ", " << y << ")";
    }
}

}  // namespace
