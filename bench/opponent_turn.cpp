// The automatic opponent playing both sides of a battle in contact for four
// turns, with and without fog: the contact battles of 100 x 60 (150 units a
// side) and 200 x 200 (1,000 units a side), whose sides meet within two
// turns. Printed per phase: the side and turn, the actions played, the
// milliseconds of processor time of the opponent's phase (from its first
// step to its end) and of the phase start that follows it (the next side's
// phase-start work), and the shares of the phase spent in line of sight, in
// spotting and in path search; after each battle a fingerprint of its state.
//
// The shares come from sampling, so the engine runs exactly as it does in
// the game: a timer interrupts the program every millisecond and the handler
// walks the stack (the samples of each phase are printed). A sample counts
// for line of sight when a frame lies in the line-of-sight code (its classes
// and its source files' own functions), for spotting when one lies in the
// spotting code, for path search when one lies in the path search's. The
// shares overlap: spotting asks line of sight, so its samples count for
// both. Functions inlined into other code count for the code they were
// inlined into.
//
// Targets: at most 1 s per phase for 150 units a side and at most 3 s per
// phase for 1,000 units a side, on one core.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <elf.h>
#include <execinfo.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <link.h>
#include <memory>
#include <sstream>
#include <string>
#include <ctime>
#include <vector>

#include "AiTurnDriver.h"
#include "Control.h"
#include "GameFiles.h"
#include "PhaseFlow.h"
#include "PlaybackSink.h"
#include "Random.h"

namespace
{

// --- The stack sampler -----------------------------------------------------------------

enum Area : unsigned
{
    AreaSight = 1u,
    AreaSpotting = 2u,
    AreaPath = 4u,
};

struct Range
{
    std::uintptr_t begin;
    std::uintptr_t end;
    unsigned area;
};

// Sorted, disjoint address ranges of the functions of each area, built once
// before the timer starts; the handler only reads it.
std::vector<Range> g_ranges;

struct Samples
{
    std::atomic<long> all{0};
    std::atomic<long> sight{0};
    std::atomic<long> spotting{0};
    std::atomic<long> path{0};
};

Samples g_samples;
std::atomic<bool> g_sampling{false};

// The area of a mangled global name: a member of one of the area's classes.
unsigned AreaOfName(const char* name)
{
    static const std::array<std::pair<const char*, unsigned>, 12> classes = {{
        {"_ZN5Sight", AreaSight},       {"_ZNK5Sight", AreaSight},
        {"_ZN9SightRays", AreaSight},   {"_ZNK9SightRays", AreaSight},
        {"_ZN7Spotted", AreaSpotting},  {"_ZNK7Spotted", AreaSpotting},
        {"_ZN7MinPath", AreaPath},      {"_ZNK7MinPath", AreaPath},
        {"_ZN10PathSearch", AreaPath},  {"_ZNK10PathSearch", AreaPath},
        {"_ZN9PathMover", AreaPath},    {"_ZNK9PathMover", AreaPath},
    }};
    for (const auto& [prefix, area] : classes)
        // The class name's length is part of the prefix: "_ZN5Sight" is
        // no prefix of a member of SightRays.
        if (std::strncmp(name, prefix, std::strlen(prefix)) == 0)
            return area;
    return 0;
}

// The area of a source file's own (local) functions.
unsigned AreaOfFile(const std::string& file)
{
    const std::string base = std::filesystem::path(file).filename().string();
    if (base == "Sight.cpp" || base == "SightRays.cpp")
        return AreaSight;
    if (base == "Spotted.cpp")
        return AreaSpotting;
    if (base == "MinPath.cpp")
        return AreaPath;
    return 0;
}

int LoadBias(struct dl_phdr_info* info, std::size_t, void* data)
{
    // The first object is the program itself.
    *static_cast<std::uintptr_t*>(data) = info->dlpi_addr;
    return 1;
}

// Reads the program's own symbol table. False when it has none (a stripped
// program): then no shares are printed.
bool BuildRanges()
{
    std::ifstream in("/proc/self/exe", std::ios::binary);
    const std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (image.size() < sizeof(Elf64_Ehdr) || std::memcmp(image.data(), ELFMAG, SELFMAG) != 0 ||
        image[EI_CLASS] != ELFCLASS64)
        return false;
    Elf64_Ehdr header;
    std::memcpy(&header, image.data(), sizeof header);
    if (header.e_shoff == 0 || header.e_shoff + std::size_t(header.e_shnum) * sizeof(Elf64_Shdr) > image.size())
        return false;
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    std::memcpy(sections.data(), image.data() + header.e_shoff, sections.size() * sizeof(Elf64_Shdr));
    std::uintptr_t bias = 0;
    dl_iterate_phdr(LoadBias, &bias);
    for (const Elf64_Shdr& s : sections)
    {
        if (s.sh_type != SHT_SYMTAB || s.sh_link >= sections.size())
            continue;
        const Elf64_Shdr& strings = sections[s.sh_link];
        if (s.sh_offset + s.sh_size > image.size() || strings.sh_offset + strings.sh_size > image.size())
            return false;
        const char* names = image.data() + strings.sh_offset;
        std::string file;
        for (std::size_t k = 0; k < s.sh_size / sizeof(Elf64_Sym); ++k)
        {
            Elf64_Sym sym;
            std::memcpy(&sym, image.data() + s.sh_offset + k * sizeof(Elf64_Sym), sizeof sym);
            if (sym.st_name >= strings.sh_size)
                continue;
            const char* name = names + sym.st_name;
            const int type = ELF64_ST_TYPE(sym.st_info);
            if (type == STT_FILE)
            {
                file = name;
                continue;
            }
            if (type != STT_FUNC || sym.st_size == 0 || sym.st_value == 0)
                continue;
            unsigned area = AreaOfName(name);
            if (area == 0 && ELF64_ST_BIND(sym.st_info) == STB_LOCAL)
                area = AreaOfFile(file);
            if (area != 0)
                g_ranges.push_back({bias + sym.st_value, bias + sym.st_value + sym.st_size, area});
        }
    }
    std::sort(g_ranges.begin(), g_ranges.end(), [](const Range& a, const Range& b) { return a.begin < b.begin; });
    return !g_ranges.empty();
}

unsigned AreaOf(std::uintptr_t address)
{
    // The last range that begins at or before the address.
    std::size_t low = 0;
    std::size_t high = g_ranges.size();
    while (low < high)
    {
        const std::size_t mid = (low + high) / 2;
        if (g_ranges[mid].begin <= address)
            low = mid + 1;
        else
            high = mid;
    }
    if (low == 0)
        return 0;
    const Range& r = g_ranges[low - 1];
    return address < r.end ? r.area : 0;
}

void OnSample(int)
{
    if (!g_sampling.load(std::memory_order_relaxed))
        return;
    const int saved = errno;
    void* frames[128];
    const int n = backtrace(frames, 128);
    unsigned areas = 0;
    for (int i = 0; i < n; ++i)
        // A return address; the call lies just before it.
        areas |= AreaOf(reinterpret_cast<std::uintptr_t>(frames[i]) - 1);
    g_samples.all.fetch_add(1, std::memory_order_relaxed);
    if (areas & AreaSight)
        g_samples.sight.fetch_add(1, std::memory_order_relaxed);
    if (areas & AreaSpotting)
        g_samples.spotting.fetch_add(1, std::memory_order_relaxed);
    if (areas & AreaPath)
        g_samples.path.fetch_add(1, std::memory_order_relaxed);
    errno = saved;
}

// Starts the timer once; false when the program cannot be sampled.
bool StartSampler()
{
    static const bool ready = [] {
        if (!BuildRanges())
            return false;
        // The first stack walk loads the unwinder: never inside the handler.
        void* frames[4];
        backtrace(frames, 4);
        struct sigaction action = {};
        action.sa_handler = OnSample;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        if (sigaction(SIGPROF, &action, nullptr) != 0)
            return false;
        // A monotonic timer: processor-time timers tick only at the
        // scheduler's rate, far too seldom for short phases. Pinned to one
        // core, the benchmark's wall time is its processor time.
        sigevent event = {};
        event.sigev_notify = SIGEV_SIGNAL;
        event.sigev_signo = SIGPROF;
        timer_t timer;
        if (timer_create(CLOCK_MONOTONIC, &event, &timer) != 0)
            return false;
        const itimerspec every{{0, 1000000}, {0, 1000000}};
        return timer_settime(timer, 0, &every, nullptr) == 0;
    }();
    return ready;
}

struct Shares
{
    long all = 0;
    long sight = 0;
    long spotting = 0;
    long path = 0;
};

Shares TakeSamples()
{
    Shares s;
    s.all = g_samples.all.exchange(0);
    s.sight = g_samples.sight.exchange(0);
    s.spotting = g_samples.spotting.exchange(0);
    s.path = g_samples.path.exchange(0);
    return s;
}

double Percent(long part, long all)
{
    return all > 0 ? 100.0 * static_cast<double>(part) / static_cast<double>(all) : 0.0;
}

// --- The battle ----------------------------------------------------------------------

// A fingerprint of the battle's state (its battle file and both sides'
// spotting), FNV-1a over the text: the same decisions give the same value, so
// a change that must not change play can be checked on these battles too.
std::uint64_t StateFingerprint(const Control& engine)
{
    std::ostringstream out;
    engine.WriteBattleFile(out);
    for (int side = 0; side < 2; ++side)
        for (int x = 0; x < engine.Width(); ++x)
            for (int y = 0; y < engine.Height(); ++y)
                out << engine.Units::Spotted(side, x, y);
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : out.str())
    {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

// The processor time of this thread, in milliseconds: on a busy machine the
// wall clock also counts the time others had the core.
struct Clock
{
    using time_point = double;
    static time_point now()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    }
};

double Milliseconds(Clock::time_point from, Clock::time_point to)
{
    return to - from;
}

// Takes the time at which the engine has ended a phase: what follows in the
// same step is the next phase's start.
class TimingSink : public PlaybackSink
{
public:
    void PhaseEnded(bool) override { ended = Clock::now(); }
    Clock::time_point ended;
};

struct Phase
{
    int side = 0;
    int turn = 0;
    int actions = 0;
    double ms = 0;
    double startMs = 0;
    Shares shares;
};

constexpr int kTurns = 4;

void PlayBattle(benchmark::State& state, const char* stem, bool fog, double targetMs)
{
    const std::filesystem::path folder = std::filesystem::path(TORVALE_BINARY_DIR) / "bench-battles";
    const bool sampled = StartSampler();
    std::vector<Phase> phases;
    std::uint64_t fingerprint = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        GameFiles::SetGameFolder(folder);
        SetSeedProvider([] { return 0x0c0ffee0u; });
        SeedRandom(20261216u);
        auto engine = std::make_unique<Control>();
        std::ifstream in(folder / (std::string(stem) + ".scn"));
        if (!engine->StartScenario(in, 0, {1, 1}, {fog, fog}))
        {
            state.SkipWithError((std::string("cannot start ") + stem + ": " + engine->ReadError().c_str()).c_str());
            return;
        }
        TimingSink sink;
        PhaseFlow flow(*engine, sink);
        AiTurnDriver driver(flow);
        phases.clear();
        state.ResumeTiming();

        Phase phase{engine->Side(), engine->TurnNumber(), 0, 0, 0, {}};
        Clock::time_point begun = Clock::now();
        g_sampling = true;
        TakeSamples();
        bool over = false;
        while (!over && static_cast<int>(phases.size()) < 2 * kTurns)
        {
            const AiTurnDriver::StepResult result = driver.Step();
            if (result == AiTurnDriver::StepResult::Action)
            {
                ++phase.actions;
                continue;
            }
            const Clock::time_point now = Clock::now();
            if (result != AiTurnDriver::StepResult::PhaseEnded && result != AiTurnDriver::StepResult::BattleOver)
            {
                state.SkipWithError("the opponent stopped before the phase's end");
                g_sampling = false;
                return;
            }
            phase.ms = Milliseconds(begun, sink.ended);
            phase.startMs = Milliseconds(sink.ended, now);
            phase.shares = TakeSamples();
            phases.push_back(phase);
            over = result == AiTurnDriver::StepResult::BattleOver;
            phase = Phase{engine->Side(), engine->TurnNumber(), 0, 0, 0, {}};
            begun = Clock::now();
        }
        g_sampling = false;
        state.PauseTiming();
        fingerprint = StateFingerprint(*engine);
        state.ResumeTiming();
        if (driver.CapHits() != 0)
            state.SkipWithError("a phase reached the opponent's action cap");
    }

    std::printf("%s, %s: phase  side turn  actions       ms  start ms   sight  spotting    path  samples\n", stem,
                fog ? "fog" : "no fog");
    double worst = 0;
    double total = 0;
    int actions = 0;
    for (std::size_t i = 0; i < phases.size(); ++i)
    {
        const Phase& p = phases[i];
        worst = std::max(worst, p.ms);
        total += p.ms;
        actions += p.actions;
        if (sampled)
            std::printf("%*s  %5zu  %4d %4d  %7d %8.1f  %8.1f  %5.1f%%  %7.1f%%  %5.1f%%  %7ld\n",
                        static_cast<int>(std::strlen(stem)) + (fog ? 5 : 8), "", i + 1, p.side, p.turn, p.actions,
                        p.ms, p.startMs, Percent(p.shares.sight, p.shares.all),
                        Percent(p.shares.spotting, p.shares.all), Percent(p.shares.path, p.shares.all),
                        p.shares.all);
        else
            std::printf("%*s  %5zu  %4d %4d  %7d %8.1f  %8.1f       (no symbols: no shares)\n",
                        static_cast<int>(std::strlen(stem)) + (fog ? 5 : 8), "", i + 1, p.side, p.turn, p.actions,
                        p.ms, p.startMs);
    }
    std::printf("%s, %s: slowest phase %.1f ms (target at most %.0f ms)%s; state %016llx\n", stem,
                fog ? "fog" : "no fog", worst, targetMs, worst <= targetMs ? "" : ": OVER THE TARGET",
                static_cast<unsigned long long>(fingerprint));
    std::fflush(stdout);
    if (!phases.empty())
    {
        state.counters["phases"] = static_cast<double>(phases.size());
        state.counters["actions"] = actions;
        state.counters["slowest_phase_ms"] = worst;
        state.counters["mean_phase_ms"] = total / static_cast<double>(phases.size());
        state.counters["target_ms"] = targetMs;
    }
}

void Contact100x60(benchmark::State& state)
{
    PlayBattle(state, "contact-100x60", state.range(0) != 0, 1000.0);
}

void Contact200x200(benchmark::State& state)
{
    PlayBattle(state, "contact-200x200", state.range(0) != 0, 3000.0);
}

} // namespace

// One iteration is a whole battle of four turns; the argument is the fog.
BENCHMARK(Contact100x60)->ArgName("fog")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Contact200x200)->ArgName("fog")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
