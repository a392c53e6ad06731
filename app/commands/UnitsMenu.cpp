#include "UnitsMenu.h"

UnitsMenu::UnitsMenu() = default;

UnitsMenu::~UnitsMenu() = default;
