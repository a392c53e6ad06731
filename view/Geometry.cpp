/*
 * Converts between hexes and map pixels for the four view modes, each mode having its own row of
 * pixel constants. The centre of a hex comes first, from column, row and elevation; corners,
 * polygons and grid-line paths are offsets from it, so a change to the centre moves them together.
 * The way back inverts the same grid formula and then corrects the row for lifted hexes. The view
 * mode is the state kept here; sizes and levels are read from the map at each call.
 */
#include "Geometry.h"

#include "Direction.h"
#include "Units.h"

#include "window/CursorShape.h"

#include <algorithm>
#include <cmath>

using platform::Point;

namespace
{

// The rows of kModes are filled by position, so the order of these fields is part of the data: a
// field inserted here needs a value at the same place in all four rows.
struct ModeConstants
{
    int columnStep;
    int columnHalf;
    int rowStep;
    int rowHalf;
    int halfEdge;
    int levelLift;
    int cliffX;
    int cliffY;
    int topMargin;
    int unitCellSize;
    // The base outline under 3D figures: half height, half width, side rise.
    int baseA;
    int baseB;
    int baseC;
};

// The zoom-out values are the normal ones halved and rounded down, as the
// half-size art is drawn; they are used as they stand.
constexpr ModeConstants kModes[Geometry::ModeCount] = {
    {52, 26, 60, 30, 16, 0, 0, 0, 30, 64, 0, 0, 0},
    {26, 13, 30, 15, 8, 0, 0, 0, 15, 32, 0, 0, 0},
    {150, 75, 86, 43, 50, 12, 10, 8, 129, 128, 32, 48, 12},
    {74, 37, 43, 21, 25, 6, 2, 2, 64, 64, 16, 24, 6},
};

// The index is not checked here. It relies on StoreViewMode, which lets only 0 to 3 into m_mode.
const ModeConstants& Constants(int mode) { return kModes[mode]; }

// Truncation towards zero of a product that may come from a file: values
// beyond any map are held well inside the int range.
int TruncateToInt(double value)
{
    // NaN has to go first: it compares false with both limits, so clamp would pass it through, and
    // converting it to int is undefined.
    if (std::isnan(value))
        return 0;
    constexpr double limit = 1.0e9;
    return static_cast<int>(std::clamp(value, -limit, limit));
}

// Compares with 0 rather than 1 because the remainder of a negative odd number is -1.
bool IsOdd(long long value) { return value % 2 != 0; }

} // namespace

struct Geometry::Corners
{
    Point tl, tr, r, br, bl, l;
};

Geometry::Geometry(Units& engine) : m_engine(engine)
{
    // Move mode and fire mode.
    SetCursorShape(0, platform::CursorShape::arrow());
    SetCursorShape(1, platform::CursorShape::cross());
}

Geometry::~Geometry() = default;

bool Geometry::StoreViewMode(int mode)
{
    // This check is what keeps the unchecked table lookup in Constants within its four rows.
    if (mode < 0 || mode >= ModeCount)
        return false;
    m_mode = mode;
    return true;
}

int Geometry::ColumnStep() const { return Constants(m_mode).columnStep; }
int Geometry::ColumnHalf() const { return Constants(m_mode).columnHalf; }
int Geometry::RowStep() const { return Constants(m_mode).rowStep; }
int Geometry::RowHalf() const { return Constants(m_mode).rowHalf; }
int Geometry::HalfEdge() const { return Constants(m_mode).halfEdge; }
int Geometry::LevelLift() const { return Constants(m_mode).levelLift; }
int Geometry::CliffX() const { return Constants(m_mode).cliffX; }
int Geometry::CliffY() const { return Constants(m_mode).cliffY; }
int Geometry::TopMargin() const { return Constants(m_mode).topMargin; }
int Geometry::UnitCellSize() const { return Constants(m_mode).unitCellSize; }

int Geometry::Level(int x, int y) const
{
    const Map& map = m_engine;
    return map.Contains(x, y) ? map.ElevationLevel(x, y) : 0;
}

int Geometry::HexPixelX(int x, int /*y*/) const { return ColumnStep() * (x + 1); }

int Geometry::HexPixelY(int x, int y) const
{
    // In mode 0 hex (0, 0) is centred at 60 + 30 = 90 and hex (1, 0) at 30 + 30 = 60. In mode 2
    // hex (0, 2) on level 1 stands at 86 + 172 + 129 - 12 = 375.
    return (IsOdd(x) ? RowHalf() : RowStep()) + y * RowStep() + TopMargin() - Level(x, y) * LevelLift();
}

int Geometry::PointPixelX(double fx) const { return TruncateToInt(ColumnStep() * fx) + ColumnHalf(); }

int Geometry::PointPixelY(double fx, double fy) const
{
    const int column = TruncateToInt(fx);
    const int row = TruncateToInt(fy);
    return (IsOdd(column) ? 0 : RowHalf()) + TruncateToInt(RowStep() * fy) + TopMargin() -
           Level(column, row) * LevelLift();
}

HexPos Geometry::HexAtPixel(int px, int py) const { return HexAtMapPixel(px, py); }

HexPos Geometry::HexAtMapPixel(long long px, long long py) const
{
    const Map& map = m_engine;
    // Wide arithmetic: a pixel far outside the map must not overflow on its
    // way to being held to the map.
    const long long c = (px - ColumnHalf()) / ColumnStep();
    // The inverse of HexPixelY at level 0. In mode 0 pixel (52, 90) gives column 26 / 52 = 0 and,
    // that being even, row (90 - 30 - 30) / 60 = 0.
    const long long r = IsOdd(c) ? (py - TopMargin()) / RowStep() : (py - TopMargin() - RowHalf()) / RowStep();
    const int column = static_cast<int>(std::clamp<long long>(c, 0, map.Width() - 1));
    int row = static_cast<int>(std::clamp<long long>(r, 0, map.Height() - 1));
    // A lifted hex covers part of the rows above it: move down while the
    // next hex's lifted top is at or above the pixel.
    for (int i = row + 1; i < map.Height(); ++i)
    {
        // In mode 2, y 230 in column 0 gives grid row 0; if hex (0, 1) is on level 3, its top is
        // 265 - 43 = 222, so the row becomes 1. The search ends at the first hex whose top lies
        // below the pixel.
        if (py < HexPixelY(column, i) - RowHalf())
            break;
        row = i;
    }
    return HexPos(column, row);
}

HexRange Geometry::HexRangeInRect(int left, int top, int width, int height) const
{
    const Map& map = m_engine;
    const HexPos first = HexAtPixel(left, top);
    // The sums are widened before adding, so that a large rectangle cannot overflow int.
    const HexPos last = HexAtMapPixel(static_cast<long long>(left) + width, static_cast<long long>(top) + height);
    HexRange range;
    range.firstColumn = first.x > 0 ? first.x - 1 : first.x;
    range.firstRow = first.y > 0 ? first.y - 1 : first.y;
    // Lifted 3D hexes reach upwards into the rectangle from a row further down.
    const int extraRows = Is3DMode() ? 3 : 2;
    // One column is added on each side for hexes that reach in with their slanted sides. With
    // first.x 3 and last.x 5 the range starts at 2 and has 5 - 2 + 2 = 5 columns, 2 to 6, cut at
    // the map's edge.
    range.columns = std::clamp(last.x - range.firstColumn + 2, 0, map.Width() - range.firstColumn);
    range.rows = std::clamp(last.y - range.firstRow + extraRows, 0, map.Height() - range.firstRow);
    return range;
}

// The last centre lies at ColumnStep times the width; the extra step leaves room for the right
// half of that column.
int Geometry::MapPixelWidth() const { return ColumnStep() * (m_engine.Width() + 1); }

int Geometry::MapPixelHeight() const { return RowStep() * (m_engine.Height() + 1) + TopMargin(); }

int Geometry::ScrollOriginX() const { return HorizontalPosition() * ColumnStep(); }

int Geometry::ScrollOriginY() const { return VerticalPosition() * RowStep(); }

Geometry::Corners Geometry::HexCorners(int x, int y) const
{
    const int cx = HexPixelX(x, y), cy = HexPixelY(x, y);
    const int he = HalfEdge(), rh = RowHalf(), cs = ColumnStep();
    // Neighbours on one level share corners: in mode 0 the right corner of hex (0, 0) is (88, 90),
    // which is also the top-left corner of hex (1, 1).
    return {{cx - he, cy - rh}, {cx + he, cy - rh}, {cx + cs - he, cy},
            {cx + he, cy + rh}, {cx - he, cy + rh}, {cx - cs + he, cy}};
}

std::array<Point, 7> Geometry::HexPolygon(int x, int y) const
{
    const Corners c = HexCorners(x, y);
    return {c.tl, c.tr, c.r, c.br, c.bl, c.l, c.tl};
}

std::array<Point, 7> Geometry::HotSpotPolygon(int x, int y) const
{
    std::array<Point, 7> p = HexPolygon(x, y);
    if (!Is3DMode())
        return p;
    // The seventh entry repeats the first, so that the closing point moves with the starting one.
    static constexpr Point inwards[7] = {{1, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {1, -1}, {1, 0}, {1, 1}};
    for (int i = 0; i < 7; ++i)
    {
        p[i].x += inwards[i].x;
        p[i].y += inwards[i].y;
    }
    return p;
}

std::array<Point, 9> Geometry::HexPrismPolygon(int x, int y) const
{
    const Corners c = HexCorners(x, y);
    const int drop = 2 * LevelLift();
    auto lowered = [drop](Point p) { return Point{p.x, p.y + drop}; };
    return {c.tl, c.tr, c.r, lowered(c.r), lowered(c.br), lowered(c.bl), lowered(c.l), c.l, c.tl};
}

std::array<Point, 6> Geometry::BaseOutline(int x, int y) const
{
    const int cx = HexPixelX(x, y), cy = HexPixelY(x, y);
    const ModeConstants& k = Constants(m_mode);
    const int a = k.baseA, b = k.baseB, c = k.baseC;
    return {Point{cx, cy - a}, Point{cx + b, cy - c}, Point{cx + b, cy + c},
            Point{cx, cy + a}, Point{cx - b, cy + c}, Point{cx - b, cy - c}};
}

HexOutline Geometry::HexOutlinePath(int x, int y) const
{
    const Map& map = m_engine;
    const bool is3D = Is3DMode();
    const int own = Level(x, y);
    const Corners c = HexCorners(x, y);

    // Whether the neighbour exists, and its level above this hex's.
    auto neighbour = [&](int direction, int& rise) {
        int nx = 0, ny = 0;
        if (!map.Neighbour(Direction(direction), x, y, nx, ny))
            return false;
        // Set only when the neighbour exists; callers must test the result before they use rise.
        rise = map.ElevationLevel(nx, ny) - own;
        return true;
    };
    // A side where the ground changes: the neighbour stands lower, or in 2D
    // at any other level.
    auto edge = [&](int direction) {
        int rise = 0;
        return neighbour(direction, rise) && (rise < 0 || (!is3D && rise != 0));
    };

    // In 3D a higher hex below hides the lower corners behind its cliff.
    Point bl = c.bl, br = c.br;
    int belowRise = 0;
    if (is3D && neighbour(Direction::Dn, belowRise) && belowRise > 0)
    {
        // Each level of the higher hex moves the corners outwards and up: in mode 2 a rise of 2
        // shifts them by 20 and 16 pixels.
        bl = {bl.x - CliffX() * belowRise, bl.y - CliffY() * belowRise};
        br = {br.x + CliffX() * belowRise, br.y - CliffY() * belowRise};
    }

    HexOutline path;
    // Each flag belongs to the segment that starts at its point. The three parts below add two
    // points each at most, which fills the six places of the arrays.
    auto add = [&path](Point p, bool flag) {
        path.points[static_cast<std::size_t>(path.count)] = p;
        path.edge[static_cast<std::size_t>(path.count)] = flag;
        ++path.count;
    };

    int rise = 0;
    // The lower-left side is added only at the map edge or, in 3D, above a lower neighbour.
    // Otherwise the path starts at the left corner, moved along the cliff when the neighbour is
    // higher, as that side is then the neighbour's upper-right one.
    if (!neighbour(Direction::DnL, rise))
    {
        add(bl, false);
        add(c.l, edge(Direction::UpL));
    }
    else if (!is3D || rise == 0)
        add(c.l, edge(Direction::UpL));
    else if (rise > 0)
        add({c.l.x + CliffX() * rise, c.l.y - CliffY() * rise}, edge(Direction::UpL));
    else
    {
        add(bl, true);
        add(c.l, edge(Direction::UpL));
    }

    add(c.tl, edge(Direction::Up));
    add(c.tr, edge(Direction::UpR));

    if (!neighbour(Direction::DnR, rise))
    {
        add(c.r, false);
        add(br, false);
    }
    else if (!is3D || rise == 0)
        add(c.r, false);
    else if (rise > 0)
        add({c.r.x - CliffX() * rise, c.r.y - CliffY() * rise}, false);
    else
    {
        add(c.r, true);
        add(br, false);
    }
    return path;
}

HexBottom Geometry::HexBottomSide(int x, int y) const
{
    const Map& map = m_engine;
    const Corners c = HexCorners(x, y);
    HexBottom side;
    side.left = c.bl;
    side.right = c.br;
    int nx = 0, ny = 0;
    if (!map.Neighbour(Direction(Direction::Dn), x, y, nx, ny))
    {
        side.draw = true;
        return side;
    }
    side.lower = map.ElevationLevel(nx, ny) < Level(x, y);
    side.draw = Is3DMode() && side.lower;
    return side;
}
