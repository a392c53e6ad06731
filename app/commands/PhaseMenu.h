#pragma once

#include "StatusMenu.h"

// The main-window layer of the turn and phase advance, to the end of the
// battle and its victory screen.
class PhaseMenu : public StatusMenu
{
public:
    PhaseMenu();
    ~PhaseMenu() override;
};
