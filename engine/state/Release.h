#pragma once

#include <iosfwd>

#include "Date.h"

class Item;
class OrderOfBattle;

// From its date on, the fixed units of an organisation may be freed, with a
// chance per phase; a triggered release may also be set off earlier, when the
// enemy spots one of those units.
class Release
{
public:
    // date, chance, organisation id. A chance below 1 marks the release as
    // triggered and is negated (0 stays 0). False when the stream failed or
    // the id names no item.
    bool Read(std::istream& in, const OrderOfBattle& order);
    // date, the chance (negated when triggered), the id and a line feed.
    bool Write(std::ostream& out) const;

    Date date;
    int chance = 100;
    Item* organisation = nullptr;
    bool triggered = false;
};
