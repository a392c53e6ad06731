/*
 * Keeps one player list per side in m_rosters and carries each change to the roster dialog, the
 * session's host candidates and the other machines. Position in a list carries meaning: the first
 * player is the side's Commander, and the rest follow in the order they were added. AddPlayer,
 * Promote and SetAssignment change the local lists, while the button handlers go through
 * PromotePlayer, SwitchPlayer and the two organisation methods, which also send the change as a
 * text message. Joins, departures and host changes come from m_session, and the chat methods at
 * the end use the same message path.
 */
#include "ModemMenu.h"
#include "Referee.h"

#include "LoggedText.h"

#include "CommDialog.h"
#include "DirectPlaySession.h"
#include "KeyDialog.h"
#include "MultiDialog.h"

#include "Control.h"
#include "GameNames.h"
#include "Item.h"
#include "Logging.h"

#include <string>
#include <utility>
#include <vector>

namespace
{
const char* const kRosterCaption = "Multi-Player Message";
const char* const kCommanderText = "You are the Commander for your side";

// Peer names are shown at most this long.
constexpr std::size_t kShownNameLength = 79;

// Cuts the name for display only; the rosters and the roster messages keep it whole. A name of 100
// characters is shown as its first 79.
std::string ShownName(const String& name)
{
    return std::string(name.c_str()).substr(0, kShownNameLength);
}

// The result points into the list itself, so it is good only until that node is removed. An id
// that is not in the roster gives null.
List<Player>::Node* FindPlayer(List<Player>& roster, std::uint32_t id)
{
    for (List<Player>::Node* p = roster.First(); p; p = p->next)
        if (p->value.id == id)
            return p;
    return nullptr;
}

// The name goes last because it may contain spaces: letter 'd', side 1, id 7 and name "Ann Lee"
// give "d 1 7 Ann Lee".
std::string PlayerMessage(char letter, int a, std::uint32_t b, const String& name)
{
    std::string text(1, letter);
    text += ' ';
    text += std::to_string(a);
    text += ' ';
    text += std::to_string(b);
    text += ' ';
    text += name.c_str();
    return text;
}
} // namespace

// Collects every formation whose nationality belongs to the side, in the engine's own order. The
// list holds pointers to the engine's items, not copies of them. The const_cast is there only to
// reach Engine() from a const method.
List<const Item*> ModemMenu::DealOrganisations(int side) const
{
    List<const Item*> organisations;
    const Control& engine = const_cast<ModemMenu*>(this)->Engine();
    for (const ListNode<Item*>* n = engine.Order().Formations().First(); n; n = n->next)
        if (n->value && SideOfNationality(n->value->Nationality()) == side)
            organisations.Append(n->value);
    return organisations;
}

// The first line holds side, player id and count, then comes one organisation id per line: side 0,
// player 7 and items 15 and 23 give "t 0 7 2", "15", "23". A null entry is written as -1 so that
// the count still matches the lines that follow. An empty list gives a count of 0 and no further
// lines.
String ModemMenu::AssignmentMessage(int side, std::uint32_t id, const List<const Item*>& organisations)
{
    std::string text = "t ";
    text += std::to_string(side);
    text += ' ';
    text += std::to_string(id);
    text += ' ';
    text += std::to_string(organisations.Count());
    for (const ListNode<const Item*>* o = organisations.First(); o; o = o->next)
    {
        text += '\n';
        text += std::to_string(o->value ? o->value->Id() : -1);
    }
    return String(text.c_str());
}

// Puts the player at the end of the side's roster, taking it out of whichever roster held it
// before. A player who is added again therefore loses its old place and its organisations.
void ModemMenu::AddPlayer(const String& name, int side, std::uint32_t id)
{
    if (!IsSide(side))
        return;
    // A player stands in one roster only.
    RemovePlayer(id);
    List<Player>& roster = m_rosters[static_cast<std::size_t>(side)];
    Player player;
    player.id = id;
    player.name = name;
    // Tested after the removal above, so a side's only player who is added again also counts as
    // the first one. The first player commands the side and starts with all its organisations;
    // later ones start with none.
    if (roster.IsEmpty())
        player.organisations = DealOrganisations(side);
    roster.Append(std::move(player));
    m_rosterDialog->PlayerAdded(side);
    if (m_mode == Host)
        SendRemoteMessage(String(PlayerMessage('d', side, id, name).c_str()));
    else if (!m_sameSide && m_session && id == LocalPlayerId() && roster.Count() == 1)
    {
        // The first caller of the other side commands it and chooses the
        // key of the network battle file.
        MessageBoxX(kCommanderText, kRosterCaption, MB_OK);
        m_commanderFlag = true;
        m_rosterDialog->SetCommanderFlag(true);
        KeyDialog dialog(this);
        SendSessionKey(dialog.doModal() == IDOK ? dialog.Key() : std::string());
    }
    if (side != m_localSide && roster.Count() > 1)
        m_scrollToEnemy = false;
    // RemovePlayer publishes only when it found the player, and at that moment the player is in no
    // roster, so the list has to go out again after the append.
    PublishHostCandidates();
    if (m_session)
        UpdateControlIndicator();
}

void ModemMenu::PublishHostCandidates()
{
    // A peer that greeted but joined no side has been given no battle to
    // keep and no roster: were it the oldest, the others would take its
    // battle as theirs.
    if (!m_session)
        return;
    std::vector<std::uint32_t> ids;
    for (const List<Player>& roster : m_rosters)
        for (const ListNode<Player>* p = roster.First(); p; p = p->next)
            ids.push_back(p->value.id);
    m_session->SetHostCandidates(ids);
}

// Does nothing at all for an id in neither roster, so AddPlayer can call it for a newcomer. When
// the first player goes, the next one in the list becomes Commander simply by position; this
// method tells nobody, so a caller that cares must compare before and after, as OnPlayerLeft does.
void ModemMenu::RemovePlayer(std::uint32_t id)
{
    bool removed = false;
    for (List<Player>& roster : m_rosters)
        if (List<Player>::Node* p = FindPlayer(roster, id))
        {
            // Its organisations stay unassigned until the Commander deals them.
            roster.Remove(p);
            removed = true;
        }
    if (!removed)
        return;
    PublishHostCandidates();
    RebuildRosterViews();
    RefreshCommandedHighlight();
}

// Moves the player at a 1-based position to the front, and the others keep their order: position 3
// of A, B, C gives C, A, B. The old Commander stays in the roster as second. Nothing is sent from
// here; PromotePlayer does that.
void ModemMenu::Promote(int position, int side)
{
    if (!IsSide(side) || position < 1)
        return;
    List<Player>& roster = m_rosters[static_cast<std::size_t>(side)];
    List<Player>::Node* node = roster.FindNth(position);
    if (!node || node == roster.First())
        return;
    const std::uint32_t local = LocalPlayerId();
    const bool wasCommander = m_session && roster.First()->value.id == local;
    // The value is moved out first because Remove takes the node away. The player's organisations
    // and flags travel with it.
    Player player = std::move(node->value);
    roster.Remove(node);
    roster.Prepend(std::move(player));
    RebuildRosterViews();
    if (m_mode != Host && m_session)
    {
        // Comparing the state before and after means that a promotion between two other players
        // shows no box here.
        const bool isCommander = roster.First()->value.id == local;
        if (wasCommander && !isCommander)
        {
            m_commanderFlag = false;
            m_rosterDialog->SetCommanderFlag(false);
            MessageBoxX("You have been demoted from Commander of your side", kRosterCaption, MB_OK);
        }
        else if (!wasCommander && isCommander)
        {
            m_commanderFlag = true;
            m_rosterDialog->SetCommanderFlag(true);
            MessageBoxX("You have been promoted to Commander of your side", kRosterCaption, MB_OK);
        }
    }
    if (m_session)
        UpdateControlIndicator();
}

// Replaces the player's whole list rather than adding to it, so applying the same assignment twice
// changes nothing further. An id that is not in that side's roster is ignored.
void ModemMenu::SetAssignment(std::uint32_t id, int side, const List<const Item*>& organisations)
{
    if (!IsSide(side))
        return;
    bool changed = false;
    for (ListNode<Player>* p = m_rosters[static_cast<std::size_t>(side)].First(); p; p = p->next)
        if (p->value.id == id)
        {
            p->value.organisations = organisations;
            changed = true;
        }
    if (!changed)
        return;
    RebuildRosterViews();
    if (side == m_localSide)
        RefreshCommandedHighlight();
    if (m_session && id == LocalPlayerId())
    {
        ShowRosterDialog();
        MessageBoxX("Your org assignments have been changed", kRosterCaption, MB_OK);
    }
}

// Leaves m_localSide as it is; TakeRecordedView changes it right after the swap, so that the local
// player's roster stays the local one.
void ModemMenu::SwapSideRosters()
{
    std::swap(m_rosters[0], m_rosters[1]);
    RebuildRosterViews();
}

void ModemMenu::MarkPlayerDone(std::uint32_t id, int side)
{
    if (!IsSide(side))
        return;
    if (List<Player>::Node* p = FindPlayer(m_rosters[static_cast<std::size_t>(side)], id))
    {
        p->value.flags |= Player::kDone;
        RebuildRosterViews();
    }
}

// The rosters are emptied before the host is added, so AddPlayer finds its side empty, puts the
// host first and deals it every organisation of that side.
void ModemMenu::ResetSession()
{
    for (List<Player>& roster : m_rosters)
        roster.Clear();
    PublishHostCandidates();
    m_commanderFlag = false;
    m_holdsSessionBattle = false;
    m_resyncAnswers.clear();
    m_rosterDialog->SetHostFlag(m_mode == Host);
    m_rosterDialog->SetCommanderFlag(false);
    RebuildRosterViews();
    UpdateControlIndicator();
    m_scrollToEnemy = true;
    if (m_mode == Host && m_session)
    {
        AddPlayer(m_session->PlayerName(), m_localSide, LocalPlayerId());
        // AddPlayer sets this flag only for a caller, so the host's own is set here.
        m_commanderFlag = true;
        m_rosterDialog->SetCommanderFlag(true);
    }
}

// Each player's 'd' message goes ahead of its 't' message, because SetAssignment drops an
// assignment for an id the roster does not hold yet. Players go out in roster order, which keeps
// the Commander first when they are appended in turn.
void ModemMenu::SendRosterTo(std::uint32_t id)
{
    for (int side = 0; side < SideCount; ++side)
        for (const ListNode<Player>* p = m_rosters[static_cast<std::size_t>(side)].First(); p; p = p->next)
        {
            SendRemoteMessageTo(String(PlayerMessage('d', side, p->value.id, p->value.name).c_str()), id);
            SendRemoteMessageTo(AssignmentMessage(side, p->value.id, p->value.organisations), id);
        }
}

// --- The roster dialog's buttons -----------------------------------------------------------------

void ModemMenu::AssignOrganisation(const Item* organisation, int position, int side)
{
    // A position past the end of the roster also gives null and ends in the same notice as no
    // selection.
    List<Player>::Node* player =
        IsSide(side) && position >= 1 ? m_rosters[static_cast<std::size_t>(side)].FindNth(position) : nullptr;
    if (!organisation || !player)
    {
        ShowMessage("No selections have been made for assignment");
        return;
    }
    if (side != m_localSide)
    {
        ShowMessage("Cannot make assignments for other side");
        return;
    }
    if (SideOfNationality(organisation->Nationality()) != side)
    {
        ShowMessage("Cannot make assignments across sides");
        return;
    }
    const std::uint32_t id = player->value.id;
    // The organisation leaves whoever held it first.
    DeassignOrganisation(organisation);
    // Looked up again by id, because DeassignOrganisation has refreshed the dialog and sent a
    // message since the first lookup.
    player = FindPlayer(m_rosters[static_cast<std::size_t>(side)], id);
    if (!player)
        return;
    player->value.organisations.Append(organisation);
    RebuildRosterViews();
    RefreshCommandedHighlight();
    // Moving an organisation from one player to another sends two messages: the old holder's
    // shortened list from DeassignOrganisation, then this longer one.
    SendRemoteMessage(AssignmentMessage(side, id, player->value.organisations));
}

// Acts only for the local side and stops at the first holder, since AssignOrganisation leaves an
// organisation with one player. If nobody holds it, nothing is sent.
void ModemMenu::DeassignOrganisation(const Item* organisation)
{
    if (!organisation || SideOfNationality(organisation->Nationality()) != m_localSide)
        return;
    for (ListNode<Player>* p = m_rosters[static_cast<std::size_t>(m_localSide)].First(); p; p = p->next)
        if (ListNode<const Item*>* held = p->value.organisations.Find(organisation))
        {
            p->value.organisations.Remove(held);
            RebuildRosterViews();
            RefreshCommandedHighlight();
            SendRemoteMessage(AssignmentMessage(m_localSide, p->value.id, p->value.organisations));
            return;
        }
}

void ModemMenu::PromotePlayer(int position, int side)
{
    // Turns away the same positions that Promote would ignore, so no message goes out for a
    // promotion that changes nothing.
    if (!IsSide(side) || position <= 1 || position > m_rosters[static_cast<std::size_t>(side)].Count())
        return;
    Promote(position, side);
    // The message names a position, not an id: "y 3 1" is the third player of side 1. It picks the
    // same player elsewhere only where the rosters stand in the same order.
    SendRemoteMessage(String(("y " + std::to_string(position) + " " + std::to_string(side)).c_str()));
}

void ModemMenu::SwitchPlayer(int position, int side)
{
    if (!IsSide(side) || position < 1)
        return;
    const List<Player>::Node* node = m_rosters[static_cast<std::size_t>(side)].FindNth(position);
    // The local player cannot switch itself.
    if (!node || (m_session && node->value.id == LocalPlayerId()))
        return;
    // Id and name are copied because AddPlayer removes the node they come from. The player arrives
    // at the end of the other roster without its organisations, or as its Commander with all of
    // that side's if the roster was empty.
    const std::uint32_t id = node->value.id;
    const String name = node->value.name;
    const int other = OtherSide(side);
    AddPlayer(name, other, id);
    RefreshCommandedHighlight();
    SendRemoteMessage(String(PlayerMessage('u', other, id, name).c_str()));
}

// --- Commanded units ------------------------------------------------------------------------------

void ModemMenu::GetCommandedUnits(List<const Item*>& mine, List<const Item*>& others) const
{
    // Both lists are cleared before the session check, so without a session the caller gets two
    // empty lists and not old contents.
    mine.Clear();
    others.Clear();
    if (!m_session)
        return;
    const std::uint32_t local = LocalPlayerId();
    // Organisations that no player of the local side holds end up in neither list.
    for (const ListNode<Player>* p = m_rosters[static_cast<std::size_t>(m_localSide)].First(); p; p = p->next)
        (p->value.id == local ? mine : others).AppendAll(p->value.organisations);
}

void ModemMenu::HighlightCommandedUnits()
{
    List<const Item*> mine;
    List<const Item*> others;
    GetCommandedUnits(mine, others);
    View().SetCommandedHighlight(mine, others);
}

void ModemMenu::RefreshCommandedHighlight()
{
    // The highlight shows only the local side's assignments: it is rebuilt
    // whenever it is shown.
    if (View().CurrentHighlightMode() == ForcesDraw::HighlightCommanded)
        HighlightCommandedUnits();
}

void ModemMenu::RebuildRosterViews()
{
    // The roster dialog shows the rosters as they stand: it is refilled from
    // them whenever they change.
    m_rosterDialog->PlayersChanged();
}

void ModemMenu::ShowRosterDialog()
{
    m_rosterDialog->SetHostFlag(m_mode == Host);
    m_rosterDialog->SetCommanderFlag(m_commanderFlag);
    if (m_rosterDialog->isCreated())
    {
        m_rosterDialog->PlayersChanged();
        m_rosterDialog->show(true);
    }
    else
        m_rosterDialog->createModeless();
}

void ModemMenu::OnRosterSelection()
{
    HighlightOrganization(m_rosterDialog->SelectedOrganisation());
}

void ModemMenu::OnAssignPressed()
{
    const MultiDialog& d = *m_rosterDialog;
    // The dialog counts positions from 0 and the rosters from 1, so row 0 becomes position 1. A
    // selection of -1 would become 0, which AssignOrganisation refuses.
    AssignOrganisation(d.SelectedOrganisation(), d.SelectedPosition() + 1, d.SelectedSide());
}

void ModemMenu::OnDeassignPressed()
{
    DeassignOrganisation(m_rosterDialog->SelectedOrganisation());
}

void ModemMenu::OnPromotePressed()
{
    PromotePlayer(m_rosterDialog->SelectedPosition() + 1, m_rosterDialog->SelectedSide());
}

void ModemMenu::OnSwitchPressed()
{
    SwitchPlayer(m_rosterDialog->SelectedPosition() + 1, m_rosterDialog->SelectedSide());
}

// --- Session notices -------------------------------------------------------------------------------

void ModemMenu::OnPlayerJoined()
{
    if (!m_session)
        return;
    // Name and id are both taken before either is tested, so an incomplete notice does not leave
    // its other half behind for the next one.
    const std::optional<String> name = m_session->PopPlayerName();
    const std::uint32_t id = m_session->PopPlayerId();
    if (!name || id == 0)
        return;
    const std::string text = "Player '" + ShownName(*name) + "' has joined the game";
    ShowStatusText(text.c_str());
    m_peerNames[id] = ShownName(*name);
    if (m_mode != Host)
        return;
    // A host still waiting for the key has no battle to send yet, but the
    // newcomer must learn who plays which side: the receivers take each
    // message only from a player of the side it belongs to.
    if (!m_hostWaiting)
        SendFullStateTo(id);
    SendRosterTo(id);
}

void ModemMenu::OnPlayerLeft()
{
    if (!m_session)
        return;
    const std::optional<String> name = m_session->PopPlayerName();
    const std::uint32_t id = m_session->PopPlayerId();
    if (!name || id == 0)
        return;
    ForgetRefusals(id);
    RemoteReferee().SenderLeft(id);
    m_peerNames.erase(id);
    m_resyncAnswers.erase(id);
    const std::string text = "Player '" + ShownName(*name) + "' has left the game";
    bool seen = false;
    for (List<Player>& roster : m_rosters)
        seen = seen || FindPlayer(roster, id) != nullptr;
    if (!seen)
    {
        // A peer that left before it joined either side: no player saw it
        // play, so a box would only interrupt the game.
        LogMessage(LOG_TO_PROGRAM, false, LOG_NOTICE, ID_INFO, __FILE__, __LINE__, "ModemMenu::OnPlayerLeft",
                   "%s (player %u, before it joined a side)", LoggedText(text.c_str()).c_str(),
                   static_cast<unsigned>(id));
        return;
    }
    // Must be read before RemovePlayer: if the departing player was first and the local player
    // second, the removal itself makes the local player Commander.
    const bool wasCommander = IsCommander(m_localSide);
    RemovePlayer(id);
    if (!wasCommander && IsCommander(m_localSide))
    {
        m_commanderFlag = true;
        m_rosterDialog->SetCommanderFlag(true);
        // Only noted here and told by ShowPlayersLeft, so the news follows the box about the
        // departure, even when that box is held back below.
        m_commanderToTell = true;
    }
    if (m_leftBoxShown)
    {
        // A box of leaving is up or has just closed: this one is told of
        // with the others that come meanwhile, once the box is answered.
        m_gatheredLeft.push_back(text);
        return;
    }
    m_leftBoxShown = true;
    ShowPlayersLeft(text);
}

void ModemMenu::ShowPlayersLeft(const std::string& text)
{
    MessageBoxX(text.c_str(), kRosterCaption, MB_OK);
    if (!m_commanderToTell)
        return;
    // Cleared before the box opens, so a further notice handled while it is up does not announce
    // the command twice.
    m_commanderToTell = false;
    MessageBoxX(kCommanderText, kRosterCaption, MB_OK);
    UpdateControlIndicator();
}

void ModemMenu::OnHostChanged()
{
    if (!m_session)
        return;
    // The same-side flag tells the messages meant for one side apart: it is
    // taken again relative to the new host.
    const std::uint32_t host = m_session->HostId();
    // If the new host stands in neither roster, m_sameSide keeps its earlier value.
    for (int side = 0; side < SideCount; ++side)
        if (FindPlayer(m_rosters[static_cast<std::size_t>(side)], host))
            m_sameSide = side == m_localSide;
    if (!m_session->IsHost())
        return;
    MessageBoxX("You are now the host computer", kRosterCaption, MB_OK);
    m_mode = Host;
    m_rosterDialog->SetHostFlag(true);
    UpdateControlIndicator();
    UpdateStatusText();
}

// --- Chat -----------------------------------------------------------------------------------------

void ModemMenu::ShowChatDialog()
{
    if (!m_session)
        return;
    m_chat->SetPlayerName(ShownName(m_session->PlayerName()).c_str());
    if (m_chat->isCreated())
        m_chat->show(true);
    else
        m_chat->createModeless();
}

// Logs the line locally, then sends it. For Ann writing "hi" to her side only, with m_sameSide
// set, the log gets "(Ann): hi" and the message is "c 1 1 (Ann): hi"; to everyone it is "c 0 1
// Ann: hi".
void ModemMenu::SendChatLine(const String& text, bool sideOnly)
{
    if (!m_session)
        return;
    const std::string name = ShownName(m_session->PlayerName());
    const std::string typed = std::string(text.c_str()).substr(0, CommDialog::kMaxInput);
    std::string line = sideOnly ? "(" : "";
    line += name;
    line += sideOnly ? "): " : ": ";
    line += typed;
    AddChatLine(String(line.c_str()));
    std::string message = "c ";
    message += sideOnly ? '1' : '0';
    message += ' ';
    message += m_sameSide ? '1' : '0';
    message += ' ';
    message += line;
    SendRemoteMessage(String(message.c_str()));
}

void ModemMenu::OnChatSend()
{
    // The dialog has logged the line it composed; the others get it.
    std::string message = "c ";
    message += m_chat->SideOnly() ? '1' : '0';
    message += ' ';
    message += m_sameSide ? '1' : '0';
    message += ' ';
    message += m_chat->Line().c_str();
    SendRemoteMessage(String(message.c_str()));
}

void ModemMenu::AddChatLine(const String& line)
{
    // In a session the first line opens the chat dialog if it has not been created yet. Without a
    // session the line is still added, but no dialog appears.
    if (m_session && !m_chat->isCreated())
        ShowChatDialog();
    m_chat->AddLine(line);
}

const String& ModemMenu::ChatLog() const
{
    return m_chat->LogText();
}
