/*
 * Checks the rules for the list of counters in one hex, which runs from top to bottom with cargo
 * directly after its carrier. Being carried is not stored in the tests but follows from that
 * order, so inserting a counter at the wrong place would load it onto a vehicle. Slots are the
 * side values on which counters sit; a new counter takes the free one nearest its facing. The
 * helpers build stacks from item ids of MakeOrder and turn the result into text for comparison.
 */
#include "HexStack.h"

#include "CounterTestOrder.h"
#include "GameNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using countertest::MakeOrder;
using countertest::Unit;

namespace
{

// The first id becomes the top counter. An id may be repeated, which gives separate counters of
// the same unit.
List<Counter> Stack(const OrderOfBattle& order, std::initializer_list<int> ids)
{
    List<Counter> stack;
    for (int id : ids)
        stack.Append(Counter(Unit(order, id)));
    return stack;
}

// Each id is followed by a blank, also the last one, so expected strings end in a blank.
std::string Ids(const List<Counter>& stack)
{
    std::string ids;
    for (auto* n = stack.First(); n; n = n->next)
        ids += std::to_string(n->value.GetItem()->Id()) + " ";
    return ids;
}

// Prints direction values, 1 for Up and doubling clockwise to 32 for UpL.
std::string Slots(const List<Counter>& stack)
{
    std::string slots;
    for (auto* n = stack.First(); n; n = n->next)
        slots += std::to_string(n->value.Slot().Value()) + " ";
    return slots;
}

std::vector<Counter> Movers(const OrderOfBattle& order, std::initializer_list<int> ids)
{
    std::vector<Counter> movers;
    for (int id : ids)
        movers.emplace_back(Unit(order, id));
    return movers;
}

} // namespace

TEST(HexStack, PositionsAreOneBased)
{
    OrderOfBattle order = MakeOrder();
    List<Counter> stack = Stack(order, {2, 3, 4});
    // Positions below 1 or past the end give null, not the nearest counter.
    EXPECT_EQ(HexStack::NodeAt(stack, 0), nullptr);
    EXPECT_EQ(HexStack::NodeAt(stack, -1), nullptr);
    EXPECT_EQ(HexStack::NodeAt(stack, 4), nullptr);
    EXPECT_EQ(HexStack::NodeAt(stack, 1), stack.First());
    EXPECT_EQ(HexStack::NodeAt(stack, 3)->value.GetItem()->Id(), 4);
    EXPECT_EQ(HexStack::PositionOf(stack, stack.Last()), 3);
    List<Counter> other = Stack(order, {2});
    // The node is looked for, not its unit: the other list holds the same id 2, yet the answer is
    // 0, meaning not in this stack.
    EXPECT_EQ(HexStack::PositionOf(stack, other.First()), 0);
}

TEST(HexStack, CarriedCounters)
{
    OrderOfBattle order = MakeOrder();
    // Team A, its rifle, a truck carrying team B and its gun, a ferry carrying a truck.
    List<Counter> stack = Stack(order, {2, 5, 8, 3, 6, 12, 14});
    // A weapon counts as carried by the team before it. The ferry ends the truck's cargo, since
    // the truck can't carry it, and then carries truck 14 itself.
    const bool carried[] = {false, true, false, true, true, false, true};
    int i = 0;
    for (auto* n = stack.First(); n; n = n->next, ++i)
        EXPECT_EQ(HexStack::IsCarried(stack, n), carried[i]) << i;

    // Carried by the airborne helicopter only while it flies.
    List<Counter> air = Stack(order, {9, 2, 5});
    EXPECT_TRUE(HexStack::IsCarriedByAirborne(air, HexStack::NodeAt(air, 2)));
    EXPECT_TRUE(HexStack::IsCarriedByAirborne(air, HexStack::NodeAt(air, 3)));
    EXPECT_FALSE(HexStack::IsCarriedByAirborne(air, HexStack::NodeAt(air, 1)));
    // The team is aboard a flying helicopter, so the hex has no unit on the ground until the
    // status changes to OnGround.
    EXPECT_FALSE(HexStack::HasGroundUnits(air));
    air.First()->value.SetStatus(Counter::OnGround);
    EXPECT_FALSE(HexStack::IsCarriedByAirborne(air, HexStack::NodeAt(air, 2)));
    EXPECT_TRUE(HexStack::HasGroundUnits(air));

    // Only the nearest earlier vehicle counts.
    List<Counter> mixed = Stack(order, {9, 8, 2});
    EXPECT_FALSE(HexStack::IsCarriedByAirborne(mixed, HexStack::NodeAt(mixed, 3)));
}

TEST(HexStack, GroundUnits)
{
    OrderOfBattle order = MakeOrder();
    EXPECT_FALSE(HexStack::HasGroundUnits(Stack(order, {})));
    // Weapons alone are not ground units, and neither is a destroyed vehicle, as the last case
    // shows.
    EXPECT_FALSE(HexStack::HasGroundUnits(Stack(order, {5, 6})));
    EXPECT_TRUE(HexStack::HasGroundUnits(Stack(order, {5, 2})));
    EXPECT_FALSE(HexStack::HasGroundUnits(Stack(order, {10})));
    List<Counter> wreck = Stack(order, {8});
    wreck.First()->value.SetStatus(Counter::Destroyed);
    EXPECT_FALSE(HexStack::HasGroundUnits(wreck));
}

TEST(HexStack, Nationality)
{
    OrderOfBattle order = MakeOrder();
    const int rep = NationalityFromName("Republican");
    const int nat = NationalityFromName("Nationalist");
    EXPECT_EQ(HexStack::Nationality(Stack(order, {})), -1);
    EXPECT_EQ(HexStack::Nationality(Stack(order, {21, 2})), nat);
    // Weapons and crewless vehicles decide nothing while a unit is there.
    EXPECT_EQ(HexStack::Nationality(Stack(order, {5, 13, 21})), nat);
    // With nothing that decides, the first counter gives it.
    EXPECT_EQ(HexStack::Nationality(Stack(order, {5, 6})), rep);
    List<Counter> civilians = Stack(order, {2, 21});
    // With this status counter 2 no longer decides, so the nationality comes from 21 below it.
    civilians.First()->value.SetStatus(Counter::Civilian);
    EXPECT_EQ(HexStack::Nationality(civilians), nat);
    List<Counter> wreck = Stack(order, {23, 2});
    wreck.First()->value.SetStatus(Counter::Destroyed);
    EXPECT_EQ(HexStack::Nationality(wreck), rep);
}

TEST(HexStack, FirstCounters)
{
    OrderOfBattle order = MakeOrder();
    List<Counter> stack = Stack(order, {5, 6, 2, 8});
    EXPECT_EQ(HexStack::FirstNonWeaponCounter(stack)->value.GetItem()->Id(), 2);
    EXPECT_EQ(HexStack::FirstVehicleCounter(stack)->value.GetItem()->Id(), 8);
    List<Counter> weapons = Stack(order, {5, 6});
    EXPECT_EQ(HexStack::FirstNonWeaponCounter(weapons), nullptr);
    EXPECT_EQ(HexStack::FirstVehicleCounter(weapons), nullptr);
}

TEST(HexStack, RemoveWithCargoTakesWhatDirectlyFollows)
{
    OrderOfBattle order = MakeOrder();
    List<Counter> stack = Stack(order, {2, 8, 3, 6, 21, 14});
    // Truck 8 takes 3, 6 and 21 with it. Truck 14 can't be its cargo, so it stays and ends the
    // run.
    HexStack::RemoveWithCargo(stack, HexStack::NodeAt(stack, 2));
    EXPECT_EQ(Ids(stack), "2 14 ");
    List<Counter> single = Stack(order, {2, 5, 3});
    HexStack::RemoveWithCargo(single, single.Last());
    EXPECT_EQ(Ids(single), "2 5 ");
}

TEST(HexStack, AssignSlotTakesTheFirstFreeTurnOfTheFacing)
{
    OrderOfBattle order = MakeOrder();
    const struct
    {
        // The rows use direction values. For facing 1 the search turns 0, -1, +1, -2, +2 and 3
        // steps, giving 1, 32, 2, 16, 4 and 8. When all are taken the facing itself is shared, and
        // facing 64, no side, stays 64 even when used.
        std::vector<int> used;
        int facing;
        int slot;
    } rows[] = {
        {{}, 1, 1},
        {{1}, 1, 32},
        {{1, 32}, 1, 2},
        {{1, 32, 2}, 1, 16},
        {{1, 32, 2, 16}, 1, 4},
        {{1, 32, 2, 16, 4}, 1, 8},
        {{1, 32, 2, 16, 4, 8}, 1, 1},
        {{4, 2}, 4, 8},
        {{}, 64, 64},
        {{64}, 64, 64},
    };
    for (const auto& r : rows)
    {
        List<Counter> stack;
        for (int slot : r.used)
        {
            Counter c(Unit(order, 2));
            c.SetSlot(slot);
            stack.Append(c);
        }
        Counter mover(Unit(order, 3));
        mover.SetFacing(r.facing);
        HexStack::AssignSlot(stack, mover);
        EXPECT_EQ(mover.Slot().Value(), r.slot) << r.facing << " with " << r.used.size() << " used";
    }
}

TEST(HexStack, CarriedCountersLeaveTheirSlotsFree)
{
    OrderOfBattle order = MakeOrder();
    List<Counter> stack = Stack(order, {8, 2});
    stack.First()->value.SetSlot(Direction::Dn);
    stack.Last()->value.SetSlot(Direction::Up);
    // Team 2 rides on the truck, so its Up doesn't enter the mask and the new counter can have
    // that slot.
    EXPECT_EQ(HexStack::SlotMask(stack), Direction::Dn);
    Counter mover(Unit(order, 3));
    HexStack::AssignSlot(stack, mover);
    EXPECT_EQ(mover.Slot().Value(), Direction::Up);
}

TEST(HexStack, AssignSlotsDependsOnTheParityOfTheListedCounters)
{
    OrderOfBattle order = MakeOrder();
    // One listed counter facing Up: steps 0, -1, +1 ...
    {
        List<Counter> stack = Stack(order, {2, 3});
        stack.First()->value.SetSlot(Direction::Up);
        stack.Last()->value.SetSlot(Direction::Dn);
        // The list holds one-based positions. The second counter faces Up, which the first one
        // holds, so it turns one step back to UpL, 32.
        HexStack::AssignSlots(stack, {2});
        EXPECT_EQ(Slots(stack), "1 32 ");
        // A listed counter's own old slot doesn't count as taken: the first one gets Up again.
        HexStack::AssignSlots(stack, {1});
        EXPECT_EQ(Slots(stack), "1 32 ");
    }
    // Two listed counters facing Up: steps -1, +1 ...; the second sees the first's.
    {
        List<Counter> stack = Stack(order, {2, 3, 4});
        // An even count leaves the facing itself out at first: the first counter takes -1, 32, and
        // the second finds that taken and goes to +1, 2. The unlisted third keeps 1.
        HexStack::AssignSlots(stack, {1, 2});
        EXPECT_EQ(Slots(stack), "32 2 1 ");
    }
    // Three: odd again; carried and unknown positions are skipped.
    {
        List<Counter> stack = Stack(order, {2, 3, 4, 5});
        stack.Last()->value.SetSlot(Direction::DnR);
        // Parity is counted after the skipping: six positions are listed, but only three counters
        // take part, so the sequence starts at the facing. The weapon keeps its slot 4.
        HexStack::AssignSlots(stack, {1, 2, 3, 4, 0, 9});
        EXPECT_EQ(Slots(stack), "1 32 2 4 ");
    }
    // Counters that are still to join another stack.
    {
        List<Counter> stack = Stack(order, {2});
        stack.First()->value.SetSlot(Direction::UpL);
        Counter a(Unit(order, 3)), b(Unit(order, 4));
        // Two counters make an even count. UpL is held by the stack, so a goes to +1, UpR; b finds
        // both taken and goes to -2, DnL.
        HexStack::AssignSlots(stack, std::vector<Counter*>{&a, &b});
        EXPECT_EQ(a.Slot().Value(), Direction::UpR);
        EXPECT_EQ(b.Slot().Value(), Direction::DnL);
    }
}

TEST(HexStack, AllSlotsTakenGivesTheFacing)
{
    OrderOfBattle order = MakeOrder();
    List<Counter> stack = Stack(order, {2, 2, 2, 2, 2, 2, 3});
    int slot = 1;
    // Doubling the slot walks through all six sides, 1 to 32, and the loop leaves out the last
    // counter, whose slot is to be found.
    for (auto* n = stack.First(); n != stack.Last(); n = n->next, slot *= 2)
        n->value.SetSlot(slot);
    stack.Last()->value.SetFacing(Direction::Dn);
    HexStack::AssignSlots(stack, {7});
    EXPECT_EQ(stack.Last()->value.Slot().Value(), Direction::Dn);
}

TEST(HexStack, MovingTeamWithWeaponsGoesAboveTheTruck)
{
    OrderOfBattle order = MakeOrder();
    List<Counter> stack = Stack(order, {8});
    // Placed below the truck, the team would count as its cargo, so it goes above with its
    // weapons. The result lists the new one-based positions of the moved counters.
    const std::vector<int> positions = HexStack::InsertMoving(stack, Movers(order, {2, 5, 6}), false);
    EXPECT_EQ(Ids(stack), "2 5 6 8 ");
    EXPECT_EQ(positions, (std::vector<int>{1, 2, 3}));
}

TEST(HexStack, LeadersOnTopDecidesWhereALeaderGoes)
{
    OrderOfBattle order = MakeOrder();
    List<Counter> on = Stack(order, {2, 3});
    // Counter 4 is a leader. With the flag set it goes to the top, position 1; without it, to the
    // bottom like another team.
    EXPECT_EQ(HexStack::InsertMoving(on, Movers(order, {4}), true), std::vector<int>{1});
    EXPECT_EQ(Ids(on), "4 2 3 ");
    List<Counter> off = Stack(order, {2, 3});
    EXPECT_EQ(HexStack::InsertMoving(off, Movers(order, {4}), false), std::vector<int>{3});
    EXPECT_EQ(Ids(off), "2 3 4 ");
}

TEST(HexStack, MovingStopsBeforeEnemyTeamsWrecksAndBridges)
{
    OrderOfBattle order = MakeOrder();
    // An enemy team in a hex held by our side.
    List<Counter> enemy = Stack(order, {2, 21});
    // The mover goes directly before the counter that stops it, and what lies below moves down one
    // position.
    HexStack::InsertMoving(enemy, Movers(order, {4}), false);
    EXPECT_EQ(Ids(enemy), "2 4 21 ");
    // A bridge vehicle.
    List<Counter> bridge = Stack(order, {2, 11});
    HexStack::InsertMoving(bridge, Movers(order, {3}), false);
    EXPECT_EQ(Ids(bridge), "2 3 11 ");
    // A destroyed vehicle, even one that cannot carry the mover.
    List<Counter> wreck = Stack(order, {3, 14});
    wreck.Last()->value.SetStatus(Counter::Destroyed);
    HexStack::InsertMoving(wreck, Movers(order, {12}), false);
    EXPECT_EQ(Ids(wreck), "3 12 14 ");
    // Nothing stops it: at the bottom.
    List<Counter> plain = Stack(order, {2, 5});
    HexStack::InsertMoving(plain, Movers(order, {3}), false);
    EXPECT_EQ(Ids(plain), "2 5 3 ");
}

TEST(HexStack, MovingCarrierBringsItsCargoBehindIt)
{
    OrderOfBattle order = MakeOrder();
    // A truck with team B and its gun, then another truck, which the first
    // cannot carry: it is placed on its own.
    List<Counter> stack = Stack(order, {2});
    // The carrier goes in first and its cargo directly after it, so the team and gun are still
    // aboard at the new place.
    const std::vector<int> positions = HexStack::InsertMoving(stack, Movers(order, {8, 3, 6, 14}), false);
    EXPECT_EQ(Ids(stack), "2 8 3 6 14 ");
    EXPECT_EQ(positions, (std::vector<int>{2, 3, 4, 5}));
    // A ferry with a truck goes below the team, the truck directly after it;
    // a leader moving with them counts as the ferry's cargo too.
    List<Counter> dock = Stack(order, {2});
    HexStack::InsertMoving(dock, Movers(order, {12, 14, 4}), true);
    EXPECT_EQ(Ids(dock), "2 12 14 4 ");
    // Moving on its own the leader goes on top.
    HexStack::InsertMoving(dock, Movers(order, {4}), true);
    EXPECT_EQ(Ids(dock), "4 2 12 14 4 ");
}

TEST(HexStack, MergeKeepsTheCountersOrderAboveTheFirstVehicle)
{
    OrderOfBattle order = MakeOrder();
    List<Counter> stack = Stack(order, {2, 23, 8});
    stack.First()->value.SetSlot(Direction::Up);
    stack.First()->next->value.SetSlot(Direction::Dn);
    List<Counter> group = Stack(order, {3, 14, 4});
    const std::vector<int> positions = HexStack::Merge(stack, group);
    // The whole group goes in before 23, the first vehicle, in its own order; unlike InsertMoving,
    // nothing is sorted by kind.
    EXPECT_EQ(Ids(stack), "2 3 14 4 23 8 ");
    EXPECT_EQ(positions, (std::vector<int>{2, 3, 4}));
    // Counter 2 holds Up, so 3, 14 and 4 get UpL (32), UpR (2) and DnL (16). Counters already in
    // the stack keep their slots.
    EXPECT_EQ(Slots(stack), "1 32 2 16 8 1 ");
    List<Counter> noVehicle = Stack(order, {2});
    // With no vehicle to stop at, the group goes to the bottom.
    EXPECT_EQ(HexStack::Merge(noVehicle, Stack(order, {3})), std::vector<int>{2});
}
