// The turn and phase advance in the window: Next, the automatic save, the
// turn banner, the victory screen, and whole battles of the automatic
// opponent played on the map against the windowless driver.

#include "PlayWindowFixture.h"

#include "AiTurnDriver.h"
#include "PhaseFlow.h"
#include "PhaseMenu.h"
#include "PlaybackSink.h"
#include "ArrivedDialog.h"
#include "TurnDialog.h"
#include "XCSplashDS.h"
#include "system/Clock.h"
#include "window/CursorShape.h"

#include "Spotted.h"
#include "UnitItem.h"

#include <algorithm>
#include <csignal>
#include <set>
#include <vector>

namespace
{

class ProbedWindow;

class PhaseMenuTest : public PlayWindowFixture
{
protected:
    // The demo battle started in a probed window on a machine without a
    // sound device, which then becomes the fixture's window; first is the
    // side that moves first.
    void StartProbedWithoutSound(ProbedWindow*& shown, int& first);
    // The side to move may have groups waiting to be placed: Next offers
    // them first, and these tests decline.
    void DeclineWaitingArrivals()
    {
        if (!window->Engine().ArrivedList(-1).IsEmpty())
            prompts->expectDialog(ArrivedDialog::kTemplate, platform::DialogScript().cancel());
    }
    // The victory dialog, once the Info layer has it.
    void ExpectVictoryDialog()
    {
        if (GameFiles::Game().Exists("resources/dialogs/VictoryDialog.ui"))
            prompts->expectDialog("VictoryDialog", platform::DialogScript().ok());
    }
};

struct SaveCase
{
    const char* what;
    bool autoSave;
    int control; // of the side to move
    int mode;
    bool replaying;
    bool saves;
};

TEST_F(PhaseMenuTest, TheAutomaticSaveBeforeAPhaseEnds)
{
    const SaveCase cases[] = {
        {"on, manual side", true, 0, ModemMenu::Normal, false, true},
        {"off", false, 0, ModemMenu::Normal, false, false},
        {"automatic side", true, 1, ModemMenu::Normal, false, false},
        {"network caller", true, 0, ModemMenu::Caller, false, false},
        {"network host", true, 0, ModemMenu::Host, false, true},
        {"e-mail", true, 0, ModemMenu::Pbem, false, true},
        {"replaying", true, 0, ModemMenu::Normal, true, false},
    };
    const std::filesystem::path recording = m_logs / "recording.btx";
    std::ofstream(recording) << "x\n";
    for (const SaveCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The last window writes its settings as it goes.
        window.reset();
        SetOption("save", c.autoSave ? "1" : "0");
        Open({0, 0});
        Control& engine = window->Engine();
        if (c.control)
            engine.SetAIControl(engine.Side(), false);
        window->SetMode(c.mode);
        if (c.replaying)
        {
            ASSERT_TRUE(window->OpenReplayForTest(recording.string()));
        }
        window->PreAdvanceForTest();
        EXPECT_EQ(window->saves, c.saves ? 1 : 0);
        window->CloseReplayForTest();
        window->SetMode(ModemMenu::Normal);
    }
}

TEST_F(PhaseMenuTest, NextOffersTheArrivedGroupsFirstAndPlacingOneKeepsThePhase)
{
    SetOption("ask", "1");
    Open({0, 0});
    Control& engine = window->Engine();
    const int side = engine.Side();
    // Two groups of the side to move wait at an empty hex with nobody near.
    HexPos entry(-1, -1);
    for (int x = 1; x + 1 < engine.Width() && entry.x < 0; ++x)
        for (int y = 1; y + 1 < engine.Height() && entry.x < 0; ++y)
        {
            bool clear = true;
            for (int i = x - 1; i <= x + 1; ++i)
                for (int j = y - 1; j <= y + 1; ++j)
                    clear = clear && engine.StackAt(i, j).IsEmpty();
            if (clear)
                entry = HexPos(x, y);
        }
    ASSERT_GE(entry.x, 0);
    std::vector<UnitItem*> units;
    for (int id = 0; id <= engine.Order().MaxId() && units.size() < 2; ++id)
        if (auto* u = dynamic_cast<UnitItem*>(engine.Order().FindById(id)))
            if (u->Kind() == KindTeam && SideOfNationality(u->Nationality()) == side)
                units.push_back(u);
    ASSERT_EQ(units.size(), 2u);
    engine.ArrivedList(side).Clear();
    for (UnitItem* u : units)
    {
        ReinforcementGroup group;
        group.counters.Append(Counter(u));
        group.entry = entry;
        engine.ArrivedList(side).Append(group);
    }

    // OK on the first line places that group: the phase goes on.
    prompts->expectDialog(ArrivedDialog::kTemplate, platform::DialogScript().select(101, 0).ok());
    EXPECT_TRUE(window->command(201));
    EXPECT_EQ(prompts->unanswered(), 0);
    EXPECT_EQ(engine.ArrivedList(side).Count(), 1);
    EXPECT_EQ(engine.StackAt(entry.x, entry.y).Count(), 1);
    EXPECT_EQ(engine.Side(), side);

    // Cancel leaves the other group waiting and Next goes on to its question.
    prompts->expectDialog(ArrivedDialog::kTemplate, platform::DialogScript().cancel());
    prompts->expectMessageBox("OK to advance to next turn/phase?", IDCANCEL, "Ask Before Advancing");
    EXPECT_TRUE(window->command(201));
    EXPECT_EQ(prompts->unanswered(), 0);
    EXPECT_EQ(engine.ArrivedList(side).Count(), 1);
    EXPECT_EQ(engine.Side(), side);
}

TEST_F(PhaseMenuTest, NextAsksFirstWhenAskedToAndCancelKeepsThePhase)
{
    SetOption("ask", "1");
    Open({0, 1});
    Control& engine = window->Engine();
    // The demo battle opens with side 0 to move.
    ASSERT_EQ(engine.Side(), 0);
    const std::string before = BattleText(engine);
    DeclineWaitingArrivals();
    prompts->expectMessageBox("OK to advance to next turn/phase?", IDCANCEL, "Ask Before Advancing");
    EXPECT_TRUE(window->command(201));
    EXPECT_EQ(prompts->unanswered(), 0);
    EXPECT_EQ(engine.Side(), 0);
    EXPECT_EQ(BattleText(engine), before);

    // OK: the phase ends and the automatic side 1 starts playing.
    window->command(1701);
    DeclineWaitingArrivals();
    prompts->expectMessageBox("OK to advance to next turn/phase?", IDOK, "Ask Before Advancing");
    EXPECT_TRUE(window->command(201));
    EXPECT_EQ(prompts->unanswered(), 0);
    EXPECT_TRUE(engine.Side() == 1 || engine.TurnNumber() > 1);
    window->StopAI();
}

TEST_F(PhaseMenuTest, HoweverTheBannerClosesThePhaseStartGoesOn)
{
    Open({0, 0});
    DeclineWaitingArrivals();
    prompts->expectDialog(TurnDialog::kTemplate, platform::DialogScript().cancel());
    prompts->expectMessageBox("", IDOK, "Command Report");
    EXPECT_TRUE(window->command(201));
    EXPECT_EQ(prompts->unanswered(), 0);
}

TEST_F(PhaseMenuTest, ATimedWeaponFiresOnceWhenItsTimeIsUp)
{
    Open({0, 0});
    Control& engine = window->Engine();
    const int next = OtherSide(engine.Side());
    // A weapon of the side that moves next, its timer run down.
    Counter* weapon = nullptr;
    HexPos hex(-1, -1);
    for (int x = 0; x < engine.Width() && !weapon; ++x)
        for (int y = 0; y < engine.Height() && !weapon; ++y)
            for (ListNode<Counter>* n = engine.StackAt(x, y).First(); n; n = n->next)
                if (n->value.IsWeapon() && n->value.GetItem() &&
                    SideOfNationality(n->value.GetItem()->Nationality()) == next)
                {
                    weapon = &n->value;
                    hex = HexPos(x, y);
                    break;
                }
    ASSERT_NE(weapon, nullptr);
    weapon->SetStatus2(Counter::TimerArmed);
    weapon->SetTimer(0);
    DeclineWaitingArrivals();
    prompts->expectDialog(TurnDialog::kTemplate, platform::DialogScript().ok());
    prompts->expectMessageBox("", IDOK, "Command Report");
    EXPECT_TRUE(window->command(201));
    EXPECT_EQ(prompts->unanswered(), 0);
    ASSERT_EQ(engine.Side(), next);
    // It fired at the phase's start; no weapon there is left armed to fire
    // again at the next phase.
    for (const ListNode<Counter>* n = engine.StackAt(hex.x, hex.y).First(); n; n = n->next)
        EXPECT_FALSE(n->value.HasStatus2(Counter::TimerArmed));
}

TEST_F(PhaseMenuTest, NextWithoutLocalControlIsRefused)
{
    Open({0, 0});
    const std::filesystem::path recording = m_logs / "recording.btx";
    std::ofstream(recording) << "x\n";
    ASSERT_TRUE(window->OpenReplayForTest(recording.string()));
    const int side = window->Engine().Side();
    EXPECT_TRUE(window->command(201));
    EXPECT_EQ(window->StatusPaneText(), "Cannot advance turn/phase while under Remote Control");
    EXPECT_EQ(window->Engine().Side(), side);
    window->CloseReplayForTest();
}

TEST_F(PhaseMenuTest, TheTurnBannerClosesOnARightClickAndThenClosesItself)
{
    Open({1, 1});
    TurnDialog& banner = window->TurnBanner();
    EXPECT_FALSE(banner.AutoClose());
    // A right click closes it at once and switches auto-close on.
    prompts->expectDialog(TurnDialog::kTemplate,
                          platform::DialogScript().run([](platform::Dialog& d) { d.OnRButtonDown(0, {}); }));
    EXPECT_EQ(banner.doModal(), IDOK);
    EXPECT_TRUE(banner.AutoClose());
    // The next one runs its close timer, which closes it as OK.
    bool timerRunning = false;
    prompts->expectDialog(TurnDialog::kTemplate, platform::DialogScript().run(
                                                     [&](platform::Dialog& d)
                                                     {
                                                         timerRunning = d.isTimerRunning(TurnDialog::kCloseTimer);
                                                         d.OnTimer(TurnDialog::kCloseTimer);
                                                     }));
    EXPECT_EQ(banner.doModal(), IDOK);
    EXPECT_TRUE(timerRunning);
    // A right click on a self-closing banner stops its timer and keeps it up.
    prompts->expectDialog(TurnDialog::kTemplate, platform::DialogScript()
                                                     .run(
                                                         [&](platform::Dialog& d)
                                                         {
                                                             d.OnRButtonDown(0, {});
                                                             timerRunning = d.isTimerRunning(TurnDialog::kCloseTimer);
                                                         })
                                                     .ok());
    EXPECT_EQ(banner.doModal(), IDOK);
    EXPECT_FALSE(timerRunning);
    EXPECT_FALSE(banner.AutoClose());
    EXPECT_EQ(prompts->unanswered(), 0);
}

TEST_F(PhaseMenuTest, TheBannerIsCentredOnTheScreen)
{
    const platform::Rect r = TurnDialog::PlaceOnScreen(platform::Rect{0, 0, 1024, 768});
    EXPECT_EQ(r.left, (1024 - 266) / 2);
    EXPECT_EQ(r.top, (768 - 137) / 2);
    EXPECT_EQ(r.width(), 266);
    EXPECT_EQ(r.height(), 137);
}

TEST_F(PhaseMenuTest, EachVictoryLevelHasItsPictureAndSound)
{
    // Levels 0 and 1 are side 1's victories, 2 the draw, 3 and 4 side 0's.
    const char* const names[5] = {"xvictory", "xvictory", "nvictory", "avictory", "avictory"};
    for (int level = 0; level < 5; ++level)
    {
        EXPECT_STREQ(PhaseMenu::VictoryPictureName(level), names[level]) << level;
        EXPECT_TRUE(GameFiles::Game().Exists(std::string(names[level]) + ".bmp")) << names[level];
    }
    EXPECT_TRUE(GameFiles::Game().Exists("TurnBox.bmp"));
}

TEST_F(PhaseMenuTest, TheVictoryScreenTakesTheBattlesOneVictoryLevel)
{
    Open({1, 1});
    window->ShowVictoryScreen();
    ASSERT_NE(window->VictorySplash(), nullptr);
    EXPECT_EQ(window->Result(), window->Engine().VictoryLevel());
    window->CloseVictorySplash();
    EXPECT_EQ(window->VictorySplash(), nullptr);
}

TEST_F(PhaseMenuTest, TheVictoryPictureIsSeenAroundTheVictoryDialog)
{
    // The splash is up over the whole screen when the Victory dialog comes,
    // centred over it: the picture must show on every side of the dialog,
    // not the black around a picture the dialog covers. Screens from the
    // smallest the game runs on to a large one.
    for (const platform::Size screen : {platform::Size{1024, 768}, platform::Size{1600, 1000}})
    {
        SCOPED_TRACE(std::to_string(screen.cx) + " x " + std::to_string(screen.cy));
        window.reset();
        SetScreenWidth(screen.cx, screen.cy);
        Open({1, 1});
        window->moveWindow(platform::screenRect());
        platform::processEvents();
        platform::Rect dialog;
        platform::Bitmap shown;
        prompts->expectMessageBox("Time limit reached in scenario", IDOK, "Command Report");
        prompts->expectDialog("VictoryDialog", platform::DialogScript()
                                                   .run(
                                                       [&](platform::Dialog& d)
                                                       {
                                                           platform::processEvents();
                                                           dialog = d.windowRect();
                                                           if (window->VictorySplash())
                                                               shown = window->VictorySplash()->frontSurface().clone();
                                                       })
                                                   .ok());
        window->EndOfBattle();
        ASSERT_EQ(prompts->unanswered(), 0);
        ASSERT_EQ(shown.width(), screen.cx) << "the splash covers the screen while the dialog is up";
        ASSERT_EQ(shown.height(), screen.cy);
        ASSERT_GT(dialog.width(), 0);

        // Every band of the screen beside the dialog, sampled.
        struct Band
        {
            const char* name;
            platform::Rect rect;
        };
        const Band bands[] = {
            {"above", {0, 0, screen.cx, dialog.top}},
            {"below", {0, dialog.bottom, screen.cx, screen.cy}},
            {"left", {0, dialog.top, dialog.left, dialog.bottom}},
            {"right", {dialog.right, dialog.top, screen.cx, dialog.bottom}},
        };
        for (const Band& band : bands)
        {
            SCOPED_TRACE(band.name);
            ASSERT_GT(band.rect.width(), 0);
            ASSERT_GT(band.rect.height(), 0);
            int samples = 0, picture = 0;
            for (int y = band.rect.top; y < band.rect.bottom; y += 4)
                for (int x = band.rect.left; x < band.rect.right; x += 4)
                {
                    ++samples;
                    picture += shown.pixel(x, y) != platform::RGB(0, 0, 0);
                }
            EXPECT_GE(picture * 100, samples * 95) << picture << " of " << samples << " samples show the picture";
        }
    }
}

// --- Whole battles ------------------------------------------------------------------------

// The battle ends after its second turn, so that a whole battle stays short.
void ShortenBattle(Control& engine)
{
    engine.SetLastTurn(std::min(engine.LastTurn(), 2));
    engine.SetActualLastTurn(std::min(engine.ActualLastTurn(), 2));
}

// The windowless run of the same battle: the engine of a window that is
// never shown, both sides automatic, the driver ending its own phases, the
// same seeds at the same points.
std::string WindowlessBattle(std::uint32_t seed, int* victory)
{
    PlayWindow reference(StartValues(), "demo.scn");
    SeedRandom(seed);
    if (!reference.ReadStartBattle())
        return "not read";
    Control& engine = reference.Engine();
    ShortenBattle(engine);
    engine.SetAIControl(0, false);
    engine.SetAIControl(1, false);
    PlaybackSink quiet;
    PhaseFlow flow(engine, quiet);
    AiTurnDriver driver(flow);
    SeedRandom(seed);
    for (int steps = 0; steps < 200000; ++steps)
    {
        const AiTurnDriver::StepResult result = driver.Step();
        if (result == AiTurnDriver::StepResult::BattleOver)
            break;
        if (result != AiTurnDriver::StepResult::Action && result != AiTurnDriver::StepResult::PhaseEnded)
            return "the driver stopped";
    }
    *victory = flow.VictoryResult();
    std::ostringstream out;
    engine.WriteBattleFile(out);
    return out.str();
}

TEST_F(PhaseMenuTest, TheOpponentAgainstItselfPlaysTheBattleOnTheMapAsTheDriverDoes)
{
    constexpr std::uint32_t seed = kSeed;
    SetSeedProvider([] { return seed; });
    int expectedVictory = -1;
    const std::string expected = WindowlessBattle(seed, &expectedVictory);
    ASSERT_GT(expected.size(), 100u) << expected;

    Open({1, 1});
    ShortenBattle(window->Engine());
    window->command(1701);
    prompts->expectMessageBox("Time limit reached in scenario", IDOK, "Command Report");
    ExpectVictoryDialog();
    SeedRandom(seed);
    window->StepAI();
    DrainStepTimer();
    EXPECT_EQ(prompts->unanswered(), 0);
    EXPECT_TRUE(window->IsCompleted());
    EXPECT_EQ(window->Engine().AIControl(0), 0);
    EXPECT_EQ(window->Engine().AIControl(1), 0);
    EXPECT_NE(window->VictorySplash(), nullptr);
    const int level = window->Engine().VictoryLevel();
    EXPECT_GE(level, 0);
    EXPECT_LE(level, 4);
    EXPECT_EQ(window->Result(), level);
    EXPECT_EQ(level, expectedVictory);
    EXPECT_EQ(BattleText(window->Engine()), expected);
}

// Records every hex the window shows, selects or writes over during the
// opponent's phase.
class WatchedWindow : public PlayWindow
{
public:
    using PlayWindow::PlayWindow;

    void SetHotSpot(int x, int y) override
    {
        Note(x, y, "hot spot");
        PlayWindow::SetHotSpot(x, y);
    }
    void ShowHex(int x, int y, bool centre) override
    {
        Note(x, y, "shown");
        PlayWindow::ShowHex(x, y, centre);
    }

    void Note(int x, int y, const char* what)
    {
        if (!watching)
            return;
        Control& engine = Engine();
        // Only the opponent's phase is watched: the human side's next phase
        // begins within the opponent's last step, and its own barrage may
        // land on a hidden unit.
        if (!engine.Contains(x, y) || engine.Side() == human)
            return;
        // A hex holding units of the side played with fog that the human
        // side has not spotted must not be shown.
        const int hidden = 1 - human;
        bool holdsHidden = false;
        for (const ListNode<Counter>* n = engine.StackAt(x, y).First(); n; n = n->next)
            if (n->value.GetItem() && SideOfNationality(n->value.GetItem()->Nationality()) == hidden)
                holdsHidden = true;
        if (holdsHidden && !engine.IsHexSpotted(x, y, human))
            leaks.push_back(std::string(what) + " (" + std::to_string(x) + ", " + std::to_string(y) + ")");
    }

    bool watching = false;
    int human = 0;
    std::vector<std::string> leaks;
};

TEST_F(PhaseMenuTest, AnOpponentWithFogShowsNothingOfItsHiddenUnits)
{
    SetSeedProvider([] { return 5u; });
    auto watched = std::make_unique<WatchedWindow>(StartValues(), "demo.scn");
    ASSERT_TRUE(watched->ReadStartBattle());
    Control& engine = watched->Engine();
    const int human = engine.Side();
    const int opponent = OtherSide(human);
    engine.SetAIControl(opponent, true);
    watched->human = human;
    ASSERT_TRUE(watched->createFrame("Torvale", platform::Rect{0, 0, 900, 700}, true));
    // The human side's banner and report at the start.
    prompts->expectDialog(TurnDialog::kTemplate, platform::DialogScript().ok());
    prompts->expectMessageBox("", IDOK, "Command Report");
    WaitForStart(*watched);
    EXPECT_EQ(prompts->unanswered(), 0);
    watched->command(1701);
    SeedRandom(5);
    // The human's phase ends; the opponent plays its whole phase.
    watched->watching = true;
    prompts->expectDialog(TurnDialog::kTemplate, platform::DialogScript().ok());
    prompts->expectMessageBox("", IDOK, "Command Report");
    watched->NextPhase(true);
    for (int ticks = 0; ticks < 100000 && engine.Side() == opponent; ++ticks)
    {
        platform::processEvents();
        if (!watched->isTimerRunning(AIMenu::kStepTimer))
            break;
        watched->OnTimer(AIMenu::kStepTimer);
    }
    watched->watching = false;
    EXPECT_EQ(engine.Side(), human);
    EXPECT_TRUE(watched->leaks.empty()) << watched->leaks.front();
    // Whatever the status bar says names no hidden hex.
    window.reset();
    watched.reset();
}

} // namespace

namespace
{

// A window that notes what the player meets while a barrage's shot plays:
// whether the window is busy, the cursor, and whether Next did anything.
class ProbedWindow : public PlayWindow
{
public:
    using PlayWindow::PlayWindow;

    void SupportShot(const UnitItem* item, HexPos hex, const String& text, int spread, bool showText) override
    {
        if (shots++ == 0)
        {
            busy = IsBusy();
            waitCursor = platform::currentOverrideCursor().kind() == platform::CursorShape::Wait;
            // The player's Next, as the menu or the toolbar gives it.
            const int side = Engine().Side();
            command(201);
            nextRefused = Engine().Side() == side;
        }
        PlayWindow::SupportShot(item, hex, text, spread, showText);
    }
    // The map's animations, timed on the clock.
    void AnimateFire(const LoadType& load, HexPos from, HexPos to, int slot, int efficiency, int losMode,
                     bool waitWhenHidden) override
    {
        const std::uint64_t began = platform::tickCount();
        PlayWindow::AnimateFire(load, from, to, slot, efficiency, losMode, waitWhenHidden);
        animating += platform::tickCount() - began;
    }
    void AnimateImpact(const LoadType& load, HexPos at) override
    {
        const std::uint64_t began = platform::tickCount();
        PlayWindow::AnimateImpact(load, at);
        animating += platform::tickCount() - began;
        ++impacts;
    }
    void AnimateExplosion(int x, int y, int position) override
    {
        const std::uint64_t began = platform::tickCount();
        PlayWindow::AnimateExplosion(x, y, position);
        animating += platform::tickCount() - began;
    }

    int shots = 0;
    int impacts = 0;
    std::uint64_t animating = 0;
    bool busy = false;
    bool waitCursor = false;
    bool nextRefused = false;
};

void PhaseMenuTest::StartProbedWithoutSound(ProbedWindow*& shown, int& first)
{
    platform::AudioOutput::setShared(std::make_shared<platform::NullOutput>());
    auto probed = std::make_unique<ProbedWindow>(StartValues(), "demo.scn");
    SeedRandom(kSeed);
    ASSERT_TRUE(probed->ReadStartBattle()) << probed->StartError();
    first = probed->Engine().Side();
    // The machine has no sound device: the player is told so once, then the
    // battle starts without sound.
    prompts->expectMessageBox("Failure to create Direct Sound object", IDOK);
    prompts->expectDialog(TurnDialog::kTemplate, platform::DialogScript().ok());
    prompts->expectMessageBox("", IDOK, "Command Report");
    ASSERT_TRUE(probed->createFrame("Torvale", platform::Rect{0, 0, 900, 700}, true));
    WaitForStart(*probed);
    ASSERT_EQ(prompts->unanswered(), 0);
    shown = probed.get();
    window = std::move(probed);
}

} // namespace

// The demo's first side opens its phases of the first turns with a barrage.
// On a machine without a sound device nothing waits for a sound: the
// barrage takes no longer than its animations on the map, and meanwhile Next
// is refused and the wait cursor shows.
TEST_F(PhaseMenuTest, ThePhaseStartsBarrageWithoutSoundTakesOnlyItsAnimationsAndRefusesInput)
{
    ProbedWindow* shown = nullptr;
    int first = -1;
    ASSERT_NO_FATAL_FAILURE(StartProbedWithoutSound(shown, first));
    Control& engine = shown->Engine();
    ASSERT_EQ(shown->shots, 0);

    // Next twice: the first side's second phase begins with its barrage
    // once its report is closed.
    DeclineWaitingArrivals();
    prompts->expectDialog(TurnDialog::kTemplate, platform::DialogScript().ok());
    prompts->expectMessageBox("", IDOK, "Command Report");
    EXPECT_TRUE(window->command(201));
    ASSERT_EQ(prompts->unanswered(), 0);
    ASSERT_NE(engine.Side(), first);
    ASSERT_EQ(shown->shots, 0) << "the second side has no barrage";
    DeclineWaitingArrivals();
    std::uint64_t reportClosed = 0;
    std::uint64_t animatedBefore = 0;
    prompts->expectDialog(TurnDialog::kTemplate, platform::DialogScript().ok());
    prompts->expectMessageBox("", IDOK, "Command Report", [&]
                              {
                                  reportClosed = clock->now();
                                  animatedBefore = shown->animating;
                              });
    EXPECT_TRUE(window->command(201));
    EXPECT_EQ(prompts->unanswered(), 0);
    ASSERT_EQ(engine.Side(), first);
    ASSERT_GT(shown->shots, 0) << "no barrage";
    ASSERT_GT(shown->impacts, 0);
    EXPECT_EQ(clock->now() - reportClosed, shown->animating - animatedBefore)
        << "the barrage waited for sounds that did not play";
    EXPECT_TRUE(shown->busy);
    EXPECT_TRUE(shown->waitCursor);
    EXPECT_TRUE(shown->nextRefused);
    EXPECT_EQ(platform::overrideCursorDepth(), 0);
    // Each impact lasts its explosion's frames and no pause follows them.
    EXPECT_EQ(clock->now() - reportClosed, static_cast<std::uint64_t>(shown->impacts) * MapView::kBlastFrames *
                                               MapView::kBlastFrameDelay);

    // Once the barrage has played, Next is taken at once.
    EXPECT_FALSE(window->IsBusy());
    DeclineWaitingArrivals();
    prompts->expectDialog(TurnDialog::kTemplate, platform::DialogScript().ok());
    EXPECT_TRUE(window->command(201));
    EXPECT_EQ(prompts->unanswered(), 0);
    EXPECT_NE(engine.Side(), first);
}

// A termination request comes as the barrage begins: the barrage runs its
// shots to the end without waiting for a single animation, and the window
// then closes on the next look at the request, as it does when idle.
TEST_F(PhaseMenuTest, ATerminationRequestDuringTheBarrageEndsItsWaitsAndClosesTheWindow)
{
    ProbedWindow* shown = nullptr;
    int first = -1;
    ASSERT_NO_FATAL_FAILURE(StartProbedWithoutSound(shown, first));
    Control& engine = shown->Engine();
    // The signal handler's flag outlives the window.
    static volatile std::sig_atomic_t stop;
    stop = 0;
    shown->WatchForStopRequest(&stop);

    DeclineWaitingArrivals();
    prompts->expectDialog(TurnDialog::kTemplate, platform::DialogScript().ok());
    prompts->expectMessageBox("", IDOK, "Command Report");
    EXPECT_TRUE(window->command(201));
    ASSERT_EQ(prompts->unanswered(), 0);
    ASSERT_NE(engine.Side(), first);
    DeclineWaitingArrivals();
    std::uint64_t reportClosed = 0;
    prompts->expectDialog(TurnDialog::kTemplate, platform::DialogScript().ok());
    prompts->expectMessageBox("", IDOK, "Command Report", [&]
                              {
                                  reportClosed = clock->now();
                                  stop = 1;
                              });
    EXPECT_TRUE(window->command(201));
    EXPECT_EQ(prompts->unanswered(), 0);
    ASSERT_EQ(engine.Side(), first);
    ASSERT_GT(shown->shots, 0) << "no barrage";
    EXPECT_GT(shown->impacts, 0) << "the barrage's shots were not all fired";
    EXPECT_EQ(clock->now(), reportClosed) << "the barrage waited after the termination request";
    EXPECT_TRUE(window->isCreated());

    // The request is looked at every 100 ms.
    clock->advance(100);
    for (int i = 0; i < 5; ++i)
        platform::processEvents();
    EXPECT_FALSE(window->isCreated()) << "the termination request did not close the window";
    platform::cutPausesShortWhen(nullptr);
}
