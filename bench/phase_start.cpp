// A whole phase start on the 200 x 200 benchmark battle: arrivals, releases
// and withdrawals, the cleanup of lights, smoke and zones, gas, the spotting
// update with the hidden flags, command tests and recovery, triggered
// releases and timers, for the side to move. The battle is started once (the
// scenario start with its spotting rebuild); each iteration then runs one
// phase start and, untimed, the advance to the other side's phase.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "Column.h"
#include "GameFiles.h"
#include "Random.h"

namespace
{

std::unique_ptr<Column> StartedBattle()
{
    GameFiles::SetGameFolder(std::filesystem::path(TORVALE_BINARY_DIR) / "bench-battles");
    SetSeedProvider([] { return 0x2b2b0000u; });
    SeedRandom(31u);
    auto engine = std::make_unique<Column>();
    std::ifstream in(std::filesystem::path(TORVALE_BINARY_DIR) / "bench-battles" / "bench-200x200.scn");
    if (!engine->StartScenario(in, 0))
    {
        std::fprintf(stderr, "cannot start the benchmark battle: %s\n", engine->ReadError().c_str());
        return nullptr;
    }
    return engine;
}

void PhaseStart(benchmark::State& state)
{
    std::unique_ptr<Column> engine = StartedBattle();
    if (!engine)
    {
        state.SkipWithError("the benchmark battle could not be started");
        return;
    }
    std::size_t changed = 0;
    for (auto _ : state)
    {
        List<ArrivalNotice> arrivals;
        List<int> releases;
        List<int> withdrawals;
        List<HexPos> hexes;
        const String text = engine->BeginPhase(arrivals, releases, withdrawals, hexes);
        benchmark::DoNotOptimize(text.c_str());
        changed = static_cast<std::size_t>(hexes.Count());
        state.PauseTiming();
        if (!engine->AdvancePhase())
        {
            engine = StartedBattle();
            if (!engine)
            {
                state.SkipWithError("the benchmark battle could not be started again");
                return;
            }
        }
        state.ResumeTiming();
    }
    state.counters["changed_hexes"] = static_cast<double>(changed);
}

}  // namespace

BENCHMARK(PhaseStart)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
