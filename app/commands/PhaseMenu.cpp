#include "PhaseMenu.h"

PhaseMenu::PhaseMenu() = default;

PhaseMenu::~PhaseMenu() = default;
