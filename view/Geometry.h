#pragma once

#include "XCScroller.h"

#include "HexPos.h"

#include "gdi/Types.h"

#include <array>

class Units;

// The first hexes and the counts of hexes, in columns and rows, that a map
// rectangle can touch: columns firstColumn .. firstColumn + columns - 1 and
// rows firstRow .. firstRow + rows - 1, never past the map.
struct HexRange
{
    int firstColumn = 0;
    int firstRow = 0;
    int columns = 0;
    int rows = 0;
    friend bool operator==(const HexRange&, const HexRange&) = default;
};

// An open path around a hex: count points (2 to 6); edge[i] tells whether the
// segment from points[i] to points[i + 1] is a change of elevation (the
// contour lines draw those). The entries from count on are unused.
struct HexOutline
{
    std::array<platform::Point, 6> points{};
    std::array<bool, 6> edge{};
    int count = 0;
};

// The bottom side of a hex, from its lower-left to its lower-right corner;
// lower when the hex below stands lower; draw when the outline must draw the
// side here (no hex below, or in 3D the hex below stands lower).
struct HexBottom
{
    platform::Point left;
    platform::Point right;
    bool lower = false;
    bool draw = false;
};

// The lowest layer of the map view above the scroller: it holds the engine
// object and the view mode and answers, for the four view modes, where on the
// map picture each hex lies and which hex lies under a map pixel. It draws
// nothing.
//
// View modes: 0 2D, 1 2D zoom-out, 2 3D, 3 3D zoom-out. The zoom-out modes use
// half-size art; their constants are the normal ones halved and rounded down.
//
// Map pixels start at the top-left corner of the whole map picture of the
// mode; client pixels are map pixels minus the scroll origin. Hex (x, y) is
// column x, row y; even columns stand half a hex lower than odd ones. In the
// 3D modes each elevation level lifts a hex by LevelLift pixels.
class Geometry : public XCScroller
{
public:
    static constexpr int ModeCount = 4;

    // The engine object must outlive the view; the view reads its map (size
    // and levels) and, in the layers above, the rest of the battle.
    explicit Geometry(Units& engine);
    ~Geometry() override;

    Units& Engine() const { return m_engine; }
    int ViewMode() const { return m_mode; }
    bool Is3DMode() const { return m_mode == 2 || m_mode == 3; }
    bool IsZoomOutMode() const { return m_mode == 1 || m_mode == 3; }

    // The pixel constants of the current mode.
    int ColumnStep() const;   // between neighbouring columns
    int ColumnHalf() const;   // half a column step
    int RowStep() const;      // between rows of one column
    int RowHalf() const;      // half a row step, and the shift of odd columns
    int HalfEdge() const;     // half the length of the top and bottom sides
    int LevelLift() const;    // upward shift per elevation level
    int CliffX() const;       // outline corner shift per level of a higher neighbour
    int CliffY() const;
    int TopMargin() const;    // space above the first row
    int UnitCellSize() const; // edge of one cell of the mode's symbol sheets

    // The centre of hex (x, y) in map pixels, lifted by its level in 3D. A hex
    // off the map counts as level 0.
    int HexPixelX(int x, int y) const;
    int HexPixelY(int x, int y) const;
    // A point at fractional column fx and row fy (place labels), lifted by
    // the level of the hex (truncate fx, truncate fy).
    int PointPixelX(double fx) const;
    int PointPixelY(double fx, double fy) const;

    // The hex under a map pixel: the column by a rectangle of one column step
    // per column (the slanted sides are not consulted), the row by the grid,
    // both held to the map; then, for lifted 3D hexes, the row moves down
    // while the next hex's lifted top is at or above the pixel.
    HexPos HexAtPixel(int px, int py) const;
    HexRange HexRangeInRect(int left, int top, int width, int height) const;

    int MapPixelWidth() const;
    int MapPixelHeight() const;
    // The scroller's positions in map pixels.
    int ScrollOriginX() const;
    int ScrollOriginY() const;

    // The closed outline, clockwise from the top-left corner, back to it.
    std::array<platform::Point, 7> HexPolygon(int x, int y) const;
    // The outline of the selected hex: in 3D each corner one pixel inwards,
    // so that the 2-pixel pen stays on the hex's own picture.
    std::array<platform::Point, 7> HotSpotPolygon(int x, int y) const;
    // The hex with its side faces: the top outline, its lower half repeated
    // two levels lower, closed. The same as the outline (with repeated
    // corners) in 2D.
    std::array<platform::Point, 9> HexPrismPolygon(int x, int y) const;
    // The hexagonal base under a 3D unit figure, one point per side in the
    // order Up, UpR, DnR, Dn, DnL, UpL; every point is the centre in 2D.
    std::array<platform::Point, 6> BaseOutline(int x, int y) const;
    // The part of the grid lines that this hex draws: its left, top and
    // right sides always, its lower sides only on the map edge or where, in
    // 3D, it stands above the neighbour; corners shift where a neighbour in
    // 3D stands higher.
    HexOutline HexOutlinePath(int x, int y) const;
    HexBottom HexBottomSide(int x, int y) const;

protected:
    // Stores the view mode (the view-mode operation of the upper layer does
    // the redrawing). A value outside 0..3 is refused and changes nothing.
    bool StoreViewMode(int mode);

private:
    struct Corners;
    // The level of a hex of the map; 0 off the map.
    int Level(int x, int y) const;
    Corners HexCorners(int x, int y) const;
    HexPos HexAtMapPixel(long long px, long long py) const;

    Units& m_engine;
    int m_mode = 0;
};
