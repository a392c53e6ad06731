/*
 * Plays a dashed shot line as a small state machine. Start fixes the geometry and resets the
 * counters, then Step is called until it returns false. DashAt works out dash k from the endpoints
 * alone, which lets StepCount replay the counters of Step without a device context. The queue of
 * save-unders joins the halves of Step: drawing appends to it, wiping takes from its front, so one
 * line must be stepped on one surface.
 */
#include "Tracer.h"

#include <algorithm>
#include <cstdlib>

using namespace platform;

namespace
{

int Sign(int v)
{
    return v < 0 ? -1 : 1;
}

} // namespace

Tracer::Tracer()
{
    m_pens[0] = {Pen(PS_SOLID, 2, RGB(255, 80, 0)), Pen(PS_SOLID, 2, RGB(255, 140, 0)),
                 Pen(PS_SOLID, 2, RGB(255, 120, 0)), Pen(PS_SOLID, 2, RGB(255, 100, 0))};
    m_pens[1] = {Pen(PS_SOLID, 1, RGB(160, 245, 0)), Pen(PS_SOLID, 1, RGB(220, 245, 0)),
                 Pen(PS_SOLID, 1, RGB(200, 245, 0)), Pen(PS_SOLID, 1, RGB(180, 245, 0))};
}

Tracer::~Tracer() = default;

int Tracer::VisibleCountFor(int efficiency)
{
    // Rounds up to one dash per 25 points: 0 gives 0, 1 gives 1, 26 gives 2, and 100 gives 124 /
    // 25 = 4.
    return std::clamp((efficiency + 24) / 25, 0, kMaxVisible);
}

void Tracer::Start(Point start, Point end, int efficiency, int side)
{
    m_start = start;
    m_end = end;
    m_side = side == 1 ? 1 : 0;
    m_visibleCount = VisibleCountFor(efficiency);
    m_xMajor = std::abs(end.x - start.x) >= std::abs(end.y - start.y);
    m_erasing = false;
    m_drawnCount = 0;
    m_erasedCount = 0;
    // Only forgets the save-unders; dashes leave the surface by stepping the line to its end.
    m_saved.clear();
}

const Pen& Tracer::PenFor(int k) const
{
    return m_pens[static_cast<std::size_t>(m_side)][static_cast<std::size_t>(((k % 4) + 4) % 4)];
}

bool Tracer::DashAt(int k, Dash& dash) const
{
    const int dx = m_end.x - m_start.x, dy = m_end.y - m_start.y;
    const int major = m_xMajor ? dx : dy, minor = m_xMajor ? dy : dx;
    // The major axis is the longer one, so zero means that start and end coincide. The divisions
    // below need it nonzero.
    if (major == 0)
        return false;
    // Only the start of a dash is tested: with major 50 they start at 0, 24 and 48, and the last
    // runs on to 60.
    const long long along = 2LL * k * kSegmentLength;
    if (along >= std::abs(major))
        return false;
    const int sMajor = Sign(major), sMinor = Sign(minor);
    const long long pMajor = sMajor * along;
    const long long pMinor = sMinor * std::llabs(static_cast<long long>(minor) * along / major);
    const long long qMajor = pMajor + sMajor * kSegmentLength;
    // Adding the slope of one segment to the rounded start gives the dashes of a line one shape.
    // For dx 100 and dy -50, dash 1 runs from offset (24, -12) to (36, -18).
    const long long qMinor =
        pMinor + sMinor * std::llabs(static_cast<long long>(minor) * kSegmentLength / major);
    auto point = [&](long long a, long long b)
    {
        return m_xMajor ? Point{m_start.x + static_cast<int>(a), m_start.y + static_cast<int>(b)}
                        : Point{m_start.x + static_cast<int>(b), m_start.y + static_cast<int>(a)};
    };
    dash.from = point(pMajor, pMinor);
    dash.to = point(qMajor, qMinor);
    return true;
}

Rect Tracer::SaveBox(const Dash& dash)
{
    const int left = std::min(dash.from.x, dash.to.x) - 3, top = std::min(dash.from.y, dash.to.y) - 3;
    return Rect{left, top, left + std::abs(dash.to.x - dash.from.x) + 6,
                top + std::abs(dash.to.y - dash.from.y) + 6};
}

bool Tracer::Step(DeviceContext& dc, Rect* changed)
{
    Rect box;
    auto add = [&box](const Rect& r)
    {
        if (box.isEmpty())
            box = r;
        else
            box = Rect{std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
                       std::max(box.bottom, r.bottom)};
    };
    // Wipe the oldest dash.
    if (m_erasing && m_erasedCount < m_drawnCount && !m_saved.empty())
    {
        // The box must be read before erase destroys this element.
        const Saved& oldest = m_saved.front();
        DeviceContext source = DeviceContext::forBitmap(oldest.pixels);
        dc.bitBlt(oldest.box.left, oldest.box.top, oldest.box.width(), oldest.box.height(), &source, 0, 0,
                  SRCCOPY);
        add(oldest.box);
        m_saved.erase(m_saved.begin());
        ++m_erasedCount;
    }
    // Draw the next one, until the head has reached the end.
    {
        Dash dash;
        if (!DashAt(m_drawnCount, dash))
            m_erasing = true;
        else
        {
            // The background is copied before the pen touches it, or wiping would put the dash
            // itself back.
            Saved saved{SaveBox(dash), Bitmap()};
            saved.pixels = Bitmap(saved.box.width(), saved.box.height());
            {
                DeviceContext target = DeviceContext::forBitmap(saved.pixels);
                target.bitBlt(0, 0, saved.box.width(), saved.box.height(), &dc, saved.box.left, saved.box.top,
                              SRCCOPY);
            }
            m_saved.push_back(std::move(saved));
            const Pen old = dc.selectPen(PenFor(m_drawnCount));
            dc.moveTo(dash.from);
            dc.lineTo(dash.to);
            dc.selectPen(old);
            add(m_saved.back().box);
            ++m_drawnCount;
        }
    }
    // Tested after both halves: with a visible count of 2 the second step sets the flag, and from
    // the third on one dash goes as one comes.
    if (m_drawnCount == m_visibleCount + m_erasedCount)
        m_erasing = true;
    if (changed)
        *changed = box;
    return m_erasedCount < m_drawnCount;
}

// Must keep the order of tests in Step. A major length of 60 has three dashes, which take 5 steps
// with a visible count of 2 and 7 with 0; a line of no length takes 1.
int Tracer::StepCount() const
{
    // The counters of Step, without the dashes.
    int drawn = 0, erased = 0, steps = 0;
    bool erasing = false;
    Dash dash;
    do
    {
        ++steps;
        if (erasing && erased < drawn)
            ++erased;
        if (!DashAt(drawn, dash))
            erasing = true;
        else
            ++drawn;
        if (drawn == m_visibleCount + erased)
            erasing = true;
    } while (erased < drawn);
    return steps;
}
