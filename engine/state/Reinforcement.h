#pragma once

#include <iosfwd>
#include <string>

#include "Date.h"
#include "List.h"
#include "ReinforcementGroup.h"

// One weighted alternative entry hex of a reinforcement.
struct AlternativeEntry
{
    bool operator==(const AlternativeEntry& other) const = default;

    int x = -1;
    int y = -1;
    int weight = 0;
};

// A group that may enter the map from a date on, with a chance per phase of
// its side, at its own entry hex or at one of the weighted alternatives.
class Reinforcement : public ReinforcementGroup
{
public:
    // The entry hex for a draw r2 in [0, 1): the first alternative whose
    // running weight sum exceeds floor(r2 * 100); the group's own entry when
    // none does.
    HexPos ChooseEntry(double r2) const;

    // date, chance, the group; the alternatives (a count, then x y weight
    // each) only for file versions above 14. A bound the group breaks goes
    // to error when given.
    bool Read(std::istream& in, const OrderOfBattle& order, int version, std::string* error = nullptr);
    // date, chance, the group, then four blanks, the number of alternatives
    // and a line feed, then each alternative as four blanks, x y weight and a
    // line feed.
    bool Write(std::ostream& out) const;

    Date date;
    int chance = 100;
    List<AlternativeEntry> alternatives;
};
