#pragma once

#include <iosfwd>

#include "Date.h"
#include "HexPos.h"

class OrderOfBattle;
class UnitItem;

// A line of fire that walks across the map: from A1-B1 at the start date to
// A2-B2 at the end date.
class RollingBarrage
{
public:
    // The hex at the given fraction along the line as it stands at the date:
    // with t the part of the time from start to end that has passed, the line
    // runs from the point at t between A1 and A2 to the point at t between B1
    // and B2. A barrage whose two dates are equal fires along its start line.
    HexPos PositionAt(const Date& date, double fraction) const;

    // start date, end date, A1 B1 A2 B2, shots, impacts, the unit's id. False
    // when the stream failed or the id names no unit.
    bool Read(std::istream& in, const OrderOfBattle& order);
    // The same, no line feed.
    bool Write(std::ostream& out) const;

    Date start;
    Date end;
    HexPos a1;
    HexPos b1;
    HexPos a2;
    HexPos b2;
    int shots = 0;    // shots per phase
    int impacts = 0;  // impacts per phase
    UnitItem* unit = nullptr;
};
