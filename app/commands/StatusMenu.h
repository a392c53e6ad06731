#pragma once

#include "ReinfMenu.h"

// The main-window layer of the Info menu: the command report, strength,
// objectives, locations, victory and barrage dialogs, and the data reports.
class StatusMenu : public ReinfMenu
{
public:
    StatusMenu();
    ~StatusMenu() override;
};
