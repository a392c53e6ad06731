#pragma once

// Inside the platform layer only.

#include "window/CursorShape.h"

#include <QCursor>

namespace platform
{

QCursor toQCursor(const CursorShape& cursor);

} // namespace platform
