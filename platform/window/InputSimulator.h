#pragma once

#include "gdi/Bitmap.h"
#include "gdi/Types.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform
{

class FrameWindow;
class Window;

// Key flags of simulateKey beyond the mouse flags MK_SHIFT and MK_CONTROL:
// the Alt key held, and a key of the numeric keypad (give the digit key '0'
// to '9', or VK_NUMPAD0 + n, which implies it).
constexpr unsigned MK_ALT = 0x0100;
constexpr unsigned MK_KEYPAD = 0x0200;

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
// The same for an event made at an earlier time (inputClockNow when it was
// made) and handed over only now, as the window system hands over input it
// held back while the program was busy. simulateMouse stamps its events now.
void simulateMouseMadeAt(Window& window, MouseAction action, Point clientPoint, unsigned button,
                         std::uint64_t madeAt, unsigned flags = 0);
void simulateKey(Window& window, unsigned virtualKey, bool down, bool autoRepeat = false, unsigned flags = 0);
void simulateWheel(Window& window, int delta, Point clientPoint, unsigned flags = 0);

// The frame's menus as the player uses them. Opening a popup updates its
// items first (OnUpdateCommand), as the menu bar does.
// Opens the popup at the path of popup texts ("View/Shade"); false when there is none.
bool simulateMenuOpen(FrameWindow& frame, const std::string& path);
// Opens the popups that lead to the command's first menu item and rests the
// pointer on it; false when it has no item.
bool simulateMenuHover(FrameWindow& frame, unsigned id);
// Closes every open popup of the frame.
void simulateMenuClose(FrameWindow& frame);
// Opens the popups to the item and clicks it (a greyed item does nothing);
// false when it has no item.
bool simulateMenuClick(FrameWindow& frame, unsigned id);

// The toolbar button of the command: the pointer comes onto it (or leaves
// it), or clicks it (a greyed button does nothing); false when the command
// has no button.
bool simulateToolbarHover(FrameWindow& frame, unsigned id, bool enter = true);
bool simulateToolbarClick(FrameWindow& frame, unsigned id);
// The frame's bars, for a right click on them.
enum class FrameBar
{
    MenuBar,
    Toolbar,
};
// A right click (press, then release) on the bar, x pixels from its left
// end (from its right end when x is negative) at half its height, as the
// window system delivers it: the press, the request for a context menu
// that a right press makes, then the release, each to the widget under
// the pointer and on to its parents while unanswered. False when the frame
// has no such bar.
bool simulateBarRightClick(FrameWindow& frame, FrameBar bar, int x);
// Whether a popup menu of the program is open now.
bool popupMenuOpen();

// What the player sees of the command's toolbar button: its tooltip, its
// 20x20 image (a null bitmap without a button), and whether it is greyed or
// pressed in.
std::string toolbarButtonTooltip(FrameWindow& frame, unsigned id);
Bitmap toolbarButtonImage(FrameWindow& frame, unsigned id);
bool toolbarButtonEnabled(FrameWindow& frame, unsigned id);
bool toolbarButtonChecked(FrameWindow& frame, unsigned id);
// The status bar as it shows now, pictures over it included; a null bitmap
// without one.
Bitmap statusBarImage(FrameWindow& frame);
// The window's client area as the display shows it now, read back from the
// screen (not drawn again); a null bitmap when the window is not shown.
Bitmap shownPixels(Window& window);
// Whether the command's first menu item is greyed or checked now.
bool menuItemEnabled(FrameWindow& frame, unsigned id);
bool menuItemChecked(FrameWindow& frame, unsigned id);

// A text field (a line edit) inside a window, for tests of what keys do
// while the player types. Removed with the object or its window.
class SimulatedTextField
{
public:
    SimulatedTextField(Window& parent, const Rect& rect);
    ~SimulatedTextField();
    SimulatedTextField(const SimulatedTextField&) = delete;
    SimulatedTextField& operator=(const SimulatedTextField&) = delete;

    // Gives the field the keyboard focus.
    void focus();
    bool hasFocus() const;
    // A key press (and release) delivered to the field, with the flags of simulateKey.
    void type(unsigned virtualKey, unsigned flags = 0);
    std::string text() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace platform
