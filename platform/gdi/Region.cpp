/*
 * Keeps a set of pixels as a QRegion inside an Impl that each Region owns through a unique
 * pointer. Building and combining run on the QRegion, while callers see Rect and Point through the
 * converters in RegionImpl.h. Polygons are first turned into one-row spans by the raster code, so
 * their shape comes from integer arithmetic and not from Qt's own polygon filling. The member
 * functions dereference the pointer without a check, so each constructor and each move has to
 * leave a live Impl on both sides.
 */
#include "gdi/RegionImpl.h"

#include "gdi/Raster.h"

#include <vector>

namespace platform
{

Region::Region() : d(std::make_unique<Impl>()) {}
Region::~Region() = default;
Region::Region(const Region& other) : d(std::make_unique<Impl>(*other.d)) {}
Region& Region::operator=(const Region& other)
{
    *d = *other.d;
    return *this;
}
// Swapping with a fresh Impl leaves the source an empty but usable region; moving the pointer
// itself would leave it null and break its next call.
Region::Region(Region&& other) noexcept : d(std::make_unique<Impl>())
{
    d->region.swap(other.d->region);
}
// The source receives this region's former pixels, not an empty set. Moving a region onto itself
// changes nothing.
Region& Region::operator=(Region&& other) noexcept
{
    d->region.swap(other.d->region);
    return *this;
}

Region Region::fromRect(const Rect& rect)
{
    Region r;
    if (!rect.isEmpty())
        r.d->region = QRegion(toQRect(rect));
    return r;
}

// Each span becomes a rectangle one pixel high: y 3, x0 2, x1 5 gives the QRect at (2, 3) of size
// 3 by 1. A polygon without spans gives an empty region.
Region Region::fromPolygon(const Point* points, int count, int fillMode)
{
    Region r;
    const auto spans = raster::polygonSpans(points, count, fillMode);
    std::vector<QRect> rects;
    rects.reserve(spans.size());
    for (const auto& s : spans)
        rects.emplace_back(s.x0, s.y, s.x1 - s.x0, 1);
    // The spans are banded (rows from the top, runs left to right, disjoint).
    if (!rects.empty())
        r.d->region.setRects(rects.data(), static_cast<int>(rects.size()));
    return r;
}

// Either operand may be this region, since the QRegion operation builds its result before it is
// assigned. An unknown mode returns RGN_ERROR and leaves the old pixels in place.
int Region::combine(const Region& a, const Region& b, int mode)
{
    switch (mode)
    {
    case RGN_AND:
        d->region = a.d->region.intersected(b.d->region);
        break;
    case RGN_OR:
        d->region = a.d->region.united(b.d->region);
        break;
    case RGN_XOR:
        d->region = a.d->region.xored(b.d->region);
        break;
    case RGN_DIFF:
        d->region = a.d->region.subtracted(b.d->region);
        break;
    case RGN_COPY:
        d->region = a.d->region;
        break;
    default:
        return RGN_ERROR;
    }
    return kind();
}

Region Region::united(const Region& other) const
{
    Region r;
    r.d->region = d->region.united(other.d->region);
    return r;
}

Region Region::intersected(const Region& other) const
{
    Region r;
    r.d->region = d->region.intersected(other.d->region);
    return r;
}

Region Region::subtracted(const Region& other) const
{
    Region r;
    r.d->region = d->region.subtracted(other.d->region);
    return r;
}

void Region::offset(int dx, int dy) { d->region.translate(dx, dy); }

bool Region::isEmpty() const { return d->region.isEmpty(); }

bool Region::contains(Point p) const { return d->region.contains(QPoint(p.x, p.y)); }

Rect Region::boundingRect() const { return fromQRect(d->region.boundingRect()); }

int Region::kind() const
{
    if (d->region.isEmpty())
        return NULLREGION;
    return d->region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

std::vector<Rect> Region::rects() const
{
    std::vector<Rect> out;
    for (const QRect& r : d->region)
        out.push_back(fromQRect(r));
    return out;
}

bool operator==(const Region& a, const Region& b) { return a.d->region == b.d->region; }

} // namespace platform
