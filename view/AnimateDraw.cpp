/*
 * Plays the shots, beams, explosions and hex messages of the map view straight onto its window.
 * The public animation calls decide whether and what to show, then hand over to a player that
 * loops over frames, pausing between them so that the call returns when the animation has ended.
 * Beams and explosions save the part of the view they will touch, and in every frame put back the
 * last frame's pixels, draw, and present both sets. Drawing is done in map pixels, which SurfaceDC
 * sets up through the scroll origin and ShowSurface turns back into client pixels. With the window
 * off screen the players keep the pauses and skip the drawing. A hex message is state instead: it
 * is stored, and DrawHexMessage paints it.
 */
#include "AnimateDraw.h"

#include "CheckFire.h"
#include "Direction.h"
#include "GameNames.h"
#include "HexGeometry.h"
#include "LoadType.h"
#include "StripAnimation.h"
#include "XCBitmap.h"

#include "gdi/Bitmap.h"
#include "gdi/Brush.h"
#include "system/Clock.h"

#include <algorithm>
#include <memory>
#include <vector>

using namespace platform;

namespace
{

// A part of the view (map pixels) as it was before an animation, so that
// what a frame drew over it can be put back.
class SavedView
{
public:
    // Copies the visible part of dc at once, so it must be built before the first frame draws. An
    // empty rectangle still gets a bitmap of 1 by 1, as a bitmap needs a size, but nothing is
    // copied into it.
    SavedView(DeviceContext& dc, const Rect& visible)
        : m_visible(visible.isEmpty() ? Rect() : visible), m_saved(std::max(m_visible.width(), 1),
                                                                   std::max(m_visible.height(), 1)),
          m_savedDC(DeviceContext::forBitmap(m_saved))
    {
        if (!m_visible.isEmpty())
            m_savedDC.bitBlt(0, 0, m_visible.width(), m_visible.height(), &dc, m_visible.left, m_visible.top,
                             SRCCOPY);
    }

    // Copies the saved pixels of part (clipped to the saved part) back to dc.
    void Restore(DeviceContext& dc, const Rect& part) const
    {
        // Both rectangles are in map pixels. The saved picture starts at its own 0,0, so the
        // source position is the clipped corner less the corner of the saved part.
        const Rect r{std::max(part.left, m_visible.left), std::max(part.top, m_visible.top),
                     std::min(part.right, m_visible.right), std::min(part.bottom, m_visible.bottom)};
        if (!r.isEmpty())
            dc.bitBlt(r.left, r.top, r.width(), r.height(), &m_savedDC, r.left - m_visible.left,
                      r.top - m_visible.top, SRCCOPY);
    }

private:
    // The order of these three fields matters: the bitmap takes its size from the rectangle, and
    // the device context is made for the bitmap, so each must be initialised before the next.
    Rect m_visible;
    Bitmap m_saved;
    // Mutable because Restore is const yet has to pass the address of this context to bitBlt.
    mutable DeviceContext m_savedDC;
};

constexpr int kAlertSymbol = 37;
constexpr int kNoteSymbol = 67;
// Number of delays a hidden shot waits when the caller asks for the wait; drawn shots get their
// step counts elsewhere.
constexpr int kShotSteps = 20;

// Sleeps what is left of the delay since the step began.
void PaceFrom(std::uint64_t began, int delay)
{
    if (delay <= 0)
        return;
    const std::uint64_t now = tickCount();
    // The ticks are unsigned, so a clock that has not moved forward counts as nothing spent
    // instead of wrapping to a huge number. With a delay of 50 and 20 spent, the pause is 30; with
    // 50 or more spent there is none.
    const std::uint64_t spent = now > began ? now - began : 0;
    if (spent < static_cast<std::uint64_t>(delay))
        pause(static_cast<int>(static_cast<std::uint64_t>(delay) - spent));
}

void Sleep(int delay)
{
    // Pauses the full delay whatever the drawing took, unlike PaceFrom.
    if (delay > 0)
        pause(delay);
}

Rect Intersected(const Rect& a, const Rect& b)
{
    const Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
    // Rectangles that do not meet would give crossed edges; they are turned into the plain empty
    // rectangle.
    return r.isEmpty() ? Rect() : r;
}

Rect United(const Rect& a, const Rect& b)
{
    // An empty rectangle must not count, or its corners would stretch the result. This also lets a
    // union be gathered starting from an empty Rect.
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// Rows of pixels gathered into bands of this many rows, and runs in a band
// closer than the gap joined, when a frame's drawing is put back and shown.
constexpr int kCoverBand = 8;
// Both constants trade fewer rectangles against more pixels copied. Larger covers stay correct,
// because the extra pixels are put back from the same saved picture.
constexpr int kCoverGap = 8;

int FloorDiv(int n, int d)
{
    // Rounds down for negative n too, where plain division would round towards zero and merge the
    // rows on both sides of 0 into one band. With d = 8, row 7 is in band 0, row -1 in band -1 and
    // row -9 in band -2. d must be positive.
    return n >= 0 ? n / d : -((-n + d - 1) / d);
}

// Adds to out few rectangles that together hold every row of pixels given.
void CoverRows(std::vector<Rect> rows, std::vector<Rect>& out)
{
    // Sorting by band and then by left edge lets one pass do the joining: a row can only join the
    // cover being built, never an earlier one.
    std::sort(rows.begin(), rows.end(),
              [](const Rect& a, const Rect& b)
              {
                  const int ba = FloorDiv(a.top, kCoverBand), bb = FloorDiv(b.top, kCoverBand);
                  return ba != bb ? ba < bb : a.left < b.left;
              });
    Rect cover;
    int band = 0;
    for (const Rect& row : rows)
    {
        if (row.isEmpty())
            continue;
        const int b = FloorDiv(row.top, kCoverBand);
        // With a cover ending at 10, a row of the same band starting at 18 still joins it, and one
        // starting at 19 begins a new cover.
        if (!cover.isEmpty() && b == band && row.left <= cover.right + kCoverGap)
        {
            cover = United(cover, row);
            continue;
        }
        if (!cover.isEmpty())
            out.push_back(cover);
        cover = row;
        band = b;
    }
    // The loop stores a cover only when the next one starts, so the last is stored here.
    // Rectangles already in out are kept, which PlayExplosion uses to add ring covers to its
    // squares.
    if (!cover.isEmpty())
        out.push_back(cover);
}

} // namespace

AnimateDraw::AnimateDraw(CheckFire& engine) : ZoomDraw(engine) {}

AnimateDraw::~AnimateDraw() = default;

// --- Delays -------------------------------------------------------------------------

void AnimateDraw::ClearAnimationDelays()
{
    // These two values are read only while the side to move is under AI control, so clearing them
    // removes the pauses of that side's animations and leaves the constants for other sides in
    // force.
    m_fireStepDelay = 0;
    m_blastFrameDelay = 0;
}

int AnimateDraw::FireStepDelay() const
{
    // Looked up again at the start of each shot, so a change of side or of its control takes
    // effect with the next animation, not in the middle of one.
    const CheckFire& rules = Rules();
    return rules.AIControl(rules.Side()) != 0 ? m_fireStepDelay : kFireStepDelay;
}

int AnimateDraw::BlastFrameDelay() const
{
    const CheckFire& rules = Rules();
    return rules.AIControl(rules.Side()) != 0 ? m_blastFrameDelay : kBlastFrameDelay;
}

// --- Decisions ----------------------------------------------------------------------

bool AnimateDraw::IsShotVisible(const LoadType* load, int fromX, int fromY, int toX, int toY,
                                int losMode) const
{
    if (!load)
        return false;
    // A load that does no harm is worth showing only for one of these effects.
    if (load->lethality <= 0 &&
        !load->HasFlag(LoadType::Illumination | LoadType::Smoke | LoadType::Chemical | LoadType::Beam))
        return false;
    CheckFire& rules = Rules();
    if (!rules.Contains(fromX, fromY))
        return false;
    const int side = SideOfNationality(rules.HexNationality(fromX, fromY));
    // Tests run from the firing hex outwards: a side without AI fog shows its shots with no
    // spotting test, and a spotted hex does so for anyone. The IsSide check comes first because
    // the hex's nationality may belong to no side.
    if (IsSide(side) && !rules.IsAIFog(side))
        return true;
    if (rules.IsHexSpotted(fromX, fromY, -1))
        return true;
    if (!rules.Contains(toX, toY))
        return false;
    // Last chance for a shot from an unspotted hex: it must go from one side's hex to the other
    // side's, with a line of sight between them.
    const int target = SideOfNationality(rules.HexNationality(toX, toY));
    return IsSide(side) && IsSide(target) && side != target &&
           rules.LineOfSight(fromX, fromY, toX, toY, losMode);
}

Point AnimateDraw::FirePoint(int x, int y, int facing) const
{
    const int d = DirectionIndex(Direction(facing));
    // The range check guards the index into the outline, since a facing need not give one of the
    // six directions. Without 3D, or without such a direction, the shot starts at the hex's own
    // point.
    if (Is3DMode() && d >= 0 && d <= 5)
        return BaseOutline(x, y)[static_cast<std::size_t>(d)];
    return {HexPixelX(x, y), HexPixelY(x, y)};
}

Point AnimateDraw::ExplosionPoint(int x, int y, int position) const
{
    const int cx = HexPixelX(x, y), cy = HexPixelY(x, y);
    const int ch = ColumnHalf(), rh = RowHalf();
    // Offsets run towards the named edge, with y growing downwards. Sideways directions move a
    // full column half but only half a row half: with ch = 30 and rh = 20, UpR gives cx + 30, cy -
    // 10. Other positions give the hex's own point.
    switch (position)
    {
    case Direction::Up:
        return {cx, cy - rh};
    case Direction::UpR:
        return {cx + ch, cy - rh / 2};
    case Direction::DnR:
        return {cx + ch, cy + rh / 2};
    case Direction::Dn:
        return {cx, cy + rh};
    case Direction::DnL:
        return {cx - ch, cy + rh / 2};
    case Direction::UpL:
        return {cx - ch, cy - rh / 2};
    default:
        return {cx, cy};
    }
}

Rect AnimateDraw::VisibleMapRect() const
{
    const Rect client = clientRect();
    return rectOfSize(ScrollOriginX(), ScrollOriginY(), client.width(), client.height());
}

// Brings a start outside the view to the edge where the line enters, so that no steps go to a
// stretch nobody sees. The end is never moved, and a line with both ends beyond the same edge is
// not cut there, so the result may still lie outside.
Point AnimateDraw::ClipStart(Point start, Point end, const Rect& visible)
{
    // Moves the start along the line to the edge coordinate on one axis.
    auto alongX = [&](int edge)
    {
        if (end.x == start.x)
            return;
        // The product is taken in 64 bits, as two long map distances could overflow an int. From
        // (-100, 0) to (100, 50) with the left edge at 0, y becomes 0 + 50 * 100 / 200 = 25 and
        // the start is (0, 25). y must be worked out before x is overwritten.
        start.y = start.y + static_cast<int>(static_cast<long long>(end.y - start.y) * (edge - start.x) /
                                             (end.x - start.x));
        start.x = edge;
    };
    auto alongY = [&](int edge)
    {
        if (end.y == start.y)
            return;
        start.x = start.x + static_cast<int>(static_cast<long long>(end.x - start.x) * (edge - start.y) /
                                             (end.y - start.y));
        start.y = edge;
    };
    // The right and bottom edges lie just outside the rectangle, hence the last pixel inside is
    // edge - 1. The vertical cut below works on the start as already moved here, so it stays on
    // the line.
    if (start.x < visible.left && end.x >= visible.left)
        alongX(visible.left);
    else if (start.x >= visible.right && end.x < visible.right)
        alongX(visible.right - 1);
    if (start.y < visible.top && end.y >= visible.top)
        alongY(visible.top);
    else if (start.y >= visible.bottom && end.y < visible.bottom)
        alongY(visible.bottom - 1);
    return start;
}

AnimateDraw::BeamSteps AnimateDraw::BeamNumbers(int distance, int explosionRadius, int effectiveRange) const
{
    BeamSteps beam;
    if (effectiveRange > 0)
    {
        // Radius and step count both grow with the share of the effective range covered. Distance
        // 10, explosion radius 3 and range 15 give radius 30 / 15 = 2 and 200 / 15 = 13 steps. The
        // minimum of one step protects the divisions here and in PlayBeam at distance 0.
        beam.radius = distance * explosionRadius / effectiveRange;
        beam.steps = std::max(1, distance * 20 / effectiveRange);
    }
    // Pixels the ring gains per step, so that it ends about half a row beyond its radius in hexes.
    // With radius 2, 13 steps and a row step of 40 this is 100 / 13 = 7. Without a positive range
    // the defaults of BeamSteps apply, and their step count must not be zero.
    beam.growth = (beam.radius * RowStep() + RowStep() / 2) / beam.steps;
    return beam;
}

int AnimateDraw::RingGrowth(int radius) const
{
    // The half row makes this positive even for radius 0 when rows are large enough, so
    // PlayExplosion tests the radius itself before it draws rings.
    return (radius * RowStep() + RowStep() / 2) / kBlastFrames;
}

std::vector<HexPos> AnimateDraw::DownwindHexes(int x, int y, int n) const
{
    const CheckFire& rules = Rules();
    // The hex itself always comes first, even off the wind or with n = 0. PlayExplosion relies on
    // this order, as the position in the list selects the row of the picture sheet.
    std::vector<HexPos> hexes{HexPos(x, y)};
    const Direction wind = rules.WindDirection();
    for (int i = 0; i < n && wind.IsSide(); ++i)
    {
        int nx = 0, ny = 0;
        // The chain ends early at a hex with no neighbour downwind, so the list may hold fewer
        // than n + 1 hexes.
        if (!rules.Neighbour(wind, x, y, nx, ny))
            break;
        x = nx;
        y = ny;
        hexes.emplace_back(x, y);
    }
    return hexes;
}

// --- Surface --------------------------------------------------------------------------

DeviceContext AnimateDraw::SurfaceDC()
{
    DeviceContext dc = clientDC();
    // With this origin, callers draw in map pixels at any scroll position. The context may be
    // null, and the players test for that before drawing.
    if (!dc.isNull())
        dc.setViewportOrg(-ScrollOriginX(), -ScrollOriginY());
    return dc;
}

void AnimateDraw::ShowSurface(const Rect& mapRect)
{
    const Rect client = clientRect();
    Rect r = mapRect.offset(-ScrollOriginX(), -ScrollOriginY());
    // A part scrolled out of view would reach beyond the client area; it is cut here, and present
    // is skipped if nothing remains.
    r = Rect{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, client.width()),
             std::min(r.bottom, client.height())};
    if (!r.isEmpty())
        present(r);
}

void AnimateDraw::ShowSurface(const std::vector<Rect>& mapRects)
{
    // Passes all the pieces to present in one call, dropping empty ones, so a frame is not shown
    // piece by piece.
    std::vector<Rect> rects;
    rects.reserve(mapRects.size());
    for (const Rect& r : mapRects)
        if (!r.isEmpty())
            rects.push_back(r.offset(-ScrollOriginX(), -ScrollOriginY()));
    if (!rects.empty())
        present(rects);
}

void AnimateDraw::Ring(DeviceContext& dc, Point centre, int r, std::vector<Rect>& rows)
{
    // Wider in 3D, where the hexes are.
    const int rx = Is3DMode() ? 2 * r : r;
    // The hollow brush keeps the map inside the ring. Only the outline is drawn, and ellipse
    // reports its pixels in rows for the caller to put back later; the old brush is then selected
    // again.
    const Brush old = dc.selectBrush(Brush::hollow());
    dc.ellipse(Rect{centre.x - rx, centre.y - r, centre.x + rx, centre.y + r}, rows);
    dc.selectBrush(old);
}

Rect AnimateDraw::RingBox(Point centre, int r) const
{
    // Must widen in the same way as Ring: PlayExplosion saves only this box, and an outline beyond
    // it could not be put back.
    const int rx = Is3DMode() ? 2 * r : r;
    // The pen may reach one pixel beyond the box.
    return Rect{centre.x - rx - 1, centre.y - r - 1, centre.x + rx + 2, centre.y + r + 2};
}

void AnimateDraw::ShowBoth(const std::vector<Rect>& before, const std::vector<Rect>& now)
{
    // The earlier parts belong in the list because their pixels were just restored on the surface;
    // without them the old frame would stay on the screen.
    std::vector<Rect> both = before;
    both.insert(both.end(), now.begin(), now.end());
    ShowSurface(both);
}

// --- Animations --------------------------------------------------------------------------

void AnimateDraw::AnimateFire(const LoadType* load, int fromX, int fromY, int toX, int toY, int facing,
                              int efficiency, int losMode, bool waitWhenHidden)
{
    const int delay = FireStepDelay();
    if (!IsShotVisible(load, fromX, fromY, toX, toY, losMode))
    {
        // Lets a hidden shot still take its time, 20 delays in all, when the caller wants that. It
        // happens before the test for a window, so it does not depend on one.
        if (waitWhenHidden)
            for (int i = 0; i < kShotSteps; ++i)
                Sleep(delay);
        return;
    }
    if (!isCreated())
        return;
    // The facing affects only the starting point; the shot aims at the target hex's own point in
    // both modes.
    const Point start = FirePoint(fromX, fromY, facing);
    const Point end{HexPixelX(toX, toY), HexPixelY(toX, toY)};
    if (load->HasFlag(LoadType::Beam))
        PlayBeam(*load, start, end, fromX, fromY, toX, toY, delay);
    else
    {
        const int side = SideOfNationality(Rules().HexNationality(fromX, fromY));
        PlayTracer(start, end, efficiency, side, delay);
    }
}

void AnimateDraw::PlayTracer(Point start, Point end, int efficiency, int side, int delay)
{
    if (!isOnScreen())
    {
        // Nobody sees the view: the steps take their time and draw nothing.
        m_tracer.Start(ClipStart(start, end, VisibleMapRect()), end, efficiency, side);
        const int steps = m_tracer.StepCount();
        for (int step = 1; step < steps; ++step)
            PaceFrom(tickCount(), delay);
        return;
    }
    DeviceContext dc = SurfaceDC();
    if (dc.isNull())
        return;
    m_tracer.Start(ClipStart(start, end, VisibleMapRect()), end, efficiency, side);
    for (;;)
    {
        // The tick is taken before the drawing, so drawing and presenting count towards the step's
        // delay.
        const std::uint64_t began = tickCount();
        Rect changed;
        const bool more = m_tracer.Step(dc, &changed);
        ShowSurface(changed);
        OnAnimationFrame();
        if (!more)
            break;
        PaceFrom(began, delay);
    }
}

void AnimateDraw::PlayBeam(const LoadType& load, Point start, Point end, int fromX, int fromY, int toX,
                           int toY, int delay)
{
    const BeamSteps beam =
        BeamNumbers(HexDistance(fromX, fromY, toX, toY), load.explosionRadius, load.effectiveRange);
    if (!isOnScreen())
    {
        // Nobody sees the view: the steps take their time and draw nothing.
        for (int i = 0; i <= beam.steps; ++i)
            Sleep(delay);
        return;
    }
    DeviceContext dc = SurfaceDC();
    if (dc.isNull())
        return;
    const Rect visible = VisibleMapRect();
    // Saves the whole visible part, as the ring travels across the view while it grows.
    const SavedView saved(dc, visible);
    // Puts back parts of the view (map pixels) from the saved picture.
    auto restore = [&](const std::vector<Rect>& parts)
    {
        for (const Rect& part : parts)
            saved.Restore(dc, part);
    };
    // Each frame puts back and shows only the pixels the last frame and this
    // one drew; the pictures are those of a whole-view restore.
    std::vector<Rect> last;
    for (int i = 0; i <= beam.steps; ++i)
    {
        // Must come before the new ring is drawn: where the two rings overlap, a later restore
        // would wipe out new pixels.
        restore(last);
        // Multiplying before dividing keeps the centre close to the line and puts it exactly on
        // the end at i = steps. From x = 100 to 200 in 13 steps, i = 6 gives 100 + 600 / 13 = 146.
        const Point centre{
            start.x + static_cast<int>(static_cast<long long>(end.x - start.x) * i / beam.steps),
            start.y + static_cast<int>(static_cast<long long>(end.y - start.y) * i / beam.steps)};
        std::vector<Rect> rows, now;
        Ring(dc, centre, beam.growth * i, rows);
        CoverRows(std::move(rows), now);
        ShowBoth(last, now);
        last = std::move(now);
        OnAnimationFrame();
        Sleep(delay);
    }
    // The loop leaves its last ring on the surface, so it is taken off and that area shown once
    // more.
    restore(last);
    ShowSurface(last);
}

void AnimateDraw::AnimateImpact(const LoadType* load, int x, int y)
{
    if (!load)
        return;
    CheckFire& rules = Rules();
    int radius = load->explosionRadius;
    // Beams and hits on water or shallows get no rings, but their explosion picture still plays.
    if (load->HasFlag(LoadType::Beam))
        radius = 0;
    else if (rules.Contains(x, y))
    {
        const int terrain = rules.EffectiveTerrain(x, y);
        if (terrain == TerrainWater || terrain == TerrainShallow)
            radius = 0;
    }
    // A picture of -1 means none. With a radius the explosion is played all the same, for the
    // rings alone.
    if (load->explosionPicture != -1 || radius != 0)
        PlayExplosion(load->explosionPicture, x, y, load->explosionLength, radius, kCentre);
}

void AnimateDraw::AnimateExplosion(int x, int y, int position)
{
    PlayExplosion(1, x, y, 0, 0, position);
}

void AnimateDraw::AnimateExplosionType3(int x, int y)
{
    PlayExplosion(3, x, y, 0, 0, kCentre);
}

void AnimateDraw::PlayExplosion(int picture, int x, int y, int length, int radius, int position)
{
    // Off the map nothing is played and no time is spent.
    if (!isCreated() || !Rules().Contains(x, y))
        return;
    const int frameDelay = BlastFrameDelay();
    if (!isOnScreen())
    {
        // Nobody sees the view: the frames take their time and draw nothing.
        for (int i = 0; i < kBlastFrames; ++i)
            Sleep(frameDelay);
        return;
    }
    // The length is the number of further hexes downwind, held to 3, so at most four hexes burn.
    const int n = std::clamp(length, 0, 3);
    DeviceContext dc = SurfaceDC();
    if (dc.isNull())
        return;
    const std::vector<HexPos> hexes = DownwindHexes(x, y, n);
    const int square = IsZoomOutMode() ? 32 : 64;
    const int g = RingGrowth(radius);
    Rect stripArea;
    for (const HexPos& hex : hexes)
    {
        const Point p = ExplosionPoint(hex.x, hex.y, position);
        stripArea = United(stripArea, rectOfSize(p.x - square / 2, p.y - square / 2, square, square));
    }
    // The frames draw within the squares and the widest rings: only that
    // much of the view is saved, and put back the same as a save of all.
    Rect touched = stripArea;
    // Rings are centred on the hex itself even when the strips are shifted by position. The widest
    // one drawn has the growth times kBlastFrames - 1, as the final pass draws none.
    if (radius != 0)
        for (const HexPos& hex : hexes)
            touched = United(touched, RingBox({HexPixelX(hex.x, hex.y), HexPixelY(hex.x, hex.y)},
                                              g * (kBlastFrames - 1)));
    // Taken before any strip is started, so the saved part holds the untouched view.
    const SavedView saved(dc, Intersected(VisibleMapRect(), touched));
    // Puts back parts of the view (map pixels) from the saved picture.
    auto restore = [&](const std::vector<Rect>& parts)
    {
        for (const Rect& part : parts)
            saved.Restore(dc, part);
    };

    // Held for the whole call and declared before the strips, so the sheet outlives them; they are
    // given only a raw pointer to it.
    const std::shared_ptr<XCBitmap> sheet = CurrentExplosionSheet();
    std::vector<std::unique_ptr<StripAnimation>> strips;
    std::vector<Rect> squares;
    for (std::size_t i = 0; i < hexes.size(); ++i)
    {
        // A picture that names no row of the sheet plays no frames; the
        // rings still show.
        const long long row = static_cast<long long>(picture) + static_cast<long long>(i);
        if (!sheet || picture < 0 || sheet->width() < kBlastFrames * square ||
            (row + 1) * square > sheet->height())
            continue;
        const Point p = ExplosionPoint(hexes[i].x, hexes[i].y, position);
        const Rect destination = rectOfSize(p.x - square / 2, p.y - square / 2, square, square);
        auto strip = std::make_unique<StripAnimation>(dc, square, square);
        strip->Start(dc, destination, sheet.get(), Point{0, static_cast<int>(row * square)}, kBlastFrames);
        strips.push_back(std::move(strip));
        squares.push_back(destination);
    }
    // Each frame puts back and shows only the pixels the last frame and this
    // one drew (the strips' squares and the rings' outlines); the pictures
    // are those of a whole-view restore. A frame stays the frame delay from
    // its start, its drawing included; the last one puts the view back and
    // ends the explosion at once, as nothing of it is left to see.
    std::vector<Rect> last;
    for (int i = 0; i <= kBlastFrames; ++i)
    {
        const std::uint64_t began = tickCount();
        restore(last);
        for (auto& strip : strips)
            strip->Step(dc);
        // Begins with the squares of the strips actually started, then CoverRows adds the ring
        // parts. Rings are drawn after the strips and so lie on top of them.
        std::vector<Rect> rows, now = squares;
        if (i < kBlastFrames && radius != 0)
            for (const HexPos& hex : hexes)
                Ring(dc, {HexPixelX(hex.x, hex.y), HexPixelY(hex.x, hex.y)}, g * i, rows);
        CoverRows(std::move(rows), now);
        ShowBoth(last, now);
        last = std::move(now);
        OnAnimationFrame();
        if (i < kBlastFrames)
            PaceFrom(began, frameDelay);
    }
    restore(last);
    ShowSurface(last);
}

// --- Hex message -------------------------------------------------------------------------

void AnimateDraw::ShowHexMessage(const String& text, int x, int y, bool alert)
{
    // Must run before the new hex is stored, because it redraws the hex of the old message.
    HideHexMessage(false);
    m_messageText = text;
    m_messageHex = HexPos(x, y);
    m_messageSymbol = alert ? kAlertSymbol : kNoteSymbol;
    m_messageShown = true;
    RedrawAll();
}

void AnimateDraw::HideHexMessage(bool keep)
{
    // The flag changes before the redraw, so a paint that reaches DrawHexMessage no longer finds
    // the message shown.
    m_messageShown = keep;
    if (!keep && Rules().Contains(m_messageHex.x, m_messageHex.y))
        RedrawHex(m_messageHex.x, m_messageHex.y);
}

void AnimateDraw::DrawHexMessage(DeviceContext& dc)
{
    if (!m_messageShown || m_messageText.Length() == 0 || !Rules().Contains(m_messageHex.x, m_messageHex.y))
        return;
    const int cx = HexPixelX(m_messageHex.x, m_messageHex.y), cy = HexPixelY(m_messageHex.x, m_messageHex.y);
    // The symbol goes first so that the text lies over it.
    DrawSymbol(dc, m_messageSymbol, cx, cy);
    const Font oldFont = dc.selectFont(m_messageFont);
    const int oldMode = dc.setBkMode(TRANSPARENT);
    const ColorRef oldColour = dc.setTextColor(RGB(0, 0, 0));
    const std::string text = m_messageText.c_str();
    Rect box = rectOfSize(cx - ColumnStep() / 2, cy - RowStep() / 2, ColumnStep(), RowStep());
    // Black text is drawn first and the same text in white one pixel up and to the left, which
    // leaves a dark edge that keeps it readable on any ground. The flags keep it on one line and
    // print an ampersand as it is.
    dc.drawText(text, box, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
    dc.setTextColor(RGB(255, 255, 255));
    box = rectOfSize(cx - ColumnStep() / 2 - 1, cy - RowStep() / 2 - 1, ColumnStep(), RowStep());
    dc.drawText(text, box, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
    // The context belongs to the caller, so its colour, background mode and font are put back.
    dc.setTextColor(oldColour);
    dc.setBkMode(oldMode);
    dc.selectFont(oldFont);
}
