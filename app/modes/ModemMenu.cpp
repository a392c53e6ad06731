#include "ModemMenu.h"

#include "DirectPlaySession.h"

ModemMenu::ModemMenu() = default;

ModemMenu::~ModemMenu() = default;

bool ModemMenu::IsEncryptedPbem() const
{
    return m_mode == Pbem && (m_pbemEncryption || m_encipheredFile) && !IsCampaignBattle();
}

bool ModemMenu::IsLocalControl()
{
    return !IsReplaying();
}

String ModemMenu::GetStatusText()
{
    return OptionsMenu::GetStatusText();
}

bool ModemMenu::IsCommander(int) const
{
    return false;
}

bool ModemMenu::IsLocalCommander()
{
    return IsLocalControl();
}

std::int64_t ModemMenu::UnitOwner(const UnitItem*) const
{
    return -1;
}

bool ModemMenu::IsUnitCommanded(const UnitItem*) const
{
    return true;
}

bool ModemMenu::AreUnitsCommanded(const int*, int, int, int) const
{
    return true;
}

bool ModemMenu::IsHexCommanded(int, int) const
{
    return true;
}

void ModemMenu::SetModified(bool modified)
{
    if (m_mode != Caller)
        XCWindow::SetModified(modified);
}

void ModemMenu::UpdateControlIndicator() {}

void ModemMenu::SetLocalSide(int side)
{
    m_localSide = side;
}
