// A recorded battle replayed on a minimised window: nobody sees the map, so
// it paints nothing, yet every record plays, in order, to the battle a shown
// window replays to, with the same pauses; restored, the window shows that
// battle whole.

#include "commands/PlayWindowFixture.h"

#include "Control.h"
#include "GameFiles.h"
#include "HexInfo.h"
#include "Draw.h"
#include "ReplayRecordReader.h"

#include "gdi/Bitmap.h"
#include "system/Clock.h"
#include "window/FrameWindow.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

// The window keeps every record its replay dispatches.
class ReplayingWindow : public PlayWindow
{
public:
    using PlayWindow::PlayWindow;
    std::vector<std::string> dispatched;

protected:
    void DispatchReplayRecord(const String& record) override
    {
        dispatched.push_back(record.c_str());
        PlayWindow::DispatchReplayRecord(record);
    }
};

bool SamePixels(const platform::Bitmap& a, const platform::Bitmap& b)
{
    if (a.width() != b.width() || a.height() != b.height())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

class MinimisedReplayTest : public PlayWindowFixture
{
protected:
    void SetUp() override
    {
        PlayWindowFixture::SetUp();
        // The battle is recorded once in each test process, in a folder
        // named after the test that recorded it (the test runner may run
        // the tests side by side, each in a process of its own); the tests
        // that follow in the process replay it from there.
        if (!s_recorded)
            s_folder = LinkedGameFolder("modes", std::string("MinimisedReplayTest-") + CurrentTestName());
        GameFiles::SetGameFolder(s_folder);
        if (!s_recorded)
            RecordBattle();
        ASSERT_TRUE(s_recorded) << "the battle could not be recorded";
    }

    // What the end of the battle shows: the time limit and the victory.
    void ExpectEndOfBattle()
    {
        prompts->expectMessageBox("Time limit reached in scenario", IDOK, "Command Report");
        if (GameFiles::Game().Exists("resources/dialogs/VictoryDialog.ui"))
            prompts->expectDialog("VictoryDialog", platform::DialogScript().ok());
    }

    // Two turns of the automatic opponent against itself, fast playback,
    // recorded into "battle.btr".
    void RecordBattle()
    {
        SetSeedProvider([] { return kSeed; });
        Open({1, 1});
        Control& engine = window->Engine();
        engine.SetLastTurn(std::min(engine.LastTurn(), 2));
        engine.SetActualLastTurn(std::min(engine.ActualLastTurn(), 2));
        window->command(1701);
        prompts->expectSaveFile((s_folder / "battle.btr").string());
        ASSERT_TRUE(window->command(1105));
        ASSERT_EQ(window->Mode(), ModemMenu::Record);
        ExpectEndOfBattle();
        SeedRandom(kSeed);
        window->StepAI();
        DrainStepTimer();
        ASSERT_EQ(prompts->unanswered(), 0);
        ASSERT_TRUE(window->IsCompleted());
        s_lastTurn = engine.TurnNumber();
        ASSERT_TRUE(window->command(1105));
        window.reset();
        std::ifstream in(s_folder / "battle.btr", std::ios::binary);
        std::string record;
        s_records.clear();
        while (ReplayRecordReader::Next(in, record) == ReplayRecordReader::Good && !record.empty())
            s_records.push_back(record);
        ASSERT_GT(s_records.size(), 10u);
        s_recorded = true;
    }

    // A fresh window on the demo battle, both sides manual, as a player
    // opens it to watch the recording; minimised when asked.
    ReplayingWindow& OpenReplayWindow(bool minimised)
    {
        SetSeedProvider([] { return 99u; });
        auto fresh = std::make_unique<ReplayingWindow>(StartValues(), "demo.scn");
        ReplayingWindow& w = *fresh;
        window = std::move(fresh);
        SeedRandom(kSeed);
        EXPECT_TRUE(w.ReadStartBattle()) << w.StartError();
        prompts->expectDialog("BlankDialog", platform::DialogScript().ok());
        if (w.Engine().StatusReport(true).Length() != 0)
            prompts->expectMessageBox("", IDOK, "Command Report");
        EXPECT_TRUE(w.createFrame("Torvale", platform::Rect{0, 0, 900, 700}, true));
        WaitForStart(w);
        EXPECT_EQ(prompts->unanswered(), 0);
        // Fast playback, as a player watches a recording quickly.
        w.command(1701);
        if (minimised)
        {
            w.showFrame(platform::FrameShow::Minimized);
            platform::processEvents();
            EXPECT_TRUE(w.IsMinimised());
            EXPECT_FALSE(w.View().isOnScreen());
        }
        else
            EXPECT_TRUE(w.View().isOnScreen());
        return w;
    }

    // Replays the recording to its end; the time its pauses took.
    std::uint64_t Replay(ReplayingWindow& w, bool minimised)
    {
        ExpectEndOfBattle();
        // A minimised window ends the replay without its box.
        if (!minimised)
            prompts->expectMessageBox("End of Battle Replay", IDOK, "Replay Message");
        const std::uint64_t start = platform::tickCount();
        EXPECT_TRUE(w.StartReplay("battle.btr"));
        for (int guard = 0; w.IsReplaying() && guard < 1000000; ++guard)
            clock->advance(ModemMenu::kReplayPause);
        EXPECT_FALSE(w.IsReplaying());
        EXPECT_EQ(prompts->unanswered(), 0);
        return platform::tickCount() - start;
    }

    static inline bool s_recorded = false;
    static inline std::filesystem::path s_folder;
    static inline int s_lastTurn = 0;
    static inline std::vector<std::string> s_records;
};

TEST_F(MinimisedReplayTest, AMinimisedReplayPlaysEveryRecordInOrderToTheBattleAShownReplayReaches)
{
    ReplayingWindow& shown = OpenReplayWindow(false);
    const std::uint64_t shownTime = Replay(shown, false);
    EXPECT_EQ(shown.dispatched, s_records);
    EXPECT_EQ(shown.Engine().TurnNumber(), s_lastTurn);
    const std::string shownBattle = BattleText(shown.Engine());
    const HexPos shownHotSpot = shown.View().HotSpot();
    const platform::Point shownOrigin{shown.View().ScrollOriginX(), shown.View().ScrollOriginY()};
    window.reset();

    ReplayingWindow& minimised = OpenReplayWindow(true);
    const std::uint64_t minimisedTime = Replay(minimised, true);
    EXPECT_EQ(minimised.dispatched, s_records) << "every record plays, in the order of the file";
    EXPECT_EQ(minimised.Engine().TurnNumber(), s_lastTurn);
    EXPECT_EQ(BattleText(minimised.Engine()), shownBattle);
    EXPECT_EQ(minimised.View().HotSpot(), shownHotSpot) << "the view follows the actions unseen";
    EXPECT_EQ(minimised.View().ScrollOriginX(), shownOrigin.x);
    EXPECT_EQ(minimised.View().ScrollOriginY(), shownOrigin.y);
    EXPECT_EQ(minimisedTime, shownTime) << "the animations and the replay keep their pauses";
}

TEST_F(MinimisedReplayTest, RestoringTheWindowAfterAMinimisedReplayShowsTheFinalBattleWhole)
{
    ReplayingWindow& w = OpenReplayWindow(true);
    const platform::Bitmap before = w.View().frontSurface().clone();
    Replay(w, true);
    EXPECT_TRUE(w.IsMinimised());

    w.showFrame(platform::FrameShow::Normal);
    for (int i = 0; i < 5; ++i)
        platform::processEvents();
    ASSERT_TRUE(w.View().isOnScreen());
    EXPECT_FALSE(w.IsMinimised());
    const platform::Bitmap restoredMap = w.View().frontSurface().clone();
    // A redraw of the whole map from the battle as it stands.
    w.View().RedrawAll();
    EXPECT_TRUE(SamePixels(restoredMap, w.View().frontSurface())) << "the map shows the final battle";
    EXPECT_EQ(w.Panel().HexX(), w.View().HotSpot().x) << "the panel shows the final hot spot";
    EXPECT_EQ(w.Panel().HexY(), w.View().HotSpot().y);
    EXPECT_FALSE(SamePixels(restoredMap, before)) << "the battle moved on while the window was minimised";
}

} // namespace
