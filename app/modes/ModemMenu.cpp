/*
 * Runs the play modes of the main window: network host and caller, play by e-mail, hot seat and
 * recording. Host and caller open their new session before CloseMode ends the old mode, while
 * e-mail and hot seat leave the old mode first and then open the action log. Whoever may act is
 * worked out from m_mode, from m_localSide against the engine's side to move, and from the
 * rosters, whose first entry is the side's Commander. Menu commands come in through OnCommand and
 * session events through OnMessage, which handles one notice at a time and holds back the rest.
 * Each change of mode ends in UpdateControlIndicator or ResetView, so that the arrow, the turn
 * timer and the view follow m_mode.
 */
#include "ModemMenu.h"

#include "CommDialog.h"
#include "DirectPlaySession.h"
#include "EditionIdentity.h"
#include "IPAddressDialog.h"
#include "KeyDialog.h"
#include "MapStatus.h"
#include "MultiDialog.h"
#include "PlayerDialog.h"
#include "Referee.h"
#include "TimerDialog.h"
#include "XCFileDialog.h"

#include "Callback.h"
#include "Control.h"
#include "CountStack.h"
#include "GameFiles.h"
#include "GameNames.h"
#include "Logging.h"
#include "UnitItem.h"
#include "WaitCursor.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace
{
// The refusals of the Mode menu, shown in the status bar.
const char* const kCampaignRefusal = "Special mode cannot be invoked during campaign battle";
const char* const kKeyRefusal = "Encryption keys are only used with modem callers";
const char* const kKeyNotCommander = "Only the Commander of the side opposing the host chooses the encryption key";
const char* const kResyncNoModem = "Resync only applies when using modem";
const char* const kResyncRemote = "Resync can only be performed under local control";
const char* const kRestartInMode = "Restart cannot be used when special mode is on";
const char* const kNoReplay = "No replay file is currently open";
const char* const kNoChat = "Comm dialog only available when modem is being used";
const char* const kTimerNoSession = "Timer can only be established under network play";
const char* const kTimerNotHost = "Only the host can establish timer";
const char* const kNoRoster = "Multi-Player dialog only available under network play";

// The action log of play by e-mail and hot seat, in the game folder.
const char* const kPbemLogFile = "pbemail.yyy";

const char* const kDirectPlayCaption = "Direct Play Error";
const char* const kInitError = "Error initializing Direct Play";
const char* const kHostError = "Error establishing system as host";
const char* const kCallerError = "Error establishing system as caller";

// The side a unit of the order of battle plays for; -1 for none.
int SideOf(const Item* item)
{
    return item ? SideOfNationality(item->Nationality()) : -1;
}
} // namespace

// m_rosters is declared before both dialogs in the class, so it is already constructed when the
// roster dialog is given it. Moving the members about in the header would change that order.
ModemMenu::ModemMenu()
    : m_chat(std::make_unique<CommDialog>(this, String(),
                                          std::make_unique<ClassCallbackk<ModemMenu>>(this, &ModemMenu::OnChatSend))),
      m_rosterDialog(std::make_unique<MultiDialog>(this, Engine(), m_rosters))
{
    using Kind = MultiDialog::CallbackKind;
    const std::pair<Kind, void (ModemMenu::*)()> callbacks[] = {
        {MultiDialog::SelectionChanged, &ModemMenu::OnRosterSelection},
        {MultiDialog::AssignPressed, &ModemMenu::OnAssignPressed},
        {MultiDialog::DeassignPressed, &ModemMenu::OnDeassignPressed},
        {MultiDialog::PromotePressed, &ModemMenu::OnPromotePressed},
        {MultiDialog::SwitchPressed, &ModemMenu::OnSwitchPressed},
    };
    for (const auto& [kind, operation] : callbacks)
        m_rosterDialog->SetCallback(kind, std::make_unique<ClassCallbackk<ModemMenu>>(this, operation));
}

ModemMenu::~ModemMenu()
{
    // CloseMode is not used here, since it would also reset the view, update the status bar and
    // perhaps show a box while the window is being destroyed. The log streams close themselves.
    if (m_session)
    {
        m_session->Close();
        m_session.reset();
    }
}

bool ModemMenu::IsEncryptedPbem() const
{
    // A campaign battle is never enciphered, whatever the setting or the file read says. The
    // answer depends on m_mode, so the mode must be set before anyone asks where the action log
    // belongs.
    return m_mode == Pbem && (m_pbemEncryption || m_encipheredFile) && !IsCampaignBattle();
}

std::uint32_t ModemMenu::LocalPlayerId() const
{
    return m_session ? m_session->LocalId() : 0;
}

// --- Mode predicates and command checks ------------------------------------------------------

bool ModemMenu::IsLocalControl()
{
    // Tested before the mode, so that a replay takes control away even in normal play and
    // recording, where the default case below would give it.
    if (IsReplaying())
        return false;
    // With m_localSide 0 and side 1 to move this is false, and host, caller, hot seat and e-mail
    // play all report remote control.
    const bool moving = m_localSide == Engine().Side();
    switch (m_mode)
    {
    case Host:
    case Caller:
    case HotSeat:
        return moving;
    case Pbem:
        return moving && !m_completed;
    default:
        return true;
    }
}

bool ModemMenu::IsCommander(int side) const
{
    // Without a session nobody is a Commander here. A caller that wants free command outside
    // network play tests m_session itself, as IsLocalCommander does.
    if (!IsSide(side) || !m_session)
        return false;
    // The order of the roster carries the rank: its first player is the Commander, so whatever
    // reorders the list also changes who commands.
    const ListNode<Player>* first = m_rosters[static_cast<std::size_t>(side)].First();
    return first && first->value.id == LocalPlayerId();
}

bool ModemMenu::IsLocalCommander()
{
    return IsLocalControl() && (!m_session || IsCommander(m_localSide));
}

// The result is 64 bits wide so that -1 for "nobody" cannot be mistaken for a player id, which
// takes up all 32 unsigned bits.
std::int64_t ModemMenu::UnitOwner(const UnitItem* unit) const
{
    const int side = SideOf(unit);
    if (!IsSide(side))
        return -1;
    // The search runs over all players and keeps the narrowest holder found so far. If one player
    // holds a corps and another a division of that corps, a unit of the division belongs to the
    // second player and the rest of the corps to the first, whichever of them comes first in the
    // roster.
    std::int64_t owner = -1;
    const Item* held = nullptr;
    for (const ListNode<Player>* p = m_rosters[static_cast<std::size_t>(side)].First(); p; p = p->next)
    {
        // The player's most specific organisation that holds the unit.
        const Item* best = nullptr;
        for (const ListNode<const Item*>* o = p->value.organisations.First(); o; o = o->next)
            if (o->value && o->value->Contains(unit) && (!best || best->Contains(o->value)))
                best = o->value;
        // Every candidate lies on the unit's chain of formations: the deepest
        // wins, and for the very same organisation the later player.
        if (best && (!held || held->Contains(best)))
        {
            held = best;
            owner = p->value.id;
        }
    }
    return owner;
}

bool ModemMenu::IsUnitCommanded(const UnitItem* unit) const
{
    if (!m_session)
        return true;
    // A unit nobody holds gives -1, which equals no widened id, so in a session such a unit is
    // commanded by no one.
    return UnitOwner(unit) == static_cast<std::int64_t>(LocalPlayerId());
}

bool ModemMenu::AreUnitsCommanded(const int* positions, int count, int x, int y) const
{
    if (!m_session)
        return true;
    // Engine() is not a const method, hence the cast; the control is only read through the const
    // reference.
    const Control& engine = const_cast<ModemMenu*>(this)->Engine();
    // A hex off the map or a missing list holds no unit to object to, so the answer is true.
    // IsHexCommanded answers false for a hex off the map, because it looks for a unit that may be
    // commanded.
    if (!engine.Contains(x, y) || !positions)
        return true;
    const int occupant = SideOfNationality(engine.HexNationality(x, y));
    const Units::Stack& stack = engine.StackAt(x, y);
    for (int i = 0; i < count; ++i)
    {
        // Positions count from 1, so smaller values name no unit and are passed over, as are
        // positions past the end of the stack.
        if (positions[i] < 1)
            continue;
        const Units::StackNode* node = stack.FindNth(positions[i]);
        if (!node)
            continue;
        const UnitItem* unit = node->value.GetItem();
        // One unit of another player is enough to refuse the whole selection. Units that are not
        // of the hex's own side do not count.
        if (unit && SideOf(unit) == occupant && !IsUnitCommanded(unit))
            return false;
    }
    return true;
}

bool ModemMenu::IsHexCommanded(int x, int y) const
{
    if (!m_session)
        return true;
    const Control& engine = const_cast<ModemMenu*>(this)->Engine();
    if (!engine.Contains(x, y))
        return false;
    // Here a single commanded unit is enough, where AreUnitsCommanded needs every chosen one. In a
    // session an empty hex therefore gives false.
    const int occupant = SideOfNationality(engine.HexNationality(x, y));
    for (const Units::StackNode* n = engine.StackAt(x, y).First(); n; n = n->next)
    {
        const UnitItem* unit = n->value.GetItem();
        if (unit && SideOf(unit) == occupant && IsUnitCommanded(unit))
            return true;
    }
    return false;
}

void ModemMenu::SetModified(bool modified)
{
    if (m_mode != Caller)
        XCWindow::SetModified(modified);
}

String ModemMenu::GetStatusText()
{
    // The completed mark takes the place of the control text. Without it, normal play and
    // recording add nothing, since the local player always has control there outside a replay.
    String text = OptionsMenu::GetStatusText();
    if (m_completed)
        text += " (Completed)";
    else if (m_mode != Normal && m_mode != Record)
        text += m_localSide == Engine().Side() ? " (Local Control)" : " (Remote Control)";
    return text;
}

// The replay's own operations; the replay layer's file takes these over.
void ModemMenu::UpdateControlIndicator()
{
    if (m_mode == Normal)
    {
        // Outside the modes no turn is timed. The key goes back to its default, which matches no
        // real phase, while m_timerMinutes is left as it was.
        m_turnTimer.stop();
        m_timerKey = TimerKey();
        m_timerWarned = false;
        if (HasWindows())
            StatusBar().SetArrow(0);
        return;
    }
    const bool local = IsLocalControl();
    // SetArrow takes 1 for local and 4 for remote control, and 2 or 3 for the same two once the
    // warning minute has begun.
    int indicator = local ? 1 : 4;
    if (IsLocalCommander() && m_timerMinutes != 0)
    {
        // A call with the same turn, side and minutes finds an equal key and leaves the running
        // timer alone; a change in any of the three starts the time again.
        const TimerKey key{Engine().TurnNumber(), Engine().Side(), m_timerMinutes};
        if (m_turnTimer.isActive() && key == m_timerKey)
        {
            // The same phase of the same player: the running timer goes on
            // (a resync or a roster change does not give more time).
            if (m_timerWarned)
                indicator = local ? 2 : 3;
        }
        else
        {
            // The first interval leaves out the warning minute: a limit of 10 minutes starts the
            // timer with 540000 ms, and a limit of 1 minute with 0, so that only the warning
            // minute is left.
            m_timerKey = key;
            m_timerWarned = false;
            // One minute before the limit: the warning minute follows.
            m_turnTimer.start(m_timerMinutes * 60000 - 60000);
        }
    }
    else
    {
        // Reached when the local player is not the Commander in control or no limit is set. Only
        // one machine times a phase, so that only one ends it.
        m_turnTimer.stop();
        m_timerKey = TimerKey();
        m_timerWarned = false;
    }
    if (HasWindows())
        StatusBar().SetArrow(indicator);
}

void ModemMenu::SetTimerMinutes(int minutes)
{
    // Zero means no limit, and a negative value is taken as zero.
    m_timerMinutes = minutes < 0 ? 0 : minutes;
    // With the timer stopped, UpdateControlIndicator takes its starting branch, so that setting
    // the same number of minutes again still gives the full time.
    m_turnTimer.stop();
    m_timerKey = TimerKey();
    m_timerWarned = false;
    UpdateControlIndicator();
}

void ModemMenu::OnTurnTimer()
{
    // Stopped at each tick, because the two ticks have different intervals and the second must not
    // repeat.
    m_turnTimer.stop();
    if (!m_timerWarned)
    {
        // The first tick only warns: it changes the arrow, starts the last minute and tells the
        // other players with "z". The flag makes the next tick end the phase.
        m_timerWarned = true;
        if (HasWindows())
            StatusBar().SetArrow(IsLocalControl() ? 2 : 3);
        m_turnTimer.start(60000);
        SendRemoteMessage("z");
        return;
    }
    // The warning minute has passed: the phase ends.
    m_timerWarned = false;
    // Cleared before NextPhase, so that nothing of the expired time is left when the next phase
    // sets up its own.
    m_timerKey = TimerKey();
    NextPhase(true);
}

void ModemMenu::SetLocalSide(int side)
{
    if (!IsSide(side))
        return;
    // Compared before m_localSide is overwritten. Setting the side already held must neither swap
    // the rosters nor send "q", since a second swap would undo the first.
    const bool changed = side != m_localSide;
    m_localSide = side;
    if (changed && m_session)
    {
        SwapSideRosters();
        SendRemoteMessage("q");
    }
}

// --- Main-window operations ----------------------------------------------------------------

bool ModemMenu::CanClose()
{
    // A caller never owns a file and a replay only shows what was recorded, so neither has changes
    // to ask about.
    if (m_mode == Caller || IsReplaying())
        return true;
    return OptionsMenu::CanClose();
}

Referee& ModemMenu::RemoteReferee()
{
    // Made at first use and then kept for the life of the window; OnBattleLoaded tells it when the
    // battle it knew is gone.
    if (!m_referee)
        m_referee = std::make_unique<Referee>(Engine());
    return *m_referee;
}

bool ModemMenu::OnBattleLoaded()
{
    TakeRecordedView();
    // Nothing the referee kept describes the battle now shown.
    RemoteReferee().BattleReplaced();
    // The organisations are plain pointers into the battle that has just been replaced, so every
    // list is dealt anew. In a roster of three the first player gets all top-level formations and
    // the other two get none until they are assigned some.
    for (int side = 0; side < SideCount; ++side)
    {
        List<Player>& roster = m_rosters[static_cast<std::size_t>(side)];
        for (ListNode<Player>* p = roster.First(); p; p = p->next)
            p->value.organisations = p == roster.First() ? DealOrganisations(side) : List<const Item*>();
    }
    // The trees and roster views come after the dealing, so that they are built from the new
    // organisations.
    m_rosterDialog->RebuildTrees();
    RebuildRosterViews();
    UpdateControlIndicator();
    return OptionsMenu::OnBattleLoaded();
}

bool ModemMenu::NextPhase(bool /*forced*/)
{
    RemoteReferee().PhaseBegins();
    // Only the done marks of the side now to move are cleared, so that its players have to report
    // themselves done again; the other side's marks stay.
    const int side = Engine().Side();
    if (IsSide(side))
        for (ListNode<Player>* p = m_rosters[static_cast<std::size_t>(side)].First(); p; p = p->next)
            p->value.flags &= ~Player::kDone;
    RebuildRosterViews();
    return true;
}

// --- Entering and leaving the modes --------------------------------------------------------------

std::unique_ptr<DirectPlaySession> ModemMenu::CreateSession(const String& name)
{
    // The steps run in this order and stop at the first that fails. m_session is not touched, so a
    // failure here leaves a running session alone.
    auto session = std::make_unique<DirectPlaySession>(handle());
    if (!session->Initialize() || !session->CreateDeviceAddress() || !session->SetPlayerName(name))
    {
        session->Close();
        return nullptr;
    }
    return session;
}

void ModemMenu::ShowDirectPlayError(const char* text)
{
    MessageBoxX(text, kDirectPlayCaption, MB_OK);
}

// Every way out with false also clears m_hostWaiting, because there is then no host for a battle
// to wait on.
bool ModemMenu::EnterHost()
{
    PlayerDialog player(this, "Host", true, false);
    if (player.doModal() != IDOK)
    {
        m_hostWaiting = false;
        return false;
    }
    // The new mode clears the battle: the player may keep it (mode 4 closes
    // without asking).
    if (m_mode != Record && !CanClose())
    {
        m_hostWaiting = false;
        return false;
    }
    std::unique_ptr<DirectPlaySession> session = CreateSession(player.Name().c_str());
    if (!session)
    {
        m_hostWaiting = false;
        ShowDirectPlayError(kInitError);
        return false;
    }
    if (!session->Host(Edition().title))
    {
        session->Close();
        m_hostWaiting = false;
        ShowDirectPlayError(kHostError);
        return false;
    }
    // The old mode goes only now that the new one stands; its notices are
    // told apart by the session's generation.
    const bool waiting = m_hostWaiting;
    // CloseMode closes m_session and clears m_hostWaiting. The flag is therefore saved across the
    // call, and the new session is moved in only afterwards.
    CloseMode();
    m_hostWaiting = waiting;
    m_session = std::move(session);
    m_peerNames.clear();
    m_sameSide = true;
    m_mode = Host;
    m_localSide = 0;
    ResetSession();
    ShowChatDialog();
    ResetView();
    UpdateControlIndicator();
    return true;
}

bool ModemMenu::EnterCaller()
{
    PlayerDialog player(this, "Caller", false, true);
    if (player.doModal() != IDOK)
        return false;
    IPAddressDialog address(this);
    if (address.doModal() != IDOK)
        return false;
    // Asked before anything is connected, so that a player who keeps the battle never shows up at
    // the host.
    if (m_mode != Record && !CanClose())
        return false;
    std::unique_ptr<DirectPlaySession> session = CreateSession(player.Name().c_str());
    if (!session)
    {
        ShowDirectPlayError(kInitError);
        return false;
    }
    if (!session->EnumHosts(address.Address().c_str()) || !session->Connect())
    {
        // A host that refused the player says why (a name already taken,
        // a full session): the player can do something about it.
        std::string text = kCallerError;
        if (session->WasRefused() && session->LastErrorText().Length() > 0)
            text = text + "\n\n" + session->LastErrorText().c_str();
        session->Close();
        ShowDirectPlayError(text.c_str());
        return false;
    }
    CloseMode();
    m_session = std::move(session);
    m_peerNames.clear();
    m_sameSide = player.SameSide();
    m_mode = Caller;
    // The host starts on side 0, so a caller on the same side takes 0 as well and an opponent
    // takes 1.
    m_localSide = m_sameSide ? 0 : 1;
    ResetSession();
    // Introduces the caller to the others as "e", id, side and name: player 7 on side 1 named Blue
    // sends "e 7 1 Blue". It can be built only once the session is in place, as the id comes from
    // it.
    const std::string hello = "e " + std::to_string(LocalPlayerId()) + " " + std::to_string(m_localSide) + " " +
                              m_session->PlayerName().c_str();
    SendRemoteMessage(hello.c_str());
    ShowChatDialog();
    ResetView();
    UpdateControlIndicator();
    return true;
}

bool ModemMenu::StartLogMode(int mode)
{
    // The old mode is left before the log is opened, as both use m_actionLog. If the log then
    // cannot be opened, the window stays in normal mode.
    if (!LeaveMode())
        return false;
    std::string error;
    CloseActionLog();
    m_memoryLog.clear();
    m_logInMemory = false;
    const auto path = GameFiles::Game().ResolveForWrite(kPbemLogFile, &error);
    std::error_code ec;
    // Opening with trunc through a link would empty whatever file it points to. symlink_status
    // looks at the link itself, where status would follow it.
    if (path && std::filesystem::is_symlink(std::filesystem::symlink_status(*path, ec)))
    {
        error = std::string(kPbemLogFile) + " is a symbolic link";
        m_actionLog.setstate(std::ios::failbit);
    }
    else if (path)
    {
        m_actionLog.clear();
        m_actionLog.open(*path, std::ios::out | std::ios::trunc | std::ios::binary);
    }
    if (!path || !m_actionLog.is_open() || !m_actionLog)
    {
        if (m_actionLog.is_open())
            m_actionLog.close();
        // The stream is shared by all modes that write a log, so its error state is cleared for
        // the next attempt.
        m_actionLog.clear();
        LogMessage(LOG_TO_PROGRAM, false, LOG_WARNING, ID_NOT_FOUND, __FILE__, __LINE__, "ModemMenu::StartLogMode",
                   "the action log cannot be opened: %s", error.empty() ? kPbemLogFile : error.c_str());
        MessageBoxX("Error opening log file: pbemail.yyy", "Modem Error", MB_OK);
        return false;
    }
    // The mode is set before IsEncryptedPbem is asked, since that is true only in Pbem. Hot seat
    // therefore always keeps its log in the file.
    m_mode = mode;
    m_localSide = 0;
    m_sameSide = false;
    // With e-mail files enciphered the log moves to memory at once.
    if (IsEncryptedPbem())
        OpenActionLog(false);
    ResetView();
    if (mode == Pbem)
        UpdateControlIndicator();
    return true;
}

bool ModemMenu::ChooseRecordFile(String& path)
{
    XCFileSaveDialog dialog("btr", "battle.btr", 14, "Replay Files (*.btr)|*.btr|", this);
    if (dialog.DoModal() != IDOK)
        return false;
    path = dialog.GetPathName();
    return true;
}

bool ModemMenu::EnterRecord()
{
    if (m_mode != Normal)
    {
        MessageBoxX("Must toggle special modes off before starting Record", "Modem State Error", MB_OK);
        return false;
    }
    String path;
    if (!ChooseRecordFile(path))
        return false;
    m_actionLog.clear();
    m_actionLog.open(std::filesystem::path(path.c_str()), std::ios::out | std::ios::trunc | std::ios::binary);
    if (!m_actionLog.is_open() || !m_actionLog)
    {
        if (m_actionLog.is_open())
            m_actionLog.close();
        m_actionLog.clear();
        MessageBoxX("Error opening replay file", "Replay Error", MB_OK);
        return false;
    }
    // Must be set before SendFullState: the send hooks do nothing in normal mode, and the
    // recording would lack its starting battle.
    m_mode = Record;
    m_localSide = Engine().IsAIFog(0) ? 1 : 0;
    m_sameSide = false;
    // The recording starts from the battle as it stands.
    SendFullState();
    UpdateControlIndicator();
    UpdateStatusText();
    return true;
}

bool ModemMenu::LeaveMode()
{
    // Recording is the one mode left without a question, and its battle stays on the map. E-mail
    // and hot seat reset the view here because CloseMode does so only for normal, host and caller.
    switch (m_mode)
    {
    case Normal:
        return CanClose();
    case Host:
    case Caller:
        if (!CanClose())
            return false;
        CloseMode();
        return true;
    case Pbem:
    case HotSeat:
        if (!CanClose())
            return false;
        CloseMode();
        ResetView();
        return true;
    default:
        CloseMode();
        return true;
    }
}

void ModemMenu::CloseMode()
{
    // A recording ends with the battle as it stands, so that its replay ends
    // in the recorded battle whole, with what each machine keeps for itself
    // (spotting, the opponent's marks) and the messages do not carry.
    if (m_mode == Record && m_actionLog.is_open())
        SendFullState();
    // The mode is remembered and then set to Normal at once, so that all that runs below already
    // sees normal play. The closing full state has to go out before this, while the send hooks
    // still work.
    const int mode = m_mode;
    m_mode = Normal;
    m_hostWaiting = false;
    m_holdsSessionBattle = false;
    // Normal is included because EnterHost and EnterCaller also come here from normal play and
    // need the old battle cleared.
    if (mode == Normal || mode == Host || mode == Caller)
    {
        if (m_session)
        {
            m_session->Close();
            m_session.reset();
        }
        m_commanderFlag = false;
        ResetView();
    }
    else if (m_logInMemory)
    {
        CloseActionLog();
        m_memoryLog.clear();
        m_logInMemory = false;
    }
    else if (m_actionLog.is_open())
    {
        m_actionLog.close();
        // Closing writes out what is still buffered, so a full disk may show only now. The error
        // is cleared after it is noticed, to leave the stream fit for another log.
        if (m_actionLog.fail())
        {
            m_actionLog.clear();
            MessageBoxX("Error closing replay file", "Modem Error", MB_OK);
        }
    }
    UpdateControlIndicator();
    UpdateStatusText();
}

// --- The Mode menu ---------------------------------------------------------------------------------

bool ModemMenu::OnCommand(unsigned id)
{
    // The five mode commands are refused together in a campaign battle, before the switch can
    // enter or leave anything.
    if (id >= 1101 && id <= 1105 && IsCampaignBattle())
    {
        ShowMessage(kCampaignRefusal);
        return true;
    }
    // The commands 1101 to 1105 are toggles: choosing the mode that is running leaves it, choosing
    // another enters that one. Ids not listed go to the options layer.
    switch (id)
    {
    case 1101:
        if (m_mode == Host)
            LeaveMode();
        else
            EnterHost();
        return true;
    case 1102:
        if (m_mode == Caller)
            LeaveMode();
        else
            EnterCaller();
        return true;
    case 1103:
        if (m_mode == Pbem)
            LeaveMode();
        else
            EnterPbem();
        return true;
    case 1104:
        if (m_mode == HotSeat)
            LeaveMode();
        else
            EnterHotSeat();
        return true;
    case 1105:
        if (m_mode == Record)
            LeaveMode();
        else
            EnterRecord();
        return true;
    case 1106:
        OnNewEncryptionKey();
        return true;
    case 1107:
        OnResync();
        return true;
    case 1108:
        if (m_mode != Normal)
            ShowMessage(kRestartInMode);
        else if (IsReplaying())
            ContinueReplay(0);
        else
            ShowMessage(kNoReplay);
        return true;
    case 1109:
        if (!m_session)
            ShowMessage(kNoChat);
        else
            ShowChatDialog();
        return true;
    case 1110:
        OnSetTimer();
        return true;
    case 1111:
        if (!m_session)
            ShowMessage(kNoRoster);
        else
            ShowRosterDialog();
        return true;
    case 1112:
        m_scrollToEnemy = !m_scrollToEnemy;
        return true;
    default:
        return OptionsMenu::OnCommand(id);
    }
}

void ModemMenu::OnUpdateCommand(unsigned id, platform::CommandState& state)
{
    // The layer below goes first, so that the check marks set here have the last word.
    OptionsMenu::OnUpdateCommand(id, state);
    switch (id)
    {
    case 1101:
        state.checked = m_mode == Host;
        break;
    case 1102:
        state.checked = m_mode == Caller;
        break;
    case 1103:
        state.checked = m_mode == Pbem;
        break;
    case 1104:
        state.checked = m_mode == HotSeat;
        break;
    case 1105:
        state.checked = m_mode == Record;
        break;
    case 1112:
        state.checked = m_scrollToEnemy;
        break;
    default:
        break;
    }
}

void ModemMenu::OnNewEncryptionKey()
{
    // The host is refused too, with the same text as a player without a session: keys are chosen
    // on the calling side.
    if (m_mode != Caller)
    {
        ShowMessage(kKeyRefusal);
        return;
    }
    // The others take a key only from the Commander of the side the host
    // does not play.
    if (m_session && (m_sameSide || !IsCommander(m_localSide)))
    {
        ShowMessage(kKeyNotCommander);
        return;
    }
    KeyDialog dialog(this);
    if (dialog.doModal() != IDOK)
        return;
    // The key itself is never logged.
    SendSessionKey(dialog.Key());
}

void ModemMenu::OnResync()
{
    // Past this test the side to move must be the local one. With local side 1 and side 0 to move,
    // the player gets the refusal, since the other machine holds the battle as it now stands.
    if (m_mode == Normal)
        ShowMessage(kResyncNoModem);
    else if (m_localSide == Engine().Side() && m_mode == Caller)
    {
        // A caller asks the host, which answers every player with its own
        // full state: no machine takes a caller's battle.
        WaitCursor wait;
        SendRemoteMessageTo(FullStateText(), SessionHostId());
    }
    else if (m_localSide == Engine().Side())
        SendFullState();
    else
        ShowMessage(kResyncRemote);
}

void ModemMenu::OnSetTimer()
{
    if (!m_session)
    {
        ShowMessage(kTimerNoSession);
        return;
    }
    if (m_mode != Host)
    {
        ShowMessage(kTimerNotHost);
        return;
    }
    TimerDialog dialog(this, m_timerMinutes);
    if (dialog.doModal() != IDOK)
        return;
    // Set first, so that the message carries the stored value after negative minutes were raised
    // to zero. A limit of 15 is sent as "A 15", and "A 0" lifts it.
    SetTimerMinutes(dialog.Minutes());
    SendRemoteMessage(String(("A " + std::to_string(m_timerMinutes)).c_str()));
}

// --- Window messages ---------------------------------------------------------------------------------

void ModemMenu::OnMessage(unsigned id, platform::WParam w, platform::LParam l)
{
    if (!IsSessionNotice(id))
    {
        OptionsMenu::OnMessage(id, w, l);
        return;
    }
    if (m_handlingNotice)
    {
        // Reached when a handler's box runs its own message loop and another notice arrives in it.
        // Being kept at the end of the queue preserves the order of arrival.
        m_heldNotices.push_back({id, w, l});
        return;
    }
    m_handlingNotice = true;
    HandleNotice(id, w);
    m_handlingNotice = false;
    // An inner call made from the loop below stops here. The outer loop goes on with the queue, so
    // the calls do not nest deeper with each held notice.
    if (m_drainingNotices)
        return;
    // What waited is handled now, each through the whole window's handler as
    // if it came now (a playback that has begun holds it back in turn).
    // Players who left while a box of leaving was shown are told of together
    // in one more box, and those who leave while that one is shown in the
    // next: a crowd that joins and leaves puts up two boxes, not one each.
    m_drainingNotices = true;
    for (;;)
    {
        while (!m_heldNotices.empty())
        {
            // Copied and removed before it is handled, because handling it may show a box and add
            // further notices to the same queue.
            const KeptMessage next = m_heldNotices.front();
            m_heldNotices.pop_front();
            OnMessage(next.id, next.w, next.l);
        }
        // The loop ends only when the queue and the gathered leavings are both empty, as the box
        // shown below can fill the queue again.
        if (m_gatheredLeft.empty())
            break;
        std::string text;
        for (const std::string& line : m_gatheredLeft)
            text += (text.empty() ? "" : "\n") + line;
        // Emptied before the box is shown, so that a leaving gathered later goes into the next box
        // and none is told twice.
        m_gatheredLeft.clear();
        // While the box is open, new notices are held as they are during a handler, and the next
        // round takes them up.
        m_handlingNotice = true;
        ShowPlayersLeft(text);
        m_handlingNotice = false;
    }
    m_drainingNotices = false;
    // Reset last, so that leavings handled during the whole round are gathered and the next one
    // after it gets a box of its own.
    m_leftBoxShown = false;
}

void ModemMenu::HandleNotice(unsigned id, platform::WParam w)
{
    // A notice of a session that has been closed or replaced is dropped.
    if (!m_session || !m_session->IsCurrentNotice(w))
        return;
    switch (id)
    {
    case kSessionMessage:
        // One notice stands for one message, so exactly one is taken from the session's queue.
        ReceiveSessionMessage();
        break;
    case kPlayerJoined:
        OnPlayerJoined();
        break;
    case kHostChanged:
        OnHostChanged();
        break;
    default:
        // IsSessionNotice lets only four ids through, so what is left here is kPlayerLeft.
        OnPlayerLeft();
        break;
    }
}

