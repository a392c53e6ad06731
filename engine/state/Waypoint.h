#pragma once

#include <cstdint>
#include <iosfwd>

#include "HexPos.h"

class Item;
class OrderOfBattle;

// A target hex of the automatic opponent's script for an organisation, in
// force from a step of the script on.
class Waypoint
{
public:
    bool operator==(const Waypoint& other) const = default;

    // id step x y, then the flags from file version 13 on. Older files keep
    // two flags in the step: 1024 or more sets bit 1 and is taken off, then
    // above 500 sets bit 0 and is taken off. False when the stream failed or
    // the id names no item (the stream then stays good).
    bool Read(std::istream& in, const OrderOfBattle& order, int version);
    // id step x y flags, no line feed.
    bool Write(std::ostream& out) const;

    Item* organisation = nullptr;
    int step = 1;
    HexPos hex;
    std::uint32_t flags = 0;
};
