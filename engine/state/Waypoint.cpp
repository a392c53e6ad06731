/*
 * Converts a waypoint to and from text, turning the id in the file into an item pointer and back.
 * Reading collects everything in locals first, so a failure leaves the waypoint unchanged.
 */
#include "Waypoint.h"

#include <istream>
#include <ostream>

#include "Item.h"
#include "OrderOfBattle.h"
#include "UnsignedField.h"

bool Waypoint::Read(std::istream& in, const OrderOfBattle& order, int version)
{
    int id = 0;
    int number = 0;
    HexPos at;
    if (!(in >> id >> number) || !at.Read(in))
        return false;
    std::uint32_t bits = 0;
    if (version >= 13)
    {
        if (!(in >> UnsignedField(bits)))
            return false;
    }
    else
    {
        // The larger mark comes off first: 1530 sets bit 1 and leaves 506, which sets bit 0 and
        // leaves step 6. Exactly 500 stays a plain step.
        if (number >= 1024)
        {
            bits |= 0x2;
            number -= 1024;
        }
        if (number > 500)
        {
            bits |= 0x1;
            number -= 500;
        }
    }
    Item* item = order.FindById(id);
    if (!item)
        return false;
    organisation = item;
    step = number;
    hex = at;
    flags = bits;
    return true;
}

bool Waypoint::Write(std::ostream& out) const
{
    // A waypoint without an organisation is written with id -1.
    out << (organisation ? organisation->Id() : -1) << ' ' << step << ' ';
    hex.Write(out);
    out << ' ' << flags;
    return static_cast<bool>(out);
}
