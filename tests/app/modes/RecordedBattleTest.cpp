// A whole battle of the automatic opponent against itself recorded in the
// window (the Record mode of the Mode menu, fast playback, the step timer
// drained on the manual clock) and the recording replayed on a fresh window:
// the replay must end in the battle the recorder ended in, as far as the
// messages carry it. One opponent move played by hand shows the records of
// its movement sound and of the arrived group it placed.

#include "commands/PlayWindowFixture.h"
#include "modes/SharedBattleText.h"

#include "AIMove.h"
#include "Control.h"
#include "Counter.h"
#include "GameFiles.h"
#include "GameNames.h"
#include "Selection.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{


class RecordedBattleTest : public PlayWindowFixture
{
protected:
    void SetUp() override
    {
        PlayWindowFixture::SetUp();
        // A game folder of the test's own: the recording is written there
        // and the replay reads it from there.
        m_folder = LinkedGameFolder("modes", CurrentTestName());
        GameFiles::SetGameFolder(m_folder);
    }

    // The battle ends after its second turn, so that a whole battle stays
    // short in the sanitizer build.
    static void ShortenBattle(Control& engine)
    {
        engine.SetLastTurn(std::min(engine.LastTurn(), 2));
        engine.SetActualLastTurn(std::min(engine.ActualLastTurn(), 2));
    }

    // What the end of the battle shows: the time limit and the victory.
    void ExpectEndOfBattle()
    {
        prompts->expectMessageBox("Time limit reached in scenario", IDOK, "Command Report");
        if (GameFiles::Game().Exists("resources/dialogs/VictoryDialog.ui"))
            prompts->expectDialog("VictoryDialog", platform::DialogScript().ok());
    }

    std::size_t RecordCount() const
    {
        std::ifstream in(m_folder / "battle.btr", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::size_t records = 0;
        for (std::size_t at = 0; (at = text.find("|\n", at)) != std::string::npos; at += 2)
            ++records;
        return records;
    }

    std::filesystem::path m_folder;
};

TEST_F(RecordedBattleTest, ABattleOfTheOpponentAgainstItselfRecordedReplaysToTheSameSharedBattle)
{
    constexpr std::uint32_t seed = kSeed;
    SetSeedProvider([] { return seed; });
    Open({1, 1});
    Control& engine = window->Engine();
    ShortenBattle(engine);
    window->command(1701);
    prompts->expectSaveFile((m_folder / "battle.btr").string());
    ASSERT_TRUE(window->command(1105));
    ASSERT_EQ(window->Mode(), ModemMenu::Record);
    const int firstSide = engine.Side();
    const int firstTurn = engine.TurnNumber();

    ExpectEndOfBattle();
    SeedRandom(seed);
    window->StepAI();
    DrainStepTimer();
    ASSERT_EQ(prompts->unanswered(), 0);
    ASSERT_TRUE(window->IsCompleted()) << "the battle is over";
    const std::string recorded = BattleText(engine);
    const int lastTurn = engine.TurnNumber();
    // Leaving Record closes the recording.
    ASSERT_TRUE(window->command(1105));
    ASSERT_EQ(window->Mode(), ModemMenu::Normal);
    const std::size_t records = RecordCount();
    ASSERT_GT(records, 10u);
    window.reset();

    // A fresh window opens the demo battle as a player does and replays it.
    SetSeedProvider([] { return 99u; });
    Open({0, 0});
    Control& replayed = window->Engine();
    ASSERT_EQ(replayed.Side(), firstSide);
    ASSERT_EQ(replayed.TurnNumber(), firstTurn);
    ASSERT_NE(SharedBattleText(BattleText(replayed)), SharedBattleText(recorded)) << "the battle was played";
    ExpectEndOfBattle();
    prompts->expectMessageBox("End of Battle Replay", IDOK, "Replay Message");
    ASSERT_TRUE(window->StartReplay("battle.btr"));
    // The pauses after the shown actions pass on the manual clock.
    for (int guard = 0; window->IsReplaying() && guard < 1000000; ++guard)
        clock->advance(ModemMenu::kReplayPause);
    EXPECT_FALSE(window->IsReplaying());
    EXPECT_EQ(prompts->unanswered(), 0);
    EXPECT_EQ(replayed.TurnNumber(), lastTurn);
    EXPECT_EQ(SharedBattleText(BattleText(replayed)), SharedBattleText(recorded));
}


// The window whose playback of one opponent move a test runs by hand.
class MoveSinkWindow : public PlayWindow
{
public:
    using PlayWindow::PlayWindow;
    using AIMenu::MovePlayed;
};

class RecordedMoveTest : public RecordedBattleTest
{
protected:
    // The demo battle with both sides manual, shown, and recording.
    MoveSinkWindow& OpenRecording()
    {
        auto made = std::make_unique<MoveSinkWindow>(StartValues(), "demo.scn");
        MoveSinkWindow& w = *made;
        window = std::move(made);
        SeedRandom(kSeed);
        EXPECT_TRUE(w.ReadStartBattle()) << w.StartError();
        prompts->expectDialog("BlankDialog", platform::DialogScript().ok());
        if (w.Engine().StatusReport(true).Length() != 0)
            prompts->expectMessageBox("", IDOK, "Command Report");
        EXPECT_TRUE(w.createFrame("Torvale", platform::Rect{0, 0, 900, 700}, true));
        WaitForStart(w);
        prompts->expectSaveFile((m_folder / "battle.btr").string());
        EXPECT_TRUE(w.command(1105));
        EXPECT_EQ(w.Mode(), ModemMenu::Record);
        EXPECT_EQ(prompts->unanswered(), 0);
        return w;
    }

    // The records written after the battle's first, closing the recording.
    std::vector<std::string> StopRecording(MoveSinkWindow& w)
    {
        EXPECT_TRUE(w.command(1105));
        std::ifstream in(m_folder / "battle.btr", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::string> records;
        std::size_t start = 0;
        for (std::size_t end; (end = text.find("|\n", start)) != std::string::npos; start = end + 2)
            records.push_back(text.substr(start, end - start));
        if (!records.empty())
            records.erase(records.begin());
        return records;
    }
};

TEST_F(RecordedMoveTest, TheOpponentsMoveRecordsItsSoundFlagsAndTheArrivedGroupItPlaced)
{
    const struct
    {
        const char* what;
        bool tunnel;
        int arrivedRemoved;
        const char* flags;  // the ground and tunnel flags of the "B" record
        const char* removal;  // the "r" record, "" for none
    } rows[] = {
        {"a move above ground", false, 0, "0 0", ""},
        {"a move through a tunnel", true, 0, "0 1", ""},
        {"an arrived group placed from the list's second place", false, 2, "0 0", "r 2"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        MoveSinkWindow& w = OpenRecording();
        Control& engine = w.Engine();
        // The first stack of the side to move with a counter that leads a
        // move, moved whole.
        AIMoveResult move;
        HexPos hex(-1, -1);
        for (int x = 0; x < engine.Width() && hex.x < 0; ++x)
            for (int y = 0; y < engine.Height() && hex.x < 0; ++y)
            {
                if (engine.StackAt(x, y).IsEmpty() || SideOfNationality(engine.HexNationality(x, y)) != engine.Side())
                    continue;
                const Selection all = Selection::All(HexPos(x, y), engine.StackAt(x, y).Count());
                if (engine.LeadCounter(all, false))
                {
                    hex = HexPos(x, y);
                    move.counters = all;
                }
            }
        ASSERT_GE(hex.x, 0);
        move.path.Append(hex);
        move.tunnel = row.tunnel;
        move.arrivedRemoved = row.arrivedRemoved;
        List<HexPos> redraw;
        redraw.Append(hex);
        w.MovePlayed(move, redraw);
        const std::vector<std::string> records = StopRecording(w);

        // B x y n ground tunnel
        const std::string at = "B " + std::to_string(hex.x) + " " + std::to_string(hex.y) + " ";
        const auto sound = std::find_if(records.begin(), records.end(),
                                        [&at](const std::string& r) { return r.rfind(at, 0) == 0; });
        ASSERT_NE(sound, records.end()) << ::testing::PrintToString(records);
        const std::string flags = sound->substr(sound->find(' ', at.size()) + 1);
        EXPECT_EQ(flags, row.flags) << *sound;
        const auto removal = std::find_if(records.begin(), records.end(),
                                          [](const std::string& r) { return !r.empty() && r[0] == 'r'; });
        if (*row.removal == '\0')
            EXPECT_EQ(removal, records.end());
        else
        {
            ASSERT_NE(removal, records.end());
            EXPECT_EQ(*removal, row.removal);
            // The state and casualties follow the removal, as after a player's placing.
            ASSERT_NE(removal + 1, records.end());
            EXPECT_EQ((removal + 1)->substr(0, 1), "v");
        }
        window.reset();
    }
}

} // namespace
