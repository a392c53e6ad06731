#pragma once

#include <functional>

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
// closes when the message loop handles the request, never inside a pump, and
// a main window never while a modal loop runs.
void postCloseRequest(Window& window);

// Marks a modal loop (a dialog, a message box, a file dialog) as running for
// its lifetime. A main window's close waits until every such loop has ended,
// so that the code that opened the loop never finds its window gone when it
// returns; `cancel` ends the loop as its Cancel or close button would.
class ModalLoopScope
{
public:
    explicit ModalLoopScope(std::function<void()> cancel);
    ~ModalLoopScope();
    ModalLoopScope(const ModalLoopScope&) = delete;
    ModalLoopScope& operator=(const ModalLoopScope&) = delete;

private:
    std::function<void()> m_cancel;
    friend bool cancelInnermostModalLoop();
};

bool isInModalLoop();
// Ends the innermost running modal loop through its cancel; false when none runs.
bool cancelInnermostModalLoop();

} // namespace platform
