#include "window/MessagePump.h"

#include "window/WindowQt.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace platform
{

namespace
{
int g_pumpDepth = 0;
const QEvent::Type kDeferredClose = static_cast<QEvent::Type>(QEvent::registerEventType());

// Holds window-system close requests that arrive while a pump runs, and
// gives them back when the action is over.
class CloseGuard : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !widget->isWindow())
            return false;
        if (e->type() == kDeferredClose)
        {
            if (g_pumpDepth > 0)
            {
                held.push_back(widget);
                return true;
            }
            widget->close();
            return true;
        }
        if (e->type() == QEvent::Close && e->spontaneous() && g_pumpDepth > 0)
        {
            e->ignore();
            held.push_back(widget);
            return true;
        }
        return false;
    }

    void releaseHeld()
    {
        std::vector<QPointer<QWidget>> widgets;
        widgets.swap(held);
        for (auto& w : widgets)
            if (w)
                QCoreApplication::postEvent(w, new QEvent(kDeferredClose));
    }

    std::vector<QPointer<QWidget>> held;
};

CloseGuard* closeGuard()
{
    static CloseGuard* guard = [] {
        auto* g = new CloseGuard;
        QCoreApplication::instance()->installEventFilter(g);
        return g;
    }();
    return guard;
}
} // namespace

void pumpMessages()
{
    if (!QCoreApplication::instance())
        return;
    CloseGuard* guard = closeGuard();
    ++g_pumpDepth;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    --g_pumpDepth;
    // Held closes come back as posted events: the next pump holds them
    // again; the message loop, once the action has returned, closes.
    if (g_pumpDepth == 0)
        guard->releaseHeld();
}

bool isPumpingMessages() { return g_pumpDepth > 0; }

void postCloseRequest(Window& window)
{
    QWidget* widget = widgetOf(window);
    if (!widget || !QCoreApplication::instance())
        return;
    closeGuard();
    QCoreApplication::postEvent(widget->window(), new QEvent(kDeferredClose));
}

} // namespace platform
