// The jump dialog: its size for the map's proportions, the overview drawn at
// once and every second, and a click that chooses the map point the view
// then jumps to.

#include "JumpDialog.h"

#include "DialogFolder.h"
#include "ForcesDrawFixture.h"
#include "MapCopy.h"
#include "ViewLayerFixture.h"

#include "Logging.h"

#include "gdi/Bitmap.h"
#include "gdi/DeviceContext.h"
#include "prompt/ScriptedPrompts.h"
#include "window/InputSimulator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace mapdraw_test;
using platform::Bitmap;
using platform::DeviceContext;
using platform::Point;

namespace
{

class JumpDialogTest : public ViewLayerTest<MapCopy>
{
protected:
    // Each test calls this first, since the view that the dialogs are given is made here. The
    // folder holds the dialog templates along with the art.
    void MakeMap(int w, int h)
    {
        Make(FixtureMap(w, h), 400, 300,
             view_dialog_test::WithDialogTemplates(ProbeArtFolder(), "jump-dialog"));
    }
    std::vector<std::string> failures;
    // The handler writes into the fixture's vector through its address, so the prompts that hold
    // it must end before the fixture does. The test reads the messages once the dialog has closed.
    platform::ScriptedPrompts::FailureHandler Record()
    {
        return [this](const std::string& m) { failures.push_back(m); };
    }
};

} // namespace

TEST(JumpDialogSizeTest, TheDialogTakesTheMapsProportions)
{
    struct Case
    {
        int columns, rows, width, height;
    };
    // The figures fit a full height of 480 and a width of 400 * columns / rows. Wider than 640,
    // both shrink: 100 x 50 gives 800 x 480, then 640 x 384. The smaller maps are reduced
    // afterwards: 60 x 40 gives 600 x 480 and then half. Fractions are dropped at each step: 80 x
    // 60 gives 533, and three quarters of that is 399, where 533.33 would have given 400.
    const Case cases[] = {
        {60, 40, 300, 240},  {80, 60, 399, 360},   {100, 50, 640, 384}, {40, 120, 133, 480},
        {120, 40, 640, 256}, {100, 100, 400, 480}, {96, 60, 640, 480},  {64, 72, 355, 480},
        {63, 48, 393, 360}, // 525 x 480 by the height limit, then three quarters
        {64, 71, 270, 360}, // 360 x 480 by the height limit, then three quarters
    };
    for (const Case& c : cases)
    {
        const platform::Size size = JumpDialog::DialogSize(c.columns, c.rows);
        EXPECT_EQ(size.cx, c.width) << c.columns << " x " << c.rows;
        EXPECT_EQ(size.cy, c.height) << c.columns << " x " << c.rows;
    }
}

TEST_F(JumpDialogTest, AClickChoosesTheMapPointUnderItAndTheViewJumpsThere)
{
    MakeMap(60, 40);
    platform::ScriptedPrompts prompts(Record());
    bool timerRunning = false;
    platform::Size client;
    // The script has to be in place before doModal, which does not return until the dialog ends;
    // the steps run while it is open.
    prompts.expectDialog(
        "JumpDialog", platform::DialogScript().run(
                          [&](platform::Dialog& d)
                          {
                              timerRunning = d.isTimerRunning(JumpDialog::RedrawTimer);
                              // Copied out here because the dialog's client area can be measured
                              // only while its window exists.
                              client = {d.clientRect().width(), d.clientRect().height()};
                              platform::simulateMouse(d, platform::MouseAction::Press,
                                                      {client.cx / 2, client.cy / 2}, platform::MK_LBUTTON);
                              // Stays true only if the timer ran before the click and no longer
                              // runs after it, so one flag covers both.
                              timerRunning = timerRunning && !d.isTimerRunning(JumpDialog::RedrawTimer);
                          }));
    JumpDialog dialog("JumpDialog", view.get(), view.get());
    EXPECT_EQ(dialog.doModal(), IDOK);
    // The message is built only when the expectation fails, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(failures.empty()) << failures.front();
    EXPECT_TRUE(timerRunning) << "started with the dialog, stopped by the click";
    EXPECT_EQ(client.cx, 300);
    EXPECT_EQ(client.cy, 240);
    // The click at half of the 300 x 240 client area is scaled to map pixels. Multiplying comes
    // before dividing, since 150 / 300 alone would be 0 in whole numbers.
    EXPECT_EQ(dialog.X(), 150 * view->MapPixelWidth() / 300);
    EXPECT_EQ(dialog.Y(), 120 * view->MapPixelHeight() / 240);

    view->JumpToPoint(dialog.ChosenPoint());
    const HexPos hex = view->HexAtPixel(dialog.X(), dialog.Y());
    EXPECT_EQ(view->HotSpot(), hex);
    // Half of 60 x 40 is hex (30, 20); the tolerance of one allows for the pixel lying across a
    // hex border.
    EXPECT_NEAR(hex.x, 30, 1);
    EXPECT_NEAR(hex.y, 20, 1);
}

TEST_F(JumpDialogTest, TheOverviewIsDrawnAtOnceAndRedrawnEverySecond)
{
    MakeMap(60, 40);
    // The overview before the hot spot moves. It is compared only with the later picture, at the
    // end of the test.
    Bitmap expected(300, 240);
    {
        // The inner block ends the device context before the pixels of the bitmap are read.
        DeviceContext dc = DeviceContext::forBitmap(expected);
        view->DrawJumpMap(dc, 300, 240);
    }
    JumpDialog dialog("JumpDialog", view.get(), view.get());
    ASSERT_TRUE(dialog.createModeless());
    EXPECT_TRUE(dialog.isTimerRunning(JumpDialog::RedrawTimer));
    // The hot spot moves while the dialog is open: the next tick shows it.
    view->SetHotSpot(5, 5);
    // Drawn by the view itself after the move, at the dialog's size, so the dialog's picture can
    // be compared pixel by pixel.
    Bitmap moved(300, 240);
    {
        DeviceContext dc = DeviceContext::forBitmap(moved);
        view->DrawJumpMap(dc, 300, 240);
    }
    // The clock moves only by hand: 999 and 1 make up the full second of the timer, and
    // processEvents lets the due tick run before the surface is read.
    clock.advance(999);
    platform::processEvents();
    clock.advance(1);
    platform::processEvents();
    const Bitmap front = dialog.frontSurface();
    ASSERT_EQ(front.width(), 300);
    // Each comparison adds 1 for a pixel that differs, so 0 means identical pictures.
    int differences = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 300; ++x)
            differences += front.pixel(x, y) != moved.pixel(x, y);
    EXPECT_EQ(differences, 0);
    // Gives the comparison above its meaning: if the move changed no pixel, the dialog would match
    // even without a redraw.
    int changed = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 300; ++x)
            changed += expected.pixel(x, y) != moved.pixel(x, y);
    EXPECT_GT(changed, 0) << "the hot-spot box moved";
}

TEST_F(JumpDialogTest, WithoutAViewTheDialogEndsAtOnce)
{
    MakeMap(10, 10);
    // No script is queued for this dialog, so doModal has to return by itself. No point was
    // chosen, and X stays at 0.
    JumpDialog dialog("JumpDialog", nullptr, nullptr);
    EXPECT_EQ(dialog.doModal(), IDCANCEL);
    EXPECT_EQ(dialog.X(), 0);
}

namespace
{
// The units of a hex that the other side has not spotted stay hidden, as the
// opponent's fog view of the map answers.
class FogEngine : public forces_test::RulesEngine
{
public:
    bool ShowsUnits(int x, int y) const override
    {
        // Only this one hex is overruled; the rest get the answer of the base engine.
        if (hidden.x == x && hidden.y == y)
            return false;
        return forces_test::RulesEngine::ShowsUnits(x, y);
    }
    // No hex has negative coordinates, so the default hides nothing.
    HexPos hidden{-1, -1};
};

// SetUp makes no view: a test sets the folder, builds the map, adds its units and then creates the
// view, in that order.
class JumpDialogFogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::ensureApplication();
        // A fixed screen keeps window sizes and positions independent of the machine that runs the
        // test.
        platform::setScreenRectForTesting(platform::Rect{0, 0, 1024, 768});
    }
    void TearDown() override
    {
        // The view goes before the folder its art came from. The screen setting is shared by the
        // whole process, so it is cleared for the tests that follow.
        view.reset();
        folder.reset();
        platform::setScreenRectForTesting(std::nullopt);
    }
    platform::ManualClock clock;
    // Declared before the view, which is constructed from it, so that it is destroyed after it.
    FogEngine engine;
    std::unique_ptr<GameFolderScope> folder;
    std::unique_ptr<forces_test::TestForces> view;
};
} // namespace

TEST_F(JumpDialogFogTest, AHiddenEnemyUnitLeavesNoMarkInTheDialog)
{
    folder = std::make_unique<GameFolderScope>(
        view_dialog_test::WithDialogTemplates(forces_test::ForcesArtFolder(false), "jump-dialog-fog"));
    engine.Build(FixtureMap(60, 40));
    engine.Add(20, 10, "eteam");
    engine.Add(40, 30, "team");
    view = std::make_unique<forces_test::TestForces>(engine);
    ASSERT_TRUE(view->Create(nullptr, {0, 0, 440, 340}));
    // Looks at the one pixel where the view places a hex in the overview. The vertical position
    // depends on the column as well as the row, hence both are passed.
    auto markAt = [&](const Bitmap& picture, int x, int y, platform::ColorRef colour)
    {
        return picture.pixel(view->OverviewX(x, picture.width()), view->OverviewY(x, y, picture.height())) ==
               colour;
    };
    // The pass without fog comes first and shows that the enemy's mark is drawn at all; without
    // it, a missing mark in the second pass would prove nothing.
    for (bool fog : {false, true})
    {
        engine.hidden = fog ? HexPos{20, 10} : HexPos{-1, -1};
        // A new dialog for each pass, so no picture is carried over from the one before. The
        // hidden hex is set before it opens, and the second that passes lets it redraw once more.
        JumpDialog dialog("JumpDialog", view.get(), view.get());
        ASSERT_TRUE(dialog.createModeless());
        clock.advance(1000);
        platform::processEvents();
        const Bitmap front = dialog.frontSurface();
        // Each mark in the face colour of its side's counters.
        EXPECT_EQ(markAt(front, 20, 10, forces_test::ArtColour(forces_test::ArtNation1, 0, 0)), !fog)
            << "enemy, fog " << fog;
        // The own unit has to show in both passes, so fog over one hex does not take away the
        // other marks.
        EXPECT_TRUE(markAt(front, 40, 30, forces_test::ArtColour(forces_test::ArtNation0, 0, 0)))
            << "own unit, fog " << fog;
    }
}
