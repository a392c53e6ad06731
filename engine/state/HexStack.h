#pragma once

#include "Counter.h"
#include "List.h"

#include <vector>

// The counters of one hex, first node on top. The order carries meaning: a
// carrier is directly followed by what it carries. These are the operations
// on one stack that need nothing else of the battle; positions that cross an
// interface are 1-based, 0 for none.
class HexStack
{
public:
    using Node = ListNode<Counter>;

    // The node at a 1-based position; null for 0, a negative position or one
    // beyond the stack.
    static Node* NodeAt(const List<Counter>& stack, int position);
    // The 1-based position of a node, 0 when it is not in the stack.
    static int PositionOf(const List<Counter>& stack, const Node* node);

    // Some earlier counter of the stack can carry this one.
    static bool IsCarried(const List<Counter>& stack, const Node* node);
    // The nearest earlier vehicle is airborne and can carry this counter.
    static bool IsCarriedByAirborne(const List<Counter>& stack, const Node* node);

    // The or of the slots of the uncarried counters.
    static int SlotMask(const List<Counter>& stack);
    // Gives the counter the first of its facing turned by 0, -1, +1, -2, +2,
    // +3 hexsides that no uncarried counter of the stack uses; its facing
    // when all are used.
    static void AssignSlot(const List<Counter>& stack, Counter& counter);
    // The listed counters (1-based positions) that are not carried lose their
    // slot; then each in turn takes the first free one of its facing turned
    // by 0, -1, +1, -2, +2 hexsides when their number is odd, or by -1, +1,
    // -2, +2, 0 when it is even; its facing when none is free. Positions
    // outside the stack are skipped.
    static void AssignSlots(List<Counter>& stack, const std::vector<int>& positions);
    // The same for counters that are to join the stack, in the order they
    // move (InsertMoving): a counter that the first of its run can carry
    // rides with it and keeps its slot; the others lose theirs, and the
    // slots they take are free ones of the stack and of those given before
    // them, the odd or even steps following how many they are.
    static void AssignSlots(const List<Counter>& stack, const std::vector<Counter*>& counters);

    static Node* FirstNonWeaponCounter(const List<Counter>& stack);
    static Node* FirstVehicleCounter(const List<Counter>& stack);
    // The nationality of the first counter that is no weapon, not destroyed,
    // not civilian and not a vehicle without crew; else of the first counter;
    // -1 for an empty stack.
    static int Nationality(const List<Counter>& stack);
    // Some counter is no weapon, not airborne, not destroyed and not carried
    // by an airborne vehicle.
    static bool HasGroundUnits(const List<Counter>& stack);

    // Removes the node and every directly following counter it can carry.
    static void RemoveWithCargo(List<Counter>& stack, Node* node);

    // Places moving counters, in order, into a stack. Each is inserted before
    // the first counter (from the top) that can carry it, or that is a team
    // while it is a leader and leaders go on top, or that is a team of
    // another side than the stack's nationality, or that is a destroyed or
    // bridge vehicle; else at the bottom. The movers that directly follow one
    // and that it can carry go right behind it. Gives back the movers' new
    // positions, in the movers' order.
    static std::vector<int> InsertMoving(List<Counter>& stack, const std::vector<Counter>& movers, bool leadersOnTop);

    // Places counters, in their order, right above the stack's first vehicle
    // (at the bottom when it has none), each with a free slot. Gives back
    // their new positions.
    static std::vector<int> Merge(List<Counter>& stack, const List<Counter>& counters);

private:
    static void AssignFreeSlots(int mask, const std::vector<Counter*>& counters);
};
