// The automatic opponent's phases played on the map of an offscreen main
// window, both sides automatic, on the demo battle. The waits of the
// animations and sounds run on a manual clock, so that they take no time.
//
// FastPhase: fast playback; the wall time of one phase (target under 2 s).
// NormalPhase: normal playback; besides the wall time, the pauses the
// playback asks for (the step interval between actions and the animation
// delays, added up on the manual clock) and the share of the phase spent
// outside them (target under 10 %).
#include "AIMenu.h"
#include "MainWindow.h"
#include "AnswerAllPrompts.h"

#include "Control.h"
#include "GameFiles.h"
#include "Logging.h"
#include "Random.h"

#include "prompt/Prompts.h"
#include "sound/VirtualOutput.h"
#include "system/Clock.h"
#include "system/Profile.h"
#include "system/Screen.h"
#include "window/Application.h"
#include "window/Dialog.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace
{

struct Playback
{
    Playback()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        platform::AudioOutput::setShared(std::make_shared<platform::VirtualOutput>());
        platform::ensureApplication();
        platform::setScreenRectForTesting(platform::Rect{0, 0, 1024, 768});
        GameFiles::SetGameFolder(std::filesystem::path(TORVALE_BINARY_DIR) / "game");
        platform::Profile::setOrganisation("Kelmarsh");
        platform::Profile::setApplicationName("bench_opponent_playback");
        platform::Profile::clear();
        for (const char* key : {"intro", "save", "song", "background", "ask", "unload", "prompt"})
            platform::Profile::writeString("Options", key, "0");
        platform::setPromptResponder(&answers);
        SetSeedProvider([] { return 20261216u; });
        clock = std::make_unique<platform::ManualClock>();
    }
    ~Playback()
    {
        window.reset();
        clock.reset();
        platform::setPromptResponder(nullptr);
        platform::Profile::clear();
        SetSeedProvider(nullptr);
    }

    // A fresh battle, both sides automatic.
    bool Open(bool fast)
    {
        window = std::make_unique<MainWindow>(StartValues(), "demo.scn");
        SeedRandom(20261216u);
        if (!window->ReadStartBattle())
            return false;
        window->Engine().SetAIControl(0, false);
        window->Engine().SetAIControl(1, false);
        if (!window->createFrame("Torvale", platform::Rect{0, 0, 1024, 768}, true))
            return false;
        // The first paint posts the start-up, which shows the battle.
        const std::string title = window->Engine().Title().c_str();
        for (int i = 0; i < 100 && (!window->HasStarted() || window->text() != title); ++i)
            platform::processEvents();
        window->command(fast ? 1701 : 1703);
        window->StepAI();
        return true;
    }

    // Plays until the side to move or the turn changes; the steps taken.
    int PlayPhase()
    {
        Control& engine = window->Engine();
        const int side = engine.Side();
        const int turn = engine.TurnNumber();
        int steps = 0;
        while (window->isTimerRunning(AIMenu::kStepTimer) && engine.Side() == side && engine.TurnNumber() == turn)
        {
            window->OnTimer(AIMenu::kStepTimer);
            ++steps;
        }
        return steps;
    }

    bool Over() const { return !window || window->IsCompleted() || !window->isTimerRunning(AIMenu::kStepTimer); }

    AnswerAll answers;
    std::unique_ptr<platform::ManualClock> clock;
    std::unique_ptr<MainWindow> window;
};

void PlayPhases(benchmark::State& state, bool fast)
{
    Playback playback;
    double wallMs = 0;
    double specifiedMs = 0;
    long phases = 0;
    for (auto _ : state)
    {
        if (playback.Over())
        {
            state.PauseTiming();
            if (!playback.Open(fast))
            {
                state.SkipWithError("the demo battle cannot be opened");
                break;
            }
            state.ResumeTiming();
        }
        const std::uint64_t before = playback.clock->now();
        const auto start = std::chrono::steady_clock::now();
        const int steps = playback.PlayPhase();
        const auto end = std::chrono::steady_clock::now();
        wallMs += std::chrono::duration<double, std::milli>(end - start).count();
        specifiedMs += static_cast<double>(playback.clock->now() - before) +
                       static_cast<double>(steps) * playback.window->StepInterval();
        ++phases;
    }
    if (phases > 0)
    {
        state.counters["wall_ms_per_phase"] = wallMs / phases;
        state.counters["specified_ms_per_phase"] = specifiedMs / phases;
        if (!fast && wallMs + specifiedMs > 0)
            state.counters["outside_pauses_pct"] = 100.0 * wallMs / (wallMs + specifiedMs);
    }
}

void FastPhase(benchmark::State& state)
{
    PlayPhases(state, true);
}

void NormalPhase(benchmark::State& state)
{
    PlayPhases(state, false);
}

BENCHMARK(FastPhase)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(NormalPhase)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
