#pragma once

// Inside the platform layer only: the Qt widgets behind a dialog's controls.

#include "window/Dialog.h"

class QWidget;

namespace platform
{

// The widget of the dialog's control with this id, or null (no window yet,
// no such control).
QWidget* dialogControl(const Dialog& dialog, int id);

} // namespace platform
