#pragma once

#include "OptionsMenu.h"

#include "HexPos.h"
#include "List.h"
#include "PbemCipher.h"
#include "Player.h"
#include "SenderLogLimit.h"
#include "String.h"
#include "Units.h"

#include "window/CursorShape.h"
#include "system/Clock.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

class CommDialog;
class DirectPlaySession;
class MultiDialog;
class Referee;
class UnitItem;

// The main-window layer of the play modes: normal play, network host and
// caller, play by e-mail, recording and hot seat. It owns the mode, the local
// side, the network session, the action log and the replay stream, the keys
// and the rosters; it answers whether the side to move is played on this
// machine and whether the local player commands a unit, decorates the status
// text and carries the Mode menu. Every change a command layer makes goes out
// through its send hooks and comes in through DispatchRemoteMessage.
class ModemMenu : public OptionsMenu
{
public:
    enum PlayMode
    {
        Normal = 0,
        Host = 1,
        Caller = 2,
        Pbem = 3,
        Record = 4,
        HotSeat = 5,
    };

    ModemMenu();
    ~ModemMenu() override;

    // --- Mode predicates ----------------------------------------------------------

    int Mode() const { return m_mode; }
    int LocalSide() const { return m_localSide; }
    bool IsHostOrCaller() const { return m_mode == Host || m_mode == Caller; }
    bool SendsInitialState() const { return m_mode == Host || m_mode == Pbem || m_mode == Record || m_mode == HotSeat; }
    bool IsPlainMode() const { return m_mode == Normal || m_mode == Record; }
    bool IsPbemOrHotSeat() const { return m_mode == Pbem || m_mode == HotSeat; }
    bool IsReplaying() const { return m_replay.is_open() || m_replayFromMemory; }
    bool IsEncryptedPbem() const;
    bool IsCompleted() const { return m_completed; }
    void SetCompleted(bool completed) { m_completed = completed; }
    bool ScrollsToEnemy() const { return m_scrollToEnemy; }
    bool IsSameSide() const { return m_sameSide; }
    bool IsHostWaiting() const { return m_hostWaiting; }
    void SetHostWaiting(bool waiting) { m_hostWaiting = waiting; }
    int TimerMinutes() const { return m_timerMinutes; }
    DirectPlaySession* Session() const { return m_session.get(); }
    // The local player's session id; 0 without a session.
    std::uint32_t LocalPlayerId() const;

    // --- Command checks (all true without a session) ------------------------------------

    bool IsCommander(int side) const;
    bool IsLocalCommander();
    // The session id of the player whose assignment holds the unit, -1 when
    // none does.
    std::int64_t UnitOwner(const UnitItem* unit) const;
    bool IsUnitCommanded(const UnitItem* unit) const;
    // positions: 1-based stack positions in hex (x, y).
    bool AreUnitsCommanded(const int* positions, int count, int x, int y) const;
    bool IsHexCommanded(int x, int y) const;
    // Marks the battle changed, except on a caller, which never owns a file.
    void SetModified(bool modified);
    void UpdateControlIndicator();
    // Stores the turn time and starts the turn timer afresh (command 1110 and
    // a received "A").
    void SetTimerMinutes(int minutes);
    void SetLocalSide(int side);

    // --- Modes ---------------------------------------------------------------------

    // Whether the turn timer runs (only on the machine of the moving side's
    // Commander).
    bool IsTurnTimerRunning() const { return m_turnTimer.isActive(); }
    int TurnTimerInterval() const { return m_turnTimer.interval(); }

    // Entering a mode (the Mode menu and the start modes of the File layer).
    // Each leaves the old mode only once the new one can be entered; a
    // cancelled dialog or a failure changes nothing.
    bool EnterHost();
    bool EnterCaller();
    bool EnterPbem() { return StartLogMode(Pbem); }
    bool EnterHotSeat() { return StartLogMode(HotSeat); }
    bool EnterRecord();
    // Asks to close the battle where the mode wants it, then leaves the mode;
    // false when the player kept it.
    bool LeaveMode();
    // Leaves the mode without asking: closes the session or the action log.
    void CloseMode();

    // --- Rosters ---------------------------------------------------------------------

    const List<Player>& Roster(int side) const { return m_rosters[side]; }
    void AddPlayer(const String& name, int side, std::uint32_t id);
    void RemovePlayer(std::uint32_t id);
    // position: 1-based.
    void Promote(int position, int side);
    void SetAssignment(std::uint32_t id, int side, const List<const Item*>& organisations);
    void SwapSideRosters();
    void MarkPlayerDone(std::uint32_t id, int side);
    void ResetSession();
    void SendRosterTo(std::uint32_t id);
    // Every top-level formation of the side.
    List<const Item*> DealOrganisations(int side) const;
    // The roster dialog's buttons: the selected organisation and player
    // (1-based position, side) they act on.
    void AssignOrganisation(const Item* organisation, int position, int side);
    void DeassignOrganisation(const Item* organisation);
    void PromotePlayer(int position, int side);
    void SwitchPlayer(int position, int side);
    // The local player's organisations, and those of the other players of
    // the local side (only with a session).
    void GetCommandedUnits(List<const Item*>& mine, List<const Item*>& others) const;
    void HighlightCommandedUnits();
    // The organisations as a "t" message of that player.
    static String AssignmentMessage(int side, std::uint32_t id, const List<const Item*>& organisations);
    // Whether the local player commands its side.
    bool IsCommanderFlag() const { return m_commanderFlag; }

    // --- Chat --------------------------------------------------------------------------

    // Sends a chat line typed by the local player: "(" name "): " text to
    // the own side only, else name ": " text; added to the chat log and sent
    // as "c" to the others.
    void SendChatLine(const String& text, bool sideOnly);
    // Adds a line to the chat log (its newest 1023 characters are kept) and
    // shows the chat dialog.
    void AddChatLine(const String& line);
    const String& ChatLog() const;
    CommDialog& ChatDialog() { return *m_chat; }
    MultiDialog& RosterDialog() { return *m_rosterDialog; }

    // --- Network ------------------------------------------------------------------------

    // The session's message notices and the players joining, leaving and the
    // host changing.
    static constexpr unsigned kSessionMessage = 0x400;
    static constexpr unsigned kPlayerJoined = 0x401;
    static constexpr unsigned kHostChanged = 0x402;
    static constexpr unsigned kPlayerLeft = 0x403;
    static constexpr bool IsSessionNotice(unsigned id) { return id >= kSessionMessage && id <= kPlayerLeft; }
    // A window message kept to be handled later, with its parameters.
    struct KeptMessage
    {
        unsigned id;
        platform::WParam w;
        platform::LParam l;
    };

    // --- Remote messages: the send hooks (each returns at once in mode 0) -------------

    void SendRemoteMessage(const String& text);
    void SendRemoteMessageTo(const String& text, std::uint32_t id);
    void SendMovedEntries(const List<ArrivalNotice>& entries);
    void SendRemovedEntries(const List<int>& entries);
    void SendRemovedSubEntries(const List<int>& entries);
    void SendChangedHexes(const List<HexPos>& hexes);
    void SendHexContents(int x, int y);
    // The contents of the enemy hexes whose hidden units a refused move
    // found: no move message carries them.
    void SendFoundHexes();
    void SendHexCommand(int x, int y);
    void SendTwoHexes(int x1, int y1, int x2, int y2);
    void SendMovementSound(int x, int y, const int* counters, int count, int f1, int f2);
    void SendCharge(int x, int y);
    void SendRally(int x, int y, int nation);
    void SendHexRecord(int x, int y);
    void SendHexAnimation(int x, int y);
    void SendCombatSounds();
    void SendFireAnimation(const int* indices, int count, int x1, int y1, int x2, int y2);
    void SendFireResult(int x1, int y1, int x2, int y2, int range, const String& text);
    void SendAreaFireResult(int x, int y, int range, const String& text);
    void SendUnitFire(const UnitItem* item, int weapon, int load, int x, int y, bool pause);
    void SendAssault(int x, int y, const String& text);
    void SendEntryRemoval(int n);
    void SendEndPhase();
    void SendPlayerDone();
    void SendFullState();
    void SendFullStateTo(std::uint32_t id);
    // The text of the full-state message: "s", the side the receivers read,
    // a line feed and the battle text.
    String FullStateText();

    // Applies one message, then continues a running replay.
    void DispatchRemoteMessage(const String& text);
    // Applies one message a network peer sent; sender is the player id the
    // host stamped on it. In host and caller mode a message the sender's role
    // does not allow is dropped and logged, never applied.
    void DispatchRemoteMessage(const String& text, std::uint32_t sender);
    // Window message 0x400: takes exactly one message from the session's
    // queue and applies it; nothing without a session or with an empty queue.
    void ReceiveSessionMessage();
    // Whether the sender's role allows the message in host and caller mode
    // (true in every other mode); why not in reason.
    bool IsSenderAllowed(const String& text, std::uint32_t sender, const char** reason = nullptr);
    // Whether the battle being loaded is a full state of the session that
    // leaves this player's phase as it stood (the same battle title, turn,
    // side to move and local side): its phase start, the turn banner and the
    // Command Report, is not shown again.
    bool IsPhaseRepeated() const { return m_phaseRepeated; }
    // The host answers a player's requests for the full state at most once
    // in this time: each answer goes to every player.
    static constexpr std::uint64_t kResyncAnswerMs = 10000;
    // Whether an action at the hex is shown to this player: scroll-to-enemy
    // on, the hex's units shown and one of them visible, and the side to move
    // not the local side or a replay running.
    bool IsActionShown(int x, int y);

protected:
    // The session's side of the messages; without a session the ids are 0,
    // nothing is sent and nothing is taken.
    virtual std::uint32_t SessionLocalId() const;
    virtual std::uint32_t SessionHostId() const;
    virtual bool SessionSendText(std::uint32_t to, const String& text);
    virtual bool SessionPopMessage(String& text, std::uint32_t& sender);
    // A chat line that reached this player, for the chat window.
    virtual void OnChatLine(const String& line);
    // Reads hex contents into the hex (replace: the spotted values are
    // overwritten); the whole map is redrawn when the hex is cratered after.
    bool ApplyHexContents(std::istream& in, int x, int y, bool replace);

private:
    // The receivers of the messages, one per letter.
    struct RemoteReceivers;
    // The player a network message being applied came from (0 for a
    // replayed record), and whether a receiver has logged why it refused it.
    std::uint32_t m_remoteSender = 0;
    bool m_remoteRefusalLogged = false;
    // Judges what the results of the other players may change, and keeps
    // what it needs of each sender until its lifetime ends.
    std::unique_ptr<Referee> m_referee;
    Referee& RemoteReferee();
    // The phase a battle stands in for this player.
    struct PhaseMark
    {
        std::string title;
        int turn = 0;
        int side = -1;
        int localSide = -1;
        bool operator==(const PhaseMark&) const = default;
    };
    PhaseMark CurrentPhase();
    bool m_phaseRepeated = false;
    // Set once a full state of the session has been applied here.
    bool m_holdsSessionBattle = false;
    // When the host last answered each player's request for the full state.
    std::map<std::uint32_t, std::uint64_t> m_resyncAnswers;
    // Whether a request of the sender for the full state is answered now;
    // notes the answer.
    bool MayAnswerResync(std::uint32_t sender);
    // The name each other player of the session joined under, as its
    // "joined" notice gave it.
    std::map<std::uint32_t, std::string> m_peerNames;
    // Repeated refusal lines of one sender are collapsed into a count.
    SenderLogLimit m_refusalLog;
    // True when the line refusing a message of this letter for this reason
    // may be written now; says first how many like it were held back before
    // it (sender 0, a replayed record: always).
    bool MayLogRefusal(std::uint32_t sender, char letter, const char* why);
    // Says how many refusal lines of a sender that left were held back.
    void ForgetRefusals(std::uint32_t sender);

public:

    // --- E-mail and hot-seat files, network file, recording and replay ---------------

    // Continues a running replay after the pause (nothing outside a replay and
    // in network play).
    virtual void ContinueReplay(int milliseconds);
    // Ends a replay whose message could not be applied, with its box.
    virtual void OnReplayReadError();

    // The replay's window timer and the pause after the messages that show
    // an action ("J", "a", "f", "l", "o" and "x").
    static constexpr int kReplayTimer = 5;
    static constexpr int kReplayPause = 500;
    // The action log of the turn in play by e-mail and hot seat, and the
    // replay source after a file was read. While e-mail files are enciphered
    // the log is kept in memory instead: it holds the whole battle and every
    // move, which the enciphered file is there to hide.
    static constexpr const char* kPbemLog = "pbemail.yyy";
    bool IsActionLogOpen() const { return m_actionLog.is_open() || m_memoryLogOpen; }
    bool IsActionLogInMemory() const { return m_logInMemory; }

    // The e-mail and hot-seat battle file: the head, the battle and the
    // turn's action log, enciphered with the e-mail file key when
    // IsEncryptedPbem holds (the local side's key is asked for first when
    // none is stored). What the written file means for the players ("End of
    // Play-by-Email game", "Battle file is ready to be E-Mailed to your
    // opponent", a campaign's mail state) waits for ShowPbemWrittenNotice.
    bool WritePbemBattle(std::ostream& out);
    // Tells what the e-mail file written last means, once the whole file is
    // in place under its name; nothing when none waits.
    void ShowPbemWrittenNotice();
    // Forgets a notice whose file was never put in place.
    void DropPbemWrittenNotice() { m_pbemNotice = PbemNotice::None; }
    // Reads the whole file before anything changes: a file that cannot be
    // read, a wrong side key or a battle that does not read leaves the
    // battle, the side, the keys and the action log as they were (false).
    // A file that hands the turn over offers the replay of the other side's
    // turn; Cancel then loads nothing in play by e-mail (false, see
    // PbemReadCancelled).
    bool ReadPbemBattle(std::istream& in);
    // Whether the last ReadPbemBattle stopped because the player cancelled
    // the replay question: nothing was loaded and nothing is wrong.
    bool PbemReadCancelled() const { return m_pbemReadCancelled; }
    // Both side keys and the completed flag cleared; in play by e-mail and
    // hot seat the action log started again empty.
    void ResetPbemLog();
    // Loads the battle of the file read last. A new turn starts a new action
    // log with the full state, exchanges the sides' fog flags and runs the
    // phase-start work; otherwise the same player goes on with the turn.
    bool LoadPbemBody(bool newTurn, bool redraw);
    // The e-mail file key of the setting "Options/pbemkey": 17 characters
    // from 32 to 126, else the default (with a WARNING).
    String PbemFileKey() const;
    const String& SideKey(int side) const { return m_sideKeys[side & 1]; }
    // Asks for a side's key in the key dialog; false when it is cancelled.
    virtual bool AskKey(const String& label, String& typed);

    // The network battle file: the local side and the battle combined with
    // the session key.
    bool WriteNetworkBattle(std::ostream& out);
    // False when the text is not readable with the session key or the battle
    // does not read; the battle and the local side are then unchanged. A
    // new local side swaps the rosters.
    bool ReadNetworkBattle(std::istream& in);
    void XorWithSessionKey(char* bytes, std::size_t length) const;
    // Why a key may not become the session key, null when it may.
    const char* SessionKeyRefusal(const String& key) const;
    // Gives the other players the key typed in the key dialog, and keeps it.
    void SendSessionKey(const std::string& key);
    // Combines the bytes with the session key and tells whether the result
    // is text.
    bool CheckNetworkText(char* bytes, std::size_t length) const;

    // Writes one message to the action log as a record: a "|" inside the
    // message is written as a blank, so that it cannot end the record early.
    void AppendLogRecord(const String& message);

    // Starts replaying an action log of the game folder; false, with the box
    // "Error opening replay file" and the reason, when it cannot be opened,
    // or, when a recording is asked for, when the file is none.
    bool StartReplay(const char* fileName, bool recording = false);
    // Plays the next records of the replay: each is dispatched, and the
    // records the dispatcher continues with at once follow in the same loop;
    // at the end of the log the replay ends.
    void ReplayStep();
    // Timer 5 steps the replay; Esc (not a repeat) stops it.
    void OnTimer(int id) override;
    void OnKeyDown(unsigned key, unsigned repeatCount, unsigned flags) override;

protected:
    // Applies one replayed record (the remote-message dispatcher).
    virtual void DispatchReplayRecord(const String& record);

private:
    // Opens the action log, in memory while IsEncryptedPbem holds, else the
    // file; a log that changes its place takes its records along.
    bool OpenActionLog(bool append);
    void CloseActionLog();
    void RemoveLogFile();
    // Writes one record as it stands; false when the file cannot take it.
    bool WriteActionLog(const std::string& record);
    // The records of the action log, which is closed to read them.
    bool ReadActionLog(std::string& text);
    // The log replaced by the text and left closed, in the place
    // OpenActionLog would put it; false when the file cannot be written.
    bool ReplaceActionLog(const std::string& text);
    void CloseReplay();
    void EndReplay();
    void RestoreReplayCursor();
    void SetCampaignMailReady();
    // A recording's full state as its recorder held it: the recording side
    // and each side's control value and fog flag, taken from the record
    // before it is dispatched. The battle the record loads is shown as that
    // side saw it; at the end of the replay the sides get their recorded
    // control back.
    struct RecordedView
    {
        int side = 0;
        std::array<int, 2> control{};
        std::array<bool, 2> fog{};
    };
    static std::optional<RecordedView> RecordedViewOf(const std::string& record);
    // Shows the battle just loaded by a recording's full state under the
    // recording side's fog (while a recording is replayed).
    void TakeRecordedView();
    // The recorded control values given back at the end of a recording's
    // replay.
    void RestoreRecordedControl();
    std::optional<RecordedView> m_pendingRecordedView;
    std::optional<RecordedView> m_recordedView;

    std::string m_pbemBody;
    // The seed the file read last gives every generator (the sum of its
    // battle lines).
    std::uint32_t m_pbemSeed = 0;
    bool m_pbemReadCancelled = false;
    enum class PbemNotice
    {
        None,
        GameOver,
        ReadyToMail,
    };
    PbemNotice m_pbemNotice = PbemNotice::None;
    bool m_hasSavedCursor = false;
    platform::CursorShape m_savedCursor;
    bool m_inReplayStep = false;
    bool m_replayContinues = false;

public:

    // --- Main-window operations ---------------------------------------------------------

    bool IsLocalControl() override;
    String GetStatusText() override;
    bool CanClose() override;
    bool OnBattleLoaded() override;
    bool NextPhase(bool forced) override;
    bool OnCommand(unsigned id) override;
    void OnUpdateCommand(unsigned id, platform::CommandState& state) override;
    void OnMessage(unsigned id, platform::WParam w, platform::LParam l) override;
    // The session notices (0x400-0x403) that came while another was being
    // handled and wait for it to end.
    std::size_t HeldNoticeCount() const { return m_heldNotices.size(); }
    // A caller's key arrived: the File layer opens the battle a waiting host
    // was started with.
    virtual void OnKeyReceived() {}

protected:
    // The fields of the layer, in the order the modes use them.
    std::unique_ptr<DirectPlaySession> m_session;
    int m_mode = Normal;
    int m_localSide = 0;
    String m_sessionKey;
    std::ofstream m_actionLog;
    std::ifstream m_replay;
    // The action log and the replay when the log is kept in memory.
    std::string m_memoryLog;
    bool m_logInMemory = false;
    bool m_memoryLogOpen = false;
    std::istringstream m_memoryReplay;
    bool m_replayFromMemory = false;
    std::array<String, 2> m_sideKeys;
    PbemCipher m_cipher;
    bool m_sameSide = false;
    int m_timerMinutes = 0;
    std::array<List<Player>, 2> m_rosters;
    bool m_scrollToEnemy = true;
    bool m_completed = false;
    bool m_hostWaiting = false;
    bool m_encipheredFile = false;

    // The local player commands its side (the roster dialog's Assign and
    // Deassign).
    bool m_commanderFlag = false;
    // The chat and roster dialogs, made with the window's layer and shown by
    // commands 1109 and 1111.
    std::unique_ptr<CommDialog> m_chat;
    std::unique_ptr<MultiDialog> m_rosterDialog;

private:
    bool StartLogMode(int mode);
    bool ChooseRecordFile(String& path);
    // A new session, initialised and addressed under the player's name;
    // null (and the session closed) on failure.
    std::unique_ptr<DirectPlaySession> CreateSession(const String& name);
    void ShowDirectPlayError(const char* text);
    // Handles one session notice of a current session.
    void HandleNotice(unsigned id, platform::WParam w);
    void OnPlayerJoined();
    void OnPlayerLeft();
    void OnHostChanged();
    void OnTurnTimer();
    void RebuildRosterViews();
    // Tells the session who plays a side: only they may take over as host.
    void PublishHostCandidates();
    // The box of one or more players' leaving, and the succession of a
    // Commander who left.
    void ShowPlayersLeft(const std::string& text);
    void RefreshCommandedHighlight();
    void OnNewEncryptionKey();
    void OnResync();
    void OnSetTimer();
    void ShowChatDialog();
    void ShowRosterDialog();
    // The dialogs' callbacks.
    void OnChatSend();
    void OnRosterSelection();
    void OnAssignPressed();
    void OnDeassignPressed();
    void OnPromotePressed();
    void OnSwitchPressed();

    // What the running turn timer was started for: it keeps running while
    // these stay the same.
    struct TimerKey
    {
        int turn = -1;
        int side = -1;
        int minutes = 0;
        bool operator==(const TimerKey&) const = default;
    };
    TimerKey m_timerKey;
    bool m_timerWarned = false;
    // Session notices are handled one at a time, in the order they came. A
    // box that a notice's handler shows runs a message loop: a notice
    // handled inside it would show its own box over the first and act
    // before the first had finished (a new host's mode not yet set when the
    // old host's leaving is handled). What comes meanwhile waits here.
    std::deque<KeptMessage> m_heldNotices;
    bool m_handlingNotice = false;
    // Set while the held notices are handled: only the outermost handler
    // works through them.
    bool m_drainingNotices = false;
    // Set from the first box of a player's leaving until the notices held
    // meanwhile are handled; the leavings handled then are gathered here
    // for one box.
    bool m_leftBoxShown = false;
    std::vector<std::string> m_gatheredLeft;
    // The local player has become its side's Commander by a leaving not yet told.
    bool m_commanderToTell = false;
    // The turn timer: its first tick is one minute before the limit, the
    // second at the limit.
    platform::Timer m_turnTimer{[this] { OnTurnTimer(); }};
};
