#include "ReinfMenu.h"

ReinfMenu::ReinfMenu() = default;

ReinfMenu::~ReinfMenu() = default;
