#pragma once

#include "PhaseMenu.h"

#include "HexPos.h"
#include "List.h"
#include "Selection.h"
#include "String.h"

#include <memory>
#include <vector>

class TargetingDialog;

// The main-window layer of the unit commands: the Command menu (unload,
// load, turns, ground, weapon load, hold fire, smoke, gas masks, timer,
// removal, undo), the Leader menu (rally, support, charge), the keypad steps,
// and the moves the map's callbacks hand over: direct fire at a hex, the
// armed support mission fired at a hex, one-hex steps and moves along a path,
// each also as a column. Every command works on the counters selected in the
// panel at the hot-spot hex, checks control and command, calls the engine,
// then redraws, plays the sounds, sends the change to the other machines,
// marks the battle modified and plays any mine attack and opportunity fire
// the change drew.
//
// No command runs while a playback is busy. The modeless Targeting dialog
// lives with the window's dialogs; while it is armed the right click fires
// the mission, and every way it is disarmed gives back the move/fire mode it
// found.
class UnitsMenu : public PhaseMenu
{
public:
    UnitsMenu();
    ~UnitsMenu() override;

    bool OnCommand(unsigned id) override;
    void OnUpdateCommand(unsigned id, platform::CommandState& state) override;
    void CreateDialogs() override;
    void DestroyDialogs() override;
    void HidePopups() override;
    int OnCreate() override;

    // --- What the map's callbacks hand over ------------------------------------------

    // Direct fire of the selection from the hot spot at the view's target hex.
    void FireAtHex();
    // The armed support mission fired at the view's target hex.
    void CallSupportAtHex();
    // One-hex step of the selection to (x, y); a column step with Alt held.
    void StepToHex(int x, int y);
    // A move of the selection along a path to (x, y); a column move with Alt
    // held.
    void DragMoveTo(int x, int y);

    TargetingDialog* Targeting() const { return m_targeting.get(); }
    bool IsTargetingArmed() const;
    // Arms the Targeting dialog for a mission called from the caller hex
    // (the support command's last step) and switches to fire mode; the mode
    // before the first arming is what every disarming gives back.
    void ArmTargeting(const UnitItem* item, int shots, HexPos caller);
    // Disarms and hides the dialog and gives back the move/fire mode.
    void DisarmTargeting();

protected:
    // The hot spot's selection: the hex and the 1-based positions of the
    // panel's selected counters (none when the panel shows another hex).
    Selection HotSpotSelection();
    // Whether the local player commands the selected counters; the refusal
    // shown when not.
    bool CheckCommanded(const Selection& selection);
    // The panel selects the counters (1-based positions) at their hex.
    void SelectAtHex(const Selection& selection);
    // True when a playback is in progress: the player's commands wait
    // until it is over (they are refused without a word).
    bool RefusedWhileBusy();
    bool MayMoveFromMap();
    // The 1-based positions as the panel's 0-based ones.
    static std::vector<int> ZeroBased(const Selection& selection);

private:
    // --- Movement (UnitsMenuMoves.cpp) ---------------------------------------------------

    void PathMove(HexPos target);
    void ColumnMove(HexPos target);
    bool UnitStep(HexPos target, bool tunnel);
    bool ColumnStep(HexPos target);
    // After a successful move into the hex: modified, sound, selection,
    // redraws and the messages.
    void ShowStep(HexPos from, const Selection& moved, bool tunnel);
    // The mine and opportunity-fire checks after a step; true when either
    // happened.
    bool StepDrewFire(const Selection& moved);

    // --- Commands (UnitsMenu.cpp; the Leader menu and the keypad in
    // UnitsMenuLeaders.cpp) --------------------------------------------------------------

    void OnTurn(bool clockwise);
    void OnGround();
    void OnLoad();
    void OnUnload();
    void OnWeaponLoad();
    void OnHoldFire();
    void OnMakeSmoke();
    void OnGasMasks();
    void OnToggleTimer();
    void OnRemove();
    void OnUndo();
    void OnRally();
    void OnSupport();
    void OnCharge();
    void OnKeypadStep(unsigned id);

    // The checks the toggles share, in their order: remote control, empty
    // selection, the hot spot's side, command. The texts are the command's.
    bool CheckToggle(const Selection& selection, const char* remote, const char* empty, const char* otherSide);
    // After a toggle: the selection restored, the hex sent, modified.
    void FinishToggle(const Selection& selection);
    // The Targeting dialog's cancel: the move/fire mode goes back.
    void OnTargetingCancelled();

    std::unique_ptr<TargetingDialog> m_targeting;
};
