#pragma once

#include "gdi/Bitmap.h"
#include "gdi/DeviceContext.h"
#include "gdi/Types.h"
#include "window/CursorShape.h"
#include "window/WindowTypes.h"

#include <memory>
#include <string>
#include <vector>

namespace platform
{

class Window;

namespace detail
{
struct Mailbox;
}

// A handle through which any thread may post a message to a window. It
// outlives the window: posting after the window is gone does nothing.
class WindowHandle
{
public:
    WindowHandle();
    ~WindowHandle();
    WindowHandle(const WindowHandle&);
    WindowHandle& operator=(const WindowHandle&);

    // Queues OnMessage(id, w, l) for the window's thread; false (and
    // nothing queued) when the window is gone or the handle is empty.
    bool post(unsigned id, WParam w, LParam l) const;
    bool isAlive() const;
    bool isNull() const { return !m_box; }
    friend bool operator==(const WindowHandle& a, const WindowHandle& b) { return a.m_box == b.m_box; }

private:
    friend class Window;
    explicit WindowHandle(std::shared_ptr<detail::Mailbox> box);
    std::shared_ptr<detail::Mailbox> m_box;
};

// A window on the user-interface thread: a child of another window, or a
// top-level window without a parent. Derived classes override the handlers.
//
// Drawing: the window shows its front surface, a bitmap of the client size.
// clientDC() draws into it and present() shows it at once; a paint (after
// Invalidate, or when the system exposes the window) first runs OnPaint with
// a device context on the front surface clipped to the area to paint.
//
// The client area excludes the scroll bars; client coordinates start at its
// top-left corner.
class Window
{
public:
    Window();
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Makes the window (a child when parent is given) at rect (parent client
    // coordinates, or the screen for a top-level window), with optional
    // scroll bars, shown when WS_VISIBLE is given; then runs OnCreate. A
    // window whose OnCreate returns -1 is destroyed and create returns false.
    bool create(Window* parent, const Rect& rect, unsigned style = WS_CHILD | WS_VISIBLE, unsigned exStyle = 0);
    bool isCreated() const;
    // Runs OnDestroy, stops the timers and removes the window (and its
    // children). Also done by the destructor, where OnDestroy is this class's.
    void destroy();
    Window* parent() const;

    void setText(const std::string& text);
    std::string text() const;
    void show(bool visible = true);
    bool isVisible() const;
    // Whether anyone can see the window: it and its parents are shown and
    // its top-level window is not minimised.
    bool isOnScreen() const;
    void moveWindow(const Rect& rect);
    Rect windowRect() const;
    Rect clientRect() const;
    Point clientToScreen(Point p) const;
    Point screenToClient(Point p) const;
    // The rectangle of the screen that holds the window (the injected
    // screen in tests).
    Rect screenRect() const;

    // Marks the client area (or a rectangle of it) for painting.
    void Invalidate(bool erase = true);
    void InvalidateRect(const Rect& rect, bool erase = true);
    // Paints what is marked, now.
    void UpdateWindow();
    DeviceContext clientDC();
    // Shows the front surface (or a rectangle of it) now, without OnPaint.
    void present();
    void present(const Rect& rect);
    // Shows the parts of the front surface the rectangles cover, in one go.
    void present(const std::vector<Rect>& rects);
    Bitmap frontSurface() const;
    // Moves the front surface's pixels by dx, dy and marks the strip left
    // behind for painting.
    void scrollWindow(int dx, int dy);

    // Scroll bars: positions and ranges are kept even while a bar is hidden.
    void setScrollRange(int bar, int minimum, int maximum, bool redraw = true);
    void getScrollRange(int bar, int* minimum, int* maximum) const;
    int setScrollPos(int bar, int position, bool redraw = true);
    int getScrollPos(int bar) const;
    void showScrollBar(int bar, bool show = true);
    bool isScrollBarShown(int bar) const;

    // Per-window timers by small ids: setting a running id restarts it.
    void setTimer(int id, int milliseconds);
    void killTimer(int id);
    bool isTimerRunning(int id) const;

    bool post(unsigned id, WParam w, LParam l);
    WindowHandle handle() const;

    void setCapture();
    void releaseCapture();
    bool hasCapture() const;
    void setFocus();
    bool hasFocus() const;
    void setCursor(const CursorShape& cursor);
    CursorShape cursor() const;

    // Handlers. Input handlers are public so that a window can send itself a
    // message (a scroll code, a key) as its own handler would receive it.
    virtual int OnCreate() { return 0; }
    virtual void OnDestroy() {}
    virtual void OnPaint(DeviceContext& /*dc*/) {}
    virtual void OnSize(unsigned /*type*/, int /*cx*/, int /*cy*/) {}
    virtual void OnLButtonDown(unsigned /*flags*/, Point /*p*/) {}
    virtual void OnLButtonUp(unsigned /*flags*/, Point /*p*/) {}
    virtual void OnLButtonDblClk(unsigned /*flags*/, Point /*p*/) {}
    virtual void OnRButtonDown(unsigned /*flags*/, Point /*p*/) {}
    virtual void OnRButtonUp(unsigned /*flags*/, Point /*p*/) {}
    virtual void OnRButtonDblClk(unsigned /*flags*/, Point /*p*/) {}
    virtual void OnMouseMove(unsigned /*flags*/, Point /*p*/) {}
    // Not handled here: the wheel goes on to the parent window.
    virtual void OnMouseWheel(unsigned flags, int delta, Point screenPoint);
    // Not handled here: keys go on to the parent window.
    virtual void OnKeyDown(unsigned key, unsigned repeatCount, unsigned flags);
    virtual void OnKeyUp(unsigned key, unsigned repeatCount, unsigned flags);
    virtual void OnChar(unsigned character, unsigned repeatCount, unsigned flags);
    virtual void OnTimer(int /*id*/) {}
    virtual void OnHScroll(int /*code*/, int /*position*/) {}
    virtual void OnVScroll(int /*code*/, int /*position*/) {}
    virtual void OnMessage(unsigned /*id*/, WParam /*w*/, LParam /*l*/) {}
    virtual void OnSetFocus() {}
    virtual void OnKillFocus() {}

    struct Impl;
    Impl& impl() { return *d; }
    const Impl& impl() const { return *d; }

protected:
    // Inside an input handler: hands the event on to the parent window.
    void passToParent();

private:
    std::unique_ptr<Impl> d;
};

} // namespace platform
