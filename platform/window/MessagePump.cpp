#include "window/MessagePump.h"

#include "system/Clock.h"
#include "window/WindowQt.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QMainWindow>
#include <QPointer>
#include <QWidget>

#include <algorithm>

#include <vector>

namespace platform
{

namespace
{
int g_pumpDepth = 0;
std::vector<ModalLoopScope*> g_modalLoops;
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
            if (mustWait(widget))
            {
                hold(widget);
                return true;
            }
            if (qobject_cast<QMainWindow*>(widget))
                cutPausesShort(false);
            widget->close();
            return true;
        }
        if (e->type() == QEvent::Close && e->spontaneous() && mustWait(widget))
        {
            e->ignore();
            hold(widget);
            return true;
        }
        return false;
    }

    // A pump holds every close; a modal loop holds a main window's, while a
    // dialog's own close is what ends its loop.
    static bool mustWait(QWidget* widget)
    {
        return g_pumpDepth > 0 || (!g_modalLoops.empty() && qobject_cast<QMainWindow*>(widget));
    }

    void hold(QWidget* widget)
    {
        // A main window that waits for a long action to finish its steps
        // waits no longer than those steps take: their pauses are cut short
        // until the close is handled.
        if (g_pumpDepth > 0 && qobject_cast<QMainWindow*>(widget))
            cutPausesShort(true);
        if (std::find(held.begin(), held.end(), widget) == held.end())
            held.push_back(widget);
    }

    void releaseWhenFree()
    {
        if (g_pumpDepth == 0 && g_modalLoops.empty())
            releaseHeld();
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

// User input that arrived during a pump waits in the window system's queue;
// nothing wakes the message loop for it once the action is over, so the key
// or click would sit there until the next input came. A posted call brings
// it in as soon as the loop runs again.
bool g_inputFlushPosted = false;

void postInputFlush()
{
    if (g_inputFlushPosted)
        return;
    g_inputFlushPosted = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        []
        {
            g_inputFlushPosted = false;
            // Inside the next pump the input waits again; that pump posts
            // its own call.
            if (g_pumpDepth == 0)
                QCoreApplication::processEvents(QEventLoop::AllEvents);
        },
        Qt::QueuedConnection);
}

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
    postInputFlush();
    // Held closes come back as posted events: the next pump holds them
    // again; the message loop, once the action has returned, closes.
    guard->releaseWhenFree();
}

bool isPumpingMessages() { return g_pumpDepth > 0; }

ModalLoopScope::ModalLoopScope(std::function<void()> cancel) : m_cancel(std::move(cancel))
{
    g_modalLoops.push_back(this);
}

ModalLoopScope::~ModalLoopScope()
{
    g_modalLoops.erase(std::remove(g_modalLoops.begin(), g_modalLoops.end(), this), g_modalLoops.end());
    if (QCoreApplication::instance())
        closeGuard()->releaseWhenFree();
}

bool isInModalLoop() { return !g_modalLoops.empty(); }

bool cancelInnermostModalLoop()
{
    if (g_modalLoops.empty())
        return false;
    if (g_modalLoops.back()->m_cancel)
        g_modalLoops.back()->m_cancel();
    return true;
}

void postCloseRequest(Window& window)
{
    QWidget* widget = widgetOf(window);
    if (!widget || !QCoreApplication::instance())
        return;
    closeGuard();
    QCoreApplication::postEvent(widget->window(), new QEvent(kDeferredClose));
}

} // namespace platform
