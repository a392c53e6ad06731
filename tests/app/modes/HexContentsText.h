#pragma once

// Hex contents written as the remote messages carry them, for messages a
// test builds by hand.

#include "Control.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

// The counters given, then the hex's own spotted values, owner and smoke,
// with the flags and points given.
inline std::string ContentsText(const Control& engine, HexPos at, const std::vector<Counter>& counters,
                                std::uint32_t flags, int points)
{
    std::ostringstream out;
    out << counters.size();
    for (const Counter& c : counters)
    {
        out << ' ';
        c.Write(out);
    }
    out << ' ' << engine.SpottedValue(0, at.x, at.y) << ' ' << engine.SpottedValue(1, at.x, at.y) << ' '
        << engine.ObjectiveAt(at.x, at.y).owner << ' ' << points << ' ' << flags << ' ' << engine.Smoke(at.x, at.y);
    return out.str();
}

// The counters of a hex, top first.
inline std::vector<Counter> StackOf(const Control& engine, HexPos at)
{
    std::vector<Counter> stack;
    for (const ListNode<Counter>* n = engine.StackAt(at.x, at.y).First(); n; n = n->next)
        stack.push_back(n->value);
    return stack;
}

inline std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}
