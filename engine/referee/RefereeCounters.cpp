/*
 * Maps nationalities to sides and searches hex stacks for counters, so callers can ask who holds a
 * hex or where an item stands. Nothing is stored between calls: each answer is read afresh from
 * the arguments, and the counters and nodes handed back are pointers into the stacks, not copies.
 */
#include "RefereeCounters.h"

#include "GameNames.h"
#include "HexStack.h"
#include "UnitItem.h"

#include <sstream>

namespace referee
{

int SideOfUnit(const UnitItem* unit)
{
    // The range test runs first, so SideOfNationality is reached only with a value from 0 to
    // NationalityCount - 1.
    return unit && unit->Nationality() >= 0 && unit->Nationality() < NationalityCount
               ? SideOfNationality(unit->Nationality())
               : -1;
}

int OccupantSide(const Control& engine, int x, int y)
{
    const int nationality = engine.HexNationality(x, y);
    return nationality >= 0 && nationality < NationalityCount ? SideOfNationality(nationality) : -1;
}

const ListNode<Counter>* CounterOf(const List<Counter>& stack, const UnitItem* unit, bool unitsOnly)
{
    // Items match by address, not by Id; without unitsOnly, the first match in stack order wins,
    // weapon or unit.
    for (const ListNode<Counter>* n = stack.First(); n; n = n->next)
        if (!(unitsOnly && n->value.IsWeapon()) && n->value.GetItem() == unit)
            return n;
    return nullptr;
}

bool HeldByTheOtherSide(const Control& engine, HexPos hex, int side)
{
    const int occupant = OccupantSide(engine, hex.x, hex.y);
    // An unheld hex gives -1, which differs from side 0 or 1, so the sign test must stay.
    return occupant >= 0 && occupant != side && engine.HexHasActiveUnit(hex.x, hex.y);
}

bool HoldsUnitOf(const Control& engine, HexPos hex, int side)
{
    if (!engine.Contains(hex.x, hex.y))
        return false;
    // A side of -1 would match counters whose item is null or has no valid nationality.
    for (const ListNode<Counter>* n = engine.StackAt(hex.x, hex.y).First(); n; n = n->next)
        if (!n->value.IsWeapon() && !n->value.HasStatus(Counter::Destroyed) && SideOfUnit(n->value.GetItem()) == side)
            return true;
    return false;
}

const Counter* CounterOnMap(const Control& engine, int unitId, bool weapons)
{
    // Scans column by column and stops at the first match; an absent id costs a walk over the
    // whole map.
    for (int x = 0; x < engine.Width(); ++x)
        for (int y = 0; y < engine.Height(); ++y)
            for (const ListNode<Counter>* n = engine.StackAt(x, y).First(); n; n = n->next)
                if ((weapons || !n->value.IsWeapon()) && n->value.GetItem() && n->value.GetItem()->Id() == unitId)
                    return &n->value;
    return nullptr;
}

bool StandsOnMap(const Control& engine, int unitId, bool weapons)
{
    return CounterOnMap(engine, unitId, weapons) != nullptr;
}

bool SameCounter(Counter a, Counter b)
{
    constexpr std::uint32_t kOwnView =
        Counter::Hidden | Counter::OpponentMarkA | Counter::OpponentMarkB | Counter::OpponentMarkC;
    // Both parameters are copies, so the callers' counters keep these bits.
    a.ClearStatus(kOwnView);
    b.ClearStatus(kOwnView);
    return a == b;
}

bool IsPieces(const UnitItem* unit)
{
    return unit && unit->Kind() == KindWeapon && unit->GetWeaponType();
}

const void* PiecesKey(const UnitItem* unit)
{
    if (IsPieces(unit))
        return unit->GetWeaponType();
    return unit;
}

bool Carries(const Counter& carrier, const Counter& cargo)
{
    return carrier.GetItem() && cargo.GetItem() && CanCarry(*carrier.GetItem(), *cargo.GetItem());
}

std::string CounterText(const Counter& counter)
{
    std::ostringstream out;
    counter.Write(out);
    return out.str();
}

} // namespace referee
