// Draws the demo battle's whole map (40 x 30 hexes) in each of the four view
// modes from the art generated into the build's game folder, and redraws a
// full-screen view, printing frames per second of each; then the same
// full-screen redraw with the demo battle's units on, and the drawing cost
// of one frame of an explosion with blast rings when the pauses take no
// time.
#include "Draw.h"
#include "MapDraw.h"

#include "Column.h"

#include "GameFiles.h"
#include "Map.h"
#include "Units.h"

#include "gdi/Bitmap.h"
#include "gdi/DeviceContext.h"
#include "system/Clock.h"
#include "system/Screen.h"
#include "window/Application.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{

const char* const kModeNames[4] = {"2D", "2D zoom-out", "3D", "3D zoom-out"};

struct Scene
{
    Scene()
    {
        // Headless: the window is an offscreen one.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        platform::ensureApplication();
        platform::setScreenRectForTesting(platform::Rect{0, 0, 1920, 1080});
        const std::filesystem::path game = std::filesystem::path(TORVALE_BINARY_DIR) / "game";
        GameFiles::SetGameFolder(game);
        if (!std::filesystem::exists(game / "Map" / "2DNormal100.bmp"))
            std::fprintf(stderr, "map_draw: no generated art in %s (build the torvale_art target)\n",
                         game.string().c_str());
        std::ifstream in(std::string(TORVALE_SOURCE_DIR) + "/data/demo/demo.map");
        std::string error;
        if (!static_cast<Map&>(engine).Read(in, &error))
            std::fprintf(stderr, "map_draw: the demo map cannot be read: %s\n", error.c_str());
        view = std::make_unique<MapDraw>(engine);
        view->Create(nullptr, {0, 0, 1920, 1080});
        platform::processEvents();
        view->ResetForScenario();
    }
    Units engine;
    std::unique_ptr<MapDraw> view;
};

// The scenes live from their first use until main ends them, while Qt is
// still whole: windows destroyed by static destructors at exit would reach
// Qt objects already gone.
std::unique_ptr<Scene> g_scene;

Scene& scene()
{
    if (!g_scene)
        g_scene = std::make_unique<Scene>();
    return *g_scene;
}

// The whole map picture of a mode, composed into a map-sized bitmap.
void BM_WholeMap(benchmark::State& state)
{
    Scene& s = scene();
    const int mode = static_cast<int>(state.range(0));
    s.view->SetViewMode(mode, 20, 15);
    platform::Bitmap picture(s.view->MapPixelWidth(), s.view->MapPixelHeight());
    platform::DeviceContext dc = platform::DeviceContext::forBitmap(picture);
    const platform::Rect whole{0, 0, picture.width(), picture.height()};
    for (auto _ : state)
    {
        s.view->DrawMapRect(dc, whole);
        benchmark::DoNotOptimize(picture.pixel(whole.right / 2, whole.bottom / 2));
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(std::string(kModeNames[mode]) + ", " + std::to_string(picture.width()) + " x " +
                   std::to_string(picture.height()));
}

// A redraw of the whole client area of a full-screen view: compose in the
// back buffer, copy to the window.
void BM_FullScreenRedraw(benchmark::State& state)
{
    Scene& s = scene();
    const int mode = static_cast<int>(state.range(0));
    s.view->SetViewMode(mode, 20, 15);
    const platform::Rect client = s.view->clientRect();
    for (auto _ : state)
        s.view->RedrawAll();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(std::string(kModeNames[mode]) + ", client " + std::to_string(client.width()) + " x " +
                   std::to_string(client.height()));
}

// The demo battle, read from its scenario, in a full-screen top-layer view.
struct BattleScene
{
    BattleScene()
    {
        scene(); // the application, the screen and the art folder
        const std::filesystem::path demo = std::filesystem::path(TORVALE_SOURCE_DIR) / "data" / "demo";
        // The engine reads its data files from the game folder when made.
        GameFiles::SetGameFolder(demo);
        engine = std::make_unique<Column>();
        std::ifstream in(demo / "demo.scn");
        if (!engine->ReadScenarioFile(in, true))
            std::fprintf(stderr, "map_draw: the demo battle cannot be read: %s\n", engine->ReadError().c_str());
        GameFiles::SetGameFolder(std::filesystem::path(TORVALE_BINARY_DIR) / "game");
        view = std::make_unique<Draw>(*engine);
        view->Create(nullptr, {0, 0, 1920, 1080});
        platform::processEvents();
        view->SetBlinkHotSpot(false);
        view->ResetForScenario();
    }
    std::unique_ptr<Column> engine;
    std::unique_ptr<Draw> view;
};

std::unique_ptr<BattleScene> g_battle;

BattleScene& battle()
{
    if (!g_battle)
        g_battle = std::make_unique<BattleScene>();
    return *g_battle;
}

// A full-screen redraw with the units on, centred on the battle.
void BM_BattleRedraw(benchmark::State& state)
{
    BattleScene& s = battle();
    const int mode = static_cast<int>(state.range(0));
    s.view->SetViewMode(mode, 20, 15);
    const platform::Rect client = s.view->clientRect();
    for (auto _ : state)
        s.view->RedrawAll();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(std::string(kModeNames[mode]) + " with units, client " + std::to_string(client.width()) + " x " +
                   std::to_string(client.height()));
}

// An explosion of radius 3 (21 frames of strips and rings over the whole
// view) with the pauses under a manual clock, so that only drawing counts.
void BM_ExplosionFrame(benchmark::State& state)
{
    BattleScene& s = battle();
    const int mode = static_cast<int>(state.range(0));
    s.view->SetViewMode(mode, 20, 15);
    s.view->RedrawAll();
    platform::ManualClock clock;
    for (auto _ : state)
        s.view->PlayExplosion(1, 20, 15, 3, 3, AnimateDraw::kCentre);
    state.counters["ms_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * (AnimateDraw::kBlastFrames + 1) / 1000.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel(std::string(kModeNames[mode]) + ", radius 3, length 3");
}

} // namespace

BENCHMARK(BM_WholeMap)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullScreenRedraw)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BattleRedraw)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExplosionFrame)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Views before their engines, the battle before the map scene that made
    // the application.
    g_battle.reset();
    g_scene.reset();
    return 0;
}
