// Composes a full 1920 x 1080 surface from 64 x 64 sprites drawn through
// their masks, and the same pixels by plain copies, and prints the sprites
// per second of each and the ratio of the masked draw to the plain copy.
#include "XCBitmap.h"

#include "gdi/Bitmap.h"
#include "gdi/DeviceContext.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace platform;

namespace
{
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kCell = 64;

// A sprite sheet of four cells: round pieces on the key colour.
Bitmap makeSheet()
{
    // The sheet is 256 x 64 pixels. Every pixel is set below, to a piece colour or to the key, so
    // nothing depends on the bitmap's initial contents.
    Bitmap sheet(4 * kCell, kCell);
    const ColorRef key = RGB(255, 0, 255);
    for (int c = 0; c < 4; ++c)
        for (int y = 0; y < kCell; ++y)
            for (int x = 0; x < kCell; ++x)
            {
                const int dx = x - kCell / 2, dy = y - kCell / 2;
                // Strict test against a radius of 30 - 3 * c around (32, 32), giving radii 30, 27,
                // 24 and 21. The cell corners stay on the key, and the pieces never contain it:
                // their red is at most 140, the key's is 255.
                const bool inside = dx * dx + dy * dy < (kCell / 2 - 2 - 3 * c) * (kCell / 2 - 2 - 3 * c);
                sheet.setPixel(c * kCell + x, y, inside ? RGB(40 * c + 20, (x * 4) & 0xFF, (y * 4) & 0xFF) : key);
            }
    // The key is taken from the top-left pixel.
    sheet.setPixel(0, 0, key);
    return sheet;
}

// Members are initialised in declaration order, so each bitmap must stand before the context made
// from it; destruction then runs in reverse, contexts first.
struct Scene
{
    Bitmap surface{kWidth, kHeight};
    DeviceContext dc = DeviceContext::forBitmap(surface);
    XCBitmap sprites{makeSheet()};
    DeviceContext plainSource = DeviceContext::forBitmap(sprites);
};

// Built on the first call and shared by both benchmarks. They call it before their timed loops, so
// building the sheet is not measured.
Scene& scene()
{
    static Scene s;
    return s;
}

// Rounds up, because the loops also draw the row that is cut off at the bottom: 1920 / 64 = 30
// columns and 1080 / 64 gives 17 rows, so 510 sprites. It must agree with the loops' steps.
int spritesPerSurface() { return ((kWidth + kCell - 1) / kCell) * ((kHeight + kCell - 1) / kCell); }

void BM_MaskedSprites(benchmark::State& state)
{
    Scene& s = scene();
    for (auto _ : state)
    {
        int n = 0;
        // n runs on across rows, so the source cell cycles through x = 0, 64, 128, 192; with 30
        // columns, each row starts two cells further on.
        for (int y = 0; y < kHeight; y += kCell)
            for (int x = 0; x < kWidth; x += kCell, ++n)
                s.sprites.Draw(s.dc, {x, y, x + kCell, y + kCell}, {(n % 4) * kCell, 0});
        benchmark::DoNotOptimize(s.surface.pixel(kWidth / 2, kHeight / 2));
    }
    state.SetItemsProcessed(state.iterations() * spritesPerSurface());
    state.counters["sprites/s"] = benchmark::Counter(static_cast<double>(state.iterations() * spritesPerSurface()),
                                                     benchmark::Counter::kIsRate);
}

// Same positions and source cells as the masked run, but SRCCOPY also writes the key-coloured
// pixels, so the two times differ only by the way of drawing.
void BM_PlainCopy(benchmark::State& state)
{
    Scene& s = scene();
    for (auto _ : state)
    {
        int n = 0;
        for (int y = 0; y < kHeight; y += kCell)
            for (int x = 0; x < kWidth; x += kCell, ++n)
                s.dc.bitBlt(x, y, kCell, kCell, &s.plainSource, (n % 4) * kCell, 0, SRCCOPY);
        benchmark::DoNotOptimize(s.surface.pixel(kWidth / 2, kHeight / 2));
    }
    state.SetItemsProcessed(state.iterations() * spritesPerSurface());
    state.counters["sprites/s"] = benchmark::Counter(static_cast<double>(state.iterations() * spritesPerSurface()),
                                                     benchmark::Counter::kIsRate);
}

BENCHMARK(BM_MaskedSprites)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond);

// Keeps the time per surface of each run so that the ratio can be printed.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Stores the times before handing the runs on, which keeps the usual console table. Aggregates
    // and failed runs are left out; a repeated benchmark keeps its last time.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                timeOf[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> timeOf;
};
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The keys are the registered names, so a registration that adds a suffix, such as an
    // argument, would not be found. A benchmark filtered out on the command line is missing too,
    // and the summary is then skipped.
    const auto masked = reporter.timeOf.find("BM_MaskedSprites");
    const auto plain = reporter.timeOf.find("BM_PlainCopy");
    if (masked != reporter.timeOf.end() && plain != reporter.timeOf.end() && plain->second > 0)
    {
        const double perSurface = static_cast<double>(spritesPerSurface());
        // The factor 1000 relies on both benchmarks being registered in milliseconds: 510 sprites
        // in 2 ms give 255000 sprites/s.
        std::printf("masked sprites: %.0f sprites/s; plain copy: %.0f sprites/s; masked / plain time: %.2f "
                    "(target: at most 2)\n",
                    perSurface * 1000.0 / masked->second, perSurface * 1000.0 / plain->second,
                    masked->second / plain->second);
    }
    return 0;
}
