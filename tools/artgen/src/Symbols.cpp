// Map symbols (2D and 3D) and the explosion strips.
#include "Models.h"
#include "Pictures.h"
#include "Sheets.h"

#include <cmath>

namespace artgen
{

namespace
{

// A full turn in radians, the upper bound when cloud() and explosionFrame() draw a random angle.
constexpr double kTau = 2 * M_PI;

// Direction d as a unit vector on the 2D screen (Up is north).
QPointF dirVector(int d)
{
    const double a = d * M_PI / 3.0;
    return {std::sin(a), -std::cos(a)};
}

// Fills a seven-point arrow outline whose tip lies exactly on `to`. The two points must differ,
// because the direction comes from dividing by their distance. The head takes its size from the
// width alone: width 5 gives a head 11 long and 16.5 across, so a distance below 11 would put the
// neck behind the tail.
void arrow(QPainter& p, QPointF from, QPointF to, double width, const QColor& fill, const QColor& edge)
{
    const QPointF d = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
    // The direction turned by a quarter, used to step sideways from the axis to both edges of the
    // shaft and head.
    const QPointF n(-d.y(), d.x());
    const double head = width * 2.2;
    const QPointF neck = to - d * head;
    // The corners run up one side, over the tip and back down the other. Keep that order, or the
    // outline crosses itself.
    QPolygonF poly({from + n * (width / 2), neck + n * (width / 2), neck + n * (head * 0.75), to,
                    neck - n * (head * 0.75), neck - n * (width / 2), from - n * (width / 2)});
    p.setPen(QPen(edge, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPolygon(poly);
}

// Leaves its own font and pen on the painter, so a caller that draws shapes afterwards has to set
// its pen again.
void text(QPainter& p, QRectF box, const QString& s, int size, const QColor& c, bool bold = true)
{
    p.setFont(font(size, bold));
    p.setPen(c);
    p.drawText(box, Qt::AlignCenter, s);
}

void mine(QPainter& p, QPointF c, double r, const QColor& body)
{
    p.setPen(QPen(QColor(30, 30, 28), 1.0));
    p.setBrush(body);
    p.drawEllipse(c, r, r * 0.8);
    // The small lighter ellipse sits slightly above the centre and keeps the dark outline pen,
    // which makes it read as a raised cap.
    p.setBrush(body.lighter(130));
    p.drawEllipse(c + QPointF(0, -r * 0.12), r * 0.35, r * 0.28);
}

// Builds a cloud from random ellipses: a darker pass shifted right and down as shading, then a
// pass in the base colour, then one highlight. The passes draw fresh random numbers, so dark and
// light puffs don't pair up. The shape hangs on the seed and on the order of the draws; adding or
// moving a draw changes the clouds made here. The pen is left at NoPen.
void cloud(QPainter& p, QPointF c, double r, const QColor& base, uint64_t seed, int puffs = 9)
{
    Rng rng(seed);
    p.setPen(Qt::NoPen);
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < puffs; ++i)
        {
            // A puff's centre lies at most 0.6 r out and its radius is at most 0.55 r, so the
            // cloud reaches 1.15 r sideways plus the 1.5 shift. For r = 26 that is 31.4, just
            // inside the 32 from the middle of a 64-pixel cell to its edge.
            const double a = rng.range(0, kTau), d = rng.range(0, r * 0.6);
            const QPointF q = c + QPointF(std::cos(a) * d, std::sin(a) * d * 0.8);
            const double rr = rng.range(r * 0.35, r * 0.55);
            p.setBrush(pass == 0 ? base.darker(118) : base);
            p.drawEllipse(q + (pass == 0 ? QPointF(1.5, 2) : QPointF()), rr, rr * 0.9);
        }
    p.setBrush(base.lighter(112));
    p.drawEllipse(c + QPointF(-r * 0.2, -r * 0.25), r * 0.3, r * 0.22);
}

// A NATO-style unit frame with echelon marks above it.
void natoFrame(QPainter& p, QPointF c, int echelon, bool headquarters, bool crewServed)
{
    const QRectF box(c.x() - 16, c.y() - 9, 32, 21);
    p.setPen(QPen(QColor(20, 20, 20), 2.0));
    p.setBrush(QColor(236, 232, 214));
    p.drawRect(box);
    p.setPen(QPen(QColor(20, 20, 20), 1.6));
    p.drawLine(box.topLeft(), box.bottomRight());
    p.drawLine(box.bottomLeft(), box.topRight());
    if (crewServed)
    {
        p.setBrush(QColor(20, 20, 20));
        p.drawEllipse(box.center(), 4, 4);
    }
    if (headquarters)
    {
        // The staff of a headquarters continues the left edge of the box 8 pixels downward.
        p.setPen(QPen(QColor(20, 20, 20), 2.0));
        p.drawLine(box.bottomLeft(), box.bottomLeft() + QPointF(0, 8));
    }
    p.setPen(QPen(QColor(20, 20, 20), 2.0));
    p.setBrush(QColor(20, 20, 20));
    const double y = box.top() - 5;
    switch (echelon)
    {
    case 0: // XX
    case 1: // X
        for (int k = 0; k < (echelon == 0 ? 2 : 1); ++k)
        {
            // Two crosses sit 4 to either side of the middle, while a single one sits on it.
            const double x = c.x() + (echelon == 0 ? (k ? 4 : -4) : 0);
            p.drawLine(QPointF(x - 3, y - 3), QPointF(x + 3, y + 3));
            p.drawLine(QPointF(x - 3, y + 3), QPointF(x + 3, y - 3));
        }
        break;
    case 2:
    case 3:
    case 4: // III, II, I
        // The number of strokes falls as the echelon rises: 2, 3 and 4 give 3, 2 and 1.
        // Subtracting (n - 1) / 2.0 centres the group, so three strokes stand at -4, 0 and 4 and
        // two at -2 and 2.
        for (int k = 0, n = 5 - echelon; k < n; ++k)
        {
            const double x = c.x() + (k - (n - 1) / 2.0) * 4;
            p.drawLine(QPointF(x, y - 3), QPointF(x, y + 3));
        }
        break;
    case 5: // three dots
    case 6: // one dot
        for (int k = 0, n = echelon == 5 ? 3 : 1; k < n; ++k)
            p.drawEllipse(QPointF(c.x() + (k - (n - 1) / 2.0) * 5, y), 1.6, 1.6);
        break;
    }
}

// Draws eight narrow triangles clockwise from north, long on the even steps and short on the odd
// ones, with only the north point in red. Each shares its base with the centre, so later ones
// overlap earlier ones there, and the disc drawn last covers the join.
void compassRose(QPainter& p, QPointF c)
{
    for (int k = 0; k < 8; ++k)
    {
        const double a = k * M_PI / 4, len = k % 2 ? 14 : 26;
        const QPointF tip = c + QPointF(std::sin(a), -std::cos(a)) * len;
        // At right angles to the tip's direction, so each triangle is 8 wide at its base.
        const QPointF side = QPointF(std::cos(a), std::sin(a)) * 4.0;
        p.setPen(QPen(QColor(40, 30, 20), 0.8));
        p.setBrush(k == 0 ? QColor(190, 40, 30) : QColor(232, 220, 190));
        p.drawPolygon(QPolygonF({c + side, tip, c - side}));
    }
    p.setBrush(QColor(60, 50, 40));
    p.drawEllipse(c, 2.5, 2.5);
}

// One 64 x 64 map symbol.
void symbol(QPainter& p, int n)
{
    const QPointF c(32, 32);
    const QColor ink(24, 22, 20);
    switch (n)
    {
    case 0: // plain unit marker
        p.setPen(QPen(ink, 1.5));
        p.setBrush(QColor(150, 150, 126));
        p.drawRoundedRect(QRectF(13, 13, 38, 38), 3, 3);
        p.setPen(QPen(QColor(90, 90, 76), 1.0));
        p.drawRect(QRectF(17, 17, 30, 30));
        break;
    case 1: // on the ground: a low bar along the counter's foot
    case 2:
        p.setPen(QPen(ink, 1.0));
        p.setBrush(QColor(230, 210, 80));
        p.drawRect(QRectF(n == 1 ? 14 : 10, 46, n == 1 ? 12 : 14, 5));
        break;
    case 3: // blocking hex
        p.setPen(QPen(QColor(200, 20, 20), 5.0));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, 22, 22);
        p.drawLine(c + QPointF(-15, 15), c + QPointF(15, -15));
        break;
    case 4: // obstacles: wire
    {
        p.setPen(QPen(QColor(70, 60, 52), 1.4));
        for (int row = 0; row < 3; ++row)
        {
            QPolygonF zig;
            // Eleven points 4.4 apart span x 10 to 54, alternately 3 above and 3 below the row's
            // middle line. The posts come after the wire so that they stand in front of it.
            for (int k = 0; k <= 10; ++k)
                zig << QPointF(10 + k * 4.4, 22 + row * 10 + ((k % 2) ? -3 : 3));
            p.drawPolyline(zig);
        }
        p.setPen(QPen(QColor(110, 80, 50), 2.0));
        for (double x : {12.0, 32.0, 52.0})
            p.drawLine(QPointF(x, 16), QPointF(x, 48));
        break;
    }
    case 5: // booby trap
        p.setPen(QPen(ink, 1.2));
        p.setBrush(QColor(60, 60, 58));
        p.drawEllipse(QPointF(30, 36), 9, 9);
        p.setPen(QPen(QColor(150, 120, 60), 1.5));
        p.drawLine(QPointF(36, 29), QPointF(42, 22));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(250, 200, 40));
        p.drawEllipse(QPointF(43, 21), 3, 3);
        text(p, QRectF(22, 28, 16, 16), "!", 12, QColor(250, 220, 60));
        break;
    case 6: // AP mines
        for (auto q : {QPointF(22, 26), QPointF(40, 24), QPointF(31, 38), QPointF(45, 40), QPointF(18, 42)})
            mine(p, q, 4.5, QColor(96, 100, 70));
        text(p, QRectF(10, 46, 44, 14), "AP", 10, QColor(230, 60, 40));
        break;
    case 7: // tank mines
        for (auto q : {QPointF(22, 28), QPointF(42, 28), QPointF(32, 42)})
            mine(p, q, 7.5, QColor(96, 100, 70));
        text(p, QRectF(10, 48, 44, 14), "AT", 10, QColor(230, 60, 40));
        break;
    case 8: // improved position: sandbag crescent
        for (int k = 0; k < 9; ++k)
        {
            // The angle runs from 0.1 to 0.9 of a half turn, so the nine bags form an arch open at
            // the bottom: the end bags sit about 2 below the cell's centre and the middle one 6
            // above it.
            const double a = M_PI * (0.1 + 0.8 * k / 8.0);
            const QPointF q = c + QPointF(-std::cos(a) * 18, -std::sin(a) * 12 + 6);
            p.setPen(QPen(QColor(100, 84, 56), 0.8));
            p.setBrush(QColor(196, 176, 124));
            p.drawEllipse(q, 4.2, 3.0);
        }
        break;
    case 9: // trench
    {
        QPolygonF zig;
        for (int k = 0; k <= 6; ++k)
            zig << QPointF(8 + k * 8, k % 2 ? 26 : 38);
        // The same line is stroked twice. The dark 3.5 stroke over the pale 7.0 one leaves a rim
        // 1.75 wide on each side, so the wide stroke must come first.
        p.setPen(QPen(QColor(176, 156, 110), 7.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        p.drawPolyline(zig);
        p.setPen(QPen(QColor(50, 38, 28), 3.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        p.drawPolyline(zig);
        break;
    }
    case 10: // bunker
        p.setPen(QPen(ink, 1.4));
        p.setBrush(QColor(150, 148, 140));
        p.drawRect(QRectF(14, 20, 36, 24));
        p.setBrush(QColor(120, 118, 110));
        p.drawRect(QRectF(14, 20, 36, 6));
        p.setBrush(ink);
        p.drawRect(QRectF(22, 31, 20, 4));
        break;
    case 11: // pillbox
    {
        QPolygonF hexa;
        for (int k = 0; k < 6; ++k)
            hexa << c + QPointF(std::cos(k * M_PI / 3) * 17, std::sin(k * M_PI / 3) * 15);
        p.setPen(QPen(ink, 1.4));
        p.setBrush(QColor(160, 158, 150));
        p.drawPolygon(hexa);
        p.setBrush(QColor(130, 128, 120));
        p.drawEllipse(c, 8, 7);
        p.setBrush(ink);
        p.drawRect(QRectF(27, 17, 10, 3));
        break;
    }
    case 12: case 13: case 14: case 15: case 16: case 17: // moved-from marks
    {
        const QPointF d = dirVector(n - 12);
        // The tail starts 4 behind the centre and the tip lies 26 ahead of it, so nearly the whole
        // arrow lies on the side it points to.
        arrow(p, c - d * 4, c + d * 26, 3.0, QColor(250, 230, 60), QColor(60, 50, 10));
        break;
    }
    case 18: case 19: case 20: case 21: case 22: case 23: // direction arrows within rows 4-46
    {
        const QPointF d = dirVector(n - 18);
        // The anchor is 7 above the cell's centre because 25 is the middle of rows 4 to 46.
        const QPointF m(32, 25);
        arrow(p, m - d * 16, m + d * 18, 5.0, QColor(250, 250, 240), QColor(20, 20, 20));
        break;
    }
    case 24: case 25: case 26: case 27: // control indicator
    {
        // The status bar shows these in a pane about 20 pixels high, 48 pixels from its right
        // end, so each keeps to rows 22-41 and columns 4-44. 24 local control (a green arrow
        // pointing in), 26 remote control (a blue arrow pointing away), 25 and 27 the same in
        // warning colours with a clock: the turn's time is running out.
        const bool local = n == 24 || n == 25, warning = n == 25 || n == 27;
        const QColor fill = local ? (warning ? QColor(236, 120, 30) : QColor(60, 200, 70))
                                  : (warning ? QColor(220, 60, 50) : QColor(60, 150, 230));
        // With a clock the arrow starts at 21 instead of 6. The clock, centred at 11.5 with radius
        // 7.5, fills columns 4 to 19, so the two do not touch.
        const double left = warning ? 21 : 6, right = 44, y = 31.5;
        // Both kinds use the same two end points; swapping them is what turns the arrow round.
        if (local)
            arrow(p, QPointF(left, y), QPointF(right, y), 6.0, fill, QColor(20, 20, 20));
        else
            arrow(p, QPointF(right, y), QPointF(left, y), 6.0, fill, QColor(20, 20, 20));
        if (warning)
        {
            const QPointF clock(11.5, y);
            p.setPen(QPen(QColor(20, 20, 20), 1.4));
            p.setBrush(QColor(250, 246, 226));
            p.drawEllipse(clock, 7.5, 7.5);
            p.setPen(QPen(QColor(20, 20, 20), 1.6, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(clock, clock + QPointF(0, -5));
            p.drawLine(clock, clock + QPointF(3.5, 1.5));
        }
        break;
    }
    case 28: // pinned
    case 29: // demoralised
        p.setPen(QPen(ink, 1.0));
        p.setBrush(n == 28 ? QColor(210, 40, 30) : QColor(240, 150, 30));
        p.drawRoundedRect(QRectF(20, 25, 24, 13), 2, 2);
        text(p, QRectF(20, 25, 24, 13), n == 28 ? "PIN" : "DEM", 9, QColor(255, 255, 255));
        break;
    case 30: case 31: case 32: case 33: case 34: case 35: // facing at the counter's edge
    case 78: case 79: case 80: case 81: case 82: case 83: // immobile vehicle facing
    {
        // Both groups of six map to directions 0 to 5, so 32 and 80 both give direction 2 and
        // share one triangle.
        const int d = n >= 78 ? n - 78 : n - 30;
        const QPointF v = dirVector(d);
        // The triangle occupies only the ring from 20 to 27 pixels out, leaving the middle of the
        // cell free.
        const QPointF tip = c + v * 27, base = c + v * 20;
        const QPointF side(-v.y() * 5.5, v.x() * 5.5);
        p.setPen(QPen(ink, 1.0));
        p.setBrush(n >= 78 ? QColor(220, 50, 40) : QColor(250, 240, 200));
        p.drawPolygon(QPolygonF({base + side, tip, base - side}));
        if (n >= 78)
        {
            p.setPen(QPen(QColor(20, 20, 20), 1.6));
            // The bar across the base reaches 1.2 times as far as the triangle on each side, so it
            // sticks out past the corners. Besides the colour, it is what marks the immobile
            // variant.
            p.drawLine(base + side * 1.2, base - side * 1.2);
        }
        break;
    }
    case 37: // hex message: alert
    case 67: // hex message: normal
        p.setPen(QPen(ink, 1.2));
        p.setBrush(n == 37 ? QColor(230, 50, 40) : QColor(250, 250, 236));
        p.drawEllipse(QRectF(14, 14, 36, 28));
        p.drawPolygon(QPolygonF({QPointF(24, 38), QPointF(20, 50), QPointF(32, 40)}));
        text(p, QRectF(14, 14, 36, 28), n == 37 ? "!" : "i", 16, n == 37 ? QColor(255, 255, 255) : QColor(30, 60, 140));
        break;
    case 39:
        compassRose(p, c);
        break;
    case 40: // destroyed counter
        // Both dark strokes are drawn before both coloured ones. Finishing one diagonal at a time
        // would lay a dark edge across the first coloured line at the crossing.
        p.setPen(QPen(QColor(20, 16, 14), 6.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(16, 16), QPointF(48, 48));
        p.drawLine(QPointF(48, 16), QPointF(16, 48));
        p.setPen(QPen(QColor(200, 60, 30), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(16, 16), QPointF(48, 48));
        p.drawLine(QPointF(48, 16), QPointF(16, 48));
        break;
    case 41: // destroyed vehicle: flames
        for (int k = 0; k < 3; ++k)
        {
            const double x = 22 + k * 10;
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(230, 90, 20));
            // The multiplication binds first, so only the middle flame is changed: its tip is at
            // 26, while the outer two reach 22.
            p.drawPolygon(QPolygonF({QPointF(x - 5, 40), QPointF(x, 22 + k % 2 * 4), QPointF(x + 5, 40)}));
            p.setBrush(QColor(250, 210, 60));
            p.drawPolygon(QPolygonF({QPointF(x - 2.5, 40), QPointF(x, 30), QPointF(x + 2.5, 40)}));
        }
        break;
    case 42: case 43: case 44: case 45: // list icons in the central band
    {
        const QColor icon(30, 34, 28);
        p.setPen(QPen(icon, 1.0));
        p.setBrush(icon);
        if (n == 42)
        {
            p.drawRoundedRect(QRectF(20, 30, 23, 7), 3, 3);
            p.drawRect(QRectF(25, 26, 11, 5));
            p.drawLine(QPointF(36, 28), QPointF(44, 27));
        }
        else if (n == 43)
        {
            for (double x : {25.0, 34.0})
            {
                p.drawEllipse(QPointF(x, 28), 2.6, 2.6);
                p.drawRect(QRectF(x - 3, 31, 6, 7));
            }
        }
        else if (n == 44)
        {
            QPolygonF star;
            for (int k = 0; k < 10; ++k)
            {
                // Ten corners 36 degrees apart alternate between the outer and inner radius, which
                // gives five points. Starting a quarter turn back puts the first point straight
                // up.
                const double a = k * M_PI / 5 - M_PI / 2, r = k % 2 ? 2.8 : 6.5;
                star << QPointF(32 + std::cos(a) * r, 31.5 + std::sin(a) * r);
            }
            p.setBrush(QColor(230, 190, 40));
            p.drawPolygon(star);
        }
        else
        {
            p.setPen(QPen(icon, 2.2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(21, 35), QPointF(43, 28));
            p.drawLine(QPointF(24, 34), QPointF(23, 38));
        }
        break;
    }
    case 46: // barriers on water or sand: stakes
    case 47: // barriers: concrete teeth
        for (int k = 0; k < 5; ++k)
        {
            // The odd ones stand 6 lower, so the five form two staggered rows.
            const QPointF q(14 + k * 9, 34 + (k % 2) * 6);
            // Set inside the loop because the stake branch ends with a pale pen for the line at
            // the stake's foot, which would otherwise outline the next stake.
            p.setPen(QPen(ink, 0.8));
            if (n == 46)
            {
                p.setBrush(QColor(120, 90, 60));
                p.drawRect(QRectF(q.x() - 1.5, q.y() - 10, 3, 12));
                p.setPen(QPen(QColor(220, 230, 236), 1.0));
                p.drawLine(q + QPointF(-4, 2), q + QPointF(4, 2));
            }
            else
            {
                p.setBrush(QColor(176, 174, 166));
                p.drawPolygon(QPolygonF({q + QPointF(-5, 4), q + QPointF(0, -8), q + QPointF(5, 4)}));
            }
        }
        break;
    case 48: case 49: case 50: case 51: case 52: case 53: case 54:
        // Symbols 48 to 54 pass echelons 0 to 6, all with the headquarters staff. The frame is
        // moved down 3 to make room for the marks above it.
        natoFrame(p, c + QPointF(0, 3), n - 48, true, false);
        break;
    case 55:
        natoFrame(p, c + QPointF(0, 3), -1, false, false);
        break;
    case 56:
        natoFrame(p, c + QPointF(0, 3), -1, false, true);
        break;
    case 57: // zone centre
        p.setPen(QPen(QColor(40, 120, 220), 2.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, 16, 16);
        p.drawEllipse(c, 7, 7);
        p.drawLine(QPointF(32, 10), QPointF(32, 54));
        p.drawLine(QPointF(10, 32), QPointF(54, 32));
        break;
    case 58: // grappling hook
        p.setPen(QPen(QColor(60, 62, 64), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(32, 16), QPointF(32, 42));
        // Qt measures arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // Starting at 180 and sweeping 180 gives the lower half, so the two arcs curve out from
        // the shaft as hooks.
        p.drawArc(QRectF(20, 32, 12, 14), 180 * 16, 180 * 16);
        p.drawArc(QRectF(32, 32, 12, 14), 180 * 16, 180 * 16);
        p.setPen(QPen(QColor(170, 150, 100), 1.6));
        p.drawLine(QPointF(32, 16), QPointF(44, 8));
        break;
    case 59: // cave
        p.setPen(QPen(ink, 1.2));
        p.setBrush(QColor(140, 124, 104));
        p.drawEllipse(QRectF(12, 18, 40, 32));
        p.setBrush(QColor(20, 16, 14));
        // Here the sweep starts at 0, which gives the upper half of the ellipse: a dome from y 26
        // to a flat foot at y 39.
        p.drawChord(QRectF(22, 26, 20, 26), 0, 180 * 16);
        break;
    case 60: case 61: case 62: case 63: case 64: case 65: // smoke
        // The symbol number feeds the seed, so each of the six smoke cells gets its own
        // arrangement of puffs.
        cloud(p, c, 26, QColor(196, 198, 200), uint64_t(n) * 17, 11);
        break;
    case 66: // leader mark
    {
        QPolygonF star;
        for (int k = 0; k < 10; ++k)
        {
            const double a = k * M_PI / 5 - M_PI / 2, r = k % 2 ? 2.6 : 6.0;
            star << QPointF(18 + std::cos(a) * r, 18 + std::sin(a) * r);
        }
        p.setPen(QPen(ink, 0.8));
        p.setBrush(QColor(250, 214, 50));
        p.drawPolygon(star);
        break;
    }
    case 68: // flame mines
        for (auto q : {QPointF(22, 36), QPointF(40, 36)})
            mine(p, q, 6, QColor(96, 100, 70));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(240, 110, 20));
        p.drawPolygon(QPolygonF({QPointF(25, 30), QPointF(31, 12), QPointF(37, 30)}));
        p.setBrush(QColor(250, 220, 60));
        p.drawPolygon(QPolygonF({QPointF(28, 30), QPointF(31, 20), QPointF(34, 30)}));
        break;
    case 69: // tunnel
        p.setPen(QPen(ink, 1.2));
        p.setBrush(QColor(120, 100, 80));
        p.drawRect(QRectF(16, 24, 32, 22));
        p.setBrush(QColor(20, 16, 14));
        p.drawChord(QRectF(22, 28, 20, 30), 0, 180 * 16);
        break;
    case 70: // sewer
        p.setPen(QPen(ink, 1.4));
        p.setBrush(QColor(90, 90, 92));
        p.drawEllipse(c, 13, 11);
        p.setPen(QPen(QColor(50, 50, 52), 1.2));
        for (int k = -2; k <= 2; ++k)
            p.drawLine(QPointF(32 + k * 4, 23), QPointF(32 + k * 4, 41));
        break;
    case 71: // heavy mines
        for (auto q : {QPointF(20, 32), QPointF(36, 26), QPointF(44, 40), QPointF(28, 44)})
            mine(p, q, 8, QColor(80, 84, 64));
        break;
    case 72: case 73: case 74: // riders, crew-served weapon, clearing load
    {
        p.setPen(QPen(ink, 1.0));
        p.setBrush(QColor(250, 250, 236));
        // These three share a small tag in the upper right, from x 40 to 53 and y 12 to 23; only
        // the pictogram inside it differs.
        p.drawRoundedRect(QRectF(40, 12, 13, 11), 2, 2);
        p.setBrush(ink);
        if (n == 72)
        {
            p.drawEllipse(QPointF(44, 16), 1.6, 1.6);
            p.drawEllipse(QPointF(49, 16), 1.6, 1.6);
            p.drawRect(QRectF(42.5, 18, 8, 3));
        }
        else if (n == 73)
        {
            p.setPen(QPen(ink, 1.6));
            p.drawLine(QPointF(42, 19), QPointF(51, 16));
            p.drawLine(QPointF(45, 18), QPointF(43, 21.5));
            p.drawLine(QPointF(45, 18), QPointF(47, 21.5));
        }
        else
        {
            p.setPen(QPen(ink, 1.6));
            p.drawLine(QPointF(42, 21), QPointF(49, 14));
            p.setBrush(ink);
            p.drawRect(QRectF(47.5, 13, 4, 3));
        }
        break;
    }
    case 84: case 85: case 86: case 87: case 88: // gas
        // A smaller radius than the smoke and a seed of its own, which matters because cells 84 to
        // 88 differ only by that seed.
        cloud(p, c, 24, QColor(196, 210, 96), uint64_t(n) * 29, 10);
        break;
    // Numbers without a case, such as 36, 38 and 75 to 77, draw nothing and raise no error, so a
    // mistyped number shows up only as an empty picture.
    default:
        break;
    }
}

// Fills 96 cells, 12 across and 8 down. The callback takes the column before the row, and row * 12
// + col must use the same 12 as the grid, or the symbols land in the wrong cells.
Artwork symbols2D()
{
    return gridSheet("Map/2DSymbols", 12, 8, 64, 64, [](QImage& cell, int col, int row) {
        QPainter p(&cell);
        smooth(p);
        symbol(p, row * 12 + col);
    });
}

// The 3D symbols: ground marks laid flat into the view, standing things upright, at 128 x 128.
Artwork symbols3D()
{
    return gridSheet("Map/3DSymbols", 12, 3, 128, 128, [](QImage& cell, int col, int row) {
        const int n = row * 12 + col;
        QPainter p(&cell);
        smooth(p);
        // Draws a 2D symbol squashed to half its height relative to its width. The last translate
        // applies first, so the symbol's centre (32, 32) lands on (64, 64): a point at (10, 32)
        // goes to x = 64 - 22 * 2.4 = 11.2. Only columns from about 5.3 to 58.7 of the symbol stay
        // inside the cell. save() and restore() keep the scaling and the symbol's pen and brush
        // from leaking out.
        auto flat = [&](int two) {
            p.save();
            p.translate(64, 64);
            p.scale(2.4, 1.2);
            p.translate(-32, -32);
            symbol(p, two);
            p.restore();
        };
        // The same mapping about the centre, but with equal scaling, so shapes keep their
        // proportions. At s = 2.0 the 64-pixel symbol fills the 128-pixel cell exactly.
        auto upright = [&](int two, double s) {
            p.save();
            p.translate(64, 64);
            p.scale(s, s);
            p.translate(-32, -32);
            symbol(p, two);
            p.restore();
        };
        switch (n)
        {
        case 1: flat(5); break;
        case 2: flat(6); break;
        case 3: flat(7); break;
        case 4: upright(4, 1.9); break;
        case 5: upright(41, 1.6); break;
        case 6: upright(60, 2.0); break;
        case 7: flat(57); break;
        case 8: flat(71); break;
        case 9: flat(68); break;
        case 12: flat(3); break;
        case 13: case 14: case 15: case 16: case 17: case 18:
        {
            // A moved-from arrow on the ground, pointing along the 3D view's direction.
            const double a = (n - 13) * M_PI / 3.0;
            // Not a unit vector: north-south is shortened to a half and east-west slightly, so the
            // arrow's length depends on its direction. For n = 13 it runs from (64, 68.8) to (64,
            // 40). The head keeps its full size, because arrow() normalises the direction again.
            const QPointF d(std::sin(a) * 150.0 / 172.0, -std::cos(a) * 0.5);
            const QPointF m(64, 64);
            const double len = 48;
            arrow(p, m - d * (len * 0.2), m + d * len, 5.0, QColor(250, 230, 60), QColor(60, 50, 10));
            break;
        }
        case 19: upright(58, 1.8); break;
        case 20: flat(70); break;
        case 21: upright(69, 1.8); break;
        // There are five gas symbols for six cells, so the remainder wraps: 24 to 28 use 84 to 88
        // and 29 uses 84 again. Without it, 29 would ask for 89, which draws nothing.
        case 24: case 25: case 26: case 27: case 28: case 29: upright(84 + (n - 24) % 5, 2.0); break;
        default: break;
        }
    });
}

// One frame of an explosion picture; t runs 0..1 over the 20 frames.
void explosionFrame(QPainter& p, int picture, double t, bool tall)
{
    const QPointF c(32, tall ? 40 : 32);
    Rng rng(uint64_t(picture) * 101 + 7);
    // Picks the look from the row number. Rows 0 to 3 give kinds 0 to 3, but later rows repeat 0,
    // 1, 2, 2, so 7 becomes kind 2 and the close fight appears in row 3 alone.
    const int kind = picture == 3 ? 3 : picture % 4 == 3 ? 2 : picture % 4;
    // Growth starts fast and eases out, reaching full size at t = 1 / 1.8, about 0.56, and holding
    // it there.
    const double grow = std::sin(std::min(1.0, t * 1.8) * M_PI / 2);
    // Zero until t = 0.45, then a straight climb to 1 at the end; t = 0.725 gives 0.5.
    const double fade = t < 0.45 ? 0.0 : (t - 0.45) / 0.55;
    p.setPen(Qt::NoPen);
    if (kind == 3)
    {
        // A close fight: a dust cloud with flashes.
        cloud(p, c, 10 + 16 * grow, QColor(176, 154, 116), uint64_t(picture * 5 + int(t * 19)), 8);
        Rng flash(uint64_t(int(t * 19)) + 13);
        for (int k = 0; k < 3; ++k)
        {
            const QPointF q = c + QPointF(flash.range(-14, 14), flash.range(-12, 12));
            p.setBrush(QColor(255, 236, 120));
            p.drawEllipse(q, 2.5, 2.5);
        }
        return;
    }
    // At full growth the radius is 28 for kind 0, 22 for kind 1 and 24 for kind 2.
    const double r = (kind == 1 ? 8 : 10) + (kind == 0 ? 18 : 14) * grow;
    // Smoke first, then the fire that fades into it.
    const QColor smoke = kind == 1 ? QColor(160, 140, 110) : QColor(90, 88, 86);
    const QPointF rise(0, tall ? -14 * t : -4 * t);
    // The seed leaves out t, so the same puffs widen from 0.8 r to 1.2 r while they rise. A seed
    // that changed with the frame would make the smoke flicker.
    cloud(p, c + rise, r * (0.8 + 0.4 * t), smoke, uint64_t(picture * 31 + 3), 10);
    // Kind 1 gets no fire, only its brown cloud and the debris.
    if (fade < 1.0 && kind != 1)
    {
        // The fire shrinks from 0.9 r to 0.2 r as the fade runs, and it is 0.55 r at the halfway
        // point. It climbs at half the smoke's rate, so the smoke pulls away above it.
        const double fr = r * (0.9 - 0.7 * fade);
        p.setBrush(QColor(220, 80, 20));
        p.drawEllipse(c + rise * 0.5, fr, fr * (tall ? 1.15 : 0.9));
        p.setBrush(QColor(250, 170, 40));
        p.drawEllipse(c + rise * 0.5, fr * 0.68, fr * 0.62 * (tall ? 1.2 : 1.0));
        // The pale core shows in frames 0 to 6 only, since 7 / 19 is already 0.37.
        if (t < 0.35)
        {
            p.setBrush(QColor(255, 244, 190));
            p.drawEllipse(c + rise * 0.5, fr * 0.36, fr * 0.32);
        }
    }
    if (t < 0.5)
    {
        // Flying debris.
        p.setBrush(QColor(50, 40, 30));
        for (int k = 0; k < 8; ++k)
        {
            // The generator restarts from the picture number in each frame, so a fragment keeps
            // its angle and its random extra distance while the factor on r grows with t. That
            // makes the pieces fly outward along straight lines. They are drawn in frames 0 to 9.
            const double a = rng.range(0, kTau), d = r * (0.6 + 0.9 * t) + rng.range(0, 5);
            p.drawEllipse(c + QPointF(std::cos(a) * d, std::sin(a) * d * (tall ? 1.0 : 0.8)), 1.3, 1.3);
        }
    }
}

// Each row is one picture and each column one frame. Dividing by 19, not 20, makes the last of the
// 20 frames land on t = 1 exactly; a change in the frame count has to change both numbers.
Artwork explosions(const std::string& name, int rows, bool tall)
{
    return gridSheet(name, 20, rows, 64, 64, [=](QImage& cell, int frame, int picture) {
        QPainter p(&cell);
        smooth(p);
        explosionFrame(p, picture, frame / 19.0, tall);
    });
}

} // namespace

// Appends four entries and draws nothing yet: each sheet is built when its function is called with
// a context, and the result goes to that context's sink. Both explosion sheets take their row
// count from the same explosionRows() query on the context's data and differ only in name and in
// the `tall` flag.
void addSymbols(std::vector<Entry>& entries)
{
    entries.push_back({"2DSymbols", [](Context& c) { c.sink.add(symbols2D()); }});
    entries.push_back({"3DSymbols", [](Context& c) { c.sink.add(symbols3D()); }});
    entries.push_back({"2DExplosions", [](Context& c) {
                           c.sink.add(explosions("Map/2DExplosions", Pictures(c.data).explosionRows(), false));
                       }});
    entries.push_back({"3DExplosions", [](Context& c) {
                           c.sink.add(explosions("Map/3DExplosions", Pictures(c.data).explosionRows(), true));
                       }});
}

} // namespace artgen
