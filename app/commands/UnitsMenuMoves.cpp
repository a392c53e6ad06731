/*
 * Carries out what the map hands over: direct fire, the armed support mission, and moves by single
 * units or columns. A move along a path is a chain of one-hex steps, and each step reads the
 * selection again from the hot spot. That works because ShowStep selects the moved counters at
 * their new hex before the next step begins. A step returns false when it is refused or draws
 * fire, and this ends the path. The engine's text decides each action: empty means done, anything
 * else is shown to the player.
 */
#include "UnitsMenu.h"

#include "TargetingDialog.h"

#include "Control.h"
#include "UnitItem.h"

#include <vector>

namespace
{

// A column never has more units than the map has hexes: the loop over its
// units stops there at the latest.
int ColumnLimit(const Control& engine)
{
    // A map 40 hexes wide and 30 high gives 1201 passes.
    return engine.Width() * engine.Height() + 1;
}

// Whether the path has a hex to step to besides the start.
bool LeadsAway(const List<HexPos>& path, HexPos start)
{
    // An empty path and one that holds nothing but the start both give false, so callers need no
    // separate test for a path that was not found.
    for (const ListNode<HexPos>* n = path.First(); n; n = n->next)
        if (!(n->value == start))
            return true;
    return false;
}

} // namespace

// --- What the map's callbacks hand over --------------------------------------------------

// The map's moves need local control and no playback on the screen.
bool UnitsMenu::MayMoveFromMap()
{
    if (!IsLocalControl())
    {
        ShowMessage("Cannot move units while under Remote Control");
        return false;
    }
    return !RefusedWhileBusy();
}

void UnitsMenu::DragMoveTo(int x, int y)
{
    if (!MayMoveFromMap())
        return;
    if (IsAltDown())
        ColumnMove(HexPos(x, y));
    else
        PathMove(HexPos(x, y));
}

void UnitsMenu::StepToHex(int x, int y)
{
    if (!MayMoveFromMap())
        return;
    if (IsAltDown())
        ColumnStep(HexPos(x, y));
    else
        UnitStep(HexPos(x, y), true);
}

void UnitsMenu::FireAtHex()
{
    if (RefusedWhileBusy())
        return;
    RefreshAfterChange();
    RedrawChangedHexes();
    Control& engine = Engine();
    const HexPos target = View().Target();
    const Selection selection = HotSpotSelection();
    if (!CheckCommanded(selection))
        return;
    const HexPos hex = selection.Hex();
    if (!engine.Contains(target.x, target.y) || !engine.Contains(hex.x, hex.y))
        return;
    const String text = engine.DirectFireText(selection, target);
    if (text.Length() != 0)
    {
        ShowMessage(text.c_str());
        // The hex that blocked the line of sight is marked.
        const HexPos blocking = engine.BlockingHex();
        if (engine.Contains(blocking.x, blocking.y))
            RedrawHex(blocking.x, blocking.y);
        return;
    }
    ResolveFire(selection.Data(), selection.Count(), hex.x, hex.y, target.x, target.y);
}

void UnitsMenu::CallSupportAtHex()
{
    if (RefusedWhileBusy() || !IsTargetingArmed())
        return;
    Control& engine = Engine();
    const HexPos target = View().Target();
    if (!engine.Contains(target.x, target.y))
        return;
    TargetingDialog& dialog = *Targeting();
    // The mission is copied out of the dialog before it is disarmed, and the shots below use these
    // copies alone.
    const UnitItem* item = dialog.Item();
    const int shots = dialog.Shots();
    const int weapon = dialog.WeaponIndex();
    const int load = dialog.LoadIndex();
    const HexPos caller = dialog.Caller();
    const String text = engine.SupportFireText(item, weapon, load);
    if (text.Length() != 0)
    {
        ShowMessage(text.c_str());
        return;
    }
    // Comes only after the engine has accepted the mission: a refusal above leaves the dialog
    // armed, so the player can choose another target or load.
    dialog.Disarm();
    View().RedrawAll();
    Panel().Redraw();
    FireShots(item, shots, weapon, load, target, caller, false);
    RestoreMoveFireMode();
    // Must follow the restored mode, because the cursor is derived from it: mode 0 gives cursor 1,
    // any other mode cursor 0.
    View().SetCursorIndex(GetMoveFireMode() == 0 ? 1 : 0);
}

// --- Moves -------------------------------------------------------------------------------

void UnitsMenu::PathMove(HexPos target)
{
    RefreshAfterChange();
    RedrawChangedHexes();
    Control& engine = Engine();
    const Selection selection = HotSpotSelection();
    if (!CheckCommanded(selection))
        return;
    const HexPos start = selection.Hex();
    List<HexPos> path;
    if (engine.Contains(start.x, start.y) && engine.Contains(target.x, target.y))
    {
        // With reachable hexes shaded, the way comes from the menu's own FindPath, which is not
        // given the selection; otherwise the engine searches for the selected units.
        if (View().CurrentShadeMode() == MapView::ShadeReachable)
            FindPath(path, start.x, start.y, target.x, target.y);
        else
            engine.FindPath(start, target, selection, path);
    }
    if (!LeadsAway(path, start))
    {
        ShowMessage("There is no direct path to specified hex");
        return;
    }
    // One refresh of the panel at the end, not one per step.
    SetPanelNotifications(false);
    for (const ListNode<HexPos>* n = path.First(); n; n = n->next)
    {
        if (n->value == start)
            continue;
        // For a path A, B, C the first call moves from A to B and the second finds the counters
        // selected at B. Tunnels are not tried along a path.
        if (!UnitStep(n->value, false))
            break;
    }
    SetPanelNotifications(true);
    OnHexInfoChanged();
}

void UnitsMenu::ColumnMove(HexPos target)
{
    RefreshAfterChange();
    RedrawChangedHexes();
    Control& engine = Engine();
    const Selection selection = HotSpotSelection();
    if (!CheckCommanded(selection))
        return;
    // Past this point an empty selection can only belong to a local commander; the head below then
    // holds the hex and no unit.
    if (selection.IsEmpty() && !IsLocalCommander())
    {
        ShowMessage("No units have been selected");
        return;
    }
    const HexPos start = selection.Hex();
    // The column's head finds the way.
    Selection head(start);
    if (!selection.IsEmpty())
        head.Add(selection[0]);
    List<HexPos> path;
    if (engine.Contains(start.x, start.y) && engine.Contains(target.x, target.y))
        engine.FindPath(start, target, head, path);
    if (!LeadsAway(path, start))
    {
        ShowMessage("There is no direct path to specified hex");
        return;
    }
    for (const ListNode<HexPos>* n = path.First(); n; n = n->next)
    {
        if (n->value == start)
            continue;
        if (!ColumnStep(n->value))
            break;
    }
}

bool UnitsMenu::UnitStep(HexPos target, bool tunnel)
{
    RefreshAfterChange();
    Control& engine = Engine();
    const Selection selection = HotSpotSelection();
    if (!CheckCommanded(selection))
        return false;
    const HexPos from = selection.Hex();
    if (!engine.Contains(from.x, from.y) || !engine.Contains(target.x, target.y))
        return false;
    if (tunnel)
    {
        // The tunnel attempt works on its own copy. If it fails, the ordinary move below starts
        // from a fresh copy of the selection, whatever the attempt did to this one.
        Selection moved = selection;
        if (engine.TunnelMove(target, moved))
        {
            ShowStep(from, moved, true);
            // False here does not mean that the units stayed: they have moved, but the fire they
            // drew stops the rest of the path.
            return !StepDrewFire(moved);
        }
    }
    Selection moved = selection;
    const String text = engine.MoveUnits(target, moved);
    // Sent before the text is looked at, so hexes found during a refused move reach the other
    // machines too.
    SendFoundHexes();
    if (text.Length() != 0)
    {
        RedrawAround(from.x, from.y);
        ShowMessage(text.c_str());
        return false;
    }
    ShowStep(from, moved, false);
    return !StepDrewFire(moved);
}

bool UnitsMenu::ColumnStep(HexPos target)
{
    Control& engine = Engine();
    const Selection selection = HotSpotSelection();
    if (!CheckCommanded(selection))
        return false;
    const HexPos from = selection.Hex();
    if (!engine.Contains(from.x, from.y) || !engine.Contains(target.x, target.y))
        return false;
    Selection moved = selection;
    // Moves the head of the column only; the loop below brings up the units behind it one at a
    // time.
    const String text = engine.StartColumn(from, target, moved);
    SendFoundHexes();
    if (text.Length() != 0)
    {
        ShowMessage(text.c_str());
        return false;
    }
    ShowStep(from, moved, false);
    // Fire drawn by the head ends the step at once, and the units behind are not brought up.
    if (StepDrewFire(moved))
        return false;
    const int limit = ColumnLimit(engine);
    for (int i = 0; i < limit; ++i)
    {
        HexPos next;
        HexPos into;
        Selection unit;
        // The three results are declared anew on each pass, so nothing is left over from the unit
        // before.
        const String refusal = engine.NextColumnUnit(next, into, unit);
        SendFoundHexes();
        if (refusal.Length() != 0)
        {
            // The column's head has moved: the step counts as done.
            ShowMessage(refusal.c_str());
            break;
        }
        // The hex (-1, -1) is the engine's sign that no unit is left to follow. It is tested after
        // the refusal, so a refusal is still shown when both come together.
        if (next == HexPos(-1, -1))
            break;
        // Either hex may lie off the map, so each is checked on its own before it is redrawn and
        // sent.
        for (HexPos hex : {next, into})
            if (engine.Contains(hex.x, hex.y))
            {
                View().RedrawHex(hex.x, hex.y);
                SendHexContents(hex.x, hex.y);
            }
        if (StepDrewFire(unit))
            return false;
    }
    // Reached when the column is complete and also after a refusal, so the target hex is brought
    // up to date in both cases.
    View().RedrawHex(target.x, target.y);
    SendHexContents(target.x, target.y);
    return true;
}

void UnitsMenu::ShowStep(HexPos from, const Selection& moved, bool tunnel)
{
    // The moved selection carries the destination hex, which is why callers must note the starting
    // hex before the engine call.
    const HexPos to = moved.Hex();
    SetModified(true);
    PlayMovementSoundAt(to, moved.Data(), moved.Count(), false, tunnel);
    // Needed for more than display: the next step of a path takes its units and its starting hex
    // from this selection.
    SelectAtHex(moved);
    // The map alone is redrawn: the panel keeps the selection just made.
    RedrawAround(from.x, from.y);
    RedrawAround(to.x, to.y);
    SendTwoHexes(from.x, from.y, to.x, to.y);
    SendMovementSound(to.x, to.y, moved.Data(), moved.Count(), 0, tunnel ? 1 : 0);
}

bool UnitsMenu::StepDrewFire(const Selection& moved)
{
    // Both checks are made, whatever the first found.
    const bool mine = CheckMineAttack(moved);
    const bool fire = CheckTripFire(moved.Hex());
    return mine || fire;
}
