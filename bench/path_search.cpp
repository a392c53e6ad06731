// Path search on the benchmark battles.
//
// Reachable hexes of a light tank (its type's speed raised to 96 in a copy
// of the data files) from the centre of the 200 x 200 battle, for movement
// left 24, 48 and 96, on the battle's map made open (all Clear), wooded (all
// Trees) and a road net (Clear, a road along every column and every rising
// diagonal): the heap form against the plain reference form. At the end the
// ratios plain / heap of each case are printed; at 96 they must be at least
// 20.
//
// Paths of a team across the 200 x 200 battle and across a 60 x 40 map
// carrying the 30 x 20 battle: open, a serpentine maze of impassable walls,
// and a target enclosed by impassable hexes; "cost_calls" is the number of
// step costs asked per search. The layer's search against the plain
// reference form, each with its draws from a generator of the same seed
// (both give the same path, nodes and draws; checked before timing). The
// plain form rescans every open node and asks every step cost again at each
// choice; here it is given each step cost remembered after the first time
// it was asked, so that its time is the search's own work, and the printed
// ratio plain / fast compares the searches.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../tests/engine/fixtures/BattleFixtures.h"
#include "../tests/reference/MinPathReference.h"
#include "Column.h"
#include "HexGeometry.h"
#include "MinPath.h"
#include "Random.h"
#include "UnitItem.h"
#include "VehicleType.h"

namespace
{

using Engine = Column;

std::string FileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A copy of the benchmark battles' folder with the light tank made fast,
// and a 60 x 40 map for the small battle.
class BenchFolder
{
public:
    BenchFolder() : m_folder("path-bench")
    {
        const std::filesystem::path from = std::filesystem::path(TORVALE_BINARY_DIR) / "bench-battles";
        for (const auto& entry : std::filesystem::directory_iterator(from))
            std::filesystem::copy_file(entry.path(), m_folder.Root() / entry.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
        const std::string vehicles = FileText(m_folder.Root() / "Vehicles.dat");
        m_folder.Write("Vehicles.dat", battle_fixtures::Replaced(vehicles, "30 3 34 0 8 5 262145 4 4 2 Light Tank",
                                                                 "30 3 96 0 8 5 262145 4 4 2 Light Tank"));
        m_folder.Write("path-60x40.map", battle_fixtures::MapFileText(Map(60, 40)));
        m_folder.Write("path-60x40.scn", battle_fixtures::Replaced(FileText(m_folder.Root() / "bench-30x20.scn"),
                                                                   "bench-30x20.map", "path-60x40.map"));
    }

private:
    battle_fixtures::TempGameFolder m_folder;
};

BenchFolder& Folder()
{
    static BenchFolder folder;
    return folder;
}

enum class Ground
{
    Open,
    Wooded,
    Roads,
    Maze,
    Enclosed,
};

const char* GroundName(Ground g)
{
    switch (g)
    {
    case Ground::Open: return "open";
    case Ground::Wooded: return "wooded";
    case Ground::Roads: return "roads";
    case Ground::Maze: return "maze";
    case Ground::Enclosed: return "enclosed";
    }
    return "?";
}

// A battle read from the folder with its map remade, the fast light tank at
// the mover's hex (the hex's stack replaced by it alone).
struct Battle
{
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    HexPos mover;
    HexPos target;
    UnitItem* tank = nullptr;  // the mover's item
};

void Remake(Engine& e, Ground ground, HexPos target)
{
    const int w = e.Width();
    const int h = e.Height();
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
        {
            Hex& hex = e.HexAt(x, y);
            hex = Hex();
            hex.terrain = ground == Ground::Wooded ? TerrainTrees : TerrainClear;
            if (ground == Ground::Roads)
            {
                hex.SetFeature(DirectionMask(Direction::Up | Direction::Dn), FeatureSecondary);
                hex.SetFeature(DirectionMask(Direction::UpR | Direction::DnL), FeatureSecondary);
            }
            // Walls across every eighth column, open alternately at the top
            // and at the bottom.
            if (ground == Ground::Maze && x % 8 == 4)
            {
                const bool openTop = (x / 8) % 2 == 0;
                if (openTop ? y > 1 : y < h - 2)
                    hex.terrain = TerrainImpassible;
            }
            e.ClearHexFlags(x, y, 0xFFFFFFFFu);
        }
    if (ground == Ground::Enclosed)
        for (Direction d = Direction::Up; d.IsValid(); d = d.Next())
        {
            const HexPos n = NeighbourHex(target.x, target.y, d);
            if (e.Contains(n.x, n.y))
                e.HexAt(n.x, n.y).terrain = TerrainImpassible;
        }
    e.MirrorHexsides();
    e.TerrainChanged();
}

// The mover: for reachable hexes the light tank from the centre, for paths a
// team from the west edge.
std::unique_ptr<Battle> ReadBattle(const char* scenario, Ground ground, bool centre)
{
    Folder();
    auto b = std::make_unique<Battle>();
    std::ifstream in(std::filesystem::path(GameFiles::Game().Root()) / scenario);
    if (!b->engine->ReadScenarioFile(in, true))
    {
        std::fprintf(stderr, "cannot read %s: %s\n", scenario, b->engine->ReadError().c_str());
        return nullptr;
    }
    Engine& e = *b->engine;
    const int w = e.Width();
    const int h = e.Height();
    b->mover = centre ? HexPos(w / 2, h / 2) : HexPos(2, h / 2);
    b->target = HexPos(w - 3, h / 2 + 1);
    Remake(e, ground, b->target);
    for (int x = 0; x < w && !b->tank; ++x)
        for (int y = 0; y < h && !b->tank; ++y)
            for (const ListNode<Counter>* n = e.StackAt(x, y).First(); n && !b->tank; n = n->next)
            {
                UnitItem* item = n->value.GetItem();
                const int kind = centre ? KindVehicle : KindTeam;
                if (item && item->Kind() == kind && SideOfNationality(item->Nationality()) == e.Side())
                    b->tank = item;
            }
    if (!b->tank)
        return nullptr;
    e.StackAt(b->mover.x, b->mover.y).Clear();
    e.PlaceCounter(Counter(b->tank), b->mover.x, b->mover.y);
    e.StackAt(b->target.x, b->target.y).Clear();
    return b;
}

Battle* CachedBattle(const char* scenario, Ground ground, bool centre)
{
    static std::map<std::string, std::unique_ptr<Battle>> battles;
    const std::string key = std::string(scenario) + GroundName(ground) + (centre ? "c" : "w");
    auto it = battles.find(key);
    if (it == battles.end())
        it = battles.emplace(key, ReadBattle(scenario, ground, centre)).first;
    return it->second.get();
}

// The tank with the given movement left.
Counter& SetBudget(Battle& b, int budget)
{
    Counter& tank = b.engine->StackAt(b.mover.x, b.mover.y).First()->value;
    tank.SetSpent(b.engine->Allowance(tank) - budget);
    return tank;
}

Battle* CachedBattle(benchmark::State& state, const char* scenario, Ground ground, bool centre)
{
    Battle* b = CachedBattle(scenario, ground, centre);
    if (!b)
        state.SkipWithError("the benchmark battle could not be read");
    return b;
}

void Reachable(benchmark::State& state, Ground ground, int budget, bool plain)
{
    Battle* found = CachedBattle(state, "bench-200x200.scn", ground, true);
    if (!found)
        return;
    Battle& b = *found;
    Engine& e = *b.engine;
    SetBudget(b, budget);
    const Selection selection(b.mover, {1});
    PathSearch search;
    search.Size(e.Width(), e.Height());
    PathMover mover;
    std::size_t nodes = 0;
    std::int64_t calls = 0;
    for (auto _ : state)
    {
        mover.SetupForCounters(e, b.mover, selection, true);
        if (plain)
        {
            std::vector<reference::ReachNode> list = reference::ReachableHexes(
                e.Width(), e.Height(), b.mover, mover.Budget(), mover.FirstMove(),
                [&](HexPos from, Direction entered, HexPos to) {
                    ++calls;
                    return mover.ReachCost(e, from, entered, to);
                });
            nodes = list.size();
            benchmark::DoNotOptimize(list.data());
        }
        else
        {
            std::vector<PathNode> list;
            search.ResetCostCalls();
            mover.Reachable(e, search, b.mover, list);
            calls += search.CostCalls();
            nodes = list.size();
            benchmark::DoNotOptimize(list.data());
        }
    }
    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["cost_calls"] =
        benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kAvgIterations);
}

// Step costs remembered per hex, entry direction and step direction, for
// the plain form; a new stamp forgets them all.
class RememberedCosts
{
public:
    RememberedCosts(int width, int height) : m_height(height), m_slots(static_cast<std::size_t>(width * height) * 42) {}

    void Forget() { ++m_stamp; }

    template <class Ask>
    int Cost(HexPos from, Direction entered, HexPos to, Ask&& ask)
    {
        const int entry = entered.IsSide() ? DirectionIndex(entered) : 6;
        const int step = DirectionIndex(Direction(from.x, from.y, to.x, to.y));
        Slot& slot = m_slots[(static_cast<std::size_t>(from.x * m_height + from.y) * 7 + static_cast<std::size_t>(entry)) *
                                 6 +
                             static_cast<std::size_t>(step)];
        if (slot.stamp != m_stamp)
        {
            slot.stamp = m_stamp;
            slot.cost = ask();
        }
        return slot.cost;
    }

private:
    struct Slot
    {
        std::uint32_t stamp = 0;
        int cost = 0;
    };
    int m_height;
    std::uint32_t m_stamp = 0;
    std::vector<Slot> m_slots;
};

// The draws of a seeded generator, counted.
class CountedDraws : public Random
{
public:
    explicit CountedDraws(std::uint32_t seed) : m_random(seed) {}
    double Next() override
    {
        ++made;
        return m_random.Next();
    }
    std::uint32_t Seed() const { return m_random.Seed(); }
    long long made = 0;

private:
    RandomSC m_random;
};

std::string PathText(const List<HexPos>& path)
{
    std::ostringstream text;
    for (const ListNode<HexPos>* n = path.First(); n; n = n->next)
        text << '(' << n->value.x << ',' << n->value.y << ')';
    return text.str();
}

std::string PathText(const std::vector<HexPos>& path)
{
    std::ostringstream text;
    for (const HexPos& h : path)
        text << '(' << h.x << ',' << h.y << ')';
    return text.str();
}

void FindPath(benchmark::State& state, const char* scenario, Ground ground, bool plain)
{
    Battle* found = CachedBattle(state, scenario, ground, false);
    if (!found)
        return;
    Battle& b = *found;
    Engine& e = *b.engine;
    const Selection selection(b.mover, {1});
    PathSearch search;
    search.Size(e.Width(), e.Height());
    PathMover mover;
    RandomSC random(2024u);
    RandomSC plainRandom(2024u);
    std::vector<PathNode> nodes;
    List<HexPos> path;
    RememberedCosts remembered(e.Width(), e.Height());
    std::int64_t plainCalls = 0;
    auto plainSearch = [&]() {
        remembered.Forget();
        return reference::FindPath(e.Width(), e.Height(), b.mover, b.target,
                                   [&](HexPos from, Direction entered, HexPos to) {
                                       return remembered.Cost(from, entered, to, [&] {
                                           ++plainCalls;
                                           return mover.PathCost(e, from, entered, to);
                                       });
                                   },
                                   plainRandom);
    };
    long long draws = 0;
    {
        // Both forms find the same path with the same draws.
        CountedDraws fastDraws(2024u);
        CountedDraws plainDraws(2024u);
        mover.SetupForCounters(e, b.mover, selection, false);
        const int left = mover.Find(e, search, fastDraws, b.mover, b.target, false, nodes, path);
        mover.SetupForCounters(e, b.mover, selection, false);
        remembered.Forget();
        const reference::PathRun run = reference::FindPath(
            e.Width(), e.Height(), b.mover, b.target,
            [&](HexPos from, Direction entered, HexPos to) {
                return remembered.Cost(from, entered, to, [&] { return mover.PathCost(e, from, entered, to); });
            },
            plainDraws);
        if (left != run.left || nodes.size() != run.nodes.size() || PathText(path) != PathText(run.path) ||
            fastDraws.made != plainDraws.made || fastDraws.Seed() != plainDraws.Seed())
        {
            state.SkipWithError("the forms found different paths");
            return;
        }
        draws = fastDraws.made;
    }
    int left = 0;
    std::size_t nodeCount = 0;
    std::size_t pathLength = 0;
    search.ResetCostCalls();
    plainCalls = 0;
    for (auto _ : state)
    {
        mover.SetupForCounters(e, b.mover, selection, false);
        if (plain)
        {
            const reference::PathRun run = plainSearch();
            left = run.left;
            nodeCount = run.nodes.size();
            pathLength = run.path.size();
        }
        else
        {
            left = mover.Find(e, search, random, b.mover, b.target, false, nodes, path);
            nodeCount = nodes.size();
            pathLength = static_cast<std::size_t>(path.Count());
        }
        benchmark::DoNotOptimize(left);
    }
    state.counters["cost_calls"] = benchmark::Counter(
        static_cast<double>(plain ? plainCalls : search.CostCalls()), benchmark::Counter::kAvgIterations);
    state.counters["nodes"] = static_cast<double>(nodeCount);
    state.counters["path"] = static_cast<double>(pathLength);
    state.counters["left"] = left;
    state.counters["draws"] = static_cast<double>(draws);
}

// Keeps each run's CPU time (steadier than the wall clock on a busy
// machine) to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            times[run.benchmark_name()] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

std::string ReachName(const char* form, Ground g, int budget)
{
    return std::string("Reachable/") + form + "/" + GroundName(g) + "/" + std::to_string(budget);
}

}  // namespace

int main(int argc, char** argv)
{
    const Ground reachGrounds[] = {Ground::Open, Ground::Wooded, Ground::Roads};
    for (Ground g : reachGrounds)
        for (int budget : {24, 48, 96})
        {
            benchmark::RegisterBenchmark(ReachName("heap", g, budget).c_str(),
                                         [=](benchmark::State& s) { Reachable(s, g, budget, false); })
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(ReachName("plain", g, budget).c_str(),
                                         [=](benchmark::State& s) { Reachable(s, g, budget, true); })
                ->Unit(benchmark::kMillisecond);
        }
    const Ground pathGrounds[] = {Ground::Open, Ground::Maze, Ground::Enclosed};
    std::vector<std::string> pathCases;
    for (const char* scenario : {"path-60x40.scn", "bench-200x200.scn"})
        for (Ground g : pathGrounds)
        {
            const std::string name = std::string(scenario[0] == 'p' ? "60x40/" : "200x200/") + GroundName(g);
            pathCases.push_back(name);
            for (bool plain : {false, true})
                benchmark::RegisterBenchmark((std::string("FindPath/") + (plain ? "plain/" : "fast/") + name).c_str(),
                                             [=](benchmark::State& s) { FindPath(s, scenario, g, plain); })
                    ->Unit(benchmark::kMillisecond);
        }

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nReachable hexes, plain / heap:\n");
    for (Ground g : reachGrounds)
        for (int budget : {24, 48, 96})
        {
            const auto heap = reporter.times.find(ReachName("heap", g, budget));
            const auto plain = reporter.times.find(ReachName("plain", g, budget));
            if (heap != reporter.times.end() && plain != reporter.times.end() && heap->second > 0)
                std::printf("  %-7s %3d: %8.1f\n", GroundName(g), budget, plain->second / heap->second);
        }
    std::printf("\nPaths, plain / fast:\n");
    for (const std::string& name : pathCases)
    {
        const auto fast = reporter.times.find("FindPath/fast/" + name);
        const auto plain = reporter.times.find("FindPath/plain/" + name);
        if (fast != reporter.times.end() && plain != reporter.times.end() && fast->second > 0)
            std::printf("  %-16s %8.1f\n", name.c_str(), plain->second / fast->second);
    }
    benchmark::Shutdown();
    return 0;
}
