/*
 * Carries out one assault by the hot-spot selection on the view's target hex: the engine either
 * answers with a refusal text, which ends the attempt, or gives a result that is shown, sent on
 * and scored.
 */
#include "AssaultMenu.h"

#include "Control.h"

AssaultMenu::AssaultMenu() = default;

AssaultMenu::~AssaultMenu() = default;

void AssaultMenu::Assault()
{
    if (RefusedWhileBusy())
        return;
    RefreshAfterChange();
    Control& engine = Engine();
    const HexPos defender = View().Target();
    const Selection attackers = HotSpotSelection();
    if (!CheckCommanded(attackers))
        return;
    if (!engine.Contains(defender.x, defender.y))
        return;
    const String refusal = engine.AssaultText(attackers, defender);
    // An empty text means the assault was accepted; with a refusal, nothing is sent and the
    // modified flag is left as it was.
    if (refusal.Length() != 0)
    {
        RedrawHex(defender.x, defender.y);
        ShowMessage(refusal.c_str());
        return;
    }
    ShowAssault(defender);
    const String result = engine.ResolveText();
    View().ShowHexMessage(result, defender.x, defender.y, false);
    FocusHex(defender.x, defender.y);
    SendAssault(defender.x, defender.y, result);
    // The campaign character taking the hex for its own side.
    if (m_campaignBattle && engine.Side() == m_campaignSide && CampaignCharacterInHex(defender.x, defender.y))
        CampaignScore() += 3;
    CheckCampaignCharacter();
    SetModified(true);
}
