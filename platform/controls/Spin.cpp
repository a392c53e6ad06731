/*
 * Works a QSpinBox's range and position directly; without one, setters do nothing and getters give
 * 0. Program changes stay silent, while move reports ValueChanged after setPos has stored the
 * clamped number.
 */
#include "controls/Spin.h"

#include "controls/ControlQt.h"
#include "window/Dialog.h"

#include <QSignalBlocker>
#include <QSpinBox>

#include <algorithm>

namespace platform
{

void Spin::setRange(int minimum, int maximum)
{
    if (auto* w = controlWidget<QSpinBox>(*this))
    {
        const QSignalBlocker quiet(w);
        // An inverted range collapses to its minimum: 5 and 1 give 5 to 5.
        w->setRange(minimum, std::max(minimum, maximum));
    }
}

int Spin::getRangeMin() const
{
    auto* w = controlWidget<QSpinBox>(*this);
    return w ? w->minimum() : 0;
}

int Spin::getRangeMax() const
{
    auto* w = controlWidget<QSpinBox>(*this);
    return w ? w->maximum() : 0;
}

void Spin::setPos(int position)
{
    if (auto* w = controlWidget<QSpinBox>(*this))
    {
        const QSignalBlocker quiet(w);
        w->setValue(std::clamp(position, w->minimum(), w->maximum()));
    }
}

int Spin::getPos() const
{
    auto* w = controlWidget<QSpinBox>(*this);
    return w ? w->value() : 0;
}

// Refused when the spin box is missing or disabled. A true result does not mean the number
// changed: moving to the present position also notifies.
bool Spin::move(int position)
{
    auto* w = controlWidget<QSpinBox>(*this);
    if (!w || !w->isEnabled())
        return false;
    setPos(position);
    dialog()->notify(id(), ControlEvent::ValueChanged);
    return true;
}

} // namespace platform
