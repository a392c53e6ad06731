/*
 * Starts an Application in prepared folders and checks what start-up leaves behind: logs,
 * settings, edition names, the values handed to the window and the game folder chosen. A typical
 * test writes its files, builds the start-up inputs and calls InitInstance with a callback that
 * stands in for making the main window. Checks inside the callback see the state at that moment,
 * those after the call the final one. Much of this state is program-wide, so the tests depend on
 * the fixture to reset it.
 */
#include "StartupFixture.h"

#include "EditionIdentity.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
class StartupTest : public StartupFixture
{
};

// Searched for as one block, so a further log line written between these four would fail the test.
// The single %s takes the game folder.
const char* const kStartupLines =
    "2024-03-09 14:05:07 torvale: [INFO ID 1] torvale 4.0 startup\n"
    "2024-03-09 14:05:07 torvale: [INFO ID 1] _GameHomeDirectory is %s\n"
    "2024-03-09 14:05:07 torvale: [INFO ID 1] command line parameters: -ho My Battle.btl\n"
    "2024-03-09 14:05:07 torvale: [INFO ID 1] _loglevel is  1, _ai_loglevel is  1\n";

// The format must hold exactly one %s. Text beyond 4095 characters is cut off, and a search for it
// would then fail on a very long folder path.
std::string Formatted(const char* format, const std::string& value)
{
    char text[4096];
    std::snprintf(text, sizeof text, format, value.c_str());
    return text;
}
} // namespace

TEST_F(StartupTest, StartUpWritesTheProgramLogAfreshAndKeepsTheErrorLog)
{
    Write("torvale.log", "the last run's program log\n");
    Write("ai.log", "the last run's opponent log\n");
    Write("error.log", "an old error\n");
    // The blank inside the file name is deliberate: the log is expected to show the command line
    // as it was given.
    Application application(StartupWith("-ho My Battle.btl"));
    ASSERT_TRUE(application.InitInstance([](const StartValues&) { return true; }));

    const std::string log = Read("torvale.log");
    EXPECT_EQ(log.find("the last run"), std::string::npos) << "the old program log is deleted";
    EXPECT_NE(log.find(Formatted(kStartupLines, m_folder.string())), std::string::npos) << log;
    // The search stops before the line number, and the end of the message is looked for
    // separately, so that edits to Application.cpp do not break the test.
    EXPECT_NE(log.find("[TRACE ID 2012] (Application.cpp, line "), std::string::npos) << log;
    EXPECT_NE(log.find("Application::InitInstance()) exiting Application::InitInstance()\n"),
              std::string::npos)
        << log;
    // Absence is stricter than emptiness here: a log that was merely truncated would still exist.
    EXPECT_FALSE(Exists("ai.log")) << "the opponent log starts afresh";
    EXPECT_EQ(Read("error.log"), "an old error\n") << "the error log keeps growing";
    EXPECT_EQ(_loglevel, 1);
}

TEST_F(StartupTest, LogsAreNamedAfterTheProgramAndLieInTheGameFolder)
{
    // The extension and the trailing separator are both there to be taken off: the log becomes
    // "torvale-dev.log", while the start-up line keeps the full "torvale-dev.bin".
    Application application(Application::Startup{"/opt/bin/torvale-dev.bin", "", m_folder.string() + "/"});
    ASSERT_TRUE(application.InitInstance([](const StartValues&) { return true; }));
    EXPECT_STREQ(ProgramFileName(), "torvale-dev.bin");
    EXPECT_STREQ(ProgramName(), "torvale-dev");
    EXPECT_EQ(application.GameFolder(), m_folder.string()) << "without the trailing separator";
    EXPECT_EQ(GameHomeDirectory(), m_folder.string());
    EXPECT_EQ(GameFiles::Game().Root(), m_folder);
    EXPECT_TRUE(Exists("torvale-dev.log"));
    EXPECT_EQ(fs::path(ProgramLogPath()), m_folder / "torvale-dev.log");
    EXPECT_EQ(fs::path(ErrorLogPath()), m_folder / "error.log");
    EXPECT_EQ(fs::path(AILogPath()), m_folder / "ai.log");
    EXPECT_NE(Read("torvale-dev.log").find("torvale-dev.bin 4.0 startup"), std::string::npos);
}

TEST_F(StartupTest, SettingsLieUnderTheCompanyWordAndTheProgramName)
{
    // Must be checked before use, since the path further down is built from this pointer and a
    // null one would be undefined behaviour.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(config, nullptr) << "tests run with their own configuration folder";
    Application application(StartupWith(""));
    ASSERT_TRUE(application.InitInstance([](const StartValues&) { return true; }));
    EXPECT_EQ(platform::Profile::organisation(), "Kelmarsh");
    EXPECT_EQ(platform::Profile::applicationName(), "torvale");
    ASSERT_TRUE(platform::Profile::writeInt("Options", "intro", 0));
    // The file is looked for only after the flush, so the test does not depend on when writeInt
    // reaches the disk.
    ASSERT_TRUE(platform::Profile::flush());
    EXPECT_TRUE(fs::exists(fs::path(config) / "Kelmarsh" / "torvale.conf"));
    // The default of 1 differs from the stored 0, so a value that was not found cannot pass for
    // the one written.
    EXPECT_EQ(platform::Profile::getInt("Options", "intro", 1), 0);
}

TEST_F(StartupTest, TheEditionIdentityIsSetBeforeTheMainWindowIsMade)
{
    Application application(StartupWith(""));
    // Without this flag a callback that is never called would skip the checks inside it unnoticed.
    bool made = false;
    ASSERT_TRUE(application.InitInstance(
        [&](const StartValues&)
        {
            made = true;
            EXPECT_STREQ(SideName(0).c_str(), "Republican");
            EXPECT_STREQ(SideName(1).c_str(), "Nationalist");
            EXPECT_STREQ(SpecialChargeWord().c_str(), "Berserk");
            EXPECT_EQ(SpecialChargeNations(), std::vector<int>{41});
            EXPECT_TRUE(HasBerserkAbility(41));
            EXPECT_FALSE(HasBerserkAbility(40));
            EXPECT_FALSE(NationalitySideSwap());
            return true;
        }));
    EXPECT_TRUE(made);
    EXPECT_STREQ(application.HelpFilePath().c_str(), "torvale.pdf");
    EXPECT_STREQ(Edition().title, "Torvale");
    // The side names fit the nationalities that charge and that they fight.
    EXPECT_EQ(SideOfNationality(41), 0);
    EXPECT_STREQ(NationalityName(41).c_str(), SideName(0).c_str());
    EXPECT_EQ(SideOfNationality(40), 1);
    EXPECT_STREQ(NationalityName(40).c_str(), SideName(1).c_str());
}

TEST_F(StartupTest, TheMainWindowGetsTheStartValuesOfTheCommandLine)
{
    // The numbers are chosen to show a mix-up: 1 after -x is the preset side, while 0 and 57 after
    // -k are the campaign side and character.
    Application application(StartupWith("-x 1 -k 0 57 -e Battle3"));
    // A copy outlives the callback, so the values can be checked after InitInstance has returned.
    StartValues seen;
    ASSERT_TRUE(application.InitInstance(
        [&](const StartValues& start)
        {
            seen = start;
            return true;
        }));
    EXPECT_STREQ(seen.scenarioName.c_str(), "Battle3");
    EXPECT_EQ(seen.startMode, StartPbem);
    EXPECT_TRUE(seen.campaign);
    EXPECT_EQ(seen.campaignSide, 0);
    EXPECT_EQ(seen.campaignCharacter, 57);
    EXPECT_TRUE(seen.preset);
    EXPECT_EQ(seen.presetSide, 1);
    EXPECT_EQ(&application, Application::Current());
}

TEST_F(StartupTest, AMainWindowThatCannotBeMadeEndsStartUpAfterTheExitLine)
{
    Application application(StartupWith(""));
    EXPECT_FALSE(application.InitInstance([](const StartValues&) { return false; }));
    // Read before the second start below, which begins the program log of the same name afresh.
    EXPECT_NE(Read("torvale.log").find("exiting Application::InitInstance()"), std::string::npos);
    Application withoutWindow(StartupWith(""));
    // An empty callback is expected to end start-up like one that returns false.
    EXPECT_FALSE(withoutWindow.InitInstance({}));
}

TEST_F(StartupTest, The3DViewsAreAvailableOnlyWithThe3DSymbols)
{
    {
        // Each start has its own scope, so the earlier Application is gone before the folder
        // changes and the next one looks at it anew.
        Application application(StartupWith(""));
        ASSERT_TRUE(application.InitInstance([](const StartValues&) { return true; }));
        EXPECT_FALSE(application.Is3DAvailable());
    }
    fs::create_directories(m_folder / "Map" / "3DSymbols100.bmp");
    {
        Application application(StartupWith(""));
        ASSERT_TRUE(application.InitInstance([](const StartValues&) { return true; }));
        EXPECT_FALSE(application.Is3DAvailable()) << "a folder of that name is no picture";
    }
    // The folder of that name has to go first; otherwise "Map" and "map" would stand side by side
    // where file names are case-sensitive.
    fs::remove_all(m_folder / "Map");
    // Two bytes are no complete picture, yet they are enough for the expected answer: a regular
    // file with the right name.
    Write("map/3dsymbols100.BMP", "BM");
    {
        Application application(StartupWith(""));
        ASSERT_TRUE(application.InitInstance([](const StartValues&) { return true; }));
        EXPECT_TRUE(application.Is3DAvailable()) << "found as the game folder's files are, in any case";
    }
}

TEST_F(StartupTest, ALogFolderEntryThatIsAFolderIsLeftAlone)
{
    // The inner folder shows whether start-up deletes recursively: "keep" would be lost with it.
    // InitInstance must still succeed with a folder where the log would lie.
    fs::create_directories(m_folder / "ai.log" / "keep");
    Application application(StartupWith(""));
    ASSERT_TRUE(application.InitInstance([](const StartValues&) { return true; }));
    EXPECT_TRUE(fs::is_directory(m_folder / "ai.log" / "keep"));
}

TEST_F(StartupTest, TheProcessGivesTheArgumentsJoinedByBlanksAndTheCurrentDirectory)
{
    const char* argv[] = {"torvale", "-o", "My Battle.btl", nullptr};
    // The count of 3 leaves out the closing null. The program's name is dropped and the rest
    // joined without quotes, so the blank in "My Battle.btl" looks like any other.
    const Application::Startup startup = Application::StartupOf(3, argv);
    EXPECT_EQ(startup.commandLine, "-o My Battle.btl");
    EXPECT_EQ(startup.currentDirectory, fs::current_path().string());
    // The first argument says "torvale", so this name can only come from the process itself.
    EXPECT_EQ(fs::path(startup.moduleFileName).filename(), "test_app") << "the running executable";
    const char* none[] = {"torvale", nullptr};
    EXPECT_EQ(Application::StartupOf(1, none).commandLine, "");
}

// A program started in a folder that does not hold the game: the game folder
// is the program's own when that holds it, and a name typed on the command
// line stands for a file of the folder it was typed in, or else for one of
// the game folder (as the window reads a relative name).
TEST_F(StartupTest, AProgramStartedFromAnotherFolderFindsTheGameInItsOwnFolder)
{
    const fs::path own = m_folder / "game", elsewhere = m_folder / "home" / "player";
    fs::create_directories(elsewhere);
    // These make "game" a game folder. SetUp put the same three files into m_folder, which the
    // last row starts in, while "home/player" has none.
    for (const char* name : {"Loads.dat", "Weapons.dat", "Vehicles.dat"})
        Write("game/" + std::string(name), "");
    // The game's scenario, a campaign battle of the game folder, and a
    // scenario of the same name in both folders.
    Write("game/demo.scn", "");
    // The campaign rows name this file without its extension, as "Battle3".
    Write("game/Battle3.btc", "");
    Write("game/both.scn", "");
    Write("home/player/both.scn", "");
    Write("home/player/Mine.btc", "");
    // One start: the folder it happens in, the command line typed, and the game folder and
    // scenario name expected from it.
    struct Row
    {
        const char* name;
        fs::path start;
        std::string commandLine;
        fs::path gameFolder;
        std::string startFile;
    };
    // A relative name gets the start folder in front unless it is found only in the game folder:
    // "both.scn" becomes the player's file, "demo.scn" stays as typed. For a campaign the .btc
    // file counts, so "demo", which has only demo.scn, is taken as a name in the start folder.
    const Row rows[] = {
        {"a relative name", elsewhere, "-ho My Battle.btl", own, (elsewhere / "My Battle.btl").string()},
        {"a name in a sub-folder", elsewhere, "saves/turn 3.btt", own, (elsewhere / "saves/turn 3.btt").string()},
        {"an absolute name", elsewhere, "/srv/battles/b.scn", own, "/srv/battles/b.scn"},
        {"no name", elsewhere, "", own, ""},
        {"a scenario of the game folder", elsewhere, "demo.scn", own, "demo.scn"},
        {"a game-folder name in another case", elsewhere, "DEMO.SCN", own, "DEMO.SCN"},
        {"a name in both folders is the one typed", elsewhere, "both.scn", own, (elsewhere / "both.scn").string()},
        {"a campaign battle of the game folder", elsewhere, "-k 0 57 Battle3", own, "Battle3"},
        {"a campaign battle of the folder typed in", elsewhere, "-k 0 57 Mine", own, (elsewhere / "Mine").string()},
        {"a campaign name without its file", elsewhere, "-k 0 57 demo", own, (elsewhere / "demo").string()},
        // A start folder that holds the game stays the game folder, names as given.
        {"started in a game folder", m_folder, "demo.scn", m_folder, "demo.scn"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Rows share their folders, so a log left by an earlier row would satisfy or spoil the
        // checks at the end of this one. Removing a file that is not there is no error.
        fs::remove(own / "torvale.log");
        fs::remove(row.start / "torvale.log");
        Application application(Application::Startup{(own / "torvale").string(), row.commandLine, row.start.string()});
        StartValues seen;
        ASSERT_TRUE(application.InitInstance(
            [&](const StartValues& start)
            {
                seen = start;
                return true;
            }));
        EXPECT_EQ(application.GameFolder(), row.gameFolder.string());
        EXPECT_EQ(GameFiles::Game().Root(), row.gameFolder);
        EXPECT_EQ(GameHomeDirectory(), row.gameFolder.string());
        EXPECT_STREQ(seen.scenarioName.c_str(), row.startFile.c_str());
        // The logs lie in the game folder, none in the folder started in.
        EXPECT_EQ(fs::path(ProgramLogPath()), row.gameFolder / "torvale.log");
        EXPECT_TRUE(fs::exists(row.gameFolder / "torvale.log"));
        // In the last row both folders are the same, and the log rightly lies there.
        if (row.start != row.gameFolder)
        {
            EXPECT_FALSE(fs::exists(row.start / "torvale.log"));
        }
    }
}

TEST_F(StartupTest, AnInstalledProgramPlaysInThePlayersGameFolderLinkedToTheInstalledGame)
{
    // "<prefix>/bin/torvale" with its game in "<prefix>/share/torvale",
    // started from the player's home folder, which does not hold the game.
    const fs::path prefix = m_folder / "prefix", home = m_folder / "home", data = m_folder / "data";
    // The links are expected in "data/torvale", pointing into "prefix/share/torvale".
    const fs::path installed = prefix / "share" / "torvale", player = data / "torvale";
    fs::create_directories(prefix / "bin");
    fs::create_directories(home);
    for (const char* name : {"Loads.dat", "Weapons.dat", "Vehicles.dat", "demo.scn", "Map/2DNormal100.bmp"})
        Write("prefix/share/torvale/" + std::string(name), "installed");
    // What the player has written there before stays his.
    Write("data/torvale/battle.btl", "the player's");
    // A link to a file an older installation had.
    fs::create_symlink(installed / "old.scn", player / "old.scn");
    // Every call is a complete new start over what the last one left on disk. The data folder is
    // set before InitInstance, which has to choose the game folder. EXPECT is used because ASSERT
    // cannot return from a function that yields a value.
    auto start = [&]
    {
        Application application(
            Application::Startup{(prefix / "bin" / "torvale").string(), "", home.string()});
        application.SetDataFolder(data.string());
        EXPECT_TRUE(application.InitInstance([](const StartValues&) { return true; }));
        return application.GameFolder();
    };

    EXPECT_EQ(start(), player.string());
    EXPECT_EQ(GameFiles::Game().Root(), player);
    // "Map" is linked as one entry; the picture in it is then reached through that link.
    for (const char* name : {"Loads.dat", "Weapons.dat", "Vehicles.dat", "demo.scn", "Map"})
    {
        SCOPED_TRACE(name);
        EXPECT_TRUE(fs::is_symlink(player / name));
        EXPECT_EQ(fs::read_symlink(player / name), installed / name);
    }
    EXPECT_TRUE(fs::exists(player / "Map" / "2DNormal100.bmp"));
    // symlink_status looks at the link itself. A plain exists follows it and would say false for a
    // dangling link even if it were still there.
    EXPECT_FALSE(fs::exists(fs::symlink_status(player / "old.scn"))) << "a link to nothing is dropped";
    EXPECT_FALSE(fs::is_symlink(player / "battle.btl"));
    EXPECT_EQ(Read("data/torvale/battle.btl"), "the player's");
    // The logs are written in the player's folder, not in the installation.
    EXPECT_EQ(fs::path(ProgramLogPath()), player / "torvale.log");
    EXPECT_TRUE(fs::exists(player / "torvale.log"));
    EXPECT_FALSE(fs::exists(installed / "torvale.log"));

    // A newer installation brings a scenario: the next start links it.
    Write("prefix/share/torvale/second.scn", "installed");
    // The links of the first start are already in place here, so this also checks that start-up
    // copes with existing ones.
    EXPECT_EQ(start(), player.string());
    EXPECT_EQ(fs::read_symlink(player / "second.scn"), installed / "second.scn");

    // Without a data folder of the player's the installed folder is played in.
    Application application(Application::Startup{(prefix / "bin" / "torvale").string(), "", home.string()});
    application.SetDataFolder("");
    EXPECT_TRUE(application.InitInstance([](const StartValues&) { return true; }));
    EXPECT_EQ(application.GameFolder(), installed.string());
    // This start logs into the installed folder, so it has to come after the check that no log
    // lies there.
    EXPECT_NE(Read("prefix/share/torvale/torvale.log").find("no game folder of the player's"),
              std::string::npos);
}

TEST_F(StartupTest, WhenNeitherFolderHoldsTheGameTheBoxSaysSoAndTheProgramEnds)
{
    const fs::path own = m_folder / "bin", elsewhere = m_folder / "home";
    fs::create_directories(own);
    fs::create_directories(elsewhere);
    // The own folder lacks one data file only: it does not hold the game.
    Write("bin/Loads.dat", "");
    Write("bin/Weapons.dat", "");
    std::vector<std::string> boxes;
    // Replaces the fixture's function, which would report the expected box as a failure.
    SetPromptFunction(
        [&](const char* text, const char* caption, unsigned)
        {
            // Caption and text are kept as one string, so the caption can be checked as its
            // beginning.
            boxes.push_back(std::string(caption) + "|" + text);
            return IDOK;
        });
    Application application(Application::Startup{(own / "torvale").string(), "demo.scn", elsewhere.string()});
    bool made = false;
    EXPECT_FALSE(application.InitInstance(
        [&](const StartValues&)
        {
            made = true;
            return true;
        }));
    EXPECT_FALSE(made) << "no window is left without the game";
    // Fatal on purpose, since the next line reads the first element.
    ASSERT_EQ(boxes.size(), 1u);
    const std::string& box = boxes[0];
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // a prefix.
    EXPECT_EQ(box.rfind("Missing Game Files|", 0), 0u) << box;
    EXPECT_NE(box.find("Missing from " + elsewhere.string() + ":\n    Loads.dat"), std::string::npos) << box;
    EXPECT_NE(box.find("Missing from " + own.string() + ":\n    Vehicles.dat"), std::string::npos) << box;
    // The search begins at the own folder's section because the start folder lacks Weapons.dat too
    // and rightly lists it. This relies on the own folder's section coming last.
    EXPECT_EQ(box.find("Weapons.dat", box.find("Missing from " + own.string())), std::string::npos) << box;
    EXPECT_NE(box.find("The program ends."), std::string::npos) << box;
    // With no game folder found, the log is expected in the folder the program was started in.
    EXPECT_NE(Read("home/torvale.log").find("the game's files are neither in " + elsewhere.string()),
              std::string::npos);
}
