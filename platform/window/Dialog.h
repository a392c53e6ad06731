#pragma once

#include "window/Window.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace platform
{

// The id of a dialog's Help button (OK and Cancel are IDOK and IDCANCEL).
inline constexpr int IDHELP = 9;

// The dialog base units: the pixels of four horizontal and eight vertical
// dialog units, taken from the dialog font (its average letter width and
// its line height).
struct DialogBaseUnits
{
    int x = 6;
    int y = 13;
};
DialogBaseUnits dialogBaseUnits();
// The one conversion from dialog units to pixels: x and widths scale by
// base.x / 4, y and heights by base.y / 8, each edge rounded to the nearest
// pixel (halves away from zero).
Rect dialogUnitsToPixels(const Rect& dialogUnits, DialogBaseUnits base = dialogBaseUnits());

// The largest dialog template file read, and the deepest nesting of its
// elements (a widget inside a layout inside a widget is three levels); the
// program's own templates stay far below both.
constexpr std::size_t kMaxDialogTemplateSize = 1024 * 1024;
constexpr int kMaxDialogTemplateDepth = 64;

// Whether a dialog template's text is well-formed XML within the bounds
// above; false with the reason otherwise. A template is checked so before
// any widget is made from it.
bool dialogTemplateWithinBounds(std::string_view text, std::string* why);

// What a control tells its dialog, besides a button's click (OnCommand).
enum class ControlEvent
{
    SelectionChanged, // a list, combo box or tree has a new selection
    DoubleClicked,    // a list or tree line was double-clicked
    TextChanged,      // an edit's text was changed by the player
    ValueChanged,     // a slider or spin moved
};

// A dialog: a top-level window owned by another window (it stays above its
// owner and centres on it), shown modally (doModal runs the messages until
// the dialog ends, then removes the window) or modeless (createModeless; the
// owner removes it).
//
// A captioned dialog is laid out by its template, the file
// "resources/dialogs/<template>.ui" of the game folder: the caption is the
// form's window title, every widget with an "id" property is a control found
// by that number (platform/controls/ wraps them), and a widget's "du"
// property ("x,y,width,height" in dialog units) places it; the form's own
// "du" gives the client size. A template that is missing or malformed fails
// the creation with an ERROR line in the program log. Bare dialogs (no title
// bar: pictures, curtains, videos) draw everything themselves and have no
// template file.
//
// Buttons send their id to OnCommand: OK (1) runs OnOK, Cancel (2) OnCancel
// and Help (9) OnHelp. Enter runs OnOK and Escape OnCancel; a close request
// (the close button, postClose) runs OnClose, which cancels.
//
// While a prompt responder is installed (tests), a modal dialog with a
// template is handed to it once it is shown, instead of waiting for the
// player (see prompt/Prompts.h).
class Dialog : public Window
{
public:
    enum class Frame
    {
        Captioned, // a title bar and border, laid out by the template
        Bare,      // no title bar, no border, no template: pictures, curtains, videos
    };

    Dialog(std::string templateName, Window* owner = nullptr, Frame frame = Frame::Captioned);
    ~Dialog() override;

    // Makes the window, runs OnInitDialog, shows the dialog unless it has
    // already ended, and handles messages until endDialog; the window is
    // removed (OnDestroy) before it returns the code given to endDialog; -1
    // when the window (or its template) could not be made.
    int doModal();
    // Makes the window, runs OnInitDialog and shows the dialog unless it has
    // ended; false when the window (or its template) could not be made.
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

    // The caption (the template's title, or as set).
    std::string caption() const;
    // Whether the window has a control with this id.
    bool hasControl(int id) const;
    // The ids of the template's controls, in ascending order.
    std::vector<int> controlIds() const;
    // The template's client size in pixels (0, 0 before the window exists
    // and for bare dialogs).
    Size templateSize() const;
    // Gives the client area this size and centres the dialog on its owner
    // (or the screen).
    void setClientSize(int width, int height);
    void centerOnOwner();

    // Runs once the window exists, before it is shown.
    virtual bool OnInitDialog() { return true; }
    virtual void OnOK();
    virtual void OnCancel();
    virtual void OnClose() { OnCancel(); }
    // Opens the manual "torvale.pdf" of the game folder; without it one line
    // in the program log names the caption as the keyword.
    virtual void OnHelp();
    // A button with this id was clicked. OK, Cancel and Help are handled
    // here; true when the id was handled.
    virtual bool OnCommand(int id);
    // Another notification of a control.
    virtual void OnControl(int /*id*/, ControlEvent /*event*/) {}
    // Delivers a control's notification as the player's action would.
    void notify(int id, ControlEvent event);
    void OnKeyDown(unsigned key, unsigned repeatCount, unsigned flags) override;
    // Captioned dialogs fill their background with the face colour.
    void OnPaint(DeviceContext& dc) override;

    struct DialogImpl;
    DialogImpl& dialogImpl() { return *g; }
    const DialogImpl& dialogImpl() const { return *g; }

private:
    bool makeWindow(bool modal);
    bool loadTemplate();
    void connectControl(int id, QWidget* widget);
    std::unique_ptr<DialogImpl> g;
};

} // namespace platform
