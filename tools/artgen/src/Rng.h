// A small deterministic random generator (SplitMix64), so that every run draws the same art.
#pragma once

#include <cstdint>
#include <string_view>

namespace artgen
{

class Rng
{
public:
    explicit Rng(uint64_t seed = 1) : m_state(seed) {}
    Rng(std::string_view text, uint64_t salt = 0) : m_state(hash(text) ^ (salt * 0x9e3779b97f4a7c15ull)) {}

    uint64_t next()
    {
        uint64_t z = (m_state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // A fraction in [0, 1).
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    double range(double lo, double hi) { return lo + (hi - lo) * unit(); }
    // An integer in [0, n).
    int below(int n) { return n <= 0 ? 0 : int(next() % uint64_t(n)); }
    bool chance(double p) { return unit() < p; }

    static uint64_t hash(std::string_view text)
    {
        uint64_t h = 1469598103934665603ull;
        for (unsigned char c : text)
            h = (h ^ c) * 1099511628211ull;
        return h;
    }

private:
    uint64_t m_state;
};

} // namespace artgen
