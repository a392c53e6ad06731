/*
 * Runs the leader commands and the keypad steps on the counters selected at the hot-spot hex. Each
 * leader command refuses remote control first, then takes the selection, checks that the player
 * commands it and asks the engine to act; an empty text from the engine means success. The battle
 * is then marked modified and the hex is redrawn and sent to the other machines. Support ends by
 * arming the Targeting dialog, so its shots come later, while a keypad step goes through the same
 * entry as a step made on the map.
 */
#include "UnitsMenu.h"

#include "SupportDialog.h"

#include "Control.h"
#include "HexGeometry.h"
#include "Logging.h"
#include "UnitItem.h"

#include "system/Clock.h"

#include <string>
#include <vector>

// --- Leader commands ---------------------------------------------------------------------

void UnitsMenu::OnRally()
{
    if (!IsLocalControl())
    {
        ShowMessage("Invalid command while under Remote Control");
        return;
    }
    const Selection selection = HotSpotSelection();
    if (!CheckCommanded(selection))
        return;
    Control& engine = Engine();
    const HexPos hex = selection.Hex();
    // The leader's id and nationality are read before the rally runs; afterwards only the
    // pointer's null test is used.
    const UnitItem* leader = engine.RallyingLeader(selection);
    const bool campaign = leader && m_campaignCharacter >= 0 && leader->Id() == m_campaignCharacter;
    const int nationality = leader ? leader->Nationality() : -1;
    int rallied = 0;
    const String text = engine.RallyText(selection, rallied);
    if (text.Length() != 0)
    {
        ShowMessage(text.c_str());
        return;
    }
    SetModified(true);
    SelectAtHex(selection);
    RefreshHotSpot();
    SendHexCommand(hex.x, hex.y);
    if (leader)
    {
        PlayRallySound(nationality);
        SendRally(hex.x, hex.y, nationality);
    }
    View().ShowHexMessage(String(std::to_string(rallied).c_str()), hex.x, hex.y, false);
    // Each rallied unit counts one point: with three rallied the hex shows 3 and the score rises
    // by 3.
    if (campaign)
        CampaignScore() += rallied;
    if (isCreated())
        UpdateWindow();
    platform::pause(1000);
    CheckTripFire(hex);
}

void UnitsMenu::OnCharge()
{
    if (!IsLocalControl())
    {
        ShowMessage("Invalid command while under Remote Control");
        return;
    }
    const Selection selection = HotSpotSelection();
    if (!CheckCommanded(selection))
        return;
    const HexPos hex = selection.Hex();
    List<HexPos> hexes;
    // The hex list is redrawn and sent whichever way the charge ends, so it must not be dropped
    // when the text is not empty.
    const String text = Engine().ChargeText(selection, hexes);
    if (text.Length() != 0)
    {
        // A failed test changes the units as well: the others learn of it.
        View().RedrawHexList(hexes);
        RefreshHotSpot();
        SendHexCommand(hex.x, hex.y);
        SendChangedHexes(hexes);
        ShowMessage(text.c_str());
        SetModified(true);
        return;
    }
    SetModified(true);
    SelectAtHex(selection);
    View().RedrawHexList(hexes);
    RefreshHotSpot();
    SendHexCommand(hex.x, hex.y);
    SendChangedHexes(hexes);
    SendCharge(hex.x, hex.y);
    ShowCharge(hex);
    if (View().CurrentHighlightMode() != ForcesDraw::HighlightBerserk)
        View().SetHighlightMode(ForcesDraw::HighlightBerserk);
    CheckTripFire(hex);
}

void UnitsMenu::OnSupport()
{
    if (!IsLocalControl())
    {
        ShowMessage("Invalid command while under Remote Control");
        return;
    }
    Control& engine = Engine();
    Selection selection = HotSpotSelection();
    if (selection.IsEmpty())
    {
        // Nothing chosen: the first unit able to call, from the hot spot on.
        HexPos start = View().HotSpot();
        Selection caller;
        if (engine.Contains(start.x, start.y) && engine.FindSupportCaller(start, caller) && !caller.IsEmpty())
        {
            // The hex held in start after the search is the one the caller gets and the panel
            // shows, so every later step works there.
            caller.SetHex(start);
            const std::vector<int> positions = ZeroBased(caller);
            ShowHexCounters(start.x, start.y, positions.data(), static_cast<int>(positions.size()), false);
            selection = caller;
        }
    }
    if (!CheckCommanded(selection))
        return;
    const HexPos hex = selection.Hex();
    // Set on each call that gets this far, true or false, so the answer for an earlier caller does
    // not linger.
    SetCampaignSupport(engine.IsSupportCallerLeader(selection, m_campaignCharacter));
    const String text = engine.CallSupportText(selection);
    if (text.Length() != 0)
    {
        ShowMessage(text.c_str());
        return;
    }
    // The caller has spent its share of movement.
    SetModified(true);
    SelectAtHex(selection);
    RefreshHotSpot();
    SendHexContents(hex.x, hex.y);
    // The call is already marked and sent, so cancelling this dialog does not take back the
    // movement spent.
    SupportDialog dialog(this, engine);
    if (dialog.doModal() == IDOK && dialog.ChosenItem())
        ArmTargeting(dialog.ChosenItem(), dialog.ChosenShots(), hex);
}

// --- Keypad ------------------------------------------------------------------------------

void UnitsMenu::OnKeypadStep(unsigned id)
{
    static constexpr int kDirections[] = {Direction::DnL, Direction::Dn, Direction::DnR,
                                          Direction::UpL, Direction::Up, Direction::UpR};
    const HexPos hot = View().HotSpot();
    // The id must lie between 1601 and 1606, as it indexes the table directly: 1601 gives DnL,
    // 1604 UpL and 1606 UpR.
    const HexPos to = NeighbourHex(hot.x, hot.y, Direction(kDirections[id - 1601]));
    if (Engine().Contains(hot.x, hot.y) && Engine().Contains(to.x, to.y))
        StepToHex(to.x, to.y);
}
