/*
 * Sizes up a battle for one side in one pass: the constructor gathers objectives with their points
 * and a worth for each unit on the map or still to arrive, each tagged as the side's own or not.
 * The sums and the attack-or-defend verdict read just those two lists, so they keep the picture
 * taken at construction even if the battle moves on. The worth functions are static and depend
 * only on the counter or load handed to them.
 */
#include "AIAssignment.h"

#include "GameNames.h"
#include "LoadType.h"
#include "Objective.h"
#include "Reinforcement.h"
#include "UnitItem.h"
#include "Units.h"
#include "VehicleType.h"
#include "WeaponType.h"

#include <algorithm>

namespace
{

// A counter without an item belongs to no side and gives -1.
int SideOfCounter(const Counter& counter)
{
    const UnitItem* item = counter.GetItem();
    return item ? SideOfNationality(item->Nationality()) : -1;
}

} // namespace

AIAssignment::AIAssignment(const Units& battle, int side)
{
    for (int x = 0; x < battle.Width(); ++x)
        for (int y = 0; y < battle.Height(); ++y)
        {
            const Objective& objective = battle.ObjectiveAt(x, y);
            const int owner = SideOfNationality(objective.owner);
            if (objective.type == Objective::None || !IsSide(owner))
                continue;
            // An exit enters no points into the sums; it counts only as a flag, and only when it
            // is the side's own.
            if (objective.type == Objective::Exit)
            {
                if (owner == side)
                    m_ownExit = true;
                continue;
            }
            m_objectives.push_back({owner == side, objective.points});
        }

    const auto addUnits = [&](const List<Counter>& counters) {
        // Weapons get no entry of their own, because UnitValue already adds them to the counter
        // they follow; listing them too would count them twice.
        for (const ListNode<Counter>* n = counters.First(); n; n = n->next)
            if (n->value.GetItem() && !n->value.IsWeapon())
                m_units.push_back({SideOfCounter(n->value) == side, UnitValue(n)});
    };
    for (int x = 0; x < battle.Width(); ++x)
        for (int y = 0; y < battle.Height(); ++y)
            addUnits(battle.StackAt(x, y));
    for (const ListNode<Reinforcement>* r = battle.Reinforcements().First(); r; r = r->next)
        addUnits(r->value.counters);
}

int AIAssignment::OwnPoints() const
{
    int sum = 0;
    for (const ObjectiveEntry& o : m_objectives)
        if (o.own)
            sum += o.points;
    return sum;
}

int AIAssignment::EnemyPoints() const
{
    int sum = 0;
    for (const ObjectiveEntry& o : m_objectives)
        if (!o.own)
            sum += o.points;
    return sum;
}

int AIAssignment::OwnValue() const
{
    int sum = 0;
    for (const UnitEntry& u : m_units)
        if (u.own)
            sum += u.value;
    return sum;
}

int AIAssignment::EnemyValue() const
{
    int sum = 0;
    for (const UnitEntry& u : m_units)
        if (!u.own)
            sum += u.value;
    return sum;
}

bool AIAssignment::IsAttacker() const
{
    // The sums are widened so that doubling them cannot overflow an int. With 10 points against 30
    // and worth 500 against 400, 20 < 30 and 400 < 500 make an attacker.
    const long long ownPoints = OwnPoints();
    const long long enemyPoints = EnemyPoints();
    const long long ownValue = OwnValue();
    const long long enemyValue = EnemyValue();
    return (2 * ownPoints < enemyPoints && enemyValue < ownValue) || (enemyPoints > 0 && 2 * enemyValue < ownValue);
}

int AIAssignment::LoadValue(const LoadType& load)
{
    const int range = load.effectiveRange;
    // From lethality 100 up, both very short and long range have worth, but 2 to 9 has none: range
    // 1 gives 10, range 5 gives 0, range 12 gives 100, or 200 with penetration 100.
    if (load.lethality >= 100)
    {
        if (range <= 1)
            return 10;
        if (range >= 10)
            return load.penetration >= 100 ? 200 : 100;
        return 0;
    }
    if (range < 10)
        return 0;
    if (load.lethality >= 50)
        return load.penetration >= 30 ? 100 : 50;
    if (load.lethality >= 20)
        return 15;
    return 0;
}

int AIAssignment::CounterValue(const Counter& counter)
{
    const UnitItem* item = counter.GetItem();
    if (!item || item->Level() != 7)
        return 0;
    switch (item->Kind())
    {
    case KindTeam:
        return counter.Strength() * item->Quality();
    case KindLeader:
        return item->Quality() * 2;
    case KindVehicle:
    {
        const VehicleType* type = item->GetVehicleType();
        if (type && type->HasFlag(VehicleType::Helicopter))
            return 500;
        // A vehicle without a type counts as unarmoured and is worth 50.
        const int armour = type ? type->armor : 0;
        if (armour > 47)
            return 500;
        if (armour >= 24)
            return 400;
        if (armour >= 12)
            return 300;
        return 50;
    }
    case KindWeapon:
    {
        const WeaponType* type = item->GetWeaponType();
        int best = 0;
        if (type)
            for (const ListNode<LoadType>* l = type->loads.First(); l; l = l->next)
                best = std::max(best, LoadValue(l->value));
        return counter.Strength() * best;
    }
    default:
        return 0;
    }
}

int AIAssignment::UnitValue(const ListNode<Counter>* node)
{
    if (!node)
        return 0;
    int value = CounterValue(node->value);
    // A team worth 30 followed by weapons worth 100 and 50 and then a leader gives 180; the walk
    // stops at the leader, who starts a unit of his own.
    for (const ListNode<Counter>* n = node->next; n && n->value.IsWeapon(); n = n->next)
        value += CounterValue(n->value);
    return value;
}
