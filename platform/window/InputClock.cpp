#include "window/InputClock.h"

#include "system/Clock.h"

#include <QGuiApplication>
#include <QString>

#include <cstdlib>

#if TORVALE_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace platform
{

namespace
{

std::uint64_t g_messageTime = 0;

#if TORVALE_HAVE_XCB
// The X server's time, read on a connection of its own: a property change
// on a window of that connection comes back with the server's time stamp,
// the clock every input event is stamped with. The program's own connection
// is never read here.
class ServerClock
{
public:
    ~ServerClock()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
    }

    std::uint64_t now()
    {
        if (m_failed || (!m_connection && !connect()))
            return 0;
        xcb_change_property(m_connection, XCB_PROP_MODE_APPEND, m_window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0,
                            "");
        xcb_flush(m_connection);
        while (xcb_generic_event_t* e = xcb_wait_for_event(m_connection))
        {
            const bool notify = (e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
            const xcb_timestamp_t time = notify ? reinterpret_cast<xcb_property_notify_event_t*>(e)->time : 0;
            std::free(e);
            if (notify)
                return time != 0 ? time : 1;
        }
        m_failed = true;
        return 0;
    }

private:
    bool connect()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
        {
            m_failed = true;
            return false;
        }
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        if (screens.rem == 0)
        {
            m_failed = true;
            return false;
        }
        m_window = xcb_generate_id(m_connection);
        const std::uint32_t events[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screens.data->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, events);
        return true;
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_window = 0;
    bool m_failed = false;
};
#endif

} // namespace

std::uint64_t inputClockNow()
{
    const QString platform = QGuiApplication::platformName();
    // Input made by the tests' simulator is stamped with the program's clock.
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return tickCount() != 0 ? tickCount() : 1;
#if TORVALE_HAVE_XCB
    if (platform == QLatin1String("xcb"))
    {
        static ServerClock server;
        return server.now();
    }
#endif
    return 0;
}

std::uint64_t messageTime()
{
    return g_messageTime;
}

void setMessageTime(std::uint64_t time)
{
    g_messageTime = time;
}

bool madeBefore(std::uint64_t eventTime, std::uint64_t mark)
{
    if (eventTime == 0 || mark == 0)
        return false;
    const auto difference = static_cast<std::uint32_t>(eventTime) - static_cast<std::uint32_t>(mark);
    return static_cast<std::int32_t>(difference) < 0;
}

} // namespace platform
