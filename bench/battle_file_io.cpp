// Reading and writing a battle file at two sizes: a 200 x 200 map with 2,000
// counters, and one a quarter of its size (100 x 100, 500 counters). Each
// battle is built in code: its map and order-of-battle files are written to a
// scratch game folder, and the battle file is what the engine writes for it.
// The read includes the map and order-of-battle files that the battle names.
// Each benchmark reports the time per megabyte of file ("s_per_MB"): the
// large battle should stay within 1.5 times the small one's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "BenchmarkBattle.h"

namespace
{

using benchmark_battle::Battle;
using benchmark_battle::BuildBattle;

const Battle& BattleOfSize(int size)
{
    static Battle large = BuildBattle(200, 2000);
    static Battle small = BuildBattle(100, 500);
    return size == 200 ? large : small;
}

void ReportPerMegabyte(benchmark::State& state, std::size_t bytes)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["s_per_MB"] =
        benchmark::Counter(static_cast<double>(bytes) / 1e6, benchmark::Counter::kIsIterationInvariantRate |
                                                                 benchmark::Counter::kInvert);
    state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
}

void ReadBattle(benchmark::State& state)
{
    const Battle& battle = BattleOfSize(static_cast<int>(state.range(0)));
    GameFiles::SetGameFolder(battle.folder->Root());
    Units units;
    for (auto _ : state)
    {
        std::istringstream in(battle.text);
        if (!units.ReadBattleFile(in))
            state.SkipWithError(units.ReadError().c_str());
        benchmark::DoNotOptimize(units.StackAt(0, 0).First());
    }
    ReportPerMegabyte(state, battle.fileBytes);
}

void WriteBattle(benchmark::State& state)
{
    const Battle& battle = BattleOfSize(static_cast<int>(state.range(0)));
    GameFiles::SetGameFolder(battle.folder->Root());
    Units units;
    std::istringstream in(battle.text);
    if (!units.ReadBattleFile(in))
        state.SkipWithError(units.ReadError().c_str());
    for (auto _ : state)
    {
        std::ostringstream out;
        units.WriteBattleFile(out);
        benchmark::DoNotOptimize(out.tellp());
    }
    ReportPerMegabyte(state, battle.text.size());
}

}  // namespace

BENCHMARK(ReadBattle)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteBattle)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
