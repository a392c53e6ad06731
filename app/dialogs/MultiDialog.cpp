/*
 * Shows two player lists and two organisation trees, and holds one selected player and one
 * selected organisation across both sides for the callbacks to read. A choice in a list only
 * updates the stored player, while a changed organisation also runs the selection callback. Roster
 * changes arrive through PlayerAdded and PlayersChanged, which refill lists from the rosters and
 * renumber the trees; RebuildTrees builds the trees anew and settles the organisation again. The
 * buttons change nothing here and just run their callbacks.
 */
#include "MultiDialog.h"

#include "GameNames.h"
#include "Item.h"
#include "Units.h"

#include <string>

using namespace platform;

MultiDialog::MultiDialog(Window* owner, const Units& engine, const std::array<List<Player>, 2>& rosters)
    : Dialog(kTemplate, owner), m_engine(engine), m_rosters(rosters), m_lists{PlayerList(0), PlayerList(1)},
      m_trees{PlayerTree(&engine.Order().Formations(), &rosters),
              PlayerTree(&engine.Order().Formations(), &rosters)}
{
    m_lists[0].attach(*this, kPlayerList0);
    m_lists[1].attach(*this, kPlayerList1);
    m_trees[0].attach(*this, kTree0);
    m_trees[1].attach(*this, kTree1);
    m_assign.attach(*this, kAssign);
    m_deassign.attach(*this, kDeassign);
    m_promote.attach(*this, kPromote);
    m_switch.attach(*this, kSwitch);
    m_labels[0].attach(*this, kPlayersLabel0);
    m_labels[1].attach(*this, kPlayersLabel1);
    m_labels[2].attach(*this, kAssignmentsLabel0);
    m_labels[3].attach(*this, kAssignmentsLabel1);
}

MultiDialog::~MultiDialog() = default;

void MultiDialog::SetCallback(CallbackKind kind, std::unique_ptr<Callbackk> callback)
{
    // A kind outside the enumeration is ignored and its callback destroyed with the parameter. A
    // null callback clears the kind, and Invoke then does nothing for it.
    if (kind >= 0 && kind < CallbackCount)
        m_callbacks[static_cast<std::size_t>(kind)] = std::move(callback);
}

void MultiDialog::SetHostFlag(bool host)
{
    m_host = host;
    EnableButtons();
}

void MultiDialog::SetCommanderFlag(bool commander)
{
    m_commander = commander;
    EnableButtons();
}

void MultiDialog::EnableButtons()
{
    m_assign.enable(m_commander);
    m_deassign.enable(m_commander);
    m_promote.enable(m_host);
    m_switch.enable(m_host);
}

void MultiDialog::PlaceLikeRoster(Dialog& dialog)
{
    const Window* owner = dialog.owner();
    if (!owner || !owner->isCreated())
    {
        dialog.centerOnOwner();
        return;
    }
    const Rect main = owner->windowRect();
    const Rect own = dialog.windowRect();
    // An owner at left 100 and 800 wide with a dialog 200 wide gives x = 100 + 600 - 100 = 600, so
    // the dialog spans 600 to 800 around the point 700.
    const int x = main.left + main.width() * 3 / 4 - own.width() / 2;
    const int y = main.top + main.height() * 3 / 4 - own.height() / 2;
    dialog.moveWindow(Rect{x, y, x + own.width(), y + own.height()});
}

bool MultiDialog::OnInitDialog()
{
    for (int side = 0; side < 2; ++side)
    {
        PlayerTree& tree = m_trees[static_cast<std::size_t>(side)];
        // The other side is hidden once here; RebuildTrees refreshes only the tree's own side,
        // whose fog can change while the dialog is up.
        tree.SetSideHidden(1 - side, true);
        tree.SetSideHidden(side, m_engine.IsAIFog(side));
        tree.CreateItemMap();
        tree.CreatePlayerImages();
        m_lists[static_cast<std::size_t>(side)].Setup();
        m_labels[static_cast<std::size_t>(side)].setText(std::string(SideName(side).c_str()) + " Players");
        m_labels[static_cast<std::size_t>(side + 2)].setText(std::string(SideName(side).c_str()) +
                                                             " Assignments");
    }
    RebuildTrees();
    for (int side = 0; side < 2; ++side)
        m_lists[static_cast<std::size_t>(side)].Fill(m_rosters[static_cast<std::size_t>(side)]);
    EnableButtons();
    PlaceLikeRoster(*this);
    return true;
}

void MultiDialog::RebuildTrees()
{
    for (int side = 0; side < 2; ++side)
    {
        PlayerTree& tree = m_trees[static_cast<std::size_t>(side)];
        tree.SetSideHidden(side, m_engine.IsAIFog(side));
        tree.BuildWithNumbers();
    }
    // The organisation selected before may be gone from the trees.
    Item* selected = m_trees[0].GetSelectedItem();
    // The second tree is asked only when the first has no selection. When neither has one, the
    // null passed on clears the stored organisation.
    if (!selected)
        selected = m_trees[1].GetSelectedItem();
    SelectOrganisation(selected);
}

void MultiDialog::RenumberTrees()
{
    for (PlayerTree& tree : m_trees)
        tree.Renumber();
}

void MultiDialog::PlayerAdded(int side)
{
    if (!IsSide(side))
        return;
    PlayerList& list = m_lists[static_cast<std::size_t>(side)];
    list.Fill(m_rosters[static_cast<std::size_t>(side)]);
    // The new player is taken to be the last line, which holds as long as players are appended to
    // the roster. An empty list leaves the selection alone.
    const int last = list.getCount() - 1;
    if (last >= 0)
    {
        list.setCurSel(last);
        m_selectedPosition = last;
        m_selectedSide = side;
    }
    RenumberTrees();
}

void MultiDialog::PlayersChanged()
{
    for (int side = 0; side < 2; ++side)
        m_lists[static_cast<std::size_t>(side)].Fill(m_rosters[static_cast<std::size_t>(side)]);
    // Has to follow the fills, because the position is read from the refilled list.
    ReadSelectedPlayer();
    RenumberTrees();
}

void MultiDialog::ReadSelectedPlayer()
{
    if (!IsSide(m_selectedSide))
    {
        m_selectedPosition = -1;
        m_selectedSide = -1;
        return;
    }
    const int line = m_lists[static_cast<std::size_t>(m_selectedSide)].getCurSel();
    m_selectedPosition = line;
    // Drops the side along with the line, so that no side stays selected without a player.
    if (line < 0)
        m_selectedSide = -1;
}

bool MultiDialog::OnCommand(int id)
{
    switch (id)
    {
    case kAssign:
        Invoke(AssignPressed);
        return true;
    case kDeassign:
        Invoke(DeassignPressed);
        return true;
    case kPromote:
        Invoke(PromotePressed);
        return true;
    case kSwitch:
        Invoke(SwitchPressed);
        return true;
    default:
        return Dialog::OnCommand(id);
    }
}

void MultiDialog::OnControl(int id, ControlEvent event)
{
    if (event != ControlEvent::SelectionChanged)
        return;
    if (id == kPlayerList0 || id == kPlayerList1)
    {
        const int side = id == kPlayerList0 ? 0 : 1;
        const int line = m_lists[static_cast<std::size_t>(side)].getCurSel();
        // Both lists share one stored selection, so a line chosen in one replaces the player
        // chosen in the other.
        m_selectedPosition = line;
        m_selectedSide = line >= 0 ? side : -1;
    }
    else if (id == kTree0 || id == kTree1)
        SelectOrganisation(m_trees[id == kTree0 ? 0 : 1].GetSelectedItem());
}

void MultiDialog::SelectOrganisation(Item* item)
{
    // The same item again runs no callback, so a rebuild that keeps the selection goes unnoticed
    // by the owner. A new item is stored before the callback runs, because the callback reads it
    // from the dialog.
    if (item == m_selectedOrganisation)
        return;
    m_selectedOrganisation = item;
    Invoke(SelectionChanged);
}

void MultiDialog::OnCancel()
{
    // The organisation is cleared, and its callback run, before the base class acts; the selected
    // player is left as it is.
    SelectOrganisation(nullptr);
    Dialog::OnCancel();
}

void MultiDialog::OnOK()
{
    // OK takes the same path as Cancel, so the organisation is cleared either way.
    OnCancel();
}

void MultiDialog::Invoke(CallbackKind kind)
{
    if (Callbackk* callback = m_callbacks[static_cast<std::size_t>(kind)].get())
        callback->Invoke();
}
