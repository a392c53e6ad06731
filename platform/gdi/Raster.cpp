#include "gdi/Raster.h"
#include "gdi/Region.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>

namespace platform::raster
{

namespace
{
// Rounds n / d up, for any signs (d != 0).
std::int64_t ceilDiv(std::int64_t n, std::int64_t d)
{
    if (d < 0)
    {
        n = -n;
        d = -d;
    }
    std::int64_t q = n / d;
    if (n % d != 0 && n > 0)
        ++q;
    return q;
}

struct Crossing
{
    std::int64_t start; // first pixel whose centre is at or right of the crossing
    int direction;
};
} // namespace

std::vector<Span> polygonSpans(const Point* points, int count, int fillMode)
{
    std::vector<Span> spans;
    if (!points || count < 3)
        return spans;
    int top = points[0].y, bottom = points[0].y;
    for (int i = 1; i < count; ++i)
    {
        top = std::min(top, points[i].y);
        bottom = std::max(bottom, points[i].y);
    }
    std::vector<Crossing> crossings;
    for (int y = top; y < bottom; ++y)
    {
        crossings.clear();
        // The row is sampled at its centre, y + 1/2; in halves: 2y + 1.
        const std::int64_t sample2 = 2 * static_cast<std::int64_t>(y) + 1;
        for (int i = 0; i < count; ++i)
        {
            const Point a = points[i];
            const Point b = points[(i + 1) % count];
            if (a.y == b.y)
                continue;
            const std::int64_t ay2 = 2 * static_cast<std::int64_t>(a.y), by2 = 2 * static_cast<std::int64_t>(b.y);
            const bool down = a.y < b.y;
            if (down ? !(ay2 <= sample2 && sample2 < by2) : !(by2 <= sample2 && sample2 < ay2))
                continue;
            // x = a.x + (sample - a.y) * (b.x - a.x) / (b.y - a.y); the first
            // pixel right of it is ceil(x - 1/2).
            const std::int64_t n = sample2 - ay2; // twice (sample - a.y)
            const std::int64_t dd = 2 * (static_cast<std::int64_t>(b.y) - a.y);
            const std::int64_t dx = static_cast<std::int64_t>(b.x) - a.x;
            const std::int64_t start = ceilDiv((2 * static_cast<std::int64_t>(a.x) - 1) * dd + 2 * n * dx, 2 * dd);
            crossings.push_back({start, down ? 1 : -1});
        }
        std::sort(crossings.begin(), crossings.end(),
                  [](const Crossing& l, const Crossing& r) { return l.start < r.start; });
        const std::size_t rowBegin = spans.size();
        if (fillMode == WINDING)
        {
            int winding = 0;
            for (std::size_t i = 0; i + 1 < crossings.size(); ++i)
            {
                winding += crossings[i].direction;
                if (winding != 0 && crossings[i + 1].start > crossings[i].start)
                    spans.push_back({y, static_cast<int>(crossings[i].start), static_cast<int>(crossings[i + 1].start)});
            }
        }
        else
        {
            for (std::size_t i = 0; i + 1 < crossings.size(); i += 2)
                if (crossings[i + 1].start > crossings[i].start)
                    spans.push_back({y, static_cast<int>(crossings[i].start), static_cast<int>(crossings[i + 1].start)});
        }
        // Merge touching runs of the row.
        std::size_t out = rowBegin;
        for (std::size_t i = rowBegin; i < spans.size(); ++i)
        {
            if (out > rowBegin && spans[i].x0 <= spans[out - 1].x1)
                spans[out - 1].x1 = std::max(spans[out - 1].x1, spans[i].x1);
            else
                spans[out++] = spans[i];
        }
        spans.resize(out);
    }
    return spans;
}

std::vector<Point> linePoints(Point a, Point b)
{
    std::vector<Point> out;
    const int dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
    const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    const int steps = std::max(dx, dy);
    out.reserve(static_cast<std::size_t>(steps));
    int x = a.x, y = a.y;
    if (dx >= dy)
    {
        int err = 2 * dy - dx;
        for (int i = 0; i < steps; ++i)
        {
            out.push_back({x, y});
            if (err > 0)
            {
                y += sy;
                err -= 2 * dx;
            }
            err += 2 * dy;
            x += sx;
        }
    }
    else
    {
        int err = 2 * dx - dy;
        for (int i = 0; i < steps; ++i)
        {
            out.push_back({x, y});
            if (err > 0)
            {
                x += sx;
                err -= 2 * dy;
            }
            err += 2 * dx;
            y += sy;
        }
    }
    return out;
}

std::vector<Span> ellipseSpans(const Rect& box)
{
    std::vector<Span> spans;
    const std::int64_t w = box.width(), h = box.height();
    if (w <= 0 || h <= 0)
        return spans;
    // In units of half pixels, relative to the box's top-left corner: the
    // centre is (w, h), the radii w and h, a pixel centre (2i + 1, 2j + 1).
    // Inside when (px - w)^2 h^2 + (py - h)^2 w^2 <= w^2 h^2.
    const std::int64_t w2 = w * w, h2 = h * h, limit = w2 * h2;
    for (std::int64_t j = 0; j < h; ++j)
    {
        const std::int64_t py = 2 * j + 1 - h;
        const std::int64_t rest = std::max<std::int64_t>(limit - py * py * w2, 0);
        // Largest |px - w| = q with q^2 h^2 <= rest, q of the parity of w + 1.
        std::int64_t q = static_cast<std::int64_t>(std::sqrt(static_cast<double>(rest) / static_cast<double>(h2)));
        while (q > 0 && q * q * h2 > rest)
            --q;
        while ((q + 1) * (q + 1) * h2 <= rest)
            ++q;
        if (((q - (w + 1)) % 2 + 2) % 2 != 0)
            --q;
        // px = 2i + 1 in [w - q, w + q]: i from (w - q - 1) / 2 to (w + q - 1) / 2.
        std::int64_t i0 = (w - q - 1) / 2, i1 = (w + q - 1) / 2;
        // The curve touches the box at the middle of each edge: a row that
        // no pixel centre reaches keeps its middle pixels, and the middle
        // rows reach both sides.
        if (q < 0 || i0 > i1)
        {
            i0 = (w - 1) / 2;
            i1 = w / 2;
        }
        if (j == (h - 1) / 2 || j == h / 2)
        {
            i0 = 0;
            i1 = w - 1;
        }
        spans.push_back({box.top + static_cast<int>(j), box.left + static_cast<int>(i0),
                         box.left + static_cast<int>(i1) + 1});
    }
    return spans;
}

std::vector<Span> outlineSpans(const std::vector<Span>& spans)
{
    std::map<int, std::vector<Span>> rows;
    for (const Span& s : spans)
        rows[s.y].push_back(s);
    auto inside = [&](int x, int y) {
        auto it = rows.find(y);
        if (it == rows.end())
            return false;
        for (const Span& s : it->second)
            if (x >= s.x0 && x < s.x1)
                return true;
        return false;
    };
    std::vector<Span> out;
    for (const Span& s : spans)
    {
        int runStart = 0;
        bool inRun = false;
        for (int x = s.x0; x < s.x1; ++x)
        {
            const bool edge = !inside(x - 1, s.y) || !inside(x + 1, s.y) || !inside(x, s.y - 1) || !inside(x, s.y + 1);
            if (edge && !inRun)
            {
                runStart = x;
                inRun = true;
            }
            else if (!edge && inRun)
            {
                out.push_back({s.y, runStart, x});
                inRun = false;
            }
        }
        if (inRun)
            out.push_back({s.y, runStart, s.x1});
    }
    return out;
}

std::vector<Span> subtractSpans(const std::vector<Span>& a, const std::vector<Span>& b)
{
    std::vector<Span> out;
    for (const Span& s : a)
    {
        std::vector<Span> pieces{s};
        for (const Span& c : b)
        {
            if (c.y != s.y)
                continue;
            std::vector<Span> next;
            for (const Span& p : pieces)
            {
                if (c.x1 <= p.x0 || c.x0 >= p.x1)
                {
                    next.push_back(p);
                    continue;
                }
                if (c.x0 > p.x0)
                    next.push_back({p.y, p.x0, c.x0});
                if (c.x1 < p.x1)
                    next.push_back({p.y, c.x1, p.x1});
            }
            pieces.swap(next);
        }
        out.insert(out.end(), pieces.begin(), pieces.end());
    }
    return out;
}

std::vector<Point> penFootprint(int width)
{
    std::vector<Point> out;
    if (width <= 1)
    {
        out.push_back({0, 0});
        return out;
    }
    // A round nib of that diameter; pixel centres inside the circle.
    const int lo = -(width / 2), hi = lo + width - 1;
    for (int j = lo; j <= hi; ++j)
        for (int i = lo; i <= hi; ++i)
        {
            // Centre of the nib at (lo + hi) / 2 in both axes, in half pixels.
            const int cx2 = lo + hi, px2 = 2 * i, py2 = 2 * j;
            const int ddx = px2 - cx2, ddy = py2 - cx2;
            if (width < 4 || ddx * ddx + ddy * ddy <= width * width)
                out.push_back({i, j});
        }
    return out;
}

} // namespace platform::raster
