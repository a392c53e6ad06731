/*
 * Lays markers, shading and the hex message over the picture the lower layers have drawn. The
 * setters change the mode or its subject; DrawMapRect then asks IsInShadedSet about the map hexes
 * in the rectangle and darkens those outside the set. A mode whose subject or hexes are not given
 * yet darkens nothing, so choosing a mode and giving its data can be two calls. SaveSnapshot
 * copies the front surface, so it takes what has already been drawn.
 */
#include "Draw.h"

#include "Command.h"
#include "Dib.h"
#include "Direction.h"
#include "Drawing.h"
#include "HexGeometry.h"
#include "LoadType.h"
#include "Logging.h"
#include "WaitCursor.h"

#include "gdi/Bitmap.h"

using namespace platform;

namespace
{

constexpr int kBlocking2D = 3;
constexpr int kBlocking3D = 12;
// Marks 1..6 give symbols 12..17 in 2D and 13..18 in 3D.
constexpr int kMovedFrom2D = 11; // + the mark 1..6
constexpr int kMovedFrom3D = 12;

} // namespace

Draw::Draw(Command& engine) : AnimateDraw(engine), m_engine(engine) {}

Draw::~Draw() = default;

// --- Shading ---------------------------------------------------------------------

void Draw::SetShadeMode(int mode)
{
    // Choosing the same mode twice gives ShadeNone, whose case below redraws and so removes the
    // old shade.
    m_shadeMode = mode == m_shadeMode ? ShadeNone : mode;
    switch (m_shadeMode)
    {
    case ShadeNone:
    case ShadeVisible:
    case ShadeIlluminated:
        RedrawAll();
        break;
    case ShadeReachable:
        // While the list is empty IsInShadedSet holds for all hexes; SetReachableHexes redraws
        // when the new list comes.
        m_reachableHexes.Clear();
        break;
    default:
        break;
    }
}

void Draw::SetRangeShadeSubject(const Counter& counter, int x, int y)
{
    m_rangeSubject = counter;
    m_rangeSubjectHex = HexPos(x, y);
    RedrawAll();
}

void Draw::SetReachableHexes(const List<HexPos>& hexes)
{
    m_reachableHexes = hexes;
    if (m_shadeMode == ShadeReachable)
        RedrawAll();
}

bool Draw::IsInShadedSet(int x, int y) const
{
    Command& rules = m_engine;
    const bool subjectSet = rules.Contains(m_rangeSubjectHex.x, m_rangeSubjectHex.y);
    switch (m_shadeMode)
    {
    case ShadeVisible:
    {
        const HexPos hot = HotSpot();
        // No hot spot, no observer: nothing is darkened.
        if (!rules.Contains(hot.x, hot.y))
            return true;
        // The hot spot is asked first, so the value is 1 when both hexes are airborne and 2 when
        // just the viewed one is.
        const int a = rules.IsAirborneHex(hot.x, hot.y) ? 1 : rules.IsAirborneHex(x, y) ? 2 : 0;
        return rules.CanSee(hot.x, hot.y, x, y, a);
    }
    case ShadeInRange:
    {
        if (!subjectSet || !m_rangeSubject.GetItem())
            return true;
        const LoadType* load = rules.CurrentLoad(m_rangeSubject);
        if (!load)
            return true;
        const int d = HexDistance(m_rangeSubjectHex.x, m_rangeSubjectHex.y, x, y);
        // Both ends belong to the range: with a minimum of 2 and an effective range of 10,
        // distances 2 and 10 stay light while 1 and 11 are darkened.
        if (d < load->minimumRange || d > load->effectiveRange)
            return false;
        // A set-up weapon covers only the arc it faces.
        return !m_rangeSubject.HasStatus(Counter::SetUp) ||
               InDirectionSector(m_rangeSubjectHex.x, m_rangeSubjectHex.y, m_rangeSubject.Facing(), x, y);
    }
    case ShadeCommandRadius:
        // A hex at exactly the radius counts as inside.
        return !subjectSet || !m_rangeSubject.GetItem() ||
               rules.CommandRadius(m_rangeSubject) >=
                   HexDistance(m_rangeSubjectHex.x, m_rangeSubjectHex.y, x, y);
    case ShadeIlluminated:
        return rules.InZone(x, y);
    case ShadeReachable:
    {
        if (m_reachableHexes.IsEmpty())
            return true;
        for (const ListNode<HexPos>* node = m_reachableHexes.First(); node; node = node->next)
            if (node->value == HexPos(x, y))
                return true;
        return false;
    }
    default:
        return true;
    }
}

// --- Virtual operations -------------------------------------------------------------

void Draw::SelectHex(int x, int y)
{
    AnimateDraw::SelectHex(x, y);
    // What is visible is measured from the hot spot.
    if (m_shadeMode == ShadeVisible)
        RedrawAll();
}

void Draw::ResetForScenario()
{
    m_shadeMode = ShadeNone;
    // The subject and the reachable hexes belong to the old battle.
    m_rangeSubject = Counter();
    // This hex is off the map, so the in-range and command radius modes see no subject until a new
    // one is set.
    m_rangeSubjectHex = HexPos(-1, -1);
    m_reachableHexes.Clear();
    HideHexMessage(false);
    AnimateDraw::ResetForScenario();
}

void Draw::DrawMarker(DeviceContext& dc, int symbol2D, int symbol3D, int x, int y) const
{
    const int cx = HexPixelX(x, y), cy = HexPixelY(x, y);
    if (Is3DMode())
        DrawSymbol3D(dc, symbol3D, cx, cy);
    else
        DrawSymbol(dc, symbol2D, cx, cy);
}

// The source cell depends on the view mode: mode 0 reads the 2D sheet at (76, 1426), mode 1 at
// (152, 1426), mode 2 the 3D sheet at (200, 2108). The row is brought to an even pixel, so a cy of
// 31 becomes 30.
void Draw::DrawShade(DeviceContext& dc, int x, int y) const
{
    const int cx = HexPixelX(x, y), cy = HexPixelY(x, y);
    switch (ViewMode())
    {
    case 0:
    case 1:
        DrawPiece(dc, Sheet2DTerrain, cx, cy - cy % 2, 76, 62, (ViewMode() == 0 ? 1 : 2) * 76, 23 * 62);
        break;
    default:
        DrawPiece(dc, Sheet3DBase, cx, cy + PieceLift() - cy % 2, 200, 124, (ViewMode() == 2 ? 1 : 2) * 200,
                  17 * 124);
        break;
    }
}

// The order matters: shading follows the markers, so a marker outside the set is darkened too, and
// the message comes last so that no shade covers it. Markers are not tested against rect; shading
// is limited to its hexes.
void Draw::DrawMapRect(DeviceContext& dc, const Rect& rect)
{
    AnimateDraw::DrawMapRect(dc, rect);
    Command& rules = m_engine;

    const HexPos blocking = rules.BlockingHex();
    if (rules.Contains(blocking.x, blocking.y))
        DrawMarker(dc, kBlocking2D, kBlocking3D, blocking.x, blocking.y);

    List<HexPos> moved;
    rules.CollectHexes(moved);
    for (const ListNode<HexPos>* node = moved.First(); node; node = node->next)
    {
        const HexPos hex = node->value;
        const int m = rules.Mark(hex.x, hex.y);
        // Marks 1..6 tell the direction the move left by; a move to a hex
        // that is no neighbour has no direction to show.
        if (m >= 1 && m <= 6 && rules.Contains(hex.x, hex.y))
            DrawMarker(dc, kMovedFrom2D + m, kMovedFrom3D + m, hex.x, hex.y);
    }

    if (m_shadeMode != ShadeNone)
    {
        const HexRange range = HexRangeInRect(rect.left, rect.top, rect.width(), rect.height());
        // The range can reach past the map edge, so each hex is checked with Contains before the
        // rules are asked about it.
        for (int x = range.firstColumn; x < range.firstColumn + range.columns; ++x)
            for (int y = range.firstRow; y < range.firstRow + range.rows; ++y)
                if (rules.Contains(x, y) && !IsInShadedSet(x, y))
                    DrawShade(dc, x, y);
    }

    DrawHexMessage(dc);
}

// --- Snapshot -------------------------------------------------------------------------

bool Draw::SaveSnapshot(const std::string& path)
{
    if (!isCreated())
        return false;
    WaitCursor wait;
    const Rect client = clientRect();
    if (client.isEmpty())
        return false;
    // Exactly what is on the screen: the front surface.
    const Bitmap front = frontSurface();
    Bitmap picture(client.width(), client.height());
    {
        // The inner block ends both contexts before another is made on the picture, so that two
        // never hold it at once.
        DeviceContext source = DeviceContext::forBitmap(front);
        DeviceContext target = DeviceContext::forBitmap(picture);
        target.bitBlt(0, 0, client.width(), client.height(), &source, 0, 0, SRCCOPY);
    }
    Dib dib(client.width(), client.height(), 0);
    DeviceContext screen = DeviceContext::forBitmap(picture);
    if (!GetDibFromBitmap(screen, picture, dib))
        return false;
    const bool written = dib.WriteFile(path.c_str());
    if (!written)
        LogMessage(LOG_TO_PROGRAM, false, LOG_WARNING, ID_DATA_ERROR, __FILE__, __LINE__,
                   "Draw::SaveSnapshot", "the snapshot %s was not written\n", path.c_str());
    return written;
}
