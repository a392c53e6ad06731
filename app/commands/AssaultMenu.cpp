#include "AssaultMenu.h"

AssaultMenu::AssaultMenu() = default;

AssaultMenu::~AssaultMenu() = default;
