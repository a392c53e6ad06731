#include "SightRays.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Direction.h"
#include "HexGeometry.h"

namespace
{

// Hex centres and corners in integer units: X in sixths of sqrt(3) (a column
// is 3 units, the corner insets 1 and 2), Y in half rows. The scaling keeps
// straight lines straight and the order of X, so every question of which
// side a line meets has the same answer as in the plane of the geometry.
struct Point
{
    long long x;
    long long y;
};

Point Centre(int x, int y)
{
    return Point{3LL * x, 2LL * y + ((x & 1) ? 0 : 1)};
}

// The two corners of a side, in the order of the line test of the hex
// geometry.
void SideCorners(int index, Point c, Point& from, Point& to)
{
    switch (index)
    {
    case 0:  // Up
        from = {c.x - 1, c.y - 1}, to = {c.x + 1, c.y - 1};
        break;
    case 1:  // UpR
        from = {c.x + 1, c.y - 1}, to = {c.x + 2, c.y};
        break;
    case 2:  // DnR
        from = {c.x + 2, c.y}, to = {c.x + 1, c.y + 1};
        break;
    case 3:  // Dn
        from = {c.x + 1, c.y + 1}, to = {c.x - 1, c.y + 1};
        break;
    case 4:  // DnL
        from = {c.x - 1, c.y + 1}, to = {c.x - 2, c.y};
        break;
    default:  // UpL
        from = {c.x - 2, c.y}, to = {c.x - 1, c.y - 1};
        break;
    }
}

// A width of one X unit in the plane of the geometry.
constexpr double XUnit = 0.28867513459481287;
// Crossings nearer than this to a corner (in the plane of the geometry) are
// left to the float test: beyond it the single-precision comparison cannot
// differ from the exact one for any column below 1182 (a float step there
// is at most 2^-14).
constexpr double CornerMargin = 1e-4;

struct SideAnswer
{
    bool crosses;
    bool nearCorner;
    bool exactCorner;
};

SideAnswer MeetsSide(int index, int x, int y, Point a, Point b)
{
    Point from;
    Point to;
    SideCorners(index, Centre(x, y), from, to);
    const long long dx = b.x - a.x;
    const long long dy = b.y - a.y;
    const long long fFrom = (from.x - a.x) * dy - (from.y - a.y) * dx;
    const long long fTo = (to.x - a.x) * dy - (to.y - a.y) * dx;
    if (fFrom == fTo)
        return SideAnswer{false, false, false};  // parallel: never crosses
    const bool crosses = (fFrom <= 0 && fTo >= 0) || (fFrom >= 0 && fTo <= 0);
    const double t = static_cast<double>(fFrom) / static_cast<double>(fFrom - fTo);
    const double extent = static_cast<double>(std::llabs(to.x - from.x)) * XUnit;
    const double nearest = std::fmin(std::fabs(t), std::fabs(1.0 - t)) * extent;
    return SideAnswer{crosses, nearest < CornerMargin, fFrom == 0 || fTo == 0};
}

std::int8_t Narrow(int v)
{
    return static_cast<std::int8_t>(v);
}

}  // namespace

bool SightRays::IsFloatSafeColumn(int x)
{
    // The corner values exactly as the line test of the hex geometry forms
    // them. A crossing computed there for a tabled line is within about
    // 2e-9 of the true corner; 1e-7 leaves room.
    const double X = HexCentreX(x, 0);
    const double values[4] = {X - 0.28867513459481287, X + 0.28867513459481287, X - 0.5773502691896257,
                              X + 0.5773502691896257};
    for (double v : values)
    {
        const float f = static_cast<float>(v);
        const double below = (static_cast<double>(f) + static_cast<double>(std::nextafter(f, -HUGE_VALF))) / 2;
        const double above = (static_cast<double>(f) + static_cast<double>(std::nextafter(f, HUGE_VALF))) / 2;
        if (std::fabs(v - below) <= 1e-7 || std::fabs(v - above) <= 1e-7)
            return false;
    }
    return true;
}

const SightRays& SightRays::Table()
{
    static const SightRays table;
    return table;
}

SightRays::SightRays()
{
    m_rays.resize(static_cast<std::size_t>(2 * Columns * Rows));
    for (int parity = 0; parity < 2; ++parity)
        for (int dx = -Radius; dx <= Radius; ++dx)
            for (int dy = -RowReach; dy <= RowReach; ++dy)
                Build(parity, dx, dy);
}

void SightRays::Build(int parity, int dx, int dy)
{
    const int x1 = parity;
    const int y1 = 0;
    const int x2 = parity + dx;
    const int y2 = dy;
    const int distance = HexDistance(x1, y1, x2, y2);
    m_rays[static_cast<std::size_t>(Slot(parity, dx, dy))].distance = static_cast<std::uint8_t>(distance);
    if (distance > Radius)
        return;
    if (dx == 0)
    {
        BuildCover(parity, dx, dy, Direction());
        return;
    }
    Direction first;
    Direction second;
    DirectionsToward(x1, y1, x2, y2, first, second);
    if (!(first == second))
    {
        BuildCover(parity, dx, dy, first);
        return;
    }
    if (!first.IsSide())
        return;

    const Point a = Centre(x1, y1);
    const Point b = Centre(x2, y2);
    const Direction candidates[3] = {first, first.Clockwise(), first.CounterClockwise()};

    Ray ray;
    ray.distance = static_cast<std::uint8_t>(distance);
    ray.first = static_cast<std::uint32_t>(m_steps.size());
    ray.direction = static_cast<std::uint8_t>(DirectionIndex(first));
    std::vector<Step> steps;
    int x = x1;
    int y = y1;
    int entry = 7;
    bool fragileAny = false;
    bool done = false;
    // Each step moves forward along the sector direction, so the walk ends
    // within a bounded number of steps; a longer one is left untabled.
    for (int guard = 0; guard < 4 * Radius + 8; ++guard)
    {
        if (x == x2 && y == y2)
        {
            done = true;
            break;
        }
        int exit = 7;
        bool fragile = false;
        bool nearMiss = false;
        for (const Direction& d : candidates)
        {
            const int index = DirectionIndex(d);
            const SideAnswer answer = MeetsSide(index, x, y, a, b);
            fragile = fragile || answer.nearCorner;
            nearMiss = nearMiss || (answer.nearCorner && !answer.exactCorner);
            if (answer.crosses)
            {
                exit = index;
                break;
            }
        }
        fragileAny = fragileAny || fragile;
        const bool observer = x == x1 && y == y1;
        if (observer)
        {
            ray.observerExit = static_cast<std::uint8_t>(exit);
            if (fragile)
                ray.flags |= ObserverFragile;
        }
        else
        {
            Step step;
            step.dx = Narrow(x - x1);
            step.dy = Narrow(y - y1);
            step.distance = static_cast<std::uint8_t>(HexDistance(x1, y1, x, y));
            step.sides = static_cast<std::uint8_t>(entry | (exit << 3) | (fragile ? Fragile : 0) |
                                                   (nearMiss ? NearMiss : 0));
            steps.push_back(step);
            ray.minDx = Narrow(std::min<int>(ray.minDx, step.dx));
            ray.maxDx = Narrow(std::max<int>(ray.maxDx, step.dx));
            ray.minDy = Narrow(std::min<int>(ray.minDy, step.dy));
            ray.maxDy = Narrow(std::max<int>(ray.maxDy, step.dy));
        }
        if (exit == 7)
        {
            ray.flags |= EndsInFailure;
            done = true;
            break;
        }
        const HexPos next = NeighbourHex(x, y, DirectionFromIndex(exit));
        entry = DirectionIndex(DirectionFromIndex(exit).Opposite());
        x = next.x;
        y = next.y;
    }
    if (!done)
        return;
    ray.minDx = Narrow(std::min(static_cast<int>(ray.minDx), dx));
    ray.maxDx = Narrow(std::max(static_cast<int>(ray.maxDx), dx));
    ray.minDy = Narrow(std::min(static_cast<int>(ray.minDy), dy));
    ray.maxDy = Narrow(std::max(static_cast<int>(ray.maxDy), dy));
    ray.count = static_cast<std::uint16_t>(steps.size());
    ray.flags |= Tabled;
    if (fragileAny)
    {
        ray.flags |= AnyFragile;
        ++m_fragileRays;
    }
    ++m_tabledRays;
    m_steps.insert(m_steps.end(), steps.begin(), steps.end());
    m_rays[Slot(parity, dx, dy)] = ray;
}

void SightRays::BuildCover(int parity, int dx, int dy, Direction first)
{
    const int x1 = parity;
    const int y1 = 0;
    const int x2 = parity + dx;
    const int y2 = dy;
    std::vector<HexPos> hexes;
    const int step = dx > 0 ? 1 : -1;
    if (dx == 0)
    {
        // Every hex strictly between the two (none from a hex to itself).
        const int rowStep = dy > 0 ? 1 : -1;
        for (int y = y1 + rowStep; dy != 0 && y != y2; y += rowStep)
            hexes.push_back(HexPos(x1, y));
    }
    else if (first == Direction::DnL || first == Direction::UpR)
    {
        // Along a row: the spine hexes in every second column, and in the
        // columns between the upper of the two hexes on either side of the
        // line (the line is blocked there only where both block, so the one
        // stands for the pair).
        const int segments = (dx > 0 ? dx : -dx) / 2;
        for (int k = 0; k < segments; ++k)
        {
            const int sx = x1 + 2 * k * step;
            const int fx = sx + step;
            if (k > 0)
                hexes.push_back(HexPos(sx, y1));
            hexes.push_back(HexPos(fx, (fx & 1) ? y1 : y1 - 1));
        }
    }
    else
    {
        // Along a diagonal spine: the spine hex of every column and the
        // first of the two hexes flanking the edge the line runs on after
        // it (the one stands for the pair as along a row).
        const bool down = first == Direction::Dn || first == Direction::DnR;
        const int segments = dx > 0 ? dx : -dx;
        for (int k = 0; k < segments; ++k)
        {
            const int sx = x1 + k * step;
            const int sy = down ? y1 + HexSectorRowsBelow(x1, sx) : y1 - HexSectorRowsAbove(x1, sx);
            if (k > 0)
                hexes.push_back(HexPos(sx, sy));
            hexes.push_back(HexPos(sx, down ? sy + 1 : sy - 1));
        }
    }

    Ray ray;
    ray.distance = static_cast<std::uint8_t>(HexDistance(x1, y1, x2, y2));
    ray.first = static_cast<std::uint32_t>(m_steps.size());
    ray.flags = Cover;
    ray.minDx = Narrow(std::min(0, dx));
    ray.maxDx = Narrow(std::max(0, dx));
    ray.minDy = Narrow(std::min(0, dy));
    ray.maxDy = Narrow(std::max(0, dy));
    for (const HexPos& h : hexes)
    {
        Step s;
        s.dx = Narrow(h.x - x1);
        s.dy = Narrow(h.y - y1);
        s.distance = static_cast<std::uint8_t>(HexDistance(x1, y1, h.x, h.y));
        s.sides = 0;
        m_steps.push_back(s);
        ray.minDx = Narrow(std::min<int>(ray.minDx, s.dx));
        ray.maxDx = Narrow(std::max<int>(ray.maxDx, s.dx));
        ray.minDy = Narrow(std::min<int>(ray.minDy, s.dy));
        ray.maxDy = Narrow(std::max<int>(ray.maxDy, s.dy));
    }
    ray.count = static_cast<std::uint16_t>(hexes.size());
    m_rays[static_cast<std::size_t>(Slot(parity, dx, dy))] = ray;
}
