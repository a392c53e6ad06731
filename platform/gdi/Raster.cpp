#include "gdi/Raster.h"
#include "gdi/Region.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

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

namespace
{
// Appends a intersected with b (each sorted, disjoint runs of one row).
void appendIntersection(const Span* a, const Span* aEnd, const Span* b, const Span* bEnd, std::vector<Span>& out)
{
    while (a != aEnd && b != bEnd)
    {
        const int x0 = std::max(a->x0, b->x0), x1 = std::min(a->x1, b->x1);
        if (x0 < x1)
            out.push_back({a->y, x0, x1});
        if (a->x1 < b->x1)
            ++a;
        else
            ++b;
    }
}
} // namespace

std::vector<Span> outlineSpans(const std::vector<Span>& spans)
{
    // A pixel of the set is inside when its left and right neighbours lie in
    // the same run of its row and the pixels above and below are in the set:
    // per row, its runs shrunk by one on each side, cut by the rows above and
    // below. The outline of a span is the span minus that, run by run.
    std::vector<Span> sorted;
    sorted.reserve(spans.size());
    for (const Span& s : spans)
        if (s.x0 < s.x1)
            sorted.push_back(s);
    std::sort(sorted.begin(), sorted.end(),
              [](const Span& a, const Span& b) { return a.y != b.y ? a.y < b.y : a.x0 < b.x0; });
    // The set's runs per row, touching runs joined: rows[k] holds runs[begin, end).
    struct Row
    {
        int y;
        std::size_t begin, end;
    };
    std::vector<Span> runs;
    std::vector<Row> rows;
    for (const Span& s : sorted)
    {
        if (rows.empty() || rows.back().y != s.y)
            rows.push_back({s.y, runs.size(), runs.size()});
        if (rows.back().end > rows.back().begin && s.x0 <= runs.back().x1)
            runs.back().x1 = std::max(runs.back().x1, s.x1);
        else
            runs.push_back(s);
        rows.back().end = runs.size();
    }
    // The inside pixels per row: inner[innerAt[k], innerAt[k + 1]).
    std::vector<Span> inner, shrunk, cut;
    std::vector<std::size_t> innerAt{0};
    for (std::size_t k = 0; k < rows.size(); ++k)
    {
        const Row& row = rows[k];
        if (k > 0 && k + 1 < rows.size() && rows[k - 1].y == row.y - 1 && rows[k + 1].y == row.y + 1)
        {
            shrunk.clear();
            for (std::size_t i = row.begin; i < row.end; ++i)
                if (runs[i].x0 + 1 < runs[i].x1 - 1)
                    shrunk.push_back({row.y, runs[i].x0 + 1, runs[i].x1 - 1});
            cut.clear();
            const Row& above = rows[k - 1];
            const Row& below = rows[k + 1];
            appendIntersection(shrunk.data(), shrunk.data() + shrunk.size(), runs.data() + above.begin,
                               runs.data() + above.end, cut);
            appendIntersection(cut.data(), cut.data() + cut.size(), runs.data() + below.begin,
                               runs.data() + below.end, inner);
        }
        innerAt.push_back(inner.size());
    }
    std::vector<Span> out;
    for (const Span& s : spans)
    {
        const auto it =
            std::lower_bound(rows.begin(), rows.end(), s.y, [](const Row& r, int y) { return r.y < y; });
        std::size_t from = 0, to = 0;
        if (it != rows.end() && it->y == s.y)
        {
            const auto k = static_cast<std::size_t>(it - rows.begin());
            from = innerAt[k];
            to = innerAt[k + 1];
        }
        int x = s.x0;
        for (std::size_t i = from; i < to && inner[i].x0 < s.x1; ++i)
        {
            if (inner[i].x1 <= x)
                continue;
            if (inner[i].x0 > x)
                out.push_back({s.y, x, inner[i].x0});
            x = std::max(x, inner[i].x1);
        }
        if (x < s.x1)
            out.push_back({s.y, x, s.x1});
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
