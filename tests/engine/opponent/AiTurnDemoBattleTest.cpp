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
#include "UnitItem.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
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

// Plays the demo scenario with both sides automatic and judges the battle by what the run leaves
// behind. PlayDemo fixes the game folder and the seeds, starts the scenario and steps the driver
// until the battle ends, the driver stops or the step limit is reached. The sink that records the
// events also checks the battle's invariants, once inside a phase end and once after every step.
// Hashes, counts and end positions come back in a BattleRun, so the tests never touch the engine
// itself.
const std::string kDemo = std::string(TORVALE_SOURCE_DIR) + "/data/demo";

// The game folder is one setting for the whole process. The old root is saved in the initialiser
// list, before the body replaces it, and the destructor puts it back on an early return too.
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

// A fixed base for every generator that takes its seed from the provider.
class FixedSeeds
{
public:
    explicit FixedSeeds(std::uint32_t seed)
    {
        // The seed is captured by value, because the provider is called long after the
        // constructor's parameter is gone.
        SetSeedProvider([seed] { return seed; });
    }
    // Takes the fixed provider away rather than putting an earlier one back, so two of these must
    // not be nested.
    ~FixedSeeds() { SetSeedProvider(nullptr); }
    FixedSeeds(const FixedSeeds&) = delete;
    FixedSeeds& operator=(const FixedSeeds&) = delete;
};

std::string FileText(const std::string& path)
{
    // Binary mode keeps the line ends as they are on disk. A file that cannot be opened gives an
    // empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The text that is hashed. Both sides' spotted values follow the battle file, so two runs that
// differ in nothing but spotting still get different hashes.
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

// What must hold whenever a phase has ended: no moved mark left behind, no
// live team or leader without men, conditions and spotted values in range,
// no unit in two places and no weapon with more pieces than it has, loss
// counts that never fall.
class CheckingSink : public aiturn_test::RecordingSink
{
public:
    // Starts watching: the pieces of every unit now are the most it may have.
    void Watch(const Control* engine)
    {
        m_engine = engine;
        // Pieces reads through m_engine, so the pointer has to be set first.
        m_start = Pieces();
    }

    void PhaseEnded(bool forced) override
    {
        // The base class takes the event first, since Problem quotes the last recorded line.
        RecordingSink::PhaseEnded(forced);
        if (m_engine)
            Check(true);
    }

    // The checks after an action (the moved marks are the phase's own then).
    void CheckAction()
    {
        if (m_engine)
            Check(false);
    }

    // One line for each broken rule; empty means that every check held.
    std::string problems;

private:
    void Problem(const std::string& text)
    {
        // A broken rule is likely to be found again after every later step, so the text stops
        // growing. The length is tested before the entry is added, so the last one may pass 4000.
        if (problems.size() < 4000)
            problems += text + " after: " + (lines.empty() ? std::string() : lines.back()) + "\n";
    }
    // Units by their item; weapons by their type, since a dropped piece may
    // join another counter of its type.
    void Count(const Counter& c, std::map<const void*, int>& pieces)
    {
        const UnitItem* item = c.GetItem();
        if (!item)
            return;
        // A weapon counts with its strength, other units as one whatever their men. A counter of
        // three pieces and one of a single piece of the same type make 4, and still 4 when a piece
        // passes from one to the other.
        if (c.IsWeapon())
            pieces[item->GetWeaponType()] += c.Strength();
        else
            pieces[item] += 1;
    }
    // Counts the map, the reinforcements still to come and the arrived groups together. A unit
    // that goes from one of these places to another then leaves its total unchanged; without the
    // lists, every arrival would look like a surplus.
    std::map<const void*, int> Pieces()
    {
        const Control& e = *m_engine;
        std::map<const void*, int> pieces;
        for (int x = 0; x < e.Width(); ++x)
            for (int y = 0; y < e.Height(); ++y)
                for (const ListNode<Counter>* n = e.StackAt(x, y).First(); n; n = n->next)
                    Count(n->value, pieces);
        for (const ListNode<Reinforcement>* r = e.Reinforcements().First(); r; r = r->next)
            for (const ListNode<Counter>* n = r->value.counters.First(); n; n = n->next)
                Count(n->value, pieces);
        for (int side = 0; side < SideCount; ++side)
            for (const ListNode<ReinforcementGroup>* g = e.ArrivedList(side).First(); g; g = g->next)
                for (const ListNode<Counter>* n = g->value.counters.First(); n; n = n->next)
                    Count(n->value, pieces);
        return pieces;
    }
    // A step that ends a phase is checked twice: from PhaseEnded with phaseEnd true, then from
    // CheckAction with false once Step has returned.
    void Check(bool phaseEnd)
    {
        const Control& e = *m_engine;
        for (int x = 0; x < e.Width(); ++x)
            for (int y = 0; y < e.Height(); ++y)
            {
                for (int side = 0; side < SideCount; ++side)
                {
                    const int v = e.Units::Spotted(side, x, y);
                    if (v < 0 || v > 2)
                        Problem("spotted value out of range");
                }
                for (const ListNode<Counter>* n = e.StackAt(x, y).First(); n; n = n->next)
                {
                    const Counter& c = n->value;
                    if (phaseEnd && c.HasStatus(AIMove::MovedMark))
                        Problem("a moved mark is left after the phase");
                    const bool destroyed = c.HasStatus(Counter::Destroyed);
                    const UnitItem* item = c.GetItem();
                    // Destroyed counters may still lie in a stack, so they are exempt here.
                    if (!destroyed && item && (item->Kind() == KindTeam || item->Kind() == KindLeader) &&
                        c.Strength() <= 0)
                        Problem("a live team or leader without men");
                    // The upper bound holds for every counter, the lower one for live counters
                    // alone: a condition of 10 is reported on a live counter and accepted on a
                    // destroyed one.
                    if (c.Condition() > 100 || (!destroyed && c.Condition() < 25))
                        Problem("a condition out of range");
                }
            }
        for (const auto& [key, count] : Pieces())
        {
            const auto start = m_start.find(key);
            // Fewer pieces than at the start are losses and pass. A key that was not there at the
            // start is allowed 0, so a single piece of it is reported.
            const int most = start == m_start.end() ? 0 : start->second;
            if (count > most)
                Problem("a unit in two places or more weapon pieces of a type than at the start");
        }
        for (int row = 0; row < LossRowCount; ++row)
            for (int side = 0; side < SideCount; ++side)
            {
                const int now = e.LossCount(row, side);
                // Two places for each row: row 3, side 1 is index 7, the last of the eight. More
                // than four loss rows would need a larger array.
                int& before = m_losses[static_cast<std::size_t>(row * 2 + side)];
                if (now < before)
                    Problem("a loss count fell");
                // Stored even after a fall, so that one fall is reported once and not at every
                // later check.
                before = now;
            }
    }

    // Not owned. PlayDemo's engine is destroyed when it returns, so after that only the sink's
    // collected counts and texts may be read.
    const Control* m_engine = nullptr;
    std::map<const void*, int> m_start;
    std::array<int, 8> m_losses{};
};

// The values of -1 mark results that a run did not reach, as when the scenario could not be read.
struct BattleRun
{
    std::vector<std::string> phaseHashes;
    std::string events;
    std::string failure;
    int steps = 0;
    int victory = -1;
    int capHits = 0;
    int firstSide = 0;
    int lastTurn = 0;
    int actualLastTurn = 0;
    int endControl[2] = {-1, -1};
    // Where each named unit stands at the end (a name may stand for several).
    std::multimap<std::string, HexPos> endHexes;
    CheckingSink totals;
};

constexpr int kMaxSteps = 200000;

BattleRun PlayDemo(std::uint32_t seed, bool fog)
{
    BattleRun run;
    DemoFolder folder;
    FixedSeeds seeds(seed);
    // Made after the folder and the seeds and so destroyed before them: the engine lives wholly
    // under the demo settings.
    auto engine = std::make_unique<Control>();
    // Seeded before the scenario starts, so that any number drawn while it is set up belongs to
    // the repeatable sequence too.
    SeedRandom(seed);
    std::istringstream scenario(FileText(kDemo + "/demo.scn"));
    // Both sides get control value 1, which is automatic, and the same fog flag.
    if (!engine->StartScenario(scenario, 0, {1, 1}, {fog, fog}))
    {
        run.failure = std::string("the demo scenario was not read: ") + engine->ReadError().c_str();
        return run;
    }
    run.firstSide = engine->FirstSide();
    run.lastTurn = engine->LastTurn();
    run.actualLastTurn = engine->ActualLastTurn();
    // Must come after the scenario is loaded and before the first step, because the counts taken
    // here are the limits for the whole battle.
    run.totals.Watch(engine.get());
    PhaseFlow flow(*engine, run.totals);
    AiTurnDriver driver(flow);
    for (; run.steps < kMaxSteps; ++run.steps)
    {
        const AiTurnDriver::StepResult result = driver.Step();
        run.totals.CheckAction();
        if (result == AiTurnDriver::StepResult::Action)
            continue;
        // The end of the battle closes a phase as well, so it adds a hash of its own.
        if (result == AiTurnDriver::StepResult::PhaseEnded || result == AiTurnDriver::StepResult::BattleOver)
            run.phaseHashes.push_back(sha256::Hex(StateText(*engine)));
        if (result == AiTurnDriver::StepResult::BattleOver)
            break;
        // Neither an action nor an end: the driver refused to go on, and stepping again could loop
        // until the limit.
        if (result != AiTurnDriver::StepResult::PhaseEnded)
        {
            run.failure = "the driver stopped before the battle's end";
            break;
        }
    }
    // A break skips the loop's increment, so the last step is not counted and only a loop that ran
    // out gets here with the full limit.
    if (run.steps >= kMaxSteps)
        run.failure = "the battle did not end within the step limit";
    run.victory = flow.VictoryResult();
    run.capHits = driver.CapHits();
    for (int x = 0; x < engine->Width(); ++x)
        for (int y = 0; y < engine->Height(); ++y)
            for (const ListNode<Counter>* n = engine->StackAt(x, y).First(); n; n = n->next)
                if (const UnitItem* item = n->value.GetItem(); item && !n->value.IsWeapon())
                    run.endHexes.emplace(item->Name().c_str(), HexPos(x, y));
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
    EXPECT_EQ(first.totals.problems, "");
    // A turn has two phases, one for each side. The battle may end sooner, so this is an upper
    // bound.
    EXPECT_LE(static_cast<int>(first.phaseHashes.size()), 2 * first.actualLastTurn);
    EXPECT_EQ(first.totals.forcedEnds, first.totals.phaseEnds) << "every phase the opponent ends is told to the others";
    EXPECT_GE(first.victory, 0);
    EXPECT_LE(first.victory, 4);
    // Both sides started automatic; the end of the battle has to leave them manual.
    EXPECT_EQ(first.endControl[0], 0);
    EXPECT_EQ(first.endControl[1], 0);
    std::printf("demo battle: %zu phases, %d steps, %d fires, %d moves, %d assaults, %d trip fires, %d missions, level %d\n",
                first.phaseHashes.size(), first.steps, first.totals.fires, first.totals.moves, first.totals.assaults,
                first.totals.tripFires, first.totals.missions, first.victory);

    const BattleRun second = PlayDemo(seed, false);
    ASSERT_EQ(second.failure, "");
    // Checked with ASSERT so that the loop below cannot index past the shorter list.
    ASSERT_EQ(first.phaseHashes.size(), second.phaseHashes.size());
    for (std::size_t i = 0; i < first.phaseHashes.size(); ++i)
        EXPECT_EQ(first.phaseHashes[i], second.phaseHashes[i]) << "phase " << i;
    EXPECT_EQ(first.events, second.events);
    EXPECT_EQ(first.victory, second.victory);
    // The variable names a file that receives the event text of the first run, for comparing two
    // runs line by line.
    if (const char* dump = std::getenv("TORVALE_AI_BATTLE_EVENTS"))
        std::ofstream(dump) << first.events;
    if (!first.phaseHashes.empty())
        std::printf("ai-battle-hash: %s\n", first.phaseHashes.back().c_str());
}

// The pioneers, the headquarters and the gun section have orders of their
// own: none of them waits at the road where it entered or started.
TEST(AiTurnDemoBattle, EveryFormationLeavesTheHexItEnteredOrStartedAt)
{
    struct Row
    {
        const char* unit;
        HexPos start;
    };
    const Row rows[] = {
        {"Pioneer Section", HexPos(0, 14)},
        {"Half-Track", HexPos(0, 14)},
        {"Battalion HQ", HexPos(7, 14)},
        {"Gun Crew", HexPos(0, 14)},
    };
    for (const bool fog : {false, true})
    {
        SCOPED_TRACE(fog ? "fog" : "no fog");
        const BattleRun run = PlayDemo(3, fog);
        ASSERT_EQ(run.failure, "");
        for (const Row& row : rows)
        {
            SCOPED_TRACE(row.unit);
            // A name can have several counters, and each of them must have left. A name that
            // stands nowhere at the end gives an empty range and nothing to check.
            const auto [first, last] = run.endHexes.equal_range(row.unit);
            for (auto it = first; it != last; ++it)
                EXPECT_FALSE(it->second == row.start) << "still at (" << row.start.x << ", " << row.start.y << ")";
        }
    }
}

TEST(AiTurnDemoBattle, OtherSeedsWithAndWithoutFogEndWithinTheCapsAndKeepTheBattleSound)
{
    // Six battles, three seeds without fog and three with it. The trace names the one that failed,
    // and a run that did not finish ends the whole test.
    for (const bool fog : {false, true})
        for (const std::uint32_t seed : {1u, 77u, 4242u})
        {
            SCOPED_TRACE(std::string(fog ? "fog, seed " : "no fog, seed ") + std::to_string(seed));
            const BattleRun run = PlayDemo(seed, fog);
            ASSERT_EQ(run.failure, "");
            EXPECT_EQ(run.capHits, 0);
            EXPECT_EQ(run.totals.problems, "");
            EXPECT_GE(run.victory, 0);
            EXPECT_LE(run.victory, 4);
            EXPECT_LE(static_cast<int>(run.phaseHashes.size()), 2 * run.actualLastTurn);
            EXPECT_GT(run.totals.moves, 0);
            EXPECT_GT(run.totals.fires, 0);
            // The end state, for comparing play before and after a change
            // that must not change it.
            if (!run.phaseHashes.empty())
                std::printf("ai-battle-hash %s seed %u: %s\n", fog ? "fog" : "no fog", seed,
                            run.phaseHashes.back().c_str());
        }
}
