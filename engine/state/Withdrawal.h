#pragma once

#include <iosfwd>

class Item;
class OrderOfBattle;

// In a turn, an organisation may leave the battle, with a chance.
class Withdrawal
{
public:
    // turn, the chance only for file versions above 15 (else 100), id. False
    // when the stream failed or the id names no item.
    bool Read(std::istream& in, const OrderOfBattle& order, int version);
    // turn chance id, no line feed.
    bool Write(std::ostream& out) const;

    int turn = 1;
    int chance = 100;
    Item* organisation = nullptr;
};
