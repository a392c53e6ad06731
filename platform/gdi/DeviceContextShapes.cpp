/*
 * Draws lines, outlines, filled shapes and the focus rectangle by turning each into horizontal
 * spans and painting them into the selected bitmap. Shapes are worked out in logical coordinates,
 * moved by the viewport origin into device coordinates and handed to paintSpans, which does the
 * clipping and the pixel writes for all of them. Lines first pass through strokePath, which adds
 * nib, dashes and origin, and pixelsToSpans, which drops duplicates. Interiors are painted with
 * R2_COPYPEN, pen strokes with the context's drawing mode. The methods use m_state directly, so
 * the context must not be empty.
 */
#include "gdi/DcState.h"
#include "gdi/Raster.h"
#include "gdi/RegionImpl.h"

#include <algorithm>
#include <vector>

namespace platform
{

namespace
{
using raster::Span;

// Gives the device rectangles that may be painted: the whole target without a clip, else the clip
// cut to the target. An empty result means nothing is drawn. The rectangles of a QRegion do not
// overlap, so a span paints a pixel at most once, which the XOR modes depend on.
std::vector<QRect> clipRects(const DcHandle::State& s)
{
    std::vector<QRect> out;
    if (!s.hasClip)
    {
        if (!s.bounds().isEmpty())
            out.push_back(s.bounds());
        return out;
    }
    for (const QRect& r : s.clip.intersected(s.bounds()))
        out.push_back(r);
    return out;
}

// Combines one pen value with one destination value bit by bit. The results are cut back to T
// because ~ on an 8-bit value works on int and sets the higher bits too. Modes without a case,
// R2_COPYPEN among them, give the plain pen.
template <class T>
inline T combine2(int rop2, T pen, T dest)
{
    switch (rop2)
    {
    case R2_BLACK:
        return 0;
    case R2_WHITE:
        return static_cast<T>(~T(0));
    case R2_NOT:
        return static_cast<T>(~dest);
    case R2_XORPEN:
        return static_cast<T>(dest ^ pen);
    case R2_NOTXORPEN:
        return static_cast<T>(~(dest ^ pen));
    case R2_NOP:
        return dest;
    default:
        return pen;
    }
}

// Draws device-coordinate spans in a colour with the drawing mode.
void paintSpans(DcHandle::State& s, const std::vector<Span>& spans, ColorRef color, int rop2)
{
    if (spans.empty())
        return;
    const std::vector<QRect> clips = clipRects(s);
    Bitmap::Data& t = s.target();
    const std::uint32_t pen32 = toPixel(color) & 0x00FFFFFFu;
    const std::uint8_t pen8 = toMonoValue(color);
    for (const Span& span : spans)
        for (const QRect& c : clips)
        {
            // QRect::bottom() is the last row inside, hence the > here. Spans leave out x1, so the
            // right limit below is left + width and not right().
            if (span.y < c.top() || span.y > c.bottom())
                continue;
            const int x0 = std::max(span.x0, c.left()), x1 = std::min(span.x1, c.left() + c.width());
            if (x0 >= x1)
                continue;
            if (t.mono)
            {
                // A mono pixel takes one byte; whatever the mode yields is stored as 0 or 255.
                std::uint8_t* d = t.line(span.y);
                for (int x = x0; x < x1; ++x)
                    d[x] = combine2<std::uint8_t>(rop2, pen8, d[x]) ? 255 : 0;
            }
            else
            {
                // The top byte is masked off before combining and set to 0xFF on storing, so no
                // drawing mode can alter it.
                auto* d = t.line32(span.y);
                for (int x = x0; x < x1; ++x)
                    d[x] = combine2<std::uint32_t>(rop2, pen32, d[x] & 0x00FFFFFFu) | 0xFF000000u;
            }
        }
}

std::vector<Span> offsetSpans(std::vector<Span> spans, Point origin)
{
    for (Span& sp : spans)
    {
        sp.y += origin.y;
        sp.x0 += origin.x;
        sp.x1 += origin.x;
    }
    return spans;
}

// Pixels (device) to spans, each pixel once.
std::vector<Span> pixelsToSpans(std::vector<Point> pixels)
{
    std::sort(pixels.begin(), pixels.end(),
              [](const Point& a, const Point& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    // After sorting, equal pixels are neighbours and unique removes them. Otherwise a pixel under
    // several nib positions, or where lines cross, would be XORed more than once.
    pixels.erase(std::unique(pixels.begin(), pixels.end()), pixels.end());
    std::vector<Span> spans;
    for (const Point& p : pixels)
    {
        // A pixel at the open end of the last span extends it: x of 4, 5 and 7 in one row give [4,
        // 6) and [7, 8).
        if (!spans.empty() && spans.back().y == p.y && spans.back().x1 == p.x)
            ++spans.back().x1;
        else
            spans.push_back({p.y, p.x, p.x + 1});
    }
    return spans;
}

// The on and off lengths of the styled pens, in pixels.
std::vector<int> dashPattern(int style)
{
    // Even entries are on, odd ones off. An empty list means an unbroken line.
    switch (style)
    {
    case PS_DASH:
        return {18, 6};
    case PS_DOT:
        return {3, 3};
    case PS_DASHDOT:
        return {9, 6, 3, 6};
    case PS_DASHDOTDOT:
        return {9, 3, 3, 3, 3, 3};
    default:
        return {};
    }
}

// Strokes a path of pixel centres (logical, each point drawn once as the
// path visits it) with the selected pen.
void strokePath(DcHandle::State& s, const std::vector<Point>& path)
{
    const Pen& pen = s.pen;
    if (pen.isNull() || path.empty())
        return;
    const std::vector<Point> nib = raster::penFootprint(pen.width);
    // Only pens up to one pixel wide are dashed; wider ones are stroked without gaps.
    const std::vector<int> dashes = pen.width <= 1 ? dashPattern(pen.style) : std::vector<int>{};
    std::vector<Point> on, off;
    int total = 0;
    for (int d : dashes)
        total += d;
    for (std::size_t i = 0; i < path.size(); ++i)
    {
        bool isOn = true;
        // Finds the entry for point i by taking lengths off the phase. With {9, 6, 3, 6} the total
        // is 24, so point 40 has phase 16; less 9 and 6 that leaves 1, below 3 at k = 2, so it is
        // on. As i counts along the whole path, the pattern carries on round corners.
        if (total > 0)
        {
            int phase = static_cast<int>(i % static_cast<std::size_t>(total));
            for (std::size_t k = 0; k < dashes.size(); ++k)
            {
                if (phase < dashes[k])
                {
                    isOn = (k % 2) == 0;
                    break;
                }
                phase -= dashes[k];
            }
        }
        auto& into = isOn ? on : off;
        for (const Point& o : nib)
            into.push_back({path[i].x + o.x + s.origin.x, path[i].y + o.y + s.origin.y});
    }
    paintSpans(s, pixelsToSpans(std::move(on)), pen.color, s.rop2);
    // Gaps take the background colour in opaque mode only; otherwise they keep the destination.
    if (!off.empty() && s.bkMode == OPAQUE)
        paintSpans(s, pixelsToSpans(std::move(off)), s.bk, s.rop2);
}

// Segments join into one path. As a line leaves out its last pixel, a corner shared by two
// segments is added once, by the second.
void appendLine(std::vector<Point>& path, Point a, Point b)
{
    const auto pts = raster::linePoints(a, b);
    path.insert(path.end(), pts.begin(), pts.end());
}

std::vector<Span> boxSpans(const Rect& r)
{
    std::vector<Span> spans;
    if (r.isEmpty())
        return spans;
    for (int y = r.top; y < r.bottom; ++y)
        spans.push_back({y, r.left, r.right});
    return spans;
}
} // namespace

Point DeviceContext::moveTo(int x, int y) { return std::exchange(m_state->current, Point{x, y}); }

Point DeviceContext::currentPosition() const { return m_state->current; }

bool DeviceContext::lineTo(int x, int y)
{
    std::vector<Point> path;
    appendLine(path, m_state->current, {x, y});
    strokePath(*m_state, path);
    // The position moves even if a null pen drew nothing. The end point is not drawn, but a
    // following line starts on it.
    m_state->current = {x, y};
    return true;
}

bool DeviceContext::polyline(const Point* points, int count)
{
    if (!points || count < 2)
        return false;
    std::vector<Point> path;
    for (int i = 0; i + 1 < count; ++i)
        appendLine(path, points[i], points[i + 1]);
    strokePath(*m_state, path);
    return true;
}

int DeviceContext::setPolyFillMode(int mode)
{
    // An unknown mode returns 0 and leaves the current one in place.
    if (mode != ALTERNATE && mode != WINDING)
        return 0;
    return std::exchange(m_state->fillMode, mode);
}

bool DeviceContext::polygon(const Point* points, int count)
{
    if (!points || count < 2)
        return false;
    // The interior goes first, so the outline lies on top of it.
    if (!m_state->brush.isNull())
        paintSpans(*m_state, offsetSpans(raster::polygonSpans(points, count, m_state->fillMode), m_state->origin),
                   m_state->brush.color, R2_COPYPEN);
    std::vector<Point> path;
    // The modulo closes the figure: with three points, i = 2 joins point 2 to point 0.
    for (int i = 0; i < count; ++i)
        appendLine(path, points[i], points[(i + 1) % count]);
    strokePath(*m_state, path);
    return true;
}

bool DeviceContext::rectangle(const Rect& rect)
{
    if (rect.isEmpty())
        return true;
    const Pen& pen = m_state->pen;
    if (pen.isNull())
    {
        if (!m_state->brush.isNull())
            paintSpans(*m_state, offsetSpans(boxSpans(rect), m_state->origin), m_state->brush.color, R2_COPYPEN);
        return true;
    }
    const int w = std::max(pen.width, 1);
    // The pen lies wholly inside the rectangle: {0, 0, 10, 8} with width 2 leaves {2, 2, 8, 6} for
    // the brush. If only 3 rows high, it has no inner rows and the pen covers it all.
    const Rect inner{rect.left + w, rect.top + w, rect.right - w, rect.bottom - w};
    if (!m_state->brush.isNull())
        paintSpans(*m_state, offsetSpans(boxSpans(inner), m_state->origin), m_state->brush.color, R2_COPYPEN);
    if (w == 1 && pen.style != PS_SOLID)
    {
        // A styled outline follows the frame clockwise from the top-left.
        std::vector<Point> path;
        const Point tl{rect.left, rect.top}, tr{rect.right - 1, rect.top}, br{rect.right - 1, rect.bottom - 1},
            bl{rect.left, rect.bottom - 1};
        appendLine(path, tl, tr);
        appendLine(path, tr, br);
        appendLine(path, br, bl);
        appendLine(path, bl, tl);
        // In a 1 x 1 rectangle all corners coincide and the four lines add no points, so its one
        // pixel is added here.
        if (path.empty())
            path.push_back(tl);
        strokePath(*m_state, path);
        return true;
    }
    // Frame and interior share no pixel, so the drawing mode combines the pen with the old
    // destination, not with the new fill.
    paintSpans(*m_state, offsetSpans(raster::subtractSpans(boxSpans(rect), boxSpans(inner)), m_state->origin),
               pen.color, m_state->rop2);
    return true;
}

bool DeviceContext::ellipse(const Rect& rect)
{
    std::vector<Rect> drawn;
    return ellipse(rect, drawn);
}

bool DeviceContext::ellipse(const Rect& rect, std::vector<Rect>& drawn)
{
    if (rect.isEmpty())
        return true;
    const std::vector<Span> all = raster::ellipseSpans(rect);
    const Pen& pen = m_state->pen;
    std::vector<Span> outline;
    if (!pen.isNull())
    {
        const int w = std::max(pen.width, 1);
        if (w == 1)
            outline = raster::outlineSpans(all);
        else
            outline = raster::subtractSpans(
                all, raster::ellipseSpans({rect.left + w, rect.top + w, rect.right - w, rect.bottom - w}));
    }
    const bool filled = !m_state->brush.isNull();
    // Rows are recorded before the origin is added, so they stay logical. They are appended;
    // entries already in drawn are kept.
    for (const Span& s : filled ? all : outline)
        drawn.push_back(Rect{s.x0, s.y, s.x1, s.y + 1});
    // The outline is left out of the fill, so an XOR pen meets the old destination there.
    if (filled)
        paintSpans(*m_state, offsetSpans(raster::subtractSpans(all, outline), m_state->origin), m_state->brush.color,
                   R2_COPYPEN);
    if (!outline.empty())
        paintSpans(*m_state, offsetSpans(outline, m_state->origin), pen.color, m_state->rop2);
    return true;
}

bool DeviceContext::fillRegion(const Region& region, const Brush& brush)
{
    if (brush.isNull())
        return true;
    std::vector<Span> spans;
    for (const QRect& r : region.impl().region)
        for (int y = r.top(); y <= r.bottom(); ++y)
            spans.push_back({y, r.left(), r.left() + r.width()});
    paintSpans(*m_state, offsetSpans(std::move(spans), m_state->origin), brush.color, R2_COPYPEN);
    return true;
}

void DeviceContext::drawFocusRect(const Rect& rect)
{
    if (rect.isEmpty())
        return;
    // Every other pixel of the frame, inverted.
    std::vector<Point> pixels;
    // For {0, 0, 5, 4} this takes x = 0, 2, 4 in rows 0 and 3; the next loop adds y = 2 in columns
    // 0 and 4. Corners belong to this loop only.
    for (int x = rect.left; x < rect.right; ++x)
    {
        if (((x - rect.left) & 1) == 0)
        {
            pixels.push_back({x, rect.top});
            if (rect.bottom - 1 != rect.top)
                pixels.push_back({x, rect.bottom - 1});
        }
    }
    for (int y = rect.top + 1; y < rect.bottom - 1; ++y)
    {
        if (((y - rect.top) & 1) == 0)
        {
            pixels.push_back({rect.left, y});
            if (rect.right - 1 != rect.left)
                pixels.push_back({rect.right - 1, y});
        }
    }
    for (Point& p : pixels)
    {
        p.x += m_state->origin.x;
        p.y += m_state->origin.y;
    }
    paintSpans(*m_state, pixelsToSpans(std::move(pixels)), RGB(255, 255, 255), R2_XORPEN);
}

} // namespace platform
