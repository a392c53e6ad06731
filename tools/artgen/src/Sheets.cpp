/*
 * Lays out picture sheets cell by cell and paints the ground colours and linear features the
 * sheets share. gridSheet makes the large canvas and hands its caller's function one small canvas
 * per cell to paint. drawWay turns side points into paths around a centre, then strokes them in
 * the layers that strokesOf gives for the kind of way, with an extra pass for rails. Nothing is
 * kept between calls apart from constant tables.
 */
#include "Sheets.h"

#include <cmath>

namespace artgen
{

const int kT2D[67] = {48, 6,  7,  14, 19, 26, 27, 45, 3,  44, 50, 24, 12, 17, 5,  29, 43, 58, 16, 32, 49, 8,  53,
                      46, 1,  2,  4,  25, 13, 41, 40, 10, 20, 57, 17, 5,  15, 54, 63, 9,  36, 18, 33, 47, 31, 61,
                      11, 59, 39, 60, 57, 22, 38, 34, 51, 30, 55, 23, 21, 62, 28, 35, 37, 42, 52, 56, 26};

const int kT3D[63] = {3,  5,  9,  17, 33, 1,  6,  10, 18, 34, 12, 2,  20, 36, 24, 40, 48, 4,  25, 13, 11,
                      41, 50, 8,  19, 22, 26, 38, 37, 16, 52, 44, 21, 42, 49, 32, 35, 7,  14, 28, 56, 54,
                      27, 45, 43, 23, 46, 29, 58, 53, 15, 30, 60, 57, 51, 39, 61, 59, 55, 47, 31, 62, 63};

Artwork gridSheet(const std::string& name, int cols, int rows, int cellW, int cellH,
                  const std::function<void(QImage&, int, int)>& drawCell)
{
    Artwork art;
    art.name = name;
    art.grid = Grid{cellW, cellH, cols, rows};
    art.image = canvas(cols * cellW, rows * cellH);
    QPainter sheet(&art.image);
    // Cells are drawn row by row, and the callback gets the column before the row. With cells of
    // 40 by 30, column 2 of row 1 lands at (80, 30).
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
        {
            QImage cell = canvas(cellW, cellH);
            drawCell(cell, c, r);
            sheet.drawImage(c * cellW, r * cellH, cell);
        }
    return art;
}

QColor groundColour(int condition, int level)
{
    struct Stop
    {
        int level;
        QColor colour;
    };
    static const std::vector<Stop> ramps[4] = {
        {{0, rgb(84, 122, 54)}, {4, rgb(116, 140, 62)}, {8, rgb(154, 152, 84)}, {13, rgb(186, 174, 124)}},
        {{0, rgb(98, 112, 58)}, {4, rgb(124, 126, 70)}, {8, rgb(150, 138, 90)}, {13, rgb(176, 160, 122)}},
        {{0, rgb(108, 88, 58)}, {4, rgb(126, 102, 68)}, {8, rgb(146, 120, 84)}, {13, rgb(172, 146, 110)}},
        {{0, rgb(206, 214, 224)}, {4, rgb(220, 226, 234)}, {8, rgb(232, 236, 240)}, {13, rgb(246, 246, 248)}}};
    const auto& ramp = ramps[std::clamp(condition, 0, 3)];
    // The first upper stop that reaches the level picks the pair to mix. Level 6 falls between 4
    // and 8, so the fraction is (6 - 4) / (8 - 4) = 0.5; a level above 13 leaves the loop and
    // takes the last colour.
    for (size_t i = 0; i + 1 < ramp.size(); ++i)
        if (level <= ramp[i + 1].level)
            return mix(ramp[i].colour, ramp[i + 1].colour,
                       double(level - ramp[i].level) / double(ramp[i + 1].level - ramp[i].level));
    return ramp.back().colour;
}

namespace
{

struct Stroke
{
    double width;
    QColor colour;
};

// Widest stroke first: each later one covers the middle of the one before and leaves its edges as
// a border. A trail's 3.0 over 5.0 shows 1.0 of dark edge per side.
std::vector<Stroke> strokesOf(Way way)
{
    switch (way)
    {
    case Way::Trail:
        return {{5.0, rgb(112, 86, 56)}, {3.0, rgb(176, 146, 98)}};
    case Way::Secondary:
        return {{8.0, rgb(98, 84, 62)}, {6.0, rgb(204, 188, 146)}};
    case Way::Primary:
        return {{10.0, rgb(58, 58, 60)}, {8.0, rgb(214, 210, 196)}, {6.0, rgb(92, 92, 98)}};
    case Way::Rail:
        return {{7.0, rgb(128, 120, 110)}};
    case Way::Stream:
        return {{7.0, rgb(70, 92, 70)}, {5.0, rgb(60, 110, 176)}, {1.5, rgb(130, 176, 222)}};
    case Way::Gully:
        return {{12.0, rgb(132, 106, 76)}, {8.0, rgb(98, 74, 52)}, {3.0, rgb(64, 48, 36)}};
    case Way::Trench:
        return {{8.0, rgb(170, 150, 104)}, {4.0, rgb(58, 44, 32)}};
    }
    return {};
}

} // namespace

void drawWay(QPainter& p, Way way, QPointF c, const std::vector<QPointF>& ends, double scale, double squash)
{
    if (ends.empty())
        return;
    p.save();
    smooth(p);
    p.translate(c);
    p.scale(1.0, squash);
    std::vector<QPointF> g;
    for (const QPointF& e : ends)
    {
        // The painter squashes y, so dividing by squash first puts the end back where it was asked
        // for. With squash 0.5, an end 10 below the centre becomes 20 here and is painted at 10.
        QPointF d((e.x() - c.x()), (e.y() - c.y()) / squash);
        const double len = std::hypot(d.x(), d.y());
        g.push_back(d + d / len * (2.0 * scale)); // run a little past the side
    }
    // One path per branch; two ends make one smooth curve through the centre region.
    std::vector<QPainterPath> branches;
    if (g.size() == 2)
    {
        QPainterPath path(g[0]);
        // Both control points lie on the lines from the ends to the centre, so the curve leaves
        // each side heading inwards. Opposite ends give a straight line, neighbouring ones a bend.
        path.cubicTo(g[0] * 0.45, g[1] * 0.45, g[1]);
        branches.push_back(path);
    }
    else
    {
        for (const QPointF& e : g)
        {
            QPainterPath path(e);
            path.lineTo(0, 0);
            branches.push_back(path);
        }
    }
    // A whole layer goes over all branches before the next one starts, so at a junction the dark
    // edge of one branch cannot cross the surface of another.
    for (const Stroke& s : strokesOf(way))
    {
        QPen pen(s.colour, s.width * scale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        for (const QPainterPath& b : branches)
            p.drawPath(b);
    }
    if (way == Way::Rail)
    {
        // Sleepers at even spacing from each end, then the two rails.
        p.setPen(QPen(rgb(84, 60, 40), 1.6 * scale, Qt::SolidLine, Qt::FlatCap));
        for (const QPainterPath& b : branches)
        {
            const double len = b.length();
            // A length of 40 at scale 1 gives 10 sleepers, at 2, 6 and so on to 38. The half gap
            // at both ends keeps a sleeper off the very end of the path.
            const int n = std::max(1, int(std::lround(len / (4.0 * scale))));
            for (int k = 0; k < n; ++k)
            {
                const double t = b.percentAtLength((k + 0.5) * len / n);
                const QPointF at = b.pointAtPercent(t);
                // Qt counts the angle counter-clockwise while y points down, so (sin a, cos a) is
                // square to the path: one running right has angle 0 and gets upright sleepers.
                const double a = b.angleAtPercent(t) * M_PI / 180.0;
                const QPointF across(std::sin(a) * 3.2 * scale, std::cos(a) * 3.2 * scale);
                p.drawLine(at - across, at + across);
            }
        }
        p.setPen(QPen(rgb(40, 40, 44), 1.1 * scale, Qt::SolidLine, Qt::FlatCap));
        for (const QPainterPath& b : branches)
        {
            const int n = std::max(8, int(b.length() / 1.5));
            for (double side : {-1.0, 1.0})
            {
                QPolygonF rail;
                for (int k = 0; k <= n; ++k)
                {
                    const double t = double(k) / n;
                    const double a = b.angleAtPercent(t) * M_PI / 180.0;
                    rail << b.pointAtPercent(t) + QPointF(std::sin(a), std::cos(a)) * (1.8 * scale * side);
                }
                p.drawPolyline(rail);
            }
        }
    }
    p.restore();
}

} // namespace artgen
