// The opponent's layers over whole phases: every chain step forgets their
// state, a battle read again and reseeded plays on as the live one does, a
// parameter block of zeros plays without a fault, and the same seeds give
// the same choices on the demo battle.

#include "AIPlay.h"
#include "AITestEngine.h"
#include "BattleFixtures.h"
#include "Sha256.h"

#include "GameFiles.h"
#include "Parameters.h"
#include "Random.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace
{

using ai_play::PlayEngine;
using ai_play::PlayOpponentPhase;
using ai_test::AIEngine;

// A battle in the middle of the opponent's phase: a shot found and not yet
// fired, an assault found and not yet resolved, budgets spent, the distance
// grid filled.
void LeaveStateBehind(AIEngine& engine)
{
    ASSERT_TRUE(engine.Build(10, 10));
    engine.SetControl(0, 1);
    engine.SetParameter(Parameters::InfantryAssaultValue, 1);
    engine.SpotEverything();
    engine.Put(2, 2, "team mg");
    engine.Put(2, 6, "eteam");
    // Each unit stands in one hex: the battle is written and read back.
    engine.Put(6, 6, "crew=30");
    engine.Put(6, 7, "eleader");
    engine.SetBudgets(3, 2);
    engine.RebuildDistanceGrid();
    SeedRandom(77);
    HexPos firer, target;
    int index = 0;
    ASSERT_TRUE(engine.FindFire(2, firer, target, index));
    // The search for an assault goes on from where the search for fire
    // stopped: from the map's first hex here.
    engine.StartScanInOrder(0);
    ASSERT_TRUE(engine.FindAssault(target));
    ASSERT_TRUE(engine.FirerHex().IsSet());
    ASSERT_TRUE(engine.AssaultTarget().IsSet());
    ASSERT_EQ(engine.DistanceAt(2, 2), 4);
}

void ExpectForgotten(const AIEngine& engine)
{
    EXPECT_FALSE(engine.FirerHex().IsSet());
    EXPECT_FALSE(engine.TargetHex().IsSet());
    EXPECT_EQ(engine.CounterIndex(), 0);
    EXPECT_FALSE(engine.AssaultTarget().IsSet());
    EXPECT_FALSE(engine.IsPrepared());
    EXPECT_EQ(engine.DistanceAt(2, 2), AI::Unreached);
    EXPECT_TRUE(engine.ScanHex().IsSet());
    HexPos firer, target;
    int spread = 1;
    AIEngine& live = const_cast<AIEngine&>(engine);
    EXPECT_EQ(std::string(live.ExecuteFire(firer, target, spread).c_str()), "");
}

TEST(AIChain, TheResetForgetsTheOpponentsState)
{
    AIEngine engine;
    LeaveStateBehind(engine);
    engine.Clear();
    ExpectForgotten(engine);
    EXPECT_EQ(engine.SmokeBudget(), 0);
    EXPECT_EQ(engine.IlluminationBudget(), 0);
}

TEST(AIChain, AReadForgetsTheOpponentsStateAndSetsTheBudgets)
{
    AIEngine engine;
    LeaveStateBehind(engine);
    engine.SetSmokeAllowance(0, 3);
    engine.SetIlluminationAllowance(0, 0);
    std::ostringstream out;
    ASSERT_TRUE(engine.WriteBattleFile(out));
    std::istringstream in(out.str());
    ASSERT_TRUE(engine.ReadBattleFile(in)) << engine.ReadError().c_str();
    ExpectForgotten(engine);
    EXPECT_EQ(engine.SmokeBudget(), 2);
    EXPECT_EQ(engine.IlluminationBudget(), 0);
    // The enemy vehicle flags are those of the battle read.
    EXPECT_FALSE(engine.EnemyVehiclePresent(0));
}

TEST(AIChain, AFailedReadReportsFailure)
{
    AIEngine engine;
    LeaveStateBehind(engine);
    std::istringstream in("16\nbroken");
    EXPECT_FALSE(engine.ReadBattleFile(in));
}

// --- Read again, reseed, play on --------------------------------------------------------

std::string PlayPhases(PlayEngine& engine, int phases, bool& capped)
{
    std::ostringstream log;
    for (int phase = 0; phase < phases; ++phase)
    {
        if (!engine.AdvancePhase())
            break;
        List<ArrivalNotice> arrivals;
        List<int> releases, withdrawals;
        List<HexPos> hexes;
        log << "phase: " << engine.BeginPhase(arrivals, releases, withdrawals, hexes).c_str() << '\n';
        if (engine.AIControl(engine.Side()) != 0)
            engine.RebuildDistanceGrid();
        const ai_play::PhaseResult result = PlayOpponentPhase(engine, log);
        capped = capped || result.capped;
        log << "side " << engine.Side() << ": " << result.actions << " actions\n";
    }
    log << ai_play::BattleText(engine);
    return log.str();
}

TEST(AIChain, ABattleReadAgainAndReseededPlaysOnAsTheLiveOne)
{
    battle_fixtures::TempGameFolder folder("ai-chain");
    battle_fixtures::InstallBattleData(folder);
    SetSeedProvider([] { return 0x0a1b2c3du; });
    SeedRandom(1234);
    auto live = std::make_unique<PlayEngine>();
    live->SetControl(0, 1);
    live->SetControl(1, 1);
    // No parameter file: the defaults.
    std::istringstream scenario(battle_fixtures::Replaced(battle_fixtures::BasicScenario(), "test.par\n", "\n"));
    ASSERT_TRUE(live->StartScenario(scenario, 0)) << live->ReadError().c_str();
    live->RebuildDistanceGrid();
    std::ostringstream ignored;
    PlayOpponentPhase(*live, ignored);
    // Leave the live engine in the middle of its next search.
    HexPos firer, target;
    int index = 0;
    live->FindFire(2, firer, target, index);
    const std::string written = ai_play::BattleText(*live);

    auto fresh = std::make_unique<PlayEngine>();
    for (PlayEngine* engine : {live.get(), fresh.get()})
    {
        std::istringstream in(written);
        ASSERT_TRUE(engine->ReadBattleFile(in)) << engine->ReadError().c_str();
        engine->SetControl(0, 1);
        engine->SetControl(1, 1);
    }
    bool capped = false;
    SeedRandom(98765);
    const std::string again = PlayPhases(*live, 3, capped);
    SeedRandom(98765);
    const std::string first = PlayPhases(*fresh, 3, capped);
    EXPECT_EQ(again, first);
    EXPECT_FALSE(capped);
    SetSeedProvider(nullptr);
}

// --- Zero divisors -------------------------------------------------------------------------

TEST(AIChain, AParameterBlockOfZerosPlaysWithoutAFault)
{
    AIEngine engine;
    ASSERT_TRUE(engine.Build(12, 12));
    for (int i = 0; i < Parameters::ValueCount; ++i)
        engine.SetParameter(i, 0);
    engine.SetControl(0, 1);
    engine.SetControl(1, 1);
    engine.SpotEverything();
    engine.SetBudgets(2, 2);
    engine.Put(2, 2, "team mg sniper");
    engine.Put(2, 3, "crew mortar");
    engine.Put(3, 3, "tank");
    engine.Put(2, 5, "eteam eleader");
    engine.Put(3, 4, "etank");
    engine.Put(6, 6, "team special projector");
    engine.Put(6, 7, "eteam emg");
    engine.Put(0, 0, "leader radio");
    engine.AddSupport("howitzer", 2, 2, 1);
    engine.AddSupport("ehowitzer", 2, 2, 1);
    engine.CheckEnemyVehicles();
    engine.RebuildDistanceGrid();
    SeedRandom(55);
    for (int side : {0, 1})
    {
        engine.SetSide(side);
        std::ostringstream log;
        const ai_play::PhaseResult result = PlayOpponentPhase(engine, log, 200);
        EXPECT_FALSE(result.capped) << log.str();
    }
    EXPECT_FALSE(engine.SufficientOdds());
}

// --- The same seeds, the same choices ------------------------------------------------------

const std::string kDemo = std::string(TORVALE_SOURCE_DIR) + "/data/demo";

class DemoFolder
{
public:
    DemoFolder() : m_previous(GameFiles::Game().Root()) { GameFiles::SetGameFolder(kDemo); }
    ~DemoFolder() { GameFiles::SetGameFolder(m_previous); }
    DemoFolder(const DemoFolder&) = delete;
    DemoFolder& operator=(const DemoFolder&) = delete;

private:
    std::filesystem::path m_previous;
};

struct DemoPlay
{
    std::string log;
    bool capped = false;
    bool started = false;
};

// The demo battle with both sides automatic: the opponent's half of the
// first six phases.
DemoPlay PlayDemo(std::uint32_t seed, bool fog)
{
    DemoPlay play;
    SetSeedProvider([seed] { return seed; });
    SeedRandom(seed);
    auto engine = std::make_unique<PlayEngine>();
    for (int side : {0, 1})
    {
        engine->SetControl(side, 1);
        engine->SetFog(side, fog);
    }
    std::ifstream scenario(kDemo + "/demo.scn", std::ios::binary);
    play.started = engine->StartScenario(scenario, 0);
    SetSeedProvider(nullptr);
    if (!play.started)
        return play;
    engine->RebuildDistanceGrid();
    std::ostringstream log;
    const ai_play::PhaseResult first = PlayOpponentPhase(*engine, log);
    play.capped = first.capped;
    log << "side " << engine->Side() << ": " << first.actions << " actions\n";
    play.log = log.str() + PlayPhases(*engine, 5, play.capped);
    return play;
}

TEST(AIChainDemo, TheSameSeedsGiveTheSameChoices)
{
    DemoFolder folder;
    for (const bool fog : {false, true})
    {
        SCOPED_TRACE(fog ? "with fog" : "without fog");
        const DemoPlay one = PlayDemo(20260517u, fog);
        const DemoPlay two = PlayDemo(20260517u, fog);
        ASSERT_TRUE(one.started);
        EXPECT_FALSE(one.capped);
        EXPECT_EQ(one.log, two.log);
        EXPECT_NE(one.log.find("fire "), std::string::npos) << "no fire was played";
        std::printf("opponent phases of the demo battle (%s): %s\n", fog ? "fog" : "no fog",
                    sha256::Hex(one.log).c_str());
    }
}

} // namespace
