/*
 * Serves sliders and spin boxes with one set of methods, all passing a generic lambda to
 * onRangeWidget, which finds the widget. Setters block its signals; move goes through setPos and
 * then notifies the dialog.
 */
#include "controls/RangeControl.h"

#include "controls/ControlQt.h"
#include "window/Dialog.h"

#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>

#include <algorithm>

namespace platform
{

namespace
{
// Runs f on the control's widget, a slider or a spin box (both offer the
// same range calls); otherwise gives fallback.
template <class F, class R> R onRangeWidget(const Control& control, F f, R fallback)
{
    if (auto* slider = controlWidget<QSlider>(control))
        return f(slider);
    if (auto* spin = controlWidget<QSpinBox>(control))
        return f(spin);
    return fallback;
}
} // namespace

void RangeControl::setRange(int minimum, int maximum)
{
    // The lambda returns true only because the helper needs a result; it is not used.
    onRangeWidget(*this, [&](auto* w) {
        const QSignalBlocker quiet(w);
        // A maximum below the minimum is raised to it. Qt pulls a position outside the new range
        // to the nearest end, 80 becoming 50 in 0 to 50.
        w->setRange(minimum, std::max(minimum, maximum));
        return true;
    }, false);
}

int RangeControl::getRangeMin() const
{
    return onRangeWidget(*this, [](auto* w) { return w->minimum(); }, 0);
}

int RangeControl::getRangeMax() const
{
    return onRangeWidget(*this, [](auto* w) { return w->maximum(); }, 0);
}

void RangeControl::setPos(int position)
{
    onRangeWidget(*this, [&](auto* w) {
        const QSignalBlocker quiet(w);
        w->setValue(std::clamp(position, w->minimum(), w->maximum()));
        return true;
    }, false);
}

int RangeControl::getPos() const
{
    return onRangeWidget(*this, [](auto* w) { return w->value(); }, 0);
}

// A missing or disabled widget refuses the move. The notice carries no position, so a handler
// reads the clamped one with getPos.
bool RangeControl::move(int position)
{
    if (!onRangeWidget(*this, [](auto* w) { return w->isEnabled(); }, false))
        return false;
    setPos(position);
    dialog()->notify(id(), ControlEvent::ValueChanged);
    return true;
}

} // namespace platform
