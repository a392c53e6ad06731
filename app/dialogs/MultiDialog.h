#pragma once

#include "Callback.h"
#include "List.h"
#include "Player.h"
#include "PlayerList.h"
#include "PlayerTree.h"

#include "controls/Button.h"
#include "controls/Static.h"
#include "window/Dialog.h"

#include <array>
#include <memory>

class Item;
class Units;

// The roster dialog of a network game (modeless, template "MultiDialog",
// caption "Multi-Player Dialog"): each side's players (lists 101 and 102)
// and organisations numbered by the player they are assigned to (trees 103
// and 104), and the buttons Assign (105), Deassign (110), Promote (111) and
// Switch (112). The dialog only shows the rosters and the selection; the
// play-mode layer owns the rosters and does the work in the callbacks, which
// read the selection from the dialog: the selected organisation, and the
// selected player's position and side.
//
// Assign and Deassign are enabled by the commander flag, Promote and Switch
// by the host flag. A tree leaves out the other side, and its own side when
// that side's view is under the opponent's fog of war.
class MultiDialog : public platform::Dialog
{
public:
    static constexpr const char* kTemplate = "MultiDialog";
    static constexpr int kPlayerList0 = 101;
    static constexpr int kPlayerList1 = 102;
    static constexpr int kTree0 = 103;
    static constexpr int kTree1 = 104;
    static constexpr int kAssign = 105;
    static constexpr int kPlayersLabel0 = 106;
    static constexpr int kPlayersLabel1 = 107;
    static constexpr int kAssignmentsLabel0 = 108;
    static constexpr int kAssignmentsLabel1 = 109;
    static constexpr int kDeassign = 110;
    static constexpr int kPromote = 111;
    static constexpr int kSwitch = 112;

    enum CallbackKind
    {
        SelectionChanged = 0,
        AssignPressed,
        DeassignPressed,
        PromotePressed,
        SwitchPressed,
        CallbackCount,
    };

    // Neither the engine nor the rosters are owned; both must outlive the dialog.
    MultiDialog(platform::Window* owner, const Units& engine, const std::array<List<Player>, 2>& rosters);
    ~MultiDialog() override;

    // The dialog owns the callback.
    void SetCallback(CallbackKind kind, std::unique_ptr<Callbackk> callback);
    void SetHostFlag(bool host);
    void SetCommanderFlag(bool commander);
    bool HostFlag() const { return m_host; }
    bool CommanderFlag() const { return m_commander; }

    // The selection the callbacks read: null, -1 and -1 when none.
    Item* SelectedOrganisation() const { return m_selectedOrganisation; }
    int SelectedPosition() const { return m_selectedPosition; }
    int SelectedSide() const { return m_selectedSide; }

    // A player was appended to the side's roster: its line is added and
    // selected, and its organisations numbered.
    void PlayerAdded(int side);
    // The rosters changed (a player removed, promoted, switched, done): both
    // lists are filled again and the trees renumbered; the selected player
    // is read again from the lists.
    void PlayersChanged();
    // The order of battle or the fog changed: both trees are built again.
    void RebuildTrees();
    // The assignments changed: the trees' numbers are set again.
    void RenumberTrees();

    PlayerList& PlayerListOf(int side) { return m_lists[static_cast<std::size_t>(side)]; }
    PlayerTree& PlayerTreeOf(int side) { return m_trees[static_cast<std::size_t>(side)]; }

    // Centres a dialog on the point at three quarters of its owner's width
    // and height (the roster and chat dialogs' place).
    static void PlaceLikeRoster(platform::Dialog& dialog);

    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    void OnControl(int id, platform::ControlEvent event) override;
    // Closing hides the dialog and clears the organisation selection (the
    // selection callback is told).
    void OnCancel() override;
    void OnOK() override;

private:
    void Invoke(CallbackKind kind);
    void EnableButtons();
    void ReadSelectedPlayer();
    void SelectOrganisation(Item* item);

    const Units& m_engine;
    const std::array<List<Player>, 2>& m_rosters;
    std::array<PlayerList, 2> m_lists;
    std::array<PlayerTree, 2> m_trees;
    Item* m_selectedOrganisation = nullptr;
    int m_selectedPosition = -1;
    int m_selectedSide = -1;
    std::array<std::unique_ptr<Callbackk>, CallbackCount> m_callbacks;
    platform::Button m_assign;
    platform::Button m_deassign;
    platform::Button m_promote;
    platform::Button m_switch;
    std::array<platform::Static, 4> m_labels;
    bool m_host = false;
    bool m_commander = false;
};
