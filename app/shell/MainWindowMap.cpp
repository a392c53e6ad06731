/*
 * Turns mouse events on the map into commands. The constructor installs four callbacks in the map
 * view, and each handler reads the hot spot and target from the view when it needs them. Right
 * press and drag end choose between fire, assault and movement by the same tests, in the same
 * order, and both refuse to act while the side is not under local control.
 */
#include "MainWindow.h"

#include "Callback.h"
#include "Control.h"
#include "GameNames.h"
#include "HexGeometry.h"

namespace
{

// The side of the hex's units; -1 for an empty hex.
int OccupantSide(const Control& engine, HexPos hex)
{
    // Contains has to be asked first, since it keeps a position off the map from reaching StackAt.
    if (!engine.Contains(hex.x, hex.y) || engine.StackAt(hex.x, hex.y).IsEmpty())
        return -1;
    return SideOfNationality(engine.HexNationality(hex.x, hex.y));
}

} // namespace

// Each callback keeps this window's pointer, so the view must not call them once the window is
// gone.
void MainWindow::InstallMapCallbacks()
{
    MapView& view = View();
    view.SetLeftDownCallback(std::make_unique<ClassCallbackk<MainWindow>>(this, &MainWindow::OnMapLeftDown));
    view.SetDoubleClickCallback(std::make_unique<ClassCallbackk<MainWindow>>(this, &MainWindow::OnMapDoubleClick));
    view.SetRightDownCallback(std::make_unique<ClassCallbackk<MainWindow>>(this, &MainWindow::OnMapRightDown));
    view.SetDragEndCallback(std::make_unique<ClassCallbackk<MainWindow>>(this, &MainWindow::OnMapDragEnd));
}

void MainWindow::OnMapLeftDown()
{
    RefreshAfterChange();
    RedrawChangedHexes();
    View().HideHexMessage(false);
    SyncHexInfo();
}

void MainWindow::OnMapDoubleClick()
{
    SelectAllAtHotSpot();
}

// The test is not symmetric: the active unit is required in the target hex only. Two occupied
// hexes of opposite sides at distance 2 fail, as do neighbours of one side.
bool MainWindow::IsAdjacentEnemy(HexPos from, HexPos to)
{
    const Control& engine = Engine();
    const int a = OccupantSide(engine, from);
    const int b = OccupantSide(engine, to);
    // An empty hex belongs to no side, never to the other one.
    return a >= 0 && b >= 0 && b == OtherSide(a) && engine.HexHasActiveUnit(to.x, to.y) &&
           HexDistance(from.x, from.y, to.x, to.y) == 1;
}

// An armed support call goes before everything else, then fire mode (0), then an assault on an
// adjacent enemy; a step is what remains. The refresh and the hiding of the hex message happen
// even when the command is refused.
void MainWindow::OnMapRightDown()
{
    RefreshAfterChange();
    View().HideHexMessage(false);
    const HexPos hot = View().HotSpot();
    const HexPos target = View().Target();
    if (!IsLocalControl())
    {
        ShowMessage("Invalid command while under Remote Control");
        return;
    }
    if (IsTargetingArmed())
        CallSupportAtHex();
    else if (GetMoveFireMode() == 0)
        FireAtHex();
    else if (IsAdjacentEnemy(hot, target))
        Assault();
    else
        StepToHex(target.x, target.y);
}

void MainWindow::OnMapDragEnd()
{
    const HexPos hot = View().HotSpot();
    const HexPos target = View().Target();
    // Tested before the selection, so a drag does not even move the hot spot while the side is
    // under remote control.
    if (!IsLocalControl())
    {
        ShowMessage("Invalid command while under Remote Control");
        return;
    }
    // With no units selected there is nothing to fire or move, and the drag just carries the hot
    // spot to its end.
    if (Panel().GetSelectedPositions().empty())
        SetHotSpot(target.x, target.y);
    else if (GetMoveFireMode() == 0)
        FireAtHex();
    else if (IsAdjacentEnemy(hot, target))
        Assault();
    else
        DragMoveTo(target.x, target.y);
}
