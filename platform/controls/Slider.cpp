/*
 * Works a QSlider's range and position directly, with its signals blocked in the setters. move
 * reuses the silent setPos and then reports ValueChanged, so a handler finds the new position in
 * place.
 */
#include "controls/Slider.h"

#include "controls/ControlQt.h"
#include "window/Dialog.h"

#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>

namespace platform
{

void Slider::setRange(int minimum, int maximum)
{
    if (auto* w = controlWidget<QSlider>(*this))
    {
        const QSignalBlocker quiet(w);
        // Raising the maximum to at least the minimum gives setPos ordered bounds to clamp with.
        w->setRange(minimum, std::max(minimum, maximum));
    }
}

int Slider::getRangeMin() const
{
    auto* w = controlWidget<QSlider>(*this);
    return w ? w->minimum() : 0;
}

int Slider::getRangeMax() const
{
    auto* w = controlWidget<QSlider>(*this);
    return w ? w->maximum() : 0;
}

void Slider::setPos(int position)
{
    if (auto* w = controlWidget<QSlider>(*this))
    {
        const QSignalBlocker quiet(w);
        w->setValue(std::clamp(position, w->minimum(), w->maximum()));
    }
}

int Slider::getPos() const
{
    auto* w = controlWidget<QSlider>(*this);
    return w ? w->value() : 0;
}

bool Slider::move(int position)
{
    auto* w = controlWidget<QSlider>(*this);
    if (!w || !w->isEnabled())
        return false;
    // The position is held to the range here: 12 in 0 to 10 becomes 10, and the dialog is still
    // notified.
    setPos(position);
    dialog()->notify(id(), ControlEvent::ValueChanged);
    return true;
}

} // namespace platform
