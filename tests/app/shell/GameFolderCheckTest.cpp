// A game folder that lacks its map art or its resources: the start-up says
// once, in a box, what is missing and where it was looked for, the program
// goes on, and the map scrolled without its art shows what a fresh redraw
// at the same place shows.

#include "FrameFixture.h"

#include "GameFolderCheck.h"
#include "MainWindow.h"

#include "Control.h"

#include "gdi/Bitmap.h"
#include "system/Clock.h"
#include "window/InputSimulator.h"
#include "window/ResourceTables.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace
{

class GameFolderCheckTest : public FrameFixture
{
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        // The demo's opening barrage waits out its shells' approach on this clock.
        clock = std::make_unique<platform::ManualClock>();
    }
    void TearDown() override
    {
        clock.reset();
        FrameFixture::TearDown();
    }

    // The build's game folder linked into one of the test's own without the
    // named top-level entries; in the sub-folders named in "thinned", every
    // file but the listed ones.
    static std::filesystem::path FolderWithout(const std::string& name, std::initializer_list<const char*> removed,
                                               std::initializer_list<const char*> thinned = {},
                                               std::initializer_list<const char*> thinnedOut = {})
    {
        const std::filesystem::path folder = LinkedGameFolder("folder-check", name);
        for (const char* entry : removed)
            std::filesystem::remove(folder / entry);
        for (const char* sub : thinned)
        {
            std::filesystem::remove(folder / sub);
            std::filesystem::create_directories(folder / sub);
            for (const auto& entry : std::filesystem::directory_iterator(GameFolder() / sub))
            {
                const std::string file = entry.path().filename().string();
                if (std::find(thinnedOut.begin(), thinnedOut.end(), file) == thinnedOut.end())
                    std::filesystem::create_symlink(std::filesystem::absolute(entry.path()), folder / sub / file);
            }
        }
        return folder;
    }

    static std::vector<std::string> MissingNames(const std::filesystem::path& folder)
    {
        std::vector<std::string> names;
        for (const GameFolderCheck::Missing& m : GameFolderCheck::Find(GameFiles(folder)))
            names.push_back(m.name);
        return names;
    }

    // What the start-up of the demo battle asks on a folder with its
    // dialogs: how the sides play, then the turn banner and the report.
    void ExpectTheDemosStartUp()
    {
        prompts->expectDialog("ChooseDialog", platform::DialogScript().ok());
        prompts->expectDialog("BlankDialog", platform::DialogScript().ok());
        prompts->expectMessageBox("", IDOK, "Command Report");
    }
    void StartUntilAnswered(MainWindow& window)
    {
        ASSERT_TRUE(window.createFrame("Torvale", platform::Rect{0, 0, 900, 700}, true));
        for (int i = 0; i < 20 && prompts->unanswered() > 0; ++i)
            platform::processEvents();
        EXPECT_EQ(prompts->unanswered(), 0);
    }

    int MissingFileBoxes() const
    {
        return static_cast<int>(std::count_if(prompts->seen().begin(), prompts->seen().end(),
                                              [](const platform::ScriptedPrompts::Seen& s)
                                              { return s.caption == GameFolderCheck::kCaption; }));
    }

    // The map view's window against a fresh redraw at the same place: the
    // back buffer is spoiled first, so that nothing of an earlier picture
    // can pass for the fresh one.
    static int DifferencesFromAFreshRedraw(MapView& view)
    {
        const platform::Rect client = view.clientRect();
        const platform::Bitmap shown = view.frontSurface().clone();
        view.BackBuffer().fillSolidRect({0, 0, client.width(), client.height()}, platform::RGB(1, 2, 3));
        view.RedrawAll();
        const platform::Bitmap fresh = view.frontSurface().clone();
        int differences = 0;
        for (int y = 0; y < client.height(); ++y)
            for (int x = 0; x < client.width(); ++x)
                differences += shown.pixel(x, y) != fresh.pixel(x, y) || fresh.pixel(x, y) == platform::RGB(1, 2, 3);
        return differences;
    }

    std::unique_ptr<platform::ManualClock> clock;
};

TEST_F(GameFolderCheckTest, WhatIsMissingIsTheFoldersOrElseTheirKeyFiles)
{
    struct Row
    {
        const char* name;
        std::filesystem::path folder;
        std::vector<std::string> missing;
    };
    const Row rows[] = {
        {"complete", GameFolder(), {}},
        {"no map art", FolderWithout("no-map", {"Map"}), {"Map/"}},
        {"no resources", FolderWithout("no-resources", {"resources"}), {"resources/"}},
        {"neither", FolderWithout("neither", {"Map", "resources"}), {"Map/", "resources/"}},
        {"key files gone",
         FolderWithout("key-files", {}, {"Map", "resources"},
                       {"2DNormal100.bmp", "2DUnits50.bmp", "MainMenu.menu", "dialogs"}),
         {"Map/2DNormal100.bmp", "Map/2DUnits50.bmp", "resources/MainMenu.menu", "resources/dialogs/"}},
        // Single pieces of art only leave their pieces out.
        {"other sheets gone", FolderWithout("other-sheets", {}, {"Map"}, {"2DTrees100.bmp", "2DRail50.bmp"}), {}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(MissingNames(row.folder), row.missing);
        const std::string report = GameFolderCheck::Report(GameFiles(row.folder));
        if (row.missing.empty())
            EXPECT_EQ(report, "");
        else
            EXPECT_NE(report.find(row.folder.string()), std::string::npos) << report;
        for (const std::string& name : row.missing)
            EXPECT_NE(report.find(name), std::string::npos) << report;
    }
}

TEST_F(GameFolderCheckTest, AFolderWithoutMapArtSaysSoOnceAndTheMapScrollsClean)
{
    const std::filesystem::path folder = FolderWithout(CurrentTestName(), {"Map"});
    GameFiles::SetGameFolder(folder);
    StartValues start;
    MainWindow window(start, "demo.scn");
    prompts->expectMessageBox("Map/ (the map art", IDOK, GameFolderCheck::kCaption);
    ExpectTheDemosStartUp();
    StartUntilAnswered(window);
    ASSERT_TRUE(window.HasStarted());
    // The program went on to the battle.
    EXPECT_EQ(window.text(), std::string(window.Engine().Title().c_str()));
    ASSERT_EQ(prompts->seen().size(), 4u);
    EXPECT_NE(prompts->seen()[0].text.find(folder.string()), std::string::npos) << prompts->seen()[0].text;
    EXPECT_EQ(prompts->seen()[0].text.find("resources/"), std::string::npos) << "the resources are all there";
    EXPECT_NE(ProgramLog().find("Map/ is missing from " + folder.string()), std::string::npos) << ProgramLog();

    // Scrolling the map as the player does, with the hot spot and counters
    // in view: the keys, the scroll bars and a jump.
    MapView& view = window.View();
    view.ScrollTo(0, 0);
    window.View().SelectHex(3, 3);
    struct Step
    {
        const char* name;
        void (*act)(MainWindow&);
    };
    const Step steps[] = {
        {"right arrow", [](MainWindow& w) { platform::simulateKey(w, platform::VK_RIGHT, true); }},
        {"down arrow", [](MainWindow& w) { platform::simulateKey(w, platform::VK_DOWN, true); }},
        {"left arrow", [](MainWindow& w) { platform::simulateKey(w, platform::VK_LEFT, true); }},
        {"scroll bar line right", [](MainWindow& w) { w.View().OnHScroll(platform::SB_LINERIGHT, 0); }},
        {"scroll bar page down", [](MainWindow& w) { w.View().OnVScroll(platform::SB_PAGEDOWN, 0); }},
        {"scroll bar thumb dragged", [](MainWindow& w) { w.View().OnHScroll(platform::SB_THUMBTRACK, 7); }},
        {"a jump", [](MainWindow& w) { w.View().ScrollTo(2, 1); }},
    };
    for (const Step& step : steps)
    {
        const int column = view.HorizontalPosition(), row = view.VerticalPosition();
        step.act(window);
        platform::processEvents();
        EXPECT_NE(std::make_pair(column, row), std::make_pair(view.HorizontalPosition(), view.VerticalPosition()))
            << step.name << ": the map scrolled";
        EXPECT_EQ(DifferencesFromAFreshRedraw(view), 0) << step.name;
    }
    EXPECT_EQ(MissingFileBoxes(), 1) << "once, not per sheet";
    window.StopAI();
}

TEST_F(GameFolderCheckTest, AFolderWithoutResourcesSaysSoOnceAndGoesOn)
{
    const std::filesystem::path folder = FolderWithout(CurrentTestName(), {"resources"});
    GameFiles::SetGameFolder(folder);
    StartValues start;
    MainWindow window(start, "demo.scn");
    prompts->expectMessageBox("resources/ (the menu bar, the toolbar and the dialogs)", IDOK,
                              GameFolderCheck::kCaption);
    // Without their templates the side and turn dialogs do not open; the
    // start-up goes on to the turn's command report.
    prompts->expectMessageBox("", IDOK, "Command Report");
    ASSERT_TRUE(window.createFrame("Torvale", platform::Rect{0, 0, 900, 700}, true));
    for (int i = 0; i < 20 && !window.HasStarted(); ++i)
        platform::processEvents();
    for (int i = 0; i < 20; ++i)
        platform::processEvents();
    ASSERT_TRUE(window.HasStarted());
    EXPECT_EQ(prompts->unanswered(), 0);
    ASSERT_FALSE(prompts->seen().empty());
    EXPECT_NE(prompts->seen()[0].text.find(folder.string()), std::string::npos) << prompts->seen()[0].text;
    EXPECT_EQ(prompts->seen()[0].text.find("Map/"), std::string::npos) << "the map art is all there";
    EXPECT_EQ(MissingFileBoxes(), 1);
    EXPECT_EQ(window.text(), std::string(window.Engine().Title().c_str()));
    window.StopAI();
}

// A menu file that is there but cannot be used leaves the window without a
// menu bar: that is said in a box with the reason, and the start-up goes on.
TEST_F(GameFolderCheckTest, AMenuFileThatIsThereButRefusedIsSaidInABox)
{
    struct Row
    {
        const char* name;
        std::string text;
        const char* reason;
    };
    const Row rows[] = {
        {"empty", "", "resources/MainMenu.menu is empty"},
        {"comments only", "# no menu here\n", "resources/MainMenu.menu holds no menu"},
        {"over the size bound", std::string(platform::ResourceTables::kMaxFileSize + 1, '#'),
         "resources/MainMenu.menu is larger than"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const std::filesystem::path folder = FolderWithout(CurrentTestName() + std::string("-") + row.name, {},
                                                           {"resources"}, {"MainMenu.menu"});
        std::ofstream(folder / "resources" / "MainMenu.menu", std::ios::binary) << row.text;
        GameFiles::SetGameFolder(folder);
        StartValues start;
        MainWindow window(start, "demo.scn");
        prompts->expectMessageBox(std::string("The main menu cannot be shown:\nresource file ") + row.reason, IDOK,
                                  "Resource Error");
        ExpectTheDemosStartUp();
        StartUntilAnswered(window);
        EXPECT_EQ(MissingFileBoxes(), 0) << "the file is there";
        EXPECT_TRUE(window.menu().empty());
        window.StopAI();
        GameFiles::SetGameFolder(GameFolder());
    }
}

TEST_F(GameFolderCheckTest, ACompleteFolderShowsNoBox)
{
    StartValues start;
    MainWindow window(start, "demo.scn");
    ExpectTheDemosStartUp();
    StartUntilAnswered(window);
    EXPECT_EQ(MissingFileBoxes(), 0);
    window.StopAI();
}

} // namespace
