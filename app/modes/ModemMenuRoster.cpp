#include "ModemMenu.h"

void ModemMenu::AddPlayer(const String&, int, std::uint32_t) {}
void ModemMenu::RemovePlayer(std::uint32_t) {}
void ModemMenu::Promote(int, int) {}
void ModemMenu::SetAssignment(std::uint32_t, int, const List<const Item*>&) {}
void ModemMenu::SwapSideRosters() {}
void ModemMenu::MarkPlayerDone(std::uint32_t, int) {}
void ModemMenu::ResetSession() {}
void ModemMenu::SendRosterTo(std::uint32_t) {}
