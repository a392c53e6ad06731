// The referee's judgment of hex contents and moves: whose counters change,
// where units come from, what the other side's counters and the hex's marks
// may become, and what the sender's own counters may become.

#include "Referee.h"

#include "Control.h"
#include "CountStack.h"
#include "GameNames.h"
#include "HexContentsPayload.h"
#include "HexGeometry.h"
#include "HexStack.h"
#include "RefereeCounters.h"
#include "ReinforcementGroup.h"
#include "UnitItem.h"
#include "WeaponType.h"

#include <algorithm>
#include <map>
#include <sstream>

using referee::CounterOf;
using referee::SameCounter;
using referee::SideOfUnit;

namespace
{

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
            if (referee::Carries(n->value, node->value))
            {
                if (commanded(n->value))
                    return true;
                break;
            }
    for (const ListNode<Counter>* n = node->next; n && referee::Carries(node->value, n->value); n = n->next)
        if (commanded(n->value))
            return true;
    return false;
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
    // Gas in the hex takes every side's men that step in or stand there.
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
    return false;
}

// Whether the sender's side holds the hex with the new contents.
bool HeldAfter(const List<Counter>& after, int side)
{
    for (const ListNode<Counter>* n = after.First(); n; n = n->next)
        if (!n->value.IsWeapon() && !n->value.HasStatus(Counter::Destroyed) && SideOfUnit(n->value.GetItem()) == side)
            return true;
    return false;
}

// Whether a counter of the other side than side that the contents take out
// of the hex stands in a hex next to it: put out of a hex the sender's side
// now holds, as a group placed there displaces it.
bool Displaced(const Control& engine, const HexContentsPayload& payload, int side, const Counter& counter)
{
    if (!HeldAfter(payload.Counters(), side) || SideOfUnit(counter.GetItem()) == side)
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
}

constexpr std::uint32_t kShaken = Counter::Pinned | Counter::Demoralized | Counter::Disrupted;

} // namespace

// --- Whose counters change -------------------------------------------------------------------------

const char* Referee::OwnershipViolation(const Sender& sender, const HexContentsPayload& payload) const
{
    const Control& engine = m_engine;
    const int side = sender.side;
    const bool commands = sender.commandsSide;
    const List<Counter>& before = engine.StackAt(payload.X(), payload.Y());
    const List<Counter>& after = payload.Counters();
    // Each counter of the new contents is matched with an equal one of the
    // old; what is left over on either side has changed.
    std::vector<bool> kept(static_cast<std::size_t>(before.Count()), false);
    const auto commanded = [&sender](const Counter& c)
    { return c.GetItem() && sender.commands && sender.commands(*c.GetItem()); };
    const auto allowed = [&](const List<Counter>& stack, const ListNode<Counter>* node) -> const char*
    {
        if (SideOfUnit(node->value.GetItem()) != side)
            return "it changes counters of the other side";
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
    const bool held = HeldAfter(after, side);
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
    std::size_t i = 0;
    for (const ListNode<Counter>* o = before.First(); o; o = o->next, ++i)
        if (!kept[i])
            if (const char* why = allowed(before, o); why && !Displaced(engine, payload, side, o->value))
                return why;
    return nullptr;
}

const char* Referee::GainViolation(const Sender& sender, const Book& book, const HexContentsPayload& payload) const
{
    const Control& engine = m_engine;
    const List<Counter>& before = engine.StackAt(payload.X(), payload.Y());
    // Defenders of the sender's open assault may retreat into a hex next to it.
    const bool retreat = IsNearAssault(book, HexPos(payload.X(), payload.Y()), 1) &&
                         !(book.assault == HexPos(payload.X(), payload.Y()));
    for (const ListNode<Counter>* n = payload.Counters().First(); n; n = n->next)
    {
        const UnitItem* unit = n->value.GetItem();
        if (SideOfUnit(unit) == sender.side || CounterOf(before, unit, false))
            continue;
        if (retreat && unit &&
            std::find(book.defenders.begin(), book.defenders.end(), unit->Id()) != book.defenders.end())
            continue;
        return "it moves counters of the other side";
    }
    return nullptr;
}

const char* Referee::RoleViolation(const Sender& sender, Contents kind, const HexContentsPayload* const* payloads,
                                   int count) const
{
    if (!sender.roleChecked)
        return nullptr;
    static const Book kNoBook;
    const Book* found = FindBook(sender);
    const Book& book = found ? *found : kNoBook;
    for (int i = 0; i < count; ++i)
    {
        const char* why = nullptr;
        switch (kind)
        {
        case Contents::Command:
            why = OwnershipViolation(sender, *payloads[i]);
            break;
        case Contents::Replace:
            // The Commander changes any counter of its side's hexes (a
            // phase's start, a placed group, the automatic opponent).
            if (!sender.commandsSide)
                why = OwnershipViolation(sender, *payloads[i]);
            break;
        case Contents::Results:
            why = GainViolation(sender, book, *payloads[i]);
            break;
        }
        if (why)
            return why;
    }
    return nullptr;
}

const char* Referee::ValueViolation(const HexContentsPayload* const* payloads, int count, bool placement) const
{
    const Control& engine = m_engine;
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

// --- Where units come from ---------------------------------------------------------------------------

const char* Referee::ArrivalViolation(const Sender& sender, Book& book, const HexContentsPayload& payload,
                                      const std::vector<const UnitItem*>& advanced)
{
    const Control& engine = m_engine;
    const int side = sender.side;
    const HexPos hex(payload.X(), payload.Y());
    const List<Counter>& before = engine.StackAt(hex.x, hex.y);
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
    const bool advance = book.assault == hex;
    const bool enemyHeld = referee::HeldByTheOtherSide(engine, hex, side);
    for (const ListNode<Counter>* n = payload.Counters().First(); n; n = n->next)
    {
        const UnitItem* unit = n->value.GetItem();
        if (!unit || n->value.IsWeapon() || SideOfUnit(unit) != side || CounterOf(before, unit, false))
            continue;
        if (advance && std::find(advanced.begin(), advanced.end(), unit) != advanced.end())
            continue;
        const auto flight = std::find_if(book.flights.begin(), book.flights.end(),
                                         [unit](const Flight& f) { return f.unit == unit->Id(); });
        if (flight == book.flights.end())
        {
            if (arrived(unit))
                continue;
            return "it moves counters that did not stand in the hex they leave";
        }
        if (HexDistance(flight->last.x, flight->last.y, hex.x, hex.y) > 1)
            return "it moves counters where the battle does not let them go";
        if (enemyHeld)
            return "it moves counters into a hex the other side holds";
        if (n->value.Spent() < flight->spent)
            return "it gives its counters back movement they have spent";
    }
    return nullptr;
}

bool Referee::MayLeaveMap(const Sender& sender, const HexContentsPayload& payload)
{
    if (!sender.checked)
        return true;
    const Control& engine = m_engine;
    const Book* found = FindBook(sender);
    const HexPos hex(payload.X(), payload.Y());
    std::vector<const Counter*> leaving;
    for (const ListNode<Counter>* n = engine.StackAt(hex.x, hex.y).First(); n; n = n->next)
        if (!n->value.IsWeapon() && SideOfUnit(n->value.GetItem()) == sender.side &&
            !CounterOf(payload.Counters(), n->value.GetItem(), true))
            leaving.push_back(&n->value);
    if (leaving.empty() || (found && IsReached(*found, hex)))
        return true;
    // Attackers lost in the assault they made from beside its hex.
    if (found && IsNearAssault(*found, hex, 1))
        return true;
    // Units removed from the map where the battle lets them exit.
    if (!engine.HasBlockedNeighbour(hex.x, hex.y) && !engine.IsOwnExitHex(hex.x, hex.y))
        return false;
    return std::none_of(leaving.begin(), leaving.end(), [](const Counter* c)
                        { return c->HasStatus(Counter::Fixed) || c->HasStatus(Counter::Immobile); });
}

// --- What the other side's counters and the hex's marks become -------------------------------------

const char* Referee::DefenderViolation(const Sender& sender, const Book& book, const HexContentsPayload& payload) const
{
    const Control& engine = m_engine;
    const int side = sender.side;
    const HexPos hex(payload.X(), payload.Y());
    const bool reached = IsReached(book, hex) || book.assault == hex;
    const List<Counter>& before = engine.StackAt(hex.x, hex.y);
    const List<Counter>& after = payload.Counters();
    const bool held = HeldAfter(after, side);
    const bool gas = (payload.Flags() & HexGas) != 0;
    // Each old counter is matched with an unchanged one of the new contents
    // first, and only then with another counter of its unit: a hex may hold
    // two counters of one unit (a weapon pile and the weapons a retreating
    // team brought in).
    std::vector<bool> matched(static_cast<std::size_t>(after.Count()), false);
    std::vector<bool> unchanged(static_cast<std::size_t>(before.Count()), false);
    std::size_t i = 0;
    for (const ListNode<Counter>* o = before.First(); o; o = o->next, ++i)
    {
        std::size_t j = 0;
        for (const ListNode<Counter>* n = after.First(); n; n = n->next, ++j)
            if (!matched[j] && n->value.IsWeapon() == o->value.IsWeapon() && SameCounter(o->value, n->value))
            {
                matched[j] = unchanged[i] = true;
                break;
            }
    }
    i = 0;
    for (const ListNode<Counter>* o = before.First(); o; o = o->next, ++i)
    {
        const Counter& was = o->value;
        const int owner = SideOfUnit(was.GetItem());
        if (unchanged[i] || !IsSide(owner) || owner == side)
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
            // A team that loses men where it stands drops its weapons' pieces
            // into whatever counter of their type the hex holds: a pile's
            // strength follows, held below by the sum of its type's pieces.
            if (now && referee::IsPieces(was.GetItem()))
            {
                Counter pile = was;
                pile.SetStrength(now->Strength());
                if (SameCounter(pile, *now))
                    continue;
            }
            if (!now && Displaced(engine, payload, side, was))
                continue;
            return "it changes counters of the other side where its results do not reach";
        }
        // The pieces of a weapon type may go from counter to counter (a
        // team's weapons dropped as it loses men join a pile of their type):
        // only their sum is held.
        if (now && ((!was.IsWeapon() && now->Strength() > was.Strength()) ||
                    (was.HasStatus(Counter::Destroyed) && !now->HasStatus(Counter::Destroyed))))
            return "it gives counters of the other side what they did not have";
    }
    // Defenders that retreat from the sender's open assault bring their
    // weapons into the hex beside it.
    std::map<const void*, long long> pieces;
    for (const ListNode<Counter>* o = before.First(); o; o = o->next)
        if (o->value.IsWeapon() && !o->value.HasStatus(Counter::Destroyed))
            pieces[referee::PiecesKey(o->value.GetItem())] += o->value.Strength();
    if (IsNearAssault(book, hex, 1) && !(book.assault == hex))
        for (const auto& [unit, strength] : book.defendingPieces)
            if (const UnitItem* item = UnitOf(unit))
                pieces[referee::PiecesKey(item)] += strength;
    for (const ListNode<Counter>* n = after.First(); n; n = n->next)
    {
        const int owner = SideOfUnit(n->value.GetItem());
        if (!n->value.IsWeapon() || n->value.HasStatus(Counter::Destroyed) || !IsSide(owner) || owner == side)
            continue;
        if ((pieces[referee::PiecesKey(n->value.GetItem())] -= n->value.Strength()) < 0)
            return "it gives counters of the other side what they did not have";
    }
    return nullptr;
}

bool Referee::MayAwaitFire(const Sender& sender, const HexContentsPayload& payload) const
{
    if (!sender.checked)
        return false;
    const Control& engine = m_engine;
    const HexPos hex(payload.X(), payload.Y());
    if (!referee::HoldsUnitOf(engine, hex, 1 - sender.side) || payload.Flags() != engine.HexFlags(hex.x, hex.y) ||
        payload.Smoke() != engine.Smoke(hex.x, hex.y))
        return false;
    const List<Counter>& before = engine.StackAt(hex.x, hex.y);
    const List<Counter>& after = payload.Counters();
    if (before.Count() != after.Count())
        return false;
    // The same counters, one for one, with their strength and wrecks; a
    // firer's marks, facing and load may change.
    for (const ListNode<Counter>*o = before.First(), *n = after.First(); o && n; o = o->next, n = n->next)
    {
        if (o->value.GetItem() != n->value.GetItem() || o->value.IsWeapon() != n->value.IsWeapon() ||
            o->value.Strength() != n->value.Strength() ||
            o->value.HasStatus(Counter::Destroyed) != n->value.HasStatus(Counter::Destroyed))
            return false;
        if (SideOfUnit(o->value.GetItem()) == sender.side && !SameCounter(o->value, n->value))
            return false;
    }
    return true;
}

const char* Referee::TerrainViolation(const Book& book, const HexContentsPayload& payload) const
{
    constexpr std::uint32_t kMines = HexBoobyTrap | HexApMine | HexTankMine | HexTellerMine | HexFlameMine;
    // What fire sets (light, scattered mines, gas, craters, a demolished
    // bridge) and what it clears (mines, obstacles, barriers); a mine attack
    // clears its minefield.
    constexpr std::uint32_t kSet = HexLit | HexLitInfrared | HexApMine | HexGas | HexCratered | HexDestroyedTerrain;
    constexpr std::uint32_t kCleared = kMines | HexObstacles | HexBarriers;
    const HexPos hex(payload.X(), payload.Y());
    const std::uint32_t was = m_engine.HexFlags(hex.x, hex.y);
    const std::uint32_t set = payload.Flags() & ~was;
    const std::uint32_t cleared = was & ~payload.Flags();
    if (set == 0 && cleared == 0)
        return nullptr;
    if ((set & ~kSet) != 0 || (cleared & ~kCleared) != 0)
        return "it changes terrain marks that no result changes";
    if (!IsReached(book, hex))
        return "it changes terrain marks where its results do not reach";
    return nullptr;
}

const char* Referee::MarkingsViolation(const Sender& sender, const Book& book, const HexContentsPayload& payload,
                                       bool moved) const
{
    const Control& engine = m_engine;
    const HexPos hex(payload.X(), payload.Y());
    if (IsReached(book, hex) || book.assault == hex)
        return nullptr;
    const List<Counter>& before = engine.StackAt(hex.x, hex.y);
    const bool own = referee::HoldsUnitOf(engine, hex, sender.side) || HeldAfter(payload.Counters(), sender.side);
    // Smoke comes from the sender's fire, or from its units making smoke
    // where they stand.
    if (payload.Smoke() != engine.Smoke(hex.x, hex.y))
    {
        bool making = false;
        for (const List<Counter>* stack : {&before, &payload.Counters()})
            for (const ListNode<Counter>* n = stack->First(); n && !making; n = n->next)
                making = SideOfUnit(n->value.GetItem()) == sender.side && n->value.HasStatus(Counter::MakingSmoke);
        if (!making)
            return "it lays or lifts smoke where its results do not reach";
    }
    // What a side has spotted changes where the sender's units move or
    // stand, or where its results land: an assault's reach the hexes beside
    // it, which its attackers leave and its defenders retreat into.
    if (!moved && !own && !IsNearAssault(book, hex, 1))
        for (int side = 0; side < SideCount; ++side)
        {
            const int stored = engine.SpottedValue(side, hex.x, hex.y);
            if (Units::SpottedAfterContents(stored, payload.SpottedValue(side), false) != stored)
                return "it changes what a side has spotted where its units and results do not reach";
        }
    return nullptr;
}

// --- What the sender's own counters become ------------------------------------------------------------

const char* Referee::OwnCountersViolation(const Sender& sender, const Book& book, Contents kind,
                                          const HexContentsPayload* const* payloads, int count) const
{
    const Control& engine = m_engine;
    const int side = sender.side;
    // Strength of each of the sender's units (of each weapon type, whose
    // pieces join whatever counter of their type they reach, the other
    // side's as well) over the hexes the message changes: it never rises,
    // but by what is on its way there or arrives.
    const auto counts = [side](const Counter& c)
    { return c.GetItem() && (SideOfUnit(c.GetItem()) == side || referee::IsPieces(c.GetItem())); };
    std::map<const void*, long long> strength;
    // The attackers of the sender's open assault advance into its hex from
    // beside it.
    std::vector<HexPos> hexes;
    const auto add = [&hexes](HexPos hex)
    {
        if (std::find(hexes.begin(), hexes.end(), hex) == hexes.end())
            hexes.push_back(hex);
    };
    for (int i = 0; i < count; ++i)
    {
        const HexPos hex(payloads[i]->X(), payloads[i]->Y());
        add(hex);
        if (book.assault == hex)
            for (int d = 0; d < 6; ++d)
                if (int nx = 0, ny = 0; engine.Neighbour(DirectionFromIndex(d), hex.x, hex.y, nx, ny))
                    add(HexPos(nx, ny));
    }
    for (const HexPos hex : hexes)
        for (const ListNode<Counter>* n = engine.StackAt(hex.x, hex.y).First(); n; n = n->next)
            if (counts(n->value))
                strength[referee::PiecesKey(n->value.GetItem())] += n->value.Strength();
    for (const Departure& d : book.departed)
        if (const UnitItem* unit = UnitOf(d.unit))
            strength[referee::PiecesKey(unit)] += d.strength;
    if (IsSide(side))
        for (const ListNode<ReinforcementGroup>* g = engine.ArrivedList(side).First(); g; g = g->next)
            for (const ListNode<Counter>* n = g->value.counters.First(); n; n = n->next)
                if (n->value.GetItem())
                    strength[referee::PiecesKey(n->value.GetItem())] += n->value.Strength();
    std::map<const void*, long long> now;
    std::vector<bool> last(static_cast<std::size_t>(count), true);
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            if (payloads[j]->X() == payloads[i]->X() && payloads[j]->Y() == payloads[i]->Y())
                last[static_cast<std::size_t>(i)] = false;
    for (int i = 0; i < count; ++i)
    {
        if (!last[static_cast<std::size_t>(i)])
            continue;
        for (const ListNode<Counter>* n = payloads[i]->Counters().First(); n; n = n->next)
            if (counts(n->value))
                now[referee::PiecesKey(n->value.GetItem())] += n->value.Strength();
    }
    for (const auto& [key, total] : now)
    {
        const auto had = strength.find(key);
        // An attacker that advanced into its assault's hex came from beside it.
        if (had == strength.end() && book.assault.IsSet())
            continue;
        if (had == strength.end() || total > had->second)
            return "it gives its counters strength they did not have";
    }
    // Each counter the hex keeps: movement spent never comes back, and a
    // pinned, demoralised or disrupted counter is rallied only by a command.
    for (int i = 0; i < count; ++i)
    {
        const HexPos hex(payloads[i]->X(), payloads[i]->Y());
        const List<Counter>& before = engine.StackAt(hex.x, hex.y);
        std::vector<bool> used(static_cast<std::size_t>(before.Count()), false);
        for (const ListNode<Counter>* n = payloads[i]->Counters().First(); n; n = n->next)
        {
            if (SideOfUnit(n->value.GetItem()) != side)
                continue;
            std::size_t k = 0;
            const ListNode<Counter>* was = before.First();
            for (; was; was = was->next, ++k)
                if (!used[k] && was->value.GetItem() == n->value.GetItem() &&
                    was->value.IsWeapon() == n->value.IsWeapon())
                    break;
            if (!was)
                continue;
            used[k] = true;
            // A wreck is left with its whole allowance spent, which may be
            // less than the first step of a turn took.
            const bool wrecked = n->value.HasStatus(Counter::Destroyed) && !was->value.HasStatus(Counter::Destroyed);
            if (n->value.Spent() < was->value.Spent() && !wrecked)
                return "it gives its counters back movement they have spent";
            if (kind != Contents::Command && was->value.HasStatus(kShaken) && !n->value.HasStatus(kShaken))
                return "it rallies its counters without a command";
        }
    }
    return nullptr;
}

// --- Hex contents and moves ------------------------------------------------------------------------------

const char* Referee::JudgeContents(const Sender& sender, Contents kind, const HexContentsPayload& payload,
                                   const std::vector<const UnitItem*>& advanced)
{
    const HexContentsPayload* const payloads[] = {&payload};
    if (const char* why = RoleViolation(sender, kind, payloads, 1))
        return why;
    // Only the Commander's hexes (a phase's start, a placed group, the
    // automatic opponent) move units from hex to hex in any order.
    const bool placement = kind != Contents::Replace || (sender.roleChecked && !sender.commandsSide);
    if (const char* why = ValueViolation(payloads, 1, placement))
        return why;
    if (!sender.checked)
        return nullptr;
    // The phase's start changes hexes by rules this machine does not run
    // (its Commander's machine draws them): taken as they come.
    if (kind == Contents::Replace && IsPhaseStart(sender))
        return nullptr;
    Book& book = BookOf(sender);
    const HexPos hex(payload.X(), payload.Y());
    const char* why = nullptr;
    if (kind != Contents::Command)
        why = ArrivalViolation(sender, book, payload, advanced);
    if (!why && kind != Contents::Command)
        why = DefenderViolation(sender, book, payload);
    if (!why)
        why = TerrainViolation(book, payload);
    if (!why)
        why = MarkingsViolation(sender, book, payload, false);
    if (!why)
        why = OwnCountersViolation(sender, book, kind, payloads, 1);
    if (!why)
        why = ObjectiveViolation(sender, book, hex, m_engine.StackAt(hex.x, hex.y), payload.Counters(),
                                 payload.Owner(), payload.Points());
    return why;
}

bool Referee::ProbeFlightStep(std::vector<Flight*>& flights, HexPos from, HexPos to)
{
    Control& engine = m_engine;
    if (flights.empty() || !engine.Contains(from.x, from.y) || !engine.Contains(to.x, to.y))
        return false;
    std::vector<Counter> counters;
    for (const Flight* f : flights)
    {
        Counter counter;
        std::istringstream in(f->text);
        if (!counter.Read(in, engine.Order(), engine.Version()))
            return false;
        counter.SetSpent(f->spent);
        counters.push_back(counter);
    }
    // The counters stand in the hex they step from for the probe, as they
    // were when they left with the movement their path has cost, and are
    // taken out again whatever it finds. A team, leader or craft may have
    // gone to ground or risen from it anywhere on its way: the step is
    // allowed in any of its modes (each as it was or the other way, all
    // standing, all on the ground) and charged the cheapest.
    List<Counter>& stack = engine.StackAt(from.x, from.y);
    const int base = stack.Count();
    std::map<int, int> charged;
    enum class Mode
    {
        AsTheyWere,
        Toggled,
        Standing,
        Grounded,
    };
    const auto probe = [&](Mode mode)
    {
        std::vector<int> positions;
        for (Counter counter : counters)
        {
            if (counter.IsTeamLeaderOrFlyer())
            {
                const bool grounded = counter.HasStatus(Counter::OnGround);
                const bool onGround = mode == Mode::AsTheyWere ? grounded
                                      : mode == Mode::Toggled  ? !grounded
                                                               : mode == Mode::Grounded;
                if (onGround)
                    counter.SetStatus(Counter::OnGround);
                else
                    counter.ClearStatus(Counter::OnGround);
            }
            stack.Append(counter);
            positions.push_back(base + static_cast<int>(positions.size()) + 1);
        }
        const Selection movers(from, positions);
        bool may = false;
        if (HexDistance(from.x, from.y, to.x, to.y) == 1 && engine.CanMoveUnits(to, movers))
        {
            may = true;
            for (const auto& [unit, charge] : engine.StepCharges(to, movers))
                if (unit)
                {
                    const auto [at, fresh] = charged.try_emplace(unit->Id(), charge);
                    if (!fresh)
                        at->second = std::min(at->second, charge);
                }
        }
        else
        {
            may = engine.CanTunnelMove(to, movers);
        }
        while (stack.Count() > base)
            stack.Remove(stack.Last());
        return may;
    };
    bool may = probe(Mode::AsTheyWere);
    if (std::any_of(counters.begin(), counters.end(), [](const Counter& c) { return c.IsTeamLeaderOrFlyer(); }))
        for (const Mode mode : {Mode::Toggled, Mode::Standing, Mode::Grounded})
            may = probe(mode) || may;
    if (!may)
        return false;
    // Each step turns the counters to it, as the next step's cost sees them.
    const Direction direction(from.x, from.y, to.x, to.y);
    for (std::size_t i = 0; i < flights.size(); ++i)
    {
        Flight* f = flights[i];
        if (const auto at = charged.find(f->unit); at != charged.end())
            f->spent += at->second;
        f->last = to;
        Units::TurnToStep(counters[i], direction);
        f->text = referee::CounterText(counters[i]);
    }
    return true;
}

const char* Referee::JudgeMove(const Sender& sender, const HexContentsPayload& from, const HexContentsPayload& to)
{
    const HexContentsPayload* const payloads[] = {&from, &to};
    if (const char* why = RoleViolation(sender, Contents::Command, payloads, 2))
        return why;
    if (const char* why = ValueViolation(payloads, 2, true))
        return why;
    if (!sender.checked)
        return nullptr;
    Control& engine = m_engine;
    Book& book = BookOf(sender);
    const HexPos origin(from.X(), from.Y());
    const HexPos destination(to.X(), to.Y());
    for (const HexContentsPayload* half : payloads)
    {
        if (const char* why = TerrainViolation(book, *half))
            return why;
        if (const char* why = MarkingsViolation(sender, book, *half, true))
            return why;
    }
    if (const char* why = OwnCountersViolation(sender, book, Contents::Results, payloads, 2))
        return why;
    // The objectives of both hexes, the destination's as the units a path
    // walks into it pass through.
    const auto objectives = [&](const List<Counter>& passing) -> const char*
    {
        for (const HexContentsPayload* half : payloads)
        {
            const HexPos hex(half->X(), half->Y());
            List<Counter> after = half->Counters();
            if (half == &to)
                for (const ListNode<Counter>* n = passing.First(); n; n = n->next)
                    after.Append(n->value);
            if (const char* why = ObjectiveViolation(sender, book, hex, engine.StackAt(hex.x, hex.y), after,
                                                     half->Owner(), half->Points()))
                return why;
        }
        return nullptr;
    };
    if (origin == destination)
        return objectives(List<Counter>());
    const List<Counter>& left = engine.StackAt(origin.x, origin.y);
    const List<Counter>& entered = engine.StackAt(destination.x, destination.y);
    // The units the destination gains: from the hex they leave, or on their
    // way along a path whose last hex is that one.
    std::vector<int> positions;
    std::vector<const Counter*> gained;
    bool unloaded = true;
    for (const ListNode<Counter>* n = to.Counters().First(); n; n = n->next)
    {
        if (n->value.IsWeapon() || CounterOf(entered, n->value.GetItem(), true))
            continue;
        gained.push_back(&n->value);
        if (const ListNode<Counter>* was = CounterOf(left, n->value.GetItem(), true))
        {
            positions.push_back(HexStack::PositionOf(left, was));
            unloaded = unloaded && HexStack::IsCarried(left, was);
            continue;
        }
        const UnitItem* unit = n->value.GetItem();
        const bool onItsWay = std::any_of(book.flights.begin(), book.flights.end(), [&](const Flight& f)
                                          { return unit && f.unit == unit->Id() && f.last == origin; });
        if (!onItsWay)
            return "it moves counters that did not stand in the hex they leave";
    }
    // This machine's own count of what the step costs each mover.
    std::map<int, int> spent;
    if (!positions.empty())
    {
        // A team, leader or craft may rise from the ground or go to it
        // before it steps: the step is judged in the mode it arrives in, and
        // the hex it leaves is put back whatever the judgement.
        List<Counter>& leaving = engine.StackAt(origin.x, origin.y);
        struct Restore
        {
            List<Counter>& stack;
            const List<Counter> kept;
            ~Restore() { stack = kept; }
        } restore{leaving, leaving};
        for (const Counter* c : gained)
            for (ListNode<Counter>* n = leaving.First(); n; n = n->next)
                if (!n->value.IsWeapon() && n->value.GetItem() == c->GetItem() && n->value.IsTeamLeaderOrFlyer())
                {
                    if (c->HasStatus(Counter::OnGround))
                        n->value.SetStatus(Counter::OnGround);
                    else
                        n->value.ClearStatus(Counter::OnGround);
                }
        Selection movers(origin, positions);
        engine.CompleteSelection(movers, false);
        if (movers.IsEmpty())
            return "it moves counters that cannot move";
        const bool adjacent = HexDistance(origin.x, origin.y, destination.x, destination.y) == 1;
        const bool enemyHeld = referee::HeldByTheOtherSide(engine, destination, engine.Side());
        // A step the mover's own command would take, a passage through the
        // side's tunnels, or passengers put ashore beside their boat.
        std::vector<Selection> groups;
        if (adjacent && engine.CanMoveUnits(destination, movers))
        {
            groups.push_back(movers);
        }
        else if (adjacent && positions.size() > 1)
        {
            // Units moved one after another into the hex, sent as the hexes
            // stood after the last of them: each group steps on its own.
            std::vector<int> covered;
            for (const int p : positions)
            {
                if (std::find(covered.begin(), covered.end(), p) != covered.end())
                    continue;
                Selection one(origin, {p});
                engine.CompleteSelection(one, false);
                if (one.IsEmpty() || !engine.CanMoveUnits(destination, one))
                {
                    groups.clear();
                    break;
                }
                const std::vector<int> with = one.Positions();
                covered.insert(covered.end(), with.begin(), with.end());
                groups.push_back(one);
            }
        }
        if (!groups.empty())
        {
            for (const ListNode<Counter>* n = left.First(); n; n = n->next)
                if (n->value.GetItem())
                    spent[n->value.GetItem()->Id()] = n->value.Spent();
            for (const Selection& group : groups)
                for (const auto& [unit, charge] : engine.StepCharges(destination, group))
                    if (unit)
                        spent[unit->Id()] += charge;
        }
        else if (!engine.CanTunnelMove(destination, movers) && !(adjacent && unloaded && !enemyHeld))
            return enemyHeld ? "it moves counters into a hex the other side holds"
                             : "it moves counters where the battle does not let them go";
    }
    // The path of units on their way goes on from the hex they reached last.
    std::vector<Flight> walked = book.flights;
    std::vector<Flight*> stepping;
    for (Flight& f : walked)
        if (f.last == origin)
            stepping.push_back(&f);
    if (!stepping.empty() && !ProbeFlightStep(stepping, origin, destination))
    {
        for (const Counter* c : gained)
            if (std::any_of(stepping.begin(), stepping.end(),
                            [c](const Flight* f) { return c->GetItem() && f->unit == c->GetItem()->Id(); }))
                return "it moves counters where the battle does not let them go";
        walked = book.flights;
        stepping.clear();
    }
    List<Counter> passing;
    for (const Flight* f : stepping)
    {
        spent[f->unit] = std::max(spent[f->unit], f->spent);
        Counter counter;
        std::istringstream in(f->text);
        if (counter.Read(in, engine.Order(), engine.Version()))
            passing.Append(counter);
    }
    if (const char* why = objectives(passing))
        return why;
    for (const Counter* c : gained)
    {
        const auto own = c->GetItem() ? spent.find(c->GetItem()->Id()) : spent.end();
        if (own != spent.end() && c->Spent() < own->second)
            return "it spends less movement than its moves cost";
    }
    book.flights = std::move(walked);
    return nullptr;
}
