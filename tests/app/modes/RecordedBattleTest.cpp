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

// What the map draws of the battle a window holds: the hexes whose stack is
// drawn, by the side that holds them.
struct DrawnStacks
{
    std::vector<HexPos> shown[2];
    std::vector<HexPos> hidden[2];
};

DrawnStacks StacksDrawn(const Control& engine)
{
    DrawnStacks drawn;
    for (int x = 0; x < engine.Width(); ++x)
        for (int y = 0; y < engine.Height(); ++y)
        {
            if (engine.StackAt(x, y).IsEmpty())
                continue;
            const int side = SideOfNationality(engine.HexNationality(x, y));
            if (side != 0 && side != 1)
                continue;
            (engine.ShowsUnits(x, y) ? drawn.shown : drawn.hidden)[side].push_back(HexPos(x, y));
        }
    return drawn;
}

// The window a recording is replayed in, after each record of the replay
// keeping what the map then draws and the fog it is drawn under.
class ReplayWindow : public PlayWindow
{
public:
    using PlayWindow::PlayWindow;

    // The program's own start-up: with no file named, nothing is shown.
    bool StartUp() override { return FileMenu::StartUp(); }

    void DispatchReplayRecord(const String& record) override
    {
        PlayWindow::DispatchReplayRecord(record);
        const Control& engine = Engine();
        if (engine.Width() <= 1)
            return;
        ++steps;
        if (engine.IsAIFog(0) || !engine.IsAIFog(1) || LocalSide() != 0)
            ++otherFog;
        const DrawnStacks drawn = StacksDrawn(engine);
        // The recording side's own stacks are all drawn; the other side's
        // only where the recording side spots them.
        if (!drawn.hidden[0].empty())
            ++ownHidden;
        for (const HexPos& hex : drawn.shown[1])
            if (engine.SpottedValue(0, hex.x, hex.y) == 0)
            {
                ++enemyUnspottedShown;
                break;
            }
    }

    int steps = 0;
    int otherFog = 0;
    int ownHidden = 0;
    int enemyUnspottedShown = 0;
};

// Two turns of the demo battle recorded with the first side played by hand
// and the other by the automatic opponent under fog of war, then replayed by
// File > Replay in a program just started in a fresh game folder: the
// replay shows the battle as the recording side saw it, under its fog, from
// the first record to the last, and ends in the recorded battle, every
// record of the battle file the same.
TEST_F(RecordedBattleTest, ARecordingUnderFogReplaysUnderTheRecordingSidesFogToTheRecordedBattle)
{
    SetSeedProvider([] { return kSeed; });
    Open({0, 2});
    Control& engine = window->Engine();
    ASSERT_EQ(engine.Side(), 0);
    ASSERT_TRUE(engine.IsAIFog(1));
    ASSERT_FALSE(engine.IsAIFog(0));
    window->command(1701);
    prompts->expectSaveFile((m_folder / "battle.btr").string());
    ASSERT_TRUE(window->command(1105));
    ASSERT_EQ(window->Mode(), ModemMenu::Record);
    ASSERT_EQ(window->LocalSide(), 0);
    for (int turn = 1; turn <= 2; ++turn)
    {
        SCOPED_TRACE("turn " + std::to_string(turn));
        // The player ends the phase; the opponent plays its own; the
        // player's next phase opens with its banner and its report.
        // Groups arrived for the player are left off the map.
        if (!engine.ArrivedList(-1).IsEmpty())
            prompts->expectDialog("ARRIVEDDIALOG", platform::DialogScript().cancel());
        prompts->expectDialog("BlankDialog", platform::DialogScript().ok());
        prompts->expectMessageBox("", IDOK, "Command Report");
        ASSERT_TRUE(window->command(201));
        ASSERT_EQ(engine.Side(), 1);
        DrainStepTimer();
        ASSERT_EQ(engine.Side(), 0);
        ASSERT_EQ(engine.TurnNumber(), turn + 1);
        ASSERT_EQ(prompts->unanswered(), 0);
    }
    const std::string recorded = BattleText(engine);
    const DrawnStacks seen = StacksDrawn(engine);
    ASSERT_TRUE(window->command(1105));
    ASSERT_EQ(window->Mode(), ModemMenu::Normal);
    {
        // Both sides' control and fog lines end the battle.
        const std::size_t tail = recorded.rfind("0 0\n1 1\n");
        ASSERT_EQ(tail, recorded.size() - 8) << "the recorded battle's control lines";
    }
    // The fog hides something on both sides, so that showing it is seen.
    ASSERT_FALSE(seen.hidden[1].empty()) << "no enemy stack is hidden from the recording side";
    window.reset();

    // A fresh game folder holding the recording, and the program started in
    // it with no battle.
    const std::filesystem::path fresh = LinkedGameFolder("modes", CurrentTestName() + "-fresh");
    std::filesystem::copy_file(m_folder / "battle.btr", fresh / "battle.btr");
    GameFiles::SetGameFolder(fresh);
    SetSeedProvider([] { return 99u; });
    SetOption("prompt", "0");
    auto made = std::make_unique<ReplayWindow>(StartValues());
    ReplayWindow& replaying = *made;
    window = std::move(made);
    ASSERT_TRUE(replaying.createFrame("Torvale", platform::Rect{0, 0, 900, 700}, true));
    WaitForStart(replaying);
    prompts->expectOpenFile((fresh / "battle.btr").string());
    prompts->expectMessageBox("End of Battle Replay", IDOK, "Replay Message");
    ASSERT_TRUE(replaying.command(107));
    for (int guard = 0; replaying.IsReplaying() && guard < 1000000; ++guard)
        clock->advance(ModemMenu::kReplayPause);
    EXPECT_FALSE(replaying.IsReplaying());
    EXPECT_EQ(prompts->unanswered(), 0);
    EXPECT_GT(replaying.steps, 10);
    EXPECT_EQ(replaying.otherFog, 0) << "records replayed under another fog than the recording side's";
    EXPECT_EQ(replaying.enemyUnspottedShown, 0) << "records after which an enemy stack the recording side "
                                                   "did not spot was drawn";
    EXPECT_EQ(replaying.ownHidden, 0) << "records after which a stack of the recording side was not drawn";

    const Control& replayed = replaying.Engine();
    const std::string ended = BattleText(replayed);
    EXPECT_EQ(FirstDifference(ended, recorded), "");
    EXPECT_TRUE(ended == recorded) << "the replay ended in another battle";
    const DrawnStacks drawn = StacksDrawn(replayed);
    for (int side = 0; side < 2; ++side)
    {
        EXPECT_EQ(drawn.shown[side], seen.shown[side]) << "side " << side;
        EXPECT_EQ(drawn.hidden[side], seen.hidden[side]) << "side " << side;
    }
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
