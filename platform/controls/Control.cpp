/*
 * Forwards the calls common to all controls to the Qt widget behind the handle. The widget is
 * looked up anew on each call, so none is cached and a missing one gives false or an empty
 * rectangle.
 */
#include "controls/Control.h"

#include "controls/ControlQt.h"
#include "gdi/RegionImpl.h"

namespace platform
{

bool Control::exists() const
{
    return controlWidget<QWidget>(*this) != nullptr;
}

void Control::show(bool visible)
{
    if (QWidget* w = controlWidget<QWidget>(*this))
        w->setVisible(visible);
}

bool Control::isVisible() const
{
    // Visible unless hidden itself: the dialog may not be shown yet.
    const QWidget* w = controlWidget<QWidget>(*this);
    return w && !w->isHidden();
}

void Control::enable(bool enabled)
{
    if (QWidget* w = controlWidget<QWidget>(*this))
        w->setEnabled(enabled);
}

bool Control::isEnabled() const
{
    const QWidget* w = controlWidget<QWidget>(*this);
    // Qt also reports a widget as disabled while its parent is disabled.
    return w && w->isEnabled();
}

void Control::setFocus()
{
    if (QWidget* w = controlWidget<QWidget>(*this))
        w->setFocus(Qt::OtherFocusReason);
}

Rect Control::rect() const
{
    const QWidget* w = controlWidget<QWidget>(*this);
    return w ? fromQRect(w->geometry()) : Rect{};
}

} // namespace platform
