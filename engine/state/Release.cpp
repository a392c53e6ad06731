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
    // A triggered release is stored negated: the most negative number has no
    // negation and could not be written back as it was read.
    if (!item || percent == INT_MIN)
        return false;
    date = when;
    organisation = item;
    triggered = percent < 1;
    chance = triggered ? -percent : percent;
    return true;
}

bool Release::Write(std::ostream& out) const
{
    date.Write(out);
    out << ' ' << (triggered ? -chance : chance) << ' ' << (organisation ? organisation->Id() : -1) << '\n';
    return static_cast<bool>(out);
}
