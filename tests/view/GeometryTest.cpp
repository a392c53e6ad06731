#include "Geometry.h"

#include "Units.h"

#include "window/Application.h"
#include "window/CursorShape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

using platform::Point;

namespace
{

// The view with its mode settable, as the view-mode layer above sets it.
class TestGeometry : public Geometry
{
public:
    using Geometry::Geometry;
    using Geometry::StoreViewMode;
};

// The pixel constants of the four modes, written out here from the mode
// table so that the expected values below do not come from the view.
struct ModeTable
{
    int cs, ch, rs, rh, he, ll, cliffX, cliffY, tm, unit;
};
constexpr ModeTable kTable[4] = {
    {52, 26, 60, 30, 16, 0, 0, 0, 30, 64},
    {26, 13, 30, 15, 8, 0, 0, 0, 15, 32},
    {150, 75, 86, 43, 50, 12, 10, 8, 129, 128},
    {74, 37, 43, 21, 25, 6, 2, 2, 64, 64},
};

std::string Text(Point p)
{
    std::ostringstream s;
    s << '(' << p.x << ',' << p.y << ')';
    return s.str();
}

template <class Points> std::string Text(const Points& points, int count)
{
    std::ostringstream s;
    for (int i = 0; i < count; ++i)
    {
        const Point p = points[static_cast<std::size_t>(i)];
        s << (i ? " (" : "(") << p.x << ',' << p.y << ')';
    }
    return s.str();
}

template <class Points> std::string Text(const Points& points)
{
    return Text(points, static_cast<int>(points.size()));
}

std::string Flags(const HexOutline& path)
{
    std::string s;
    for (int i = 0; i + 1 < path.count; ++i)
        s += path.edge[static_cast<std::size_t>(i)] ? 'T' : 'F';
    return s;
}

class GeometryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::ensureApplication();
        engine.Resize(10, 10);
    }
    void Mode(int mode) { ASSERT_TRUE(view.StoreViewMode(mode)); }
    void SetLevel(int x, int y, int level) { engine.HexAt(x, y).level = level; }

    Units engine;
    TestGeometry view{engine};
};

// The levels of hex (2, 2) and its six neighbours.
struct Neighbourhood
{
    int own, up, upR, dnR, dn, dnL, upL;
};

void SetNeighbourhood(Units& engine, const Neighbourhood& n)
{
    // (2, 2) is an even column: its left and right neighbours lie in rows 2 and 3.
    engine.HexAt(2, 2).level = n.own;
    engine.HexAt(2, 1).level = n.up;
    engine.HexAt(3, 2).level = n.upR;
    engine.HexAt(3, 3).level = n.dnR;
    engine.HexAt(2, 3).level = n.dn;
    engine.HexAt(1, 3).level = n.dnL;
    engine.HexAt(1, 2).level = n.upL;
}

} // namespace

TEST_F(GeometryTest, StartsInTheFlatModeAndRefusesAnUnknownMode)
{
    EXPECT_EQ(view.ViewMode(), 0);
    EXPECT_FALSE(view.Is3DMode());
    ASSERT_TRUE(view.StoreViewMode(3));
    EXPECT_FALSE(view.StoreViewMode(4));
    EXPECT_FALSE(view.StoreViewMode(-1));
    EXPECT_EQ(view.ViewMode(), 3) << "a refused mode leaves the mode as it was";
    EXPECT_TRUE(view.Is3DMode());
    EXPECT_TRUE(view.IsZoomOutMode());
    ASSERT_TRUE(view.StoreViewMode(2));
    EXPECT_TRUE(view.Is3DMode());
    EXPECT_FALSE(view.IsZoomOutMode());
    ASSERT_TRUE(view.StoreViewMode(1));
    EXPECT_FALSE(view.Is3DMode());
    EXPECT_TRUE(view.IsZoomOutMode());
}

TEST_F(GeometryTest, EachModeHasItsPixelConstants)
{
    for (int mode = 0; mode < 4; ++mode)
    {
        SCOPED_TRACE("mode " + std::to_string(mode));
        Mode(mode);
        const ModeTable& t = kTable[mode];
        EXPECT_EQ(view.ColumnStep(), t.cs);
        EXPECT_EQ(view.ColumnHalf(), t.ch);
        EXPECT_EQ(view.RowStep(), t.rs);
        EXPECT_EQ(view.RowHalf(), t.rh);
        EXPECT_EQ(view.HalfEdge(), t.he);
        EXPECT_EQ(view.LevelLift(), t.ll);
        EXPECT_EQ(view.CliffX(), t.cliffX);
        EXPECT_EQ(view.CliffY(), t.cliffY);
        EXPECT_EQ(view.TopMargin(), t.tm);
        EXPECT_EQ(view.UnitCellSize(), t.unit);
    }
}

TEST_F(GeometryTest, MoveAndFireCursorsAreLoaded)
{
    view.SetCursorIndex(1);
    EXPECT_EQ(view.cursor().kind(), platform::CursorShape::Cross);
    view.SetCursorIndex(0);
    EXPECT_EQ(view.cursor().kind(), platform::CursorShape::Arrow);
}

TEST_F(GeometryTest, HexCentresStandLowerInEvenColumnsAndRiseByLevelIn3D)
{
    struct Row
    {
        int mode, x, y, level, cx, cy;
    };
    const Row rows[] = {
        {0, 1, 0, 0, 104, 60}, {0, 0, 0, 0, 52, 90}, {0, 3, 4, 0, 208, 300}, {0, 4, 4, 0, 260, 330},
        // A level does not move a hex in 2D.
        {0, 1, 3, 3, 104, 240},
        {1, 1, 0, 0, 52, 30}, {1, 0, 0, 0, 26, 45}, {1, 3, 4, 0, 104, 150}, {1, 4, 4, 5, 130, 165},
        {2, 1, 0, 0, 300, 172}, {2, 0, 0, 0, 150, 215}, {2, 1, 3, 3, 300, 394}, {2, 1, 3, 0, 300, 430},
        {2, 4, 4, 0, 750, 559}, {2, 4, 4, 13, 750, 403},
        // Odd and even centres differ by 22 in the zoomed-out 3D mode.
        {3, 1, 0, 0, 148, 85}, {3, 0, 0, 0, 74, 107}, {3, 1, 3, 3, 148, 196}, {3, 4, 4, 13, 370, 201},
        // The last hex of the map.
        {0, 9, 9, 0, 520, 600}, {3, 9, 9, 0, 740, 472},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE("mode " + std::to_string(r.mode) + " hex " + std::to_string(r.x) + "," + std::to_string(r.y));
        Mode(r.mode);
        SetLevel(r.x, r.y, r.level);
        EXPECT_EQ(view.HexPixelX(r.x, r.y), r.cx);
        EXPECT_EQ(view.HexPixelY(r.x, r.y), r.cy);
        SetLevel(r.x, r.y, 0);
    }
}

TEST_F(GeometryTest, AHexOffTheMapCountsAsLevelZero)
{
    Mode(2);
    EXPECT_EQ(view.HexPixelY(-1, 0), 43 + 129);
    EXPECT_EQ(view.HexPixelY(10, 10), 86 + 860 + 129);
    EXPECT_EQ(view.PointPixelY(-0.5, 12.5), 43 + 1075 + 129);
}

TEST_F(GeometryTest, FractionalPointsTruncateAndLiftByTheirHex)
{
    struct Row
    {
        int mode;
        double fx, fy;
        int level, px, py;
    };
    const Row rows[] = {
        // The middle of a hex is its centre ...
        {0, 1.5, 0.5, 0, 104, 60}, {0, 0.5, 0.5, 0, 52, 90}, {1, 2.5, 3.5, 0, 78, 135},
        {2, 1.5, 3.5, 3, 300, 394}, {2, 0.5, 0.5, 0, 150, 215}, {3, 1.5, 1.5, 0, 148, 128},
        // ... except in even columns of the zoomed-out 3D mode, one pixel above.
        {3, 2.5, 1.5, 0, 222, 149},
        // Truncation of each product, not of the position.
        {0, 0.26, 1.99, 0, 13 + 26, 30 + 119 + 30}, {2, 3.999, 0.01, 2, 599 + 75, 0 + 0 + 129 - 24},
        // The corner of the map picture.
        {1, 0.0, 0.0, 0, 13, 30},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE("mode " + std::to_string(r.mode) + " at " + std::to_string(r.fx) + "," + std::to_string(r.fy));
        Mode(r.mode);
        SetLevel(static_cast<int>(r.fx), static_cast<int>(r.fy), r.level);
        EXPECT_EQ(view.PointPixelX(r.fx), r.px);
        EXPECT_EQ(view.PointPixelY(r.fx, r.fy), r.py);
        SetLevel(static_cast<int>(r.fx), static_cast<int>(r.fy), 0);
    }
}

TEST_F(GeometryTest, FractionalPointsFarOffTheMapStayFinite)
{
    Mode(2);
    EXPECT_GT(view.PointPixelX(1e300), 0);
    EXPECT_LT(view.PointPixelX(-1e300), 0);
    EXPECT_EQ(view.PointPixelX(std::nan("")), 75);
    EXPECT_GT(view.PointPixelY(-1e300, 1e300), 0);
}

TEST_F(GeometryTest, MapPictureSizeCoversTheGridAndTheTopMargin)
{
    struct Row
    {
        int mode, w, h, width, height;
    };
    const Row rows[] = {
        {0, 10, 10, 572, 690},  {1, 10, 10, 286, 345},  {2, 10, 10, 1650, 1075}, {3, 10, 10, 814, 537},
        {0, 20, 6, 1092, 450},  {1, 20, 6, 546, 225},   {2, 20, 6, 3150, 731},   {3, 20, 6, 1554, 365},
        {0, 1, 1, 104, 150},    {3, 1, 1, 148, 150},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE("mode " + std::to_string(r.mode) + " map " + std::to_string(r.w) + "x" + std::to_string(r.h));
        Mode(r.mode);
        engine.Resize(r.w, r.h);
        EXPECT_EQ(view.MapPixelWidth(), r.width);
        EXPECT_EQ(view.MapPixelHeight(), r.height);
    }
}

TEST_F(GeometryTest, ScrollOriginIsThePositionInWholeStepsOfTheMode)
{
    ASSERT_TRUE(view.Create(nullptr, {0, 0, 400, 300}));
    view.SetHorizontalRange(1, 10);
    view.SetVerticalRange(1, 10);
    view.SetHorizontalPosition(3);
    view.SetVerticalPosition(2);
    const Point origins[4] = {{156, 120}, {78, 60}, {450, 172}, {222, 86}};
    for (int mode = 0; mode < 4; ++mode)
    {
        Mode(mode);
        EXPECT_EQ(view.ScrollOriginX(), origins[mode].x) << "mode " << mode;
        EXPECT_EQ(view.ScrollOriginY(), origins[mode].y) << "mode " << mode;
    }
}

TEST_F(GeometryTest, PixelsOutsideTheMapAreHeldToItsEdges)
{
    struct Row
    {
        int mode, px, py, x, y;
    };
    const Row rows[] = {
        {0, 104, 60, 1, 0},       {0, 52, 90, 0, 0},      {0, 0, 0, 0, 0},         {0, 9999, 9999, 9, 9},
        {0, -500, 300, 0, 4},     {0, 300, -500, 5, 0},   {0, 9999, 300, 9, 4},    {0, 300, 9999, 5, 9},
        {1, -1, -1, 0, 0},        {1, 5000, 5000, 9, 9},  {2, -1000, 500, 0, 4},   {2, 50000, 50000, 9, 9},
        {3, 100000, -100000, 9, 0},
        // Just left of the map the column is -1 before it is held to 0, and
        // the row follows the odd columns' grid: (0, 1), not (0, 0).
        {0, -30, 100, 0, 1},
        // Far beyond any map: no overflow on the way to the edge.
        {2, 2147483647, -2147483647 - 1, 9, 0}, {0, -2147483647 - 1, 2147483647, 0, 9},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE("mode " + std::to_string(r.mode) + " pixel " + std::to_string(r.px) + "," + std::to_string(r.py));
        Mode(r.mode);
        EXPECT_EQ(view.HexAtPixel(r.px, r.py), HexPos(r.x, r.y));
    }
}

TEST_F(GeometryTest, ColumnsAreRectanglesOfOneColumnStepAndRowsFollowTheColumnShift)
{
    // Mode 0 by hand: column x covers 52x + 26 .. 52x + 77, column 0 from 0;
    // odd columns' rows start at 30 + 60y, even columns' at 60 + 60y.
    Mode(0);
    EXPECT_EQ(view.HexAtPixel(77, 100).x, 0);
    EXPECT_EQ(view.HexAtPixel(78, 100).x, 1);
    EXPECT_EQ(view.HexAtPixel(129, 100).x, 1);
    EXPECT_EQ(view.HexAtPixel(130, 100).x, 2);
    EXPECT_EQ(view.HexAtPixel(100, 89), HexPos(1, 0));
    EXPECT_EQ(view.HexAtPixel(100, 90), HexPos(1, 1));
    EXPECT_EQ(view.HexAtPixel(50, 119), HexPos(0, 0));
    EXPECT_EQ(view.HexAtPixel(50, 120), HexPos(0, 1));
    // A slanted side is not consulted: a pixel inside hex (1, 0)'s picture
    // left of x = 78 counts for column 0.
    EXPECT_EQ(view.HexAtPixel(75, 58), HexPos(0, 0));

    // Every mode on a flat map: the first and last pixel of each hex's
    // rectangle, from the mode table.
    for (int mode = 0; mode < 4; ++mode)
    {
        Mode(mode);
        const ModeTable& t = kTable[mode];
        for (int x = 1; x < 9; ++x)
        {
            const int left = t.ch + x * t.cs, right = left + t.cs - 1;
            for (int y = 1; y < 9; ++y)
            {
                SCOPED_TRACE("mode " + std::to_string(mode) + " hex " + std::to_string(x) + "," + std::to_string(y));
                const int top = t.tm + (x % 2 ? 0 : t.rh) + y * t.rs, bottom = top + t.rs - 1;
                EXPECT_EQ(view.HexAtPixel(left, top), HexPos(x, y));
                EXPECT_EQ(view.HexAtPixel(right, bottom), HexPos(x, y));
                EXPECT_EQ(view.HexAtPixel(left - 1, top), HexPos(x - 1, x % 2 ? y - 1 : y));
                EXPECT_EQ(view.HexAtPixel(left, top - 1), HexPos(x, y - 1));
                EXPECT_EQ(view.HexAtPixel(right, bottom + 1), HexPos(x, y + 1));
            }
        }
    }
}

TEST_F(GeometryTest, EveryFlatHexCentreMapsBackToItsHex)
{
    for (int mode = 0; mode < 4; ++mode)
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 10; ++y)
            {
                Mode(mode);
                EXPECT_EQ(view.HexAtPixel(view.HexPixelX(x, y), view.HexPixelY(x, y)), HexPos(x, y))
                    << "mode " << mode << " hex " << x << "," << y;
            }
}

TEST_F(GeometryTest, ElevationWalkFindsLiftedHexesIn3D)
{
    struct Lift
    {
        int x, y, level;
    };
    struct Row
    {
        const char* name;
        int mode;
        std::vector<Lift> lifts;
        int px, py, x, y;
    };
    const Row rows[] = {
        // Mode 2, odd column 1: hex tops at 129 + 86y - 12 level.
        {"flat: the grid's hex", 2, {}, 300, 356, 1, 2},
        {"level 3 reaches over the row above", 2, {{1, 3, 3}}, 300, 356, 1, 3},
        {"top edge of the lifted hex", 2, {{1, 3, 3}}, 300, 351, 1, 3},
        {"one pixel above its lifted top", 2, {{1, 3, 3}}, 300, 350, 1, 2},
        {"two lifted rows: the walk goes on", 2, {{1, 3, 13}, {1, 4, 13}}, 300, 320, 1, 4},
        {"two lifted rows: just above the lower one", 2, {{1, 3, 13}, {1, 4, 13}}, 300, 316, 1, 3},
        {"lifted over a flat hex's top", 2, {{1, 4, 8}}, 300, 387, 1, 4},
        // The walk stops at the first row whose top lies below the pixel,
        // even when a higher hex further down covers it.
        {"stops at the first miss", 2, {{1, 4, 8}}, 300, 380, 1, 2},
        {"stops at the first miss, two rows", 2, {{1, 3, 13}, {1, 4, 13}}, 300, 231, 1, 1},
        {"the walk ends at the last row", 2, {{1, 9, 13}}, 300, 9999, 1, 9},
        // Mode 2, even column 2: tops at 172 + 86y - 12 level.
        {"even column, top edge", 2, {{2, 3, 2}}, 450, 406, 2, 3},
        {"even column, above", 2, {{2, 3, 2}}, 450, 405, 2, 2},
        // Mode 3: odd tops at 64 + 43y - 6 level, even at 86 + 43y - 6 level.
        {"zoom-out odd column, top edge", 3, {{1, 3, 3}}, 148, 175, 1, 3},
        {"zoom-out odd column, above", 3, {{1, 3, 3}}, 148, 174, 1, 2},
        {"zoom-out even column, top edge", 3, {{2, 3, 2}}, 222, 203, 2, 3},
        {"zoom-out even column, above", 3, {{2, 3, 2}}, 222, 202, 2, 2},
        // The even rows' rounding: the row grid starts one pixel above the
        // hex top, and that pixel counts for the hex below.
        {"zoom-out even column, rounding pixel", 3, {}, 222, 171, 2, 2},
        // 2D modes draw no lift, so levels do not move the rows.
        {"2D ignores levels", 0, {{1, 3, 13}}, 104, 209, 1, 2},
        {"2D ignores levels, hex top", 0, {{1, 3, 13}}, 104, 210, 1, 3},
        {"2D zoom-out ignores levels", 1, {{1, 3, 13}}, 52, 104, 1, 2},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.name);
        Mode(r.mode);
        for (const Lift& l : r.lifts)
            SetLevel(l.x, l.y, l.level);
        EXPECT_EQ(view.HexAtPixel(r.px, r.py), HexPos(r.x, r.y));
        for (const Lift& l : r.lifts)
            SetLevel(l.x, l.y, 0);
    }
}

TEST_F(GeometryTest, HexRangeOfARectangleReachesOneHexBeyondAndNeverPastTheMap)
{
    struct Row
    {
        int mode, w, h, left, top, width, height;
        HexRange range;
    };
    const Row rows[] = {
        {0, 20, 20, 100, 100, 200, 150, {0, 0, 7, 5}},
        {2, 20, 20, 0, 0, 800, 600, {0, 0, 6, 7}},
        {0, 10, 10, 0, 0, 572, 690, {0, 0, 10, 10}},
        {1, 10, 10, 100, 100, 60, 40, {2, 1, 5, 5}},
        {3, 10, 10, 300, 200, 150, 100, {2, 2, 5, 6}},
        // At the far corner the counts are held to the map.
        {2, 10, 10, 1400, 900, 400, 400, {7, 7, 3, 3}},
        {3, 10, 10, 5000, 5000, 100, 100, {8, 8, 2, 2}},
        // Wholly left of and above the map.
        {0, 10, 10, -500, -500, 100, 100, {0, 0, 2, 2}},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE("mode " + std::to_string(r.mode) + " rect " + std::to_string(r.left) + "," +
                     std::to_string(r.top));
        Mode(r.mode);
        engine.Resize(r.w, r.h);
        EXPECT_EQ(view.HexRangeInRect(r.left, r.top, r.width, r.height), r.range);
    }
}

TEST_F(GeometryTest, HexRangeHoldsEveryHexWhosePictureMeetsTheRectangle)
{
    engine.Resize(12, 9);
    for (int mode = 0; mode < 4; ++mode)
    {
        Mode(mode);
        const ModeTable& t = kTable[mode];
        const int mapW = t.cs * 13, mapH = t.rs * 10 + t.tm;
        for (int left = -t.cs; left < mapW + t.cs; left += t.cs / 3 + 1)
            for (int top = -t.rs; top < mapH + t.rs; top += t.rs / 3 + 1)
                for (int size : {1, t.rs, 3 * t.cs})
                {
                    const HexRange range = view.HexRangeInRect(left, top, size, size);
                    ASSERT_GE(range.firstColumn, 0);
                    ASSERT_GE(range.firstRow, 0);
                    ASSERT_LE(range.firstColumn + range.columns, 12);
                    ASSERT_LE(range.firstRow + range.rows, 9);
                    for (int x = 0; x < 12; ++x)
                        for (int y = 0; y < 9; ++y)
                        {
                            // The hex's bounding box, worked from the mode table.
                            const int cx = t.cs * (x + 1), cy = (x % 2 ? t.rh : t.rs) + y * t.rs + t.tm;
                            const bool meets = cx - t.cs + t.he <= left + size && left <= cx + t.cs - t.he &&
                                               cy - t.rh <= top + size && top <= cy + t.rh;
                            if (!meets)
                                continue;
                            const bool inside = x >= range.firstColumn && x < range.firstColumn + range.columns &&
                                                y >= range.firstRow && y < range.firstRow + range.rows;
                            ASSERT_TRUE(inside) << "mode " << mode << " rect " << left << "," << top << " size "
                                                << size << " misses hex " << x << "," << y;
                        }
                }
    }
}

TEST_F(GeometryTest, HexPolygonRunsClockwiseFromTheTopLeftCorner)
{
    const char* expected[4] = {
        "(88,30) (120,30) (140,60) (120,90) (88,90) (68,60) (88,30)",
        "(44,15) (60,15) (70,30) (60,45) (44,45) (34,30) (44,15)",
        "(250,129) (350,129) (400,172) (350,215) (250,215) (200,172) (250,129)",
        "(123,64) (173,64) (197,85) (173,106) (123,106) (99,85) (123,64)",
    };
    for (int mode = 0; mode < 4; ++mode)
    {
        Mode(mode);
        EXPECT_EQ(Text(view.HexPolygon(1, 0)), expected[mode]) << "mode " << mode;
    }
    // A lifted hex keeps its shape.
    SetLevel(2, 1, 2);
    Mode(2);
    EXPECT_EQ(Text(view.HexPolygon(2, 1)), "(400,234) (500,234) (550,277) (500,320) (400,320) (350,277) (400,234)");
    Mode(3);
    EXPECT_EQ(Text(view.HexPolygon(2, 1)), "(197,117) (247,117) (271,138) (247,159) (197,159) (173,138) (197,117)");
}

TEST_F(GeometryTest, HotSpotPolygonMovesInwardsOnlyIn3D)
{
    const char* expected[4] = {
        "(88,30) (120,30) (140,60) (120,90) (88,90) (68,60) (88,30)",
        "(44,15) (60,15) (70,30) (60,45) (44,45) (34,30) (44,15)",
        "(251,130) (349,130) (399,172) (349,214) (251,214) (201,172) (251,130)",
        "(124,65) (172,65) (196,85) (172,105) (124,105) (100,85) (124,65)",
    };
    for (int mode = 0; mode < 4; ++mode)
    {
        Mode(mode);
        EXPECT_EQ(Text(view.HotSpotPolygon(1, 0)), expected[mode]) << "mode " << mode;
    }
}

TEST_F(GeometryTest, PrismRepeatsTheLowerHalfTwoLevelsDown)
{
    const char* expected[4] = {
        "(88,30) (120,30) (140,60) (140,60) (120,90) (88,90) (68,60) (68,60) (88,30)",
        "(44,15) (60,15) (70,30) (70,30) (60,45) (44,45) (34,30) (34,30) (44,15)",
        "(250,129) (350,129) (400,172) (400,196) (350,239) (250,239) (200,196) (200,172) (250,129)",
        "(123,64) (173,64) (197,85) (197,97) (173,118) (123,118) (99,97) (99,85) (123,64)",
    };
    for (int mode = 0; mode < 4; ++mode)
    {
        Mode(mode);
        EXPECT_EQ(Text(view.HexPrismPolygon(1, 0)), expected[mode]) << "mode " << mode;
    }
    // The drop is two levels whatever the neighbours' levels.
    Mode(2);
    SetLevel(2, 1, 2);
    SetLevel(2, 2, 0);
    EXPECT_EQ(Text(view.HexPrismPolygon(2, 1)),
              "(400,234) (500,234) (550,277) (550,301) (500,344) (400,344) (350,301) (350,277) (400,234)");
}

TEST_F(GeometryTest, BaseOutlineHasOnePointPerSideIn3D)
{
    Mode(2);
    EXPECT_EQ(Text(view.BaseOutline(1, 0)), "(300,140) (348,160) (348,184) (300,204) (252,184) (252,160)");
    SetLevel(2, 1, 2);
    EXPECT_EQ(Text(view.BaseOutline(2, 1)), "(450,245) (498,265) (498,289) (450,309) (402,289) (402,265)");
    Mode(3);
    EXPECT_EQ(Text(view.BaseOutline(1, 0)), "(148,69) (172,79) (172,91) (148,101) (124,91) (124,79)");
    Mode(0);
    EXPECT_EQ(Text(view.BaseOutline(1, 0)), "(104,60) (104,60) (104,60) (104,60) (104,60) (104,60)");
}

TEST_F(GeometryTest, OutlinePathDrawsTheLowerSidesOnlyAtTheEdgeOrAboveTheNeighbour)
{
    struct Row
    {
        const char* name;
        int mode;
        Neighbourhood levels;
        const char* points;
        const char* flags;
    };
    //                         own up upR dnR dn dnL upL
    const Neighbourhood cliff{1, 1, 1, 0, 1, 3, 1};
    const Neighbourhood mixed{1, 1, 2, 4, 3, 0, 0};
    const Neighbourhood below{2, 2, 0, 0, 5, 2, 5};
    const Neighbourhood flat{0, 0, 0, 0, 0, 0, 0};
    const Row rows[] = {
        // Hex (2, 2), centre (450, 375) at level 1 in mode 2: a higher DnL
        // moves the left corner, a lower DnR adds the lower-right side.
        {"3D higher left, lower right", 2, cliff, "(370,359) (400,332) (500,332) (550,375) (500,418)", "FFFT"},
        // A lower DnL adds the lower-left side from BL, which a higher Dn
        // (k = 2) moves; a higher DnR (k = 3) moves the right corner.
        {"3D lower left, higher right and below", 2, mixed, "(380,402) (350,375) (400,332) (500,332) (520,351)",
         "TTFF"},
        {"3D zoom-out, the same levels", 3, mixed, "(193,204) (173,187) (197,166) (247,166) (265,181)", "TTFF"},
        // Level 2, centre (450, 363): BR moved by a higher Dn (k = 3).
        {"3D lower right and higher below", 2, below, "(350,363) (400,320) (500,320) (550,363) (530,382)", "FFTT"},
        {"3D flat", 2, flat, "(350,387) (400,344) (500,344) (550,387)", "FFF"},
        // In 2D the lower sides are never drawn inside the map, and any
        // level difference is an edge.
        {"2D, the same levels", 0, mixed, "(120,210) (140,180) (172,180) (192,210)", "TFT"},
        {"2D zoom-out, the same levels", 1, mixed, "(60,105) (70,90) (86,90) (96,105)", "TFT"},
        {"2D flat", 0, flat, "(120,210) (140,180) (172,180) (192,210)", "FFF"},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.name);
        Mode(r.mode);
        SetNeighbourhood(engine, r.levels);
        const HexOutline path = view.HexOutlinePath(2, 2);
        EXPECT_EQ(Text(path.points, path.count), r.points);
        EXPECT_EQ(Flags(path), r.flags);
        SetNeighbourhood(engine, flat);
    }
}

TEST_F(GeometryTest, OutlinePathClosesTheMapEdges)
{
    struct Row
    {
        int mode, x, y;
        const char* points;
        const char* flags;
    };
    const Row rows[] = {
        // No DnL: BL first; DnR exists.
        {0, 0, 0, "(36,120) (16,90) (36,60) (68,60) (88,90)", "FFFF"},
        // DnL exists, no DnR: BR last.
        {0, 9, 9, "(484,600) (504,570) (536,570) (556,600) (536,630)", "FFFF"},
        // The bottom-left corner: neither lower neighbour, six points.
        {2, 0, 9, "(100,1032) (50,989) (100,946) (200,946) (250,989) (200,1032)", "FFFFF"},
        {1, 0, 9, "(18,330) (8,315) (18,300) (34,300) (44,315) (34,330)", "FFFFF"},
        {3, 9, 0, "(691,85) (715,64) (765,64) (789,85) (765,106)", "FFFF"},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE("mode " + std::to_string(r.mode) + " hex " + std::to_string(r.x) + "," + std::to_string(r.y));
        Mode(r.mode);
        const HexOutline path = view.HexOutlinePath(r.x, r.y);
        EXPECT_EQ(Text(path.points, path.count), r.points);
        EXPECT_EQ(Flags(path), r.flags);
    }
}

TEST_F(GeometryTest, OutlinePathAtTheMapEdgeKeepsItsLiftedCorners)
{
    // Hex (0, 2), even column at level 3 in mode 2: no DnL, Dn (0, 3) higher
    // by 2, DnR (1, 3) lower, UpR (1, 2) lower, Up (0, 1) the same.
    Mode(2);
    SetLevel(0, 2, 3);
    SetLevel(0, 1, 3);
    SetLevel(0, 3, 5);
    SetLevel(1, 3, 0);
    SetLevel(1, 2, 0);
    // Centre (150, 387 - 36 = 351).
    const HexOutline path = view.HexOutlinePath(0, 2);
    EXPECT_EQ(Text(path.points, path.count), "(80,378) (50,351) (100,308) (200,308) (250,351) (220,378)");
    EXPECT_EQ(Flags(path), "FFFTT");
}

TEST_F(GeometryTest, BottomSideIsDrawnAtTheMapEdgeOrAboveALowerHexIn3D)
{
    struct Row
    {
        const char* name;
        int mode, x, y, own, dn;
        const char* side;
        bool lower, draw;
    };
    const Row rows[] = {
        {"bottom row", 0, 3, 9, 0, 0, "(192,630) (224,630)", false, true},
        {"bottom row, 3D", 2, 3, 9, 4, 0, "(550,941) (650,941)", false, true},
        {"3D above a lower hex", 2, 2, 2, 3, 1, "(400,394) (500,394)", true, true},
        {"3D zoom-out above a lower hex", 3, 2, 2, 3, 1, "(197,196) (247,196)", true, true},
        {"2D above a lower hex", 0, 2, 2, 3, 1, "(140,240) (172,240)", true, false},
        {"3D same level", 2, 2, 2, 1, 1, "(400,418) (500,418)", false, false},
        // The corners stay as they are even below a higher hex.
        {"3D below a higher hex", 2, 2, 2, 1, 4, "(400,418) (500,418)", false, false},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.name);
        Mode(r.mode);
        SetLevel(r.x, r.y, r.own);
        if (r.y + 1 < 10)
            SetLevel(r.x, r.y + 1, r.dn);
        const HexBottom side = view.HexBottomSide(r.x, r.y);
        EXPECT_EQ(Text(side.left) + " " + Text(side.right), r.side);
        EXPECT_EQ(side.lower, r.lower);
        EXPECT_EQ(side.draw, r.draw);
        SetLevel(r.x, r.y, 0);
        if (r.y + 1 < 10)
            SetLevel(r.x, r.y + 1, 0);
    }
}
