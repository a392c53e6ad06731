// Save and Open of the 200 x 200 benchmark battle (2000 counters) through
// the File menu of an offscreen main window: Save writes the battle file
// through a temporary beside it and renames it; Open reads it into a fresh
// engine and moves it in. The turn banner and report after a load are left
// out (the phase layer's, and modal); the roster and view updates are in.
#include <benchmark/benchmark.h>

#include "../BenchmarkBattle.h"

#include "MainWindow.h"

#include "Control.h"
#include "GameFiles.h"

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
    BenchWindow() : MainWindow(StartValues{}) {}
    bool OnBattleLoaded() override { return ModemMenu::OnBattleLoaded(); }
    void MarkChanged() { XCWindow::SetModified(true); }
};

struct Setup
{
    benchmark_battle::Battle battle = benchmark_battle::BuildBattle(200, 2000);
    std::filesystem::path file;
    std::unique_ptr<platform::ScriptedPrompts> prompts;
    std::unique_ptr<platform::ManualClock> clock;
    std::unique_ptr<BenchWindow> window;
    bool ready = false;

    Setup()
    {
        platform::AudioOutput::setShared(std::make_shared<platform::VirtualOutput>());
        platform::ensureApplication();
        GameFiles::SetGameFolder(battle.folder->Root());
        platform::Profile::setOrganisation("Kelmarsh");
        platform::Profile::setApplicationName("bench_file_menu");
        platform::Profile::clear();
        for (const char* key : {"intro", "prompt", "save", "song", "background", "sound"})
            platform::Profile::writeString("Options", key, "0");
        prompts = std::make_unique<platform::ScriptedPrompts>(
            [](const std::string& message) { std::fprintf(stderr, "file_menu: %s\n", message.c_str()); });
        clock = std::make_unique<platform::ManualClock>();
        // The engine's battle file: the battle with both sides manual.
        file = battle.folder->Root() / "bench.btl";
        std::ofstream(file, std::ios::binary) << battle.text << "0 0\n0 0\n";
        window = std::make_unique<BenchWindow>();
        if (!window->createFrame("Torvale", platform::Rect{0, 0, 900, 700}, true))
            return;
        for (int i = 0; i < 20 && !window->HasStarted(); ++i)
            platform::processEvents();
        ready = window->OpenBattle(file.c_str());
    }
};

Setup& Shared()
{
    static Setup setup;
    return setup;
}

void BM_FileMenuOpen(benchmark::State& state)
{
    Setup& s = Shared();
    if (!s.ready)
    {
        state.SkipWithError("the benchmark battle cannot be opened");
        return;
    }
    for (auto _ : state)
        if (!s.window->OpenBattle(s.file.c_str()))
            state.SkipWithError("the benchmark battle cannot be opened");
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(s.file)) / 1e6;
}

void BM_FileMenuSave(benchmark::State& state)
{
    Setup& s = Shared();
    if (!s.ready)
    {
        state.SkipWithError("the benchmark battle cannot be opened");
        return;
    }
    s.window->SetFileName(s.file.c_str());
    for (auto _ : state)
    {
        s.window->MarkChanged();
        s.window->OnFileSave();
        if (s.window->IsModified())
            state.SkipWithError("the benchmark battle cannot be saved");
    }
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(s.file)) / 1e6;
}

BENCHMARK(BM_FileMenuOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileMenuSave)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
