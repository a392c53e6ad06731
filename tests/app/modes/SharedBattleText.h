#pragma once

// The battle text that every machine following the same messages must hold.

#include "Counter.h"

#include <cstdint>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

// Left out are what each machine keeps for itself and what the messages do
// not carry:
// - the spotted values (record type 3), which each machine works out for
//   itself from its own view;
// - the support entries (record type 11): the random support calls at a
//   phase start are drawn and counted down only on the machine that
//   commands the side, and no message carries the entry to the others;
// - the automatic opponent's own records, held only where it plays: its
//   scripts and waypoints (after the "0" that ends the battle's records)
//   and its marks on the counters.
// Everything else is compared: the phase start's acted, under-fire and
// out-of-command marks, the zones and the arrived groups among it.
inline std::string SharedBattleText(const std::string& battle)
{
    constexpr std::uint32_t kUnshared = Counter::OpponentMarkA | Counter::OpponentMarkB | Counter::OpponentMarkC;
    std::istringstream in(battle);
    std::ostringstream out;
    std::string line;
    for (int n = 0; std::getline(in, line); ++n)
    {
        // The ten lines of the head: title, date, thresholds, losses, rules, files.
        if (n < 10)
        {
            out << line << '\n';
            continue;
        }
        if (line == "0")
            break;
        if (!line.empty() && line[0] == ' ')
        {
            out << line << '\n';
            continue;
        }
        const std::string type = line.substr(0, line.find(' '));
        if (type == "3" || type == "11")
            continue;
        if (type == "1")
        {
            // x y item facing slot strength condition spent status status2 timer
            std::istringstream fields(line);
            std::vector<std::string> f((std::istream_iterator<std::string>(fields)), std::istream_iterator<std::string>());
            if (f.size() >= 10)
                f[9] = std::to_string(std::stoul(f[9]) & ~kUnshared);
            for (std::size_t i = 0; i < f.size(); ++i)
                out << (i ? " " : "") << f[i];
            out << '\n';
            continue;
        }
        out << line << '\n';
    }
    return out.str();
}
