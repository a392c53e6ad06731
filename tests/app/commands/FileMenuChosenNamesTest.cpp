// Files the player names (the file dialogs, the command line) are opened as
// given, wherever they are; what cannot be opened is refused with its box,
// the reason in the log, and the window open.
#include "FileMenuFixture.h"

#include "Application.h"

#include <string>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace
{
// The tests usually call DemoBattle first, which leaves a battle's text and its title for
// comparison, and then open files through a new window. Names outside the game folder all lie in
// m_outside.
class FileMenuChosenNamesTest : public FileMenuFixture
{
protected:
    void SetUp() override
    {
        // The base class comes first because m_folder is needed to work out the folder beside it:
        // a game folder "x" gives "x-outside".
        FileMenuFixture::SetUp();
        // A folder beside the game folder, outside it.
        m_outside = m_folder.parent_path() / (m_folder.filename().string() + "-outside");
        // Clears what a run that was broken off may have left, so that each test starts with an
        // empty folder.
        fs::remove_all(m_outside);
        fs::create_directories(m_outside);
    }

    void TearDown() override
    {
        FileMenuFixture::TearDown();
        // The folder lies beside m_folder and not in it, so it has to be removed separately.
        fs::remove_all(m_outside);
    }

    // The demo battle as a saved battle file, written once by a window of its
    // own: the text of the battle read back, so that reading it again gives
    // the same text.
    std::string DemoBattle()
    {
        Make();
        StartDemo();
        WriteText("demo.btl", BattleText());
        EXPECT_TRUE(window->OpenBattle(Path("demo.btl").c_str()));
        const std::string text = BattleText();
        // The title is copied into a string of the test's own, because the window and its engine
        // are gone after the next line.
        m_title = window->Engine().Title().c_str();
        // Callers create a window themselves afterwards, so this one must not stay open.
        window.reset();
        return text;
    }

    // The window started from the command line as the application reads it.
    std::vector<std::string> StartFrom(const std::string& commandLine)
    {
        Application application(Application::Startup{"/usr/games/torvale/torvale", commandLine, m_folder.string()});
        application.ParseCommandLine(commandLine.c_str());
        // Start is called after the parsing, so the window gets the values the command line has
        // set.
        Make(application.Start());
        // The application ends with this function and the problems are returned as a copy; the
        // window stays with the fixture.
        return application.CommandLineProblems();
    }

    fs::path m_outside;
    // Empty until DemoBattle has run.
    std::string m_title;
};

TEST_F(FileMenuChosenNamesTest, EveryCommandLineOpensTheWindowAndARefusedStartFileIsSaidInItsBox)
{
    const std::string battle = DemoBattle();
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before anything opens it.
    std::ofstream(m_outside / "saved.btl", std::ios::binary) << battle;
    // The space in the name matters: the rows below pass it without quotes, and it must still be
    // taken as one file.
    fs::copy_file(Path("demo.scn"), m_outside / "My Demo.scn");
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here. A start
    // that did not refuse it beforehand would hang the test.
    ASSERT_EQ(::mkfifo(Path("pipe.scn").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(Path("pipe.btl").c_str(), 0600), 0);
    fs::create_directories(Path("folder.scn"));

    // The outcome settles both which prompt is queued before the start and what is checked after
    // it.
    enum Outcome
    {
        Scenario,
        Battle,
        NoScenario,
        NoBattle,
    };
    struct Row
    {
        std::string line;
        Outcome outcome;
        // A word the command line's one warning holds ("" none).
        std::string warning;
        // A word of the log's reason for a refused file.
        std::string reason;
    };
    // The two folders share a parent, so "../" and this last part of the path lead from the game
    // folder to the outside one.
    const std::string outsideName = m_outside.filename().string();
    // The first three rows have a bad option and still open their scenario: such an option costs a
    // warning, not the start. A refused file is the other way round, with no warning from the
    // command line but a box and a reason in the log.
    const std::vector<Row> rows = {
        {"-q demo.scn", Scenario, "\"q\" is unknown", ""},
        {"-k 7 57 demo.scn", Scenario, "7 is not a side", ""},
        {"-x 3 demo.scn", Scenario, "3 is not a side", ""},
        {"missing.scn", NoScenario, "", "missing.scn\" not found"},
        {"-o missing.btl", NoBattle, "", "missing.btl\" not found"},
        {"pipe.scn", NoScenario, "", "is not a regular file"},
        {"-o pipe.btl", NoBattle, "", "is not a regular file"},
        {"folder.scn", NoScenario, "", "is not a regular file"},
        {"-o /dev/null", NoBattle, "", "is not a regular file"},
        {(m_outside / "My Demo.scn").string(), Scenario, "", ""},
        {"../" + outsideName + "/My Demo.scn", Scenario, "", ""},
        {"-o " + (m_outside / "saved.btl").string(), Battle, "", ""},
        {"-o ../" + outsideName + "/saved.btl", Battle, "", ""},
        {"demo.scn", Scenario, "", ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE("command line \"" + row.line + "\"");
        // The log grows over all the rows, so its length is noted here and only the text added
        // after it is searched for this row's reason.
        const std::size_t logged = ProgramLog().size();
        // The prompts are queued before the window starts, because the start itself brings them
        // up. A scenario asks for a choice in a dialog, while a saved battle opens without any
        // prompt.
        switch (row.outcome)
        {
        case Scenario:
            prompts->expectDialog("ChooseDialog", platform::DialogScript().ok());
            break;
        case NoScenario:
            prompts->expectMessageBox("Unable to open scenario file", IDOK, "File Read Error");
            break;
        case NoBattle:
            prompts->expectMessageBox("Unable to open battle file", IDOK, "File Open Error");
            break;
        case Battle:
            break;
        }
        const std::vector<std::string> problems = StartFrom(row.line);
        // Fatal, since the checks below go through the window pointer.
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->HasStarted()) << "the window is open";
        EXPECT_EQ(prompts->unanswered(), 0);
        if (row.warning.empty())
            EXPECT_TRUE(problems.empty());
        else
        {
            // Fatal as well, because the next line reads the first element.
            ASSERT_EQ(problems.size(), 1u);
            EXPECT_NE(problems[0].find(row.warning), std::string::npos) << problems[0];
        }
        const std::string log = ProgramLog().substr(logged);
        if (row.outcome == Scenario || row.outcome == Battle)
        {
            EXPECT_EQ(window->loads, 1);
            EXPECT_EQ(window->Engine().Title().c_str(), m_title) << "the battle is shown";
            if (row.outcome == Battle)
            {
                // Only a saved battle is compared as a whole text; the scenario rows are held to
                // the title and the load count.
                EXPECT_EQ(BattleText(), battle);
            }
        }
        else
        {
            EXPECT_EQ(window->loads, 0) << "nothing was read";
            EXPECT_NE(log.find(row.reason), std::string::npos) << log;
            EXPECT_NE(log.find("WARNING"), std::string::npos) << log;
        }
        // Closes the window so that the next row starts from its command line with nothing open.
        window.reset();
    }
}

TEST_F(FileMenuChosenNamesTest, OpenReadsABattleOutsideTheGameFolderByItsFullPath)
{
    const std::string battle = DemoBattle();
    const fs::path saved = m_outside / "elsewhere.btl";
    std::ofstream(saved, std::ios::binary) << battle;
    // DemoBattle has closed its window, so this one starts without the battle and the single load
    // counted below is the file's.
    Make();
    prompts->expectOpenFile(saved.string());
    window->command(102);
    EXPECT_EQ(prompts->unanswered(), 0);
    EXPECT_EQ(window->loads, 1);
    EXPECT_EQ(BattleText(), battle);
    EXPECT_EQ(Name(), saved.string()) << "saving writes it back where it came from";

    // A FIFO chosen by its full path is refused at once, the battle kept.
    const fs::path pipe = m_outside / "pipe.btl";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    prompts->expectOpenFile(pipe.string());
    prompts->expectMessageBox("pipe.btl file open error", IDOK, "ERROR");
    window->command(102);
    EXPECT_EQ(prompts->unanswered(), 0);
    EXPECT_EQ(BattleText(), battle);
    // A refused file must not take over the name either, or the next save would be aimed at the
    // pipe.
    EXPECT_EQ(Name(), saved.string());
}

TEST_F(FileMenuChosenNamesTest, ReplayPlaysARecordingChosenByItsFullPathAndRefusesWhatIsNoFile)
{
    Make();
    StartDemo();
    const fs::path recording = m_outside / "battle.btr";
    prompts->expectSaveFile(recording.string());
    // The same command starts and ends a recording: the first call asks for the file and enters
    // Record mode, the second returns to Normal.
    ASSERT_TRUE(window->command(1105));
    ASSERT_EQ(window->Mode(), ModemMenu::Record);
    ASSERT_TRUE(window->command(1105));
    ASSERT_EQ(window->Mode(), ModemMenu::Normal);
    ASSERT_TRUE(fs::is_regular_file(recording));
    // Marks the battle as saved, as the prompts queued below include no question about unsaved
    // changes.
    window->SetModified(false);
    // The window has loaded the demo already, so the replay's loads are counted from here.
    const int loads = window->loads;

    // The dialog gives the recording's absolute path; its full states (the
    // battle when the recording began and when it ended) are read and the
    // replay plays to its end.
    prompts->expectOpenFile(recording.string());
    prompts->expectMessageBox("End of Battle Replay", IDOK, "Replay Message");
    ASSERT_TRUE(window->command(107));
    // The replay moves on with the test's clock, one pause at a time. The guard ends the loop if
    // the replay never does, and the check below then fails instead of the test hanging.
    for (int guard = 0; window->IsReplaying() && guard < 100000; ++guard)
        clock->advance(ModemMenu::kReplayPause);
    EXPECT_FALSE(window->IsReplaying());
    EXPECT_EQ(prompts->unanswered(), 0);
    EXPECT_EQ(window->loads, loads + 2) << "the recorded battle was read";

    // What is no regular file is refused at once with the replay's box.
    const fs::path pipe = m_outside / "pipe.btr";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    fs::create_directories(m_outside / "folder.btr");
    // One of each kind: a FIFO, a folder and a name with nothing behind it, all answered by the
    // same box.
    for (const fs::path& refused : {pipe, m_outside / "folder.btr", m_outside / "missing.btr"})
    {
        SCOPED_TRACE(refused.string());
        window->SetModified(false);
        const std::size_t logged = ProgramLog().size();
        prompts->expectOpenFile(refused.string());
        prompts->expectMessageBox("Error opening replay file", IDOK, "Replay Error");
        ASSERT_TRUE(window->command(107));
        EXPECT_EQ(prompts->unanswered(), 0);
        EXPECT_FALSE(window->IsReplaying());
        // The log has to name the refused file, and only the lines added since this row began
        // count.
        EXPECT_NE(ProgramLog().substr(logged).find(refused.filename().string()), std::string::npos);
    }
}

// File > Replay of what is not a recording: refused as one, in a box that
// says why, before anything is replayed; the battle on the screen stays.
TEST_F(FileMenuChosenNamesTest, ReplayRefusesAFileThatIsNoRecordingBeforeReplayingAnything)
{
    const std::string battle = DemoBattle();
    // Opening the stream is enough to create the file, which stays empty.
    std::ofstream(m_outside / "empty.btr", std::ios::binary);
    std::ofstream(m_outside / "text.btr", std::ios::binary) << "Notes on the river crossing|\nmore notes|\n";
    // A sound battle file, yet no recording: it lacks the opening record that a recording starts
    // with.
    std::ofstream(m_outside / "battle.btr", std::ios::binary) << battle;
    std::ofstream(m_outside / "nuls.btr", std::ios::binary) << std::string(1 << 20, '\0');
    std::ofstream(m_outside / "gigabyte.btr", std::ios::binary);
    // Growing the file this way fills it with zeros without writing them out, so a file of
    // 1,073,741,824 bytes is made quickly.
    fs::resize_file(m_outside / "gigabyte.btr", std::uintmax_t{1} << 30);
    // The first record names side 0, which is accepted, so the refusal comes from the battle text
    // after it. In the next file side 7 is refused already.
    std::ofstream(m_outside / "noversion.btr", std::ios::binary) << "s 0\nnot a battle|\n";
    std::ofstream(m_outside / "badside.btr", std::ios::binary) << "s 7\n16\n|\n";
    struct Row
    {
        const char* file;
        const char* reason;
    };
    // The zero-filled files of one megabyte and one gigabyte must give the same reason, so the
    // size makes no difference to the answer.
    const Row rows[] = {
        {"empty.btr", "Reason: the file is empty"},
        {"text.btr", "Reason: the file does not begin with the battle's full state"},
        {"battle.btr", "Reason: the file does not begin with the battle's full state"},
        {"nuls.btr", "Reason: the file holds NUL bytes"},
        {"gigabyte.btr", "Reason: the file holds NUL bytes"},
        {"noversion.btr", "Reason: the battle in the recording's first record has no version line"},
        {"badside.btr", "Reason: the recording's first record names no side"},
    };
    Make();
    StartDemo();
    const std::string before = BattleText();
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.file);
        window->SetModified(false);
        const int loads = window->loads;
        prompts->expectOpenFile((m_outside / row.file).string());
        // The expected box is spelt out with the full path and the reason, so each row also checks
        // that the player is told the right cause.
        prompts->expectMessageBox(std::string("Error opening replay file\n\nFile: ") + (m_outside / row.file).string() +
                                      "\n" + row.reason,
                                  IDOK, "Replay Error");
        ASSERT_TRUE(window->command(107));
        EXPECT_EQ(prompts->unanswered(), 0);
        EXPECT_FALSE(window->IsReplaying());
        // Lets ten replay pauses go by, so that a replay started in spite of the box would show in
        // the load count or the battle text.
        for (int i = 0; i < 10; ++i)
            clock->advance(ModemMenu::kReplayPause);
        EXPECT_EQ(window->loads, loads) << "nothing was replayed";
        EXPECT_EQ(BattleText(), before);
    }
    // The refusal leaves the file at its full size; it is neither cut short nor rewritten.
    EXPECT_EQ(fs::file_size(m_outside / "gigabyte.btr"), std::uintmax_t{1} << 30);
}
} // namespace
