/*
 * Carries out the player's orders to the units of the hot spot hex, from turning and loading to
 * rallying, charging and calling support. Most orders run the same course: check that this machine
 * has control, read the panel's selection, check command, and let the engine act, stopping if it
 * returns a text. On success the hex is refreshed and sent to the other machines, and mine attacks
 * and opportunity fire, where they apply, come last. Stack positions are 1-based in a Selection
 * but 0-based in the panel, so they are converted at that border. A support call ends by arming
 * the targeting dialog, which also borrows the move/fire mode and the cursor.
 */
#include "UnitsMenu.h"

#include "LoadDialog.h"
#include "SupportDialog.h"
#include "TargetingDialog.h"
#include "WeaponTimerDialog.h"

#include "Callback.h"
#include "Control.h"
#include "GameNames.h"
#include "HexGeometry.h"
#include "Logging.h"
#include "UnitItem.h"
#include "VehicleType.h"
#include "WeaponType.h"

#include "system/Clock.h"
#include "window/WindowTypes.h"

#include <string>
#include <vector>

namespace
{

// Works on a copy, because the decrement is done in place and the caller's Selection must keep its
// 1-based positions. Positions 1 and 3 become 0 and 2; an empty selection gives an empty vector.
std::vector<int> ZeroBased(const Selection& selection)
{
    std::vector<int> positions(selection.begin(), selection.end());
    ApplWindow::DecrementAll(positions.data(), static_cast<int>(positions.size()));
    return positions;
}

} // namespace

UnitsMenu::UnitsMenu() = default;

UnitsMenu::~UnitsMenu() = default;

// --- Commands ----------------------------------------------------------------------------

namespace
{

// The default case of OnCommand relies on these ranges: an id accepted here but not named in its
// switch is taken for a keypad step. Widening a range without adding a case would send the new id
// to OnKeypadStep, which indexes a table of six with it.
bool IsUnitsCommand(unsigned id)
{
    return (id >= 301 && id <= 312) || (id >= 401 && id <= 403) || (id >= 1601 && id <= 1606);
}

} // namespace

bool UnitsMenu::OnCommand(unsigned id)
{
    if (!IsUnitsCommand(id))
        return PhaseMenu::OnCommand(id);
    // A command refused during a playback still counts as handled, so it does not travel on to the
    // layers below.
    if (RefusedWhileBusy())
        return true;
    switch (id)
    {
    case 301:
        OnUnload();
        break;
    case 302:
        OnLoad();
        break;
    case 303:
    case 304:
        OnTurn(id == 303);
        break;
    case 305:
        OnGround();
        break;
    case 306:
        OnWeaponLoad();
        break;
    case 307:
        OnHoldFire();
        break;
    case 308:
        OnMakeSmoke();
        break;
    case 309:
        OnGasMasks();
        break;
    case 310:
        OnToggleTimer();
        break;
    case 311:
        OnRemove();
        break;
    case 312:
        OnUndo();
        break;
    case 401:
        OnRally();
        break;
    case 402:
        OnSupport();
        break;
    case 403:
        OnCharge();
        break;
    default:
        OnKeypadStep(id);
        break;
    }
    return true;
}

void UnitsMenu::OnUpdateCommand(unsigned id, platform::CommandState& state)
{
    // The layers below set the state first, so that the disabling here has the last word.
    PhaseMenu::OnUpdateCommand(id, state);
    // Nothing of the player's runs while a playback is on the screen.
    if (IsUnitsCommand(id) && IsBusy())
        state.enabled = false;
}

bool UnitsMenu::RefusedWhileBusy()
{
    return IsBusy();
}

void UnitsMenu::OnKeyDown(unsigned key, unsigned repeatCount, unsigned flags)
{
    // The Alt state is recorded before the key is passed down, so whatever the layers below run
    // for this key already finds it up to date.
    if (key == platform::VK_MENU)
        m_altDown = true;
    PhaseMenu::OnKeyDown(key, repeatCount, flags);
}

void UnitsMenu::OnKeyUp(unsigned key, unsigned repeatCount, unsigned flags)
{
    if (key == platform::VK_MENU)
        m_altDown = false;
    PhaseMenu::OnKeyUp(key, repeatCount, flags);
}

// --- Dialogs -----------------------------------------------------------------------------

void UnitsMenu::CreateDialogs()
{
    PhaseMenu::CreateDialogs();
    m_targeting = std::make_unique<TargetingDialog>(
        this, Engine(), std::make_unique<ClassCallbackk<UnitsMenu>>(this, &UnitsMenu::OnTargetingCancelled));
}

void UnitsMenu::DestroyDialogs()
{
    m_targeting.reset();
    PhaseMenu::DestroyDialogs();
}

void UnitsMenu::HidePopups()
{
    PhaseMenu::HidePopups();
    // Besides hiding the mission's dialog, this gives back the move/fire mode and cursor that the
    // mission had changed.
    DisarmTargeting();
}

int UnitsMenu::OnCreate()
{
    if (PhaseMenu::OnCreate() < 0)
        return -1;
    // The targeting window is made ahead of its first use and kept hidden. If it cannot be created
    // the main window still opens, since only a failure in the layers below returns -1.
    if (m_targeting && !m_targeting->isCreated() && m_targeting->createModeless())
        m_targeting->show(false);
    return 0;
}

bool UnitsMenu::IsTargetingArmed() const
{
    return m_targeting && m_targeting->IsArmed();
}

// Puts the view into the mode for picking a target before the dialog takes over the mission.
// Command 1705 is given straight to ApplWindow by a qualified call, which bypasses the OnCommand
// overrides of the menu layers.
void UnitsMenu::ArmTargeting(const UnitItem* item, int shots, HexPos caller)
{
    if (!m_targeting)
        return;
    // The mode before the first arming is the one every disarming gives
    // back; arming again over an armed mission keeps it.
    if (!m_targeting->IsArmed())
        SetMoveFireMode(0);
    else if (ToggledMoveFireMode() != 0)
        ApplWindow::OnCommand(1705);
    // The mode is read back after the switch, so the cursor follows what is really in force: index
    // 1 for mode 0, index 0 for another mode.
    View().SetCursorIndex(GetMoveFireMode() == 0 ? 1 : 0);
    m_targeting->Arm(item, shots, caller);
}

void UnitsMenu::DisarmTargeting()
{
    // Without an armed mission there is no borrowed mode to give back. HidePopups calls this
    // regardless, so the test keeps it from restoring a mode over the one the player is using.
    if (!m_targeting || !m_targeting->IsArmed())
        return;
    m_targeting->Disarm();
    // Must come before the cursor is set, which depends on the restored mode.
    RestoreMoveFireMode();
    View().SetCursorIndex(GetMoveFireMode() == 0 ? 1 : 0);
}

void UnitsMenu::OnTargetingCancelled()
{
    // The dialog has disarmed itself.
    RestoreMoveFireMode();
    View().SetCursorIndex(GetMoveFireMode() == 0 ? 1 : 0);
}

// --- Shared pieces -----------------------------------------------------------------------

Selection UnitsMenu::HotSpotSelection()
{
    const HexPos hot = View().HotSpot();
    // An empty selection that still knows its hex, so callers can use Hex() even when nothing is
    // chosen.
    Selection selection(hot);
    // The panel's positions count only while it shows the hot spot hex; otherwise they would pick
    // counters out of a different stack.
    if (!Engine().Contains(hot.x, hot.y) || Panel().HexX() != hot.x || Panel().HexY() != hot.y)
        return selection;
    std::vector<int> positions = Panel().GetSelectedPositions(HexInfo::kMaxSelected);
    // The panel counts from 0 and a Selection from 1, so the panel's positions 0 and 2 go out as 1
    // and 3.
    IncrementAll(positions.data(), static_cast<int>(positions.size()));
    return Selection(hot, positions);
}

bool UnitsMenu::CheckCommanded(const Selection& selection)
{
    const HexPos hex = selection.Hex();
    if (!AreUnitsCommanded(selection.Data(), selection.Count(), hex.x, hex.y))
    {
        ShowMessage("Units are not under your command");
        return false;
    }
    return true;
}

void UnitsMenu::SelectAtHex(const Selection& selection)
{
    const HexPos hex = selection.Hex();
    // HotSpotSelection can return a selection whose hex is off the map, and there is no stack to
    // select from there.
    if (!Engine().Contains(hex.x, hex.y))
        return;
    const std::vector<int> positions = ZeroBased(selection);
    SelectCountersAt(hex.x, hex.y, positions.data(), static_cast<int>(positions.size()));
}

namespace
{

// The side of the hex's units; -1 for an empty hex or one off the map.
int OccupantSide(const Control& engine, HexPos hex)
{
    if (!engine.Contains(hex.x, hex.y) || engine.StackAt(hex.x, hex.y).IsEmpty())
        return -1;
    return SideOfNationality(engine.HexNationality(hex.x, hex.y));
}

// A null item gives -1, so a comparison with the side to move simply fails.
int SideOfItem(const UnitItem* item)
{
    return item ? SideOfNationality(item->Nationality()) : -1;
}

} // namespace

// The common gate of the toggle commands. The tests stop at the first failure, which shows its own
// text, so the caller only has to return on false.
bool UnitsMenu::CheckToggle(const Selection& selection, const char* remote, const char* empty, const char* otherSide)
{
    if (!IsLocalControl())
    {
        ShowMessage(remote);
        return false;
    }
    if (selection.IsEmpty())
    {
        ShowMessage(empty);
        return false;
    }
    // An empty hex has side -1, which differs from the side to move and ends here as well.
    if (OccupantSide(Engine(), selection.Hex()) != Engine().Side())
    {
        ShowMessage(otherSide);
        return false;
    }
    return CheckCommanded(selection);
}

// The common end of the toggle commands. It does not ask whether a counter changed: a toggle
// without effect still sends the hex and marks the battle as modified.
void UnitsMenu::FinishToggle(const Selection& selection)
{
    const HexPos hex = selection.Hex();
    SelectAtHex(selection);
    RefreshHotSpot();
    SendHexCommand(hex.x, hex.y);
    SetModified(true);
}

// --- Unit commands -----------------------------------------------------------------------

void UnitsMenu::OnTurn(bool clockwise)
{
    if (!IsLocalControl())
    {
        ShowMessage("Invalid command while under Remote Control");
        return;
    }
    RefreshAfterChange();
    Selection selection = HotSpotSelection();
    if (!CheckCommanded(selection))
        return;
    const HexPos hex = selection.Hex();
    const String text =
        clockwise ? Engine().RotateClockwise(selection) : Engine().RotateCounterclockwise(selection);
    // An empty text from the engine means success. A refusal leaves here before anything is
    // played, sent or marked as changed.
    if (text.Length() != 0)
    {
        ShowMessage(text.c_str());
        return;
    }
    PlayMovementSoundAt(hex, selection.Data(), selection.Count(), false, false);
    SelectAtHex(selection);
    RefreshHotSpot();
    SetModified(true);
    // The turn and its sound are sent before the mine and fire checks, so what those checks cause
    // follows the move that set it off.
    SendHexCommand(hex.x, hex.y);
    SendMovementSound(hex.x, hex.y, selection.Data(), selection.Count(), 0, 0);
    // Turning within the hex is enough to set off its mines and to draw opportunity fire.
    CheckMineAttack(selection);
    CheckTripFire(hex);
}

void UnitsMenu::OnGround()
{
    if (!IsLocalControl())
    {
        ShowMessage("Invalid command while under Remote Control");
        return;
    }
    Selection selection = HotSpotSelection();
    if (!CheckCommanded(selection))
        return;
    const HexPos hex = selection.Hex();
    Control& engine = Engine();
    // Cleared first, as the flag is read right after ToggleGround and a value left from an earlier
    // action would choose the wrong sound.
    engine.SetImpactFlag(false);
    bool out = false;
    const String text = engine.ToggleGround(selection, out);
    if (text.Length() != 0)
    {
        ShowMessage(text.c_str());
        return;
    }
    SetModified(true);
    const bool impact = engine.ImpactFlag();
    // ToggleGround can leave the selection or the whole stack empty. The sound depends on it: an
    // impact comes first, then movement if units remain, and a crash if none do.
    const bool remain = !selection.IsEmpty() && !engine.StackAt(hex.x, hex.y).IsEmpty();
    if (impact)
        PlayImpactSound();
    else if (remain)
        PlayMovementSoundAt(hex, selection.Data(), selection.Count(), true, false);
    else
        PlayCrashSound();
    RefreshHotSpot();
    SendHexCommand(hex.x, hex.y);
    if (impact)
        SendCombatSounds();
    else
        SendMovementSound(hex.x, hex.y, selection.Data(), selection.Count(), 1, 0);
    // A selection emptied by the toggle leaves no units for the mines to attack.
    if (!selection.IsEmpty())
        CheckMineAttack(selection);
    // Opportunity fire follows only when ToggleGround has set this flag.
    if (out)
        CheckTripFire(hex);
}

void UnitsMenu::OnLoad()
{
    RefreshAfterChange();
    if (!IsLocalControl())
    {
        ShowMessage("May not load units under Remote Control");
        return;
    }
    Selection selection = HotSpotSelection();
    if (!CheckCommanded(selection))
        return;
    const HexPos hex = selection.Hex();
    const String text = Engine().LoadSelection(selection);
    if (text.Length() != 0)
    {
        ShowMessage(text.c_str());
        return;
    }
    SelectAtHex(selection);
    RefreshHotSpot();
    SendHexCommand(hex.x, hex.y);
    SetModified(true);
    CheckTripFire(hex);
}

void UnitsMenu::OnUnload()
{
    RefreshAfterChange();
    if (!IsLocalControl())
    {
        ShowMessage("May not unload units under Remote Control");
        return;
    }
    Selection selection = HotSpotSelection();
    if (!CheckCommanded(selection))
        return;
    // Asked before the engine acts, so Cancel leaves the units as they were. With the option off
    // the box does not appear and the unloading goes ahead.
    if (m_askBeforeUnloading &&
        MessageBoxX("OK to unload or drop?", "Confirm Unload Or Drop", MB_OKCANCEL) != IDOK)
        return;
    const HexPos hex = selection.Hex();
    // Unload may put the units down in another hex and reports it here. If units from (10, 5) come
    // down at (11, 5), the old hex is redrawn, both hexes are sent, and mines and opportunity fire
    // are checked at (11, 5). If the two stay equal, one hex is sent.
    HexPos destination = hex;
    const String text = Engine().Unload(selection, destination);
    if (text.Length() != 0)
    {
        ShowMessage(text.c_str());
        return;
    }
    if (!(destination == hex))
        RedrawHex(hex.x, hex.y);
    // SelectAtHex and CheckMineAttack take their hex from the selection, so it has to move before
    // either is called.
    selection.SetHex(destination);
    SelectAtHex(selection);
    RefreshHotSpot();
    if (destination == hex)
        SendHexCommand(hex.x, hex.y);
    else
        SendTwoHexes(hex.x, hex.y, destination.x, destination.y);
    SetModified(true);
    CheckMineAttack(selection);
    CheckTripFire(destination);
}

void UnitsMenu::OnWeaponLoad()
{
    RefreshAfterChange();
    const Selection selection = HotSpotSelection();
    if (!CheckToggle(selection, "May not select load under Remote Control",
                     "No units have been selected to select load", "May not select load of other side"))
        return;
    Control& engine = Engine();
    const HexPos hex = selection.Hex();
    const int side = OccupantSide(engine, hex);
    for (ListNode<Counter>* node : selection.Nodes(engine.StackAt(hex.x, hex.y)))
    {
        Counter& counter = node->value;
        const UnitItem* item = counter.GetItem();
        // Stays null for a counter without an item and for one that is not a weapon; the test
        // below skips both.
        const WeaponType* weapon = item && counter.IsWeapon() ? item->GetWeaponType() : nullptr;
        // A weapon with a single load has nothing to choose.
        if (!weapon || weapon->loads.Count() < 2)
            continue;
        // IndexOf counts from 1 and the panel from 0. The counter is selected alone so the player
        // sees which weapon the dialog asks about; FinishToggle selects the whole group again
        // afterwards.
        const int zeroBased = engine.StackAt(hex.x, hex.y).IndexOf(node) - 1;
        SelectCountersAt(hex.x, hex.y, &zeroBased, 1);
        LoadDialog dialog(this, *weapon, counter.LoadIndex(), engine.SmokeAllowance(side),
                          engine.IlluminationAllowance(side), engine.ChemicalAllowance(side));
        // Cancel keeps this weapon's load and moves on to the next one, so earlier choices stand.
        if (dialog.doModal() == IDOK)
            counter.SetLoadIndex(dialog.Selected());
    }
    // Whatever the player chose, the hex goes out and the battle counts as
    // changed.
    FinishToggle(selection);
}

void UnitsMenu::OnHoldFire()
{
    RefreshAfterChange();
    const Selection selection = HotSpotSelection();
    if (!CheckToggle(selection, "May not Hold Fire under Remote Control", "No units have been selected to Hold Fire",
                     "May not Hold Fire of other side"))
        return;
    const HexPos hex = selection.Hex();
    for (ListNode<Counter>* node : selection.Nodes(Engine().StackAt(hex.x, hex.y)))
    {
        Counter& counter = node->value;
        // Each counter flips by itself: of two weapons, one holding and one not, the first is
        // released and the second starts to hold. Clearing is open to whatever counter has the
        // status, setting only to weapons.
        if (counter.HasStatus(Counter::HoldFire))
            counter.ClearStatus(Counter::HoldFire);
        else if (counter.IsWeapon())
            counter.SetStatus(Counter::HoldFire);
    }
    FinishToggle(selection);
}

void UnitsMenu::OnMakeSmoke()
{
    RefreshAfterChange();
    const Selection selection = HotSpotSelection();
    if (!CheckToggle(selection, "May not make smoke under Remote Control", "No units have been selected to make smoke",
                     "May not make smoke with units of other side"))
        return;
    Control& engine = Engine();
    const HexPos hex = selection.Hex();
    for (ListNode<Counter>* node : selection.Nodes(engine.StackAt(hex.x, hex.y)))
    {
        Counter& counter = node->value;
        // Stopping comes first because it needs neither a capable vehicle nor any allowance; a
        // side whose allowance has run out can still stop.
        if (counter.HasStatus(Counter::MakingSmoke))
        {
            counter.ClearStatus(Counter::MakingSmoke);
            continue;
        }
        const UnitItem* item = counter.GetItem();
        const VehicleType* vehicle = item ? item->GetVehicleType() : nullptr;
        if (!vehicle || !vehicle->HasFlag(VehicleType::CanSmoke))
            continue;
        // The allowance is only tested here, not reduced. At 0 the vehicle is passed over with a
        // message and the loop goes on.
        if (engine.SmokeAllowance(SideOfItem(item)) != 0)
            counter.SetStatus(Counter::MakingSmoke);
        else
            ShowMessage("No smoke limit available for current side");
    }
    FinishToggle(selection);
}

void UnitsMenu::OnGasMasks()
{
    RefreshAfterChange();
    const Selection selection = HotSpotSelection();
    if (!CheckToggle(selection, "May not toggle gas masks under Remote Control",
                     "No units have been selected to toggle gas masks",
                     "May not toggle gas masks with units of other side"))
        return;
    Control& engine = Engine();
    const HexPos hex = selection.Hex();
    // Gas belongs to the hex, so one reading holds for the whole selection.
    const bool gas = engine.HasHexFlags(hex.x, hex.y, HexGas);
    for (ListNode<Counter>* node : selection.Nodes(engine.StackAt(hex.x, hex.y)))
    {
        Counter& counter = node->value;
        // Putting a mask on needs an item with men and masks that the engine confirms for that
        // node. In a gassed hex the command can therefore add masks but not remove them.
        if (counter.HasStatus(Counter::GasMask))
        {
            // Nobody takes the mask off in gas.
            if (!gas)
                counter.ClearStatus(Counter::GasMask);
        }
        else if (counter.GetItem() && counter.GetItem()->HasMen() && engine.HasGasMasks(node))
            counter.SetStatus(Counter::GasMask);
    }
    FinishToggle(selection);
}

void UnitsMenu::OnToggleTimer()
{
    RefreshAfterChange();
    const Selection selection = HotSpotSelection();
    if (!CheckToggle(selection, "May not toggle timer under Remote Control",
                     "No units have been selected to toggle timer", "May not toggle timer of other side"))
        return;
    Control& engine = Engine();
    const HexPos hex = selection.Hex();
    for (ListNode<Counter>* node : selection.Nodes(engine.StackAt(hex.x, hex.y)))
    {
        Counter& counter = node->value;
        // Disarming is settled before the tests below, so it needs no carrier and no timer dialog.
        // The turns are set back to 0 together with the status.
        if (counter.HasStatus2(Counter::TimerArmed))
        {
            counter.ClearStatus2(Counter::TimerArmed);
            counter.SetTimer(0);
            continue;
        }
        const UnitItem* item = counter.GetItem();
        const WeaponType* weapon = item && counter.IsWeapon() ? item->GetWeaponType() : nullptr;
        if (!weapon || !weapon->HasFlag(WeaponType::HasTimer))
            continue;
        if (!engine.CrewingUnit(node))
        {
            ShowMessage("Weapon must be carried to toggle timer");
            continue;
        }
        // CheckToggle judged the stack by the nationality of its hex, while a weapon in it may
        // carry the nationality of the other side. Each weapon is therefore tested again before it
        // is armed.
        if (SideOfItem(item) != engine.Side())
        {
            ShowMessage("May not set timer of weapons of other side");
            continue;
        }
        WeaponTimerDialog dialog(this);
        // Status and turns are set together, and only on OK; Cancel leaves this weapon unarmed and
        // goes on to the next.
        if (dialog.doModal() == IDOK)
        {
            counter.SetStatus2(Counter::TimerArmed);
            counter.SetTimer(dialog.Turns());
        }
    }
    FinishToggle(selection);
}

void UnitsMenu::OnRemove()
{
    if (!IsLocalControl())
    {
        ShowMessage("May not remove units under Remote Control");
        return;
    }
    RefreshAfterChange();
    RedrawChangedHexes();
    Selection selection = HotSpotSelection();
    // A yes does not yet remove anything: the command check and the engine can both still refuse.
    if (MessageBoxX("OK to remove selected units from map?", "Remove Dialog", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (!CheckCommanded(selection))
        return;
    const HexPos hex = selection.Hex();
    const String text = Engine().Remove(selection);
    if (text.Length() != 0)
    {
        ShowMessage(text.c_str());
        return;
    }
    SetModified(true);
    // The removed counters cannot be selected again, so the hot spot is set anew on the same hex
    // in place of the usual SelectAtHex.
    SetHotSpot(hex.x, hex.y);
    RedrawHex(hex.x, hex.y);
    SendHexContents(hex.x, hex.y);
    SendHexRecord(hex.x, hex.y);
}

void UnitsMenu::OnUndo()
{
    if (!IsLocalControl())
    {
        ShowMessage("Invalid command while under Remote Control");
        return;
    }
    Control& engine = Engine();
    // Tests the opposing side: when the computer plays it under fog of war, a move may already
    // have uncovered hidden units, and taking it back would leave the player that knowledge.
    if (engine.IsAIFog(OtherSide(engine.Side())))
    {
        ShowMessage("No movement undo when FOW is in effect");
        return;
    }
    // Nothing in this command is sent to another machine, so an undo during a connected game would
    // leave the two battles different.
    if (Mode() != Normal)
    {
        ShowMessage("No movement undo when using modems");
        return;
    }
    const HexPos hot = View().HotSpot();
    List<HexPos> hexes;
    // Collected before Restore and Clear, because the stored moves that name the changed hexes are
    // dropped by the time the redraw needs them.
    engine.CollectHexes(hexes);
    engine.Restore();
    // With the store empty, a second undo has no earlier state to go back to.
    engine.Undo::Clear();
    // The reachable hexes were shaded for the position before the undo and no longer fit the
    // restored one.
    if (View().CurrentShadeMode() == MapView::ShadeReachable)
        View().SetShadeMode(0);
    for (const ListNode<HexPos>* n = hexes.First(); n; n = n->next)
        if (engine.Contains(n->value.x, n->value.y))
            RedrawHex(n->value.x, n->value.y);
    SetHotSpot(hot.x, hot.y);
}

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
    // The leader and everything taken from it are read before RallyText, which changes the units
    // and could change who is found. A campaign character below 0 means there is none, so no
    // leader can match it.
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
    // The score grows by the number rallied, say 3, and only when the campaign character did the
    // rallying.
    if (campaign)
        CampaignScore() += rallied;
    // The pause below blocks this thread for a second, so the number is painted now; otherwise it
    // might not appear until the pause is over. Without a created window there is nothing to
    // paint.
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
    // ChargeText fills this list whether the charge succeeds or fails, so both outcomes redraw and
    // send it.
    List<HexPos> hexes;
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
    // The highlight stays on after the charge; it is set only when another mode is in force.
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
            // The search begins at start and hands back the caller's hex in the same variable, so
            // the selection has to take that hex over. If no caller is found, the selection stays
            // empty and goes on to the command check.
            caller.SetHex(start);
            const std::vector<int> positions = ZeroBased(caller);
            ShowHexCounters(start.x, start.y, positions.data(), static_cast<int>(positions.size()), false);
            selection = caller;
        }
    }
    if (!CheckCommanded(selection))
        return;
    const HexPos hex = selection.Hex();
    // Asked before the call, since CallSupportText spends the caller's movement and so changes the
    // unit the question is about.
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
    // The price of the call is already paid and sent at this point, so closing the dialog with
    // Cancel does not give the movement back.
    SupportDialog dialog(this, engine);
    if (dialog.doModal() == IDOK && dialog.ChosenItem())
        ArmTargeting(dialog.ChosenItem(), dialog.ChosenShots(), hex);
}

// --- Keypad ------------------------------------------------------------------------------

void UnitsMenu::OnKeypadStep(unsigned id)
{
    // Indexed by id less 1601: 1601 steps down-left, 1602 down, 1604 up-left and 1606 up-right.
    // The index stays within 0 to 5 because OnCommand lets no other ids through to here, so the
    // order must follow the ids.
    static constexpr int kDirections[] = {Direction::DnL, Direction::Dn, Direction::DnR,
                                          Direction::UpL, Direction::Up, Direction::UpR};
    const HexPos hot = View().HotSpot();
    // The neighbour is worked out before either hex is tested. At the edge of the map it falls
    // outside, the test below fails and the key does nothing.
    const HexPos to = NeighbourHex(hot.x, hot.y, Direction(kDirections[id - 1601]));
    if (Engine().Contains(hot.x, hot.y) && Engine().Contains(to.x, to.y))
        StepToHex(to.x, to.y);
}
