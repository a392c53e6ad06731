#pragma once

#include "OptionsMenu.h"

#include "HexPos.h"
#include "List.h"
#include "PbemCipher.h"
#include "Player.h"
#include "String.h"
#include "Units.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <memory>

class DirectPlaySession;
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
    bool IsReplaying() const { return m_replay.is_open(); }
    bool IsEncryptedPbem() const;
    bool IsCompleted() const { return m_completed; }
    bool ScrollsToEnemy() const { return m_scrollToEnemy; }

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
    void SetLocalSide(int side);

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

    // --- Network ------------------------------------------------------------------------

    // The session's message notices and the players joining, leaving and the
    // host changing.
    static constexpr unsigned kSessionMessage = 0x400;
    static constexpr unsigned kPlayerJoined = 0x401;
    static constexpr unsigned kHostChanged = 0x402;
    static constexpr unsigned kPlayerLeft = 0x403;

    // --- Remote messages: the send hooks (each returns at once in mode 0) -------------

    void SendRemoteMessage(const String& text);
    void SendRemoteMessageTo(const String& text, std::uint32_t id);
    void SendMovedEntries(const List<ArrivalNotice>& entries);
    void SendRemovedEntries(const List<int>& entries);
    void SendRemovedSubEntries(const List<int>& entries);
    void SendChangedHexes(const List<HexPos>& hexes);
    void SendHexContents(int x, int y);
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

public:

    // --- E-mail and hot-seat files, network file, recording and replay ---------------

    // Continues a running replay after the pause (nothing outside a replay and
    // in network play).
    virtual void ContinueReplay(int milliseconds);
    // Ends a replay whose message could not be applied, with its box.
    virtual void OnReplayReadError();

    // --- Main-window operations ---------------------------------------------------------

    bool IsLocalControl() override;
    String GetStatusText() override;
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
    std::array<String, 2> m_sideKeys;
    PbemCipher m_cipher;
    bool m_sameSide = false;
    int m_timerMinutes = 0;
    std::array<List<Player>, 2> m_rosters;
    bool m_scrollToEnemy = true;
    bool m_completed = false;
    bool m_hostWaiting = false;
    bool m_encipheredFile = false;
};
