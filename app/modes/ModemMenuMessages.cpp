#include "ModemMenu.h"

void ModemMenu::SendRemoteMessage(const String&) {}
void ModemMenu::SendRemoteMessageTo(const String&, std::uint32_t) {}
void ModemMenu::SendMovedEntries(const List<ArrivalNotice>&) {}
void ModemMenu::SendRemovedEntries(const List<int>&) {}
void ModemMenu::SendRemovedSubEntries(const List<int>&) {}
void ModemMenu::SendChangedHexes(const List<HexPos>&) {}
void ModemMenu::SendHexContents(int, int) {}
void ModemMenu::SendHexCommand(int, int) {}
void ModemMenu::SendTwoHexes(int, int, int, int) {}
void ModemMenu::SendMovementSound(int, int, const int*, int, int, int) {}
void ModemMenu::SendCharge(int, int) {}
void ModemMenu::SendRally(int, int, int) {}
void ModemMenu::SendHexRecord(int, int) {}
void ModemMenu::SendHexAnimation(int, int) {}
void ModemMenu::SendCombatSounds() {}
void ModemMenu::SendFireAnimation(const int*, int, int, int, int, int) {}
void ModemMenu::SendFireResult(int, int, int, int, int, const String&) {}
void ModemMenu::SendAreaFireResult(int, int, int, const String&) {}
void ModemMenu::SendUnitFire(const UnitItem*, int, int, int, int, bool) {}
void ModemMenu::SendAssault(int, int, const String&) {}
void ModemMenu::SendEntryRemoval(int) {}
void ModemMenu::SendEndPhase() {}
void ModemMenu::SendPlayerDone() {}
void ModemMenu::SendFullState() {}
void ModemMenu::SendFullStateTo(std::uint32_t) {}
void ModemMenu::DispatchRemoteMessage(const String&) {}
