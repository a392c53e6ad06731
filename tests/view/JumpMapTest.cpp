// The overview picture of the jump dialog: terrain samples from the
// half-size sheets at their probe colours, the lines in their order and
// colours, the view frame and the hot-spot box, and when the picture is
// built again.

#include "JumpMap.h"

#include "ViewLayerFixture.h"

#include "Direction.h"
#include "GameNames.h"
#include "Hex.h"
#include "Map.h"

#include "gdi/Bitmap.h"
#include "gdi/DeviceContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace mapdraw_test;
using platform::Bitmap;
using platform::ColorRef;
using platform::DeviceContext;
using platform::RGB;

namespace
{

// Black is the colour of a pixel that no sample reached and also of a rail line, so a black pixel
// alone does not tell the two apart.
constexpr ColorRef kBlack = RGB(0, 0, 0);

// The helpers draw through view, so a test must call Make before it asks for a picture. Each call
// draws into a new bitmap; what carries over from one call to the next is the picture the view
// itself keeps, which the rebuild test counts on.
class JumpMapTest : public ViewLayerTest<JumpMap>
{
protected:
    // The overview drawn into a fresh w x h picture.
    Bitmap Overview(int w, int h)
    {
        Bitmap picture(w, h);
        DeviceContext dc = DeviceContext::forBitmap(picture);
        // The bitmap starts with a known colour, so what the test reads afterwards does not depend
        // on how a new bitmap is filled.
        dc.fillSolidRect({0, 0, w, h}, RGB(1, 2, 3));
        view->DrawJumpMap(dc, w, h);
        return picture;
    }
    // The same, without the frame and the box.
    Bitmap Image(int w, int h)
    {
        Bitmap picture(w, h);
        DeviceContext dc = DeviceContext::forBitmap(picture);
        view->DrawJumpMapImage(dc, w, h);
        return picture;
    }
};

// The overview scales, written out here.
int ScaledX(int x, int w, int W) { return (x * w + w / 2) / W; }
// Even columns sit half a hex lower than odd ones. With h = 200 and H = 10, row 4 has its centre
// at 5 * 200 / 10 = 100 in an even column and at (800 + 100) / 10 = 90 in an odd one. Multiplying
// before dividing keeps the fraction until the last step; dividing first would move the centres on
// sizes that are no multiple of H.
int ScaledY(int x, int y, int h, int H) { return x % 2 == 0 ? (y + 1) * h / H : (y * h + h / 2) / H; }

// The grid point of a sample, with the hex it samples.
struct GridSample
{
    // py already holds the shift of its column, so blocks start at 0, 4, 8 in odd columns and at
    // 2, 6, 10 in even ones.
    int px, py; // top-left corner of the 4 x 4 block
    int x, y;   // the hex
};
// Lists the blocks column by column. A block near the right or bottom edge can reach past the
// picture, or lie below it altogether, so callers check the bounds before they read a pixel.
std::vector<GridSample> Grid(int w, int h, int W, int H)
{
    std::vector<GridSample> grid;
    for (int px = 0; px < w; px += 4)
    {
        // The hex column is taken at the block's left edge: with w = 122 and W = 12, px = 20 gives
        // 240 / 122 = 1.
        const int x = px * W / w;
        // Even columns push their blocks two rows down, which follows their lower hexes and leaves
        // rows 0 and 1 without a sample.
        const int b = x % 2 ? 0 : 2;
        // The hex row is read at py in even columns and at py + 2 in odd ones. The second can pass
        // the last row: with h = 97 and H = 10 the last py is 96, and 98 * 10 / 97 = 10, which min
        // holds to row 9.
        for (int py = 0; py < h; py += 4)
            grid.push_back({px, py + b, x, std::min((py + 2 - b) * H / h, H - 1)});
    }
    return grid;
}

// Looks for an exact colour match in a square of 2d + 1 pixels around the point, nine pixels by
// default, so a line that lands one pixel off through rounding still counts. When a test expects
// false, a larger d makes the check stricter, not looser.
bool NearColour(const Bitmap& picture, int x, int y, ColorRef colour, int d = 1)
{
    for (int dy = -d; dy <= d; ++dy)
        for (int dx = -d; dx <= d; ++dx)
        {
            const int px = x + dx, py = y + dy;
            // The bounds come first in the condition, so pixel is not called for a point outside
            // the picture.
            if (px >= 0 && py >= 0 && px < picture.width() && py < picture.height() && picture.pixel(px, py) == colour)
                return true;
        }
    return false;
}

} // namespace

TEST_F(JumpMapTest, EveryGridPointShowsTheBaseRowOfItsHexsLevel)
{
    FixtureMap map(12, 10);
    // Levels run from 0 to 13 and differ between direct neighbours in a row or a column, by 1
    // across and by 2 down (modulo 14), so a sample taken one hex off shows a different colour.
    for (int x = 0; x < 12; ++x)
        for (int y = 0; y < 10; ++y)
            map.Level(x, y, (x + 2 * y) % 14);
    Make(map);
    // Neither size is a multiple of 4 or of the map's size, so the test covers rounding and blocks
    // cut off at the edges.
    const int w = 122, h = 97;
    const Bitmap picture = Image(w, h);
    for (const GridSample& s : Grid(w, h, 12, 10))
    {
        const ColorRef expected = ProbeColour("2DNormal", 0, (s.x + 2 * s.y) % 14);
        for (int dy = 0; dy < 4; ++dy)
            for (int dx = 0; dx < 4; ++dx)
            {
                // The last block column starts at 120 and has just pixels 120 and 121 inside; the
                // part beyond is not compared.
                if (s.px + dx < w && s.py + dy < h)
                {
                    ASSERT_EQ(picture.pixel(s.px + dx, s.py + dy), expected)
                        << "sample at " << s.px << ',' << s.py << " of hex " << s.x << ',' << s.y;
                }
            }
    }
    // The two rows above the first samples of the even columns stay black.
    EXPECT_EQ(picture.pixel(1, 0), kBlack);
    EXPECT_EQ(picture.pixel(2, 1), kBlack);
}

TEST_F(JumpMapTest, OverlaySamplesTakeTheirTerrainsRowAndColumn)
{
    struct Case
    {
        const char* name;
        char code;
        int ground;
        int column; // -1: the hex's variant
        int row;    // -1: no overlay
        // Counts the rows of the four-row block that the overlay covers; the ground shows below a
        // height of 2. With no overlay it is 0 and is not used.
        int height;
        const char* groundSheet; // the sheet of the ground below
        int groundColumn;        // -1: the variant
        int groundRow;
    };
    const Case cases[] = {
        {"field", 'b', GroundNormal, -1, 8, 2, "2DNormal", 0, 0},
        {"trees", 'f', GroundNormal, -1, 3, 2, "2DNormal", 0, 0},
        {"orchard is four rows high", 'e', GroundNormal, -1, 21, 4, "2DNormal", 0, 0},
        {"grass is four rows high", 'v', GroundNormal, -1, 11, 4, "2DNormal", 0, 0},
        {"village from the first column", 'o', GroundNormal, 0, 6, 2, "2DNormal", 0, 0},
        {"town from the first column", 'p', GroundNormal, 0, 7, 2, "2DNormal", 0, 0},
        {"city", 'q', GroundNormal, 0, 5, 2, "2DNormal", 0, 0},
        {"industrial", 'r', GroundNormal, 0, 19, 2, "2DNormal", 0, 0},
        {"rice paddy under normal ground", 't', GroundNormal, -1, 10, 2, "2DNormal", 0, 0},
        {"rice paddy under soft ground", 't', GroundSoft, -1, 9, 2, "2DSoft", 0, 0},
        {"sand on the sand ground of the base", 'm', GroundNormal, -1, 0, 2, "2DNormal", -1, 0},
        {"impassible at every variant from the first column", 'z', GroundNormal, 0, 23, 4, "2DTerrain", 0, 23},
        {"field under snow is clear ground", 'b', GroundSnow, -1, -1, 0, "2DSnow", 0, 0},
        {"water", 'a', GroundNormal, -1, -1, 0, "2DTerrain", -1, 2},
        {"shallow", 'u', GroundNormal, -1, -1, 0, "2DTerrain", -1, 1},
        {"hard", 'i', GroundNormal, -1, -1, 0, "2DTerrain", -1, 20},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FixtureMap map(8, 8);
        // One terrain covers the whole map, so samples differ by variant alone and each block can
        // be checked against the same table row.
        for (int x = 0; x < 8; ++x)
            for (int y = 0; y < 8; ++y)
                map.Set(x, y, c.code);
        Make(map);
        // The condition must be set before the picture is drawn, as it chooses the sheets: code
        // 't' takes overlay row 10 under normal ground and row 9 under soft ground.
        view->SetGroundCondition(c.ground, false);
        const int w = 64, h = 64;
        const Bitmap picture = Image(w, h);
        // At 64 pixels for 8 hexes each hex is 8 pixels wide and has two block columns, at its
        // left edge and 4 pixels further in. For plain 2DTerrain ground the left one is skipped
        // below, as px = 8 gives back 8, while px = 12 also gives 8 and is kept. Impassible ground
        // has an overlay row, so none of its blocks are skipped for this.
        for (const GridSample& s : Grid(w, h, 8, 8))
        {
            // In even columns the last block starts at 62, and its fourth row would be 65, outside
            // the picture.
            if (s.py + 3 >= h)
                continue;
            // Water, shallows and hard ground are sampled once more per hex
            // at a point of their own; look only at the samples they leave.
            if (c.groundSheet == std::string("2DTerrain") && c.row < 0 && (s.px * 8 / w) * w / 8 == s.px)
                continue;
            const int v = PlainVariant(s.x, s.y, 6);
            const ColorRef ground =
                ProbeColour(c.groundSheet, c.groundColumn < 0 ? v : c.groundColumn, c.groundRow);
            // The fourth pixel of the block's top row stays ground even where there is an overlay,
            // so this one check serves every case.
            ASSERT_EQ(picture.pixel(s.px + 3, s.py), ground) << s.px << ',' << s.py;
            if (c.row < 0)
            {
                ASSERT_EQ(picture.pixel(s.px, s.py), ground) << s.px << ',' << s.py;
                continue;
            }
            const ColorRef overlay = ProbeColour("2DTerrain", c.column < 0 ? v : c.column, c.row);
            ASSERT_EQ(picture.pixel(s.px, s.py), overlay) << s.px << ',' << s.py;
            ASSERT_EQ(picture.pixel(s.px + 2, s.py + 1), overlay) << s.px << ',' << s.py;
            // The bottom left pixel tells the two overlay heights apart: four rows reach it, two
            // leave the ground there.
            ASSERT_EQ(picture.pixel(s.px, s.py + 3), c.height == 4 ? overlay : ground) << s.px << ',' << s.py;
        }
        view.reset();
    }
}

TEST_F(JumpMapTest, WaterIsSampledAgainAtEveryWaterHexOverTheGrid)
{
    FixtureMap map(10, 10);
    map.Set(3, 4, 'a');
    map.Set(6, 7, 'u');
    Make(map);
    const int w = 100, h = 100;
    const Bitmap picture = Image(w, h);
    struct Hex
    {
        int x, y, row;
    };
    for (const Hex& hex : {Hex{3, 4, 2}, Hex{6, 7, 1}})
    {
        const ColorRef expected = ProbeColour("2DTerrain", PlainVariant(hex.x, hex.y, 6), hex.row);
        // Hex 3,4 gets its own block at 30,38. Pixels 30 and 31 would otherwise belong to the grid
        // block at 28, which samples column 2, so a full block of water shows that this sample is
        // drawn after the grid.
        const int left = hex.x * w / 10, top = hex.y * h / 10 - 2;
        for (int dy = 0; dy < 4; ++dy)
            for (int dx = 0; dx < 4; ++dx)
                EXPECT_EQ(picture.pixel(left + dx, top + dy), expected) << hex.x << ',' << hex.y;
    }
}

TEST_F(JumpMapTest, AllWaterShowsOnlyWaterSamplesAndTheRoadLinesThatCrossIt)
{
    FixtureMap map(10, 10);
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y)
            map.Set(x, y, 'a');
    // The road is set on one hex only, without its counterpart on the neighbour, and the line must
    // still appear.
    map.Feature(FeaturePrimary, 4, 4, Direction::UpR);
    Make(map);
    const int w = 200, h = 200;
    const Bitmap picture = Image(w, h);
    const ColorRef road = RGB(96, 96, 96);
    // A probe colour carries the sheet's index plus one in red and the row in green. The column is
    // left out of the test below, since the variant changes from hex to hex.
    const int terrainSheet = ProbeIndex("2DTerrain") + 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const ColorRef c = picture.pixel(x, y);
            const bool water = platform::GetRValue(c) == terrainSheet && platform::GetGValue(c) == 2;
            // Ground from a base sheet would have another red value and fail here, so this proves
            // that no land sample shows through anywhere in the picture.
            ASSERT_TRUE(c == kBlack || c == road || water) << x << ',' << y;
        }
    int nx = 0, ny = 0;
    ASSERT_TRUE(static_cast<const Map&>(engine).Neighbour(Direction::UpR, 4, 4, nx, ny));
    // Hex 4,4 has its centre at 90,100 here. The road is looked for halfway to the neighbour, with
    // one pixel of tolerance.
    const int ax = ScaledX(4, w, 10), ay = ScaledY(4, 4, h, 10);
    const int bx = ScaledX(nx, w, 10), by = ScaledY(nx, ny, h, 10);
    EXPECT_TRUE(NearColour(picture, (ax + bx) / 2, (ay + by) / 2, road));
}

TEST_F(JumpMapTest, LinesJoinHexCentresInTheirColoursWithLaterLayersOnTop)
{
    struct Case
    {
        const char* name;
        // Set in the order listed, which need not be the drawing order: the stream comes first in
        // its case and must still end up on top of both roads.
        std::vector<int> features;
        ColorRef colour;
    };
    const Case cases[] = {
        {"trail", {FeatureTrail}, RGB(128, 128, 128)},
        {"secondary", {FeatureSecondary}, RGB(206, 148, 90)},
        {"rail", {FeatureRail}, RGB(0, 0, 0)},
        {"primary over rail", {FeatureRail, FeaturePrimary}, RGB(96, 96, 96)},
        {"gully", {FeatureGully}, RGB(128, 32, 0)},
        {"stream over the roads", {FeatureStream, FeatureTrail, FeaturePrimary}, RGB(66, 173, 206)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (Direction d : {Direction(Direction::Up), Direction(Direction::UpR), Direction(Direction::DnR),
                            Direction(Direction::Dn), Direction(Direction::DnL), Direction(Direction::UpL)})
        {
            // Both hexes of the side carry it, as in a map file.
            FixtureMap map(10, 10);
            // This first Make is there so that the engine can answer Neighbour; the features are
            // added afterwards, and the second Make brings them into the view.
            Make(map);
            int nx = 0, ny = 0;
            ASSERT_TRUE(static_cast<const Map&>(engine).Neighbour(d, 5, 5, nx, ny));
            for (int f : c.features)
            {
                map.Feature(f, 5, 5, d.Value());
                map.Feature(f, nx, ny, d.Opposite().Value());
            }
            Make(map);
            const int w = 200, h = 200;
            const Bitmap picture = Image(w, h);
            const int ax = ScaledX(5, w, 10), ay = ScaledY(5, 5, h, 10);
            const int bx = ScaledX(nx, w, 10), by = ScaledY(nx, ny, h, 10);
            // The midpoint must match exactly, without tolerance. Terrain samples cover this part
            // of the picture, so black here means the rail line and not an empty pixel.
            EXPECT_EQ(picture.pixel((ax + bx) / 2, (ay + by) / 2), c.colour) << "direction " << d.Value();
            view.reset();
        }
    }
}

TEST_F(JumpMapTest, HedgeRowsAndFencesAreDrawnOnTheRightHandSidesOnly)
{
    FixtureMap map(10, 10);
    map.Feature(FeatureHedgeRow, 4, 4, Direction::UpR);
    map.Feature(FeatureFence, 4, 6, Direction::DnR);
    map.Feature(FeatureFence, 6, 2, Direction::UpL);
    Make(map);
    const int w = 200, h = 200;
    // Half the height of a hex: 200 / 20 = 10 pixels, where a row is 20 pixels high.
    const int o = h / 20;
    const ColorRef hedge = RGB(0, 71, 0), fence = RGB(192, 192, 192);
    int nx = 0, ny = 0;
    ASSERT_TRUE(static_cast<const Map&>(engine).Neighbour(Direction::UpL, 6, 2, nx, ny));
    const int ux0 = ScaledX(nx, w, 10), uy0 = ScaledY(nx, ny, h, 10), ux1 = ScaledX(6, w, 10);
    {
        const Bitmap picture = Image(w, h);
        // UpR: from (hex x, y - o) to (neighbour x, y).
        const int x0 = ScaledX(4, w, 10), y0 = ScaledY(4, 4, h, 10), x1 = ScaledX(5, w, 10);
        // The line runs from 90,90 to 110,100, so its middle is at 100,95.
        EXPECT_EQ(picture.pixel((x0 + x1) / 2, y0 - o / 2), hedge);
        // DnR: from (hex x, y + o) to (neighbour x, y).
        const int x2 = ScaledX(4, w, 10), y2 = ScaledY(4, 6, h, 10), x3 = ScaledX(5, w, 10);
        // Here y2 is 140, the line runs from 90,150 to 110,140 and its middle is at 100,145.
        EXPECT_EQ(picture.pixel((x2 + x3) / 2, y2 + o / 2), fence);
        // An UpL side is drawn by no hex of its own.
        EXPECT_NE(picture.pixel((ux0 + ux1) / 2, uy0 + o / 2), fence);
    }
    // With the side on its neighbour as well, the neighbour draws it as its DnR side.
    map.Feature(FeatureFence, nx, ny, Direction::DnR);
    // The view is made again so that it takes in the fence added to the map after the first Make.
    Make(map);
    const Bitmap picture = Image(w, h);
    EXPECT_EQ(picture.pixel((ux0 + ux1) / 2, uy0 + o / 2), fence);
}

TEST_F(JumpMapTest, TheFrameShowsTheViewedPartAndTheBoxTheHotSpot)
{
    Make(FixtureMap(40, 30), 400, 300);
    view->ScrollTo(10, 8);
    view->SelectHex(20, 15);
    const int w = 400, h = 300;
    const Bitmap picture = Overview(w, h);
    const ColorRef frame = RGB(255, 51, 0), red = RGB(255, 0, 0);
    // The expected frame is worked out from the view's own scroll origin, read after SelectHex, so
    // it holds even if selecting a hex should move the view.
    const int mw = view->MapPixelWidth(), mh = view->MapPixelHeight();
    const int left = view->ScrollOriginX() * w / mw, top = view->ScrollOriginY() * h / mh;
    // The client area given to Make, 400 by 300, is scaled like the origin. Right and bottom lie
    // just past the frame, hence the - 1 in the checks below.
    const int right = (view->ScrollOriginX() + 400) * w / mw, bottom = (view->ScrollOriginY() + 300) * h / mh;
    EXPECT_TRUE(NearColour(picture, (left + right) / 2, top, frame));
    EXPECT_TRUE(NearColour(picture, left, (top + bottom) / 2, frame));
    EXPECT_TRUE(NearColour(picture, (left + right) / 2, bottom - 1, frame));
    EXPECT_TRUE(NearColour(picture, right - 1, (top + bottom) / 2, frame));
    // A wider square of 7 by 7 pixels must be free of the frame colour.
    EXPECT_FALSE(NearColour(picture, (left + right) / 2, (top + bottom) / 2, frame, 3)) << "no fill";
    // The hot spot comes to 8200 / 40 = 205 across and 16 * 300 / 30 = 160 down, so the box has
    // its left side near 202, its right side near 207 and its top near 157.
    const int x = ScaledX(20, w, 40), y = ScaledY(20, 15, h, 30);
    EXPECT_TRUE(NearColour(picture, x - 3, y, red));
    EXPECT_TRUE(NearColour(picture, x + 2, y, red));
    EXPECT_TRUE(NearColour(picture, x, y - 3, red));
    EXPECT_NE(picture.pixel(x, y), red) << "the box is hollow";
}

TEST_F(JumpMapTest, TheKeptPictureIsReusedUntilItsSizeOrTheTerrainChanges)
{
    Make(FixtureMap(20, 20));
    EXPECT_FALSE(view->HasOverview());
    Overview(100, 100);
    Overview(100, 100);
    EXPECT_EQ(view->OverviewBuilds(), 1);
    // Frames drawn over one copy do not stay in the kept picture.
    view->ScrollTo(0, 0);
    // With the view at the map's corner the frame's left side runs down column 0, where pixel 0,15
    // can be compared before and after the scroll.
    const Bitmap first = Overview(100, 100);
    view->ScrollTo(5, 5);
    const Bitmap moved = Overview(100, 100);
    EXPECT_EQ(view->OverviewBuilds(), 1);
    EXPECT_EQ(first.pixel(0, 15), RGB(255, 51, 0));
    EXPECT_EQ(moved.pixel(0, 15), ProbeColour("2DNormal", 0, 0)) << "the old frame is gone";

    // Width and height change one at a time, so each must cause a build by itself.
    Overview(120, 100);
    EXPECT_EQ(view->OverviewBuilds(), 2);
    Overview(120, 90);
    EXPECT_EQ(view->OverviewBuilds(), 3);

    // The size equals the last one, so this draw uses the kept picture; the count of 4 below then
    // comes from the ground change alone. Pixel 5,7 lies in the block at 4,6, which samples hex
    // 0,0.
    const ColorRef normal = Image(120, 90).pixel(5, 7);
    EXPECT_EQ(normal, ProbeColour("2DNormal", 0, 0));
    view->SetGroundCondition(GroundSoft, true);
    // The kept picture is dropped at once, not at the next draw.
    EXPECT_FALSE(view->HasOverview());
    EXPECT_EQ(Image(120, 90).pixel(5, 7), ProbeColour("2DSoft", 0, 0));
    EXPECT_EQ(view->OverviewBuilds(), 4);

    view->ResetForScenario();
    EXPECT_FALSE(view->HasOverview());
}

TEST_F(JumpMapTest, AnEmptySizeDrawsNothingAndATinyPictureOfALargeMapStaysInside)
{
    Make(FixtureMap(100, 60));
    Bitmap picture(5, 5);
    DeviceContext dc = DeviceContext::forBitmap(picture);
    dc.fillSolidRect({0, 0, 5, 5}, RGB(1, 2, 3));
    // A zero width and a negative height must both return before anything is painted or built, as
    // the scales divide by the picture's size.
    view->DrawJumpMap(dc, 0, 5);
    view->DrawJumpMap(dc, 5, -1);
    EXPECT_EQ(picture.pixel(2, 2), RGB(1, 2, 3));
    EXPECT_FALSE(view->HasOverview());
    // With 5 pixels for 100 columns many hexes share a pixel, and the samples and lines must still
    // cope with the edges.
    view->DrawJumpMap(dc, 5, 5);
    EXPECT_TRUE(view->HasOverview());
    // One hex drawn into a whole picture.
    Make(FixtureMap(1, 1));
    // Row 3 is read because column 0 is even and its first block begins at row 2.
    const Bitmap one = Image(30, 30);
    EXPECT_EQ(one.pixel(1, 3), ProbeColour("2DNormal", 0, 0));
}
