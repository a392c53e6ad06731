// The 3D terrain set: prism ground tiles, water, standing woods and buildings, connection pieces,
// bridges, hexside pieces, cliff faces and the shore pieces.
#include "Models.h"
#include "Sheets.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace artgen
{

namespace
{

// The ground hex measures 173.2 between opposite sides and 86 on screen, and 86 / 173.2 = 0.4965.
// Painted floors and lane tests divide by this value to get back to the ground, so it must agree
// with the camera that draws the models, or trees and houses would slide off their floors.
constexpr double kSinE = 0.49650; // sin of the view's elevation: the 200-wide hex is 86 high
// The 200 x 124 ground cell has exactly this much room: the face takes 86 rows and 86 + 38 = 124.
// A taller skirt needs a taller cell, and the half-size darkening code in addTerrain3D uses the
// same value.
constexpr double kSkirt = 38;     // height of the side skirt below a ground tile's face

// A point on the ground, in ground units (the screen's x, the screen's y stretched back).
QPointF toScreen(double gx, double gy)
{
    // Ground y grows to the north and screen y grows downwards, so the sign flips as the length
    // shrinks: the ground point (0, 86.6) lands at (0, -43), the middle of the upper edge.
    return {gx, -gy * kSinE};
}

const HexShape& face()
{
    return hex3D();
}

// The hex in ground units: a regular hexagon of side 100.
const HexShape& groundHex()
{
    // Built once by undoing toScreen on the corners of the screen hex. Keeping it derived means a
    // change to hex3D() carries through to the building lots without a second table.
    static const HexShape h = [] {
        HexShape g;
        for (int i = 0; i < 6; ++i)
        {
            const QPointF c = hex3D().corner[size_t(i)];
            g.corner[size_t(i)] = QPointF(c.x(), -c.y() / kSinE);
            const QPointF n = hex3D().toNeighbour[size_t(i)];
            g.toNeighbour[size_t(i)] = QPointF(n.x(), -n.y() / kSinE);
        }
        // Only the corners are used (to lay out building lots); inside tests go through the
        // screen hex (groundInside).
        return g;
    }();
    return h;
}

// Inside test on the ground hex (y north) done on the screen hex instead.
double groundInside(QPointF g)
{
    // The result is a depth measured in the flattened screen hex, not in ground units. Margins
    // that callers compare it with, such as 8 or 14, are therefore screen distances, unlike the
    // ones used with groundLane.
    return face().inside(toScreen(g.x(), g.y()));
}

// Returns the ground distance from g to the nearest lane whose bit is set in mask. With mask 0 the
// loop finds nothing and 1e9 comes back, so "too close to a lane" tests fail everywhere and the
// hex is treated as having no lanes.
double groundLane(QPointF g, int mask)
{
    // Lanes from the centre to the side midpoints, measured on the ground.
    double best = 1e9;
    for (int s = 0; s < 6; ++s)
        if (mask & (1 << s))
        {
            const QPointF m = face().midpoint(s);
            // The lane runs a fifth past the side's midpoint, so points close to the hex edge are
            // still measured against its flank and not against its end.
            const QPointF b(m.x() * 1.2, -m.y() / kSinE * 1.2);
            const double l2 = b.x() * b.x() + b.y() * b.y();
            // Projects g onto the lane and clamps to its two ends. For the north lane b is about
            // (0, 103.9), so g = (10, 50) gives t = 0.48 and a distance of 10.
            const double t = std::clamp((g.x() * b.x() + g.y() * b.y()) / l2, 0.0, 1.0);
            best = std::min(best, std::hypot(g.x() - b.x() * t, g.y() - b.y() * t));
        }
    return best;
}

// The two steps from a hex to its neighbours in ground units: (150, -86.6) and (0, 173.2), both
// 173.2 long. Points scattered on this lattice repeat from hex to hex, so woods continue across
// shared edges.
const Lattice kGroundLattice{150, -86.6, 0, 173.2};

// Paints the hex face pixel by pixel, plus a rim of `bleed` pixels outside it. The rim makes
// neighbouring tiles overlap a little, so no gap shows along the joint. The colour function gets
// positions relative to the face centre.
void fillFace(QImage& cell, QPointF centre, double bleed, const std::function<QColor(QPointF)>& colour)
{
    paintPixels(cell, cell.rect(), centre, [&](QPointF rel, QColor& out) {
        if (face().inside(rel) < -bleed)
            return false;
        out = colour(rel);
        return true;
    });
}

// The skirt below the lower edges of a face: the hex's side seen where a lower hex lies in front.
void skirt(QImage& cell, QPointF centre, const QColor& top, const QColor& earth)
{
    // Must run before the face is painted: the face bleeds two pixels over its edge and covers the
    // top of the skirt there. The other order would lay the skirt's band over the finished ground.
    QPainter p(&cell);
    smooth(p);
    p.translate(centre);
    const HexShape& h = face();
    const QPointF L = h.corner[5], BL = h.corner[4], BR = h.corner[3], R = h.corner[2];
    // The extra pixel lets the facets run just past the bottom of the skirt, so its lower edge is
    // not left half covered by smoothing.
    const QPointF down(0, kSkirt + 1);
    // The three lower sides go from light on the left to dark on the right, which makes the skirt
    // read as a solid block lit from the left.
    const QColor facets[3] = {earth.lighter(112), earth, earth.darker(125)};
    const QPointF a[3] = {L, BL, BR}, b[3] = {BL, BR, R};
    for (int k = 0; k < 3; ++k)
    {
        p.setPen(Qt::NoPen);
        p.setBrush(facets[k]);
        p.drawPolygon(QPolygonF({a[k], b[k], b[k] + down, a[k] + down}));
        // Strata lines.
        p.setPen(QPen(facets[k].darker(118), 1.0));
        // With a skirt of 38 this gives lines at 8, 17, 26 and 35 pixels below the edge.
        for (double y = 8; y < kSkirt; y += 9)
            p.drawLine(a[k] + QPointF(0, y), b[k] + QPointF(0, y));
        // A band three pixels wide, centred 1.5 below the edge, carries the ground colour over the
        // lip so that the earth does not start abruptly under the face.
        p.setPen(QPen(top.darker(110), 3.0));
        p.drawLine(a[k] + QPointF(0, 1.5), b[k] + QPointF(0, 1.5));
    }
}

// ----------------------------------------------------------------------------------------------
// Ground tiles of the 3D base sheets: 200 x 124, face centre at (100, 43).

const QPointF kBaseCentre(100, 43);

// Paints one cell in layers: skirt, textured face, small details shared by the cells, then a few
// spots that differ per cell. Rows up to 13 take their colour from groundColour, rows 14 to 17
// have their own, and row 17 also holds the two darkening cells.
void groundTile(QImage& cell, int condition, int row, int col)
{
    static const Texture tex(201, kLattice3D, {3, 6, 12, 24});
    static const Texture fine(202, kLattice3D, {24, 48});
    const bool snow = condition == 3;
    if (row == 17 && (col == 1 || col == 2))
    {
        // Darkening: half the pixels of the face and skirt.
        for (int y = 0; y < cell.height(); ++y)
            for (int x = 0; x < cell.width(); ++x)
            {
                const QPointF rel = QPointF(x + 0.5, y + 0.5) - kBaseCentre;
                const bool inFace = face().inside(rel) >= 0;
                // A pixel belongs to the skirt if it falls inside the face once moved up by the
                // skirt's height: 60 below the centre is tested at 22. The clamp to 0 tests nearer
                // pixels on the hex's widest row, where moving them up would leave the lower half.
                const bool inSkirt = rel.y() >= 0 && face().inside(QPointF(rel.x(), std::max(0.0, rel.y() - kSkirt))) >= 0 &&
                                     std::fabs(rel.x()) <= 100;
                // The checkerboard is counted in sheet coordinates, not cell coordinates. The
                // half-size version in addTerrain3D follows the same odd-sum rule.
                if ((inFace || inSkirt) && ((x + col * 200 + y + row * 124) & 1))
                    cell.setPixel(x, y, qRgb(0, 0, 8));
            }
        return;
    }
    if (row == 17 && col > 2)
        return;
    // Rows above 13 are clamped only to keep the lookup within the rows it is asked for elsewhere;
    // the branches below replace the colour for 14, 15, 16 and 17. A new row past 13 needs a
    // branch of its own, or it looks like row 13.
    QColor base = groundColour(condition, std::min(row, 13));
    QColor earth = snow ? QColor(150, 150, 160) : QColor(122, 96, 66);
    if (row == 14)
        base = snow ? QColor(214, 222, 230) : QColor(96, 118, 84);
    else if (row == 15)
        base = snow ? QColor(218, 220, 226) : QColor(136, 126, 104);
    else if (row == 16)
        base = snow ? QColor(230, 230, 232) : QColor(216, 198, 146);
    else if (row == 17)
        base = QColor(110, 102, 96);
    skirt(cell, kBaseCentre, base, earth);
    // The texture is the same in every cell: work it out once.
    struct Cache
    {
        std::vector<float> t, f, pool;
    };
    // Filled row by row, 200 values to a row, so pixel (10, 2) is entry 410. The painting loop
    // uses the same 200 x 124 size and index, and both must change together if the cell size does.
    static const Cache cache = [] {
        static const Texture pools(203, kLattice3D, {4, 8, 16});
        Cache c;
        for (int y = 0; y < 124; ++y)
            for (int x = 0; x < 200; ++x)
            {
                const QPointF rel = QPointF(x + 0.5, y + 0.5) - kBaseCentre;
                c.t.push_back(float(tex.at(rel)));
                c.f.push_back(float(fine.at(rel)));
                c.pool.push_back(float(pools.at(rel)));
            }
        return c;
    }();
    for (int y = 0; y < 124; ++y)
    {
        QRgb* line = reinterpret_cast<QRgb*>(cell.scanLine(y));
        for (int x = 0; x < 200; ++x)
        {
            const QPointF rel = QPointF(x + 0.5, y + 0.5) - kBaseCentre;
            // Lets the face run two pixels past its edge so that neighbours overlap, the same
            // bleed that waterTile gives fillFace.
            if (face().inside(rel) < -2.0)
                continue;
            const size_t i = size_t(y * 200 + x);
            const double t = cache.t[i], f = cache.f[i];
            // Snow gets a higher base and smaller swings, so it stays pale and even. With both
            // textures at 0.5 the factor is 0.99 on snow and 0.97 on other ground.
            QColor c = shade(base, (snow ? 0.95 : 0.86) + (snow ? 0.08 : 0.22) * t + (snow ? 0.03 : 0.08) * (f - 0.5));
            if (row == 14 && cache.pool[i] > 0.58)
                c = snow ? QColor(190, 204, 220) : shade(QColor(70, 104, 116), 0.9 + 0.2 * t);
            if ((row == 15 || row == 17) && f > 0.72)
                c = shade(QColor(170, 164, 152), 0.9 + 0.2 * t);
            if (row == 17 && t > 0.66)
                c = QColor(200, 198, 196);
            // Written straight into the row, so the face replaces the skirt pixels it overlaps and
            // does not blend with them.
            line[x] = c.rgba();
        }
    }
    // Tufts and details, the same in every hex.
    QPainter p(&cell);
    smooth(p);
    p.translate(kBaseCentre);
    const auto pts = around(scatter(204, kLattice3D, 40, 9.0), kLattice3D, 120);
    for (const QPointF& q : pts)
    {
        // Keeps details off the rim, where the overlap of the next tile could cut them in half.
        if (face().inside(q) < 1.5)
            continue;
        // The random value is seeded from the point's own position, so the same tuft comes out
        // alike in each cell and on each run. Negative coordinates simply wrap round in the
        // unsigned cast, which is harmless for a seed.
        const double h = Rng(uint64_t(std::lround(q.x() * 7)) * 131 + uint64_t(std::lround(q.y() * 7))).unit();
        if (row == 15 || row == 17)
        {
            p.setPen(QPen(QColor(60, 54, 48), 0.8));
            p.setBrush(QColor(156, 150, 140));
            p.drawEllipse(q, 2.0 + 2.0 * h, 1.2 + 1.0 * h);
        }
        else if (!snow)
        {
            p.setPen(QPen(shade(base, h < 0.5 ? 0.72 : 1.18), 1.2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(q, q + QPointF(h < 0.5 ? 1.6 : -1.4, -1.6));
        }
    }
    // Here the seed depends on the cell, so the spots differ between columns but not between runs:
    // condition 1, row 2, column 3 gives 97 + 26 + 3 = 126.
    Rng rng(uint64_t(condition * 97 + row * 13 + col));
    for (int k = 0; k < 3; ++k)
    {
        const QPointF q(rng.range(-60, 60), rng.range(-28, 28));
        // A spot that falls too near the edge is dropped and not tried again, so a cell may show
        // fewer than three.
        if (face().inside(q) < 12)
            continue;
        p.setPen(Qt::NoPen);
        p.setBrush(snow ? QColor(184, 192, 204) : QColor(150, 144, 128));
        p.drawEllipse(q, 3.0, 1.6);
    }
}

void waterTile(QImage& cell, bool shallow, int col)
{
    static const Texture tex(211, kLattice3D, {3, 6, 12});
    static const Texture ripple(212, kLattice3D, {16, 32});
    const QColor deep = shallow ? QColor(88, 150, 176) : QColor(46, 92, 150);
    skirt(cell, kBaseCentre, deep, QColor(84, 74, 60));
    // The tile is built like a ground tile: skirt first, then the face over its upper edge.
    // Ripples are lightened before the shallow tint is mixed in, so a ripple over a shallow patch
    // keeps part of its brightness.
    fillFace(cell, kBaseCentre, 2.0, [&](QPointF rel) {
        const double t = tex.at(rel), r = ripple.at(rel);
        QColor c = shade(deep, 0.9 + 0.2 * t);
        if (r > 0.66)
            c = shade(c, 1.18);
        if (shallow && t > 0.62)
            c = mix(c, QColor(176, 170, 124), 0.35);
        return c;
    });
    (void)col;
}

// ----------------------------------------------------------------------------------------------
// Standing pieces (3DTerrain, 3DTrees, 3DBridges): 200 x 125, face centre at (100, 81).

const QPointF kStandCentre(100, 81);

// Scale 1 makes one ground unit one pixel across, and the origin puts the model's (0, 0, 0) on the
// given cell point. Models can therefore be laid out in the same ground units that groundInside
// and groundLane take.
Camera standCamera(QPointF centre)
{
    Camera cam;
    cam.elevation = kMapElevation;
    cam.scale = 1.0;
    cam.origin = centre;
    cam.outline = 0.8;
    return cam;
}

// The shadow goes down before the model, so that the model covers the part of it that lies
// underneath. Pass false for low, dense rows, where shadows would only darken the gaps.
void drawModel(QImage& cell, const Model& m, const Camera& cam, bool shadow = true)
{
    QPainter p(&cell);
    smooth(p);
    if (shadow)
        renderShadow(p, m, cam, QColor(30, 40, 26));
    render(p, m, cam);
}

enum class TreeKind
{
    Leafy,
    Conifer,
    Palm,
    Fruit,
    Stump
};

// Adds one tree standing at g, with its measures as multiples of size. The look depends only on
// the arguments, since the random values come from seed; changing the number or order of draws
// changes existing trees. Snow has no effect on stumps and palms.
void addTree(Model& m, QPointF g, double size, TreeKind kind, bool snow, uint64_t seed)
{
    Rng rng(seed);
    const QColor trunk(92, 68, 46);
    const V3 at{g.x(), g.y(), 0};
    switch (kind)
    {
    case TreeKind::Stump:
        m.cylinder(at, at + V3{0, 0, size * 0.5}, size * 0.18, 6, QColor(40, 32, 26));
        // About half the stumps also get a fallen trunk beside them, lying just above the ground.
        if (rng.chance(0.5))
            m.cylinder(at + V3{0, 0, size * 0.15}, at + V3{size * 1.2, size * 0.4, size * 0.12}, size * 0.14, 5, QColor(50, 38, 28));
        break;
    case TreeKind::Conifer:
    {
        const QColor leaf = snow ? QColor(214, 222, 228) : shade(QColor(42, 92, 58), 0.9 + 0.2 * rng.unit());
        m.cylinder(at, at + V3{0, 0, size * 0.6}, size * 0.12, 5, trunk);
        m.cone(at + V3{0, 0, size * 0.4}, at + V3{0, 0, size * 2.4}, size * 0.75, 7, leaf);
        if (snow)
            m.cone(at + V3{0, 0, size * 0.9}, at + V3{0, 0, size * 2.2}, size * 0.5, 7, QColor(60, 96, 70));
        break;
    }
    case TreeKind::Palm:
    {
        m.cylinder(at, at + V3{size * 0.2, 0, size * 2.0}, size * 0.1, 5, trunk);
        const V3 top = at + V3{size * 0.2, 0, size * 2.0};
        for (int k = 0; k < 6; ++k)
        {
            // The fronds sit 60 degrees apart, but each gets its own random turn, so the crown
            // does not look like a regular star.
            const double a = k * M_PI / 3 + rng.unit();
            m.box(top + V3{std::cos(a) * size * 0.6, std::sin(a) * size * 0.6, -size * 0.15},
                  V3{size * 0.3, size * 0.3, size * 0.12}, QColor(70, 140, 56));
        }
        m.sphere(top, {size * 0.35, size * 0.35, size * 0.25}, QColor(60, 124, 50), 3, 6);
        break;
    }
    case TreeKind::Leafy:
    case TreeKind::Fruit:
    {
        const bool fruit = kind == TreeKind::Fruit;
        QColor leaf = fruit ? QColor(106, 152, 64) : shade(QColor(64, 116, 48), 0.85 + 0.3 * rng.unit());
        if (snow)
            leaf = QColor(200, 206, 210);
        m.cylinder(at, at + V3{0, 0, size * 0.9}, size * 0.14, 5, trunk);
        // The crown overlaps the trunk so that no gap shows: at size 10 it reaches from 7.3 to
        // 21.7, while the trunk ends at 9.
        m.sphere(at + V3{0, 0, size * 1.45}, {size * 0.85, size * 0.85, size * 0.72}, leaf, 3, 7);
        if (fruit && !snow)
            m.sphere(at + V3{size * 0.4, -size * 0.5, size * 1.3}, {size * 0.14, size * 0.14, size * 0.14}, QColor(200, 60, 40), 2, 4);
        break;
    }
    }
}

// A wood over the face: trees on points that repeat with the hexes, lanes kept open.
void forest3D(QImage& cell, TreeKind kind, int lanes, int variant, bool snow)
{
    const bool burnt = kind == TreeKind::Stump;
    // The floor under the trees.
    static const Texture floorTex(221, kLattice3D, {4, 9, 18});
    const QColor floor = snow ? QColor(222, 228, 234) : burnt ? QColor(70, 64, 52) : QColor(44, 72, 36);
    paintPixels(cell, cell.rect(), kStandCentre, [&](QPointF rel, QColor& out) {
        // Undoes toScreen, because lanes are measured on the ground while the pixel is on screen.
        const QPointF g(rel.x(), -rel.y() / kSinE);
        // Leaves a strip 16 wide on either side of an open lane unpainted, so that the ground tile
        // and the road on it stay visible. With lanes 0 the floor covers the whole face.
        if (face().inside(rel) < -1.0 || groundLane(g, lanes) < 16)
            return false;
        out = shade(floor, 0.85 + 0.3 * floorTex.at(rel));
        return true;
    });
    // The points are shared by all kinds and variants, so trees stand in the same places
    // throughout. A variant changes only the species mix and the seeds given to addTree.
    static const std::vector<QPointF> pts = scatter(222, kGroundLattice, 44, 19.0);
    Model m;
    const auto near = around(pts, kGroundLattice, 200);
    for (const QPointF& g : near)
    {
        // Sizes run from 12 to 18 and depend only on the position, so a variant cannot change
        // which points pass the tests below.
        const double size = 12 + 6 * Rng(uint64_t(std::lround(g.x() * 3)) * 7 + uint64_t(std::lround(g.y() * 3))).unit();
        // Bigger trees keep further away, so crowns do not hang into the lane: size 12 must be 20
        // from its middle and size 18 must be 23, both outside the 16 where the floor starts.
        if (groundInside(g) < size * 0.4 || groundLane(g, lanes) < 14 + size * 0.5)
            continue;
        TreeKind k = kind;
        // The variant is part of this seed, so the species at a point can change from cell to
        // cell. A quarter of a leafy wood becomes conifers and half of a palm grove becomes leafy
        // trees; the other kinds stay unmixed.
        const double pick = Rng(uint64_t(std::lround(g.x() * 5)) * 11 + uint64_t(std::lround(g.y() * 5)) + uint64_t(variant) * 7777).unit();
        if (kind == TreeKind::Leafy && pick < 0.25)
            k = TreeKind::Conifer;
        if (kind == TreeKind::Palm && pick < 0.5)
            k = TreeKind::Leafy;
        addTree(m, g, size, k, snow, uint64_t(std::lround(g.x() * 13 + g.y() * 17)) + uint64_t(variant));
    }
    drawModel(cell, m, standCamera(kStandCentre));
}

void orchard3D(QImage& cell, int lanes, bool destroyed, bool snow)
{
    Model m;
    // A grid that repeats with the hexes: 150/3 across, 173.2/4 along.
    for (int j = -8; j <= 8; ++j)
        for (int i = -8; i <= 8; ++i)
        {
            // Odd rows are shifted by half a step so that the trees stand in a staggered pattern:
            // i = 1, j = 1 lies at (45, 28.87). The loops reach well past the hex and the test
            // below trims them.
            const QPointF g(i * 30.0 + ((j & 1) ? 15.0 : 0.0), j * 28.87);
            if (groundInside(g) < 8 || groundLane(g, lanes) < 20)
                continue;
            // The offsets keep the seed positive, and the factor 31 exceeds the 17 values of j, so
            // no two trees of the grid share a seed.
            addTree(m, g, 11.0, destroyed ? TreeKind::Stump : TreeKind::Fruit, snow, uint64_t((i + 20) * 31 + j + 500));
        }
    drawModel(cell, m, standCamera(kStandCentre));
}

// Building footprints on the ground: wedges between the six streets, cut into lots.
std::vector<QPolygonF> lots(int wedge, double streetHalf, double lotSize, Rng& rng)
{
    // Forms one sixth of the hex between two neighbouring streets, takes out the streets and cuts
    // the rest with a rotated grid. It draws from the caller's rng, so any change to the number of
    // draws here also changes the heights and colours picked afterwards.
    const HexShape& g = groundHex();
    // The ground hex's corners in ground units run counter-clockwise; build the wedge from them.
    auto mid = [&](int s) { return (g.corner[size_t(s)] + g.corner[size_t((s + 1) % 6)]) / 2; };
    QPainterPath wedgePath;
    wedgePath.moveTo(0, 0);
    // The wedge and the streets overshoot the hex by 30 percent. Only the intersection with the
    // hex sets the outer limit, so no sliver is left along the edge.
    wedgePath.lineTo(mid(wedge) * 1.3);
    wedgePath.lineTo(g.corner[size_t((wedge + 1) % 6)] * 1.3);
    wedgePath.lineTo(mid((wedge + 1) % 6) * 1.3);
    wedgePath.closeSubpath();
    QPainterPath hexPath;
    QPolygonF hp;
    for (int i = 0; i < 6; ++i)
        hp << g.corner[size_t(i)] * 0.985;
    hexPath.addPolygon(hp);
    QPainterPath streets;
    QPainterPathStroker st;
    st.setWidth(2 * streetHalf);
    for (int s = 0; s < 6; ++s)
    {
        QPainterPath lane(QPointF(0, 0));
        lane.lineTo(mid(s) * 1.3);
        streets = streets.united(st.createStroke(lane));
    }
    // The order matters: cutting the streets out last makes sure they stay open to the hex edge in
    // whatever the wedge and the hex have in common.
    const QPainterPath block = wedgePath.intersected(hexPath).subtracted(streets);
    // Cut the block into lots along the street of side `wedge`.
    const QPointF d = mid(wedge) / std::hypot(mid(wedge).x(), mid(wedge).y());
    const double angle = std::atan2(d.y(), d.x()) * 180 / M_PI;
    std::vector<QPolygonF> out;
    // The steps are random, so lots vary in spacing. For a lot size of 22 the next column starts
    // 17.6 to 28.6 further on, while a lot is 24.2 wide.
    for (double a = 0; a < 110; a += rng.range(lotSize * 0.8, lotSize * 1.3))
        for (double b = 0; b < 110; b += rng.range(lotSize * 0.8, lotSize * 1.2))
        {
            QTransform t;
            t.rotate(angle);
            // The grid is laid out along the x axis and then turned to follow the street. It uses
            // negative y, since the wedge lies on the clockwise side of its first street when
            // north is up.
            const QPolygonF cellPoly = t.map(QPolygonF(QRectF(a, -110 + b, lotSize * 1.1, lotSize)));
            QPainterPath cp;
            cp.addPolygon(cellPoly);
            // One grid cell can meet the block in several separate pieces, and each is judged as a
            // lot of its own.
            for (const QPolygonF& poly : block.intersected(cp).toFillPolygons())
            {
                QPolygonF clean = poly;
                // Fill polygons end by repeating their first point. Left in, it would pull the
                // centre that shrink works out towards that corner and give the walls an edge of
                // no length.
                if (clean.size() > 1 && clean.first() == clean.last())
                    clean.removeLast();
                double area = 0;
                for (int i = 0; i < clean.size(); ++i)
                {
                    const QPointF& p = clean[i];
                    const QPointF& q = clean[(i + 1) % clean.size()];
                    // The shoelace sum gives twice the area, with a sign that depends on the
                    // winding, hence the absolute value and the halving below. A 10 x 8 piece
                    // counts as 80 and is kept; a 7 x 8 piece counts as 56 and is dropped.
                    area += p.x() * q.y() - q.x() * p.y();
                }
                // Keep lots of a useful size.
                if (clean.size() >= 3 && std::fabs(area) / 2 > 60)
                    out.push_back(clean);
            }
        }
    return out;
}

// Moves the corners towards their average, so that with k = 0.8 a corner 10 away ends up 8 away.
// The polygon must have at least one point, because its size is the divisor.
std::vector<QPointF> shrink(const QPolygonF& poly, double k)
{
    QPointF c;
    for (const QPointF& p : poly)
        c += p;
    c /= double(poly.size());
    std::vector<QPointF> out;
    for (const QPointF& p : poly)
        out.push_back(c + (p - c) * k);
    return out;
}

// Lots laid at the ground, seen through the camera: paved ground for cities and works.
void pave(QImage& cell, const QColor& colour, int lanesPaved)
{
    static const Texture tex(231, kLattice3D, {6, 12, 24});
    paintPixels(cell, cell.rect(), kStandCentre, [&](QPointF rel, QColor& out) {
        if (face().inside(rel) < -1.0)
            return false;
        const QPointF g(rel.x(), -rel.y() / kSinE);
        // With lanesPaved 0 only strips within 11 of the six lanes are painted. That matches the
        // street half-width of 11 that towns pass to lots, so the paving ends where the buildings
        // may begin.
        if (lanesPaved == 0 && groundLane(g, 63) > 11)
            return false;
        out = shade(colour, 0.9 + 0.2 * tex.at(rel));
        return true;
    });
}

void house(Model& m, QPointF g, double w, double l, double h, double yaw, const QColor& wall, const QColor& roof, bool destroyed,
           Rng& rng)
{
    // Everything up to the matching pop is placed relative to the house, with yaw in degrees.
    // Leaving early without the pop would shift whatever is added to the model next.
    m.push({{g.x(), g.y(), 0}, yaw, 0, 0});
    if (destroyed)
    {
        m.box({0, 0, h * 0.2}, {w * 0.9, l * 0.9, h * 0.4}, QColor(112, 104, 94));
        // Only ruins draw from rng here. A ruin therefore advances the caller's sequence and an
        // intact house does not.
        for (int k = 0; k < 4; ++k)
            m.box({rng.range(-w / 3, w / 3), rng.range(-l / 3, l / 3), h * 0.45}, {w * 0.3, l * 0.25, h * 0.3},
                  k % 2 ? QColor(90, 84, 76) : QColor(130, 120, 108));
        // One wall still stands above the rubble: for h = 10 it is 11 high, while the slab reaches
        // 4 and the loose blocks 6.
        m.box({-w * 0.42, 0, h * 0.55}, {w * 0.1, l * 0.8, h * 1.1}, wall.darker(130));
    }
    else
    {
        m.box({0, 0, h / 2}, {w, l, h}, wall);
        m.gableRoof({0, 0, h}, w * 1.08, l * 1.04, h * 0.6, roof);
        // The panel sits just proud of the wall so that it is not hidden inside it. For w = 20 the
        // wall is at 10 and the panel spans 9.92 to 10.12.
        m.box({w * 0.501, 0, h * 0.45}, {0.2, l * 0.15, h * 0.3}, QColor(50, 56, 64));
    }
    m.pop();
}

// Paints any paving first and then draws one model over it. Villages scatter single houses and
// respect lanes; the other kinds fill the lots between six fixed streets and ignore lanes.
void settlement3D(QImage& cell, int kind, int lanes, int variant, bool destroyed)
{
    // kind: 0 village, 1 town, 2 city, 3 industrial
    Rng rng(uint64_t(kind * 100 + variant + (destroyed ? 50 : 0)));
    static const QColor roofs[] = {QColor(166, 76, 54), QColor(140, 62, 46), QColor(116, 112, 120), QColor(172, 138, 90)};
    static const QColor walls[] = {QColor(222, 214, 196), QColor(206, 196, 170), QColor(190, 186, 178), QColor(214, 200, 160)};
    Model m;
    if (kind == 2)
        pave(cell, destroyed ? QColor(80, 76, 70) : QColor(112, 112, 116), 1);
    else if (kind == 3)
        pave(cell, destroyed ? QColor(84, 80, 74) : QColor(132, 130, 124), 1);
    else if (kind == 1)
        pave(cell, QColor(176, 160, 122), 0);
    if (kind == 0)
    {
        // A handful of houses away from the lanes.
        for (int tries = 0, placed = 0; tries < 300 && placed < 6; ++tries)
        {
            const QPointF g(rng.range(-80, 80), rng.range(-75, 75));
            // Drawn before the position is tested, so a rejected try still uses up its size
            // values. Moving this below the test would rearrange the existing villages.
            const double w = rng.range(16, 22), l = rng.range(22, 30);
            if (groundInside(g) < 14 || groundLane(g, lanes) < 26)
                continue;
            const double yaw = rng.below(3) * 60.0;
            house(m, g, w, l, rng.range(12, 16), yaw, walls[rng.below(4)], roofs[rng.below(4)], destroyed, rng);
            ++placed;
        }
    }
    else
    {
        for (int w = 0; w < 6; ++w)
        {
            // Lot size sets the character: large halls for industry at 48, city blocks at 26 and
            // town houses at 22.
            const auto lotsHere = lots(w, kind == 1 ? 11.0 : 10.0, kind == 3 ? 48.0 : kind == 2 ? 26.0 : 22.0, rng);
            for (const QPolygonF& lot : lotsHere)
            {
                if (kind == 1 && rng.chance(0.25))
                    continue; // gardens between the town houses
                const std::vector<QPointF> foot = shrink(lot, kind == 1 ? 0.8 : 0.9);
                if (foot.size() < 3)
                    continue;
                if (destroyed)
                {
                    // A ruined lot is reduced to one rubble heap of fixed size at the average of
                    // its corners, whatever the shape of the lot.
                    QPointF c;
                    for (const QPointF& p : foot)
                        c += p;
                    c /= double(foot.size());
                    house(m, c, 14, 14, 10, 0, QColor(150, 140, 128), QColor(100, 90, 80), true, rng);
                    continue;
                }
                const double height = kind == 2 ? rng.range(18, 40) : kind == 3 ? rng.range(16, 24) : rng.range(12, 18);
                m.prism(foot, 0, height, kind == 3 ? QColor(150, 156, 162) : walls[rng.below(4)]);
                if (kind == 1)
                {
                    // Pitched roofs read best as a low prism cap in the roof colour.
                    m.prism(shrink(QPolygonF(QVector<QPointF>(foot.begin(), foot.end())), 0.75), height, height + 6,
                            roofs[rng.below(4)]);
                }
                else if (kind == 2)
                {
                    m.prism(shrink(QPolygonF(QVector<QPointF>(foot.begin(), foot.end())), 0.85), height, height + 2,
                            QColor(120, 118, 112));
                }
                else
                {
                    m.prism(shrink(QPolygonF(QVector<QPointF>(foot.begin(), foot.end())), 0.9), height, height + 3,
                            QColor(110, 120, 130));
                }
            }
        }
        // These two landmarks stand at fixed points and draw nothing from rng, so they are the
        // same in all intact industrial cells.
        if (kind == 3 && !destroyed)
        {
            m.cylinder({-30, 20, 0}, {-30, 20, 70}, 4.5, 8, QColor(150, 70, 50));
            m.cylinder({40, -30, 0}, {40, -30, 18}, 12, 12, QColor(190, 190, 184));
        }
    }
    drawModel(cell, m, standCamera(kStandCentre));
}

// Ground overlays of the 3D views, filling the face.
void overlay3D(QImage& cell, int what, int variant)
{
    static const Texture tex(241, kLattice3D, {3, 6, 12});
    static const Texture fine(242, kLattice3D, {12, 24});
    switch (what)
    {
    case 0: // field
        fillFace(cell, kStandCentre, 2.0, [&](QPointF rel) {
            // Turns the pixel into steps along the screen lattice, (150, 43) and (0, 86). The
            // whole factors 10 and 5 make the furrows meet across hex edges: one step along the
            // first axis adds exactly 10 full waves.
            const double u = rel.x() / 150.0, v = (rel.y() - 43.0 * u) / 86.0;
            const double s = std::sin(2 * M_PI * (10 * u + 5 * v));
            QColor c = shade(QColor(200, 178, 92), 0.9 + 0.16 * tex.at(rel));
            // The sine is above 0.5 for a third of its period, so the dark furrows are half as
            // wide as the light ground between them.
            return s > 0.5 ? shade(c, 0.8) : c;
        });
        break;
    case 11: // broken
        paintPixels(cell, cell.rect(), kStandCentre, [&](QPointF rel, QColor& out) {
            if (face().inside(rel) < -1.0)
                return false;
            const double t = tex.at(rel);
            // Patches below the threshold stay unpainted, so the ground tile shows through. This
            // is why the case does not use fillFace, which would cover the whole face.
            if (t < 0.52)
                return false;
            out = shade(QColor(140, 124, 96), 0.8 + 0.4 * (t - 0.5));
            return true;
        });
        break;
    case 12: // high grass
        fillFace(cell, kStandCentre, 2.0, [&](QPointF rel) {
            QColor c = shade(QColor(150, 160, 74), 0.85 + 0.25 * tex.at(rel));
            return fine.at(rel) > 0.62 ? shade(c, 1.2) : c;
        });
        break;
    case 13: // vineyard: rows of low vines
    {
        Model m;
        // Eight rows fit into the 150 between hex columns, so the rows line up with those in the
        // hexes to either side.
        for (double x = -105; x <= 105; x += 150.0 / 8)
            for (double y = -100; y <= 100; y += 14)
            {
                const QPointF g(x, y + std::fmod(x + 1000, 28.0) * 0.0);
                if (groundInside(g) < 4)
                    continue;
                m.box({g.x(), g.y(), 3}, {4, 12, 6}, QColor(70, 110, 48));
            }
        drawModel(cell, m, standCamera(kStandCentre), false);
        break;
    }
    case 14: // brush
    {
        Model m;
        for (const QPointF& g : around(scatter(243, kGroundLattice, 14, 30), kGroundLattice, 200))
            if (groundInside(g) > 8)
                m.sphere({g.x(), g.y(), 4}, {7, 7, 5}, shade(QColor(96, 118, 48), 0.9 + 0.2 * Rng(uint64_t(int64_t(g.x() * 3 + g.y()))).unit()), 3, 6);
        drawModel(cell, m, standCamera(kStandCentre));
        break;
    }
    case 19: // hard ground
        fillFace(cell, kStandCentre, 2.0, [&](QPointF rel) {
            const double t = tex.at(rel);
            QColor c = shade(QColor(176, 156, 118), 0.88 + 0.24 * t);
            // Marks the places where the noise crosses 0.5. These form thin winding lines that
            // read as cracks, and a wider tolerance makes them thicker.
            return std::fabs(t - 0.5) < 0.01 ? QColor(120, 100, 76) : c;
        });
        break;
    default:
        break;
    }
    (void)variant;
}

// Fortifications, craters and barriers (rows 8-10).
void works3D(QImage& cell, int row, int col)
{
    // Trenches and craters are painted flat and return at once; the other branches only fill this
    // model, which is drawn with its shadow at the end. A cell that matches no branch draws an
    // empty model.
    Model m;
    const QColor concrete(160, 158, 150), sand(190, 172, 122);
    if (row == 8 && col < 2)
    {
        // A zig-zag trench dug into the face.
        QPainter p(&cell);
        smooth(p);
        p.translate(kStandCentre);
        QPolygonF zig;
        // Nine points from x = -80 to 80 swing 16 to either side. The two columns shift the line
        // by 10 south or north, so the variants do not coincide.
        for (int k = 0; k <= 8; ++k)
            zig << toScreen(-80 + k * 20, (k % 2 ? 16 : -16) + (col ? 10 : -10));
        p.setPen(QPen(sand, 12, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
        p.drawPolyline(zig);
        // The same line again at half the width leaves three pixels of sand showing on each side
        // as the parapet.
        p.setPen(QPen(QColor(50, 38, 28), 6, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
        p.drawPolyline(zig);
        return;
    }
    if (row == 8 && col < 4)
    {
        m.box({0, 0, 9}, {56, 44, 18}, concrete);
        m.box({0, 0, 19}, {60, 48, 3}, concrete.darker(110));
        // The firing slit is on the south wall, which faces the viewer. The wall is at -22 and the
        // slit spans -22.8 to -21.8, so it shows in front of it.
        m.box({0, -22.3, 11}, {30, 1, 4}, QColor(30, 30, 30));
    }
    else if (row == 8)
    {
        std::vector<QPointF> hexa;
        for (int k = 0; k < 6; ++k)
            hexa.push_back(QPointF(std::cos(k * M_PI / 3) * 24, std::sin(k * M_PI / 3) * 24));
        m.prism(hexa, 0, 18, concrete);
        // The hexagon's south side is at 24 x 0.866 = 20.8 from the centre, so the slit from -22
        // to -21 lies just outside it.
        m.box({0, -21.5, 11}, {16, 1, 4}, QColor(30, 30, 30));
    }
    else if (row == 9 && col < 4)
    {
        QPainter p(&cell);
        smooth(p);
        p.translate(kStandCentre);
        // The four columns give radii of 26, 29, 32 and 35. Each ellipse is flattened by kSinE to
        // lie on the ground, and the inner ones are shifted down and right so that the rim looks
        // thicker on the upper left.
        const double r = 26 + col * 3;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(120, 102, 78));
        p.drawEllipse(QPointF(0, 0), r + 8, (r + 8) * kSinE);
        p.setBrush(QColor(58, 46, 36));
        p.drawEllipse(QPointF(2, 1), r, r * kSinE);
        p.setBrush(QColor(36, 28, 22));
        p.drawEllipse(QPointF(4, 2), r * 0.55, r * 0.55 * kSinE);
        return;
    }
    else if (row == 9)
    {
        m.sphere({0, 10, 10}, {40, 26, 22}, QColor(140, 126, 108), 4, 8);
        m.box({0, -14, 8}, {20, 4, 14}, QColor(24, 20, 18));
    }
    else if (row == 10 && col < 4)
    {
        // Sandbag ring; on a built-up hex, a barricade of rubble and beams.
        const bool town = col >= 2;
        for (int k = 0; k < 14; ++k)
        {
            // The blocks run from 9 to 351 degrees round a circle of radius 30. They are moved but
            // not turned, so they all keep the same orientation.
            const double a = M_PI * (0.05 + 1.9 * k / 13.0);
            const V3 at{std::cos(a) * 30, std::sin(a) * 30, 3};
            m.box(at, {12, 8, 6}, town ? (k % 2 ? QColor(120, 112, 100) : QColor(96, 70, 46)) : sand);
            if (!town && k % 2)
                m.box(at + V3{0, 0, 5}, {11, 7, 5}, sand.darker(108));
        }
    }
    else if (row == 10 && col == 4)
    {
        for (int k = 0; k < 6; ++k)
            m.cone({-60.0 + k * 24, (k % 2) * 14.0 - 7, 0}, {-60.0 + k * 24, (k % 2) * 14.0 - 7, 18}, 9, 4, concrete);
    }
    else if (row == 10)
    {
        for (int k = 0; k < 7; ++k)
        {
            const V3 at{-66.0 + k * 22, (k % 2) * 10.0 - 5, 0};
            // The posts lean: the top is 4 further along x than the foot over a height of 16.
            m.cylinder(at, at + V3{4, 0, 16}, 1.8, 5, QColor(110, 84, 56));
        }
    }
    drawModel(cell, m, standCamera(kStandCentre));
}

// The open sides of the clearing cells, read from the committed tables (they decide both what
// the view offers and what is drawn here).
struct ClearingTables
{
    std::vector<int> trees, village, orchard;
};

const ClearingTables& clearingTables(const std::filesystem::path& file)
{
    // The file is read on the first successful call and kept for the whole run. Later calls return
    // the same tables without looking at the path they are given.
    static ClearingTables tables;
    static bool read = false;
    if (read)
        return tables;
    std::ifstream in(file);
    if (!in)
        throw std::runtime_error("cannot read the clearing tables " + file.string());
    std::string line;
    // Entry b is the set of sides, one bit per side, that table row b must leave open. It is used
    // only to check the file, not to fill the tables.
    static const int t3d[63] = {3,  5,  9,  17, 33, 1,  6,  10, 18, 34, 12, 2,  20, 36, 24, 40, 48, 4,  25, 13, 11,
                                41, 50, 8,  19, 22, 26, 38, 37, 16, 52, 44, 21, 42, 49, 32, 35, 7,  14, 28, 56, 54,
                                27, 45, 43, 23, 46, 29, 58, 53, 15, 30, 60, 57, 51, 39, 61, 59, 55, 47, 31, 62, 63};
    while (std::getline(in, line))
    {
        std::istringstream s(line);
        std::string kind, terrain;
        // Blank lines and lines with a single word fail the extraction and are skipped along with
        // the # lines.
        if (!(s >> kind >> terrain) || kind[0] == '#')
            continue;
        // Any name other than Trees or Village lands in the orchard table.
        std::vector<int>& open = terrain == "Trees" ? tables.trees : terrain == "Village" ? tables.village : tables.orchard;
        if (kind == "open")
        {
            // An "open" line lists one side mask per cell, in cell order. It has to come before
            // the rows of the same terrain, since those are checked against the cells read so far.
            int v;
            while (s >> v)
                open.push_back(v);
            continue;
        }
        int b, e;
        s >> b;
        while (s >> e && e != -1)
        {
            // A cell may leave more sides open than the row needs, but not fewer. Mask 3 accepts a
            // cell with 7 open, because 7 & 3 is 3, and rejects one with 5 open, because 5 & 3 is
            // 1.
            if (b < 0 || b >= 63 || e < 0 || e >= int(open.size()) || (open[size_t(e)] & t3d[b]) != t3d[b])
                throw std::runtime_error("clearing table " + terrain + " row " + std::to_string(b) +
                                         " names cell " + std::to_string(e) + ", which does not leave its sides open");
        }
    }
    // Set only once the whole file has passed the checks, so a failed read is not taken for a
    // finished one.
    read = true;
    return tables;
}

// Declared here because terrain3DCell needs it; the body stands in the later unnamed namespace,
// which is the same one within a source file.
std::filesystem::path tablesFile();

// Maps a row of the sheet to its painter and uses the column as the variant. The mask 63 sets all
// six side bits, so all lanes are open. Rows without a case stay empty.
void terrain3DCell(QImage& cell, int col, int row)
{
    const int v = col;
    switch (row)
    {
    case 0: overlay3D(cell, 0, v); break;
    case 2: settlement3D(cell, 3, 63, v, false); break;
    case 3: settlement3D(cell, 2, 63, v, false); break;
    case 4: settlement3D(cell, 1, 63, v, false); break;
    case 5: // the plain village, which is also clearing cells 0-5
    case 6:
        // The two rows share one table of 12 cells: row 6, column 2 reads entry 8. The checked
        // access throws if the file lists too few villages.
        settlement3D(cell, 0, clearingTables(tablesFile()).village.at(size_t((row - 5) * 6 + col)), v, false);
        break;
    case 7: settlement3D(cell, 3, 63, v, true); break;
    case 8: case 9: case 10: works3D(cell, row, col); break;
    case 11: case 12: case 13: case 14: case 19: overlay3D(cell, row, v); break;
    case 15: forest3D(cell, TreeKind::Stump, 0, v, false); break;
    case 16: settlement3D(cell, 1, 63, v, true); break;
    case 17: settlement3D(cell, 0, 0, v, true); break;
    case 18: settlement3D(cell, 2, 63, v, true); break;
    case 20: forest3D(cell, TreeKind::Palm, 0, v, false); break;
    // Adding 6 continues the variants of row 15, so the two rows of burnt woods do not repeat each
    // other.
    case 21: forest3D(cell, TreeKind::Stump, 0, v + 6, false); break;
    default: break;
    }
}

Artwork trees3D(const std::string& name, bool snow, const std::filesystem::path& tables)
{
    // Fetched before the sheet is drawn, so a bad table stops the work early. The sheet reads 18
    // wood entries and 6 orchard entries without a range check, so the file must supply at least
    // that many.
    const ClearingTables& t = clearingTables(tables);
    return gridSheet("Map/" + name, 6, 6, 200, 125, [&](QImage& cell, int col, int row) {
        if (row == 0)
            forest3D(cell, snow ? TreeKind::Conifer : TreeKind::Leafy, 0, col, snow);
        else if (row == 1)
            orchard3D(cell, 0, false, snow);
        else if (row <= 4)
            forest3D(cell, snow ? TreeKind::Conifer : TreeKind::Leafy, t.trees[size_t((row - 2) * 6 + col)], col, snow);
        else
            orchard3D(cell, t.orchard[size_t(col)], false, snow);
    });
}

// ----------------------------------------------------------------------------------------------
// Connection pieces: 164 x 86, centre (82, 43).

Artwork connections3D(const std::string& name, Way way)
{
    return gridSheet("Map/" + name, 6, 11, 164, 86, [way](QImage& cell, int col, int row) {
        const int i = row * 6 + col;
        // The grid has 66 cells but there are only 63 non-empty sets of sides, so the last three
        // stay blank.
        if (i >= 63)
            return;
        std::vector<QPointF> ends;
        const QPointF c(82, 43);
        for (int s = 0; s < 6; ++s)
            if (kT3D[i] & (1 << s))
                ends.push_back(c + face().midpoint(s) * 1.0);
        QPainter p(&cell);
        drawWay(p, way, c, ends, 2.4, kSinE);
    });
}

Artwork bridges3D()
{
    return gridSheet("Map/3DBridges", 3, 2, 200, 124, [](QImage& cell, int col, int row) {
        static const int axis[3][2] = {{kUp, kDn}, {kUpR, kDnL}, {kDnR, kUpL}};
        const QPointF a = face().midpoint(axis[col][0]), b = face().midpoint(axis[col][1]);
        // Direction and length are taken on the ground, because the flattened screen positions
        // would give the wrong angle for the two slanted axes.
        const QPointF ga(a.x(), -a.y() / kSinE), gb(b.x(), -b.y() / kSinE);
        const QPointF d = (gb - ga) / std::hypot(gb.x() - ga.x(), gb.y() - ga.y());
        // The arguments are x before y because the bridge is modelled along the y axis, so the
        // angle is measured from there.
        const double yaw = std::atan2(d.x(), d.y()) * 180 / M_PI;
        // The hex is 173.2 across, so the bridge is 181.2 long and rests 4 beyond the side at each
        // end.
        const double len = std::hypot(gb.x() - ga.x(), gb.y() - ga.y()) + 8;
        Model m;
        m.push({{0, 0, 0}, yaw, 0, 0});
        const QColor deck(150, 146, 136), pier(120, 116, 108);
        // Adds a stretch of deck with its two parapets. The deck spans heights 8 to 12, the
        // parapets stand on it from 12 to 16, and the piers below reach up to 8.
        auto span = [&](double from, double to) {
            const double l = to - from;
            m.box({0, (from + to) / 2, 10}, {26, l, 4}, deck);
            m.box({-12, (from + to) / 2, 14}, {2, l, 4}, pier);
            m.box({12, (from + to) / 2, 14}, {2, l, 4}, pier);
        };
        if (row == 0)
            span(-len / 2, len / 2);
        else
        {
            // The broken bridge leaves out the middle 36 units and drops five blocks of rubble on
            // the ground in the gap.
            span(-len / 2, -18);
            span(18, len / 2);
            for (int k = 0; k < 5; ++k)
                m.box({-8.0 + k * 4, -4.0 + k * 2, 2}, {6, 6, 4}, QColor(100, 94, 86));
        }
        for (double y : {-len / 4, len / 4})
            m.box({0, y, 4}, {14, 6, 8}, pier);
        m.pop();
        drawModel(cell, m, standCamera(QPointF(100, 81)));
    });
}

// Hexside pieces: 108 x 64, three columns of edge directions.
Artwork sides3D()
{
    return gridSheet("Map/3DSides", 3, 11, 108, 64, [](QImage& cell, int col, int row) {
        if (row == 8)
            return;
        // The edge on the ground: along x for column 1, at 60 degrees for 0 and 120 for 2.
        const QPointF mid = col == 1 ? QPointF(54, 32) : QPointF(54, 42.5);
        const double yaw = col == 1 ? 90 : col == 0 ? 30 : 150;
        Model m;
        m.push({{0, 0, 0}, yaw, 0, 0});
        Rng rng(uint64_t(row * 3 + col));
        // A piece is 104 long against a hex side of 100, so it reaches 2 past each corner and
        // meets the next piece without a gap.
        const double half = 52;
        switch (row)
        {
        case 0: // tank ditch: a dark cut with spoil
            m.box({-6, 0, 2}, {6, 2 * half, 4}, QColor(150, 128, 92));
            m.box({0, 0, 0.5}, {7, 2 * half, 1}, QColor(50, 38, 28));
            break;
        case 1: // fence
            // Steps of 13 divide the 104 evenly, so there is a post at both ends.
            for (double y = -half; y <= half; y += 13)
                m.box({0, y, 5}, {1.6, 1.6, 10}, QColor(90, 64, 40));
            m.box({0, 0, 8}, {0.8, 2 * half, 1.2}, QColor(120, 90, 56));
            m.box({0, 0, 4}, {0.8, 2 * half, 1.2}, QColor(120, 90, 56));
            break;
        case 2: // hedge
            for (double y = -half; y <= half; y += 7)
                m.sphere({0, y, 5}, {5, 5, 5.5}, shade(QColor(60, 108, 42), 0.9 + 0.2 * rng.unit()), 3, 6);
            break;
        case 3: // wall
            m.box({0, 0, 5}, {4, 2 * half, 10}, QColor(168, 162, 150));
            m.box({0, 0, 10.5}, {5, 2 * half, 1.5}, QColor(140, 136, 126));
            break;
        case 4: // high wall
            m.box({0, 0, 10}, {5, 2 * half, 20}, QColor(150, 136, 120));
            m.box({0, 0, 20.5}, {6, 2 * half, 2}, QColor(120, 110, 98));
            break;
        // The three rows share this code but not their seed, so crowns and colours vary between
        // them.
        case 5: case 6: case 7: // hedge row of trees
            for (double y = -half + 6; y <= half; y += 14)
            {
                const double s = 6 + 2 * rng.unit();
                m.cylinder({0, y, 0}, {0, y, s}, 1.2, 5, QColor(92, 68, 46));
                m.sphere({0, y, s + 5}, {s * 0.9, s * 0.9, s * 0.8}, shade(QColor(56, 104, 42), 0.85 + 0.3 * rng.unit()), 3, 6);
            }
            break;
        case 9: // reef
            for (double y = -half; y <= half; y += 9)
                m.sphere({rng.range(-3, 3), y, 1}, {5, 4, 3}, QColor(120, 112, 104), 3, 6);
            break;
        case 10: // works: sandbags
            for (double y = -half; y <= half; y += 8)
                m.box({0, y, 2.5}, {6, 7, 5}, QColor(190, 172, 122));
            break;
        default:
            break;
        }
        m.pop();
        // Rendered directly and not through drawModel, so hexside pieces cast no shadow.
        Camera cam = standCamera(mid);
        QPainter p(&cell);
        smooth(p);
        render(p, m, cam);
    });
}

// Cliff and escarpment faces hanging from the higher neighbour's edge.
Artwork hexSides3D()
{
    return gridSheet("Map/3DHexSides", 3, 6, 126, 100, [](QImage& cell, int col, int row) {
        // Rows 0 to 2 are escarpments and rows 3 to 5 cliffs, each for a height difference of 1 to
        // 3 levels at 12 pixels a level.
        const bool cliff = row >= 3;
        const int k = row % 3 + 1;
        // The highest face is moved down by 4 to leave room at the top of the cell: on a slanted
        // edge it climbs 36 pixels from y = 42 to y = 6.
        const double extra = k == 3 ? 4 : 0;
        QPointF a, b;
        if (col == 0)
        {
            a = QPointF(13, 62 + extra);
            b = QPointF(113, 62 + extra);
        }
        else if (col == 1)
        {
            a = QPointF(38, 38 + extra);
            b = QPointF(88, 81 + extra);
        }
        else
        {
            a = QPointF(88, 38 + extra);
            b = QPointF(38, 81 + extra);
        }
        const QPointF up(0, -12.0 * k);
        QPainter p(&cell);
        smooth(p);
        const QPolygonF faceQuad({a, b, b + up, a + up});
        const QColor rock = cliff ? QColor(118, 108, 98) : QColor(126, 108, 76);
        p.setPen(Qt::NoPen);
        p.setBrush(col == 1 ? rock.darker(118) : col == 2 ? rock.lighter(108) : rock);
        p.drawPolygon(faceQuad);
        // The streaks below may lean up to three pixels sideways, and the clip keeps them from
        // spilling past the ends of the face.
        p.setClipRegion(QRegion(faceQuad.toPolygon()));
        Rng rng(uint64_t(row * 3 + col));
        for (int i = 0; i < 14; ++i)
        {
            const double t = rng.unit();
            const QPointF base = a + (b - a) * t;
            p.setPen(QPen(cliff ? QColor(70, 62, 56) : QColor(92, 78, 54), cliff ? 1.4 : 1.0));
            p.drawLine(base, base + up * rng.range(0.4, 1.0) + QPointF(rng.range(-3, 3), 0));
        }
        // The clip must be off for the rim line, which is centred on the top edge; otherwise its
        // upper half would be cut away.
        p.setClipping(false);
        p.setPen(QPen(cliff ? QColor(60, 54, 48) : QColor(96, 118, 60), 2.0));
        p.drawLine(a + up, b + up);
    });
}

// Shore pieces: the bands along land sides, painted where each piece maps them.
constexpr double kShoreBand = 11.0;

// A rectangle of the shore sheet and its place in a hex: `centre` is where the rectangle's middle
// lies relative to the hex centre. Rectangles overlap in the sheet, so one pixel may serve several
// pieces at different places, which is what shoreReport has to settle.
struct ShorePiece
{
    QRect source;
    QPointF centre;
    int sides; // land sides it shows
};

const std::vector<ShorePiece>& shorePieces()
{
    static const std::vector<ShorePiece> pieces = {
        {{230, 28, 100, 78}, {50, -6}, (1 << kUp) | (1 << kUpR)},   {{576, 67, 114, 88}, {57, -51}, 1 << kUp},
        {{131, 28, 100, 78}, {-50, -6}, (1 << kUp) | (1 << kUpL)},  {{462, 67, 114, 88}, {-57, -51}, 1 << kUp},
        {{26, 131, 90, 44}, {34, -22}, 1 << kUpR},                  {{345, 131, 90, 44}, {-32, -22}, 1 << kUpL},
        {{41, 0, 100, 88}, {-58, 0}, (1 << kDnL) | (1 << kUpL)},    {{277, 87, 70, 88}, {-63, -12}, 1 << kDnL},
        {{491, 0, 84, 88}, {-42, 28}, (1 << kDn) | (1 << kDnL)},    {{115, 81, 116, 88}, {-58, 22}, 1 << kDn},
        {{227, 82, 100, 88}, {46, 23}, 1 << kDn},                   {{575, 0, 84, 88}, {42, 28}, (1 << kDn) | (1 << kDnR)},
        {{327, 87, 100, 44}, {-47, 22}, 1 << kDnL},                 {{34, 87, 100, 44}, {46, 22}, 1 << kDnR},
        {{336, 0, 100, 88}, {74, 0}, (1 << kDnR) | (1 << kUpR)},    {{135, 81, 50, 88}, {73, -18}, 1 << kDnR}};
    return pieces;
}

// How a shore piece sees one of its source pixels: on a band of its land sides (> 0, the depth
// into the band), in its open water (0), or outside its hex (-1).
double bandDepth(const ShorePiece& piece, int x, int y, QPointF* rel = nullptr)
{
    // Moves the pixel centre from the sheet into the piece's hex. For the first piece, pixel (280,
    // 67) becomes (50.5, -5.5).
    const QPointF r(x + 0.5 - piece.source.x() - piece.source.width() / 2.0 + piece.centre.x(),
                    y + 0.5 - piece.source.y() - piece.source.height() / 2.0 + piece.centre.y());
    if (rel)
        *rel = r;
    if (face().inside(r) < -1.0)
        return -1;
    double best = 0;
    for (int s = 0; s < 6; ++s)
        if (piece.sides & (1 << s))
        {
            const double d = face().segmentDistance(r, s);
            // The pixel must be near the side itself and not merely near the line through it. One
            // pixel beyond the edge still counts, in step with the outside test above.
            if (face().edgeDistance(r, s) >= -1.0 && d <= kShoreBand)
                best = std::max(best, kShoreBand - d + 0.001);
        }
    return best;
}

} // namespace

ShoreReport shoreReport()
{
    // Paint a source pixel only when some piece wants it on its band and no piece that covers it
    // would show it in open water or out on the land beyond its hex: a speck of sand in a river is
    // worse than a band a pixel thinner.
    ShoreReport r;
    // One depth per pixel of the 690 x 176 sheet, row by row, with 0 for unpainted. edges3D reads
    // it with the same index, and the piece rectangles must stay within that size.
    r.painted.assign(690 * 176, 0.0);
    for (int y = 0; y < 176; ++y)
        for (int x = 0; x < 690; ++x)
        {
            double want = 0;
            bool veto = false;
            for (const ShorePiece& piece : shorePieces())
            {
                if (!piece.source.contains(x, y))
                    continue;
                QPointF rel;
                const double d = bandDepth(piece, x, y, &rel);
                if (d > 0)
                    want = std::max(want, d);
                else if (d == 0 || face().inside(rel) < -3.0)
                    veto = true;
            }
            if (want > 0 && !veto)
                r.painted[size_t(y * 690 + x)] = want;
            else if (want > 0)
                ++r.thinned;
        }
    // Checks the result piece by piece. The pass above already rules out pixels more than 3 beyond
    // a covering piece's hex, so these counts should be 0; anything else means the two tests have
    // drifted apart.
    for (const ShorePiece& piece : shorePieces())
    {
        int stray = 0;
        for (int y = piece.source.top(); y <= piece.source.bottom(); ++y)
            for (int x = piece.source.left(); x <= piece.source.right(); ++x)
                if (r.painted[size_t(y * 690 + x)] > 0 && bandDepth(piece, x, y) < 0 &&
                    face().inside(QPointF(x + 0.5 - piece.source.x() - piece.source.width() / 2.0 + piece.centre.x(),
                                          y + 0.5 - piece.source.y() - piece.source.height() / 2.0 + piece.centre.y())) < -3.0)
                    ++stray;
        r.strayPerPiece.push_back(stray);
    }
    return r;
}

namespace
{

Artwork edges3D()
{
    Artwork art;
    art.name = "Map/3DEdges";
    art.image = canvas(690, 176);
    static const Texture tex(251, kLattice3D, {6, 12, 24});
    const ShoreReport report = shoreReport();
    for (int y = 0; y < art.image.height(); ++y)
    {
        QRgb* line = reinterpret_cast<QRgb*>(art.image.scanLine(y));
        for (int x = 0; x < art.image.width(); ++x)
        {
            const double depth = report.painted[size_t(y * 690 + x)];
            if (depth <= 0)
                continue;
            // A grassy bank at the land, sand, then a light line of surf on the water side.
            QColor c = depth < 2.2 ? QColor(226, 234, 236) : shade(QColor(206, 188, 134), 0.9 + 0.2 * tex.at(QPointF(x, y)));
            if (depth > kShoreBand - 2.0)
                c = QColor(150, 160, 96);
            // Pixels are written raw, so the colour is premultiplied by hand. It makes a
            // difference only for colours that are not fully opaque.
            line[x] = qPremultiply(c.rgba());
        }
    }
    return art;
}

std::filesystem::path tablesFile()
{
    // ARTGEN_TABLES has to be defined by the build as the directory that holds the table file.
    return std::filesystem::path(ARTGEN_TABLES) / "Clearings3D.txt";
}

} // namespace

// Only registers the sheets: the drawing happens when an entry's function is called with its
// context. The functions outlive this call, so they must hold what they need by value.
void addTerrain3D(std::vector<Entry>& entries)
{
    const char* bases[4] = {"3DNormal", "3DSoft", "3DMud", "3DSnow"};
    // Capturing the array by value copies its pointers, and the string literals they point to last
    // for the whole program.
    for (int c = 0; c < 4; ++c)
        entries.push_back({bases[c], [c, bases](Context& ctx) {
                               // gridSheet hands over the column first while groundTile takes the
                               // row first, so the two are swapped here.
                               Artwork art = gridSheet(std::string("Map/") + bases[c], 6, 18, 200, 124,
                                                       [c](QImage& cell, int col, int row) { groundTile(cell, c, row, col); });
                               art.fixHalf = [](QImage& half) {
                                   // The darkening cells again at 50 %, where halving would blur them.
                                   for (int col = 1; col <= 2; ++col)
                                       for (int y = 0; y < 62; ++y)
                                           for (int x = 0; x < 100; ++x)
                                           {
                                               // Works out the pixel's place at full size, so the
                                               // same face and skirt tests apply: half-size pixel
                                               // (50, 21) stands for the point (1, 0).
                                               const QPointF rel = (QPointF(x + 0.5, y + 0.5) - QPointF(50, 21.5)) * 2.0;
                                               const bool inFace = face().inside(rel) >= 0;
                                               const bool inSkirt = rel.y() >= 0 && std::fabs(rel.x()) <= 100 &&
                                                                    face().inside(QPointF(rel.x(), std::max(0.0, rel.y() - kSkirt))) >= 0;
                                               const int sx = col * 100 + x, sy = 17 * 62 + y;
                                               // The whole cell is rewritten. Pixels outside the
                                               // pattern are set to kKey, which removes any blended
                                               // colour that halving left behind.
                                               half.setPixel(sx, sy, (inFace || inSkirt) && ((sx + sy) & 1) ? qRgb(0, 0, 8) : kKey);
                                           }
                               };
                               ctx.sink.add(art);
                           }});
    entries.push_back({"3DWater", [](Context& c) {
                           c.sink.add(gridSheet("Map/3DWater", 6, 2, 200, 124,
                                                [](QImage& cell, int col, int row) { waterTile(cell, row == 1, col); }));
                       }});
    entries.push_back({"3DTerrain", [](Context& c) { c.sink.add(gridSheet("Map/3DTerrain", 6, 22, 200, 125, terrain3DCell)); }});
    entries.push_back({"3DTrees", [](Context& c) { c.sink.add(trees3D("3DTrees", false, tablesFile())); }});
    entries.push_back({"3DSnowTrees", [](Context& c) { c.sink.add(trees3D("3DSnowTrees", true, tablesFile())); }});
    entries.push_back({"3DBridges", [](Context& c) { c.sink.add(bridges3D()); }});
    const std::pair<const char*, Way> ways[] = {{"3DTrails", Way::Trail},   {"3DSecondary", Way::Secondary},
                                                {"3DPrimary", Way::Primary}, {"3DRail", Way::Rail},
                                                {"3DStreams", Way::Stream},  {"3DGully", Way::Gully},
                                                {"3DTrench", Way::Trench}};
    for (const auto& [name, way] : ways)
    {
        // Copied to plain variables because C++17 does not allow a lambda to capture structured
        // bindings.
        const std::string n = name;
        const Way w = way;
        entries.push_back({n, [n, w](Context& c) { c.sink.add(connections3D(n, w)); }});
    }
    entries.push_back({"3DSides", [](Context& c) { c.sink.add(sides3D()); }});
    entries.push_back({"3DHexSides", [](Context& c) { c.sink.add(hexSides3D()); }});
    entries.push_back({"3DEdges", [](Context& c) {
                           c.sink.add(edges3D());
                           if (!c.options.quiet)
                           {
                               // The report is worked out a second time just for this message; it
                               // depends only on fixed data, so it matches what edges3D painted.
                               const ShoreReport r = shoreReport();
                               int stray = 0;
                               for (int n : r.strayPerPiece)
                                   stray += n;
                               std::printf("torvale_artgen: shore bands: %d pixels thinned, %d painted beyond a piece's hex\n",
                                           r.thinned, stray);
                           }
                       }});
}

} // namespace artgen
