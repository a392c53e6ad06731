/*
 * Turns mouse points into hexes, updates the hot spot or target, and then runs the installed
 * callback, which reads both from the view. A press remembers that it began here, and the release
 * uses this to recognise a drag. Other methods scroll to a hex, redraw groups of hexes and load
 * explosion sheets on first use.
 */
#include "MapCopy.h"

#include "HexGeometry.h"
#include "Map.h"
#include "Units.h"

#include "window/InputClock.h"

#include <algorithm>

using namespace platform;

namespace
{

// Indexed by view mode, so the order must match the mode numbers.
constexpr const char* kExplosionFiles[Geometry::ModeCount] = {
    "2DExplosions100.bmp",
    "2DExplosions50.bmp",
    "3DExplosions100.bmp",
    "3DExplosions50.bmp",
};

} // namespace

MapCopy::MapCopy(Units& engine) : JumpMap(engine) {}

MapCopy::~MapCopy() = default;

void MapCopy::Invoke(const std::unique_ptr<Callbackk>& callback)
{
    if (callback)
        callback->Invoke();
}

HexPos MapCopy::HexAtClientPoint(Point p) const
{
    return HexAtPixel(p.x + ScrollOriginX(), p.y + ScrollOriginY());
}

Point MapCopy::KeepInViewOrigin(int x, int y) const
{
    const HexCount visible = VisibleHexCount();
    const int c = visible.columns, r = visible.rows;
    long long px = HorizontalPosition(), py = VerticalPosition();
    // Moves only as far as the quarter lines. With 20 columns visible from column 10, hex 12 lies
    // left of 15 and moves the origin to 7; hex 30 lies right of 25 and moves it to 15.
    if (x < px + c / 4)
        px = static_cast<long long>(x) - c / 4;
    else if (px + c * 3 / 4 < x)
        px = static_cast<long long>(x) - c * 3 / 4;
    if (y < py + r / 4)
        py = static_cast<long long>(y) - r / 4;
    else if (py + r * 3 / 4 < y)
        py = static_cast<long long>(y) - r * 3 / 4;
    return {static_cast<int>(std::clamp<long long>(px, 0, std::max(HorizontalMaximum(), 0))),
            static_cast<int>(std::clamp<long long>(py, 0, std::max(VerticalMaximum(), 0)))};
}

void MapCopy::ScrollToHex(int x, int y, bool centre)
{
    const Point target = centre ? ScrollOriginForHex(x, y) : KeepInViewOrigin(x, y);
    if (!m_smoothScroll)
    {
        ScrollTo(target.x, target.y);
        return;
    }
    int column = HorizontalPosition();
    // The loop counts its own column instead of reading the position back, so it ends at the
    // target however ScrollTo handles a step.
    while (column != target.x)
    {
        column += column < target.x ? 1 : -1;
        ScrollTo(column, VerticalPosition());
    }
    int row = VerticalPosition();
    while (row != target.y)
    {
        row += row < target.y ? 1 : -1;
        ScrollTo(target.x, row);
    }
}

void MapCopy::JumpToPoint(Point mapPixel)
{
    const HexPos hex = HexAtPixel(mapPixel.x, mapPixel.y);
    const Point origin = ScrollOriginForHex(hex.x, hex.y);
    // Scrolling first means the selection is redrawn at its final place in the view.
    ScrollTo(origin.x, origin.y);
    SelectHex(hex.x, hex.y);
}

void MapCopy::RedrawHexesInRadius(int x, int y, int r)
{
    if (r == 0)
    {
        RedrawHexWide(x, y);
        return;
    }
    const Map& map = Engine();
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    // The square limits the search to hexes on the map; the distance test then removes its
    // corners.
    map.ClampSquare(x, y, r, x0, x1, y0, y1);
    for (int i = x0; i <= x1; ++i)
        for (int j = y0; j <= y1; ++j)
            if (HexDistance(x, y, i, j) <= r)
                RedrawHex(i, j);
}

void MapCopy::RedrawHexList(const List<HexPos>& hexes)
{
    for (const ListNode<HexPos>* node = hexes.First(); node; node = node->next)
        RedrawHex(node->value.x, node->value.y);
}

void MapCopy::SetViewModeKeepingCentre(int mode, bool keepCentre)
{
    if (!keepCentre)
    {
        SetViewMode(mode, HotSpot().x, HotSpot().y);
        return;
    }
    // The middle must be worked out before SetViewMode, since the number of visible hexes depends
    // on the mode.
    const HexCount visible = VisibleHexCount();
    SetViewMode(mode, HorizontalPosition() + visible.columns / 2, VerticalPosition() + visible.rows / 2);
}

std::shared_ptr<XCBitmap> MapCopy::CurrentExplosionSheet() const
{
    const int mode = ViewMode();
    if (mode < 0 || mode >= ModeCount)
        return nullptr;
    // Read when the first explosion of the mode is drawn.
    const auto i = static_cast<std::size_t>(mode);
    if (!m_explosionRead[i])
    {
        // Set before loading, so a missing file is tried once per mode and not at every explosion;
        // OnCreate clears the flags.
        m_explosionRead[i] = true;
        m_explosionSheets[i] = LoadSheetFile(kExplosionFiles[mode]);
    }
    return m_explosionSheets[i];
}

int MapCopy::OnCreate()
{
    if (JumpMap::OnCreate() < 0)
        return -1;
    m_explosionSheets = {};
    m_explosionRead = {};
    return 0;
}

bool MapCopy::IsRefusedClick() const
{
    return madeBefore(messageTime(), m_refuseClicksBefore);
}

void MapCopy::OnLButtonDown(unsigned, Point p)
{
    if (IsRefusedClick())
        return;
    m_pressedHere = true;
    const HexPos hex = HexAtClientPoint(p);
    // Pressing on the current hot spot skips the selection but still runs the callback.
    if (hex != HotSpot())
        SelectHex(hex.x, hex.y);
    Invoke(m_leftDown);
}

void MapCopy::OnLButtonUp(unsigned, Point p)
{
    if (IsRefusedClick())
    {
        m_pressedHere = false;
        return;
    }
    const HexPos hex = HexAtClientPoint(p);
    // The target is set for every accepted release, even when no drag began here.
    SetTarget(hex.x, hex.y);
    const bool drag = m_pressedHere && hex != HotSpot();
    // Cleared before the callback, which therefore already sees the press as finished.
    m_pressedHere = false;
    if (drag)
        Invoke(m_dragEnd);
}

void MapCopy::OnLButtonDblClk(unsigned, Point)
{
    if (IsRefusedClick())
        return;
    // Counts as a press, so moving to another hex before the release still ends as a drag.
    m_pressedHere = true;
    Invoke(m_doubleClick);
}

void MapCopy::OnRButtonDown(unsigned, Point p)
{
    if (IsRefusedClick())
        return;
    const HexPos hex = HexAtClientPoint(p);
    SetTarget(hex.x, hex.y);
    Invoke(m_rightDown);
}
