#pragma once

#include "Callback.h"

#include "window/CursorShape.h"
#include "window/Window.h"

#include <memory>

// A scrolling child window whose contents are a grid of equal steps (for
// the map view: hex columns and rows), scrolled by whole steps with the
// scroll bars or, in auto-scroll mode, by holding the cursor against an
// edge of the screen (timer 1, every 50 ms). It draws nothing itself: the
// derived view moves its picture and redraws what a scroll exposes.
class XCScroller : public platform::Window
{
public:
    static constexpr int kEdgeTimer = 1;
    static constexpr int kEdgePeriod = 50;
    static constexpr int kCursorCount = 3;

    XCScroller();
    ~XCScroller() override;

    // Always a visible child with both scroll bars and a sunken edge.
    bool Create(platform::Window* parent, const platform::Rect& rect, unsigned style = 0, unsigned exStyle = 0);

    // Called before the contents are shifted by dx (dy) pixels, after the
    // shift to draw the exposed strip, and after a jump in both directions.
    virtual void ScrollContentsX(int dx) { (void)dx; }
    virtual void ScrollContentsY(int dy) { (void)dy; }
    virtual void RedrawAfterScrollX(int dx) { (void)dx; }
    virtual void RedrawAfterScrollY(int dy) { (void)dy; }
    virtual void RedrawAll() {}

    void SetHorizontalRange(int step, int maximum);
    void SetVerticalRange(int step, int maximum);
    void SetHorizontalPosition(int column);
    void SetVerticalPosition(int row);
    void ScrollTo(int column, int row);
    void ScrollLeft();
    void ScrollRight();
    void ScrollUp();
    void ScrollDown();
    void SetAutoScroll(bool on);
    void SetSuspended(bool on);
    void SetCursorIndex(int index);
    // The derived view loads its cursors here.
    void SetCursorShape(int index, const platform::CursorShape& cursor);
    // Invoked after every change of position; owned from here on.
    void SetAfterScrollCallback(std::unique_ptr<Callbackk> callback);

    int HorizontalPosition() const { return m_hPos; }
    int VerticalPosition() const { return m_vPos; }
    int HorizontalStep() const { return m_hStep; }
    int VerticalStep() const { return m_vStep; }
    int HorizontalMaximum() const { return m_hMax; }
    int VerticalMaximum() const { return m_vMax; }
    int HorizontalPage() const { return m_hPage; }
    int VerticalPage() const { return m_vPage; }
    bool IsAutoScroll() const { return m_autoScroll; }
    bool IsSuspended() const { return m_suspended; }
    int CursorIndex() const { return m_cursorIndex; }

    int OnCreate() override;
    void OnHScroll(int code, int position) override;
    void OnVScroll(int code, int position) override;
    void OnTimer(int id) override;

private:
    int NewPosition(int code, int position, int current, int page, int maximum) const;
    void MoveToColumn(int column);
    void MoveToRow(int row);
    void AfterScroll();

    int m_vPos = 0;
    int m_vStep = 0;
    int m_vMax = 0;
    int m_vPage = 0;
    int m_hPos = 0;
    int m_hStep = 0;
    int m_hMax = 0;
    int m_hPage = 0;
    bool m_autoScroll = false;
    bool m_suspended = false;
    platform::CursorShape m_cursors[kCursorCount];
    int m_cursorIndex = 0;
    std::unique_ptr<Callbackk> m_afterScroll;
};
