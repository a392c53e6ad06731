/*
 * Pins the random generator to exact numbers, then tests the dice, choosers, decks and streams
 * built on it. RandomSC is compared with a formula worked out apart from it, while RandomChoice
 * and RandomDeck mostly run on scripted draws, so that each outcome follows by arithmetic. The
 * seed provider, the program-wide generator and its draw source are shared by the whole process,
 * so a test that installs a provider or a source takes it out again before it ends. Seeding comes
 * before drawing throughout, because a draw moves the seed on.
 */
#include "Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace
{
// The generator's formula worked out separately: 64-bit products reduced
// modulo 2^32 by hand, the draw as a quotient of integers.
struct Step
{
    std::uint64_t seed;
    double draw;
};
// Does one step from the given seed and returns the new seed with the draw made from it. The
// caller feeds the new seed back in to follow a sequence.
Step Independent(std::uint64_t seed)
{
    // A seed below 2^32 times a multiplier below 2^31 stays below 2^63, so the 64-bit product
    // cannot wrap before the remainder is taken.
    const std::uint64_t next = (seed * 1103515245ull + 12345ull) % 4294967296ull;
    // Only the low 31 bits make the draw. Dividing a 31-bit integer by 2^31 is exact in a double,
    // which is why callers can compare draws with EXPECT_EQ.
    return {next, static_cast<double>(next % 2147483648ull) / 2147483648.0};
}

TEST(RandomSC, FirstDrawsMatchTheFormula)
{
    // Rows for seeds 0 and 1 were worked out by hand.
    struct Row
    {
        std::uint32_t seed;
        std::uint32_t seeds[3];
        double draws[3];
    };
    const Row rows[] = {
        {0, {12345u, 3554416254u, 2802067423u}, {5.7486e-6, 0.6551540, 0.3048143}},
        {1, {1103527590u, 2524885223u, 662824084u}, {0.5138701, 0.1757413, 0.3086515}},
    };
    for (const Row& row : rows)
    {
        RandomSC g(row.seed);
        for (int i = 0; i < 3; ++i)
        {
            // Next moves the seed first and draws from the new one, so Seed is read after it: from
            // seed 0 the seed becomes 12345 and the draw 12345 / 2^31.
            const double d = g.Next();
            EXPECT_EQ(g.Seed(), row.seeds[i]) << "seed " << row.seed << " step " << i;
            EXPECT_NEAR(d, row.draws[i], 5e-7) << "seed " << row.seed << " step " << i;
        }
    }
    RandomSC zero(0);
    EXPECT_EQ(zero.Next(), 12345.0 / 2147483648.0);

    // The seeds include zero, the largest 32-bit value and the top bit alone, where a mistake in
    // wrapping or sign would show.
    for (std::uint32_t seed : {0u, 1u, 42u, 123456789u, 0xFFFFFFFFu, 0x80000000u})
    {
        RandomSC g(seed);
        std::uint64_t s = seed;
        for (int i = 0; i < 20; ++i)
        {
            const Step expected = Independent(s);
            EXPECT_EQ(g.Next(), expected.draw) << "seed " << seed << " step " << i;
            EXPECT_EQ(g.Seed(), expected.seed);
            s = expected.seed;
        }
    }
}

TEST(RandomSC, TopBitIsMaskedOff)
{
    RandomSC high(230538014u); // next seed 0xFFFFFFFF
    const double a = high.Next();
    EXPECT_EQ(high.Seed(), 0xFFFFFFFFu);
    RandomSC low(2378021662u); // next seed 0x7FFFFFFF
    const double b = low.Next();
    EXPECT_EQ(low.Seed(), 0x7FFFFFFFu);
    // The two seeds differ only in bit 31, so equal draws prove that this bit stays in the seed
    // but has no part in the draw.
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, 1.0 - std::ldexp(1.0, -31));
    RandomSC zero(2088216195u); // next seed 0x80000000
    EXPECT_EQ(zero.Next(), 0.0);
}

TEST(RollDie, StaysWithinOneToN)
{
    // A seed picked so that the next draw is 1 - 2^-31: times 6 it is just under 6, so the roll is
    // 6 and never 7.
    SeedRandom(230538014u);
    EXPECT_EQ(RollDie(6), 6); // the largest draw
    SeedRandom(2088216195u);
    EXPECT_EQ(RollDie(6), 1); // draw 0
    SeedRandom(7);
    std::set<int> seen;
    // Enough rolls that all six faces turn up; the fixed seed makes the result the same on each
    // run.
    for (int i = 0; i < 2000; ++i)
    {
        const int r = RollDie(6);
        ASSERT_GE(r, 1);
        ASSERT_LE(r, 6);
        seen.insert(r);
    }
    EXPECT_EQ(seen.size(), 6u);
}

TEST(ProgramRandom, SeedRandomRepeatsTheSequence)
{
    SeedRandom(99);
    const double a1 = RandomFraction(), a2 = RandomFraction();
    SeedRandom(99);
    EXPECT_EQ(RandomFraction(), a1);
    EXPECT_EQ(RandomFraction(), a2);
}

TEST(SeedProvider, ClockSeededGeneratorsTakeTheInstalledSeed)
{
    // The installed value has the shape of a clock seed, with the low 16 bits zero, but is fixed,
    // so the seed of a default-constructed generator can be foretold.
    SetSeedProvider([] { return 5u << 16; });
    RandomSC a;
    EXPECT_EQ(a.Seed(), 5u << 16);
    RandomChoice owned; // owns a clock-seeded generator
    RandomSC expected(5u << 16);
    EXPECT_EQ(owned.Generator().Next(), expected.Next());
    // Null takes the provider out, so the ClockSeed call below reads the real clock.
    SetSeedProvider(nullptr);
    // The clock seed is the milliseconds shifted left by 16 bits.
    const std::uint32_t seed = ClockSeed();
    EXPECT_EQ(seed & 0xFFFFu, 0u);
    // Milliseconds run from 0 to 999: 250 ms, for example, gives 250 * 65536 = 16384000, and
    // shifting back gives 250.
    EXPECT_LT(seed >> 16, 1000u);
}

TEST(SeedProvider, AScopedSeedServesWhileItLivesAndThenGivesBackTheProviderBefore)
{
    SetSeedProvider([] { return 3u << 16; });
    {
        // The object needs a name: a temporary would end with its own statement and give the seed
        // back before the lines below run.
        const ScopedSeed scoped(0x1234u);
        EXPECT_EQ(RandomSC().Seed(), 0x1234u);
        StreamRandom walk(StreamRandomWalk);
        // A stream does not take the base seed as it is but mixes it with its stream number
        // through StreamSeed.
        EXPECT_EQ(walk.Seed(), StreamSeed(0x1234u, StreamRandomWalk));
        {
            const ScopedSeed inner(0x99u);
            EXPECT_EQ(ClockSeed(), 0x99u);
        }
        EXPECT_EQ(ClockSeed(), 0x1234u) << "an inner scope gives back the outer seed";
    }
    EXPECT_EQ(ClockSeed(), 3u << 16) << "the provider set before is back";
    SetSeedProvider(nullptr);
}

// A generator that returns a script of draws and counts them.
class ScriptedRandom : public Random
{
public:
    explicit ScriptedRandom(std::vector<double> draws) : m_draws(std::move(draws)) {}
    double Next() override
    {
        // A draw past the end fails the test but does not stop it, so the next line returns 0.0
        // instead of reading beyond the vector.
        EXPECT_LT(m_next, m_draws.size()) << "more draws than scripted";
        return m_next < m_draws.size() ? m_draws[m_next++] : 0.0;
    }
    std::size_t Used() const { return m_next; }

private:
    std::vector<double> m_draws;
    std::size_t m_next = 0;
};

TEST(RandomChoice, ReplacesWhenOneOverKExceedsTheDraw)
{
    struct Row
    {
        const char* name;
        std::vector<double> draws;
        int chosen; // index of the candidate that ends chosen
    };
    // Candidate k is taken when 1/k is greater than its draw. In the last row 1 > 0.0, 1/2 > 0.1
    // and 1/3 > 0.2 each replace the choice, but 1/4 > 0.9 is false, so index 2 stays. A draw
    // equal to 1/k does not replace.
    const Row rows[] = {
        {"FirstAlwaysTaken", {0.99}, 0},
        {"HalfAtTwoDoesNotReplace", {0.99, 0.5}, 0},
        {"JustBelowHalfReplaces", {0.99, 0.4999}, 1},
        {"ThirdTakenBelowOneThird", {0.0, 0.9, 0.3}, 2},
        {"ThirdNotTakenAtOneThird", {0.0, 0.9, 1.0 / 3.0}, 0},
        {"LaterReplacementWins", {0.0, 0.1, 0.2, 0.9}, 2},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ScriptedRandom g(row.draws);
        RandomChoice choice(&g);
        // Counting from 1 makes the first test 1/1 against a draw below 1, so the first candidate
        // is taken whatever is drawn.
        choice.Reset(1);
        int chosen = -1;
        for (std::size_t i = 0; i < row.draws.size(); ++i)
            if (choice.Offer())
                chosen = static_cast<int>(i);
        EXPECT_EQ(chosen, row.chosen);
        EXPECT_EQ(g.Used(), row.draws.size()); // one draw per candidate, the first included
    }
}

TEST(RandomChoice, ResetToTwoCountsTheCurrentChoiceAsFirst)
{
    ScriptedRandom g({0.5, 0.3});
    RandomChoice choice(&g);
    choice.Reset(2);
    EXPECT_FALSE(choice.Offer()); // 1/2 > 0.5 is false
    EXPECT_TRUE(choice.Offer());  // 1/3 > 0.3
    // The count began at 2 and rises with each offer, taken or refused.
    EXPECT_EQ(choice.Count(), 4);
}

TEST(RandomDeck, ReturnsEachSlotOnceThenMinusOne)
{
    // Three slots: the draws decide among the remaining slots in index order.
    ScriptedRandom g({0.9, 0.9, 0.1, /* slot 2 taken */ 0.9, 0.4, /* slot 1 taken */ 0.9});
    // The first call sees 1 > 0.9, 1/2 > 0.9 and 1/3 > 0.1, so slot 2 replaces slot 0. The second
    // has slots 0 and 1 left, and 1/2 > 0.4 takes slot 1. The last slot still costs a draw: 3 + 2
    // + 1 = 6.
    RandomDeck deck(3, &g);
    EXPECT_EQ(deck.Draw(), 2);
    EXPECT_EQ(deck.Draw(), 1);
    EXPECT_EQ(deck.Draw(), 0);
    EXPECT_EQ(deck.Draw(), -1);
    EXPECT_EQ(deck.Draw(), -1);
    EXPECT_EQ(g.Used(), 6u); // one draw per remaining slot per call

    // The script is used up by now, so a draw made for an empty deck would fail the test inside
    // ScriptedRandom.
    RandomDeck empty(0, &g);
    EXPECT_EQ(empty.Draw(), -1);

    RandomSC real(11);
    RandomDeck shuffled(10, &real);
    std::set<int> seen;
    for (int i = 0; i < 10; ++i)
        seen.insert(shuffled.Draw());
    // Ten different values with 0 lowest and 9 highest can only be each slot once.
    EXPECT_EQ(seen.size(), 10u);
    EXPECT_EQ(*seen.begin(), 0);
    EXPECT_EQ(*seen.rbegin(), 9);
    EXPECT_EQ(shuffled.Draw(), -1);
}
} // namespace

TEST(ProgramRandom, DrawSourceServesEveryProgramWideDrawAndLeavesTheSeed)
{
    SeedRandom(77);
    ScriptedRandom script({0.25, 0.5, 0.999, 0.1});
    SetProgramDrawSource(&script);
    EXPECT_EQ(RandomFraction(), 0.25);
    EXPECT_EQ(RollDie(6), 4);                // 1 + floor(0.5 * 6)
    RandomChoice borrowed(&ProgramRandom()); // a chooser on the program-wide generator
    borrowed.Reset(2);
    EXPECT_FALSE(borrowed.Offer()); // 1/2 > 0.999 is false
    EXPECT_EQ(ProgramRandom().Next(), 0.1);
    EXPECT_EQ(script.Used(), 4u);
    EXPECT_EQ(ProgramRandom().Seed(), 77u);
    // The script is a local object, so the program-wide generator must let go of it before the
    // test returns.
    SetProgramDrawSource(nullptr);
    RandomSC expected(77);
    // The four scripted draws did not move the real generator, so this is still the first draw
    // from seed 77.
    EXPECT_EQ(RandomFraction(), expected.Next());
}

TEST(StreamRandom, SeededFromTheProviderMixedWithItsStream)
{
    SetSeedProvider([] { return 7u << 16; });
    StreamRandom walk(StreamRandomWalk);
    StreamRandom drift(StreamSupportDrift);
    // The provider can go at once because both streams took their seeds when they were
    // constructed.
    SetSeedProvider(nullptr);
    EXPECT_EQ(walk.Seed(), StreamSeed(7u << 16, StreamRandomWalk));
    EXPECT_EQ(drift.Seed(), StreamSeed(7u << 16, StreamSupportDrift));
    // Two streams from one base run apart.
    EXPECT_NE(walk.Seed(), drift.Seed());
    EXPECT_NE(walk.Next(), drift.Next());
}

TEST(StreamRandom, SeedRandomReseedsEveryLivingStreamAndRepeatsIt)
{
    StreamRandom walk(StreamRandomWalk);
    SeedRandom(1234);
    EXPECT_EQ(walk.Seed(), StreamSeed(1234, StreamRandomWalk));
    const double first = walk.Next();
    const double second = walk.Next();
    SeedRandom(1234);
    EXPECT_EQ(walk.Next(), first);
    EXPECT_EQ(walk.Next(), second);
    // The program-wide generator takes the value itself, as before.
    EXPECT_EQ(ProgramRandom().Seed(), 1234u);
}

TEST(StreamRandom, AGeneratorGoneIsNoLongerReseeded)
{
    // Held by pointer so that the test can destroy it before the next SeedRandom.
    auto walk = std::make_unique<StreamRandom>(StreamRandomWalk);
    walk.reset();
    // Reseeding after the generator is gone must not touch it (ASan finds a
    // use after free otherwise).
    SeedRandom(5);
    StreamRandom again(StreamRandomWalk);
    SeedRandom(6);
    // Streams made after another one has gone are still reached by SeedRandom.
    EXPECT_EQ(again.Seed(), StreamSeed(6, StreamRandomWalk));
}

TEST(StreamRandom, StreamSeedIsAFixedFunctionOfItsPair)
{
    EXPECT_EQ(StreamSeed(0, 1), StreamSeed(0, 1));
    EXPECT_NE(StreamSeed(0, 1), StreamSeed(0, 2));
    EXPECT_NE(StreamSeed(0, 1), StreamSeed(1, 1));
}
