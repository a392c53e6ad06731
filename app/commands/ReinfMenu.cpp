/*
 * Answers menu commands 501 to 504 by running four modal lists of units, and puts arrived groups
 * on the map. The dialogs are built in CreateDialogs, kept until DestroyDialogs, and report a
 * chosen line through a callback into this class. For the schedule, release and withdrawal lists
 * the callback only moves the view or the highlight; for the arrived list it changes the battle.
 * Placing starts either from OK or from a double click in the open dialog, and two flags carry
 * what happened inside the modal loop back to OnArrived.
 */
#include "ReinfMenu.h"

#include "ArrivedDialog.h"
#include "ReleaseDialog.h"
#include "ScheduleDialog.h"
#include "WithdrawalDialog.h"

#include "Callback.h"
#include "Control.h"
#include "Logging.h"
#include "Selection.h"

#include <vector>

ReinfMenu::ReinfMenu() = default;

ReinfMenu::~ReinfMenu() = default;

bool ReinfMenu::OnCommand(unsigned id)
{
    switch (id)
    {
    case 501:
        OnScheduled();
        return true;
    case 502:
        OnArrived();
        return true;
    case 503:
        OnReleases();
        return true;
    case 504:
        OnWithdrawals();
        return true;
    default:
        return AIMenu::OnCommand(id);
    }
}

void ReinfMenu::CreateDialogs()
{
    // The layers below build their dialogs first, and DestroyDialogs runs the other way round, so
    // this layer's dialogs are gone before those beneath them.
    AIMenu::CreateDialogs();
    m_scheduleDialog = std::make_unique<ScheduleDialog>(
        this, Engine(), std::make_unique<ClassCallbackk<ReinfMenu>>(this, &ReinfMenu::OnScheduleSelected));
    // The group's counters show the map's own unit symbols.
    m_scheduleDialog->CounterDialog().SetSymbolSheetSource([this] { return View().SymbolSheet(); });
    m_arrivedDialog = std::make_unique<ArrivedDialog>(
        this, Engine(), std::make_unique<ClassCallbackk<ReinfMenu>>(this, &ReinfMenu::OnArrivedPlace));
    m_releaseDialog = std::make_unique<ReleaseDialog>(
        this, Engine(), std::make_unique<ClassCallbackk<ReinfMenu>>(this, &ReinfMenu::OnReleaseSelected));
    m_withdrawalDialog = std::make_unique<WithdrawalDialog>(
        this, Engine(), std::make_unique<ClassCallbackk<ReinfMenu>>(this, &ReinfMenu::OnWithdrawalSelected));
}

void ReinfMenu::DestroyDialogs()
{
    m_scheduleDialog.reset();
    m_arrivedDialog.reset();
    m_releaseDialog.reset();
    m_withdrawalDialog.reset();
    AIMenu::DestroyDialogs();
}

void ReinfMenu::OnScheduled()
{
    if (m_scheduleDialog)
        m_scheduleDialog->doModal();
}

bool ReinfMenu::OnArrived()
{
    if (!IsLocalControl())
    {
        ShowMessage("Cannot show arrived units while under remote control");
        return false;
    }
    if (!IsLocalCommander())
    {
        ShowMessage("Only Commander can place reinforcements");
        return false;
    }
    if (!m_arrivedDialog)
        return false;
    if (Engine().HasParachuteArrivals())
        PlayAirborneSound();
    // Both flags must be cleared before the modal loop, because PlaceSelectedGroup and
    // OnArrivedPlace set them from inside it. A value left from an earlier run would suppress the
    // placing on OK or report one that never happened.
    m_arrivedClosed = false;
    // The double clicks place groups while the dialog is open.
    m_placedInDialog = false;
    const int result = m_arrivedDialog->doModal();
    bool placed = m_placedInDialog;
    // OK places the selected group, unless placing the last group closed the
    // dialog: its line is gone.
    if (result == IDOK && !m_arrivedClosed)
        placed = PlaceSelectedGroup() || placed;
    // Runs after Cancel too, since double clicks may have placed groups before the player
    // cancelled.
    SyncHexInfo();
    Panel().Invalidate();
    return placed;
}

void ReinfMenu::OnReleases()
{
    if (!IsLocalControl())
    {
        ShowMessage("Cannot show releases while under remote control");
        return;
    }
    // Cancel takes away the highlight that choosing a line has set; with another result it stays
    // on the map after the dialog has closed.
    if (m_releaseDialog && m_releaseDialog->doModal() == IDCANCEL)
        HighlightOrganization(nullptr);
}

void ReinfMenu::OnWithdrawals()
{
    if (!IsLocalControl())
    {
        ShowMessage("Cannot show withdrawals while under remote control");
        return;
    }
    if (m_withdrawalDialog && m_withdrawalDialog->doModal() == IDCANCEL)
        HighlightOrganization(nullptr);
}

bool ReinfMenu::PlaceSelectedGroup()
{
    if (!m_arrivedDialog)
        return false;
    const int position = m_arrivedDialog->SelectedPosition();
    if (position < 1)
        return false;
    Control& engine = Engine();
    List<ReinforcementGroup>& arrived = engine.ArrivedList(-1);
    // The line was made when the dialog was filled; the list may have
    // changed since (a group placed, a remote message).
    ListNode<ReinforcementGroup>* node = position <= arrived.Count() ? arrived.FindNth(position) : nullptr;
    // The position alone proves nothing, so the line is formatted again and compared with the text
    // the dialog holds. If the second of three groups has gone, position 3 finds no node, and
    // position 2 finds the former third group, whose line no longer matches.
    if (!node || ArrivedDialog::FormatLine(engine, node->value) != m_arrivedDialog->SelectedText())
    {
        ShowMessage("The selected reinforcements are no longer waiting to be placed");
        return false;
    }
    ReinforcementGroup& group = node->value;
    bool placedAny = false;
    // Each pass hands the engine what is left of the group. A group of 7 counters may shrink to 4
    // and then to 0; if the second pass is refused, those 4 stay in the arrived list and the
    // result is still true for the first pass.
    while (!group.counters.IsEmpty())
    {
        const int before = group.counters.Count();
        Selection placed;
        bool assault = false;
        List<HexPos> hexes;
        const String refusal = engine.Place(group, placed, assault, hexes);
        if (refusal.Length() > 0)
        {
            ShowMessage(refusal.c_str());
            break;
        }
        // A pass that places nothing would never end.
        if (group.counters.Count() >= before || placed.IsEmpty())
            break;
        placedAny = true;
        const HexPos hex = placed.Hex();
        SetModified(true);
        for (const ListNode<HexPos>* n = hexes.First(); n; n = n->next)
            if (engine.Contains(n->value.x, n->value.y))
                RedrawHex(n->value.x, n->value.y);
        // The player sees where the group went: the hex is scrolled into view.
        ShowHex(hex.x, hex.y, false);
        RedrawAround(hex.x, hex.y);
        if (assault)
            ShowAssault(hex);
        else
            PlayMovementSoundAt(hex, placed.Data(), placed.Count(), false, false);
        SelectCountersAt(hex.x, hex.y, placed.Data(), placed.Count());
        for (const ListNode<HexPos>* n = hexes.First(); n; n = n->next)
            if (engine.Contains(n->value.x, n->value.y))
                RedrawHex(n->value.x, n->value.y);
        SendChangedHexes(hexes);
        SendTwoHexes(hex.x, hex.y, hex.x, hex.y);
        // Mines and opportunity fire at the placement hex; their playback
        // pumps no player input, so the list takes no click meanwhile.
        CheckMineAttack(hex.x, hex.y);
        CheckTripFire(hex.x, hex.y);
    }
    if (group.counters.IsEmpty())
    {
        // The group reference points into this node, so it must not be used after the removal. The
        // other machines are told the 1-based position the group had while it was still in the
        // list.
        arrived.Remove(node);
        SendEntryRemoval(position);
        if (arrived.IsEmpty() && m_arrivedDialog->isModal() && !m_arrivedDialog->hasEnded())
        {
            // Closing with IDOK looks to OnArrived just like the player's own OK, and this flag is
            // what tells the two apart.
            m_arrivedClosed = true;
            m_arrivedDialog->endDialog(IDOK);
        }
    }
    SyncHexInfo();
    return placedAny;
}

void ReinfMenu::OnScheduleSelected()
{
    if (!m_scheduleDialog)
        return;
    const HexPos hex = m_scheduleDialog->SelectedEntry();
    if (Engine().Contains(hex.x, hex.y))
        JumpToHex(hex.x, hex.y, false);
}

void ReinfMenu::OnArrivedPlace()
{
    // The flag is raised but not lowered here, so one successful double click still counts when a
    // later one is refused.
    if (PlaceSelectedGroup())
        m_placedInDialog = true;
}

void ReinfMenu::OnReleaseSelected()
{
    if (m_releaseDialog)
        ShowOrganisation(m_releaseDialog->Organisation());
}

void ReinfMenu::OnWithdrawalSelected()
{
    if (m_withdrawalDialog)
        ShowOrganisation(m_withdrawalDialog->Organisation());
}

void ReinfMenu::ShowOrganisation(const Item* organisation)
{
    // Called for a null organisation as well, which removes the highlight of the line chosen
    // before.
    HighlightOrganization(organisation);
    if (!organisation)
        return;
    // Starts off the map, so if the engine sets no centre the Contains test fails and the view
    // stays where it is.
    HexPos centre(-1, -1);
    Engine().FormationCentre(centre, organisation);
    if (Engine().Contains(centre.x, centre.y))
        JumpToHex(centre.x, centre.y, false);
}
