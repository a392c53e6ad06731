#include "Release.h"

#include <climits>
#include <istream>
#include <ostream>

#include "Item.h"
#include "OrderOfBattle.h"

bool Release::Read(std::istream& in, const OrderOfBattle& order)
{
    Date when;
    int percent = 0;
    int id = 0;
    if (!when.Read(in) || !(in >> percent >> id))
        return false;
    Item* item = order.FindById(id);
    if (!item)
        return false;
    date = when;
    organisation = item;
    triggered = percent < 1;
    // Negating the most negative int would overflow; such a chance means
    // "always" as much as any other above 100.
    chance = !triggered ? percent : (percent == INT_MIN ? INT_MAX : -percent);
    return true;
}

bool Release::Write(std::ostream& out) const
{
    date.Write(out);
    out << ' ' << (triggered ? -chance : chance) << ' ' << (organisation ? organisation->Id() : -1) << '\n';
    return static_cast<bool>(out);
}
