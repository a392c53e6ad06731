#pragma once

#include "window/Window.h"

#include <memory>
#include <string>

namespace platform
{

// A top-level frame: the program's main window. Its client area is this
// Window (children, paint, timers, posted messages as for any window); the
// frame around it carries the title. Closing goes through OnClose, so a
// derived frame can refuse it (unsaved changes).
class FrameWindow : public Window
{
public:
    FrameWindow();
    ~FrameWindow() override;

    // Makes the frame at rect (screen coordinates of its client area) with
    // the title, shown when visible is set, and runs OnCreate; a frame whose
    // OnCreate returns -1 is removed and false returned. setText and text
    // act on the title.
    bool createFrame(const std::string& title, const Rect& rect, bool visible = true);

    // Posts the close message: the message loop, never a running message
    // pump, hands it to OnClose, as it does the close button's request.
    void postClose();
    // The close message. Closes the frame: OnDestroy, then the frame and its
    // children are removed. An override that does not call it keeps the
    // frame open.
    virtual void OnClose();

    struct FrameImpl;

private:
    std::unique_ptr<FrameImpl> f;
};

} // namespace platform
