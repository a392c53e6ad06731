#include "window/Dialog.h"

#include "gdi/RegionImpl.h"
#include "system/Screen.h"
#include "window/MessagePump.h"
#include "window/WindowQt.h"

#include "Logging.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

namespace platform
{

namespace
{
// Turns the dialog window's close requests into OnClose and ends a modal
// loop whose window goes away.
class DialogHook : public QObject
{
public:
    explicit DialogHook(Dialog* owner) : m_owner(owner) {}

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::Close || watched != m_watched)
            return false;
        e->ignore();
        m_owner->OnClose();
        return true;
    }

    void watch(QWidget* widget)
    {
        m_watched = widget;
        widget->installEventFilter(this);
        connect(widget, &QObject::destroyed, this,
                [this]
                {
                    m_watched = nullptr;
                    if (loop)
                        loop->quit();
                });
    }

    QEventLoop* loop = nullptr;

private:
    Dialog* m_owner;
    QObject* m_watched = nullptr;
};

constexpr int kDefaultWidth = 320;
constexpr int kDefaultHeight = 200;
} // namespace

struct Dialog::DialogImpl
{
    std::string templateName;
    Window* owner = nullptr;
    Frame frame = Frame::Captioned;
    bool modal = false;
    bool ended = false;
    int result = 0;
    bool maximize = false;
    std::unique_ptr<DialogHook> hook;
};

Dialog::Dialog(std::string templateName, Window* owner, Frame frame) : g(std::make_unique<DialogImpl>())
{
    g->templateName = std::move(templateName);
    g->owner = owner;
    g->frame = frame;
    g->hook = std::make_unique<DialogHook>(this);
}

Dialog::~Dialog()
{
    // Removed here, while the hook still exists; OnDestroy is this class's.
    destroy();
}

bool Dialog::makeWindow(bool modal)
{
    if (isCreated())
        return false;
    g->modal = modal;
    g->ended = false;
    g->result = 0;
    QWidget* ownerWidget = g->owner ? widgetOf(*g->owner) : nullptr;
    if (ownerWidget)
        ownerWidget = ownerWidget->window();
    // A default size, centred on the owner (or the screen) until the
    // dialog places itself.
    const Rect around = ownerWidget ? fromQRect(ownerWidget->geometry()) : screenRect();
    const Rect rect =
        rectOfSize(around.left + (around.width() - kDefaultWidth) / 2,
                   around.top + (around.height() - kDefaultHeight) / 2, kDefaultWidth, kDefaultHeight);
    if (!create(nullptr, rect, 0))
        return false;
    QWidget* widget = widgetOf(*this);
    Qt::WindowFlags flags = Qt::Dialog;
    if (g->frame == Frame::Bare)
        flags |= Qt::FramelessWindowHint;
    const QRect geometry = widget->geometry();
    widget->setParent(ownerWidget, flags);
    widget->setGeometry(geometry);
    if (modal)
        widget->setWindowModality(Qt::ApplicationModal);
    if (g->maximize)
        widget->setWindowState(widget->windowState() | Qt::WindowMaximized);
    g->hook->watch(widget);
    OnInitDialog();
    if (!isCreated())
        return true;
    if (!g->ended)
        widgetOf(*this)->show();
    return true;
}

int Dialog::doModal()
{
    if (!makeWindow(true))
        return -1;
    if (isCreated() && !g->ended)
    {
        QEventLoop loop;
        g->hook->loop = &loop;
        loop.exec(QEventLoop::DialogExec);
        g->hook->loop = nullptr;
    }
    const int code = g->result;
    destroy();
    g->modal = false;
    return code;
}

bool Dialog::createModeless()
{
    return makeWindow(false);
}

void Dialog::endDialog(int result)
{
    g->result = result;
    g->ended = true;
    if (QWidget* w = widgetOf(*this))
        w->hide();
    if (g->hook->loop)
        g->hook->loop->quit();
}

bool Dialog::hasEnded() const
{
    return g->ended;
}
int Dialog::result() const
{
    return g->result;
}
bool Dialog::isModal() const
{
    return g->modal;
}
Window* Dialog::owner() const
{
    return g->owner;
}
const std::string& Dialog::templateName() const
{
    return g->templateName;
}

void Dialog::postClose()
{
    if (isCreated())
        postCloseRequest(*this);
}

void Dialog::maximize()
{
    g->maximize = true;
    if (QWidget* w = widgetOf(*this))
        w->setWindowState(w->windowState() | Qt::WindowMaximized);
}

bool Dialog::isMaximized() const
{
    const QWidget* w = widgetOf(*this);
    return w && (w->windowState() & Qt::WindowMaximized);
}

void Dialog::OnOK()
{
    endDialog(IDOK);
}
void Dialog::OnCancel()
{
    endDialog(IDCANCEL);
}

void Dialog::OnKeyDown(unsigned key, unsigned repeatCount, unsigned flags)
{
    if (key == VK_RETURN)
        OnOK();
    else if (key == VK_ESCAPE)
        OnCancel();
    else
        Window::OnKeyDown(key, repeatCount, flags);
}

} // namespace platform
