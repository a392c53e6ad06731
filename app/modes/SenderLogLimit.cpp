/*
 * Holds one stretch for each pair of sender and kind: Admit opens it, counts lines into it or
 * starts it anew, and Forget removes a sender's stretches.
 */
#include "SenderLogLimit.h"

bool SenderLogLimit::Admit(std::uint32_t sender, const std::string& kind, std::uint64_t now, unsigned& counted)
{
    counted = 0;
    const auto [it, fresh] = m_stretches.try_emplace({sender, kind}, Stretch{now, 0});
    if (fresh)
        return true;
    Stretch& stretch = it->second;
    // With a start of 1000, a line at 15999 is held back and one at 16000 begins a new stretch.
    if (now - stretch.start < kStretchMs)
    {
        ++stretch.counted;
        return false;
    }
    counted = stretch.counted;
    stretch = Stretch{now, 0};
    return true;
}

std::map<std::string, unsigned> SenderLogLimit::Forget(std::uint32_t sender)
{
    std::map<std::string, unsigned> held;
    // The empty string sorts before every other kind, so this finds the sender's first entry.
    auto it = m_stretches.lower_bound({sender, std::string()});
    while (it != m_stretches.end() && it->first.first == sender)
    {
        if (it->second.counted > 0)
            held.emplace(it->first.second, it->second.counted);
        it = m_stretches.erase(it);
    }
    return held;
}
