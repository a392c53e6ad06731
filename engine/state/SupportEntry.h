#pragma once

#include <iosfwd>

class OrderOfBattle;
class UnitItem;

// A support unit on call from off the map or from the air.
class SupportEntry
{
public:
    // One call used: calls left drops by 1; a call state other than 0 then
    // grows by 1 while calls are left and becomes -1 when none is left.
    void CountDown();

    // id, shots per call, delay from, delay to, calls left, call state. False
    // when the stream failed or the id names no unit.
    bool Read(std::istream& in, const OrderOfBattle& order);
    // The same six numbers, no line feed.
    bool Write(std::ostream& out) const;

    UnitItem* unit = nullptr;
    int shots = 1;
    int delayFrom = 0;
    int delayTo = 0;
    int callsLeft = 1;
    // 0 marks an entry that the phase start calls at random.
    int callState = -1;
};
