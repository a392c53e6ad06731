#pragma once

// Inside the platform layer only: the widget behind a control handle.

#include "controls/Control.h"
#include "window/DialogQt.h"

#include <QWidget>

namespace platform
{

template <class W> W* controlWidget(const Control& control)
{
    if (!control.dialog())
        return nullptr;
    return qobject_cast<W*>(dialogControl(*control.dialog(), control.id()));
}

} // namespace platform
