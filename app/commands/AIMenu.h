#pragma once

#include "ModemMenu.h"

// The main-window layer of the automatic opponent: the A/I menu, and the
// opponent's turn played on the map one action per timer tick.
class AIMenu : public ModemMenu
{
public:
    AIMenu();
    ~AIMenu() override;
};
