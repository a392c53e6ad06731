// Every command the player can give (each item of the menu bar, each key of
// the accelerator table, each toolbar button) run once on the demo battle in
// the main window: each reaches a layer that handles it, and each does
// something the player can see (the battle, the view, a setting, a check
// mark, the status bar) or asks something (a box, a dialog, a file dialog,
// a document opened).

#include "PlayWindowFixture.h"

#include "Control.h"
#include "GameFiles.h"
#include "Logging.h"

#include "prompt/Prompts.h"
#include "system/Shell.h"
#include "window/ResourceTables.h"
#include "window/StringTable.h"

#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Answers every box with Cancel (or No), every file dialog with Cancel and
// leaves every dialog to be cancelled, counting what was asked.
class CancellingPrompts : public platform::PromptResponder
{
public:
    CancellingPrompts()
    {
        platform::setPromptResponder(this);
        // The game's own boxes come through the gateway too.
        SetPromptFunction([](const char* text, const char* caption, unsigned style)
                          { return platform::messageBox(text ? text : "", caption ? caption : "", style); });
    }
    ~CancellingPrompts() override
    {
        platform::setPromptResponder(nullptr);
        SetPromptFunction({});
    }

    int messageBox(const std::string& text, const std::string&, unsigned style) override
    {
        asked.push_back("box " + text);
        switch (style & 0xF)
        {
        case MB_OKCANCEL:
        case MB_YESNOCANCEL:
            return IDCANCEL;
        case MB_YESNO:
            return IDNO;
        default:
            return IDOK;
        }
    }
    std::optional<std::string> openFile(const platform::FileDialogRequest&) override
    {
        asked.push_back("open file");
        return std::nullopt;
    }
    std::optional<std::string> saveFile(const platform::FileDialogRequest&) override
    {
        asked.push_back("save file");
        return std::nullopt;
    }
    void modalDialog(platform::Dialog&) override { asked.push_back("dialog"); }

    std::vector<std::string> asked;
};

// Commands that find nothing to do when they come in the table's order: the
// view is already the 2D normal one (711), and "Fast Mode" (1007) before
// them has already set the playback pause to 0 (1701 sets 0, 1702 halves
// it). Their own tests run them where they do something.
const std::set<unsigned> kNothingToDoHere = {711, 1701, 1702};

class CommandTableTest : public PlayWindowFixture
{
protected:
    // The commands write into the game folder (the e-mail action log, the
    // modes' files): they get a folder of their own that links to every
    // file of the shared one, so that other tests never see what they leave.
    void SetUp() override
    {
        PlayWindowFixture::SetUp();
        GameFiles::SetGameFolder(LinkedGameFolder("commands", CurrentTestName()));
    }

    // The menu's items, the keys' commands and the toolbars' buttons.
    static std::set<unsigned> PlayerCommands()
    {
        std::set<unsigned> ids = MenuCommandIds();
        for (const platform::Accelerator& a : platform::ResourceTables::loadAccelerators("ProgramAccel"))
            ids.insert(a.command);
        for (const platform::ToolbarLayout& bar : platform::ResourceTables::loadToolbars("Toolbar"))
            for (unsigned id : bar.entries)
                if (id != 0)
                    ids.insert(id);
        return ids;
    }

    // What the player can see of the window and the battle, and the id's own
    // menu state.
    std::string Seen(unsigned id)
    {
        PlayWindow& w = *window;
        Control& e = w.Engine();
        std::ostringstream out;
        const platform::CommandState state = w.commandState(id);
        out << BattleText(e) << '|' << w.IsModified() << w.View().ShowUnits() << w.View().WeaponsMode()
            << w.View().ShowObjectives() << w.View().SpecialMarkersOnTop() << w.View().CompanyMarkings()
            << w.View().ShowContours() << w.View().CurrentHighlightMode() << w.View().CurrentShadeMode()
            << w.View().ViewMode() << w.View().HotSpot().x << ',' << w.View().HotSpot().y << w.GetMoveFireMode()
            << w.StepInterval() << w.IsPreset() << w.saves << e.AIControl(0) << e.AIControl(1) << w.Mode() << '|'
            << state.checked << state.enabled << '|' << w.StatusPaneText() << '|' << w.text();
        return out.str();
    }
};

TEST_F(CommandTableTest, EveryMenuItemKeyAndButtonReachesAHandlerThatDoesSomething)
{
    Open({0, 0});
    prompts.reset();
    CancellingPrompts answers;
    platform::ShellRecorder shell;
    std::set<unsigned> ids = PlayerCommands();
    ASSERT_FALSE(ids.empty());
    // Exit closes the window: the File menu's own tests run it.
    ids.erase(108);
    for (unsigned id : ids)
    {
        SCOPED_TRACE(std::to_string(id) + " " + platform::StringTable::tooltip(id));
        if (window->IsRemovedByEdition(static_cast<int>(id)))
        {
            EXPECT_FALSE(window->commandState(id).enabled);
            continue;
        }
        // A refusal says so in the status bar, even when the last one said the same.
        window->ShowStatusText("");
        // A command greyed in this state does not run.
        const bool enabled = window->commandState(id).enabled;
        const std::string before = Seen(id);
        const std::size_t asked = answers.asked.size();
        const std::size_t opened = shell.documents().size();
        EXPECT_TRUE(window->command(id));
        for (int i = 0; i < 3; ++i)
            platform::processEvents();
        EXPECT_EQ(window->StatusPaneText().find("is not available yet"), std::string::npos)
            << window->StatusPaneText();
        const bool changed = Seen(id) != before;
        const bool askedSomething = answers.asked.size() != asked || shell.documents().size() != opened;
        if (!enabled)
            EXPECT_FALSE(changed || askedSomething) << platform::StringTable::tooltip(id) << " ran while greyed";
        else
            EXPECT_TRUE(changed || askedSomething || kNothingToDoHere.count(id) != 0)
                << platform::StringTable::tooltip(id) << " changed nothing and asked nothing";
    }
}

} // namespace
