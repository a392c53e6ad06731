#include "DisplayMenu.h"

DisplayMenu::DisplayMenu() = default;

DisplayMenu::~DisplayMenu() = default;
