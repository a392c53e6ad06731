// Line of sight without a reason text (the test spotting and the opponent
// ask) at distances 10 and 25: the layer's form (per-hex heights, hexside
// masks, tabled walks) against the plain reference form, queries per second,
// and the ratio of the two. Three grounds of 200 x 200 hexes: the broken
// valley of the 200 x 200 benchmark battle (woods, fields, villages, hills,
// a river, hedges, its units), a dense random broken ground with smoke and
// destroyed terrain where most lines end within a few hexes, and open
// ground.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <vector>

#include "../tests/engine/fixtures/SightMaps.h"
#include "BenchRatio.h"
#include "GameFiles.h"
#include "HexGeometry.h"
#include "ReferenceSight.h"
#include "Sight.h"

namespace
{

using SightEngine = rulestest::Engine<Sight>;

constexpr int MapSize = 200;
constexpr int PairCount = 8192;

struct Pair
{
    int x1, y1, x2, y2;
};

struct Ground
{
    std::unique_ptr<SightEngine> engine;
    std::vector<Pair> pairs10;
    std::vector<Pair> pairs25;
};

// Questions as the rules ask them: an observer looks at several hexes
// around it (here 8 at the distance), observers anywhere on the map.
std::vector<Pair> PairsAt(int distance, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<Pair> pairs;
    while (static_cast<int>(pairs.size()) < PairCount)
    {
        const int x1 = static_cast<int>(rng() % MapSize);
        const int y1 = static_cast<int>(rng() % MapSize);
        for (int found = 0; found < 8;)
        {
            Pair p{x1, y1, 0, 0};
            p.x2 = p.x1 - distance + static_cast<int>(rng() % static_cast<unsigned>(2 * distance + 1));
            p.y2 = p.y1 - distance + static_cast<int>(rng() % static_cast<unsigned>(2 * distance + 1));
            if (p.x2 < 0 || p.y2 < 0 || p.x2 >= MapSize || p.y2 >= MapSize ||
                HexDistance(p.x1, p.y1, p.x2, p.y2) != distance)
                continue;
            pairs.push_back(p);
            ++found;
        }
    }
    return pairs;
}

// Both forms answer every benchmarked question alike.
void CheckForms(Ground& g)
{
    ReferenceSight plain(*g.engine);
    for (const std::vector<Pair>* list : {&g.pairs10, &g.pairs25})
        for (const Pair& p : *list)
            if (g.engine->CanSee(p.x1, p.y1, p.x2, p.y2, 0) != plain.CanSee(p.x1, p.y1, p.x2, p.y2, 0))
            {
                std::fprintf(stderr, "forms differ at (%d, %d) to (%d, %d)\n", p.x1, p.y1, p.x2, p.y2);
                std::exit(1);
            }
}

Ground MakeRandomGround(bool open)
{
    Ground g;
    g.engine = std::make_unique<SightEngine>();
    g.engine->Build(sightmaps::RandomMapText(MapSize, MapSize, open ? 21 : 22, open));
    if (!open)
        sightmaps::ScatterBattleState(*g.engine, 23);
    g.engine->SetVisibility(1000);
    g.pairs10 = PairsAt(10, 31);
    g.pairs25 = PairsAt(25, 32);
    CheckForms(g);
    return g;
}

// The 200 x 200 benchmark battle written at build time.
Ground MakeBattleGround()
{
    const std::filesystem::path folder = std::filesystem::path(TORVALE_BINARY_DIR) / "bench-battles";
    const std::filesystem::path previous = GameFiles::Game().Root();
    GameFiles::SetGameFolder(folder);
    Ground g;
    g.engine = std::make_unique<SightEngine>();
    std::ifstream in(folder / "bench-200x200.scn");
    if (!in || !g.engine->ReadScenarioFile(in, true))
    {
        std::fprintf(stderr, "cannot read %s (build the target torvale_bench_battles): %s\n",
                     (folder / "bench-200x200.scn").c_str(), g.engine->ReadError().c_str());
        std::exit(1);
    }
    GameFiles::SetGameFolder(previous);
    g.engine->SetVisibility(1000);
    g.pairs10 = PairsAt(10, 33);
    g.pairs25 = PairsAt(25, 34);
    CheckForms(g);
    return g;
}

Ground& Battle()
{
    static Ground g = MakeBattleGround();
    return g;
}

Ground& Rough()
{
    static Ground g = MakeRandomGround(false);
    return g;
}

Ground& Open()
{
    static Ground g = MakeRandomGround(true);
    return g;
}

const std::vector<Pair>& PairsOf(Ground& g, int distance)
{
    return distance == 10 ? g.pairs10 : g.pairs25;
}

// Both forms over the same questions, batch by batch in turn, so that both
// meet the same machine; the counters give each one's queries per second
// (CPU time) and the ratio of the plain form's time to the layer's.
void Compare(benchmark::State& state, Ground& (*ground)(), int distance)
{
    Ground& g = ground();
    ReferenceSight plain(*g.engine);
    const std::vector<Pair>& pairs = PairsOf(g, distance);
    double fastSeconds = 0;
    double plainSeconds = 0;
    long long seen = 0;
    long long agree = 0;
    for (auto _ : state)
    {
        const std::clock_t start = std::clock();
        for (const Pair& p : pairs)
            seen += g.engine->CanSee(p.x1, p.y1, p.x2, p.y2, 0) ? 1 : 0;
        const std::clock_t middle = std::clock();
        for (const Pair& p : pairs)
            agree += plain.CanSee(p.x1, p.y1, p.x2, p.y2, 0) ? 1 : 0;
        const std::clock_t end = std::clock();
        fastSeconds += static_cast<double>(middle - start) / CLOCKS_PER_SEC;
        plainSeconds += static_cast<double>(end - middle) / CLOCKS_PER_SEC;
    }
    if (seen != agree)
        state.SkipWithError("the forms answered differently");
    const double queries = static_cast<double>(state.iterations()) * static_cast<double>(pairs.size());
    state.SetItemsProcessed(static_cast<long long>(2 * queries));
    state.counters["fast_q/s"] = fastSeconds > 0 ? queries / fastSeconds : 0;
    state.counters["plain_q/s"] = plainSeconds > 0 ? queries / plainSeconds : 0;
    state.counters["ratio"] = fastSeconds > 0 ? plainSeconds / fastSeconds : 0;
    state.counters["seen"] = static_cast<double>(seen) / queries;
}

BENCHMARK_CAPTURE(Compare, Broken/10, Battle, 10)->MinTime(2.0);
BENCHMARK_CAPTURE(Compare, Broken/25, Battle, 25)->MinTime(2.0);
BENCHMARK_CAPTURE(Compare, Dense/10, Rough, 10)->MinTime(2.0);
BENCHMARK_CAPTURE(Compare, Dense/25, Rough, 25)->MinTime(2.0);
BENCHMARK_CAPTURE(Compare, Open/10, Open, 10)->MinTime(2.0);
BENCHMARK_CAPTURE(Compare, Open/25, Open, 25)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv)
{
    return benchratio::Main(argc, argv);
}
