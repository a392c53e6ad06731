#pragma once

#include "PhaseMenu.h"

// The main-window layer of the unit commands: moving, turning, loading,
// firing, support and rally from the menus, keys and the map.
class UnitsMenu : public PhaseMenu
{
public:
    UnitsMenu();
    ~UnitsMenu() override;
};
