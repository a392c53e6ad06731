/*
 * Converts a withdrawal to and from text, resolving the organisation's id through the order of
 * battle. Fields are set only after the item is found.
 */
#include "Withdrawal.h"

#include <istream>
#include <ostream>

#include "Item.h"
#include "OrderOfBattle.h"

bool Withdrawal::Read(std::istream& in, const OrderOfBattle& order, int version)
{
    int when = 0;
    int percent = 100;
    int id = 0;
    if (!(in >> when))
        return false;
    // Version 15 and older have no chance field, so percent stays 100.
    if (version > 15 && !(in >> percent))
        return false;
    if (!(in >> id))
        return false;
    Item* item = order.FindById(id);
    if (!item)
        return false;
    turn = when;
    chance = percent;
    organisation = item;
    return true;
}

bool Withdrawal::Write(std::ostream& out) const
{
    out << turn << ' ' << chance << ' ' << (organisation ? organisation->Id() : -1);
    return static_cast<bool>(out);
}
