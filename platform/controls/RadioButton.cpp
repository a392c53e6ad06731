/*
 * Sets and reads the check mark of a QRadioButton without signals from that button; any state but
 * 0 checks it.
 */
#include "controls/RadioButton.h"

#include "controls/ControlQt.h"

#include <QRadioButton>
#include <QSignalBlocker>

namespace platform
{

void RadioButton::setCheck(int state)
{
    auto* b = controlWidget<QRadioButton>(*this);
    if (!b)
        return;
    const QSignalBlocker quiet(b);
    if (state)
        b->setChecked(true);
    else
    {
        // An exclusive button cannot be unchecked by itself.
        const bool exclusive = b->autoExclusive();
        // Exclusivity must be off while the mark is removed, and is then put back as it was, so
        // the button rejoins its group.
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(exclusive);
    }
}

int RadioButton::getCheck() const
{
    auto* b = controlWidget<QRadioButton>(*this);
    return b && b->isChecked() ? 1 : 0;
}

} // namespace platform
