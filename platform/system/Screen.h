#pragma once

#include "gdi/Types.h"

#include <optional>

namespace platform
{

// The primary screen's rectangle in global coordinates (an injected one
// when a test set it).
Rect screenRect();
Size screenSize();
// Tests fix the screen; nullopt returns to the real one.
void setScreenRectForTesting(std::optional<Rect> rect);
std::optional<Rect> injectedScreenRect();

// The mouse cursor in global coordinates (an injected position when a test
// set it).
Point cursorPos();
void setCursorPosForTesting(std::optional<Point> position);

} // namespace platform
