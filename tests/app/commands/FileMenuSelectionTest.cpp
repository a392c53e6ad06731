/*
 * Drives the file selection dialog and checks what it lists, returns, deletes, previews and plays.
 * The dialog tests queue their answers with expectDialog before calling ShowFileSelection;
 * callbacks given to run() copy what the open dialog shows into locals, and the checks follow once
 * it has closed. The preview reader is also fed string streams directly, which needs no window.
 * Each test works on its own freshly filled folder, so files may be deleted or re-dated freely.
 */
#include "FileMenuFixture.h"

#include "FileSelDialog.h"
#include "xmfc/WaveBytes.h"

#include "controls/Button.h"
#include "controls/Edit.h"
#include "controls/ListBox.h"
#include "controls/RadioButton.h"

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
class FileMenuSelectionTest : public FileMenuFixture
{
protected:
    // The base SetUp must come first, since it empties and refills the folder that WriteText and
    // Path point into.
    void SetUp() override
    {
        FileMenuFixture::SetUp();
        // The three battles differ in case and are not written in name order, so sorting and
        // matching by extension both show. Don't use a name the game folder already has: except
        // for demo.scn those entries are symlinks, and WriteText would write through them.
        for (const char* name : {"b.btl", "A.btl", "c.BTL", "z.bte", "m.btt", "k.btx", "n.scn"})
            WriteText(name, "16\nA battle\nturn line 7\n");
        // Not a file: never listed.
        fs::create_directories(Path("folder.btl"));
    }

    // The cast is unchecked, so use this only in scripts queued for "FileSelDialog".
    static FileSelDialog& Of(platform::Dialog& d) { return static_cast<FileSelDialog&>(d); }
};

TEST_F(FileMenuSelectionTest, ThePatternFollowsTheStatusAndTheMode)
{
    struct Row
    {
        bool newFiles;
        int mode;
        const char* pattern;
    };
    // For new files the mode matters only when it is 2; for old ones each mode has its own
    // extension. Mode 2 gives an empty pattern either way.
    const Row rows[] = {
        {true, 0, "*.scn"},  {true, 1, "*.scn"},  {true, 3, "*.scn"},  {true, 5, "*.scn"}, {true, 2, ""},
        {false, 0, "*.btl"}, {false, 1, "*.btx"}, {false, 3, "*.bte"}, {false, 5, "*.btt"}, {false, 2, ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(FileSelDialog::PatternFor(row.newFiles, row.mode), row.pattern)
            << row.newFiles << " " << row.mode;
}

TEST_F(FileMenuSelectionTest, TheListShowsTheFilesOfTheStatusAndModeByNameOrNewestFirst)
{
    Make();
    // The ages of 3, 1 and 2 hours make newest first b, c, A, which differs from both the name
    // order A, b, c and its reverse, so a list left unsorted by date can't pass.
    const auto now = fs::file_time_type::clock::now();
    fs::last_write_time(Path("A.btl"), now - std::chrono::hours(3));
    fs::last_write_time(Path("b.btl"), now - std::chrono::hours(1));
    fs::last_write_time(Path("c.BTL"), now - std::chrono::hours(2));
    using Names = std::vector<std::string>;
    std::vector<Names> seen;
    std::vector<bool> statusEnabled;
    // Runs while the dialog is open, because its list and buttons can't be read after it closes.
    auto record = [&](platform::Dialog& d)
    {
        seen.push_back(Of(d).ListedNames());
        statusEnabled.push_back(platform::RadioButton(d, FileSelDialog::kNew).isEnabled());
    };
    // Choices add up from step to step: 102 picks the old files and holds for the mode changes
    // after it. Entry 0 of the records is the untouched dialog, and entries 1 to 6 follow 102,
    // 103, 107, 108, 105 and 106.
    prompts->expectDialog("FileSelDialog", platform::DialogScript()
                                               .run(record)
                                               .check(102)
                                               .run(record)
                                               .check(103)
                                               .run(record)
                                               .check(107)
                                               .run(record)
                                               .check(108)
                                               .run(record)
                                               .check(105)
                                               .run(record)
                                               .check(106)
                                               .run(record)
                                               .cancel());
    EXPECT_FALSE(window->ShowFileSelection());
    // Must stop the test on failure, as the checks below index up to seen[6].
    ASSERT_EQ(seen.size(), 7u);
    // New files: the scenarios.
    EXPECT_NE(std::find(seen[0].begin(), seen[0].end(), "n.scn"), seen[0].end());
    EXPECT_NE(std::find(seen[0].begin(), seen[0].end(), "demo.scn"), seen[0].end());
    for (const std::string& name : seen[0])
        EXPECT_EQ(name.substr(name.size() - 4), ".scn") << name;
    // Also shows that the directory folder.btl is left out although its name fits the pattern.
    EXPECT_EQ(seen[1], (Names{"A.btl", "b.btl", "c.BTL"})) << "by name, in any case";
    EXPECT_EQ(seen[2], (Names{"b.btl", "c.BTL", "A.btl"})) << "newest first";
    EXPECT_EQ(seen[3], (Names{"z.bte"}));
    EXPECT_EQ(seen[4], (Names{"m.btt"}));
    EXPECT_EQ(seen[5], (Names{"k.btx"}));
    EXPECT_EQ(seen[6], Names{}) << "a caller lists nothing";
    EXPECT_TRUE(statusEnabled[5]);
    EXPECT_FALSE(statusEnabled[6]) << "nor chooses a status";
}

TEST_F(FileMenuSelectionTest, OkTakesTheModeTheStatusAndTheFile)
{
    Make();
    // The script selects no row, yet OK takes z.bte, the only file listed for this mode.
    prompts->expectDialog("FileSelDialog", platform::DialogScript().check(102).check(107).ok());
    ASSERT_TRUE(window->ShowFileSelection());
    EXPECT_EQ(window->StartMode(), 3);
    EXPECT_TRUE(window->OpensAsBattle());
    EXPECT_STREQ(window->StartFile().c_str(), "z.bte");
    EXPECT_FALSE(window->IsHostWaiting());
    // A caller starts with no file; a host waits for its caller.
    prompts->expectDialog("FileSelDialog", platform::DialogScript().check(106).ok());
    ASSERT_TRUE(window->ShowFileSelection());
    EXPECT_EQ(window->StartMode(), 2);
    EXPECT_STREQ(window->StartFile().c_str(), "");
    prompts->expectDialog("FileSelDialog", platform::DialogScript().check(105).ok());
    ASSERT_TRUE(window->ShowFileSelection());
    EXPECT_EQ(window->StartMode(), 1);
    EXPECT_TRUE(window->IsHostWaiting());
    // Clears the waiting state left by the last OK before TearDown destroys the window.
    window->SetHostWaiting(false);
}

TEST_F(FileMenuSelectionTest, DeleteRemovesExactlyTheListedFileAfterAsking)
{
    Make();
    std::vector<std::string> after;
    // The list starts as A, b, c, so row 1 is b.btl. Once that is gone, row 0 is A.btl, whose
    // deletion is refused.
    prompts->expectDialog("FileSelDialog",
                          platform::DialogScript()
                              .check(102)
                              .select(FileSelDialog::kList, 1)
                              .click(FileSelDialog::kDelete)
                              .select(FileSelDialog::kList, 0)
                              .click(FileSelDialog::kDelete)
                              .run([&](platform::Dialog& d) { after = Of(d).ListedNames(); })
                              .cancel());
    // The answers are used in order: the first deletion is confirmed, the second cancelled. Both
    // must be queued before the dialog opens.
    prompts->expectMessageBox("OK to delete selected file?", IDOK, "File Selection Dialog");
    prompts->expectMessageBox("OK to delete selected file?", IDCANCEL, "File Selection Dialog");
    window->ShowFileSelection();
    EXPECT_EQ(prompts->unanswered(), 0);
    EXPECT_FALSE(Exists("b.btl"));
    EXPECT_TRUE(Exists("A.btl")) << "kept on Cancel";
    EXPECT_TRUE(Exists("c.BTL"));
    // Read before the dialog closed, so the list itself must drop the deleted row.
    EXPECT_EQ(after, (std::vector<std::string>{"A.btl", "c.BTL"}));
}

TEST_F(FileMenuSelectionTest, ThePreviewShowsTheScenarioAndPlaysItsSound)
{
    // The scenario's sound of the same name.
    wavebytes::WriteFile(Path("demo.wav"),
                         wavebytes::Wave(1, 16, 22050, wavebytes::Pcm16(std::vector<std::int16_t>(22050, 1000))));
    Make();
    std::string title, turns, designer, description;
    int soundWhileShown = 0;
    // Starts at -1 so that the final check for 0 fails if the callback never got this far.
    int soundAfterChange = -1;
    prompts->expectDialog(
        "FileSelDialog",
        platform::DialogScript()
            .run(
                [&](platform::Dialog& d)
                {
                    const auto names = Of(d).ListedNames();
                    const auto demo = std::find(names.begin(), names.end(), "demo.scn");
                    // A failure here leaves only the callback; the script still goes on to cancel,
                    // and the checks after the dialog then fail too.
                    ASSERT_NE(demo, names.end());
                    // The position in ListedNames serves as the list box row, so the two must keep
                    // the same order.
                    platform::ListBox(d, FileSelDialog::kList).choose(static_cast<int>(demo - names.begin()));
                    title = platform::Edit(d, FileSelDialog::kTitle).text();
                    turns = platform::Edit(d, FileSelDialog::kTurns).text();
                    designer = platform::Edit(d, FileSelDialog::kDesigner).text();
                    description = platform::Edit(d, FileSelDialog::kDescription).text();
                    // A sound is expected although the fixture sets the "sound" option to "0".
                    soundWhileShown = Of(d).PreviewSoundId();
                    const auto scenario = std::find(names.begin(), names.end(), "n.scn");
                    platform::ListBox(d, FileSelDialog::kList).choose(static_cast<int>(scenario - names.begin()));
                    soundAfterChange = Of(d).PreviewSoundId();
                })
            .cancel());
    window->ShowFileSelection();
    EXPECT_EQ(title, "Dawn at the Tollvard Bridge");
    EXPECT_EQ(turns, "12");
    EXPECT_EQ(designer, "The Torvale demo team");
    // rfind with position 0 matches only at the start, so this tests the opening words and not the
    // whole text.
    EXPECT_EQ(description.rfind("Dawn, 12 May 1953. A Republican volunteer battalion attacks", 0), 0u) << description;
    EXPECT_NE(description.find("Tanks and assault guns are on the way.\n\nTake Tollvard"), std::string::npos)
        << description;
    EXPECT_NE(soundWhileShown, 0) << "demo.wav plays with demo.scn";
    EXPECT_EQ(soundAfterChange, 0) << "and stops when another file without a sound is selected";
}

TEST_F(FileMenuSelectionTest, TheDemoBattleShowsTheNumberOfTurnsItLastsEverywhere)
{
    // File Selection's "Turns", the turn banner's and the status bar's last
    // turn, and the turn the battle ends at are one number.
    std::istringstream scenario(ReadText("demo.scn"));
    // Read straight from the file's text, as the reference for the engine and the status bar.
    const std::string turns = FileSelDialog::ReadPreview(scenario, true, 0).turns;
    ASSERT_FALSE(turns.empty());
    Make();
    StartDemo();
    Control& engine = window->Engine();
    EXPECT_EQ(std::to_string(engine.LastTurn()), turns) << "the banner's last turn";
    // The trailing comma keeps a last turn of 12 from matching 120.
    EXPECT_NE(window->StatusPaneText().find("Turn 1 of " + turns + ","), std::string::npos)
        << window->StatusPaneText();
    // Every phase played: the battle ends at its last turn, shown as such.
    int phases = 0;
    // The cap of 1000 ends the loop even if the battle never does; the turn checks below then
    // judge where it stopped.
    while (engine.AdvanceTurn(5) && phases < 1000)
        ++phases;
    EXPECT_EQ(std::to_string(engine.TurnNumber()), turns) << "the turn the battle ends at";
    EXPECT_EQ(std::to_string(engine.LastTurn()), turns) << "the last turn shown at the end";
    // The turns were advanced on the engine directly, so the status text is refreshed by hand
    // before it is read.
    window->UpdateStatusText();
    EXPECT_NE(window->StatusPaneText().find("Turn " + turns + " of " + turns + ","), std::string::npos)
        << window->StatusPaneText();
}

TEST_F(FileMenuSelectionTest, ATruncatedOrHostilePreviewStopsAtTheEndOfTheFile)
{
    const std::string scenario = ReadText("demo.scn");
    std::istringstream whole(scenario);
    const FileSelDialog::Preview full = FileSelDialog::ReadPreview(whole, true, 0);
    // Every prefix of the scenario ends the preview, with what it has read.
    for (std::size_t length = 0; length < scenario.size(); length += 97)
    {
        // Cuts at 0, 97, 194 and so on fall at varying places within lines, including the empty
        // file.
        std::istringstream in(scenario.substr(0, length));
        const FileSelDialog::Preview preview = FileSelDialog::ReadPreview(in, true, 0);
        // The title read must be a beginning of the full one; an empty title passes, as with a cut
        // before the title line.
        EXPECT_EQ(full.title.rfind(preview.title, 0), 0u) << length;
        EXPECT_EQ(full.designer.rfind(preview.designer, 0), 0u) << length;
        EXPECT_LE(preview.description.size(), full.description.size()) << length;
    }
    // Counts from the file that claim far more lines than there are.
    std::istringstream huge("16\nTitle\nturns 9\n1\n2\n3\n4\n5\n6\n7\n0\n2000000000\n2000000000\nx\n");
    // Both counts claim two billion lines but only "x" follows. Reading has to end with the
    // stream, keeping the title and turns already found.
    const FileSelDialog::Preview hostile = FileSelDialog::ReadPreview(huge, true, 0);
    EXPECT_EQ(hostile.title, "Title");
    EXPECT_EQ(hostile.turns, "9");
    EXPECT_EQ(hostile.designer, "");
    // A line longer than the line limit is read in pieces.
    std::istringstream longLine(std::string("16\n").append(FileSelDialog::kMaxLine + 5, 'T').append("\n"));
    // The title line is five characters over the limit, so the title is its first kMaxLine
    // characters and the rest is left for the next read.
    EXPECT_EQ(FileSelDialog::ReadPreview(longLine, false, 0).title, std::string(FileSelDialog::kMaxLine, 'T'));
    // An enciphered e-mail file shows no title or turns.
    std::istringstream enciphered("----- PEMX Header -----\nkey0\nkey1\nxyz\nabc\n");
    const FileSelDialog::Preview secret = FileSelDialog::ReadPreview(enciphered, false, 3);
    EXPECT_EQ(secret.title, "*** Encrypted ***");
    EXPECT_EQ(secret.turns, "");
    std::istringstream plain("----- PEM Header -----\n0 1\n16\nOur battle\n1953 5 12 5 40 0 1 11 12\n");
    // Here the two header lines are skipped and the battle's own text starts at "16", so its title
    // can be shown.
    EXPECT_EQ(FileSelDialog::ReadPreview(plain, false, 5).title, "Our battle");
    // A host's old files keep their title to themselves.
    std::istringstream network("16\nTitle\nturns 9\n");
    // Mode 1 with old files blanks the title only; the turns are still read from the line after
    // it.
    const FileSelDialog::Preview hostFile = FileSelDialog::ReadPreview(network, false, 1);
    EXPECT_EQ(hostFile.title, "");
    EXPECT_EQ(hostFile.turns, "9");
}

} // namespace
