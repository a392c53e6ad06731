// The 2D terrain set: ground tiles, overlays, connection pieces, woods and buildings, hexsides.
#include "Pieces2D.h"
#include "Sheets.h"

#include <cmath>

namespace artgen
{

namespace
{

// Both sizes are even, so a half-size cell is a whole 38 by 31 pixels, and a cell's first pixel
// has an even x and an even y in its sheet. The checkerboard code relies on both.
constexpr int kW = 76, kH = 62;
const QPointF kPiece(38, 31); // where a piece drawn at the hex centre has the centre in its cell
const QPointF kBase(38, 30);  // ground tiles are drawn one pixel lower

// Tests a position relative to the hex centre. inside() is used as a depth that grows towards the
// centre, so a positive bleed also accepts points slightly beyond the edge, which lets
// neighbouring fills overlap instead of leaving a seam.
bool inHex(QPointF rel, double bleed)
{
    return hex2D().inside(rel) >= -bleed;
}

// Fills the hex (with a bleed) from a colour function of the position.
void fillHex(QImage& cell, QPointF centre, double bleed, const std::function<QColor(QPointF)>& colour)
{
    paintPixels(cell, cell.rect(), centre, [&](QPointF rel, QColor& out) {
        // Returning false declines the pixel before colour() is called, so colour functions see
        // positions inside the widened hex and nothing else.
        if (!inHex(rel, bleed))
            return false;
        out = colour(rel);
        return true;
    });
}

// Small marks scattered with the lattice (the same in every hex), drawn where `keep` allows.
void sprinkle(QImage& cell, QPointF centre, uint64_t seed, int perCell, double gap,
              const std::function<void(QPainter&, QPointF, double)>& mark, double margin = -1.0)
{
    QPainter p(&cell);
    smooth(p);
    p.translate(centre);
    const auto pts = around(scatter(seed, kLattice2D, perCell, gap), kLattice2D, 48);
    // The last argument of mark is a pseudo-random number derived from the position, not from a
    // running generator, so skipping a point never changes its neighbours. The position is taken
    // in sixteenths of a pixel; for q = (1.5, -2) and seed 3 the generator seed is 24 * 31 - 32 +
    // 3 = 715. A negative coordinate wraps in unsigned arithmetic and still gives that sum.
    for (const QPointF& q : pts)
        if (hex2D().inside(q) >= -margin)
            mark(p, q, double(Rng(uint64_t(std::lround(q.x() * 16)) * 31 + uint64_t(std::lround(q.y() * 16)) + seed).unit()));
}

// ----------------------------------------------------------------------------------------------
// Ground tiles.

void drawGround(QImage& cell, int condition, int level, int variant)
{
    // The textures are function-local statics, created on the first call and then shared by the
    // later ones. Since they use the same lattice as the hexes, the pattern continues from one
    // tile into the next.
    static const Texture tex(1, kLattice2D, {3, 6, 12, 24});
    static const Texture fine(2, kLattice2D, {20, 40});
    const QColor base = groundColour(condition, level);
    const bool snow = condition == 3;
    fillHex(cell, kBase, 1.2, [&](QPointF rel) {
        // A flat disc without texture keeps the colour at the centre exactly equal to
        // groundColour's result, whatever the texture does there.
        if (std::hypot(rel.x(), rel.y()) < 2.5)
            return base; // the overview's sample point
        const double t = tex.at(rel), f = fine.at(rel);
        // For t and f between 0 and 1, ordinary ground varies from 0.82 to 1.12 times the base and
        // snow from 0.935 to 1.045, so snow stays much more even.
        return shade(base, (snow ? 0.95 : 0.86) + (snow ? 0.08 : 0.22) * t + (snow ? 0.03 : 0.08) * (f - 0.5));
    });
    // Tufts or drift lines, identical across hexes.
    sprinkle(cell, kBase, 3, 14, 4.0, [&](QPainter& p, QPointF q, double h) {
        // Marks near the centre are dropped so that they do not cover the sample point.
        if (std::hypot(q.x(), q.y()) < 4)
            return;
        p.setPen(QPen(snow ? rgb(190, 200, 214) : shade(base, h < 0.5 ? 0.72 : 1.18), 1.0, Qt::SolidLine,
                      Qt::RoundCap));
        p.drawLine(q, q + QPointF(h < 0.5 ? 1.2 : -1.0, -1.4));
    }, 1.0);
    // A few details that tell the variants apart, well inside the hex.
    QPainter p(&cell);
    smooth(p);
    p.translate(kBase);
    // The seed leaves out level, so a variant has its details in the same places at each level.
    // Condition 2 with variant 3 gives 200 + 21 + 1 = 222; with six variants the middle term stays
    // below 100, so two conditions never share a seed.
    Rng rng(uint64_t(condition * 100 + variant * 7 + 1));
    for (int k = 0; k < 3; ++k)
    {
        const QPointF q(rng.range(-22, 22), rng.range(-20, 20));
        // Both coordinates are drawn before this test, so a rejected detail uses up as many random
        // numbers as an accepted one. Rejected details are not replaced, which is why a tile may
        // show fewer than three.
        if (hex2D().inside(q) < 8 || std::hypot(q.x(), q.y()) < 5)
            continue;
        p.setPen(Qt::NoPen);
        if (snow)
        {
            p.setBrush(rgb(180, 188, 200));
            p.drawEllipse(q, 2.0, 1.0);
        }
        else if (condition == 2)
        {
            p.setBrush(rgb(70, 84, 96));
            p.drawEllipse(q, 2.6, 1.5); // a puddle
        }
        else
        {
            p.setBrush(rgb(150, 146, 130));
            p.drawEllipse(q, 1.3, 1.0); // a stone
        }
    }
}

Artwork baseSheet(const std::string& name, int condition)
{
    // Columns are variants and rows are levels, so the arguments are swapped on their way into
    // drawGround.
    return gridSheet("Map/" + name, 6, 14, kW, kH,
                     [condition](QImage& cell, int col, int row) { drawGround(cell, condition, row, col); });
}

// ----------------------------------------------------------------------------------------------
// 2DTerrain overlays.

void water(QImage& cell, bool shallow, int variant)
{
    static const Texture tex(41, kLattice2D, {3, 6, 12});
    static const Texture ripple(42, kLattice2D, {16, 32});
    const QColor deep = shallow ? rgb(88, 150, 176) : rgb(46, 92, 150);
    fillHex(cell, kPiece, 2.0, [&](QPointF rel) {
        if (std::hypot(rel.x(), rel.y()) < 2.5)
            return deep;
        const double t = tex.at(rel), r = ripple.at(rel);
        QColor c = shade(deep, 0.9 + 0.2 * t);
        // Ripple crests are a threshold on the finer texture, applied on top of the broad shading.
        if (r > 0.66)
            c = shade(c, 1.18);
        // This reuses the value that drives the shading, so the sandy patches fall where the water
        // is already at its lightest.
        if (shallow && t > 0.62)
            c = mix(c, rgb(176, 170, 124), 0.35);
        return c;
    });
    (void)variant;
}

void fieldOverlay(QImage& cell, int variant)
{
    static const Texture tex(51, kLattice2D, {3, 6});
    const QColor crop = rgb(200, 178, 92);
    fillHex(cell, kPiece, 2.0, [&](QPointF rel) {
        if (std::hypot(rel.x(), rel.y()) < 2.5)
            return crop;
        // Furrows that repeat with the hex lattice, so neighbouring fields line up.
        const double u = rel.x() / 52.0;
        const double v = (rel.y() - 30.0 * u) / 60.0;
        // The factors 10 and 5 must stay whole numbers. A step of (52, 30) to a neighbouring hex
        // adds 1 to u and 0 to v, which is 10 full turns; a step of (0, 60) adds 1 to v, which is
        // 5 full turns. The sine is unchanged either way, while a fractional factor would break
        // the furrows at the hexsides.
        const double s = std::sin(2 * M_PI * (10 * u + 5 * v));
        QColor c = shade(crop, 0.9 + 0.16 * tex.at(rel));
        if (s > 0.55)
            c = shade(c, 0.8);
        return c;
    });
    (void)variant;
}

// Chooses between two palettes for the same layout; normalGround gives the greener one.
void paddyOverlay(QImage& cell, bool normalGround)
{
    const QColor water = normalGround ? rgb(112, 150, 98) : rgb(120, 132, 126);
    const QColor shoot = normalGround ? rgb(86, 150, 58) : rgb(104, 122, 96);
    fillHex(cell, kPiece, 2.0, [&](QPointF rel) {
        // Dikes on a grid that repeats with the hex lattice.
        const double u = rel.x() / 52.0, v = (rel.y() - 30.0 * u) / 60.0;
        // Four divisions per lattice step make plots 13 pixels wide and 15 high. Multiplying the
        // fraction by that size turns it back into pixels, so the dikes are 1.4 pixels thick.
        const double fu = 4 * u - std::floor(4 * u), fv = 4 * v - std::floor(4 * v);
        if (fu * 13.0 < 1.4 || fv * 15.0 < 1.4)
            return rgb(132, 118, 80);
        // floor is needed for negative positions: -0.25 becomes -0.5, then -1, which is odd. A
        // plain cast would give 0 and double the square next to the axis.
        const int sx = int(std::floor(rel.x() * 2)) & 1, sy = int(std::floor(rel.y() * 2)) & 1;
        return (sx ^ sy) ? shoot : water;
    });
}

void grassOverlay(QImage& cell)
{
    static const Texture tex(61, kLattice2D, {4, 8, 16});
    const QColor g = rgb(150, 160, 74);
    fillHex(cell, kPiece, 2.0, [&](QPointF rel) { return shade(g, 0.85 + 0.25 * tex.at(rel)); });
    sprinkle(cell, kPiece, 62, 40, 2.4, [](QPainter& p, QPointF q, double h) {
        p.setPen(QPen(h < 0.5 ? rgb(110, 124, 48) : rgb(186, 190, 104), 1.0, Qt::SolidLine, Qt::RoundCap));
        // One random number sets both colour and lean: below 0.5 the blade is dark and tips to the
        // left, otherwise it is light and tips to the right or stands upright.
        p.drawLine(q + QPointF(0, 1.5), q + QPointF(h - 0.5, -1.8));
    }, -1.0);
}

void sandOverlay(QImage& cell)
{
    static const Texture tex(71, kLattice2D, {4, 8, 16});
    const QColor sand = rgb(222, 204, 150);
    fillHex(cell, kPiece, 2.0, [&](QPointF rel) {
        if (std::hypot(rel.x(), rel.y()) < 2.5)
            return sand;
        const double u = rel.x() / 52.0, v = (rel.y() - 30.0 * u) / 60.0;
        // Whole-number factors keep the ripples continuous across hexes, as in the field furrows.
        // The texture term shifts the phase and bends the ripples; it does not disturb the repeat
        // because it has the same lattice period.
        const double w = std::sin(2 * M_PI * (3 * u + 9 * v) + 3 * tex.at(rel));
        QColor c = shade(sand, 0.93 + 0.12 * tex.at(rel));
        if (w > 0.8)
            c = shade(c, 0.88);
        return c;
    });
}

void hardOverlay(QImage& cell)
{
    static const Texture tex(81, kLattice2D, {3, 6, 12, 24});
    const QColor ground = rgb(176, 156, 118);
    fillHex(cell, kPiece, 2.0, [&](QPointF rel) {
        if (std::hypot(rel.x(), rel.y()) < 2.5)
            return ground;
        const double t = tex.at(rel);
        QColor c = shade(ground, 0.88 + 0.24 * t);
        // Values close to 0.5 form thin contour lines through the smooth texture, and these serve
        // as cracks. Widening 0.012 thickens the lines.
        if (std::fabs(t - 0.5) < 0.012)
            c = rgb(120, 100, 76); // cracks
        return c;
    });
}

// Covers part of the hex and leaves the ground visible elsewhere. The alternative differs in
// texture, colour and stone seed, so the two kinds do not show the same patches.
void brokenOverlay(QImage& cell, bool alternative)
{
    static const Texture tex(91, kLattice2D, {4, 8, 16});
    static const Texture texAlt(92, kLattice2D, {3, 6, 12});
    const Texture& t = alternative ? texAlt : tex;
    const QColor scree = alternative ? rgb(132, 118, 100) : rgb(140, 124, 96);
    paintPixels(cell, cell.rect(), kPiece, [&](QPointF rel, QColor& out) {
        if (!inHex(rel, 2.0))
            return false;
        const double v = t.at(rel);
        // The centre is tested before the threshold, so it is painted even where the texture would
        // leave a gap.
        if (std::hypot(rel.x(), rel.y()) < 2.5)
        {
            out = scree;
            return true;
        }
        // Below 0.5 the pixel is declined. From there the brightness factor rises from 0.8 at v =
        // 0.5 to 1.0 at v = 1.
        if (v < 0.5)
            return false;
        out = shade(scree, 0.8 + 0.4 * (v - 0.5));
        return true;
    });
    // The stones ignore the patch mask, so they also lie on the ground visible between the
    // patches.
    sprinkle(cell, kPiece, alternative ? 94 : 93, 8, 5.0, [](QPainter& p, QPointF q, double h) {
        p.setPen(QPen(rgb(70, 62, 52), 0.8));
        p.setBrush(h < 0.5 ? rgb(150, 142, 130) : rgb(122, 114, 104));
        p.drawEllipse(q, 1.6 + h, 1.2 + h * 0.6);
    }, -2.0);
}

void roughOverlay(QImage& cell)
{
    sprinkle(cell, kPiece, 101, 10, 5.5, [](QPainter& p, QPointF q, double h) {
        QPolygonF rock;
        // The radius runs from 2.2 to 4.2 pixels, which is why the margin below keeps rock centres
        // 4 pixels inside the hex.
        const double r = 2.2 + 2.0 * h;
        for (int k = 0; k < 6; ++k)
        {
            const double a = k * M_PI / 3 + h * 2;
            // Every second corner is pulled in to 0.8 of the radius, and h also turns the outline
            // by up to 2 radians, so the rocks look irregular without further random numbers.
            rock << q + QPointF(std::cos(a) * r * (k % 2 ? 0.8 : 1.0), std::sin(a) * r * 0.8);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(rgb(54, 50, 44));
        p.drawPolygon(rock.translated(1.2, 1.2));
        p.setBrush(shade(rgb(150, 142, 128), 0.85 + 0.3 * h));
        p.drawPolygon(rock);
        p.setBrush(rgb(190, 184, 172));
        p.drawEllipse(q + QPointF(-r * 0.3, -r * 0.3), r * 0.3, r * 0.25);
    }, -4.0);
    // The overview samples the centre.
    QPainter p(&cell);
    smooth(p);
    p.setPen(Qt::NoPen);
    p.setBrush(rgb(142, 134, 120));
    p.drawEllipse(kPiece, 3.5, 3.0);
}

void brushOverlay(QImage& cell)
{
    // Shadow, crown and highlight are drawn bush by bush. With a radius of at most 4 pixels, the
    // 4.5 pixel margin keeps the crowns inside the hex.
    sprinkle(cell, kPiece, 111, 9, 6.0, [](QPainter& p, QPointF q, double h) {
        const double r = 2.4 + 1.6 * h;
        p.setPen(Qt::NoPen);
        p.setBrush(rgb(44, 58, 28));
        p.drawEllipse(q + QPointF(1, 1.2), r, r * 0.85);
        p.setBrush(shade(rgb(96, 118, 48), 0.9 + 0.2 * h));
        p.drawEllipse(q, r, r * 0.85);
        p.setBrush(rgb(130, 150, 70));
        p.drawEllipse(q + QPointF(-0.8, -0.8), r * 0.4, r * 0.35);
    }, -4.5);
    // A bush in the plain crown colour is placed over the centre last, so the centre always shows
    // brush whatever the scatter produced there.
    QPainter p(&cell);
    smooth(p);
    p.setPen(Qt::NoPen);
    p.setBrush(rgb(96, 118, 48));
    p.drawEllipse(kPiece, 3.2, 2.8);
}

void vineyardOverlay(QImage& cell)
{
    // Rows every 52/6 pixels, which repeat across the hexsides.
    paintPixels(cell, cell.rect(), kPiece, [&](QPointF rel, QColor& out) {
        if (!inHex(rel, 2.0))
            return false;
        // 520 is ten times 52, so it makes the fmod argument positive without moving the rows; a
        // negative argument would give a negative remainder and count as a row. The extra 0.5
        // places one row from -0.5 to 2.5 around the centre.
        const double gx = std::fmod(rel.x() + 520.0 + 0.5, 52.0 / 6.0);
        if (gx < 3.0)
        {
            // A brown pixel every five pixels stands for a stake. 600 keeps the remainder
            // non-negative, and as 600 and the hex steps of 30 and 60 are multiples of 5, stakes
            // line up between neighbours.
            const int leaf = int(std::floor(rel.y() + 600.0)) % 5;
            out = leaf == 0 ? rgb(70, 50, 34) : rgb(62, 104, 44);
            return true;
        }
        // Between rows the ground shows through, except at the centre, which is filled with leaf
        // colour.
        if (std::hypot(rel.x(), rel.y()) < 2.5)
        {
            out = rgb(62, 104, 44);
            return true;
        }
        return false;
    });
}

void marshOverlay(QImage& cell)
{
    static const Texture tex(121, kLattice2D, {4, 8, 16});
    paintPixels(cell, cell.rect(), kPiece, [&](QPointF rel, QColor& out) {
        if (!inHex(rel, 2.0))
            return false;
        const double v = tex.at(rel);
        // Pools appear where the texture exceeds 0.56, and always at the centre; the remaining
        // pixels are left to the ground below.
        if (std::hypot(rel.x(), rel.y()) < 2.5 || v > 0.56)
        {
            out = shade(rgb(78, 112, 118), 0.9 + 0.3 * (v - 0.5));
            return true;
        }
        return false;
    });
    sprinkle(cell, kPiece, 122, 22, 3.4, [](QPainter& p, QPointF q, double h) {
        p.setPen(QPen(h < 0.5 ? rgb(58, 84, 40) : rgb(108, 122, 58), 1.0, Qt::SolidLine, Qt::RoundCap));
        // The two strokes share a foot, which gives a small V-shaped tuft. Tufts are placed
        // without regard to the pools.
        p.drawLine(q + QPointF(0, 1.5), q + QPointF(-1.2, -1.8));
        p.drawLine(q + QPointF(0, 1.5), q + QPointF(1.2, -1.6));
    }, -1.5);
}

void impassibleOverlay(QImage& cell)
{
    static const Texture tex(131, kLattice2D, {3, 6, 12, 24});
    fillHex(cell, kPiece, 2.0, [&](QPointF rel) {
        const double t = tex.at(rel);
        const QColor rock = rgb(104, 96, 90);
        if (std::hypot(rel.x(), rel.y()) < 2.5)
            return rock;
        QColor c = shade(rock, 0.7 + 0.6 * t);
        // Peaks of the texture switch to a pale colour outright instead of continuing the shading.
        if (t > 0.7)
            c = rgb(206, 204, 200);
        return c;
    });
    sprinkle(cell, kPiece, 132, 8, 6.0, [](QPainter& p, QPointF q, double h) {
        p.setPen(QPen(rgb(40, 36, 34), 1.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(q, q + QPointF(2.5 + h, 3));
        p.drawLine(q, q + QPointF(-2.5, 3 + h));
    }, -3.0);
}

// Half of the hex's pixels dark in a checkerboard; with a binary mask this darkens by half.
void darkening(QImage& cell, QPointF centre, const std::function<bool(QPointF)>& area, int sheetX, int sheetY)
{
    for (int y = 0; y < cell.height(); ++y)
        for (int x = 0; x < cell.width(); ++x)
            if (((x + sheetX + y + sheetY) & 1) && area(QPointF(x + 0.5, y + 0.5) - centre))
                cell.setPixel(x, y, qRgb(0, 0, 8));
}

// Paints from the outside in: scattered earth, the raised rim, the floor, then a darker pit. The
// later ellipses cover the earlier ones, so the order matters. Shifting the inner two to the lower
// right makes the hollow look deep.
void craterPiece(QImage& cell, int variant)
{
    QPainter p(&cell);
    smooth(p);
    p.translate(kPiece);
    Rng rng(uint64_t(variant) + 241);
    // The radius cycles through 9, 10 and 11, so earth is thrown no farther than 18 pixels from
    // the centre.
    const double r = 9 + variant % 3;
    p.setPen(Qt::NoPen);
    for (int k = 0; k < 16; ++k)
    {
        const double a = rng.range(0, 2 * M_PI), d = rng.range(r, r + 7);
        p.setBrush(k % 2 ? rgb(96, 80, 60) : rgb(120, 102, 78));
        p.drawEllipse(QPointF(std::cos(a) * d, std::sin(a) * d * 0.9), rng.range(1, 2.4), rng.range(1, 2));
    }
    p.setBrush(rgb(116, 96, 70));
    p.drawEllipse(QPointF(0, 0), r + 2, r * 0.9 + 2);
    p.setBrush(rgb(58, 46, 36));
    p.drawEllipse(QPointF(0.6, 0.6), r, r * 0.9);
    p.setBrush(rgb(38, 30, 24));
    p.drawEllipse(QPointF(1.5, 1.5), r * 0.55, r * 0.5);
}

void wreckage(QImage& cell, int variant)
{
    // Generic wreckage: ash, burnt stumps and debris; it also covers a wrecked railway.
    drawForest(cell, kPiece, Forest::Burnt, 0, variant);
}

// Bridges across the whole hex along the axis of group g.
void bridgePiece(QImage& cell, int kind, int group, bool destroyed)
{
    const HexShape& hex = hex2D();
    static const int axis[3][2] = {{kUp, kDn}, {kUpR, kDnL}, {kDnR, kUpL}};
    const QPointF a = hex.midpoint(axis[group][0]), b = hex.midpoint(axis[group][1]);
    // d is the unit vector along the bridge and n the one across it. The rest is expressed in
    // these two, so one drawing works for the three directions.
    const QPointF d = (b - a) / std::hypot(b.x() - a.x(), b.y() - a.y());
    const QPointF n(-d.y(), d.x());
    // The deck runs 3 pixels past both hexsides so that it meets what lies in the next hex.
    const QPointF from = a - d * 3.0, to = b + d * 3.0;
    QPainter p(&cell);
    smooth(p);
    p.translate(kPiece);
    const double half[4] = {3.5, 4.5, 5.5, 4.5};
    const QColor deck[4] = {rgb(138, 100, 64), rgb(170, 160, 140), rgb(150, 150, 152), rgb(96, 90, 84)};
    const double h = half[kind];
    auto quad = [&](QPointF s, QPointF e, double w) {
        return QPolygonF({s + n * w, e + n * w, e - n * w, s - n * w});
    };
    // Shadow on the water, then the deck.
    p.setPen(Qt::NoPen);
    p.setBrush(rgb(24, 40, 60));
    const QPointF mid = (from + to) / 2;
    // A destroyed bridge loses the middle 12 pixels, 6 on either side of the centre.
    const QPointF gapA = mid - d * 6.0, gapB = mid + d * 6.0;
    // Returns one strip, or two with the gap between them. Shadow and deck both use it, so the
    // shadow breaks where the deck does.
    auto deckParts = [&](double w) {
        std::vector<QPolygonF> parts;
        if (destroyed)
        {
            parts.push_back(quad(from, gapA, w));
            parts.push_back(quad(gapB, to, w));
        }
        else
        {
            parts.push_back(quad(from, to, w));
        }
        return parts;
    };
    for (const QPolygonF& q : deckParts(h))
        p.drawPolygon(q.translated(1.6, 2.0));
    p.setPen(QPen(shade(deck[kind], 0.5), 0.9));
    p.setBrush(deck[kind]);
    for (const QPolygonF& q : deckParts(h))
        p.drawPolygon(q);
    if (kind == 0)
    {
        // Planks.
        p.setPen(QPen(rgb(96, 66, 40), 0.8));
        const double len = std::hypot(to.x() - from.x(), to.y() - from.y());
        for (double s = 1.5; s < len; s += 2.5)
        {
            const QPointF c = from + d * s;
            // The limit is a little more than the 6 pixel half-gap, so a plank's stroke does not
            // hang over the broken edge.
            if (destroyed && std::hypot(c.x() - mid.x(), c.y() - mid.y()) < 6.5)
                continue;
            p.drawLine(c + n * h, c - n * h);
        }
    }
    else if (kind == 3)
    {
        // Girders and rails.
        p.setPen(QPen(rgb(40, 40, 44), 1.0));
        for (double side : {-1.0, 1.0})
        {
            if (destroyed)
            {
                p.drawLine(from + n * (side * 1.8), gapA + n * (side * 1.8));
                p.drawLine(gapB + n * (side * 1.8), to + n * (side * 1.8));
            }
            else
            {
                p.drawLine(from + n * (side * 1.8), to + n * (side * 1.8));
            }
        }
    }
    else
    {
        // Parapets.
        p.setPen(QPen(shade(deck[kind], 1.3), 1.0));
        for (double side : {-1.0, 1.0})
        {
            const QPointF o = n * (side * (h - 0.8));
            if (destroyed)
            {
                p.drawLine(from + o, gapA + o);
                p.drawLine(gapB + o, to + o);
            }
            else
            {
                p.drawLine(from + o, to + o);
            }
        }
    }
    if (destroyed)
    {
        Rng rng(uint64_t(kind * 10 + group));
        p.setPen(Qt::NoPen);
        for (int k = 0; k < 7; ++k)
        {
            p.setBrush(k % 2 ? rgb(80, 70, 60) : rgb(120, 110, 96));
            // Debris stays within 5 pixels of the middle along the bridge, inside the gap, and
            // within the deck's width across it.
            p.drawEllipse(mid + d * rng.range(-5, 5) + n * rng.range(-h, h), 1.4, 1.1);
        }
    }
}

// Maps the sheet layout to drawing calls: the row picks the feature and the column usually the
// variant. The row numbers are the sheet's format, so inserting a case would shift the later
// features.
void terrainCell(QImage& cell, int col, int row)
{
    const int v = col;
    switch (row)
    {
    case 0:
        sandOverlay(cell);
        break;
    case 1:
        water(cell, true, v);
        break;
    case 2:
        water(cell, false, v);
        break;
    case 3:
        drawForest(cell, kPiece, Forest::Trees, 0, v);
        break;
    case 4:
        drawForest(cell, kPiece, Forest::Conifers, 0, v);
        break;
    case 5:
        // The mask 63 has six bits set, one per hexside. Column 0 passes a point near the upper
        // left of the hex; the other columns pass one so far away that it cannot fall in the cell.
        drawSettlement(cell, kPiece, Settlement::City, 63, v, false, col == 0 ? QPointF(-19.5, -16.5) : QPointF(1e9, 1e9));
        break;
    case 6:
        drawSettlement(cell, kPiece, Settlement::Village, 0, v, false,
                       col == 0 ? QPointF(-19.5, -16.5) : QPointF(1e9, 1e9));
        break;
    case 7:
        drawSettlement(cell, kPiece, Settlement::Town, 63, v, false, col == 0 ? QPointF(-13.5, -16.5) : QPointF(1e9, 1e9));
        break;
    case 8:
        fieldOverlay(cell, v);
        break;
    case 9:
        paddyOverlay(cell, false);
        break;
    case 10:
        paddyOverlay(cell, true);
        break;
    case 11:
        grassOverlay(cell);
        break;
    case 12:
    case 13:
        // The two rows form one run of twelve variants: row 13, column 2 gives variant 8.
        drawForest(cell, kPiece, Forest::Jungle, 0, v + (row - 12) * 6);
        break;
    case 14:
        brokenOverlay(cell, false);
        break;
    case 15:
        // Three columns per bridge kind, one for each direction. Rows 15 and 16 hold kinds 0 to 3
        // intact, and rows 17 and 18 repeat them destroyed: row 18, column 4 is kind 3, group 1.
        bridgePiece(cell, col < 3 ? 0 : 1, col % 3, false);
        break;
    case 16:
        bridgePiece(cell, col < 3 ? 2 : 3, col % 3, false);
        break;
    case 17:
        bridgePiece(cell, col < 3 ? 0 : 1, col % 3, true);
        break;
    case 18:
        bridgePiece(cell, col < 3 ? 2 : 3, col % 3, true);
        break;
    case 19:
        drawSettlement(cell, kPiece, Settlement::Industrial, 63, v, false,
                       col == 0 ? QPointF(-19.5, -16.5) : QPointF(1e9, 1e9));
        break;
    case 20:
        hardOverlay(cell);
        break;
    case 21:
        drawOrchard(cell, kPiece, v, false);
        break;
    case 22:
        marshOverlay(cell);
        break;
    case 23:
        // Three different things share this row: column 0 is the impassable overlay, columns 1 and
        // 2 are the darkening masks, and the rest stays empty. The masks use the exact hex without
        // a bleed.
        if (col == 0)
            impassibleOverlay(cell);
        else if (col == 1 || col == 2)
            darkening(cell, kPiece, [](QPointF rel) { return hex2D().inside(rel) >= 0.0; }, col * kW, row * kH);
        break;
    case 24:
        craterPiece(cell, v);
        break;
    case 25:
        wreckage(cell, v);
        break;
    case 26:
        drawForest(cell, kPiece, Forest::BurntJungle, 0, v);
        break;
    case 27:
        drawOrchard(cell, kPiece, v, true);
        break;
    case 28:
        drawSettlement(cell, kPiece, Settlement::Village, 0, v, true);
        break;
    case 29:
        drawSettlement(cell, kPiece, Settlement::Town, 63, v, true);
        break;
    case 30:
        drawSettlement(cell, kPiece, Settlement::City, 63, v, true);
        break;
    case 31:
        drawSettlement(cell, kPiece, Settlement::Industrial, 63, v, true);
        break;
    case 32:
        roughOverlay(cell);
        break;
    case 33:
        brushOverlay(cell);
        break;
    case 34:
        vineyardOverlay(cell);
        break;
    case 35:
        drawSettlement(cell, kPiece, Settlement::CityAlt, 63, v, false);
        break;
    case 36:
        brokenOverlay(cell, true);
        break;
    case 37:
        drawSettlement(cell, kPiece, Settlement::CityAlt, 63, v, true);
        break;
    default:
        break;
    }
}

// The darkening cells at 50 %: halving would blur the pattern, so it is painted again at that size.
void redrawHalfDarkening(QImage& half, int row, const HexShape& hexAtHalf, QPointF centreAtHalf, int cellW, int cellH)
{
    for (int col = 1; col <= 2; ++col)
    {
        // For row 23 and a half cell of 38 by 31, column 1 starts at (38, 713).
        const int x0 = col * cellW, y0 = (row * cellH * 2) / 2;
        for (int y = 0; y < cellH; ++y)
            for (int x = 0; x < cellW; ++x)
            {
                const QPointF rel = QPointF(x + 0.5, y + 0.5) - centreAtHalf;
                const bool in = hexAtHalf.inside(rel * 2.0) >= 0.0;
                const bool dark = ((x0 + x + y0 + y) & 1) != 0;
                // Each pixel of the cell is written, with kKey where it is not dark, so nothing of
                // the scaled-down pattern survives.
                half.setPixel(x0 + x, y0 + y, in && dark ? qRgb(0, 0, 8) : kKey);
            }
    }
}

// ----------------------------------------------------------------------------------------------
// Connection pieces.

Artwork connectionSheet(const std::string& name, Way way)
{
    return gridSheet("Map/" + name, 6, 12, kW, kH, [way](QImage& cell, int col, int row) {
        const int i = row * 6 + col;
        // The 6 by 12 grid has 72 cells but 67 combinations are used, so the last five stay blank.
        // The test has to come before the table is read.
        if (i >= 67)
            return;
        std::vector<QPointF> ends;
        for (int s = 0; s < 6; ++s)
            if (kT2D[i] & (1 << s))
                ends.push_back(kPiece + hex2D().midpoint(s));
        QPainter p(&cell);
        drawWay(p, way, kPiece, ends, 1.0);
    });
}

// Uses the same table and order as connectionSheet, so the clearing at an index has lanes towards
// the sides that the way at that index reaches.
Artwork clearingSheet(const std::string& name, int kind)
{
    return gridSheet("Map/" + name, 6, 12, kW, kH, [kind](QImage& cell, int col, int row) {
        const int i = row * 6 + col;
        if (i >= 67)
            return;
        const int lanes = kT2D[i];
        if (kind == 0)
            drawForest(cell, kPiece, (i % 2) ? Forest::Conifers : Forest::Trees, lanes, i % 6);
        else if (kind == 1)
            drawForest(cell, kPiece, Forest::Jungle, lanes, i % 6);
        else
            drawSettlement(cell, kPiece, Settlement::Village, lanes, i % 6, false);
    });
}

// ----------------------------------------------------------------------------------------------
// Hexside pieces: column by side (Dn, Up, UpL, DnR, DnL, UpR), row by feature.

constexpr int kSideOfColumn[6] = {kDn, kUp, kUpL, kDnR, kDnL, kUpR};

void sidePiece(QImage& cell, int col, int row)
{
    const int side = kSideOfColumn[col];
    const bool lower = side == kDn || side == kDnR || side == kDnL;
    // Moving the hex centre away from the drawn side brings that side well into the cell. The
    // bottom side lies 30 pixels below the centre: from y = 31 it would be at 61, at the very edge
    // of a 62 pixel cell, while from y = 21 it is at 51, with room for strokes on both sides.
    const QPointF centre = kPiece + QPointF(0, lower ? -10 : 10); // the hex centre in this cell
    const HexShape& hex = hex2D();
    // Side s runs from corner s to corner s + 1, and the modulo closes the ring at the last side.
    const QPointF a = centre + hex.corner[size_t(side)], b = centre + hex.corner[size_t((side + 1) % 6)];
    const QPointF d = (b - a) / std::hypot(b.x() - a.x(), b.y() - a.y());
    // This points inwards because the corners run clockwise on screen: along the top side d is (1,
    // 0) and the result is (0, 1), downwards. Reversing a and b would put beaches and cliffs in
    // the wrong hex.
    const QPointF in(-d.y(), d.x()); // towards the hex centre
    // Extending both ends by 1.5 pixels makes pieces on adjoining sides overlap at the corner.
    const QPointF a1 = a - d * 1.5, b1 = b + d * 1.5;
    QPainter p(&cell);
    smooth(p);
    Rng rng(uint64_t(row * 16 + col));
    const double len = std::hypot(b1.x() - a1.x(), b1.y() - a1.y());
    // A positive offset moves the stroke into the hex, a negative one out of it.
    auto line = [&](QColor c, double w, double offset) {
        p.setPen(QPen(c, w, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(a1 + in * offset, b1 + in * offset);
    };
    // Calls f at even distances, including both ends, and passes the fraction of the way along.
    // The step is rounded to fit: a length of 34 with step 3 gives n = 11, twelve calls about 3.09
    // apart. The minimum of 1 avoids dividing by zero.
    auto along = [&](double step, const std::function<void(QPointF, double)>& f) {
        const int n = std::max(1, int(std::lround(len / step)));
        for (int k = 0; k <= n; ++k)
            f(a1 + d * (len * k / n), double(k) / n);
    };
    switch (row)
    {
    case 0: // tank ditch: a dark trench with spoil on both lips
        line(rgb(150, 128, 92), 7.0, 0);
        // The narrower dark stroke over the 7 pixel one leaves 1.7 pixels of spoil visible on
        // either side.
        line(rgb(60, 46, 34), 3.6, 0);
        along(3.0, [&](QPointF q, double) {
            p.setPen(QPen(rgb(40, 32, 24), 0.9));
            p.drawLine(q + in * 1.6, q - in * 1.6);
        });
        break;
    case 1: // hedge
        line(rgb(30, 52, 24), 4.6, 0);
        along(2.8, [&](QPointF q, double) {
            p.setPen(Qt::NoPen);
            p.setBrush(rgb(26, 46, 22));
            p.drawEllipse(q + QPointF(0.8, 0.9), 2.9, 2.9);
            p.setBrush(shade(rgb(60, 108, 40), 0.9 + 0.2 * rng.unit()));
            p.drawEllipse(q, 2.7, 2.7);
            p.setBrush(rgb(96, 146, 62));
            p.drawEllipse(q + QPointF(-0.8, -0.8), 1.1, 1.1);
        });
        break;
    case 2: // stone wall
        line(rgb(70, 66, 60), 3.6, 0);
        line(rgb(170, 164, 150), 2.0, 0);
        along(3.0, [&](QPointF q, double) {
            p.setPen(QPen(rgb(90, 86, 80), 0.7));
            p.drawLine(q + in * 1.0, q - in * 1.0);
        });
        break;
    case 3: // high wall
        line(rgb(40, 36, 34), 5.0, 0);
        line(rgb(150, 136, 120), 3.2, 0);
        line(rgb(200, 190, 170), 1.0, 0.9);
        break;
    case 4: // shore: a beach inside the water hex
    {
        QPolygonF band({a1, b1, b1 + in * 5.0, a1 + in * 5.0});
        p.setPen(Qt::NoPen);
        p.setBrush(rgb(206, 190, 136));
        p.drawPolygon(band);
        // The pale surf line sits just past the beach's 5 pixel inner edge, so it is drawn after
        // the band.
        line(rgb(226, 236, 240), 1.2, 5.2);
        break;
    }
    case 5: // cliff: rock face inside the lower hex, hachures up to the side
    {
        QPolygonF band({a1, b1, b1 + in * 6.0, a1 + in * 6.0});
        p.setPen(Qt::NoPen);
        p.setBrush(rgb(112, 100, 88));
        p.drawPolygon(band);
        along(2.6, [&](QPointF q, double) {
            p.setPen(QPen(rgb(50, 42, 36), 1.1, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(q, q + in * 6.0);
        });
        // Drawn last, so that the cliff's edge covers the starts of the hachures.
        line(rgb(40, 34, 30), 1.4, 0);
        break;
    }
    case 6: // embankment: a grassy slope with tick marks
        // A 4 pixel stroke centred 2 pixels in covers the strip from the side to 4 pixels inside,
        // the same depth as the tick marks.
        line(rgb(120, 132, 70), 4.0, 2.0);
        along(3.0, [&](QPointF q, double) {
            p.setPen(QPen(rgb(70, 80, 40), 1.0, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(q, q + in * 4.0);
        });
        break;
    case 7: // escarpment: lighter, shorter hachures
        along(3.0, [&](QPointF q, double t) {
            p.setPen(QPen(rgb(108, 88, 60), 1.1, Qt::SolidLine, Qt::RoundCap));
            // The length swings between 3 and 5 pixels along the side: 3 at t = 0, and about 5
            // near t = 0.17, where the sine peaks.
            p.drawLine(q, q + in * (3.0 + 2.0 * std::fabs(std::sin(t * 9))));
        });
        line(rgb(90, 72, 50), 1.2, 0);
        break;
    case 8: // hedge row: a line of trees
        along(4.0, [&](QPointF q, double) {
            p.setPen(Qt::NoPen);
            p.setBrush(rgb(22, 40, 20));
            p.drawEllipse(q + QPointF(1, 1.2), 3.4, 3.4);
            p.setBrush(shade(rgb(56, 104, 42), 0.9 + 0.2 * rng.unit()));
            p.drawEllipse(q, 3.3, 3.3);
            p.setBrush(rgb(88, 140, 60));
            p.drawEllipse(q + QPointF(-1, -1), 1.4, 1.4);
        });
        break;
    case 9: // dune ridge
        line(rgb(196, 174, 116), 6.0, 0);
        line(rgb(236, 220, 170), 2.0, -1.0);
        break;
    case 10: // fence: posts and a rail
        line(rgb(120, 90, 56), 1.1, 0);
        along(3.5, [&](QPointF q, double) {
            p.setPen(Qt::NoPen);
            p.setBrush(rgb(80, 56, 34));
            p.drawEllipse(q, 1.0, 1.0);
        });
        break;
    case 11: // dike: a raised bank with a path on top
        line(rgb(96, 120, 60), 7.0, 0);
        line(rgb(150, 136, 96), 2.4, 0);
        break;
    case 12: // reef: rocks in the water
        along(2.8, [&](QPointF q, double) {
            // The jitter across the side breaks up the line of rocks; foam and rock use the same
            // shifted point, so they stay together.
            const QPointF j = q + in * rng.range(-1.5, 1.5);
            p.setPen(Qt::NoPen);
            p.setBrush(rgb(220, 236, 240));
            p.drawEllipse(j, 2.4, 2.0);
            p.setBrush(rgb(96, 90, 84));
            p.drawEllipse(j, 1.6, 1.3);
        });
        break;
    case 13: // works: sandbags along the side, inside the hex
        line(rgb(86, 70, 46), 3.6, 3.0);
        along(2.4, [&](QPointF q, double) {
            p.setPen(QPen(rgb(96, 82, 56), 0.6));
            p.setBrush(rgb(188, 170, 120));
            p.drawEllipse(q + in * 3.0, 1.3, 1.3);
        });
        break;
    default:
        break;
    }
}

} // namespace

// Registers one entry per sheet. Nothing is drawn here: the lambdas do the work when they are
// called with a context, so they hold their data by value.
void addTerrain2D(std::vector<Entry>& entries)
{
    // The position in this array is also the condition number given to drawGround, so the order
    // matters: index 2 gets puddles and index 3 is snow.
    const char* bases[4] = {"2DNormal", "2DSoft", "2DMud", "2DSnow"};
    for (int c = 0; c < 4; ++c)
        entries.push_back({bases[c], [c, bases](Context& ctx) { ctx.sink.add(baseSheet(bases[c], c)); }});
    entries.push_back({"2DTerrain", [](Context& ctx) {
                           // The 38 rows match cases 0 to 37 of terrainCell; a new feature needs
                           // both changed.
                           Artwork art = gridSheet("Map/2DTerrain", 6, 38, kW, kH, terrainCell);
                           art.fixHalf = [](QImage& half) {
                               // Row 23 is the darkening row of terrainCell, and (19, 15.5) is
                               // kPiece halved.
                               redrawHalfDarkening(half, 23, hex2D(), QPointF(19, 15.5), kW / 2, kH / 2);
                           };
                           ctx.sink.add(art);
                       }});
    const std::pair<const char*, Way> ways[] = {{"2DTrails", Way::Trail},   {"2DSecondary", Way::Secondary},
                                                {"2DPrimary", Way::Primary}, {"2DRail", Way::Rail},
                                                {"2DStreams", Way::Stream},  {"2DGully", Way::Gully},
                                                {"2DTrench", Way::Trench}};
    for (const auto& [name, way] : ways)
    {
        // Plain copies, because a C++17 lambda may not capture a structured binding, and because
        // the entry outlives this loop.
        const std::string n = name;
        const Way w = way;
        entries.push_back({n, [n, w](Context& ctx) { ctx.sink.add(connectionSheet(n, w)); }});
    }
    entries.push_back({"2DTrees", [](Context& ctx) { ctx.sink.add(clearingSheet("2DTrees", 0)); }});
    entries.push_back({"2DJungle", [](Context& ctx) { ctx.sink.add(clearingSheet("2DJungle", 1)); }});
    entries.push_back({"2DVillages", [](Context& ctx) { ctx.sink.add(clearingSheet("2DVillages", 2)); }});
    entries.push_back({"2DSides", [](Context& ctx) { ctx.sink.add(gridSheet("Map/2DSides", 6, 14, kW, kH, sidePiece)); }});
}

} // namespace artgen
