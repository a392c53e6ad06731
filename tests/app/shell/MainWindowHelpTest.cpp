// The main window's Help menu, its About box, the keys and icons it loads
// when it is made, and what it does when the program is activated, driven as
// the player does: commands by id, keys, scripted boxes and dialogs.

#include "FrameFixture.h"

#include "MainWindow.h"
#include "ParameterDialog.h"
#include "WeaponDialog.h"

#include "Control.h"

#include "controls/Edit.h"
#include "gdi/DeviceContext.h"
#include "prompt/HelpDocuments.h"
#include "system/Clock.h"
#include "system/Shell.h"
#include "window/Application.h"
#include "window/InputSimulator.h"
#include "window/ResourceTables.h"
#include "window/StringTable.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace platform;

namespace
{
// The main window; in recording mode every command is available and is only
// written down, so that a key shows which command it gives without running it.
class HelpWindow : public MainWindow
{
public:
    using MainWindow::MainWindow;

    // With recording on, the id is stored and true is returned, so the command counts as handled
    // and the main window's own handler never runs. With recording off, the call passes straight
    // through, which the tests that look at boxes, dialogs and opened documents depend on.
    bool OnCommand(unsigned id) override
    {
        if (!recording)
            return MainWindow::OnCommand(id);
        commands.push_back(id);
        return true;
    }
    void OnUpdateCommand(unsigned id, CommandState& state) override
    {
        // The main window fills in the state first and recording then overrides only the enabled
        // flag. In the reverse order the base call could disable the command again, and its key
        // would then record nothing.
        MainWindow::OnUpdateCommand(id, state);
        if (recording)
            state.enabled = true;
    }

    // Off from the start, so that Open and the tests that run commands get the real handlers. The
    // key test turns it on only after Open has returned.
    bool recording = false;
    std::vector<unsigned> commands;
};

// SetUp prepares the options, the document memory and the clock but makes no window. Each test
// calls Open itself, and what it shows or logs afterwards is compared with the state Open leaves
// behind.
class MainWindowHelpTest : public FrameFixture
{
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        for (const char* key : {"prompt", "save", "song", "background", "ask", "unload"})
            SetOption(key, "0");
        // Each test starts with a player told about no document.
        forgetUnopenedDocuments();
        // The demo's opening barrage waits out its shells' approach on this clock.
        clock = std::make_unique<ManualClock>();
    }

    void TearDown() override
    {
        // The window goes before the clock because its battle may still be waiting on that clock,
        // and both go before the base fixture takes down what they were built on.
        window.reset();
        clock.reset();
        FrameFixture::TearDown();
    }

    // The demo battle in the window, both sides played here by hand.
    void Open()
    {
        window = std::make_unique<HelpWindow>(StartValues(), "demo.scn");
        // Read once beforehand to know whether the first phase has a report to show.
        ASSERT_TRUE(window->ReadStartBattle()) << window->StartError();
        // The start-up reads the scenario after asking how the sides play.
        prompts->expectDialog("ChooseDialog", DialogScript().check(102).check(107).ok());
        // The answers are queued in the order the start-up asks for them, and all of them before
        // createFrame, because the prompts come up while the window starts and events are
        // processed.
        prompts->expectDialog("BlankDialog", DialogScript().ok());
        // The report box is expected only when there is a report to show. An expectation queued
        // without a box to answer would stay in the list and fail the unanswered check at the end
        // of Open.
        if (window->Engine().StatusReport(true).Length() != 0)
            prompts->expectMessageBox("", IDOK, "Command Report");
        ASSERT_TRUE(window->createFrame("Torvale", Rect{0, 0, 900, 700}, true));
        // The start-up goes on while events are processed, so the loop pumps them until the window
        // reports that it has started. The limit of 100 rounds turns a start that never finishes
        // into a failed HasStarted check instead of a hanging test.
        for (int i = 0; i < 100 && !window->HasStarted(); ++i)
            processEvents();
        // A few more rounds deliver what the start-up left in the queue, so that it does not
        // arrive in the middle of a test.
        for (int i = 0; i < 5; ++i)
            processEvents();
        ASSERT_TRUE(window->HasStarted());
        // Every scripted answer must be used up here; one left over could answer a prompt that
        // belongs to the test itself.
        ASSERT_EQ(prompts->unanswered(), 0);
    }

    // The program log's lines written by the help opener.
    std::vector<std::string> HelpLogLines() const
    {
        std::vector<std::string> lines;
        std::string line;
        // A line is looked at only when its newline arrives, so text after the last newline is not
        // returned. For example, "start\nOpenHelp a\n" gives the single line "OpenHelp a".
        for (char c : ProgramLog())
        {
            if (c != '\n')
            {
                line += c;
                continue;
            }
            if (line.find("OpenHelp") != std::string::npos)
                lines.push_back(line);
            line.clear();
        }
        return lines;
    }

    // Declared before the window, so that even without TearDown the members' reverse destruction
    // order ends the window first.
    std::unique_ptr<ManualClock> clock;
    std::unique_ptr<HelpWindow> window;
};

std::string FileName(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}
} // namespace

TEST_F(MainWindowHelpTest, EachHelpDocumentCommandOpensItsPdfFromTheGameFolder)
{
    Open();
    // The start-up has already shown dialogs, so the test compares with this count at the end and
    // not with zero.
    const std::size_t boxes = prompts->seen().size();
    const std::vector<std::pair<unsigned, const char*>> rows = {
        {1401, "torvale.pdf"}, {1403, "notes.pdf"},     {1405, "user.pdf"},
        {1406, "started.pdf"}, {1407, "changelog.pdf"},
    };
    for (const auto& [id, document] : rows)
    {
        // A new recorder for each row keeps the documents of earlier commands out of the count, so
        // exactly one document and no program must belong to this command.
        ShellRecorder shell;
        EXPECT_TRUE(window->command(id)) << id;
        ASSERT_EQ(shell.documents().size(), 1u) << id << " opens one document";
        EXPECT_EQ(FileName(shell.documents().front()), document) << id;
        // Paths compare piece by piece, so the expected folder is made absolute and cleared of "."
        // and ".." pieces to have the same form as the folder that was opened.
        EXPECT_EQ(std::filesystem::path(shell.documents().front()).parent_path(),
                  std::filesystem::absolute(GameFolder()).lexically_normal())
            << id << " opens the document of the game folder";
        EXPECT_TRUE(shell.programs().empty()) << id << " starts no program";
    }
    EXPECT_EQ(prompts->seen().size(), boxes) << "no document command shows a box";
    EXPECT_TRUE(HelpLogLines().empty()) << "documents that open leave no log line";
}

TEST_F(MainWindowHelpTest, ADocumentTheDesktopCannotOpenIsNamedInABoxOnceWithWhereItIs)
{
    Open();
    // A desktop without a PDF viewer: every document is refused.
    ShellRecorder shell;
    // Refused requests are still recorded, which is what lets the test count them further down.
    shell.setResult(false);
    const std::string user =
        (std::filesystem::absolute(GameFolder()).lexically_normal() / "user.pdf").string();
    // The expectation needs only the file name to occur in the box; the complete text is compared
    // below, once the box has been shown.
    prompts->expectMessageBox("user.pdf", IDOK, kUnopenedDocumentCaption);
    EXPECT_TRUE(window->command(1405));
    EXPECT_EQ(prompts->unanswered(), 0);
    const ScriptedPrompts::Seen& box = prompts->seen().back();
    EXPECT_EQ(box.text, unopenedDocumentText(user));
    EXPECT_NE(box.text.find(user), std::string::npos) << "the box says where the document is: " << box.text;

    // Asked again, by the menu and by its key pressed three times: the log
    // says so each time, and no box comes again (an unexpected one fails).
    EXPECT_TRUE(window->command(1405));
    for (int i = 0; i < 3; ++i)
    {
        // VK_F1 + 8 is F9, the key of command 1405. Each press is sent as a key down and a key up,
        // followed by its events, so that three turns of the loop make three separate requests.
        simulateKey(*window, VK_F1 + 8, true, false, 0);
        simulateKey(*window, VK_F1 + 8, false, false, 0);
        processEvents();
    }
    // Five is the first command, the repeated command and three key presses: 1 + 1 + 3. The log
    // must hold the same number of lines, so staying silent on screen does not silence the log.
    EXPECT_EQ(shell.documents().size(), 5u) << "each request goes to the desktop";
    const std::vector<std::string> lines = HelpLogLines();
    ASSERT_EQ(lines.size(), 5u) << ProgramLog();
    for (const std::string& line : lines)
        EXPECT_NE(line.find("user.pdf"), std::string::npos) << line;

    // Another document has its own box, once.
    prompts->expectMessageBox("started.pdf", IDOK, kUnopenedDocumentCaption);
    // One box is scripted for two commands: the first uses it up, and the second has to manage
    // without one. The recorder from above is still in force, so both requests are refused.
    EXPECT_TRUE(window->command(1406));
    EXPECT_TRUE(window->command(1406));
    EXPECT_EQ(prompts->unanswered(), 0);
    EXPECT_TRUE(shell.programs().empty());
}

TEST_F(MainWindowHelpTest, ADocumentMissingFromTheGameFolderGivesOneLogLineAndOpensNothing)
{
    Open();
    // A game folder without the documents, from here on.
    const std::filesystem::path empty = m_logs / "empty-game";
    std::filesystem::create_directories(empty);
    GameFiles::SetGameFolder(empty);
    ShellRecorder shell;
    EXPECT_TRUE(window->command(1403));
    // The folder is put back before the checks, because a failing ASSERT_EQ leaves the test at
    // once and would skip a restore placed after it.
    GameFiles::SetGameFolder(GameFolder());
    EXPECT_TRUE(shell.documents().empty());
    const std::vector<std::string> lines = HelpLogLines();
    ASSERT_EQ(lines.size(), 1u) << ProgramLog();
    EXPECT_NE(lines.front().find("notes.pdf"), std::string::npos) << lines.front();
}

TEST_F(MainWindowHelpTest, ParameterDataShowsTheEnginesParameterBlock)
{
    Open();
    // The edit shows the report's line ends as line ends.
    std::string expected;
    // Carriage returns are dropped because the edit gives its text back with plain newlines:
    // "a\r\nb" in the report is compared as "a\nb".
    for (char c : ParameterDialog::BuildReport(window->Engine().Params()))
        if (c != '\r')
            expected += c;
    std::string shown;
    // The script's steps run in order while the dialog is open, so the edit has to be read before
    // ok closes it. The text goes into a variable outside the dialog and is compared after the
    // command has returned.
    prompts->expectDialog(ParameterDialog::kTemplate,
                          DialogScript()
                              .run([&](Dialog& d)
                                   {
                                       Edit edit(d, ParameterDialog::kEdit);
                                       shown = edit.text();
                                   })
                              .ok());
    EXPECT_TRUE(window->command(1402));
    EXPECT_EQ(prompts->unanswered(), 0);
    // Without this check an empty report and an empty edit would count as equal.
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(shown, expected);
}

TEST_F(MainWindowHelpTest, WeaponDataTakesTheBigTemplateFromAScreen1024PixelsWide)
{
    // The widths 1023 and 1024 lie on either side of the limit; 800 and 1600 show that the choice
    // holds further away from it.
    const std::vector<std::pair<int, const char*>> rows = {
        {800, "WeaponDataDialog"},
        {1023, "WeaponDataDialog"},
        {1024, "BigWeaponDataDialog"},
        {1600, "BigWeaponDataDialog"},
    };
    Open();
    for (const auto& [width, templateName] : rows)
    {
        // The width changes while the same window stays open, so the template has to be chosen
        // when the command runs and not when the window is made.
        SetScreenWidth(width);
        std::string shown;
        prompts->expectDialog(templateName, DialogScript()
                                                .run([&](Dialog& d)
                                                     {
                                                         Edit edit(d, WeaponDialog::kEdit);
                                                         shown = edit.text();
                                                     })
                                                .ok());
        EXPECT_TRUE(window->command(1404)) << width;
        EXPECT_EQ(prompts->unanswered(), 0) << width;
        EXPECT_NE(shown.find("Rifle"), std::string::npos) << width << ": the report lists the demo's weapons";
    }
}

TEST_F(MainWindowHelpTest, TheAboutBoxNamesTheVersionThenTheNoticeTheWebAndTheSupportAddressOnTheirOwnLines)
{
    Open();
    // The newline in the expected text makes the version end its line, so that "Version 4.0"
    // followed by more text on the same line does not match.
    prompts->expectMessageBox("Torvale, Version 4.0\n", IDOK, "About Torvale");
    EXPECT_TRUE(window->command(1408));
    ASSERT_EQ(prompts->unanswered(), 0);
    const ScriptedPrompts::Seen& box = prompts->seen().back();
    EXPECT_EQ(box.caption, "About Torvale");
    EXPECT_EQ(box.style, unsigned(MB_OK));
    EXPECT_EQ(box.text, MainWindow::AboutText());

    std::vector<std::string> lines;
    std::string line;
    // The added newline closes the last line, which would otherwise never be stored: "a\nb" gives
    // "a" and "b". A text that already ended in a newline would give an extra empty line and fail
    // the count of four.
    for (char c : box.text + "\n")
        if (c == '\n')
            lines.push_back(std::exchange(line, std::string()));
        else
            line += c;
    ASSERT_EQ(lines.size(), 4u) << box.text;
    EXPECT_EQ(lines[0], "Torvale, Version 4.0");
    EXPECT_NE(lines[1].find("Torvale"), std::string::npos) << "the notice: " << lines[1];
    // Searching backwards from position 0 can match only at the very start, so this tests that the
    // line begins with the scheme.
    EXPECT_EQ(lines[2].rfind("https://", 0), 0u) << "the web address: " << lines[2];
    EXPECT_NE(lines[3].find('@'), std::string::npos) << "the support address: " << lines[3];
    EXPECT_EQ(lines[3].find(' '), std::string::npos) << lines[3];
}

TEST_F(MainWindowHelpTest, TheHelpMenuHasItsTextsAndPromptsAndIsAlwaysAvailable)
{
    struct Row
    {
        unsigned id;
        const char* text;
        const char* prompt;
    };
    // The rows stand in menu order, which is not the order of the ids: 1404 comes before 1403. The
    // order matters, because the list of ids taken from the menu is compared with it.
    const std::vector<Row> rows = {
        {1401, "General Help (F1)", "Display general help file"},
        {1402, "Parameter Data (F2)", "Display parameter data values"},
        {1404, "Weapon Data (F3)", "Display weapon data values"},
        {1403, "Campaign Notes (F4)", "Display campaign notes"},
        {1405, "User Manual (F9)", "Display user manual help file"},
        {1406, "Getting Started (F10)", "Display getting started help file"},
        {1407, "Changes File", "Display changes file"},
        {1408, "About ", "Display information about program"},
    };
    Open();
    std::vector<unsigned> menuOrder;
    for (const MenuEntry& popup : window->menu())
        if (popup.text == "Help")
            for (const MenuEntry& item : popup.entries)
                if (item.kind == MenuEntry::Kind::Item)
                    menuOrder.push_back(item.id);
    std::vector<unsigned> expectedOrder;
    for (const Row& row : rows)
    {
        expectedOrder.push_back(row.id);
        EXPECT_EQ(window->menuItemText(row.id), row.text) << row.id;
        EXPECT_EQ(StringTable::prompt(row.id), row.prompt) << row.id;
        // Recording is off in this test, so the enabled flag is the main window's own answer and
        // not the one forced by HelpWindow.
        const CommandState state = window->commandState(row.id);
        EXPECT_TRUE(state.enabled) << row.id;
        EXPECT_FALSE(state.checked) << row.id;
    }
    EXPECT_EQ(menuOrder, expectedOrder);
}

TEST_F(MainWindowHelpTest, TheWindowsKeysAreTheAcceleratorTableAndEachGivesItsCommand)
{
    struct Row
    {
        unsigned key;
        unsigned modifiers;
        unsigned command;
    };
    // Function and keypad keys are counted from the first of their row, so VK_F1 + 8 is F9. A key
    // is told apart by its modifiers too: N has four rows, all giving 1503. Different keys may
    // share a command, as keypad 4 and L do with 304.
    const std::vector<Row> rows = {
        {'1', 0, 712},
        {'2', 0, 711},
        {'3', 0, 714},
        {'4', 0, 713},
        {VK_F1, 0, 1401},
        {VK_F1 + 1, 0, 1402},
        {VK_F1 + 2, 0, 1404},
        {VK_F1 + 3, 0, 1403},
        {VK_F1 + 8, 0, 1405},
        {VK_F1 + 9, 0, 1406},
        {VK_F1 + 7, 0, 1701},
        {VK_F1 + 6, 0, 1702},
        {VK_F1 + 5, 0, 1703},
        {VK_F1 + 4, 0, 1704},
        {VK_NUMPAD0, 0, 305},
        {VK_NUMPAD0 + 1, 0, 1601},
        {VK_NUMPAD0 + 2, 0, 1602},
        {VK_NUMPAD0 + 3, 0, 1603},
        {VK_NUMPAD0 + 4, 0, 304},
        {VK_NUMPAD0 + 6, 0, 303},
        {VK_NUMPAD0 + 7, 0, 1604},
        {VK_NUMPAD0 + 8, 0, 1605},
        {VK_NUMPAD0 + 9, 0, 1606},
        {'A', 0, 402},
        {'B', 0, 403},
        {'C', 0, 805},
        {'F', 0, 307},
        {'G', 0, 905},
        {'H', 0, 802},
        {'I', 0, 804},
        {'J', 0, 708},
        {'K', 0, 309},
        {'L', 0, 304},
        {'M', 0, 502},
        {'N', 0, 1503},
        {'N', ACCEL_ALT, 1503},
        {'N', ACCEL_CONTROL, 1503},
        {'N', ACCEL_CONTROL | ACCEL_ALT, 1503},
        {'O', 0, 903},
        {'O', ACCEL_ALT, 903},
        {'R', 0, 303},
        {'S', 0, 801},
        {'T', ACCEL_CONTROL | ACCEL_ALT, 1706},
        {'V', 0, 709},
        {'X', 0, 311},
        {'Z', 0, 704},
    };
    Open();

    // The window's table is exactly these keys.
    std::set<std::pair<unsigned, unsigned>> expectedKeys;
    for (const Row& row : rows)
        expectedKeys.insert({row.key, row.modifiers});
    std::set<std::pair<unsigned, unsigned>> tableKeys;
    for (const Accelerator& a : window->accelerators())
        tableKeys.insert({a.key, a.modifiers});
    // The sets swallow repeated keys, so a table with one key listed twice would still give equal
    // sets. Comparing the plain sizes catches it.
    EXPECT_EQ(window->accelerators().size(), rows.size()) << "no key twice";
    EXPECT_EQ(tableKeys, expectedKeys);

    // Each key, pressed in the window, gives its command.
    window->recording = true;
    for (const Row& row : rows)
    {
        window->commands.clear();
        // The table and the simulated input use different flags for the same modifiers, so they
        // are translated here. For T, ACCEL_CONTROL and ACCEL_ALT together become MK_CONTROL and
        // MK_ALT.
        const unsigned flags = ((row.modifiers & ACCEL_ALT) ? MK_ALT : 0u) |
                               ((row.modifiers & ACCEL_CONTROL) ? unsigned(MK_CONTROL) : 0u);
        simulateKey(*window, row.key, true, false, flags);
        simulateKey(*window, row.key, false, false, flags);
        processEvents();
        // The list was emptied for this row and must hold exactly one command, so neither a second
        // one on releasing the key nor one from another row can pass.
        EXPECT_EQ(window->commands, std::vector<unsigned>{row.command})
            << ResourceTables::keyName(row.key, row.modifiers);
    }

    // Keypad 5 and Shift give none.
    for (const auto& [key, flags] : std::vector<std::pair<unsigned, unsigned>>{
             {VK_NUMPAD0 + 5, 0u}, {'A', unsigned(MK_SHIFT)}, {VK_F1 + 10, 0u}})
    {
        window->commands.clear();
        simulateKey(*window, key, true, false, flags);
        simulateKey(*window, key, false, false, flags);
        processEvents();
        // VK_F1 + 10, which is F11, has no row in the table either. A alone gives 402 but nothing
        // with Shift, so a modifier that the table does not name keeps the key from matching.
        EXPECT_TRUE(window->commands.empty()) << key;
    }
}

TEST_F(MainWindowHelpTest, TheWindowTakesTheBigAndTheSmallProgramIcon)
{
    Open();
    const Bitmap big = window->icon(FrameWindow::IconSize::Big);
    const Bitmap small = window->icon(FrameWindow::IconSize::Small);
    ASSERT_FALSE(big.isNull());
    ASSERT_FALSE(small.isNull());
    // The extra parentheses are needed because the macro would otherwise split its arguments at
    // the comma inside the braces.
    EXPECT_EQ(big.size(), (Size{32, 32}));
    EXPECT_EQ(small.size(), (Size{16, 16}));
}

TEST_F(MainWindowHelpTest, TheWindowsIconHoldsTheSizesTheDesktopEntryShowsFrom16To256Pixels)
{
    Open();
    const std::vector<Size> sizes = window->iconSizes();
    for (int size : {16, 32, 48, 64, 128, 256})
    {
        // The check below compares iterators only, so the trace is what names the missing size in
        // a failure.
        SCOPED_TRACE(size);
        EXPECT_NE(std::find(sizes.begin(), sizes.end(), Size{size, size}), sizes.end());
    }
}

TEST_F(MainWindowHelpTest, AnotherProgramBecomingActiveSuspendsTheMapsEdgeScrolling)
{
    Open();
    // Wherever the window system left it, the program is active first.
    simulateApplicationActivation(true);
    processEvents();
    // This makes sure scrolling is running before the program loses activation, so that the
    // suspension checked next can only come from the change.
    EXPECT_FALSE(window->View().IsSuspended());

    simulateApplicationActivation(false);
    processEvents();
    EXPECT_TRUE(window->View().IsSuspended()) << "another program is active: no edge scrolling";

    simulateApplicationActivation(true);
    processEvents();
    EXPECT_FALSE(window->View().IsSuspended()) << "back in the program: edge scrolling again";
}

TEST_F(MainWindowHelpTest, PaintingTheWindowDoesNotEraseItsBackground)
{
    Open();
    const Rect client = window->clientRect();
    ASSERT_GT(client.width(), 0);
    ASSERT_GT(client.height(), 0);
    // The colour serves as a marker: whatever erases or paints over the window's own surface
    // replaces it.
    window->frontSurface().fill(RGB(10, 200, 30));
    // Passing true asks for the background to be erased with the repaint, the case in which the
    // marker would be lost, and UpdateWindow then has the painting done without waiting for the
    // queue.
    window->Invalidate(true);
    window->UpdateWindow();
    processEvents();
    const Bitmap front = window->frontSurface();
    EXPECT_EQ(front.pixel(0, 0), RGB(10, 200, 30));
    // The last pixel lies at width - 1 and height - 1; the size checks at the start keep these
    // from being negative. Two opposite corners show that the marker survived at both ends of the
    // client area.
    EXPECT_EQ(front.pixel(client.width() - 1, client.height() - 1), RGB(10, 200, 30));
}
