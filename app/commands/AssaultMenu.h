#pragma once

#include "UnitsMenu.h"

// The main-window layer of the assault command.
class AssaultMenu : public UnitsMenu
{
public:
    AssaultMenu();
    ~AssaultMenu() override;
};
