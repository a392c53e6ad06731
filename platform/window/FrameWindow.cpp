#include "window/FrameWindow.h"

#include "gdi/RegionImpl.h"
#include "window/MessagePump.h"
#include "window/WindowQt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMainWindow>
#include <QPointer>

#include <algorithm>

namespace platform
{

namespace
{
class FrameWidget : public QMainWindow
{
public:
    explicit FrameWidget(FrameWindow* owner) : m_owner(owner) {}
    void detachOwner() { m_owner = nullptr; }

protected:
    void closeEvent(QCloseEvent* e) override
    {
        e->ignore();
        if (!m_owner)
        {
            e->accept();
            return;
        }
        QPointer<FrameWidget> guard(this);
        m_owner->OnClose();
        // The owner closed the frame when its client area is gone.
        if (guard && (!m_owner || !m_owner->isCreated()))
            e->accept();
    }

private:
    FrameWindow* m_owner;
};
} // namespace

struct FrameWindow::FrameImpl
{
    QPointer<FrameWidget> frame;
};

FrameWindow::FrameWindow() : f(std::make_unique<FrameImpl>()) {}

FrameWindow::~FrameWindow()
{
    if (f->frame)
        f->frame->detachOwner();
    // The client area first, as Window removes it, then the frame around it.
    destroy();
    delete f->frame.data();
}

bool FrameWindow::createFrame(const std::string& title, const Rect& rect, bool visible)
{
    if (isCreated() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    auto* frame = new FrameWidget(this);
    f->frame = frame;
    frame->setWindowTitle(QString::fromUtf8(title.c_str()));
    frame->setGeometry(rect.left, rect.top, std::max(rect.width(), 1), std::max(rect.height(), 1));
    if (!createInWidget(*this, frame, {0, 0, rect.width(), rect.height()}, 0))
    {
        frame->detachOwner();
        delete frame;
        return false;
    }
    QWidget* client = widgetOf(*this);
    frame->setCentralWidget(client);
    client->setWindowTitle(frame->windowTitle());
    // The title lives on the frame: setText sets the client's, which follows here.
    QObject::connect(client, &QWidget::windowTitleChanged, frame, &QWidget::setWindowTitle);
    // However the client area goes (destroy, OnClose), the frame goes with it.
    QObject::connect(client, &QObject::destroyed, frame,
                     [frame]
                     {
                         frame->detachOwner();
                         frame->hide();
                         frame->deleteLater();
                     });
    client->show();
    if (visible)
        frame->show();
    return true;
}

void FrameWindow::postClose()
{
    if (isCreated())
        postCloseRequest(*this);
}

void FrameWindow::OnClose()
{
    destroy();
}

} // namespace platform
