/*
 * Reads and writes the text of counters that arrive together and takes the group's side from the
 * first of them. Radius and drift go straight into the members and are checked before anything
 * after them is read, so a rejected value stays in the group when Read returns false.
 */
#include "ReinforcementGroup.h"

#include <istream>
#include <ostream>
#include <string>
#include <unordered_set>
#include <utility>

#include "GameNames.h"
#include "Map.h"
#include "UnitItem.h"
#include "UnsignedField.h"

int ReinforcementGroup::Side() const
{
    const ListNode<Counter>* first = counters.First();
    // A first counter without an item also gives -1, since there is no nationality to look up.
    // Later counters are not consulted.
    if (!first || !first->value.GetItem())
        return -1;
    return SideOfNationality(first->value.GetItem()->Nationality());
}

bool ReinforcementGroup::Read(std::istream& in, const OrderOfBattle& order, int version, std::string* error)
{
    int count = 0;
    HexPos at;
    if (!(in >> radius >> drift))
        return false;
    // The names serve only the message: a drift of -1 is reported as "drift -1 is not 0 to" and
    // the map limit.
    for (const auto& [field, value] : {std::pair<const char*, int>{"radius", radius}, {"drift", drift}})
    {
        if (value < 0 || value > Map::MaxSize)
        {
            if (error)
                *error = std::string(field) + ' ' + std::to_string(value) + " is not 0 to " +
                         std::to_string(Map::MaxSize);
            return false;
        }
    }
    if (!(in >> UnsignedField(flags)) || !at.Read(in) || !(in >> count))
        return false;
    // The entry and the counter list are replaced only once the count was read. A bad counter
    // further on still leaves the ones before it in the list.
    entry = at;
    counters.Clear();
    // Items met so far in this group; insert reports false for a repeat, which fails the read.
    // Weapons skip the test, so several counters may share one weapon item.
    std::unordered_set<const UnitItem*> units;
    // The count only bounds the loop: a file cannot make us reserve memory.
    for (int i = 0; i < count; ++i)
    {
        Counter counter;
        // A team, leader or vehicle arrives once in its group.
        if (!counter.Read(in, order, version, error) || (!counter.IsWeapon() && !units.insert(counter.GetItem()).second))
            return false;
        counters.Append(counter);
    }
    return true;
}

bool ReinforcementGroup::Write(std::ostream& out) const
{
    out << radius << ' ' << drift << ' ' << flags << ' ';
    entry.Write(out);
    out << ' ' << counters.Count();
    for (const ListNode<Counter>* node = counters.First(); node; node = node->next)
    {
        out << "\n    ";
        node->value.Write(out);
    }
    return static_cast<bool>(out);
}
