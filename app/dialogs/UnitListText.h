#pragma once

#include "HexPos.h"

#include <string>

class Counter;
class ReinforcementGroup;

// The pieces the unit list lines are made of.
class UnitListText
{
public:
    // " at (<column>, <row>)".
    static std::string Location(const HexPos& hex);
    // The counter's item name, with ", " and its parent formation's name
    // when the item is not a weapon and has a parent.
    static std::string CounterName(const Counter& counter);
    // The first counter's name, then ", ..." when the group holds more.
    static std::string GroupName(const ReinforcementGroup& group);
};
