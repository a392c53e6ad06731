#pragma once

#include "Counter.h"
#include "List.h"

#include <vector>

class LoadType;
class Units;
class UnitItem;

// How the battle stands for one side: the objectives held by either side
// with their points, and the worth of every unit of both sides on the map
// and still to arrive. From it the opponent judges whether the side attacks
// or defends. A plain value, built afresh each time it is asked.
class AIAssignment
{
public:
    struct ObjectiveEntry
    {
        bool own = false;
        int points = 0;
    };
    struct UnitEntry
    {
        bool own = false;
        int value = 0;
    };

    AIAssignment() = default;
    // The objectives and units of the battle as side sees them.
    AIAssignment(const Units& battle, int side);

    // The side attacks when it holds less than half the enemy's objective
    // points with units worth more than the enemy's, or when the enemy holds
    // any points and the side's units are worth more than twice the enemy's.
    bool IsAttacker() const;
    bool HasOwnExit() const { return m_ownExit; }

    int OwnPoints() const;
    int EnemyPoints() const;
    int OwnValue() const;
    int EnemyValue() const;
    const std::vector<ObjectiveEntry>& Objectives() const { return m_objectives; }
    const std::vector<UnitEntry>& UnitEntries() const { return m_units; }

    // --- Worth of units -------------------------------------------------------

    // The worth of a load by its lethality, penetration and effective range.
    static int LoadValue(const LoadType& load);
    // The worth of one counter alone: a team its men times its quality, a
    // leader twice its quality, a vehicle by its armour (a helicopter 500),
    // a weapon its count times its best load's worth.
    static int CounterValue(const Counter& counter);
    // The worth of the counter with the weapons that follow it in its stack
    // up to the next counter that is not a weapon.
    static int UnitValue(const ListNode<Counter>* node);

private:
    bool m_ownExit = false;
    std::vector<ObjectiveEntry> m_objectives;
    std::vector<UnitEntry> m_units;
};
