#include "window/UncoveredRepaint.h"

#include <QApplication>
#include <QEvent>
#include <QRect>
#include <QWidget>

namespace platform
{

namespace
{

class UncoveredRepaint : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // A hide the window system reports (a minimise) has its own exposes.
        if (e->type() != QEvent::Hide || e->spontaneous())
            return false;
        auto* gone = qobject_cast<QWidget*>(watched);
        if (!gone || !gone->isWindow())
            return false;
        const QRect area = gone->frameGeometry();
        if (area.isEmpty())
            return false;
        for (QWidget* top : QApplication::topLevelWidgets())
        {
            if (top == gone || !top->isVisible() || top->isMinimized())
                continue;
            const QRect covered = area.intersected(top->geometry());
            if (!covered.isEmpty())
                repaintArea(top, covered);
        }
        return false;
    }

private:
    // The window and each widget inside it, parents before children, paint
    // their part of the screen area now and put it on the screen.
    static void repaintArea(QWidget* top, const QRect& screenArea)
    {
        paint(top, screenArea);
        paintChildren(top, screenArea);
    }

    // The children are walked by hand, not found by name or type: a hide
    // can come while a parent deletes its children (a dialog's popup list
    // going with the dialog), and the child being deleted then stands in its
    // parent's list as a null entry.
    static void paintChildren(QObject* parent, const QRect& screenArea)
    {
        const QObjectList children = parent->children();
        for (QObject* child : children)
        {
            auto* w = child ? qobject_cast<QWidget*>(child) : nullptr;
            if (!w || w->isWindow() || !w->isVisible())
                continue;
            paint(w, screenArea);
            paintChildren(w, screenArea);
        }
    }

    static void paint(QWidget* w, const QRect& screenArea)
    {
        if (w->paintingActive())
            return;
        const QRect r = QRect(w->mapFromGlobal(screenArea.topLeft()), screenArea.size()).intersected(w->rect());
        if (!r.isEmpty())
            w->repaint(r);
    }
};

} // namespace

void repaintUncoveredWindows()
{
    static UncoveredRepaint* filter = nullptr;
    if (filter || !QCoreApplication::instance())
        return;
    filter = new UncoveredRepaint;
    QCoreApplication::instance()->installEventFilter(filter);
}

} // namespace platform
