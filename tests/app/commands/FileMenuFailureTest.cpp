#include "FileMenuFixture.h"

#include "SmallFileSystem.h"

#include "Application.h"
#include "FileMenu.h"
#include "Logging.h"

#include "system/Profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
class FileMenuFailureTest : public FileMenuFixture
{
protected:
    // The names in a folder, the logs left out.
    static std::vector<std::string> Names(const fs::path& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
        {
            const std::string name = entry.path().filename().string();
            if (name.find(".log") == std::string::npos)
                names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // The demo battle saved under the name in the folder, the logs moved
    // there too, as they lie in the game folder when the game runs.
    std::string SaveInto(const fs::path& folder, const std::string& name)
    {
        const fs::path path = folder / name;
        prompts->expectSaveFile(path.string());
        window->command(104);
        EXPECT_EQ(prompts->unanswered(), 0);
        EXPECT_EQ(Name(), path.string());
        SetLogPaths((folder / "torvale.log").string(), (folder / "error.log").string(),
                    (folder / "ai.log").string());
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Tells how the failure was made, in the test's output and its report.
    static void Say(const std::string& how)
    {
        ::testing::Test::RecordProperty("failure", how);
        std::cout << "the failure is made by: " << how << "\n";
    }

    // Where no file system can be mounted: the battle's write fails
    // half-way, and the logs lie where no folder is.
    std::string InjectFailure(const fs::path& folder, const SmallFileSystem& disk)
    {
        fs::create_directories(folder);
        const std::string old = SaveInto(folder, "battle.btl");
        SetLogPaths("/nonexistent-folder/torvale.log", "/nonexistent-folder/error.log", "");
        window->failWrite = true;
        Say("an injected write failure and logs in a missing folder (mount refused: " + disk.Error() + ")");
        return old;
    }

    // The save that must fail: the program, the battle and the old file stay,
    // and the player is told in words which file could not be written and
    // why; the log line with the detail, which could not be written either,
    // reaches standard error.
    void ExpectFailedSave(const fs::path& folder, const std::string& name, const std::string& old,
                          const std::string& reason, const std::string& logText)
    {
        const std::string battle = BattleText();
        const std::vector<std::string> names = Names(folder);
        window->SetModified(true);
        prompts->expectMessageBox((folder / name).string() + "\n\n" + reason, IDOK, "File Write Error");
        ::testing::internal::CaptureStderr();
        window->command(103);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(prompts->unanswered(), 0);
        EXPECT_TRUE(window->isCreated());
        EXPECT_TRUE(window->IsModified()) << "the battle is still unsaved";
        EXPECT_EQ(BattleText(), battle);
        EXPECT_EQ(Name(), (folder / name).string());
        std::ifstream in(folder / name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str(), old) << "the old file is whole";
        EXPECT_EQ(Names(folder), names) << "no partial file is left beside it";
        std::string shown;
        for (const auto& seen : prompts->seen())
            if (seen.caption == "File Write Error")
                shown = seen.text;
        EXPECT_EQ(shown.find("ERROR ID"), std::string::npos) << "no log line in the box: " << shown;
        EXPECT_EQ(shown.find("XCWindow"), std::string::npos) << shown;
        EXPECT_NE(err.find("[ERROR ID"), std::string::npos) << err;
        EXPECT_NE(err.find(logText), std::string::npos) << "the error line reaches standard error: " << err;

        // The program goes on: the battle saves elsewhere.
        SetLogPaths((m_logs / "torvale.log").string(), (m_logs / "error.log").string(),
                    (m_logs / "ai.log").string());
        window->failWrite = false;
        prompts->expectSaveFile(Path("elsewhere.btl").string());
        window->command(104);
        EXPECT_EQ(prompts->unanswered(), 0);
        EXPECT_EQ(ReadText("elsewhere.btl"), battle);
        EXPECT_FALSE(window->IsModified());
    }

    // Opens a battle file the reader refuses, by the command line at
    // start-up (in the start mode) or by Open on the demo battle (in the
    // play mode), typing key where the reader asks for one, with fresh logs:
    // the read error's box is answered, the window stays and a refused Open
    // leaves the battle and its name as they were.
    void OpenRefused(const char* file, int startMode, int mode, const char* key, bool commandLine)
    {
        SetLogPaths((m_logs / "torvale.log").string(), (m_logs / "error.log").string(), "");
        fs::remove(m_logs / "torvale.log");
        fs::remove(m_logs / "error.log");
        if (commandLine)
        {
            StartValues start;
            start.startMode = startMode;
            start.openAsBattle = true;
            start.scenarioName = Path(file).string().c_str();
            if (key)
                prompts->expectDialog("KeyDialog", platform::DialogScript().type(101, key).ok());
            prompts->expectMessageBox("Error reading battle file", IDOK, "File Read Error");
            Make(start);
        }
        else
        {
            Make();
            StartDemo();
            window->SetModified(false);
            window->SetMode(mode);
            prompts->expectOpenFile(Path(file).string());
            if (key)
                prompts->expectDialog("KeyDialog", platform::DialogScript().type(101, key).ok());
            prompts->expectMessageBox("Error reading battle file", IDOK, "File Read Error");
            const std::string before = BattleText();
            window->command(102);
            EXPECT_EQ(BattleText(), before);
            EXPECT_EQ(Name(), "");
        }
        EXPECT_EQ(prompts->unanswered(), 0);
        EXPECT_TRUE(window->isCreated());
    }
};

TEST_F(FileMenuFailureTest, ASaveIntoAReadOnlyFolderKeepsTheProgramTheBattleAndTheOldFile)
{
    Make();
    StartDemo();
    SmallFileSystem disk(Path("readonly"), 4 << 20);
    if (disk.IsMounted())
    {
        const std::string old = SaveInto(Path("readonly"), "battle.btl");
        ASSERT_TRUE(disk.MakeReadOnly());
        Say("a read-only mount");
        ExpectFailedSave(Path("readonly"), "battle.btl", old, "Read-only file system",
                         "battle.btl file open error: Read-only file system");
    }
    else
        ExpectFailedSave(Path("readonly"), "battle.btl", InjectFailure(Path("readonly"), disk),
                         "could not write out its contents", "battle.btl file write error");
}

TEST_F(FileMenuFailureTest, ASaveOntoAFullDiskKeepsTheProgramTheBattleAndTheOldFile)
{
    Make();
    StartDemo();
    SmallFileSystem disk(Path("full"), 1 << 20);
    if (disk.IsMounted())
    {
        const std::string old = SaveInto(Path("full"), "battle.btl");
        // The logs start afresh on the full disk, where they get no room.
        for (const char* log : {"torvale.log", "error.log", "ai.log"})
            fs::remove(Path("full") / log);
        ASSERT_TRUE(disk.Fill());
        Say("a full memory file system");
        ExpectFailedSave(Path("full"), "battle.btl", old, "No space left on device",
                         "battle.btl file write error: No space left on device");
    }
    else
        ExpectFailedSave(Path("full"), "battle.btl", InjectFailure(Path("full"), disk),
                         "could not write out its contents", "battle.btl file write error");
}

TEST_F(FileMenuFailureTest, TheEmailFileIsWholeInPlaceWhenThePlayerIsToldToMailIt)
{
    Make();
    StartDemo();
    window->SetMode(3);
    window->ResetPbemLog();
    // The turn is handed over to the other side.
    window->SetLocalSideForTest(1 - window->Engine().Side());
    WriteText("turn.bte", "the file received\n");
    window->SetFileName(Path("turn.bte").c_str());
    std::string atBox;
    std::vector<std::string> namesAtBox;
    prompts->expectMessageBox("Battle file is ready to be E-Mailed to your opponent", IDOK, "PBEM Message",
                              [&]
                              {
                                  atBox = ReadText("turn.bte");
                                  namesAtBox = Names(m_folder);
                              });
    window->command(103);
    EXPECT_EQ(prompts->unanswered(), 0);
    EXPECT_NE(atBox, "the file received\n") << "the box comes after the new file replaced the old one";
    EXPECT_EQ(atBox, ReadText("turn.bte"));
    EXPECT_EQ(atBox.rfind("----- PEM Header -----\n1 ", 0), 0u) << "a hand-over file";
    EXPECT_NE(atBox.find("----- PEM Trailer -----\n"), std::string::npos) << "and a whole one";
    for (const std::string& name : namesAtBox)
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;

    // A hand-over file that cannot be put in place is not announced.
    window->SetFileName(Path("gone/turn.bte").c_str());
    window->SetModified(true);
    prompts->expectMessageBox(Path("gone/turn.bte").string() + "\n\nNo such file or directory", IDOK,
                              "File Write Error");
    window->command(103);
    EXPECT_EQ(prompts->unanswered(), 0);
    window->SetMode(0);
}

TEST_F(FileMenuFailureTest, AGameFolderReadOnlyFromTheStartStillShowsTheWindow)
{
    const fs::path game = Path("game");
    SmallFileSystem disk(game, 1 << 20);
    // Logs another program left in the build's game folder stay out: a link
    // to them would be a writable log.
    for (const auto& entry : fs::directory_iterator(GameFolder()))
        if (entry.path().extension() != ".log")
            fs::create_symlink(fs::absolute(entry.path()), game / entry.path().filename());
    std::string how;
    if (disk.MakeReadOnly())
        how = "a read-only mount";
    else if (::geteuid() != 0)
    {
        fs::permissions(game, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
        how = "a folder without write permission";
    }
    else
        GTEST_SKIP() << "a read-only folder cannot be made here: no mount (" << disk.Error()
                     << ") and permissions do not stop root";
    Say(how);

    Application application(Application::Startup{"/usr/games/torvale/torvale", "", game.string()});
    ::testing::internal::CaptureStderr();
    const bool made = application.InitInstance(
        [&](const StartValues& start)
        {
            // The settings stay the test's own.
            platform::Profile::setApplicationName("frame_" + CurrentTestName());
            window = std::make_unique<FileWindow>(start, nullptr);
            return window->createFrame("Torvale", platform::Rect{0, 0, 900, 700}, true);
        });
    if (made)
        WaitForStart();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(made);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isCreated());
    EXPECT_NE(err.find((game / "torvale.log").string() + " file open error"), std::string::npos) << err;
    EXPECT_NE(err.find("torvale 4.0 startup"), std::string::npos)
        << "the start-up lines reach standard error";
    window->StopAI();
    window.reset();
    std::error_code ec;
    if (!disk.IsMounted())
        fs::permissions(game, fs::perms::owner_all, fs::perm_options::add, ec);
    SetGameHomeDirectory("");
    InitProgramName("test_app");
}

// A refused battle file gives the same box whichever road opened it: the
// command line at start-up, or the Open command; the error log says where
// the reading stopped, the program log why.
TEST_F(FileMenuFailureTest, TheSameRefusedBattleFileGivesTheSameBoxByTheCommandLineAndByOpen)
{
    // An e-mail file kept by side 0's key "river7".
    Make();
    StartDemo();
    window->SetMode(3);
    window->ResetPbemLog();
    window->SetLocalSideForTest(window->Engine().Side());
    window->SetEncryptionSetting(true);
    prompts->expectSaveFile(Path("keyed.bte").string());
    prompts->expectDialog("KeyDialog", platform::DialogScript().type(101, "river7").ok());
    window->command(104);
    ASSERT_EQ(prompts->unanswered(), 0);
    ASSERT_EQ(ReadText("keyed.bte").rfind("----- PEMX Header -----\n", 0), 0u);
    window->SetMode(0);
    window.reset();
    WriteText("damaged.btl", "16\nnot a battle\n");

    struct Row
    {
        const char* name;
        const char* file;
        int startMode;
        int mode;
        const char* why;    // in the program log
        const char* reason; // in the box, after the box's first line
        bool dataError;     // the error log blames a line of the file
    };
    const Row rows[] = {
        {"damaged battle", "damaged.btl", StartNormal, 0, "the battle cannot be read", "Reason: ", true},
        {"wrong side key", "keyed.bte", StartPbem, 3, "encryption key does not match",
         "Reason: the encryption key typed does not match the side's key", false},
    };
    for (const Row& row : rows)
    {
        for (const bool commandLine : {true, false})
        {
            SCOPED_TRACE(std::string(row.name) + (commandLine ? " by the command line" : " by Open"));
            const std::size_t boxes = prompts->seen().size();
            OpenRefused(row.file, row.startMode, row.mode, row.mode == 3 ? "river8" : nullptr, commandLine);
            // The box is the one box of the read: its first line, the file
            // and the reason in words, no log line.
            int shown = 0;
            for (std::size_t i = boxes; i < prompts->seen().size(); ++i)
            {
                if (prompts->seen()[i].kind != "messageBox")
                    continue;
                ++shown;
                const std::string& text = prompts->seen()[i].text;
                EXPECT_EQ(text.rfind("Error reading battle file\n\nFile: ", 0), 0u) << text;
                EXPECT_NE(text.find(row.file), std::string::npos) << text;
                EXPECT_NE(text.find(row.reason), std::string::npos) << text;
                EXPECT_EQ(text.find("ERROR ID"), std::string::npos) << text;
            }
            EXPECT_EQ(shown, 1);
            const std::string where = std::string(row.file) + " file data error, at or before line ";
            EXPECT_EQ(ErrorLog().find(where) != std::string::npos, row.dataError) << ErrorLog();
            EXPECT_NE(ProgramLog().find(row.why), std::string::npos) << ProgramLog();
            window->SetMode(0);
            window.reset();
        }
    }
}

// A damaged file of a gigabyte of zeros (sparse: it takes no room) given as
// each kind of battle, by the command line and by Open: the reader stops at
// the first line longer than any a battle writes, the player gets the read
// error and the battle on the screen stays.
TEST_F(FileMenuFailureTest, AGigabyteOfZerosIsRefusedAtItsFirstOverlongLineAndTheBattleStays)
{
    struct Row
    {
        const char* file;
        int startMode;
        int mode;
        const char* why; // in the program log
    };
    const std::string overlong = "a line longer than " + std::to_string(FileMenu::kMaxBattleLine) + " characters";
    const Row rows[] = {
        {"zeros.bte", StartPbem, 3, overlong.c_str()},
        {"zeros.btt", StartHotSeat, 5, overlong.c_str()},
        {"zeros.btl", StartNormal, 0, "the battle cannot be read"},
    };
    for (const Row& row : rows)
    {
        {
            std::ofstream(Path(row.file), std::ios::binary);
        }
        fs::resize_file(Path(row.file), std::uintmax_t{1} << 30);
        for (const bool commandLine : {true, false})
        {
            SCOPED_TRACE(std::string(row.file) + (commandLine ? " by the command line" : " by Open"));
            OpenRefused(row.file, row.startMode, row.mode, nullptr, commandLine);
            EXPECT_NE(ErrorLog().find(std::string(row.file) + " file data error, at or before line 1"),
                      std::string::npos)
                << ErrorLog();
            EXPECT_NE(ProgramLog().find(row.why), std::string::npos) << ProgramLog();
            window->SetMode(0);
            window.reset();
        }
        EXPECT_EQ(fs::file_size(Path(row.file)), std::uintmax_t{1} << 30) << "the file is left as it was";
        fs::remove(Path(row.file));
    }
}
} // namespace

namespace
{
std::string ReplacedOnce(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}
} // namespace

TEST_F(FileMenuFailureTest, ADamagedDataFileIsNamedInTheLogWhenTheScenarioCannotBeRead)
{
    struct Row
    {
        const char* file;
        const char* from; // the start of a record, made unreadable
        const char* blamed;
    };
    const Row rows[] = {
        {"Loads.dat", "30 8 12 0 5 0 2",
         "data file \"Loads.dat\": record 2 cannot be read (at or before line 2)"},
        {"Weapons.dat", "6 5 3 0 2 1 Medium MG",
         "data file \"Weapons.dat\": record 3 cannot be read (at or before line 5)"},
        {"Vehicles.dat", "12 3 44 2 5 5 0 3 2 1 Scout Car",
         "data file \"Vehicles.dat\": record 3 cannot be read (at or before line 3)"},
    };
    Make();
    StartDemo();
    window->SetFileName(Path("mine.btl").c_str());
    window->SetModified(false);
    const std::string before = BattleText();
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.file);
        const std::string good = ReadText(row.file);
        const std::string damaged = ReplacedOnce(good, row.from, std::string("x") + row.from);
        ASSERT_NE(damaged, good);
        fs::remove(Path(row.file));
        WriteText(row.file, damaged);
        prompts->expectDialog("ChooseDialog", platform::DialogScript().ok());
        prompts->expectMessageBox("Error reading scenario file", IDOK, "File Read Error");
        EXPECT_FALSE(window->ReadScenario("demo.scn"));
        EXPECT_EQ(prompts->unanswered(), 0);
        EXPECT_EQ(BattleText(), before);
        const std::string log = ProgramLog();
        const std::size_t blamed = log.rfind(row.blamed);
        ASSERT_NE(blamed, std::string::npos) << log;
        EXPECT_LT(blamed, log.find("demo.oob", blamed)) << "the data file comes before what it broke";
        WriteText(row.file, good);
    }
    // Whole again, the scenario reads.
    prompts->expectDialog("ChooseDialog", platform::DialogScript().ok());
    EXPECT_TRUE(window->ReadScenario("demo.scn"));
}

namespace
{
// The text of the last message box shown.
std::string LastBox(const platform::ScriptedPrompts& prompts)
{
    for (auto it = prompts.seen().rbegin(); it != prompts.seen().rend(); ++it)
        if (it->kind == "messageBox")
            return it->text;
    return {};
}
} // namespace

// What is there but is no battle file to read, chosen by Open or named on
// the command line: the box says which file and why, in words, and names it
// neither missing nor damaged.
TEST_F(FileMenuFailureTest, AFileThatIsNoRegularFileIsRefusedInABoxThatSaysWhy)
{
    ASSERT_EQ(::mkfifo(Path("pipe.btl").c_str(), 0600), 0);
    fs::create_directories(Path("folder.btl"));
    fs::create_symlink("/dev/zero", Path("zero.btl"));
    struct Row
    {
        const char* file;
        const char* reason;
    };
    const Row rows[] = {
        {"pipe.btl", "Reason: it is not a regular file"},
        {"folder.btl", "Reason: it is a folder, not a file"},
        {"zero.btl", "Reason: it is not a regular file"},
        {"missing.btl", "Reason: there is no such file"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.file);
        // By Open: the window library's open error, its first line kept.
        Make();
        StartDemo();
        window->SetModified(false);
        const std::string before = BattleText();
        prompts->expectOpenFile(Path(row.file).string());
        const bool missing = std::string(row.file) == "missing.btl";
        prompts->expectMessageBox(Path(row.file).string() + (missing ? " not found" : " file open error"), IDOK,
                                  "ERROR");
        window->command(102);
        EXPECT_EQ(prompts->unanswered(), 0);
        std::string box = LastBox(*prompts);
        EXPECT_NE(box.find(row.reason), std::string::npos) << box;
        EXPECT_EQ(box.find("ID 10"), std::string::npos) << "no log line in the box: " << box;
        EXPECT_EQ(BattleText(), before);
        window.reset();

        // By the command line: the battle file's own first line.
        StartValues start;
        start.openAsBattle = true;
        start.scenarioName = Path(row.file).string().c_str();
        prompts->expectMessageBox("Unable to open battle file", IDOK, "File Open Error");
        Make(start);
        EXPECT_EQ(prompts->unanswered(), 0);
        box = LastBox(*prompts);
        EXPECT_NE(box.find(row.file), std::string::npos) << box;
        EXPECT_NE(box.find(row.reason), std::string::npos) << box;
        window.reset();
    }
}

// A data file that is damaged or no regular file: the scenario's box says
// which data file and why, and no other data file is blamed.
TEST_F(FileMenuFailureTest, ADamagedOrUnreadableDataFileIsNamedInTheScenariosBox)
{
    struct Row
    {
        const char* name;
        const char* file;
        std::function<void(const fs::path&)> damage;
        const char* reason;
    };
    const std::string loads = ReadText("Loads.dat");
    const std::size_t second = loads.find('\n', loads.find('\n') + 1);
    ASSERT_NE(second, std::string::npos);
    const std::vector<Row> rows = {
        {"a NUL in a load's name", "Loads.dat",
         [&](const fs::path& p) {
             std::string text = loads;
             text.insert(second - 2, 1, '\0');
             std::ofstream(p, std::ios::binary) << text;
         },
         "data file \"Loads.dat\": record"},
        {"a FIFO", "Loads.dat", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "data file \"Loads.dat\" is not a regular file"},
        {"a folder", "Weapons.dat", [](const fs::path& p) { fs::create_directories(p); },
         "data file \"Weapons.dat\" is not a regular file"},
        {"a link to /dev/zero", "Vehicles.dat", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         "data file \"Vehicles.dat\" is not a regular file"},
    };
    Make();
    StartDemo();
    window->SetModified(false);
    const std::string before = BattleText();
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const std::string good = ReadText(row.file);
        fs::remove(Path(row.file));
        row.damage(Path(row.file));
        prompts->expectDialog("ChooseDialog", platform::DialogScript().ok());
        prompts->expectMessageBox("Error reading scenario file", IDOK, "File Read Error");
        EXPECT_FALSE(window->ReadScenario("demo.scn"));
        EXPECT_EQ(prompts->unanswered(), 0);
        EXPECT_EQ(BattleText(), before);
        const std::string box = LastBox(*prompts);
        EXPECT_NE(box.find(row.reason), std::string::npos) << box;
        for (const char* other : {"Loads.dat", "Weapons.dat", "Vehicles.dat"})
        {
            if (std::string(other) != row.file)
            {
                EXPECT_EQ(box.find(std::string("\"") + other + "\""), std::string::npos) << box;
            }
        }
        fs::remove_all(Path(row.file));
        WriteText(row.file, good);
    }
    prompts->expectDialog("ChooseDialog", platform::DialogScript().ok());
    EXPECT_TRUE(window->ReadScenario("demo.scn"));
}
