// The strongest check of the opponent: the demo battle played by the
// automatic opponent on both sides, phase by phase, to its end, without a
// window. The same seed gives the same battle: the state's SHA-256 after
// every phase is the same in two runs.

#include "AiTurnDriver.h"
#include "Control.h"
#include "PhaseFlow.h"

#include "AiTurnRecordingSink.h"
#include "GameFiles.h"
#include "GameNames.h"
#include "Random.h"
#include "Sha256.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Built from the source directory set at build time, so the test finds its data whatever the
// working directory is.
const std::string kDemo = std::string(TORVALE_SOURCE_DIR) + "/data/demo";

// Points the global game folder at the demo data for as long as the object lives. The destructor
// puts the previous root back, so an early return from PlayDemo restores it too. Copying is
// deleted because each copy would restore the folder again when it ended.
class DemoFolder
{
public:
    // The member initialiser runs before the body, so the old root is saved before SetGameFolder
    // replaces it.
    DemoFolder() : m_previous(GameFiles::Game().Root()) { GameFiles::SetGameFolder(kDemo); }
    ~DemoFolder() { GameFiles::SetGameFolder(m_previous); }
    DemoFolder(const DemoFolder&) = delete;
    DemoFolder& operator=(const DemoFolder&) = delete;

private:
    std::filesystem::path m_previous;
};

// A fixed base for every generator that takes its seed from the provider.
class FixedSeeds
{
public:
    explicit FixedSeeds(std::uint32_t seed)
    {
        SetSeedProvider([seed] { return seed; });
    }
    // Passes null instead of putting an earlier provider back, so these objects must not be
    // nested: the end of the inner one would also take away the outer one's seed.
    ~FixedSeeds() { SetSeedProvider(nullptr); }
    FixedSeeds(const FixedSeeds&) = delete;
    FixedSeeds& operator=(const FixedSeeds&) = delete;
};

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The text that gets hashed: the battle file, then each side's spotted grid row by row. A
// difference that shows in neither part leaves the hash unchanged.
std::string StateText(const Control& engine)
{
    std::ostringstream out;
    engine.WriteBattleFile(out);
    for (int side = 0; side < SideCount; ++side)
    {
        out << "spotted " << side << '\n';
        for (int y = 0; y < engine.Height(); ++y)
        {
            for (int x = 0; x < engine.Width(); ++x)
                out << engine.Units::Spotted(side, x, y);
            out << '\n';
        }
    }
    return out.str();
}

struct BattleRun
{
    std::vector<std::string> phaseHashes;
    std::string events;
    std::string failure;
    int steps = 0;
    // Stays -1 when PlayDemo returns early, which the test's range of 0 to 4 rejects.
    int victory = -1;
    int capHits = 0;
    int firstSide = 0;
    int lastTurn = 0;
    int actualLastTurn = 0;
    int endControl[2] = {-1, -1};
    aiturn_test::RecordingSink totals;
};

constexpr int kMaxSteps = 200000;

BattleRun PlayDemo(std::uint32_t seed, bool fog)
{
    BattleRun run;
    // The folder and the seeds are declared before the engine, so they are in place while it is
    // built and are destroyed after it.
    DemoFolder folder;
    FixedSeeds seeds(seed);
    auto engine = std::make_unique<Control>();
    SeedRandom(seed);
    std::istringstream scenario(FileText(kDemo + "/demo.scn"));
    if (!engine->StartScenario(scenario, 0, {1, 1}, {fog, fog}))
    {
        run.failure = std::string("the demo scenario was not read: ") + engine->ReadError().c_str();
        return run;
    }
    run.firstSide = engine->FirstSide();
    run.lastTurn = engine->LastTurn();
    run.actualLastTurn = engine->ActualLastTurn();
    PhaseFlow flow(*engine, run.totals);
    AiTurnDriver driver(flow);
    for (; run.steps < kMaxSteps; ++run.steps)
    {
        const AiTurnDriver::StepResult result = driver.Step();
        if (result == AiTurnDriver::StepResult::Action)
            continue;
        // Action steps have already gone round the loop, so a hash is taken at phase ends and once
        // more at the battle's end; the last entry is the final state.
        if (result == AiTurnDriver::StepResult::PhaseEnded || result == AiTurnDriver::StepResult::BattleOver)
            run.phaseHashes.push_back(sha256::Hex(StateText(*engine)));
        if (result == AiTurnDriver::StepResult::BattleOver)
            break;
        if (result != AiTurnDriver::StepResult::PhaseEnded)
        {
            run.failure = "the driver stopped before the battle's end";
            break;
        }
    }
    // Every break leaves the counter below the limit, because it skips the increment. Reaching
    // kMaxSteps therefore means the loop ran out.
    if (run.steps >= kMaxSteps)
        run.failure = "the battle did not end within the step limit";
    run.victory = flow.VictoryResult();
    run.capHits = driver.CapHits();
    run.endControl[0] = engine->AIControl(0);
    run.endControl[1] = engine->AIControl(1);
    run.events = run.totals.Text();
    return run;
}

} // namespace

TEST(AiTurnDemoBattle, BothSidesAutomaticPlayToTheEndTheSameWayTwice)
{
    constexpr std::uint32_t seed = 20261216;
    const BattleRun first = PlayDemo(seed, false);
    ASSERT_EQ(first.failure, "");
    EXPECT_EQ(first.capHits, 0) << "a phase hit the action cap";
    EXPECT_GE(first.victory, 0);
    EXPECT_LE(first.victory, 4);
    EXPECT_EQ(first.endControl[0], 0);
    EXPECT_EQ(first.endControl[1], 0);
    std::printf("demo battle: %zu phases, %d steps, %d fires, %d moves, %d assaults, %d trip fires, %d missions, level %d\n",
                first.phaseHashes.size(), first.steps, first.totals.fires, first.totals.moves, first.totals.assaults,
                first.totals.tripFires, first.totals.missions, first.victory);

    const BattleRun second = PlayDemo(seed, false);
    ASSERT_EQ(second.failure, "");
    // Must be an ASSERT: the loop below uses the first run's indexes on the second run's vector,
    // and a shorter one would be read past its end.
    ASSERT_EQ(first.phaseHashes.size(), second.phaseHashes.size());
    for (std::size_t i = 0; i < first.phaseHashes.size(); ++i)
        EXPECT_EQ(first.phaseHashes[i], second.phaseHashes[i]) << "phase " << i;
    EXPECT_EQ(first.events, second.events);
    EXPECT_EQ(first.victory, second.victory);
    // Set this variable to a file path to keep the first run's event text, for instance to compare
    // two builds.
    if (const char* dump = std::getenv("TORVALE_AI_BATTLE_EVENTS"))
        std::ofstream(dump) << first.events;
    if (!first.phaseHashes.empty())
        std::printf("ai-battle-hash: %s\n", first.phaseHashes.back().c_str());
}
