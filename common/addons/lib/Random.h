#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// The abstract generator: the next number in [0, 1).
class Random
{
public:
    virtual ~Random() = default;
    virtual double Next() = 0;
};

// The game's linear congruential generator:
// seed = seed * 1103515245 + 12345 (mod 2^32), draw = (seed & 0x7fffffff) / 2^31.
class RandomSC : public Random
{
public:
    explicit RandomSC(std::uint32_t seed) : m_seed(seed) {}
    // Seeded from the seed provider (the clock's milliseconds shifted left 16
    // bits unless a test or a replay has set it).
    RandomSC();

    double Next() override;

    std::uint32_t Seed() const { return m_seed; }
    void SetSeed(std::uint32_t seed) { m_seed = seed; }

private:
    std::uint32_t m_seed;
};

// The seed every clock-seeded generator takes. By default the milliseconds
// part of the current time shifted left by 16 bits; tests and replays install
// their own provider. An empty function restores the clock.
using SeedProvider = std::function<std::uint32_t()>;
void SetSeedProvider(SeedProvider provider);
std::uint32_t ClockSeed();

// While the object lives, every clock-seeded generator made takes the given
// seed; the provider set before comes back when it ends.
class ScopedSeed
{
public:
    explicit ScopedSeed(std::uint32_t seed);
    ~ScopedSeed();
    ScopedSeed(const ScopedSeed&) = delete;
    ScopedSeed& operator=(const ScopedSeed&) = delete;

private:
    SeedProvider m_previous;
};

// The program-wide generator that serves the game rules. Its draws (through
// RandomFraction, RollDie and every chooser that borrows it) come from its own
// seed unless a draw source is set.
RandomSC& ProgramRandom();
// Tests: while a source is set, every draw of the program-wide generator is
// taken from it and the generator's seed stays as it was; null restores the
// generator's own sequence.
void SetProgramDrawSource(Random* source);
// Sets the program-wide seed and reseeds every living stream generator.
void SeedRandom(std::uint32_t value);
double RandomFraction();
// 1 + floor(RandomFraction() * n): a number from 1 to n.
int RollDie(int n);

// Private generators of the rules (choosers the rules name apart from the
// program-wide generator). Each has a fixed stream number; it is seeded from
// the seed provider mixed with its stream, and SeedRandom(v) reseeds every
// living one from v mixed with its stream, so that a replay that reseeds the
// program-wide generator repeats the private ones as well.
enum RandomStream : std::uint32_t
{
    StreamFireEfficiency = 1,
    StreamPathTies = 2,
    StreamRandomWalk = 3,
    StreamSupportDrift = 4,
    StreamOpponentScan = 5,
    StreamOpponentFireHex = 6,
    StreamOpponentStepAway = 7,
};

// The seed of a stream from a base seed: the same pair always gives the
// same seed, different streams give unrelated ones.
std::uint32_t StreamSeed(std::uint32_t base, std::uint32_t stream);

class StreamRandom : public RandomSC
{
public:
    // Seeded with StreamSeed(ClockSeed(), stream).
    explicit StreamRandom(std::uint32_t stream);
    ~StreamRandom() override;
    StreamRandom(const StreamRandom&) = delete;
    StreamRandom& operator=(const StreamRandom&) = delete;

    std::uint32_t Stream() const { return m_stream; }

private:
    std::uint32_t m_stream;
};

// One-pass uniform choice: each offered candidate draws once and replaces the
// current choice when 1.0 / k > draw (k counted before it grows).
class RandomChoice
{
public:
    explicit RandomChoice(std::uint32_t seed);
    // Borrows the generator; with none, owns a clock-seeded one.
    explicit RandomChoice(Random* generator);
    RandomChoice();
    ~RandomChoice();
    RandomChoice(const RandomChoice&) = delete;
    RandomChoice& operator=(const RandomChoice&) = delete;

    // Sets the count of candidates seen (1 for a fresh choice, 2 when the
    // current choice already counts as the first).
    void Reset(int k = 1) { m_k = k; }
    int Count() const { return m_k; }
    // Offers one candidate: true when it replaces the current choice.
    bool Offer();

    Random& Generator() { return *m_generator; }

private:
    Random* m_generator;
    bool m_owned;
    int m_k = 1;
};

// n slots returned in random order, one per Draw, then -1.
class RandomDeck
{
public:
    explicit RandomDeck(int n, Random* generator = nullptr);
    RandomDeck(const RandomDeck&) = delete;
    RandomDeck& operator=(const RandomDeck&) = delete;

    int Draw();
    int Size() const { return static_cast<int>(m_available.size()); }

private:
    std::vector<unsigned char> m_available;
    RandomChoice m_choice;
};
