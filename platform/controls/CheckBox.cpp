/*
 * Sets and reads the checked state of the Qt button behind the handle.
 */
#include "controls/CheckBox.h"

#include "controls/ControlQt.h"

#include <QAbstractButton>
#include <QSignalBlocker>

namespace platform
{

void CheckBox::setCheck(int state)
{
    if (auto* b = controlWidget<QAbstractButton>(*this))
    {
        // Keeps the button's signals quiet until the block ends.
        const QSignalBlocker quiet(b);
        b->setChecked(state != 0);
    }
}

int CheckBox::getCheck() const
{
    auto* b = controlWidget<QAbstractButton>(*this);
    return b && b->isChecked() ? 1 : 0;
}

} // namespace platform
