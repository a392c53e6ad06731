#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

// Collapses the repeated log lines one network sender causes: the first line
// of a kind in a stretch of time is written, the others of that kind in it are
// only counted, and the count is said in one line when the stretch is over (at
// the sender's next line of the kind after it, or when the sender leaves). A
// peer that sends thousands of bad messages costs the log a few lines.
class SenderLogLimit
{
public:
    static constexpr std::uint64_t kStretchMs = 15000;

    // True when a line of this kind for this sender may be written at time
    // `now` (ms). `counted` gets the number of lines of the kind held back in
    // the stretch that has just ended, to be said before the new line (0:
    // nothing to say).
    bool Admit(std::uint32_t sender, const std::string& kind, std::uint64_t now, unsigned& counted);

    // The kinds and counts of the lines held back for a sender that has left;
    // it is forgotten.
    std::map<std::string, unsigned> Forget(std::uint32_t sender);

private:
    struct Stretch
    {
        std::uint64_t start = 0;
        unsigned counted = 0;
    };
    std::map<std::pair<std::uint32_t, std::string>, Stretch> m_stretches;
};
