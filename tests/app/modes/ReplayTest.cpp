// The replay of an action log: its records, the pacing on timer 5 with the
// wait cursor, the end and the errors, Esc, a long zero-delay log played in
// a loop, and the network battle file.

#include "PlayModeFixture.h"

#include "PbemFile.h"

#include "system/Clock.h"
#include "window/InputSimulator.h"
#include "window/WindowTypes.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{

// Stands for the remote-message dispatcher: it keeps every record and
// continues as the dispatcher does, 500 ms after the letters that show an
// action, at once after the others, and with a read error after a record
// starting with "!".
class ReplayWindow : public PlayModeWindow
{
public:
    std::vector<std::string> dispatched;
    // Counts the dispatch calls now on the stack, and deepest keeps the highest count. It stays at
    // 1 only if ContinueReplay returns to the running call before the next record is dispatched.
    int depth = 0;
    int deepest = 0;

protected:
    // The next step is requested while depth is still raised, so a ContinueReplay that dispatched
    // the following record itself would re-enter here and push deepest to 2.
    void DispatchReplayRecord(const String& record) override
    {
        ++depth;
        deepest = std::max(deepest, depth);
        dispatched.push_back(record.c_str());
        // The match is case-sensitive: "f" pauses, while "F", "D" and other letters outside the
        // set continue with a delay of 0. The record is stored before this choice, so a refused
        // "!" record also appears in dispatched.
        const char letter = record.c_str()[0];
        if (letter == '!')
            OnReplayReadError();
        else if (std::strchr("Jaflox", letter))
            ContinueReplay(kReplayPause);
        else
            ContinueReplay(0);
        --depth;
    }
};

class ReplayTest : public PlayModeFixture
{
protected:
    // Builds a window with a loaded battle and a real frame, so that cursor, timer and key input
    // can be tested. The checks are EXPECT because ASSERT macros need a function that returns
    // void.
    std::unique_ptr<ReplayWindow> MakeReplayWindow(int mode)
    {
        auto window = std::make_unique<ReplayWindow>();
        EXPECT_TRUE(window->ReadStartBattle()) << window->StartError();
        Resave(*window);
        EXPECT_TRUE(window->createFrame("Torvale", platform::Rect{0, 0, 900, 700}, true));
        platform::processEvents();
        window->SetMode(mode);
        return window;
    }
    void WriteLog(const std::string& name, const std::string& text) { WriteText(Folder("a") / name, text); }
    // Has to be called before the clock step or call that finishes the replay, since the box comes
    // up inside that step.
    void ExpectEnd() { prompts->expectMessageBox("End of Battle Replay", IDOK, "Replay Message"); }

    // Time moves only when a test calls advance, which lets the tests check both sides of a 500 ms
    // pause without waiting for it.
    platform::ManualClock clock;
};

using Records = std::vector<std::string>;

TEST_F(ReplayTest, RecordsFollowAtOnceExceptAfterTheActionLettersWhichPauseWithTheWaitCursor)
{
    auto window = MakeReplayWindow(ModemMenu::Record);
    // The log mixes both kinds of record: "D" goes on at once, "J" and "x" pause. The five records
    // therefore play in three timer steps: D and J, then D and x, then the last D with the end of
    // the replay.
    WriteLog("battle.btr", "D 1 1|\nJ 2 2 3|\nD 3 3|\nx 1 1 0\n2 2 0|\nD 4 4|\n");
    const platform::CursorShape::Kind before = window->cursor().kind();
    ASSERT_TRUE(window->StartReplay("battle.btr"));
    EXPECT_TRUE(window->IsReplaying());
    EXPECT_TRUE(window->dispatched.empty()) << "the first record waits for the timer";

    clock.advance(1);
    EXPECT_EQ(window->dispatched, (Records{"D 1 1", "J 2 2 3"}));
    EXPECT_EQ(window->cursor().kind(), platform::CursorShape::Wait);
    // 499 ms leaves the count at 2 and one more millisecond completes the 500, so a shorter or a
    // longer pause would both fail.
    clock.advance(499);
    EXPECT_EQ(window->dispatched.size(), 2u) << "the pause is 500 ms";
    clock.advance(1);
    EXPECT_EQ(window->dispatched, (Records{"D 1 1", "J 2 2 3", "D 3 3", "x 1 1 0\n2 2 0"}))
        << "a record may span lines";
    EXPECT_EQ(window->cursor().kind(), platform::CursorShape::Wait);

    // The last "D" has no delay, so the step that plays it also reaches the end of the log and
    // shows the box.
    ExpectEnd();
    clock.advance(500);
    EXPECT_EQ(window->dispatched.back(), "D 4 4");
    EXPECT_EQ(window->cursor().kind(), before) << "the cursor is restored after the pause";
    EXPECT_FALSE(window->IsReplaying());
    EXPECT_EQ(prompts->unanswered(), 0);
}

TEST_F(ReplayTest, TheFramingOfRecordsDecidesWhereTheReplayEnds)
{
    struct Row
    {
        const char* what;
        std::string log;
        Records played;
    };
    // A record counts only when its "|" is followed by a line feed somewhere later; the text
    // between the two is dropped. In "D 1 1|junk\nD 2 2|\n" the word junk vanishes and both
    // records play, while "D 2 2|" at the very end of a log is lost.
    const std::vector<Row> rows = {
        {"a record of \"|\" alone ends the replay", "D 1 1|\n|\nD 2 2|\n", {"D 1 1"}},
        {"a last \"|\" without a line feed drops its record", "D 1 1|\nD 2 2|", {"D 1 1"}},
        {"a log without any \"|\"", "D 1 1\n", {}},
        {"an empty log", "", {}},
        {"what follows a \"|\" on its line is skipped", "D 1 1|junk\nD 2 2|\n", {"D 1 1", "D 2 2"}},
        {"CRLF line ends leave the CR behind the \"|\"", "D 1 1|\r\nD 2 2|\r\n", {"D 1 1", "D 2 2"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        auto window = MakeReplayWindow(ModemMenu::Record);
        WriteLog("framing.btr", row.log);
        // Starting succeeds even for an empty log, because the first read waits for the timer. The
        // end is therefore found, and its box shown, in the step below.
        ASSERT_TRUE(window->StartReplay("framing.btr"));
        ExpectEnd();
        clock.advance(1);
        EXPECT_EQ(window->dispatched, row.played);
        EXPECT_FALSE(window->IsReplaying());
        EXPECT_EQ(prompts->unanswered(), 0);
    }
}

TEST_F(ReplayTest, ABarInAMessageIsWrittenAsABlankSoTheRecordReplaysWhole)
{
    auto window = MakeReplayWindow(ModemMenu::Pbem);
    window->ResetPbemLog();
    // Written unchanged, the line would be "F 1 1 A|B|": a replay would take "F 1 1 A" as the
    // record and skip "B|" as the rest of the line. AppendLogRecord adds the closing "|" and line
    // feed itself.
    window->AppendLogRecord("F 1 1 A|B");
    window->AppendLogRecord("D 2 2");
    EXPECT_EQ(ReadText(Folder("a") / "pbemail.yyy"), "F 1 1 A B|\nD 2 2|\n");
}

TEST_F(ReplayTest, AnUnreadableRecordOrARefusedMessageEndsTheReplayWithTheErrorBox)
{
    struct Row
    {
        const char* what;
        std::string log;
        Records played;
    };
    // The first row gives a length because a conversion from a plain literal would stop at the
    // NUL. The second holds 1,048,586 letters in one record. In the third the refused record is in
    // the played list, since it had reached the dispatcher; in the first two the bad record had
    // not.
    const std::vector<Row> rows = {
        {"a NUL in a record", std::string("D 1 1|\nD 2\0 2|\nD 3 3|\n", 21), {"D 1 1"}},
        {"a record over the size limit", "D 1 1|\nF 1 1 " + std::string((1 << 20) + 10, 'a') + "|\nD 3 3|\n", {"D 1 1"}},
        {"a message the dispatcher refuses", "D 1 1|\n! bad|\nD 3 3|\n", {"D 1 1", "! bad"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        auto window = MakeReplayWindow(ModemMenu::Record);
        WriteLog("bad.btr", row.log);
        ASSERT_TRUE(window->StartReplay("bad.btr"));
        prompts->expectMessageBox("Error reading from replay file", IDOK, "Replay Error");
        clock.advance(1);
        EXPECT_EQ(window->dispatched, row.played);
        EXPECT_FALSE(window->IsReplaying());
        // The error and the end take separate timer steps: after the first, IsReplaying is already
        // false, and the end box follows in the second.
        ExpectEnd();
        clock.advance(1);
        EXPECT_EQ(window->dispatched, row.played) << "nothing after the error is played";
        EXPECT_EQ(prompts->unanswered(), 0);
    }
}

TEST_F(ReplayTest, AMissingReplayFileIsReportedAndNoReplayRuns)
{
    auto window = MakeReplayWindow(ModemMenu::Record);
    prompts->expectMessageBox("Error opening replay file", IDOK, "Replay Error");
    EXPECT_FALSE(window->StartReplay("missing.btr"));
    EXPECT_FALSE(window->IsReplaying());
    prompts->expectMessageBox("Error opening replay file", IDOK, "Replay Error");
    // A name that leads out of the folder gives the same box and result as a missing file.
    EXPECT_FALSE(window->StartReplay("../outside.btr"));
    EXPECT_FALSE(window->IsReplaying());
    // Lets time pass to show that the failed starts left no timer behind that would dispatch a
    // record.
    clock.advance(10);
    EXPECT_TRUE(window->dispatched.empty());
}

TEST_F(ReplayTest, ALongZeroDelayLogPlaysInALoopWithoutNestedCalls)
{
    auto window = MakeReplayWindow(ModemMenu::Record);
    std::string log;
    // With one nested call per record this log would go 100,000 calls deep. With no delays, the
    // whole log has to play within one clock step.
    const int count = 100000;
    for (int i = 0; i < count; ++i)
        log += "D " + std::to_string(i % 50) + " 1|\n";
    WriteLog("long.btr", log);
    ASSERT_TRUE(window->StartReplay("long.btr"));
    ExpectEnd();
    clock.advance(1);
    EXPECT_EQ(window->dispatched.size(), static_cast<std::size_t>(count));
    EXPECT_EQ(window->deepest, 1) << "each record is dispatched from the loop, not from the one before";
    EXPECT_FALSE(window->IsReplaying());
}

TEST_F(ReplayTest, NetworkPlayAndNoReplayIgnoreTheContinuation)
{
    for (const int mode : {ModemMenu::Host, ModemMenu::Caller})
    {
        SCOPED_TRACE(mode);
        auto window = MakeReplayWindow(mode);
        WriteLog("net.btr", "D 1 1|\nD 2 2|\n");
        ASSERT_TRUE(window->StartReplay("net.btr"));
        // The first record comes from the timer that StartReplay sets, so it plays in network
        // modes too. The second would need the continuation, which sets no timer here.
        clock.advance(1);
        EXPECT_EQ(window->dispatched, (Records{"D 1 1"})) << "the continuation does nothing in network play";
        EXPECT_FALSE(window->isTimerRunning(ModemMenu::kReplayTimer));
    }
    auto window = MakeReplayWindow(ModemMenu::Record);
    window->ContinueReplay(500);
    EXPECT_FALSE(window->isTimerRunning(ModemMenu::kReplayTimer)) << "no replay runs";
}

TEST_F(ReplayTest, EscStopsARecordingReplayThatRestartReplayResumes)
{
    auto window = MakeReplayWindow(ModemMenu::Record);
    WriteLog("esc.btr", "J 1 1 3|\nD 2 2|\n");
    ASSERT_TRUE(window->StartReplay("esc.btr"));
    // Plays "J 1 1 3" and leaves the replay inside its 500 ms pause, with the timer running and
    // the wait cursor shown, which is the state Esc has to undo.
    clock.advance(1);
    ASSERT_EQ(window->cursor().kind(), platform::CursorShape::Wait);
    // An auto-repeated Esc is not a press.
    platform::simulateKey(*window, platform::VK_ESCAPE, true, true);
    EXPECT_TRUE(window->isTimerRunning(ModemMenu::kReplayTimer));
    platform::simulateKey(*window, platform::VK_ESCAPE, true);
    platform::simulateKey(*window, platform::VK_ESCAPE, false);
    EXPECT_FALSE(window->isTimerRunning(ModemMenu::kReplayTimer));
    EXPECT_NE(window->cursor().kind(), platform::CursorShape::Wait);
    EXPECT_TRUE(window->IsReplaying()) << "the log stays open to be resumed";
    // Twice the length of the pause: "D 2 2" would have been played by now if the timer had
    // survived.
    clock.advance(1000);
    EXPECT_EQ(window->dispatched.size(), 1u);

    ExpectEnd();
    // Called from outside a dispatch, a delay of 0 plays the remaining records within the call
    // itself, so the end box must be expected first and no clock step is needed.
    window->ContinueReplay(0);
    EXPECT_EQ(window->dispatched, (Records{"J 1 1 3", "D 2 2"}));
    EXPECT_FALSE(window->IsReplaying());
}

// --- The replay of an e-mail turn -------------------------------------------------------------------------

class EmailReplayTest : public ReplayTest
{
protected:
    // A hand-over file of side 0's turn with the log, and the battle it holds.
    std::string HandOver(const std::string& log, std::string& battle)
    {
        // Each line of the log becomes one record, without a "|", as AppendLogRecord adds it. The
        // phase advances before the file is written, and battle is taken from the same state, so a
        // reader that has loaded the file must show exactly this text.
        auto writer = MakeWindow(ModemMenu::Pbem);
        std::istringstream lines(log);
        for (std::string line; std::getline(lines, line);)
            writer->AppendLogRecord(line.c_str());
        EXPECT_TRUE(writer->Engine().AdvancePhase());
        prompts->expectMessageBox("ready to be E-Mailed", IDOK);
        std::ostringstream out;
        EXPECT_TRUE(writer->WritePbemBattle(out));
        writer->ShowPbemWrittenNotice();
        battle = BattleText(*writer);
        return out.str();
    }
};

TEST_F(EmailReplayTest, TheEndOfTheReplayLoadsTheBattleAsANewTurn)
{
    std::string battle;
    const std::string file = HandOver("D 1 1\nD 2 2", battle);
    auto reader = MakeReplayWindow(ModemMenu::Pbem);
    reader->ResetPbemLog();
    // Gives the reader a record of its own, so the test can tell that the new turn's log drops the
    // old entries as well as the replayed ones.
    reader->AppendLogRecord("D 7 7");
    const std::string before = BattleText(*reader);
    // Answering yes makes ReadPbemBattle start the replay and return true with the old battle
    // still in place; the new one is loaded only when the replay ends.
    prompts->expectMessageBox("battle replay?", IDYES);
    std::istringstream in(file);
    ASSERT_TRUE(reader->ReadPbemBattle(in));
    EXPECT_TRUE(reader->IsReplaying());
    EXPECT_EQ(BattleText(*reader), before) << "the battle is loaded when the replay ends";

    ExpectEnd();
    clock.advance(1);
    EXPECT_EQ(reader->dispatched, (Records{"D 1 1", "D 2 2"}));
    EXPECT_FALSE(reader->IsReplaying());
    EXPECT_EQ(BattleText(*reader), battle);
    EXPECT_EQ(reader->LocalSide(), 1);
    EXPECT_TRUE(reader->IsLocalControl());
    const std::string log = ReadText(Folder("a") / "pbemail.yyy");
    EXPECT_EQ(log.find("D 1 1"), std::string::npos) << "the new turn's log starts again";
    EXPECT_EQ(log.find("D 7 7"), std::string::npos);
    EXPECT_TRUE(reader->HasActionLog());
}

TEST_F(EmailReplayTest, EscDuringAnEmailReplayLoadsTheBattleAtOnce)
{
    std::string battle;
    // "J" comes first so that Esc arrives during a pause, with two records still unplayed.
    const std::string file = HandOver("J 1 1 3\nD 2 2\nD 3 3", battle);
    auto reader = MakeReplayWindow(ModemMenu::Pbem);
    reader->ResetPbemLog();
    prompts->expectMessageBox("battle replay?", IDYES);
    std::istringstream in(file);
    ASSERT_TRUE(reader->ReadPbemBattle(in));
    clock.advance(1);
    ASSERT_EQ(reader->dispatched.size(), 1u);
    // Unlike a recording replay, which stays open to be resumed, an e-mail replay is closed by Esc
    // and its battle loaded within the key press, with no clock step between.
    platform::simulateKey(*reader, platform::VK_ESCAPE, true);
    EXPECT_FALSE(reader->IsReplaying());
    EXPECT_EQ(BattleText(*reader), battle);
    EXPECT_NE(reader->cursor().kind(), platform::CursorShape::Wait);
    clock.advance(1000);
    EXPECT_EQ(reader->dispatched.size(), 1u) << "nothing more is played";
}

// --- The network battle file ------------------------------------------------------------------------------

class NetworkFileTest : public PlayModeFixture
{
protected:
    static std::string Written(PlayModeWindow& window)
    {
        std::ostringstream out(std::ios::binary);
        EXPECT_TRUE(window.WriteNetworkBattle(out));
        return out.str();
    }
    // Every call reads from a new stream, so the same bytes can be tried again from the start with
    // another key.
    static bool Read(PlayModeWindow& window, const std::string& bytes)
    {
        std::istringstream in(bytes, std::ios::binary);
        return window.ReadNetworkBattle(in);
    }
};

TEST_F(NetworkFileTest, WithoutASessionKeyTheFileIsTheSideLineAndTheBattle)
{
    auto window = MakeWindow(ModemMenu::Host);
    window->SetLocalSide(1);
    EXPECT_EQ(Written(*window), "1\n" + BattleText(*window));
}

TEST_F(NetworkFileTest, TheSessionKeyMustMatchToReadTheFile)
{
    auto writer = MakeWindow(ModemMenu::Host);
    writer->SetSessionKey("harbour");
    writer->SetLocalSide(1);
    const std::string bytes = Written(*writer);
    // The title is part of the battle, so not finding it shows that the key has changed the
    // written text.
    EXPECT_EQ(bytes.find(writer->Engine().Title().c_str()), std::string::npos);

    auto reader = MakeWindow(ModemMenu::Caller);
    // Moves the reader's battle away from the writer's starting state. Otherwise a refused read
    // that had still replaced the battle could look the same as one that kept it.
    reader->Engine().AdvancePhase();
    reader->SetFileName("net.btx");
    const std::string before = BattleText(*reader);
    // "harbouR" differs from the right key only in the case of its last letter, and "h" is only
    // its beginning; neither is enough. The side stays 0 although the file carries 1.
    for (const char* key : {"harbouR", "", "h"})
    {
        SCOPED_TRACE(key);
        reader->SetSessionKey(key);
        EXPECT_FALSE(Read(*reader, bytes));
        EXPECT_EQ(BattleText(*reader), before);
        EXPECT_EQ(reader->LocalSide(), 0);
        EXPECT_STREQ(reader->GetFileName(), "net.btx");
    }
    reader->SetSessionKey("harbour");
    ASSERT_TRUE(Read(*reader, bytes));
    EXPECT_EQ(BattleText(*reader), BattleText(*writer));
    EXPECT_EQ(reader->LocalSide(), 1) << "the writer's side is taken";
}

TEST_F(NetworkFileTest, BytesAbove127PassTheTextCheckAndControlsFail)
{
    auto window = MakeWindow(ModemMenu::Host);
    window->SetSessionKey("k3y");
    struct Row
    {
        std::string text;
        bool passes;
    };
    // Tab, CR, LF and the two-byte letters pass; NUL, 0x01 and 0x7f fail. The NUL row needs its
    // length of 5 to keep the bytes from the NUL on.
    const std::vector<Row> rows = {
        {"0\nT\xc3\xa9l\xc3\xa9 \t\r\n", true},
        {std::string("0\nA\0B", 5), false},
        {"0\n\x01", false},
        {"0\n\x7f", false},
    };
    for (const Row& row : rows)
    {
        std::string bytes = row.text;
        // CheckNetworkText expects bytes already combined with the key and restores them in place.
        // This works because XOR undoes itself: 0x41 with 0x6b gives 0x2a, and 0x2a with 0x6b
        // gives 0x41 again. The comparison below also covers the failing rows, so the bytes are
        // restored in full even when the check refuses them.
        window->XorWithSessionKey(bytes.data(), bytes.size());
        EXPECT_EQ(window->CheckNetworkText(bytes.data(), bytes.size()), row.passes) << row.text;
        EXPECT_EQ(bytes, row.text) << "the check combines the bytes with the key again";
    }
}

TEST_F(NetworkFileTest, ATruncatedOrHostileFileKeepsTheBattleAndItsName)
{
    auto writer = MakeWindow(ModemMenu::Host);
    const std::string good = Written(*writer);
    // The side line is two bytes, a digit and a line feed, so substr(2) leaves the battle alone.
    // The half file keeps a valid side line and breaks off inside the battle, and the last row has
    // 1,048,577 letters after its side line.
    const std::vector<std::pair<const char*, std::string>> rows = {
        {"empty", ""},
        {"a side of 2", "2\n" + good.substr(2)},
        {"no side line", good.substr(2)},
        {"cut in half", good.substr(0, good.size() / 2)},
        {"too large", "0\n" + std::string((1 << 20) + 1, 'a')},
    };
    // One reader takes all rows in turn, so a refused file must also leave nothing behind that
    // changes the result of the next.
    auto reader = MakeWindow(ModemMenu::Caller);
    reader->Engine().AdvancePhase();
    reader->SetFileName("net.btx");
    const std::string before = BattleText(*reader);
    for (const auto& [what, bytes] : rows)
    {
        SCOPED_TRACE(what);
        EXPECT_FALSE(Read(*reader, bytes));
        EXPECT_EQ(BattleText(*reader), before);
        EXPECT_STREQ(reader->GetFileName(), "net.btx");
    }
}

} // namespace
