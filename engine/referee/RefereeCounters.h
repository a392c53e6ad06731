#pragma once

#include "Control.h"
#include "Counter.h"
#include "HexPos.h"
#include "List.h"

#include <string>

class UnitItem;

// What the referee asks of counters and stacks, shared by its parts.
namespace referee
{

// The side of the unit's nationality, -1 for none.
int SideOfUnit(const UnitItem* unit);
// The side of the units holding the hex, -1 for none.
int OccupantSide(const Control& engine, int x, int y);
// The counter of unit in the stack (its unit counter, not a weapon it
// shares the item with, when unitsOnly), or none.
const ListNode<Counter>* CounterOf(const List<Counter>& stack, const UnitItem* unit, bool unitsOnly);
// Whether an active unit of the side other than side holds the hex.
bool HeldByTheOtherSide(const Control& engine, HexPos hex, int side);
// Whether the hex holds a unit (not a weapon, not a wreck) of the side.
bool HoldsUnitOf(const Control& engine, HexPos hex, int side);
// Whether a unit counter of the item (or, with weapons, any counter of it)
// stands in some hex of the map.
bool StandsOnMap(const Control& engine, int unitId, bool weapons = false);
// The first such counter, or none.
const Counter* CounterOnMap(const Control& engine, int unitId, bool weapons = false);
// Counters compared for a change: the hidden bit follows what each
// machine's own spotting finds, whoever moves, and the automatic
// opponent's marks are each machine's own.
bool SameCounter(Counter a, Counter b);
// What the strength of the unit's counters is summed by: its weapon type for
// a weapon, whose pieces join whatever counter of that type they reach, the
// unit itself for the others.
const void* PiecesKey(const UnitItem* unit);
// Whether the unit's counters are pieces of a weapon type.
bool IsPieces(const UnitItem* unit);
// The counter as a battle file writes it.
std::string CounterText(const Counter& counter);
// Whether the carrier's unit may carry the cargo's.
bool Carries(const Counter& carrier, const Counter& cargo);

} // namespace referee
