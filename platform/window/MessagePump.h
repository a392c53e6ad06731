#pragma once

namespace platform
{

// Handles every waiting message (paints, timers, posted messages) and
// returns when none is left. User input waits, and a request to close a
// window is held until no pump is running, so that a long action that pumps
// between its steps finishes before its window can go away.
void pumpMessages();
bool isPumpingMessages();

class Window;
// Asks the window's top-level window to close, as its close button does: it
// closes when the message loop handles the request, never inside a pump.
void postCloseRequest(Window& window);

} // namespace platform
