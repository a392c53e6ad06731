// The View menu's display commands: the toggles and their check marks, the
// weapons cycle, the view modes and the zoom order with and without the 3D
// art, the mouse wheel, the initial view mode, shading and highlighting, and
// the jump map.

#include "DisplayMenuFixture.h"

#include "JumpDialog.h"

#include "prompt/DialogScript.h"
#include "window/InputSimulator.h"
#include "window/ResourceTables.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

// Both helpers ask the window afresh on each call, so a check made right after a command sees the
// state that command left behind.
class DisplayMenuTest : public DisplayMenuFixture
{
protected:
    bool Checked(unsigned id) { return frame->commandState(id).checked; }
    bool Enabled(unsigned id) { return frame->commandState(id).enabled; }
};

} // namespace

TEST_F(DisplayMenuTest, EachToggleFlipsItsSettingAndBackWithItsCheckMark)
{
    Make();
    struct Case
    {
        // The id serves twice: it is sent as the command and then used to ask for that item's
        // check mark.
        unsigned id;
        const char* what;
        // The getter is given the window as an argument, so one table can hold settings of the map
        // view beside the window's own full screen state.
        std::function<bool(DisplayWindow&)> setting;
        // Whether the check mark shows the setting on (or its opposite).
        bool checkedWhenOn;
    };
    // Units drawn is the one row marked false: item 701 carries its check mark while the units are
    // hidden.
    const Case cases[] = {
        {701, "units drawn", [](DisplayWindow& w) { return w.View().ShowUnits(); }, false},
        {703, "objectives", [](DisplayWindow& w) { return w.View().ShowObjectives(); }, true},
        {704, "full screen", [](DisplayWindow& w) { return w.IsFullScreen(); }, true},
        {705, "contours", [](DisplayWindow& w) { return w.View().ShowContours(); }, true},
        {709, "company markings", [](DisplayWindow& w) { return w.View().CompanyMarkings(); }, true},
        {710, "special markers on top", [](DisplayWindow& w) { return w.View().SpecialMarkersOnTop(); },
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The starting value is read and not assumed, so a row holds whichever way its setting is
        // when the window opens.
        const bool start = c.setting(*frame);
        // For 701 with the units drawn, start is true and checkedWhenOn false, so no mark is
        // expected. After the command the setting is false, which equals checkedWhenOn, and the
        // mark must be there.
        EXPECT_EQ(Checked(c.id), start == c.checkedWhenOn);
        ASSERT_TRUE(frame->command(c.id));
        EXPECT_EQ(c.setting(*frame), !start);
        // The ! binds tighter than ==, so it is the flipped setting that is compared with
        // checkedWhenOn.
        EXPECT_EQ(Checked(c.id), !start == c.checkedWhenOn);
        // The second command also puts the setting back, so the next row meets the window as this
        // one found it. That matters most for full screen, which changes the layout.
        ASSERT_TRUE(frame->command(c.id));
        EXPECT_EQ(c.setting(*frame), start);
        EXPECT_EQ(Checked(c.id), start == c.checkedWhenOn);
    }
}

TEST_F(DisplayMenuTest, FullScreenHidesThePanelAndShowsItAgain)
{
    Make();
    // The panel has to be visible first, or the check after the command would pass without the
    // command having done anything.
    ASSERT_TRUE(frame->CurrentLayout().panelShown);
    frame->command(704);
    EXPECT_FALSE(frame->CurrentLayout().panelShown);
    frame->command(704);
    EXPECT_TRUE(frame->CurrentLayout().panelShown);
}

TEST_F(DisplayMenuTest, WeaponsOffCyclesThroughThreeModesBackToNone)
{
    Make();
    ASSERT_EQ(View().WeaponsMode(), 0);
    EXPECT_FALSE(Checked(702));
    // The mode expected after each of three commands, starting from 0: up to 1, up to 2, then
    // round to 0.
    const int expected[] = {1, 2, 0};
    for (int mode : expected)
    {
        frame->command(702);
        EXPECT_EQ(View().WeaponsMode(), mode);
        // The one check mark stands for both modes 1 and 2 and is gone only at 0.
        EXPECT_EQ(Checked(702), mode != 0);
    }
}

TEST_F(DisplayMenuTest, ViewModeItemsChangeTheModeAndCheckTheOneShown)
{
    Make(true);
    // With 711 last, the 2D normal view is reached by a real change, from mode 3 back to 0.
    for (unsigned id : {712u, 713u, 714u, 711u})
    {
        SCOPED_TRACE(id);
        frame->command(id);
        // The item ids run in the order of the mode numbers from 711, so 713 must give 713 - 711 =
        // 2.
        EXPECT_EQ(View().ViewMode(), static_cast<int>(id - 711));
        for (unsigned other = 711; other <= 714; ++other)
            EXPECT_EQ(Checked(other), other == id) << other;
    }
}

TEST_F(DisplayMenuTest, WithoutThe3DArtThe3DViewsAreGoneAndDoNothing)
{
    // Passing false makes Has3DViews answer no, whatever the game folder holds.
    Make(false);
    ASSERT_EQ(View().ViewMode(), 0);
    EXPECT_FALSE(Enabled(713));
    EXPECT_FALSE(Enabled(714));
    frame->command(713);
    frame->command(714);
    EXPECT_EQ(View().ViewMode(), 0);
    // Calling SetViewMode directly goes round the menu, so the refusal has to lie in the mode
    // change itself and not just in the disabled items.
    frame->SetViewMode(2);
    frame->SetViewMode(3);
    EXPECT_EQ(View().ViewMode(), 0);
    // A 2D mode is still accepted, which shows that modes 2 and 3 were refused for being 3D and
    // not because every change is.
    frame->SetViewMode(1);
    EXPECT_EQ(View().ViewMode(), 1);
}

// Both functions are called on the class with just a mode number, so no window or battle is
// needed. They give the full order and know nothing of the 3D art; the test of the walk below
// covers what happens without it.
TEST(DisplayMenuZoomTest, ZoomStepsFollowTheViewModesFromTheFarthestToTheClosest)
{
    // 2D zoom-out (1), 2D normal (0), 3D zoom-out (3), 3D normal (2).
    EXPECT_EQ(DisplayMenu::ZoomInMode(1), 0);
    EXPECT_EQ(DisplayMenu::ZoomInMode(0), 3);
    EXPECT_EQ(DisplayMenu::ZoomInMode(3), 2);
    // At either end the step returns the mode it was given: 2 is the closest view and 1 the
    // farthest.
    EXPECT_EQ(DisplayMenu::ZoomInMode(2), 2);
    EXPECT_EQ(DisplayMenu::ZoomOutMode(2), 3);
    EXPECT_EQ(DisplayMenu::ZoomOutMode(3), 0);
    EXPECT_EQ(DisplayMenu::ZoomOutMode(0), 1);
    EXPECT_EQ(DisplayMenu::ZoomOutMode(1), 1);
}

TEST_F(DisplayMenuTest, ZoomInAndOutWalkTheModesInOrder)
{
    struct Case
    {
        const char* what;
        bool art3D;
        int start;
        unsigned command;
        // The mode expected after each command in turn; the length of the list is also the number
        // of commands sent.
        std::vector<int> modes;
    };
    // Each list runs into the end of the order to show that it stops there. Zooming in from 1 with
    // the art gives 0, 3, 2 and then 2 again; without the art it stays at 0, because the next step
    // would be the 3D mode 3.
    const Case cases[] = {
        {"in with 3D art", true, 1, 1500, {0, 3, 2, 2}},
        {"out with 3D art", true, 2, 1501, {3, 0, 1, 1}},
        {"in without 3D art", false, 1, 1500, {0, 0}},
        {"out without 3D art", false, 0, 1501, {1, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The art setting is handed over before the window is created, so each row needs a window
        // of its own. An ASSERT that fails inside Make leaves only Make, not this loop.
        Make(c.art3D);
        frame->SetViewMode(c.start);
        // If the start mode were refused, the steps below would be counted from the wrong place.
        ASSERT_EQ(View().ViewMode(), c.start);
        for (int mode : c.modes)
        {
            // The command must report success even at the end of the order, where the mode does
            // not change.
            ASSERT_TRUE(frame->command(c.command));
            EXPECT_EQ(View().ViewMode(), mode);
        }
        // Make builds the new window before its assignment destroys the old one, so without this
        // reset two windows would exist for a moment.
        frame.reset();
    }
}

TEST_F(DisplayMenuTest, TheWheelZoomsInAwayFromTheUserAndOutTowards)
{
    Make(true);
    frame->SetViewMode(0);
    const platform::Rect map = frame->CurrentLayout().map;
    const platform::Point centre{(map.left + map.right) / 2, (map.top + map.bottom) / 2};
    // A positive delta follows the zoom order and not the mode numbers: from 0 one step in is 3.
    // The two negative steps then lead back through 0 to 1.
    platform::simulateWheel(*frame, 120, centre);
    EXPECT_EQ(View().ViewMode(), 3);
    platform::simulateWheel(*frame, -120, centre);
    EXPECT_EQ(View().ViewMode(), 0);
    platform::simulateWheel(*frame, -120, centre);
    EXPECT_EQ(View().ViewMode(), 1);
}

TEST_F(DisplayMenuTest, WithWheelZoomOffTheWheelLeavesTheMode)
{
    SetOption("wheel", "0");
    Make(true);
    frame->SetViewMode(0);
    const platform::Rect map = frame->CurrentLayout().map;
    platform::simulateWheel(*frame, 120, {map.left + 10, map.top + 10});
    platform::simulateWheel(*frame, -120, {map.left + 10, map.top + 10});
    EXPECT_EQ(View().ViewMode(), 0);
}

TEST_F(DisplayMenuTest, TheWindowOpensInTheInitialViewMode)
{
    // The option has to be in place before Make, because the mode is checked as soon as the window
    // is open, with no command in between.
    SetOption("initial", "1");
    Make(true);
    EXPECT_EQ(View().ViewMode(), 1);
    EXPECT_TRUE(Checked(712));
}

TEST_F(DisplayMenuTest, AnInitial3DModeWithoutThe3DArtOpensIn2D)
{
    SetOption("initial", "3");
    Make(false);
    // The fallback is mode 0, the 2D normal view, even though the option asked for the zoomed-out
    // 3D one.
    EXPECT_EQ(View().ViewMode(), 0);
}

// Each of the five items works as a switch of its own, while at most one of them is checked at a
// time.
TEST_F(DisplayMenuTest, TheSameShadeItemAgainTurnsShadingOff)
{
    Make();
    for (unsigned id = 801; id <= 805; ++id)
    {
        SCOPED_TRACE(id);
        frame->command(id);
        // The shade modes are numbered from 1 in the order of the items, so 804 must give 804 -
        // 800 = 4.
        EXPECT_EQ(View().CurrentShadeMode(), static_cast<int>(id - 800));
        for (unsigned other = 801; other <= 805; ++other)
            EXPECT_EQ(Checked(other), other == id) << other;
        frame->command(id);
        EXPECT_EQ(View().CurrentShadeMode(), Draw::ShadeNone);
        for (unsigned other = 801; other <= 805; ++other)
            EXPECT_FALSE(Checked(other)) << other;
    }
    // Another item replaces the shading in place.
    frame->command(801);
    // A different item does not count as the second press that turns shading off; one command is
    // enough to go from one shading to the other.
    frame->command(804);
    EXPECT_EQ(View().CurrentShadeMode(), Draw::ShadeIlluminated);
}

TEST_F(DisplayMenuTest, RangeShadingShadesTheSelectedWeaponsRange)
{
    Make();
    // A hex of the demo battle with a squad and its rifle and machine gun.
    frame->SetHotSpot(13, 14);
    // The selection is made before the command so that the shading has weapons to take a range
    // from. The subject hex checked below must then be the hot spot's.
    frame->SelectAllAtHotSpot();
    frame->command(802);
    EXPECT_EQ(View().CurrentShadeMode(), Draw::ShadeInRange);
    EXPECT_EQ(View().RangeSubjectHex(), HexPos(13, 14));
}

TEST_F(DisplayMenuTest, TheSameHighlightItemAgainTurnsHighlightingOff)
{
    Make();
    // Items 903, 905, 906 and 907 have tests of their own: the first two are tried with a
    // selection, and 906 is in the menu only with a charge word.
    for (unsigned id : {901u, 902u, 904u})
    {
        SCOPED_TRACE(id);
        frame->command(id);
        // Item 901 gives mode 0, so 0 is a real highlight here and the off state has to be
        // compared with HighlightNone.
        EXPECT_EQ(View().CurrentHighlightMode(), static_cast<int>(id - 901));
        EXPECT_TRUE(Checked(id));
        frame->command(id);
        EXPECT_EQ(View().CurrentHighlightMode(), ForcesDraw::HighlightNone);
        EXPECT_FALSE(Checked(id));
    }
}

TEST_F(DisplayMenuTest, TargetHighlightMarksTheSelectionsHex)
{
    Make();
    frame->SetHotSpot(13, 14);
    frame->SelectAllAtHotSpot();
    frame->command(905);
    EXPECT_EQ(View().CurrentHighlightMode(), ForcesDraw::HighlightTarget);
    EXPECT_TRUE(Checked(905));
    frame->command(905);
    EXPECT_EQ(View().CurrentHighlightMode(), ForcesDraw::HighlightNone);
}

TEST_F(DisplayMenuTest, CommandedUnitsHighlightTurnsOnAndOff)
{
    Make();
    frame->command(907);
    EXPECT_EQ(View().CurrentHighlightMode(), ForcesDraw::HighlightCommanded);
    EXPECT_TRUE(Checked(907));
    frame->command(907);
    EXPECT_EQ(View().CurrentHighlightMode(), ForcesDraw::HighlightNone);
    EXPECT_FALSE(Checked(907));
}

TEST_F(DisplayMenuTest, OrganisationHighlightShowsTheSelectionsFormationAndAltClimbs)
{
    Make();
    // 1st Squad (11) of 1st Platoon (9) of Bridge Company (7).
    int x = -1;
    int y = -1;
    // FindCounter fills in the hex through x and y and returns the counter's position in the stack
    // counted from 1.
    const int position = Engine().FindCounter(ItemOf(11), x, y);
    ASSERT_GT(position, 0);
    frame->SetHotSpot(x, y);
    // The panel counts positions from 0, so a position of 1 selects 0. The vector is a temporary:
    // its data pointer is good only until this call returns.
    frame->Panel().SetSelection(std::vector<int>{position - 1}.data(), 1);
    frame->command(903);
    EXPECT_EQ(View().HighlightedOrganization(), ItemOf(9));
    EXPECT_TRUE(Checked(903));
    frame->HoldAlt(true);
    // With Alt held the same item does not switch the highlight off but moves it one level up,
    // from platoon 9 to company 7.
    frame->command(903);
    EXPECT_EQ(View().HighlightedOrganization(), ItemOf(7));
    // Alt has to be released first, since the next command is meant as the plain second press that
    // turns the highlight off.
    frame->HoldAlt(false);
    frame->command(903);
    EXPECT_EQ(View().HighlightedOrganization(), nullptr);
    EXPECT_EQ(View().CurrentHighlightMode(), ForcesDraw::HighlightNone);
    EXPECT_FALSE(Checked(903));
}

TEST_F(DisplayMenuTest, TheHighlightMenuListsItsItemsInOrder)
{
    Make();
    std::vector<unsigned> ids;
    // The lambda calls itself for the nested entries, so it needs a declared std::function to
    // name; with auto it could not refer to itself.
    std::function<void(const std::vector<platform::MenuEntry>&)> walk =
        [&](const std::vector<platform::MenuEntry>& entries)
    {
        for (const platform::MenuEntry& entry : entries)
        {
            // The popup is found at any depth by a part of its text. Only the items directly
            // inside it are taken.
            if (entry.kind == platform::MenuEntry::Kind::Popup &&
                entry.text.find("Highlight") != std::string::npos)
                for (const platform::MenuEntry& item : entry.entries)
                    if (item.kind == platform::MenuEntry::Kind::Item)
                        ids.push_back(item.id);
            walk(entry.entries);
        }
    };
    walk(frame->menu());
    // The charge item is removed without a charge word.
    EXPECT_EQ(ids, (std::vector<unsigned>{901, 902, 904, 903, 905, 907}));
}

TEST_F(DisplayMenuTest, TheChargeItemKeepsItsPlaceWithAChargeWord)
{
    // The word and the nations are set before Make, because the menu is read straight after the
    // window opens.
    SetSpecialChargeWord("Storm");
    SetSpecialChargeNations({1});
    Make();
    std::vector<unsigned> ids;
    // Here the popup is looked for just one level below the top menus, and the ids of all its
    // entries are taken, whatever their kind.
    for (const platform::MenuEntry& top : frame->menu())
        for (const platform::MenuEntry& entry : top.entries)
            if (entry.kind == platform::MenuEntry::Kind::Popup &&
                entry.text.find("Highlight") != std::string::npos)
                for (const platform::MenuEntry& item : entry.entries)
                    ids.push_back(item.id);
    EXPECT_EQ(ids, (std::vector<unsigned>{901, 902, 904, 903, 905, 906, 907}));
    // The charge word becomes part of the item's text, so "Storm" reads as "Storm Units".
    EXPECT_EQ(frame->MenuText(906), "Storm Units");
    frame->command(906);
    EXPECT_EQ(View().CurrentHighlightMode(), ForcesDraw::HighlightBerserk);
    EXPECT_TRUE(Checked(906));
    frame->command(906);
    EXPECT_EQ(View().CurrentHighlightMode(), ForcesDraw::HighlightNone);
}

TEST_F(DisplayMenuTest, TheJumpMapCentresTheChosenPointAndSyncsThePanel)
{
    Make();
    // Starting from a known corner lets the check below tell that the jump really moved the hot
    // spot.
    frame->SetHotSpot(0, 0);
    // Filled in by the script while the dialog is up, so it must live until the command has
    // returned.
    platform::Point chosen;
    prompts->expectDialog("JumpDialog",
                          platform::DialogScript().run(
                              [&](platform::Dialog& dialog)
                              {
                                  const platform::Rect client = dialog.clientRect();
                                  const platform::Point p{client.width() / 2, client.height() / 2};
                                  dialog.OnLButtonDown(platform::MK_LBUTTON, p);
                                  // The cast is unchecked and relies on the script being
                                  // registered for "JumpDialog".
                                  chosen = static_cast<JumpDialog&>(dialog).ChosenPoint();
                              }));
    frame->command(708);
    EXPECT_EQ(prompts->unanswered(), 0);
    // Both coordinates start at 0, so values above it show that the script ran and the click was
    // taken as a point.
    EXPECT_GT(chosen.x, 0);
    EXPECT_GT(chosen.y, 0);
    const HexPos hot = View().HotSpot();
    EXPECT_NE(hot, HexPos(0, 0));
    EXPECT_TRUE(Engine().Contains(hot.x, hot.y));
    EXPECT_EQ(frame->Panel().HexX(), hot.x);
    EXPECT_EQ(frame->Panel().HexY(), hot.y);
}

TEST_F(DisplayMenuTest, ACancelledJumpMapMovesNothing)
{
    Make();
    frame->SetHotSpot(3, 4);
    prompts->expectDialog("JumpDialog", platform::DialogScript().cancel());
    frame->command(708);
    EXPECT_EQ(View().HotSpot(), HexPos(3, 4));
}

TEST_F(DisplayMenuTest, TheAltKeyIsHeldFromItsPressToItsRelease)
{
    Make();
    EXPECT_FALSE(frame->IsAltDown());
    // The key goes to the map view, not to the window, so this also covers its way from the view
    // to the window's Alt state. HoldAlt in the fixture calls the window's handlers directly.
    platform::simulateKey(frame->View(), platform::VK_MENU, true);
    EXPECT_TRUE(frame->IsAltDown());
    platform::simulateKey(frame->View(), platform::VK_MENU, false);
    EXPECT_FALSE(frame->IsAltDown());
}
