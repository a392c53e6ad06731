// The phase-start rebuild of both sides' spotted grids on the benchmark
// battles (30 x 20, 100 x 60, 300 x 300) at visibility 20 and 50: the layer's
// rebuild (occupied hexes in order, sight answers kept for the rebuild,
// tests skipped where their answer cannot change the grids) against the
// plain rebuild, timed in turn in the same run, with the number of sight
// tests each asks. Before timing, both rebuilds must give the same grids.
//
// The benchmark battles deploy the sides at opposite ends of the map, so at
// the start most of them see no enemy at all; the "Contact" rows add random
// 100 x 60 battlefields where units of both sides stand everywhere (one hex
// in twelve), as in the middle of a battle.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../tests/engine/fixtures/RulesFixture.h"
#include "../tests/engine/fixtures/SightMaps.h"
#include "BenchRatio.h"
#include "GameFiles.h"
#include "ReferenceSpotting.h"
#include "Spotted.h"

namespace
{

using SpottedEngine = rulestest::Engine<Spotted>;

std::vector<int> Grids(const SpottedEngine& engine)
{
    std::vector<int> cells;
    for (int side = 0; side < 2; ++side)
        for (int x = 0; x < engine.Width(); ++x)
            for (int y = 0; y < engine.Height(); ++y)
                cells.push_back(engine.SpottedValue(side, x, y));
    return cells;
}

// The battle at the visibility, its units hidden where they may hide, after
// checking that both rebuilds give the same grids. Kept for the program's
// life.
SpottedEngine& Prepared(const std::string& name, std::unique_ptr<SpottedEngine> engine, int visibility)
{
    engine->SetVisibility(visibility);
    engine->HideAllUnits();
    engine->RecomputeSpotting();
    const std::vector<int> fast = Grids(*engine);
    ReferenceRecomputeSpotting(*engine);
    if (Grids(*engine) != fast)
    {
        std::fprintf(stderr, "the rebuilds differ on %s at visibility %d\n", name.c_str(), visibility);
        std::exit(1);
    }
    return *engine.release();
}

// The battle of that size, read once, at the visibility asked for.
SpottedEngine& Battle(const std::string& size, int visibility)
{
    static std::map<std::string, std::unique_ptr<SpottedEngine>> battles;
    const std::string key = size + "/" + std::to_string(visibility);
    auto found = battles.find(key);
    if (found != battles.end())
        return *found->second;
    const std::filesystem::path folder = std::filesystem::path(TORVALE_BINARY_DIR) / "bench-battles";
    const std::filesystem::path previous = GameFiles::Game().Root();
    GameFiles::SetGameFolder(folder);
    auto engine = std::make_unique<SpottedEngine>();
    std::ifstream in(folder / ("bench-" + size + ".scn"));
    if (!in || !engine->ReadScenarioFile(in, true))
    {
        std::fprintf(stderr, "cannot read bench-%s.scn in %s (build the target torvale_bench_battles): %s\n",
                     size.c_str(), folder.c_str(), engine->ReadError().c_str());
        std::exit(1);
    }
    GameFiles::SetGameFolder(previous);
    SpottedEngine& prepared = Prepared(key, std::move(engine), visibility);
    battles[key].reset(&prepared);
    return prepared;
}

// A random 100 x 60 battlefield with both sides mixed.
SpottedEngine& Contact(int visibility)
{
    static std::map<int, std::unique_ptr<SpottedEngine>> battles;
    auto found = battles.find(visibility);
    if (found != battles.end())
        return *found->second;
    auto engine = std::make_unique<SpottedEngine>();
    engine->Build(sightmaps::RandomMapText(100, 60, 41));
    sightmaps::ScatterBattleState(*engine, 42, 12);
    SpottedEngine& prepared = Prepared("contact", std::move(engine), visibility);
    battles[visibility].reset(&prepared);
    return prepared;
}



void Measure(benchmark::State& state, SpottedEngine& engine)
{
    double fastSeconds = 0;
    double plainSeconds = 0;
    long long fastTests = 0;
    long long plainTests = 0;
    for (auto _ : state)
    {
        engine.ResetSightTestCount();
        const std::clock_t start = std::clock();
        engine.RecomputeSpotting();
        const std::clock_t middle = std::clock();
        fastTests += engine.SightTestCount();
        engine.ResetSightTestCount();
        ReferenceRecomputeSpotting(engine);
        const std::clock_t end = std::clock();
        plainTests += engine.SightTestCount();
        fastSeconds += static_cast<double>(middle - start) / CLOCKS_PER_SEC;
        plainSeconds += static_cast<double>(end - middle) / CLOCKS_PER_SEC;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["fast_ms"] = 1000.0 * fastSeconds / n;
    state.counters["plain_ms"] = 1000.0 * plainSeconds / n;
    state.counters["fast_tests"] = static_cast<double>(fastTests) / n;
    state.counters["plain_tests"] = static_cast<double>(plainTests) / n;
    state.counters["ratio"] = fastSeconds > 0 ? plainSeconds / fastSeconds : 0;
}

void Compare(benchmark::State& state, const char* size, int visibility)
{
    Measure(state, Battle(size, visibility));
}

void CompareContact(benchmark::State& state, int visibility)
{
    Measure(state, Contact(visibility));
}

BENCHMARK_CAPTURE(Compare, 30x20/20, "30x20", 20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Compare, 30x20/50, "30x20", 50)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Compare, 100x60/20, "100x60", 20)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(Compare, 100x60/50, "100x60", 50)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Compare, 300x300/20, "300x300", 20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Compare, 300x300/50, "300x300", 50)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CompareContact, Contact/100x60/20, 20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CompareContact, Contact/100x60/50, 50)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return benchratio::Main(argc, argv);
}
