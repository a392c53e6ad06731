/*
 * Picks the hex where a reinforcement arrives from a random draw, and turns the reinforcement into
 * text and back. Read and Write both place the base group's text between the chance and the
 * alternatives, so a change of order in one needs the same change in the other. Read stores values
 * as it goes: a false return can leave the date, chance or group already replaced.
 */
#include "Reinforcement.h"

#include <cmath>
#include <istream>
#include <ostream>

HexPos Reinforcement::ChooseEntry(double r2) const
{
    const auto drawn = static_cast<long long>(std::floor(r2 * 100.0));
    long long sum = 0;
    for (const ListNode<AlternativeEntry>* node = alternatives.First(); node; node = node->next)
    {
        // With weights 30 and 20, a draw of 0.45 gives 45: the sums run 30, then 50, so the second
        // alternative wins. A draw of 0.5 gives 50, which no sum exceeds, and the group's own
        // entry is used. A weight of 0 leaves the sum as it was and is never picked.
        sum += node->value.weight;
        if (sum > drawn)
            return HexPos(node->value.x, node->value.y);
    }
    return entry;
}

bool Reinforcement::Read(std::istream& in, const OrderOfBattle& order, int version, std::string* error)
{
    Date when;
    int percent = 0;
    if (!when.Read(in) || !(in >> percent))
        return false;
    date = when;
    chance = percent;
    if (!ReinforcementGroup::Read(in, order, version, error))
        return false;
    // Emptied before the version test, so reading an older file drops alternatives held from
    // before.
    alternatives.Clear();
    if (version > 14)
    {
        int count = 0;
        if (!(in >> count))
            return false;
        for (int i = 0; i < count; ++i)
        {
            AlternativeEntry alternative;
            // A weight is a share of the draw: never below 0.
            if (!(in >> alternative.x >> alternative.y >> alternative.weight) || alternative.weight < 0)
                return false;
            alternatives.Append(alternative);
        }
    }
    return true;
}

bool Reinforcement::Write(std::ostream& out) const
{
    date.Write(out);
    out << ' ' << chance << ' ';
    ReinforcementGroup::Write(out);
    out << "    " << alternatives.Count() << '\n';
    for (const ListNode<AlternativeEntry>* node = alternatives.First(); node; node = node->next)
        out << "    " << node->value.x << ' ' << node->value.y << ' ' << node->value.weight << '\n';
    return static_cast<bool>(out);
}
