#include "AIMenu.h"

AIMenu::AIMenu() = default;

AIMenu::~AIMenu() = default;
