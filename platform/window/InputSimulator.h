#pragma once

#include "gdi/Types.h"

namespace platform
{

class Window;

// For tests: delivers input to a window as the window system would, through
// the same path as real input (so unhandled keys and the wheel travel on to
// the parent window).
enum class MouseAction
{
    Press,
    Release,
    DoubleClick,
    Move,
};

// button: MK_LBUTTON or MK_RBUTTON (0 for a move without buttons); flags:
// MK_SHIFT, MK_CONTROL and the buttons held.
void simulateMouse(Window& window, MouseAction action, Point clientPoint, unsigned button, unsigned flags = 0);
void simulateKey(Window& window, unsigned virtualKey, bool down, bool autoRepeat = false, unsigned flags = 0);
void simulateWheel(Window& window, int delta, Point clientPoint, unsigned flags = 0);

} // namespace platform
