/*
 * Builds a small picture of the whole map, keeps it in a memory DC, and copies it out with the
 * view frame and hot-spot box on top. DrawJumpMap calls DrawJumpMapImage, which runs BuildOverview
 * when no picture of the wanted size is held. Building goes from the terrain grid to a second pass
 * for water, shallow and hard ground, and ends with the lines, each step painting over the one
 * before. OnTerrainChanged throws the picture away, so the next draw rebuilds it from the current
 * map and ground condition.
 */
#include "JumpMap.h"

#include "Direction.h"
#include "Hex.h"
#include "Map.h"
#include "Units.h"
#include "XCBitmap.h"

#include "gdi/Brush.h"
#include "gdi/Pen.h"

#include <algorithm>

using namespace platform;

namespace
{

// The lines of the overview in drawing order: connections join the centres
// of neighbouring hexes, side lines mark the hexside itself.
struct OverviewLine
{
    int feature;
    bool connection;
    int width;
    ColorRef colour;
};
// Later entries paint over earlier ones where they cross, so a stream shows above a road and a
// road above a hedgerow.
constexpr OverviewLine kLines[] = {
    {FeatureHedgeRow, false, 1, RGB(0, 71, 0)},     {FeatureTrail, true, 1, RGB(128, 128, 128)},
    {FeatureSecondary, true, 1, RGB(206, 148, 90)}, {FeatureRail, true, 1, RGB(0, 0, 0)},
    {FeaturePrimary, true, 2, RGB(96, 96, 96)},     {FeatureGully, true, 1, RGB(128, 32, 0)},
    {FeatureStream, true, 1, RGB(66, 173, 206)},    {FeatureFence, false, 1, RGB(192, 192, 192)},
};

// The overlay row of a terrain in the 2D terrain sheet, -1 for none; k the
// vertical offset inside the row (half-size pixels doubled).
struct OverlayRow
{
    int row;
    int k;
};
// Rows are 62 full-size pixels high. OverlaySample computes (k + row * 62) / 2, so TerrainField
// gives (31 + 496) / 2 = 263 in the half-size sheet. A row of -1 makes it draw nothing.
OverlayRow OverlayRowOf(int terrain, int ground)
{
    switch (terrain)
    {
    case TerrainField:
        return {8, 31};
    case TerrainBrush:
        return {33, 31};
    case TerrainVineyard:
        return {34, 31};
    case TerrainOrchard:
        return {21, 31};
    case TerrainTrees:
        return {3, 31};
    case TerrainMarsh:
    case TerrainSwamp:
        return {22, 31};
    case TerrainJungle:
        return {12, 31};
    case TerrainBroken:
        return {14, 31};
    case TerrainSand:
        return {0, 31};
    case TerrainRough:
        return {32, 31};
    case TerrainVillage:
        return {6, 15};
    case TerrainTown:
        return {7, 31};
    case TerrainCity:
        return {5, 15};
    case TerrainIndustrial:
        return {19, 15};
    case TerrainRicePaddy:
        return {ground == GroundNormal ? 10 : 9, 31};
    case TerrainGrass:
        return {11, 31};
    case TerrainImpassible:
        return {23, 31};
    default:
        return {-1, 0};
    }
}

} // namespace

JumpMap::JumpMap(Units& engine) : MapDraw(engine) {}

JumpMap::~JumpMap()
{
    if (m_overviewDC)
        m_overviewDC->RestoreBitmap();
}

int JumpMap::OverviewX(int x, int w) const
{
    const Map& map = Engine();
    // Adding half the width before dividing gives the column's centre: column 3 of 10 in a
    // 200-pixel picture is (600 + 100) / 10 = 70.
    return static_cast<int>((static_cast<long long>(x) * w + w / 2) / map.Width());
}

int JumpMap::OverviewY(int x, int y, int h) const
{
    const Map& map = Engine();
    // Even columns lie half a row lower than odd ones. With 10 rows in 100 pixels, row 2 is
    // centred at 30 in an even column and at 25 in an odd one.
    if (x % 2 == 0)
        return static_cast<int>((static_cast<long long>(y) + 1) * h / map.Height());
    return static_cast<int>((static_cast<long long>(y) * h + h / 2) / map.Height());
}

Point JumpMap::OverviewPoint(int px, int py, int w, int h) const
{
    // The lower limit of 1 prevents a division by zero when the map has no pixel size.
    const int mw = std::max(MapPixelWidth(), 1), mh = std::max(MapPixelHeight(), 1);
    return {static_cast<int>(static_cast<long long>(px) * w / mw), static_cast<int>(static_cast<long long>(py) * h / mh)};
}

void JumpMap::OnTerrainChanged()
{
    MapDraw::OnTerrainChanged();
    // The DC gives up the bitmap before either is released. A null m_overviewDC is also what tells
    // DrawJumpMapImage to build again.
    if (m_overviewDC)
    {
        m_overviewDC->RestoreBitmap();
        m_overviewDC.reset();
    }
    m_overview = Bitmap();
}

void JumpMap::DrawJumpMap(DeviceContext& dc, int w, int h)
{
    if (w <= 0 || h <= 0)
        return;
    DrawJumpMapImage(dc, w, h);
    // A hollow brush keeps the two rectangles from filling over the picture. The previous brush
    // and pens go back into the caller's DC afterwards.
    const Brush oldBrush = dc.selectBrush(Brush::hollow());
    // The part of the map that the view shows.
    const Rect client = clientRect();
    const int ox = ScrollOriginX(), oy = ScrollOriginY();
    const Point topLeft = OverviewPoint(ox, oy, w, h);
    const Point bottomRight = OverviewPoint(ox + client.width(), oy + client.height(), w, h);
    Pen oldPen = dc.selectPen(Pen(PS_SOLID, 3, RGB(255, 51, 0)));
    dc.rectangle(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    dc.selectPen(oldPen);
    // The hot spot.
    const Map& map = Engine();
    const HexPos hot = HotSpot();
    // A hot spot outside the map gets no box, but the view frame is still drawn.
    if (map.Contains(hot.x, hot.y))
    {
        const int x = OverviewX(hot.x, w), y = OverviewY(hot.x, hot.y, h);
        oldPen = dc.selectPen(Pen(PS_SOLID, 2, RGB(255, 0, 0)));
        dc.rectangle(x - 3, y - 3, x + 3, y + 3);
        dc.selectPen(oldPen);
    }
    dc.selectBrush(oldBrush);
}

void JumpMap::DrawJumpMapImage(DeviceContext& dc, int w, int h)
{
    if (w <= 0 || h <= 0)
        return;
    // The size test compares with the kept bitmap, so callers alternating between two sizes cause
    // a rebuild each time.
    if (!m_overviewDC || m_overview.width() != w || m_overview.height() != h)
        BuildOverview(w, h);
    dc.bitBlt(0, 0, w, h, m_overviewDC.get(), 0, 0, SRCCOPY);
}

void JumpMap::Sample(int sheet, int sx, int sy, int w, int h, int dx, int dy) const
{
    const XCBitmap* bitmap = SheetFiles(sheet).half.get();
    // A point whose block does not lie inside the sheet samples nothing.
    if (!bitmap || sx < 0 || sy < 0 || sx > bitmap->width() - w || sy > bitmap->height() - h)
        return;
    bitmap->Draw(*m_overviewDC, {dx, dy, dx + w, dy + h}, {sx, sy});
}

void JumpMap::GroundSample(int x, int y, int dx, int dy, bool withBase) const
{
    const Map& map = Engine();
    const int terrain = map.EffectiveTerrain(x, y, GroundCondition());
    // Variant pictures are 76 full-size pixels apart, and 38 is the middle of the first. Variant 2
    // therefore samples at (152 + 38) / 2 = 95 in the half-size sheet.
    const int f = (Variant(x, y, 6) * 76 + 38) / 2;
    switch (terrain)
    {
    case TerrainWater:
        Sample(Sheet2DTerrain, f, 77, 4, 4, dx, dy);
        return;
    case TerrainShallow:
        Sample(Sheet2DTerrain, f, 46, 4, 4, dx, dy);
        return;
    case TerrainHard:
        Sample(Sheet2DTerrain, f, 635, 4, 4, dx, dy);
        return;
    default:
        break;
    }
    // The second pass of BuildOverview stops here for other terrains; painting their base again
    // would cover the overlays already drawn.
    if (!withBase)
        return;
    // Other ground takes the base row of its elevation: level 2 samples at (124 + 31) / 2 = 77.
    // Sand keeps to the first row and varies by column.
    if (terrain == TerrainSand)
        Sample(Sheet2DBase, f, 15, 4, 4, dx, dy);
    else if (terrain == TerrainImpassible)
        Sample(Sheet2DTerrain, 19, 728, 4, 4, dx, dy);
    else
        Sample(Sheet2DBase, 19, (map.ElevationLevel(x, y) * 62 + 31) / 2, 4, 4, dx, dy);
}

void JumpMap::OverlaySample(int x, int y, int dx, int dy) const
{
    const Map& map = Engine();
    const int terrain = map.EffectiveTerrain(x, y, GroundCondition());
    const OverlayRow overlay = OverlayRowOf(terrain, GroundCondition());
    if (overlay.row < 0)
        return;
    // These columns are in full-size pixels and are halved in the Sample call below, so 19 becomes
    // 9.
    int f = Variant(x, y, 6) * 76 + 38;
    if (terrain == TerrainVillage || terrain == TerrainCity || terrain == TerrainIndustrial)
        f = 19;
    else if (terrain == TerrainTown)
        f = 25;
    else if (terrain == TerrainImpassible)
        f = 38; // the first column: the others of that row are darkening pieces
    // The overlay block is 3 wide and 2 or 4 high inside a 4 x 4 ground sample, so some of the
    // ground colour remains visible around it.
    const int height = terrain == TerrainOrchard || terrain == TerrainGrass || terrain == TerrainImpassible ? 4 : 2;
    Sample(Sheet2DTerrain, f / 2, (overlay.k + overlay.row * 62) / 2, 3, height, dx, dy);
}

void JumpMap::BuildOverview(int w, int h)
{
    if (m_overviewDC)
        m_overviewDC->RestoreBitmap();
    m_overviewDC = std::make_unique<XCMemoryDC>();
    m_overview = Bitmap(w, h);
    m_overviewDC->selectBitmap(m_overview);
    m_overviewDC->setViewportOrg(0, 0);
    m_overviewDC->selectClipRegion(nullptr);
    // A sample outside its sheet draws nothing, and even columns begin two pixels down. The fill
    // gives such pixels a definite colour.
    m_overviewDC->fillSolidRect({0, 0, w, h}, RGB(0, 0, 0));
    ++m_overviewBuilds;

    const Map& map = Engine();
    const int W = map.Width(), H = map.Height();
    // Terrain on a 4-pixel grid, odd columns half a step lower.
    for (int px = 0; px < w; px += 4)
    {
        // Maps the picture column to a hex column: with 50 columns in 640 pixels, px 300 falls in
        // column 23.
        const int x = std::min(static_cast<int>(static_cast<long long>(px) * W / w), W - 1);
        const int b = x % 2 != 0 ? 0 : 2;
        for (int py = 0; py < h; py += 4)
        {
            // The last samples of a column can fall a little below the
            // last row; they show that row.
            const int y = std::clamp(static_cast<int>((static_cast<long long>(py) + 2 - b) * H / h), 0, H - 1);
            GroundSample(x, y, px, py + b, true);
            OverlaySample(x, y, px, py + b);
        }
    }
    // Water, shallows and hard ground once more at each hex, so that narrow
    // rivers and roads of hard ground survive the grid.
    for (int i = 0; i < W; ++i)
        for (int j = 0; j < H; ++j)
            GroundSample(i, j, static_cast<int>(static_cast<long long>(i) * w / W),
                         static_cast<int>(static_cast<long long>(j) * h / H) - 2, false);
    // The lines come last because the terrain samples would cover them.
    DrawLines(w, h);
}

void JumpMap::DrawLines(int w, int h)
{
    const Map& map = Engine();
    DeviceContext& dc = *m_overviewDC;
    // Half the height of a hex row in the picture: 480 pixels for 60 rows gives 4.
    const int o = h / (2 * map.Height());
    for (const OverviewLine& line : kLines)
    {
        const Pen old = dc.selectPen(Pen(PS_SOLID, line.width, line.colour));
        for (int x = 0; x < map.Width(); ++x)
            for (int y = 0; y < map.Height(); ++y)
            {
                const DirectionMask sides = map.HexsideMask(x, y, line.feature);
                if (sides.IsEmpty())
                    continue;
                const int hx = OverviewX(x, w), hy = OverviewY(x, y, h);
                if (line.connection)
                {
                    // The neighbours' own masks draw the other three directions.
                    for (Direction d : {Direction(Direction::Up), Direction(Direction::UpR),
                                        Direction(Direction::DnR)})
                    {
                        int nx = 0, ny = 0;
                        if (!sides.Has(d) || !map.Neighbour(d, x, y, nx, ny))
                            continue;
                        dc.moveTo(hx, hy);
                        dc.lineTo(OverviewX(nx, w), OverviewY(nx, ny, h));
                    }
                    continue;
                }
                // A side line slants from half a row above or below this hex's centre to the
                // neighbour's column at this hex's centre height. Without a neighbour on the map
                // there is no line.
                int nx = 0, ny = 0;
                if (sides.Has(Direction::UpR) && map.Neighbour(Direction::UpR, x, y, nx, ny))
                {
                    dc.moveTo(hx, hy - o);
                    dc.lineTo(OverviewX(nx, w), hy);
                }
                if (sides.Has(Direction::DnR) && map.Neighbour(Direction::DnR, x, y, nx, ny))
                {
                    dc.moveTo(hx, hy + o);
                    dc.lineTo(OverviewX(nx, w), hy);
                }
            }
        dc.selectPen(old);
    }
}
