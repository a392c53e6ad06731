/*
 * Answers for the screen and cursor from a value injected by a test, else from Qt; with no GUI
 * application it returns a default value instead of asking Qt. The mutex covers only the injected
 * values.
 */
#include "system/Screen.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <mutex>

namespace platform
{

namespace
{
std::mutex g_mutex;
std::optional<Rect> g_screen;
std::optional<Point> g_cursor;
} // namespace

std::optional<Rect> injectedScreenRect()
{
    std::lock_guard lock(g_mutex);
    return g_screen;
}

Rect screenRect()
{
    if (auto injected = injectedScreenRect())
        return *injected;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {};
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QRect g = screen->geometry();
    // The right and bottom edges lie one past the last pixel: a screen 1920 wide at left 0 gives
    // 1920, where QRect::right() would give 1919.
    return {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

Size screenSize()
{
    const Rect r = screenRect();
    return {r.width(), r.height()};
}

void setScreenRectForTesting(std::optional<Rect> rect)
{
    std::lock_guard lock(g_mutex);
    g_screen = rect;
}

Point cursorPos()
{
    {
        std::lock_guard lock(g_mutex);
        if (g_cursor)
            return *g_cursor;
    }
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {};
    const QPoint p = QCursor::pos();
    return {p.x(), p.y()};
}

void setCursorPosForTesting(std::optional<Point> position)
{
    std::lock_guard lock(g_mutex);
    g_cursor = position;
}

} // namespace platform
