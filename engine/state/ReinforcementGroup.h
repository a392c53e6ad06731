#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "Counter.h"
#include "HexPos.h"
#include "List.h"

class OrderOfBattle;

// Counters that enter the map together at one hex, a carrier followed by
// what it carries.
class ReinforcementGroup
{
public:
    // The side of the nationality of the first counter's item; -1 when the
    // group is empty.
    int Side() const;

    // radius drift flags x y n, then n counters in the counter text form of
    // the file version. False when the stream failed, the radius or drift is
    // outside 0 to the widest map (a drift is walked step by step, a radius
    // spans the map), or a counter is unreadable (the bound a value breaks
    // goes to error when given).
    bool Read(std::istream& in, const OrderOfBattle& order, int version, std::string* error = nullptr);
    // The same, each counter after a line feed and four blanks; no line feed
    // after the last counter.
    bool Write(std::ostream& out) const;

    List<Counter> counters;
    // Above 0: the radius around the entry hex in which the arrival affects
    // enemy units.
    int radius = 0;
    // How far the entry hex may drift when the group is placed.
    int drift = 0;
    // Kept with the group and written back unchanged.
    std::uint32_t flags = 0;
    HexPos entry;
};
