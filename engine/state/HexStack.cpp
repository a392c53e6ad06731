/*
 * Works out from the order of a hex's counters which of them are carried, which hexside slots are
 * taken and where arriving counters belong. Carriage is not stored here: Carries is asked afresh
 * for pairs of counters, so an insertion must keep cargo below its carrier. Slot assignment builds
 * on this, since SlotMask leaves carried counters out and AssignFreeSlots hands out what remains.
 * InsertMoving and Merge collect node pointers while they insert and turn them into positions only
 * at the end, because a later insertion can shift an earlier position.
 */
#include "HexStack.h"

#include "GameNames.h"
#include "UnitItem.h"
#include "VehicleType.h"

namespace
{

using Node = HexStack::Node;

bool Carries(const Counter& carrier, const Counter& cargo)
{
    return carrier.GetItem() && cargo.GetItem() && CanCarry(*carrier.GetItem(), *cargo.GetItem());
}

bool IsTeam(const Counter& counter)
{
    return counter.GetItem() && counter.GetItem()->Kind() == KindTeam;
}

bool IsLeader(const Counter& counter)
{
    return counter.GetItem() && counter.GetItem()->Kind() == KindLeader;
}

// Puts the value before the node (at the bottom for null) and gives the new node.
Node* InsertBefore(List<Counter>& stack, Node* before, const Counter& value)
{
    if (!before)
        return stack.Append(value);
    // Inserting before a node means inserting after its predecessor; for the first node null is
    // passed, to put the value on top.
    return stack.InsertAfter(before == stack.First() ? nullptr : before->prev, value);
}

} // namespace

Node* HexStack::NodeAt(const List<Counter>& stack, int position)
{
    // FindNth(0) is the last node: position 0 means none here.
    return position >= 1 ? stack.FindNth(position) : nullptr;
}

int HexStack::PositionOf(const List<Counter>& stack, const Node* node)
{
    return stack.IndexOf(node);
}

bool HexStack::IsCarried(const List<Counter>& stack, const Node* node)
{
    // The scan ends at the node itself, so a possible carrier further down does not count.
    // Counters lying between the two do not matter here, unlike in RemoveWithCargo.
    for (const Node* n = stack.First(); n && n != node; n = n->next)
        if (Carries(n->value, node->value))
            return true;
    return false;
}

bool HexStack::IsCarriedByAirborne(const List<Counter>& stack, const Node* node)
{
    const Node* vehicle = nullptr;
    // Each vehicle met replaces the one before, so the nearest above the node decides. With an
    // airborne vehicle, a ground vehicle and then a team, the team does not count as airborne
    // cargo even if the first vehicle could carry it.
    for (const Node* n = stack.First(); n && n != node; n = n->next)
        if (n->value.IsVehicle())
            vehicle = n;
    return vehicle && vehicle->value.IsAirborne() && Carries(vehicle->value, node->value);
}

int HexStack::SlotMask(const List<Counter>& stack)
{
    int mask = 0;
    for (const Node* n = stack.First(); n; n = n->next)
        if (!IsCarried(stack, n))
            mask |= n->value.Slot().Value();
    return mask;
}

void HexStack::AssignSlot(const List<Counter>& stack, Counter& counter)
{
    // The six turns reach each hexside once, so the fallback to the facing below means that all
    // six are taken.
    static const int kSteps[] = {0, -1, 1, -2, 2, 3};
    const int used = SlotMask(stack);
    for (int step : kSteps)
    {
        const Direction slot = counter.Facing().Rotate(step);
        if ((used & slot.Value()) == 0)
        {
            counter.SetSlot(slot);
            return;
        }
    }
    counter.SetSlot(counter.Facing());
}

void HexStack::AssignFreeSlots(int mask, const std::vector<Counter*>& counters)
{
    static const int kOddSteps[] = {0, -1, 1, -2, 2, 0};
    // With no slot taken and equal facings, two counters get the sides at -1 and +1, while three
    // get 0, -1 and +1. The side opposite the facing (3) is in neither table; the closing zeros
    // only fill them up to the six entries the loop reads.
    static const int kEvenSteps[] = {-1, 1, -2, 2, 0, 0};
    const int* steps = counters.size() % 2 ? kOddSteps : kEvenSteps;
    for (Counter* counter : counters)
    {
        Direction slot = counter->Facing();
        for (int i = 0; i < 6; ++i)
        {
            const Direction candidate = counter->Facing().Rotate(steps[i]);
            if ((mask & candidate.Value()) == 0)
            {
                slot = candidate;
                break;
            }
        }
        counter->SetSlot(slot);
        // The next counter must see the slot just given, or two counters of equal facing would get
        // the same one.
        mask |= slot.Value();
    }
}

void HexStack::AssignSlots(List<Counter>& stack, const std::vector<int>& positions)
{
    std::vector<Counter*> counters;
    for (int position : positions)
    {
        Node* node = NodeAt(stack, position);
        if (node && !IsCarried(stack, node))
            counters.push_back(&node->value);
    }
    // All old slots are cleared before the mask is taken. Otherwise the listed counters would
    // block each other, and themselves, with the slots they are about to give up.
    for (Counter* counter : counters)
        counter->SetSlot(Direction::None);
    AssignFreeSlots(SlotMask(stack), counters);
}

void HexStack::AssignSlots(const List<Counter>& stack, const std::vector<Counter*>& counters)
{
    // InsertMoving puts the counters that the first of a run can carry
    // directly after it: there they are carried, and only the others count.
    std::vector<Counter*> uncarried;
    // Each pass takes one run: its first counter is kept and i moves past whatever that one can
    // carry. A carrier, two passengers and a lone team give two uncarried counters, hence the even
    // steps.
    for (std::size_t i = 0; i < counters.size();)
    {
        const Counter& carrier = *counters[i];
        uncarried.push_back(counters[i]);
        for (++i; i < counters.size() && Carries(carrier, *counters[i]); ++i)
        {
        }
    }
    for (Counter* counter : uncarried)
        counter->SetSlot(Direction::None);
    AssignFreeSlots(SlotMask(stack), uncarried);
}

Node* HexStack::FirstNonWeaponCounter(const List<Counter>& stack)
{
    for (Node* n = stack.First(); n; n = n->next)
        if (n->value.GetItem() && !n->value.IsWeapon())
            return n;
    return nullptr;
}

Node* HexStack::FirstVehicleCounter(const List<Counter>& stack)
{
    for (Node* n = stack.First(); n; n = n->next)
        if (n->value.IsVehicle())
            return n;
    return nullptr;
}

int HexStack::Nationality(const List<Counter>& stack)
{
    for (const Node* n = stack.First(); n; n = n->next)
    {
        const Counter& c = n->value;
        if (!c.GetItem() || c.IsWeapon() || c.HasStatus(Counter::Destroyed) || c.HasStatus(Counter::Civilian))
            continue;
        const VehicleType* type = c.GetItem()->GetVehicleType();
        if (c.IsVehicle() && type && type->crew == 0)
            continue;
        return c.GetItem()->Nationality();
    }
    // A stack of nothing but skipped counters, such as a single weapon, still gets the nationality
    // of its top counter; -1 also results when that counter has no item.
    const Node* first = stack.First();
    return first && first->value.GetItem() ? first->value.GetItem()->Nationality() : -1;
}

bool HexStack::HasGroundUnits(const List<Counter>& stack)
{
    for (const Node* n = stack.First(); n; n = n->next)
    {
        const Counter& c = n->value;
        if (c.IsUnit() && !c.IsAirborne() && !c.HasStatus(Counter::Destroyed) && !IsCarriedByAirborne(stack, n))
            return true;
    }
    return false;
}

void HexStack::RemoveWithCargo(List<Counter>& stack, Node* node)
{
    // A copy, because the carrier is still compared with the following counters after its node has
    // been removed.
    const Counter carrier = node->value;
    Node* next = node->next;
    stack.Remove(node);
    while (next && Carries(carrier, next->value))
    {
        Node* after = next->next;
        stack.Remove(next);
        next = after;
    }
}

std::vector<int> HexStack::InsertMoving(List<Counter>& stack, const std::vector<Counter>& movers, bool leadersOnTop)
{
    std::vector<Node*> placed;
    placed.reserve(movers.size());
    std::size_t i = 0;
    while (i < movers.size())
    {
        const Counter& mover = movers[i];
        // Asked again for each mover, since those already placed count too: in an empty stack the
        // first mover finds no nationality, the second may find that of the first.
        const int side = SideOfNationality(Nationality(stack));
        Node* before = nullptr;
        for (Node* d = stack.First(); d && !before; d = d->next)
        {
            const Counter& c = d->value;
            const VehicleType* type = c.GetItem() ? c.GetItem()->GetVehicleType() : nullptr;
            // Stopping above the first counter that can carry the mover leaves it uncarried, since
            // nothing higher up can carry it. Arriving in a hex is thus not the same as being
            // loaded there.
            if (Carries(c, mover) || (leadersOnTop && IsLeader(mover) && IsTeam(c)) ||
                (IsTeam(c) && SideOfNationality(c.GetItem()->Nationality()) != side) ||
                (c.IsVehicle() && (c.HasStatus(Counter::Destroyed) || (type && type->HasFlag(VehicleType::Bridge)))))
                before = d;
        }
        Node* last = InsertBefore(stack, before, mover);
        placed.push_back(last);
        // Cargo is compared with the first mover of the run, not with the one just placed, and
        // AssignSlots splits the movers in the same way. The two must agree, or carried counters
        // would take up slots.
        for (++i; i < movers.size() && Carries(mover, movers[i]); ++i)
        {
            last = stack.InsertAfter(last, movers[i]);
            placed.push_back(last);
        }
    }
    std::vector<int> positions;
    positions.reserve(placed.size());
    for (const Node* n : placed)
        positions.push_back(PositionOf(stack, n));
    return positions;
}

std::vector<int> HexStack::Merge(List<Counter>& stack, const List<Counter>& counters)
{
    // The stack's own first vehicle: the merged counters keep their order
    // above it, so that a merged carrier keeps what follows it.
    Node* vehicle = FirstVehicleCounter(stack);
    std::vector<Node*> placed;
    for (const Node* n = counters.First(); n; n = n->next)
    {
        Counter counter = n->value;
        // The slot is chosen before the insertion, so the counter's own old slot does not count
        // against it, while those of uncarried counters merged earlier do. It is set on a copy;
        // the source list keeps its values.
        AssignSlot(stack, counter);
        placed.push_back(InsertBefore(stack, vehicle, counter));
    }
    std::vector<int> positions;
    positions.reserve(placed.size());
    for (const Node* n : placed)
        positions.push_back(PositionOf(stack, n));
    return positions;
}
