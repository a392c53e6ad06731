/*
 * Tests how a help request becomes a manual to open: the help file's name is turned into a PDF
 * name, which is looked up in the game folder and passed to the shell. The fixture gives each test
 * its own game folder and log file, and a ShellRecorder lets the test see which documents were
 * opened. If the manual is missing, nothing opens and the log has to say so.
 */
#include "Help.h"

#include "GameFiles.h"
#include "Logging.h"
#include "system/Shell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace
{
class HelpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_root = fs::path(TORVALE_BINARY_DIR) / "test-help" /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Old manuals and log lines would make the tests for a missing manual pass or fail
        // wrongly, so the folder starts empty.
        fs::remove_all(m_root);
        fs::create_directories(m_root);
        GameFiles::SetGameFolder(m_root);
        SetLogPaths((m_root / "torvale.log").string(), (m_root / "error.log").string(), "");
    }
    void TearDown() override { SetLogPaths("", "", ""); }

    // The temporary stream closes at the end of the statement, so the file is complete when Make
    // returns.
    void Make(const char* name) { std::ofstream(m_root / name) << "%PDF-1.4\n"; }
    std::string ProgramLog() const
    {
        std::ifstream in(m_root / "torvale.log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path m_root;
};
} // namespace

TEST(HelpManualNameTest, TheFolderGoesAndTheLastFourCharactersBecomePdf)
{
    struct Row
    {
        const char* helpFile;
        const char* manual;
    };
    // Names shorter than four characters, such as "abc", lose nothing and just gain the ending.
    const Row rows[] = {
        {"C:\\x\\torvale.hlp", "torvale.pdf"},
        {"/opt/torvale/help/torvale.hlp", "torvale.pdf"},
        {"started.pdf", "started.pdf"},
        {"notes.txt", "notes.pdf"},
        {"a", "a.pdf"},
        {"abc", "abc.pdf"},
        {"", ".pdf"},
        {nullptr, ".pdf"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(HelpManualName(row.helpFile), row.manual) << (row.helpFile ? row.helpFile : "(null)");
}

TEST_F(HelpTest, TheManualInTheGameFolderIsOpened)
{
    Make("torvale.pdf");
    platform::ShellRecorder shell;
    OpenHelp(nullptr, "C:\\x\\torvale.hlp", nullptr);
    // The keyword makes no difference to which document is opened.
    OpenHelp(nullptr, "C:\\x\\torvale.hlp", "Optional Rule Dialog");
    ASSERT_EQ(shell.documents().size(), 2u);
    EXPECT_EQ(fs::path(shell.documents()[0]), m_root / "torvale.pdf");
    EXPECT_EQ(shell.documents()[1], shell.documents()[0]);
}

TEST_F(HelpTest, TheManualIsFoundWhateverTheCaseOfItsName)
{
    Make("Started.PDF");
    platform::ShellRecorder shell;
    OpenHelp(nullptr, "started.pdf", nullptr);
    ASSERT_EQ(shell.documents().size(), 1u);
    // The path opened carries the name as it is on disk, not as it was asked for.
    EXPECT_EQ(fs::path(shell.documents()[0]), m_root / "Started.PDF");
}

TEST_F(HelpTest, WithoutTheManualOneLineNamesTheHelpFileAndNothingOpens)
{
    platform::ShellRecorder shell;
    OpenHelp(nullptr, "C:\\x\\torvale.hlp", "Victory Dialog");
    OpenHelp(nullptr, "C:\\x\\torvale.hlp", nullptr);
    EXPECT_TRUE(shell.documents().empty());
    const std::string log = ProgramLog();
    EXPECT_NE(log.find("[INFO ID 1]"), std::string::npos) << log;
    EXPECT_NE(log.find("torvale.pdf not found and no help viewer for torvale.hlp, keyword Victory Dialog"),
              std::string::npos)
        << log;
    // The line feed in the search text proves that no keyword part follows when the keyword is
    // null.
    EXPECT_NE(log.find("torvale.pdf not found and no help viewer for torvale.hlp\n"), std::string::npos)
        << log;
}

TEST_F(HelpTest, ShellOpenHandsThePathOverAsItIs)
{
    Make("changelog.pdf");
    platform::ShellRecorder shell;
    EXPECT_TRUE(ShellOpen((m_root / "changelog.pdf").string().c_str()));
    EXPECT_FALSE(ShellOpen("no-such-file.pdf"));
    EXPECT_FALSE(ShellOpen(nullptr));
    // Only the successful call is recorded; the missing file and the null path leave no entry.
    EXPECT_EQ(shell.documents().size(), 1u);
}
