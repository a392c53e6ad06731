// Drawing helpers shared by the sheets: canvases, hex shapes, seamless textures, colours.
#pragma once

#include "Art.h"
#include "Rng.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>

#include <array>
#include <functional>
#include <vector>

namespace artgen
{

// A transparent canvas to draw on.
QImage canvas(int w, int h);
// A painter with anti-aliasing, for drawing that is made binary afterwards.
void smooth(QPainter& p);

// Directions in the game's order: Up, UpR, DnR, Dn, DnL, UpL; bit d is 1 << d.
constexpr int kUp = 0, kUpR = 1, kDnR = 2, kDn = 3, kDnL = 4, kUpL = 5;

// A flat-topped hex around (0,0), corners TL TR R BR BL L; side d runs from corner d to d+1.
struct HexShape
{
    std::array<QPointF, 6> corner;
    std::array<QPointF, 6> toNeighbour; // centre of the neighbour across each side
    std::array<QPointF, 6> inward;      // unit normal of each side, pointing inside

    QPointF midpoint(int side) const { return (corner[size_t(side)] + corner[size_t((side + 1) % 6)]) / 2; }
    // Signed distance of p from the line of a side, positive inside the hex.
    double edgeDistance(QPointF p, int side) const;
    // The smallest edge distance: positive inside, negative outside.
    double inside(QPointF p) const;
    // Distance of p from the side's segment.
    double segmentDistance(QPointF p, int side) const;
    QPolygonF polygon(QPointF at = {}, double grow = 0) const;
};

// The hex of the 2D views at 100 % (72 x 60) and of the 3D views (200 x 86).
const HexShape& hex2D();
const HexShape& hex3D();

// The lattice of hex centres; textures periodic in it join across every hexside.
struct Lattice
{
    double ax, ay, bx, by; // two basis vectors
};
constexpr Lattice kLattice2D{52, 30, 0, 60};
constexpr Lattice kLattice3D{150, 43, 0, 86};

// Smooth value noise, periodic in the lattice, values in [0, 1].
class Field
{
public:
    Field(uint64_t seed, Lattice lattice, int n, double stretch = 1.0);
    double at(double x, double y) const;

private:
    Lattice m_lattice;
    int m_n;
    std::vector<double> m_value;
};

// A sum of noise octaves, periodic in the lattice.
class Texture
{
public:
    Texture(uint64_t seed, Lattice lattice, std::initializer_list<int> octaves);
    double at(double x, double y) const; // [0, 1]
    double at(QPointF p) const { return at(p.x(), p.y()); }

private:
    std::vector<Field> m_fields;
    std::vector<double> m_weight;
};

// Points scattered with one copy in every lattice cell: the same points in every hex.
std::vector<QPointF> scatter(uint64_t seed, Lattice lattice, int count, double minGap);
// The copies of the scattered points that fall within `radius` of the origin.
std::vector<QPointF> around(const std::vector<QPointF>& points, Lattice lattice, double radius);

// Colours.
QColor mix(const QColor& a, const QColor& b, double t);
QColor shade(const QColor& c, double factor); // < 1 darker, > 1 lighter
QColor rgb(int r, int g, int b);

// Fills the pixels of `img` for which `colour` answers an opaque colour; the point passed is the
// pixel centre relative to `origin`.
void paintPixels(QImage& img, QRect area, QPointF origin,
                 const std::function<bool(QPointF rel, QColor& out)>& colour);

// Draws `piece` onto `img` at the cell (col, row) of a grid.
void placeCell(QImage& img, const QImage& piece, int col, int row, int cellW, int cellH, int originX = 0,
               int originY = 0);

// A smooth curve through the given points (a Catmull-Rom spline).
QPainterPath curveThrough(const std::vector<QPointF>& points);

// Text in the DejaVu fonts.
QFont font(int pixelSize, bool bold = false);

} // namespace artgen
