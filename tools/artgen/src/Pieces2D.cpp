/*
 * Draws the flat, top-down hex pictures of woods, built-up areas and orchards into a cell image,
 * in coordinates relative to the hex centre. A signed distance to the hex edge and a distance to
 * the lanes decide where ground, trees and houses may go. Ground that needs per-pixel texture is
 * painted first, then QPainter shapes go over it, shadows and gardens before roofs and crowns.
 * Scatter comes from fixed or argument-derived seeds and from point hashes, so equal arguments
 * repeat a picture. The order of the random draws is therefore part of the look: one extra draw
 * shifts everything taken later from the same generator.
 */
#include "Pieces2D.h"

#include <algorithm>
#include <cmath>

namespace artgen
{

namespace
{

// Projects p onto the line a-b and clamps the foot to the segment, so points beyond an end measure
// to that end. For a = (0, 0) and b = (10, 0), p = (3, 4) gives t = 0.3 and distance 4, while p =
// (-3, 4) clamps t to 0 and gives 5. The points a and b must differ, because the squared length is
// the divisor.
double segDist(QPointF p, QPointF a, QPointF b)
{
    const QPointF d = b - a;
    const double l2 = d.x() * d.x() + d.y() * d.y();
    const double t = std::clamp(((p.x() - a.x()) * d.x() + (p.y() - a.y()) * d.y()) / l2, 0.0, 1.0);
    const QPointF q = a + d * t;
    return std::hypot(p.x() - q.x(), p.y() - q.y());
}

// Rounds to eighths of a unit before hashing, so coordinates that differ only by floating-point
// noise normally hash alike: 1.25 and 1.26 both become 10. The salt gives one point several
// unrelated numbers, and the result doesn't depend on drawing order.
uint64_t pointHash(QPointF q, uint64_t salt)
{
    const int64_t x = int64_t(std::lround(q.x() * 8)), y = int64_t(std::lround(q.y() * 8));
    return Rng(uint64_t(x * 73856093) ^ uint64_t(y * 19349663) ^ (salt * 83492791)).next();
}

// Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53. The result is at
// least 0 and stays below 1.
double hashUnit(QPointF q, uint64_t salt)
{
    return double(pointHash(q, salt) >> 11) * (1.0 / 9007199254740992.0);
}

} // namespace

// Bit s of the mask opens a lane from the centre through the middle of side s, so mask 5 means
// sides 0 and 2, and 63 means all six. The factor 1.2 carries the lane past the edge, so its end
// doesn't narrow inside the hex. With mask 0 the result stays 1e9 and no "too close to a lane"
// test succeeds.
double laneDistance(const HexShape& hex, QPointF p, int mask)
{
    double best = 1e9;
    for (int s = 0; s < 6; ++s)
        if (mask & (1 << s))
            best = std::min(best, segDist(p, QPointF(0, 0), hex.midpoint(s) * 1.2));
    return best;
}

// Tree positions and sizes are the same for every variant; variant feeds only the pick value,
// which selects the accents: greenery among stumps, stray conifers and palms.
void drawForest(QImage& cell, QPointF centre, Forest kind, int lanes, int variant)
{
    const HexShape& hex = hex2D();
    const bool jungle = kind == Forest::Jungle || kind == Forest::BurntJungle;
    const bool burnt = kind == Forest::Burnt || kind == Forest::BurntJungle;
    const double laneHalf = 4.6;
    // Static, so the texture is built on the first call and shared by all later ones; it can't
    // depend on the arguments.
    static const Texture floorTex(11, kLattice2D, {4, 9, 18});
    const QColor floor = burnt ? rgb(70, 64, 52) : jungle ? rgb(30, 66, 30) : rgb(40, 70, 34);

    // The floor under the trees covers the hex, except the lanes.
    paintPixels(cell, cell.rect(), centre, [&](QPointF rel, QColor& out) {
        // Inside distances are positive within the hex, so the floor runs one unit over the edge.
        if (hex.inside(rel) < -1.0 || laneDistance(hex, rel, lanes) < laneHalf)
            return false;
        const double t = floorTex.at(rel);
        out = shade(floor, 0.8 + 0.4 * t);
        if (burnt && t > 0.62)
            out = rgb(34, 30, 28);
        return true;
    });

    QPainter p(&cell);
    smooth(p);
    p.translate(centre);
    static const std::vector<QPointF> treePoints = scatter(21, kLattice2D, 24, 4.4);
    static const std::vector<QPointF> junglePoints = scatter(22, kLattice2D, 26, 4.2);
    const auto points = around(jungle ? junglePoints : treePoints, kLattice2D, 50);
    for (const QPointF& q : points)
    {
        // Hashing the position fixes each tree's radius: 3.4 to 5.6 in woods, 4.0 to 6.2 in
        // jungle.
        const double r = (jungle ? 4.0 : 3.4) + 2.2 * hashUnit(q, 1);
        // A crown may overhang the hex edge by 1.5 units and a lane by 1. With r = 4 the trunk
        // must stand at least 2.5 inside the edge and 7.6 from the middle of a lane.
        if (hex.inside(q) < r - 1.5 || laneDistance(hex, q, lanes) < laneHalf + r - 1.0)
            continue;
        // Interior trees keep more than 4 units between crown and edge; only these become stray
        // conifers or palms.
        const bool interior = hex.inside(q) > r + 4;
        const double pick = hashUnit(q, 100 + uint64_t(variant));
        if (burnt)
        {
            // Charred stumps and fallen trunks.
            p.setPen(Qt::NoPen);
            p.setBrush(rgb(24, 20, 18));
            p.drawEllipse(q, r * 0.45, r * 0.45);
            p.setPen(QPen(rgb(52, 40, 30), 1.6, Qt::SolidLine, Qt::RoundCap));
            // Half a turn is enough: the sine is never negative and y grows downwards, so trunks
            // fall sideways or towards the bottom of the cell.
            const double a = hashUnit(q, 7) * M_PI;
            p.drawLine(q, q + QPointF(std::cos(a), std::sin(a)) * r * 1.2);
            if (pick < 0.3)
            {
                p.setBrush(jungle ? rgb(70, 90, 40) : rgb(90, 84, 44));
                p.setPen(Qt::NoPen);
                p.drawEllipse(q + QPointF(1.5, -1), r * 0.5, r * 0.4);
            }
            continue;
        }
        QColor leaf = jungle ? rgb(46, 116, 42) : rgb(58, 110, 44);
        leaf = shade(leaf, 0.85 + 0.3 * hashUnit(q, 2));
        // Conifer woods turn about 55% of their trees into conifers by their own hash, plus a few
        // interior ones by pick. The other unburnt, non-jungle woods get only those interior ones,
        // about 18%, and jungle gets none.
        const bool conifer = !jungle && ((kind == Forest::Conifers && hashUnit(q, 3) < 0.55) ||
                                         (interior && pick < 0.18));
        // Replaces the leaf colour that was varied above, so all conifers share one green.
        if (conifer)
            leaf = rgb(36, 82, 50);
        p.setPen(Qt::NoPen);
        p.setBrush(rgb(22, 40, 20));
        // The shadow goes down and to the right and must be drawn before the crown that covers
        // most of it.
        p.drawEllipse(q + QPointF(1.4, 1.6), r, r * 0.95);
        if (conifer)
        {
            QPolygonF star;
            // Fourteen corners alternate between r and 0.55 r, which gives a star with seven
            // points.
            for (int k = 0; k < 14; ++k)
            {
                const double a = k * M_PI / 7;
                const double rr = (k % 2) ? r * 0.55 : r;
                star << q + QPointF(std::cos(a) * rr, std::sin(a) * rr);
            }
            p.setBrush(leaf);
            p.drawPolygon(star);
            p.setBrush(shade(leaf, 1.25));
            p.drawEllipse(q + QPointF(-0.6, -0.6), r * 0.3, r * 0.3);
        }
        else
        {
            p.setBrush(leaf);
            p.drawEllipse(q, r, r);
            p.setBrush(shade(leaf, 1.22));
            p.drawEllipse(q + QPointF(-r * 0.3, -r * 0.3), r * 0.55, r * 0.55);
            if (jungle && interior && pick < 0.35)
            {
                // A palm's fronds over the canopy.
                p.setPen(QPen(rgb(96, 160, 60), 1.2, Qt::SolidLine, Qt::RoundCap));
                for (int k = 0; k < 6; ++k)
                {
                    // The same pick that chose the palm also turns its fronds, by less than 0.35
                    // radians, so palms don't all point the same way.
                    const double a = k * M_PI / 3 + pick;
                    p.drawLine(q, q + QPointF(std::cos(a), std::sin(a)) * r * 1.1);
                }
                p.setPen(Qt::NoPen);
            }
        }
    }
}

namespace
{

// A rectangle centred on at, with full width w and height h; angle is in degrees, as
// QPainter::rotate expects.
struct House
{
    QPointF at;
    double w, h, angle;
    // Index into the four-colour tables of drawHouse, so it must be 0 to 3.
    int roof;
};

// Lays houses inside the hex, away from the lanes and from each other.
std::vector<House> layHouses(Rng& rng, int wanted, double minSize, double maxSize, int lanes, QPointF first)
{
    const HexShape& hex = hex2D();
    std::vector<House> houses;
    auto fits = [&](const House& h) {
        // Half the diagonal, so the tests treat the house as a circle and hold at any angle. A 14
        // by 10.5 house has reach 8.75: its centre must lie at least 9.25 inside the edge and
        // 13.75 from a lane.
        const double reach = std::hypot(h.w, h.h) / 2;
        if (hex.inside(h.at) < reach + 0.5 || laneDistance(hex, h.at, lanes) < 5.0 + reach)
            return false;
        // The circles of two houses may overlap by up to one unit, which lets them stand a little
        // closer.
        for (const House& o : houses)
            if (std::hypot(o.at.x() - h.at.x(), o.at.y() - h.at.y()) < reach + std::hypot(o.w, o.h) / 2 - 1.0)
                return false;
        return true;
    };
    static const double angles[] = {0, 60, 120, 90, 30, 150};
    // An x of 1e8 or more means that no spot was asked for.
    if (first.x() < 1e8)
    {
        // With minSize 10 this is an 11 by 9 house without rotation. It skips the fits test, but
        // later houses are tested against it.
        House h{first, minSize + 1, minSize - 1, 0, 0};
        // The overview samples this spot: a roof must cover it even near the lanes.
        houses.push_back(h);
    }
    // The limit of 400 tries ends the search when lanes leave little room, so the result can hold
    // fewer houses than wanted, even none. Each try makes the same draws whether or not the house
    // fits, so changing the lanes filters the same run of candidates.
    for (int tries = 0; tries < 400 && int(houses.size()) < wanted; ++tries)
    {
        House h;
        h.at = QPointF(rng.range(-30, 30), rng.range(-26, 26));
        h.w = rng.range(minSize, maxSize);
        h.h = rng.range(minSize * 0.7, maxSize * 0.75);
        h.angle = angles[rng.below(6)];
        h.roof = rng.below(4);
        if (fits(h))
            houses.push_back(h);
    }
    return houses;
}

// Works in the house's own rotated coordinates and restores the painter on both ways out. It draws
// from rng only for a ruin, so an intact house leaves the caller's random sequence untouched.
void drawHouse(QPainter& p, const House& h, bool flat, bool destroyed, Rng& rng)
{
    static const QColor roofs[] = {rgb(164, 74, 52), rgb(140, 60, 48), rgb(112, 110, 118), rgb(176, 146, 92)};
    static const QColor flats[] = {rgb(150, 148, 140), rgb(120, 116, 110), rgb(168, 156, 134), rgb(100, 104, 112)};
    p.save();
    p.translate(h.at);
    p.rotate(h.angle);
    const QRectF r(-h.w / 2, -h.h / 2, h.w, h.h);
    if (destroyed)
    {
        p.setPen(Qt::NoPen);
        p.setBrush(rgb(30, 28, 26));
        p.drawRect(r.adjusted(-1, -1, 1, 1));
        for (int k = 0; k < 6; ++k)
        {
            p.setBrush(k % 2 ? rgb(126, 116, 100) : rgb(92, 84, 74));
            const QPointF c(rng.range(r.left(), r.right()), rng.range(r.top(), r.bottom()));
            p.drawEllipse(c, rng.range(1.2, 2.6), rng.range(1.0, 2.0));
        }
        p.setPen(QPen(rgb(150, 140, 124), 1.0));
        // Two bits of wall are left standing: half of the top side and the whole left side.
        p.drawLine(r.topLeft(), QPointF(r.center().x(), r.top()));
        p.drawLine(r.bottomLeft(), r.topLeft());
        p.restore();
        return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(rgb(30, 30, 30));
    p.drawRect(r.translated(1.3, 1.3));
    if (flat)
    {
        const QColor c = flats[h.roof];
        p.setBrush(c);
        p.setPen(QPen(shade(c, 0.6), 0.8));
        p.drawRect(r);
        p.setPen(QPen(shade(c, 1.25), 0.8));
        p.drawLine(r.topLeft() + QPointF(1, 1), r.topRight() + QPointF(-1, 1));
    }
    else
    {
        const QColor c = roofs[h.roof];
        p.setPen(QPen(shade(c, 0.55), 0.8));
        p.setBrush(shade(c, 1.12));
        // The ridge runs along the width; a lighter upper and a darker lower half make the roof
        // look pitched.
        p.drawRect(QRectF(r.left(), r.top(), r.width(), r.height() / 2));
        p.setBrush(shade(c, 0.82));
        p.drawRect(QRectF(r.left(), r.center().y(), r.width(), r.height() / 2));
        p.setPen(QPen(shade(c, 0.5), 0.9));
        p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
    }
    p.restore();
}

// Unites the strokes of the chosen lanes into one area, so their overlap at the centre counts
// once. The parameter half is half the street width, and mask 0 gives an empty path.
QPainterPath streetsPath(const HexShape& hex, int lanes, double half)
{
    QPainterPath streets;
    streets.setFillRule(Qt::WindingFill);
    QPainterPathStroker stroker;
    stroker.setWidth(2 * half);
    stroker.setCapStyle(Qt::RoundCap);
    for (int s = 0; s < 6; ++s)
        if (lanes & (1 << s))
        {
            QPainterPath lane(QPointF(0, 0));
            // Reaching 1.4 times the midpoint keeps the round end of the stroke outside the hex.
            lane.lineTo(hex.midpoint(s) * 1.4);
            streets = streets.united(stroker.createStroke(lane));
        }
    return streets;
}

// The built-up part of the wedge between the streets of sides w and w + 1.
QPainterPath wedgeBlock(const HexShape& hex, int w, double streetHalf, double edgeMargin)
{
    // The wedge is drawn 1.4 times too large and then cut to the hex, so the hex alone forms its
    // outer border. For w = 5 the indices wrap round to corner 0 and side 0.
    QPainterPath wedge;
    wedge.moveTo(0, 0);
    wedge.lineTo(hex.midpoint(w) * 1.4);
    wedge.lineTo(hex.corner[size_t((w + 1) % 6)] * 1.4);
    wedge.lineTo(hex.midpoint((w + 1) % 6) * 1.4);
    wedge.closeSubpath();
    QPainterPath inner;
    inner.addPolygon(hex.polygon(QPointF(), -edgeMargin));
    // Takes away all six streets, whatever lanes the hex has, so the blocks keep the same shape.
    return wedge.intersected(inner).subtracted(streetsPath(hex, 63, streetHalf));
}

// Fills the block with touching rows of roofs, random in depth, width and colour, and lets the
// clip cut them to shape.
void drawRoofMosaic(QPainter& p, const QPainterPath& block, double angle, Rng& rng, bool flat, bool destroyed)
{
    static const QColor pitched[] = {rgb(164, 74, 52), rgb(142, 62, 46), rgb(118, 112, 118), rgb(176, 140, 92),
                                     rgb(150, 84, 60)};
    static const QColor flats[] = {rgb(150, 148, 140), rgb(120, 116, 110), rgb(168, 156, 134), rgb(104, 108, 116),
                                   rgb(136, 128, 118)};
    p.save();
    // The clip must be set before the rotation: the block is in hex coordinates, and only the roof
    // pattern should turn.
    p.setClipPath(block);
    p.rotate(angle);
    // Rows start at -40 and the last may pass 40, so the pattern reaches beyond the block and the
    // clip trims it.
    for (double y = -40; y < 40;)
    {
        const double bh = rng.range(6.0, 9.5);
        for (double x = -40; x < 40;)
        {
            const double bw = rng.range(5.0, 10.0);
            const QRectF r(x, y, bw, bh);
            if (destroyed)
            {
                p.setPen(Qt::NoPen);
                p.setBrush(rng.chance(0.5) ? rgb(112, 102, 90) : rgb(84, 76, 68));
                p.drawRect(r);
                p.setBrush(rgb(40, 36, 32));
                p.drawEllipse(r.center() + QPointF(rng.range(-2, 2), rng.range(-2, 2)), bw * 0.3, bh * 0.25);
                p.setBrush(rgb(150, 140, 126));
                p.drawEllipse(r.center() + QPointF(rng.range(-2, 2), rng.range(-2, 2)), 1.2, 1.0);
            }
            else
            {
                const QColor c = flat ? flats[rng.below(5)] : pitched[rng.below(5)];
                p.setPen(QPen(shade(c, 0.55), 0.8));
                if (flat)
                {
                    p.setBrush(c);
                    p.drawRect(r);
                    p.setPen(QPen(shade(c, 1.2), 0.8));
                    p.drawLine(r.topLeft() + QPointF(0.8, 0.8), r.topRight() + QPointF(-0.8, 0.8));
                }
                else
                {
                    p.setBrush(shade(c, 1.12));
                    p.drawRect(QRectF(r.left(), r.top(), r.width(), r.height() / 2));
                    p.setBrush(shade(c, 0.84));
                    p.drawRect(QRectF(r.left(), r.center().y(), r.width(), r.height() / 2));
                }
            }
            x += bw;
        }
        y += bh;
    }
    p.restore();
    // Drawn after the restore, so the outline is neither turned nor clipped; inside the clip its
    // outer half would be lost.
    if (!destroyed)
    {
        p.setPen(QPen(rgb(44, 40, 38), 0.9));
        p.setBrush(Qt::NoBrush);
        p.drawPath(block);
    }
}

} // namespace

// A village is laid out as loose houses and returns early. The other kinds get a textured ground,
// then six blocks between the streets, then a patch at mustCover. Only the village uses lanes; the
// others always have all six streets. A mustCover with x of 1e8 or more means no spot.
void drawSettlement(QImage& cell, QPointF centre, Settlement kind, int lanes, int variant, bool destroyed,
                    QPointF mustCover)
{
    const HexShape& hex = hex2D();
    static const Texture paveTex(31, kLattice2D, {6, 12, 24});
    QPainter p(&cell);
    smooth(p);
    p.translate(centre);
    Rng rng(uint64_t(int(kind)) * 1000 + uint64_t(variant) + (destroyed ? 77 : 0));

    if (kind == Settlement::Village)
    {
        // The seed leaves out destroyed, so a ruined village keeps its houses where the intact one
        // has them. The debris has its own generator for the same reason.
        Rng layout(uint64_t(variant) * 13 + 5);
        const auto houses = layHouses(layout, 5, 10.0, 14.0, lanes, mustCover);
        Rng debris(uint64_t(variant) + 5);
        p.setPen(Qt::NoPen);
        // All plots go down before the first house, so no garden can cover a neighbour's roof.
        for (const House& h : houses)
        {
            // A garden plot behind each house.
            p.save();
            p.translate(h.at);
            p.rotate(h.angle);
            p.setBrush(destroyed ? rgb(84, 86, 60) : rgb(118, 150, 70));
            // The plot shows 1.5 units on three sides and 4.5 on the fourth, since its height is h
            // + 6 and it starts 1.5 before the house.
            p.drawRect(QRectF(-h.w / 2 - 1.5, -h.h / 2 - 1.5, h.w + 3, h.h + 6));
            p.restore();
        }
        for (const House& h : houses)
            drawHouse(p, h, false, destroyed, debris);
        return;
    }

    const bool city = kind == Settlement::City || kind == Settlement::CityAlt;
    const bool industrial = kind == Settlement::Industrial;
    const double streetHalf = city ? 3.2 : industrial ? 3.6 : 3.0;
    // The ground between the buildings: pavement in cities and works, lanes of earth in towns.
    const QColor street = industrial ? rgb(120, 118, 114) : city ? rgb(112, 112, 116) : rgb(178, 162, 124);
    // Closes the painter while paintPixels works on the same image. Opening it again resets its
    // state, so smoothing and translation must be set once more.
    p.end();
    paintPixels(cell, cell.rect(), centre, [&](QPointF rel, QColor& out) {
        const double in = hex.inside(rel);
        if (in < -1.0)
            return false;
        const bool onStreet = laneDistance(hex, rel, 63) < streetHalf;
        // In a town only the streets are painted here; the wedge loop fills the rest with gardens
        // and houses.
        if (!city && !industrial && !onStreet)
            return false;
        out = shade(street, 0.9 + 0.2 * paveTex.at(rel));
        if (destroyed && paveTex.at(rel) > 0.6)
            out = rgb(64, 60, 56);
        return true;
    });
    p.begin(&cell);
    smooth(p);
    p.translate(centre);

    for (int w = 0; w < 6; ++w)
    {
        // The direction of street w in degrees, used to line up roofs with that street.
        const double angle = std::atan2(hex.midpoint(w).y(), hex.midpoint(w).x()) * 180.0 / M_PI;
        if (city)
        {
            const bool alt = kind == Settlement::CityAlt;
            QPainterPath block = wedgeBlock(hex, w, streetHalf, 0.0);
            // A destroyed city gets rubble in blocks 1 and 4 too, instead of the parks.
            if (alt && (w == 1 || w == 4) && !destroyed)
            {
                // A park in two of the blocks.
                p.setPen(QPen(rgb(60, 90, 44), 0.8));
                p.setBrush(rgb(96, 138, 64));
                p.drawPath(block);
                p.setPen(Qt::NoPen);
                p.setBrush(rgb(58, 100, 44));
                const QPointF c = block.boundingRect().center();
                p.drawEllipse(c, 3, 3);
                continue;
            }
            drawRoofMosaic(p, block, angle + (alt ? 30 : 0), rng, true, destroyed);
        }
        else if (industrial)
        {
            QPainterPath block = wedgeBlock(hex, w, streetHalf, 0.0);
            // True for blocks 1 and 4, which lie opposite each other; the other four become halls.
            if (w % 3 == 1)
            {
                // A yard with storage tanks.
                p.save();
                p.setClipPath(block);
                const QPointF c = block.boundingRect().center();
                p.setPen(QPen(rgb(70, 70, 74), 0.8));
                p.setBrush(destroyed ? rgb(60, 56, 52) : rgb(182, 182, 176));
                p.drawEllipse(c, 4.2, 4.2);
                if (!destroyed)
                {
                    p.setBrush(rgb(150, 150, 146));
                    p.drawEllipse(c, 2.0, 2.0);
                }
                p.restore();
                continue;
            }
            p.save();
            p.setClipPath(block);
            p.rotate(angle);
            p.setPen(QPen(rgb(60, 64, 70), 0.8));
            p.setBrush(destroyed ? rgb(70, 66, 62) : rgb(118, 128, 138));
            p.drawRect(QRectF(-40, -40, 80, 80));
            p.setPen(QPen(destroyed ? rgb(40, 36, 34) : rgb(172, 180, 188), 1.0));
            // The x axis lies along street w after the rotation, so these roof ribs run across it.
            for (double x = -40; x < 40; x += 3.2)
                p.drawLine(QPointF(x, -40), QPointF(x, 40));
            p.restore();
            p.setPen(QPen(rgb(44, 44, 46), 0.9));
            p.setBrush(Qt::NoBrush);
            p.drawPath(block);
            if (w == 0 && !destroyed)
            {
                // A chimney.
                const QPointF c = block.boundingRect().center();
                p.setPen(Qt::NoPen);
                p.setBrush(rgb(30, 26, 24));
                p.drawEllipse(c, 2.0, 2.0);
                p.setBrush(rgb(150, 60, 44));
                p.drawEllipse(c, 1.2, 1.2);
            }
        }
        else
        {
            // Town: row houses along both streets of the wedge, gardens behind.
            QPainterPath block = wedgeBlock(hex, w, streetHalf, 0.0);
            p.setPen(Qt::NoPen);
            p.setBrush(destroyed ? rgb(90, 92, 66) : rgb(118, 146, 72));
            p.drawPath(block);
            p.save();
            p.setClipPath(block);
            // Pass 0 builds along street w and pass 1 along street w + 1, both inside the same
            // block.
            for (int k = 0; k < 2; ++k)
            {
                const int s = (w + k) % 6;
                const QPointF dir = hex.midpoint(s) / std::hypot(hex.midpoint(s).x(), hex.midpoint(s).y());
                // The wedge lies on the side of this street towards the other one.
                const QPointF other = hex.midpoint((w + 1 - k + 6) % 6);
                QPointF n(-dir.y(), dir.x());
                // A negative dot product means the normal points away from the other street, so it
                // is flipped to push the houses into the block.
                if (n.x() * other.x() + n.y() * other.y() < 0)
                    n = -n;
                // Drawn once per row, so the houses along one street share front and back lines.
                const double depth = rng.range(5.5, 7.0);
                // The step doesn't depend on the house length, so the space between neighbours
                // runs from a 0.5 overlap to a gap of 3.5.
                for (double t = 4.0; t < 34; t += rng.range(6.5, 8.5))
                {
                    const double len = rng.range(5.0, 7.0);
                    // Puts the front wall 0.6 behind the street edge. With streetHalf 3 and depth
                    // 6 the centre is 6.6 from the street's middle line and the wall 3.6.
                    const QPointF c = dir * (t + len / 2) + n * (streetHalf + 0.6 + depth / 2);
                    House h{c, len, depth, std::atan2(dir.y(), dir.x()) * 180.0 / M_PI, rng.below(4)};
                    // Tests only the centre; a house that sticks out of the block is cut by the
                    // clip.
                    if (!block.contains(c))
                        continue;
                    drawHouse(p, h, false, destroyed, rng);
                }
            }
            p.restore();
        }
    }
    // Drawn last so that nothing covers it, and in the intact roof colour even when destroyed. A
    // village has returned by now, its first house having covered the spot.
    if (mustCover.x() < 1e8)
    {
        // The overview samples this spot.
        p.setPen(QPen(rgb(50, 40, 34), 0.6));
        p.setBrush(city ? rgb(150, 148, 140) : industrial ? rgb(118, 128, 138) : rgb(164, 74, 52));
        p.drawRect(QRectF(mustCover - QPointF(2, 2), QSizeF(4, 4)));
    }
}

// The planting grid is fixed; the random numbers only vary leaf shades, fruit and fallen trunks.
void drawOrchard(QImage& cell, QPointF centre, int variant, bool destroyed)
{
    const HexShape& hex = hex2D();
    QPainter p(&cell);
    smooth(p);
    p.translate(centre);
    // Trees on a grid that repeats with the hexes, so rows run on across the sides.
    const QPointF a(52.0 / 4, 30.0 / 4), b(0, 15);
    Rng rng(uint64_t(variant) + 300);
    for (int i = -8; i <= 8; ++i)
        for (int j = -8; j <= 8; ++j)
        {
            const QPointF q = a * i + b * j; // one tree on the centre, which the overview samples
            const double r = 3.4;
            // Unlike in the forests, a whole crown must fit inside the hex: a tree needs at least
            // 3.4 units to the edge.
            if (hex.inside(q) < r)
                continue;
            if (destroyed)
            {
                p.setPen(Qt::NoPen);
                p.setBrush(rgb(50, 40, 30));
                p.drawEllipse(q, 1.6, 1.6);
                p.setPen(QPen(rgb(90, 70, 50), 1.0, Qt::SolidLine, Qt::RoundCap));
                const double ang = rng.range(0, M_PI);
                p.drawLine(q, q + QPointF(std::cos(ang), std::sin(ang)) * 4.0);
                continue;
            }
            p.setPen(Qt::NoPen);
            p.setBrush(rgb(44, 64, 30));
            p.drawEllipse(q + QPointF(1.2, 1.4), r, r);
            const QColor leaf = shade(rgb(104, 150, 62), 0.9 + 0.2 * rng.unit());
            p.setBrush(leaf);
            p.drawEllipse(q, r, r);
            p.setBrush(shade(leaf, 1.25));
            p.drawEllipse(q + QPointF(-1, -1), 1.5, 1.5);
            // The chance is drawn only for trees more than 10 units inside, so changing that limit
            // also changes the leaf shades of the trees after them.
            if (hex.inside(q) > 10 && rng.chance(0.3))
            {
                p.setBrush(rgb(206, 60, 44));
                p.drawEllipse(q + QPointF(1, 0.5), 0.8, 0.8);
            }
        }
}

} // namespace artgen
