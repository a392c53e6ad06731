/*
 * Builds silhouettes as vector outlines in 100 % cell coordinates, sorts their pieces into body,
 * metal, white and red, and paints these layers over one common rim. Small shape helpers feed the
 * figure and weapon builders, which teamParts and flatWeaponParts choose by role, or by arm and
 * cell size. paint then scales the result, so both map sizes come from the same coordinates.
 * flatHalves works on a sheet that is already halved: it redraws cells through a callback and
 * writes them over the halved pixels.
 */
#include "CounterArt.h"

#include "Draw.h"
#include "Picture.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace artgen
{

namespace
{

const QColor kRim(238, 232, 206);
const QColor kMetalFill(26, 26, 24);
const QColor kWhiteFill(244, 242, 234);
const QColor kRedFill(196, 30, 30);

// The parts of a picture: figures in cloth, weapons in dark metal drawn over them, and small
// white and red marks over both. Every part gets the light rim.
struct Parts
{
    QPainterPath body, metal, white, red;
};

void unite(QPainterPath& into, const QPainterPath& piece)
{
    // A true union, not addPath: overlapping subpaths would cancel out under the default odd-even
    // fill and leave holes, and the rim would also run along the seams inside the shape.
    into = into.united(piece);
}

// Turns a line into a rectangle with square ends by stepping half the width to either side along
// the normal. From (0,0) to (10,0) at width 2 the normal is (0,1), giving the corners (0,1),
// (10,1), (10,-1) and (0,-1).
QPainterPath barPath(QPointF a, QPointF b, double width)
{
    const QPointF d = b - a;
    const double len = std::hypot(d.x(), d.y());
    QPainterPath path;
    // Without a length there is no direction to divide by; the empty path adds nothing to a union.
    if (len <= 0)
        return path;
    const QPointF n(-d.y() / len * width / 2, d.x() / len * width / 2);
    QPolygonF poly;
    poly << a + n << b + n << b - n << a - n << a + n;
    path.addPolygon(poly);
    path.closeSubpath();
    return path;
}

void bar(QPainterPath& into, QPointF a, QPointF b, double width)
{
    unite(into, barPath(a, b, width));
}

void rect(QPainterPath& into, QRectF r, double round = 0)
{
    QPainterPath path;
    if (round > 0)
        path.addRoundedRect(r, round, round);
    else
        path.addRect(r);
    unite(into, path);
}

void ellipse(QPainterPath& into, QPointF c, double rx, double ry)
{
    QPainterPath path;
    path.addEllipse(c, rx, ry);
    unite(into, path);
}

void polygon(QPainterPath& into, std::initializer_list<QPointF> points)
{
    QPolygonF poly(points);
    poly << *points.begin();
    QPainterPath path;
    path.addPolygon(poly);
    path.closeSubpath();
    unite(into, path);
}

// Headgear: a steel helmet, or a soft cap for a figure in civilian dress.
void head(Parts& parts, QPointF c, double s, bool cap, bool gasMask, int dir)
{
    ellipse(parts.body, c, 2.7 * s, 2.7 * s);
    if (cap)
        rect(parts.body, QRectF(c.x() - 2.9 * s, c.y() - 3.6 * s, 5.8 * s, 2.2 * s), 0.8 * s);
    else
        ellipse(parts.body, c + QPointF(0, -1.2 * s), 3.8 * s, 2.4 * s);
    if (gasMask)
        ellipse(parts.metal, c + QPointF(dir * 2.6 * s, 1.2 * s), 1.5 * s, 1.5 * s);
}

struct Look
{
    bool cap = false;
    bool gasMask = false;
};

// Heights count upwards from the feet in units of s, 24 of them to h. Helmet and cap both end at
// 24.6 units, so with h = 24 and feet at 34 the top lies at y = 9.4. The body is symmetrical, and
// dir turns only the gas mask.
void standing(Parts& parts, double cx, double feet, double h, const Look& look, int dir = 1)
{
    const double s = h / 24.0;
    head(parts, {cx, feet - 21.0 * s}, s, look.cap, look.gasMask, dir);
    rect(parts.body, QRectF(cx - 3.7 * s, feet - 18.3 * s, 7.4 * s, 9.6 * s), 1.6 * s);
    rect(parts.body, QRectF(cx - 3.3 * s, feet - 9.4 * s, 3.0 * s, 9.4 * s));
    rect(parts.body, QRectF(cx + 0.3 * s, feet - 9.4 * s, 3.0 * s, 9.4 * s));
}

// Uses the units of standing, with the head 5.5 lower. dir is 1 or -1 and mirrors both legs, so
// the two men of a crew can face each other.
void kneeling(Parts& parts, double cx, double feet, double h, const Look& look, int dir)
{
    const double s = h / 24.0;
    head(parts, {cx, feet - 15.5 * s}, s, look.cap, look.gasMask, dir);
    rect(parts.body, QRectF(cx - 3.6 * s, feet - 12.8 * s, 7.2 * s, 8.4 * s), 1.6 * s);
    bar(parts.body, {cx, feet - 5.0 * s}, {cx + dir * 6.0 * s, feet - 5.0 * s}, 3.4 * s);
    bar(parts.body, {cx + dir * 6.0 * s, feet - 6.4 * s}, {cx + dir * 6.0 * s, feet}, 3.0 * s);
    bar(parts.body, {cx - dir * 1.0 * s, feet - 4.0 * s}, {cx - dir * 4.6 * s, feet - 1.2 * s}, 3.0 * s);
}

// Lying on the ground, head towards dir.
void prone(Parts& parts, double cx, double feet, double h, const Look& look, int dir)
{
    const double s = h / 24.0;
    rect(parts.body, QRectF(cx - 8.5 * s, feet - 4.8 * s, 17.0 * s, 4.8 * s), 2.0 * s);
    head(parts, {cx + dir * 10.6 * s, feet - 5.4 * s}, s, look.cap, look.gasMask, dir);
}

// A rifle held upright at the side of a standing figure, the muzzle above the head.
void rifleAtSide(Parts& parts, double cx, double feet, double h)
{
    // Lengths follow the figure's height but the bar widths are fixed, so the rifle is as thick on
    // a small man as on a tall one. The muzzle at 25.5 units clears the helmet's 24.6.
    const double s = h / 24.0;
    const double x = cx + 4.9 * s;
    bar(parts.metal, {x, feet - 2.0 * s}, {x, feet - 9.0 * s}, 2.6);
    bar(parts.metal, {x, feet - 8.5 * s}, {x, feet - 25.5 * s}, 1.7);
}

void smgAcross(Parts& parts, double cx, double feet, double h)
{
    const double s = h / 24.0;
    bar(parts.metal, {cx - 2.0 * s, feet - 11.0 * s}, {cx + 7.5 * s, feet - 15.5 * s}, 2.6);
    bar(parts.metal, {cx + 2.8 * s, feet - 13.2 * s}, {cx + 3.4 * s, feet - 8.6 * s}, 1.9);
}

// A machine gun on its tripod, in a 36 x 20 box, muzzle to the right.
void machineGun(Parts& parts, const QTransform& t)
{
    // The gun is assembled in its own box and mapped at the end, so t scales the bar widths along
    // with the lengths. One drawing thus serves both the gunner's team and the weapon cell.
    QPainterPath g;
    bar(g, {1.2, 4.5}, {2.2, 10.5}, 2.2);
    rect(g, QRectF(2, 3.5, 9.5, 6.5));
    rect(g, QRectF(11, 4.6, 14, 4.4));
    bar(g, {25, 6.8}, {34.5, 6.8}, 2.0);
    rect(g, QRectF(32.8, 5.0, 3.2, 3.6));
    rect(g, QRectF(4, 10, 6, 4.5));
    bar(g, {12.5, 9}, {4.5, 19.5}, 2.3);
    bar(g, {14.5, 9}, {26, 19.5}, 2.3);
    bar(g, {13.5, 9}, {14.5, 19.2}, 1.8);
    unite(parts.metal, t.map(g));
}

// A mortar: the tube on its baseplate and bipod, in a 30 x 30 box.
void mortar(Parts& parts, const QTransform& t)
{
    QPainterPath g;
    polygon(g, {{0, 30}, {16, 30}, {14, 26.8}, {2, 26.8}});
    bar(g, {8, 27.5}, {22, 3.5}, 4.8);
    bar(g, {21.2, 4.8}, {23.4, 1.0}, 6.4);
    bar(g, {18.2, 12}, {13.5, 30}, 2.0);
    bar(g, {18.2, 12}, {24.5, 30}, 2.0);
    bar(g, {15.2, 22.5}, {22.6, 22.5}, 1.8);
    unite(parts.metal, t.map(g));
}

// A long anti-tank rifle with its muzzle brake and bipod, in a 40 x 12 box, muzzle to the right.
void antiTankRifle(Parts& parts, const QTransform& t)
{
    QPainterPath g;
    polygon(g, {{0, 2.2}, {7, 3.0}, {7, 6.4}, {0, 7.6}});
    bar(g, {6, 4.6}, {37, 4.0}, 2.6);
    rect(g, QRectF(35.5, 2.0, 4.5, 4.2));
    rect(g, QRectF(11, 5.5, 3.5, 4.0));
    bar(g, {30, 4.4}, {26.5, 12}, 1.8);
    bar(g, {30, 4.4}, {33.5, 12}, 1.8);
    unite(parts.metal, t.map(g));
}

// A recoilless gun or rocket launcher on a low tripod, in a 34 x 20 box.
void tubeOnTripod(Parts& parts, const QTransform& t)
{
    QPainterPath g;
    bar(g, {1, 8.5}, {33, 6.5}, 4.6);
    rect(g, QRectF(12, 2.0, 5, 3.5));
    bar(g, {16, 9}, {8, 19.5}, 2.2);
    bar(g, {17, 9}, {26, 19.5}, 2.2);
    bar(g, {16.5, 9}, {17, 19}, 1.8);
    unite(parts.metal, t.map(g));
}

// Light weapons stand upright in a 10 x 34 cell, muzzle up.
void uprightRifle(Parts& parts, bool scope)
{
    polygon(parts.metal, {{2.3, 33.6}, {7.7, 33.6}, {6.7, 25}, {5.6, 23}, {4.4, 23}, {3.3, 25}});
    bar(parts.metal, {5, 24}, {5, 9}, 2.6);
    bar(parts.metal, {5, 10}, {5, 0.8}, 1.6);
    bar(parts.metal, {5, 18}, {7.8, 16.8}, 1.3);
    if (scope)
        rect(parts.metal, QRectF(5.4, 10.5, 2.8, 7.0), 0.8);
}

void uprightSmg(Parts& parts)
{
    polygon(parts.metal, {{3, 33.4}, {7, 33.4}, {6.3, 27}, {3.7, 27}});
    bar(parts.metal, {5, 27.5}, {5, 10}, 3.0);
    bar(parts.metal, {5, 11}, {5, 4}, 1.6);
    bar(parts.metal, {6, 20.5}, {8.6, 15.5}, 2.3);
}

void uprightLmg(Parts& parts)
{
    polygon(parts.metal, {{2.3, 33.6}, {7.7, 33.6}, {6.7, 25.5}, {3.3, 25.5}});
    bar(parts.metal, {5, 26}, {5, 8}, 3.2);
    bar(parts.metal, {5, 9}, {5, 0.8}, 1.7);
    bar(parts.metal, {5, 6.5}, {1.3, 13.5}, 1.3);
    bar(parts.metal, {5, 6.5}, {8.7, 13.5}, 1.3);
    bar(parts.metal, {5.5, 17.5}, {8.8, 21.5}, 2.4);
}

void uprightTube(Parts& parts)
{
    bar(parts.metal, {5, 33.5}, {5, 1.0}, 4.4);
    bar(parts.metal, {5.5, 21}, {8.8, 25}, 1.7);
    rect(parts.metal, QRectF(1.0, 12, 2.0, 3.5));
}

// Paints the parts into a cell drawn at `scale` times the 100 % coordinates; the rim is about
// 1.3 pixels wide at 100 % and 1 pixel at 50 %.
void paint(QImage& cell, const Parts& parts, const QColor& cloth, double scale, double rim)
{
    QPainter p(&cell);
    smooth(p);
    p.scale(scale, scale);
    // The pen is measured before scaling and centred on the outline, so its inner half is painted
    // over. Scale 0.5 with rim 0.8 gives a width of 3.2, which is 1.6 pixels in the cell, 0.8 of
    // them outside the shape.
    const double width = 2.0 * rim / scale;
    const QPen rimPen(kRim, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // Stroking the union keeps the rim off the borders between layers. It has to come before the
    // fills, which cover its inner half.
    QPainterPath all = parts.body.united(parts.metal).united(parts.white).united(parts.red);
    p.strokePath(all, rimPen);
    p.fillPath(parts.body, cloth);
    // Stroked before the metal is filled, the line keeps half a pixel outside the weapon at scale
    // 1. A weapon on its own has an empty body and skips this, as there are no hands to part it
    // from.
    if (scale >= 1.0 && !parts.body.isEmpty())
    {
        // At full size a fine light line parts the weapon from the hands that hold it.
        p.strokePath(parts.metal, QPen(kRim, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
    p.fillPath(parts.metal, kMetalFill);
    p.fillPath(parts.white, kWhiteFill);
    p.fillPath(parts.red, kRedFill);
}

Parts teamParts(const UnitPicture& pic, const CounterStyle& style)
{
    Parts parts;
    Look look;
    look.cap = pic.disguised;
    look.gasMask = style.gasMask;
    // groups has rows for one to three men, so a count of 0 becomes 1 and a count of 5 becomes 3.
    const int men = std::clamp(pic.men, 1, 3);
    switch (pic.role)
    {
    case Role::Rifleman:
    case Role::Assault:
    {
        struct Man
        {
            double cx, h;
        };
        // Row men - 1 holds the centre and height of each man; its spare places are zero and the
        // loop stops before them. In a squad of three the middle man is 3 taller than the others.
        static const Man groups[3][3] = {{{20, 25}}, {{12, 23}, {28, 23}}, {{7, 21}, {20, 24}, {33, 21}}};
        for (int i = 0; i < men; ++i)
        {
            const Man& m = groups[men - 1][i];
            standing(parts, m.cx, 34, m.h, look);
            if (pic.role == Role::Assault)
                smgAcross(parts, m.cx, 34, m.h);
            else
                rifleAtSide(parts, m.cx, 34, m.h);
        }
        break;
    }
    case Role::Gunner:
        kneeling(parts, 7.5, 34, 22, look, 1);
        // A point is scaled first and moved second, the reverse of the order in which the calls
        // are chained. The gun's right end lands at 36 * 0.95 + 9.5 = 43.7, just inside the 44
        // wide cell.
        machineGun(parts, QTransform().translate(9.5, 13.5).scale(0.95, 0.95));
        break;
    case Role::Mortar:
        mortar(parts, QTransform().translate(2, 4));
        kneeling(parts, 37.5, 34, 21, look, -1);
        break;
    case Role::AntiTank:
        prone(parts, 12.5, 34, 22, look, 1);
        antiTankRifle(parts, QTransform().translate(15.5, 22.5).scale(0.7, 0.85));
        break;
    case Role::Sniper:
        prone(parts, 13, 34, 22, look, 1);
        bar(parts.metal, {17, 29.5}, {43.5, 28.2}, 1.9);
        rect(parts.metal, QRectF(24, 25.4, 8.5, 2.6), 0.8);
        break;
    case Role::Leader:
        standing(parts, 18, 34, 27, look);
        bar(parts.metal, {28, 34}, {28, 3.5}, 1.9);
        polygon(parts.white, {{28.8, 3.5}, {41, 8.2}, {28.8, 13}});
        break;
    case Role::Engineer:
        standing(parts, 15, 34, 25, look);
        bar(parts.metal, {21.5, 33}, {30.5, 11}, 1.9);
        ellipse(parts.metal, {31.8, 7.8}, 3.0, 4.4);
        ellipse(parts.metal, {36.5, 31.8}, 5.6, 2.6);
        break;
    case Role::Crew:
        kneeling(parts, 10.5, 34, 22, look, 1);
        kneeling(parts, 33.5, 34, 22, look, -1);
        rect(parts.metal, QRectF(18.5, 25.5, 7.0, 8.5));
        rect(parts.white, QRectF(18.5, 28.5, 7.0, 1.8));
        break;
    case Role::Radio:
        standing(parts, 16, 34, 25, look);
        rect(parts.metal, QRectF(19.5, 14, 6.0, 9.5), 1.0);
        bar(parts.metal, {24.5, 14.5}, {32, 1.5}, 1.5);
        break;
    case Role::Scout:
        standing(parts, 20, 34, 25, look);
        rect(parts.metal, QRectF(22.0, 10.8, 5.5, 3.0), 0.8);
        break;
    case Role::Medic:
        standing(parts, 22, 34, 25, look);
        ellipse(parts.white, {22, 34 - 14.2 * 25.0 / 24.0}, 3.6, 3.6);
        bar(parts.red, {22, 17.7}, {22, 23.0}, 1.5);
        bar(parts.red, {19.3, 20.35}, {24.7, 20.35}, 1.5);
        break;
    // Other roles leave the parts empty, and paint then adds nothing to the cell.
    default:
        break;
    }
    return parts;
}

QColor clothOf(const CounterStyle& style)
{
    return style.alternative ? QColor(92, 82, 58) : QColor(58, 60, 44);
}

} // namespace

// Must name the same roles as the cases in teamParts: a role listed only here would be reported as
// flat and come out blank.
bool hasFlatTeam(const UnitPicture& pic)
{
    switch (pic.role)
    {
    case Role::Rifleman: case Role::Assault: case Role::Gunner: case Role::Mortar: case Role::AntiTank:
    case Role::Sniper: case Role::Leader: case Role::Engineer: case Role::Crew: case Role::Radio:
    case Role::Scout: case Role::Medic:
        return true;
    default:
        return false;
    }
}

void drawFlatTeam(QImage& cell, const UnitPicture& pic, const CounterStyle& style, double scale)
{
    paint(cell, teamParts(pic, style), clothOf(style), scale, scale < 1.0 ? 0.8 : 1.3);
}

namespace
{

// Adds the arm's silhouette and returns true, or returns false with parts untouched when there is
// no drawing for this arm in this cell size. Sizes must match exactly, and an arm may have a
// drawing in one size alone: Smg is drawn at 10 x 34 but not at 34 x 20, Mortar the other way
// round.
bool flatWeaponParts(Arm arm, int cellW, int cellH, Parts& parts)
{
    if (cellW == 10 && cellH == 34)
    {
        switch (arm)
        {
        case Arm::Rifle: case Arm::AtRifle: uprightRifle(parts, false); return true;
        case Arm::Sniper: uprightRifle(parts, true); return true;
        case Arm::Smg: uprightSmg(parts); return true;
        case Arm::Lmg: case Arm::Hmg: uprightLmg(parts); return true;
        case Arm::Rocket: case Arm::Recoilless: uprightTube(parts); return true;
        default: return false;
        }
    }
    if (cellW == 34 && cellH == 20)
    {
        switch (arm)
        {
        case Arm::Hmg: case Arm::Lmg: machineGun(parts, QTransform().translate(0.5, 0.3).scale(0.9, 0.96)); return true;
        // The 30 x 30 box shrinks to 18 x 18.9 and starts at (9, 0.5), so it ends at y = 19.4 in
        // the 20 high cell. The heavy mortar comes out wider, at 21 x 19.2.
        case Arm::Mortar: mortar(parts, QTransform().translate(9, 0.5).scale(0.6, 0.63)); return true;
        case Arm::HeavyMortar: mortar(parts, QTransform().translate(7, 0.3).scale(0.7, 0.64)); return true;
        case Arm::Rocket: case Arm::Recoilless: tubeOnTripod(parts, QTransform()); return true;
        case Arm::Rifle: case Arm::Sniper: case Arm::AtRifle:
            antiTankRifle(parts, QTransform().translate(0, 4).scale(0.84, 1.1));
            return true;
        default: return false;
        }
    }
    return false;
}

} // namespace

bool hasFlatWeapon(Arm arm, int cellW, int cellH)
{
    // Builds the drawing and drops it, which ties the answer to what drawFlatWeapon can draw
    // without a second list to keep in step.
    Parts parts;
    return flatWeaponParts(arm, cellW, cellH, parts);
}

void drawFlatWeapon(QImage& cell, Arm arm, int cellW, int cellH, double scale)
{
    Parts parts;
    if (!flatWeaponParts(arm, cellW, cellH, parts))
        return;
    // The weapon builders fill only the metal layer, so the cloth colour passed here does not
    // show. The narrow upright cell gets the thinner full-size rim.
    paint(cell, parts, kMetalFill, scale, scale < 1.0 ? 0.8 : (cellW <= 10 ? 1.0 : 1.2));
}

void addRim(QImage& cell)
{
    // Tests read src while writes go to out. On a single image each new rim pixel would count as
    // opaque and the rim would spread across the cell. The caller gets ARGB32 back, whatever the
    // format was before.
    const QImage src = cell.convertToFormat(QImage::Format_ARGB32);
    QImage out = src;
    const int w = src.width(), h = src.height();
    // Alpha 128 is the limit, and places beyond the border count as transparent. Diagonal
    // neighbours are tested too, which closes the rim at corners.
    auto opaque = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && qAlpha(src.pixel(x, y)) >= 128; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            if (opaque(x, y))
                continue;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx)
                    near = opaque(x + dx, y + dy);
            if (near)
                out.setPixel(x, y, kRim.rgb());
        }
    cell = out;
}

std::function<void(QImage&)> flatHalves(const Grid& grid, const std::function<bool(QImage&, int, int)>& draw)
{
    // The grid and draw are captured by value, so the function can run after the arguments are
    // gone. It needs a picture with direct colours, because setPixel takes a palette index on an
    // indexed one.
    return [grid, draw](QImage& half) {
        const int w = grid.cellW / 2, h = grid.cellH / 2;
        for (int r = 0; r < grid.rows; ++r)
            for (int c = 0; c < grid.cols; ++c)
            {
                QImage cell = canvas(w, h);
                if (!draw(cell, c, r))
                    continue;
                const QImage done = finish(cell, Mask::Key);
                // The whole sum is halved, not each step, so odd distances do not pile up
                // rounding: with origin 0 and a step of 45, column 3 starts at 135 / 2 = 67, while
                // three steps of 22 would reach 66.
                const int x0 = (grid.originX + c * grid.stepX()) / 2, y0 = (grid.originY + r * grid.stepY()) / 2;
                for (int y = 0; y < h && y0 + y < half.height(); ++y)
                    for (int x = 0; x < w && x0 + x < half.width(); ++x)
                        half.setPixel(x0 + x, y0 + y, done.pixel(x, y));
            }
        // Pixel (0,0) names the transparent colour of a keyed sheet, and a cell starting there may
        // just have overwritten it.
        if (half.width() > 0 && half.height() > 0)
            half.setPixel(0, 0, kKey);
    };
}

} // namespace artgen
