#pragma once

#include "AssaultMenu.h"

// The main-window layer of the View menu: view modes, zoom, shading,
// highlights and markers, Find and the organisation dialog.
class DisplayMenu : public AssaultMenu
{
public:
    DisplayMenu();
    ~DisplayMenu() override;
};
