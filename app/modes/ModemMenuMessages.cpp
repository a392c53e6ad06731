// The send side of the remote messages: one letter and its fields, each field
// after one blank. In host and caller mode a message goes to the session, in
// the e-mail, recording and hot-seat modes into the action log as a record
// ending in "|" and a line feed; in normal play nothing is sent. Also the
// dispatcher's entry points and the sender roles of network play.

#include "ModemMenu.h"
#include "RemoteReceivers.h"
#include "Referee.h"

#include "DirectPlaySession.h"

#include "Control.h"
#include "HexGeometry.h"
#include "Logging.h"
#include "UnitItem.h"
#include "WaitCursor.h"

#include "system/Beep.h"

#include <optional>
#include <sstream>
#include <string>

namespace
{

// The fields of one message under construction.
class MessageText
{
public:
    explicit MessageText(char letter) { m_out << letter; }
    MessageText& operator<<(long long value)
    {
        m_out << ' ' << value;
        return *this;
    }
    MessageText& Hex(int x, int y)
    {
        m_out << ' ' << x << ' ' << y;
        return *this;
    }
    // A trailing text: everything after its one blank.
    MessageText& Text(const char* text)
    {
        m_out << ' ' << (text ? text : "");
        return *this;
    }
    std::ostream& Stream() { return m_out; }
    String Str() const { return String(m_out.str().c_str()); }

private:
    std::ostringstream m_out;
};

// The hexes within range r of (x, y): the hex alone for r = 0, else every hex
// of the square of half-width r held to the map whose hex distance is at most
// r, column by column.
template <class Visit>
void ForHexesInRange(const Control& engine, int x, int y, int r, Visit visit)
{
    if (r <= 0)
    {
        if (engine.Contains(x, y))
            visit(x, y);
        return;
    }
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    engine.ClampSquare(x, y, r, x0, x1, y0, y1);
    for (int cx = x0; cx <= x1; ++cx)
        for (int cy = y0; cy <= y1; ++cy)
            if (HexDistance(x, y, cx, cy) <= r)
                visit(cx, cy);
}

} // namespace

// --- Sending ---------------------------------------------------------------------------------------

void ModemMenu::SendRemoteMessage(const String& text)
{
    if (m_mode == Normal)
        return;
    if (IsHostOrCaller())
    {
        if (!SessionSendText(0, text))
            LogMessage(LOG_TO_ERROR, false, LOG_WARNING, ID_WRITE_ERROR, __FILE__, __LINE__,
                       "ModemMenu::SendRemoteMessage", "the '%c' message could not be sent to the other players",
                       text.Length() > 0 ? text.c_str()[0] : '?');
        return;
    }
    // The session key travels only to the players of a session: it never
    // reaches a file.
    if (!IsActionLogOpen() || (text.Length() > 0 && text.c_str()[0] == 'k'))
        return;
    // A "|" ends a record in the log: inside a message it is written as a blank.
    std::string record(text.c_str());
    for (char& c : record)
        if (c == '|')
            c = ' ';
    record += "|\n";
    if (!WriteActionLog(record))
        LogMessage(LOG_TO_ERROR, false, LOG_ERROR, ID_WRITE_ERROR, __FILE__, __LINE__, "ModemMenu::SendRemoteMessage",
                   "the action log could not be written");
}

void ModemMenu::SendRemoteMessageTo(const String& text, std::uint32_t id)
{
    if (!IsHostOrCaller())
        return;
    if (!SessionSendText(id, text))
        LogMessage(LOG_TO_ERROR, false, LOG_WARNING, ID_WRITE_ERROR, __FILE__, __LINE__,
                   "ModemMenu::SendRemoteMessageTo", "the '%c' message could not be sent to player %u",
                   text.Length() > 0 ? text.c_str()[0] : '?', static_cast<unsigned>(id));
}

// --- The hooks --------------------------------------------------------------------------------------

void ModemMenu::SendMovedEntries(const List<ArrivalNotice>& entries)
{
    if (m_mode == Normal)
        return;
    for (const auto* node = entries.First(); node; node = node->next)
    {
        MessageText m('i');
        m << node->value.position;
        m.Hex(node->value.x, node->value.y);
        SendRemoteMessage(m.Str());
    }
}

void ModemMenu::SendRemovedEntries(const List<int>& entries)
{
    if (m_mode == Normal)
        return;
    for (const auto* node = entries.First(); node; node = node->next)
        SendRemoteMessage((MessageText('w') << node->value).Str());
}

void ModemMenu::SendRemovedSubEntries(const List<int>& entries)
{
    if (m_mode == Normal)
        return;
    for (const auto* node = entries.First(); node; node = node->next)
        SendRemoteMessage((MessageText('K') << node->value).Str());
}

namespace
{
// A hex-contents message: the letter, the hex and its contents.
String HexContentsText(char letter, const Control& engine, int x, int y)
{
    MessageText m(letter);
    m.Hex(x, y);
    m.Stream() << ' ';
    engine.WriteHexContents(m.Stream(), x, y);
    return m.Str();
}
} // namespace

void ModemMenu::SendChangedHexes(const List<HexPos>& hexes)
{
    if (m_mode == Normal)
        return;
    for (const auto* node = hexes.First(); node; node = node->next)
        if (Engine().Contains(node->value.x, node->value.y))
            SendRemoteMessage(HexContentsText('h', Engine(), node->value.x, node->value.y));
}

void ModemMenu::SendHexContents(int x, int y)
{
    if (m_mode == Normal || !Engine().Contains(x, y))
        return;
    SendRemoteMessage(HexContentsText('g', Engine(), x, y));
}

void ModemMenu::SendFoundHexes()
{
    List<HexPos> found;
    Engine().TakeFoundHexes(found);
    for (const auto* node = found.First(); node; node = node->next)
        SendHexContents(node->value.x, node->value.y);
}

void ModemMenu::SendHexCommand(int x, int y)
{
    if (m_mode == Normal || !Engine().Contains(x, y))
        return;
    SendRemoteMessage(HexContentsText('o', Engine(), x, y));
}

void ModemMenu::SendTwoHexes(int x1, int y1, int x2, int y2)
{
    if (m_mode == Normal || !Engine().Contains(x1, y1) || !Engine().Contains(x2, y2))
        return;
    MessageText m('x');
    m.Hex(x1, y1);
    m.Stream() << ' ';
    Engine().WriteHexContents(m.Stream(), x1, y1);
    m.Stream() << '\n' << x2 << ' ' << y2 << ' ';
    Engine().WriteHexContents(m.Stream(), x2, y2);
    SendRemoteMessage(m.Str());
}

void ModemMenu::SendMovementSound(int x, int y, const int* counters, int count, int f1, int f2)
{
    if (m_mode == Normal || !Engine().Contains(x, y))
        return;
    int n = 0;
    if (counters && count > 0)
    {
        const Selection selection(HexPos(x, y), std::vector<int>(counters, counters + count));
        const Control::Node* lead = Engine().LeadCounter(selection, f1 != 0);
        if (!lead)
            return;
        n = Engine().StackAt(x, y).IndexOf(lead);
        if (n <= 0)
            return;
    }
    MessageText m('B');
    m.Hex(x, y);
    m << n << (f1 != 0 ? 1 : 0) << (f2 != 0 ? 1 : 0);
    SendRemoteMessage(m.Str());
}

void ModemMenu::SendCharge(int x, int y)
{
    if (m_mode == Normal)
        return;
    SendRemoteMessage(MessageText('D').Hex(x, y).Str());
}

void ModemMenu::SendRally(int x, int y, int nation)
{
    if (m_mode == Normal)
        return;
    MessageText m('J');
    m.Hex(x, y);
    m << nation;
    SendRemoteMessage(m.Str());
}

void ModemMenu::SendHexRecord(int x, int y)
{
    if (m_mode == Normal || !Engine().Contains(x, y))
        return;
    const Objective& objective = Engine().ObjectiveAt(x, y);
    if (objective.type == Objective::None)
        return;
    MessageText m('b');
    m.Hex(x, y);
    m << objective.points << objective.owner;
    SendRemoteMessage(m.Str());
}

void ModemMenu::SendHexAnimation(int x, int y)
{
    if (m_mode == Normal || !Engine().Contains(x, y))
        return;
    SendRemoteMessage(MessageText('l').Hex(x, y).Str());
    SendHexContents(x, y);
}

void ModemMenu::SendCombatSounds()
{
    if (m_mode == Normal)
        return;
    MessageText m('C');
    m << (Engine().ImpactFlag() ? 1 : 0) << (Engine().HitFlag() ? 1 : 0);
    SendRemoteMessage(m.Str());
}

void ModemMenu::SendFireAnimation(const int* indices, int count, int x1, int y1, int x2, int y2)
{
    if (m_mode == Normal || !indices || count <= 0)
        return;
    SendHexContents(x1, y1);
    MessageText m('f');
    m << count;
    for (int i = 0; i < count; ++i)
        m << indices[i];
    m.Hex(x1, y1).Hex(x2, y2);
    SendRemoteMessage(m.Str());
}

namespace
{
// "v" with the state values, then "G" for each casualty not yet reported,
// marked reported before it is written so that receivers store it so and
// nobody sends it again.
void SendStateAndCasualties(ModemMenu& window, Control& engine)
{
    MessageText v('v');
    v.Stream() << ' ';
    engine.WriteStateValues(v.Stream());
    window.SendRemoteMessage(v.Str());
    for (auto* node = engine.Eliminated().First(); node; node = node->next)
    {
        if (node->value.HasStatus(Counter::Reported))
            continue;
        node->value.SetStatus(Counter::Reported);
        MessageText g('G');
        g.Stream() << ' ';
        node->value.Write(g.Stream());
        window.SendRemoteMessage(g.Str());
    }
}
} // namespace

void ModemMenu::SendFireResult(int x1, int y1, int x2, int y2, int range, const String& text)
{
    if (m_mode == Normal)
        return;
    SendHexContents(x1, y1);
    ForHexesInRange(Engine(), x2, y2, range, [this](int x, int y) { SendHexContents(x, y); });
    SendStateAndCasualties(*this, Engine());
    SendCombatSounds();
    SendRemoteMessage(MessageText('F').Hex(x2, y2).Text(text.c_str()).Str());
    const int side = Engine().Side();
    for (const auto* node = Engine().Zones().First(); node; node = node->next)
    {
        const Zone& zone = node->value;
        if (zone.side == side && zone.x == x2 && zone.y == y2)
        {
            MessageText e('E');
            e.Stream() << ' ';
            zone.Write(e.Stream());
            SendRemoteMessage(e.Str());
            break;
        }
    }
}

void ModemMenu::SendAreaFireResult(int x, int y, int range, const String& text)
{
    if (m_mode == Normal)
        return;
    ForHexesInRange(Engine(), x, y, range, [this](int cx, int cy) { SendHexContents(cx, cy); });
    SendStateAndCasualties(*this, Engine());
    SendCombatSounds();
    SendRemoteMessage(MessageText('F').Hex(x, y).Text(text.c_str()).Str());
}

void ModemMenu::SendUnitFire(const UnitItem* item, int weapon, int load, int x, int y, bool pause)
{
    if (m_mode == Normal || !item)
        return;
    MessageText m('m');
    m << item->Id() << weapon << load;
    m.Hex(x, y);
    m << (pause ? 1 : 0);
    SendRemoteMessage(m.Str());
}

void ModemMenu::SendAssault(int x, int y, const String& text)
{
    if (m_mode == Normal || !Engine().Contains(x, y))
        return;
    SendRemoteMessage(MessageText('a').Hex(x, y).Str());
    SendHexContents(x, y);
    for (int i = 0; i < 6; ++i)
    {
        int nx = 0, ny = 0;
        if (Engine().Neighbour(DirectionFromIndex(i), x, y, nx, ny))
            SendHexContents(nx, ny);
    }
    SendStateAndCasualties(*this, Engine());
    SendRemoteMessage(MessageText('F').Hex(x, y).Text(text.c_str()).Str());
}

void ModemMenu::SendEntryRemoval(int n)
{
    if (m_mode == Normal)
        return;
    SendRemoteMessage((MessageText('r') << n).Str());
    SendStateAndCasualties(*this, Engine());
}

void ModemMenu::SendEndPhase()
{
    if (m_mode == Normal || IsReplaying())
        return;
    SendRemoteMessage(MessageText('p').Str());
}

void ModemMenu::SendPlayerDone()
{
    if (m_mode == Normal || !m_session)
        return;
    const std::uint32_t id = SessionLocalId();
    MarkPlayerDone(id, m_localSide);
    SendRemoteMessage((MessageText('j') << static_cast<long long>(id)).Str());
}

String ModemMenu::FullStateText()
{
    // Receivers read the side relative to their own same-side flag; in
    // network play a caller of the host's side writes its side, one of the
    // other side the host's side, so that every receiver lands where it is.
    int side = m_localSide;
    if (IsHostOrCaller() && !m_sameSide)
        side = 1 - m_localSide;
    std::ostringstream out;
    out << 's' << ' ' << side << '\n';
    Engine().WriteBattleFile(out);
    return String(out.str().c_str());
}

void ModemMenu::SendFullState()
{
    if (m_mode == Normal)
        return;
    WaitCursor wait;
    SendRemoteMessage(FullStateText());
}

void ModemMenu::SendFullStateTo(std::uint32_t id)
{
    if (!IsHostOrCaller())
        return;
    WaitCursor wait;
    SendRemoteMessageTo(FullStateText(), id);
}

// --- The session ---------------------------------------------------------------------------------

std::uint32_t ModemMenu::SessionLocalId() const
{
    return m_session ? m_session->LocalId() : 0;
}

std::uint32_t ModemMenu::SessionHostId() const
{
    return m_session ? m_session->HostId() : 0;
}

bool ModemMenu::SessionSendText(std::uint32_t to, const String& text)
{
    return m_session && m_session->SendText(to, text);
}

bool ModemMenu::SessionPopMessage(String& text, std::uint32_t& sender)
{
    if (!m_session)
        return false;
    std::optional<SessionMessage> message = m_session->PopMessage();
    if (!message)
        return false;
    text = message->text;
    sender = message->sender;
    return true;
}

void ModemMenu::OnChatLine(const String& line)
{
    AddChatLine(line);
    // A line from another player calls for attention as an error does.
    if (BeepOnError())
        platform::beep();
}

void ModemMenu::ReceiveSessionMessage()
{
    String text;
    std::uint32_t sender = 0;
    if (!SessionPopMessage(text, sender))
        return;
    DispatchRemoteMessage(text, sender);
}

// --- Sender roles ----------------------------------------------------------------------------------

namespace
{
// The side whose roster holds the player, -1 when neither does.
int RosterSide(const std::array<List<Player>, 2>& rosters, std::uint32_t id)
{
    for (int side = 0; side < 2; ++side)
        for (const auto* node = rosters[static_cast<std::size_t>(side)].First(); node; node = node->next)
            if (node->value.id == id)
                return side;
    return -1;
}

std::uint32_t CommanderOf(const std::array<List<Player>, 2>& rosters, int side)
{
    if (side != 0 && side != 1)
        return 0;
    const auto* first = rosters[static_cast<std::size_t>(side)].First();
    return first ? first->value.id : 0;
}

// The first number of the payload after the letter; false when there is none.
bool FirstNumber(const String& text, long long& value)
{
    std::istringstream in(text.Length() > 1 ? text.c_str() + 1 : "");
    return static_cast<bool>(in >> value);
}
} // namespace

ModemMenu::RemoteReceivers::Sender ModemMenu::RemoteReceivers::RoleOf(char letter)
{
    struct Row
    {
        const char* letters;
        Sender sender;
    };
    static constexpr Row kRoles[] = {
        {"duyAq", Sender::Host},
        {"e", Sender::CallerToHost},
        {"t", Sender::HostOrCommander},
        {"k", Sender::Caller},
        {"j", Sender::Self},
        {"pziwKr", Sender::CommanderOfMoving},
        {"s", Sender::HostOrMoving},
        {"oxhgBCDEFGJabflmv", Sender::Moving},
        {"c", Sender::Anyone},
    };
    for (const Row& row : kRoles)
        for (const char* l = row.letters; *l; ++l)
            if (*l == letter)
                return row.sender;
    return Sender::Anyone;
}

bool ModemMenu::IsSenderAllowed(const String& text, std::uint32_t sender, const char** reason)
{
    using Sender = RemoteReceivers::Sender;
    const char* why = nullptr;
    if (IsHostOrCaller() && text.Length() > 0)
    {
        const std::uint32_t host = SessionHostId();
        const bool fromHost = host != 0 && sender == host;
        const int sideToMove = Engine().Side();
        const bool ofSideToMove = RosterSide(m_rosters, sender) == sideToMove;
        const bool commandsSideToMove = sender != 0 && CommanderOf(m_rosters, sideToMove) == sender;
        long long value = 0;
        switch (RemoteReceivers::RoleOf(text.c_str()[0]))
        {
        case Sender::Host:
            if (!fromHost)
                why = "only the host sends it";
            break;
        case Sender::CallerToHost:
            if (m_mode != Host)
                why = "only the host receives it";
            else if (!FirstNumber(text, value) || value != static_cast<long long>(sender))
                why = "it names another player than its sender";
            break;
        case Sender::HostOrCommander:
            if (!fromHost && !(FirstNumber(text, value) && value >= 0 && value <= 1 &&
                               CommanderOf(m_rosters, static_cast<int>(value)) == sender))
                why = "only the host or the side's Commander sends it";
            break;
        case Sender::Caller:
        {
            // The key keeps the host's network battle file from the host's
            // own eyes: it is the opponents'. It is given by the first caller
            // of the side the host does not play, who commands that side and
            // is asked for it on joining (a host waiting for the key opens
            // its battle with it), and changed later only by whoever
            // commands that side then. Another player of either side giving
            // one would have the host's saves enciphered under a key of its
            // own choosing.
            const int hostSide = m_mode == Host ? m_localSide : RosterSide(m_rosters, host);
            if (fromHost || sender == 0)
                why = "only a caller sends it";
            else if (RosterSide(m_rosters, sender) < 0)
                why = "only a player of a side sends it";
            else if (m_mode == Host && m_hostWaiting && CommanderOf(m_rosters, 1 - m_localSide) != sender)
                why = "only the first caller sends it while the host waits for the key";
            else if (hostSide < 0 || CommanderOf(m_rosters, 1 - hostSide) != sender)
                why = "only the Commander of the side the host does not play sends it";
            break;
        }
        case Sender::Self:
            if (!FirstNumber(text, value) || value != static_cast<long long>(sender))
                why = "it names another player than its sender";
            break;
        case Sender::CommanderOfMoving:
            if (!commandsSideToMove)
                why = "only the Commander of the side to move sends it";
            break;
        case Sender::HostOrMoving:
            // The host's full state reaches every caller; a caller's goes to
            // the host alone, as a request for it.
            if (m_mode == Host ? !ofSideToMove : !fromHost)
                why = m_mode == Host ? "only a player of the side to move asks for the full state"
                                     : "only the host sends the full state";
            break;
        case Sender::Moving:
            if (!ofSideToMove)
                why = "only a player of the side to move sends it";
            break;
        case Sender::Anyone:
            break;
        }
    }
    if (reason)
        *reason = why;
    return why == nullptr;
}

// --- Full-state requests ---------------------------------------------------------------------------

ModemMenu::PhaseMark ModemMenu::CurrentPhase()
{
    Control& engine = Engine();
    return PhaseMark{engine.Title().c_str(), engine.TurnNumber(), engine.Side(), m_localSide};
}

bool ModemMenu::MayAnswerResync(std::uint32_t sender)
{
    // A flood of requests is answered once: every answer is the whole
    // battle to every player, who reads it again.
    const std::uint64_t now = platform::tickCount();
    const auto last = m_resyncAnswers.find(sender);
    if (last != m_resyncAnswers.end() && now - last->second < kResyncAnswerMs)
        return false;
    m_resyncAnswers[sender] = now;
    return true;
}

// --- Dispatch ----------------------------------------------------------------------------------------

bool ModemMenu::MayLogRefusal(std::uint32_t sender, char letter, const char* why)
{
    if (sender == 0)
        return true;
    const std::string kind = std::string(1, letter ? letter : '?') + ": " + why;
    unsigned counted = 0;
    const bool admitted = m_refusalLog.Admit(sender, kind, platform::tickCount(), counted);
    if (counted > 0)
        LogMessage(LOG_TO_ERROR, false, LOG_WARNING, ID_DATA_ERROR, __FILE__, __LINE__, "ModemMenu::MayLogRefusal",
                   "%u more '%s' refusals of messages from player %u", counted, kind.c_str(),
                   static_cast<unsigned>(sender));
    return admitted;
}

void ModemMenu::ForgetRefusals(std::uint32_t sender)
{
    for (const auto& [kind, counted] : m_refusalLog.Forget(sender))
        LogMessage(LOG_TO_ERROR, false, LOG_WARNING, ID_DATA_ERROR, __FILE__, __LINE__, "ModemMenu::ForgetRefusals",
                   "%u more '%s' refusals of messages from player %u", counted, kind.c_str(),
                   static_cast<unsigned>(sender));
}

void ModemMenu::DispatchRemoteMessage(const String& text, std::uint32_t sender)
{
    const char* reason = nullptr;
    if (!IsSenderAllowed(text, sender, &reason))
    {
        // The payload is not logged: a key or a whole battle may be in it.
        if (MayLogRefusal(sender, text.c_str()[0], reason))
            LogMessage(LOG_TO_ERROR, false, LOG_WARNING, ID_DATA_ERROR, __FILE__, __LINE__,
                       "ModemMenu::DispatchRemoteMessage", "a '%c' message from player %u was dropped: %s",
                       text.c_str()[0], static_cast<unsigned>(sender), reason);
        return;
    }
    // The receivers check what the message changes against its sender, and
    // name it when they refuse it.
    const std::uint32_t outer = m_remoteSender;
    m_remoteSender = IsHostOrCaller() ? sender : 0;
    DispatchRemoteMessage(text);
    m_remoteSender = outer;
}

void ModemMenu::DispatchRemoteMessage(const String& text)
{
    const char letter = text.Length() > 0 ? text.c_str()[0] : '\0';
    int pause = 0;
    m_remoteRefusalLogged = false;
    // What lasted up to the sender's next message of another kind ends; held
    // hex contents that this message does not step on are dropped.
    if (const std::optional<Referee::Dropped> dropped =
            RemoteReferee().MessageBegins(RemoteReceivers::SenderOfMessage(*this), letter))
    {
        RemoteReceivers::Refuse(*this, dropped->letter, dropped->why);
        // The message that ends the wait is a message of its own.
        m_remoteRefusalLogged = false;
    }
    const bool applied = RemoteReceivers::Apply(*this, text, pause);
    if (letter == 'k')
    {
        // The key is stored; the replay goes on before the File layer acts
        // on it. A refused key (logged by its receiver) is not acted on.
        ContinueReplay(0);
        if (applied)
            OnKeyReceived();
        return;
    }
    if (!applied)
    {
        if (!IsReplaying() && !m_remoteRefusalLogged &&
            MayLogRefusal(m_remoteSender, letter, "could not be applied"))
        {
            if (m_remoteSender != 0)
                LogMessage(LOG_TO_ERROR, false, LOG_WARNING, ID_DATA_ERROR, __FILE__, __LINE__,
                           "ModemMenu::DispatchRemoteMessage",
                           "a '%c' message of %d bytes from player %u could not be applied; dropped",
                           letter ? letter : '?', text.Length(), static_cast<unsigned>(m_remoteSender));
            else
                LogMessage(LOG_TO_ERROR, false, LOG_WARNING, ID_DATA_ERROR, __FILE__, __LINE__,
                           "ModemMenu::DispatchRemoteMessage",
                           "a '%c' message of %d bytes could not be applied; dropped", letter ? letter : '?',
                           text.Length());
        }
        OnReplayReadError();
        return;
    }
    ContinueReplay(pause);
}
