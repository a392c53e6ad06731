// The opponent's turn without a window: the driver steps only an automatic
// side, never runs into the next phase or into itself, ends its phases as
// forced ones, counts its actions against the phase's cap, and the one-shot
// run of a manual side never ends the phase.

#include "AiTurnDriver.h"
#include "Control.h"
#include "PhaseFlow.h"

#include "AITestEngine.h"
#include "AiTurnRecordingSink.h"

#include "Random.h"
#include "UnitItem.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace
{

using Engine = ai_test::AIEngineOf<Control>;
using aiturn_test::RecordingSink;
using StepResult = AiTurnDriver::StepResult;

std::string BattleText(const Engine& engine)
{
    std::ostringstream out;
    engine.WriteBattleFile(out);
    return out.str();
}

// A sink that tries to step the driver again from inside a step, as a
// presenter pumping its messages could.
class ReenteringSink : public RecordingSink
{
public:
    AiTurnDriver* driver = nullptr;
    int reentries = 0;
    int busy = 0;

    void PhaseEnded(bool forced) override
    {
        RecordingSink::PhaseEnded(forced);
        Reenter();
    }
    void MovePlayed(const AIMoveResult& move, const List<HexPos>& redraw) override
    {
        RecordingSink::MovePlayed(move, redraw);
        Reenter();
    }

private:
    void Reenter()
    {
        if (!driver)
            return;
        ++reentries;
        if (driver->Step() == StepResult::Busy)
            ++busy;
    }
};

// Steps until the battle is over; at most limit steps.
int StepToTheEnd(AiTurnDriver& driver, int limit)
{
    int steps = 0;
    while (steps < limit)
    {
        ++steps;
        const StepResult result = driver.Step();
        if (result == StepResult::BattleOver || result == StepResult::Idle)
            break;
    }
    return steps;
}

// Steps while the driver acts; the first other result, or Action when limit
// steps all acted.
StepResult StepWhileActing(AiTurnDriver& driver, int limit)
{
    int steps = 0;
    StepResult result = StepResult::Action;
    while (steps < limit && (result = driver.Step()) == StepResult::Action)
        ++steps;
    return result;
}

TEST(AiTurnDriverBattle, ABattleWhereNobodyCanActRunsToItsEndWithoutRecursion)
{
    Engine engine;
    ASSERT_TRUE(engine.Build(8, 8));
    engine.SetLastTurn(2);
    engine.SetActualLastTurn(2);
    engine.Put(1, 1, "team.f");
    engine.Put(6, 6, "eteam.f");
    engine.SetAIControl(0, false);
    engine.SetAIControl(1, false);
    ReenteringSink sink;
    PhaseFlow flow(engine, sink);
    AiTurnDriver driver(flow);
    sink.driver = &driver;
    SeedRandom(21);
    const int steps = StepToTheEnd(driver, 100);
    EXPECT_LT(steps, 100);
    EXPECT_TRUE(flow.BattleOver());
    EXPECT_EQ(driver.Step(), StepResult::Idle);
    // Every step from inside a step was refused.
    EXPECT_GT(sink.reentries, 0);
    EXPECT_EQ(sink.busy, sink.reentries);
    // Two turns of two phases, each ended as a forced phase end.
    EXPECT_EQ(sink.phaseEnds, 4);
    EXPECT_EQ(sink.forcedEnds, sink.phaseEnds);
    EXPECT_EQ(sink.CountOf("battle over"), 1);
    EXPECT_EQ(engine.AIControl(0), 0);
    EXPECT_EQ(engine.AIControl(1), 0);
    EXPECT_GE(flow.VictoryResult(), 0);
    EXPECT_LE(flow.VictoryResult(), 4);
    EXPECT_EQ(driver.CapHits(), 0);
    EXPECT_EQ(sink.errors, 0);
}

TEST(AiTurnDriverSides, AManualSideIsNotSteppedEvenInTheMiddleOfAPhase)
{
    Engine engine;
    ASSERT_TRUE(engine.Build(10, 10));
    engine.Put(4, 6, "team");
    engine.Put(4, 8, "team");
    engine.Put(4, 0, "eteam");
    engine.AddWaypoint("company", 1, 4, 5);
    RecordingSink sink;
    PhaseFlow flow(engine, sink);
    AiTurnDriver driver(flow);
    SeedRandom(22);
    // Manual from the start: nothing happens.
    const std::string start = BattleText(engine);
    EXPECT_EQ(driver.Step(), StepResult::Idle);
    EXPECT_EQ(BattleText(engine), start);
    EXPECT_TRUE(sink.lines.empty());

    engine.SetAIControl(0, false);
    ASSERT_EQ(driver.Step(), StepResult::Action);
    EXPECT_EQ(driver.Stage(), 2);
    // The player takes the side over in the middle of the phase.
    engine.SetManual(0);
    const std::string middle = BattleText(engine);
    const std::size_t events = sink.lines.size();
    EXPECT_EQ(driver.Step(), StepResult::Idle);
    EXPECT_EQ(driver.Step(), StepResult::Idle);
    EXPECT_EQ(BattleText(engine), middle);
    EXPECT_EQ(sink.lines.size(), events);
}

TEST(AiTurnDriverSides, TheOneShotRunOfAManualSideNeverEndsThePhase)
{
    Engine engine;
    ASSERT_TRUE(engine.Build(10, 10));
    engine.SpotEverything();
    engine.Put(4, 4, "team mg");
    engine.Put(4, 6, "eteam");
    RecordingSink sink;
    PhaseFlow flow(engine, sink);
    AiTurnDriver driver(flow);
    SeedRandom(23);
    driver.Activate();
    EXPECT_EQ(driver.Stage(), 6);
    EXPECT_NE(StepWhileActing(driver, 50), StepResult::Action);
    EXPECT_EQ(driver.Stage(), 0);
    EXPECT_EQ(sink.phaseEnds, 0);
    EXPECT_EQ(engine.Side(), 0);
    EXPECT_EQ(driver.Step(), StepResult::Idle);
    // An automatic side has no one-shot run.
    engine.SetAIControl(0, false);
    driver.Activate();
    EXPECT_NE(driver.Stage(), 6);
}

TEST(AiTurnDriverPhase, ATankThatCannotAssaultEndsItsPhaseBelowTheCap)
{
    // A crawler (two movement points) beside an enemy tank in the open: no
    // assault can be made, and the phase ends.
    Engine engine;
    ASSERT_TRUE(engine.Build(10, 10));
    engine.SpotEverything();
    engine.Put(4, 4, "crawler");
    engine.Put(4, 5, "etank");
    engine.SetAIControl(0, false);
    RecordingSink sink;
    PhaseFlow flow(engine, sink);
    AiTurnDriver driver(flow);
    SeedRandom(24);
    EXPECT_EQ(StepWhileActing(driver, 1000), StepResult::PhaseEnded);
    EXPECT_EQ(sink.assaults, 0);
    EXPECT_EQ(driver.CapHits(), 0);
    EXPECT_EQ(sink.errors, 0);
    EXPECT_EQ(engine.Side(), 1);
}

TEST(AiTurnDriverPhase, ThePhaseCapCountsTheSidesCountersAndSupportEntries)
{
    Engine engine;
    ASSERT_TRUE(engine.Build(10, 10));
    engine.Put(1, 1, "team mg");
    engine.Put(2, 2, "leader");
    engine.Put(8, 8, "eteam eteam");
    engine.AddSupport("howitzer", 2, 1, 0);
    EXPECT_EQ(AiTurnDriver::PhaseCap(engine), 20 * 3 + 10 * 1 + 200);
    engine.SetSide(1);
    EXPECT_EQ(AiTurnDriver::PhaseCap(engine), 20 * 2 + 200);
}

TEST(AiTurnDriverPhase, EveryPhaseOfTheDriverEndsForcedAndLeavesNoMovedMark)
{
    Engine engine;
    ASSERT_TRUE(engine.Build(10, 10));
    engine.SetLastTurn(3);
    engine.SetActualLastTurn(3);
    engine.Put(4, 8, "team");
    engine.Put(6, 8, "team mg");
    engine.Put(4, 1, "eteam");
    engine.AddWaypoint("company", 1, 4, 4);
    engine.AddWaypoint("enemy", 1, 4, 6);
    engine.SetAIControl(0, false);
    engine.SetAIControl(1, true);
    RecordingSink sink;
    PhaseFlow flow(engine, sink);
    AiTurnDriver driver(flow);
    SeedRandom(25);
    int steps = 0;
    int phases = 0;
    while (steps < 5000)
    {
        ++steps;
        const StepResult result = driver.Step();
        if (result == StepResult::PhaseEnded || result == StepResult::BattleOver)
        {
            ++phases;
            for (int x = 0; x < engine.Width(); ++x)
                for (int y = 0; y < engine.Height(); ++y)
                    for (const ListNode<Counter>* n = engine.StackAt(x, y).First(); n; n = n->next)
                        EXPECT_FALSE(n->value.HasStatus(AIMove::MovedMark)) << "after phase " << phases;
        }
        if (result != StepResult::Action && result != StepResult::PhaseEnded)
            break;
    }
    EXPECT_LT(steps, 5000);
    EXPECT_TRUE(flow.BattleOver());
    EXPECT_EQ(sink.forcedEnds, sink.phaseEnds);
    EXPECT_GT(sink.moves, 0);
    EXPECT_EQ(driver.CapHits(), 0);
    EXPECT_EQ(sink.errors, 0);
}

TEST(AiTurnDriverPlan, ARefusedMoveOfThePlanPassesToTheNextFreeUnit)
{
    // A defender on turn 6: two free units beside improved ground. The crew
    // of a towed gun is tried first (the last free unit); its move takes
    // the gun along and is refused. The team behind it still moves.
    Engine engine;
    ASSERT_TRUE(engine.Build(24, 10));
    engine.SetControl(0, 1);
    engine.SetTurnNumber(6);
    engine.SetLastTurn(30);
    engine.Put(2, 5, "team=10");
    engine.Put(6, 5, "crew atgun");
    engine.Put(22, 5, "eteam");
    engine.SetHexFlags(2, 4, HexImproved);
    engine.SetHexFlags(6, 4, HexImproved);
    RecordingSink sink;
    PhaseFlow flow(engine, sink);
    AiTurnDriver driver(flow);
    SeedRandom(3);
    EXPECT_EQ(StepWhileActing(driver, 200), StepResult::PhaseEnded);
    EXPECT_EQ(sink.CountOf("refused \"Towed Guns cannot move unless carried by vehicle\""), 1) << sink.Text();
    EXPECT_TRUE(sink.Has("action move (2 5) (2 4)")) << sink.Text();
    EXPECT_TRUE(engine.StackAt(2, 5).IsEmpty());
    EXPECT_EQ(engine.StackAt(6, 5).Count(), 2);
    EXPECT_EQ(driver.CapHits(), 0);
}

TEST(AiTurnDriverFire, TheCampaignCharacterCountsNearTheTargetOnlyForTheStagesShots)
{
    // A mortar whose shell spreads one hex fires at a team in plain view.
    const auto setUp = [](Engine& engine) {
        ASSERT_TRUE(engine.Build(10, 10));
        engine.SpotEverything();
        engine.Put(4, 8, "crew mortar");
        engine.Put(4, 3, "eteam");
    };
    Engine engine;
    ASSERT_NO_FATAL_FAILURE(setUp(engine));
    RecordingSink sink;
    PhaseFlow flow(engine, sink);
    SeedRandom(11);
    // Fire resolved for a command: the target hex alone.
    flow.ResolveFire(Selection(HexPos(4, 8), {2}), HexPos(4, 3));
    ASSERT_EQ(sink.CountOf("fire result (4 8) (4 3) spread 1 "), 1) << sink.Text();
    EXPECT_NE(sink.Text().find(" reach 0"), std::string::npos) << sink.Text();

    // The opponent's stage fire: the whole spread.
    RecordingSink stageSink;
    Engine stage;
    ASSERT_NO_FATAL_FAILURE(setUp(stage));
    stage.SetAIControl(0, false);
    PhaseFlow stageFlow(stage, stageSink);
    AiTurnDriver driver(stageFlow);
    SeedRandom(11);
    for (int steps = 0; steps < 20 && stageSink.fires == 0; ++steps)
        if (driver.Step() != StepResult::Action)
            break;
    ASSERT_GT(stageSink.fires, 0) << stageSink.Text();
    EXPECT_TRUE(stageSink.Has("fire result (4 8) ")) << stageSink.Text();
    EXPECT_EQ(stageSink.Text().find(" reach "), std::string::npos) << stageSink.Text();
}

} // namespace
