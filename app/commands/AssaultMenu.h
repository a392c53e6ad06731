#pragma once

#include "UnitsMenu.h"

// The main-window layer of the assault command: the counters selected at
// the hot-spot hex assault the hex the mouse action ended on.
class AssaultMenu : public UnitsMenu
{
public:
    AssaultMenu();
    ~AssaultMenu() override;

    // The player's assault from the hot spot on the view's target hex.
    void Assault();
};
