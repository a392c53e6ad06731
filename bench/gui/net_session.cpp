// The network session on loopback: a host and two callers in this process,
// each session on its own network thread over real sockets.
//
// FullStateToBothCallers: the time from the host sending the full state of
// the 200 x 200 benchmark battle (2,000 counters; "s", the side, a line feed
// and the engine's battle text) to both callers holding it (target: under
// 1 s). RelayedMessages: a caller sends 1,000 small texts to all; the time
// until the host and the other caller hold all of them, checked in order
// (target: at least 5,000 messages a second, "msgs_per_s"). These two run
// on links without limits. JoinToTheWholeBattle: a new caller with the
// limits of play finds the host, connects and holds the battle's full state,
// which the host sends it when it hears of it (target: under 50 ms).
// ChatFloodAtTheHost: a player on a raw socket floods a host with the limits
// of play with 50,000 chat lines at once while a caller sends one line; the
// time until the host holds the caller's line (target: under 1 s), with the
// flood's lines the host took ("flood_taken") and the growth of the
// process's resident memory over all the floods ("rss_growth_MB", target:
// under 5).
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

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
    std::uint32_t lastJoined = 0;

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
            lastJoined = session->PopPlayerId();
            ++joined;
        }
        else if (id == DirectPlaySession::kLeftNotice)
        {
            // The names and ids of the players who left share the queue.
            session->PopPlayerName();
            session->PopPlayerId();
        }
    }
};

// Links that carry whatever is sent: the benchmarks measure how fast the
// session relays, far beyond what any one player sends in play.
platform::PeerLimits Unlimited()
{
    platform::PeerLimits limits;
    limits.playerFrameBurst = limits.playerFramesPerSecond = 1e12;
    limits.playerByteBurst = limits.playerBytesPerSecond = 1e15;
    limits.playerQueuedMessages = limits.hostQueuedMessages = std::size_t{1} << 40;
    limits.playerQueuedBytes = limits.hostQueuedBytes = std::size_t{1} << 40;
    return limits;
}

struct Peer
{
    explicit Peer(const char* name, const platform::PeerLimits& limits = Unlimited())
    {
        window.create(nullptr, {0, 0, 16, 16}, 0);
        session = std::make_unique<DirectPlaySession>(window.handle(), DirectPlaySession::ApplicationGuid(),
                                                      limits);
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

void JoinToTheWholeBattle(benchmark::State& state)
{
    static const std::string text = FullStateText();
    Game& game = TheGame();
    if (!game.ok)
    {
        state.SkipWithError("the loopback game did not start");
        return;
    }
    const String message = text.c_str();
    const String address = ("127.0.0.1:" + std::to_string(game.host.session->ListenPort())).c_str();
    for (auto _ : state)
    {
        const std::size_t joinedBefore = game.host.window.joined;
        auto newcomer = std::make_unique<Peer>("Cy", platform::PeerLimits());
        if (!newcomer->ok || !newcomer->session->EnumHosts(address) || !newcomer->session->Connect() ||
            !Game::Pump([&] { return game.host.window.joined > joinedBefore; }) ||
            !game.host.session->SendText(game.host.window.lastJoined, message) ||
            !Game::Pump([&] { return !newcomer->window.texts.empty(); }))
        {
            state.SkipWithError("the newcomer did not get the battle");
            return;
        }
        if (newcomer->window.texts[0] != text)
        {
            state.SkipWithError("the battle arrived changed");
            return;
        }
        state.PauseTiming();
        newcomer.reset();
        state.ResumeTiming();
    }
}

// The process's resident memory in bytes.
double ResidentBytes()
{
    std::ifstream in("/proc/self/statm");
    double pages = 0, resident = 0;
    in >> pages >> resident;
    return resident * static_cast<double>(sysconf(_SC_PAGESIZE));
}

void ChatFloodAtTheHost(benchmark::State& state)
{
    constexpr std::size_t kFlood = 50000;
    TheGame(); // the application and the settings
    Peer host("Host", platform::PeerLimits()), anna("Anna", platform::PeerLimits());
    if (!host.ok || !anna.ok || !host.session->Host("Flooded"))
    {
        state.SkipWithError("the host did not start");
        return;
    }
    const unsigned port = host.session->ListenPort();
    const String address = ("127.0.0.1:" + std::to_string(port)).c_str();
    if (!anna.session->EnumHosts(address) || !anna.session->Connect() ||
        !Game::Pump([&] { return host.window.joined == 1; }))
    {
        state.SkipWithError("the caller did not join");
        return;
    }
    platform::PeerHello hello;
    hello.application = DirectPlaySession::ApplicationGuid();
    hello.name = "Mallory";
    const std::vector<std::uint8_t> greeting = platform::encodePeerFrame(hello);
    platform::PeerData chat;
    chat.bytes = std::string("c 0 0 Mallory: flood") + '\0';
    const std::vector<std::uint8_t> line = platform::encodePeerFrame(chat);
    std::vector<std::uint8_t> flood;
    flood.reserve(line.size() * kFlood);
    for (std::size_t i = 0; i < kFlood; ++i)
        flood.insert(flood.end(), line.begin(), line.end());
    Game::Pump([] { return true; });
    const double before = ResidentBytes();
    std::size_t taken = 0;
    int n = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const std::size_t joined = host.window.joined;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 ||
            ::send(fd, greeting.data(), greeting.size(), MSG_NOSIGNAL) !=
                static_cast<ssize_t>(greeting.size()) ||
            !Game::Pump([&] { return host.window.joined > joined; }))
        {
            ::close(fd);
            state.SkipWithError("the flooding peer did not join");
            return;
        }
        host.window.texts.clear();
        const std::string mark = "c 0 0 Anna: line " + std::to_string(++n);
        state.ResumeTiming();
        std::thread sender([&] { ::send(fd, flood.data(), flood.size(), MSG_NOSIGNAL); });
        anna.session->SendText(0, String(mark.c_str()));
        const bool heard = Game::Pump(
            [&] {
                return std::find(host.window.texts.begin(), host.window.texts.end(), mark) !=
                       host.window.texts.end();
            });
        state.PauseTiming();
        sender.join();
        ::close(fd);
        Game::Pump([] { return true; });
        taken += host.window.texts.size() - 1;
        state.ResumeTiming();
        if (!heard)
        {
            state.SkipWithError("the caller's line never came");
            return;
        }
    }
    Game::Pump([] { return true; });
    state.counters["flood_taken"] =
        benchmark::Counter(static_cast<double>(taken), benchmark::Counter::kAvgIterations);
    state.counters["rss_growth_MB"] = (ResidentBytes() - before) / 1e6;
}

} // namespace

BENCHMARK(ChatFloodAtTheHost)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(JoinToTheWholeBattle)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(FullStateToBothCallers)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RelayedMessages)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
