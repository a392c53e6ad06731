// The e-mail and hot-seat battle files: plain and enciphered round trips,
// mail-program lines and CRLF, the side keys, the seed, the hand-over of a
// battle between two computers, and files that must change nothing.

#include "PlayModeFixture.h"

#include "KeyDialog.h"
#include "PbemFile.h"

#include "GameNames.h"
#include "Random.h"

#include "controls/Button.h"
#include "controls/Edit.h"
#include "controls/Static.h"
#include "prompt/DialogScript.h"
#include "system/Clock.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace
{

// Most tests follow one path: one window writes its battle to a string, and another window, moved
// to a different phase first where equality has to prove something, reads that string back. Boxes
// and dialogs are answered by scripts in prompts, and a script has to be queued before the call
// that raises the question.
class PbemFileTest : public PlayModeFixture
{
protected:
    // The file the window writes, and what the save tells once it is in place.
    static std::string Written(PlayModeWindow& window)
    {
        // Two steps make up a save: the battle goes into the stream, then the notice tells the
        // player. The notice can raise a message box, as after a hand-over, so a test expecting
        // one scripts it before calling this.
        std::ostringstream out;
        // The non-fatal EXPECT form is needed because the fatal ASSERT macros only compile in
        // functions returning void. After a failed write the helper still returns whatever reached
        // the stream.
        EXPECT_TRUE(window.WritePbemBattle(out));
        window.ShowPbemWrittenNotice();
        return out.str();
    }
    static bool Read(PlayModeWindow& window, const std::string& text)
    {
        std::istringstream in(text);
        return window.ReadPbemBattle(in);
    }
    void ExpectKeyDialog(const std::string& typed)
    {
        prompts->expectDialog("KeyDialog", platform::DialogScript().type(101, typed).ok());
    }
    void ExpectKeyDialogCancelled() { prompts->expectDialog("KeyDialog", platform::DialogScript().cancel()); }

    // What a failed read must leave as it was.
    struct Snapshot
    {
        std::string battle;
        std::string fileName;
        int localSide = 0;
        std::string key0;
        std::string key1;
        std::string log;
    };
    // The snapshot holds copies, so later changes in the window cannot alter it. A window without
    // a file name gives null, which must not be turned into a std::string, so it is recorded as
    // empty. The log is read from folder "a" whichever window is passed, so this suits only tests
    // whose reader works there.
    Snapshot Take(PlayModeWindow& window) const
    {
        return Snapshot{BattleText(window), window.GetFileName() ? window.GetFileName() : "",
                        window.LocalSide(), window.SideKey(0).c_str(), window.SideKey(1).c_str(),
                        ReadText(Folder("a") / "pbemail.yyy")};
    }
    void ExpectUnchanged(PlayModeWindow& window, const Snapshot& before) const
    {
        // A second snapshot is compared field by field with non-fatal checks, so one run reports
        // everything that a failed read altered.
        const Snapshot after = Take(window);
        EXPECT_EQ(after.battle, before.battle);
        EXPECT_EQ(after.fileName, before.fileName);
        EXPECT_EQ(after.localSide, before.localSide);
        EXPECT_EQ(after.key0, before.key0);
        EXPECT_EQ(after.key1, before.key1);
        EXPECT_EQ(after.log, before.log);
    }

    static std::string WithCrLf(const std::string& text)
    {
        std::string out;
        for (const char c : text)
        {
            // Each line feed gains a carriage return in front: "a\nb\n" becomes "a\r\nb\r\n". The
            // input must have bare line feeds, since text that already had CRLF would end up with
            // "\r\r\n".
            if (c == '\n')
                out += '\r';
            out += c;
        }
        return out;
    }
};

// --- Round trips ----------------------------------------------------------------------------------

TEST_F(PbemFileTest, APlainMidTurnSaveReadsBackToTheSameBattleAndTheSamePlayerGoesOn)
{
    auto writer = MakeWindow(ModemMenu::Pbem);
    writer->AppendLogRecord("D 3 4");
    const std::string file = Written(*writer);
    // rfind with position 0 can match only at the very start, so a result of 0 means "starts
    // with"; the other header checks use the same idiom. In the "0 0" line the first number is the
    // replay flag and the second is the side.
    EXPECT_EQ(file.rfind(std::string(PbemFile::kHeader) + "\n0 0\n", 0), 0u) << "plain, mid-turn, side 0";
    // A record appended as "D 3 4" is stored as "D 3 4|" on its own line.
    EXPECT_NE(file.find(std::string(PbemFile::kMiddle) + "\nD 3 4|\n" + PbemFile::kTrailer + "\n"),
              std::string::npos)
        << "the turn's log goes between the middle and the trailer";

    auto reader = MakeWindow(ModemMenu::Pbem);
    // The reader moves to another phase so that the two battles differ. Without this, a read that
    // loaded nothing would still pass the comparison below.
    reader->Engine().AdvancePhase();
    ASSERT_NE(BattleText(*reader), BattleText(*writer));
    ASSERT_TRUE(Read(*reader, file));
    EXPECT_EQ(BattleText(*reader), BattleText(*writer));
    EXPECT_EQ(reader->LocalSide(), 0);
    EXPECT_FALSE(reader->IsReplaying());
    EXPECT_TRUE(reader->HasActionLog()) << "the same turn goes on in the same log";
    EXPECT_EQ(ReadText(Folder("a") / "pbemail.yyy"), "D 3 4|\n");
}

TEST_F(PbemFileTest, AnEncipheredFileShowsNoBattleTextAndReadsBackWithTheSideKey)
{
    auto writer = MakeWindow(ModemMenu::Pbem);
    writer->SetEncryptionSetting(true);
    ExpectKeyDialog("river7");
    const std::string file = Written(*writer);
    EXPECT_EQ(prompts->unanswered(), 0);
    EXPECT_EQ(file.rfind(std::string(PbemFile::kEncipheredHeader) + "\n", 0), 0u);
    EXPECT_EQ(file.find(writer->Engine().Title().c_str()), std::string::npos) << "the title is not readable";
    EXPECT_EQ(file.find("river7"), std::string::npos) << "the side key is not readable";
    EXPECT_NE(file.find(PbemFile::kMiddle), std::string::npos) << "the markers stay plain";

    auto reader = MakeWindow(ModemMenu::Pbem);
    reader->Engine().AdvancePhase();
    // The reader has no key yet and must be asked. The typed key opens the file and is then kept
    // as side 0's key in this window.
    ExpectKeyDialog("river7");
    ASSERT_TRUE(Read(*reader, file));
    EXPECT_EQ(BattleText(*reader), BattleText(*writer));
    EXPECT_TRUE(reader->EncipheredFileRead());
    EXPECT_STREQ(reader->SideKey(0).c_str(), "river7");
    EXPECT_TRUE(reader->IsEncryptedPbem()) << "the next file written is enciphered too";
    EXPECT_TRUE(std::string(ErrorLog() + ProgramLog()).find("river7") == std::string::npos)
        << "keys are never logged";
}

TEST_F(PbemFileTest, MailLinesBeforeTheHeaderAndCrLfLineEndsReadTheSame)
{
    // Cancelling the key dialog does not stop the writing; it leaves the side key empty. The
    // enciphered pass therefore reads back without a question, and any failure points to the mail
    // lines or the line ends.
    for (const bool enciphered : {false, true})
    {
        SCOPED_TRACE(enciphered ? "enciphered" : "plain");
        auto writer = MakeWindow(ModemMenu::Pbem);
        writer->SetEncryptionSetting(enciphered);
        if (enciphered)
            ExpectKeyDialogCancelled();
        const std::string file = Written(*writer);
        // The header need not be the first line of the text. The carriage returns are added
        // throughout, so the markers, the head, the battle and the enciphered lines must all read
        // correctly with them.
        const std::string mailed = "From: someone\r\nSubject: our battle\r\n\r\n" + WithCrLf(file);

        auto reader = MakeWindow(ModemMenu::Pbem);
        reader->Engine().AdvancePhase();
        ASSERT_TRUE(Read(*reader, mailed));
        EXPECT_EQ(BattleText(*reader), BattleText(*writer));
        EXPECT_EQ(prompts->unanswered(), 0);
    }
}

TEST_F(PbemFileTest, AnEmptySideKeyOpensWithoutAQuestion)
{
    auto writer = MakeWindow(ModemMenu::Pbem);
    writer->SetEncryptionSetting(true);
    ExpectKeyDialogCancelled();
    const std::string file = Written(*writer);
    // The cancelled dialog still gave a complete enciphered file, with an empty key for side 0.
    EXPECT_EQ(writer->SideKey(0).Length(), 0);

    auto reader = MakeWindow(ModemMenu::Pbem);
    // No dialog is scripted: any question fails the test.
    ASSERT_TRUE(Read(*reader, file));
    EXPECT_EQ(BattleText(*reader), BattleText(*writer));
}

TEST_F(PbemFileTest, TheSideKeyIsAskedInTheKeyDialogHiddenAndOnlyInPrintableCharacters)
{
    auto writer = MakeWindow(ModemMenu::Pbem);
    writer->SetEncryptionSetting(true);
    std::string label;
    // Both flags start at the opposite of what is expected at the end, so the test also fails if
    // the scripted steps never run. The steps hold references to these locals, which live until
    // the dialog has closed inside Written.
    bool hidden = false;
    bool okWithControl = true;
    // The script's order matters: the label and echo mode are read first, then a text with a tab
    // is typed and OK must be disabled, then a valid text takes its place and OK is pressed. The
    // space in "river 7" shows that a blank is allowed in a key.
    prompts->expectDialog(KeyDialog::kTemplate,
                          platform::DialogScript()
                              .run(
                                  [&](platform::Dialog& d)
                                  {
                                      label = platform::Static(d, KeyDialog::kLabelId).text();
                                      hidden = platform::Edit(d, KeyDialog::kKeyId).isPasswordEcho();
                                  })
                              .type(KeyDialog::kKeyId, "river\t7")
                              .run([&](platform::Dialog& d) { okWithControl = platform::Button(d, IDOK).isEnabled(); })
                              .type(KeyDialog::kKeyId, "river 7")
                              .ok());
    const std::string file = Written(*writer);
    EXPECT_EQ(prompts->unanswered(), 0);
    EXPECT_EQ(label, std::string(SideName(writer->LocalSide()).c_str()) + " encryption key:");
    EXPECT_TRUE(hidden) << "the key is typed unseen";
    EXPECT_FALSE(okWithControl) << "a tab cannot be part of a key";
    EXPECT_STREQ(writer->SideKey(writer->LocalSide()).c_str(), "river 7");
    const std::string logs = ErrorLog() + ProgramLog();
    EXPECT_EQ(logs.find("river"), std::string::npos) << "keys are never logged";
}

TEST_F(PbemFileTest, AWrongOrCancelledSideKeyChangesNothing)
{
    auto writer = MakeWindow(ModemMenu::Pbem);
    writer->SetEncryptionSetting(true);
    ExpectKeyDialog("river7");
    // A save in the middle of side 0's turn: side 0's key protects it.
    const std::string file = Written(*writer);

    for (const bool cancel : {false, true})
    {
        SCOPED_TRACE(cancel ? "cancelled" : "wrong key");
        auto reader = MakeWindow(ModemMenu::Pbem);
        // A file name and a log record of its own give the reader something to lose, so the
        // snapshot would show a read that cleared or replaced them.
        reader->SetFileName("mine.bte");
        reader->AppendLogRecord("D 1 1");
        const Snapshot before = Take(*reader);
        if (cancel)
            ExpectKeyDialogCancelled();
        else
            ExpectKeyDialog("river8");
        EXPECT_FALSE(Read(*reader, file));
        // Cancelling the key dialog counts as a failed read too, unlike cancelling the replay
        // question, which does set this flag.
        EXPECT_FALSE(reader->PbemReadCancelled()) << "a wrong key is a failed read";
        ExpectUnchanged(*reader, before);
        EXPECT_FALSE(reader->IsCompleted());
        EXPECT_NE(ProgramLog().find("encryption key does not match"), std::string::npos);
    }
}

TEST_F(PbemFileTest, HotSeatFilesAreNeverEnciphered)
{
    auto writer = MakeWindow(ModemMenu::HotSeat);
    // The setting is on, yet no key dialog is scripted: in hot seat the writer must neither ask
    // for a key nor encipher.
    writer->SetEncryptionSetting(true);
    const std::string file = Written(*writer);
    EXPECT_EQ(file.rfind(std::string(PbemFile::kHeader) + "\n", 0), 0u);
    EXPECT_NE(file.find(writer->Engine().Title().c_str()), std::string::npos);
}

TEST_F(PbemFileTest, WithTheSettingOnTheNextFileIsEncipheredEvenAfterAPlainOne)
{
    auto plain = MakeWindow(ModemMenu::Pbem);
    const std::string file = Written(*plain);
    auto window = MakeWindow(ModemMenu::Pbem);
    // The setting is made before the plain file is read, so this shows that reading a plain file
    // does not switch it off. The key is asked only when the next file is written.
    window->SetEncryptionSetting(true);
    ASSERT_TRUE(Read(*window, file));
    ExpectKeyDialog("k");
    EXPECT_EQ(Written(*window).rfind(PbemFile::kEncipheredHeader, 0), 0u);
}

TEST_F(PbemFileTest, TheSameFileSeedsTheGeneratorTheSameEveryTimeFromItsRawBytes)
{
    auto writer = MakeWindow(ModemMenu::Pbem);
    // One writer produces both files from the same battle, so they differ only in how that battle
    // stands in the file.
    const std::string plain = Written(*writer);
    writer->SetEncryptionSetting(true);
    ExpectKeyDialogCancelled();
    const std::string enciphered = Written(*writer);

    auto reader = MakeWindow(ModemMenu::Pbem);
    std::vector<std::uint32_t> seeds;
    for (const std::string* file : {&plain, &plain, &enciphered, &enciphered})
    {
        // Resetting the seed before each read keeps a value left by the previous read from passing
        // as the new one. The sum below does not contain 12345, so reading replaces the seed and
        // does not add to it.
        ProgramRandom().SetSeed(12345);
        ASSERT_TRUE(Read(*reader, *file));
        seeds.push_back(ProgramRandom().Seed());
    }
    EXPECT_EQ(seeds[0], seeds[1]);
    EXPECT_EQ(seeds[2], seeds[3]);
    EXPECT_NE(seeds[0], seeds[2]) << "the seed is summed over the lines as they stand in the file";

    // The sum over the plain battle's bytes, each a signed byte.
    std::uint32_t sum = 0;
    // Line feeds are left out, and neither the head nor the log enters the sum: a battle text of
    // "AB\n" would give 65 + 66 = 131. Whether plain char is signed depends on the platform, so
    // the cast fixes it: byte 233 counts as -23, and the unsigned sum wraps modulo 2^32.
    for (const char c : BattleText(*writer))
        if (c != '\n')
            sum += static_cast<std::uint32_t>(static_cast<signed char>(c));
    EXPECT_EQ(seeds[0], sum);
}

// --- The hand-over -----------------------------------------------------------------------------------

TEST_F(PbemFileTest, TwoComputersHandTheBattleBackAndForthForThreeTurns)
{
    // Two windows in one process stand for the two computers. The folder in use is not tied to a
    // window, so it is switched before a window is made and again before each player acts;
    // otherwise one player's log would land in the other's folder.
    UseFolder("a");
    auto first = MakeWindow(ModemMenu::Pbem);
    UseFolder("b");
    auto second = MakeWindow(ModemMenu::Pbem);
    second->SetLocalSide(1);

    PlayModeWindow* players[2] = {first.get(), second.get()};
    const char* folders[2] = {"a", "b"};
    std::string file;
    for (int handOver = 0; handOver < 3; ++handOver)
    {
        SCOPED_TRACE(handOver);
        // The sides alternate: hand-overs 0 and 2 are written by side 0 and hand-over 1 by side 1.
        // The reader is always the other one, 1 - mover.
        const int mover = handOver % 2;
        PlayModeWindow& writer = *players[mover];
        PlayModeWindow& reader = *players[1 - mover];
        UseFolder(folders[mover]);
        ASSERT_TRUE(writer.IsLocalControl());
        writer.AppendLogRecord(("D " + std::to_string(handOver) + " 2").c_str());
        // Advancing the phase takes control from the writer, and that turns the next file from a
        // mid-turn save into a hand-over.
        ASSERT_TRUE(writer.Engine().AdvancePhase());
        ASSERT_FALSE(writer.IsLocalControl()) << "the phase passed to the other side";
        prompts->expectMessageBox("Battle file is ready to be E-Mailed to your opponent", IDOK, "PBEM Message");
        file = Written(writer);
        // The replay flag is now 1 and the side is the one to play next: "1 1" when side 0 hands
        // over, "1 0" when side 1 does.
        const std::string head = std::string(PbemFile::kHeader) + "\n1 " + std::to_string(1 - mover) + "\n";
        EXPECT_EQ(file.rfind(head, 0), 0u) << "a hand-over to the other side";

        UseFolder(folders[1 - mover]);
        WriteText(Folder(folders[1 - mover]) / "turn.bte", file);
        // The question names the side that has just moved, not the reader's own. Answering No
        // loads the battle directly, so the reader is in control at once.
        const std::string question = "Do you want to see the " + std::string(SideName(mover).c_str()) + " battle replay?";
        prompts->expectMessageBox(question, IDNO, "Replay Message");
        ASSERT_TRUE(Read(reader, ReadText(Folder(folders[1 - mover]) / "turn.bte")));
        EXPECT_EQ(prompts->unanswered(), 0);
        EXPECT_EQ(BattleText(reader), BattleText(writer));
        EXPECT_EQ(reader.LocalSide(), 1 - mover);
        EXPECT_TRUE(reader.IsLocalControl());
        EXPECT_FALSE(reader.IsCompleted());
        EXPECT_EQ(reader.text(), std::string(reader.Engine().Title().c_str()));
    }
}

// Keeps every replayed record instead of applying it, and goes on at once.
class RecordingReplayWindow : public PlayModeWindow
{
public:
    std::vector<std::string> replayed;

protected:
    // Records are only collected, never applied. A test that compares battles after the replay is
    // therefore checking the battle carried in the file, not the effect of the replayed moves.
    void DispatchReplayRecord(const String& record) override
    {
        replayed.push_back(record.c_str());
        // Each record has to ask for the next one, or the replay would stop here. The delay of 0
        // lets one small step of the test's clock run through all the records.
        ContinueReplay(0);
    }
};

// The files the program wrote into a game folder (the linked game files
// left out) that hold any of the texts.
std::vector<std::string> FilesHolding(const std::filesystem::path& folder, const std::vector<std::string>& texts)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    {
        // is_regular_file follows links, so a link to a file would count as regular; the separate
        // link test is what leaves the linked game files out.
        if (entry.is_symlink() || !entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        for (const std::string& wanted : texts)
            if (text.str().find(wanted) != std::string::npos)
                found.push_back(entry.path().filename().string() + " holds \"" + wanted + "\"");
    }
    return found;
}

TEST_F(PbemFileTest, WithEncryptionOnNoFileHoldsTheBattleOrTheMovesAfterAHandOverOrAReplay)
{
    // The replay is driven by this clock and moves on only when the test advances it, which leaves
    // time to look at the files while a replay is still running.
    platform::ManualClock clock;
    for (const bool encrypt : {true, false})
    {
        SCOPED_TRACE(encrypt ? "encryption on" : "encryption off");
        UseFolder("a");
        // The second pass must not find the logs of the first. Removing a file that does not exist
        // is not an error, so the first pass needs no special case.
        std::filesystem::remove(Folder("a") / "pbemail.yyy");
        std::filesystem::remove(Folder("b") / "pbemail.yyy");
        auto first = MakeWindow<RecordingReplayWindow>(ModemMenu::Pbem);
        first->SetEncryptionSetting(encrypt);
        // The log is restarted after the setting is made, and the check that follows expects it in
        // memory exactly when encryption is on.
        first->ResetPbemLog();
        EXPECT_EQ(first->IsActionLogInMemory(), encrypt);
        // The full state goes in before the moves, so it becomes the first of three records; the
        // replay check further down relies on that order.
        first->SendFullState();
        first->AppendLogRecord("D 3 4");
        first->AppendLogRecord("c Flank them at the mill");
        const std::string title = first->Engine().Title().c_str();
        const std::vector<std::string> secrets = {title, "D 3 4|", "Flank them at the mill"};

        ASSERT_TRUE(first->Engine().AdvancePhase());
        // The writer chooses its own key here, but a hand-over is opened with the receiving side's
        // key. Side 1 has none yet, so the second window reads this file without a key question,
        // while "river7" travels inside it for the way back.
        if (encrypt)
            ExpectKeyDialog("river7");
        prompts->expectMessageBox("Battle file is ready to be E-Mailed to your opponent", IDOK, "PBEM Message");
        const std::string handOver = Written(*first);
        WriteText(Folder("a") / "turn.bte", handOver);
        EXPECT_EQ(prompts->unanswered(), 0);
        if (encrypt)
        {
            EXPECT_EQ(FilesHolding(Folder("a"), secrets), std::vector<std::string>{}) << "after the hand-over";
        }
        else
        {
            EXPECT_NE(ReadText(Folder("a") / "pbemail.yyy").find("D 3 4|"), std::string::npos)
                << "a plain log stays a file and goes on after the hand-over";
        }

        // The other computer replays the turn from the file.
        UseFolder("b");
        auto second = MakeWindow<RecordingReplayWindow>(ModemMenu::Pbem);
        // An enciphered file enciphers the next one without the setting.
        second->SetEncryptionSetting(false);
        second->SetLocalSide(1);
        WriteText(Folder("b") / "turn.bte", handOver);
        // The scripts match on part of a message, so the side's name can be left out here.
        prompts->expectMessageBox("battle replay?", IDYES, "Replay Message");
        ASSERT_TRUE(Read(*second, ReadText(Folder("b") / "turn.bte")));
        ASSERT_TRUE(second->IsReplaying());
        EXPECT_EQ(second->IsActionLogInMemory(), encrypt);
        if (encrypt)
        {
            // The folder also holds turn.bte, so this checks the received file itself as well as
            // anything the running replay may have written.
            EXPECT_EQ(FilesHolding(Folder("b"), secrets), std::vector<std::string>{}) << "while the replay runs";
        }
        else
        {
            EXPECT_NE(ReadText(Folder("b") / "pbemail.yyy").find("D 3 4|\nc Flank them at the mill|\n"),
                      std::string::npos)
                << "a plain replay runs from the log file";
        }

        // This box is raised from inside the clock step below, so it has to be scripted before the
        // clock moves.
        prompts->expectMessageBox("End of Battle Replay", IDOK, "Replay Message");
        clock.advance(1);
        EXPECT_EQ(prompts->unanswered(), 0);
        EXPECT_FALSE(second->IsReplaying());
        // The fatal check guards the indexed accesses below, which would otherwise run past the
        // end of a shorter list.
        ASSERT_EQ(second->replayed.size(), 3u) << "the opponent's moves are replayed";
        EXPECT_EQ(second->replayed[0].substr(0, 1), "s");
        EXPECT_NE(second->replayed[0].find(title), std::string::npos) << "the full state comes first";
        EXPECT_EQ(second->replayed[1], "D 3 4");
        EXPECT_EQ(second->replayed[2], "c Flank them at the mill");
        EXPECT_EQ(BattleText(*second), BattleText(*first));
        EXPECT_TRUE(second->IsLocalControl()) << "the turn passed to the second player";
        second->AppendLogRecord("D 5 6");
        if (encrypt)
        {
            // The list now includes the record just appended, so the log must stay out of the
            // files for the second player's own moves too, not only during the replay.
            EXPECT_EQ(FilesHolding(Folder("b"), {title, "D 3 4|", "D 5 6|", "Flank them"}),
                      std::vector<std::string>{})
                << "after the replay";
        }
        else
        {
            EXPECT_NE(ReadText(Folder("b") / "pbemail.yyy").find("D 5 6|\n"), std::string::npos);
        }

        // The second player hands back; the first reads it as before.
        ASSERT_TRUE(second->Engine().AdvancePhase());
        // The second player is asked for a key of its own on its first write. Its window's setting
        // is off, so only the enciphered file it read causes this.
        if (encrypt)
            ExpectKeyDialog("lake9");
        prompts->expectMessageBox("Battle file is ready to be E-Mailed to your opponent", IDOK, "PBEM Message");
        const std::string back = Written(*second);
        EXPECT_EQ(back.rfind(encrypt ? PbemFile::kEncipheredHeader : PbemFile::kHeader, 0), 0u);
        // One comparison covers both passes: the record must be hidden when encrypting and
        // readable when not.
        EXPECT_EQ(back.find("D 5 6|") == std::string::npos, encrypt);
        UseFolder("a");
        // The file is now addressed to side 0, so it opens with the key the first player chose at
        // the start, not with "lake9".
        if (encrypt)
            ExpectKeyDialog("river7");
        prompts->expectMessageBox("battle replay?", IDNO, "Replay Message");
        ASSERT_TRUE(Read(*first, back));
        EXPECT_EQ(prompts->unanswered(), 0);
        EXPECT_EQ(BattleText(*first), BattleText(*second));
        EXPECT_TRUE(first->IsLocalControl());
        if (encrypt)
        {
            EXPECT_EQ(FilesHolding(Folder("a"), {title, "D 5 6|"}), std::vector<std::string>{});
        }
    }
}

TEST_F(PbemFileTest, HotSeatAnnouncesThePlayerAndYesReplaysThePreviousTurn)
{
    // A single window both writes and reads, as two players share one computer. The battle is
    // handed over first, because only a hand-over raises the two questions below.
    auto window = MakeWindow(ModemMenu::HotSeat);
    window->AppendLogRecord("D 2 2");
    ASSERT_TRUE(window->Engine().AdvancePhase());
    const std::string file = Written(*window);
    const std::string before = BattleText(*window);

    const std::string ready = "Ready for " + std::string(SideName(1).c_str()) + " player";
    prompts->expectMessageBox(ready, IDOK, "Hot-Seat Play");
    prompts->expectMessageBox("battle replay?", IDYES, "Replay Message");
    ASSERT_TRUE(Read(*window, file));
    // No clock is advanced here, so the window is still in the middle of the replay when these
    // checks run.
    EXPECT_TRUE(window->IsReplaying());
    EXPECT_EQ(window->LocalSide(), 1);
    EXPECT_EQ(ReadText(Folder("a") / "pbemail.yyy"), "D 2 2|\n") << "the previous turn is the replay source";
    EXPECT_FALSE(window->IsLocalControl()) << "nothing can be changed while the replay runs";
}

TEST_F(PbemFileTest, CancellingTheReplayQuestionByEmailLoadsNothing)
{
    auto writer = MakeWindow(ModemMenu::Pbem);
    ASSERT_TRUE(writer->Engine().AdvancePhase());
    prompts->expectMessageBox("ready to be E-Mailed", IDOK);
    const std::string file = Written(*writer);

    auto reader = MakeWindow(ModemMenu::Pbem);
    reader->SetFileName("mine.bte");
    reader->AppendLogRecord("D 5 5");
    const Snapshot before = Take(*reader);
    prompts->expectMessageBox("battle replay?", IDCANCEL, "Replay Message");
    EXPECT_FALSE(Read(*reader, file));
    // This flag separates a player's choice from a bad file; both make the read return false and
    // leave the battle as it was.
    EXPECT_TRUE(reader->PbemReadCancelled());
    ExpectUnchanged(*reader, before);

    // In hot seat Cancel loads the battle all the same.
    auto seat = MakeWindow(ModemMenu::HotSeat);
    prompts->expectMessageBox("Ready for", IDOK);
    prompts->expectMessageBox("battle replay?", IDCANCEL);
    EXPECT_TRUE(Read(*seat, file));
    EXPECT_EQ(BattleText(*seat), BattleText(*writer));
}

TEST_F(PbemFileTest, TheLastPlayersTurnEndsTheGameWithItsMessage)
{
    auto window = MakeWindow(ModemMenu::Pbem);
    ASSERT_TRUE(window->Engine().AdvancePhase());
    window->SetCompleted(true);
    // Only the closing message is scripted, so a completed game must not also show the usual
    // notice that a file is ready to be mailed.
    prompts->expectMessageBox("End of Play-by-Email game", IDOK, "PBEM Message");
    Written(*window);
    EXPECT_EQ(prompts->unanswered(), 0);
}

// --- Files that change nothing ------------------------------------------------------------------------

TEST_F(PbemFileTest, ATruncatedOrHostileFileKeepsTheBattleItsNameAndTheLog)
{
    auto writer = MakeWindow(ModemMenu::Pbem);
    writer->AppendLogRecord("D 3 4");
    const std::string good = Written(*writer);
    const std::size_t middle = good.find(PbemFile::kMiddle);
    const std::size_t trailer = good.find(PbemFile::kTrailer);
    // This is the position just after the second line feed, past the header and the head line,
    // where the battle begins. For "H\n0 0\nX" the line feeds are at 1 and 5, so it is 6.
    const std::size_t headEnd = good.find('\n', good.find('\n') + 1) + 1;
    // Only the head line is swapped; the header, battle, log and trailer stay valid, so a refusal
    // can come only from the head.
    auto replaceHead = [&](const std::string& head)
    { return std::string(PbemFile::kHeader) + "\n" + head + "\n" + good.substr(headEnd); };

    struct Row
    {
        const char* what;
        std::string file;
    };
    // The rows mostly spoil one thing each. The cut row ends halfway through the battle: with
    // headEnd at 20 and middle at 120 it keeps the first 70 characters. No prompt is scripted, so
    // each file must be refused without asking the player anything.
    const std::vector<Row> rows = {
        {"an empty file", ""},
        {"no header", good.substr(good.find('\n') + 1)},
        {"cut inside the battle", good.substr(0, headEnd + (middle - headEnd) / 2)},
        {"no middle line", good.substr(0, middle)},
        {"no trailer line", good.substr(0, trailer)},
        {"a replay flag of 2", replaceHead("2 0")},
        {"a side of 5", replaceHead("0 5")},
        {"a negative side", replaceHead("0 -1")},
        {"a head that is not numbers", replaceHead("x y")},
        {"a head with more", replaceHead("0 0 7")},
        {"a battle that does not read",
         good.substr(0, headEnd) + "not a battle\n" + good.substr(middle)},
        {"a side key longer than the dialog takes",
         std::string(PbemFile::kEncipheredHeader) + "\n" + std::string(40, 'a') + "\n\n" +
             good.substr(good.find('\n') + 1)},
    };
    // One reader takes all the rows and is compared with the same snapshot each time, so small
    // changes that add up over several bad files would show as well.
    auto reader = MakeWindow(ModemMenu::Pbem);
    reader->Engine().AdvancePhase();
    reader->SetFileName("mine.bte");
    reader->AppendLogRecord("D 9 9");
    const Snapshot before = Take(*reader);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        EXPECT_FALSE(Read(*reader, row.file));
        EXPECT_FALSE(reader->PbemReadCancelled());
        ExpectUnchanged(*reader, before);
    }
}

TEST_F(PbemFileTest, ABadFileKeySettingGivesAWarningAndTheDefault)
{
    // The settings are refused for different reasons: the first has 10 characters, the second 26,
    // and the third has 17 but contains a tab. The accepted keys in these tests have 17 printable
    // characters.
    for (const char* setting : {"qzshortkey", "Amber Coast Winds and more", "Amber\tCoast Winds"})
    {
        SCOPED_TRACE(setting);
        // The option is set before the window is made, since each window is expected to show the
        // key in force at that time.
        SetOption("pbemkey", setting);
        auto window = MakeWindow(ModemMenu::Pbem);
        EXPECT_STREQ(window->PbemFileKey().c_str(), PbemFile::kDefaultFileKey);
        EXPECT_NE(ProgramLog().find("Options/pbemkey"), std::string::npos);
        EXPECT_EQ(ProgramLog().find(setting), std::string::npos) << "the key is not logged";
    }
    SetOption("pbemkey", "Seventeen chars!!");
    auto window = MakeWindow(ModemMenu::Pbem);
    EXPECT_STREQ(window->PbemFileKey().c_str(), "Seventeen chars!!");
}

TEST_F(PbemFileTest, BothPlayersNeedTheSameFileKey)
{
    auto writer = MakeWindow(ModemMenu::Pbem);
    writer->SetEncryptionSetting(true);
    // An empty side key keeps the key dialog out of this test, so the read can fail only because
    // the file keys differ.
    ExpectKeyDialogCancelled();
    const std::string file = Written(*writer);
    // The file is already written when the option changes, so the writer's file and the new reader
    // use different file keys.
    SetOption("pbemkey", "Another key here.");
    auto reader = MakeWindow(ModemMenu::Pbem);
    EXPECT_FALSE(Read(*reader, file));
}

} // namespace
