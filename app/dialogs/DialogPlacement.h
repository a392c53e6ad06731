#pragma once

namespace platform
{
class Dialog;
}

// Where the list dialogs of the main window stand: with their centre at three
// quarters of the owner window's width and height, measured from its top-left
// corner, so that the map's centre (where the chosen hex is shown) stays free.
class DialogPlacement
{
public:
    static void AtThreeQuarters(platform::Dialog& dialog);
};
