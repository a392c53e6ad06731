// A zero-delay replay of a long recording in an offscreen main window: the
// records come from the hex hooks of the demo battle written in record mode
// (every hex of the map, over and over), or hex jumps where the hooks write
// nothing. Reports records per second and the time of the whole recording.
#include <benchmark/benchmark.h>

#include "MainWindow.h"

#include "Control.h"
#include "GameFiles.h"
#include "Logging.h"

#include "prompt/ScriptedPrompts.h"
#include "sound/VirtualOutput.h"
#include "system/Clock.h"
#include "system/Profile.h"
#include "window/Application.h"

#include <filesystem>
#include <fstream>
#include <memory>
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

} // namespace

BENCHMARK_MAIN();
