#pragma once

// A scripted program-wide generator for rule tests: while it lives, every
// draw of the program-wide generator (RandomFraction, RollDie, the choosers
// that borrow it) takes the next scripted value. A draw past the script fails
// the test, and so does a script left with unused draws when it ends, so a
// row's list of draws is exactly what the operation consumes, in order.

#include <gtest/gtest.h>

#include "Random.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace target_test
{

// One scripted draw: what the rule draws it for, and the value it gets.
struct Draw
{
    const char* what;
    double value;
};

// A die roll of n sides that shows face (1..n): a draw in the middle of its
// band, so that 1 + floor(draw * n) is exactly that face.
inline Draw Die(const char* what, int face, int sides = 6)
{
    return {what, (face - 0.5) / sides};
}

// The draws of the parts, one after the other.
inline std::vector<Draw> Join(std::initializer_list<std::vector<Draw>> parts)
{
    std::vector<Draw> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

class ScriptedDraws : public Random
{
public:
    explicit ScriptedDraws(std::vector<Draw> draws) : m_draws(std::move(draws)) { SetProgramDrawSource(this); }
    ~ScriptedDraws() override
    {
        SetProgramDrawSource(nullptr);
        if (m_checked)
            return;
        if (m_next < m_draws.size())
            ADD_FAILURE() << "scripted draws left over, the first one: " << m_draws[m_next].what;
    }
    ScriptedDraws(const ScriptedDraws&) = delete;
    ScriptedDraws& operator=(const ScriptedDraws&) = delete;

    double Next() override
    {
        if (m_next >= m_draws.size())
        {
            ADD_FAILURE() << "a draw beyond the " << m_draws.size() << " scripted ones";
            ++m_extra;
            return 0.0;
        }
        return m_draws[m_next++].value;
    }

    std::size_t Used() const { return m_next; }
    // Extra draws after the script (each already failed the test).
    int Extra() const { return m_extra; }
    // Ends the script early, checking that it was used up.
    void ExpectUsedUp()
    {
        m_checked = true;
        EXPECT_EQ(m_next, m_draws.size()) << (m_next < m_draws.size() ? m_draws[m_next].what : "");
    }

private:
    std::vector<Draw> m_draws;
    std::size_t m_next = 0;
    int m_extra = 0;
    bool m_checked = false;
};

} // namespace target_test
