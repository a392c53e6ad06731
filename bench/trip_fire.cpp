// The opportunity-fire check of one move step on the 200 x 200 benchmark
// battle: after a stack of the side to move enters a hex, the mines of the
// hex are checked and the square of 41 x 41 hexes around it is searched for
// an enemy weapon that would fire (one draw per hex, the firer tests where
// the chance allows). Two kinds of step, each run over its hexes in turn as
// consecutive steps of play would:
//   Held     the hexes the side to move holds as the battle is read (the
//            sides start far apart: no enemy within the square);
//   Contact  a team of the side to move entering empty hexes 2 to 12 columns
//            short of the enemy's front line, every third row (enemies in
//            the square, firer tests with their sight lines).
// A search that finds a fire leaves it pending and the next step's search
// drops it; no fire is made, so the battle stays as read. Reported: the time
// per step, the firer tests per step and the share of steps that found one.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "Command.h"
#include "GameFiles.h"
#include "GameNames.h"
#include "Random.h"
#include "Item.h"
#include "Selection.h"
#include "UnitItem.h"

namespace
{

struct Battle
{
    std::unique_ptr<Command> engine;
    std::vector<HexPos> held;     // the hexes the side to move holds
    std::vector<HexPos> contact;  // empty hexes short of the enemy's front
    UnitItem* team = nullptr;     // a team of the side to move
};

Battle* ReadBattle()
{
    static std::unique_ptr<Battle> battle;
    static bool tried = false;
    if (tried)
        return battle.get();
    tried = true;
    const std::filesystem::path folder = std::filesystem::path(TORVALE_BINARY_DIR) / "bench-battles";
    GameFiles::SetGameFolder(folder);
    auto b = std::make_unique<Battle>();
    b->engine = std::make_unique<Command>();
    std::ifstream in(folder / "bench-200x200.scn");
    if (!b->engine->ReadScenarioFile(in, true))
    {
        std::fprintf(stderr, "cannot read the 200 x 200 benchmark battle: %s\n", b->engine->ReadError().c_str());
        return nullptr;
    }
    Command& e = *b->engine;
    e.CheckEnemyVehicles();
    int front = e.Width();
    for (int x = 0; x < e.Width(); ++x)
        for (int y = 0; y < e.Height(); ++y)
        {
            if (e.StackAt(x, y).IsEmpty())
                continue;
            const int side = SideOfNationality(e.HexNationality(x, y));
            if (side == e.Side())
            {
                b->held.push_back(HexPos(x, y));
                for (const ListNode<Counter>* n = e.StackAt(x, y).First(); n && !b->team; n = n->next)
                    if (n->value.GetItem() && n->value.GetItem()->Kind() == KindTeam)
                        b->team = n->value.GetItem();
            }
            else if (side == OtherSide(e.Side()) && x < front)
            {
                front = x;
            }
        }
    for (int x = std::max(0, front - 12); x <= front - 2; ++x)
        for (int y = 0; y < e.Height(); y += 3)
            if (e.StackAt(x, y).IsEmpty())
                b->contact.push_back(HexPos(x, y));
    if (b->held.empty() || b->contact.empty() || !b->team)
        return nullptr;
    battle = std::move(b);
    return battle.get();
}

void OpportunityFirePerStep(benchmark::State& state, bool contact)
{
    Battle* battle = ReadBattle();
    if (!battle)
    {
        state.SkipWithError("the benchmark battle could not be read (build torvale_bench_battles)");
        return;
    }
    Command& e = *battle->engine;
    const std::vector<HexPos>& hexes = contact ? battle->contact : battle->held;
    SeedRandom(20240611);
    const long long testsBefore = e.TripWireCount();
    std::size_t next = 0;
    long long steps = 0;
    long long found = 0;
    for (auto _ : state)
    {
        const HexPos hex = hexes[next];
        next = (next + 1) % hexes.size();
        if (contact)
            e.PlaceCounter(Counter(battle->team), hex.x, hex.y);
        const Selection movers = Selection::All(hex, e.StackAt(hex.x, hex.y).Count());
        if (e.CheckMineAttack(movers))
            benchmark::DoNotOptimize(e.IsMinePending());
        const bool fire = e.FindTripFire(hex);
        benchmark::DoNotOptimize(fire);
        found += fire ? 1 : 0;
        ++steps;
        if (contact)
            e.StackAt(hex.x, hex.y).Clear();
    }
    state.counters["firer_tests/step"] =
        steps > 0 ? static_cast<double>(e.TripWireCount() - testsBefore) / static_cast<double>(steps) : 0.0;
    state.counters["found/step"] = steps > 0 ? static_cast<double>(found) / static_cast<double>(steps) : 0.0;
    state.counters["hexes"] = static_cast<double>(hexes.size());
}

BENCHMARK_CAPTURE(OpportunityFirePerStep, Held, false)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK_CAPTURE(OpportunityFirePerStep, Contact, true)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
