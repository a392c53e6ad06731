// Which pieces a hex shows in the 3D modes, in which order the hexes are
// drawn, and the clearing tables the view carries.

#include "ClearingTables.h"
#include "MapDrawFixture.h"

#include "Hex.h"

#include "window/Application.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace mapdraw_test;

namespace
{

// Checks the 3D terrain drawing by comparing the pieces the view hands to a recording sink with
// pieces computed by hand. Each fixture test fills a small map, loads it into the engine the view
// reads, sets view-side state such as ground condition or destroyed hexes, and asks for one hex or
// a range. Pieces become strings of sheet, source rectangle and centre, so an exact comparison
// covers both choice and order. The view mode must be set before expectations are built, because
// they read it. The last two tests need no map and question the clearing tables directly.
constexpr int kTable3D[63] = {3,  5,  9,  17, 33, 1,  6,  10, 18, 34, 12, 2,  20, 36, 24, 40, 48, 4,  25, 13, 11,
                              41, 50, 8,  19, 22, 26, 38, 37, 16, 52, 44, 21, 42, 49, 32, 35, 7,  14, 28, 56, 54,
                              27, 45, 43, 23, 46, 29, 58, 53, 15, 30, 60, 57, 51, 39, 61, 59, 55, 47, 31, 62, 63};

// Finds the place of a side mask in the table, which holds each mask from 1 to 63 once. Bits 1, 2,
// 4, 8, 16 and 32 stand for the sides Up, UpR, DnR, Dn, DnL and UpL. Mask 11 (Up, UpR, Dn) gives
// 20. Mask 0 has no entry and gives -1, so callers pass at least one side.
int Index3D(int mask)
{
    for (int i = 0; i < 63; ++i)
        if (kTable3D[i] == mask)
            return i;
    return -1;
}

class TerrainPieces3DTest : public ::testing::Test
{
protected:
    // Mode 2 is the starting point of every test in this fixture; those about the zoom-out mode
    // switch to 3 themselves. A failed assertion here keeps the test body from running.
    void SetUp() override
    {
        platform::ensureApplication();
        ASSERT_TRUE(view.StoreViewMode(2));
    }

    void Load(const FixtureMap& map) { ReadFixture(engine, map); }

    // Clears the sink first, so afterwards sink.pieces holds just this hex. Tests that need raw
    // numbers call this, ignore the returned strings and read the sink.
    std::vector<std::string> Hex(int x, int y)
    {
        sink.Clear();
        view.HexPieces3D(x, y, sink);
        std::vector<std::string> texts;
        for (const TerrainPiece& p : sink.pieces)
            texts.push_back(PieceText(p));
        return texts;
    }

    // A piece with its source rectangle, centred dx, dy from the hex centre.
    std::string At(const char* sheet, int sx, int sy, int w, int h, int x, int y, int dx, int dy, int level = 0) const
    {
        const int mode = view.ViewMode();
        return std::string(sheet) + ' ' + std::to_string(sx) + ',' + std::to_string(sy) + ' ' + std::to_string(w) +
               'x' + std::to_string(h) + " @" + std::to_string(CentreX(mode, x) + dx) + ',' +
               std::to_string(CentreY(mode, x, y, level) + dy);
    }

    // The engine is declared before the view because members are built in this order and the view
    // is constructed from it. Maps are loaded into the engine later, and the view sees them
    // without being rebuilt.
    Units engine;
    TestView view{engine};
    RecordingSink sink;
};

using Pieces = std::vector<std::string>;

} // namespace

TEST_F(TerrainPieces3DTest, RowsFromTheBackAndInEachRowTheOddColumnsFirst)
{
    FixtureMap map(4, 2);
    Load(map);
    view.TerrainPieces(HexRange{0, 0, 4, 2}, sink);
    std::vector<int> order;
    // Decodes each piece's centre back to its hex, which works because every hex here is flat
    // ground with a single piece. A cx of 300 gives column 1. A cy from 191 to 276 gives row 0 and
    // from 277 row 1, so the division swallows the half-hex offset between odd and even columns.
    for (const TerrainPiece& p : sink.pieces)
        order.push_back(p.cx / 150 - 1 + 10 * ((p.cy - 19 - 129 - 43) / 86));
    // Column + 10 x row: row 0 odd 1, 3, then even 0, 2; then row 1.
    EXPECT_EQ(order, (std::vector<int>{1, 3, 0, 2, 11, 13, 10, 12}));
}

// Order depends on row and column parity, not on the lifted cy: the raised hex at column 0 still
// follows column 1 and precedes column 2.
TEST_F(TerrainPieces3DTest, AHighHexInAnEvenColumnIsDrawnAfterTheOddHexesOfItsRow)
{
    FixtureMap map(3, 1);
    map.Level(0, 0, 2);
    Load(map);
    view.TerrainPieces(HexRange{0, 0, 3, 1}, sink);
    ASSERT_EQ(sink.pieces.size(), 3u);
    EXPECT_EQ(sink.pieces[0].cx, 300) << "the odd column first";
    EXPECT_EQ(sink.pieces[1].cx, 150);
    EXPECT_EQ(sink.pieces[1].cy, CentreY(2, 0, 0, 2) + 19) << "lifted two levels";
    EXPECT_EQ(sink.pieces[2].cx, 450);
}

TEST_F(TerrainPieces3DTest, GroundTilesByTerrainAndLevelWithTheLyingOverlays)
{
    struct Row
    {
        char code;
        int level;
        int ground;
        const char* sheet;
        int column, row; // column -1: the variant
        int overlay;     // 3DTerrain row above, -1 none
    };
    // The picture row follows the level for clear ground (level 3 reads from 3 * 124 = 372), but
    // 'g' at level 1 and 'z' at level 2 keep a row of their own. Ground conditions 3 and 4 turn
    // 'h', 'a' and 'b' back into the clear tile, and 'b' loses its overlay with it.
    const Row rows[] = {
        {' ', 0, 0, "3DBase", -1, 0, -1},  {' ', 3, 0, "3DBase", -1, 3, -1},   {'g', 1, 0, "3DBase", -1, 14, -1},
        {'h', 0, 0, "3DBase", -1, 14, -1}, {'h', 0, 3, "3DBase", -1, 0, -1},   {'n', 0, 0, "3DBase", -1, 15, -1},
        {'m', 0, 0, "3DBase", -1, 16, -1}, {'z', 2, 0, "3DBase", 0, 17, -1},   {'a', 0, 0, "3DWater", -1, 0, -1},
        {'u', 0, 0, "3DWater", -1, 1, -1}, {'a', 0, 4, "3DBase", -1, 0, -1},   {'b', 0, 0, "3DBase", -1, 0, 0},
        {'b', 0, 3, "3DBase", -1, 0, -1},  {'c', 0, 0, "3DBase", -1, 0, 14},   {'d', 0, 0, "3DBase", -1, 0, 13},
        {'i', 0, 0, "3DBase", -1, 0, 19},  {'l', 0, 0, "3DBase", -1, 0, 11},   {'v', 0, 0, "3DBase", -1, 0, 12},
    };
    for (const Row& r : rows)
    {
        FixtureMap map(5, 5);
        map.Set(2, 2, r.code);
        map.Level(2, 2, r.level);
        Load(map);
        // The view is shared by all the rows, so each row sets its condition, including 0, rather
        // than inheriting the last one.
        view.SetGroundCondition(r.ground, false);
        const int v = PlainVariant(2, 2, 6);
        const int column = r.column >= 0 ? r.column : v;
        // A ground tile is 124 high, so a centre 19 below the hex centre puts its top at 19 - 62 =
        // -43, the upper edge of a hex 86 high. The overlay is 125 high and centred 19 above,
        // which brings its bottom to the lower edge instead.
        Pieces expected{At(r.sheet, column * 200, r.row * 124, 200, 124, 2, 2, 0, 19, r.level)};
        if (r.overlay >= 0)
            expected.push_back(At("3DTerrain", v * 200, r.overlay * 125, 200, 125, 2, 2, 0, -19, r.level));
        // Surplus pieces are cut off before comparing, but a missing piece still fails because the
        // list is not padded.
        Pieces pieces = Hex(2, 2);
        // Woods stand on their ground; only the lying pieces count here.
        if (pieces.size() > expected.size())
            pieces.resize(expected.size());
        EXPECT_EQ(pieces, expected) << "'" << r.code << "' level " << r.level << " ground " << r.ground;
    }
}

// Source rectangles keep their full size in mode 3; just the offsets shrink. 19 halves to 9.5 and
// is expected as 10, so the rounding goes away from zero in both directions.
TEST_F(TerrainPieces3DTest, ZoomOutModeLiftsPiecesByTenAndHalvesTheOffsets)
{
    FixtureMap map(5, 5);
    map.Set(2, 2, 'b');
    Load(map);
    ASSERT_TRUE(view.StoreViewMode(3));
    const int v = PlainVariant(2, 2, 6);
    EXPECT_EQ(Hex(2, 2), (Pieces{At("3DBase", v * 200, 0, 200, 124, 2, 2, 0, 10),
                                 At("3DTerrain", v * 200, 0, 200, 125, 2, 2, 0, -10)}));
}

// The lower hex draws the face, measured from its own centre. It stays at level 0 here, so k is
// the number of levels the neighbour rises above it.
TEST_F(TerrainPieces3DTest, CliffAndEscarpFacesHangFromTheHigherNeighbour)
{
    // (2,2) even: Up (2,1), UpR (3,2), UpL (1,2).
    struct Row
    {
        int feature, side, k;
        int sx, sy, dx, dy; // dy from the hex centre in mode 2
    };
    // The column of 126 pixels follows the side: Up 0, UpR 1, UpL 2. The row of 100 follows the
    // rise, with escarps starting at 0 and cliffs at 300. An escarp on UpL rising 3 reads from
    // 252,200 and sits at -43 + 12 - 4 = -35. A cliff rising 4 falls back to the first cliff
    // picture, at 300.
    const Row rows[] = {
        {FeatureCliff, 1, 3, 0, 500, 0, -43 + 12 - 4 - 24},  {FeatureCliff, 1, 2, 0, 400, 0, -43 + 12 - 24},
        {FeatureCliff, 1, 1, 0, 300, 0, -43 + 12 - 24},      {FeatureCliff, 1, 4, 0, 300, 0, -43 + 12 - 24},
        {FeatureEscarp, 2, 1, 126, 0, 75, -43 + 12},         {FeatureEscarp, 2, 2, 126, 100, 75, -43 + 12},
        {FeatureEscarp, 32, 3, 252, 200, -75, -43 + 12 - 4}, {FeatureCliff, 32, 2, 252, 400, -75, -43 + 12},
    };
    for (const Row& r : rows)
    {
        FixtureMap map(5, 5);
        map.Feature(r.feature, 2, 2, r.side);
        // Turns the side bit into the neighbour's coordinates. UpR and UpL of an even hex share
        // its row number, because odd columns lie half a hex higher.
        const int nx = r.side == 1 ? 2 : r.side == 2 ? 3 : 1, ny = r.side == 1 ? 1 : 2;
        map.Level(nx, ny, r.k);
        Load(map);
        const Pieces pieces = Hex(2, 2);
        ASSERT_EQ(pieces.size(), 2u) << "ground and one face";
        EXPECT_EQ(pieces[1], At("3DHexSides", r.sx, r.sy, 126, 100, 2, 2, r.dx, r.dy))
            << "feature " << r.feature << " side " << r.side << " k " << r.k;
    }
    // A lower neighbour, or a side without the feature, has no face.
    FixtureMap lower(5, 5);
    lower.Feature(FeatureCliff, 2, 2, 1);
    lower.Level(2, 2, 2);
    lower.Level(2, 1, 1);
    Load(lower);
    EXPECT_EQ(Hex(2, 2).size(), 1u);
}

// The extra lift for a rise of three levels must survive the halving: 4 becomes 2, so the two
// faces may not end up at the same height.
TEST_F(TerrainPieces3DTest, ACliffRisingThreeLevelsIsDrawnHigherThanTwoInTheZoomOutMode)
{
    ASSERT_TRUE(view.StoreViewMode(3));
    int y[2] = {};
    for (int k : {2, 3})
    {
        FixtureMap map(5, 5);
        map.Feature(FeatureCliff, 2, 2, 1);
        map.Level(2, 1, k);
        Load(map);
        Hex(2, 2);
        ASSERT_EQ(sink.pieces.size(), 2u);
        y[k - 2] = sink.pieces[1].cy;
        EXPECT_EQ(sink.pieces[1].sy, k == 3 ? 500 : 400);
    }
    EXPECT_EQ(y[0] - y[1], 2) << "s(4) is 2 in the zoom-out mode";
    // The mode 2 offsets -43, 12 and -24 become -21, 6 and -12, which puts the face of a two-level
    // rise 27 above the hex centre.
    EXPECT_EQ(y[0], CentreY(3, 2, 2) - 21 + 6 - 12);
}

TEST_F(TerrainPieces3DTest, ShorePiecesFollowTheLandAroundTheWater)
{
    // Land codes by side Up, UpL, UpR, DnR, DnL, Dn of (2,2); '.' water.
    struct Row
    {
        const char* land;
        std::vector<std::string> edges; // "sx,sy wxh dx,dy"
    };
    // Shore pieces depend on the combination of land sides, not on each side alone: one land side
    // such as Up takes two pieces, yet land all round takes six in total. An entry "115,81 116x88
    // -58,22" is a source corner, a size and an offset from the hex centre. The order within a row
    // is the drawing order.
    const Row rows[] = {
        {"-----L", {"115,81 116x88 -58,22", "227,82 100x88 46,23"}},
        {"LLLLLL",
         {"230,28 100x78 50,-6", "131,28 100x78 -50,-6", "41,0 100x88 -58,0", "491,0 84x88 -42,28",
          "575,0 84x88 42,28", "336,0 100x88 74,0"}},
        {"---L--", {"34,87 100x44 46,22", "135,81 50x88 73,-18"}},
        {"L-----", {"576,67 114x88 57,-51", "462,67 114x88 -57,-51"}},
        {"-LL---", {"26,131 90x44 34,-22", "345,131 90x44 -32,-22"}},
        {"----L-", {"277,87 70x88 -63,-12", "327,87 100x44 -47,22"}},
        {"------", {}},
        {"SSSSSS", {}}, // sand is no land for the shore
    };
    // Neighbours of the even hex (2,2) in the order of the codes.
    const int nx[6] = {2, 1, 3, 3, 1, 2}, ny[6] = {1, 2, 2, 3, 3, 3};
    for (const Row& r : rows)
    {
        FixtureMap map(5, 5);
        // Everything starts as water, so the six neighbours set next are the only source of land.
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x)
                map.Set(x, y, 'a');
        for (int i = 0; i < 6; ++i)
            map.Set(nx[i], ny[i], r.land[i] == 'L' ? ' ' : r.land[i] == 'S' ? 'm' : 'a');
        Load(map);
        const int v = PlainVariant(2, 2, 6);
        Pieces expected{At("3DWater", v * 200, 0, 200, 124, 2, 2, 0, 19)};
        for (const std::string& e : r.edges)
        {
            int sx = 0, sy = 0, w = 0, h = 0, dx = 0, dy = 0;
            // An entry that does not yield all six numbers stops the test here instead of being
            // compared with zeros left in place.
            ASSERT_EQ(std::sscanf(e.c_str(), "%d,%d %dx%d %d,%d", &sx, &sy, &w, &h, &dx, &dy), 6);
            expected.push_back(At("3DEdges", sx, sy, w, h, 2, 2, dx, dy));
        }
        EXPECT_EQ(Hex(2, 2), expected) << r.land;
    }
}

TEST_F(TerrainPieces3DTest, UpperHexsidesMoveToAHigherNeighboursEdgeAndLowerOnesOnlyOnTheEdgeOrForWorks)
{
    FixtureMap map(5, 5);
    // All six sides carry the hedge, so what is absent from the result shows which sides this hex
    // leaves out.
    map.Feature(FeatureHedge, 2, 2, 1 | 2 | 32 | 8 | 4 | 16);
    map.Level(3, 2, 2); // UpR stands higher
    Load(map);
    const Pieces pieces = Hex(2, 2);
    // On level ground the point 75 left and 43 - 32 = 11 below the UpR neighbour's centre is the
    // same as 75 right and 32 above this hex's own centre. Measuring from the neighbour therefore
    // matters once it is raised: the hedge climbs with the edge it stands on.
    const int ncx = CentreX(2, 3), ncy = CentreY(2, 3, 2, 2);
    const int cx = CentreX(2, 2), cy = CentreY(2, 2, 2);
    // Takes absolute centres, unlike At, because a side can hang from a neighbour's centre.
    // Columns are shared by parallel sides: 0 for UpL and DnR, 1 for Up and Dn, 2 for UpR and DnL.
    // side(2, 2, ...) reads from 216,128.
    auto side = [](int column, int row, int px, int py) {
        return "3DSides " + std::to_string(column * 108) + ',' + std::to_string(row * 64) + " 108x64 @" +
               std::to_string(px) + ',' + std::to_string(py);
    };
    EXPECT_EQ(pieces, (Pieces{At("3DBase", PlainVariant(2, 2, 6) * 200, 0, 200, 124, 2, 2, 0, 19),
                              side(1, 2, cx, cy - 43), side(2, 2, ncx - 75, ncy - 32 + 43), side(0, 2, cx - 75, cy - 32)}))
        << "Up, UpR on the higher neighbour, UpL; no lower side inside the map";

    // With three rows, all lower neighbours of (2,2) are off the map, so no other hex could draw
    // these sides as its upper ones.
    FixtureMap edge(5, 3);
    edge.Feature(FeatureWall, 2, 2, 4 | 8 | 16);
    edge.Feature(FeatureHedgeRow, 1, 1, 1);
    Load(edge);
    // Works are kept by the view, not the map. The hex (1,1) has neighbours below it, and its DnR
    // and Dn works are expected all the same.
    view.works[{1, 1}] = 8 | 4;
    const int ex = CentreX(2, 2), ey = CentreY(2, 2, 2);
    const Pieces bottom = Hex(2, 2);
    EXPECT_EQ(Pieces(bottom.begin() + 1, bottom.end()),
              (Pieces{side(0, 3, ex + 75, ey + 43 - 32), side(1, 3, ex, ey + 43), side(2, 3, ex - 75, ey + 43 - 32)}))
        << "the bottom row draws its lower sides";
    const int wx = CentreX(2, 1), wy = CentreY(2, 1, 1);
    const Pieces works = Hex(1, 1);
    EXPECT_EQ(Pieces(works.begin() + 1, works.end()),
              (Pieces{side(1, 5 + 2 % 3, wx, wy - 43), side(0, 10, wx + 75, wy + 43 - 32), side(1, 10, wx, wy + 43)}))
        << "the hedge row's picture by (x + y) mod 3, then works on every side";
}

// Lesser connections include the sides of the greater one they join: the trail picture uses 9 | 2
// = 11 with the secondary road, and the gully uses 4 | 16 = 20 with the stream. The road and the
// stream keep their own masks. Rail comes last.
TEST_F(TerrainPieces3DTest, ConnectionsUseTheStoredSidesAndBridgesTheFirstOfUpUpRAndDnR)
{
    FixtureMap map(5, 5);
    map.Feature(FeatureTrail, 2, 2, 1 | 8);
    map.Feature(FeatureSecondary, 2, 2, 2);
    map.Feature(FeatureStream, 2, 2, 16);
    map.Feature(FeatureGully, 2, 2, 4);
    map.Feature(FeatureRail, 2, 2, 32);
    map.Set(1, 1, 'a');
    map.Feature(FeatureTrail, 1, 1, 8 | 4 | 2);
    map.Set(3, 1, 'u');
    map.Feature(FeatureRail, 3, 1, 8);
    Load(map);
    view.SetGroundCondition(GroundSnow, false);
    // The connection sheets are six cells wide and ordered like kTable3D. Mask 11 has index 20, so
    // column 2 and row 3, read from 328,258.
    auto way = [&](const char* sheet, int mask) {
        const int i = Index3D(mask);
        return At(sheet, (i % 6) * 164, (i / 6) * 86, 164, 86, 2, 2, 0, 0);
    };
    const Pieces pieces = Hex(2, 2);
    EXPECT_EQ(Pieces(pieces.begin() + 1, pieces.end()),
              (Pieces{way("3DTrails", 11), way("3DSecondary", 2), way("3DGully", 20), way("3DStreams", 16),
                      way("3DRail", 32)}))
        << "under snow the 3D trail stays";
    // The water hexes lie in land: their shore pieces are left out here.
    auto withoutShore = [](const Pieces& pieces) {
        // Searching backwards from position 0 can match only at the start, so this drops exactly
        // the strings that begin with the shore sheet's name.
        Pieces kept;
        for (const std::string& p : pieces)
            if (p.rfind("3DEdges", 0) != 0)
                kept.push_back(p);
        return kept;
    };
    EXPECT_EQ(withoutShore(Hex(1, 1)), (Pieces{At("3DWater", PlainVariant(1, 1, 6) * 200, 0, 200, 124, 1, 1, 0, 19),
                                               At("3DBridges", 200, 0, 200, 124, 1, 1, 0, -19)}))
        << "UpR before DnR; no connection on water";
    // Destruction would move a bridge to the second picture row at 124, but a crossing through Dn
    // alone has no bridge to wreck.
    view.destroyed.insert({3, 1});
    EXPECT_EQ(withoutShore(Hex(3, 1)), (Pieces{At("3DWater", PlainVariant(3, 1, 6) * 200, 124, 200, 124, 3, 1, 0, 19)}))
        << "a crossing through Dn alone has no 3D bridge, and a rail bridge is no wrecked rail";
    // Freezing changes the ground tile and removes the shore, while the hex still counts as water
    // for its connections: a bridge appears and no road piece. Up is among its sides, so the
    // bridge column is 0.
    FixtureMap frozen(5, 5);
    frozen.Set(2, 2, 'a');
    frozen.Feature(FeatureSecondary, 2, 2, 1 | 8);
    Load(frozen);
    view.SetGroundCondition(GroundFrozen, false);
    view.destroyed.insert({2, 2});
    EXPECT_EQ(Hex(2, 2), (Pieces{At("3DBase", PlainVariant(2, 2, 6) * 200, 0, 200, 124, 2, 2, 0, 19),
                                 At("3DBridges", 0, 124, 200, 124, 2, 2, 0, -19)}))
        << "frozen water: clear ground with the destroyed bridge of its own terrain";
}

// Expected order is ground, rail, crater, wreck. The first two are covered by the count and the
// last two by exact strings.
TEST_F(TerrainPieces3DTest, CratersAndWreckedRailLieOnTheGround)
{
    FixtureMap map(5, 5);
    map.Feature(FeatureRail, 3, 2, 9);
    Load(map);
    view.destroyed.insert({3, 2});
    view.cratered.insert({3, 2});
    const int v = PlainVariant(3, 2, 6);
    const Pieces pieces = Hex(3, 2);
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces[2], At("3DTerrain", v * 200, 15 * 125, 200, 125, 3, 2, 0, -19));
    // The wreck has four pictures, chosen by column plus row rather than by the plain variant: 3 +
    // 2 = 5 leaves 1, so it reads from 200,1125.
    EXPECT_EQ(pieces[3], At("3DTerrain", (5 % 4) * 200, 9 * 125, 200, 125, 3, 2, 0, -19));
}

// The standing piece is drawn last, so back() finds it whatever lies beneath. Destruction replaces
// the picture instead of adding one: 'e' goes from row 1 of the trees to row 15 of the terrain
// sheet, at 1875.
TEST_F(TerrainPieces3DTest, StandingWoodsAndBuildingsByTerrainAndDestruction)
{
    struct Row
    {
        char code;
        const char* sheet;
        int row;
        const char* destroyedSheet;
        int destroyedRow;
    };
    const Row rows[] = {
        {'e', "3DTrees", 1, "3DTerrain", 15},   {'f', "3DTrees", 0, "3DTerrain", 15},
        {'h', "3DTrees", 0, "3DTerrain", 15},   {'j', "3DTerrain", 20, "3DTerrain", 21},
        {'o', "3DTerrain", 5, "3DTerrain", 17}, {'p', "3DTerrain", 4, "3DTerrain", 16},
        {'q', "3DTerrain", 3, "3DTerrain", 18}, {'r', "3DTerrain", 2, "3DTerrain", 7},
    };
    for (const Row& r : rows)
        for (bool destroyed : {false, true})
        {
            FixtureMap map(5, 5);
            map.Set(2, 2, r.code);
            Load(map);
            // The destroyed set belongs to the view and outlives each map, so it is emptied before
            // every case.
            view.destroyed.clear();
            if (destroyed)
                view.destroyed.insert({2, 2});
            const Pieces pieces = Hex(2, 2);
            ASSERT_FALSE(pieces.empty());
            EXPECT_EQ(pieces.back(), At(destroyed ? r.destroyedSheet : r.sheet, PlainVariant(2, 2, 6) * 200,
                                        (destroyed ? r.destroyedRow : r.row) * 125, 200, 125, 2, 2, 0, -19))
                << r.code << " destroyed " << destroyed;
        }
}

// Trail and stream sides are joined into one mask, whose place in kTable3D is the clearing row.
// Trail 1 with stream 4 gives 5, index 1, and for woods the candidates 10, 16 and 17.
TEST_F(TerrainPieces3DTest, ClearingsPickACandidateOfTheCrossingsRowByTheHexsVariant)
{
    // The rows the drawing rules fix, with the cells written out here.
    struct Row
    {
        char code;
        int trail, stream;
        std::vector<int> candidates;
        const char* sheet;
        int firstRow;
    };
    const Row rows[] = {
        {'f', 1 | 2, 0, {1, 3, 7, 9, 10, 13, 15, 16, 17}, "3DTrees", 2},
        {'h', 1, 4, {10, 16, 17}, "3DTrees", 2},
        {'f', 1 | 8 | 16, 2 | 4 | 32, {12, 13, 14, 15, 16, 17}, "3DTrees", 2},
        {'o', 1 | 2, 0, {1, 3, 7, 9, 10, 11}, "3DTerrain", 5},
        {'o', 1 | 4, 0, {10, 11}, "3DTerrain", 5},
        {'e', 1 | 8, 0, {0, 1, 2, 3, 4, 5}, "3DTrees", 5},
        {'e', 1 | 2, 0, {1, 3, 4, 5}, "3DTrees", 5},
    };
    // Three columns give the variant a chance to pick different candidates from the same row.
    for (const Row& r : rows)
        for (int x : {1, 2, 3})
        {
            FixtureMap map(5, 5);
            map.Set(x, 3, r.code);
            map.Feature(FeatureTrail, x, 3, r.trail);
            if (r.stream)
                map.Feature(FeatureStream, x, 3, r.stream);
            Load(map);
            const int n = static_cast<int>(r.candidates.size());
            // The variant is taken over the number of candidates, not the usual six, and selects a
            // cell number. Cell 13 with first row 2 lies in column 1 and row 2 + 2 = 4, so it
            // reads from 200,500.
            const int e = r.candidates[static_cast<std::size_t>(PlainVariant(x, 3, n))];
            const Pieces pieces = Hex(x, 3);
            ASSERT_FALSE(pieces.empty());
            EXPECT_EQ(pieces.back(), At(r.sheet, (e % 6) * 200, (r.firstRow + e / 6) * 125, 200, 125, x, 3, 0, -19))
                << r.code << " mask " << (r.trail | r.stream) << " at column " << x;
        }
    // Under snow the trail is gone from the union: the plain wood stands.
    FixtureMap snow(5, 5);
    // Unlike the trail picture on open ground, which stays under snow, the clearing disappears.
    // The expected tree piece is the first row's plain variant.
    snow.Set(2, 2, 'f');
    snow.Feature(FeatureTrail, 2, 2, 9);
    Load(snow);
    view.SetGroundCondition(GroundSnow, false);
    EXPECT_EQ(Hex(2, 2).back(), At("3DTrees", PlainVariant(2, 2, 6) * 200, 0, 200, 125, 2, 2, 0, -19));
    // Jungle has no 3D clearing.
    FixtureMap jungle(5, 5);
    jungle.Set(2, 2, 'j');
    jungle.Feature(FeatureRail, 2, 2, 9);
    Load(jungle);
    EXPECT_EQ(Hex(2, 2).back(), At("3DTerrain", PlainVariant(2, 2, 6) * 200, 20 * 125, 200, 125, 2, 2, 0, -19));
}

// The repeated building keeps the farther hex's centre, variant and destroyed picture (row 7),
// although it is drawn while handling the nearer hex.
TEST_F(TerrainPieces3DTest, AFartherIndustrialHexReappearsInsideTheNearerHexAtTheSameLevel)
{
    FixtureMap map(5, 5);
    map.Set(1, 2, 'r'); // UpL of the even hex (2,2)
    map.Set(3, 2, 'R'); // UpR
    map.Level(3, 2, 1);
    Load(map);
    view.destroyed.insert({1, 2});
    Hex(2, 2);
    // The events are compared because the strings from Hex carry no push or pop. The push has to
    // come before the repeated piece and the pop after it, so that the limit applies to that piece
    // alone.
    EXPECT_EQ(sink.events, (std::vector<std::string>{"piece", "push", "piece", "pop"}))
        << "one spill: the UpR neighbour stands higher";
    EXPECT_EQ(PieceText(sink.pieces[1]),
              At("3DTerrain", PlainVariant(1, 2, 6) * 200, 7 * 125, 200, 125, 1, 2, 0, -19));
}

TEST_F(TerrainPieces3DTest, HostileValuesAndHexesOffTheMapDrawNothingOutOfRange)
{
    FixtureMap map(3, 3);
    Load(map);
    EXPECT_TRUE(Hex(-1, 0).empty());
    EXPECT_TRUE(Hex(3, 3).empty());
    // The values are written straight into the loaded engine. For terrain 1234 and level -7 the
    // test asks no more than that the call returns.
    engine.HexAt(1, 1).terrain = 1234;
    engine.HexAt(1, 1).level = -7;
    engine.HexAt(0, 1).level = 1000000;
    Hex(1, 1);
    Hex(0, 1);
    // The level is passed on unclamped as a picture row; 124,000,000 still fits an int.
    EXPECT_EQ(sink.pieces.front().sy, 1000000 * 124) << "the row is refused by the drawing primitive";
}

TEST(MapDrawClearingTables, CarryTheFixedRowsAndLeaveRoomForEveryCrossingSide)
{
    const ClearingTables& tables = ClearingTables::Builtin();
    EXPECT_EQ(tables.Candidates(ClearingTables::Trees, 0), (std::vector<int>{1, 3, 7, 9, 10, 13, 15, 16, 17}));
    EXPECT_EQ(tables.Candidates(ClearingTables::Trees, 1), (std::vector<int>{10, 16, 17}));
    EXPECT_EQ(tables.Candidates(ClearingTables::Trees, 62), (std::vector<int>{12, 13, 14, 15, 16, 17}));
    EXPECT_EQ(tables.Candidates(ClearingTables::Village, 0), (std::vector<int>{1, 3, 7, 9, 10, 11}));
    EXPECT_EQ(tables.Candidates(ClearingTables::Village, 1), (std::vector<int>{10, 11}));
    EXPECT_EQ(tables.Candidates(ClearingTables::Village, 62), (std::vector<int>{6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(tables.Candidates(ClearingTables::Orchard, 0), (std::vector<int>{1, 3, 4, 5}));
    EXPECT_EQ(tables.Candidates(ClearingTables::Orchard, 1), (std::vector<int>{4, 5}));
    EXPECT_EQ(tables.Candidates(ClearingTables::Orchard, 2), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // A cell suits a crossing if it is open on at least the sides of the row's mask; further open
    // sides are allowed. Row 0 stands for mask 3, so each of its cells must be open at Up and UpR.
    for (int t = 0; t < ClearingTables::TableCount; ++t)
        for (int b = 0; b < ClearingTables::kRowCount; ++b)
        {
            const std::vector<int>& row = tables.Candidates(t, b);
            ASSERT_FALSE(row.empty()) << ClearingTables::TableName(t) << ' ' << b;
            EXPECT_LE(static_cast<int>(row.size()), ClearingTables::MaxCandidates(t));
            for (int e : row)
                EXPECT_EQ(tables.OpenSides(t, e) & kTable3D[b], kTable3D[b])
                    << ClearingTables::TableName(t) << " row " << b << " cell " << e;
        }
    // Indices just outside the ranges get an empty row or -1: rows end at 62, and the orchard has
    // cells 0 to 5.
    EXPECT_TRUE(tables.Candidates(ClearingTables::Trees, 63).empty());
    EXPECT_TRUE(tables.Candidates(-1, 0).empty());
    EXPECT_EQ(tables.OpenSides(ClearingTables::Orchard, 6), -1);
}

// Builds one complete text, then breaks it in a single place per case. The same tables object is
// used throughout, so a refused text is tried against contents already loaded.
TEST(MapDrawClearingTables, MalformedTextIsRefusedAndChangesNothing)
{
    std::string complete;
    for (int t = 0; t < ClearingTables::TableCount; ++t)
    {
        complete += std::string("open ") + ClearingTables::TableName(t);
        // A cell value of 63 opens all six sides, so cell 0 is a valid candidate for each of the
        // 63 rows.
        for (int c = 0; c < ClearingTables::CellCount(t); ++c)
            complete += " 63";
        complete += '\n';
        for (int b = 0; b < 63; ++b)
            complete += std::string("row ") + ClearingTables::TableName(t) + ' ' + std::to_string(b) + " 0 -1\n";
    }
    ClearingTables tables;
    std::string error;
    // The comment and the blank line in front show that both are skipped by the parser.
    ASSERT_TRUE(tables.Parse("# a comment\n\n" + complete, &error)) << error;
    EXPECT_EQ(tables.Candidates(ClearingTables::Village, 40), (std::vector<int>{0}));

    struct Case
    {
        const char* name;
        std::string extra;
        const char* reason;
    };
    // The reason serves twice: as the text the error must contain, and as the key that selects the
    // edit below. Cases with an extra line just append it; "row Trees 5" counts as a repeat
    // because the complete text already holds that row.
    const Case cases[] = {
        {"unknown table", "row Castles 0 1 -1\n", "unknown table"},
        {"cell beyond the table", "", "not a cell"},
        {"no closing -1", "", "does not end"},
        {"a row twice", "row Trees 5 1 -1\n", "given twice"},
        {"an empty row", "", "holds no cell"},
        {"a missing row", "", "is missing"},
        {"a row after its end", "", "goes on after"},
        {"a word that is no number", "", "not a number"},
        {"an unknown line", "draw Trees 1\n", "unknown line"},
    };
    for (const Case& c : cases)
    {
        std::string text = complete + c.extra;
        // This has to match the generated line character for character. If it were not found,
        // replace would throw for a position past the end.
        const std::string target = "row Orchard 7 0 -1\n";
        if (std::string(c.reason) == "not a cell")
            text.replace(text.find(target), target.size(), "row Orchard 7 6 -1\n");
        else if (std::string(c.reason) == "does not end")
            text.replace(text.find(target), target.size(), "row Orchard 7 0\n");
        else if (std::string(c.reason) == "holds no cell")
            text.replace(text.find(target), target.size(), "row Orchard 7 -1\n");
        else if (std::string(c.reason) == "is missing")
            text.replace(text.find(target), target.size(), "");
        else if (std::string(c.reason) == "goes on after")
            text.replace(text.find(target), target.size(), "row Orchard 7 0 -1 3\n");
        else if (std::string(c.reason) == "not a number")
            text.replace(text.find(target), target.size(), "row Orchard 7 zero -1\n");
        // Emptied so that a message from the previous case cannot satisfy the search below.
        error.clear();
        EXPECT_FALSE(tables.Parse(text, &error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(tables.Candidates(ClearingTables::Village, 40), (std::vector<int>{0})) << "unchanged: " << c.name;
    }
}
