#pragma once

#include "window/Window.h"

#include <memory>
#include <string>

namespace platform
{

// A dialog: a top-level window owned by another window (it stays above its
// owner and centres on it), shown modally (doModal runs the messages until
// the dialog ends, then removes the window) or modeless (createModeless; the
// owner removes it). The template names the dialog's layout; the dialogs
// made so far have no controls of their own.
//
// Enter runs OnOK and Escape OnCancel; a close request (the close button,
// postClose) runs OnClose, which cancels.
class Dialog : public Window
{
public:
    enum class Frame
    {
        Captioned, // a title bar and border
        Bare,      // no title bar, no border: pictures, curtains, videos
    };

    Dialog(std::string templateName, Window* owner = nullptr, Frame frame = Frame::Captioned);
    ~Dialog() override;

    // Makes the window, runs OnInitDialog, shows the dialog unless it has
    // already ended, and handles messages until endDialog; the window is
    // removed (OnDestroy) before it returns the code given to endDialog; -1
    // when the window could not be made.
    int doModal();
    // Makes the window, runs OnInitDialog and shows the dialog unless it has
    // ended; false when the window could not be made.
    bool createModeless();

    // Ends the dialog with the code: a modal dialog's doModal returns it; a
    // modeless dialog is hidden and stays until it is removed.
    void endDialog(int result);
    bool hasEnded() const;
    int result() const;
    bool isModal() const;

    Window* owner() const;
    const std::string& templateName() const;

    // Posts a close request to the dialog (see OnClose).
    void postClose();
    // Makes the dialog fill the screen (before it is shown, or at once).
    void maximize();
    bool isMaximized() const;

    // Runs once the window exists, before it is shown.
    virtual bool OnInitDialog() { return true; }
    virtual void OnOK();
    virtual void OnCancel();
    virtual void OnClose() { OnCancel(); }
    void OnKeyDown(unsigned key, unsigned repeatCount, unsigned flags) override;

    struct DialogImpl;

private:
    bool makeWindow(bool modal);
    std::unique_ptr<DialogImpl> g;
};

} // namespace platform
