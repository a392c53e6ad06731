/*
 * Checks the sight rules on a tiny map of five columns by seven rows, where the blocking hex can
 * be worked out by hand. A table of lines, each with its map, setup and expected result, feeds one
 * parameterised test that asks both the engine and the plain form. Separate tests cover what the
 * table cannot: the blocking hex and reason that calls leave behind, the temporary blocking side,
 * edits made in place, and resets. A second, smaller table asks whether a team is seen by a
 * friendly leader in range.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Direction.h"
#include "Hex.h"
#include "ReferenceSight.h"
#include "RulesFixture.h"
#include "Sight.h"
#include "Units.h"
#include "Zone.h"

using rulestest::MapText;
using rulestest::SideFeature;

namespace
{

using SightEngine = rulestest::Engine<Sight>;

// Five columns by seven rows; each case changes what it needs.
const std::vector<std::string> ClearRows = {"     ", "     ", "     ", "     ", "     ", "     ", "     "};
// Must keep the same shape as the terrain rows, as both are handed to the map text together.
const std::vector<std::string> FlatLevels = {"00000", "00000", "00000", "00000", "00000", "00000", "00000"};

// Takes the rows by value, so the shared constants stay unchanged and calls can be nested to alter
// several hexes. The hex has to lie inside the rows, since the index is not checked.
std::vector<std::string> With(std::vector<std::string> rows, int x, int y, char c)
{
    // The row comes first: x 2, y 3 is the third character of the fourth string.
    rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = c;
    return rows;
}

// Selects the call the line test makes. The choice matters for units, which block only when the
// test knows the observer's side.
enum class Form
{
    Plain,      // Visible with report
    FromSide,   // CounterVisible with report, the observer hex's last counter observing
};

// One row of the table below. The rows are filled by position, so a new or moved field means
// changing every row.
struct LineCase
{
    const char* name;
    // One string per map row and one character per hex; a blank is open ground.
    std::vector<std::string> terrain;
    std::vector<std::string> levels;
    std::vector<SideFeature> features;
    // Runs on the engine after the map is built, for state that the map text does not carry here,
    // such as smoke, units, flags and visibility.
    std::function<void(SightEngine&)> setup;
    HexPos from;
    HexPos to;
    // Who is flying, in the engine's own numbering; most rows pass 0.
    int mode;
    Form test;
    bool visible;
    // None when the line is seen, and also when it fails without a blocking hex, as on range.
    HexPos blocking;
    const char* reason;  // "" when the test passes (and the reason stays empty)
};

// Lets the test framework describe a row in its messages; it finds the function because it stands
// in the same namespace as the type.
void PrintTo(const LineCase& row, std::ostream* out)
{
    *out << row.name << ": (" << row.from.x << ", " << row.from.y << ") to (" << row.to.x << ", " << row.to.y
         << ") " << (row.visible ? "seen" : "not seen");
    // A failure on range carries None here, so the coordinates printed are those of a default hex.
    if (!row.visible)
        *out << ", blocked at (" << row.blocking.x << ", " << row.blocking.y << ")";
}

// Starts from a copy of the flat map and writes one level character per listed hex. If a hex is
// listed twice, the later entry wins.
std::vector<std::string> Levels(std::initializer_list<std::pair<HexPos, char>> changes)
{
    std::vector<std::string> rows = FlatLevels;
    for (const auto& [hex, level] : changes)
        rows[static_cast<std::size_t>(hex.y)][static_cast<std::size_t>(hex.x)] = level;
    return rows;
}

// Rows without a setup still need something callable, since the test calls the setup
// unconditionally and an empty std::function would throw.
void NoSetup(SightEngine&) {}

// The default position, which the engine is expected to hold when no hex blocked.
const HexPos None;
// The usual line runs down column 2 from here. It has a range of 6 and crosses the five hexes (2,
// 1) to (2, 5), which is why the visibility rows use 5 and 6 as the two sides of the limit.
const HexPos Top(2, 0);
const HexPos Bottom(2, 6);

// Many rows come in near pairs that differ in one input, so a failure points at one rule. Take the
// observer on level 4 and the target at (2, 4) on level 0: over (2, 2), halfway, the line is at
// level 2. Woods of the default height just reach it and do not block, while a height of 21 does.
// From level 3 the line is there at level 1.5, so whole woods block, but destroyed ones, halved to
// one level, do not.
std::vector<LineCase> LineCases()
{
    // A side can be marked from either of the two hexes sharing it: (2, 3) downwards and (2, 4)
    // upwards are the same edge, and the hex carrying the mark is the one reported. Where a line
    // runs along an edge between two hexes, one obstacle is not enough. Woods at (1, 3) alone let
    // it through; woods at (1, 3) and (1, 4) together block it, and (1, 4) is reported.
    const int hedgeRow = FeatureHedgeRow;
    return {
        {"OpenGroundIsSeenAcross", ClearRows, FlatLevels, {}, NoSetup, Top, Bottom, 0, Form::Plain, true, None, ""},
        {"WoodsBetweenBlock", With(ClearRows, 2, 3, 'f'), FlatLevels, {}, NoSetup, Top, Bottom, 0, Form::Plain, false,
         HexPos(2, 3), "Line-Of-Sight is blocked by terrain at (2, 3)"},
        {"WoodsInTheTargetHexDoNotBlock", With(ClearRows, 2, 6, 'f'), FlatLevels, {}, NoSetup, Top, Bottom, 0,
         Form::Plain, true, None, ""},
        {"WoodsBesideTheLineDoNotBlock", With(With(ClearRows, 1, 3, 'f'), 3, 3, 'f'), FlatLevels, {}, NoSetup, Top,
         Bottom, 0, Form::Plain, true, None, ""},
        {"ATownBlocks", With(ClearRows, 2, 2, 'p'), FlatLevels, {}, NoSetup, Top, Bottom, 0, Form::Plain, false,
         HexPos(2, 2), "Line-Of-Sight is blocked by terrain at (2, 2)"},
        {"TheFirstBlockAlongTheLineIsReported", With(With(ClearRows, 2, 4, 'f'), 2, 2, 'f'), FlatLevels, {}, NoSetup,
         Top, Bottom, 0, Form::Plain, false, HexPos(2, 2), "Line-Of-Sight is blocked by terrain at (2, 2)"},
        {"ALineUpwardsIsReportedFromTheObserver", With(With(ClearRows, 2, 4, 'f'), 2, 2, 'f'), FlatLevels, {},
         NoSetup, Bottom, Top, 0, Form::Plain, false, HexPos(2, 4), "Line-Of-Sight is blocked by terrain at (2, 4)"},
        {"AHillObserverSeesOverWoodsBeforeHim", With(ClearRows, 2, 1, 'f'), Levels({{Top, '9'}}), {}, NoSetup, Top,
         Bottom, 0, Form::Plain, true, None, ""},
        {"WoodsBeforeALowTargetHideIt", With(ClearRows, 2, 5, 'f'), Levels({{Top, '9'}}), {}, NoSetup, Top, Bottom, 0,
         Form::Plain, false, HexPos(2, 5), "Line-Of-Sight is blocked by terrain at (2, 5)"},
        {"AnObstacleReachingExactlyTheLineDoesNotBlock", With(ClearRows, 2, 2, 'f'), Levels({{Top, '4'}}), {},
         NoSetup, Top, HexPos(2, 4), 0, Form::Plain, true, None, ""},
        {"AnObstacleOneMetreHigherBlocks", With(ClearRows, 2, 2, 'f'), Levels({{Top, '4'}}), {},
         [](SightEngine& e) { e.SetParameter(rulestest::TerrainHeightIndex(TerrainTrees), 21); }, Top, HexPos(2, 4),
         0, Form::Plain, false, HexPos(2, 2), "Line-Of-Sight is blocked by terrain at (2, 2)"},
        {"ACrestBetweenLevelHexesBlocks", ClearRows, Levels({{HexPos(2, 3), '1'}}), {}, NoSetup, Top, Bottom, 0,
         Form::Plain, false, HexPos(2, 3), "Line-Of-Sight is blocked by terrain at (2, 3)"},
        {"AnEvenSlopeIsSeenUpToItsTop", ClearRows,
         Levels({{HexPos(2, 1), '1'}, {HexPos(2, 2), '2'}, {HexPos(2, 3), '3'}}), {}, NoSetup, Top, HexPos(2, 3), 0,
         Form::Plain, true, None, ""},
        {"TheForwardSlopeIsSeenFromAbove", ClearRows, Levels({{Top, '3'}, {HexPos(2, 1), '2'}, {HexPos(2, 2), '1'}}),
         {}, NoSetup, Top, HexPos(2, 3), 0, Form::Plain, true, None, ""},
        {"TheReverseSlopeBehindACrestIsHidden", ClearRows,
         Levels({{Top, '3'}, {HexPos(2, 1), '2'}, {HexPos(2, 2), '2'}, {HexPos(2, 3), '1'}}), {}, NoSetup, Top,
         HexPos(2, 4), 0, Form::Plain, false, HexPos(2, 2), "Line-Of-Sight is blocked by terrain at (2, 2)"},
        {"SmokeBlocks", ClearRows, FlatLevels, {}, [](SightEngine& e) { e.SetSmoke(2, 3, 1); }, Top, Bottom, 0,
         Form::Plain, false, HexPos(2, 3), "Line-Of-Sight is blocked by smoke at (2, 3)"},
        {"AnObserverAboveTheSmokeSeesOverIt", ClearRows, Levels({{Top, '5'}, {Bottom, '5'}}), {},
         [](SightEngine& e) { e.SetSmoke(2, 3, 0); }, Top, Bottom, 0, Form::Plain, true, None, ""},
        {"DestroyedWoodsAreHalved", With(ClearRows, 2, 2, 'f'), Levels({{Top, '3'}}), {},
         [](SightEngine& e) { e.SetHexFlags(2, 2, HexDestroyedTerrain); }, Top, HexPos(2, 4), 0, Form::Plain, true,
         None, ""},
        {"WholeWoodsAtTheSameHeightsBlock", With(ClearRows, 2, 2, 'f'), Levels({{Top, '3'}}), {}, NoSetup, Top,
         HexPos(2, 4), 0, Form::Plain, false, HexPos(2, 2), "Line-Of-Sight is blocked by terrain at (2, 2)"},
        {"AnObstacleOfOneDoesNotCount", With(ClearRows, 2, 3, 'c'), FlatLevels, {}, NoSetup, Top, Bottom, 0,
         Form::Plain, true, None, ""},
        {"AnObstacleOfOneHalvedToNothingDoesNotCount", With(ClearRows, 2, 3, 'c'), FlatLevels, {},
         [](SightEngine& e) { e.SetHexFlags(2, 3, HexDestroyedTerrain); }, Top, Bottom, 0, Form::Plain, true, None,
         ""},
        {"AnObstacleHalvedToOneCountsOnDestroyedTerrain", With(ClearRows, 2, 3, 'c'), FlatLevels, {},
         [](SightEngine& e) {
             // Destroyed terrain halves 3 to 1 in whole numbers. That 1 blocks, although the
             // undamaged brush of height 1 two rows up does not, so the limit differs between
             // whole and destroyed terrain.
             e.SetParameter(rulestest::TerrainHeightIndex(TerrainBrush), 3);
             e.SetHexFlags(2, 3, HexDestroyedTerrain);
         },
         Top, Bottom, 0, Form::Plain, false, HexPos(2, 3), "Line-Of-Sight is blocked by terrain at (2, 3)"},
        {"AHedgeRowAcrossTheLineBlocks", ClearRows, FlatLevels, {{2, 3, hedgeRow, Direction::Dn}}, NoSetup, Top,
         Bottom, 0, Form::Plain, false, HexPos(2, 3), "Line-Of-Sight is blocked by terrain at (2, 3)"},
        {"TheSideOfTheNextHexBlocksToo", ClearRows, FlatLevels, {{2, 4, FeatureDune, Direction::Up}}, NoSetup, Top,
         Bottom, 0, Form::Plain, false, HexPos(2, 4), "Line-Of-Sight is blocked by terrain at (2, 4)"},
        {"WallsAndHedgesNeverBlock", ClearRows, FlatLevels,
         {{2, 3, FeatureWall, Direction::Dn}, {2, 4, FeatureHedge, Direction::Up}, {2, 2, FeatureStream, 63}},
         NoSetup, Top, Bottom, 0, Form::Plain, true, None, ""},
        {"ADikeBlocksALineAtGroundLevel", ClearRows, FlatLevels, {{2, 3, FeatureDike, Direction::Dn}}, NoSetup, Top,
         Bottom, 0, Form::Plain, false, HexPos(2, 3), "Line-Of-Sight is blocked by terrain at (2, 3)"},
        {"ADikeDoesNotBlockALinePassingAbove", ClearRows, Levels({{Top, '5'}, {Bottom, '5'}}),
         {{2, 3, FeatureDike, Direction::Dn}, {2, 4, FeatureDike, Direction::Up}}, NoSetup, Top, Bottom, 0,
         Form::Plain, true, None, ""},
        {"SidesFacingTheEndsAreNotTested", ClearRows, FlatLevels,
         {{2, 1, FeatureHigh, Direction::Up}, {2, 5, FeatureHigh, Direction::Dn}}, NoSetup, Top, Bottom, 0,
         Form::Plain, true, None, ""},
        {"OwnUnitsBlockASideAwareLine", ClearRows, FlatLevels, {},
         [](SightEngine& e) {
             // The side-aware form takes its observer from the stack in the starting hex, so that
             // hex must hold a unit as well as the one meant to block.
             e.Put(2, 0, "team");
             e.Put(2, 3, "team");
         },
         Top, Bottom, 0, Form::FromSide, false, HexPos(2, 3), "Line-Of-Sight is blocked by units at (2, 3)"},
        {"OwnUnitsDoNotBlockAPlainLine", ClearRows, FlatLevels, {},
         [](SightEngine& e) {
             // The same two teams as in the row above. The plain form knows no observer, so units
             // play no part.
             e.Put(2, 0, "team");
             e.Put(2, 3, "team");
         },
         Top, Bottom, 0, Form::Plain, true, None, ""},
        {"EnemyUnitsDoNotBlock", ClearRows, FlatLevels, {},
         [](SightEngine& e) {
             // Only the side of the middle unit differs from the row where own units block.
             e.Put(2, 0, "team");
             e.Put(2, 3, "eteam");
         },
         Top, Bottom, 0, Form::FromSide, true, None, ""},
        {"UnitsInABunkerDoNotBlock", ClearRows, FlatLevels, {},
         [](SightEngine& e) {
             // The bunker flag is set on the hex of the team in between, not on the observer's.
             e.Put(2, 0, "team");
             e.Put(2, 3, "team");
             e.SetHexFlags(2, 3, HexBunker);
         },
         Top, Bottom, 0, Form::FromSide, true, None, ""},
        {"WeaponsAndWrecksDoNotBlock", ClearRows, FlatLevels, {},
         [](SightEngine& e) {
             // Two kinds of unit on two hexes: if either blocked, the reported hex would tell
             // which.
             e.Put(2, 0, "team");
             e.Put(2, 2, "mortar");
             e.Put(2, 3, "tank.d");
         },
         Top, Bottom, 0, Form::FromSide, true, None, ""},
        {"UnitsDoNotBlockALinePassingAboveTheirHex", ClearRows, Levels({{Top, '5'}, {Bottom, '5'}}), {},
         [](SightEngine& e) {
             // Both ends are on level 5 and the hex between on level 0, so the line runs level,
             // well above the team.
             e.Put(2, 0, "team");
             e.Put(2, 3, "team");
         },
         Top, Bottom, 0, Form::FromSide, true, None, ""},
        {"AProneTeamDoesNotBlockAVehicleBorneObserver", ClearRows, FlatLevels, {},
         [](SightEngine& e) {
             // Needs three things together: the option, a vehicle in the observer's stack and a
             // prone team on the line. The two rows after this one each take one of the last two
             // away.
             e.SetOptionFlags(RuleVehicleFireOver);
             e.Put(2, 0, "truck team");
             e.Put(2, 3, "team.g");
         },
         Top, Bottom, 0, Form::FromSide, true, None, ""},
        {"AStandingTeamBlocksAVehicleBorneObserver", ClearRows, FlatLevels, {},
         [](SightEngine& e) {
             // The team on the line now stands; the option and the observer are as before.
             e.SetOptionFlags(RuleVehicleFireOver);
             e.Put(2, 0, "truck team");
             e.Put(2, 3, "team");
         },
         Top, Bottom, 0, Form::FromSide, false, HexPos(2, 3), "Line-Of-Sight is blocked by units at (2, 3)"},
        {"AProneTeamBlocksAnObserverOnFoot", ClearRows, FlatLevels, {},
         [](SightEngine& e) {
             // The team on the line is prone again, but the observer has no vehicle under him.
             e.SetOptionFlags(RuleVehicleFireOver);
             e.Put(2, 0, "team");
             e.Put(2, 3, "team.g");
         },
         Top, Bottom, 0, Form::FromSide, false, HexPos(2, 3), "Line-Of-Sight is blocked by units at (2, 3)"},
        {"AdjacentHexesAlwaysSeeEachOther", With(With(ClearRows, 2, 0, 'p'), 2, 1, 'f'), Levels({{Top, '9'}}),
         {{2, 0, FeatureHigh, 63}, {2, 1, FeatureHigh, 63}},
         [](SightEngine& e) {
             // Town, woods, high sides, smoke and zero visibility are all piled up at once, so
             // nothing but the two hexes being neighbours can let the line pass.
             e.SetVisibility(0);
             e.SetSmoke(2, 1, 1);
         },
         Top, HexPos(2, 1), 0, Form::Plain, true, None, ""},
        {"BeyondTheVisibilityNothingIsSeen", ClearRows, FlatLevels, {}, [](SightEngine& e) { e.SetVisibility(5); },
         Top, Bottom, 0, Form::Plain, false, None, "Range exceeds maximum visibility"},
        {"WithinTheVisibilityTheLineDecides", ClearRows, FlatLevels, {}, [](SightEngine& e) { e.SetVisibility(6); },
         Top, Bottom, 0, Form::Plain, true, None, ""},
        {"ALitTargetIsSeenBeyondTheVisibility", ClearRows, FlatLevels, {},
         [](SightEngine& e) {
             // The range is 6, twice the visibility, so without the light on the target hex this
             // row would fail.
             e.SetVisibility(3);
             e.SetHexFlags(2, 6, HexLit);
         },
         Top, Bottom, 0, Form::Plain, true, None, ""},
        {"ATargetInAnIlluminationZoneIsSeenBeyondTheVisibility", ClearRows, FlatLevels, {},
         [](SightEngine& e) {
             // The zone is centred one hex short of the target, and its radius of 1 just takes in
             // (2, 6).
             e.SetVisibility(3);
             Zone zone;
             zone.side = 1;
             zone.x = 2;
             zone.y = 5;
             zone.radius = 1;
             e.AddZone(zone);
         },
         Top, Bottom, 0, Form::Plain, true, None, ""},
        {"AnInfraredMarkIsSeenThroughAnInfraredScope", ClearRows, FlatLevels, {},
         [](SightEngine& e) {
             // The mark is on the target and the scope with the observer; the next two rows show
             // that neither the mark alone nor a plain test is enough.
             e.SetVisibility(3);
             e.SetHexFlags(2, 6, HexLitInfrared);
             e.Put(2, 0, "team scope");
         },
         Top, Bottom, 0, Form::FromSide, true, None, ""},
        {"AnInfraredMarkIsNotSeenWithoutInfraredDetection", ClearRows, FlatLevels, {},
         [](SightEngine& e) {
             // Same mark and range, but the observer carries a lamp in place of the scope.
             e.SetVisibility(3);
             e.SetHexFlags(2, 6, HexLitInfrared);
             e.Put(2, 0, "team lamp");
         },
         Top, Bottom, 0, Form::FromSide, false, None, "Range exceeds maximum visibility"},
        {"AnInfraredMarkAloneIsNotLight", ClearRows, FlatLevels, {},
         [](SightEngine& e) {
             // The scope is in the observer's hex, yet a plain test has no observing counter and
             // so takes no account of it.
             e.SetVisibility(3);
             e.SetHexFlags(2, 6, HexLitInfrared);
             e.Put(2, 0, "team scope");
         },
         Top, Bottom, 0, Form::Plain, false, None, "Range exceeds maximum visibility"},
        {"AFlyingObserverSeesOverWoodsBeforeHim", With(ClearRows, 2, 1, 'f'), FlatLevels, {}, NoSetup, Top, Bottom,
         Sight::ObserverAirborne, Form::Plain, true, None, ""},
        {"AGroundObserverDoesNotSeeOverWoodsBeforeHim", With(ClearRows, 2, 1, 'f'), FlatLevels, {}, NoSetup, Top,
         Bottom, Sight::GroundToGround, Form::Plain, false, HexPos(2, 1),
         "Line-Of-Sight is blocked by terrain at (2, 1)"},
        {"AFlyingObserverSinksEveryHexIncludingTheTarget", With(ClearRows, 2, 3, 'f'), FlatLevels, {}, NoSetup, Top,
         Bottom, Sight::ObserverAirborne, Form::Plain, false, HexPos(2, 3),
         "Line-Of-Sight is blocked by terrain at (2, 3)"},
        {"AFlyingTargetIsSeenOverWoodsBeforeIt", With(ClearRows, 2, 5, 'f'), FlatLevels, {}, NoSetup, Top, Bottom,
         Sight::TargetAirborne, Form::Plain, true, None, ""},
        {"AGroundTargetIsNotSeenOverWoodsBeforeIt", With(ClearRows, 2, 5, 'f'), FlatLevels, {}, NoSetup, Top, Bottom,
         Sight::GroundToGround, Form::Plain, false, HexPos(2, 5), "Line-Of-Sight is blocked by terrain at (2, 5)"},
        // A line through hex interiors from (0, 0) to (3, 1) crosses (1, 1),
        // then (2, 0), leaving (1, 1) by its UpR side.
        {"WoodsOnADiagonalLineBlock", With(ClearRows, 1, 1, 'f'), FlatLevels, {}, NoSetup, HexPos(0, 0),
         HexPos(3, 1), 0, Form::Plain, false, HexPos(1, 1), "Line-Of-Sight is blocked by terrain at (1, 1)"},
        {"WoodsBesideADiagonalLineDoNotBlock", With(With(ClearRows, 1, 0, 'f'), 2, 1, 'f'), FlatLevels, {}, NoSetup,
         HexPos(0, 0), HexPos(3, 1), 0, Form::Plain, true, None, ""},
        {"TheSideALineLeavesByBlocks", ClearRows, FlatLevels, {{1, 1, hedgeRow, Direction::UpR}}, NoSetup,
         HexPos(0, 0), HexPos(3, 1), 0, Form::Plain, false, HexPos(1, 1),
         "Line-Of-Sight is blocked by terrain at (1, 1)"},
        {"TheSideALineEntersByBlocks", ClearRows, FlatLevels, {{2, 0, hedgeRow, Direction::DnL}}, NoSetup,
         HexPos(0, 0), HexPos(3, 1), 0, Form::Plain, false, HexPos(2, 0),
         "Line-Of-Sight is blocked by terrain at (2, 0)"},
        {"SidesTheLineDoesNotCrossDoNotBlock", ClearRows, FlatLevels,
         {{1, 1, hedgeRow, Direction::DnR | Direction::Dn}, {2, 0, hedgeRow, Direction::Up}}, NoSetup, HexPos(0, 0),
         HexPos(3, 1), 0, Form::Plain, true, None, ""},
        // Along a row from (0, 3) to (4, 3): spine hex (2, 3); the line runs
        // on the edges between (1, 3) and (1, 4), and (3, 3) and (3, 4).
        {"OneWoodedHexBesideARowLineDoesNotBlock", With(ClearRows, 1, 3, 'f'), FlatLevels, {}, NoSetup,
         HexPos(0, 3), HexPos(4, 3), 0, Form::Plain, true, None, ""},
        {"WoodedHexesOnBothSidesOfARowLineBlock", With(With(ClearRows, 1, 3, 'f'), 1, 4, 'f'), FlatLevels, {},
         NoSetup, HexPos(0, 3), HexPos(4, 3), 0, Form::Plain, false, HexPos(1, 4),
         "Line-Of-Sight is blocked by terrain at (1, 4)"},
        {"WoodedHexesOnBothSidesOfTheLastEdgeBlock", With(With(ClearRows, 3, 3, 'f'), 3, 4, 'f'), FlatLevels, {},
         NoSetup, HexPos(0, 3), HexPos(4, 3), 0, Form::Plain, false, HexPos(3, 4),
         "Line-Of-Sight is blocked by terrain at (3, 4)"},
        {"WoodsOnTheSpineHexBlock", With(ClearRows, 2, 3, 'f'), FlatLevels, {}, NoSetup, HexPos(0, 3), HexPos(4, 3),
         0, Form::Plain, false, HexPos(2, 3), "Line-Of-Sight is blocked by terrain at (2, 3)"},
        {"OneSideAtASpineCornerDoesNotBlock", ClearRows, FlatLevels, {{2, 3, hedgeRow, Direction::UpL}}, NoSetup,
         HexPos(0, 3), HexPos(4, 3), 0, Form::Plain, true, None, ""},
        {"BothSidesAtASpineCornerBlock", ClearRows, FlatLevels,
         {{2, 3, hedgeRow, Direction::UpL | Direction::DnL}}, NoSetup, HexPos(0, 3), HexPos(4, 3), 0, Form::Plain,
         false, HexPos(2, 3), "Line-Of-Sight is blocked by terrain at (2, 3)"},
        {"FlankSidesAtACornerBlockTogether", ClearRows, FlatLevels,
         {{1, 3, hedgeRow, Direction::DnR}, {1, 4, hedgeRow, Direction::UpR}}, NoSetup, HexPos(0, 3), HexPos(4, 3),
         0, Form::Plain, false, HexPos(1, 4), "Line-Of-Sight is blocked by terrain at (1, 4)"},
        {"OneFlankSideAtACornerDoesNotBlock", ClearRows, FlatLevels, {{1, 3, hedgeRow, Direction::DnR}}, NoSetup,
         HexPos(0, 3), HexPos(4, 3), 0, Form::Plain, true, None, ""},
        {"TheCornerAtTheObserverIsNotTested", ClearRows, FlatLevels,
         {{1, 3, hedgeRow, Direction::DnL}, {1, 4, hedgeRow, Direction::UpL}}, NoSetup, HexPos(0, 3), HexPos(4, 3),
         0, Form::Plain, true, None, ""},
        {"TheCornerAtTheTargetIsNotTested", ClearRows, FlatLevels,
         {{3, 3, hedgeRow, Direction::DnR}, {3, 4, hedgeRow, Direction::UpR}}, NoSetup, HexPos(0, 3), HexPos(4, 3),
         0, Form::Plain, true, None, ""},
        // Down a diagonal spine from (0, 0) to (2, 3): spine hex (1, 2); the
        // first edge lies between (0, 1) and (1, 1).
        {"OneWoodedHexBesideADiagonalSpineDoesNotBlock", With(ClearRows, 0, 1, 'f'), FlatLevels, {}, NoSetup,
         HexPos(0, 0), HexPos(2, 3), 0, Form::Plain, true, None, ""},
        {"WoodedHexesOnBothSidesOfADiagonalSpineBlock", With(With(ClearRows, 0, 1, 'f'), 1, 1, 'f'), FlatLevels, {},
         NoSetup, HexPos(0, 0), HexPos(2, 3), 0, Form::Plain, false, HexPos(1, 1),
         "Line-Of-Sight is blocked by terrain at (1, 1)"},
        {"WoodsOnADiagonalSpineHexBlock", With(ClearRows, 1, 2, 'f'), FlatLevels, {}, NoSetup, HexPos(0, 0),
         HexPos(2, 3), 0, Form::Plain, false, HexPos(1, 2), "Line-Of-Sight is blocked by terrain at (1, 2)"},
        {"AHexOffTheMapSeesNothing", ClearRows, FlatLevels, {}, NoSetup, HexPos(-1, 0), HexPos(0, 0), 0, Form::Plain,
         false, None, "Failure of general LOS algorithm"},
    };
}

class SightLineCases : public ::testing::TestWithParam<LineCase>
{
};

// Builds the map, applies the setup and asks the chosen form of both the engine and the plain
// rules. Each answer is checked against the table and not against the other, so a mistake made
// alike in both still shows.
TEST_P(SightLineCases, GivesTheResultBlockingHexAndReason)
{
    const LineCase& c = GetParam();
    SightEngine engine;
    // The build must come before the setup, because reading a battlefield replaces the smoke and
    // flags of the one before.
    engine.Build(MapText(c.terrain, c.levels, c.features));
    c.setup(engine);
    ReferenceSight reference(engine);

    bool visible = false;
    bool expected = false;
    if (c.test == Form::Plain)
    {
        visible = engine.Visible(c.from.x, c.from.y, c.to.x, c.to.y, c.mode, true);
        expected = reference.Visible(c.from.x, c.from.y, c.to.x, c.to.y, c.mode, true);
    }
    else
    {
        // Stops a row that puts no unit in the starting hex before the next line follows a link
        // from a missing first node.
        ASSERT_FALSE(engine.StackAt(c.from.x, c.from.y).IsEmpty());
        // The list is a ring: the link back from the first node leads to the last one. In a stack
        // of truck and team this picks the team.
        const ListNode<Counter>* observer = engine.StackAt(c.from.x, c.from.y).First()->prev;
        visible = engine.CounterVisible(observer, c.from.x, c.from.y, c.to.x, c.to.y, c.mode, true);
        expected = reference.CounterVisible(observer, c.from.x, c.from.y, c.to.x, c.to.y, c.mode, true);
    }
    EXPECT_EQ(visible, c.visible);
    EXPECT_EQ(engine.BlockingHex(), c.blocking);
    // Each row has an engine of its own, so a line that passes finds the reason still empty.
    EXPECT_STREQ(engine.ReasonText().c_str(), c.reason);
    // The plain form of the rules agrees.
    EXPECT_EQ(expected, c.visible);
    // The plain form has its own copies of this state, so they are checked separately from the
    // engine's.
    EXPECT_EQ(reference.blockingHex, c.blocking);
    EXPECT_STREQ(reference.reason.c_str(), c.reason);
}

// The row's name becomes part of the test's name, so it must be unique in the table and contain
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, SightLineCases, ::testing::ValuesIn(LineCases()),
                         [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// Sets up a flat map without side features, with open ground unless other terrain is given.
SightEngine& Open(SightEngine& engine, const std::vector<std::string>& terrain = ClearRows)
{
    engine.Build(MapText(terrain, FlatLevels));
    return engine;
}

TEST(Sight, TheNonReportingFormsLeaveTheReasonAndClearTheBlockingHex)
{
    SightEngine engine;
    Open(engine, With(ClearRows, 2, 3, 'f'));
    // Leaves a reason behind for the quiet calls below to preserve.
    EXPECT_FALSE(engine.Visible(2, 0, 2, 6, 0, true));
    EXPECT_EQ(engine.ReasonText(), String("Line-Of-Sight is blocked by terrain at (2, 3)"));

    // The line of range 6 now fails on visibility as well. A reporting call would have replaced
    // the reason with the one about range, so the old text still being there shows that nothing
    // was written.
    engine.SetVisibility(2);
    EXPECT_FALSE(engine.CanSee(2, 0, 2, 6, 0));
    EXPECT_EQ(engine.BlockingHex(), HexPos());
    EXPECT_EQ(engine.ReasonText(), String("Line-Of-Sight is blocked by terrain at (2, 3)"));

    // This form fails on the line, and again names no hex even though woods stand at (2, 3).
    EXPECT_FALSE(engine.LineOfSight(2, 0, 2, 6, 0));
    EXPECT_EQ(engine.BlockingHex(), HexPos());
}

// A failed line leaves its blocking hex; the next full test starts afresh, so
// a range failure after it names no hex.
TEST(Sight, AFullTestAfterABlockedLineStartsWithoutABlockingHex)
{
    SightEngine engine;
    Open(engine, With(ClearRows, 2, 3, 'f'));
    EXPECT_FALSE(engine.Visible(2, 0, 2, 6, 0, true));
    EXPECT_EQ(engine.BlockingHex(), HexPos(2, 3));
    // The woods are still in place, but range 6 against a visibility of 3 is what gets reported.
    engine.SetVisibility(3);
    EXPECT_FALSE(engine.Visible(2, 0, 2, 6, 0, true));
    EXPECT_EQ(engine.BlockingHex(), HexPos());
    EXPECT_EQ(engine.ReasonText(), String("Range exceeds maximum visibility"));
}

// The core test alone neither resets the blocking hex nor looks at range.
TEST(Sight, TheCoreTestKeepsAnEarlierBlockingHexAndIgnoresRange)
{
    SightEngine engine;
    Open(engine, With(ClearRows, 2, 3, 'f'));
    // Even without a report this call leaves its blocking hex, which the last check relies on.
    EXPECT_FALSE(engine.Visible(2, 0, 2, 6, 0, false));
    engine.SetVisibility(1);
    // Column 0 is clear of the woods and its range of 6 is beyond the visibility of 1. The line
    // passes because the core does not ask about range, and passing does not wipe the earlier hex.
    EXPECT_TRUE(engine.LineOfSightCore(0, 0, 0, 6, 0, true));
    EXPECT_EQ(engine.BlockingHex(), HexPos(2, 3));
}

TEST(Sight, TheCoreLineFromAHexToItselfIsClear)
{
    // Opportunity fire asks the line from a hex to itself; as in the plain
    // form nothing lies between, whatever stands around it.
    SightEngine engine;
    // Woods fill the hex itself and its neighbours above and below, so a test that stepped off the
    // hex in that column would meet them.
    Open(engine, With(With(With(ClearRows, 2, 2, 'f'), 2, 3, 'f'), 2, 4, 'f'));
    EXPECT_TRUE(engine.LineOfSightCore(2, 3, 2, 3, 0, true));
    EXPECT_TRUE(engine.LineOfSight(2, 0, 2, 0, 0));
    // The last hex of the map, where a step too far would leave it.
    EXPECT_TRUE(engine.LineOfSight(4, 6, 4, 6, 0));
    ReferenceSight reference(engine);
    EXPECT_TRUE(reference.LineOfSightCore(2, 3, 2, 3, 0, false));
}

// A side-aware test makes the observer's own units count as obstacles for its duration. If that
// setting stayed behind, every later plain test would be blocked by them too, so the two kinds are
// called in turn on the same map.
TEST(Sight, SideAwareTestsPutTheBlockingSideBackAfterwards)
{
    SightEngine engine;
    Open(engine);
    engine.Put(2, 0, "team");
    engine.Put(2, 3, "team");
    // The observer's own team at (2, 3) blocks. The call does not report, so it leaves no blocking
    // hex.
    EXPECT_FALSE(engine.CanSeeFromSide(2, 0, 2, 6, 0, false));
    EXPECT_EQ(engine.BlockingHex(), HexPos());
    // The plain test that follows is not side-aware any more.
    EXPECT_TRUE(engine.CanSee(2, 0, 2, 6, 0));
    // The same through a given counter; the plain test after it must again see past the team.
    EXPECT_FALSE(engine.CounterCanSee(engine.StackAt(2, 0).First(), 2, 0, 2, 6, 0));
    EXPECT_TRUE(engine.Visible(2, 0, 2, 6, 0, true));
}

TEST(Sight, StandingOnlyIgnoresProneUnitsOnTheLine)
{
    SightEngine engine;
    Open(engine);
    engine.Put(2, 0, "team");
    engine.Put(2, 3, "team.g");
    // The last argument makes prone units transparent; the next call shows that the same team
    // blocks without it.
    EXPECT_TRUE(engine.CanSeeFromSide(2, 0, 2, 6, 0, true));
    EXPECT_FALSE(engine.CanSeeFromSide(2, 0, 2, 6, 0, false));
    // A vehicle blocks even when only standing units count.
    engine.Put(2, 3, "truck");
    EXPECT_FALSE(engine.CanSeeFromSide(2, 0, 2, 6, 0, true));
    // Passing now relies on Put replacing what stood in the hex, since a prone team left there
    // would still block this call.
    engine.Put(2, 3, "heli");
    EXPECT_TRUE(engine.CanSeeFromSide(2, 0, 2, 6, 0, false));
}

// Terrain edited in place is seen only once the layer is told.
TEST(Sight, TerrainEditedInPlaceCountsAfterTerrainChanged)
{
    SightEngine engine;
    Open(engine);
    // Brings the layer into use while the hex is still open, so the edit below has something
    // outdated to correct.
    EXPECT_TRUE(engine.CanSee(2, 0, 2, 6, 0));
    engine.HexAt(2, 3).terrain = TerrainTown;
    engine.TerrainChanged();
    EXPECT_FALSE(engine.CanSee(2, 0, 2, 6, 0));
    // A new ground condition needs no notice: Snow turns Swamp into Trees.
    engine.HexAt(2, 3).terrain = TerrainSwamp;
    engine.TerrainChanged();
    EXPECT_TRUE(engine.CanSee(2, 0, 2, 6, 0));
    engine.SetGround(GroundSnow);
    EXPECT_FALSE(engine.CanSee(2, 0, 2, 6, 0));
}

// Tries four ways to start over. Before each one a failing line is tested, as otherwise the checks
// could pass on state that had never been filled.
TEST(Sight, TestStateIsResetByEveryStartAndRead)
{
    SightEngine engine;
    Open(engine, With(ClearRows, 2, 3, 'f'));
    EXPECT_FALSE(engine.Visible(2, 0, 2, 6, 0, true));
    engine.Reset();
    EXPECT_EQ(engine.BlockingHex(), HexPos());
    EXPECT_EQ(engine.ReasonText(), String(""));

    // Fills the hex and the reason again, as the reset above has just emptied them.
    EXPECT_FALSE(engine.Visible(2, 0, 2, 6, 0, true));
    std::istringstream nothing("");
    engine.ReadScenarioFile(nothing, false);
    EXPECT_EQ(engine.BlockingHex(), HexPos());
    EXPECT_EQ(engine.ReasonText(), String(""));

    // A second engine with its own map, so the other two calls do not depend on what the read
    // above did to the first.
    SightEngine other;
    Open(other, With(ClearRows, 2, 3, 'f'));
    EXPECT_FALSE(other.Visible(2, 0, 2, 6, 0, true));
    std::istringstream empty("");
    other.StartScenario(empty, 0);
    EXPECT_EQ(other.BlockingHex(), HexPos());
    EXPECT_EQ(other.ReasonText(), String(""));
    EXPECT_FALSE(other.Visible(2, 0, 2, 6, 0, true));
    std::istringstream battle("");
    other.ReadBattleFile(battle);
    EXPECT_EQ(other.BlockingHex(), HexPos());
}

// Leaders and teams with a motivator see their own hex's neighbours.
struct MotivatorCase
{
    const char* name;
    const char* helper;  // the stack at (2, 1)
    std::vector<std::string> terrain;
    // Whether the team's hex counts as seen by a friend.
    bool seen;
};

void PrintTo(const MotivatorCase& row, std::ostream* out)
{
    *out << row.name << ": " << row.helper << (row.seen ? " sees" : " does not see") << " the team";
}

class SightMotivatorCases : public ::testing::TestWithParam<MotivatorCase>
{
};

// The team stands at (2, 4) and the helper at (2, 1), three hexes apart with (2, 2) and (2, 3)
// between. A horn reaches that far, a whistle only two, so distance alone separates the first two
// rows.
TEST_P(SightMotivatorCases, SeenByFriendlyInRange)
{
    const MotivatorCase& c = GetParam();
    SightEngine engine;
    Open(engine, c.terrain);
    engine.Put(2, 4, "team");
    engine.Put(2, 1, c.helper);
    EXPECT_EQ(engine.SeenByFriendlyInRange(2, 4), c.seen);
}

// Copies ClearRows while the program starts. Objects in one source file are initialised from top
// to bottom, so this table has to stay below that constant.
const std::vector<MotivatorCase> MotivatorCases = {
    {"ALeaderWithAHornThreeHexesAway", "leader horn", ClearRows, true},
    {"ALeaderWithAWhistleReachesOnlyTwoHexes", "leader whistle", ClearRows, false},
    {"APinnedLeaderDoesNotCount", "leader.p horn", ClearRows, false},
    {"ALeaderOnTheGroundDoesNotCount", "leader.g horn", ClearRows, false},
    {"ALeaderWhoCannotSeeTheHexDoesNotCount", "leader horn", With(ClearRows, 2, 2, 'f'), false},
    {"AnEnemyLeaderDoesNotCount", "eleader ehorn", ClearRows, false},
    {"AHornWithoutALeaderOrTeamDoesNotCount", "horn", ClearRows, false},
};

// As with the line table, the names end up in the test names and need to be unique and plain.
INSTANTIATE_TEST_SUITE_P(Rows, SightMotivatorCases, ::testing::ValuesIn(MotivatorCases),
                         [](const ::testing::TestParamInfo<MotivatorCase>& info) {
                             return std::string(info.param.name);
                         });

// The leader and horn are placed exactly as in the first row above, where the hex is seen. All
// that is missing is a unit at (2, 4), so the answer depends on someone being there to be seen.
TEST(Sight, AnEmptyHexIsSeenByNoFriend)
{
    SightEngine engine;
    Open(engine);
    engine.Put(2, 1, "leader horn");
    EXPECT_FALSE(engine.SeenByFriendlyInRange(2, 4));
}

}  // namespace
