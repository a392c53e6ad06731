/*
 * Checks how a command line turns into start values and what is said about the parts that cannot
 * be used. Each test builds an Application, calls ParseCommandLine and reads back Start() and
 * CommandLineProblems(). Options are read first, and the text from the first word that is no
 * option is the file name. Problems are gathered as texts and logged as warnings, never as errors,
 * and do not stop the start.
 */
#include "StartupFixture.h"

#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// One command line with the values expected after reading it. Options that do not appear keep
// their defaults: mode 0, sides -1, character 0 and the flags false.
struct Row
{
    const char* text;
    const char* name;
    // One letter sets one mode and the last one read wins: "-t -l" gives 6, but "-lt" gives 5.
    int mode;
    bool open;
    // True only if -k had two numbers and a side of 0 or 1. Otherwise side and character keep
    // their defaults too, so no half-read campaign is left.
    bool campaign;
    int campaignSide;
    int character;
    bool preset;
    // For -x the side -1 is accepted, so it can be given as well as be the default; the preset
    // flag tells the two apart.
    int presetSide;
    bool gettingStarted;
    // A word each problem the row must give holds, in order ("" none).
    std::vector<std::string> problems;
};

class CommandLineTest : public StartupFixture
{
};
} // namespace

TEST_F(CommandLineTest, CommandLinesGiveTheirStartValues)
{
    // Letters may share a dash, and a number may follow its letter directly: "-k1 57o x" is side
    // 1, character 57, then option o and the name "x". Blanks before the name are skipped, but
    // once it has begun all that follows belongs to it, even "-h" or a blank at the end; only a
    // carriage return at the end is dropped. A bad number ends the reading and leaves the name
    // empty, while options already read stay: "-h -x" keeps mode 1. A wrong side or an unknown
    // letter costs only itself.
    const std::vector<Row> rows = {
        {"", "", 0, false, false, -1, 0, false, -1, false, {}},
        {"   ", "", 0, false, false, -1, 0, false, -1, false, {}},
        {"-ho x", "x", 1, true, false, -1, 0, false, -1, false, {}},
        {"-h -o x", "x", 1, true, false, -1, 0, false, -1, false, {}},
        {"-he", "", 3, false, false, -1, 0, false, -1, false, {}},
        {"-c", "", 2, false, false, -1, 0, false, -1, false, {}},
        {"-t -l", "", 6, false, false, -1, 0, false, -1, false, {}},
        {"-lt", "", 5, false, false, -1, 0, false, -1, false, {}},
        {"-k 1 57 Battle3", "Battle3", 0, false, true, 1, 57, false, -1, false, {}},
        {"-k 0 12", "", 0, false, true, 0, 12, false, -1, false, {}},
        {"-k1 57o x", "x", 0, true, true, 1, 57, false, -1, false, {}},
        {"-eo game.bte", "game.bte", 3, true, false, -1, 0, false, -1, false, {}},
        {"-x 1 f", "f", 0, false, false, -1, 0, true, 1, false, {}},
        {"-x -1 f", "f", 0, false, false, -1, 0, true, -1, false, {}},
        {"-s demo.scn", "demo.scn", 0, false, false, -1, 0, false, -1, true, {}},
        {"  -o   My Battle.btl", "My Battle.btl", 0, true, false, -1, 0, false, -1, false, {}},
        {"My Battle.scn -h", "My Battle.scn -h", 0, false, false, -1, 0, false, -1, false, {}},
        {"-o Battles\\game.btl\r", "Battles\\game.btl", 0, true, false, -1, 0, false, -1, false, {}},
        {"demo.scn ", "demo.scn ", 0, false, false, -1, 0, false, -1, false, {}},
        // A missing or non-numeric number ends the reading.
        {"-k 1", "", 0, false, false, -1, 0, false, -1, false, {"-k needs two numbers"}},
        {"-k 1 x Battle3", "", 0, false, false, -1, 0, false, -1, false, {"-k needs two numbers"}},
        {"-x abc f", "", 0, false, false, -1, 0, false, -1, false, {"-x needs a number"}},
        {"-k 99999999999 1 f", "", 0, false, false, -1, 0, false, -1, false, {"-k needs two numbers"}},
        {"-h -x", "", 1, false, false, -1, 0, false, -1, false, {"-x needs a number"}},
        // A side that is no side: the option is ignored, the reading goes on.
        {"-k 7 57 B", "B", 0, false, false, -1, 0, false, -1, false, {"7 is not a side"}},
        {"-k -1 57 B", "B", 0, false, false, -1, 0, false, -1, false, {"-1 is not a side"}},
        {"-x 3 f", "f", 0, false, false, -1, 0, false, -1, false, {"3 is not a side"}},
        {"-x 2 -o f", "f", 0, true, false, -1, 0, false, -1, false, {"2 is not a side"}},
        // Letters are case-sensitive; unknown ones are ignored.
        {"-H x", "x", 0, false, false, -1, 0, false, -1, false, {"\"H\" is unknown"}},
        {"-hz x", "x", 1, false, false, -1, 0, false, -1, false, {"\"z\" is unknown"}},
        // A word beginning with "--" is one unknown option, never its letters.
        {"--bogus-option", "", 0, false, false, -1, 0, false, -1, false, {"\"--bogus-option\" is unknown"}},
        {"--bogus-option game.scn", "game.scn", 0, false, false, -1, 0, false, -1, false, {"\"--bogus-option\""}},
        {"-t --help x.btt", "x.btt", 5, false, false, -1, 0, false, -1, false, {"\"--help\""}},
        {"--k 1 57 B", "1 57 B", 0, false, false, -1, 0, false, -1, false, {"\"--k\""}},
        {"-- -o f", "f", 0, true, false, -1, 0, false, -1, false, {"\"--\" is unknown"}},
        {"--s --x=1 f", "f", 0, false, false, -1, 0, false, -1, false, {"\"--s\"", "\"--x=1\""}},
        {"--\x01\xE9t\t-e f", "f", 3, false, false, -1, 0, false, -1, false, {"\"--??t\""}},
        // A name the player gave is kept as given, wherever it points: the
        // window opens it, or says why it cannot.
        {"-o ../x.btl", "../x.btl", 0, true, false, -1, 0, false, -1, false, {}},
        {"/home/me/battles/demo.scn", "/home/me/battles/demo.scn", 0, false, false, -1, 0, false, -1, false, {}},
        {"C:\\games\\x.scn", "C:\\games\\x.scn", 0, false, false, -1, 0, false, -1, false, {}},
        {"a.scn\nb.scn", "", 0, false, false, -1, 0, false, -1, false, {"line break"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string("command line \"") + row.text + "\"");
        Application application(StartupWith(row.text));
        application.ParseCommandLine(row.text);
        // A reference into the Application, which therefore has to outlive the checks below.
        const StartValues& start = application.Start();
        EXPECT_STREQ(start.scenarioName.c_str(), row.name);
        EXPECT_EQ(start.startMode, row.mode);
        EXPECT_EQ(start.openAsBattle, row.open);
        EXPECT_EQ(start.campaign, row.campaign);
        EXPECT_EQ(start.campaignSide, row.campaignSide);
        EXPECT_EQ(start.campaignCharacter, row.character);
        EXPECT_EQ(start.preset, row.preset);
        EXPECT_EQ(start.presetSide, row.presetSide);
        EXPECT_EQ(application.OpensGettingStarted(), row.gettingStarted);
        const std::vector<std::string>& problems = application.CommandLineProblems();
        // ASSERT stops here when the counts differ, since the loop uses one index for both lists.
        ASSERT_EQ(problems.size(), row.problems.size());
        for (std::size_t i = 0; i < problems.size(); ++i)
            EXPECT_NE(problems[i].find(row.problems[i]), std::string::npos) << problems[i];
    }
}

TEST_F(CommandLineTest, ALongOptionIsShownCutInTheLog)
{
    std::string text = "--";
    text.append(5000, 'q').append(" f");
    // The log shows the first 40 characters of the option, two dashes and 38 letters, then three
    // dots inside the quotes.
    std::string shown = "\"--";
    shown.append(38, 'q').append("...\"");
    Application application(StartupWith(text));
    application.ParseCommandLine(text.c_str());
    // Only the shown text is cut; the reader skips all 5002 characters of the option and still
    // finds the name.
    EXPECT_STREQ(application.Start().scenarioName.c_str(), "f");
    ASSERT_EQ(application.CommandLineProblems().size(), 1u);
    EXPECT_NE(application.CommandLineProblems()[0].find(shown), std::string::npos)
        << application.CommandLineProblems()[0];
}

// Whatever the command line holds, start-up only warns: no box, no error,
// every line it logs a warning.
TEST_F(CommandLineTest, ACommandLineOfAnyLengthOrCharactersGivesAtMostWarnings)
{
    SetLogPaths((m_folder / "torvale.log").string(), (m_folder / "error.log").string(), "");
    InitProgramName("torvale");
    // A fixed start value gives the same lines on each run, so a failing line number can be
    // repeated.
    std::mt19937 generator(34);
    // Pieces that mean something to the reader or to a log: dashes, option letters, line ends,
    // numbers too large for an int, and "%s%n", which would do harm if the text were used as a
    // printf format.
    const std::string pieces[] = {"-", "--", " ", "\t", "k", "x", "o", "s", "e", "-1", "99999999999", "\r", "\n",
                                  "h", "\xFF", "\x01", "%s%n", "=", "2147483648", "../", "\\"};
    for (int line = 0; line < 400; ++line)
    {
        std::string text;
        // Every fiftieth line has at least 20000 characters, the others aim at 0 to 199. The last
        // piece added may carry a line a little past its length.
        const std::size_t length = line % 50 == 0 ? 20000 + line : generator() % 200;
        while (text.size() < length)
        {
            // A third of the steps add any byte from 1 to 255. Zero is left out because the text
            // is passed as a C string and would end there.
            if (generator() % 3 == 0)
                text += static_cast<char>(1 + generator() % 255);
            else
                text += pieces[generator() % std::size(pieces)];
        }
        SCOPED_TRACE("command line " + std::to_string(line));
        Application application(StartupWith(text));
        application.ParseCommandLine(text.c_str());
    }
    EXPECT_FALSE(Exists("error.log"));
    std::istringstream log(Read("torvale.log"));
    std::size_t lines = 0;
    // Each line in the log must begin with the stamp and the warning mark. A line break taken over
    // from a command line would start a line without them and fail here.
    for (std::string logLine; std::getline(log, logLine); ++lines)
        EXPECT_EQ(logLine.rfind("2024-03-09 14:05:07 torvale: [WARNING ID 1] command line: ", 0), 0u)
            << logLine;
    // Without this an empty log would pass, as the loop would have nothing to check.
    EXPECT_GT(lines, 0u);
}

TEST_F(CommandLineTest, AFileNameLongerThanTheLineReaderTakesIsRefused)
{
    // 10239 characters is also the longest line String::ReadLine accepts, so this name just fits.
    const std::string fits(10239, 'a');
    Application kept(StartupWith(fits));
    kept.ParseCommandLine(fits.c_str());
    EXPECT_EQ(kept.Start().scenarioName.Length(), 10239);
    EXPECT_TRUE(kept.CommandLineProblems().empty());

    const std::string tooLong(10240, 'a');
    Application refused(StartupWith(tooLong));
    refused.ParseCommandLine(tooLong.c_str());
    // A name that is one character too long is dropped whole; a shortened one could name another
    // file.
    EXPECT_EQ(refused.Start().scenarioName.Length(), 0);
    ASSERT_EQ(refused.CommandLineProblems().size(), 1u);
    EXPECT_NE(refused.CommandLineProblems()[0].find("longer than"), std::string::npos);
}

TEST_F(CommandLineTest, ProblemsAreWarningsInTheProgramLog)
{
    SetLogPaths((m_folder / "torvale.log").string(), (m_folder / "error.log").string(), "");
    InitProgramName("torvale");
    Application application(StartupWith(""));
    // The text given here is what gets parsed, not the empty one the Application was built with.
    application.ParseCommandLine("-k 7 57 B");
    // The whole log is compared, so this one warning must be its only line: the ignored option is
    // reported once and the name "B" gives no problem.
    EXPECT_EQ(Read("torvale.log"),
              "2024-03-09 14:05:07 torvale: [WARNING ID 1] command line: -k 7 57: 7 is not a "
              "side (0 or 1); the campaign option is ignored\n");
    EXPECT_FALSE(Exists("error.log")) << "a refused option is no error";
}
