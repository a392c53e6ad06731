#pragma once

#include <string>
#include <vector>

// The main window's commands: every id the menu, the accelerators and the
// toolbar use, with the menu text of each (the command's name where it has
// no menu item of its own), and the three toolbar layouts.
class CommandTable
{
public:
    struct Entry
    {
        int id;
        const char* text;
    };

    // The menu items in menu order.
    static const std::vector<Entry>& MenuItems();
    // The ids the accelerator keys send (keypad scrolling, A/I pacing and
    // the preset switch among them).
    static const std::vector<int>& AcceleratorIds();
    // Every command id once: the menu's, then those only a key or a button
    // sends.
    static std::vector<int> AllIds();
    // The command's name ("" for an unknown id).
    static std::string Text(int id);
    static bool IsKnown(int id);

    // The toolbar layouts: 0 is a separator. Layout 3 has 39 entries, 2 has
    // 32 and 1 has 26.
    static const std::vector<int>& ToolBarLayout(int layout);
    // The layout for a screen width: 3 when the complete toolbar is asked
    // for or the screen is 1024 pixels wide or more, 1 below 800, else 2.
    static int ToolBarLayoutFor(int screenWidth, bool complete);
};
