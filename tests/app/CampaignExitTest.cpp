/*
 * Runs the program's start and exit without a window and checks what goes back to the campaign
 * launcher. A test starts an Application on a command line, puts battle results into it and calls
 * ExitInstance, while a ShellRecorder notes the program that would have been started. The launcher
 * is looked up in the fixture's game folder, so a test first decides what stands there under that
 * name. When the launcher cannot be run, the results must still be found in the logs.
 */
#include "StartupFixture.h"

#include "system/Shell.h"

#include <memory>

#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
class CampaignExitTest : public StartupFixture
{
protected:
    // Starts the program on the command line with the battle's results.
    std::unique_ptr<Application> Played(const std::string& commandLine, CampaignResults results)
    {
        auto application = std::make_unique<Application>(StartupWith(commandLine));
        // The callback takes the place of opening the window and reports success. EXPECT is used
        // because the ASSERT macros only work in functions that return void.
        EXPECT_TRUE(application->InitInstance([](const StartValues&) { return true; }));
        // Set after the start, as a battle would leave them, so that ExitInstance finds these
        // values.
        application->Campaign() = results;
        return application;
    }
    // Only the file's presence matters, since the recorder keeps the script from being run.
    void InstallLauncher() { Write("cp_start.exe", "#!/bin/sh\n"); }
    std::string Launcher() const { return (m_folder / "cp_start.exe").string(); }
};

struct ExitRow
{
    const char* what;
    const char* commandLine;
    CampaignResults results;
    bool launched;
    // Expected in the order victory level, mail flag, score and file name. An empty list with a
    // launch means the launcher is started without arguments.
    std::vector<std::string> arguments;
    int mailAfter;
};
} // namespace

TEST_F(CampaignExitTest, ACampaignBattleReturnsToTheLauncherWithItsResults)
{
    // A launch needs an accepted -k option; side 4 is refused, so that row starts nothing. Results
    // of -1, 0, 0 pass no arguments, but a score or a mail flag alone is enough to pass them all.
    // Level 5 with mail flag 1 raises the flag to 2, both in the arguments and in the Application,
    // while flag 0 stays 0. A file name with blanks stays one argument.
    const std::vector<ExitRow> rows = {
        {"no campaign", "-o x.btl", {3, 1, 4}, false, {}, 1},
        {"closed before any result", "-k 1 57 Battle3", {-1, 0, 0}, true, {}, 0},
        {"a victory level", "-k 1 57 Battle3", {3, 0, 5}, true, {"-k", "3", "0", "5", "Battle3"}, 0},
        {"a score only", "-k 1 57 Battle3", {-1, 0, 2}, true, {"-k", "-1", "0", "2", "Battle3"}, 0},
        {"an e-mail battle before its end",
         "-k 0 9 Battle3",
         {-1, 1, 0},
         true,
         {"-k", "-1", "1", "0", "Battle3"},
         1},
        {"character lost while by e-mail",
         "-k 1 57 Battle3",
         {5, 1, 3},
         true,
         {"-k", "5", "2", "3", "Battle3"},
         2},
        {"character lost, no e-mail",
         "-k 1 57 Battle3",
         {5, 0, 3},
         true,
         {"-k", "5", "0", "3", "Battle3"},
         0},
        {"no file name", "-k 1 57", {2, 0, 0}, true, {"-k", "2", "0", "0"}, 0},
        {"a name with blanks",
         "-k 1 57 Battle of Aubrel",
         {1, 0, 0},
         true,
         {"-k", "1", "0", "0", "Battle of Aubrel"},
         0},
        {"a refused campaign side", "-k 4 57 Battle3", {3, 0, 0}, false, {}, 0},
    };
    InstallLauncher();
    for (const ExitRow& row : rows)
    {
        SCOPED_TRACE(row.what);
        // Must exist before ExitInstance runs; a new one for each row keeps the launches of
        // earlier rows out of the count.
        platform::ShellRecorder recorder;
        auto application = Played(row.commandLine, row.results);
        EXPECT_EQ(application->ExitInstance(7), 7) << "the exit code is kept";
        if (row.launched)
        {
            // ASSERT leaves the test when the count is wrong, so the [0] below cannot read an
            // empty list.
            ASSERT_EQ(recorder.programs().size(), 1u);
            EXPECT_EQ(recorder.programs()[0].program, Launcher());
            EXPECT_EQ(recorder.programs()[0].arguments, row.arguments);
            EXPECT_EQ(recorder.programs()[0].workingDirectory, m_folder.string());
        }
        else
        {
            EXPECT_TRUE(recorder.programs().empty());
        }
        EXPECT_EQ(application->Campaign().mailFlag, row.mailAfter);
    }
    EXPECT_FALSE(Exists("error.log")) << "nothing went wrong";
}

TEST_F(CampaignExitTest, TheLauncherIsFoundInTheGameFolderInAnyCase)
{
    Write("CP_Start.EXE", "#!/bin/sh\n");
    platform::ShellRecorder recorder;
    auto application = Played("-k 1 57 Battle3", {0, 0, 0});
    application->ExitInstance(0);
    ASSERT_EQ(recorder.programs().size(), 1u);
    // The path carries the spelling found on disk, not the one the program looks for, which
    // matters where file names are case-sensitive.
    EXPECT_EQ(recorder.programs()[0].program, (m_folder / "CP_Start.EXE").string());
}

TEST_F(CampaignExitTest, WithoutALauncherTheExitLosesNothingAndTheErrorLogKeepsTheResult)
{
    platform::ShellRecorder recorder;
    auto application = Played("-k 1 57 Battle3", {4, 0, 6});
    EXPECT_EQ(application->ExitInstance(0), 0);
    EXPECT_TRUE(recorder.programs().empty());
    const std::string errors = Read("error.log");
    // The entry holds the whole command, so the result 4 0 6 can be passed on by hand.
    EXPECT_NE(
        errors.find("[WARNING ID 100] the campaign launcher cannot be started: \"cp_start.exe\" not found in "
                    "the game folder; it was to be run as: cp_start.exe -k 4 0 6 Battle3\n"),
        std::string::npos)
        << errors;
    EXPECT_NE(Read("torvale.log").find("cp_start.exe -k 4 0 6 Battle3"), std::string::npos);
}

TEST_F(CampaignExitTest, ALauncherThatIsNoFileOrDoesNotStartIsNotShownToThePlayer)
{
    // A folder under the launcher's name exists but cannot be run, so checking for existence alone
    // is not enough.
    fs::create_directories(m_folder / "cp_start.exe");
    {
        platform::ShellRecorder recorder;
        auto application = Played("-k 1 57 Battle3", {1, 0, 0});
        EXPECT_EQ(application->ExitInstance(3), 3);
        EXPECT_TRUE(recorder.programs().empty());
    }
    // The folder has to go first, because a file cannot be written under a name that a folder
    // holds.
    fs::remove_all(m_folder / "cp_start.exe");
    InstallLauncher();
    {
        platform::ShellRecorder recorder;
        // The recorder still notes the attempt but reports that it failed, so one program is
        // counted below although none started.
        recorder.setStartResult(false);
        auto application = Played("-k 1 57 Battle3", {2, 0, 0});
        EXPECT_EQ(application->ExitInstance(0), 0);
        EXPECT_EQ(recorder.programs().size(), 1u);
    }
    // Both exits wrote to the same log. The levels 1 and 2 tell their entries apart.
    const std::string errors = Read("error.log");
    EXPECT_NE(errors.find("is not a regular file; it was to be run as: cp_start.exe -k 1 0 0 Battle3"),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("did not start; it was to be run as: cp_start.exe -k 2 0 0 Battle3"),
              std::string::npos)
        << errors;
}
