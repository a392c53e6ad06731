// The receivers of the remote messages. A receiver reads its payload with
// ">>" from a string stream over the text after the letter, checks every hex,
// side, position and index it will use, and only then changes the battle;
// a payload it cannot apply changes nothing and makes it return false (the
// replay then ends with its box, a network message is dropped and logged).
// The session letters (roster, chat, timer, key) never fail: what they
// refuse is logged and dropped.

#include "RemoteReceivers.h"

#include "Control.h"
#include "CountStack.h"
#include "GameNames.h"
#include "HexContentsPayload.h"
#include "RefereeCounters.h"
#include "HexGeometry.h"
#include "LoggedText.h"
#include "HexStack.h"
#include "Logging.h"
#include "MapStatus.h"
#include "KeyDialog.h"
#include "LoadType.h"
#include "MultiDialog.h"
#include "OrderOfBattle.h"
#include "ReinforcementGroup.h"
#include "UnitItem.h"
#include "WeaponType.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace
{

constexpr int kShownPause = 500;
constexpr int kMaxFireCounters = 128;
constexpr int kMaxTimerMinutes = 1440;

bool ReadHex(std::istream& in, int& x, int& y)
{
    return static_cast<bool>(in >> x >> y);
}

// A trailing text: every byte after its one blank to the end (may be empty).
String ReadText(std::istream& in)
{
    std::string text;
    const int first = in.get();
    if (first == std::char_traits<char>::eof())
        return String("");
    if (first != ' ')
        text.push_back(static_cast<char>(first));
    text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return String(text.c_str());
}

bool ReadFlag(std::istream& in, int& flag)
{
    return static_cast<bool>(in >> flag) && (flag == 0 || flag == 1);
}

// What a hex holds for the messages, to put back when the second half of a
// two-hex message cannot be applied.
struct HexSnapshot
{
    HexSnapshot(const Control& engine, int x, int y)
        : x(x), y(y), stack(engine.StackAt(x, y)), objective(engine.ObjectiveAt(x, y)),
          spotted{engine.SpottedValue(0, x, y), engine.SpottedValue(1, x, y)}, flags(engine.HexFlags(x, y)),
          smoke(engine.Smoke(x, y))
    {
    }
    void Restore(Control& engine) const
    {
        engine.StackAt(x, y) = stack;
        engine.ObjectiveAt(x, y) = objective;
        engine.SetSpotted(0, x, y, spotted[0]);
        engine.SetSpotted(1, x, y, spotted[1]);
        engine.ClearHexFlags(x, y, ~std::uint32_t{0});
        engine.SetHexFlags(x, y, flags);
        engine.SetSmoke(x, y, smoke);
    }

    int x;
    int y;
    List<Counter> stack;
    Objective objective;
    int spotted[2];
    std::uint32_t flags;
    int smoke;
};

// The n-th entry of a list (1-based, 0 the last); null when n < 0 or the
// list is shorter.
template <class T>
ListNode<T>* EntryAt(List<T>& list, int n)
{
    return n < 0 ? nullptr : list.FindNth(n);
}

// The entry of the list whose number the message names is used: it goes.
template <class T>
bool EntryUsed(ModemMenu& w, std::istream& in, List<T>& list)
{
    int n = 0;
    if (!(in >> n) || n < 0)
        return false;
    if (auto* node = EntryAt(list, n))
        list.Remove(node);
    w.SetModified(true);
    return true;
}

// A chat line under the sender's own name: "(" name "): " text for its own
// side, name ": " text for all; the name the line begins with, whoever it
// names, gives way to the sender's.
std::string ChatLineOf(const String& sender, bool sideOnly, const String& line)
{
    constexpr std::size_t kShownNameLength = 79;
    const std::string name = std::string(sender.c_str()).substr(0, kShownNameLength);
    const std::string prefix = sideOnly ? "(" + name + "): " : name + ": ";
    const std::string text = line.c_str();
    if (text.compare(0, prefix.size(), prefix) == 0)
        return text;
    const std::size_t end = sideOnly && !text.empty() && text[0] == '(' ? text.find("): ") : text.find(": ");
    const std::size_t skip = sideOnly && !text.empty() && text[0] == '(' ? 3 : 2;
    return prefix + (end == std::string::npos ? text : text.substr(end + skip));
}

} // namespace

// --- The layer's shared steps ------------------------------------------------------------------------

bool ModemMenu::ApplyHexContents(std::istream& in, int x, int y, bool replace)
{
    Control& engine = Engine();
    if (!engine.Contains(x, y) || !engine.ReadHexContents(in, x, y, replace))
        return false;
    if (engine.HasHexFlags(x, y, HexCratered))
        View().RedrawAll();
    return true;
}

bool ModemMenu::IsActionShown(int x, int y)
{
    Control& engine = Engine();
    return m_scrollToEnemy && engine.Contains(x, y) && engine.ShowsUnits(x, y) && engine.HexHasVisibleUnit(x, y) &&
           (engine.Side() != m_localSide || IsReplaying());
}

// --- Refusals ---------------------------------------------------------------------------------------------

void ModemMenu::RemoteReceivers::Refuse(ModemMenu& w, char letter, const char* why)
{
    if (w.m_remoteRefusalLogged)
        return;
    w.m_remoteRefusalLogged = true;
    if (!w.MayLogRefusal(w.m_remoteSender, letter, why))
        return;
    if (w.m_remoteSender != 0)
        LogMessage(LOG_TO_ERROR, false, LOG_WARNING, ID_DATA_ERROR, __FILE__, __LINE__, "ModemMenu::RemoteReceivers",
                   "a '%c' message from player %u was dropped: %s", letter, static_cast<unsigned>(w.m_remoteSender),
                   why);
    else
        LogMessage(LOG_TO_ERROR, false, LOG_WARNING, ID_DATA_ERROR, __FILE__, __LINE__, "ModemMenu::RemoteReceivers",
                   "a '%c' message was dropped: %s", letter, why);
}

namespace
{
// The attackers of an open assault that the new contents of its hex hold
// while the hexes next to it still do: taken out of those hexes, as the
// advance moves them. The hexes as they were, to put back when the contents
// are refused.
std::vector<HexSnapshot> TakeAdvancingUnits(Control& engine, const HexContentsPayload& payload)
{
    const List<Counter>& before = engine.StackAt(payload.X(), payload.Y());
    std::vector<HexSnapshot> left;
    for (int i = 0; i < 6; ++i)
    {
        int nx = 0, ny = 0;
        if (!engine.Neighbour(DirectionFromIndex(i), payload.X(), payload.Y(), nx, ny))
            continue;
        List<Counter>& stack = engine.StackAt(nx, ny);
        bool taken = false;
        for (ListNode<Counter>* n = stack.First(); n;)
        {
            ListNode<Counter>* next = n->next;
            const Counter& c = n->value;
            const UnitItem* unit = c.GetItem();
            const auto here = [unit](const List<Counter>& list)
            {
                for (const ListNode<Counter>* m = list.First(); m; m = m->next)
                    if (!m->value.IsWeapon() && m->value.GetItem() == unit)
                        return true;
                return false;
            };
            // Only the side to move's units advance, and only into the hex.
            if (!c.IsWeapon() && referee::SideOfUnit(unit) == engine.Side() && here(payload.Counters()) && !here(before))
            {
                if (!taken)
                    left.emplace_back(engine, nx, ny);
                taken = true;
                stack.Remove(n);
            }
            n = next;
        }
    }
    return left;
}

int RosterSideOf(const std::array<List<Player>, 2>& rosters, std::uint32_t id)
{
    for (int side = 0; side < SideCount; ++side)
        for (const ListNode<Player>* p = rosters[static_cast<std::size_t>(side)].First(); p; p = p->next)
            if (p->value.id == id)
                return side;
    return -1;
}
} // namespace

// --- The referee's view of the sender -------------------------------------------------------------

Referee::Sender ModemMenu::RemoteReceivers::SenderOfMessage(ModemMenu& w)
{
    Referee::Sender sender;
    const std::uint32_t id = w.m_remoteSender;
    sender.id = id;
    // In network play every player's counters are held to what it commands;
    // the host's own results carry its automatic opponent's fast play and
    // are taken as sent, every other player's are judged.
    sender.roleChecked = w.IsHostOrCaller() && id != 0;
    sender.checked = sender.roleChecked && id != w.SessionHostId();
    sender.side = RosterSideOf(w.m_rosters, id);
    const ListNode<Player>* first =
        IsSide(sender.side) ? w.m_rosters[static_cast<std::size_t>(sender.side)].First() : nullptr;
    sender.commandsSide = first && first->value.id == id;
    const ModemMenu* window = &w;
    sender.commands = [window, id](const UnitItem& unit)
    { return window->UnitOwner(&unit) == static_cast<std::int64_t>(id); };
    return sender;
}


// --- Dispatch by letter ------------------------------------------------------------------------------

bool ModemMenu::RemoteReceivers::Apply(ModemMenu& w, const String& text, int& pause)
{
    pause = 0;
    if (text.Length() == 0)
        return true;
    const char letter = text.c_str()[0];
    std::istringstream in(std::string(text.c_str() + 1));
    switch (letter)
    {
    case 'A': return TimerSet(w, in);
    case 'B': return MovementSound(w, in);
    case 'C': return CombatSounds(w, in);
    case 'D': return Charge(w, in);
    case 'E': return Zone(w, in);
    case 'F': return ResultText(w, in);
    case 'G': return Casualty(w, in);
    case 'J':
        pause = kShownPause;
        return Rally(w, in);
    case 'K': return WithdrawalUsed(w, in);
    case 'a':
        pause = kShownPause;
        return Assault(w, in);
    case 'b': return HexRecord(w, in);
    case 'c': return Chat(w, in);
    case 'd': return PlayerAdded(w, in);
    case 'e': return CallerJoined(w, in);
    case 'f':
        pause = kShownPause;
        return FireAnimation(w, in);
    case 'g': return HexContents(w, in, false);
    case 'h': return HexContents(w, in, true);
    case 'i': return ReinforcementArrived(w, in);
    case 'j': return PlayerDone(w, in);
    case 'k': return SessionKey(w, in);
    case 'l':
        pause = kShownPause;
        return MineAttack(w, in);
    case 'm': return UnitFire(w, in);
    case 'o':
        pause = kShownPause;
        return HexCommand(w, in);
    case 'p': return EndPhase(w);
    case 'q': return SidesSwapped(w);
    case 'r': return ArrivedRemoved(w, in);
    case 's': return FullState(w, in);
    case 't': return Assignment(w, in);
    case 'u': return PlayerSwitched(w, in);
    case 'v': return StateValues(w, in);
    case 'w': return ReleaseUsed(w, in);
    case 'x':
        pause = kShownPause;
        return TwoHexes(w, in);
    case 'y': return Promotion(w, in);
    case 'z': return TimerWarning(w);
    default: return true;
    }
}

// --- Session letters ----------------------------------------------------------------------------------

bool ModemMenu::RemoteReceivers::TimerSet(ModemMenu& w, std::istream& in)
{
    int minutes = 0;
    if (!(in >> minutes))
    {
        Refuse(w, 'A', "no minutes");
        return true;
    }
    if (minutes < 0 || minutes > kMaxTimerMinutes)
    {
        Refuse(w, 'A', "the minutes lie outside 0 to 1440");
        return true;
    }
    w.SetTimerMinutes(minutes);
    char box[64];
    if (minutes > 0)
        std::snprintf(box, sizeof box, "Timer has been set to %d minutes", minutes);
    else
        std::snprintf(box, sizeof box, "Timer has been canceled");
    MessageBoxX(box, "Timer Message", MB_OK);
    return true;
}

bool ModemMenu::RemoteReceivers::Chat(ModemMenu& w, std::istream& in)
{
    int sideOnly = 0, sameSide = 0;
    if (!w.IsHostOrCaller())
        return true;
    if (!ReadFlag(in, sideOnly) || !ReadFlag(in, sameSide))
    {
        Refuse(w, 'c', "no flags");
        return true;
    }
    String line = ReadText(in);
    if (line.Length() == 0)
        return true;
    if (w.m_remoteSender != 0)
    {
        // The line is shown under the name its true sender plays under,
        // whatever name it begins with.
        const ListNode<Player>* player = nullptr;
        for (const List<Player>& roster : w.m_rosters)
            for (const ListNode<Player>* p = roster.First(); p && !player; p = p->next)
                if (p->value.id == w.m_remoteSender)
                    player = p;
        // A sender on neither side yet is shown under the name it joined
        // the session with.
        String name;
        if (player)
            name = player->value.name;
        else if (const auto joined = w.m_peerNames.find(w.m_remoteSender); joined != w.m_peerNames.end())
            name = String(joined->second.c_str());
        else
            name = String(("Player " + std::to_string(w.m_remoteSender)).c_str());
        line = String(ChatLineOf(name, sideOnly != 0, line).c_str());
    }
    if (sideOnly == 0 || (sameSide != 0) == w.m_sameSide)
        w.OnChatLine(line);
    return true;
}

bool ModemMenu::RemoteReceivers::PlayerAdded(ModemMenu& w, std::istream& in)
{
    int side = -1;
    std::uint32_t id = 0;
    if (!(in >> side >> id))
    {
        Refuse(w, 'd', "no side and id");
        return true;
    }
    if (side != 0 && side != 1)
    {
        Refuse(w, 'd', "no such side");
        return true;
    }
    const String name = ReadText(in);
    if (id != 0 && id == w.SessionLocalId())
        w.m_localSide = side;
    w.AddPlayer(name, side, id);
    return true;
}

bool ModemMenu::RemoteReceivers::CallerJoined(ModemMenu& w, std::istream& in)
{
    std::uint32_t id = 0;
    int side = -1;
    if (w.m_mode != Host)
        return true;
    if (!(in >> id >> side))
    {
        Refuse(w, 'e', "no id and side");
        return true;
    }
    if (side != 0 && side != 1)
    {
        Refuse(w, 'e', "no such side");
        return true;
    }
    // The caller plays under the name it joined the session with, which no
    // other player has: a name of its choosing in the greeting could be
    // another player's, and its chat lines would read as that player's.
    String name = ReadText(in);
    if (const auto joined = w.m_peerNames.find(w.m_remoteSender); joined != w.m_peerNames.end())
        name = String(joined->second.c_str());
    // The caller names its side as seen from a host on side 0.
    if (w.m_localSide == 1)
        side = 1 - side;
    w.AddPlayer(name, side, id);
    return true;
}

bool ModemMenu::RemoteReceivers::PlayerDone(ModemMenu& w, std::istream& in)
{
    std::uint32_t id = 0;
    if (!(in >> id))
    {
        Refuse(w, 'j', "no id");
        return true;
    }
    w.MarkPlayerDone(id, 0);
    w.MarkPlayerDone(id, 1);
    return true;
}

bool ModemMenu::RemoteReceivers::SessionKey(ModemMenu& w, std::istream& in)
{
    const String key = ReadText(in);
    if (const char* why = w.SessionKeyRefusal(key))
    {
        Refuse(w, 'k', why);
        return false;
    }
    w.m_sessionKey = key;
    return true;
}

bool ModemMenu::RemoteReceivers::EndPhase(ModemMenu& w)
{
    w.NextPhase(false);
    return true;
}

bool ModemMenu::RemoteReceivers::SidesSwapped(ModemMenu& w)
{
    w.SwapSideRosters();
    w.m_localSide = 1 - w.m_localSide;
    w.UpdateControlIndicator();
    return true;
}

bool ModemMenu::RemoteReceivers::Assignment(ModemMenu& w, std::istream& in)
{
    int side = -1;
    std::uint32_t id = 0;
    int count = -1;
    if (!(in >> side >> id >> count) || count < 0)
    {
        Refuse(w, 't', "no side, id and count");
        return true;
    }
    if (side != 0 && side != 1)
    {
        Refuse(w, 't', "no such side");
        return true;
    }
    List<const Item*> organisations;
    const OrderOfBattle& order = w.Engine().Order();
    for (int i = 0; i < count; ++i)
    {
        int itemId = -1;
        if (!(in >> itemId))
        {
            Refuse(w, 't', "fewer organisations than its count");
            return true;
        }
        const Item* item = order.FindById(itemId);
        if (!item || item->Kind() != KindFormation || item->Nationality() < 0 ||
            item->Nationality() >= NationalityCount || SideOfNationality(item->Nationality()) != side)
        {
            Refuse(w, 't', "an id is no formation of that side");
            return true;
        }
        if (organisations.Find(item))
        {
            Refuse(w, 't', "a formation is named twice");
            return true;
        }
        organisations.Append(item);
    }
    w.SetAssignment(id, side, organisations);
    return true;
}

bool ModemMenu::RemoteReceivers::PlayerSwitched(ModemMenu& w, std::istream& in)
{
    int side = -1;
    std::uint32_t id = 0;
    if (!(in >> side >> id))
    {
        Refuse(w, 'u', "no side and id");
        return true;
    }
    if (side != 0 && side != 1)
    {
        Refuse(w, 'u', "no such side");
        return true;
    }
    const String name = ReadText(in);
    Control& engine = w.Engine();
    if (id != 0 && id == w.SessionLocalId())
    {
        const int other = 1 - side;
        w.m_localSide = side;
        w.m_sameSide = !w.m_sameSide;
        // The fog of war the new side's view had moves to the side just left.
        const bool fog = engine.IsAIFog(side);
        engine.SetAIFog(side, false);
        engine.SetAIFog(other, fog);
        // The map is drawn for the new side: the commanded-units highlight,
        // when it is shown, is built again for the new side's players (and
        // redraws the map), else the whole map is redrawn.
        if (w.View().CurrentHighlightMode() == ForcesDraw::HighlightCommanded)
            w.HighlightCommandedUnits();
        else
            w.View().RedrawAll();
        w.RefreshHotSpot();
        w.RedrawChangedHexes();
        // The trees hide a side under fog: the fog has moved.
        w.m_rosterDialog->RebuildTrees();
        MessageBoxX("You have been switched to the other side", "Multi-Player Message", MB_OK);
    }
    else
    {
        w.m_rosterDialog->RebuildTrees();
        w.RefreshCommandedHighlight();
        std::string box = "Player '" + std::string(name.c_str()).substr(0, 79) + "' has changed sides";
        MessageBoxX(box.c_str(), "Multi-Player Message", MB_OK);
    }
    // The player who left a side may have commanded it, and the local
    // player may now command the side it plays.
    w.m_commanderFlag = w.IsCommander(w.m_localSide);
    w.m_rosterDialog->SetCommanderFlag(w.m_commanderFlag);
    return true;
}

bool ModemMenu::RemoteReceivers::Promotion(ModemMenu& w, std::istream& in)
{
    int position = 0, side = -1;
    if (!(in >> position >> side))
    {
        Refuse(w, 'y', "no position and side");
        return true;
    }
    if (side != 0 && side != 1)
    {
        Refuse(w, 'y', "no such side");
        return true;
    }
    if (position < 1 || position > w.m_rosters[static_cast<std::size_t>(side)].Count())
    {
        Refuse(w, 'y', "no player at that position");
        return true;
    }
    w.Promote(position, side);
    return true;
}

bool ModemMenu::RemoteReceivers::TimerWarning(ModemMenu& w)
{
    if (w.HasWindows())
        w.StatusBar().SetArrow(w.IsLocalControl() ? 2 : 3);
    return true;
}

// --- Sounds and texts ----------------------------------------------------------------------------------

bool ModemMenu::RemoteReceivers::MovementSound(ModemMenu& w, std::istream& in)
{
    int x = 0, y = 0, n = 0, f1 = 0, f2 = 0;
    if (!ReadHex(in, x, y) || !(in >> n >> f1 >> f2))
        return true;
    Control& engine = w.Engine();
    if (!engine.Contains(x, y) || !w.IsActionShown(x, y))
        return true;
    if (n == 0)
    {
        w.PlayCrashSound();
        return true;
    }
    const List<Counter>& stack = engine.StackAt(x, y);
    if (n < 0 || n > stack.Count())
        return true;
    w.PlayMovementSound(HexPos(x, y), stack.FindNth(n), f2 != 0);
    return true;
}

bool ModemMenu::RemoteReceivers::CombatSounds(ModemMenu& w, std::istream& in)
{
    int impact = 0, hit = 0;
    if (!(in >> impact >> hit))
        return false;
    if (impact)
        w.PlayImpactSound();
    if (hit)
        w.PlayHitSound();
    return true;
}

bool ModemMenu::RemoteReceivers::Charge(ModemMenu& w, std::istream& in)
{
    int x = 0, y = 0;
    if (!ReadHex(in, x, y) || !w.Engine().Contains(x, y))
        return false;
    w.ShowCharge(HexPos(x, y));
    return true;
}

bool ModemMenu::RemoteReceivers::ResultText(ModemMenu& w, std::istream& in)
{
    int x = 0, y = 0;
    if (!ReadHex(in, x, y) || !w.Engine().Contains(x, y))
        return false;
    const String text = ReadText(in);
    if (text.Length() > 0)
        w.View().ShowHexMessage(text, x, y, false);
    return true;
}

bool ModemMenu::RemoteReceivers::Rally(ModemMenu& w, std::istream& in)
{
    int x = 0, y = 0, nation = -1;
    if (!ReadHex(in, x, y) || !(in >> nation) || !w.Engine().Contains(x, y))
        return false;
    if (nation >= 0 && nation < NationalityCount && w.IsActionShown(x, y))
        w.PlayRallySound(nation);
    return true;
}

bool ModemMenu::RemoteReceivers::MineAttack(ModemMenu& w, std::istream& in)
{
    int x = 0, y = 0;
    if (!ReadHex(in, x, y) || !w.Engine().Contains(x, y))
        return true;
    if (const char* why = w.RemoteReferee().MineAct(SenderOfMessage(w), HexPos(x, y)))
    {
        Refuse(w, 'l', why);
        return false;
    }
    // Mines that go off take their minefield's owner with them, as on the
    // sender's machine; the hex's contents that follow clear the mines.
    w.Engine().SetFortificationOwner(x, y, -1);
    if (w.IsActionShown(x, y))
        w.JumpToHex(x, y, false);
    w.ShowMineExplosion(HexPos(x, y), MapView::kCentre);
    return true;
}

bool ModemMenu::RemoteReceivers::UnitFire(ModemMenu& w, std::istream& in)
{
    int id = -1, weapon = -1, load = -1, x = 0, y = 0, pause = 0;
    if (!(in >> id >> weapon >> load) || !ReadHex(in, x, y) || !ReadFlag(in, pause))
        return false;
    Control& engine = w.Engine();
    if (!engine.Contains(x, y))
        return false;
    const Item* item = engine.Order().FindById(id);
    if (!item || !item->IsUnit())
        return false;
    const auto* unit = static_cast<const UnitItem*>(item);
    if (weapon < 0 || load < 0 || !engine.LoadOf(unit, weapon, load))
        return false;
    if (const char* why = w.RemoteReferee().ShotAct(SenderOfMessage(w), *unit, weapon, load, HexPos(x, y)))
    {
        Refuse(w, 'm', why);
        return false;
    }
    w.PlayShotEffects(unit, weapon, load, HexPos(x, y), pause != 0);
    return true;
}


// --- The battle ---------------------------------------------------------------------------------------

bool ModemMenu::RemoteReceivers::WithdrawalUsed(ModemMenu& w, std::istream& in)
{
    return EntryUsed(w, in, w.Engine().Withdrawals());
}

bool ModemMenu::RemoteReceivers::ReleaseUsed(ModemMenu& w, std::istream& in)
{
    return EntryUsed(w, in, w.Engine().Releases());
}

bool ModemMenu::RemoteReceivers::ReinforcementArrived(ModemMenu& w, std::istream& in)
{
    int n = 0, x = 0, y = 0;
    if (!(in >> n) || !ReadHex(in, x, y) || n < 0)
        return false;
    Control& engine = w.Engine();
    if (!engine.Contains(x, y) && !(x == -1 && y == -1))
        return false;
    auto* node = EntryAt(engine.Reinforcements(), n);
    if (!node)
        return false;
    engine.ArriveReinforcement(node, x, y);
    w.SetModified(true);
    return true;
}

bool ModemMenu::RemoteReceivers::FullState(ModemMenu& w, std::istream& in)
{
    int side = -1;
    if (!(in >> side) || (side != 0 && side != 1))
        return false;
    // The battle text begins after the line feed that ends the side.
    int c = in.get();
    while (c == ' ' || c == '\r')
        c = in.get();
    if (c != '\n')
        return false;
    if (w.m_mode == Host && w.m_remoteSender != 0)
    {
        // A caller's resync. The host holds the battle every machine has
        // agreed on and never takes a caller's as its own: every player gets
        // the host's full state again, the asking caller too. A host still
        // waiting for the key has no battle to send.
        if (w.m_hostWaiting)
            Refuse(w, 's', "the host has not opened the battle yet");
        else if (!w.MayAnswerResync(w.m_remoteSender))
            Refuse(w, 's', "the host answered a request of this player moments ago");
        else
            w.SendFullState();
        return true;
    }
    const ModemMenu::PhaseMark before = w.CurrentPhase();
    const bool replaying = w.IsReplaying();
    Control& engine = w.Engine();
    String error;
    if (!ReadIntoFreshEngine(engine, [&in](Control& fresh) { return fresh.ReadBattleFile(in); }, &error))
    {
        // One line, naming the sender; the battle text itself is not logged.
        const std::string why = "its battle cannot be read: " + LoggedText(error.c_str());
        if (replaying)
            LogMessage(LOG_TO_ERROR, false, LOG_WARNING, ID_DATA_ERROR, __FILE__, __LINE__,
                       "ModemMenu::RemoteReceivers::FullState", "the battle of a full-state message cannot be read: %s",
                       LoggedText(error.c_str()).c_str());
        else
            Refuse(w, 's', why.c_str());
        return false;
    }
    const int localSide = w.m_sameSide ? side : 1 - side;
    if (localSide != w.m_localSide)
    {
        w.SwapSideRosters();
        w.m_localSide = localSide;
    }
    const bool fog = engine.IsAIFog(localSide);
    if (replaying)
    {
        engine.SetManual(0);
        engine.SetManual(1);
    }
    if (!w.m_sameSide)
    {
        engine.SetAIFog(localSide, false);
        engine.SetAIFog(1 - localSide, fog);
    }
    // The same battle again in the same phase (a resync) starts no phase.
    w.m_phaseRepeated = w.m_holdsSessionBattle && w.CurrentPhase() == before;
    const bool loaded = w.OnBattleLoaded();
    w.m_phaseRepeated = false;
    if (loaded)
        w.m_holdsSessionBattle = w.IsHostOrCaller();
    return loaded;
}

bool ModemMenu::RemoteReceivers::Zone(ModemMenu& w, std::istream& in)
{
    ::Zone zone;
    if (!zone.Read(in))
        return false;
    Control& engine = w.Engine();
    const int limit = std::max(engine.Width(), engine.Height());
    if (!engine.Contains(zone.x, zone.y) || zone.radius < 0 || zone.radius > limit)
        return false;
    if (const char* why = w.RemoteReferee().TakeZone(SenderOfMessage(w), zone))
    {
        Refuse(w, 'E', why);
        return false;
    }
    engine.AddZone(zone);
    w.SetModified(true);
    return true;
}

bool ModemMenu::RemoteReceivers::Casualty(ModemMenu& w, std::istream& in)
{
    Control& engine = w.Engine();
    Counter counter;
    if (!counter.Read(in, engine.Order(), engine.Version()))
        return false;
    const char* why = HexContentsPayload::CounterViolation(engine, counter);
    if (!why)
        why = w.RemoteReferee().TakeCasualty(SenderOfMessage(w), counter);
    if (why)
    {
        Refuse(w, 'G', why);
        return false;
    }
    engine.Eliminated().Append(counter);
    w.SetModified(true);
    return true;
}

bool ModemMenu::RemoteReceivers::ArrivedRemoved(ModemMenu& w, std::istream& in)
{
    int n = 0;
    if (!(in >> n) || n < 0)
        return false;
    auto& list = w.Engine().ArrivedList(-1);
    if (auto* node = EntryAt(list, n))
    {
        w.RemoteReferee().GroupRemoved(SenderOfMessage(w), node->value.counters);
        list.Remove(node);
    }
    w.SetModified(true);
    return true;
}

bool ModemMenu::RemoteReceivers::HexRecord(ModemMenu& w, std::istream& in)
{
    int x = 0, y = 0, points = 0;
    Control& engine = w.Engine();
    if (!ReadHex(in, x, y) || !(in >> points) || !engine.Contains(x, y))
        return false;
    int owner = engine.ObjectiveAt(x, y).owner;
    if (engine.Version() > 5 && !(in >> owner))
        return false;
    if (owner < -1 || owner >= NationalityCount)
        return false;
    const Referee::Sender sender = SenderOfMessage(w);
    const char* why = HexContentsPayload::PointsViolation(engine.ObjectiveAt(x, y), points);
    if (!why)
        why = w.RemoteReferee().JudgeObjective(sender, HexPos(x, y), owner, points);
    if (why)
    {
        Refuse(w, 'b', why);
        return false;
    }
    Objective& objective = engine.ObjectiveAt(x, y);
    const int before = objective.points;
    objective.points = points;
    objective.owner = owner;
    w.RemoteReferee().ObjectiveApplied(sender, HexPos(x, y), before);
    const int side = owner >= 0 ? SideOfNationality(owner) : -1;
    const bool underFog = side >= 0 && engine.AIControl(side) != 0 && engine.IsAIFog(side);
    if (!underFog && w.View().HotSpot() == HexPos(x, y))
        w.Panel().ShowHex(x, y);
    w.SetModified(true);
    return true;
}

namespace
{
Referee::Losses LossesOf(const Control& engine)
{
    Referee::Losses losses;
    for (int row = 0; row < LossRowCount; ++row)
        for (int side = 0; side < SideCount; ++side)
        {
            const auto r = static_cast<std::size_t>(row);
            const auto s = static_cast<std::size_t>(side);
            losses.counts[r][s] = engine.LossCount(row, side);
            losses.points[r][s] = engine.LossPoints(row, side);
            losses.scored[r][s] = engine.ScoredLossPoints(row, side);
        }
    return losses;
}
} // namespace

bool ModemMenu::RemoteReceivers::StateValues(ModemMenu& w, std::istream& in)
{
    Control& engine = w.Engine();
    std::ostringstream saved;
    engine.WriteStateValues(saved);
    const Referee::Losses before = LossesOf(engine);
    if (!engine.ReadStateValues(in))
        return false;
    if (const char* why = w.RemoteReferee().TakeLosses(SenderOfMessage(w), before, LossesOf(engine)))
    {
        std::istringstream back(saved.str());
        engine.ReadStateValues(back);
        Refuse(w, 'v', why);
        return false;
    }
    w.SetModified(true);
    return true;
}

bool ModemMenu::RemoteReceivers::Assault(ModemMenu& w, std::istream& in)
{
    int x = 0, y = 0;
    Control& engine = w.Engine();
    if (!ReadHex(in, x, y) || !engine.Contains(x, y))
        return false;
    // The hexes of the assault follow: the attackers that advance stand in
    // the assault's hex before their own hexes come.
    if (const char* why = w.RemoteReferee().AssaultAct(SenderOfMessage(w), HexPos(x, y)))
    {
        Refuse(w, 'a', why);
        return false;
    }
    if (w.IsActionShown(x, y))
    {
        w.FocusHex(x, y);
        w.ShowAssault(HexPos(x, y));
    }
    engine.SetSpotted(1 - engine.Side(), x, y, 2);
    w.SetModified(true);
    return true;
}

bool ModemMenu::RemoteReceivers::HexContents(ModemMenu& w, std::istream& in, bool replace)
{
    const Referee::Contents kind = replace ? Referee::Contents::Replace : Referee::Contents::Results;
    const Referee::Sender sender = SenderOfMessage(w);
    const std::optional<Referee::Held> held = w.RemoteReferee().TakeHeld(sender);
    if (!held)
        return ApplyContents(w, in, kind, true);
    // The sender's held contents took units out of their hex: these contents
    // step all of them into a hex the battle lets them reach, or both go.
    Control& engine = w.Engine();
    HexContentsPayload from, to;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::istringstream left(held->payload);
    const std::streampos start = in.tellg();
    const bool read = ReadHex(left, x1, y1) && from.Read(left, engine, x1, y1) && ReadHex(in, x2, y2) &&
                      to.Read(in, engine, x2, y2);
    in.clear();
    in.seekg(start);
    bool lands = false;
    bool landsAll = read;
    for (const ListNode<Counter>* n = read ? engine.StackAt(x1, y1).First() : nullptr; n; n = n->next)
    {
        const UnitItem* unit = n->value.GetItem();
        if (n->value.IsWeapon() || referee::SideOfUnit(unit) != sender.side || referee::CounterOf(from.Counters(), unit, true))
            continue;
        const bool landed = referee::CounterOf(to.Counters(), unit, true) != nullptr;
        lands = lands || landed;
        landsAll = landsAll && landed;
    }
    if (!lands)
    {
        Refuse(w, held->letter, "it takes counters off the map");
        w.m_remoteRefusalLogged = false;
        return ApplyContents(w, in, kind, true);
    }
    const char letter = replace ? 'h' : 'g';
    const char* why = landsAll ? w.RemoteReferee().JudgeMove(sender, from, to) : "it takes counters off the map";
    if (why)
    {
        Refuse(w, letter, why);
        return false;
    }
    std::istringstream again(held->payload);
    const Referee::Contents heldKind = held->letter == 'h' ? Referee::Contents::Replace : Referee::Contents::Results;
    if (!ApplyContents(w, again, heldKind, false))
        return false;
    return ApplyContents(w, in, kind, true);
}

bool ModemMenu::RemoteReceivers::ApplyContents(ModemMenu& w, std::istream& in, Referee::Contents kind, bool mayHold)
{
    int x = 0, y = 0;
    const std::streampos whole = in.tellg();
    if (!ReadHex(in, x, y))
        return false;
    HexContentsPayload payload;
    const std::streampos start = in.tellg();
    if (!payload.Read(in, w.Engine(), x, y))
        return false;
    Referee& referee = w.RemoteReferee();
    const Referee::Sender sender = SenderOfMessage(w);
    const bool replace = kind == Referee::Contents::Replace;
    // The assault's hex with the attackers that advanced into it: they leave
    // the hexes next to it, as the advance moves them.
    std::vector<HexSnapshot> left;
    if (!replace && referee.AssaultHex(sender) == HexPos(x, y))
        left = TakeAdvancingUnits(w.Engine(), payload);
    std::vector<const UnitItem*> advanced;
    for (const HexSnapshot& hex : left)
        for (const ListNode<Counter>* n = hex.stack.First(); n; n = n->next)
            if (!n->value.IsWeapon())
                advanced.push_back(n->value.GetItem());
    const char letter = replace ? 'h' : 'g';
    const char* why = referee.JudgeContents(sender, kind, payload, advanced);
    if (why && kind == Referee::Contents::Results && left.empty() && referee.MayAwaitFire(sender, payload))
    {
        // The firing hex of an opportunity fire goes before its animation.
        in.clear();
        in.seekg(whole);
        referee.HoldForFire(sender, HexPos(x, y), std::string(std::istreambuf_iterator<char>(in), {}));
        return true;
    }
    if (why)
        Refuse(w, letter, why);
    const bool hold = !why && mayHold && !(replace && referee.IsPhaseStart(sender)) &&
                      !referee.MayLeaveMap(sender, payload);
    if (why || hold)
    {
        for (const HexSnapshot& hex : left)
            hex.Restore(w.Engine());
        if (hold)
        {
            // Taken off the map unless the sender's next hex contents step
            // the units into the hex they go to.
            in.clear();
            in.seekg(whole);
            referee.Hold(sender, letter, std::string(std::istreambuf_iterator<char>(in), {}));
        }
        return hold;
    }
    const List<Counter> before = w.Engine().StackAt(x, y);
    const int points = w.Engine().ObjectiveAt(x, y).points;
    in.clear();
    in.seekg(start);
    if (!w.ApplyHexContents(in, x, y, replace))
    {
        for (const HexSnapshot& hex : left)
            hex.Restore(w.Engine());
        return false;
    }
    // The attackers left the hexes beside it first: what they lost on the
    // way into it counts among the losses.
    for (const HexSnapshot& hex : left)
        referee.ContentsApplied(sender, Referee::Contents::Command, HexPos(hex.x, hex.y), hex.stack,
                                hex.objective.points);
    referee.ContentsApplied(sender, kind, HexPos(x, y), before, points);
    for (const HexSnapshot& hex : left)
        w.RedrawHex(hex.x, hex.y);
    w.RedrawHex(x, y);
    w.SetModified(true);
    return true;
}

bool ModemMenu::RemoteReceivers::HexCommand(ModemMenu& w, std::istream& in)
{
    int x = 0, y = 0;
    if (!ReadHex(in, x, y))
        return false;
    HexContentsPayload payload;
    const std::streampos start = in.tellg();
    if (!payload.Read(in, w.Engine(), x, y))
        return false;
    Referee& referee = w.RemoteReferee();
    const Referee::Sender sender = SenderOfMessage(w);
    if (const char* why = referee.JudgeContents(sender, Referee::Contents::Command, payload, {}))
    {
        Refuse(w, 'o', why);
        return false;
    }
    const List<Counter> before = w.Engine().StackAt(x, y);
    const int points = w.Engine().ObjectiveAt(x, y).points;
    in.clear();
    in.seekg(start);
    if (!w.ApplyHexContents(in, x, y, false))
        return false;
    referee.ContentsApplied(sender, Referee::Contents::Command, HexPos(x, y), before, points);
    if (w.IsActionShown(x, y))
        w.FocusHex(x, y);
    else
        w.RedrawHex(x, y);
    w.SetModified(true);
    return true;
}

bool ModemMenu::RemoteReceivers::TwoHexes(ModemMenu& w, std::istream& in)
{
    Control& engine = w.Engine();
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!ReadHex(in, x1, y1) || !engine.Contains(x1, y1))
        return false;
    // Both halves are read and judged before either is applied.
    HexContentsPayload from, to;
    const std::streampos start = in.tellg();
    if (!from.Read(in, engine, x1, y1) || !ReadHex(in, x2, y2) || !to.Read(in, engine, x2, y2))
        return false;
    Referee& referee = w.RemoteReferee();
    const Referee::Sender sender = SenderOfMessage(w);
    if (const char* why = referee.JudgeMove(sender, from, to))
    {
        Refuse(w, 'x', why);
        return false;
    }
    in.clear();
    in.seekg(start);
    // A second half the battle's reader still refuses puts the first hex back.
    const HexSnapshot first(engine, x1, y1);
    if (!w.ApplyHexContents(in, x1, y1, false))
        return false;
    const List<Counter> secondBefore = engine.StackAt(x2, y2);
    const int secondPoints = engine.ObjectiveAt(x2, y2).points;
    if (!ReadHex(in, x2, y2) || !w.ApplyHexContents(in, x2, y2, false))
    {
        first.Restore(engine);
        return false;
    }
    referee.ContentsApplied(sender, Referee::Contents::Command, HexPos(x1, y1), first.stack, first.objective.points);
    referee.ContentsApplied(sender, Referee::Contents::Command, HexPos(x2, y2), secondBefore, secondPoints);
    engine.SpotHex(x2, y2, -1);
    if (w.IsActionShown(x2, y2))
    {
        w.View().RedrawHex(x1, y1);
        w.FocusHex(x2, y2);
    }
    else if (w.IsActionShown(x1, y1))
    {
        w.FocusHex(x1, y1);
    }
    else
    {
        w.View().RedrawHex(x1, y1);
        if (engine.HexHasVisibleUnit(x2, y2))
            w.View().RedrawHex(x2, y2);
    }
    if (engine.ObjectiveAt(x2, y2).type != Objective::None && w.View().ShowObjectives())
        w.View().RedrawHex(x2, y2);
    w.SetModified(true);
    return true;
}

bool ModemMenu::RemoteReceivers::FireAnimation(ModemMenu& w, std::istream& in)
{
    Control& engine = w.Engine();
    int count = 0;
    if (!(in >> count) || count < 1 || count > kMaxFireCounters)
        return false;
    std::vector<int> positions(static_cast<std::size_t>(count));
    for (int& position : positions)
        if (!(in >> position))
            return false;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!ReadHex(in, x1, y1) || !ReadHex(in, x2, y2) || !engine.Contains(x1, y1) || !engine.Contains(x2, y2))
        return false;
    const int size = engine.StackAt(x1, y1).Count();
    for (int position : positions)
        if (position < 1 || position > size)
            return false;
    // The fire's results come next, in the firing hex and the hexes its
    // loads spread to around the target.
    Referee& referee = w.RemoteReferee();
    const Referee::Sender sender = SenderOfMessage(w);
    if (const char* why = referee.FireAct(sender, positions, HexPos(x1, y1), HexPos(x2, y2)))
    {
        Refuse(w, 'f', why);
        return false;
    }
    // The firing hex's contents sent before the fire, held for it.
    if (const std::optional<std::string> held = referee.TakeHeldForFire(sender, HexPos(x1, y1)))
    {
        std::istringstream firing(*held);
        int hx = 0, hy = 0;
        HexContentsPayload payload;
        const bool read = ReadHex(firing, hx, hy) && payload.Read(firing, engine, hx, hy);
        const char* why = read ? referee.JudgeContents(sender, Referee::Contents::Results, payload, {})
                               : "its firing hex's contents cannot be read";
        if (why)
            Refuse(w, 'g', why);
        else
        {
            const List<Counter> before = engine.StackAt(hx, hy);
            const int points = engine.ObjectiveAt(hx, hy).points;
            std::istringstream again(*held);
            ReadHex(again, hx, hy);
            // The fire's own results for the hex are still to come.
            if (w.ApplyHexContents(again, hx, hy, false))
                referee.ContentsApplied(sender, Referee::Contents::Command, HexPos(hx, hy), before, points);
        }
        w.m_remoteRefusalLogged = false;
    }
    engine.SpotHex(x2, y2, referee::OccupantSide(engine, x1, y1));
    if (w.IsActionShown(x2, y2))
        w.FocusHex(x2, y2);
    else
        w.RedrawHex(x2, y2);
    w.AnimateFire(HexPos(x1, y1), HexPos(x2, y2), positions.data(), count);
    w.SetModified(true);
    return true;
}

