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

#include "../BenchmarkBattle.h"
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

// The full state of the 200 x 200 benchmark battle, as the host sends it.
std::string FullStateText()
{
    const benchmark_battle::Battle battle = benchmark_battle::BuildBattle(200, 2000);
    return "s 0\n" + battle.text;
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
