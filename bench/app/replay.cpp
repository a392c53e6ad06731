// Zero-delay replays in an offscreen main window; the pauses of the replay
// pass on a manual clock, so that they take no time.
//
// ZeroDelayReplay: a long recording of the hex hooks of the demo battle
// written in record mode (every hex of the map, over and over), or hex jumps
// where the hooks write nothing. Reports records per second and the time of
// the whole recording.
// RecordedBattleReplay: the whole demo battle played by the automatic
// opponent against itself, recorded in the window (fast playback), then
// replayed on a shown window. Reports records per second and the whole
// battle's replay time.
// RecordedBattleReplayMinimised: the same recording replayed on a minimised
// window (target under 1 s for the whole battle).
#include <benchmark/benchmark.h>

#include "AIMenu.h"
#include "MainWindow.h"

#include "Control.h"
#include "GameFiles.h"
#include "Logging.h"
#include "Random.h"

#include "prompt/Prompts.h"
#include "prompt/ScriptedPrompts.h"
#include "sound/VirtualOutput.h"
#include "system/Clock.h"
#include "system/Profile.h"
#include "window/Application.h"
#include "window/Dialog.h"
#include "window/FrameWindow.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace
{

class BenchWindow : public MainWindow
{
public:
    BenchWindow() : MainWindow(StartValues{}, "demo.scn") {}
    void SetMode(int mode) { m_mode = mode; }
    // Writes the hex records of the whole map `rounds` times into the file.
    void RecordHexes(const std::filesystem::path& path, int rounds)
    {
        m_mode = Record;
        m_actionLog.open(path, std::ios::out | std::ios::trunc);
        for (int r = 0; r < rounds; ++r)
            for (int x = 0; x < Engine().Width(); ++x)
                for (int y = 0; y < Engine().Height(); ++y)
                    SendHexContents(x, y);
        m_actionLog.close();
    }
};

void BM_ZeroDelayReplay(benchmark::State& state)
{
    platform::AudioOutput::setShared(std::make_shared<platform::VirtualOutput>());
    platform::ensureApplication();
    // A game folder of the benchmark's own, the build's game files linked in.
    const std::filesystem::path game = std::filesystem::path(TORVALE_BINARY_DIR) / "game";
    const std::filesystem::path folder = std::filesystem::path(TORVALE_BINARY_DIR) / "bench-replay";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (const auto& entry : std::filesystem::directory_iterator(game))
        std::filesystem::create_symlink(entry.path(), folder / entry.path().filename());
    GameFiles::SetGameFolder(folder);
    platform::Profile::setOrganisation("Kelmarsh");
    platform::Profile::setApplicationName("bench_replay");
    platform::Profile::clear();
    platform::Profile::writeString("Options", "intro", "0");
    platform::ScriptedPrompts prompts([](const std::string&) {});
    platform::ManualClock clock;

    BenchWindow window;
    if (!window.ReadStartBattle() || !window.createFrame("Torvale", platform::Rect{0, 0, 900, 700}, true))
    {
        state.SkipWithError("the demo battle cannot be shown");
        return;
    }
    platform::processEvents();
    const std::filesystem::path log = folder / "bench_replay.btr";
    window.RecordHexes(log, 4);
    std::int64_t records = 0;
    {
        std::ifstream in(log);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (const char c : text)
            records += c == '|';
        if (records == 0)
        {
            std::ofstream out(log, std::ios::trunc);
            for (int i = 0; i < 20000; ++i)
                out << "D " << (i % window.Engine().Width()) << ' ' << (i / 7 % window.Engine().Height()) << "|\n";
            records = 20000;
        }
    }
    window.SetMode(ModemMenu::Record);
    for (auto _ : state)
    {
        prompts.expectMessageBox("End of Battle Replay", IDOK);
        window.StartReplay("bench_replay.btr");
        clock.advance(1);
        for (int guard = 0; window.IsReplaying() && guard < 1000; ++guard)
            clock.advance(1);
        if (window.IsReplaying())
        {
            state.SkipWithError("the replay does not go on: the dispatcher does not continue it");
            break;
        }
    }
    state.counters["records"] = static_cast<double>(records);
    state.counters["records_per_s"] =
        benchmark::Counter(static_cast<double>(records) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    platform::Profile::clear();
    GameFiles::SetGameFolder(std::filesystem::path());
    platform::AudioOutput::setShared(nullptr);
}
BENCHMARK(BM_ZeroDelayReplay)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every box and dialog answered with OK; the save dialog names the recording.
class AnswerAll : public platform::PromptResponder
{
public:
    explicit AnswerAll(std::string path) : m_path(std::move(path)) {}
    int messageBox(const std::string&, const std::string&, unsigned) override { return IDOK; }
    std::optional<std::string> openFile(const platform::FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::string> saveFile(const platform::FileDialogRequest&) override { return m_path; }
    void modalDialog(platform::Dialog& dialog) override { dialog.endDialog(IDOK); }

private:
    std::string m_path;
};

// The demo battle shown in a window, as the program starts it.
std::unique_ptr<MainWindow> ShowDemo(bool automatic)
{
    auto window = std::make_unique<MainWindow>(StartValues{}, "demo.scn");
    SeedRandom(20261216u);
    if (!window->ReadStartBattle())
        return nullptr;
    if (!window->createFrame("Torvale", platform::Rect{0, 0, 1024, 768}, true))
        return nullptr;
    const std::string title = window->Engine().Title().c_str();
    for (int i = 0; i < 100 && (!window->HasStarted() || window->text() != title); ++i)
        platform::processEvents();
    if (!window->HasStarted())
        return nullptr;
    // The start-up reads the battle again: both sides become automatic after it.
    if (automatic)
    {
        window->Engine().SetAIControl(0, false);
        window->Engine().SetAIControl(1, false);
    }
    return window;
}

// The demo battle of the automatic opponent against itself, recorded once
// for every row that replays it.
struct RecordedBattle
{
    std::filesystem::path folder;
    std::int64_t records = 0;
    int lastTurn = 0;
    std::string error;
};

const RecordedBattle& RecordBattle()
{
    static RecordedBattle battle;
    static bool done = false;
    if (done)
        return battle;
    done = true;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::AudioOutput::setShared(std::make_shared<platform::VirtualOutput>());
    platform::ensureApplication();
    const std::filesystem::path game = std::filesystem::path(TORVALE_BINARY_DIR) / "game";
    battle.folder = std::filesystem::path(TORVALE_BINARY_DIR) / "bench-replay-battle";
    std::filesystem::remove_all(battle.folder);
    std::filesystem::create_directories(battle.folder);
    for (const auto& entry : std::filesystem::directory_iterator(game))
        std::filesystem::create_symlink(entry.path(), battle.folder / entry.path().filename());
    GameFiles::SetGameFolder(battle.folder);
    platform::Profile::setOrganisation("Kelmarsh");
    platform::Profile::setApplicationName("bench_replay_battle");
    platform::Profile::clear();
    for (const char* key : {"intro", "save", "song", "background", "ask", "unload", "prompt"})
        platform::Profile::writeString("Options", key, "0");
    const std::filesystem::path log = battle.folder / "battle.btr";
    AnswerAll answers(log.string());
    platform::setPromptResponder(&answers);
    SetSeedProvider([] { return 20261216u; });
    platform::ManualClock clock;

    // Both sides automatic, fast playback, Record.
    std::unique_ptr<MainWindow> recorder = ShowDemo(true);
    if (!recorder)
        battle.error = "the demo battle cannot be shown";
    else
    {
        recorder->command(1701);
        recorder->command(1105);
        if (recorder->Mode() != ModemMenu::Record)
            battle.error = "the recording cannot be started";
    }
    if (battle.error.empty())
    {
        recorder->StepAI();
        for (int ticks = 0; ticks < 1000000 && recorder->isTimerRunning(AIMenu::kStepTimer); ++ticks)
        {
            platform::processEvents();
            recorder->OnTimer(AIMenu::kStepTimer);
        }
        if (!recorder->IsCompleted())
            battle.error = "the recorded battle did not end";
    }
    if (battle.error.empty())
    {
        battle.lastTurn = recorder->Engine().TurnNumber();
        recorder->command(1105);
        std::ifstream in(log, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (std::size_t at = 0; (at = text.find("|\n", at)) != std::string::npos; at += 2)
            ++battle.records;
    }
    recorder.reset();
    platform::setPromptResponder(nullptr);
    SetSeedProvider(nullptr);
    GameFiles::SetGameFolder(std::filesystem::path());
    platform::AudioOutput::setShared(nullptr);
    return battle;
}

// The recorded battle replayed in fast playback on a fresh window, shown or
// minimised.
void ReplayRecordedBattle(benchmark::State& state, bool minimised)
{
    const RecordedBattle& battle = RecordBattle();
    if (!battle.error.empty())
    {
        state.SkipWithError(battle.error.c_str());
        return;
    }
    platform::AudioOutput::setShared(std::make_shared<platform::VirtualOutput>());
    GameFiles::SetGameFolder(battle.folder);
    platform::Profile::setApplicationName("bench_replay_battle");
    AnswerAll answers((battle.folder / "battle.btr").string());
    platform::setPromptResponder(&answers);
    SetSeedProvider([] { return 20261216u; });
    platform::ManualClock clock;

    std::unique_ptr<MainWindow> window = ShowDemo(false);
    if (!window)
    {
        state.SkipWithError("the demo battle cannot be shown");
        return;
    }
    // Fast playback: the map's animations wait for nothing.
    window->command(1701);
    if (minimised)
    {
        window->showFrame(platform::FrameShow::Minimized);
        platform::processEvents();
    }
    double battleMs = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        window->StartReplay("battle.btr");
        for (int guard = 0; window->IsReplaying() && guard < 1000000; ++guard)
            clock.advance(ModemMenu::kReplayPause);
        battleMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (window->IsReplaying() || window->Engine().TurnNumber() != battle.lastTurn)
        {
            state.SkipWithError("the replay did not reach the end of the battle");
            break;
        }
    }
    state.counters["records"] = static_cast<double>(battle.records);
    state.counters["turns"] = battle.lastTurn;
    state.counters["battle_ms"] = battleMs;
    state.counters["records_per_s"] =
        benchmark::Counter(static_cast<double>(battle.records) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    window.reset();
    platform::setPromptResponder(nullptr);
    SetSeedProvider(nullptr);
    GameFiles::SetGameFolder(std::filesystem::path());
    platform::AudioOutput::setShared(nullptr);
}

// A shown window: every animation, move and text is painted.
void BM_RecordedBattleReplay(benchmark::State& state) { ReplayRecordedBattle(state, false); }
BENCHMARK(BM_RecordedBattleReplay)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// A minimised window: nobody sees the map, which paints nothing (target under 1 s).
void BM_RecordedBattleReplayMinimised(benchmark::State& state) { ReplayRecordedBattle(state, true); }
BENCHMARK(BM_RecordedBattleReplayMinimised)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

BENCHMARK_MAIN();
