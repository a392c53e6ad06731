/*
 * Supplies the drawing tools for the sheets: canvases, hexagon geometry, repeating noise,
 * scattered points, colour arithmetic and curves. Field, Texture and scatter wrap around a lattice
 * of two vectors, so a pattern built on them continues without a seam, and around lays out the
 * lattice copies of such points near the origin. The two hexagons are built on first use and
 * handed out by reference. Pixels are premultiplied ARGB32, the format canvas creates and
 * paintPixels writes.
 */
#include "Draw.h"

#include <QFont>

#include <algorithm>
#include <cmath>

namespace artgen
{

QImage canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels until it is filled.
    img.fill(Qt::transparent);
    return img;
}

void smooth(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

double HexShape::edgeDistance(QPointF p, int side) const
{
    const QPointF a = corner[size_t(side)];
    const QPointF n = inward[size_t(side)];
    return (p.x() - a.x()) * n.x() + (p.y() - a.y()) * n.y();
}

// The smallest of the six signed distances: positive inside, 0 on the border, negative outside. At
// the centre of hex2D the top side is 30 away but the slanted ones about 29.95, so 29.95 is
// returned.
double HexShape::inside(QPointF p) const
{
    double m = 1e9;
    for (int s = 0; s < 6; ++s)
        m = std::min(m, edgeDistance(p, s));
    return m;
}

double HexShape::segmentDistance(QPointF p, int side) const
{
    const QPointF a = corner[size_t(side)], b = corner[size_t((side + 1) % 6)];
    const QPointF d = b - a;
    const double l2 = d.x() * d.x() + d.y() * d.y();
    double t = ((p.x() - a.x()) * d.x() + (p.y() - a.y()) * d.y()) / l2;
    // Past either end the nearest point is the corner itself, not a point on the extended line.
    t = std::clamp(t, 0.0, 1.0);
    const QPointF q = a + d * t;
    return std::hypot(p.x() - q.x(), p.y() - q.y());
}

QPolygonF HexShape::polygon(QPointF at, double grow) const
{
    QPolygonF poly;
    for (int i = 0; i < 6; ++i)
    {
        QPointF c = corner[size_t(i)];
        if (grow != 0)
        {
            // Move each corner outwards so that every side moves by `grow`.
            const QPointF prev = corner[size_t((i + 5) % 6)], next = corner[size_t((i + 1) % 6)];
            auto normal = [](QPointF a, QPointF b) {
                const QPointF d = b - a;
                const double l = std::hypot(d.x(), d.y());
                return QPointF(d.y() / l, -d.x() / l); // outward for clockwise corners
            };
            // The corner moves along the bisector of both normals, by more than grow because it
            // moves at an angle to each side. For hex2D's corner (16,-30) and grow 1, cosHalf is
            // about 0.88 and the step 1.13, which ends near (16.5,-31): the top side has risen by
            // exactly 1. A negative grow shrinks the shape.
            const QPointF n1 = normal(prev, c), n2 = normal(c, next);
            const QPointF bis = n1 + n2;
            const double cosHalf = (n1.x() * bis.x() + n1.y() * bis.y()) / std::hypot(bis.x(), bis.y());
            c += bis / std::hypot(bis.x(), bis.y()) * (grow / cosHalf);
        }
        poly << c + at;
    }
    poly << poly.first();
    return poly;
}

namespace
{

// Corners run clockwise from the top left, and side i joins corners i and i + 1. toNeighbour[i]
// leads to the hexagon across side i, so the two lists must keep the same order. For the tiles to
// meet, colStep must equal halfEdge + halfWidth, as in 16 + 36 = 52.
HexShape makeHex(double halfEdge, double halfWidth, double halfHeight, double colStep)
{
    HexShape h;
    h.corner = {QPointF(-halfEdge, -halfHeight), QPointF(halfEdge, -halfHeight), QPointF(halfWidth, 0),
                QPointF(halfEdge, halfHeight),   QPointF(-halfEdge, halfHeight), QPointF(-halfWidth, 0)};
    h.toNeighbour = {QPointF(0, -2 * halfHeight), QPointF(colStep, -halfHeight), QPointF(colStep, halfHeight),
                     QPointF(0, 2 * halfHeight),  QPointF(-colStep, halfHeight), QPointF(-colStep, -halfHeight)};
    for (size_t i = 0; i < 6; ++i)
    {
        // The inside lies to the right of a->b when the corners run clockwise on screen.
        const QPointF d = h.corner[(i + 1) % 6] - h.corner[i];
        const double len = std::hypot(d.x(), d.y());
        h.inward[i] = QPointF(-d.y() / len, d.x() / len);
    }
    return h;
}

} // namespace

const HexShape& hex2D()
{
    static const HexShape h = makeHex(16, 36, 30, 52);
    return h;
}

const HexShape& hex3D()
{
    static const HexShape h = makeHex(50, 100, 43, 150);
    return h;
}

Field::Field(uint64_t seed, Lattice lattice, int n, double) : m_lattice(lattice), m_n(n)
{
    Rng rng(seed);
    m_value.resize(size_t(n) * size_t(n));
    for (double& v : m_value)
        v = rng.unit();
}

double Field::at(double x, double y) const
{
    const Lattice& l = m_lattice;
    // Solves (x, y) = u * a + v * b for u and v. The lattice vectors must not be parallel, or det
    // is 0.
    const double det = l.ax * l.by - l.ay * l.bx;
    double u = (x * l.by - y * l.bx) / det;
    double v = (l.ax * y - l.ay * x) / det;
    // Subtracting the floor wraps negative places as well: -0.25 becomes 0.75, or 3.0 when m_n is
    // 4. Its right neighbour is then column 0 again, which closes the seam. The modulo below also
    // catches a fraction rounded up to 1.
    u = (u - std::floor(u)) * m_n;
    v = (v - std::floor(v)) * m_n;
    const int i0 = int(u) % m_n, j0 = int(v) % m_n;
    const int i1 = (i0 + 1) % m_n, j1 = (j0 + 1) % m_n;
    double fu = u - std::floor(u), fv = v - std::floor(v);
    fu = fu * fu * (3 - 2 * fu);
    fv = fv * fv * (3 - 2 * fv);
    auto val = [&](int i, int j) { return m_value[size_t(j) * size_t(m_n) + size_t(i)]; };
    const double a = val(i0, j0) + (val(i1, j0) - val(i0, j0)) * fu;
    const double b = val(i0, j1) + (val(i1, j1) - val(i0, j1)) * fu;
    return a + (b - a) * fv;
}

Texture::Texture(uint64_t seed, Lattice lattice, std::initializer_list<int> octaves)
{
    double w = 1.0;
    for (int n : octaves)
    {
        // The octave is part of the seed, so different grid sizes draw from different seeds.
        // Weights fall as 1, 0.55, 0.3025, and at divides by their sum.
        m_fields.emplace_back(seed * 7919 + uint64_t(n), lattice, n);
        m_weight.push_back(w);
        w *= 0.55;
    }
}

double Texture::at(double x, double y) const
{
    double s = 0, total = 0;
    for (size_t i = 0; i < m_fields.size(); ++i)
    {
        s += m_weight[i] * m_fields[i].at(x, y);
        total += m_weight[i];
    }
    return total > 0 ? s / total : 0.5;
}

std::vector<QPointF> scatter(uint64_t seed, Lattice l, int count, double minGap)
{
    Rng rng(seed);
    std::vector<QPointF> points;
    int tries = 0;
    // Random places are tried until count fit, but at most 200 times count, so a gap too wide for
    // the lattice returns fewer points instead of looping forever.
    while (int(points.size()) < count && tries < count * 200)
    {
        ++tries;
        const double u = rng.unit(), v = rng.unit();
        const QPointF p(u * l.ax + v * l.bx, u * l.ay + v * l.by);
        bool ok = true;
        for (const QPointF& q : points)
        {
            // Testing the copies in the adjoining cells keeps the gap across the seam too.
            for (int i = -1; i <= 1 && ok; ++i)
                for (int j = -1; j <= 1 && ok; ++j)
                {
                    const QPointF r = q + QPointF(i * l.ax + j * l.bx, i * l.ay + j * l.by);
                    if (std::hypot(r.x() - p.x(), r.y() - p.y()) < minGap)
                        ok = false;
                }
            if (!ok)
                break;
        }
        if (ok)
            points.push_back(p);
    }
    return points;
}

std::vector<QPointF> around(const std::vector<QPointF>& points, Lattice l, double radius)
{
    std::vector<QPointF> out;
    // Copies reach four steps each way; a radius beyond that would leave its outer places empty.
    const int reach = 4;
    for (const QPointF& p : points)
        for (int i = -reach; i <= reach; ++i)
            for (int j = -reach; j <= reach; ++j)
            {
                const QPointF q = p + QPointF(i * l.ax + j * l.bx, i * l.ay + j * l.by);
                if (std::hypot(q.x(), q.y()) <= radius)
                    out.push_back(q);
            }
    // Far ones first, so that nearer (lower) things are drawn over them.
    std::sort(out.begin(), out.end(), [](QPointF a, QPointF b) { return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x(); });
    return out;
}

QColor mix(const QColor& a, const QColor& b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return QColor(int(std::lround(a.red() + (b.red() - a.red()) * t)),
                  int(std::lround(a.green() + (b.green() - a.green()) * t)),
                  int(std::lround(a.blue() + (b.blue() - a.blue()) * t)), int(std::lround(a.alpha() + (b.alpha() - a.alpha()) * t)));
}

QColor shade(const QColor& c, double f)
{
    auto ch = [f](int v) {
        // Up to 1 the factor darkens, above it moves towards white: 100 becomes 50 at 0.5 and 178
        // at 1.5.
        const double r = f <= 1 ? v * f : v + (255 - v) * (f - 1);
        return std::clamp(int(std::lround(r)), 0, 255);
    };
    return QColor(ch(c.red()), ch(c.green()), ch(c.blue()), c.alpha());
}

QColor rgb(int r, int g, int b)
{
    return QColor(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
}

// Calls colour with each pixel's centre relative to origin; on false the pixel stays as it was,
// otherwise it is replaced without blending. Clipping the area first keeps the raw line writes
// inside the image.
void paintPixels(QImage& img, QRect area, QPointF origin, const std::function<bool(QPointF, QColor&)>& colour)
{
    area = area.intersected(img.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
    {
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
        {
            QColor c;
            if (colour(QPointF(x + 0.5 - origin.x(), y + 0.5 - origin.y()), c))
                line[x] = qPremultiply(c.rgba());
        }
    }
}

void placeCell(QImage& img, const QImage& piece, int col, int row, int cellW, int cellH, int originX, int originY)
{
    QPainter p(&img);
    // Source mode copies transparent pixels too, so the piece replaces what the cell held.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(originX + col * cellW, originY + row * cellH, piece);
}

QPainterPath curveThrough(const std::vector<QPointF>& pts)
{
    QPainterPath path;
    if (pts.empty())
        return path;
    path.moveTo(pts[0]);
    for (size_t i = 0; i + 1 < pts.size(); ++i)
    {
        // A missing neighbour at either end is replaced by the end point itself. For (0,0), (6,0),
        // (12,6) the first piece gets the control points (1,0) and (4,-1). Inner points share one
        // tangent, so the curve has no kinks.
        const QPointF p0 = i > 0 ? pts[i - 1] : pts[i];
        const QPointF p1 = pts[i], p2 = pts[i + 1];
        const QPointF p3 = i + 2 < pts.size() ? pts[i + 2] : pts[i + 1];
        path.cubicTo(p1 + (p2 - p0) / 6.0, p2 - (p3 - p1) / 6.0, p2);
    }
    return path;
}

QFont font(int pixelSize, bool bold)
{
    QFont f("DejaVu Sans");
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

} // namespace artgen
