#pragma once

// Small helpers shared by the count layer's files: walks over a stack and
// tests of a counter's kind and data record. Not part of the engine's
// interface.

#include "Counter.h"
#include "Item.h"
#include "List.h"
#include "LoadType.h"
#include "UnitItem.h"
#include "VehicleType.h"
#include "WeaponType.h"

namespace countstack
{

using Node = ListNode<Counter>;

// The first node of a stack is the one whose previous link (the last node)
// has no next link.
inline bool IsTop(const Node* node) { return node->prev->next == nullptr; }
// The node before this one (nearer the top), null at the top.
inline Node* Before(const Node* node) { return IsTop(node) ? nullptr : node->prev; }

inline int KindOf(const Counter& c) { return c.GetItem() ? c.GetItem()->Kind() : KindFormation; }
inline bool IsVehicle(const Counter& c) { return KindOf(c) == KindVehicle; }
inline bool IsTeam(const Counter& c) { return KindOf(c) == KindTeam; }
inline bool IsLeader(const Counter& c) { return KindOf(c) == KindLeader; }
inline bool IsWeapon(const Counter& c) { return KindOf(c) == KindWeapon; }
inline bool IsTeamOrLeader(const Counter& c) { return IsTeam(c) || IsLeader(c); }
inline bool IsUnitCounter(const Counter& c) { return IsVehicle(c) || IsTeamOrLeader(c); }

inline const VehicleType* VehicleOf(const Counter& c) { return c.GetItem() ? c.GetItem()->GetVehicleType() : nullptr; }
inline const WeaponType* WeaponOf(const Counter& c) { return c.GetItem() ? c.GetItem()->GetWeaponType() : nullptr; }
inline bool VehicleHas(const Counter& c, unsigned flags)
{
    const VehicleType* type = VehicleOf(c);
    return type && (type->flags & flags) != 0;
}
inline bool WeaponHas(const Counter& c, unsigned flags)
{
    const WeaponType* type = WeaponOf(c);
    return type && (type->flags & flags) != 0;
}
inline int NationalityOf(const Counter& c) { return c.GetItem() ? c.GetItem()->Nationality() : -1; }

// A weapon type needs a crew unless it is single use or suicide or none of
// its loads has a lethality.
inline bool NeedsCrew(const WeaponType& type) { return !type.HasOnlyEmptyLoads(); }

// Calls f on each carried weapon of a node: the weapon counters directly
// behind it, up to the first counter that is not a weapon.
template <class F>
void ForCarriedWeapons(const Node* node, F&& f)
{
    for (const Node* n = node->next; n && IsWeapon(n->value); n = n->next)
        f(n->value);
}

// Calls f on each counter behind a vehicle up to the next vehicle.
template <class F>
void ForVehicleCargo(const Node* node, F&& f)
{
    for (const Node* n = node->next; n && !IsVehicle(n->value); n = n->next)
        f(n->value);
}

// The nearest vehicle before the node, or null.
inline Node* VehicleBefore(const Node* node)
{
    for (Node* n = Before(node); n; n = Before(n))
        if (IsVehicle(n->value))
            return n;
    return nullptr;
}

}  // namespace countstack
