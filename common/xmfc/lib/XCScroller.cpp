/*
 * Turns scroll-bar codes, direct calls and an edge timer into whole-step moves of a window's
 * contents. NewPosition only computes a target; MoveToColumn and MoveToRow clamp it, store it and
 * run the derived view's hooks around the pixel shift. ScrollTo chooses between such a move and a
 * full redraw. Positions stay between 0 and the maximum, which starts at 0, so a range must be set
 * before anything can move.
 */
#include "XCScroller.h"

#include "system/Screen.h"

#include <algorithm>

using namespace platform;

XCScroller::XCScroller() = default;

XCScroller::~XCScroller() { destroy(); }

bool XCScroller::Create(Window* parent, const Rect& rect, unsigned style, unsigned exStyle)
{
    return create(parent, rect, style | WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, exStyle | WS_EX_CLIENTEDGE);
}

int XCScroller::OnCreate()
{
    setScrollRange(SB_HORZ, 0, m_hMax, false);
    setScrollPos(SB_HORZ, m_hPos);
    setScrollRange(SB_VERT, 0, m_vMax, false);
    setScrollPos(SB_VERT, m_vPos);
    return 0;
}

void XCScroller::SetHorizontalRange(int step, int maximum)
{
    m_hStep = step;
    m_hMax = std::max(maximum, 0);
    // Lowered without a redraw: the view sets its picture after the range.
    m_hPos = std::min(m_hPos, m_hMax);
    // Whole steps that fit the client area at the time of this call: 650 pixels at step 100 give a
    // page of 6. A step of 0 skips the division.
    m_hPage = step > 0 ? clientRect().width() / step : 0;
    if (!m_autoScroll)
    {
        setScrollRange(SB_HORZ, 0, m_hMax, false);
        setScrollPos(SB_HORZ, m_hPos, false);
    }
}

void XCScroller::SetVerticalRange(int step, int maximum)
{
    m_vStep = step;
    m_vMax = std::max(maximum, 0);
    m_vPos = std::min(m_vPos, m_vMax);
    m_vPage = step > 0 ? clientRect().height() / step : 0;
    // In auto-scroll mode the bars are hidden, so only the fields change; SetAutoScroll(false)
    // copies them to the bars.
    if (!m_autoScroll)
    {
        setScrollRange(SB_VERT, 0, m_vMax, false);
        setScrollPos(SB_VERT, m_vPos, false);
    }
}

// Stores the position and moves the bar only: no hook, pixel shift or callback runs, so the
// picture is left to the caller.
void XCScroller::SetHorizontalPosition(int column)
{
    m_hPos = std::clamp(column, 0, m_hMax);
    setScrollPos(SB_HORZ, m_hPos);
}

void XCScroller::SetVerticalPosition(int row)
{
    m_vPos = std::clamp(row, 0, m_vMax);
    setScrollPos(SB_VERT, m_vPos);
}

// The result may leave the range, such as -1 for a line left at 0; the callers clamp it. The
// vertical codes have the same values as the horizontal ones, so one switch serves both bars.
int XCScroller::NewPosition(int code, int position, int current, int page, int maximum) const
{
    switch (code)
    {
    case SB_LINELEFT:
        return current - 1;
    case SB_LINERIGHT:
        return current + 1;
    case SB_PAGELEFT:
        return current - page;
    case SB_PAGERIGHT:
        return current + page;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        return position;
    case SB_LEFT:
        return 0;
    case SB_RIGHT:
        return maximum;
    default:
        return current;
    }
}

void XCScroller::OnHScroll(int code, int position) { MoveToColumn(NewPosition(code, position, m_hPos, m_hPage, m_hMax)); }

void XCScroller::OnVScroll(int code, int position) { MoveToRow(NewPosition(code, position, m_vPos, m_vPage, m_vMax)); }

void XCScroller::MoveToColumn(int column)
{
    column = std::clamp(column, 0, m_hMax);
    if (column == m_hPos)
        return;
    const int old = m_hPos;
    // Stored before the hooks run, so that they and the callback read the new position.
    m_hPos = column;
    // Contents move against the position: from column 3 to 5 at step 40, dx is 40 * (3 - 5) = -80,
    // a shift to the left.
    const int dx = m_hStep * (old - column);
    ScrollContentsX(dx);
    scrollWindow(dx, 0);
    RedrawAfterScrollX(dx);
    AfterScroll();
    setScrollPos(SB_HORZ, m_hPos);
}

void XCScroller::MoveToRow(int row)
{
    row = std::clamp(row, 0, m_vMax);
    if (row == m_vPos)
        return;
    const int old = m_vPos;
    m_vPos = row;
    const int dy = m_vStep * (old - row);
    ScrollContentsY(dy);
    scrollWindow(0, dy);
    RedrawAfterScrollY(dy);
    AfterScroll();
    setScrollPos(SB_VERT, m_vPos);
}

void XCScroller::AfterScroll()
{
    if (m_afterScroll)
        m_afterScroll->Invoke();
}

void XCScroller::ScrollTo(int column, int row)
{
    // Callers pass positions of 0 or more; the lower limit keeps the
    // positions inside their range for any caller.
    column = std::clamp(column, 0, m_hMax);
    row = std::clamp(row, 0, m_vMax);
    if (column == m_hPos && row == m_vPos + 1)
        ScrollDown();
    else if (column == m_hPos && row == m_vPos - 1)
        ScrollUp();
    else if (row == m_vPos && column == m_hPos + 1)
        ScrollRight();
    else if (row == m_vPos && column == m_hPos - 1)
        ScrollLeft();
    else if (column == m_hPos)
    {
        // Also reached when nothing changes; MoveToRow then returns without calling a hook.
        OnVScroll(SB_THUMBPOSITION, row);
        UpdateWindow();
    }
    else if (row != m_vPos)
    {
        // Both axes change here, say from (2, 3) to (5, 7), so the whole picture is redrawn
        // instead of shifted. The positions are set first for RedrawAll to read.
        m_hPos = column;
        m_vPos = row;
        setScrollPos(SB_HORZ, m_hPos);
        setScrollPos(SB_VERT, m_vPos);
        RedrawAll();
        Invalidate();
        UpdateWindow();
        AfterScroll();
    }
    else
    {
        OnHScroll(SB_THUMBPOSITION, column);
        UpdateWindow();
    }
}

void XCScroller::ScrollLeft()
{
    OnHScroll(SB_LINELEFT, 0);
    UpdateWindow();
}

void XCScroller::ScrollRight()
{
    OnHScroll(SB_LINERIGHT, 0);
    UpdateWindow();
}

void XCScroller::ScrollUp()
{
    OnVScroll(SB_LINEUP, 0);
    UpdateWindow();
}

void XCScroller::ScrollDown()
{
    OnVScroll(SB_LINEDOWN, 0);
    UpdateWindow();
}

void XCScroller::SetAutoScroll(bool on)
{
    m_autoScroll = on;
    if (on)
    {
        setTimer(kEdgeTimer, kEdgePeriod);
        showScrollBar(SB_BOTH, false);
        return;
    }
    killTimer(kEdgeTimer);
    setScrollRange(SB_HORZ, 0, m_hMax, false);
    setScrollPos(SB_HORZ, m_hPos);
    setScrollRange(SB_VERT, 0, m_vMax, false);
    setScrollPos(SB_VERT, m_vPos);
    showScrollBar(SB_BOTH, true);
}

void XCScroller::SetSuspended(bool on) { m_suspended = on; }

void XCScroller::OnTimer(int id)
{
    // Suspending leaves the timer running and ignores its ticks, so scrolling resumes with the
    // first tick afterwards.
    if (id != kEdgeTimer || !m_autoScroll || m_suspended)
        return;
    // The cursor against an edge of the screen that holds the view, in that
    // screen's coordinates; one step a tick.
    const Rect screen = screenRect();
    const Point global = cursorPos();
    const int x = global.x - screen.left, y = global.y - screen.top;
    // The first match wins in a corner: top right scrolls up, bottom right scrolls right.
    if (x <= 0)
        ScrollLeft();
    else if (y <= 0)
        ScrollUp();
    else if (x >= screen.width() - 1)
        ScrollRight();
    else if (y >= screen.height() - 1)
        ScrollDown();
}

void XCScroller::SetCursorIndex(int index)
{
    if (index < 0 || index >= kCursorCount)
        return;
    m_cursorIndex = index;
    setCursor(m_cursors[index].isNull() ? CursorShape::arrow() : m_cursors[index]);
}

void XCScroller::SetCursorShape(int index, const CursorShape& cursor)
{
    if (index < 0 || index >= kCursorCount)
        return;
    m_cursors[index] = cursor;
    // Replacing the shape in use shows it at once.
    if (index == m_cursorIndex)
        SetCursorIndex(index);
}

void XCScroller::SetAfterScrollCallback(std::unique_ptr<Callbackk> callback) { m_afterScroll = std::move(callback); }
