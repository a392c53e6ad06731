/*
 * Produces the game's random numbers with a linear congruential generator whose starting seed
 * comes from one replaceable provider. A clock-seeded generator asks the provider once, when it is
 * made, so a provider or ScopedSeed has to be in place before that; the program-wide generator is
 * made on its first use. Stream generators enter themselves in a locked list, through which
 * SeedRandom reaches them. Dice draw from the program-wide generator, while choices and decks draw
 * from a borrowed generator or one they own.
 */
#include "Random.h"

#include <cassert>
#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>
#include <utility>

namespace
{
SeedProvider& Provider()
{
    static SeedProvider provider;
    return provider;
}

std::uint32_t MillisecondSeed()
{
    using namespace std::chrono;
    const auto now = system_clock::now().time_since_epoch();
    const auto ms = duration_cast<milliseconds>(now).count() % 1000;
    // With ms from 0 to 999 the low 16 bits are zero and the largest seed is 999 * 65536 =
    // 65470464.
    return static_cast<std::uint32_t>(ms) << 16;
}
} // namespace

void SetSeedProvider(SeedProvider provider)
{
    Provider() = std::move(provider);
}

std::uint32_t ClockSeed()
{
    const SeedProvider& provider = Provider();
    return provider ? provider() : MillisecondSeed();
}

// The exchange installs the new provider and keeps the old one in a single step. Nested scopes
// must end in reverse order, because each puts back what it found.
ScopedSeed::ScopedSeed(std::uint32_t seed) : m_previous(std::exchange(Provider(), [seed] { return seed; })) {}

ScopedSeed::~ScopedSeed()
{
    Provider() = std::move(m_previous);
}

RandomSC::RandomSC() : m_seed(ClockSeed()) {}

double RandomSC::Next()
{
    // Unsigned arithmetic gives the wrap at 2^32. Seed 1 becomes 1103527590, a draw of about
    // 0.514; the top bit is left out of the draw but stays in the seed.
    m_seed = m_seed * 1103515245u + 12345u;
    return static_cast<double>(m_seed & 0x7fffffffu) * (1.0 / 2147483648.0);
}

namespace
{
Random*& DrawSource()
{
    static Random* source = nullptr;
    return source;
}

// The program-wide generator: its own sequence, or the draws of the source a
// test has set.
class ProgramGenerator final : public RandomSC
{
public:
    double Next() override
    {
        Random* source = DrawSource();
        return source ? source->Next() : RandomSC::Next();
    }
};
} // namespace

RandomSC& ProgramRandom()
{
    static ProgramGenerator generator;
    return generator;
}

void SetProgramDrawSource(Random* source)
{
    // The source is borrowed, so it must be unset before it is destroyed.
    DrawSource() = source;
}

namespace
{
struct StreamRegistry
{
    std::mutex lock;
    std::vector<StreamRandom*> generators;
};

StreamRegistry& Streams()
{
    static StreamRegistry registry;
    return registry;
}
} // namespace

std::uint32_t StreamSeed(std::uint32_t base, std::uint32_t stream)
{
    // A 32-bit finaliser over the pair: small changes of either spread over
    // every bit of the seed.
    std::uint32_t h = base ^ (stream * 0x9E3779B9u);
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

StreamRandom::StreamRandom(std::uint32_t stream) : RandomSC(StreamSeed(ClockSeed(), stream)), m_stream(stream)
{
    StreamRegistry& registry = Streams();
    std::lock_guard<std::mutex> guard(registry.lock);
    registry.generators.push_back(this);
}

StreamRandom::~StreamRandom()
{
    StreamRegistry& registry = Streams();
    std::lock_guard<std::mutex> guard(registry.lock);
    auto& list = registry.generators;
    // Without this, SeedRandom would write to a destroyed generator.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void SeedRandom(std::uint32_t value)
{
    ProgramRandom().SetSeed(value);
    StreamRegistry& registry = Streams();
    std::lock_guard<std::mutex> guard(registry.lock);
    for (StreamRandom* generator : registry.generators)
        generator->SetSeed(StreamSeed(value, generator->Stream()));
}

double RandomFraction()
{
    return ProgramRandom().Next();
}

int RollDie(int n)
{
    assert(n > 0);
    // Where assert is compiled out, a die without sides gives 1 and uses up no draw.
    if (n <= 0)
        return 1;
    return 1 + static_cast<int>(RandomFraction() * n);
}

RandomChoice::RandomChoice(std::uint32_t seed) : m_generator(new RandomSC(seed)), m_owned(true) {}

RandomChoice::RandomChoice(Random* generator)
    : m_generator(generator ? generator : new RandomSC()), m_owned(generator == nullptr)
{
}

RandomChoice::RandomChoice() : m_generator(new RandomSC()), m_owned(true) {}

RandomChoice::~RandomChoice()
{
    if (m_owned)
        delete m_generator;
}

bool RandomChoice::Offer()
{
    const double x = m_generator->Next();
    // The first candidate is taken because 1.0 exceeds every draw below 1. Of three candidates the
    // first survives with 1 * 1/2 * 2/3 = 1/3, the same chance as the others.
    const bool take = 1.0 / static_cast<double>(m_k) > x;
    ++m_k;
    return take;
}

RandomDeck::RandomDeck(int n, Random* generator) : m_choice(generator)
{
    assert(n >= 0);
    m_available.assign(n > 0 ? static_cast<std::size_t>(n) : 0u, 1);
}

int RandomDeck::Draw()
{
    // Each remaining slot costs one draw, so a deck of 3 uses 3, 2 and then 1. An empty deck uses
    // none and returns -1.
    m_choice.Reset(1);
    int result = -1;
    for (std::size_t i = 0; i < m_available.size(); ++i)
    {
        if (!m_available[i])
            continue;
        if (m_choice.Offer())
            result = static_cast<int>(i);
    }
    if (result >= 0)
        m_available[static_cast<std::size_t>(result)] = 0;
    return result;
}
