// The A/I menu and the automatic opponent's phase played in the window:
// who may change a side's control, the menu's checks, the playback speed,
// the stages of a step and how the playback stops.

#include "PlayWindowFixture.h"

#include "AiTurnDriver.h"
#include "PhaseFlow.h"

#include "GameNames.h"
#include "HexGeometry.h"
#include "UnitItem.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

namespace
{

class AIMenuTest : public PlayWindowFixture
{
protected:
    // The first hex (by column, then row) with an active unit of the side to
    // move, and the first with an active unit of the other side; a fatal
    // failure where either side has none.
    void FindAnOwnAndAnEnemyHex(HexPos& own, HexPos& enemy)
    {
        Control& engine = window->Engine();
        own = enemy = HexPos(-1, -1);
        for (int x = 0; x < engine.Width(); ++x)
            for (int y = 0; y < engine.Height(); ++y)
                if (engine.HexHasActiveUnit(x, y))
                {
                    const bool ours = SideOfNationality(engine.HexNationality(x, y)) == engine.Side();
                    HexPos& hex = ours ? own : enemy;
                    if (hex.x < 0)
                        hex = HexPos(x, y);
                }
        ASSERT_TRUE(engine.Contains(own.x, own.y));
        ASSERT_TRUE(engine.Contains(enemy.x, enemy.y));
    }
};

struct ChangeCase
{
    const char* what;
    int mode;
    int localSide;
    bool campaign;
    int campaignSide;
    bool preset;
    bool side0;
    bool side1;
};

TEST_F(AIMenuTest, WhoMayChangeTheControlOfASide)
{
    const ChangeCase cases[] = {
        {"normal play", ModemMenu::Normal, 0, false, -1, false, true, true},
        {"recording is plain play", ModemMenu::Record, 1, false, -1, false, true, true},
        {"network host: only its own side", ModemMenu::Host, 0, false, -1, false, true, false},
        {"network caller of side 1", ModemMenu::Caller, 1, false, -1, false, false, true},
        {"e-mail: only the local side", ModemMenu::Pbem, 1, false, -1, false, false, true},
        {"hot seat: only the local side", ModemMenu::HotSeat, 0, false, -1, false, true, false},
        {"campaign without the preset flag", ModemMenu::Normal, 0, true, 0, false, false, false},
        {"campaign with the preset flag: the campaign side", ModemMenu::Normal, 0, true, 1, true, false, true},
    };
    for (const ChangeCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        StartValues start;
        start.campaign = c.campaign;
        start.campaignSide = c.campaignSide;
        start.preset = c.preset;
        window = std::make_unique<PlayWindow>(start, "demo.scn");
        window->SetMode(c.mode);
        window->SetLocalSideForTest(c.localSide);
        EXPECT_EQ(window->CanChangeAI(0), c.side0);
        EXPECT_EQ(window->CanChangeAI(1), c.side1);
    }
}

TEST_F(AIMenuTest, ARefusedChangeSaysWhyAndChangesNothing)
{
    StartValues start;
    start.campaign = true;
    start.campaignSide = 0;
    Open({0, 0}, start);
    for (unsigned id : {1001u, 1002u, 1004u, 1005u})
    {
        EXPECT_TRUE(window->command(id));
        EXPECT_EQ(window->StatusPaneText(), "No A/I changes when special modes are being used");
        EXPECT_EQ(window->Engine().AIControl(0), 0);
        EXPECT_EQ(window->Engine().AIControl(1), 0);
        EXPECT_FALSE(window->IsModified());
    }
}

TEST_F(AIMenuTest, TheMenuChecksShowEachSidesControl)
{
    Open({0, 0});
    Control& engine = window->Engine();
    auto checks = [&]
    {
        std::string marks;
        for (unsigned id = 1000; id <= 1005; ++id)
            marks += window->commandState(id).checked ? '1' : '0';
        return marks;
    };
    EXPECT_EQ(checks(), "100100");
    engine.SetAIControl(0, false);
    EXPECT_EQ(checks(), "010100");
    engine.SetAIControl(1, true);
    EXPECT_EQ(checks(), "010001");
    engine.SetManual(0);
    EXPECT_EQ(checks(), "100001");
}

TEST_F(AIMenuTest, OneAutomaticSideMakesTheOtherManualUnlessSidesArePreset)
{
    Open({0, 0});
    window->command(1701);
    Control& engine = window->Engine();
    // The side not to move is switched, so that no playback starts.
    const int toMove = engine.Side();
    const int waiting = OtherSide(toMove);
    const unsigned automatic = waiting == 0 ? 1001 : 1004;
    engine.SetAIControl(toMove, false);
    EXPECT_TRUE(window->command(automatic));
    EXPECT_EQ(engine.AIControl(waiting), 1);
    EXPECT_EQ(engine.AIControl(toMove), 0);
    EXPECT_TRUE(window->IsModified());
    EXPECT_FALSE(window->isTimerRunning(AIMenu::kStepTimer));

    // With the preset flag both stay automatic (and the side to move plays).
    window->command(1706);
    engine.SetManual(waiting);
    engine.SetAIControl(toMove, false);
    SeedRandom(3);
    EXPECT_TRUE(window->command(automatic));
    window->StopAI();
    EXPECT_EQ(engine.AIControl(0), 1);
    EXPECT_EQ(engine.AIControl(1), 1);
}

TEST_F(AIMenuTest, TheSpeedKeysSetTheIntervalAndTheViewsDelays)
{
    Open({0, 0});
    const MapView& view = window->View();
    EXPECT_EQ(window->StepInterval(), 500);
    window->command(1704);
    window->command(1704);
    EXPECT_EQ(window->StepInterval(), 2000);
    EXPECT_EQ(view.FireStepDelaySetting(), 200);
    EXPECT_EQ(view.BlastFrameDelaySetting(), 400);
    window->command(1702);
    EXPECT_EQ(window->StepInterval(), 1000);
    EXPECT_EQ(view.FireStepDelaySetting(), 100);
    window->command(1701);
    EXPECT_EQ(window->StepInterval(), 0);
    EXPECT_EQ(view.FireStepDelaySetting(), 0);
    EXPECT_EQ(view.BlastFrameDelaySetting(), 0);
    EXPECT_TRUE(window->commandState(1007).checked);
    // The Fast item: from fast back to normal, and from normal to fast.
    window->command(1007);
    EXPECT_EQ(window->StepInterval(), 500);
    EXPECT_EQ(view.FireStepDelaySetting(), 50);
    EXPECT_EQ(view.BlastFrameDelaySetting(), 100);
    EXPECT_FALSE(window->commandState(1007).checked);
    window->command(1007);
    EXPECT_EQ(window->StepInterval(), 0);
    // Doubling stops at one minute.
    window->command(1703);
    for (int i = 0; i < 30; ++i)
        window->command(1704);
    EXPECT_EQ(window->StepInterval(), 60000);
    EXPECT_EQ(view.FireStepDelaySetting(), 60000);
}

TEST_F(AIMenuTest, NoStageEndsThePhaseWhileItPlaysActions)
{
    Open({1, 1});
    window->command(1701);
    Control& engine = window->Engine();
    const int side = engine.Side();
    const int turn = engine.TurnNumber();
    SeedRandom(7);
    window->StepAI();
    int actions = 0;
    // Every step that played an action armed the timer and left the phase.
    while (window->isTimerRunning(AIMenu::kStepTimer) && engine.Side() == side && engine.TurnNumber() == turn)
    {
        ++actions;
        window->OnTimer(AIMenu::kStepTimer);
        if (engine.Side() != side || engine.TurnNumber() != turn)
            break;
        ASSERT_TRUE(window->isTimerRunning(AIMenu::kStepTimer)) << "a step stopped without ending the phase";
        ASSERT_LT(actions, 100000);
    }
    EXPECT_GT(actions, 0);
    // The phase ended from the last stage: the stage is 0 for the next side.
    EXPECT_TRUE(engine.Side() != side || engine.TurnNumber() != turn);
    EXPECT_EQ(window->Stage() == 0 || window->isTimerRunning(AIMenu::kStepTimer), true);
}

TEST_F(AIMenuTest, ActivatingAManualSideFiresItsWeaponsAndNeverEndsThePhase)
{
    Open({0, 0});
    window->command(1701);
    Control& engine = window->Engine();
    const int side = engine.Side();
    const int turn = engine.TurnNumber();
    EXPECT_TRUE(window->command(1008));
    DrainStepTimer();
    EXPECT_EQ(engine.Side(), side);
    EXPECT_EQ(engine.TurnNumber(), turn);
    EXPECT_EQ(window->Stage(), 0);
    EXPECT_EQ(engine.AIControl(side), 0);
}

TEST_F(AIMenuTest, EscapeStopsThePlaybackAndTheNextPhaseStartsAtStageZero)
{
    Open({1, 0});
    Control& engine = window->Engine();
    // The demo battle opens with side 0 to move.
    ASSERT_EQ(engine.Side(), 0);
    window->command(1701);
    SeedRandom(11);
    window->StepAI();
    ASSERT_TRUE(window->isTimerRunning(AIMenu::kStepTimer));
    window->OnKeyDown(platform::VK_ESCAPE, 1, 0);
    EXPECT_FALSE(window->isTimerRunning(AIMenu::kStepTimer));
    // The side 1 phase is manual: its banner and report; the stage is 0 again.
    prompts->expectDialog("BlankDialog", platform::DialogScript().ok());
    prompts->expectMessageBox("", IDOK, "Command Report");
    window->NextPhase(true);
    EXPECT_EQ(prompts->unanswered(), 0);
    EXPECT_EQ(window->Stage(), 0);
}

TEST_F(AIMenuTest, NoControlChangeOrActivationDuringAReplay)
{
    Open({0, 0});
    const std::filesystem::path recording = m_logs / "recording.btx";
    std::ofstream(recording) << "x\n";
    ASSERT_TRUE(window->OpenReplayForTest(recording.string()));
    EXPECT_TRUE(window->command(1001));
    EXPECT_EQ(window->StatusPaneText(), "A/I invalid while in PBEM replay mode");
    EXPECT_EQ(window->Engine().AIControl(0), 0);
    window->ShowStatusText("");
    EXPECT_TRUE(window->command(1008));
    EXPECT_EQ(window->StatusPaneText(), "A/I invalid while in PBEM replay mode");
    EXPECT_FALSE(window->isTimerRunning(AIMenu::kStepTimer));
    window->CloseReplayForTest();
}

TEST_F(AIMenuTest, InNetworkPlayOnlyTheCommanderPlaysTheOpponent)
{
    Open({0, 0});
    window->SetMode(ModemMenu::Host);
    window->PlayUnderAnotherCommanderForTest(window->Engine().Side());
    ASSERT_TRUE(window->IsLocalControl());
    ASSERT_FALSE(window->IsLocalCommander());
    const std::string before = BattleText(window->Engine());
    EXPECT_TRUE(window->command(1008));
    EXPECT_EQ(window->StatusPaneText(), "Units are not under your command");
    EXPECT_EQ(BattleText(window->Engine()), before);
    EXPECT_FALSE(window->isTimerRunning(AIMenu::kStepTimer));
}

TEST_F(AIMenuTest, AStepTickDuringAPlaybackRunsAfterIt)
{
    Open({1, 1});
    window->command(1701);
    Control& engine = window->Engine();
    const std::string before = BattleText(engine);
    SeedRandom(kSeed);
    window->WhileBusy(
        [&]
        {
            window->OnTimer(AIMenu::kStepTimer);
            window->StepAI();
            // Nothing played inside the playback, and Next is refused.
            EXPECT_EQ(BattleText(engine), before);
            EXPECT_TRUE(window->command(201));
            EXPECT_EQ(BattleText(engine), before);
        });
    EXPECT_EQ(BattleText(engine), before);
    // Once the playback is over the held-back tick plays one step.
    platform::processEvents();
    platform::processEvents();
    EXPECT_NE(BattleText(engine), before);
    window->StopAI();
}

TEST_F(AIMenuTest, TheHexPlaybacksRefuseHexesOffTheMapAndEmptyHexes)
{
    Open({0, 0});
    Control& engine = window->Engine();
    EXPECT_FALSE(window->CheckMineAttack(-1, 0));
    EXPECT_FALSE(window->CheckMineAttack(engine.Width(), 0));
    EXPECT_FALSE(window->CheckTripFire(-1, -1));
    // A hex without a counter of the side to move has no mines to set off.
    for (int x = 0; x < engine.Width(); ++x)
        for (int y = 0; y < engine.Height(); ++y)
            if (engine.StackAt(x, y).IsEmpty())
            {
                EXPECT_FALSE(window->CheckMineAttack(x, y));
                return;
            }
}

TEST_F(AIMenuTest, AFireResultAtTheHotSpotKeepsTheCountersSelectedInThePanel)
{
    // The player's counters are selected at the hot spot and fire lands on
    // them (opportunity fire after a step, say): the map and the panel
    // show the result, and the counters stay selected for the next command.
    Open({0, 0});
    window->command(1701);
    Control& engine = window->Engine();
    HexPos own, enemy;
    ASSERT_NO_FATAL_FAILURE(FindAnOwnAndAnEnemyHex(own, enemy));
    const int count = engine.StackAt(own.x, own.y).Count();
    std::vector<int> all;
    for (int p = 0; p < count; ++p)
        all.push_back(p);

    struct Case
    {
        const char* what;
        std::function<void()> fire;
    };
    const Case cases[] = {
        {"opportunity fire",
         [&] {
             window->TripFireAnimation(enemy, 1, own);
             window->TripFireResult(enemy, own, 0, "0", true);
         }},
        {"opportunity fire with a spread",
         [&] {
             window->TripFireAnimation(enemy, 1, own);
             window->TripFireResult(enemy, own, 1, "0", true);
         }},
        {"a unit's fire at a hex the player does not see it aim at",
         [&] {
             window->FireAnimation(Selection(enemy, {1}), own, false);
             window->FireResult(enemy, own, 0, "0", true, 0);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        window->SetHotSpot(own.x, own.y);
        window->Panel().SetSelection(all.data(), count);
        ASSERT_EQ(static_cast<int>(window->Panel().GetSelectedPositions().size()), count);
        c.fire();
        platform::processEvents();
        EXPECT_EQ(window->View().HotSpot(), own);
        EXPECT_EQ(window->Panel().HexX(), own.x);
        EXPECT_EQ(window->Panel().HexY(), own.y);
        EXPECT_EQ(window->Panel().GetSelectedPositions(), all);
    }
}

TEST_F(AIMenuTest, OpportunityFireTurnsShadingOffWhenTheTargetHasNoActiveUnitLeft)
{
    // The target hex keeps its counters after the fire: only whether any of
    // them is still an active unit decides whether the shading stays.
    Open({0, 0});
    window->command(1701);
    Control& engine = window->Engine();
    HexPos own, enemy;
    ASSERT_NO_FATAL_FAILURE(FindAnOwnAndAnEnemyHex(own, enemy));
    struct Case
    {
        const char* what;
        bool destroyed;
        int shadeAfter;
    };
    const Case cases[] = {
        {"an active unit is left: the shading stays", false, 1},
        {"only destroyed counters are left: the shading goes off", true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.destroyed)
            for (ListNode<Counter>* n = engine.StackAt(own.x, own.y).First(); n; n = n->next)
                n->value.SetStatus(Counter::Destroyed);
        ASSERT_FALSE(engine.StackAt(own.x, own.y).IsEmpty());
        ASSERT_EQ(engine.HexHasActiveUnit(own.x, own.y), !c.destroyed);
        if (window->View().CurrentShadeMode() != 1)
            window->View().SetShadeMode(1);
        window->TripFireAnimation(enemy, 1, own);
        window->TripFireResult(enemy, own, 0, "0", true);
        EXPECT_EQ(window->View().CurrentShadeMode(), c.shadeAfter);
    }
}

TEST_F(AIMenuTest, TheCampaignScoreCountsTheCharacterNearTheTargetOnlyForTheOpponentsStageFire)
{
    // The campaign character is the first counter of a hex of the demo; the
    // fire lands on a neighbour of that hex with a spread of 2.
    Open({0, 0});
    HexPos home(-1, -1);
    int character = 0;
    for (int x = 0; x < window->Engine().Width() && home.x < 0; ++x)
        for (int y = 0; y < window->Engine().Height() && home.x < 0; ++y)
            if (const ListNode<Counter>* n = window->Engine().StackAt(x, y).First(); n && n->value.GetItem())
            {
                home = HexPos(x, y);
                character = n->value.GetItem()->Id();
            }
    ASSERT_TRUE(window->Engine().Contains(home.x, home.y));
    HexPos beside(-1, -1);
    for (int i = 0; i < 6 && beside.x < 0; ++i)
    {
        const HexPos n = NeighbourHex(home.x, home.y, Direction(Direction::Up).Rotate(i));
        if (window->Engine().Contains(n.x, n.y))
            beside = n;
    }
    ASSERT_TRUE(window->Engine().Contains(beside.x, beside.y));
    window.reset();
    StartValues start;
    start.campaign = true;
    start.campaignSide = 0;
    start.campaignCharacter = character;
    Open({0, 0}, start);
    window->command(1701);
    ASSERT_TRUE(window->CampaignCharacterInHex(home.x, home.y));

    struct Case
    {
        const char* what;
        HexPos target;
        int reach;
        const char* text;
        int gain;
    };
    const Case cases[] = {
        {"a stage's shot beside the character", beside, 2, "3", 1},
        {"one counter's fire beside the character", beside, 0, "3", 0},
        {"one counter's fire on the character's hex", home, 0, "3", 1},
        {"one counter's fire without effect on it", home, 0, "0", 0},
    };
    const HexPos firer = home.y > 0 ? HexPos(home.x, 0) : HexPos(home.x, window->Engine().Height() - 1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int before = window->CampaignScore();
        window->FireAnimation(Selection(firer, {1}), c.target, false);
        window->FireResult(firer, c.target, 2, c.text, false, c.reach);
        platform::processEvents();
        EXPECT_EQ(window->CampaignScore() - before, c.gain);
    }
}

TEST_F(AIMenuTest, ABattleShownWhileAStepPumpsMessagesLeavesThePlaybackWhole)
{
    // The step starts before the window has shown its battle: the start-up
    // runs inside the step's message pumps.
    window = std::make_unique<PlayWindow>(StartValues(), "demo.scn");
    SeedRandom(kSeed);
    ASSERT_TRUE(window->ReadStartBattle());
    window->Engine().SetAIControl(0, false);
    window->Engine().SetAIControl(1, false);
    ASSERT_TRUE(window->createFrame("Torvale", platform::Rect{0, 0, 900, 700}, true));
    window->command(1701);
    Control& engine = window->Engine();
    const int side = engine.Side();
    const int turn = engine.TurnNumber();
    // The flow and the driver a running playback uses outlive the battle's
    // showing.
    const PhaseFlow* flow = &window->Flow();
    const AiTurnDriver* driver = &window->Driver();
    window->StepAI();
    WaitForStart(*window);
    EXPECT_EQ(&window->Flow(), flow);
    EXPECT_EQ(&window->Driver(), driver);
    for (int ticks = 0; ticks < 100000 && engine.Side() == side && engine.TurnNumber() == turn; ++ticks)
    {
        if (!window->isTimerRunning(AIMenu::kStepTimer))
            window->StepAI();
        else
            window->OnTimer(AIMenu::kStepTimer);
    }
    EXPECT_TRUE(engine.Side() != side || engine.TurnNumber() != turn);
}

} // namespace

// The automatic opponent places its own side's arrived groups during its
// phase: when the other side's phase begins none of them waits, and the
// human is never offered them.
TEST_F(AIMenuTest, AnAutomaticSidePlacesItsArrivedGroupsInItsOwnPhase)
{
    for (const int control : {1, 2})
    {
        SCOPED_TRACE(control == 1 ? "automatic" : "automatic with fog");
        window.reset();
        Open({control, 0});
        Control& engine = window->Engine();
        ASSERT_EQ(engine.Side(), 0);
        ASSERT_FALSE(engine.ArrivedList(0).IsEmpty()) << "the demo's first side starts with a group to place";
        std::vector<int> ids;
        for (const auto* g = engine.ArrivedList(0).First(); g; g = g->next)
            for (const auto* c = g->value.counters.First(); c; c = c->next)
                ids.push_back(c->value.GetItem()->Id());
        window->command(1701);
        // The opponent's phase to its end; the human side's banner and report.
        prompts->expectDialog("BlankDialog", platform::DialogScript().ok());
        prompts->expectMessageBox("", IDOK, "Command Report");
        window->StepAI();
        DrainStepTimer();
        EXPECT_EQ(prompts->unanswered(), 0);
        ASSERT_EQ(engine.Side(), 1);
        EXPECT_TRUE(engine.ArrivedList(0).IsEmpty());
        // Every counter of the group stands on the map.
        for (const int id : ids)
        {
            bool found = false;
            for (int x = 0; x < engine.Width() && !found; ++x)
                for (int y = 0; y < engine.Height() && !found; ++y)
                    for (const auto* n = engine.StackAt(x, y).First(); n && !found; n = n->next)
                        found = n->value.GetItem() && n->value.GetItem()->Id() == id;
            EXPECT_TRUE(found) << "item " << id << " is not on the map";
        }
    }
}
