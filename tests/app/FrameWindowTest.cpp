// The frame window and its Settings menu: settings read at creation and
// written at destruction, the toolbar by screen width, its rows, the status
// bar, the layout, the menu texts, every command's handler and the optional
// rules dialog.

#include "FrameFixture.h"

#include "MainWindow.h"
#include "MapStatus.h"
#include "OptionsMenu.h"
#include "RuleDialog.h"

#include "Control.h"
#include "UnitItem.h"

#include "system/Beep.h"
#include "system/Clock.h"
#include "window/InputSimulator.h"
#include "window/ResourceTables.h"
#include "window/StringTable.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <vector>

namespace
{

// Drives the frame through its commands, messages and stored options, and reads the result back
// from the view, the panel, the engine, the profile and the log. Make builds a plain OptionsMenu
// window in the shared member frame, and Close destroys it, which is the moment the settings are
// written. A test therefore sets options before Make and reads them back after Close. Tests that
// need a battle leave frame null and build a MainWindow of their own on the stack, with the
// dialogs of the start-up scripted beforehand.
class FrameWindowTest : public FrameFixture
{
protected:
    // The Settings layer in a window with a client area of the size.
    void Make(int width = 900, int height = 700)
    {
        // Assigning over a live frame would construct the new window object before the old one is
        // destroyed and writes its settings. Tests that need a second window call Close first to
        // keep the order of writing and reading.
        frame = std::make_unique<OptionsMenu>();
        // ASSERT_TRUE returns from the function it stands in, so Make has to return void and
        // cannot hand the window back as its result.
        ASSERT_TRUE(frame->createFrame("Torvale", platform::Rect{0, 0, width, height}, true));
        platform::processEvents();
    }
    // The window goes: the settings are written.
    void Close() { frame.reset(); }

    // The start-up of the demo battle asks how the sides play; the manual
    // side to move then sees its turn banner and command report.
    void ExpectTheStartUpPrompts()
    {
        // The answers have to be registered before the window handles the messages that start the
        // battle, so callers use this ahead of createFrame or CreateMainWindow. The order is that
        // of the prompts: side dialog, turn banner, report.
        prompts->expectDialog("ChooseDialog", platform::DialogScript().ok());
        prompts->expectDialog("BlankDialog", platform::DialogScript().ok());
        prompts->expectMessageBox("", IDOK, "Command Report");
    }
    // Handles messages until the window has started, 20 times at the most.
    static void ProcessEventsUntilStarted(MainWindow& window)
    {
        // The limit turns a window that does not start into a failed expectation in the caller
        // instead of a test that hangs. Nothing is checked here, so the caller tests HasStarted
        // itself.
        for (int i = 0; i < 20 && !window.HasStarted(); ++i)
            platform::processEvents();
    }
    // Handles messages until the caption is the battle's title, 20 times at
    // the most, and checks that it is.
    static void ExpectTheTitleInTheCaption(MainWindow& window)
    {
        // The loop ends either on a match or after 20 rounds without telling which. The comparison
        // after it decides the result and prints both texts on a failure.
        for (int i = 0; i < 20 && window.text() != window.Engine().Title().c_str(); ++i)
            platform::processEvents();
        EXPECT_EQ(window.text(), std::string(window.Engine().Title().c_str()));
    }

    // Null until Make. A test that does not call Close still has its window destroyed, and its
    // settings written, when the fixture object goes, which GoogleTest does after TearDown.
    std::unique_ptr<OptionsMenu> frame;
};

// --- Settings -----------------------------------------------------------------------------

struct Toggle
{
    // The menu command that flips the setting, its key in the "Options" section of the profile,
    // and the value a window uses when the key is absent.
    int id;
    const char* key;
    int defaultValue;
};

// The ids run without a gap from 1201 to 1222, one row to a toggle. The defaults are checked from
// two sides: as the first check mark of the menu item and as the value written by a window in
// which nothing was changed.
const Toggle kToggles[] = {
    {1201, "intro", 1},      {1202, "prompt", 1},      {1203, "beep", 1},      {1204, "blink", 1},
    {1205, "smooth", 0},     {1206, "auto", 1},        {1207, "wheel", 1},     {1208, "sound", 1},
    {1209, "background", 1}, {1210, "song", 1},        {1211, "outlines", 1},  {1212, "save", 1},
    {1213, "complete", 0},   {1214, "highlight", 0},   {1215, "encrypt", 0},   {1216, "ask", 0},
    {1217, "unload", 0},     {1218, "nato", 0},        {1219, "altlabels", 1}, {1220, "single", 1},
    {1221, "leaders", 0},    {1222, "altgraphics", 0},
};

// Goes once round the whole path of a setting for one toggle at a time. For "smooth", with default
// 0, the item starts unchecked, the command checks it, and closing the window writes 1.
TEST_F(FrameWindowTest, EverySettingsToggleFlipsItsCheckAndIsWrittenBack)
{
    for (const Toggle& t : kToggles)
    {
        SCOPED_TRACE(t.key);
        // With the profile empty, the first expectation sees the default and not something stored
        // earlier, such as the values the previous row's window wrote when it closed.
        platform::Profile::clear();
        Make();
        EXPECT_EQ(frame->commandState(t.id).checked, t.defaultValue != 0);
        EXPECT_TRUE(frame->command(t.id));
        EXPECT_EQ(frame->commandState(t.id).checked, t.defaultValue == 0);
        Close();
        EXPECT_EQ(Option(t.key), t.defaultValue == 0 ? 1 : 0);
    }
}

// Starts from the defaults and sends each view, panel or engine toggle once, so the expected value
// is the opposite of the default in kToggles: 1204 is on by default and ends false, 1214 is off by
// default and ends true.
TEST_F(FrameWindowTest, TogglesReachTheViewThePanelAndTheEngine)
{
    Make();
    frame->command(1204);
    EXPECT_FALSE(frame->View().BlinkHotSpot());
    // Smooth scrolling is the map view's own: off by default, on after the toggle.
    EXPECT_FALSE(frame->View().SmoothScroll());
    frame->command(1205);
    EXPECT_TRUE(frame->View().SmoothScroll());
    frame->command(1206);
    EXPECT_FALSE(frame->View().IsAutoScroll());
    frame->command(1211);
    EXPECT_FALSE(frame->View().ShowOutlines());
    frame->command(1214);
    EXPECT_TRUE(frame->View().AlternativeHighlighting());
    frame->command(1218);
    EXPECT_TRUE(frame->View().NatoSymbols());
    frame->command(1219);
    EXPECT_FALSE(frame->View().AltLabelStyle());
    frame->command(1220);
    EXPECT_FALSE(frame->Panel().SelectSingleUse());
    frame->command(1221);
    EXPECT_TRUE(frame->Engine().LeadersOnTop());
    // Alternate graphics: the view first, then the panel takes the view's value.
    frame->command(1222);
    EXPECT_TRUE(frame->View().AlternateGraphics());
    EXPECT_TRUE(frame->Panel().AlternateGraphics());
    // Background sounds off stops the background, on starts one.
    frame->PlayNextBackground();
    EXPECT_TRUE(frame->IsBackgroundPlaying());
    // Background sound is on by default, so the first 1209 switches it off and the second switches
    // it on. The second starts a sound by itself, with no further call of PlayNextBackground.
    frame->command(1209);
    EXPECT_FALSE(frame->IsBackgroundPlaying());
    frame->command(1209);
    EXPECT_TRUE(frame->IsBackgroundPlaying());
}

TEST_F(FrameWindowTest, AbsentSettingsTakeTheirDefaultsAndAreAllWritten)
{
    // Removes "intro" so that its default is tested along with the others. A value left in the
    // profile would be read and written back instead.
    platform::Profile::remove("Options", "intro");
    Make();
    Close();
    for (const Toggle& t : kToggles)
        EXPECT_EQ(Option(t.key), t.defaultValue) << t.key;
    // Settings without a row in kToggles. They too are written on closing when they were absent
    // before, with 0 as their default.
    for (const char* key : {"last", "initial", "company", "contours", "fast", "weapons"})
        EXPECT_EQ(Option(key), 0) << key;
    EXPECT_FALSE(platform::Profile::contains("Install", "sounds"));
    // An absent key is a normal case and takes its default silently. The warning is kept for
    // values that are present but unusable.
    EXPECT_EQ(ProgramLog().find("WARNING"), std::string::npos);
}

// The stored values differ from the defaults, so a holder that was not given its setting shows up.
// "outlines", for example, is 1 by default and stored here as 0.
TEST_F(FrameWindowTest, SettingsReadAtCreationReachTheirHolders)
{
    SetOption("blink", "0");
    SetOption("smooth", "1");
    SetOption("outlines", "0");
    SetOption("company", "1");
    SetOption("contours", "1");
    SetOption("nato", "1");
    SetOption("single", "0");
    SetOption("leaders", "5"); // any non-zero value is on
    SetOption("weapons", "2");
    SetOption("initial", "1");
    Make();
    EXPECT_FALSE(frame->View().BlinkHotSpot());
    EXPECT_TRUE(frame->View().SmoothScroll());
    EXPECT_FALSE(frame->View().ShowOutlines());
    EXPECT_TRUE(frame->View().CompanyMarkings());
    EXPECT_TRUE(frame->View().ShowContours());
    EXPECT_TRUE(frame->View().NatoSymbols());
    EXPECT_FALSE(frame->Panel().SelectSingleUse());
    EXPECT_TRUE(frame->Engine().LeadersOnTop());
    EXPECT_EQ(frame->View().WeaponsMode(), 2);
    EXPECT_EQ(frame->View().ViewMode(), 1);
    Close();
    // The on/off setting is reduced to 0 or 1 on its way through, so the 5 that was read is
    // written as 1. "weapons" is a mode with several values and keeps its 2.
    EXPECT_EQ(Option("leaders"), 1);
    EXPECT_EQ(Option("weapons"), 2);
}

// A stored text that cannot be taken as it stands, and the number the window writes for that key
// when it closes.
struct BadValue
{
    const char* key;
    const char* value;
    int written;
};

TEST_F(FrameWindowTest, SettingsThatAreNotIntegersOrOutOfRangeGiveTheDefaultOrTheLimitWithAWarning)
{
    // Two rules are mixed here. A text that is not an integer, or does not fit one, gives the
    // default: "yes" for "intro" gives 1. An integer outside the range goes to the nearer limit:
    // "initial" runs from 0 to 3, so 7 becomes 3 and -2 becomes 0, and "weapons" runs from 0 to 2,
    // so 9 becomes 2.
    const BadValue rows[] = {
        {"intro", "yes", 1},  {"smooth", "", 0},   {"sound", "1x", 1},   {"initial", "7", 3},
        {"initial", "-2", 0}, {"weapons", "9", 2}, {"weapons", "-1", 0}, {"wheel", "99999999999", 1},
    };
    for (const BadValue& row : rows)
    {
        SCOPED_TRACE(std::string(row.key) + "=" + row.value);
        platform::Profile::clear();
        // The log must go before the window is made. Otherwise the warning of an earlier row would
        // satisfy the search for "WARNING" in this one.
        std::filesystem::remove(m_logs / "torvale.log");
        SetOption(row.key, row.value);
        Make();
        Close();
        EXPECT_EQ(Option(row.key), row.written);
        const std::string log = ProgramLog();
        // For rows such as "1x" the default is 1 as well, so the written value alone would not
        // show whether the text was refused. The warning does.
        EXPECT_NE(log.find("WARNING"), std::string::npos) << log;
        // The warning has to name the setting as section and key, for example "Options/intro".
        EXPECT_NE(log.find(std::string("Options/") + row.key), std::string::npos) << log;
    }
}

TEST_F(FrameWindowTest, LastViewWritesTheCurrentViewAndAChosenViewIsWrittenAsChosen)
{
    // "Last View" keeps "initial" until exit, then the view in use is written.
    SetOption("initial", "1");
    Make();
    frame->command(1301);
    EXPECT_TRUE(frame->commandState(1301).checked);
    EXPECT_FALSE(frame->commandState(1303).checked);
    // Moves the view in use from the stored 1 to 0. The 0 written for "initial" can then only come
    // from the view at exit, not from the value read at the start.
    frame->View().SetViewMode(0, 0, 0);
    Close();
    EXPECT_EQ(Option("last"), 1);
    EXPECT_EQ(Option("initial"), 0);

    // A chosen initial view clears "Last View" and is written whatever the
    // view in use.
    Make();
    // This window was opened with "last" 1 and "initial" 0, as the first one left them. Command
    // 1303 stands for initial view 1, so the 1 written at the end differs from the view in use and
    // shows that the choice wins.
    frame->command(1303);
    EXPECT_FALSE(frame->commandState(1301).checked);
    EXPECT_TRUE(frame->commandState(1303).checked);
    EXPECT_FALSE(frame->commandState(1302).checked);
    Close();
    EXPECT_EQ(Option("last"), 0);
    EXPECT_EQ(Option("initial"), 1);
}

TEST_F(FrameWindowTest, FastIsWrittenExactlyWhenTheFireStepDelayIsZero)
{
    Make();
    // There is no command for "fast" in this test: the value is derived from the delay when the
    // window closes. A delay of 0 writes 1, and the 250 set further down writes 0.
    frame->SetFireStepDelay(0);
    Close();
    EXPECT_EQ(Option("fast"), 1);

    // Read as 1: the delays start at 0 and stay so.
    Make();
    EXPECT_EQ(frame->FireStepDelay(), 0);
    frame->SetFireStepDelay(250);
    Close();
    EXPECT_EQ(Option("fast"), 0);
}

TEST_F(FrameWindowTest, TheRuleMaskIsReadIntoTheEngine)
{
    SetOption("rules", "41");
    Make();
    // The text is read as a decimal number and arrives unchanged: 41 is bits 0, 3 and 5. Read as
    // hexadecimal it would have been 65.
    EXPECT_EQ(frame->Engine().RuleFlags(), 41u);
}

// --- Toolbar -----------------------------------------------------------------------------

// The three layouts, separators as 0.
const std::vector<unsigned> kLayout39 = {1705, 0,   101, 102, 103,  0,    201, 0,    305,  301, 302, 304, 303,
                                         306,  0,   401, 402, 502,  1008, 0,   1500, 1501, 709, 701, 703, 801,
                                         805,  705, 704, 708, 1503, 0,    902, 901,  904,  905, 903, 0,   1401};
// The 39-entry layout without 101, 102, 103 and their separator, without 704, and without the last
// separator and 1401: 39 - 4 - 1 - 2 = 32.
const std::vector<unsigned> kLayout32 = {1705, 0,   201, 0,    305, 301,  302,  304, 303, 306, 0,
                                         401,  402, 502, 1008, 0,   1500, 1501, 709, 701, 703, 801,
                                         805,  705, 708, 1503, 0,   902,  901,  904, 905, 903};
// The 32-entry layout less six buttons: 306, 1500, 1501, 709, 705 and 902. Its five separators
// stay.
const std::vector<unsigned> kLayout26 = {1705, 0, 201, 0,   305, 301, 302, 304,  303, 0,   401, 402, 502,
                                         1008, 0, 701, 703, 801, 805, 708, 1503, 0,   901, 904, 905, 903};

TEST_F(FrameWindowTest, TheToolbarLayoutFollowsTheScreenWidthAndTheCompleteSetting)
{
    struct Row
    {
        int width;
        bool complete;
        const std::vector<unsigned>* entries;
    };
    // The widths stand on both sides of each limit: up to 799 the frame takes 26 entries, from 800
    // to 1023 it takes 32, and from 1024 it takes 39. The complete setting gives the 39 entries
    // whatever the width, shown at 640 and 1023.
    const Row rows[] = {{799, false, &kLayout26}, {800, false, &kLayout32}, {1023, false, &kLayout32},
                        {1024, false, &kLayout39}, {640, true, &kLayout39},  {1023, true, &kLayout39}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.width);
        platform::Profile::clear();
        // Clearing the profile brings back the default of 1 for "intro", so it is switched off
        // again for each row.
        SetOption("intro", "0");
        SetScreenWidth(row.width);
        SetOption("complete", row.complete ? "1" : "0");
        // The window has the same size in each row, so the differences between the layouts can
        // only come from the screen width and the setting. Both have to be in place before the
        // window is made.
        Make(600, 500);
        EXPECT_EQ(frame->toolbarEntries(), *row.entries);
        // Every button is the player's: it shows its command's name as a
        // tooltip; a separator has no button.
        for (unsigned id : *row.entries)
        {
            if (id != 0)
            {
                EXPECT_EQ(platform::toolbarButtonTooltip(*frame, id), platform::StringTable::tooltip(id)) << id;
            }
        }
        // Button 1401 is in the 39-entry layout alone. Its tooltip must therefore be empty exactly
        // when one of the two shorter layouts is in use, which the comparison of the two
        // conditions expresses.
        EXPECT_TRUE(platform::toolbarButtonTooltip(*frame, 1401).empty() == (row.entries != &kLayout39));
        Close();
    }
    // Guards the tables themselves: an entry lost while editing one of them shows here as a wrong
    // size.
    EXPECT_EQ(kLayout39.size(), 39u);
    EXPECT_EQ(kLayout32.size(), 32u);
    EXPECT_EQ(kLayout26.size(), 26u);
}

TEST_F(FrameWindowTest, CompleteToolbarRebuildsTheToolbarAtOnce)
{
    SetScreenWidth(799);
    Make();
    EXPECT_EQ(frame->toolbarEntries(), kLayout26);
    // Command 1213 takes effect in the open window. The second one returns to the layout for a
    // screen width of 799, which is the 26-entry one.
    frame->command(1213);
    EXPECT_EQ(frame->toolbarEntries(), kLayout39);
    frame->command(1213);
    EXPECT_EQ(frame->toolbarEntries(), kLayout26);
}

TEST(WrapToolBarTest, RowsBreakOnlyAtSeparatorsAndFitTheWidth)
{
    const std::vector<unsigned>& layout = kLayout39;
    constexpr int button = platform::FrameWindow::kToolbarButtonWidth;
    constexpr int separator = platform::FrameWindow::kToolbarSeparatorWidth;
    // Wide enough for one row: nothing wraps.
    const std::vector<bool> none = ApplWindow::ToolBarWraps(layout, 2000);
    EXPECT_EQ(std::count(none.begin(), none.end(), true), 0);

    for (int width : {300, 420, 600, 800})
    {
        SCOPED_TRACE(width);
        const std::vector<bool> wrap = ApplWindow::ToolBarWraps(layout, width);
        // The result is parallel to the layout: one flag to an entry, true on the separator that
        // ends a row. The indexing in the loop below depends on the equal size.
        ASSERT_EQ(wrap.size(), layout.size());
        // Every entry after the first separator of its row ends more than
        // half a button before the width.
        int right = 0;
        // A row can break only at a separator, so the entries before its first separator may run
        // past the width with no remedy. The limit is checked only once this is true.
        bool separatorInRow = false;
        for (std::size_t i = 0; i < layout.size(); ++i)
        {
            right += layout[i] == 0 ? separator : button;
            if (wrap[i])
            {
                // The flag belongs to the separator and the next entry opens the new row, so both
                // the running edge and the separator mark start again from nothing.
                EXPECT_EQ(layout[i], 0u) << "a button wrapped at " << i;
                right = 0;
                separatorInRow = false;
                continue;
            }
            if (separatorInRow)
            {
                // Here right is the right edge of the current entry, measured from the start of
                // its row. Half a button must still fit strictly between that edge and the width,
                // or the row should have ended at an earlier separator.
                EXPECT_LT(right + button / 2, width) << "row not broken before entry " << i;
            }
            // Set after the check, so the first separator of a row is not measured itself. The
            // check begins with the entry that follows it.
            separatorInRow = separatorInRow || layout[i] == 0;
        }
        // Even 800, the widest of the four, does not hold the 39 entries in one row, so a break is
        // expected at each of these widths.
        EXPECT_GT(std::count(wrap.begin(), wrap.end(), true), 0);
    }
    // The first button's edge: a width the first entries reach wraps after
    // the first separator.
    const std::vector<bool> early = ApplWindow::ToolBarWraps({1705, 0, 101, 102}, 60);
    // The flag is at index 1, the separator, and not at index 2, the button that becomes the first
    // of the second row.
    EXPECT_EQ(early, (std::vector<bool>{false, true, false, false}));
    // Without a separator seen nothing can wrap.
    const std::vector<bool> plain = ApplWindow::ToolBarWraps({101, 102, 103}, 30);
    EXPECT_EQ(plain, (std::vector<bool>{false, false, false}));
}

TEST_F(FrameWindowTest, TheToolbarBreaksIntoRowsAtTheWrappedSeparatorsWhenTheWindowNarrows)
{
    SetScreenWidth(1024);
    // The screen width selects the 39-entry layout, and the window width of 1100 is enough to show
    // it in one row. That one row gives the height the wrapped toolbar is compared with.
    Make(1100, 600);
    EXPECT_EQ(frame->toolbarRowCount(), 1);
    const int oneRowHeight = frame->toolbarRect().height();

    // Wraps for a width of 400 while the window itself stays as it is. The flags kept by the
    // toolbar must then equal those of the static calculation for the same width.
    frame->WrapToolBar(400);
    const std::vector<bool> wraps = frame->toolbarWraps();
    EXPECT_EQ(wraps, ApplWindow::ToolBarWraps(kLayout39, 400));
    const int rows = frame->toolbarRowCount();
    // Each wrapped separator ends a row and the last row ends without one, hence one row more than
    // there are flags.
    EXPECT_EQ(rows, 1 + std::count(wraps.begin(), wraps.end(), true));
    EXPECT_GT(rows, 1);
    // The entry after a wrapped separator starts the next row at the left.
    for (std::size_t i = 0; i + 1 < wraps.size(); ++i)
        if (wraps[i])
        {
            const platform::Rect sep = frame->toolbarEntryRect(i), next = frame->toolbarEntryRect(i + 1);
            // The rows are exactly one button height apart and start at the left edge of entry 0.
            // The wrapped separator itself still lies in the row above.
            EXPECT_EQ(next.top, sep.top + platform::FrameWindow::kToolbarButtonHeight) << i;
            EXPECT_EQ(next.left, frame->toolbarEntryRect(0).left) << i;
        }
    // The toolbar's own rectangle is read only after the pending messages have been handled, so
    // that a layout they bring has taken place.
    platform::processEvents();
    EXPECT_GT(frame->toolbarRect().height(), oneRowHeight);

    // The layout of a resize wraps for the new width.
    frame->OnSize(platform::SIZE_RESTORED, 2000, 600);
    EXPECT_EQ(frame->toolbarRowCount(), 1);
}

TEST_F(FrameWindowTest, TheToolbarShowsThePicturesOfItsStrip)
{
    Make();
    if (!GameFiles::Game().Exists("resources/Toolbar3.bmp"))
        GTEST_SKIP() << "the toolbar strips were not generated";
    // Two buttons of the strip differ in their pictures.
    const platform::Bitmap first = platform::toolbarButtonImage(*frame, 1705);
    // Button 101 belongs to the 39-entry layout alone, so this test relies on the frame having
    // chosen that one.
    const platform::Bitmap second = platform::toolbarButtonImage(*frame, 101);
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(second.isNull());
    // Counts the pixels that differ. One is enough, since the point is that the two buttons do not
    // show the same cell of the strip. The bounds come from the first picture, so both must have
    // the same size.
    int differ = 0;
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x)
            differ += first.pixel(x, y) != second.pixel(x, y);
    EXPECT_GT(differ, 0);
}

TEST_F(FrameWindowTest, AToolbarButtonRunsItsCommandAndShowsItsCheck)
{
    Make();
    EXPECT_EQ(frame->GetMoveFireMode(), 1);
    // The check mark runs against the number: mode 1 is the start and shows unchecked, and mode 0
    // shows checked.
    EXPECT_FALSE(platform::toolbarButtonChecked(*frame, 1705));
    ASSERT_TRUE(platform::simulateToolbarClick(*frame, 1705));
    EXPECT_EQ(frame->GetMoveFireMode(), 0);
    EXPECT_TRUE(frame->commandState(1705).checked);
    EXPECT_TRUE(platform::toolbarButtonChecked(*frame, 1705));
}

// A frame whose "Next" is refused while a flag says so: the button follows
// on idle.
class RefusingFrame : public OptionsMenu
{
public:
    bool refuseNext = false;
    void OnUpdateCommand(unsigned id, platform::CommandState& state) override
    {
        // The base class fills in the state first and the refusal is laid over it. In the other
        // order the base could set the enabled flag again.
        OptionsMenu::OnUpdateCommand(id, state);
        if (id == 201 && refuseNext)
            state.enabled = false;
    }
};

TEST_F(FrameWindowTest, ACommandDisabledByItsUpdateShowsGreyedOnItsButtonAtTheNextIdle)
{
    RefusingFrame refusing;
    ASSERT_TRUE(refusing.createFrame("Torvale", platform::Rect{0, 0, 900, 700}, true));
    platform::processEvents();
    EXPECT_TRUE(platform::toolbarButtonEnabled(refusing, 201));
    // Changing the flag does not touch the button. Its state is asked for again when the message
    // loop falls idle, so the test has to let that happen before looking.
    refusing.refuseNext = true;
    // The loop falls idle: the buttons are updated.
    platform::processEventsUntilIdle();
    EXPECT_FALSE(platform::toolbarButtonEnabled(refusing, 201));
    // A click on the greyed button runs nothing.
    ASSERT_TRUE(platform::simulateToolbarClick(refusing, 201));
    // Had command 201 run, the pane would read "\"Next\" is not available yet", as the test of the
    // command handlers shows. "Ready" is the proof that the click was dropped.
    EXPECT_EQ(refusing.StatusPaneText(), "Ready");
    refusing.refuseNext = false;
    platform::processEventsUntilIdle();
    EXPECT_TRUE(platform::toolbarButtonEnabled(refusing, 201));
}

// --- Status bar -------------------------------------------------------------------------------

TEST_F(FrameWindowTest, TheStatusBarShowsReadyMessagesAndTheHotSpot)
{
    Make(900, 700);
    MapStatus& status = frame->StatusBar();
    EXPECT_EQ(frame->statusPaneCount(), 2);
    EXPECT_EQ(frame->paneText(0), "Ready");
    EXPECT_EQ(status.PaneText(0), "Ready");
    const platform::Rect pane0 = status.PaneRect(0), pane1 = status.PaneRect(1);
    // Pane 1 has a fixed width of 50 for the hex coordinates, and pane 0 takes what is left of the
    // bar.
    EXPECT_EQ(pane1.width(), 50);
    EXPECT_GT(pane0.width(), pane1.width()) << "pane 0 stretches";
    EXPECT_LE(pane0.right, pane1.left);
    frame->ShowMessage("No units selected");
    EXPECT_EQ(status.PaneText(0), "No units selected");
    EXPECT_EQ(frame->paneText(0), "No units selected");
    status.ShowHexCoordinates(3, 14);
    EXPECT_EQ(frame->paneText(1), "(3, 14)");
    // An empty text goes back to the idle text.
    frame->ShowStatusText("");
    EXPECT_EQ(frame->paneText(0), "Ready");
}

TEST_F(FrameWindowTest, AStatusTextOfManyLinesOrTooLongKeepsTheBarOneLineHigh)
{
    Make(900, 700);
    platform::processEvents();
    // The positions are taken before a text is shown and serve as the reference for each row. A
    // bar that grew by a line would push up the bottom of the map or the panel.
    const platform::Rect bar = frame->statusBarRect();
    const platform::Rect map = frame->View().windowRect();
    const platform::Rect panel = frame->Panel().windowRect();
    std::string longText = "Reinforcements have arrived";
    // Makes the text at least 400 characters long, so that it cannot fit the pane of a window 900
    // wide.
    while (longText.size() < 400)
        longText += ", and more reinforcements have arrived";
    struct Row
    {
        const char* name;
        std::string text;
        // A line break becomes a single space, and "\r\n" counts as one break. That is why the row
        // that ends in a break keeps one trailing space.
        std::string whole; // as the pane holds it
        bool shortened;
    };
    const Row rows[] = {
        {"two lines", "*** Reinforcements have arrived ***\nThe Shrike Company is released",
         "*** Reinforcements have arrived *** The Shrike Company is released", false},
        {"a line break at the end", "Support exists in this scenario\r\n", "Support exists in this scenario ", false},
        {"wider than the pane", longText, longText, true},
        {"wider and of many lines", longText + "\n" + longText, longText + " " + longText, true},
        {"back to the idle text", "", "Ready", false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        frame->ShowStatusText(row.text.c_str());
        // Gives a layout that the text might have set off several rounds of messages to happen, so
        // that the positions below are final.
        for (int i = 0; i < 5; ++i)
            platform::processEvents();
        EXPECT_EQ(frame->statusBarRect().top, bar.top);
        EXPECT_EQ(frame->statusBarRect().bottom, bar.bottom);
        EXPECT_EQ(frame->statusBarRect().right, bar.right) << "the bar keeps the frame's width";
        EXPECT_EQ(frame->View().windowRect().top, map.top) << "the map stays put";
        EXPECT_EQ(frame->View().windowRect().bottom, map.bottom);
        EXPECT_EQ(frame->Panel().windowRect().top, panel.top);
        EXPECT_EQ(frame->Panel().windowRect().bottom, panel.bottom);
        EXPECT_EQ(frame->paneText(0), row.whole);
        // The pane keeps the whole text, while this is the part that is drawn. The two differ only
        // when the text is wider than the pane.
        const std::string shown = frame->paneShownText(0);
        if (row.shortened)
        {
            EXPECT_LT(shown.size(), row.whole.size()) << shown;
            // The search is pinned to position 0, so it tests that the drawn text starts like the
            // whole one: shortening takes from the end.
            EXPECT_EQ(shown.rfind("Reinforcements have arrived, and more", 0), 0u) << shown;
        }
        else
            EXPECT_EQ(shown, row.whole);
    }
}

TEST_F(FrameWindowTest, FlyByPromptsAndTooltipsComeFromTheStringTable)
{
    SetScreenWidth(1024);
    Make(900, 700);
    frame->ShowStatusText("Turn 1");
    // A toolbar button: its prompt while the pointer rests on it, then the
    // text before.
    ASSERT_TRUE(platform::simulateToolbarHover(*frame, 201, true));
    EXPECT_EQ(frame->paneText(0), "Advance scenario to next turn");
    // The drawn text equals the stored one, so this prompt fits the pane without being shortened.
    EXPECT_EQ(frame->StatusBar().ShownText(0), "Advance scenario to next turn");
    ASSERT_TRUE(platform::simulateToolbarHover(*frame, 201, false));
    // Leaving the button brings back "Turn 1", the text that was there before, and not the idle
    // text.
    EXPECT_EQ(frame->paneText(0), "Turn 1");
    EXPECT_EQ(platform::toolbarButtonTooltip(*frame, 201), "Next");
    EXPECT_EQ(platform::toolbarButtonTooltip(*frame, 1503), "Next Stack");

    // A menu item: its prompt, and the idle text once the menu closes.
    frame->ShowStatusText("");
    ASSERT_TRUE(platform::simulateMenuHover(*frame, 1503));
    EXPECT_EQ(frame->paneText(0), "Advance hot-spot to next available unit");
    platform::simulateMenuClose(*frame);
    EXPECT_EQ(frame->paneText(0), "Ready");
}

TEST_F(FrameWindowTest, TheControlIndicatorTakesItsSymbolCell)
{
    Make();
    MapStatus& status = frame->StatusBar();
    struct Row
    {
        int indicator, cell, stored;
    };
    // Indicators 3 and 4 take cells 27 and 26, so the order is crossed and the cell cannot be
    // computed by adding 23. A number beyond 4 counts as no indicator: 5 is stored as 0 and has
    // the cell -1.
    for (const Row& row :
         {Row{0, -1, 0}, Row{1, 24, 1}, Row{2, 25, 2}, Row{3, 27, 3}, Row{4, 26, 4}, Row{5, -1, 0}})
    {
        status.SetArrow(row.indicator);
        EXPECT_EQ(status.Arrow(), row.stored) << row.indicator;
        EXPECT_EQ(MapStatus::IndicatorCell(row.indicator), row.cell) << row.indicator;
    }
}

TEST_F(FrameWindowTest, TheIndicatorIsDrawnFromTheSymbolSheetBesidePaneZerosEnd)
{
    Make(900, 700);
    MapStatus& status = frame->StatusBar();
    if (!frame->View().SymbolSheet())
        GTEST_SKIP() << "the symbol sheet was not generated";
    const std::shared_ptr<XCBitmap> sheet = frame->View().SymbolSheet();
    status.SetArrow(0);
    platform::processEvents();
    EXPECT_TRUE(status.IndicatorRect().isEmpty());
    const platform::Bitmap before = platform::statusBarImage(*frame);
    ASSERT_FALSE(before.isNull());

    struct Row
    {
        int indicator, cell;
    };
    for (const Row& row : {Row{1, 24}, Row{2, 25}, Row{3, 27}, Row{4, 26}})
    {
        SCOPED_TRACE(row.indicator);
        status.SetArrow(row.indicator);
        platform::processEvents();
        const platform::Rect square = status.IndicatorRect();
        const platform::Rect pane0 = status.PaneRect(0);
        // The square is 64 wide but starts 48 before the end of pane 0, so it reaches 16 pixels
        // past that pane.
        EXPECT_EQ(square.left, pane0.right - 48);
        EXPECT_EQ(square.width(), 64);
        EXPECT_EQ(square.height(), 64);
        // The square is centred on the pane's middle line by half its height, 32, and can extend
        // above and below the bar.
        EXPECT_EQ(square.top + 32, pane0.top + pane0.height() / 2);
        // The bar shows the cell's opaque pixels where the square meets it.
        const platform::Bitmap after = platform::statusBarImage(*frame);
        // The sheet has 12 cells of 64 by 64 pixels in a row. Cell 27 is in column 3 of row 2, so
        // its corner is at (192, 128).
        const int cellLeft = (row.cell % 12) * 64, cellTop = (row.cell / 12) * 64;
        int shown = 0, opaque = 0;
        // Only rows that lie inside the picture of the bar are read. The rest of the square has no
        // pixel there to compare.
        for (int y = std::max(square.top, 0); y < std::min(square.bottom, after.height()); ++y)
            for (int x = square.left; x < square.right; ++x)
            {
                const int sx = cellLeft + x - square.left, sy = cellTop + y - square.top;
                // A transparent pixel of the sheet leaves the bar's own colour showing, so it says
                // nothing about the drawing and is passed over.
                if (!sheet->IsOpaqueAt(sx, sy))
                    continue;
                ++opaque;
                shown += after.pixel(x, y) == sheet->pixel(sx, sy);
            }
        // Without this, an entirely transparent cell would pass the next comparison as 0 equal to
        // 0.
        EXPECT_GT(opaque, 0);
        EXPECT_EQ(shown, opaque);
    }
    // The square follows pane 0 as the frame changes width.
    const int wideRight = status.PaneRect(0).right;
    frame->moveFrame(platform::rectOfSize(0, 0, 700, 700));
    platform::processEvents();
    // Makes sure that the narrower frame really moved the end of pane 0. If it had stayed, the
    // next check would prove nothing about the square following it.
    ASSERT_LT(status.PaneRect(0).right, wideRight);
    EXPECT_EQ(status.IndicatorRect().left, status.PaneRect(0).right - 48);
    status.SetArrow(0);
    EXPECT_TRUE(status.IndicatorRect().isEmpty());
}

TEST_F(FrameWindowTest, AnErrorMessageBeepsOnlyWithBeepOnError)
{
    Make();
    int beeps = 0;
    platform::setBeepHookForTesting([&beeps] { ++beeps; });
    // The running count is noted first because it need not start at 0 in this test. At the end it
    // must have risen by one for the three texts shown.
    const int counted = platform::beepCount();
    frame->ShowMessage("Invalid command while under Remote Control");
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(frame->paneText(0), "Invalid command while under Remote Control");
    // A status text is no error.
    frame->ShowStatusText("Turn 2");
    EXPECT_EQ(beeps, 1);
    // "Beep on Error" off: the message without the beep.
    ASSERT_TRUE(frame->command(1203));
    frame->ShowMessage("No units selected");
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(frame->paneText(0), "No units selected");
    EXPECT_EQ(platform::beepCount(), counted + 1);
    // The hook holds a reference to the local beeps, so it has to be taken out before the test
    // returns.
    platform::setBeepHookForTesting(nullptr);
}

// --- Layout -------------------------------------------------------------------------------------

TEST(FrameLayoutTest, TheMapAndThePanelShareTheClientArea)
{
    const ApplWindow::Layout normal = ApplWindow::ComputeLayout(800, 600, false);
    // The panel keeps a height of 125 at the bottom and the map gets the rest: 600 - 125 = 475,
    // which is also the panel's top.
    EXPECT_EQ(normal.map, platform::rectOfSize(0, 0, 800, 600 - 125));
    EXPECT_TRUE(normal.panelShown);
    EXPECT_EQ(normal.panel, platform::rectOfSize(0, 475, 800, 125));

    const ApplWindow::Layout full = ApplWindow::ComputeLayout(800, 600, true);
    EXPECT_EQ(full.map, platform::rectOfSize(0, 0, 800, 600));
    EXPECT_FALSE(full.panelShown);

    // Too small a window: nothing negative.
    const ApplWindow::Layout tiny = ApplWindow::ComputeLayout(-5, 100, false);
    // A height of 100 less the panel's 125 would give -25, and the width is -5. Both are cut off
    // at 0.
    EXPECT_EQ(tiny.map.height(), 0);
    EXPECT_EQ(tiny.map.width(), 0);
}

TEST_F(FrameWindowTest, TheBarsLieOutsideTheClientAreaAndFullScreenGivesThePanelsSpaceToTheMap)
{
    Make(900, 700);
    const platform::Rect client = frame->clientRect();
    // The toolbar above, the status bar below, the client area between.
    EXPECT_GT(frame->toolbarRect().height(), 0);
    EXPECT_GT(frame->statusBarRect().height(), 0);
    // The sum may be smaller than the frame's 700, since the caption, the menu and the border also
    // take their share.
    EXPECT_LE(frame->toolbarRect().height() + client.height() + frame->statusBarRect().height(), 700);
    EXPECT_GT(frame->View().windowRect().height(), 0);
    EXPECT_EQ(frame->CurrentLayout().map.height(), client.height() - 125);
    EXPECT_TRUE(frame->Panel().isVisible());
    // The command works as a switch: the first call hides the panel and gives its 125 pixels to
    // the map, and the second restores both.
    frame->ToggleHexInfoPanel();
    EXPECT_TRUE(frame->IsFullScreen());
    EXPECT_EQ(frame->CurrentLayout().map.height(), client.height());
    EXPECT_FALSE(frame->Panel().isVisible());
    frame->ToggleHexInfoPanel();
    EXPECT_TRUE(frame->Panel().isVisible());
    EXPECT_EQ(frame->CurrentLayout().panel.top, frame->CurrentLayout().map.bottom);
}

TEST_F(FrameWindowTest, AMinimiseStopsTheBackgroundAndTheNextResizeStartsIt)
{
    Make();
    frame->PlayNextBackground();
    // The size messages are delivered by direct calls, so the real window is not minimised and its
    // client rectangle can still be read for the second call.
    frame->OnSize(platform::SIZE_MINIMIZED, 0, 0);
    EXPECT_TRUE(frame->IsMinimised());
    EXPECT_FALSE(frame->IsBackgroundPlaying());
    const platform::Rect client = frame->clientRect();
    frame->OnSize(platform::SIZE_RESTORED, client.width(), client.height());
    EXPECT_FALSE(frame->IsMinimised());
    EXPECT_TRUE(frame->IsBackgroundPlaying());
}

// --- Menu texts and commands ----------------------------------------------------------------------

TEST_F(FrameWindowTest, MenuTextsFollowTheEdition)
{
    // The edition's names are set while there is no window. The second half of the test likewise
    // closes the window before it changes the charge word and the nations.
    SetSideNames("Northern", "Southern");
    Make();
    EXPECT_EQ(frame->commandState(1000).text, "Northern (Manual)");
    EXPECT_EQ(frame->commandState(1004).text, "Southern (Automatic)");
    EXPECT_EQ(frame->commandState(1002).text, "Northern (Automatic with Fog-of-War)");
    // No special charge in this edition: its two items go; "Rolling
    // Barrages..." always goes.
    for (int id : {403, 906, 606})
    {
        EXPECT_TRUE(frame->IsMenuItemRemoved(id)) << id;
        EXPECT_FALSE(frame->command(id)) << id;
    }
    // The four 3D items depend on a picture in the game folder. The test follows whatever is
    // there, so it holds with and without that file.
    const bool threeD = GameFiles::Game().Exists("Map/3DSymbols100.bmp");
    for (int id : {713, 714, 1304, 1305})
        EXPECT_EQ(frame->IsMenuItemRemoved(id), !threeD) << id;
    Close();

    SetSpecialChargeWord("Banzai");
    SetSpecialChargeNations({3});
    Make();
    // With a charge word and a nation that uses it, the items are back and carry the word in their
    // text.
    EXPECT_EQ(frame->commandState(403).text, "Attempt Banzai Charge");
    EXPECT_EQ(frame->commandState(906).text, "Banzai Units");
    EXPECT_FALSE(frame->IsMenuItemRemoved(403));
}

TEST_F(FrameWindowTest, EveryCommandOfTheMenuTheKeysAndTheToolbarHasAHandlerAndAName)
{
    Make();
    // The ids come from the game folder's resource files as the frame loads
    // them: the menu, the accelerators and the three toolbar layouts.
    std::set<unsigned> ids = MenuCommandIds();
    // An empty set would let the loop below pass without testing a single command.
    ASSERT_FALSE(ids.empty());
    const std::size_t menuIds = ids.size();
    const platform::AcceleratorResource keys = platform::ResourceTables::loadAccelerators("ProgramAccel");
    ASSERT_FALSE(keys.empty());
    for (const platform::Accelerator& a : keys)
        ids.insert(a.command);
    const platform::ToolbarResource bars = platform::ResourceTables::loadToolbars("Toolbar");
    ASSERT_EQ(bars.size(), 3u);
    for (const platform::ToolbarLayout& bar : bars)
    {
        // The layouts the frame chooses from are the resource's.
        const std::vector<unsigned>& expected = bar.number == 3 ? kLayout39 : bar.number == 2 ? kLayout32 : kLayout26;
        // Ties the tables used by the other toolbar tests to the resource file: bar 3 is the
        // 39-entry one, bar 2 the 32-entry one and bar 1 the 26-entry one.
        EXPECT_EQ(bar.entries, expected) << bar.number;
        for (unsigned id : bar.entries)
            if (id != 0)
                ids.insert(id);
    }
    // The keys send commands the menu does not hold (scrolling, A/I pacing,
    // the preset switch).
    EXPECT_GT(ids.size(), menuIds);
    // Exit closes the window and the rules dialog has a test of its own.
    ids.erase(108);
    ids.erase(1223);
    // The set is sorted and free of duplicates, so a command found in the menu, the keys and a
    // toolbar runs once. The commands run in ascending order in one window, and each meets the
    // state left by those before it.
    for (unsigned id : ids)
    {
        SCOPED_TRACE(id);
        // A prompt and a name.
        EXPECT_FALSE(platform::StringTable::prompt(id).empty());
        EXPECT_FALSE(platform::StringTable::tooltip(id).empty());
        if (frame->IsRemovedByEdition(static_cast<int>(id)))
        {
            // A command that the edition took out must be disabled. It still needs its prompt and
            // its name, which were checked above.
            EXPECT_FALSE(frame->commandState(id).enabled);
            continue;
        }
        EXPECT_TRUE(frame->commandState(id).enabled);
        EXPECT_TRUE(frame->command(id));
    }
    // A command without its layer says so in the status bar.
    frame->command(201);
    // The message is built around the command's tooltip, which is "Next" for 201.
    EXPECT_EQ(frame->StatusPaneText(), "\"Next\" is not available yet");
    // An id the string table does not name is nobody's, nor is the idle text's.
    EXPECT_FALSE(frame->commandState(4242).enabled);
    EXPECT_FALSE(frame->command(4242));
    EXPECT_FALSE(frame->command(0xE001));
}

TEST_F(FrameWindowTest, MoveFireModeFlipsAndCtrlInvertsIt)
{
    Make();
    EXPECT_EQ(frame->GetMoveFireMode(), 1);
    frame->command(1705);
    EXPECT_EQ(frame->GetMoveFireMode(), 0);
    // The cursor index is the opposite of the mode: mode 1 has cursor 0, and mode 0 has cursor 1.
    EXPECT_EQ(frame->View().CursorIndex(), 1);
    // While Ctrl is held the toggled mode 0 reads as 1. Releasing the key takes the inversion away
    // again without changing what was toggled.
    frame->OnKeyDown(platform::VK_CONTROL, 1, 0);
    EXPECT_EQ(frame->GetMoveFireMode(), 1);
    frame->OnKeyUp(platform::VK_CONTROL, 1, 0);
    // Sets a mode for the time being, beside the toggled one. RestoreMoveFireMode then returns to
    // the 0 that command 1705 had left.
    frame->SetMoveFireMode(1);
    EXPECT_EQ(frame->View().CursorIndex(), 0);
    frame->RestoreMoveFireMode();
    EXPECT_EQ(frame->GetMoveFireMode(), 0);
    EXPECT_EQ(frame->View().CursorIndex(), 1);
    frame->command(1706);
    EXPECT_TRUE(frame->IsPreset());
}

TEST_F(FrameWindowTest, TheMapCursorFollowsTheModeThatCtrlInverts)
{
    // Ctrl pressed and released over the map: the cursor shows what a right
    // click would do, in either toggled mode.
    Make();
    // Mode 1 is the one a new window has, so the first round needs no command and the second sends
    // 1705 once.
    for (int toggled : {1, 0})
    {
        SCOPED_TRACE(toggled);
        if (frame->ToggledMoveFireMode() != toggled)
            frame->command(1705);
        const int plain = toggled == 0 ? 1 : 0;
        EXPECT_EQ(frame->View().CursorIndex(), plain);
        platform::simulateKey(frame->View(), platform::VK_CONTROL, true, false, platform::MK_CONTROL);
        EXPECT_EQ(frame->GetMoveFireMode(), toggled ? 0 : 1);
        EXPECT_EQ(frame->View().CursorIndex(), plain ? 0 : 1);
        // The check mark follows the mode in effect, not the toggled one: with 1 toggled and Ctrl
        // held the mode is 0, and the item shows checked.
        EXPECT_EQ(frame->commandState(1705).checked, toggled != 0);
        platform::simulateKey(frame->View(), platform::VK_CONTROL, false);
        EXPECT_EQ(frame->GetMoveFireMode(), toggled);
        EXPECT_EQ(frame->View().CursorIndex(), plain);
    }
}

TEST(FrameServicesTest, PathsAndPositionShifts)
{
    // The slash is added only where it is needed: not after a folder that ends in one, and not for
    // an empty folder, which would otherwise give a path from the root.
    EXPECT_EQ(std::string(ApplWindow::BuildPath("Media", "a.wav").c_str()), "Media/a.wav");
    EXPECT_EQ(std::string(ApplWindow::BuildPath("Media/", "a.wav").c_str()), "Media/a.wav");
    EXPECT_EQ(std::string(ApplWindow::BuildPath("", "a.wav").c_str()), "a.wav");
    int values[3] = {0, 4, 9};
    ApplWindow::IncrementAll(values, 3);
    EXPECT_EQ(values[2], 10);
    // The count limits the change: {0, 4, 9} becomes {1, 5, 10}, and taking 1 from the first two
    // gives {0, 4, 10}.
    ApplWindow::DecrementAll(values, 2);
    EXPECT_EQ(values[0], 0);
    EXPECT_EQ(values[1], 4);
}

// --- Optional rules --------------------------------------------------------------------------------

TEST_F(FrameWindowTest, TheRulesDialogReadOnlyRefusesEveryClick)
{
    // Box ids start at 101 for bit 0, so 105 is bit 4. The mask 0x7F asks for bits 0 to 6 to be
    // on, and the last argument makes the dialog read-only.
    RuleDialog dialog(RuleDialog::kTemplate, nullptr, 0x7F, true);
    bool shown = false;
    prompts->expectDialog(RuleDialog::kTemplate,
                          platform::DialogScript()
                              .run(
                                  [&](platform::Dialog&)
                                  {
                                      shown = true;
                                      EXPECT_TRUE(dialog.IsChecked(101));
                                      // The template has no box for bit 2.
                                      EXPECT_FALSE(dialog.HasBox(103));
                                      EXPECT_FALSE(dialog.IsChecked(103));
                                  })
                              .click(105)
                              .run([&](platform::Dialog&) { EXPECT_TRUE(dialog.IsChecked(105)); })
                              .click(101)
                              .run([&](platform::Dialog&) { EXPECT_TRUE(dialog.IsChecked(101)); })
                              .ok());
    // One refusal for each of the two clicks in the script. They are registered before Show,
    // because the script runs inside that call.
    prompts->expectMessageBox(RuleDialog::kRefusal, IDOK, RuleDialog::kRefusalCaption);
    prompts->expectMessageBox(RuleDialog::kRefusal, IDOK, RuleDialog::kRefusalCaption);
    EXPECT_EQ(dialog.Show(), IDOK);
    // The checks inside the script count only if it was run, which this flag proves.
    EXPECT_TRUE(shown);
    EXPECT_EQ(prompts->unanswered(), 0);
    // Bit 2 has no box to hold it and is lost when the mask is read back from the boxes: 0x7F less
    // 0x04 is 0x7B.
    EXPECT_EQ(dialog.Mask(), 0x7Bu);
}

TEST_F(FrameWindowTest, TheEditableRulesDialogReturnsItsBoxesWithBitTwoAndTheHighBitsClear)
{
    // The start value has bit 0, bit 2 and the bits from 8 upwards set. The script clears box 101
    // and sets box 104, which is bit 3, so 0x8 remains: bit 2 has no box, and the high bits are
    // not returned.
    RuleDialog dialog(RuleDialog::kTemplate, nullptr, 0xFF04u | 0x1u, false);
    prompts->expectDialog(RuleDialog::kTemplate, platform::DialogScript().check(101, false).check(104).ok());
    EXPECT_EQ(dialog.Show(), IDOK);
    EXPECT_EQ(prompts->unanswered(), 0);
    EXPECT_EQ(dialog.Mask(), 0x8u);
}

TEST_F(FrameWindowTest, AMissingDialogLayoutFailsTheDialogWithAnError)
{
    RuleDialog dialog("NoSuchRuleDialog", nullptr, 0, true);
    // The result -1 sets the failure apart from a dialog that was shown and closed with a button.
    EXPECT_EQ(dialog.Show(), -1);
    EXPECT_NE(ErrorLog().find("the dialog layout \"NoSuchRuleDialog\" is missing"), std::string::npos)
        << ErrorLog();
    // From the menu: the same error, the window goes on.
    Make();
    if (!GameFiles::Game().Exists("resources/dialogs/AltRuleDialog.ui"))
    {
        // The command counts as handled although its dialog could not be shown. The error appears
        // in the log, not in the return value.
        EXPECT_TRUE(frame->command(1223));
        EXPECT_NE(ErrorLog().find("AltRuleDialog"), std::string::npos);
    }
}

// --- The program's window ------------------------------------------------------------------------------

TEST_F(FrameWindowTest, TheFirstPaintShowsTheDemoBattle)
{
    // The demo's opening barrage waits out its shells' approach on this clock.
    platform::ManualClock clock;
    StartValues start;
    MainWindow window(start, "demo.scn");
    ExpectTheStartUpPrompts();
    ASSERT_TRUE(window.createFrame("Torvale", platform::Rect{0, 0, 900, 700}, true));
    // Creating the window does not start the battle. That happens while messages are handled, so
    // the prompts come up in the loop below.
    EXPECT_FALSE(window.HasStarted());
    for (int i = 0; i < 20 && window.text() != window.Engine().Title().c_str(); ++i)
        platform::processEvents();
    EXPECT_TRUE(window.HasStarted());
    EXPECT_EQ(window.text(), std::string(window.Engine().Title().c_str()));
    EXPECT_EQ(window.StatusPaneText(), std::string(window.Engine().StatusText().c_str()));
    // An engine without a battle has a width of 1, so a larger width shows that the demo was
    // loaded.
    EXPECT_GT(window.Engine().Width(), 1);
    // The hot spot is the centre of the visible counters, shown in pane 1.
    const HexPos hot = window.View().HotSpot();
    EXPECT_TRUE(window.Engine().Contains(hot.x, hot.y));
    char coordinates[32];
    std::snprintf(coordinates, sizeof coordinates, "(%d, %d)", hot.x, hot.y);
    EXPECT_EQ(window.StatusBar().PaneText(1), coordinates);
    EXPECT_EQ(window.Panel().HexX(), hot.x);
    EXPECT_EQ(window.Panel().HexY(), hot.y);
}

TEST_F(FrameWindowTest, TheIntroductionShowsAtCreationAndTheStartUpFollowsItsEnd)
{
    // Time stands still until the test moves it, so the introduction cannot end by itself on a
    // slow machine. Declared before the window, the clock is also destroyed after it.
    platform::ManualClock clock;
    SetOption("intro", "1");
    // Without the cover's sound its time-out ends it.
    SetOption("sound", "0");
    StartValues start;
    MainWindow window(start, "demo.scn");
    // After the introduction comes the start-up.
    ExpectTheStartUpPrompts();
    ASSERT_TRUE(window.createFrame("Torvale", platform::Rect{0, 0, 900, 700}, true));
    EXPECT_TRUE(window.Effects().IntroRunning());
    for (int i = 0; i < 10; ++i)
        platform::processEvents();
    // Ten rounds of messages without a change of the clock must not start the battle.
    EXPECT_FALSE(window.HasStarted()) << "the start-up waits for the introduction";
    // The time-out is at exactly 2000: at 1999 the introduction still runs, and one more step ends
    // it.
    clock.advance(1999);
    platform::processEvents();
    EXPECT_TRUE(window.Effects().IntroRunning());
    clock.advance(1);
    ProcessEventsUntilStarted(window);
    EXPECT_FALSE(window.Effects().IntroRunning());
    EXPECT_TRUE(window.HasStarted());
    ExpectTheTitleInTheCaption(window);
}

TEST_F(FrameWindowTest, TheMainWindowStaysHiddenUnderTheIntroductionAndShowsAtItsEnd)
{
    platform::ManualClock clock;
    SetOption("intro", "1");
    SetOption("sound", "0");
    StartValues start;
    MainWindow window(start, "demo.scn");
    ExpectTheStartUpPrompts();
    // Unlike createFrame with its last argument, CreateMainWindow is given no word on showing the
    // window. It holds the frame back while the introduction runs.
    ASSERT_TRUE(window.CreateMainWindow("Torvale"));
    ASSERT_TRUE(window.Effects().IntroRunning());
    for (int i = 0; i < 10; ++i)
        platform::processEvents();
    // Shown at once, the frame would lie over the curtain and the cover.
    EXPECT_FALSE(window.isVisible()) << "the frame covers the introduction";
    clock.advance(2000);
    ProcessEventsUntilStarted(window);
    EXPECT_FALSE(window.Effects().IntroRunning());
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.HasStarted());
    ExpectTheTitleInTheCaption(window);
}

TEST_F(FrameWindowTest, WithoutAnIntroductionTheMainWindowShowsAtOnce)
{
    platform::ManualClock clock;
    SetOption("intro", "0");
    StartValues start;
    MainWindow window(start, "demo.scn");
    ExpectTheStartUpPrompts();
    ASSERT_TRUE(window.CreateMainWindow("Torvale"));
    EXPECT_FALSE(window.Effects().IntroRunning());
    // Read before messages are handled, so the window must already be visible when
    // CreateMainWindow returns.
    EXPECT_TRUE(window.isVisible());
    ProcessEventsUntilStarted(window);
    EXPECT_TRUE(window.HasStarted());
    ExpectTheTitleInTheCaption(window);
}

TEST_F(FrameWindowTest, NoIntroductionWhenItIsOffOrTheBattleIsACampaignsOrPreset)
{
    // A campaign battle is saved over its start file and a preset one beside
    // it: the game folder is a copy of the test's own.
    const std::filesystem::path folder =
        std::filesystem::path(TORVALE_BINARY_DIR) / "test-app" / "frame-intro-folder";
    // Removes what an earlier run left behind. Creating a link whose name already exists would
    // throw.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The files are linked, apart from demo.scn. That one is copied, because writing through a
    // link would change the original in the game folder.
    for (const auto& entry : std::filesystem::directory_iterator(GameFolder()))
        if (entry.path().filename() != "demo.scn")
            std::filesystem::create_symlink(entry.path(), folder / entry.path().filename());
    std::filesystem::copy_file(GameFolder() / "demo.scn", folder / "demo.scn");
    GameFiles::SetGameFolder(folder);
    struct Row
    {
        const char* name;
        const char* intro;
        bool campaign;
        bool preset;
        // How the start-up asks about the sides: the side dialog, the rules
        // (a campaign's), or nothing (preset: both sides automatic).
        const char* sidesDialog;
    };
    const Row rows[] = {{"off", "0", false, false, "ChooseDialog"},
                        {"campaign", "1", true, false, "AltRuleDialog"},
                        {"preset", "1", false, true, nullptr}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        platform::ManualClock clock;
        SetOption("intro", row.intro);
        StartValues start;
        start.campaign = row.campaign;
        start.preset = row.preset;
        MainWindow window(start, "demo.scn");
        // The preset row scripts no answers, since its start-up is expected to ask nothing.
        if (row.sidesDialog)
        {
            prompts->expectDialog(row.sidesDialog, platform::DialogScript().ok());
            prompts->expectDialog("BlankDialog", platform::DialogScript().ok());
            prompts->expectMessageBox("", IDOK, "Command Report");
        }
        ASSERT_TRUE(window.createFrame("Torvale", platform::Rect{0, 0, 900, 700}, true));
        EXPECT_FALSE(window.Effects().IntroRunning());
        for (int i = 0; i < 20 && !window.HasStarted(); ++i)
            platform::processEvents();
        EXPECT_TRUE(window.HasStarted());
        // The window can count as started while prompts are still to come, so the messages go on
        // until the scripted answers are used up.
        for (int i = 0; i < 20 && prompts->unanswered() > 0; ++i)
            platform::processEvents();
        EXPECT_EQ(prompts->unanswered(), 0);
        // Ends the automatic play before this row's window is destroyed and the next one is made.
        window.StopAI();
    }
}

TEST_F(FrameWindowTest, SelectionServicesOnTheDemoBattle)
{
    StartValues start;
    MainWindow window(start, "demo.scn");
    // Reading the battle before the window is made puts it in the engine at once, and this test
    // scripts no start-up prompts.
    ASSERT_TRUE(window.ReadStartBattle()) << window.StartError();
    ASSERT_TRUE(window.createFrame("Torvale", platform::Rect{0, 0, 900, 700}, true));
    platform::processEvents();
    Control& engine = window.Engine();
    // A hex of the side to move with units on it.
    HexPos unitHex(-1, -1);
    // The break leaves only the innermost loop over the stack. The tests for a negative x end the
    // two outer ones once a hex has been found.
    for (int x = 0; x < engine.Width() && unitHex.x < 0; ++x)
        for (int y = 0; y < engine.Height() && unitHex.x < 0; ++y)
            for (const ListNode<Counter>* n = engine.StackAt(x, y).First(); n; n = n->next)
                if (n->value.GetItem() &&
                    SideOfNationality(n->value.GetItem()->Nationality()) == engine.Side() &&
                    !n->value.IsWeapon())
                {
                    unitHex = HexPos(x, y);
                    break;
                }
    ASSERT_GE(unitHex.x, 0);
    window.SetHotSpot(unitHex.x, unitHex.y);
    EXPECT_EQ(window.View().HotSpot(), unitHex);
    EXPECT_EQ(window.Panel().HexX(), unitHex.x);
    // The steps build on one another: the hot spot decides which units are selected, the selection
    // decides which hexes are reachable, and the path is looked up in that list.
    window.SelectAllAtHotSpot();
    ASSERT_GT(window.Panel().GetSelectedPositions().size(), 0u);
    window.ShadeReachableHexes();
    ASSERT_GT(window.ReachableHexList().Count(), 0);
    EXPECT_EQ(window.View().ReachableHexes().Count(), window.ReachableHexList().Count());
    // A path to a reachable hex is not empty (false); to a hex off the list it is (true).
    const PathNode target = window.ReachableHexList().First()->value;
    List<HexPos> path;
    EXPECT_FALSE(window.FindPath(path, unitHex.x, unitHex.y, target.x, target.y));
    // Entry 0 of the path is the target hex, not the hex the units start from.
    EXPECT_EQ(path.FindNth(0)->value, HexPos(target.x, target.y));
    EXPECT_TRUE(window.FindPath(path, unitHex.x, unitHex.y, -5, -5));

    // The campaign character: in the hex, near it with r 0 only in the hex.
    const ListNode<Counter>* first = engine.StackAt(unitHex.x, unitHex.y).First();
    StartValues campaign;
    campaign.campaign = true;
    campaign.campaignCharacter = first->value.GetItem()->Id();
    window.SetStartValues(campaign);
    EXPECT_TRUE(window.CampaignCharacterInHex(unitHex.x, unitHex.y));
    EXPECT_TRUE(window.CampaignCharacterNear(unitHex.x, unitHex.y, 0));
    // Picks a hex two columns to the right, or to the left where the map ends. It is outside a
    // radius of 0 and inside a radius of 2.
    const int nx = unitHex.x + (unitHex.x + 2 < engine.Width() ? 2 : -2);
    EXPECT_FALSE(window.CampaignCharacterNear(nx, unitHex.y, 0));
    EXPECT_TRUE(window.CampaignCharacterNear(nx, unitHex.y, 2));
}

TEST_F(FrameWindowTest, TheCampaignCharacterLostIsToldOnceAndClosesTheWindow)
{
    StartValues start;
    MainWindow window(start, "demo.scn");
    ASSERT_TRUE(window.ReadStartBattle()) << window.StartError();
    ASSERT_TRUE(window.createFrame("Torvale", platform::Rect{0, 0, 900, 700}, true));
    platform::processEvents();
    Control& engine = window.Engine();
    const Counter* character = nullptr;
    // Takes the first counter found that has an item, whatever its side, since the check compares
    // only its id with the losses.
    for (int x = 0; x < engine.Width() && !character; ++x)
        for (int y = 0; y < engine.Height() && !character; ++y)
            if (const ListNode<Counter>* n = engine.StackAt(x, y).First(); n && n->value.GetItem())
                character = &n->value;
    ASSERT_NE(character, nullptr);
    StartValues campaign;
    campaign.campaign = true;
    campaign.campaignCharacter = character->GetItem()->Id();
    window.SetStartValues(campaign);
    // A campaign battle is saved over its file when the window closes: this
    // one has none, so that the game folder's demo stays as it is.
    window.SetFileName("");

    // Not among the losses: nothing happens.
    window.CheckCampaignCharacter();
    EXPECT_TRUE(window.isCreated());
    // The counter also stays in its stack on the map. Being in the list of losses is what counts
    // for the check.
    engine.Eliminated().Append(*character);
    // One box is registered although the check is called once more after this. The second call
    // must therefore stay silent.
    prompts->expectMessageBox("The campaign character has become a casualty", IDOK, "Campaign Message");
    window.CheckCampaignCharacter();
    EXPECT_EQ(prompts->unanswered(), 0);
    // Once the result is set the message is not shown again.
    window.CheckCampaignCharacter();
    // The window does not go inside the call but while messages are handled, so a limited number
    // of rounds is allowed for it.
    for (int i = 0; i < 20 && window.isCreated(); ++i)
        platform::processEvents();
    EXPECT_FALSE(window.isCreated());
}

TEST_F(FrameWindowTest, TheCommandReportIsShownInItsBox)
{
    Make();
    // No battle: no report.
    prompts->expectMessageBox("No command report at this time", IDOK, "Command Report");
    frame->ShowCommandReport();
    EXPECT_EQ(prompts->unanswered(), 0);
}

TEST_F(FrameWindowTest, ShiftShowsThePlaceLabelsAndTheArrowsScroll)
{
    StartValues start;
    MainWindow window(start, "demo.scn");
    ASSERT_TRUE(window.ReadStartBattle()) << window.StartError();
    ASSERT_TRUE(window.createFrame("Torvale", platform::Rect{0, 0, 600, 500}, true));
    platform::processEvents();
    window.OnKeyDown(platform::VK_SHIFT, 1, 0);
    EXPECT_TRUE(window.View().ShowLabels());
    window.OnKeyUp(platform::VK_SHIFT, 1, 0);
    EXPECT_FALSE(window.View().ShowLabels());
    // Puts the view in the corner first, so that one step to the right and one down give exactly 1
    // and 1, and the way back gives 0 and 0.
    window.View().ScrollTo(0, 0);
    window.OnKeyDown(platform::VK_RIGHT, 1, 0);
    window.OnKeyDown(platform::VK_DOWN, 1, 0);
    EXPECT_EQ(window.View().HorizontalPosition(), 1);
    EXPECT_EQ(window.View().VerticalPosition(), 1);
    window.OnKeyDown(platform::VK_LEFT, 1, 0);
    window.OnKeyDown(platform::VK_UP, 1, 0);
    EXPECT_EQ(window.View().HorizontalPosition(), 0);
    EXPECT_EQ(window.View().VerticalPosition(), 0);
}

TEST_F(FrameWindowTest, AStartBattleThatCannotBeReadLeavesTheEngineAsItWas)
{
    StartValues start;
    MainWindow missing(start, "missing.scn");
    EXPECT_FALSE(missing.ReadStartBattle());
    EXPECT_NE(missing.StartError().find("missing.scn"), std::string::npos);
    // A width of 1 is that of an engine holding no battle, so nothing of the failed read has
    // reached it.
    EXPECT_EQ(missing.Engine().Width(), 1);

    start.openAsBattle = true; // a scenario is not a saved battle
    MainWindow wrong(start, "demo.scn");
    EXPECT_FALSE(wrong.ReadStartBattle());
    EXPECT_EQ(wrong.Engine().Width(), 1);
    // The file name may be a null pointer, which a std::string must not be built from. Null and an
    // empty name are both accepted as having no file.
    EXPECT_EQ(std::string(wrong.GetFileName() ? wrong.GetFileName() : ""), "");
}

} // namespace
