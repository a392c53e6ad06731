// The network session on loopback: a host and two callers in this process,
// each session on its own network thread over real sockets.
//
// FullStateToBothCallers: the time from the host sending the full state of
// the 200 x 200 benchmark battle (2,000 counters; "s", the side, a line feed
// and the engine's battle text) to both callers holding it (target: under
// 1 s). RelayedMessages: a caller sends 1,000 small texts to all; the time
// until the host and the other caller hold all of them, checked in order
// (target: at least 5,000 messages a second, "msgs_per_s").
#include "DirectPlaySession.h"

#include "../tests/engine/fixtures/BattleFixtures.h"
#include "GameFiles.h"
#include "Item.h"
#include "Map.h"
#include "UnitItem.h"
#include "Units.h"
#include "WeaponUnit.h"

#include "system/Profile.h"
#include "window/Application.h"
#include "window/Window.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

const char* const Loads = "4 0 8 0 6 0 -1 -1 -1 0 0 Rifle Ball\n20 10 12 2 6 1 -1 -1 -1 1 1 Shell\n";
const char* const Weapons = "2 6 0 0 1 1 Rifle\nRifle Ball\n0 6 4 8 2 1 Field Gun\nShell\n";
const char* const Vehicles = "10 2 20 10 4 6 0 1 1 0 Truck\n60 4 12 0 6 6 1 2 2 1 Tank\nField Gun\n";

// The benchmark battle of the battle-file benchmark: companies of ten
// (eight squads, a truck, a tank) on a 200 x 200 map, two counters to a hex.
std::string OrderText(int perSide)
{
    std::ostringstream out;
    out << "2 1000000\n";
    int id = 1;
    for (const char* nation : {"Republican", "Nationalist"})
    {
        out << nation << " B " << id++ << " Battalion\n    Begin\n";
        for (int placed = 0; placed < perSide; placed += 10)
        {
            out << "    C " << id++ << " Company\n        Begin\n";
            for (int k = 0; k < 8; ++k)
                out << "        S " << id++ << " 8 4 1 0 Squad\n";
            out << "        V " << id++ << " 4 Truck\n";
            out << "        V " << id++ << " 5 Tank\n";
            out << "        End\n";
        }
        out << "    End\n";
    }
    return out.str();
}

Map BuildMap(int size)
{
    Map map(size, size);
    for (int x = 0; x < size; ++x)
        for (int y = 0; y < size; ++y)
        {
            Hex& hex = map.HexAt(x, y);
            hex.terrain = (x * 7 + y * 3) % TerrainTypeCount;
            hex.level = (x / 9 + y / 11) % Map::LevelCount;
            if (y % 5 == 0)
                hex.features[FeatureTrail] = DirectionMask(Direction::Up | Direction::Dn);
        }
    return map;
}

std::string FullStateText()
{
    constexpr int size = 200, counters = 2000;
    battle_fixtures::TempGameFolder folder("bench-net-" + std::to_string(size));
    folder.Write("Loads.dat", Loads);
    folder.Write("Weapons.dat", Weapons);
    folder.Write("Vehicles.dat", Vehicles);
    folder.Write("battle.map", battle_fixtures::MapFileText(BuildMap(size)));
    folder.Write("battle.oob", OrderText(counters / 2));
    GameFiles::SetGameFolder(folder.Root());
    Units units;
    std::istringstream header(
        "16\nBenchmark battle\n1944 6 3 7 0 0 1 12 12\n-10 0 10 20 -1 0\n"
        "0 0 0 0 0 0 0 0 0 0 0 0\n0 0 0 0 0 0 0 0 0 0 0 0\n"
        "0 0 50 0 0 0 0 0 0 0 0 0 0 0 0 0\nbattle.map\nbattle.oob\n\n0\n1 0\n0 100 Main\n");
    if (!units.ReadScenarioFile(header, true))
    {
        std::fprintf(stderr, "benchmark battle: %s\n", units.ReadError().c_str());
        std::abort();
    }
    int placed = 0, cell = 0;
    const int cells = size * size;
    const int stride = std::max(1, cells / (counters / 2 + 1));
    List<Item*> items;
    units.Order().FindByName("", items);
    for (const ListNode<Item*>* node = items.First(); node && placed < counters; node = node->next)
    {
        Item* item = node->value;
        if (!item->IsUnit() || item->Id() < 0)
            continue;
        const int hex = (cell / 2) * stride % cells;
        Counter counter(static_cast<UnitItem*>(item));
        counter.SetFacing(Direction::DnR);
        units.PlaceCounter(counter, hex / size, hex % size);
        ++placed;
        ++cell;
        if (const List<WeaponUnit*>* contents = static_cast<UnitItem*>(item)->Contents())
            for (const ListNode<WeaponUnit*>* weapon = contents->First(); weapon; weapon = weapon->next)
                units.StackAt(hex / size, hex % size).Append(Counter(static_cast<UnitItem*>(weapon->value)));
    }
    for (int i = 0; i < cells; i += 37)
    {
        const int x = i / size, y = i % size;
        units.SetSpotted(i % 2, x, y, 1 + i % 2);
        units.SetHexFlags(x, y, HexTrench);
        if (i % 3 == 0)
            units.ObjectiveAt(x, y) = Objective{10, Objective::Held, false, 41};
        if (i % 5 == 0)
            units.SetWorks(x, y, DirectionMask(Direction::Up));
    }
    for (int s = 0; s < units.ScriptCount(); ++s)
        for (int w = 0; w < counters / 20; ++w)
        {
            Waypoint waypoint;
            waypoint.organisation = items.First()->value;
            waypoint.step = w + 1;
            waypoint.hex = HexPos(w % size, (w * 3) % size);
            units.Script(s).waypoints.Append(waypoint);
        }
    std::ostringstream out;
    units.WriteBattleFile(out);
    GameFiles::SetGameFolder(std::filesystem::path());
    return "s 0\n" + out.str();
}

// Takes every text of its session as the notices come, and counts them.
class Receiver : public platform::Window
{
public:
    DirectPlaySession* session = nullptr;
    std::vector<std::string> texts;
    std::size_t joined = 0;

    void OnMessage(unsigned id, platform::WParam w, platform::LParam) override
    {
        if (!session || !session->IsCurrentNotice(w))
            return;
        if (id == DirectPlaySession::kMessageNotice)
        {
            if (std::optional<SessionMessage> m = session->PopMessage())
                texts.emplace_back(m->text.c_str());
        }
        else if (id == DirectPlaySession::kJoinedNotice)
        {
            session->PopPlayerName();
            session->PopPlayerId();
            ++joined;
        }
    }
};

struct Peer
{
    explicit Peer(const char* name)
    {
        window.create(nullptr, {0, 0, 16, 16}, 0);
        session = std::make_unique<DirectPlaySession>(window.handle());
        window.session = session.get();
        ok = session->Initialize() && session->CreateDeviceAddress() && session->SetPlayerName(name);
    }
    Receiver window;
    std::unique_ptr<DirectPlaySession> session;
    bool ok = false;
};

// A host and two callers, joined and told of each other.
struct Game
{
    Game()
    {
        ok = host.ok && a.ok && b.ok && host.session->Host("Benchmark");
        const String address = ("127.0.0.1:" + std::to_string(host.session->ListenPort())).c_str();
        for (Peer* caller : {&a, &b})
            ok = ok && caller->session->EnumHosts(address) && caller->session->Connect();
        ok = ok &&
             Pump([&] { return host.window.joined == 2 && a.window.joined == 2 && b.window.joined == 2; });
    }
    // Runs the event loop until the condition holds; false after a minute.
    static bool Pump(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done())
        {
            platform::processEvents();
            if (std::chrono::steady_clock::now() > end)
                return false;
        }
        return true;
    }
    Peer host{"Host"}, a{"Anna"}, b{"Bo"};
    bool ok = false;
};

Game& TheGame()
{
    static bool prepared = []
    {
        // Settings of the benchmark's own, any free port.
        const std::filesystem::path config =
            std::filesystem::temp_directory_path() / "torvale-bench-net-config";
        std::filesystem::create_directories(config);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        if (!getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        platform::ensureApplication();
        platform::Profile::setApplicationName("torvale-bench-net");
        platform::Profile::writeInt("Network", "port", 0);
        return true;
    }();
    (void)prepared;
    static Game game;
    return game;
}

void FullStateToBothCallers(benchmark::State& state)
{
    static const std::string text = FullStateText();
    Game& game = TheGame();
    if (!game.ok)
    {
        state.SkipWithError("the loopback game did not start");
        return;
    }
    if (text.size() > DirectPlaySession::kMaxText)
    {
        state.SkipWithError("the battle's state is over the text limit");
        return;
    }
    const String message = text.c_str();
    for (auto _ : state)
    {
        game.a.window.texts.clear();
        game.b.window.texts.clear();
        if (!game.host.session->SendText(0, message) ||
            !Game::Pump([&] { return !game.a.window.texts.empty() && !game.b.window.texts.empty(); }))
        {
            state.SkipWithError("the state did not arrive");
            return;
        }
        if (game.a.window.texts[0] != text || game.b.window.texts[0] != text)
        {
            state.SkipWithError("the state arrived changed");
            return;
        }
    }
    state.counters["state_MB"] = static_cast<double>(text.size()) / 1e6;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void RelayedMessages(benchmark::State& state)
{
    constexpr int kMessages = 1000;
    Game& game = TheGame();
    if (!game.ok)
    {
        state.SkipWithError("the loopback game did not start");
        return;
    }
    std::vector<String> messages;
    for (int i = 0; i < kMessages; ++i)
        messages.emplace_back(("c 0 0 Anna: message " + std::to_string(i)).c_str());
    for (auto _ : state)
    {
        game.host.window.texts.clear();
        game.b.window.texts.clear();
        for (const String& m : messages)
            if (!game.a.session->SendText(0, m))
            {
                state.SkipWithError("a send failed");
                return;
            }
        if (!Game::Pump(
                [&] {
                    return game.host.window.texts.size() == kMessages &&
                           game.b.window.texts.size() == kMessages;
                }))
        {
            state.SkipWithError("the messages did not arrive");
            return;
        }
        for (int i = 0; i < kMessages; ++i)
            if (game.b.window.texts[static_cast<std::size_t>(i)] !=
                    messages[static_cast<std::size_t>(i)].c_str() ||
                game.host.window.texts[static_cast<std::size_t>(i)] !=
                    messages[static_cast<std::size_t>(i)].c_str())
            {
                state.SkipWithError("the messages arrived out of order");
                return;
            }
    }
    state.counters["msgs_per_s"] =
        benchmark::Counter(static_cast<double>(kMessages), benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(FullStateToBothCallers)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RelayedMessages)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
