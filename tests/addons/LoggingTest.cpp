/*
 * Checks a logging module whose settings (paths, clock, prompt function, level) are shared by the
 * whole process. The fixture points them at a temporary folder before each of its tests and resets
 * them afterwards. Messages then go through LogMessage, SetLogLevel or MessageBoxX, and the tests
 * compare the log files, the recorded boxes or the captured standard error with the expected text.
 * Later tests cover writing from several threads, logging while a box is open, log files that
 * cannot be opened, and the exit after a fatal message. Finding game files and deriving the
 * program's name are checked as well.
 */
#include "Logging.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace fs = std::filesystem;

namespace
{
// Binary mode keeps line feeds as written. A missing file gives an empty string, so the result
// cannot tell it from an empty log.
std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Prompt
{
    // Copies, because the pointers passed to the prompt function need not stay valid after the
    // call.
    std::string text, caption;
    unsigned style;
};

// A temporary game folder with the log paths pointing into it, a fixed clock
// and a prompt function that records its boxes.
class LoggingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("torvale-log-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The base name without ".exe" becomes the name of the program log, torvale.log.
        InitProgramName("/opt/game/torvale.exe");
        SetLogFolder(dir.string());
        SetGameHomeDirectory(dir.string());
        SetLogClock([] {
            // tm counts years from 1900 and months from 0, so month 11 is December and the stamp
            // reads 2026-12-05 07:08:09.
            std::tm tm{};
            tm.tm_year = 2026 - 1900;
            tm.tm_mon = 11;
            tm.tm_mday = 5;
            tm.tm_hour = 7;
            tm.tm_min = 8;
            tm.tm_sec = 9;
            return tm;
        });
        // The function captures this fixture, so TearDown has to unset it before the object is
        // destroyed. Its IDOK is what MessageBoxX hands back to the caller.
        SetPromptFunction([this](const char* text, const char* caption, unsigned style) {
            prompts.push_back({text, caption, style});
            return IDOK;
        });
        _loglevel = 1;
    }
    void TearDown() override
    {
        SetPromptFunction(nullptr);
        SetLogClock(nullptr);
        SetLogPaths("", "", "");
        SetGameHomeDirectory("");
        _loglevel = 1;
        fs::remove_all(dir);
    }

    fs::path dir;
    std::vector<Prompt> prompts;
};

TEST_F(LoggingTest, LineFormatPerSeverityGroup)
{
    struct Row
    {
        int severity;
        const char* source;
        const char* expected;
    };
    // Debug, error and trace lines name the source place; info, notice and warning lines leave it
    // out. The folder is cut from the source at the last slash of either kind, and "()" is added
    // after the function name.
    const Row rows[] = {
        {LOG_DEBUG, "C:\\src\\engine\\Units.cpp",
         "2026-12-05 07:08:09 torvale.exe: [DEBUG ID 7] (Units.cpp, line 42, Units::Load()) text 3 x\n"},
        {LOG_ERROR, "/home/dev/engine/Units.cpp",
         "2026-12-05 07:08:09 torvale.exe: [ERROR ID 7] (Units.cpp, line 42, Units::Load()) text 3 x\n"},
        {LOG_TRACE, "Units.cpp",
         "2026-12-05 07:08:09 torvale.exe: [TRACE ID 7] (Units.cpp, line 42, Units::Load()) text 3 x\n"},
        {LOG_INFO, "a/b.cpp", "2026-12-05 07:08:09 torvale.exe: [INFO ID 7] text 3 x\n"},
        {LOG_NOTICE, "a/b.cpp", "2026-12-05 07:08:09 torvale.exe: [NOTICE ID 7] text 3 x\n"},
        {LOG_WARNING, "a/b.cpp", "2026-12-05 07:08:09 torvale.exe: [WARNING ID 7] text 3 x\n"},
    };
    for (const Row& row : rows)
    {
        // Starting without a file lets the whole content be compared with a single line.
        fs::remove(ProgramLogPath());
        LogMessage(LOG_TO_PROGRAM, false, row.severity, 7, row.source, 42, "Units::Load", "text %d %s", 3, "x");
        EXPECT_EQ(ReadAll(ProgramLogPath()), row.expected);
    }
    EXPECT_TRUE(prompts.empty());
}

TEST_F(LoggingTest, DestinationsReachTheirFiles)
{
    EXPECT_EQ(ProgramLogPath(), (dir / "torvale.log").string());
    LogMessage(LOG_TO_ERROR, false, LOG_ERROR, ID_NOT_FOUND, __FILE__, 1, "f", "%s not found", "a.map");
    LogMessage(LOG_TO_PROGRAM, false, LOG_INFO, ID_INFO, __FILE__, 2, "f", "program only");
    LogMessage(LOG_TO_AI, false, LOG_INFO, ID_INFO, __FILE__, 3, "f", "opponent");
    const std::string error = ReadAll(dir / "error.log");
    const std::string program = ReadAll(dir / "torvale.log");
    const std::string ai = ReadAll(dir / "ai.log");
    EXPECT_NE(error.find("a.map not found\n"), std::string::npos);
    EXPECT_EQ(error.find("program only"), std::string::npos);
    // The error line is also copied to the program log, first.
    EXPECT_EQ(program.substr(0, error.size()), error);
    EXPECT_LT(program.find("a.map not found"), program.find("program only"));
    EXPECT_NE(ai.find("opponent\n"), std::string::npos);
    EXPECT_EQ(ai.find("a.map"), std::string::npos);
}

TEST_F(LoggingTest, BoxShowsTheWholeLineCaptionedWithTheSeverity)
{
    LogMessage(LOG_TO_ERROR, true, LOG_ERROR, ID_OPEN_ERROR, "x.cpp", 5, "XCWindow::ReadFile", "%s file open error",
               "b.btl");
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].caption, "ERROR");
    EXPECT_EQ(prompts[0].style, static_cast<unsigned>(MB_OK));
    // The box gets the full line as logged, but without the final line feed.
    EXPECT_EQ(prompts[0].text,
              "2026-12-05 07:08:09 torvale.exe: [ERROR ID 102] (x.cpp, line 5, XCWindow::ReadFile()) b.btl file open error");
}

TEST_F(LoggingTest, OverlongMessageIsCutAndEndsWithLineFeed)
{
    const std::string huge(40000, 'z');
    LogMessage(LOG_TO_PROGRAM, false, LOG_INFO, ID_INFO, "x.cpp", 1, "f", "%s", huge.c_str());
    const std::string text = ReadAll(ProgramLogPath());
    // The limit of 16383 characters covers stamp, severity and line feed as well, so the 40000
    // letters are cut far enough to leave the line feed its place.
    EXPECT_EQ(text.size(), 16384u - 1u);
    EXPECT_EQ(text.back(), '\n');
}

TEST_F(LoggingTest, SetLogLevelShowsOnlyAChange)
{
    // The fixture has already set level 1, so this call changes nothing and shows no box; the
    // trace lines are written all the same.
    SetLogLevel(1);
    EXPECT_TRUE(prompts.empty());
    std::string log = ReadAll(ProgramLogPath());
    EXPECT_NE(log.find("[TRACE ID 2011]"), std::string::npos);
    EXPECT_NE(log.find("entering SetLogLevel()"), std::string::npos);
    EXPECT_NE(log.find("exiting SetLogLevel()"), std::string::npos);

    SetLogLevel(2);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].caption, "INFO");
    EXPECT_NE(prompts[0].text.find("in SetLogLevel(), old log level 1, new log level 2"), std::string::npos);
    EXPECT_EQ(_loglevel, 2);

    // Down to 0: the change is shown, and no exiting line is written.
    fs::remove(ProgramLogPath());
    // The entering line is still written under the old level 2, while the exiting one falls under
    // the new level 0.
    SetLogLevel(0);
    log = ReadAll(ProgramLogPath());
    EXPECT_NE(log.find("entering SetLogLevel()"), std::string::npos);
    EXPECT_EQ(log.find("exiting SetLogLevel()"), std::string::npos);
    EXPECT_EQ(prompts.size(), 2u);
}

TEST_F(LoggingTest, MessageBoxXTracesAboveLevelTwo)
{
    EXPECT_EQ(MessageBoxX("Do you want to save the current file?", "File Has Changed", MB_YESNOCANCEL | MB_ICONQUESTION),
              IDOK);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].style, static_cast<unsigned>(MB_YESNOCANCEL | MB_ICONQUESTION));
    // At level 1 nothing is traced, so the log file was never created.
    EXPECT_FALSE(fs::exists(ProgramLogPath()));
    // Set directly, since SetLogLevel would show a box and write trace lines of its own.
    _loglevel = 3;
    MessageBoxX("t", "c", MB_OK);
    const std::string log = ReadAll(ProgramLogPath());
    EXPECT_NE(log.find("[TRACE ID 2021]"), std::string::npos);
    EXPECT_NE(log.find("[TRACE ID 2022]"), std::string::npos);
}

TEST_F(LoggingTest, ProgramNameAndBaseName)
{
    struct Row
    {
        const char* module;
        const char* file;
        const char* base;
    };
    // Both separators end the folder part, and the base name is cut at the last dot of the file
    // name: run.me.now gives run.me, while the dot in my.game plays no part.
    const Row rows[] = {
        {"/usr/games/torvale", "torvale", "torvale"},
        {"C:\\Games\\Torvale\\torvale.exe", "torvale.exe", "torvale"},
        {"/opt/my.game/run.me.now", "run.me.now", "run.me"},
    };
    for (const Row& row : rows)
    {
        InitProgramName(row.module);
        EXPECT_STREQ(ProgramFileName(), row.file);
        EXPECT_STREQ(ProgramName(), row.base);
    }
}

TEST_F(LoggingTest, GameFileExistsAsNamedOrInTheGameFolder)
{
    std::ofstream(dir / "only-here.dat") << "x";
    fs::create_directories(dir / "Map");
    std::ofstream(dir / "Map" / "tile.bmp") << "x";
    EXPECT_FALSE(GameFileExists(""));
    EXPECT_FALSE(GameFileExists(nullptr));
    EXPECT_TRUE(GameFileExists((dir / "only-here.dat").c_str())); // absolute, as given
    const fs::path before = fs::current_path();
    // Away from the game folder, a relative name can be found only through the home directory set
    // in SetUp. The working directory belongs to the whole process, so it is put back at the end.
    fs::current_path(fs::temp_directory_path());
    EXPECT_TRUE(GameFileExists("only-here.dat")); // only in the game folder
    EXPECT_TRUE(GameFileExists("map\\TILE.BMP"));
    EXPECT_FALSE(GameFileExists("Map")); // a folder is not a file
    EXPECT_FALSE(GameFileExists("missing.dat"));
    fs::current_path(before);
}

namespace
{
// The lines of a log in order, each without its line feed; a text that does
// not end in a line feed gives a last line "<torn>".
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    // Empty text gives no lines; "a\nb" gives "a" and "<torn>".
    while (at < text.size())
    {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
        {
            lines.push_back("<torn>");
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}
} // namespace

TEST_F(LoggingTest, LinesFromSeveralThreadsArriveWholeEachOnceAndInTheSameOrderInBothLogs)
{
    // Long lines (several kilobytes) written at once by eight threads: without
    // one lock around the writes, parts of two lines mix in the file.
    constexpr int kThreads = 8;
    constexpr int kLines = 150;
    const std::string prefix = "2026-12-05 07:08:09 torvale.exe: [ERROR ID 1000] (t.cpp, line 1, Writer()) ";
    // Holds the early threads back until the last one has been created, so that their writes
    // overlap.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &go] {
            while (!go)
                std::this_thread::yield();
            for (int i = 0; i < kLines; ++i)
            {
                const std::string body(static_cast<std::size_t>(1000 + (t * 977 + i * 131) % 7000),
                                       static_cast<char>('a' + t));
                LogMessage(LOG_TO_ERROR, false, LOG_ERROR, ID_DATA_ERROR, "t.cpp", 1, "Writer", "%d %d %s", t, i,
                           body.c_str());
            }
        });
    go = true;
    for (std::thread& t : threads)
        t.join();

    const std::vector<std::string> program = Lines(ReadAll(ProgramLogPath()));
    const std::vector<std::string> error = Lines(ReadAll(ErrorLogPath()));
    ASSERT_EQ(program.size(), static_cast<std::size_t>(kThreads * kLines));
    std::set<std::pair<int, int>> seen;
    std::vector<int> next(kThreads, 0);
    for (const std::string& line : program)
    {
        // A line that begins in the middle of another one fails here.
        ASSERT_EQ(line.compare(0, prefix.size(), prefix), 0) << line.substr(0, 120);
        std::istringstream in(line.substr(prefix.size()));
        // If reading t fails, the stream skips the later reads and i keeps its -1, which the range
        // check catches.
        int t = -1, i = -1;
        std::string body;
        in >> t >> i >> body;
        ASSERT_TRUE(t >= 0 && t < kThreads && i >= 0 && i < kLines) << line.substr(0, 120);
        const std::string expected(static_cast<std::size_t>(1000 + (t * 977 + i * 131) % 7000),
                                   static_cast<char>('a' + t));
        EXPECT_EQ(body, expected) << "line " << t << " " << i << " is torn";
        EXPECT_TRUE(seen.insert({t, i}).second) << "line " << t << " " << i << " twice";
        // One thread's lines keep the order it wrote them in.
        EXPECT_EQ(i, next[static_cast<std::size_t>(t)]) << "thread " << t;
        next[static_cast<std::size_t>(t)] = i + 1;
    }
    // With 1200 lines, valid numbers and no repeats, 8 * 150 different pairs mean that none was
    // lost.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kLines));
    // A line for both logs goes into both before the next line starts.
    EXPECT_TRUE(error == program) << "the two logs hold the lines in different orders";
}

TEST_F(LoggingTest, AnotherThreadLogsWhileABoxIsOpen)
{
    // The box waits for a line from another thread: were the lock held
    // while the box is shown, that line could never be written.
    std::mutex mutex;
    std::condition_variable changed;
    bool written = false;
    bool sawLine = false;
    std::thread other;
    SetPromptFunction([&](const char*, const char*, unsigned) {
        other = std::thread([&] {
            LogMessage(LOG_TO_PROGRAM, false, LOG_INFO, ID_INFO, "t.cpp", 2, "Other", "while the box is open");
            std::lock_guard lock(mutex);
            written = true;
            changed.notify_all();
        });
        std::unique_lock lock(mutex);
        // The predicate covers a line written before the wait begins. The limit of 20 seconds
        // turns a held lock into a failed check instead of a hang, since the box then returns and
        // the other thread can finish.
        sawLine = changed.wait_for(lock, std::chrono::seconds(20), [&] { return written; });
        return IDOK;
    });
    LogMessage(LOG_TO_PROGRAM, true, LOG_WARNING, ID_INFO, "t.cpp", 1, "Box", "a box");
    // Needs the prompt to have run: joining a thread that was never started throws.
    other.join();
    EXPECT_TRUE(sawLine);
    const std::vector<std::string> lines = Lines(ReadAll(ProgramLogPath()));
    // The box's own line comes first, because it is written before the box opens.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("a box"), std::string::npos);
    EXPECT_NE(lines[1].find("while the box is open"), std::string::npos);
}

TEST(LoggingUnwritableTest, UnwritableLogFolderWritesToStandardErrorAndGoesOn)
{
    InitProgramName("torvale");
    SetLogPaths("/nonexistent-folder/torvale.log", "/nonexistent-folder/error.log", "");
    ::testing::internal::CaptureStderr();
    LogMessage(LOG_TO_PROGRAM, false, LOG_INFO, ID_INFO, "x.cpp", 1, "Application::InitInstance", "hello");
    // An error line goes to both logs, and both fail to open, yet standard error gets the text
    // once.
    LogMessage(LOG_TO_ERROR, false, LOG_ERROR, ID_WRITE_ERROR, "x.cpp", 2, "XCWindow::WriteFile",
               "%s file write error", "battle.btl");
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Reset before the checks, because a failed ASSERT leaves the test at once and no TearDown of
    // the fixture follows.
    SetLogPaths("", "", "");
    // The reason is told once for each file; every line still reaches standard error.
    EXPECT_NE(err.find("in logit() (called from Application::InitInstance()): /nonexistent-folder/torvale.log file "
                       "open error"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("in logit() (called from XCWindow::WriteFile()): /nonexistent-folder/error.log file open error"),
              std::string::npos)
        << err;
    // First and last occurrence at the same place mean that the note appears once, though two
    // messages failed on this file.
    EXPECT_EQ(err.find("torvale.log file open error"), err.rfind("torvale.log file open error")) << err;
    EXPECT_NE(err.find("[INFO ID 1] hello\n"), std::string::npos) << err;
    const std::size_t writeError = err.find("battle.btl file write error\n");
    ASSERT_NE(writeError, std::string::npos) << err;
    EXPECT_EQ(writeError, err.rfind("battle.btl file write error\n")) << "the line is written to stderr once";
}

TEST_F(LoggingTest, LogFileThatFailsAndRecoversIsReportedAgainWhenItFailsAgain)
{
    const fs::path folder = dir / "logs";
    const std::string log = (folder / "torvale.log").string();
    SetLogPaths(log, "", "");
    ::testing::internal::CaptureStderr();
    // The folder does not exist yet, so this line goes to standard error with the note. Creating
    // it lets the next line reach the file, and after that success the later failure has to be
    // noted anew.
    LogMessage(LOG_TO_PROGRAM, false, LOG_INFO, ID_INFO, "x.cpp", 1, "F", "lost one");
    fs::create_directories(folder);
    LogMessage(LOG_TO_PROGRAM, false, LOG_INFO, ID_INFO, "x.cpp", 1, "F", "kept");
    fs::remove_all(folder);
    LogMessage(LOG_TO_PROGRAM, false, LOG_INFO, ID_INFO, "x.cpp", 1, "F", "lost two");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("lost one"), std::string::npos);
    EXPECT_EQ(err.find("kept"), std::string::npos);
    EXPECT_NE(err.find("lost two"), std::string::npos);
    const std::string note = log + " file open error";
    ASSERT_NE(err.find(note), std::string::npos) << err;
    // Different first and last places mean that the note was given at least twice.
    EXPECT_NE(err.find(note), err.rfind(note)) << err;
}

TEST(LoggingDeathTest, LogFatalEndsWithExitCodeOne)
{
    // The threadsafe style runs the test program afresh for the child process instead of only
    // forking, which matters after tests that used threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // LogFatal must end the process itself; returning from it would fail the test.
    EXPECT_EXIT(LogFatal(LOG_TO_STDERR, false, LOG_ERROR, ID_MEMORY, "x.cpp", 1, "f", "out of memory"),
                ::testing::ExitedWithCode(1), "\\[ERROR ID 200\\].*out of memory");
}
} // namespace
