// The pieces of a hex in the 3D view modes, drawn hex by hex from the back
// so that nearer hexes cover farther ones: ground with its cliff faces and
// shores, the buildings of a farther industrial hex again, connections and
// bridges, craters, hexside pieces, and the standing woods and buildings.
// Sizes and positions are those of the full-size sheets; the zoom-out mode
// halves them.

#include "ClearingTables.h"
#include "MapDraw.h"

#include "Direction.h"
#include "Hex.h"
#include "Map.h"
#include "Units.h"

#include <algorithm>

namespace
{

constexpr Direction kSides[6] = {Direction::Up, Direction::UpR, Direction::DnR,
                                 Direction::Dn, Direction::DnL, Direction::UpL};

constexpr int kGroundW = 200, kGroundH = 124; // base, water, bridges
constexpr int kStandW = 200, kStandH = 125;   // terrain overlays, trees
constexpr int kWayW = 164, kWayH = 86;        // connections
constexpr int kSideW = 108, kSideH = 64;      // hexside pieces
constexpr int kFaceW = 126, kFaceH = 100;     // escarpment and cliff faces

bool IsWater(int terrain) { return terrain == TerrainWater || terrain == TerrainShallow; }

// The lying overlay of a land hex in the 3D terrain sheet; -1 for none.
int OverlayRow(int terrain)
{
    // Marsh, swamp, rough, sand and impassible ground are absent because HexPieces3D gives them a
    // base tile of their own instead of an overlay. Field uses row 0, hence -1 for none.
    switch (terrain)
    {
    case TerrainField:
        return 0;
    case TerrainBrush:
        return 14;
    case TerrainVineyard:
        return 13;
    case TerrainHard:
        return 19;
    case TerrainBroken:
        return 11;
    case TerrainGrass:
        return 12;
    default:
        return -1;
    }
}

} // namespace

// There is no test for an empty mask here, unlike in the 2D counterpart, so callers check first.
// Cell 8 is column 2, row 1, with its source origin at (328, 86).
void MapDraw::Connection3D(TerrainPieceSink& sink, int sheet, DirectionMask sides, int cx, int cy) const
{
    const int cell = T3DIndex(sides);
    sink.Piece({sheet, cx, cy, kWayW, kWayH, (cell % 6) * kWayW, (cell / 6) * kWayH});
}

// Draws the faces of one feature on the three upper sides. A drop on a lower side is left to the
// hex below, which sees the same edge as one of its upper sides.
void MapDraw::Faces3D(TerrainPieceSink& sink, int x, int y, int feature) const
{
    const Map& map = Engine();
    const int cx = HexPixelX(x, y), cy = HexPixelY(x, y);
    const DirectionMask mask = Mask(x, y, feature);
    const int level = map.ElevationLevel(x, y);
    // Faces hang from a higher neighbour's edge down to this hex's edge.
    for (Direction d : {Direction(Direction::Up), Direction(Direction::UpL), Direction(Direction::UpR)})
    {
        int nx = 0, ny = 0;
        if (!mask.Has(d) || !map.Neighbour(d, x, y, nx, ny))
            continue;
        // The difference is widened before subtracting so that extreme levels cannot overflow an
        // int. A side whose neighbour is level or lower shows no face, even when the mask has the
        // feature.
        const long long k = static_cast<long long>(map.ElevationLevel(nx, ny)) - level;
        if (k < 1)
            continue;
        // Rises of 2 and 3 levels have pictures of their own; any other
        // rise uses the one-level picture.
        const int rowBase = (feature == FeatureCliff ? 300 : 0) + (k == 2 ? 100 : k == 3 ? 200 : 0);
        // The source rows are pixel offsets: a cliff of 2 levels starts at 300 + 100 = 400, an
        // escarpment of 5 levels at 0. The three-level picture is placed slightly higher than the
        // others.
        const int top = cy - RowHalf() + Scaled(12) - (k == 3 ? Scaled(4) : 0);
        // The sheet order is Up, UpR, UpL at x = 0, 126 and 252, which differs from the order of
        // the loop.
        if (d == Direction::Up)
            sink.Piece({Sheet3DHexSides, cx, top - Scaled(24), kFaceW, kFaceH, 0, rowBase});
        else if (d == Direction::UpR)
            sink.Piece({Sheet3DHexSides, cx + Scaled(75), top, kFaceW, kFaceH, 126, rowBase});
        else
            sink.Piece({Sheet3DHexSides, cx - Scaled(75), top, kFaceW, kFaceH, 252, rowBase});
    }
}

// Builds the coastline of a water hex from edge pictures. Which picture a side gets depends on
// whether the next side round is land too, so that corners join and open ends are finished off.
// Land on six sides gives six pieces; land on Dn alone gives two, one for each end of the bottom
// edge.
void MapDraw::Shore3D(TerrainPieceSink& sink, int x, int y) const
{
    const Map& map = Engine();
    const int cx = HexPixelX(x, y), cy = HexPixelY(x, y);
    // Sand counts as not land here, so water meets a beach without an edge picture. The same holds
    // for the border of the map.
    auto land = [&](Direction d) {
        int nx = 0, ny = 0;
        if (!map.Neighbour(d, x, y, nx, ny))
            return false;
        const int t = map.EffectiveTerrain(nx, ny, m_ground);
        return !IsWater(t) && t != TerrainSand;
    };
    // The first four arguments are source position and size in sheet pixels and go through
    // unscaled; the last two are an offset from the hex centre and follow the zoom.
    auto edge = [&](int sx, int sy, int w, int h, int dx, int dy) {
        sink.Piece({Sheet3DEdges, cx + Scaled(dx), cy + Scaled(dy), w, h, sx, sy});
    };
    const bool u = land(Direction::Up), ul = land(Direction::UpL), ur = land(Direction::UpR);
    const bool dr = land(Direction::DnR), dl = land(Direction::DnL), dn = land(Direction::Dn);
    // With land above, the upper edge is made of a right and a left half, each with a corner
    // picture or an end picture. Without it, the upper diagonals get short pictures of their own.
    if (u)
    {
        if (ur)
            edge(230, 28, 100, 78, 50, -6);
        else
            edge(576, 67, 114, 88, 57, -51);
        if (ul)
            edge(131, 28, 100, 78, -50, -6);
        else
            edge(462, 67, 114, 88, -57, -51);
    }
    else
    {
        if (ur)
            edge(26, 131, 90, 44, 34, -22);
        if (ul)
            edge(345, 131, 90, 44, -32, -22);
    }
    if (dl)
    {
        if (ul)
            edge(41, 0, 100, 88, -58, 0);
        else
            edge(277, 87, 70, 88, -63, -12);
    }
    if (dn)
    {
        if (dl)
            edge(491, 0, 84, 88, -42, 28);
        else
            edge(115, 81, 116, 88, -58, 22);
        // Without land on DnR the bottom edge ends here, and the return keeps the pieces of the
        // right side from being drawn.
        if (!dr)
        {
            edge(227, 82, 100, 88, 46, 23);
            return;
        }
        edge(575, 0, 84, 88, 42, 28);
    }
    else
    {
        if (dl)
            edge(327, 87, 100, 44, -47, 22);
        // The closing pieces below belong to the lower right side, so a hex without land there is
        // finished.
        if (!dr)
            return;
        edge(34, 87, 100, 44, 46, 22);
    }
    // The right-hand end of a shore that runs down the lower right side.
    if (ur)
        edge(336, 0, 100, 88, 74, 0);
    else
        edge(135, 81, 50, 88, 73, -18);
}

// Gives each shared boundary to the hex below it: a hex draws its three upper sides and leaves the
// lower ones to its neighbours. On the map's edge there is no neighbour to do so, and with
// allSides the mask belongs to this hex alone, so there it draws the lower sides as well.
void MapDraw::Sides3D(TerrainPieceSink& sink, int x, int y, int row, DirectionMask sides, bool allSides) const
{
    if (sides.IsEmpty())
        return;
    const Map& map = Engine();
    const int cx = HexPixelX(x, y), cy = HexPixelY(x, y);
    const int ch = ColumnHalf(), rh = RowHalf(), s32 = Scaled(32);
    for (Direction d : kSides)
    {
        if (!sides.Has(d))
            continue;
        int nx = 0, ny = 0;
        const bool neighbour = map.Neighbour(d, x, y, nx, ny);
        int column = 1, px = cx, py = cy;
        if (d == Direction::UpL || d == Direction::Up || d == Direction::UpR)
        {
            // An upper side belongs to the higher neighbour's edge when that
            // neighbour stands above this hex.
            const bool higher = neighbour && StandsHigher(x, y, nx, ny);
            // The neighbour's centre is needed just when it is the anchor; the zeros are not used
            // otherwise.
            const int ncx = higher ? HexPixelX(nx, ny) : 0, ncy = higher ? HexPixelY(nx, ny) : 0;
            if (d == Direction::UpL)
            {
                column = 0;
                // Measuring from the higher neighbour's centre keeps the piece on that hex's lower
                // edge, where it would otherwise sit at the foot of the rise.
                px = higher ? ncx + ch : cx - ch;
                py = higher ? ncy - s32 + rh : cy - s32;
            }
            else if (d == Direction::Up)
            {
                column = 1;
                px = higher ? ncx : cx;
                py = higher ? ncy + rh : cy - rh;
            }
            else
            {
                column = 2;
                px = higher ? ncx - ch : cx + ch;
                py = higher ? ncy - s32 + rh : cy - s32;
            }
        }
        else
        {
            // The lower sides are the neighbours' upper sides, drawn by
            // them, except on the map's edge and for works.
            if (neighbour && !allSides)
                continue;
            // Opposite sides of a hexagon are parallel, so DnR shares column 0 with UpL, DnL
            // shares column 2 with UpR, and Dn shares column 1 with Up.
            if (d == Direction::DnR)
            {
                column = 0;
                px = cx + ch;
                py = cy + rh - s32;
            }
            else if (d == Direction::DnL)
            {
                column = 2;
                px = cx - ch;
                py = cy + rh - s32;
            }
            else
            {
                column = 1;
                px = cx;
                py = cy + rh;
            }
        }
        sink.Piece({Sheet3DSides, px, py, kSideW, kSideH, column * kSideW, row * kSideH});
    }
}

// Draws what stands on the hex, at most one piece: a clearing if something crosses intact woods,
// orchard or village, else the full picture of the terrain, or its ruins.
void MapDraw::Standing3D(TerrainPieceSink& sink, int x, int y) const
{
    const Map& map = Engine();
    const int cx = HexPixelX(x, y), cy = HexPixelY(x, y) - PieceLift();
    const int terrain = map.EffectiveTerrain(x, y, m_ground);
    const bool destroyed = IsHexDestroyed(x, y);
    const DirectionMask crossing = CrossingSides(x, y);
    // The three sheets used here share one cell size, so a piece is named by sheet, column and
    // row.
    auto piece = [&](int sheet, int column, int row) {
        sink.Piece({sheet, cx, cy, kStandW, kStandH, column * kStandW, row * kStandH});
    };
    if (!crossing.IsEmpty() && !destroyed &&
        (terrain == TerrainOrchard || terrain == TerrainTrees || terrain == TerrainSwamp || terrain == TerrainVillage))
    {
        // A clearing with room for every crossing side, one of the
        // candidates of the crossing's row.
        int table = ClearingTables::Trees, sheet = Sheet3DTrees, firstRow = 2;
        if (terrain == TerrainVillage)
        {
            // Table, sheet and first row go together: entries of a table count cells from firstRow
            // on, six to a row. Orchard clearings stay on the tree sheet, further down than those
            // of the woods.
            table = ClearingTables::Village;
            sheet = Sheet3DTerrain;
            firstRow = 5;
        }
        else if (terrain == TerrainOrchard)
        {
            table = ClearingTables::Orchard;
            firstRow = 5;
        }
        const std::vector<int>& candidates = Clearings().Candidates(table, T3DIndex(crossing));
        // Without a candidate the hex stays bare; a full wood would cover the road or stream.
        if (candidates.empty())
            return;
        const int n = static_cast<int>(candidates.size());
        // The variant picks among the candidates and the clamp keeps the index inside the list.
        // For a village, entry 8 is column 2, row 5 + 1 = 6.
        const int entry = candidates[static_cast<std::size_t>(std::clamp(Variant(x, y, n), 0, n - 1))];
        piece(sheet, entry % 6, firstRow + entry / 6);
        return;
    }
    const int v6 = Variant(x, y, 6);
    // Jungle and the larger built-up terrains have no clearings and come here even when crossed,
    // as does a destroyed hex of the other kinds.
    switch (terrain)
    {
    case TerrainOrchard:
        // Wrecked orchards and woods share row 15 of the terrain sheet, which HexPieces3D also
        // uses for wrecked rail.
        destroyed ? piece(Sheet3DTerrain, v6, 15) : piece(Sheet3DTrees, v6, 1);
        break;
    case TerrainTrees:
    case TerrainSwamp:
        destroyed ? piece(Sheet3DTerrain, v6, 15) : piece(Sheet3DTrees, v6, 0);
        break;
    case TerrainJungle:
        piece(Sheet3DTerrain, v6, destroyed ? 21 : 20);
        break;
    case TerrainVillage:
        piece(Sheet3DTerrain, v6, destroyed ? 17 : 5);
        break;
    case TerrainTown:
        piece(Sheet3DTerrain, v6, destroyed ? 16 : 4);
        break;
    case TerrainCity:
        piece(Sheet3DTerrain, v6, destroyed ? 18 : 3);
        break;
    case TerrainIndustrial:
        // Rows 7 and 2 are repeated in HexPieces3D, where the buildings are drawn again over
        // nearer hexes; change both together.
        piece(Sheet3DTerrain, v6, destroyed ? 7 : 2);
        break;
    default:
        break;
    }
}

// Emits the whole hex in one call, from the ground up. The order of the steps is the order of
// covering, and it relies on the caller going from the back of the map to the front.
void MapDraw::HexPieces3D(int x, int y, TerrainPieceSink& sink) const
{
    const Map& map = Engine();
    if (!map.Contains(x, y))
        return;
    const int cx = HexPixelX(x, y), cy = HexPixelY(x, y);
    // The lift is added for the ground tiles and subtracted for the overlays, bridges and standing
    // pieces; connections, faces and hexside pieces use the bare centre.
    const int lift = PieceLift();
    const int terrain = map.EffectiveTerrain(x, y, m_ground);
    const int own = map.Terrain(x, y);
    const int level = map.ElevationLevel(x, y);
    const int v6 = Variant(x, y, 6);

    // 1. Ground, the faces of higher neighbours, shores and lying overlays.
    if (IsWater(terrain))
    {
        sink.Piece({Sheet3DWater, cx, cy + lift, kGroundW, kGroundH, v6 * kGroundW,
                    (terrain == TerrainShallow ? 1 : 0) * kGroundH});
        Faces3D(sink, x, y, FeatureEscarp);
        Faces3D(sink, x, y, FeatureCliff);
        Shore3D(sink, x, y);
    }
    else
    {
        // Dry ground takes its row from the elevation, so level 3 starts at y = 372. Rows 14 to 17
        // belong to the special grounds, which look the same at each level, so elevation rows have
        // to stay below 14.
        int column = v6, row = level;
        if (terrain == TerrainMarsh || terrain == TerrainSwamp)
            row = 14;
        else if (terrain == TerrainRough)
            row = 15;
        else if (terrain == TerrainSand)
            row = 16;
        else if (terrain == TerrainImpassible)
        {
            column = 0;
            row = 17;
        }
        sink.Piece({Sheet3DBase, cx, cy + lift, kGroundW, kGroundH, column * kGroundW, row * kGroundH});
        // Faces follow the base tile, which would otherwise cover them, and come before the lying
        // overlay.
        Faces3D(sink, x, y, FeatureEscarp);
        Faces3D(sink, x, y, FeatureCliff);
        const int overlay = OverlayRow(terrain);
        if (overlay >= 0)
            sink.Piece({Sheet3DTerrain, cx, cy - lift, kStandW, kStandH, v6 * kStandW, overlay * kStandH});
    }

    // 2. The buildings of a farther industrial hex at the same level reach
    // over this hex's ground: draw them again, inside this hex's visible part.
    for (Direction d : {Direction(Direction::UpL), Direction(Direction::UpR)})
    {
        // At another level the neighbour's buildings are not repeated, and a neighbour off the map
        // is passed over.
        int nx = 0, ny = 0;
        if (!map.Neighbour(d, x, y, nx, ny) || map.ElevationLevel(nx, ny) != level ||
            map.Terrain(nx, ny) != TerrainIndustrial)
            continue;
        // The clip has to be popped before the next piece, or the rest of this hex would be cut to
        // the same region.
        sink.PushClip(FrontClipRegion(x, y));
        // Position, variant and row are worked out from the neighbour's coordinates exactly as
        // Standing3D does for it, so the second drawing falls on the first.
        sink.Piece({Sheet3DTerrain, HexPixelX(nx, ny), HexPixelY(nx, ny) - lift, kStandW, kStandH,
                    Variant(nx, ny, 6) * kStandW, (IsHexDestroyed(nx, ny) ? 7 : 2) * kStandH});
        sink.PopClip();
    }

    // 3. Connections with the hex's own sides (ground conditions do not hide
    // them in 3D), wrecked rail and bridges.
    if (!IsWater(own))
    {
        const DirectionMask trail = map.HexsideMask(x, y, FeatureTrail);
        const DirectionMask secondary = map.HexsideMask(x, y, FeatureSecondary);
        const DirectionMask primary = map.HexsideMask(x, y, FeaturePrimary);
        const DirectionMask gully = map.HexsideMask(x, y, FeatureGully);
        const DirectionMask stream = map.HexsideMask(x, y, FeatureStream);
        const DirectionMask rail = map.HexsideMask(x, y, FeatureRail);
        // A class takes in the sides of the next greater one so that the two join, as in the 2D
        // roads. The tests look at the class's own mask, and they also keep empty masks from
        // Connection3D.
        if (!trail.IsEmpty())
            Connection3D(sink, Sheet3DTrails, DirectionMask(trail.Value() | secondary.Value()), cx, cy);
        if (!secondary.IsEmpty())
            Connection3D(sink, Sheet3DSecondary, DirectionMask(secondary.Value() | primary.Value()), cx, cy);
        if (!primary.IsEmpty())
            Connection3D(sink, Sheet3DPrimary, primary, cx, cy);
        if (!gully.IsEmpty())
            Connection3D(sink, Sheet3DGully, DirectionMask(gully.Value() | stream.Value()), cx, cy);
        if (!stream.IsEmpty())
            Connection3D(sink, Sheet3DStreams, stream, cx, cy);
        if (!rail.IsEmpty())
            Connection3D(sink, Sheet3DRail, rail, cx, cy);
    }
    // A road bridge is left out because its wreck has its own picture in the bridge sheet.
    if (!map.IsRoadBridge(x, y) && map.HasRail(x, y) && IsHexDestroyed(x, y))
        sink.Piece({Sheet3DTerrain, cx, cy - lift, kStandW, kStandH, v6 * kStandW, 15 * kStandH});
    if (IsWater(own))
    {
        // The column is the axis of the first of Up, UpR and DnR with a road or rail; with none of
        // them the column stays -1 and no bridge is drawn. The second row holds the destroyed
        // bridges.
        int column = -1;
        if (map.HasRoadOrRail(x, y, Direction::Up))
            column = 0;
        else if (map.HasRoadOrRail(x, y, Direction::UpR))
            column = 1;
        else if (map.HasRoadOrRail(x, y, Direction::DnR))
            column = 2;
        if (column >= 0)
            sink.Piece({Sheet3DBridges, cx, cy - lift, kGroundW, kGroundH, column * kGroundW,
                        (IsHexDestroyed(x, y) ? 1 : 0) * kGroundH});
    }

    // 4. Crater.
    if (IsHexCratered(x, y))
        sink.Piece({Sheet3DTerrain, cx, cy - lift, kStandW, kStandH, ((x + y) % 4) * kStandW, 9 * kStandH});

    // 5. Hexside pieces, with the hex's own sides.
    Sides3D(sink, x, y, 0, map.HexsideMask(x, y, FeatureTankDitch), false);
    Sides3D(sink, x, y, 1, map.HexsideMask(x, y, FeatureFence), false);
    Sides3D(sink, x, y, 2, map.HexsideMask(x, y, FeatureHedge), false);
    Sides3D(sink, x, y, 3, map.HexsideMask(x, y, FeatureWall), false);
    Sides3D(sink, x, y, 4, map.HexsideMask(x, y, FeatureHigh), false);
    // Hedgerows vary over rows 5 to 7 by position, the same on each redraw: hex (4, 7) gives 11 %
    // 3 = 2, row 7.
    Sides3D(sink, x, y, 5 + (x + y) % 3, map.HexsideMask(x, y, FeatureHedgeRow), false);
    Sides3D(sink, x, y, 9, map.HexsideMask(x, y, FeatureReef), false);
    // Marked sides belong to this hex and not to the boundary, so its lower sides are drawn here
    // too.
    Sides3D(sink, x, y, 10, MarkedSides(x, y), true);

    // 6. Standing woods and buildings.
    Standing3D(sink, x, y);
}
