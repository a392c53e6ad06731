#pragma once

#include "gdi/Bitmap.h"
#include "window/ResourceTables.h"
#include "window/Window.h"

#include <memory>
#include <string>
#include <vector>

namespace platform
{

// How a command shows on its menu item and toolbar button: OnUpdateCommand
// fills it. text starts as the menu item's text (empty when the command has
// no item); a changed text becomes the item's text.
struct CommandState
{
    bool enabled = true;
    bool checked = false;
    std::string text;
};

// How the frame stands on the screen.
enum class FrameShow
{
    Normal,
    Maximized,
    Minimized,
};

// A top-level frame: the program's main window. Its client area is this
// Window (children, paint, timers, posted messages as for any window); the
// frame around it carries the title, the menu bar, the toolbar above the
// client area and the status bar below it. The bars take their own room:
// clientRect and OnSize give the area between them. Closing goes through
// OnClose, so a derived frame can refuse it (unsaved changes).
//
// Commands: menu items, toolbar buttons and accelerator keys all call
// command(id). Before a menu opens, each of its items is updated through
// OnUpdateCommand; the toolbar buttons are updated the same way whenever the
// message loop falls idle (and by updateCommandUI). A disabled command never
// runs: the item and the button are greyed, and an accelerator or
// command(id) for it does nothing.
//
// Accelerators act for keys pressed anywhere in the frame, before the window
// with the focus sees them, except while a text field (line edit, text box,
// spin box) has the focus; keys without an accelerator reach the focus
// window's OnKeyDown as before.
//
// Fly-by prompts: while the pointer rests on a menu item or toolbar button,
// status pane 0 shows the first line of the command's string
// (StringTable::prompt) and afterwards shows again what it held before.
//
// Resources are read from the game folder (ResourceTables); a missing or
// malformed file is logged and leaves that bar empty, never a failure of
// the frame.
class FrameWindow : public Window
{
public:
    FrameWindow();
    ~FrameWindow() override;

    // Makes the frame at rect (screen coordinates of its client area) with
    // the title, shown when visible is set, and runs OnCreate; a frame whose
    // OnCreate returns -1 is removed and false returned. setText and text
    // act on the title. A frame made maximised fills the screen as the
    // window manager maximises it, and rect is where it goes back to when
    // the player restores it; frameShow tells the state before the frame
    // is first shown too.
    bool createFrame(const std::string& title, const Rect& rect, bool visible = true,
                     FrameShow show = FrameShow::Normal);

    // Posts the close message: the message loop, never a running message
    // pump, hands it to OnClose, as it does the close button's request.
    void postClose();
    // The close message. Closes the frame: OnDestroy, then the frame and its
    // children are removed. An override that does not call it keeps the
    // frame open.
    virtual void OnClose();

    // --- Commands -----------------------------------------------------

    // Runs the command: its state is updated first (OnUpdateCommand) and a
    // disabled command is refused; otherwise OnCommand. True when OnCommand
    // handled it.
    bool command(unsigned id);
    // The command's state as OnUpdateCommand leaves it (no side effect).
    CommandState commandState(unsigned id);
    // Updates every toolbar button now, as the idle update does.
    void updateCommandUI();

    // A command from a menu item, toolbar button, accelerator or command();
    // returns whether it was handled.
    virtual bool OnCommand(unsigned /*id*/) { return false; }
    // Fills in the command's state; the default leaves it enabled and unchecked.
    virtual void OnUpdateCommand(unsigned /*id*/, CommandState& /*state*/) {}

    // --- Menu bar -----------------------------------------------------

    // Reads the menu resource (ResourceTables::loadMenu) and makes it the
    // menu bar, replacing any menu; false (and no menu bar) when the file
    // cannot be read or holds no menu, with the reason in why.
    bool loadMenu(const std::string& name, std::string* why = nullptr);
    // Makes the menu bar from a menu given as data.
    void setMenu(const MenuResource& menu);
    // The menu bar as it stands now (after texts set and items removed).
    MenuResource menu() const;
    // Sets the text of every item with the id; false when there is none.
    bool setMenuItemText(unsigned id, const std::string& text);
    // Removes every item with the id; false when there is none.
    bool removeMenuItem(unsigned id);
    bool hasMenuItem(unsigned id) const;
    // The text of the first item with the id; empty when there is none.
    std::string menuItemText(unsigned id) const;

    // --- Accelerators -------------------------------------------------

    // Reads the accelerator table (ResourceTables::loadAccelerators) and uses
    // it in place of any earlier one; false (and no accelerators) when the
    // file cannot be read.
    bool loadAccelerators(const std::string& name);
    void setAccelerators(const AcceleratorResource& accelerators);
    const AcceleratorResource& accelerators() const;

    // --- Toolbar ------------------------------------------------------

    static constexpr int kToolbarButtonWidth = 27;
    static constexpr int kToolbarButtonHeight = 26;
    static constexpr int kToolbarImageSize = 20;
    static constexpr int kToolbarSeparatorWidth = 8;

    // Reads the toolbar layouts (ResourceTables::loadToolbars); false when
    // the file cannot be read. The toolbar shows nothing until a layout is set.
    bool loadToolbarLayouts(const std::string& name);
    void setToolbarLayouts(const ToolbarResource& layouts);
    const ToolbarResource& toolbarLayouts() const;
    // Rebuilds the toolbar with the layout of that number (its buttons, its
    // image strip, no wraps); false, and the toolbar empty, when there is no
    // such layout. A strip that is missing or unreadable is logged and the
    // buttons stay without images.
    bool setToolbarLayout(int number);
    // The number of the layout shown; 0 for none.
    int toolbarLayout() const;
    // The entries shown: command ids, 0 for a separator.
    std::vector<unsigned> toolbarEntries() const;
    // Which entries end their row: one flag per entry (missing flags are
    // clear). The toolbar's rows break after each flagged entry.
    void setToolbarWraps(const std::vector<bool>& wraps);
    std::vector<bool> toolbarWraps() const;
    // An entry's rectangle in toolbar coordinates (empty out of range).
    Rect toolbarEntryRect(std::size_t index) const;
    int toolbarRowCount() const;
    // The toolbar's rectangle in frame coordinates (the client area starts
    // below it); empty when the toolbar is hidden.
    Rect toolbarRect() const;
    void showToolbar(bool visible);

    // --- Status bar ---------------------------------------------------

    // The panes: pane 0 stretches; the others have the given pixel widths.
    // Replaces the panes (their texts become empty; pane 0 shows "Ready").
    void setStatusPanes(const std::vector<int>& fixedWidths);
    int statusPaneCount() const;
    // A text for a pane; an empty text in pane 0 shows the idle text "Ready".
    void setPaneText(int pane, const std::string& text);
    // What the pane holds now (a fly-by prompt while one shows in pane 0),
    // on one line: line breaks become blanks.
    std::string paneText(int pane) const;
    // The text as the pane draws it: cut with "..." at its end when it is
    // wider than the pane, so that the bar keeps one line's height.
    std::string paneShownText(int pane) const;
    // A pane's rectangle in status-bar coordinates (empty out of range).
    Rect paneRect(int pane) const;
    // The status bar's rectangle in frame coordinates; empty when hidden.
    Rect statusBarRect() const;
    // A picture drawn over the status bar after it has painted itself, at
    // rect (status-bar coordinates), its pixels of the transparent colour
    // left out; a null bitmap removes it.
    void setStatusPicture(const Bitmap& picture, const Rect& rect, ColorRef transparent);
    // The same picture kept at a pane: its left edge lies leftOfRight pixels
    // left of the pane's right edge, centred vertically on the pane, and it
    // follows the pane as the bar changes size (what falls outside the bar
    // is cut off).
    void setStatusPictureAtPane(const Bitmap& picture, int pane, int leftOfRight, ColorRef transparent);
    // Where the status picture lies now, in status-bar coordinates; empty
    // when none shows.
    Rect statusPictureRect() const;
    void showStatusBar(bool visible);

    // --- The frame on the screen --------------------------------------

    // Draws the player's attention to the frame (the task bar entry flashes)
    // when it is not the active window.
    void flash();
    // Called once, when the frame (its bars or its client area) first paints.
    virtual void OnFramePainted() {}
    void showFrame(FrameShow how);
    // Moves and sizes the frame (its bars and client area together) to the
    // rectangle of the screen.
    void moveFrame(const Rect& rect);
    FrameShow frameShow() const;

    // --- Icons ----------------------------------------------------------

    // The big icon is the one the task switcher shows, the small one the
    // title bar's.
    enum class IconSize
    {
        Big,
        Small,
    };
    // Sets the frame's icon of that size; pixels of the transparent colour
    // are left out. A null picture removes that size.
    void setIcon(IconSize size, const Bitmap& picture, ColorRef transparent);
    // Reads a BMP file of the game folder and sets it as the icon of that
    // size; false, with a log line, and the icon unchanged when the file
    // cannot be read.
    bool loadIcon(IconSize size, const std::string& file, ColorRef transparent);
    // The picture the icon of that size was set from; null for none.
    Bitmap icon(IconSize size) const;
    // Adds a picture file of the game folder (PNG or any format the
    // platform reads, with its own transparency) as one more size of the
    // icon; false, with a log line, and the icon unchanged when the file
    // cannot be read.
    bool addIconPicture(const std::string& file);
    // The sizes the frame's icon holds, as the window system gets them.
    std::vector<Size> iconSizes() const;

    // --- Application activation -----------------------------------------

    // Called when the program becomes the active application (a window of
    // another program had the focus) and when another program becomes
    // active; only on a change.
    virtual void OnActivateApp(bool /*active*/) {}

    struct FrameImpl;
    FrameImpl& frameImpl() { return *f; }

private:
    std::unique_ptr<FrameImpl> f;
};

} // namespace platform
