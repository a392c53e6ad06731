// What the referee notes of applied changes, and the tallies a sender's
// results fund: the losses of its state values, its casualty records, its
// zones and the objectives its units take or leave by.

#include "Referee.h"

#include "Control.h"
#include "GameNames.h"
#include "HexGeometry.h"
#include "HexStack.h"
#include "LoadType.h"
#include "OrderOfBattle.h"
#include "RefereeCounters.h"
#include "UnitItem.h"
#include "WeaponType.h"
#include "Zone.h"

#include <algorithm>
#include <sstream>

using referee::CounterOf;
using referee::CounterText;
using referee::SideOfUnit;

namespace
{

int IdOf(const Counter& counter)
{
    return counter.GetItem() ? counter.GetItem()->Id() : 0;
}

// What the counters of the side that a change takes out of the hex of an
// exit objective add to its points, when the exit is the side's and the
// side's units hold the hex; the units taken out are added to `units`.
long long ExitPointsTaken(const Control& engine, HexPos hex, int side, const List<Counter>& before,
                          const List<Counter>& after, std::vector<int>* units)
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
            units->push_back(IdOf(o->value));
    }
    return points;
}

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

// --- Applied changes -------------------------------------------------------------------------------------

void Referee::ContentsApplied(const Sender& sender, Contents kind, HexPos hex, const List<Counter>& before,
                              int pointsBefore)
{
    if (!sender.checked)
        return;
    Book& book = BookOf(sender);
    const List<Counter>& after = m_engine.StackAt(hex.x, hex.y);
    NoteFlights(sender, book, hex, before);
    // An act's results change each hex they reach once.
    if (kind == Contents::Results && book.actOpen)
        book.changed.push_back(hex);
    AllowLosses(book, before, after);
    NoteObjective(sender, book, hex, before, after, pointsBefore);
}

void Referee::NoteFlights(const Sender& sender, Book& book, HexPos hex, const List<Counter>& before)
{
    const List<Counter>& after = m_engine.StackAt(hex.x, hex.y);
    const auto holds = [](const List<Counter>& stack, int unit)
    {
        for (const ListNode<Counter>* n = stack.First(); n; n = n->next)
            if (!n->value.IsWeapon() && IdOf(n->value) == unit)
                return true;
        return false;
    };
    // The units that came here have landed; those that left are on their way.
    std::erase_if(book.flights, [&](const Flight& f) { return holds(after, f.unit); });
    for (const ListNode<Counter>* n = before.First(); n; n = n->next)
        if (!n->value.IsWeapon() && SideOfUnit(n->value.GetItem()) == sender.side && !holds(after, IdOf(n->value)))
            book.flights.push_back(Flight{IdOf(n->value), hex, n->value.Spent(), CounterText(n->value)});
}

void Referee::GroupRemoved(const Sender& sender, const List<Counter>& counters)
{
    if (!sender.checked)
        return;
    // A group that never arrives is lost with all its counters.
    AllowLosses(BookOf(sender), counters, List<Counter>());
}

void Referee::AllowLoss(Book& book, const Departure& was, const Counter* now)
{
    const UnitItem* unit = UnitOf(was.unit);
    const int side = SideOfUnit(unit);
    if (!unit || !IsSide(side))
        return;
    const bool gone = !now || (now->HasStatus(Counter::Destroyed) && !was.destroyed);
    const int lost = now ? std::max(0, was.strength - now->Strength()) : std::max(0, was.strength);
    const auto allow = [&](int row, long long count, long long points)
    {
        book.allowance.counts[static_cast<std::size_t>(row)][static_cast<std::size_t>(side)] += count;
        book.allowance.points[static_cast<std::size_t>(row)][static_cast<std::size_t>(side)] += points;
    };
    const int whole = std::max(0, was.strength);
    switch (unit->Kind())
    {
    case KindVehicle:
        if (gone || lost > 0)
            allow(LossVehicles, 1, m_engine.VehicleLossPoints(*unit));
        break;
    case KindTeam:
        allow(LossMen, gone ? whole : lost, gone ? whole : lost);
        break;
    case KindLeader:
        if (gone || lost > 0)
            allow(LossLeaders, 1, 2);
        break;
    case KindWeapon:
        if (const WeaponType* type = unit->GetWeaponType();
            type && (gone || lost > 0) && (type->HasFlag(WeaponType::TowedGun) || type->HasFlag(WeaponType::FixedGun)))
            allow(LossGuns, whole, 3LL * whole * type->crew);
        break;
    default:
        break;
    }
}

void Referee::AllowLosses(Book& book, const List<Counter>& before, const List<Counter>& after)
{
    // The units taken out of the hex, or destroyed where they stand, are
    // noted until a hex takes them in alive.
    for (const ListNode<Counter>* n = after.First(); n; n = n->next)
        if (!n->value.IsWeapon() && !n->value.HasStatus(Counter::Destroyed))
            std::erase(book.removed, IdOf(n->value));
    for (const ListNode<Counter>* o = before.First(); o; o = o->next)
    {
        const int unit = IdOf(o->value);
        const ListNode<Counter>* now = CounterOf(after, o->value.GetItem(), true);
        const bool destroyed = now && now->value.HasStatus(Counter::Destroyed) && !o->value.HasStatus(Counter::Destroyed);
        if (!o->value.IsWeapon() && (!now || destroyed) &&
            std::find(book.removed.begin(), book.removed.end(), unit) == book.removed.end())
            book.removed.push_back(unit);
    }
    const auto departure = [](const Counter& c)
    {
        return Departure{IdOf(c), c.IsWeapon(), c.Strength(), c.HasStatus(Counter::Destroyed)};
    };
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
            AllowLoss(book, departure(was), now);
        else
            book.departed.push_back(departure(was));
    }
    // A departed counter that a hex takes in has only moved: it loses what
    // it lost on the way.
    std::size_t j = 0;
    for (const ListNode<Counter>* n = after.First(); n; n = n->next, ++j)
    {
        if (matched[j])
            continue;
        const int unit = IdOf(n->value);
        const auto left = std::find_if(book.departed.begin(), book.departed.end(),
                                       [unit](const Departure& d) { return d.unit == unit; });
        if (left == book.departed.end())
            continue;
        AllowLoss(book, *left, &n->value);
        book.departed.erase(left);
    }
}

void Referee::TakeDepartedLosses(Book& book)
{
    // A unit stands in one hex; the pieces of a weapon may lie apart, so a
    // departed weapon is lost unless a hex took it in. A unit that a hex
    // took in before the hex it left was sent (an assault's attackers
    // advance so) loses what it lost on the way.
    for (auto it = book.departed.begin(); it != book.departed.end();)
    {
        if (const Counter* landed = it->weapon ? nullptr : referee::CounterOnMap(m_engine, it->unit))
        {
            AllowLoss(book, *it, landed);
            it = book.departed.erase(it);
            continue;
        }
        AllowLoss(book, *it, nullptr);
        const int unit = it->unit;
        std::erase_if(book.flights, [unit](const Flight& f) { return f.unit == unit; });
        it = book.departed.erase(it);
    }
}

// --- Tallies ----------------------------------------------------------------------------------------------

const char* Referee::TakeLosses(const Sender& sender, const Losses& before, const Losses& after)
{
    if (!sender.checked)
        return nullptr;
    Book& book = BookOf(sender);
    TakeDepartedLosses(book);
    Losses used;
    for (std::size_t r = 0; r < 4; ++r)
        for (std::size_t s = 0; s < 2; ++s)
        {
            const long long count = after.counts[r][s] - before.counts[r][s];
            const long long point = after.points[r][s] - before.points[r][s];
            const long long score = after.scored[r][s] - before.scored[r][s];
            if (count < 0 || point < 0 || score < 0)
                return "it lowers losses or points";
            if (count > book.allowance.counts[r][s] || point > book.allowance.points[r][s] ||
                score > book.allowance.points[r][s])
                return "it raises losses or points by more than its results took";
            used.counts[r][s] = count;
            used.points[r][s] = std::max(point, score);
        }
    for (std::size_t r = 0; r < 4; ++r)
        for (std::size_t s = 0; s < 2; ++s)
        {
            book.allowance.counts[r][s] -= used.counts[r][s];
            book.allowance.points[r][s] -= used.points[r][s];
        }
    return nullptr;
}

const char* Referee::TakeCasualty(const Sender& sender, const Counter& counter)
{
    if (!sender.checked)
        return nullptr;
    const UnitItem* unit = counter.GetItem();
    if (!unit)
        return "it files a casualty for no unit of the battle";
    if (const Counter* standing = referee::CounterOnMap(m_engine, unit->Id());
        standing && !standing->HasStatus(Counter::Destroyed))
        return "it files a casualty for a unit still on the map";
    // The battle keeps no casualty record of a weapon it eliminates.
    Book& book = BookOf(sender);
    const auto taken = std::find(book.removed.begin(), book.removed.end(), unit->Id());
    if (counter.IsWeapon() || taken == book.removed.end())
        return "it files a casualty for a unit its results did not take off the map";
    book.removed.erase(taken);
    return nullptr;
}

const char* Referee::TakeZone(const Sender& sender, const Zone& zone)
{
    if (!sender.checked)
        return nullptr;
    const Control& engine = m_engine;
    for (const ListNode<Zone>* n = engine.Zones().First(); n; n = n->next)
        if (n->value.side == zone.side && n->value.x == zone.x && n->value.y == zone.y &&
            n->value.radius >= zone.radius)
            return nullptr;
    if (zone.side != engine.Side())
        return "it sets a zone of the side not moving";
    const Book* book = FindBook(sender);
    if (!book || !book->fireTarget || book->fireTarget->second != zone.side ||
        !(book->fireTarget->first == HexPos(zone.x, zone.y)))
        return "it sets a zone where its sender fired nothing";
    if (zone.radius > WidestIllumination(engine.Order()))
        return "it sets a zone wider than the battle's illumination reaches";
    return nullptr;
}

// --- Objectives --------------------------------------------------------------------------------------------

const char* Referee::ObjectiveViolation(const Sender& sender, const Book& book, HexPos hex,
                                        const List<Counter>& before, const List<Counter>& after, int owner,
                                        int points) const
{
    const Control& engine = m_engine;
    const Objective& objective = engine.ObjectiveAt(hex.x, hex.y);
    if (owner == objective.owner && points == objective.points)
        return nullptr;
    const int side = sender.side;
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
        if (SideOfNationality(owner) != side && !IsNearAssault(book, hex, 1) && !IsReached(book, hex))
            return "it changes an objective's owner where its results do not reach";
        return nullptr;
    }
    switch (objective.type)
    {
    case Objective::Collateral:
        // Fire damages a collateral objective that one side owns.
        if (!IsSide(OtherSide(SideOfNationality(objective.owner))))
            return "it changes the points of an objective no fire damages";
        if (!IsReached(book, hex))
            return "it changes an objective's points where its results do not reach";
        return nullptr;
    case Objective::Exit:
    {
        long long allowed = ExitPointsTaken(engine, hex, side, before, after, nullptr);
        if (book.exit.hex == hex)
            allowed += book.exit.points;
        if (static_cast<long long>(points) - objective.points > allowed)
            return "it raises an exit's points by more than it took off the map there";
        return nullptr;
    }
    default:
        return "it changes an objective's points as no result does";
    }
}

void Referee::NoteObjective(const Sender& sender, Book& book, HexPos hex, const List<Counter>& before,
                            const List<Counter>& after, int points)
{
    const Control& engine = m_engine;
    std::vector<int> units;
    const long long taken = ExitPointsTaken(engine, hex, sender.side, before, after, &units);
    ExitAllowance& allowance = book.exit;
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
    for (const int unit : allowance.units)
        std::erase_if(book.flights, [unit](const Flight& f) { return f.unit == unit; });
    allowance.units.clear();
}

const char* Referee::JudgeObjective(const Sender& sender, HexPos hex, int owner, int points)
{
    if (!sender.checked)
        return nullptr;
    const List<Counter>& stack = m_engine.StackAt(hex.x, hex.y);
    return ObjectiveViolation(sender, BookOf(sender), hex, stack, stack, owner, points);
}

void Referee::ObjectiveApplied(const Sender& sender, HexPos hex, int pointsBefore)
{
    if (!sender.checked)
        return;
    const List<Counter>& stack = m_engine.StackAt(hex.x, hex.y);
    NoteObjective(sender, BookOf(sender), hex, stack, stack, pointsBefore);
}
