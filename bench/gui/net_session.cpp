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
// HonestPhasesAtTheHost: the heaviest traffic an honest player makes: the
// automatic opponent plays the demo battle's phases in fast mode at a host
// (its waits on a manual clock, so that it sends faster than any real
// playback) with a caller joined, the host commanding whichever side moves.
// The caller's raw socket notes when each text arrives; reported are the
// texts of the whole run, the most in any 1 s ("peak_frames_1s", against
// the sustained allowance of PeerLimits) and the deepest draw on the frame
// burst allowance ("peak_burst_draw", against the burst), with the same
// for bytes.
#include "AIMenu.h"
#include "DirectPlaySession.h"
#include "MainWindow.h"

#include "../BenchmarkBattle.h"
#include "../AnswerAllPrompts.h"
#include "GameFiles.h"
#include "Item.h"
#include "Map.h"
#include "UnitItem.h"
#include "Units.h"
#include "WeaponUnit.h"

#include "Control.h"
#include "Logging.h"
#include "Random.h"

#include "prompt/Prompts.h"
#include "sound/VirtualOutput.h"
#include "system/Clock.h"
#include "system/Profile.h"
#include "system/Screen.h"
#include "window/Application.h"
#include "window/Dialog.h"
#include "window/Window.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <deque>
#include <mutex>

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
    limits.sessionFrameBurst = limits.sessionFramesPerSecond = 1e12;
    limits.sessionByteBurst = limits.sessionBytesPerSecond = 1e15;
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
        // The texts this benchmark keeps are not the session's memory.
        host.window.texts.clear();
        host.window.texts.shrink_to_fit();
        anna.window.texts.clear();
        anna.window.texts.shrink_to_fit();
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

// The main window as a host that commands whichever side moves.
class HostWindow : public MainWindow
{
public:
    using MainWindow::MainWindow;
    bool StartHosting(const platform::PeerLimits& limits)
    {
        m_session =
            std::make_unique<DirectPlaySession>(handle(), DirectPlaySession::ApplicationGuid(), limits);
        if (!m_session->Initialize() || !m_session->CreateDeviceAddress() ||
            !m_session->SetPlayerName("Harbour") || !m_session->Host("Honest play"))
            return false;
        m_mode = ModemMenu::Host;
        m_localSide = Engine().Side();
        ResetSession();
        return true;
    }
    // The host takes the side to move over, as its Commander.
    void CommandTheSideToMove()
    {
        if (m_localSide == Engine().Side())
            return;
        m_localSide = Engine().Side();
        AddPlayer(m_session->PlayerName(), m_localSide, m_session->LocalId());
        m_commanderFlag = true;
    }
    unsigned Port() const { return m_session->ListenPort(); }
};

// A caller on a plain socket that greets and then notes the arrival time
// and size of every text its host sends, on a thread of its own.
class TimedCaller
{
public:
    struct Arrival
    {
        std::chrono::steady_clock::time_point at;
        std::size_t bytes;
    };

    explicit TimedCaller(unsigned port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        platform::PeerHello hello;
        hello.application = DirectPlaySession::ApplicationGuid();
        hello.name = "Quarry";
        const std::vector<std::uint8_t> greeting = platform::encodePeerFrame(hello);
        ok = ::connect(m_fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0 &&
             ::send(m_fd, greeting.data(), greeting.size(), MSG_NOSIGNAL) ==
                 static_cast<ssize_t>(greeting.size());
        m_thread = std::thread([this] { Read(); });
    }
    ~TimedCaller()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_fd);
    }
    std::vector<Arrival> Take()
    {
        std::lock_guard lock(m_mutex);
        std::vector<Arrival> out(m_arrivals.begin(), m_arrivals.end());
        m_arrivals.clear();
        return out;
    }
    std::size_t Count()
    {
        std::lock_guard lock(m_mutex);
        return m_arrivals.size();
    }
    bool ok = false;
    std::atomic<bool> welcomed{false};

private:
    void Read()
    {
        platform::PeerFrameReader reader;
        std::vector<std::uint8_t> buffer(1 << 16);
        while (!m_stop)
        {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const ssize_t n = ::recv(m_fd, buffer.data(), buffer.size(), 0);
            if (n <= 0)
                return;
            const auto now = std::chrono::steady_clock::now();
            reader.append(buffer.data(), static_cast<std::size_t>(n));
            platform::PeerRawFrame frame;
            for (;;)
            {
                const platform::PeerFrameReader::Status status = reader.next(frame);
                if (status == platform::PeerFrameReader::Status::Empty)
                    continue;
                if (status != platform::PeerFrameReader::Status::Frame)
                    break;
                const auto type = static_cast<platform::PeerFrameType>(frame.type);
                if (type == platform::PeerFrameType::Welcome)
                    welcomed = true;
                else if (type == platform::PeerFrameType::Data)
                {
                    std::lock_guard lock(m_mutex);
                    m_arrivals.push_back({now, frame.payload.size() + 1 + platform::kPeerFrameHeader});
                }
            }
        }
    }
    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::deque<Arrival> m_arrivals;
    std::thread m_thread;
};

// The most arrivals in any window of the given length, and the deepest
// draw on a token bucket of the given burst and rate; by frames, or by bytes.
struct Peaks
{
    double inOneSecond = 0;
    double burstDraw = 0;
};

Peaks PeaksOf(const std::vector<TimedCaller::Arrival>& arrivals, bool bytes, double burst, double rate)
{
    Peaks peaks;
    const auto weight = [&](const TimedCaller::Arrival& a)
    { return bytes ? static_cast<double>(a.bytes) : 1.0; };
    double inWindow = 0;
    std::size_t first = 0;
    double allowance = burst;
    for (std::size_t i = 0; i < arrivals.size(); ++i)
    {
        inWindow += weight(arrivals[i]);
        while (arrivals[i].at - arrivals[first].at >= std::chrono::seconds(1))
            inWindow -= weight(arrivals[first++]);
        peaks.inOneSecond = std::max(peaks.inOneSecond, inWindow);
        if (i > 0)
            allowance = std::min(
                burst, allowance +
                           rate * std::chrono::duration<double>(arrivals[i].at - arrivals[i - 1].at).count());
        allowance -= weight(arrivals[i]);
        peaks.burstDraw = std::max(peaks.burstDraw, burst - allowance);
    }
    return peaks;
}

void HonestPhasesAtTheHost(benchmark::State& state)
{
    constexpr int kPhases = 12;
    TheGame(); // the application and the settings
    platform::AudioOutput::setShared(std::make_shared<platform::VirtualOutput>());
    platform::setScreenRectForTesting(platform::Rect{0, 0, 1024, 768});
    GameFiles::SetGameFolder(std::filesystem::path(TORVALE_BINARY_DIR) / "game");
    const std::filesystem::path logs = std::filesystem::temp_directory_path() / "torvale-bench-net-logs";
    std::filesystem::create_directories(logs);
    SetLogPaths((logs / "torvale.log").string(), (logs / "error.log").string(), (logs / "ai.log").string());
    for (const char* key : {"intro", "save", "song", "background", "ask", "unload", "prompt"})
        platform::Profile::writeString("Options", key, "0");
    AnswerAll answers;
    platform::setPromptResponder(&answers);
    SetSeedProvider([] { return 20261216u; });
    const platform::PeerLimits limits;
    std::vector<TimedCaller::Arrival> all;
    int phases = 0;
    std::size_t mostInAPhase = 0;
    double longestPhaseMs = 0;
    for (auto _ : state)
    {
        platform::ManualClock clock;
        auto window = std::make_unique<HostWindow>(StartValues(), "demo.scn");
        SeedRandom(20261216u);
        if (!window->ReadStartBattle() ||
            !window->createFrame("Torvale", platform::Rect{0, 0, 1024, 768}, true))
        {
            state.SkipWithError("the demo battle cannot be opened");
            break;
        }
        const std::string title = window->Engine().Title().c_str();
        for (int i = 0; i < 100 && (!window->HasStarted() || window->text() != title); ++i)
            platform::processEvents();
        if (!window->StartHosting(limits))
        {
            state.SkipWithError("the host did not start");
            break;
        }
        auto caller = std::make_unique<TimedCaller>(window->Port());
        // The newcomer gets the battle and the roster; then the phases begin.
        Game::Pump([&] { return caller->welcomed.load() && caller->Count() > 0; });
        const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        Game::Pump([&] { return std::chrono::steady_clock::now() > settle; });
        caller->Take();
        Control& engine = window->Engine();
        engine.SetAIControl(0, false);
        engine.SetAIControl(1, false);
        window->command(1701); // fast
        for (int phase = 0; phase < kPhases && !window->IsCompleted(); ++phase)
        {
            window->CommandTheSideToMove();
            if (!window->isTimerRunning(AIMenu::kStepTimer))
                window->StepAI();
            const int side = engine.Side();
            const int turn = engine.TurnNumber();
            const auto began = std::chrono::steady_clock::now();
            while (window->isTimerRunning(AIMenu::kStepTimer) && engine.Side() == side &&
                   engine.TurnNumber() == turn)
            {
                window->OnTimer(AIMenu::kStepTimer);
                platform::processEvents();
            }
            ++phases;
            const std::size_t sent = caller->Count();
            if (sent > mostInAPhase)
            {
                mostInAPhase = sent;
                longestPhaseMs =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began)
                        .count();
            }
            const std::vector<TimedCaller::Arrival> arrivals = caller->Take();
            all.insert(all.end(), arrivals.begin(), arrivals.end());
            if (engine.Side() == side && engine.TurnNumber() == turn)
                break; // the opponent stopped without ending its phase
        }
        window->StopAI();
        const auto drain = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        Game::Pump([&] { return std::chrono::steady_clock::now() > drain; });
        const std::vector<TimedCaller::Arrival> arrivals = caller->Take();
        all.insert(all.end(), arrivals.begin(), arrivals.end());
        caller.reset();
        window.reset();
    }
    platform::setPromptResponder(nullptr);
    SetSeedProvider(nullptr);
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.at < b.at; });
    const Peaks frames = PeaksOf(all, false, limits.playerFrameBurst, limits.playerFramesPerSecond);
    const Peaks bytes = PeaksOf(all, true, limits.playerByteBurst, limits.playerBytesPerSecond);
    state.counters["phases"] = static_cast<double>(phases);
    state.counters["frames"] = static_cast<double>(all.size());
    state.counters["most_frames_in_a_phase"] = static_cast<double>(mostInAPhase);
    state.counters["that_phase_ms"] = longestPhaseMs;
    state.counters["peak_frames_1s"] = frames.inOneSecond;
    state.counters["peak_burst_draw"] = frames.burstDraw;
    state.counters["peak_kB_1s"] = bytes.inOneSecond / 1e3;
    state.counters["peak_byte_burst_kB"] = bytes.burstDraw / 1e3;
}

} // namespace

BENCHMARK(HonestPhasesAtTheHost)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ChatFloodAtTheHost)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(JoinToTheWholeBattle)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(FullStateToBothCallers)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RelayedMessages)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
