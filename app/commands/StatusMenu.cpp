#include "StatusMenu.h"

StatusMenu::StatusMenu() = default;

StatusMenu::~StatusMenu() = default;
