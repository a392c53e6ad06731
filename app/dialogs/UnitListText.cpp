/*
 * Builds name and place fragments for unit list lines from counters and reinforcement groups, a
 * group being named through its first counter; a counter without an item and an empty group both
 * give an empty string.
 */
#include "UnitListText.h"

#include "CompoundItem.h"
#include "Counter.h"
#include "ReinforcementGroup.h"
#include "UnitItem.h"

#include <sstream>

std::string UnitListText::Location(const HexPos& hex)
{
    std::ostringstream text;
    text << " at (" << hex.x << ", " << hex.y << ")";
    return text.str();
}

std::string UnitListText::CounterName(const Counter& counter)
{
    const UnitItem* item = counter.GetItem();
    if (!item)
        return "";
    std::string name = item->Name().c_str();
    if (item->Kind() != KindWeapon && item->Parent())
        name += std::string(", ") + item->Parent()->Name().c_str();
    return name;
}

std::string UnitListText::GroupName(const ReinforcementGroup& group)
{
    const ListNode<Counter>* first = group.counters.First();
    if (!first)
        return "";
    std::string name = CounterName(first->value);
    // One node past the first settles it, so the list is not counted.
    if (first->next)
        name += ", ...";
    return name;
}
