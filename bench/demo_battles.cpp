// The demo battle played by the automatic opponent on both sides, without a
// window, once per seed: one line per battle with the winner, the victory
// level, the last turn played, the objectives the attacker took from the
// defender and both sides' losses, then a summary against the balance the
// demo is made for (each side wins at least 5 of the 20 battles, none ends
// before turn 8, the attacker takes a held objective in at least half).
//
//   demo_battles [--folder DIR] [--first N] [--last N] [--no-fog] [--check] [--map]
//
// The folder defaults to the demo battle of the source tree; seeds 1 to 20,
// both sides under fog of war. --check makes the exit status 1 when the
// balance is missed; --map draws after each battle where the units stand
// (0 and 1 the sides, * an objective, A and B an objective held by side 0 or 1).

#include "AiTurnDriver.h"
#include "Control.h"
#include "PhaseFlow.h"
#include "PlaybackSink.h"

#include "GameFiles.h"
#include "GameNames.h"
#include "Objective.h"
#include "Random.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{

constexpr int kMaxSteps = 200000;

// The engine's playback points go nowhere; only the actions are counted.
class CountingSink : public PlaybackSink
{
public:
    void FireResult(HexPos, HexPos, int, const String&, bool, int) override { ++fires; }
    void MovePlayed(const AIMoveResult&, const List<HexPos>&) override { ++moves; }
    void CounterMoved(HexPos, HexPos, const Selection&, bool) override { ++moves; }
    void AssaultPlayed(HexPos, const String&) override { ++assaults; }
    void Error(const String& text) override { errors += std::string(text.c_str()) + "\n"; }

    int fires = 0;
    int moves = 0;
    int assaults = 0;
    std::string errors;
};

struct Battle
{
    std::uint32_t seed = 0;
    std::string failure;
    int level = -1;
    int lastTurn = 0;
    int attacker = 0;
    // Objectives the defender held at the start: taken by the attacker at
    // some phase end, and held by the attacker at the end.
    std::vector<std::pair<int, int>> takenEver;
    std::vector<std::pair<int, int>> heldAtEnd;
    int losses[2][LossRowCount] = {};
    long long points = 0;
    std::string map;  // where the units stand at the end
    int capHits = 0;
    CountingSink sink;
    std::unique_ptr<Control> engine;  // as the battle ended
};

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int OwnerSide(const Control& e, int x, int y)
{
    const Objective& o = e.ObjectiveAt(x, y);
    return o.owner < 0 ? -1 : SideOfNationality(o.owner);
}

bool Counts(const Objective& o)
{
    return o.type != Objective::None && o.type != Objective::Exit;
}

// The points the victory level is read from: the first side's objective
// points and scored points, with the losses' points of both sides.
long long Points(const Control& e)
{
    int counts[10];
    int points[10];
    e.GetTallies(counts, points);
    long long net[2] = {0, 0};
    for (int side = 0; side < 2; ++side)
    {
        for (int row = 0; row < LossRowCount; ++row)
            net[side] += points[side + 2 * row];
        net[side] -= points[8 + side];
    }
    const int first = e.FirstSide() == 1 ? 1 : 0;
    return e.VictoryPoints() + net[1 - first] - net[first];
}

Battle Play(const std::string& folder, std::uint32_t seed, bool fog)
{
    Battle b;
    b.seed = seed;
    SetSeedProvider([seed] { return seed; });
    auto engine = std::make_unique<Control>();
    SeedRandom(seed);
    std::istringstream scenario(FileText(folder + "/demo.scn"));
    if (!engine->StartScenario(scenario, 0, {1, 1}, {fog, fog}))
    {
        b.failure = std::string("the scenario was not read: ") + engine->ReadError().c_str();
        SetSeedProvider(nullptr);
        return b;
    }
    Control& e = *engine;
    // The attacker is the side that holds fewer objective points.
    int points[2] = {0, 0};
    std::vector<std::pair<int, int>> defended;
    for (int x = 0; x < e.Width(); ++x)
        for (int y = 0; y < e.Height(); ++y)
        {
            const Objective& o = e.ObjectiveAt(x, y);
            const int side = OwnerSide(e, x, y);
            if (Counts(o) && IsSide(side))
                points[side] += o.points;
        }
    b.attacker = points[0] <= points[1] ? 0 : 1;
    const int defender = 1 - b.attacker;
    for (int x = 0; x < e.Width(); ++x)
        for (int y = 0; y < e.Height(); ++y)
            if (Counts(e.ObjectiveAt(x, y)) && OwnerSide(e, x, y) == defender)
                defended.emplace_back(x, y);
    std::set<std::pair<int, int>> ever;
    auto look = [&] {
        for (const auto& h : defended)
            if (OwnerSide(e, h.first, h.second) == b.attacker)
                ever.insert(h);
    };

    PhaseFlow flow(e, b.sink);
    // As the window does after reading a new scenario: the first phase's
    // barrages and random support calls.
    flow.FireRollingBarrages();
    flow.CallRandomSupport();
    AiTurnDriver driver(flow);
    int steps = 0;
    for (; steps < kMaxSteps; ++steps)
    {
        const int turn = e.TurnNumber();
        const AiTurnDriver::StepResult result = driver.Step();
        if (result == AiTurnDriver::StepResult::Action)
            continue;
        look();
        if (result == AiTurnDriver::StepResult::BattleOver)
        {
            b.lastTurn = turn;
            break;
        }
        if (result != AiTurnDriver::StepResult::PhaseEnded)
        {
            b.failure = "the driver stopped before the battle's end";
            break;
        }
    }
    if (steps >= kMaxSteps)
        b.failure = "the battle did not end within the step limit";
    b.level = flow.VictoryResult();
    b.capHits = driver.CapHits();
    b.points = Points(e);
    for (int y = 0; y < e.Height(); ++y)
    {
        for (int x = 0; x < e.Width(); ++x)
        {
            const int side = SideOfNationality(e.HexNationality(x, y));
            const Objective& o = e.ObjectiveAt(x, y);
            char c = Counts(o) ? '*' : '.';
            if (IsSide(side) && !e.StackAt(x, y).IsEmpty())
                c = Counts(o) ? static_cast<char>('A' + side) : static_cast<char>('0' + side);
            b.map += c;
        }
        b.map += '\n';
    }
    b.takenEver.assign(ever.begin(), ever.end());
    for (const auto& h : defended)
        if (OwnerSide(e, h.first, h.second) == b.attacker)
            b.heldAtEnd.push_back(h);
    for (int side = 0; side < 2; ++side)
        for (int row = 0; row < LossRowCount; ++row)
            b.losses[side][row] = e.LossCount(row, side);
    SetSeedProvider(nullptr);
    b.engine = std::move(engine);
    return b;
}

// The hexes, an objective to be captured marked "c".
std::string Hexes(const Control& e, const std::vector<std::pair<int, int>>& hexes)
{
    if (hexes.empty())
        return "-";
    std::ostringstream out;
    for (std::size_t i = 0; i < hexes.size(); ++i)
    {
        const auto [x, y] = hexes[i];
        out << (i ? " (" : "(") << x << ',' << y << ')';
        if (e.ObjectiveAt(x, y).type == Objective::Capture)
            out << 'c';
    }
    return out.str();
}

// Whether the attacker took a held objective (not one to be captured).
bool TookHeld(const Control& e, const std::vector<std::pair<int, int>>& hexes)
{
    for (const auto& [x, y] : hexes)
        if (e.ObjectiveAt(x, y).type == Objective::Held)
            return true;
    return false;
}

std::string Winner(int level)
{
    if (level == 3 || level == 4)
        return "side 0";
    if (level == 0 || level == 1)
        return "side 1";
    return level == 2 ? "draw" : "?";
}

void Usage()
{
    std::fprintf(stderr, "usage: demo_battles [--folder DIR] [--first N] [--last N] [--no-fog] [--check] [--map]\n");
}

} // namespace

int main(int argc, char** argv)
{
    std::string folder = std::string(TORVALE_SOURCE_DIR) + "/data/demo";
    long first = 1;
    long last = 20;
    bool fog = true;
    bool check = false;
    bool maps = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        auto number = [&](long& out) {
            if (i + 1 >= argc)
                return false;
            char* end = nullptr;
            out = std::strtol(argv[++i], &end, 10);
            return end && *end == '\0' && out >= 0 && out <= 0x7fffffffL;
        };
        if (arg == "--folder" && i + 1 < argc)
            folder = argv[++i];
        else if (arg == "--first" && number(first))
            continue;
        else if (arg == "--last" && number(last))
            continue;
        else if (arg == "--no-fog")
            fog = false;
        else if (arg == "--check")
            check = true;
        else if (arg == "--map")
            maps = true;
        else
        {
            Usage();
            return 2;
        }
    }
    if (first > last)
    {
        Usage();
        return 2;
    }
    GameFiles::SetGameFolder(folder);

    const auto start = std::chrono::steady_clock::now();
    std::printf("%4s %3s  %-6s %5s %6s %4s  %-32s %-32s %-15s %-15s %5s %5s %4s\n", "seed", "scr", "winner", "level",
                "points", "turn", "objectives taken", "held at the end", "losses side 0", "losses side 1", "fires",
                "moves", "asl");
    std::printf("%4s %3s  %-6s %5s %6s %4s  %-32s %-32s %-15s %-15s\n", "", "", "", "", "", "", "", "",
                "veh/men/ldr/gun", "veh/men/ldr/gun");
    int wins[2] = {0, 0};
    int draws = 0;
    int earliest = 1 << 30;
    int takenBattles = 0;
    int battles = 0;
    bool sound = true;
    for (long seed = first; seed <= last; ++seed)
    {
        const Battle b = Play(folder, static_cast<std::uint32_t>(seed), fog);
        ++battles;
        if (!b.failure.empty() || b.capHits != 0 || !b.sink.errors.empty())
        {
            std::printf("%4ld  failed: %s%s%s\n", seed, b.failure.c_str(), b.capHits ? " (action cap hit)" : "",
                        b.sink.errors.c_str());
            sound = false;
            continue;
        }
        char losses[2][32];
        for (int side = 0; side < 2; ++side)
            std::snprintf(losses[side], sizeof losses[side], "%d/%d/%d/%d", b.losses[side][LossVehicles],
                          b.losses[side][LossMen], b.losses[side][LossLeaders], b.losses[side][LossGuns]);
        std::printf("%4ld %3d  %-6s %5d %6lld %4d  %-32s %-32s %-15s %-15s %5d %5d %4d\n", seed,
                    b.engine->CurrentScriptIndex() + 1, Winner(b.level).c_str(), b.level, b.points, b.lastTurn, Hexes(*b.engine, b.takenEver).c_str(), Hexes(*b.engine, b.heldAtEnd).c_str(), losses[0], losses[1],
                    b.sink.fires, b.sink.moves, b.sink.assaults);
        if (maps)
            std::printf("%s", b.map.c_str());
        if (b.level >= 3)
            ++wins[0];
        else if (b.level == 2)
            ++draws;
        else if (b.level >= 0)
            ++wins[1];
        if (b.lastTurn < earliest)
            earliest = b.lastTurn;
        if (TookHeld(*b.engine, b.takenEver))
            ++takenBattles;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("side 0 wins %d, side 1 wins %d, draws %d; earliest end turn %d; attacker took a held objective in %d "
                "of %d; %.1f s\n",
                wins[0], wins[1], draws, battles ? earliest : 0,
                takenBattles, battles, seconds);
    const bool balanced = sound && wins[0] >= 5 && wins[1] >= 5 && earliest >= 8 && 2 * takenBattles >= battles;
    std::printf("balance %s\n", balanced ? "met" : "missed");
    return check && !balanced ? 1 : 0;
}
