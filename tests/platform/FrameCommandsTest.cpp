/*
 * Exercises a frame's menu bar, toolbar, accelerators and status panes, and the reading of the
 * resource files behind them. Simulated input goes in at one end and CommandFrame stands at the
 * other, recording what arrives and answering update requests from sets the test fills. The game
 * folder, string table and log paths are shared by the whole process, so the fixture switches them
 * before a test and puts them back after it. A test that wants its own folder must switch before
 * makeFrame(), because the frame reads its resources from the folder set at that moment.
 */
#include "PlatformTest.h"

#include "window/Application.h"
#include "window/FrameWindow.h"
#include "window/InputSimulator.h"
#include "window/ResourceTables.h"
#include "window/StringTable.h"

#include "GameFiles.h"
#include "Logging.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace platform;

namespace
{
// A frame that records the commands it runs and the updates it is asked
// for, with states the test sets.
class CommandFrame : public FrameWindow
{
public:
    // Ids in the order they were handled; an id listed in unhandled is not recorded.
    std::vector<unsigned> commands;
    std::vector<unsigned> updates;
    std::vector<unsigned> keys;
    // Ids reported as disabled. An id in neither this set nor checked counts as enabled and
    // unchecked.
    std::set<unsigned> disabled;
    std::set<unsigned> checked;
    // Replacement texts by id; an id without an entry keeps the text its state came with.
    std::map<unsigned, std::string> texts;
    std::set<unsigned> unhandled;

    bool OnCommand(unsigned id) override
    {
        if (unhandled.count(id))
            return false;
        commands.push_back(id);
        return true;
    }
    void OnUpdateCommand(unsigned id, CommandState& state) override
    {
        updates.push_back(id);
        // Both flags are set on each request, so taking an id out of a set restores the command at
        // the next update.
        state.enabled = !disabled.count(id);
        state.checked = checked.count(id) > 0;
        if (const auto it = texts.find(id); it != texts.end())
            state.text = it->second;
    }
    void OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override
    {
        keys.push_back(key);
        FrameWindow::OnKeyDown(key, repeat, flags);
    }
};

std::string readFile(const std::filesystem::path& path)
{
    // A file that cannot be opened yields an empty string, so a log nobody has written to yet
    // reads as "".
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A 24-bit BMP strip of 20x20 images, image i filled with colours[i] but
// for a white pixel at its top-left corner.
void writeStrip(const std::filesystem::path& path, const std::vector<ColorRef>& colours)
{
    const int width = static_cast<int>(colours.size()) * 20;
    const int height = 20;
    // Rounds a row up to a multiple of 4 bytes. Three images are 60 pixels or 180 bytes, and (180
    // + 3) / 4 * 4 stays 180.
    const int row = (width * 3 + 3) / 4 * 4;
    // The pixels follow 54 bytes of headers, 14 for the file and 40 for the image. Three images
    // make 54 + 180 * 20 = 3654 bytes. Header fields not set below stay 0.
    std::vector<std::uint8_t> bytes(54 + static_cast<std::size_t>(row * height), 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, static_cast<std::uint32_t>(bytes.size()));
    // Where the pixels begin; it has to agree with the 54 used for the buffer size and in the loop
    // below.
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    bytes[26] = 1;
    bytes[28] = 24;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Rows bottom-up: file row 0 is the image's last line.
            const bool corner = (x % 20) == 0 && y == height - 1;
            // x / 20 picks the image a column belongs to: column 45 lies in image 2. The corner
            // test is true at columns 0, 20, 40 and so on of the image's top line, one white pixel
            // per image.
            const ColorRef c = corner ? RGB(255, 255, 255) : colours[static_cast<std::size_t>(x / 20)];
            const std::size_t at = 54 + static_cast<std::size_t>(y * row + x * 3);
            bytes[at] = static_cast<std::uint8_t>(GetBValue(c));
            bytes[at + 1] = static_cast<std::uint8_t>(GetGValue(c));
            bytes[at + 2] = static_cast<std::uint8_t>(GetRValue(c));
        }
    // Binary mode keeps a byte of value 10 from being expanded on Windows. The temporary stream
    // closes at the end of the statement, so the file is complete when the function returns.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// Frames on the shipped resources of the game folder, or on a game folder
// of the test's own; log lines go to a file of the test's own.
class FrameCommandsTest : public PlatformTest
{
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // Taken before the folder is switched, so that TearDown can put it back.
        m_saved = GameFiles::Game().Root();
        GameFiles::SetGameFolder(std::filesystem::path(TORVALE_BINARY_DIR) / "game");
        // The strings are loaded apart from the folder setting, so a new folder takes effect on
        // them only through a reload.
        ASSERT_TRUE(StringTable::reload());
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        m_root = std::filesystem::path(TORVALE_BINARY_DIR) / "test-frame-commands" / test;
        // Emptied first: a log left by an earlier run could otherwise satisfy or spoil the checks
        // on log(). The resources folder is made at once because writing a file does not create
        // its directory.
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root / "resources");
        SetLogPaths((m_root / "torvale.log").string(), (m_root / "error.log").string(), "");
    }
    void TearDown() override
    {
        SetLogPaths("", "", "");
        GameFiles::SetGameFolder(m_saved);
        // Comes after the folder is restored, so that the table again holds the strings of that
        // folder.
        StringTable::reload();
    }

    // A frame with the shipped menu, accelerators and toolbar layouts, the
    // complete toolbar and two status panes.
    void makeFrame(CommandFrame& frame)
    {
        // A failed ASSERT returns from this helper only; the calling test carries on with a frame
        // that is partly set up.
        ASSERT_TRUE(frame.createFrame("Torvale", {0, 0, 1200, 700}, true));
        ASSERT_TRUE(frame.loadMenu("MainMenu"));
        ASSERT_TRUE(frame.loadAccelerators("ProgramAccel"));
        ASSERT_TRUE(frame.loadToolbarLayouts("Toolbar"));
        // Needs the layouts loaded just above; without them setToolbarLayout() returns false.
        // Layout 3 has 39 entries, separators included.
        ASSERT_TRUE(frame.setToolbarLayout(3));
        // One width makes two panes: pane 0 takes the room left over, pane 1 is 50 wide.
        frame.setStatusPanes({50});
        processEvents();
    }

    // The test's own game folder, with the shipped text resources.
    void useOwnGameFolder()
    {
        const std::filesystem::path shipped = std::filesystem::path(TORVALE_SOURCE_DIR) / "resources";
        // Only text files are copied; a test that wants button images adds them with writeStrip().
        // copy_file throws if the target exists, so this can run once per test, on the folder
        // SetUp has emptied.
        for (const char* name : {"MainMenu.menu", "ProgramAccel.accel", "Toolbar.toolbar", "Strings.strings"})
            std::filesystem::copy_file(shipped / name, m_root / "resources" / name);
        GameFiles::SetGameFolder(m_root);
        StringTable::reload();
    }

    // Reads the file anew at each call, so lines logged since the last call are included.
    std::string log() const { return readFile(m_root / "torvale.log"); }

    // The game folder in force before the test.
    std::filesystem::path m_saved;
    // The test's own folder, named after the test; it holds the logs and a resources folder.
    std::filesystem::path m_root;
};
} // namespace

TEST_F(FrameCommandsTest, TheMenuBarIsBuiltAsTheFileSays)
{
    CommandFrame frame;
    makeFrame(frame);
    const MenuResource menu = frame.menu();
    // Compares the frame's menu with a second, separate load of the same file, so a difference
    // points to the building of the bar.
    EXPECT_EQ(menu, ResourceTables::loadMenu("MainMenu"));
    ASSERT_FALSE(menu.empty());
    EXPECT_EQ(menu.front().text, "File");
    // The trailing space belongs to the text and must survive the loading.
    EXPECT_EQ(frame.menuItemText(1408), "About ");
    // This item sits in the popup Shade inside View; the lookup by id goes down into nested
    // popups.
    EXPECT_EQ(frame.menuItemText(805), "Reachable Hexes");
}

TEST_F(FrameCommandsTest, ItemsAreRenamedAndRemovedById)
{
    CommandFrame frame;
    makeFrame(frame);
    // An ampersand usually marks a menu's shortcut letter in Windows; here it has to come back as
    // it was set.
    EXPECT_TRUE(frame.setMenuItemText(1000, "Red & Blue (Manual)"));
    EXPECT_EQ(frame.menuItemText(1000), "Red & Blue (Manual)");
    EXPECT_TRUE(frame.setMenuItemText(403, "Attempt Banzai Charge"));
    EXPECT_EQ(frame.menuItemText(403), "Attempt Banzai Charge");

    for (unsigned id : {713u, 714u, 1304u, 1305u, 606u})
    {
        EXPECT_TRUE(frame.removeMenuItem(id)) << id;
        EXPECT_FALSE(frame.hasMenuItem(id)) << id;
    }
    EXPECT_FALSE(frame.removeMenuItem(713)) << "an item is removed once";
    // An unknown id is refused, and asking for its text gives an empty string.
    EXPECT_FALSE(frame.setMenuItemText(4321, "none"));
    EXPECT_EQ(frame.menuItemText(4321), "");

    // The rest of the menu is untouched.
    MenuResource expected = ResourceTables::loadMenu("MainMenu");
    // A std::function, because the lambda has to call itself for nested popups. At each level it
    // drops the removed items, renames the two changed ones and then descends. Its ids must match
    // those used on the frame above.
    std::function<void(std::vector<MenuEntry>&)> edit = [&](std::vector<MenuEntry>& entries) {
        std::erase_if(entries, [](const MenuEntry& e) {
            // Testing the kind first keeps a popup or separator from being erased for the value of
            // its id.
            return e.kind == MenuEntry::Kind::Item && (e.id == 713 || e.id == 714 || e.id == 1304 || e.id == 1305 ||
                                                       e.id == 606);
        });
        for (MenuEntry& e : entries)
        {
            if (e.id == 1000)
                e.text = "Red & Blue (Manual)";
            if (e.id == 403)
                e.text = "Attempt Banzai Charge";
            edit(e.entries);
        }
    };
    edit(expected);
    // The whole tree is compared, so order, separators and nesting are covered as well as the
    // texts.
    EXPECT_EQ(frame.menu(), expected);
}

TEST_F(FrameCommandsTest, MenuToolbarAndAcceleratorsAllReachOnCommand)
{
    struct Row
    {
        const char* source;
        // Performs the input and tells whether it could be done. The key rows simply return true,
        // since for them the recorded command is the evidence.
        std::function<bool(CommandFrame&)> act;
        unsigned id;
    };
    const std::vector<Row> rows = {
        {"menu item", [](CommandFrame& f) { return simulateMenuClick(f, 201); }, 201},
        {"nested menu item", [](CommandFrame& f) { return simulateMenuClick(f, 805); }, 805},
        {"toolbar button", [](CommandFrame& f) { return simulateToolbarClick(f, 1503); }, 1503},
        {"digit key", [](CommandFrame& f) { simulateKey(f, '1', true); return true; }, 712},
        {"keypad digit", [](CommandFrame& f) { simulateKey(f, VK_NUMPAD0 + 4, true); return true; }, 304},
        {"keypad digit with its flag", [](CommandFrame& f) { simulateKey(f, '7', true, false, MK_KEYPAD); return true; },
         1604},
        {"function key", [](CommandFrame& f) { simulateKey(f, VK_F1 + 9, true); return true; }, 1406},
        {"letter", [](CommandFrame& f) { simulateKey(f, 'J', true); return true; }, 708},
        {"Alt and a letter", [](CommandFrame& f) { simulateKey(f, 'O', true, false, MK_ALT); return true; }, 903},
        {"Ctrl and a letter", [](CommandFrame& f) { simulateKey(f, 'N', true, false, MK_CONTROL); return true; },
         1503},
        {"Ctrl, Alt and a letter",
         [](CommandFrame& f) { simulateKey(f, 'T', true, false, MK_CONTROL | MK_ALT); return true; }, 1706},
        {"a held key repeats", [](CommandFrame& f) { simulateKey(f, 'R', true, true); return true; }, 303},
        {"command()", [](CommandFrame& f) { return f.command(1213); }, 1213},
    };
    for (const Row& row : rows)
    {
        // A frame of its own for each row, so that the command list must hold exactly one id.
        CommandFrame frame;
        makeFrame(frame);
        EXPECT_TRUE(row.act(frame)) << row.source;
        // Lets a command that was posted rather than called arrive before the list is read.
        processEvents();
        EXPECT_EQ(frame.commands, std::vector<unsigned>{row.id}) << row.source;
        EXPECT_TRUE(frame.keys.empty()) << row.source << ": an accelerator key never reaches OnKeyDown";
    }
}

TEST_F(FrameCommandsTest, ARightClickOnTheMenuBarOrTheToolbarOpensNoMenu)
{
    struct Row
    {
        const char* where;
        FrameBar bar;
        // Position along the bar; the negative values are the spots past the last entry.
        int x;
    };
    const std::vector<Row> rows = {
        {"the menu bar's first menu", FrameBar::MenuBar, 8},
        {"the menu bar beyond its last menu", FrameBar::MenuBar, -4},
        {"the toolbar's first button", FrameBar::Toolbar, 10},
        {"the toolbar beyond its last button", FrameBar::Toolbar, -2},
    };
    for (const Row& row : rows)
    {
        CommandFrame frame;
        makeFrame(frame);
        ASSERT_TRUE(simulateBarRightClick(frame, row.bar, row.x)) << row.where;
        processEvents();
        EXPECT_FALSE(popupMenuOpen()) << row.where;
        // This pass over the list matters for the end of the loop as well: the toolbar click there
        // must leave 1503 as the sole entry.
        EXPECT_TRUE(frame.commands.empty()) << row.where << ": a right click runs no command";
        // The next click goes where the player clicks.
        EXPECT_TRUE(simulateToolbarClick(frame, 1503)) << row.where;
        processEvents();
        EXPECT_EQ(frame.commands, std::vector<unsigned>{1503}) << row.where;
    }
}

TEST_F(FrameCommandsTest, KeysWithoutAnAcceleratorReachOnKeyDown)
{
    CommandFrame frame;
    makeFrame(frame);
    // Each pair is a key and its modifier flags. Several differ from a working accelerator by one
    // detail, such as Ctrl+O beside Alt+O.
    const std::vector<std::pair<unsigned, unsigned>> keys = {
        {VK_NUMPAD0 + 5, 0},     // keypad 5 has none
        {'5', 0},                // nor the digit 5
        {'Q', 0},                // a letter without one
        {'A', MK_SHIFT},         // no accelerator uses Shift
        {'O', MK_CONTROL},       // Ctrl+O is none; Alt+O is
        {VK_ESCAPE, 0},          // the layers' own keys
        {VK_LEFT, 0},
    };
    // The arguments after the key are pressed, repeated and the modifier flags.
    for (const auto& [key, flags] : keys)
        simulateKey(frame, key, true, false, flags);
    EXPECT_TRUE(frame.commands.empty());
    // Built from the keys alone, because OnKeyDown records the key and not its modifiers; 'A' with
    // Shift is expected as plain 'A'.
    std::vector<unsigned> expected;
    for (const auto& k : keys)
        expected.push_back(k.first);
    EXPECT_EQ(frame.keys, expected);
}

TEST_F(FrameCommandsTest, AcceleratorsDoNotFireWhileATextFieldHasTheFocus)
{
    CommandFrame frame;
    makeFrame(frame);
    SimulatedTextField field(frame, {10, 10, 200, 30});
    field.focus();
    ASSERT_TRUE(field.hasFocus());
    // With the focus on the frame, A, Ctrl+N and 1 would run 402, 1503 and 712. Here A and 1
    // become text, while Ctrl+N and F1 add nothing, which leaves "a1".
    field.type('A');
    field.type('N', MK_CONTROL);
    field.type('1');
    field.type(VK_F1);
    EXPECT_TRUE(frame.commands.empty());
    EXPECT_EQ(field.text(), "a1") << "the letters and digits are typed into the field";

    // Elsewhere in the frame the same keys act again.
    frame.setFocus();
    simulateKey(frame, 'A', true);
    EXPECT_EQ(frame.commands, std::vector<unsigned>{402});
}

TEST_F(FrameCommandsTest, ADisabledCommandRunsFromNowhere)
{
    CommandFrame frame;
    makeFrame(frame);
    // Chosen to cover the different routes: 201 is in the menu and on the toolbar, 1503 is a
    // button, 402 is the key A and 712 the key 1.
    frame.disabled = {201, 1503, 402, 712};
    // The buttons take on the new states only when the frame asks for them, which this call makes
    // it do.
    frame.updateCommandUI();
    EXPECT_FALSE(toolbarButtonEnabled(frame, 201));
    EXPECT_TRUE(toolbarButtonEnabled(frame, 1705));

    // True here means that the item was found and clicked, not that its command ran. The menu
    // stays open afterwards, so it is closed explicitly below.
    EXPECT_TRUE(simulateMenuClick(frame, 201));
    EXPECT_FALSE(menuItemEnabled(frame, 201)) << "the item was greyed when its menu opened";
    simulateMenuClose(frame);
    EXPECT_TRUE(simulateToolbarClick(frame, 201));
    EXPECT_TRUE(simulateToolbarClick(frame, 1503));
    simulateKey(frame, 'A', true);
    simulateKey(frame, '1', true);
    // A direct call is held to the same state as menu, toolbar and keys.
    EXPECT_FALSE(frame.command(201));
    processEvents();
    EXPECT_TRUE(frame.commands.empty());
    EXPECT_TRUE(frame.keys.empty()) << "a disabled accelerator still takes its key";

    // Enabled again, the same paths run it.
    frame.disabled.clear();
    frame.updateCommandUI();
    // The menu would ask for the state again on opening, but the button needed the
    // updateCommandUI() above to be enabled.
    EXPECT_TRUE(simulateMenuClick(frame, 201));
    EXPECT_TRUE(simulateToolbarClick(frame, 201));
    simulateKey(frame, 'A', true);
    EXPECT_TRUE(frame.command(201));
    processEvents();
    // In order: the menu click, the toolbar click, the key A as 402, and the direct call.
    EXPECT_EQ(frame.commands, (std::vector<unsigned>{201, 201, 402, 201}));
}

TEST_F(FrameCommandsTest, CommandTellsWhetherItWasHandled)
{
    CommandFrame frame;
    makeFrame(frame);
    frame.unhandled = {1402};
    // False because OnCommand returned false; the frame passes the handler's answer on.
    EXPECT_FALSE(frame.command(1402));
    EXPECT_TRUE(frame.command(1401));
    EXPECT_FALSE(frame.command(0));
    // CommandFrame would have accepted and recorded 0, so its absence shows that the frame turns 0
    // away before OnCommand. In the toolbar's entries 0 stands for a separator.
    EXPECT_EQ(frame.commands, std::vector<unsigned>{1401});
}

TEST_F(FrameCommandsTest, AMenuIsUpdatedJustBeforeItShows)
{
    CommandFrame frame;
    makeFrame(frame);
    frame.checked = {803};
    frame.disabled = {805};
    frame.texts[801] = "Visible Hexes (on)";
    frame.updates.clear();
    // The path names popups by their texts, outermost first.
    ASSERT_TRUE(simulateMenuOpen(frame, "View/Shade"));
    // Takes the last five requests only, since opening View on the way to Shade may ask for other
    // ids first. Their order is that of the items in the popup.
    std::vector<unsigned> shade(frame.updates.end() - 5, frame.updates.end());
    EXPECT_EQ(shade, (std::vector<unsigned>{801, 802, 803, 804, 805}));
    EXPECT_TRUE(menuItemChecked(frame, 803));
    EXPECT_FALSE(menuItemChecked(frame, 802));
    EXPECT_FALSE(menuItemEnabled(frame, 805));
    EXPECT_TRUE(menuItemEnabled(frame, 804));
    EXPECT_EQ(frame.menuItemText(801), "Visible Hexes (on)");
    simulateMenuClose(frame);

    // The next time it opens it shows the states of then.
    frame.checked.clear();
    frame.disabled.clear();
    // No updateCommandUI() comes before this: opening the popup is itself what fetches the states.
    ASSERT_TRUE(simulateMenuOpen(frame, "View/Shade"));
    EXPECT_FALSE(menuItemChecked(frame, 803));
    EXPECT_TRUE(menuItemEnabled(frame, 805));
    simulateMenuClose(frame);
    // A path whose last popup does not exist opens nothing and returns false.
    EXPECT_FALSE(simulateMenuOpen(frame, "View/Nothing"));
}

TEST_F(FrameCommandsTest, CommandStateStartsFromTheMenuText)
{
    CommandFrame frame;
    makeFrame(frame);
    CommandState state = frame.commandState(1008);
    EXPECT_TRUE(state.enabled);
    EXPECT_FALSE(state.checked);
    // CommandFrame has no replacement text for this id, so what is seen is the text the frame
    // filled in from the menu item.
    EXPECT_EQ(state.text, "Activate A/I");
    frame.checked = {1008};
    frame.disabled = {1503};
    // commandState() asks the handler anew at each call, so the sets changed since the first call
    // already count.
    EXPECT_TRUE(frame.commandState(1008).checked);
    EXPECT_FALSE(frame.commandState(1503).enabled);
    EXPECT_EQ(frame.commandState(1601).text, "") << "a command without an item has no text";

    frame.updateCommandUI();
    // The checked state reaches the button through updateCommandUI(); 1705, which is not in the
    // set, stays unchecked.
    EXPECT_TRUE(toolbarButtonChecked(frame, 1008));
    EXPECT_FALSE(toolbarButtonChecked(frame, 1705));
    EXPECT_FALSE(toolbarButtonEnabled(frame, 1503));
}

TEST_F(FrameCommandsTest, FlyByPromptsShowWhileThePointerRestsAndGoBackAfterwards)
{
    CommandFrame frame;
    makeFrame(frame);
    // "Ready" is what pane 0 shows when no message has been set.
    EXPECT_EQ(frame.paneText(0), "Ready");

    ASSERT_TRUE(simulateMenuHover(frame, 101));
    EXPECT_EQ(frame.paneText(0), "Start new scenario");
    // Moves straight from one item to another without closing the menu; the new prompt replaces
    // the old one.
    ASSERT_TRUE(simulateMenuHover(frame, 803));
    EXPECT_EQ(frame.paneText(0), "Command Radius");
    simulateMenuClose(frame);
    EXPECT_EQ(frame.paneText(0), "Ready");

    ASSERT_TRUE(simulateToolbarHover(frame, 201));
    EXPECT_EQ(frame.paneText(0), "Advance scenario to next turn");
    // The false argument takes the pointer off the button.
    ASSERT_TRUE(simulateToolbarHover(frame, 201, false));
    EXPECT_EQ(frame.paneText(0), "Ready");

    // A message in pane 0 comes back after the prompt, and pane 1 keeps its text.
    frame.setPaneText(0, "Turn 3 of 12");
    frame.setPaneText(1, "(4, 7)");
    ASSERT_TRUE(simulateToolbarHover(frame, 1503));
    EXPECT_EQ(frame.paneText(0), "Advance hot-spot to next available unit");
    EXPECT_EQ(frame.paneText(1), "(4, 7)");
    ASSERT_TRUE(simulateToolbarHover(frame, 1503, false));
    // The prompt covers the message without overwriting it, so the text set before the hover comes
    // back and not "Ready".
    EXPECT_EQ(frame.paneText(0), "Turn 3 of 12");
    // Setting an empty text takes the message away, and the idle text returns.
    frame.setPaneText(0, "");
    EXPECT_EQ(frame.paneText(0), "Ready");
}

TEST_F(FrameCommandsTest, StatusPanesHaveTheirWidths)
{
    CommandFrame frame;
    makeFrame(frame);
    EXPECT_EQ(frame.statusPaneCount(), 2);
    const Rect pane0 = frame.paneRect(0);
    const Rect pane1 = frame.paneRect(1);
    EXPECT_EQ(pane1.width(), 50);
    // The frame is 1200 wide, so even after the 50 of pane 1 and the borders well over 1000
    // remain.
    EXPECT_GT(pane0.width(), 1000) << "pane 0 takes the rest of the bar";
    EXPECT_LE(pane0.right, pane1.left);
    EXPECT_GT(pane0.height(), 0);
    // Asking for a pane that does not exist gives an empty rectangle.
    EXPECT_EQ(frame.paneRect(2).width(), 0);
    const Rect bar = frame.statusBarRect();
    EXPECT_EQ(bar.width(), frame.toolbarRect().width());
    EXPECT_EQ(frame.clientRect().height(), bar.top - frame.toolbarRect().bottom)
        << "the client area lies between the toolbar and the status bar";
    // A text for a pane that does not exist is dropped, and reading it back gives an empty string.
    frame.setPaneText(5, "nowhere");
    EXPECT_EQ(frame.paneText(5), "");
}

TEST_F(FrameCommandsTest, AFixedPaneGrowsToShowATextWiderThanItselfAndKeepsThatWidth)
{
    CommandFrame frame;
    makeFrame(frame);
    frame.setPaneText(1, "(1, 2)");
    processEvents();
    EXPECT_EQ(frame.paneRect(1).width(), 50) << "a text that fits leaves the pane as it was";
    frame.setPaneText(1, "(123, 456) (123, 456)");
    processEvents();
    // The exact width depends on the font, so the test compares widths with each other and not
    // with fixed numbers.
    const int wide = frame.paneRect(1).width();
    EXPECT_GT(wide, 50) << "a text wider than the pane widens it";
    frame.setPaneText(1, "(123, 456) (123, 456) (123, 456) (123, 456)");
    processEvents();
    const int wider = frame.paneRect(1).width();
    // wide - 50 is the first growth. Had the pane gone from 50 to 80, it would now have to pass
    // 110. The text is about twice as long, so growth by a fixed step would fail here.
    EXPECT_GT(wider, wide + (wide - 50)) << "the pane follows the width its text needs";
    EXPECT_LE(frame.paneRect(0).right, frame.paneRect(1).left) << "pane 0 gives up the room";
    frame.setPaneText(1, "(1, 2)");
    processEvents();
    EXPECT_EQ(frame.paneRect(1).width(), wider) << "the pane does not shrink back and jitter";
}

TEST_F(FrameCommandsTest, ToolbarRowsBreakAtTheWrapFlags)
{
    CommandFrame frame;
    makeFrame(frame);
    const std::vector<unsigned> entries = frame.toolbarEntries();
    // Buttons and separators together; the indices used further down depend on this count.
    ASSERT_EQ(entries.size(), 39u);
    EXPECT_EQ(frame.toolbarRowCount(), 1);
    // Entries side by side: 27 for a button, 8 for a separator.
    int x = frame.toolbarEntryRect(0).left;
    const int top = frame.toolbarEntryRect(0).top;
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const Rect r = frame.toolbarEntryRect(i);
        // x carries the right edge of the entry before, so this also proves that entries touch
        // without a gap.
        EXPECT_EQ(r.left, x) << i;
        EXPECT_EQ(r.top, top) << i;
        // An id of 0 marks a separator.
        EXPECT_EQ(r.width(), entries[i] == 0 ? 8 : 27) << i;
        EXPECT_EQ(r.height(), 26) << i;
        x = r.right;
    }
    const int oneRow = frame.toolbarRect().height();

    // Breaks after the separators at 14 and 31.
    std::vector<bool> wraps(entries.size(), false);
    // Guards the assumption that the two flagged entries are separators, in case the shipped
    // layout changes.
    ASSERT_EQ(entries[14], 0u);
    ASSERT_EQ(entries[31], 0u);
    wraps[14] = true;
    wraps[31] = true;
    frame.setToolbarWraps(wraps);
    processEvents();
    // The rows are entries 0 to 14, 15 to 31 and 32 to 38.
    EXPECT_EQ(frame.toolbarRowCount(), 3);
    EXPECT_EQ(frame.toolbarWraps(), wraps);
    const int left = frame.toolbarEntryRect(0).left;
    EXPECT_EQ(frame.toolbarEntryRect(15).left, left);
    // One row lower, by the 26 of an entry's height; the third row is at 52.
    EXPECT_EQ(frame.toolbarEntryRect(15).top, top + 26);
    EXPECT_EQ(frame.toolbarEntryRect(14).top, top) << "the flagged entry ends its row";
    EXPECT_EQ(frame.toolbarEntryRect(32).left, left);
    EXPECT_EQ(frame.toolbarEntryRect(32).top, top + 52);
    EXPECT_EQ(frame.toolbarEntryRect(38).top, top + 52);
    // Two more rows of 26 are added, while the bar's own margins stay as they were with one row.
    EXPECT_EQ(frame.toolbarRect().height(), oneRow + 52);

    // A shorter flag list leaves the rest clear; a new layout starts without wraps.
    frame.setToolbarWraps({false, true});
    // The flag at index 1 ends the first row after two entries. The earlier breaks at 14 and 31
    // are gone, or there would be four rows.
    EXPECT_EQ(frame.toolbarRowCount(), 2);
    EXPECT_EQ(frame.toolbarEntryRect(2).top, top + 26);
    ASSERT_TRUE(frame.setToolbarLayout(1));
    EXPECT_EQ(frame.toolbarEntries().size(), 26u);
    EXPECT_EQ(frame.toolbarRowCount(), 1);
    EXPECT_EQ(frame.toolbarLayout(), 1);
    // A layout that does not exist is refused, but the current one is not kept: the toolbar is
    // left empty and the layout number falls to 0.
    EXPECT_FALSE(frame.setToolbarLayout(7));
    EXPECT_TRUE(frame.toolbarEntries().empty());
    EXPECT_EQ(frame.toolbarLayout(), 0);
}

TEST_F(FrameCommandsTest, ButtonsShowTheirStripImageAndTooltip)
{
    // Has to come before makeFrame(), so that the toolbar looks for its strip in the test's
    // folder.
    useOwnGameFolder();
    // Layout 1 wants 21 images; the probe strip has distinct colours.
    std::vector<ColorRef> colours;
    // From (0, 200, 40) for image 0 to (200, 100, 40) for image 20. The components stay within a
    // byte and no two images are alike, so a button showing its neighbour's image is caught.
    for (int i = 0; i < 21; ++i)
        colours.push_back(RGB(10 * i, 200 - 5 * i, 40));
    writeStrip(m_root / "resources" / "Toolbar1.bmp", colours);

    CommandFrame frame;
    makeFrame(frame);
    ASSERT_TRUE(frame.setToolbarLayout(1));
    // Counts buttons only. The strip has no image for a separator, so the index must not move on
    // for an entry of 0.
    std::size_t image = 0;
    for (unsigned id : frame.toolbarEntries())
    {
        if (id == 0)
            continue;
        const Bitmap picture = toolbarButtonImage(frame, id);
        ASSERT_EQ(picture.width(), 20) << id;
        // The middle of the image, far from the white corner that writeStrip() puts in.
        EXPECT_EQ(picture.pixel(10, 10), colours[image]) << "button " << id << " shows image " << image;
        EXPECT_NE(picture.pixel(0, 0), RGB(255, 255, 255)) << "white shows as the button face";
        EXPECT_EQ(toolbarButtonTooltip(frame, id), StringTable::tooltip(id)) << id;
        ++image;
    }
    // Layout 1 has 26 entries, so the other five are separators.
    EXPECT_EQ(image, 21u);
    EXPECT_EQ(toolbarButtonTooltip(frame, 1401), "") << "layout 1 has no help button";
    // A strip with an image for every button must leave no complaint in the log.
    EXPECT_EQ(log().find("Toolbar1.bmp"), std::string::npos) << log();
}

TEST_F(FrameCommandsTest, AMissingOrShortStripIsLoggedAndTheButtonsStayBlank)
{
    useOwnGameFolder();
    struct Row
    {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        // Text that must appear in the log, in words that tell the three failures apart.
        const char* logged;
    };
    const std::vector<Row> rows = {
        {"missing", [](const std::filesystem::path&) {}, "resources/Toolbar2.bmp not found"},
        {"not a bitmap", [](const std::filesystem::path& p) { std::ofstream(p) << "no picture here"; },
         "resources/Toolbar2.bmp is no BMP file"},
        {"too few images",
         [](const std::filesystem::path& p) { writeStrip(p, std::vector<ColorRef>(3, RGB(1, 2, 3))); },
         "holds 3 images of 20x20 for 27 buttons"},
    };
    for (const Row& row : rows)
    {
        const std::filesystem::path strip = m_root / "resources" / "Toolbar2.bmp";
        // Removed so that the first row really finds no strip and a later one does not inherit the
        // file of the row before.
        std::filesystem::remove(strip);
        // Starts the log afresh; otherwise a line from an earlier row could satisfy the check.
        std::filesystem::remove(m_root / "torvale.log");
        row.make(strip);
        CommandFrame frame;
        makeFrame(frame);
        // Succeeds in spite of the bad strip: the images are not a condition for the layout.
        ASSERT_TRUE(frame.setToolbarLayout(2)) << row.name;
        EXPECT_EQ(frame.toolbarEntries().size(), 32u) << row.name;
        EXPECT_NE(log().find(row.logged), std::string::npos) << row.name << ": " << log();
        // The blank picture keeps the full width of 20, so the button does not collapse.
        EXPECT_EQ(toolbarButtonImage(frame, 903).width(), 20) << row.name << ": a blank button is still there";
        // The buttons still work.
        EXPECT_TRUE(simulateToolbarClick(frame, 903)) << row.name;
        EXPECT_EQ(frame.commands, std::vector<unsigned>{903}) << row.name;
    }
}

TEST_F(FrameCommandsTest, MissingOrMalformedResourcesAreLoggedAndTheFrameGoesOn)
{
    GameFiles::SetGameFolder(m_root);
    // The unknown word stands on the third line, the number the logged message must give.
    std::ofstream(m_root / "resources" / "MainMenu.menu") << "popup \"File\"\n  item 101 \"New...\"\n  bogus\nend\n";
    CommandFrame frame;
    ASSERT_TRUE(frame.createFrame("Torvale", {0, 0, 600, 400}, true));
    // The popup and its item from the good lines are still there afterwards.
    EXPECT_TRUE(frame.loadMenu("MainMenu")) << "a bad line drops only that line";
    EXPECT_TRUE(frame.hasMenuItem(101));
    EXPECT_NE(log().find("resources/MainMenu.menu, line 3: unknown entry \"bogus\""), std::string::npos) << log();

    EXPECT_FALSE(frame.loadAccelerators("ProgramAccel"));
    EXPECT_TRUE(frame.accelerators().empty());
    EXPECT_FALSE(frame.loadToolbarLayouts("Toolbar"));
    // With no layouts loaded there is nothing to choose, so a number that is valid elsewhere is
    // refused here.
    EXPECT_FALSE(frame.setToolbarLayout(3));
    EXPECT_NE(log().find("resources/ProgramAccel.accel not found"), std::string::npos) << log();
    EXPECT_NE(log().find("resources/Toolbar.toolbar not found"), std::string::npos) << log();

    std::filesystem::remove(m_root / "resources" / "MainMenu.menu");
    EXPECT_FALSE(frame.loadMenu("MainMenu"));
    // A load that fails clears the menu shown before; the earlier bar does not stay up.
    EXPECT_TRUE(frame.menu().empty());
    simulateKey(frame, 'A', true);
    EXPECT_EQ(frame.keys, std::vector<unsigned>{'A'}) << "without accelerators keys go to the window";
    // Commands do not depend on the menu: 201 runs although no item for it exists.
    EXPECT_TRUE(frame.command(201));
    EXPECT_EQ(frame.commands, std::vector<unsigned>{201});
}

namespace
{
// The deepest popup nesting of a menu.
int menuDepth(const std::vector<MenuEntry>& entries)
{
    // Items at the top level count as 0. A popup holding only items gives 1, and one such as Shade
    // inside View makes it 2.
    int deepest = 0;
    for (const MenuEntry& e : entries)
        if (e.kind == MenuEntry::Kind::Popup)
            deepest = std::max(deepest, 1 + menuDepth(e.entries));
    return deepest;
}

// For 2 levels this gives two popup lines, the item 101 and two end lines, so the item lies in the
// innermost popup.
std::string nestedPopups(int levels)
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += "popup \"P\"\n";
    text += "item 101 \"Deep\"\n";
    for (int i = 0; i < levels; ++i)
        text += "end\n";
    return text;
}
} // namespace

// Resource files are held to their size before they are read and menus to
// a nesting depth; what is refused leaves no menu bar and says why.
TEST_F(FrameCommandsTest, OversizedEmptyOrTooDeeplyNestedResourceFilesAreRefused)
{
    GameFiles::SetGameFolder(m_root);
    const auto menuPath = m_root / "resources" / "MainMenu.menu";
    const auto stringsPath = m_root / "resources" / "Strings.strings";
    struct Row
    {
        const char* name;
        std::function<void()> make;
        bool menuShown;
        int depth;         // of the menu shown
        // A refused menu reports its reason through the error argument, while one that is still
        // shown has its complaint in the log.
        const char* reason; // in the menu's refusal, or in the log
    };
    const std::vector<Row> rows = {
        {"1 GiB menu file (sparse)",
         [&] {
             // The temporary stream is closed at the end of this statement, so its text is on disk
             // before the file is stretched. Resizing sets the length without the test writing a
             // gigabyte.
             std::ofstream(menuPath) << "popup \"File\"\n";
             std::filesystem::resize_file(menuPath, std::uintmax_t{1} << 30);
         },
         false, 0, "is larger than 1048576 bytes"},
        {"one byte over the bound",
         [&] {
             std::ofstream(menuPath) << "popup \"File\"\nitem 101 \"New\"\nend\n";
             std::filesystem::resize_file(menuPath, ResourceTables::kMaxFileSize + 1);
         },
         false, 0, "is larger than 1048576 bytes"},
        {"empty menu file", [&] { std::ofstream(menuPath) << ""; }, false, 0, "is empty"},
        {"comments only", [&] { std::ofstream(menuPath) << "# nothing\n\n"; }, false, 0, "holds no menu"},
        {"60,000 nested popups", [&] { std::ofstream(menuPath) << nestedPopups(60000); }, true,
         ResourceTables::kMaxMenuDepth, "popups nested deeper than 16 levels"},
        {"popups nested to the bound", [&] { std::ofstream(menuPath) << nestedPopups(ResourceTables::kMaxMenuDepth); },
         true, ResourceTables::kMaxMenuDepth, ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Both logs go, so that a message can only come from the row being run.
        std::filesystem::remove(m_root / "torvale.log");
        std::filesystem::remove(m_root / "error.log");
        row.make();
        CommandFrame frame;
        ASSERT_TRUE(frame.createFrame("Torvale", {0, 0, 600, 400}, true));
        std::string why;
        EXPECT_EQ(frame.loadMenu("MainMenu", &why), row.menuShown) << why;
        // For the 60,000 popups the menu is cut at the bound and still shown; the other refused
        // rows must leave no popup at all.
        EXPECT_EQ(menuDepth(frame.menu()), row.depth);
        if (!row.menuShown)
        {
            EXPECT_NE(why.find(row.reason), std::string::npos) << why;
        }
        else
        {
            EXPECT_NE(log().find(row.reason), std::string::npos) << log();
        }
        // Item 101 lies in the innermost popup. With 16 levels it is kept, with 60,000 it is lost
        // along with the levels past the bound.
        EXPECT_EQ(frame.hasMenuItem(101), std::string(row.name) == "popups nested to the bound");
    }

    // The string table: too large is refused unread and the program goes on
    // without its strings.
    std::ofstream(stringsPath) << "101 \"Start new scenario\"\n";
    std::filesystem::resize_file(stringsPath, std::uintmax_t{1} << 30);
    ResourceReport report;
    // The report carries the reason, as the table has no frame to pass it through.
    EXPECT_FALSE(StringTable::reload(&report));
    EXPECT_NE(report.error.find("Strings.strings is larger than 1048576 bytes"), std::string::npos) << report.error;
    // SetUp had loaded the shipped strings, so an empty answer shows that the refused reload also
    // dropped the earlier table and did not read the valid first line.
    EXPECT_EQ(StringTable::loadString(101), "");
}

TEST_F(FrameCommandsTest, AFileOfBadLinesListsTheFirstHundredAndCountsTheRest)
{
    std::string text = "popup \"File\"\n";
    for (int i = 0; i < 5000; ++i)
        text += "bogus\n";
    text += "end\n";
    ResourceReport report;
    // Parses from memory, without a file; the name given is used in the messages alone.
    const MenuResource menu = ResourceTables::parseMenu(text, "many.menu", &report);
    // The popup around the bad lines is kept.
    EXPECT_EQ(menu.size(), 1u);
    // 100 listed lines and one for the remainder, which counts 5000 - 100 = 4900.
    ASSERT_EQ(report.lines.size(), 101u);
    EXPECT_EQ(report.lines.back(), "many.menu: 4900 more bad lines not listed");
}

TEST_F(FrameCommandsTest, TheStatusPictureIsDrawnOverTheBar)
{
    CommandFrame frame;
    makeFrame(frame);
    // Filled with the colour to be left out, except for row 4, so one picture tests drawn and
    // omitted pixels alike.
    Bitmap picture(8, 8);
    picture.fill(RGB(255, 0, 255));
    for (int i = 0; i < 8; ++i)
        picture.setPixel(i, 4, RGB(200, 10, 10));
    const Rect pane0 = frame.paneRect(0);
    // An 8 by 8 area that starts 48 to the left of pane 0's right edge, well clear of the pane's
    // text.
    const Rect at{pane0.right - 48, pane0.top, pane0.right - 40, pane0.top + 8};
    frame.setStatusPicture(picture, at, RGB(255, 0, 255));
    processEvents();
    const Bitmap bar = statusBarImage(frame);
    ASSERT_FALSE(bar.isNull());
    // Column 3 of row 4, part of the coloured line. Pane rectangles and the bar's image share one
    // origin, so the same coordinates serve both.
    EXPECT_EQ(bar.pixel(at.left + 3, at.top + 4), RGB(200, 10, 10));
    EXPECT_NE(bar.pixel(at.left + 3, at.top + 2), RGB(255, 0, 255)) << "the transparent colour is left out";
    // An empty bitmap takes the picture away.
    frame.setStatusPicture(Bitmap(), at, 0);
    processEvents();
    EXPECT_NE(statusBarImage(frame).pixel(at.left + 3, at.top + 4), RGB(200, 10, 10));
}

TEST_F(FrameCommandsTest, APictureAtAPaneFollowsThePaneAsTheFrameResizes)
{
    CommandFrame frame;
    makeFrame(frame);
    // Taller than the bar: centred on the pane, cut off by the bar.
    Bitmap picture(16, 64);
    picture.fill(RGB(255, 0, 255));
    for (int y = 0; y < 64; ++y)
        picture.setPixel(5, y, RGB(10, 200, 10));
    // The 48 is the distance from the pane's right edge back to the picture's left edge.
    frame.setStatusPictureAtPane(picture, 0, 48, RGB(255, 0, 255));
    processEvents();
    Rect pane0 = frame.paneRect(0);
    Rect at = frame.statusPictureRect();
    EXPECT_EQ(at.left, pane0.right - 48);
    EXPECT_EQ(at.width(), 16);
    EXPECT_EQ(at.height(), 64);
    // Half of 64 is 32, so the picture's middle lies on the pane's middle and its top is above the
    // bar.
    EXPECT_EQ(at.top + 32, pane0.top + pane0.height() / 2);
    Bitmap bar = statusBarImage(frame);
    ASSERT_FALSE(bar.isNull());
    // Column 5 is the coloured one; column 4 beside it has the transparent colour and must not be
    // drawn.
    EXPECT_EQ(bar.pixel(at.left + 5, pane0.top + pane0.height() / 2), RGB(10, 200, 10));
    EXPECT_NE(bar.pixel(at.left + 4, pane0.top + pane0.height() / 2), RGB(255, 0, 255));

    const int wideRight = pane0.right;
    frame.moveFrame(rectOfSize(0, 0, 500, 400));
    processEvents();
    pane0 = frame.paneRect(0);
    // Makes sure that the pane's edge really moved, or the checks after it would prove nothing.
    ASSERT_LT(pane0.right, wideRight);
    // The picture was not set again after the resize: its place is worked out from the pane's
    // present edge.
    EXPECT_EQ(frame.statusPictureRect().left, pane0.right - 48);
    bar = statusBarImage(frame);
    EXPECT_EQ(bar.pixel(pane0.right - 48 + 5, pane0.top + pane0.height() / 2), RGB(10, 200, 10));

    frame.setStatusPictureAtPane(Bitmap(), 0, 48, 0);
    EXPECT_TRUE(frame.statusPictureRect().isEmpty());
    // A pane that is not there shows nothing.
    frame.setStatusPictureAtPane(picture, 7, 48, RGB(255, 0, 255));
    EXPECT_TRUE(frame.statusPictureRect().isEmpty());
}

TEST_F(FrameCommandsTest, TheFrameHearsOfItsFirstPaintOnceFromTheLoop)
{
    struct PaintFrame : CommandFrame
    {
        int painted = 0;
        void OnFramePainted() override { ++painted; }
    } frame;
    ASSERT_TRUE(frame.createFrame("Torvale", {0, 0, 600, 400}, true));
    frame.setStatusPanes({50});
    // Creating the frame must not call the handler itself; the call comes from the message loop.
    EXPECT_EQ(frame.painted, 0);
    // The first paint may take more than one round, so up to ten are allowed, and the loop stops
    // as soon as it is heard.
    for (int i = 0; i < 10 && frame.painted == 0; ++i)
        processEvents();
    EXPECT_EQ(frame.painted, 1);
    // A new text and a new size both make the frame paint again, and the count must stay at 1.
    frame.setPaneText(0, "again");
    frame.moveFrame(rectOfSize(0, 0, 500, 300));
    processEvents();
    processEvents();
    EXPECT_EQ(frame.painted, 1);
}

TEST_F(FrameCommandsTest, MinimisingAndRestoringTellTheWindow)
{
    struct SizeFrame : FrameWindow
    {
        std::vector<unsigned> sizes;
        // Records the type and does not call the base class, since only the notification matters
        // here.
        void OnSize(unsigned type, int, int) override { sizes.push_back(type); }
    } frame;
    ASSERT_TRUE(frame.createFrame("Torvale", {0, 0, 600, 400}, true));
    processEvents();
    // Drops the sizes reported while the frame was created, so what is read below comes from
    // minimising.
    frame.sizes.clear();
    frame.showFrame(FrameShow::Minimized);
    processEvents();
    EXPECT_EQ(frame.frameShow(), FrameShow::Minimized);
    ASSERT_FALSE(frame.sizes.empty());
    // Looks at the last notification only, so others before it do no harm.
    EXPECT_EQ(frame.sizes.back(), SIZE_MINIMIZED);
    frame.sizes.clear();
    frame.showFrame(FrameShow::Normal);
    processEvents();
    EXPECT_EQ(frame.frameShow(), FrameShow::Normal);
    ASSERT_FALSE(frame.sizes.empty()) << "back from the task bar the window hears of it";
    EXPECT_EQ(frame.sizes.back(), SIZE_RESTORED);
    // Has no result to check; the call just has to return on a restored frame.
    frame.flash();
}

TEST_F(FrameCommandsTest, TheBarsCanBeBuiltWhileTheFrameIsCreated)
{
    struct BuildingFrame : CommandFrame
    {
        // Called from within createFrame(), before it returns. By the Windows convention -1 makes
        // the creation fail, which the ASSERT on createFrame() below would show.
        int OnCreate() override
        {
            setStatusPanes({50});
            // The order counts on the toolbar: the layouts are loaded before one is chosen, and ||
            // stops at the first step that fails.
            if (!loadToolbarLayouts("Toolbar") || !setToolbarLayout(2) || !loadMenu("MainMenu") ||
                !loadAccelerators("ProgramAccel"))
                return -1;
            removeMenuItem(606);
            return 0;
        }
    } frame;
    ASSERT_TRUE(frame.createFrame("Torvale", {0, 0, 900, 600}, true));
    processEvents();
    EXPECT_EQ(frame.toolbarEntries().size(), 32u);
    EXPECT_FALSE(frame.hasMenuItem(606));
    EXPECT_EQ(frame.paneText(0), "Ready");
    EXPECT_TRUE(simulateToolbarClick(frame, 1501));
    EXPECT_TRUE(simulateMenuClick(frame, 1223));
    simulateKey(frame, 'Z', true);
    // The button 1501, the menu item 1223 and the key Z as 704: bars built this early are wired to
    // OnCommand like those of makeFrame().
    EXPECT_EQ(frame.commands, (std::vector<unsigned>{1501, 1223, 704}));
    EXPECT_GT(frame.clientRect().height(), 0);
    // The client area was fitted between the bars although they were there before the frame had
    // finished its creation.
    EXPECT_EQ(frame.clientRect().height(), frame.statusBarRect().top - frame.toolbarRect().bottom);
}
