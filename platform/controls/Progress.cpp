/*
 * Keeps a range and a position on a QProgressBar, with its signals blocked during each change.
 * setPos holds the value to the range the bar has at that moment, so setRange has to come first.
 * Without a bar the setters do nothing and the getters give 0.
 */
#include "controls/Progress.h"

#include "controls/ControlQt.h"
#include "window/Dialog.h"

#include <QProgressBar>
#include <QSignalBlocker>

#include <algorithm>

namespace platform
{

void Progress::setRange(int minimum, int maximum)
{
    if (auto* w = controlWidget<QProgressBar>(*this))
    {
        const QSignalBlocker quiet(w);
        // A maximum below the minimum is raised to it, so 10 and 5 give 10 to 10, and the clamp in
        // setPos gets ordered bounds.
        w->setRange(minimum, std::max(minimum, maximum));
    }
}

int Progress::getRangeMin() const
{
    auto* w = controlWidget<QProgressBar>(*this);
    return w ? w->minimum() : 0;
}

int Progress::getRangeMax() const
{
    auto* w = controlWidget<QProgressBar>(*this);
    return w ? w->maximum() : 0;
}

void Progress::setPos(int position)
{
    if (auto* w = controlWidget<QProgressBar>(*this))
    {
        const QSignalBlocker quiet(w);
        // QProgressBar ignores a value outside its range; clamping makes 150 in 0 to 100 show as
        // 100.
        w->setValue(std::clamp(position, w->minimum(), w->maximum()));
    }
}

int Progress::getPos() const
{
    auto* w = controlWidget<QProgressBar>(*this);
    return w ? w->value() : 0;
}

} // namespace platform
