// The pieces of a hex in the 2D view modes: ground, roads, features, woods
// and buildings, cliffs and bridges, each a pass over the hexes of a
// rectangle. Every piece is a 76 x 62 cell (half that at the zoom-out size)
// centred on the hex.

#include "MapDraw.h"

#include "Direction.h"
#include "Hex.h"
#include "Map.h"
#include "Random.h"
#include "Units.h"

namespace
{

constexpr int kCellW = 76;
constexpr int kCellH = 62;

// Sides2D uses the same index for this array and for kSideColumn, so the two orders have to change
// together.
constexpr Direction kSides[6] = {Direction::Up, Direction::UpR, Direction::DnR,
                                 Direction::Dn, Direction::DnL, Direction::UpL};

// The column of a side's piece in the hexside sheet, by side Up .. UpL.
constexpr int kSideColumn[6] = {1, 5, 3, 0, 4, 2};

// Callers choose which terrain to test: roads, rail and bridges ask about the terrain under the
// present ground condition, gullies and streams about the hex's own terrain.
bool IsWater(int terrain) { return terrain == TerrainWater || terrain == TerrainShallow; }

// The overlay of the ground pass on a land hex; -1 for none.
int GroundOverlayRow(int terrain, int flag, int ground)
{
    // Row 0 is a real overlay, that of sand, so none has to be -1 and the caller tests for row >=
    // 0. Woods and buildings end in the default because pass 4 draws them; swamp takes part in
    // both passes, with the marsh row here and its trees there.
    switch (terrain)
    {
    case TerrainField:
        return 8;
    case TerrainBrush:
        return 33;
    case TerrainVineyard:
        return 34;
    case TerrainMarsh:
    case TerrainSwamp:
        return 22;
    case TerrainHard:
        return 20;
    case TerrainBroken:
        return flag ? 36 : 14;
    case TerrainSand:
        return 0;
    case TerrainRicePaddy:
        return ground == GroundNormal ? 10 : 9;
    case TerrainGrass:
        return 11;
    default:
        return -1;
    }
}

} // namespace

// Binds the present ground condition to the hexside query, so the road, watercourse and hexside
// passes agree on which features exist.
DirectionMask MapDraw::Mask(int x, int y, int layer) const
{
    return Engine().HexsideMaskUnderConditions(x, y, layer, m_ground);
}

// Unites the sides of the features that run through a hex, as opposed to those lying on its
// boundary such as walls and hedges. A trail on Up and Dn with a stream on UpR gives three sides,
// and a clearing has to leave those three open.
DirectionMask MapDraw::CrossingSides(int x, int y) const
{
    DirectionMask sides;
    for (int layer : {FeatureTrail, FeatureSecondary, FeaturePrimary, FeatureRail, FeatureStream, FeatureGully})
        sides.Add(Mask(x, y, layer));
    return sides;
}

// Turns a sheet cell into a source origin: column 3, row 2 starts at (228, 124). Size and origin
// are given in full-size units in each view mode.
void MapDraw::Cell2D(TerrainPieceSink& sink, int sheet, int column, int row, int cx, int cy) const
{
    sink.Piece({sheet, cx, cy, kCellW, kCellH, column * kCellW, row * kCellH});
}

// Returns without drawing on an empty mask, so callers may pass a feature the hex lacks. The
// sheets hold six connections to a row: index 14 is column 2, row 2.
void MapDraw::Connection2D(TerrainPieceSink& sink, int sheet, DirectionMask sides, int cx, int cy) const
{
    if (sides.IsEmpty())
        return;
    const int cell = T2DIndex(sides);
    Cell2D(sink, sheet, cell % 6, cell / 6, cx, cy);
}

// Draws one piece for each side in the mask, from one row of the hexside sheet. With allSides the
// ownership rule is skipped, which suits pieces that belong to one hex rather than to a shared
// boundary.
void MapDraw::Sides2D(TerrainPieceSink& sink, int x, int y, int row, DirectionMask sides, bool allSides) const
{
    if (sides.IsEmpty())
        return;
    const int cx = HexPixelX(x, y), cy = HexPixelY(x, y);
    // Pieces are centred on the hex and nudged towards their edge, the upper three sides up and
    // the lower three down; view mode 1 uses half the distance.
    const int shift = ViewMode() == 1 ? 5 : 10;
    // Column parity settles ownership because diagonal neighbours differ in it: the UpR side of an
    // even hex is the DnL side of an odd one, and just the even hex owns it. Up and Dn neighbours
    // share a column, where one of the two directions is owned.
    const bool even = x % 2 == 0;
    for (int i = 0; i < 6; ++i)
    {
        const Direction d = kSides[i];
        if (!sides.Has(d))
            continue;
        // A feature on the boundary of two hexes is drawn by one of them:
        // even columns draw their Up, UpR and DnL sides, odd columns the
        // other three.
        const bool ownSide = even ? (d == Direction::Up || d == Direction::UpR || d == Direction::DnL)
                                  : (d == Direction::DnR || d == Direction::Dn || d == Direction::UpL);
        if (!allSides && !ownSide)
            continue;
        const bool lower = d == Direction::Dn || d == Direction::DnR || d == Direction::DnL;
        Cell2D(sink, Sheet2DSides, kSideColumn[i], row, cx, cy + (lower ? shift : -shift));
    }
}

int MapDraw::Clearing2D(int x, int y, DirectionMask sides) const
{
    // A uniform choice among the cells that leave every crossing side open,
    // the same for the hex on every redraw.
    RandomChoice choice(static_cast<std::uint32_t>(x) + static_cast<std::uint32_t>(y));
    // Cell 0 remains the answer when no cell covers the wanted sides.
    int chosen = 0;
    // A cell fits when it contains all the wanted bits; extra open sides do no harm. For sides
    // 001001 the cell 001011 fits and 001010 does not. The mask test stands before Offer so that
    // unfit cells do not enter the draw.
    for (int i = 0; i < kConnectionCount; ++i)
        if ((kT2D[static_cast<std::size_t>(i)] & sides.Value()) == sides.Value() && choice.Offer())
            chosen = i;
    return chosen;
}

// Emits the pieces of one hex for one pass. Passes 1 to 6 are meant to run in rising order over
// the whole rectangle, so that a later kind of piece lies over the earlier kinds of neighbouring
// hexes too.
void MapDraw::HexPieces2D(int pass, int x, int y, TerrainPieceSink& sink) const
{
    const Map& map = Engine();
    if (!map.Contains(x, y))
        return;
    const int cx = HexPixelX(x, y), cy = HexPixelY(x, y);
    const int terrain = map.EffectiveTerrain(x, y, m_ground);
    const int own = map.Terrain(x, y);
    const int v6 = Variant(x, y, 6);
    switch (pass)
    {
    case 1: // ground
        if (IsWater(terrain))
        {
            Cell2D(sink, Sheet2DTerrain, v6, terrain == TerrainWater ? 2 : 1, cx, cy);
            // The shore is worked out from the neighbours, not stored as a feature. A neighbour
            // off the map adds no shore.
            DirectionMask shore;
            for (Direction d : kSides)
            {
                int nx = 0, ny = 0;
                if (map.Neighbour(d, x, y, nx, ny) && !IsWater(map.EffectiveTerrain(nx, ny, m_ground)))
                    shore.Add(d);
            }
            // The land hex beyond the side draws no shore, so the water hex has to draw each of
            // its shore sides itself.
            Sides2D(sink, x, y, 4, shore, true);
        }
        else
        {
            // The ground tile sits one pixel lower than the other pieces.
            Cell2D(sink, Sheet2DBase, v6, map.ElevationLevel(x, y), cx, cy + 1);
            const int row = GroundOverlayRow(terrain, map.HexFlag(x, y), m_ground);
            if (row >= 0)
                Cell2D(sink, Sheet2DTerrain, v6, row, cx, cy);
        }
        break;

    case 2: // roads: each class takes in the sides of the next greater one
        if (!IsWater(terrain))
        {
            // With a trail on Up and a secondary road on Dn, the trail picture covers both sides
            // and the secondary one is drawn over it, so the two join in the middle. The emptiness
            // tests look at the class's own mask; testing the union would lay a trail under plain
            // secondary roads.
            const DirectionMask trail = Mask(x, y, FeatureTrail);
            const DirectionMask secondary = Mask(x, y, FeatureSecondary);
            const DirectionMask primary = Mask(x, y, FeaturePrimary);
            if (!trail.IsEmpty())
                Connection2D(sink, Sheet2DTrails, DirectionMask(trail.Value() | secondary.Value()), cx, cy);
            if (!secondary.IsEmpty())
                Connection2D(sink, Sheet2DSecondary, DirectionMask(secondary.Value() | primary.Value()), cx, cy);
            Connection2D(sink, Sheet2DPrimary, primary, cx, cy);
        }
        break;

    case 3: // features
    {
        if (IsHexCratered(x, y))
            Cell2D(sink, Sheet2DTerrain, v6, 24, cx, cy);
        if (!IsWater(own))
        {
            // Gullies take in the stream's sides for the same reason as the roads, and the stream
            // is drawn after them.
            const DirectionMask gully = Mask(x, y, FeatureGully);
            const DirectionMask stream = Mask(x, y, FeatureStream);
            if (!gully.IsEmpty())
                Connection2D(sink, Sheet2DGully, DirectionMask(gully.Value() | stream.Value()), cx, cy);
            Connection2D(sink, Sheet2DStreams, stream, cx, cy);
        }
        Sides2D(sink, x, y, 0, Mask(x, y, FeatureTankDitch), false);
        Sides2D(sink, x, y, 2, Mask(x, y, FeatureWall), false);
        Sides2D(sink, x, y, 1, Mask(x, y, FeatureHedge), false);
        Sides2D(sink, x, y, 9, Mask(x, y, FeatureDune), false);
        Sides2D(sink, x, y, 8, Mask(x, y, FeatureHedgeRow), false);
        Sides2D(sink, x, y, 6, Mask(x, y, FeatureEmbank), true);
        Sides2D(sink, x, y, 10, Mask(x, y, FeatureFence), false);
        Sides2D(sink, x, y, 11, Mask(x, y, FeatureDike), false);
        Sides2D(sink, x, y, 12, Mask(x, y, FeatureReef), false);
        if (!IsWater(terrain))
        {
            Connection2D(sink, Sheet2DRail, Mask(x, y, FeatureRail), cx, cy);
            if (map.HasRail(x, y) && IsHexDestroyed(x, y))
                Cell2D(sink, Sheet2DTerrain, v6, 25, cx, cy);
        }
        Sides2D(sink, x, y, 13, MarkedSides(x, y), true);
        break;
    }

    case 4: // woods and buildings
    {
        // Destruction rules out the cleared piece: a ruined hex goes on to the switch, which has
        // rows for the ruins.
        const bool destroyed = IsHexDestroyed(x, y);
        const DirectionMask crossing = CrossingSides(x, y);
        const bool wooded = terrain == TerrainTrees || terrain == TerrainSwamp || terrain == TerrainJungle ||
                            terrain == TerrainVillage;
        if (!crossing.IsEmpty() && wooded && !destroyed)
        {
            // A cleared piece leaves room for every road, rail and
            // watercourse through the hex.
            const int cell = Clearing2D(x, y, crossing);
            const int sheet = terrain == TerrainJungle    ? Sheet2DJungle
                              : terrain == TerrainVillage ? Sheet2DVillages
                                                          : Sheet2DTrees;
            Cell2D(sink, sheet, cell % 6, cell / 6, cx, cy);
            break;
        }
        // The flag selects a second pair of city rows, 35 intact and 37 destroyed, in place of 5
        // and 30.
        const bool flag = map.HexFlag(x, y) != 0;
        int column = v6, row = -1;
        switch (terrain)
        {
        case TerrainOrchard:
            row = destroyed ? 27 : 21;
            break;
        case TerrainTrees:
        case TerrainSwamp:
            // Intact woods have two rows of six columns, so a second variant number picks the row.
            row = destroyed ? 25 : 3 + Variant(x, y, 2);
            break;
        case TerrainJungle:
            row = destroyed ? 26 : 12 + Variant(x, y, 2);
            break;
        case TerrainRough:
            row = 32;
            break;
        case TerrainVillage:
            row = destroyed ? 28 : 6;
            break;
        case TerrainTown:
            row = destroyed ? 29 : 7;
            break;
        case TerrainCity:
            row = destroyed ? (flag ? 37 : 30) : (flag ? 35 : 5);
            break;
        case TerrainIndustrial:
            row = destroyed ? 31 : 19;
            break;
        case TerrainImpassible:
            row = 23;
            column = 0;
            break;
        default:
            break;
        }
        // Terrain without anything standing on it keeps row -1 and draws nothing.
        if (row >= 0)
            Cell2D(sink, Sheet2DTerrain, column, row, cx, cy);
        break;
    }

    case 5: // cliffs
        Sides2D(sink, x, y, 5, Mask(x, y, FeatureCliff), true);
        Sides2D(sink, x, y, 3, Mask(x, y, FeatureHigh), false);
        Sides2D(sink, x, y, 7, Mask(x, y, FeatureEscarp), true);
        break;

    case 6: // bridges, across the hex along the axis of the first crossing side
    {
        if (!IsWater(terrain))
            break;
        constexpr Direction kAxes[3][2] = {{Direction::Up, Direction::Dn},
                                           {Direction::UpR, Direction::DnL},
                                           {Direction::DnR, Direction::UpL}};
        // The axes are tried in the order Up, UpR, DnR and the first with a road or rail at either
        // end wins, so a hex with several crossings gets one bridge.
        int group = -1;
        for (int g = 0; g < 3 && group < 0; ++g)
            if (map.HasRoadOrRail(x, y, kAxes[g][0]) || map.HasRoadOrRail(x, y, kAxes[g][1]))
                group = g;
        if (group < 0)
            break;
        // Columns 0 to 2 and 3 to 5 are the three axes twice over, and rows 15 and 16 double that
        // again for four kinds of bridge. Destroyed ones lie two rows lower: a wrecked rail bridge
        // on the UpR axis is column 1 + 3 = 4, row 16 + 2 = 18.
        int column = group, row = 15;
        if (map.IsMediumBridge(x, y))
            column = group + 3;
        else if (map.IsHeavyBridge(x, y))
            row = 16;
        else if (map.IsRailBridge(x, y))
        {
            column = group + 3;
            row = 16;
        }
        if (IsHexDestroyed(x, y))
            row += 2;
        Cell2D(sink, Sheet2DTerrain, column, row, cx, cy);
        break;
    }

    default:
        break;
    }
}
