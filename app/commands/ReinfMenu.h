#pragma once

#include "AIMenu.h"

// The main-window layer of the unit lists: scheduled, arrived, released and
// withdrawing units, and the placing of arrived groups.
class ReinfMenu : public AIMenu
{
public:
    ReinfMenu();
    ~ReinfMenu() override;
};
