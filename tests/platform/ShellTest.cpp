/*
 * Checks how documents are opened and programs started, mostly without launching anything. While a
 * ShellRecorder exists, a call that passes the file checks is noted there and returns the result
 * the recorder was told to give. Two tests have no recorder and reach the system: one with a file
 * that may not be executed, one with a real script whose output is read back. The files live in a
 * folder named after the running test.
 */
#include "PlatformTest.h"

#include "system/Shell.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace platform;

namespace
{
class ShellTest : public PlatformTest
{
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        m_folder = std::filesystem::path(TORVALE_BINARY_DIR) / "test-shell" /
                   ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Clears what an earlier run left. An old arguments.txt, for one, would end the wait for
        // the started script at once.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    std::filesystem::path make(const std::string& name)
    {
        const auto path = m_folder / name;
        // The temporary stream closes at the end of this statement, so the file is complete when
        // the path is returned. It gets no execute permission, which the test of a program that
        // cannot run relies on.
        std::ofstream(path) << "%PDF-1.4\n";
        return path;
    }
    std::filesystem::path m_folder;
};
} // namespace

TEST_F(ShellTest, DocumentsAreRecordedAsAbsolutePathsWhileARecorderExists)
{
    const auto path = make("started.pdf");
    ShellRecorder recorder;
    EXPECT_TRUE(openDocument(path.string()));
    recorder.setResult(false);
    // The "." in the path must be gone from the record, and a call told to fail is recorded all
    // the same.
    EXPECT_FALSE(openDocument((m_folder / "." / "started.pdf").string()));
    ASSERT_EQ(recorder.documents().size(), 2u);
    EXPECT_EQ(recorder.documents()[0], path.string());
    EXPECT_EQ(recorder.documents()[1], path.string());
}

TEST_F(ShellTest, OnlyExistingRegularFilesAreOpened)
{
    ShellRecorder recorder;
    EXPECT_FALSE(openDocument(""));
    EXPECT_FALSE(openDocument((m_folder / "missing.pdf").string()));
    EXPECT_FALSE(openDocument(m_folder.string()));
    EXPECT_TRUE(recorder.documents().empty());
}

TEST_F(ShellTest, ANameWithShellCharactersIsHandedOverAsAFileUrl)
{
    const auto path = make("a;b $(x) `y` & 'z'.pdf");
    ShellRecorder recorder;
    EXPECT_TRUE(openDocument(path.string()));
    ASSERT_EQ(recorder.documents().size(), 1u);
    EXPECT_EQ(recorder.documents()[0], path.string());
    // Space and backtick become their hex codes, %20 and %60, while ; $ ( ) & and ' may stand in a
    // URL path and stay.
    const std::string url = documentUrl("/games/a;b $(x) `y` & 'z'.pdf");
    EXPECT_EQ(url, "file:///games/a;b%20$(x)%20%60y%60%20&%20'z'.pdf");
}

TEST_F(ShellTest, ProgramStartsAreRecordedWithTheirArgumentsWhileARecorderExists)
{
    // This file is not executable, yet the start below succeeds, since the recorder answers in
    // place of a real launch.
    const auto path = make("launcher");
    ShellRecorder recorder;
    EXPECT_TRUE(
        startDetached((m_folder / "." / "launcher").string(), {"-k", "3", "My Battle"}, m_folder.string()));
    recorder.setStartResult(false);
    EXPECT_FALSE(startDetached(path.string(), {}));
    ASSERT_EQ(recorder.programs().size(), 2u);
    EXPECT_EQ(recorder.programs()[0].program, path.string());
    EXPECT_EQ(recorder.programs()[0].arguments, (std::vector<std::string>{"-k", "3", "My Battle"}));
    EXPECT_EQ(recorder.programs()[0].workingDirectory, m_folder.string());
    EXPECT_TRUE(recorder.programs()[1].arguments.empty());
}

TEST_F(ShellTest, OnlyExistingRegularFilesAreStartedAsPrograms)
{
    ShellRecorder recorder;
    EXPECT_FALSE(startDetached("", {}));
    EXPECT_FALSE(startDetached((m_folder / "missing").string(), {}));
    EXPECT_FALSE(startDetached(m_folder.string(), {}));
    EXPECT_TRUE(recorder.programs().empty());
}

TEST_F(ShellTest, AProgramThatCannotRunIsNotStarted)
{
    // A file without execute permission.
    EXPECT_FALSE(startDetached(make("not-a-program").string(), {}));
}

TEST_F(ShellTest, AStartedProgramGetsEachArgumentAsItIsWithoutAShell)
{
    const auto script = m_folder / "launcher.sh";
    {
        // The scope closes the script before it is started: buffered text would otherwise be
        // missing, and Linux refuses to execute a file still open for writing.
        std::ofstream out(script);
        // The script writes under a temporary name and renames at the end, so arguments.txt
        // appears with all its lines and its existence is enough to wait for.
        out << "#!/bin/sh\n"
               "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > arguments.tmp\n"
               "mv arguments.tmp arguments.txt\n";
    }
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    // A shell would split "a b", run the touch and cut the last argument at the semicolon.
    const std::vector<std::string> arguments{"-k", "a b", "$(touch injected)", "x;y"};
    ASSERT_TRUE(startDetached(script.string(), arguments, m_folder.string()));
    // The program runs on its own; wait for what it writes in its working directory.
    const auto result = m_folder / "arguments.txt";
    // At most 3000 waits of 10 ms, about 30 seconds, and less as soon as the file appears.
    for (int i = 0; i < 3000 && !std::filesystem::exists(result); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(std::filesystem::exists(result));
    std::ifstream in(result);
    std::vector<std::string> seen;
    for (std::string line; std::getline(in, line);)
        seen.push_back(line);
    EXPECT_EQ(seen, arguments);
    EXPECT_FALSE(std::filesystem::exists(m_folder / "injected"));
}
