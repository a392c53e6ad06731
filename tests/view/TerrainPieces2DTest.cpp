// Which pieces a hex shows in the 2D modes: the sheet, the cell and the
// centre of each, pass by pass, on small maps written in the map format.

#include "MapDrawFixture.h"

#include "Hex.h"

#include "window/Application.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace mapdraw_test;

namespace
{

// The connection table as the drawing rules give it (sides: 1 Up, 2 UpR,
// 4 DnR, 8 Dn, 16 DnL, 32 UpL).
constexpr std::array<int, 67> kTable2D = {
    48, 6,  7,  14, 19, 26, 27, 45, 3,  44, 50, 24, 12, 17, 5,  29, 43, 58, 16, 32, 49, 8,  53,
    46, 1,  2,  4,  25, 13, 41, 40, 10, 20, 57, 17, 5,  15, 54, 63, 9,  36, 18, 33, 47, 31, 61,
    11, 59, 39, 60, 57, 22, 38, 34, 51, 30, 55, 23, 21, 62, 28, 35, 37, 42, 52, 56, 26};

// Gives the first position of a mask, which matters because 5, 17, 26 and 57 stand in the table
// twice: 17 is at 13 and 34, and the answer is 13. A mask of 0 is not in the table and would give
// 0, the cell of mask 48, so callers pass at least one side.
int FirstIndex(int mask)
{
    for (int i = 0; i < 67; ++i)
        if (kTable2D[static_cast<std::size_t>(i)] == mask)
            return i;
    return 0;
}

// A test writes a map into the engine, sets the state of the view, such as the ground or destroyed
// hexes, and compares the pieces of one pass as texts. The view holds on to the engine, so the
// engine is declared before it and destroyed after it.
class TerrainPieces2DTest : public ::testing::Test
{
protected:
    void SetUp() override { platform::ensureApplication(); }

    // Replaces the map in the engine and leaves the view alone. Tests that load in a loop
    // therefore clear or set the marks in the view themselves.
    void Load(const FixtureMap& map) { ReadFixture(engine, map); }

    // Runs a single pass for one hex into a new sink. The texts keep the order in which the pieces
    // came, so comparing two lists also checks which piece is drawn over which.
    std::vector<std::string> Pass(int pass, int x, int y)
    {
        RecordingSink sink;
        view.HexPieces2D(pass, x, y, sink);
        std::vector<std::string> texts;
        for (const TerrainPiece& p : sink.pieces)
            texts.push_back(Cell2DText(p));
        return texts;
    }

    // The expected text of a piece centred on the hex, dy pixels lower.
    std::string Cell(const char* sheet, int column, int row, int x, int y, int dy = 0, int level = 0) const
    {
        // The centre is worked out in the mode the view is in at the time of the call, so the same
        // helper serves the zoomed-out test. The shift dy is added afterwards in plain pixels.
        const int mode = view.ViewMode();
        return std::string(sheet) + " (" + std::to_string(column) + ',' + std::to_string(row) + ") @" +
               std::to_string(CentreX(mode, x)) + ',' + std::to_string(CentreY(mode, x, y, level) + dy);
    }

    Units engine;
    TestView view{engine};
};

using Pieces = std::vector<std::string>;

} // namespace

// The first rows are fixed numbers for six variants, indexed by row and then column. A wider area
// is then compared with the plain calculation of the fixture for four different counts.
TEST(MapDrawVariant, FollowsTheSeededGeneratorWithRowDrawsDiscarded)
{
    const int rows[3][8] = {{0, 3, 0, 3, 0, 3, 0, 3}, {1, 4, 1, 4, 1, 4, 1, 4}, {1, 1, 1, 1, 1, 1, 2, 2}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(MapDraw::Variant(x, y, 6), rows[y][x]) << x << ',' << y;
    for (int n : {2, 6, 9, 19})
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
            {
                ASSERT_EQ(MapDraw::Variant(x, y, n), PlainVariant(x, y, n)) << x << ',' << y << " n " << n;
                // A second call for the same hex must agree with the first, so no state may carry
                // over between calls; otherwise tiles would change from one redraw to the next.
                ASSERT_EQ(MapDraw::Variant(x, y, n), MapDraw::Variant(x, y, n)) << "the same hex, the same variant";
            }
}

// In 2D, masks 26, 17, 5 and 57 have two places in the table, and the rows hold them to the
// earlier one, such as 5 for mask 26 and not 66.
TEST(MapDrawConnections, TheCellOfAMaskIsItsFirstIndex)
{
    struct Row
    {
        int mask, t2d, t3d;
    };
    const Row rows[] = {
        {63, 38, 62}, {21, 58, 32}, {26, 5, 26}, {17, 13, 3}, {5, 14, 1}, {57, 33, 53}, {9, 39, 2}, {3, 8, 0},
    };
    for (const Row& r : rows)
    {
        EXPECT_EQ(MapDraw::T2DIndex(DirectionMask(r.mask)), r.t2d) << r.mask;
        EXPECT_EQ(MapDraw::T3DIndex(DirectionMask(r.mask)), r.t3d) << r.mask;
    }
    // Starts at 1 because no side at all has no cell. Looking up the index and reading the table
    // there must give the mask back, in both tables.
    for (int mask = 1; mask < 64; ++mask)
    {
        EXPECT_EQ(MapDraw::kT2D[static_cast<std::size_t>(MapDraw::T2DIndex(DirectionMask(mask)))], mask);
        EXPECT_EQ(MapDraw::kT3D[static_cast<std::size_t>(MapDraw::T3DIndex(DirectionMask(mask)))], mask);
        EXPECT_EQ(MapDraw::T2DIndex(DirectionMask(mask)), FirstIndex(mask));
    }
}

// The base tile takes its column from the variant of the hex and its row from the level: 'v' at
// level 2 gives row 2 of the base sheet and row 11 of the terrain sheet. Woods such as 'f' show no
// overlay here, since they belong to pass 4.
TEST_F(TerrainPieces2DTest, GroundPassDrawsTheBaseTileOnePixelLowerAndTheTerrainsOverlay)
{
    struct Row
    {
        char code;
        int level;
        int ground;
        int overlay; // -1 none
    };
    const Row rows[] = {
        {' ', 0, 0, -1}, {' ', 5, 0, -1}, {'b', 0, 0, 8},  {'c', 0, 0, 33}, {'d', 0, 0, 34}, {'g', 0, 0, 22},
        {'h', 0, 0, 22}, {'i', 0, 0, 20}, {'l', 0, 0, 14}, {'L', 0, 0, 36}, {'m', 0, 0, 0},  {'t', 0, 0, 10},
        {'t', 0, 1, 9},  {'t', 0, 3, 9},  {'v', 2, 0, 11}, {'f', 0, 0, -1}, {'z', 0, 0, -1}, {'q', 0, 0, -1},
        // Snow and Frozen ground cover fields and marsh and turn swamp into trees.
        {'b', 0, 3, -1}, {'g', 0, 4, -1}, {'h', 0, 3, -1},
    };
    for (const Row& r : rows)
    {
        FixtureMap map(4, 4);
        map.Set(1, 1, r.code);
        map.Level(1, 1, r.level);
        Load(map);
        view.SetGroundCondition(r.ground, false);
        // One variant picks the column for both the base tile and the overlay.
        const int v = PlainVariant(1, 1, 6);
        Pieces expected{Cell("2DBase", v, r.level, 1, 1, 1)};
        if (r.overlay >= 0)
            expected.push_back(Cell("2DTerrain", v, r.overlay, 1, 1));
        EXPECT_EQ(Pass(1, 1, 1), expected) << "terrain '" << r.code << "' ground " << r.ground;
    }
}

// Three of the six neighbours are water, so shore is expected on Up, UpR and UpL. The column names
// the side: Up 1, UpR 5, DnR 3, Dn 0, DnL 4, UpL 2. Pieces of the upper sides are moved 10 pixels
// up, those of the lower sides 10 down.
TEST_F(TerrainPieces2DTest, WaterDrawsItsTileAndAShorePieceOnEverySideOfLand)
{
    // (1, 1) is an odd column: Up (1,0), UpR (2,0), DnR (2,1), Dn (1,2),
    // DnL (0,1), UpL (0,0).
    FixtureMap map(4, 4);
    map.Set(1, 1, 'a');
    map.Set(2, 1, 'a');
    map.Set(1, 2, 'u');
    map.Set(0, 1, 'u');
    map.Set(0, 0, 'm'); // sand is land here
    Load(map);
    const int v = PlainVariant(1, 1, 6);
    EXPECT_EQ(Pass(1, 1, 1), (Pieces{Cell("2DTerrain", v, 2, 1, 1), Cell("2DSides", 1, 4, 1, 1, -10),
                                     Cell("2DSides", 5, 4, 1, 1, -10), Cell("2DSides", 2, 4, 1, 1, -10)}));
    // Shallow water on the map's left edge: no shore where there is no hex.
    EXPECT_EQ(Pass(1, 0, 1), (Pieces{Cell("2DTerrain", PlainVariant(0, 1, 6), 1, 0, 1),
                                     Cell("2DSides", 1, 4, 0, 1, -10), Cell("2DSides", 0, 4, 0, 1, 10)}))
        << "sand above and clear ground below are land; off the map is none";
    // Once frozen, the hex has the base tile of clear ground and loses its shore, although its
    // neighbours have not changed.
    view.SetGroundCondition(GroundFrozen, false);
    EXPECT_EQ(Pass(1, 1, 1), (Pieces{Cell("2DBase", v, 0, 1, 1, 1)})) << "frozen water is clear ground";
}

// Here the three upper neighbours are water and the three lower ones land, the opposite of the
// test before. The pieces come in the order of the sides: DnR, Dn, DnL.
TEST_F(TerrainPieces2DTest, ShallowEdgeHexDrawsLowerShoreSidesToo)
{
    FixtureMap map(4, 4);
    map.Set(2, 1, 'u'); // even column: DnR (3,2), Dn (2,2), DnL (1,2)
    map.Set(2, 0, 'a');
    map.Set(3, 1, 'a');
    map.Set(1, 1, 'a');
    Load(map);
    EXPECT_EQ(Pass(1, 2, 1), (Pieces{Cell("2DTerrain", PlainVariant(2, 1, 6), 1, 2, 1),
                                     Cell("2DSides", 3, 4, 2, 1, 10), Cell("2DSides", 0, 4, 2, 1, 10),
                                     Cell("2DSides", 4, 4, 2, 1, 10)}))
        << "the shore draws every side of land, the lower ones 10 pixels down";
}

// Each class adds the sides of the class just above it and no further. The trail has 1 + 8 and
// takes 4 from the secondary road, 13; the secondary road takes 16 from the primary, 20; the
// primary stays at 16. Mask 13 is at index 28, which in a sheet of six columns is column 4, row 4.
TEST_F(TerrainPieces2DTest, RoadsTakeInTheSidesOfTheNextGreaterClass)
{
    FixtureMap map(4, 4);
    map.Feature(FeatureTrail, 1, 1, 1 | 8);
    map.Feature(FeatureSecondary, 1, 1, 4);
    map.Feature(FeaturePrimary, 1, 1, 16);
    map.Feature(FeatureSecondary, 2, 2, 1);
    Load(map);
    EXPECT_EQ(Pass(2, 1, 1), (Pieces{Cell("2DTrails", FirstIndex(13) % 6, FirstIndex(13) / 6, 1, 1),
                                     Cell("2DSecondary", FirstIndex(20) % 6, FirstIndex(20) / 6, 1, 1),
                                     Cell("2DPrimary", FirstIndex(16) % 6, FirstIndex(16) / 6, 1, 1)}));
    EXPECT_EQ(Pass(2, 2, 2), (Pieces{Cell("2DSecondary", FirstIndex(1) % 6, FirstIndex(1) / 6, 2, 2)}))
        << "a secondary road alone; no trail, no primary piece";
    // The trail piece goes as a whole, but the secondary road still draws the joined mask 20.
    view.SetGroundCondition(GroundSnow, false);
    EXPECT_EQ(Pass(2, 1, 1), (Pieces{Cell("2DSecondary", FirstIndex(20) % 6, FirstIndex(20) / 6, 1, 1),
                                     Cell("2DPrimary", FirstIndex(16) % 6, FirstIndex(16) / 6, 1, 1)}))
        << "under snow the trail vanishes";
}

TEST_F(TerrainPieces2DTest, UnderSnowTheTrailAndTheFieldVanish)
{
    FixtureMap map(4, 4);
    map.Set(1, 1, 'b');
    map.Feature(FeatureTrail, 1, 1, 9);
    Load(map);
    const int v = PlainVariant(1, 1, 6);
    EXPECT_EQ(Pass(1, 1, 1), (Pieces{Cell("2DBase", v, 0, 1, 1, 1), Cell("2DTerrain", v, 8, 1, 1)}));
    // Mask 9 is at index 39 of the table, hence column 3, row 6.
    EXPECT_EQ(Pass(2, 1, 1), (Pieces{Cell("2DTrails", 3, 6, 1, 1)}));
    for (int ground : {GroundSnow, GroundFrozen})
    {
        view.SetGroundCondition(ground, false);
        EXPECT_EQ(Pass(1, 1, 1), (Pieces{Cell("2DBase", v, 0, 1, 1, 1)})) << ground;
        EXPECT_TRUE(Pass(2, 1, 1).empty()) << ground;
    }
}

// Roads and bridges exclude each other: on open water pass 2 is empty and pass 6 gives the bridge,
// and on frozen water it is the other way round.
TEST_F(TerrainPieces2DTest, RoadsAreNotDrawnOnWaterButFrozenWaterCarriesThem)
{
    FixtureMap map(4, 4);
    map.Set(1, 1, 'a');
    map.Feature(FeatureSecondary, 1, 1, 2 | 16);
    Load(map);
    EXPECT_TRUE(Pass(2, 1, 1).empty());
    EXPECT_EQ(Pass(6, 1, 1), (Pieces{Cell("2DTerrain", 4, 15, 1, 1)}));
    view.SetGroundCondition(GroundFrozen, false);
    EXPECT_EQ(Pass(2, 1, 1), (Pieces{Cell("2DSecondary", FirstIndex(18) % 6, FirstIndex(18) / 6, 1, 1)}));
    EXPECT_TRUE(Pass(6, 1, 1).empty()) << "frozen water is clear: roads, no bridge";
}

// Opposite sides share an axis: 0 for Up and Dn, 1 for UpR and DnL, 2 for DnR and UpL. The rows
// fit a column equal to the axis, plus 3 for a secondary road or rail. Trail and secondary road
// lie in row 15, primary road and rail in row 16, and destruction adds two rows. Rail on UpL,
// destroyed, is thus column 5, row 18.
TEST_F(TerrainPieces2DTest, BridgesTakeTheAxisOfTheFirstCrossingSideAndTheRoadsClass)
{
    struct Row
    {
        int layer, mask;
        bool destroyed;
        char code;
        int column, row;
    };
    const Row rows[] = {
        {FeatureSecondary, 2 | 16, false, 'a', 4, 15}, {FeatureSecondary, 2 | 16, true, 'a', 4, 17},
        {FeatureTrail, 1 | 8, false, 'a', 0, 15},      {FeatureTrail, 8, true, 'u', 0, 17},
        {FeaturePrimary, 4 | 32, false, 'a', 2, 16},   {FeaturePrimary, 4 | 32, true, 'u', 2, 18},
        {FeatureRail, 1 | 8, false, 'a', 3, 16},       {FeatureRail, 32, true, 'a', 5, 18},
        {FeatureTrail, 1 | 4, false, 'a', 0, 15},
    };
    for (const Row& r : rows)
    {
        FixtureMap map(4, 4);
        map.Set(2, 2, r.code);
        map.Feature(r.layer, 2, 2, r.mask);
        Load(map);
        // The view outlives the map of each row, so a bridge destroyed in one row would stay
        // destroyed in the next.
        view.destroyed.clear();
        if (r.destroyed)
            view.destroyed.insert({2, 2});
        EXPECT_EQ(Pass(6, 2, 2), (Pieces{Cell("2DTerrain", r.column, r.row, 2, 2)}))
            << "layer " << r.layer << " mask " << r.mask;
    }
    FixtureMap land(4, 4);
    land.Feature(FeatureTrail, 2, 2, 9);
    Load(land);
    EXPECT_TRUE(Pass(6, 2, 2).empty()) << "no bridge on land";
}

// The map carries the feature on both hexes that share the side, so drawing it from each would
// paint it twice. The hedge comes from the even hex through UpR and the wall from the odd hex
// through Dn; their partners stay silent.
TEST_F(TerrainPieces2DTest, TwoSidedHexsideFeaturesAreDrawnByOneHexOnly)
{
    // The hedge between (2,3) and (3,3): the UpR side of the even hex, the
    // DnL side of the odd one.
    FixtureMap map(6, 6);
    map.Feature(FeatureHedge, 2, 3, 2);
    map.Feature(FeatureHedge, 3, 3, 16);
    // The wall between (3,3) and (3,4): Dn of the odd hex, Up of the one below.
    map.Feature(FeatureWall, 3, 3, 8);
    map.Feature(FeatureWall, 3, 4, 1);
    Load(map);
    EXPECT_EQ(Pass(3, 2, 3), (Pieces{Cell("2DSides", 5, 1, 2, 3, -10)}));
    EXPECT_EQ(Pass(3, 3, 3), (Pieces{Cell("2DSides", 0, 2, 3, 3, 10)}));
    EXPECT_TRUE(Pass(3, 3, 4).empty());
}

// One hex carries nearly everything pass 3 can draw, to fix the order of the pieces. The gully
// takes in the side of the stream, 1 + 8 = 9, as a road does with the next class. Hedge and
// hedgerow leave no piece, because their sides belong to the neighbouring hexes.
TEST_F(TerrainPieces2DTest, FeaturePassDrawsInItsOrderWithOneSidedFeaturesOnEverySide)
{
    FixtureMap map(6, 6);
    map.Set(2, 2, 'f');
    map.Feature(FeatureGully, 2, 2, 1);
    map.Feature(FeatureStream, 2, 2, 8);
    map.Feature(FeatureTankDitch, 2, 2, 1 | 8);  // even column: Up drawn, Dn not
    map.Feature(FeatureWall, 2, 2, 2);
    map.Feature(FeatureHedge, 2, 2, 4);          // DnR: not drawn by an even hex
    map.Feature(FeatureDune, 2, 2, 16);
    map.Feature(FeatureHedgeRow, 2, 2, 32);      // UpL: not drawn by an even hex
    map.Feature(FeatureEmbank, 2, 2, 4 | 32);    // one-sided: both drawn
    map.Feature(FeatureRail, 2, 2, 9);
    Load(map);
    // Marks for craters, destruction and works are kept in the view and not in the map. The works
    // on UpR and Dn both appear, although a two-sided feature on Dn would not be drawn by an even
    // hex.
    view.cratered.insert({2, 2});
    view.destroyed.insert({2, 2});
    view.works[{2, 2}] = 8 | 2;
    const int v = PlainVariant(2, 2, 6);
    EXPECT_EQ(Pass(3, 2, 2),
              (Pieces{Cell("2DTerrain", v, 24, 2, 2), Cell("2DGully", FirstIndex(9) % 6, FirstIndex(9) / 6, 2, 2),
                      Cell("2DStreams", FirstIndex(8) % 6, FirstIndex(8) / 6, 2, 2),
                      Cell("2DSides", 1, 0, 2, 2, -10), Cell("2DSides", 5, 2, 2, 2, -10),
                      Cell("2DSides", 4, 9, 2, 2, 10), Cell("2DSides", 3, 6, 2, 2, 10),
                      Cell("2DSides", 2, 6, 2, 2, -10), Cell("2DRail", 3, 6, 2, 2), Cell("2DTerrain", v, 25, 2, 2),
                      Cell("2DSides", 5, 13, 2, 2, -10), Cell("2DSides", 0, 13, 2, 2, 10)}));
}

// Roads treat frozen water as clear ground, but watercourses look at the terrain written on the
// map. The stream on the land hex changes its sheet under frost and keeps its cell, while the one
// on the water hex stays hidden in both cases.
TEST_F(TerrainPieces2DTest, WatercoursesTestTheHexsOwnTerrainAndFreezeIntoGullies)
{
    FixtureMap map(6, 6);
    map.Feature(FeatureStream, 2, 2, 1 | 8);
    map.Set(3, 3, 'a');
    map.Feature(FeatureStream, 3, 3, 1 | 8);
    Load(map);
    EXPECT_EQ(Pass(3, 2, 2), (Pieces{Cell("2DStreams", 3, 6, 2, 2)}));
    EXPECT_TRUE(Pass(3, 3, 3).empty()) << "no stream piece on water";
    view.SetGroundCondition(GroundFrozen, false);
    EXPECT_EQ(Pass(3, 2, 2), (Pieces{Cell("2DGully", 3, 6, 2, 2)})) << "a frozen stream shows as a gully";
    EXPECT_TRUE(Pass(3, 3, 3).empty()) << "frozen water keeps its own terrain for watercourses";
}

// Trail, stream and rail are joined into one mask, and the cell chosen must open at least those
// sides. Cell 15 has mask 29, which contains 9, so it may serve a trail from Up to Dn. With all
// six sides in use only cell 38, mask 63, is left.
TEST_F(TerrainPieces2DTest, ClearingsLeaveRoomForEveryCrossingSide)
{
    struct Row
    {
        int x, y;
        char code;
        int trail, stream, rail;
        int cell; // -1: work it out here
        const char* sheet;
    };
    const Row rows[] = {
        {2, 3, 'f', 9, 0, 0, 15, "2DTrees"},
        {2, 3, 'f', 1 | 8, 2 | 16, 4 | 32, 38, "2DTrees"},
        {0, 0, 'f', 1, 0, 0, 56, "2DTrees"},
        {3, 2, 'h', 0, 12, 0, -1, "2DTrees"},
        {4, 1, 'j', 0, 0, 33, -1, "2DJungle"},
        {1, 4, 'o', 20, 0, 0, -1, "2DVillages"},
    };
    for (const Row& r : rows)
    {
        FixtureMap map(6, 6);
        map.Set(r.x, r.y, r.code);
        if (r.trail)
            map.Feature(FeatureTrail, r.x, r.y, r.trail);
        if (r.stream)
            map.Feature(FeatureStream, r.x, r.y, r.stream);
        if (r.rail)
            map.Feature(FeatureRail, r.x, r.y, r.rail);
        Load(map);
        const int mask = r.trail | r.stream | r.rail;
        const int cell = r.cell >= 0 ? r.cell : PlainClearing(r.x, r.y, mask);
        // Checks the choice itself before the drawing: no crossing side may be missing from the
        // mask of the cell, or trees would stand on the road.
        ASSERT_EQ(kTable2D[static_cast<std::size_t>(cell)] & mask, mask);
        EXPECT_EQ(PlainClearing(r.x, r.y, mask), cell);
        EXPECT_EQ(Pass(4, r.x, r.y), (Pieces{Cell(r.sheet, cell % 6, cell / 6, r.x, r.y)}))
            << r.code << " at " << r.x << ',' << r.y << " mask " << mask;
    }
}

// In the row column, -1 means no piece, -2 one of the two rows from 3 on, and -3 one of the two
// rows from 12 on, the second variant deciding between them. A destroyed hex has one fixed row,
// with the column still taken from the variant of six, except for 'z'.
TEST_F(TerrainPieces2DTest, WoodsAndBuildingsPassByTerrainAndDestruction)
{
    struct Row
    {
        char code;
        int row, destroyedRow;
        int column; // -1: the variant
    };
    const Row rows[] = {
        {'e', 21, 27, -1}, {'f', -2, 25, -1}, {'h', -2, 25, -1}, {'j', -3, 26, -1}, {'n', 32, 32, -1},
        {'o', 6, 28, -1},  {'p', 7, 29, -1},  {'q', 5, 30, -1},  {'Q', 35, 37, -1}, {'r', 19, 31, -1},
        {'z', 23, 23, 0},  {' ', -1, -1, -1}, {'b', -1, -1, -1},
    };
    for (const Row& r : rows)
        for (bool destroyed : {false, true})
        {
            FixtureMap map(6, 6);
            map.Set(3, 2, r.code);
            // A trail through a destroyed wood clears nothing.
            if (destroyed)
                map.Feature(FeatureTrail, 3, 2, 9);
            Load(map);
            view.destroyed.clear();
            if (destroyed)
                view.destroyed.insert({3, 2});
            int row = destroyed ? r.destroyedRow : r.row;
            if (row == -2)
                row = 3 + PlainVariant(3, 2, 2);
            if (row == -3)
                row = 12 + PlainVariant(3, 2, 2);
            const int column = r.column >= 0 ? r.column : PlainVariant(3, 2, 6);
            EXPECT_EQ(Pass(4, 3, 2), row < 0 ? Pieces{} : Pieces{Cell("2DTerrain", column, row, 3, 2)})
                << "'" << r.code << "' destroyed " << destroyed;
        }
}

// The pieces come feature by feature: cliff, high, escarp. Cliff and escarp give a piece for each
// marked side, while high, marked on UpR and Dn, gives only Dn from this odd hex.
TEST_F(TerrainPieces2DTest, CliffPassDrawsCliffAndEscarpOnEverySideAndHighOnce)
{
    FixtureMap map(6, 6);
    map.Feature(FeatureCliff, 3, 2, 1 | 4);   // odd column, one-sided: both
    map.Feature(FeatureHigh, 3, 2, 2 | 8);    // two-sided: Dn only for an odd hex
    map.Feature(FeatureEscarp, 3, 2, 16 | 32);
    Load(map);
    EXPECT_EQ(Pass(5, 3, 2), (Pieces{Cell("2DSides", 1, 5, 3, 2, -10), Cell("2DSides", 3, 5, 3, 2, 10),
                                     Cell("2DSides", 0, 3, 3, 2, 10), Cell("2DSides", 4, 7, 3, 2, 10),
                                     Cell("2DSides", 2, 7, 3, 2, -10)}));
}

// Of the six neighbours only Dn is water, which leaves five shore pieces and the tile, six in all.
// Index 1 is the Up side, moved up, and index 3 the DnR side, moved down.
TEST_F(TerrainPieces2DTest, ZoomOutModeMovesSidePiecesByFivePixels)
{
    FixtureMap map(6, 6);
    map.Set(2, 2, 'a');
    map.Set(2, 3, 'a');
    Load(map);
    // The mode is stored before the first call, because both the pieces and the expected centres
    // depend on it.
    ASSERT_TRUE(view.StoreViewMode(1));
    const int v = PlainVariant(2, 2, 6);
    const Pieces pieces = Pass(1, 2, 2);
    ASSERT_EQ(pieces.size(), 6u);
    EXPECT_EQ(pieces[0], Cell("2DTerrain", v, 2, 2, 2));
    EXPECT_EQ(pieces[1], Cell("2DSides", 1, 4, 2, 2, -5));
    EXPECT_EQ(pieces[3], Cell("2DSides", 3, 4, 2, 2, 5));
}

// All base tiles come before the first wood, so no tile of a later hex can cover the trees of an
// earlier one. Columns lie 52 pixels apart, and each appears twice in a pass for its two rows.
TEST_F(TerrainPieces2DTest, PassesRunOverColumnsThenRowsOneAfterTheOther)
{
    FixtureMap map(3, 2);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y)
            map.Set(x, y, 'f');
    Load(map);
    RecordingSink sink;
    view.TerrainPieces(HexRange{0, 0, 3, 2}, sink);
    std::vector<std::string> order;
    for (const TerrainPiece& p : sink.pieces)
        order.push_back(std::string(SheetName(p.sheet)) + ' ' + std::to_string(p.cx));
    const std::vector<std::string> expected = {"2DBase 52",    "2DBase 52",    "2DBase 104",   "2DBase 104",
                                               "2DBase 156",   "2DBase 156",   "2DTerrain 52", "2DTerrain 52",
                                               "2DTerrain 104", "2DTerrain 104", "2DTerrain 156", "2DTerrain 156"};
    EXPECT_EQ(order, expected);
    // The texts above hold only the x of each centre, so the order of the rows within a column is
    // checked here through y.
    EXPECT_EQ(sink.pieces[0].cy, CentreY(0, 0, 0) + 1);
    EXPECT_EQ(sink.pieces[1].cy, CentreY(0, 0, 1) + 1) << "rows inside columns";
}

// The map is 4 wide, so columns -1 and 4 are the nearest ones outside it, and both must give an
// empty pass.
TEST_F(TerrainPieces2DTest, HexesOffTheMapAndHostileValuesGiveNoPieceOutOfTheirSheet)
{
    FixtureMap map(4, 4);
    Load(map);
    EXPECT_TRUE(Pass(1, -1, 0).empty());
    EXPECT_TRUE(Pass(4, 4, 0).empty());
    // Values no map file can hold, set on the record directly.
    engine.HexAt(1, 1).terrain = 99;
    engine.HexAt(1, 1).level = 40;
    engine.HexAt(2, 2).terrain = -5;
    // Nothing is compared in this loop. Each pass has only to return for terrain numbers above and
    // below the valid range, without failing on a table lookup.
    for (int pass = 1; pass <= 6; ++pass)
    {
        Pass(pass, 1, 1);
        Pass(pass, 2, 2);
    }
    // The base tile of level 40 names a row beyond the sheet; the drawing
    // primitive refuses it (checked on pixels in the drawing tests).
    EXPECT_EQ(Pass(1, 1, 1), (Pieces{Cell("2DBase", PlainVariant(1, 1, 6), 40, 1, 1, 1, 0)}));
}
