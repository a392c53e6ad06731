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

void ModemMenu::ContinueReplay(int) {}

void ModemMenu::OnReplayReadError() {}
