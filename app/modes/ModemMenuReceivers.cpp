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

int OccupantSide(const Control& engine, int x, int y)
{
    const int nationality = engine.HexNationality(x, y);
    return nationality >= 0 && nationality < NationalityCount ? SideOfNationality(nationality) : -1;
}

// The counter of unit in the stack (its unit counter, not a weapon it
// shares the item with, when unitsOnly), or none.
const ListNode<Counter>* CounterOf(const List<Counter>& stack, const UnitItem* unit, bool unitsOnly)
{
    for (const ListNode<Counter>* n = stack.First(); n; n = n->next)
        if (!(unitsOnly && n->value.IsWeapon()) && n->value.GetItem() == unit)
            return n;
    return nullptr;
}

// Whether an active unit of the side other than side holds the hex.
bool HeldByTheOtherSide(const Control& engine, HexPos hex, int side)
{
    const int occupant = OccupantSide(engine, hex.x, hex.y);
    return occupant >= 0 && occupant != side && engine.HexHasActiveUnit(hex.x, hex.y);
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

// --- Refusals and the checks of what a message changes ---------------------------------------------------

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
// Counters compared for a change of hands: the hidden bit follows what the
// receiver's own spotting finds, whoever moves.
bool SameCounter(Counter a, Counter b)
{
    a.ClearStatus(Counter::Hidden);
    b.ClearStatus(Counter::Hidden);
    return a == b;
}

bool Carries(const Counter& carrier, const Counter& cargo)
{
    return carrier.GetItem() && cargo.GetItem() && CanCarry(*carrier.GetItem(), *cargo.GetItem());
}

// A counter that rides with a carrier the test passes, or carries cargo
// behind it one of which passes: it moves, loads and unloads with the
// counter its player commands. A carrier whose cargo is only its own
// weapons, or a passenger of a carrier nobody it plays beside commands,
// rides with nothing commanded.
template <typename Commanded>
bool RidesWithOrCarries(const List<Counter>& stack, const ListNode<Counter>* node, const Commanded& commanded)
{
    if (HexStack::IsCarried(stack, node))
        for (const ListNode<Counter>* n = node->prev; n; n = n->prev)
            if (Carries(n->value, node->value))
            {
                if (commanded(n->value))
                    return true;
                break;
            }
    for (const ListNode<Counter>* n = node->next; n && Carries(node->value, n->value); n = n->next)
        if (commanded(n->value))
            return true;
    return false;
}

int SideOfUnit(const UnitItem* unit)
{
    return unit && unit->Nationality() >= 0 && unit->Nationality() < NationalityCount
               ? SideOfNationality(unit->Nationality())
               : -1;
}

// Whether the engine's own rules make the change to a counter that stands
// beside the ones a player acts with, so that an honest action brings it
// about though the player may not act with that counter: a rally rallies
// every pinned or demoralised counter of its hex (a teammate's too), gas in
// a hex a stack enters disrupts the teams there and puts on their masks, and
// a gun of the other side left in a hex the player's side holds is
// destroyed. `held` says whether the sender's side holds the hex afterwards,
// `gas` whether the hex holds gas.
bool IsRuleSideEffect(const Control& engine, int senderSide, bool held, bool gas, const Counter& before,
                      const Counter& after)
{
    if (before.GetItem() != after.GetItem() || !before.GetItem())
        return false;
    const auto becomes = [&after](Counter expected) { return SameCounter(expected, after); };
    if (SideOfUnit(before.GetItem()) != senderSide)
    {
        if (!held || before.HasStatus(Counter::Destroyed) ||
            !countstack::WeaponHas(before, WeaponType::TowedGun | WeaponType::FixedGun))
            return false;
        Counter destroyed = before;
        destroyed.SetStatus(Counter::Destroyed);
        return becomes(destroyed);
    }
    // A rally: the counter's new state, and a third of its allowance spent.
    const auto rallied = [&](std::uint32_t from, std::uint32_t to)
    {
        if (!before.HasStatus(from))
            return false;
        Counter c = before;
        c.ClearStatus(from);
        c.SetStatus(to);
        c.AddSpent(engine.Allowance(c) / 3);
        return becomes(c);
    };
    if (rallied(Counter::Demoralized, Counter::Disrupted) || rallied(Counter::Pinned, Counter::Disrupted) ||
        rallied(Counter::Pinned, Counter::Demoralized))
        return true;
    if (gas)
        for (const bool masks : {false, true})
        {
            Counter c = before;
            if (countstack::IsTeam(c) && !c.HasStatus(Counter::Pinned) && !c.HasStatus(Counter::Demoralized))
                c.SetStatus(Counter::Disrupted);
            if (masks)
                c.SetStatus(Counter::GasMask);
            if (becomes(c))
                return true;
        }
    return false;
}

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
            if (!c.IsWeapon() && SideOfUnit(unit) == engine.Side() && here(payload.Counters()) && !here(before))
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

const char* ModemMenu::RemoteReceivers::OwnershipViolation(ModemMenu& w, const HexContentsPayload& payload)
{
    if (!w.IsHostOrCaller() || w.m_remoteSender == 0)
        return nullptr;
    const std::uint32_t sender = w.m_remoteSender;
    const int side = RosterSideOf(w.m_rosters, sender);
    const ListNode<Player>* first = IsSide(side) ? w.m_rosters[static_cast<std::size_t>(side)].First() : nullptr;
    const bool commands = first && first->value.id == sender;
    const Control& engine = w.Engine();
    const List<Counter>& before = engine.StackAt(payload.X(), payload.Y());
    const List<Counter>& after = payload.Counters();
    // Each counter of the new contents is matched with an equal one of the
    // old; what is left over on either side has changed.
    std::vector<bool> kept(static_cast<std::size_t>(before.Count()), false);
    const auto allowed = [&](const List<Counter>& stack, const ListNode<Counter>* node) -> const char*
    {
        const UnitItem* unit = node->value.GetItem();
        if (SideOfUnit(unit) != side)
            return "it changes counters of the other side";
        const auto commanded = [&w, sender](const Counter& c)
        { return w.UnitOwner(c.GetItem()) == static_cast<std::int64_t>(sender); };
        if (!commands && !commanded(node->value) && !RidesWithOrCarries(stack, node, commanded))
            return "it changes counters its sender does not command";
        return nullptr;
    };
    std::vector<bool> matched(static_cast<std::size_t>(after.Count()), false);
    std::size_t j = 0;
    for (const ListNode<Counter>* n = after.First(); n; n = n->next, ++j)
    {
        std::size_t i = 0;
        for (const ListNode<Counter>* o = before.First(); o; o = o->next, ++i)
            if (!kept[i] && SameCounter(o->value, n->value))
            {
                kept[i] = matched[j] = true;
                break;
            }
    }
    // What the engine's rules do to counters beside the acting ones.
    bool held = false;
    for (const ListNode<Counter>* n = after.First(); n && !held; n = n->next)
        held = !n->value.IsWeapon() && !n->value.HasStatus(Counter::Destroyed) &&
               SideOfUnit(n->value.GetItem()) == side;
    const bool gas = (payload.Flags() & HexGas) != 0;
    j = 0;
    for (const ListNode<Counter>* n = after.First(); n; n = n->next, ++j)
    {
        if (matched[j])
            continue;
        const char* why = allowed(after, n);
        if (!why)
            continue;
        std::size_t i = 0;
        const ListNode<Counter>* o = before.First();
        for (; o; o = o->next, ++i)
            if (!kept[i] && IsRuleSideEffect(engine, side, held, gas, o->value, n->value))
                break;
        if (!o)
            return why;
        kept[i] = true;
    }
    // Units of the other side put out of a hex the sender's side now holds
    // into a hex next to it, as a group placed there displaces them.
    const auto displaced = [&](const Counter& counter)
    {
        if (!held || SideOfUnit(counter.GetItem()) == side)
            return false;
        for (int d = 0; d < 6; ++d)
        {
            int nx = 0, ny = 0;
            if (engine.Neighbour(DirectionFromIndex(d), payload.X(), payload.Y(), nx, ny))
                for (const ListNode<Counter>* n = engine.StackAt(nx, ny).First(); n; n = n->next)
                    if (n->value.GetItem() == counter.GetItem())
                        return true;
        }
        return false;
    };
    std::size_t i = 0;
    for (const ListNode<Counter>* o = before.First(); o; o = o->next, ++i)
        if (!kept[i])
            if (const char* why = allowed(before, o); why && !displaced(o->value))
                return why;
    return nullptr;
}

const char* ModemMenu::RemoteReceivers::ValueViolation(ModemMenu& w, const HexContentsPayload* const* payloads,
                                                       int count, bool placement)
{
    const Control& engine = w.Engine();
    for (int i = 0; i < count; ++i)
        if (const char* why = payloads[i]->Violation(engine))
            return why;
    if (!placement)
        return nullptr;
    // A unit stands in one hex: once among the new contents (a hex named
    // twice counts once, its last contents), and in no hex they leave alone.
    std::vector<const UnitItem*> placed;
    for (int i = 0; i < count; ++i)
    {
        bool later = false;
        for (int j = i + 1; j < count; ++j)
            later = later || (payloads[j]->X() == payloads[i]->X() && payloads[j]->Y() == payloads[i]->Y());
        if (later)
            continue;
        for (const ListNode<Counter>* n = payloads[i]->Counters().First(); n; n = n->next)
        {
            if (n->value.IsWeapon())
                continue;
            if (std::find(placed.begin(), placed.end(), n->value.GetItem()) != placed.end())
                return "a unit stands in two places";
            placed.push_back(n->value.GetItem());
        }
    }
    if (placed.empty())
        return nullptr;
    for (int x = 0; x < engine.Width(); ++x)
        for (int y = 0; y < engine.Height(); ++y)
        {
            bool named = false;
            for (int i = 0; i < count; ++i)
                named = named || (payloads[i]->X() == x && payloads[i]->Y() == y);
            if (named)
                continue;
            for (const ListNode<Counter>* n = engine.StackAt(x, y).First(); n; n = n->next)
                if (!n->value.IsWeapon() &&
                    std::find(placed.begin(), placed.end(), n->value.GetItem()) != placed.end())
                    return "a unit stands in two hexes";
        }
    return nullptr;
}

const char* ModemMenu::RemoteReceivers::GainViolation(ModemMenu& w, const HexContentsPayload& payload)
{
    if (!w.IsHostOrCaller() || w.m_remoteSender == 0)
        return nullptr;
    const Control& engine = w.Engine();
    const int side = RosterSideOf(w.m_rosters, w.m_remoteSender);
    const List<Counter>& before = engine.StackAt(payload.X(), payload.Y());
    const auto holds = [](const List<Counter>& stack, const UnitItem* unit)
    { return CounterOf(stack, unit, false) != nullptr; };
    const HexPos assault = w.m_assaultSender == w.m_remoteSender ? w.m_assaultHex : HexPos(-1, -1);
    const bool retreat = engine.Contains(assault.x, assault.y) &&
                         HexDistance(assault.x, assault.y, payload.X(), payload.Y()) == 1;
    const auto defended = [&w](const UnitItem* unit)
    { return std::find(w.m_assaultDefenders.begin(), w.m_assaultDefenders.end(), unit) != w.m_assaultDefenders.end(); };
    for (const ListNode<Counter>* n = payload.Counters().First(); n; n = n->next)
    {
        const UnitItem* unit = n->value.GetItem();
        if (SideOfUnit(unit) == side || holds(before, unit))
            continue;
        if (retreat && defended(unit))
            continue;
        return "it moves counters of the other side";
    }
    return nullptr;
}

bool ModemMenu::RemoteReceivers::ChecksSender(ModemMenu& w)
{
    // The session host's results carry its automatic opponent's fast play
    // and are taken as sent; every other player's are checked here.
    return w.IsHostOrCaller() && w.m_remoteSender != 0 && w.m_remoteSender != w.SessionHostId();
}

const char* ModemMenu::RemoteReceivers::MoveViolation(ModemMenu& w, const HexContentsPayload& from,
                                                      const HexContentsPayload& to)
{
    if (!ChecksSender(w))
        return nullptr;
    Control& engine = w.Engine();
    const HexPos origin(from.X(), from.Y());
    const HexPos destination(to.X(), to.Y());
    if (origin == destination)
        return nullptr;
    const List<Counter>& left = engine.StackAt(origin.x, origin.y);
    const List<Counter>& entered = engine.StackAt(destination.x, destination.y);
    const auto find = [](const List<Counter>& stack, const UnitItem* unit) { return CounterOf(stack, unit, true); };
    // The units the destination gains, by their places in the hex they left.
    std::vector<int> positions;
    bool unloaded = true;
    for (const ListNode<Counter>* n = to.Counters().First(); n; n = n->next)
    {
        if (n->value.IsWeapon() || find(entered, n->value.GetItem()))
            continue;
        const ListNode<Counter>* was = find(left, n->value.GetItem());
        if (!was)
            return "it moves counters that did not stand in the hex they leave";
        positions.push_back(HexStack::PositionOf(left, was));
        unloaded = unloaded && HexStack::IsCarried(left, was);
    }
    if (positions.empty())
        return nullptr;
    Selection movers(origin, positions);
    engine.CompleteSelection(movers, false);
    if (movers.IsEmpty())
        return "it moves counters that cannot move";
    const int side = engine.Side();
    const bool adjacent = HexDistance(origin.x, origin.y, destination.x, destination.y) == 1;
    const bool enemyHeld = HeldByTheOtherSide(engine, destination, side);
    // A step the mover's own command would take, a passage through the
    // side's tunnels, or passengers put ashore beside their boat.
    if (adjacent && engine.CanMoveUnits(destination, movers))
        return nullptr;
    if (engine.CanTunnelMove(destination, movers))
        return nullptr;
    if (adjacent && unloaded && !enemyHeld)
        return nullptr;
    return enemyHeld ? "it moves counters into a hex the other side holds"
                     : "it moves counters where the battle does not let them go";
}

const char* ModemMenu::RemoteReceivers::ArrivalViolation(ModemMenu& w, const HexContentsPayload& payload,
                                                         bool commanderHexes,
                                                         const std::vector<const UnitItem*>& advanced)
{
    if (!ChecksSender(w) || commanderHexes)
        return nullptr;
    const Control& engine = w.Engine();
    const std::uint32_t sender = w.m_remoteSender;
    const int side = RosterSideOf(w.m_rosters, sender);
    const HexPos hex(payload.X(), payload.Y());
    const List<Counter>& before = engine.StackAt(hex.x, hex.y);
    const auto holds = [](const List<Counter>& stack, const UnitItem* unit)
    { return CounterOf(stack, unit, false) != nullptr; };
    const auto arrived = [&engine, side](const UnitItem* unit)
    {
        if (!IsSide(side))
            return false;
        for (const ListNode<ReinforcementGroup>* g = engine.ArrivedList(side).First(); g; g = g->next)
            if (CounterOf(g->value.counters, unit, false))
                return true;
        return false;
    };
    // The attackers that advance into the assault's hex were taken out of
    // the hexes next to it as they came.
    const bool advance = w.m_assaultSender == sender && w.m_assaultHex == hex;
    const bool enemyHeld = HeldByTheOtherSide(engine, hex, side);
    for (const ListNode<Counter>* n = payload.Counters().First(); n; n = n->next)
    {
        const UnitItem* unit = n->value.GetItem();
        if (n->value.IsWeapon() || SideOfUnit(unit) != side || holds(before, unit))
            continue;
        if (advance && std::find(advanced.begin(), advanced.end(), unit) != advanced.end())
            continue;
        const auto flight = std::find_if(w.m_unitsInFlight.begin(), w.m_unitsInFlight.end(),
                                         [sender, unit](const UnitInFlight& u)
                                         { return u.sender == sender && u.unit == unit; });
        if (flight == w.m_unitsInFlight.end())
        {
            if (arrived(unit))
                continue;
            return "it moves counters that did not stand in the hex they leave";
        }
        if (HexDistance(flight->from.x, flight->from.y, hex.x, hex.y) > 1)
            return "it moves counters where the battle does not let them go";
        if (enemyHeld)
            return "it moves counters into a hex the other side holds";
    }
    return nullptr;
}

bool ModemMenu::RemoteReceivers::IsCommanderOfMoving(ModemMenu& w)
{
    const int moving = w.Engine().Side();
    const ListNode<Player>* first = IsSide(moving) ? w.m_rosters[static_cast<std::size_t>(moving)].First() : nullptr;
    return !w.IsHostOrCaller() || w.m_remoteSender == 0 || (first && first->value.id == w.m_remoteSender);
}

void ModemMenu::RemoteReceivers::NoteUnitsInFlight(ModemMenu& w, HexPos hex, const List<Counter>& before)
{
    if (!w.IsHostOrCaller() || w.m_remoteSender == 0)
        return;
    const std::uint32_t sender = w.m_remoteSender;
    const int side = RosterSideOf(w.m_rosters, sender);
    const List<Counter>& after = w.Engine().StackAt(hex.x, hex.y);
    const auto holds = [](const List<Counter>& stack, const UnitItem* unit)
    { return CounterOf(stack, unit, true) != nullptr; };
    // The units that came here have landed; those that left are on their way.
    std::erase_if(w.m_unitsInFlight, [&](const UnitInFlight& u) { return u.sender == sender && holds(after, u.unit); });
    for (const ListNode<Counter>* n = before.First(); n; n = n->next)
        if (!n->value.IsWeapon() && SideOfUnit(n->value.GetItem()) == side && !holds(after, n->value.GetItem()))
            w.m_unitsInFlight.push_back(UnitInFlight{sender, n->value.GetItem(), hex});
}

void ModemMenu::RemoteReceivers::NoteReach(ModemMenu& w, HexPos centre, int radius)
{
    if (!ChecksSender(w))
        return;
    const Control& engine = w.Engine();
    w.m_resultReach.push_back(
        ResultReach{w.m_remoteSender, engine.TurnNumber(), engine.Side(), centre, std::max(0, radius)});
}

bool ModemMenu::RemoteReceivers::IsReached(ModemMenu& w, HexPos hex)
{
    const Control& engine = w.Engine();
    // Results of an earlier phase reach nothing now.
    std::erase_if(w.m_resultReach, [&engine](const ResultReach& r)
                  { return r.turn != engine.TurnNumber() || r.side != engine.Side(); });
    return std::any_of(w.m_resultReach.begin(), w.m_resultReach.end(),
                       [&w, hex](const ResultReach& r)
                       {
                           return r.sender == w.m_remoteSender &&
                                  HexDistance(r.centre.x, r.centre.y, hex.x, hex.y) <= r.radius;
                       });
}

const char* ModemMenu::RemoteReceivers::DefenderViolation(ModemMenu& w, const HexContentsPayload& payload)
{
    if (!ChecksSender(w))
        return nullptr;
    const Control& engine = w.Engine();
    const int side = RosterSideOf(w.m_rosters, w.m_remoteSender);
    const HexPos hex(payload.X(), payload.Y());
    const bool reached = IsReached(w, hex) || (w.m_assaultSender == w.m_remoteSender && w.m_assaultHex == hex);
    const List<Counter>& before = engine.StackAt(hex.x, hex.y);
    const List<Counter>& after = payload.Counters();
    bool held = false;
    for (const ListNode<Counter>* n = after.First(); n && !held; n = n->next)
        held = !n->value.IsWeapon() && !n->value.HasStatus(Counter::Destroyed) &&
               SideOfUnit(n->value.GetItem()) == side;
    const bool gas = (payload.Flags() & HexGas) != 0;
    std::vector<bool> matched(static_cast<std::size_t>(after.Count()), false);
    for (const ListNode<Counter>* o = before.First(); o; o = o->next)
    {
        const Counter& was = o->value;
        const int owner = SideOfUnit(was.GetItem());
        if (!IsSide(owner) || owner == side)
            continue;
        const Counter* now = nullptr;
        std::size_t j = 0;
        for (const ListNode<Counter>* n = after.First(); n; n = n->next, ++j)
            if (!matched[j] && n->value.GetItem() == was.GetItem() && n->value.IsWeapon() == was.IsWeapon())
            {
                matched[j] = true;
                now = &n->value;
                break;
            }
        if (now && SameCounter(was, *now))
            continue;
        if (!reached)
        {
            if (now && IsRuleSideEffect(engine, side, held, gas, was, *now))
                continue;
            return "it changes counters of the other side where its results do not reach";
        }
        if (now && (now->Strength() > was.Strength() ||
                    (was.HasStatus(Counter::Destroyed) && !now->HasStatus(Counter::Destroyed))))
            return "it gives counters of the other side what they did not have";
    }
    return nullptr;
}

const char* ModemMenu::RemoteReceivers::TerrainViolation(ModemMenu& w, const HexContentsPayload& payload)
{
    if (!ChecksSender(w))
        return nullptr;
    constexpr std::uint32_t kMines = HexBoobyTrap | HexApMine | HexTankMine | HexTellerMine | HexFlameMine;
    // What fire sets (light, scattered mines, gas, craters, a demolished
    // bridge) and what it clears (mines, obstacles, barriers); a mine attack
    // clears its minefield.
    constexpr std::uint32_t kSet = HexLit | HexLitInfrared | HexApMine | HexGas | HexCratered | HexDestroyedTerrain;
    constexpr std::uint32_t kCleared = kMines | HexObstacles | HexBarriers;
    const HexPos hex(payload.X(), payload.Y());
    const std::uint32_t was = w.Engine().HexFlags(hex.x, hex.y);
    const std::uint32_t set = payload.Flags() & ~was;
    const std::uint32_t cleared = was & ~payload.Flags();
    if (set == 0 && cleared == 0)
        return nullptr;
    if ((set & ~kSet) != 0 || (cleared & ~kCleared) != 0)
        return "it changes terrain marks that no result changes";
    if (!IsReached(w, hex))
        return "it changes terrain marks where its results do not reach";
    return nullptr;
}

bool ModemMenu::RemoteReceivers::MayLeaveMap(ModemMenu& w, const HexContentsPayload& payload)
{
    const Control& engine = w.Engine();
    const int side = RosterSideOf(w.m_rosters, w.m_remoteSender);
    const HexPos hex(payload.X(), payload.Y());
    std::vector<const Counter*> leaving;
    for (const ListNode<Counter>* n = engine.StackAt(hex.x, hex.y).First(); n; n = n->next)
        if (!n->value.IsWeapon() && SideOfUnit(n->value.GetItem()) == side &&
            !CounterOf(payload.Counters(), n->value.GetItem(), true))
            leaving.push_back(&n->value);
    if (leaving.empty() || IsReached(w, hex))
        return true;
    // Attackers lost in the assault they made from beside its hex.
    if (w.m_assaultSender == w.m_remoteSender && engine.Contains(w.m_assaultHex.x, w.m_assaultHex.y) &&
        HexDistance(w.m_assaultHex.x, w.m_assaultHex.y, hex.x, hex.y) <= 1)
        return true;
    // Units removed from the map where the battle lets them exit.
    if (!engine.HasBlockedNeighbour(hex.x, hex.y) && !engine.IsOwnExitHex(hex.x, hex.y))
        return false;
    return std::none_of(leaving.begin(), leaving.end(), [](const Counter* c)
                        { return c->HasStatus(Counter::Fixed) || c->HasStatus(Counter::Immobile); });
}

void ModemMenu::RemoteReceivers::DropHeldLeave(ModemMenu& w)
{
    const auto held = std::find_if(w.m_heldLeaves.begin(), w.m_heldLeaves.end(),
                                   [&w](const HeldLeave& h) { return h.sender == w.m_remoteSender; });
    if (held == w.m_heldLeaves.end())
        return;
    const char letter = held->letter;
    w.m_heldLeaves.erase(held);
    Refuse(w, letter, "it takes counters off the map");
    // The message that ends the wait is a message of its own.
    w.m_remoteRefusalLogged = false;
}

void ModemMenu::RemoteReceivers::AllowLoss(ModemMenu& w, const Counter& was, const Counter* now)
{
    const UnitItem* unit = was.GetItem();
    const int side = SideOfUnit(unit);
    if (!IsSide(side))
        return;
    LossAllowance& allowance = w.m_lossAllowances[w.m_remoteSender];
    const bool gone = !now || (now->HasStatus(Counter::Destroyed) && !was.HasStatus(Counter::Destroyed));
    const int lost = now ? std::max(0, was.Strength() - now->Strength()) : std::max(0, was.Strength());
    const auto allow = [&](int row, long long count, long long points)
    {
        allowance.counts[static_cast<std::size_t>(row)][static_cast<std::size_t>(side)] += count;
        allowance.points[static_cast<std::size_t>(row)][static_cast<std::size_t>(side)] += points;
    };
    switch (unit->Kind())
    {
    case KindVehicle:
        if (gone || lost > 0)
            allow(LossVehicles, 1, w.Engine().VehicleLossPoints(*unit));
        break;
    case KindTeam:
        allow(LossMen, gone ? std::max(0, was.Strength()) : lost, gone ? std::max(0, was.Strength()) : lost);
        break;
    case KindLeader:
        if (gone || lost > 0)
            allow(LossLeaders, 1, 2);
        break;
    case KindWeapon:
        if (const WeaponType* type = unit->GetWeaponType();
            type && (gone || lost > 0) && (type->HasFlag(WeaponType::TowedGun) || type->HasFlag(WeaponType::FixedGun)))
            allow(LossGuns, std::max(0, was.Strength()), 3LL * std::max(0, was.Strength()) * type->crew);
        break;
    default:
        break;
    }
}

void ModemMenu::RemoteReceivers::AllowLosses(ModemMenu& w, const List<Counter>& before, const List<Counter>& after)
{
    if (!ChecksSender(w))
        return;
    // The units taken out of the hex are noted until a hex takes them in.
    std::vector<const UnitItem*>& removed = w.m_removedUnits[w.m_remoteSender];
    for (const ListNode<Counter>* n = after.First(); n; n = n->next)
        if (!n->value.IsWeapon())
            std::erase(removed, n->value.GetItem());
    for (const ListNode<Counter>* o = before.First(); o; o = o->next)
    {
        const UnitItem* unit = o->value.GetItem();
        if (!o->value.IsWeapon() && !CounterOf(after, unit, true) &&
            std::find(removed.begin(), removed.end(), unit) == removed.end())
            removed.push_back(unit);
    }
    std::vector<Counter>& departed = w.m_departedCounters[w.m_remoteSender];
    std::vector<bool> matched(static_cast<std::size_t>(after.Count()), false);
    for (const ListNode<Counter>* o = before.First(); o; o = o->next)
    {
        const Counter& was = o->value;
        if (!IsSide(SideOfUnit(was.GetItem())))
            continue;
        const Counter* now = nullptr;
        std::size_t j = 0;
        for (const ListNode<Counter>* n = after.First(); n; n = n->next, ++j)
            if (!matched[j] && n->value.GetItem() == was.GetItem())
            {
                matched[j] = true;
                now = &n->value;
                break;
            }
        if (now)
            AllowLoss(w, was, now);
        else
            departed.push_back(was);
    }
    // A departed counter that a hex takes in has only moved: it loses what
    // it lost on the way.
    std::size_t j = 0;
    for (const ListNode<Counter>* n = after.First(); n; n = n->next, ++j)
    {
        if (matched[j])
            continue;
        const auto left = std::find_if(departed.begin(), departed.end(),
                                       [n](const Counter& c) { return c.GetItem() == n->value.GetItem(); });
        if (left == departed.end())
            continue;
        AllowLoss(w, *left, &n->value);
        departed.erase(left);
    }
}

void ModemMenu::RemoteReceivers::TakeDepartedLosses(ModemMenu& w)
{
    const auto found = w.m_departedCounters.find(w.m_remoteSender);
    if (found == w.m_departedCounters.end())
        return;
    const Control& engine = w.Engine();
    // A unit stands in one hex; the pieces of a weapon may lie apart, so a
    // departed weapon is lost unless a hex took it in.
    const auto onTheMap = [&engine](const Counter& counter)
    {
        if (counter.IsWeapon())
            return false;
        for (int x = 0; x < engine.Width(); ++x)
            for (int y = 0; y < engine.Height(); ++y)
                if (CounterOf(engine.StackAt(x, y), counter.GetItem(), true))
                    return true;
        return false;
    };
    const std::uint32_t sender = w.m_remoteSender;
    std::vector<Counter>& departed = found->second;
    for (auto it = departed.begin(); it != departed.end();)
    {
        if (onTheMap(*it))
        {
            ++it;
            continue;
        }
        AllowLoss(w, *it, nullptr);
        const UnitItem* unit = it->GetItem();
        std::erase_if(w.m_unitsInFlight,
                      [sender, unit](const UnitInFlight& u) { return u.sender == sender && u.unit == unit; });
        it = departed.erase(it);
    }
}

namespace
{
// What the counters of the side that a change takes out of the hex of an
// exit objective add to its points, when the exit is the side's and the
// side's units hold the hex; the units taken out are added to `units`.
long long ExitPointsTaken(const Control& engine, HexPos hex, int side, const List<Counter>& before,
                          const List<Counter>& after, std::vector<const UnitItem*>* units)
{
    const Objective& objective = engine.ObjectiveAt(hex.x, hex.y);
    if (objective.type != Objective::Exit || !IsSide(side) || SideOfNationality(objective.owner) != side ||
        SideOfNationality(HexStack::Nationality(before)) != side)
        return 0;
    long long points = 0;
    std::vector<bool> matched(static_cast<std::size_t>(after.Count()), false);
    for (const ListNode<Counter>* o = before.First(); o; o = o->next)
    {
        if (SideOfUnit(o->value.GetItem()) != side)
            continue;
        bool stays = false;
        std::size_t j = 0;
        for (const ListNode<Counter>* n = after.First(); n && !stays; n = n->next, ++j)
            if (!matched[j] && n->value.GetItem() == o->value.GetItem())
                stays = matched[j] = true;
        if (stays)
            continue;
        points += Units::ExitPoints(o->value);
        if (units && !o->value.IsWeapon())
            units->push_back(o->value.GetItem());
    }
    return points;
}
} // namespace

const char* ModemMenu::RemoteReceivers::ObjectiveViolation(ModemMenu& w, HexPos hex, const List<Counter>& before,
                                                           const List<Counter>& after, int owner, int points)
{
    if (!ChecksSender(w))
        return nullptr;
    const Control& engine = w.Engine();
    const Objective& objective = engine.ObjectiveAt(hex.x, hex.y);
    if (owner == objective.owner && points == objective.points)
        return nullptr;
    const int side = RosterSideOf(w.m_rosters, w.m_remoteSender);
    if (owner != objective.owner)
    {
        // Ground units in the hex take an objective or a capture objective
        // from another side for their nationality, and a capture
        // objective's points turn negative as it is taken.
        const int nationality = HexStack::Nationality(after);
        const bool taken =
            HexStack::HasGroundUnits(after) && owner == nationality &&
            SideOfNationality(objective.owner) != SideOfNationality(nationality) &&
            ((objective.type == Objective::Held && points == objective.points) ||
             (objective.type == Objective::Capture && objective.points >= 1 && points == -objective.points));
        if (!taken)
            return "it changes an objective's owner as no unit in its hex takes it";
        // The other side's units come there only by the sender's results:
        // defenders that retreat out of its assault.
        const bool assault = w.m_assaultSender == w.m_remoteSender &&
                             engine.Contains(w.m_assaultHex.x, w.m_assaultHex.y) &&
                             HexDistance(w.m_assaultHex.x, w.m_assaultHex.y, hex.x, hex.y) <= 1;
        if (SideOfNationality(owner) != side && !assault && !IsReached(w, hex))
            return "it changes an objective's owner where its results do not reach";
        return nullptr;
    }
    switch (objective.type)
    {
    case Objective::Collateral:
        // Fire damages a collateral objective that one side owns.
        if (!IsSide(OtherSide(SideOfNationality(objective.owner))))
            return "it changes the points of an objective no fire damages";
        if (!IsReached(w, hex))
            return "it changes an objective's points where its results do not reach";
        return nullptr;
    case Objective::Exit:
    {
        long long allowed = ExitPointsTaken(engine, hex, side, before, after, nullptr);
        const auto kept = w.m_exitAllowances.find(w.m_remoteSender);
        if (kept != w.m_exitAllowances.end() && kept->second.hex == hex)
            allowed += kept->second.points;
        if (static_cast<long long>(points) - objective.points > allowed)
            return "it raises an exit's points by more than it took off the map there";
        return nullptr;
    }
    default:
        return "it changes an objective's points as no result does";
    }
}

void ModemMenu::RemoteReceivers::NoteObjective(ModemMenu& w, HexPos hex, const List<Counter>& before,
                                               const List<Counter>& after, int points)
{
    if (!ChecksSender(w))
        return;
    const Control& engine = w.Engine();
    const std::uint32_t sender = w.m_remoteSender;
    std::vector<const UnitItem*> units;
    const long long taken =
        ExitPointsTaken(engine, hex, RosterSideOf(w.m_rosters, sender), before, after, &units);
    ExitAllowance& allowance = w.m_exitAllowances[sender];
    if (taken > 0 || !units.empty())
    {
        if (!(allowance.hex == hex))
            allowance = ExitAllowance{hex, 0, {}};
        allowance.points += taken;
        allowance.units.insert(allowance.units.end(), units.begin(), units.end());
    }
    const Objective& objective = engine.ObjectiveAt(hex.x, hex.y);
    if (objective.type != Objective::Exit || objective.points <= points || !(allowance.hex == hex))
        return;
    // The units that raised the exit's points have left by it.
    allowance.points = std::max(0LL, allowance.points - (static_cast<long long>(objective.points) - points));
    for (const UnitItem* unit : allowance.units)
        std::erase_if(w.m_unitsInFlight,
                      [sender, unit](const UnitInFlight& u) { return u.sender == sender && u.unit == unit; });
    allowance.units.clear();
}

const char* ModemMenu::RemoteReceivers::TakeCasualty(ModemMenu& w, const Counter& counter)
{
    if (!ChecksSender(w))
        return nullptr;
    const Control& engine = w.Engine();
    const UnitItem* unit = counter.GetItem();
    for (int x = 0; x < engine.Width(); ++x)
        for (int y = 0; y < engine.Height(); ++y)
            if (CounterOf(engine.StackAt(x, y), unit, true))
                return "it files a casualty for a unit still on the map";
    // The battle keeps no casualty record of a weapon it eliminates.
    std::vector<const UnitItem*>& removed = w.m_removedUnits[w.m_remoteSender];
    const auto taken = std::find(removed.begin(), removed.end(), unit);
    if (counter.IsWeapon() || taken == removed.end())
        return "it files a casualty for a unit its results did not take off the map";
    removed.erase(taken);
    return nullptr;
}

namespace
{
// The widest zone an illumination load of the battle lights, among the
// loads of the order of battle and those its weapon types carry.
int WidestIllumination(const OrderOfBattle& order)
{
    int widest = 0;
    const auto widen = [&widest](const List<LoadType>& loads)
    {
        for (const ListNode<LoadType>* n = loads.First(); n; n = n->next)
            if (n->value.HasFlag(LoadType::Illumination))
                widest = std::max(widest, n->value.explosionRadius);
    };
    widen(order.Loads());
    for (const ListNode<WeaponType>* n = order.Weapons().First(); n; n = n->next)
        widen(n->value.loads);
    return widest;
}
} // namespace

const char* ModemMenu::RemoteReceivers::TakeZone(ModemMenu& w, const ::Zone& zone)
{
    if (!ChecksSender(w))
        return nullptr;
    const Control& engine = w.Engine();
    for (const ListNode<::Zone>* n = engine.Zones().First(); n; n = n->next)
        if (n->value.side == zone.side && n->value.x == zone.x && n->value.y == zone.y &&
            n->value.radius >= zone.radius)
            return nullptr;
    if (zone.side != engine.Side())
        return "it sets a zone of the side not moving";
    const auto target = w.m_fireTargets.find(w.m_remoteSender);
    if (target == w.m_fireTargets.end() || target->second.side != zone.side ||
        !(target->second.hex == HexPos(zone.x, zone.y)))
        return "it sets a zone where its sender fired nothing";
    if (zone.radius > WidestIllumination(engine.Order()))
        return "it sets a zone wider than the battle's illumination reaches";
    return nullptr;
}

bool ModemMenu::RemoteReceivers::RefusesContents(ModemMenu& w, char letter, const HexContentsPayload* const* payloads,
                                                 int count, bool placement)
{
    Counters rule = RoleOf(letter).counters;
    if (rule == Counters::CommandedUnlessCommander)
    {
        const bool commander = IsCommanderOfMoving(w);
        rule = commander ? Counters::Any : Counters::Commanded;
        // Only the Commander's hexes (a phase's start, a placed group, the
        // automatic opponent) move units from hex to hex in any order.
        placement = placement || !commander;
    }
    const char* why = nullptr;
    for (int i = 0; i < count && !why; ++i)
        if (rule == Counters::Commanded)
            why = OwnershipViolation(w, *payloads[i]);
        else if (rule == Counters::GainedOwn)
            why = GainViolation(w, *payloads[i]);
    if (!why)
        why = ValueViolation(w, payloads, count, placement);
    if (!why)
        return false;
    Refuse(w, letter, why);
    return true;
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
    NoteReach(w, HexPos(x, y), 0);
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
    NoteReach(w, HexPos(x, y), engine.LoadSpread(unit, weapon, load, HexPos(x, y)));
    w.PlayShotEffects(unit, weapon, load, HexPos(x, y), pause != 0);
    return true;
}

// --- The battle ---------------------------------------------------------------------------------------

bool ModemMenu::RemoteReceivers::Zone(ModemMenu& w, std::istream& in)
{
    ::Zone zone;
    if (!zone.Read(in))
        return false;
    Control& engine = w.Engine();
    const int limit = std::max(engine.Width(), engine.Height());
    if (!engine.Contains(zone.x, zone.y) || zone.radius < 0 || zone.radius > limit)
        return false;
    if (const char* why = TakeZone(w, zone))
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
    if (const char* why = HexContentsPayload::CounterViolation(engine, counter))
    {
        Refuse(w, 'G', why);
        return false;
    }
    if (const char* why = TakeCasualty(w, counter))
    {
        Refuse(w, 'G', why);
        return false;
    }
    engine.Eliminated().Append(counter);
    w.SetModified(true);
    return true;
}

bool ModemMenu::RemoteReceivers::WithdrawalUsed(ModemMenu& w, std::istream& in)
{
    int n = 0;
    if (!(in >> n) || n < 0)
        return false;
    auto& list = w.Engine().Withdrawals();
    if (auto* node = EntryAt(list, n))
        list.Remove(node);
    w.SetModified(true);
    return true;
}

bool ModemMenu::RemoteReceivers::ReleaseUsed(ModemMenu& w, std::istream& in)
{
    int n = 0;
    if (!(in >> n) || n < 0)
        return false;
    auto& list = w.Engine().Releases();
    if (auto* node = EntryAt(list, n))
        list.Remove(node);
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
        // A group that never arrives is lost with all its counters.
        AllowLosses(w, node->value.counters, List<Counter>());
        list.Remove(node);
    }
    w.SetModified(true);
    return true;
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
    const char* why = HexContentsPayload::PointsViolation(engine.ObjectiveAt(x, y), points);
    if (!why)
        why = ObjectiveViolation(w, HexPos(x, y), engine.StackAt(x, y), engine.StackAt(x, y), owner, points);
    if (why)
    {
        Refuse(w, 'b', why);
        return false;
    }
    Objective& objective = engine.ObjectiveAt(x, y);
    const int before = objective.points;
    objective.points = points;
    objective.owner = owner;
    NoteObjective(w, HexPos(x, y), engine.StackAt(x, y), engine.StackAt(x, y), before);
    const int side = owner >= 0 ? SideOfNationality(owner) : -1;
    const bool underFog = side >= 0 && engine.AIControl(side) != 0 && engine.IsAIFog(side);
    if (!underFog && w.View().HotSpot() == HexPos(x, y))
        w.Panel().ShowHex(x, y);
    w.SetModified(true);
    return true;
}

bool ModemMenu::RemoteReceivers::StateValues(ModemMenu& w, std::istream& in)
{
    Control& engine = w.Engine();
    const bool checked = ChecksSender(w);
    std::ostringstream saved;
    engine.WriteStateValues(saved);
    std::array<std::array<long long, 2>, 4> counts{}, points{}, scored{};
    for (int row = 0; row < LossRowCount; ++row)
        for (int side = 0; side < SideCount; ++side)
        {
            const auto r = static_cast<std::size_t>(row);
            const auto s = static_cast<std::size_t>(side);
            counts[r][s] = engine.LossCount(row, side);
            points[r][s] = engine.LossPoints(row, side);
            scored[r][s] = engine.ScoredLossPoints(row, side);
        }
    if (!engine.ReadStateValues(in))
        return false;
    if (checked)
    {
        TakeDepartedLosses(w);
        LossAllowance& allowance = w.m_lossAllowances[w.m_remoteSender];
        const char* why = nullptr;
        LossAllowance used;
        for (int row = 0; row < LossRowCount && !why; ++row)
            for (int side = 0; side < SideCount && !why; ++side)
            {
                const auto r = static_cast<std::size_t>(row);
                const auto s = static_cast<std::size_t>(side);
                const long long count = engine.LossCount(row, side) - counts[r][s];
                const long long point = engine.LossPoints(row, side) - points[r][s];
                const long long score = engine.ScoredLossPoints(row, side) - scored[r][s];
                if (count < 0 || point < 0 || score < 0)
                    why = "it lowers losses or points";
                else if (count > allowance.counts[r][s] || point > allowance.points[r][s] ||
                         score > allowance.points[r][s])
                    why = "it raises losses or points by more than its results took";
                used.counts[r][s] = count;
                used.points[r][s] = std::max(point, score);
            }
        if (why)
        {
            std::istringstream back(saved.str());
            engine.ReadStateValues(back);
            Refuse(w, 'v', why);
            return false;
        }
        for (std::size_t r = 0; r < 4; ++r)
            for (std::size_t s = 0; s < 2; ++s)
            {
                allowance.counts[r][s] -= used.counts[r][s];
                allowance.points[r][s] -= used.points[r][s];
            }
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
    if (ChecksSender(w))
    {
        // The attackers stand beside the hex they assault (or, as a group
        // that moved in, in it).
        const int side = RosterSideOf(w.m_rosters, w.m_remoteSender);
        bool attackers = false;
        for (int i = -1; i < 6 && !attackers; ++i)
        {
            int nx = x, ny = y;
            if (i >= 0 && !engine.Neighbour(DirectionFromIndex(i), x, y, nx, ny))
                continue;
            for (const ListNode<Counter>* n = engine.StackAt(nx, ny).First(); n && !attackers; n = n->next)
                attackers = !n->value.IsWeapon() && !n->value.HasStatus(Counter::Destroyed) &&
                            SideOfUnit(n->value.GetItem()) == side;
        }
        if (!attackers)
        {
            Refuse(w, 'a', "no unit of its side stands beside the hex it assaults");
            return false;
        }
    }
    if (w.IsActionShown(x, y))
    {
        w.FocusHex(x, y);
        w.ShowAssault(HexPos(x, y));
    }
    engine.SetSpotted(1 - engine.Side(), x, y, 2);
    // The hexes of the assault follow: the attackers that advance stand in
    // the assault's hex before their own hexes come.
    w.m_assaultHex = HexPos(x, y);
    w.m_assaultSender = w.m_remoteSender;
    w.m_assaultDefenders.clear();
    for (const ListNode<Counter>* n = engine.StackAt(x, y).First(); n; n = n->next)
        w.m_assaultDefenders.push_back(n->value.GetItem());
    w.SetModified(true);
    return true;
}

bool ModemMenu::RemoteReceivers::HexContents(ModemMenu& w, std::istream& in, bool replace)
{
    const auto held = std::find_if(w.m_heldLeaves.begin(), w.m_heldLeaves.end(),
                                   [&w](const HeldLeave& h) { return h.sender == w.m_remoteSender; });
    if (held == w.m_heldLeaves.end())
        return ApplyContents(w, in, replace, true);
    // The sender's held contents took units out of their hex: these contents
    // step all of them into a hex the battle lets them reach, or both go.
    const HeldLeave leave = *held;
    w.m_heldLeaves.erase(held);
    Control& engine = w.Engine();
    HexContentsPayload from, to;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::istringstream left(leave.payload);
    const std::streampos start = in.tellg();
    const bool read = ReadHex(left, x1, y1) && from.Read(left, engine, x1, y1) && ReadHex(in, x2, y2) &&
                      to.Read(in, engine, x2, y2);
    in.clear();
    in.seekg(start);
    bool lands = false;
    bool landsAll = read;
    const int side = RosterSideOf(w.m_rosters, w.m_remoteSender);
    for (const ListNode<Counter>* n = read ? engine.StackAt(x1, y1).First() : nullptr; n; n = n->next)
    {
        const UnitItem* unit = n->value.GetItem();
        if (n->value.IsWeapon() || SideOfUnit(unit) != side || CounterOf(from.Counters(), unit, true))
            continue;
        const bool landed = CounterOf(to.Counters(), unit, true) != nullptr;
        lands = lands || landed;
        landsAll = landsAll && landed;
    }
    if (!lands)
    {
        Refuse(w, leave.letter, "it takes counters off the map");
        w.m_remoteRefusalLogged = false;
        return ApplyContents(w, in, replace, true);
    }
    const char letter = replace ? 'h' : 'g';
    const char* why = landsAll ? MoveViolation(w, from, to) : "it takes counters off the map";
    if (why)
    {
        Refuse(w, letter, why);
        return false;
    }
    std::istringstream again(leave.payload);
    if (!ApplyContents(w, again, leave.letter == 'h', false))
        return false;
    return ApplyContents(w, in, replace, true);
}

bool ModemMenu::RemoteReceivers::ApplyContents(ModemMenu& w, std::istream& in, bool replace, bool mayHold)
{
    int x = 0, y = 0;
    const std::streampos whole = in.tellg();
    if (!ReadHex(in, x, y))
        return false;
    // Phase-start hexes come in any order (a charge's hexes among them):
    // where a unit stands is checked only for the results of one action.
    HexContentsPayload payload;
    const HexContentsPayload* const payloads[] = {&payload};
    const std::streampos start = in.tellg();
    if (!payload.Read(in, w.Engine(), x, y))
        return false;
    // The assault's hex with the attackers that advanced into it: they leave
    // the hexes next to it, as the advance moves them.
    std::vector<HexSnapshot> left;
    if (!replace && w.m_assaultHex == HexPos(x, y) && w.m_assaultSender == w.m_remoteSender)
        left = TakeAdvancingUnits(w.Engine(), payload);
    std::vector<const UnitItem*> advanced;
    for (const HexSnapshot& hex : left)
        for (const ListNode<Counter>* n = hex.stack.First(); n; n = n->next)
            if (!n->value.IsWeapon())
                advanced.push_back(n->value.GetItem());
    const char letter = replace ? 'h' : 'g';
    const bool commanderHexes = replace && IsCommanderOfMoving(w);
    bool refused = RefusesContents(w, letter, payloads, 1, !replace);
    if (!refused)
    {
        const char* why = ArrivalViolation(w, payload, commanderHexes, advanced);
        if (!why && !commanderHexes && !replace)
            why = DefenderViolation(w, payload);
        if (!why && !commanderHexes)
            why = TerrainViolation(w, payload);
        if (!why && !commanderHexes)
            why = ObjectiveViolation(w, HexPos(x, y), w.Engine().StackAt(x, y), payload.Counters(), payload.Owner(),
                                     payload.Points());
        if (why)
        {
            Refuse(w, letter, why);
            refused = true;
        }
    }
    const bool hold = !refused && mayHold && ChecksSender(w) && !commanderHexes && !MayLeaveMap(w, payload);
    if (refused || hold)
    {
        for (const HexSnapshot& hex : left)
            hex.Restore(w.Engine());
        if (hold)
        {
            // Taken off the map unless the sender's next hex contents step
            // the units into the hex they go to.
            in.clear();
            in.seekg(whole);
            w.m_heldLeaves.push_back(
                HeldLeave{w.m_remoteSender, letter, std::string(std::istreambuf_iterator<char>(in), {})});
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
    NoteUnitsInFlight(w, HexPos(x, y), before);
    AllowLosses(w, before, w.Engine().StackAt(x, y));
    NoteObjective(w, HexPos(x, y), before, w.Engine().StackAt(x, y), points);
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
    const HexContentsPayload* const payloads[] = {&payload};
    const std::streampos start = in.tellg();
    if (!payload.Read(in, w.Engine(), x, y) || RefusesContents(w, 'o', payloads, 1, true))
        return false;
    const List<Counter> before = w.Engine().StackAt(x, y);
    if (const char* why = ObjectiveViolation(w, HexPos(x, y), before, payload.Counters(), payload.Owner(),
                                             payload.Points()))
    {
        Refuse(w, 'o', why);
        return false;
    }
    const int points = w.Engine().ObjectiveAt(x, y).points;
    in.clear();
    in.seekg(start);
    if (!w.ApplyHexContents(in, x, y, false))
        return false;
    AllowLosses(w, before, w.Engine().StackAt(x, y));
    NoteObjective(w, HexPos(x, y), before, w.Engine().StackAt(x, y), points);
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
    // Both halves are read and checked before either is applied.
    HexContentsPayload from, to;
    const HexContentsPayload* const payloads[] = {&from, &to};
    const std::streampos start = in.tellg();
    if (!from.Read(in, engine, x1, y1) || !ReadHex(in, x2, y2) || !to.Read(in, engine, x2, y2) ||
        RefusesContents(w, 'x', payloads, 2, true))
        return false;
    const char* why = MoveViolation(w, from, to);
    for (const HexContentsPayload* half : payloads)
        if (!why)
            why = ObjectiveViolation(w, HexPos(half->X(), half->Y()), engine.StackAt(half->X(), half->Y()),
                                     half->Counters(), half->Owner(), half->Points());
    if (why)
    {
        Refuse(w, 'x', why);
        return false;
    }
    in.clear();
    in.seekg(start);
    // A second half the battle's reader still refuses puts the first hex back.
    const HexSnapshot first(engine, x1, y1);
    const List<Counter> firstBefore = engine.StackAt(x1, y1);
    const List<Counter> secondBefore = engine.StackAt(x2, y2);
    const int firstPoints = engine.ObjectiveAt(x1, y1).points;
    const int secondPoints = engine.ObjectiveAt(x2, y2).points;
    if (!w.ApplyHexContents(in, x1, y1, false))
        return false;
    if (!ReadHex(in, x2, y2) || !w.ApplyHexContents(in, x2, y2, false))
    {
        first.Restore(engine);
        return false;
    }
    AllowLosses(w, firstBefore, engine.StackAt(x1, y1));
    AllowLosses(w, secondBefore, engine.StackAt(x2, y2));
    NoteObjective(w, HexPos(x1, y1), firstBefore, engine.StackAt(x1, y1), firstPoints);
    NoteObjective(w, HexPos(x2, y2), secondBefore, engine.StackAt(x2, y2), secondPoints);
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
    // The fire's results come in the firing hex and the hexes its loads
    // spread to around the target.
    NoteReach(w, HexPos(x1, y1), 0);
    NoteReach(w, HexPos(x2, y2), engine.MaxLoadSpread(Selection(HexPos(x1, y1), positions), HexPos(x2, y2)));
    engine.SpotHex(x2, y2, OccupantSide(engine, x1, y1));
    if (ChecksSender(w))
        w.m_fireTargets[w.m_remoteSender] = FireTarget{HexPos(x2, y2), engine.Side()};
    if (w.IsActionShown(x2, y2))
        w.FocusHex(x2, y2);
    else
        w.RedrawHex(x2, y2);
    w.AnimateFire(HexPos(x1, y1), HexPos(x2, y2), positions.data(), count);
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
