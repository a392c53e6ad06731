/*
 * Drives the window's file commands and scenario starts (new, open, save, replay, exit and the
 * computer's own battles) and checks what reaches the disk, the status bar and the battle in
 * memory. A test first queues in `prompts` the dialogs and message boxes it expects, in the order
 * they will appear, then acts on `window`; `unanswered()` being 0 afterwards shows that each
 * queued prompt came up. The queue must be filled first because prompts are answered inside the
 * call under test. Battles are compared as text through BattleText(), files through ReadText().
 * Table-driven tests build a window for each row, and where it is the fixture's, they mostly
 * destroy it at the end of the row.
 */
#include "FileMenuFixture.h"

#include "Application.h"
#include "ChooseDialog.h"
#include "FileSelDialog.h"
#include "GameNames.h"
#include "Random.h"
#include "RuleDialog.h"
#include "XCData.h"

#include "HexInfo.h"
#include "MapStatus.h"

#include "controls/ListBox.h"
#include "system/Beep.h"
#include "window/InputSimulator.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace fs = std::filesystem;

namespace
{
// Adds to the fixture the steps that several tests share; `window`, `prompts` and the folder come
// from the fixture. The void helpers use ASSERT macros, which leave just the helper and not the
// calling test, so a caller that cannot go on after a failure has to wrap them in
// ASSERT_NO_FATAL_FAILURE.
class FileMenuTest : public FileMenuFixture
{
protected:
    // The battle file of the mode written to the name (its full path) through Save.
    std::string SaveAs(int mode, const std::string& name)
    {
        // The mode comes first because it decides which kind of battle file the save writes. The
        // local side is then made the side to move: with the other side as the local one, an
        // e-mail save brings up the "ready to be E-Mailed" message, which this helper does not
        // queue.
        window->SetMode(mode);
        window->SetLocalSideForTest(window->Engine().Side());
        if (mode == 3 || mode == 5)
            window->ResetPbemLog();
        // Path() puts the bare name into the test's folder, while ReadText() below takes the bare
        // name itself.
        window->SetFileName(Path(name).c_str());
        window->OnFileSave();
        // EXPECT and not ASSERT, since the fatal macros cannot be used in a function that returns
        // a value. A failed save therefore still returns whatever the file holds, and callers
        // check the text for being empty.
        EXPECT_FALSE(window->IsModified()) << name;
        return ReadText(name);
    }

    // The demo scenario started; a campaign's asks only for the rules.
    void StartDemoFor(bool campaign)
    {
        if (!campaign)
        {
            StartDemo();
            return;
        }
        // Queued before ReadScenario(), which opens the rules dialog while it runs.
        prompts->expectDialog("AltRuleDialog", platform::DialogScript().ok());
        ASSERT_TRUE(window->ReadScenario("demo.scn"));
    }

    // A window about to ask how the sides play: the stored rule mask is the
    // usual rules' (0x40), a campaign's side is 1, and the window is in the
    // mode.
    void OpenToAskSides(int mode, bool campaign, bool preset = false, int presetSide = -1)
    {
        // 0x40 differs from the default mask of 0, so a test can tell a mask that was read from
        // the settings from one that was not. It has to be stored before AskSides() runs.
        FileMenu::WriteRuleMask(0x40);
        StartValues start;
        start.campaign = campaign;
        // -1 stands for no side, here as for presetSide.
        start.campaignSide = campaign ? 1 : -1;
        start.preset = preset;
        start.presetSide = presetSide;
        window = std::make_unique<FileWindow>(start);
        ASSERT_TRUE(window->createFrame("Torvale", platform::Rect{0, 0, 900, 700}, true));
        window->SetMode(mode);
    }

    // Takes the text by value, so the caller's string stays whole. Just the first occurrence is
    // replaced; if `from` is missing the test is marked failed and the text comes back unchanged,
    // which keeps a changed demo file from passing as a damaged one.
    static std::string Replaced(std::string text, const std::string& from, const std::string& to)
    {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
        return text;
    }
};

// The windows here are constructed but no frame is created for them, so the results come from the
// constructor alone.
TEST_F(FileMenuTest, TheStartValuesNameTheStartFileAndSetTheHostWaitingAndCampaignMailState)
{
    // Owns the campaign state that the window's constructor changes, and so has to exist before
    // the first window and outlive them all.
    Application application(Application::Startup{"/usr/games/torvale", "", m_folder.string()});
    struct Row
    {
        const char* name;
        const char* scenario;
        int mode;
        bool campaign;
        const char* file;
        bool waiting;
        int mailFlag;
    };
    // Campaign rows get ".btc" added to a name, as "Battle3" becomes "Battle3.btc", but an empty
    // name stays empty instead of turning into a bare ".btc".
    const Row rows[] = {
        {"a campaign battle gets its .btc", "Battle3", StartNormal, true, "Battle3.btc", false, 0},
        {"an unnamed campaign battle stays unnamed", "", StartNormal, true, "", false, 0},
        {"a plain battle keeps its name", "Battle3", StartNormal, false, "Battle3", false, 0},
        {"a host waits for its caller", "demo.scn", StartHost, false, "demo.scn", true, 0},
        {"a campaign battle by e-mail", "Battle3", StartPbem, true, "Battle3.btc", false, 1},
        {"e-mail outside a campaign", "x.bte", StartPbem, false, "x.bte", false, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The flag lives in the application and outlasts a row's window. Without this reset the
        // last row, e-mail outside a campaign, would still see the 1 left by the campaign row
        // before it.
        application.Campaign().mailFlag = 0;
        StartValues start;
        start.scenarioName = row.scenario;
        start.startMode = row.mode;
        start.campaign = row.campaign;
        start.campaignSide = row.campaign ? 1 : -1;
        FileWindow w(start);
        EXPECT_STREQ(w.StartFile().c_str(), row.file);
        EXPECT_EQ(w.StartMode(), row.mode);
        EXPECT_EQ(w.IsHostWaiting(), row.waiting);
        EXPECT_EQ(w.IsCampaignBattle(), row.campaign);
        EXPECT_EQ(application.Campaign().mailFlag, row.mailFlag);
    }
}

TEST_F(FileMenuTest, TheRuleMaskIsKeptInTwoSettingsOfSixteenBits)
{
    // 0x12345 needs more than sixteen bits. "rules" holds the whole number and "rules32" the part
    // above bit 15, 0x12345 >> 16 = 1. Joining them again gives the same mask, since bit 16 is
    // present in both.
    FileMenu::WriteRuleMask(0x12345u);
    EXPECT_EQ(Option("rules"), 0x12345);
    EXPECT_EQ(Option("rules32"), 1);
    EXPECT_EQ(FileMenu::ReadRuleMask(), 0x12345u);
    // The upper half now comes from "rules32" alone: 5 | (2 << 16) is 0x20005, or 131077.
    SetOption("rules", "5");
    SetOption("rules32", "2");
    EXPECT_EQ(FileMenu::ReadRuleMask(), 5u | (2u << 16));
    platform::Profile::clear();
    EXPECT_EQ(FileMenu::ReadRuleMask(), 0u) << "both default to 0";
}

TEST_F(FileMenuTest, TheStartUpStartsTheScenarioNamedOnTheCommandLineAndLogsItShown)
{
    StartValues start;
    start.scenarioName = "demo.scn";
    // Queued before Make(), because with a scenario name in the start values the sides are asked
    // for while the window is still starting.
    prompts->expectDialog("ChooseDialog", platform::DialogScript().ok());
    Make(start);
    EXPECT_EQ(prompts->unanswered(), 0);
    EXPECT_EQ(window->loads, 1);
    // A window without a battle has an engine of width 1, so a width above 1 is the sign used
    // throughout these tests that a map was loaded.
    EXPECT_GT(window->Engine().Width(), 1);
    EXPECT_TRUE(window->IsModified()) << "a new battle is not saved yet";
    EXPECT_EQ(Name(), "") << "nor has it a file of its own";
    EXPECT_NE(ProgramLog().find("demo.scn shown: " + std::string(window->Engine().Title().c_str())),
              std::string::npos);
}

TEST_F(FileMenuTest, WithPromptForScenarioAndNoFileTheStartUpOffersTheFileSelection)
{
    // Set before Make(), as the setting is read during the start.
    SetOption("prompt", "1");
    // A new scenario chosen in the normal mode is started at once.
    prompts->expectDialog("FileSelDialog",
                          platform::DialogScript().run(
                              [](platform::Dialog& d)
                              {
                                  // The script is handed the base dialog; the cast holds because
                                  // it was queued under the name FileSelDialog.
                                  auto& dialog = static_cast<FileSelDialog&>(d);
                                  const auto names = dialog.ListedNames();
                                  const auto demo = std::find(names.begin(), names.end(), "demo.scn");
                                  // Leaves just this callback on failure, which is enough to keep
                                  // the end iterator from being turned into a row number below.
                                  ASSERT_NE(demo, names.end());
                                  // The row is the position of the name in ListedNames(), which
                                  // relies on the list box showing the names in that same order.
                                  // Looking it up keeps the test independent of other files in the
                                  // folder.
                                  platform::ListBox(d, FileSelDialog::kList).choose(static_cast<int>(demo - names.begin()));
                              }).ok());
    prompts->expectDialog("ChooseDialog", platform::DialogScript().ok());
    Make();
    EXPECT_EQ(prompts->unanswered(), 0);
    EXPECT_STREQ(window->StartFile().c_str(), "demo.scn");
    EXPECT_GT(window->Engine().Width(), 1);
    // Without "Prompt for Scenario" nothing is asked (the setting is
    // written when the window goes).
    window.reset();
    SetOption("prompt", "0");
    Make();
    EXPECT_EQ(window->Engine().Width(), 1);
}

// Each row plays one way of starting and compares the whole SideChoice. The control and fog pairs
// are indexed by side: control 1 is automatic and 0 manual, and fog is true for a side whose view
// is limited. In the e-mail row with side 1 and fog, it is the opponent, side 0, that gets the
// fog: {true, false}.
TEST_F(FileMenuTest, AskSidesTakesEachModesDialogAndWritesTheRuleMask)
{
    struct Row
    {
        const char* name;
        int mode;
        bool campaign;
        bool preset;
        int presetSide;
        const char* dialog; // none for preset outside host mode
        platform::DialogScript script;
        std::array<int, 2> control;
        std::array<bool, 2> fog;
        // -1 leaves the local side unchecked, as for hot seat, where both players share the
        // window.
        int localSide;
    };
    const std::vector<Row> rows = {
        {"normal, both manual", 0, false, false, -1, "ChooseDialog", platform::DialogScript().ok(), {0, 0},
         {false, false}, 0},
        {"normal, side 0 automatic with fog", 0, false, false, -1, "ChooseDialog",
         platform::DialogScript().check(105).ok(), {1, 0}, {true, false}, 1},
        {"normal, side 1 automatic", 0, false, false, -1, "ChooseDialog", platform::DialogScript().check(109).ok(),
         {0, 1}, {false, false}, 0},
        {"record", 4, false, false, -1, "ChooseDialog", platform::DialogScript().check(110).ok(), {0, 1},
         {false, true}, 0},
        {"e-mail, side 1 with fog", 3, false, false, -1, "NewModemDialog",
         platform::DialogScript().check(102).check(103).ok(), {0, 0}, {true, false}, 1},
        {"host, side 0 without fog", 1, false, false, -1, "NewModemDialog", platform::DialogScript().ok(), {0, 0},
         {false, false}, 0},
        {"hot seat", 5, false, false, -1, "AltRuleDialog", platform::DialogScript().check(101).ok(), {0, 0},
         {true, true}, -1},
        {"campaign side 1", 0, true, false, -1, "AltRuleDialog", platform::DialogScript().ok(), {1, 0},
         {true, false}, 0},
        {"campaign side 1 by e-mail", 3, true, false, -1, "AltRuleDialog", platform::DialogScript().ok(), {0, 0},
         {true, false}, 1},
        {"preset without a side", 0, false, true, -1, nullptr, {}, {1, 1}, {false, false}, 0},
        {"preset side 1", 0, false, true, 1, nullptr, {}, {1, 0}, {true, false}, 0},
        {"preset host side 1", 1, false, true, 1, nullptr, {}, {0, 0}, {true, false}, 1},
        {"preset host without a side", 1, false, true, -1, "NewModemDialog",
         platform::DialogScript().check(102).check(103).ok(), {0, 0}, {true, false}, 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(OpenToAskSides(row.mode, row.campaign, row.preset, row.presetSide));
        // A known starting value, so that the rows expecting 1 prove that AskSides() moved it.
        window->SetLocalSideForTest(0);
        if (row.dialog)
            prompts->expectDialog(row.dialog, row.script);
        FileMenu::SideChoice choice;
        window->AskSides(choice);
        EXPECT_EQ(prompts->unanswered(), 0);
        EXPECT_EQ(choice.control, row.control);
        EXPECT_EQ(choice.fog, row.fog);
        if (row.localSide >= 0)
        {
            EXPECT_EQ(window->LocalSide(), row.localSide);
        }
        // The mask the dialogs start with is the stored one; preset starts
        // without asking keep 0.
        const unsigned expectedMask = row.preset && !row.dialog ? 0u
                                      : row.mode == 5           ? (0x40u | 0x1u)
                                                                : 0x40u;
        EXPECT_EQ(choice.mask, expectedMask);
        // The choice is also written back to the settings. A preset start that asks nothing thus
        // replaces the stored 0x40 with 0, while the hot-seat row, which ticks the rule of bit
        // 0x1, stores 0x41.
        EXPECT_EQ(FileMenu::ReadRuleMask(), expectedMask);
        // The old window has to go before the next row: the assignment in OpenToAskSides() would
        // construct the new one first and let two windows exist at once.
        window.reset();
    }
}

TEST_F(FileMenuTest, TheRulesDialogChangesTheRuleMaskOnlyWhenItEndsWithOk)
{
    // Every way the editable rules dialog is reached before a scenario
    // starts: on its own (hot seat, campaign), or through "Rules..." of the
    // side dialogs. The player ticks "Optional Fire Results" and then ends
    // the rules dialog with OK or escapes it.
    struct Row
    {
        const char* name;
        int mode;
        bool campaign;
        // The side dialog whose "Rules..." button opens the rules dialog, if any.
        const char* sidesDialog;
        // Control number of the "Rules..." button, which differs between the two side dialogs; 0
        // is a filler where there is no side dialog.
        int rulesButton;
        bool ok;
    };
    const Row rows[] = {
        {"hot seat, OK", 5, false, nullptr, 0, true},
        {"hot seat, escaped", 5, false, nullptr, 0, false},
        {"campaign, OK", 0, true, nullptr, 0, true},
        {"campaign, escaped", 0, true, nullptr, 0, false},
        {"side choice, OK", 0, false, "ChooseDialog", 112, true},
        {"side choice, escaped", 0, false, "ChooseDialog", 112, false},
        {"new e-mail scenario, OK", 3, false, "NewModemDialog", 107, true},
        {"new e-mail scenario, escaped", 3, false, "NewModemDialog", 107, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(OpenToAskSides(row.mode, row.campaign));
        // The button opens the rules dialog while the side dialog is still up, so the side dialog
        // is queued first. It ends with OK in both variants, which shows that the outcome depends
        // on how the rules dialog itself was left.
        if (row.sidesDialog)
            prompts->expectDialog(row.sidesDialog, platform::DialogScript().click(row.rulesButton).ok());
        platform::DialogScript rules;
        // The box is ticked in the escaped rows too; otherwise an unchanged mask would prove
        // nothing.
        rules.check(101);
        if (row.ok)
            rules.ok();
        else
            rules.cancel();
        prompts->expectDialog(RuleDialog::kTemplate, rules);
        FileMenu::SideChoice choice;
        window->AskSides(choice);
        EXPECT_EQ(prompts->unanswered(), 0);
        // The ticked rule is bit 0x1, so OK turns the stored 0x40 into 0x41, and an escape has to
        // leave 0x40 both in the choice and in the settings.
        const unsigned expected = row.ok ? 0x41u : 0x40u;
        EXPECT_EQ(choice.mask, expected);
        EXPECT_EQ(FileMenu::ReadRuleMask(), expected);
        window.reset();
    }
}

// Runs the dialog directly, without AskSides(), and reads its results after it has closed. The two
// halves tick the same two buttons in opposite order, so that the later tick is seen to win in
// both directions.
TEST_F(FileMenuTest, ChoosingAnAutomaticSideMakesTheOtherSideManual)
{
    Make();
    // Button 105 makes side 0 automatic with fog and 109 makes side 1 automatic without. As 109
    // comes last, side 0 has to lose its fog together with its automatic control.
    prompts->expectDialog("ChooseDialog", platform::DialogScript().check(105).check(109).ok());
    ChooseDialog dialog(window.get());
    dialog.doModal();
    EXPECT_EQ(dialog.Control(0), 0) << "side 0 went back to manual";
    EXPECT_FALSE(dialog.Fog(0));
    EXPECT_EQ(dialog.Control(1), 1);
    EXPECT_FALSE(dialog.Fog(1));
    prompts->expectDialog("ChooseDialog", platform::DialogScript().check(109).check(105).ok());
    ChooseDialog again(window.get());
    again.doModal();
    EXPECT_EQ(again.Control(0), 1);
    EXPECT_TRUE(again.Fog(0));
    EXPECT_EQ(again.Control(1), 0);
}

TEST_F(FileMenuTest, AHotSeatScenarioGreetsTheSideToMoveAndHidesTheOtherSide)
{
    Make();
    window->SetMode(5);
    prompts->expectDialog("AltRuleDialog", platform::DialogScript().ok());
    // The side to move is only known once the scenario is read.
    prompts->expectMessageBox("Ready for ", IDOK, "Hot-Seat Play");
    ASSERT_TRUE(window->ReadScenario("demo.scn"));
    const int side = window->Engine().Side();
    // Entry 0 is the rules dialog and entry 1 the greeting. The size is asserted because the next
    // check indexes the list.
    ASSERT_EQ(prompts->seen().size(), 2u);
    EXPECT_EQ(prompts->seen()[1].text, std::string("Ready for ") + SideName(side).c_str() + " player");
    EXPECT_EQ(window->LocalSide(), side);
    // AskSides() gives both sides fog in hot seat, but once the battle has started the fog is off
    // for the side about to play, or its player would not see the map properly.
    EXPECT_FALSE(window->Engine().IsAIFog(side));
    EXPECT_TRUE(window->Engine().IsAIFog(1 - side));
}

TEST_F(FileMenuTest, EachHotSeatGreetingShowsTheBattleInTheStatusBarAndBeepsUnderBeepOnError)
{
    int beeps = 0;
    // The hook holds a reference to the local counter, so it must be taken out again before this
    // function returns.
    platform::setBeepHookForTesting([&] { ++beeps; });
    for (const bool beepOnError : {true, false})
    {
        SCOPED_TRACE(beepOnError ? "Beep on Error" : "no beep");
        // Written before Make(), so that the new window starts with the setting of this pass.
        SetOption("beep", beepOnError ? "1" : "0");
        Make();
        window->SetMode(5);
        // What the player sees while a greeting is up.
        struct Seen
        {
            std::string status, caption, held;
            // -1 marks a greeting whose callback did not run, which a count of 0 could not be told
            // from in the pass without beeps.
            int beeps = -1;
        };
        Seen first, second;
        // Builds the callback that runs while the message box is open. The texts are copied at
        // that moment, inside ReadScenario() or NextPhase(); reading them after the call would
        // show the state once the greeting has gone. The record is held by reference and must
        // outlive the call.
        auto seeing = [&](Seen& seen)
        {
            return [&]
            {
                seen.status = window->StatusPaneText();
                seen.caption = window->text();
                seen.held = window->Engine().Title().c_str();
                seen.beeps = beeps;
            };
        };

        // The first player, once the new scenario is read.
        beeps = 0;
        prompts->expectDialog("AltRuleDialog", platform::DialogScript().ok());
        prompts->expectMessageBox("Ready for " + std::string(SideName(0).c_str()) + " player", IDOK,
                                  "Hot-Seat Play", seeing(first));
        ASSERT_TRUE(window->ReadScenario("demo.scn"));
        ASSERT_EQ(prompts->unanswered(), 0);
        const std::string title = window->Engine().Title().c_str();
        // Taken after the read has finished and compared with what the greeting showed, so the
        // status bar must already have been up to date when the box opened.
        const std::string firstStatus = window->GetStatusText().c_str();
        EXPECT_NE(firstStatus.find(std::string(SideName(0).c_str()) + " Turn, Turn 1 of"), std::string::npos)
            << firstStatus;
        EXPECT_EQ(first.status, firstStatus) << "the status bar shows the battle while the greeting is up";
        EXPECT_EQ(first.caption, title);
        EXPECT_EQ(first.beeps, beepOnError ? 1 : 0);

        // The phase ends: the hot-seat file is written, the battle closed
        // and the file opened again for the other player, who declines the
        // replay of this phase.
        window->SetFileName(Path("seat.btt").c_str());
        // Reset so that the second count holds just the beep of the phase change and not that of
        // the first greeting.
        beeps = 0;
        // The order of these four entries is the order in which the next phase asks: the greeting,
        // the replay question, the banner and the report. The greeting must come first, as the
        // screen may show nothing to the second player before it is confirmed.
        prompts->expectMessageBox("Ready for " + std::string(SideName(1).c_str()) + " player", IDOK,
                                  "Hot-Seat Play", seeing(second));
        prompts->expectMessageBox("battle replay?", IDNO, "Replay Message");
        // The second player's phase then opens with its banner and report.
        prompts->expectDialog("BlankDialog", platform::DialogScript().ok());
        prompts->expectMessageBox("", IDOK, "Command Report");
        ASSERT_TRUE(window->NextPhase(false));
        EXPECT_EQ(prompts->unanswered(), 0);
        const std::string secondStatus = window->GetStatusText().c_str();
        // Still turn 1, because a turn holds a phase of each side.
        EXPECT_NE(secondStatus.find(std::string(SideName(1).c_str()) + " Turn, Turn 1 of"), std::string::npos)
            << secondStatus;
        EXPECT_EQ(second.status, secondStatus) << "the status bar shows the side to move, not an empty battle's";
        EXPECT_EQ(second.caption, title);
        // The status bar and the caption already name the battle, yet the engine holds none at
        // that moment: its title is empty, so there are no positions on the map for the wrong
        // player to see.
        EXPECT_EQ(second.held, "") << "behind the greeting the map shows no battle";
        EXPECT_EQ(second.beeps, beepOnError ? 1 : 0);
        EXPECT_EQ(window->StatusPaneText(), secondStatus);
        window.reset();
    }
    // Takes the hook out, since it refers to a counter that ends with this function; a later beep
    // would otherwise write to a dead variable.
    platform::setBeepHookForTesting({});
}

// Hot seat: the player of the first side clicks a hex on the map, once one
// of its stacks that the other side cannot see, once the hex the other
// side's view opens at. At the next player's greeting and the replay
// question neither the status bar's coordinates nor the hex panel show that
// hex (nor any other); once the next player has confirmed, both show the
// hex the view opens at.
TEST_F(FileMenuTest, TheHotSeatGreetingShowsNothingOfTheHexTheLastPlayerClicked)
{
    struct Seen
    {
        std::string coordinates;
        std::vector<std::string> panel;
    };
    // Collects the texts the hex panel would draw now. Empty items are skipped, so an empty list
    // means that the panel tells nothing, even if it still draws its frame or pictures.
    auto panelTexts = [&]
    {
        std::vector<std::string> texts;
        for (const PanelDraw& item : window->Panel().Compose())
            if (item.op == PanelDraw::Text && !item.text.empty())
                texts.push_back(item.text);
        return texts;
    };
    auto seeing = [&](Seen& seen)
    {
        return [&]
        {
            // Pane 1 of the status bar holds the coordinates of the current hex.
            seen.coordinates = window->StatusBar().PaneText(1);
            seen.panel = panelTexts();
        };
    };
    auto coordinates = [](HexPos hex) { return "(" + std::to_string(hex.x) + ", " + std::to_string(hex.y) + ")"; };
    // Filled at the end of the first pass with the hex where the second player's view opened. The
    // second pass clicks that hex, so the passes have to run in this order, and both need the same
    // seed for the view to open there again.
    HexPos opensAt(-1, -1);
    for (const bool clickWhereTheViewOpens : {false, true})
    {
        SCOPED_TRACE(clickWhereTheViewOpens ? "the hex the next view opens at" : "a hidden stack");
        // Both times the same battle: every generator starts from one seed.
        SetSeedProvider([] { return 4242u; });
        SeedRandom(4242);
        Make();
        window->SetMode(5);
        Seen first, second, question;
        prompts->expectDialog("AltRuleDialog", platform::DialogScript().ok());
        prompts->expectMessageBox("Ready for " + std::string(SideName(0).c_str()) + " player", IDOK,
                                  "Hot-Seat Play", seeing(first));
        ASSERT_TRUE(window->ReadScenario("demo.scn"));
        ASSERT_EQ(prompts->unanswered(), 0);
        EXPECT_EQ(first.coordinates, "") << "the first greeting shows a hex of the battle before";
        EXPECT_EQ(first.panel, std::vector<std::string>()) << "the first greeting shows a hex in the panel";

        // The first player clicks the hex: a stack of its own that the
        // other side has not spotted, or where the next view opens.
        Control& engine = window->Engine();
        // In the first pass this is (-1, -1), and the negative x is what keeps the search below
        // running. It ends at the first hex that holds a stack of side 0 with a spotted value of 0
        // for side 1.
        HexPos target = opensAt;
        if (!clickWhereTheViewOpens)
            for (int x = 0; x < engine.Width() && target.x < 0; ++x)
                for (int y = 0; y < engine.Height() && target.x < 0; ++y)
                    if (!engine.StackAt(x, y).IsEmpty() && SideOfNationality(engine.HexNationality(x, y)) == 0 &&
                        engine.SpottedValue(1, x, y) == 0)
                        target = HexPos(x, y);
        // Fails if the search found no such stack, because the target is then still (-1, -1), and
        // in the second pass if the first one did not record a hex.
        ASSERT_TRUE(engine.Contains(target.x, target.y));
        MapView& view = window->View();
        // The hex is brought into view before its position is worked out; the scroll origin used
        // below changes with the scrolling.
        view.ScrollToHex(target.x, target.y, true);
        platform::processEvents();
        // A mouse position is relative to the visible part of the map, so the scroll origin is
        // taken off the hex's position on the whole map. A hex at x 500 with the view scrolled to
        // 420 is clicked at x 80.
        const platform::Point p{view.HexPixelX(target.x, target.y) - view.ScrollOriginX(),
                                view.HexPixelY(target.x, target.y) - view.ScrollOriginY()};
        platform::simulateMouse(view, platform::MouseAction::Press, p, platform::MK_LBUTTON);
        platform::simulateMouse(view, platform::MouseAction::Release, p, platform::MK_LBUTTON);
        platform::processEvents();
        // The three assertions make sure that the click took effect and that there is something to
        // hide. Without them the empty panes expected later could simply have been empty from the
        // start.
        ASSERT_EQ(view.HotSpot(), target);
        ASSERT_EQ(window->StatusBar().PaneText(1), coordinates(target));
        ASSERT_FALSE(panelTexts().empty()) << "the panel shows the hex clicked";

        // The phase ends: the file is written and read again for the other
        // player, who is greeted and asked about the replay.
        window->SetFileName(Path("seat.btt").c_str());
        prompts->expectMessageBox("Ready for " + std::string(SideName(1).c_str()) + " player", IDOK,
                                  "Hot-Seat Play", seeing(second));
        // The replay question is looked at as well as the greeting, since the hex could come back
        // between the two boxes.
        prompts->expectMessageBox("battle replay?", IDNO, "Replay Message", seeing(question));
        prompts->expectDialog("BlankDialog", platform::DialogScript().ok());
        prompts->expectMessageBox("", IDOK, "Command Report");
        ASSERT_TRUE(window->NextPhase(false));
        EXPECT_EQ(prompts->unanswered(), 0);
        for (const Seen* seen : {&second, &question})
        {
            SCOPED_TRACE(seen == &second ? "the greeting" : "the replay question");
            EXPECT_EQ(seen->coordinates, "");
            EXPECT_EQ(seen->panel, std::vector<std::string>());
        }
        // Once confirmed, the panel and the coordinates show the hex the
        // view opens at, together.
        const HexPos hot = view.HotSpot();
        // Checked first, as coordinates of no hex at all could also agree with each other in the
        // comparisons that follow.
        ASSERT_TRUE(engine.Contains(hot.x, hot.y));
        EXPECT_EQ(window->StatusBar().PaneText(1), coordinates(hot));
        EXPECT_EQ(window->Panel().HexX(), hot.x);
        EXPECT_EQ(window->Panel().HexY(), hot.y);
        if (clickWhereTheViewOpens)
        {
            EXPECT_EQ(hot, opensAt) << "the view opens elsewhere the second time";
        }
        // Hands the hex to the second pass, whose click then lands where the next view will open.
        // There, coordinates that merely look right for the new player could still be those left
        // by the last one.
        opensAt = hot;
        window.reset();
    }
    // The provider is shared by the whole program; left in place, it would hand the same seed to
    // the tests that run after this one.
    SetSeedProvider(nullptr);
}

TEST_F(FileMenuTest, NewStartsTheChosenScenarioAndCancelKeepsTheBattle)
{
    Make();
    StartDemo();
    // A started battle counts as changed, and New would then first ask whether to save it, which
    // is not queued here.
    window->SetModified(false);
    const std::string before = BattleText();
    // nullopt stands for a file dialog that the player cancels.
    prompts->expectOpenFile(std::nullopt);
    window->command(101);
    EXPECT_EQ(prompts->unanswered(), 0);
    EXPECT_EQ(BattleText(), before);
    prompts->expectOpenFile(Path("demo.scn").string());
    // No side was automatic in the battle before, so the tick on 104 makes the new battle
    // recognisable by its control of side 0.
    prompts->expectDialog("ChooseDialog", platform::DialogScript().check(104).ok());
    window->command(101);
    EXPECT_EQ(prompts->unanswered(), 0);
    EXPECT_EQ(window->Engine().AIControl(0), 1);
}

TEST_F(FileMenuTest, EveryBattleFileKindReadsBackAndATruncatedOrHostileOneKeepsTheBattleAndItsName)
{
    struct Row
    {
        int mode;
        const char* extension;
    };
    // One mode for each file extension: normal, e-mail, hot seat and modem host.
    for (const Row row : {Row{0, "btl"}, Row{3, "bte"}, Row{5, "btt"}, Row{1, "btx"}})
    {
        SCOPED_TRACE(row.extension);
        Make();
        StartDemo();
        const std::string saved = std::string("saved.") + row.extension;
        const std::string text = SaveAs(row.mode, saved);
        ASSERT_FALSE(text.empty());
        const std::string title = window->Engine().Title().c_str();
        // Opening a hot-seat file greets the player again, so this kind alone needs a prompt for a
        // successful read.
        if (row.mode == 5)
            prompts->expectMessageBox("Ready for ", IDOK, "Hot-Seat Play");
        ASSERT_TRUE(window->OpenBattle(Path(saved).c_str()));
        EXPECT_EQ(prompts->unanswered(), 0);
        EXPECT_EQ(window->Engine().Title().c_str(), title);
        EXPECT_EQ(Name(), Path(saved).string());
        EXPECT_FALSE(window->IsModified());

        const std::string before = BattleText();
        // The damaged texts are made from the good file of the same kind: its first half, the file
        // with a map name that leads out of the folder, and nothing at all. All three must be
        // refused with the same message.
        const std::vector<std::pair<std::string, std::string>> bad = {
            {"truncated", text.substr(0, text.size() / 2)},
            {"hostile", Replaced(text, "demo.map", "../demo.map")},
            {"empty", ""},
        };
        for (const auto& [kind, badText] : bad)
        {
            SCOPED_TRACE(kind);
            const std::string badName = kind + "." + row.extension;
            WriteText(badName, badText);
            prompts->expectMessageBox("Error reading battle file", IDOK, "File Read Error");
            EXPECT_FALSE(window->OpenBattle(Path(badName).c_str()));
            EXPECT_EQ(prompts->unanswered(), 0);
            // The check is made after each bad file, so a battle half replaced by one of them
            // cannot be hidden by the next.
            EXPECT_EQ(BattleText(), before);
            EXPECT_EQ(Name(), Path(saved).string());
            EXPECT_EQ(ReadText(badName), badText) << "the bad file is left as it was";
        }
        // A file that cannot be opened has a message of its own, different from that for a file
        // that opens but cannot be read.
        prompts->expectMessageBox("Unable to open battle file", IDOK, "File Open Error");
        EXPECT_FALSE(window->OpenBattle("missing.btl"));
        EXPECT_EQ(Name(), Path(saved).string());
        // Saving again writes the battle that stayed, to its own file.
        window->SetModified(true);
        window->OnFileSave();
        EXPECT_FALSE(window->IsModified());
        // An ordinary battle file is exactly the text of BattleText(). For the other kinds the
        // test settles for a save that leaves the battle unmodified.
        if (row.mode == 0)
        {
            EXPECT_EQ(ReadText(saved), BattleText());
        }
        window.reset();
    }
}

// The battle start keeps one of the demo's two scripts and clears the other;
// whichever it keeps, the battle saved, read and saved again is the same
// file, the cleared script's line included.
TEST_F(FileMenuTest, AStartedScenarioSavedReadAndSavedAgainIsTheSameFile)
{
    // Pairs a seed with the index of the script that the battle start then picks, so that both
    // scripts are covered: seed 1 keeps script 0 and seed 9 keeps script 1.
    struct Row
    {
        std::uint32_t seed;
        int chosen;
    };
    for (const Row row : {Row{1, 0}, Row{9, 1}})
    {
        SCOPED_TRACE(row.seed);
        Make();
        // Seeded after Make() and right before the start, so that no number drawn while the window
        // is made can shift the pick.
        SeedRandom(row.seed);
        StartDemo();
        ASSERT_EQ(window->Engine().ScriptCount(), 2);
        ASSERT_EQ(window->Engine().CurrentScriptIndex(), row.chosen) << "the seed picks the script";
        const std::string first = SaveAs(0, "started.btl");
        ASSERT_FALSE(first.empty());
        ASSERT_TRUE(window->OpenBattle(Path("started.btl").c_str()));
        EXPECT_EQ(prompts->unanswered(), 0);
        // Saved under a second name, so the comparison sets a file written from the started battle
        // against one written from the battle read back. Anything the reader loses or the writer
        // adds would show as a difference.
        const std::string second = SaveAs(0, "again.btl");
        EXPECT_EQ(second, first);
        window.reset();
    }
}

TEST_F(FileMenuTest, ATruncatedHostileOrMissingScenarioKeepsTheBattleAndItsName)
{
    Make();
    StartDemo();
    // Gives the battle a name without writing a file, so that a failed read which takes over the
    // scenario's name or clears the old one is noticed.
    window->SetFileName(Path("mine.btl").c_str());
    window->SetModified(false);
    const std::string before = BattleText();
    const std::string scenario = ReadText("demo.scn");
    // One scenario breaks off after a third of its text, the other names an order-of-battle file
    // by an absolute path outside the folder.
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"truncated.scn", scenario.substr(0, scenario.size() / 3)},
        {"hostile.scn", Replaced(scenario, "demo.oob", "/etc/passwd")},
    };
    // Counted from here because starting the demo has already raised it.
    const int loads = window->loads;
    for (const auto& [name, text] : bad)
    {
        SCOPED_TRACE(name);
        WriteText(name, text);
        // The sides are asked for before the contents are read, so the player still answers the
        // dialog for a scenario that then turns out to be bad.
        prompts->expectDialog("ChooseDialog", platform::DialogScript().ok());
        prompts->expectMessageBox("Error reading scenario file", IDOK, "File Read Error");
        EXPECT_FALSE(window->ReadScenario(name.c_str()));
        EXPECT_EQ(prompts->unanswered(), 0);
        EXPECT_EQ(BattleText(), before);
        EXPECT_EQ(Name(), Path("mine.btl").string());
        EXPECT_FALSE(window->IsModified()) << "nothing after a failed read marks the battle changed";
        EXPECT_EQ(window->loads, loads) << "nor runs the steps after a load";
    }
    // A missing file is noticed before the sides are asked for, which is why no ChooseDialog is
    // queued here.
    prompts->expectMessageBox("Unable to open scenario file", IDOK, "File Read Error");
    EXPECT_FALSE(window->ReadScenario("missing.scn"));
    EXPECT_EQ(BattleText(), before);
}

TEST_F(FileMenuTest, ABadBattleReadThenSaveWritesTheOldBattleToItsOldName)
{
    Make();
    StartDemo();
    const std::string good = SaveAs(0, "good.btl");
    WriteText("bad.btl", "16\nnot a battle\n");
    prompts->expectOpenFile(Path("bad.btl").string());
    // Command 102 asks for the file and then reports the failed read, in that order.
    prompts->expectMessageBox("Error reading battle file", IDOK, "File Read Error");
    window->command(102);
    EXPECT_EQ(prompts->unanswered(), 0);
    EXPECT_EQ(Name(), Path("good.btl").string());
    window->SetModified(true);
    // No file dialog is queued: Save has to use the name the battle still holds. Had the failed
    // read left its own name behind, bad.btl would be overwritten and the last check would fail.
    window->command(103);
    EXPECT_EQ(ReadText("good.btl"), good);
    EXPECT_EQ(ReadText("bad.btl"), "16\nnot a battle\n");
}

TEST_F(FileMenuTest, SaveAndSaveAsWriteThroughATemporaryAndAFailedSaveKeepsTheOldFile)
{
    Make();
    StartDemo();
    prompts->expectSaveFile(Path("as.btl").string());
    window->command(104);
    EXPECT_EQ(prompts->unanswered(), 0);
    EXPECT_EQ(Name(), Path("as.btl").string());
    EXPECT_FALSE(window->IsModified());
    EXPECT_EQ(ReadText("as.btl"), BattleText());
    // Kept for comparison with the file after the failed save.
    const std::string old = ReadText("as.btl");

    // A write that fails half-way: the old file stays whole, and it is said.
    window->failWrite = true;
    window->SetModified(true);
    // The message is made of the full path, an empty line and the reason. The window's failWrite
    // flag stays on, so the Save As below fails in the same way.
    prompts->expectMessageBox(Path("as.btl").string() + "\n\nthe program could not write out its contents", IDOK,
                              "File Write Error");
    window->command(103);
    EXPECT_EQ(prompts->unanswered(), 0);
    EXPECT_EQ(ReadText("as.btl"), old);
    // The battle must remain marked as changed, or the player could close the window without being
    // asked and lose it.
    EXPECT_TRUE(window->IsModified());
    // Save As to a new name that fails keeps the battle's own name.
    prompts->expectSaveFile(Path("new.btl").string());
    prompts->expectMessageBox(Path("new.btl").string() + "\n\nthe program could not write out its contents", IDOK,
                              "File Write Error");
    window->command(104);
    EXPECT_EQ(prompts->unanswered(), 0);
    EXPECT_EQ(Name(), Path("as.btl").string());
    // A failed save under a new name leaves neither a partial file nor an empty one.
    EXPECT_FALSE(Exists("new.btl"));
    // Goes through the whole folder after one good and two failed saves; a temporary left by any
    // of them would be found by its ".tmp".
    for (const auto& entry : fs::directory_iterator(m_folder))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST_F(FileMenuTest, TheFileDialogsDescribeEachModesBattleFiles)
{
    Make();
    struct Row
    {
        int mode;
        const char* filter;
        const char* extension;
        const char* name;
        bool binary;
    };
    // Modes 0 and 4 share the ordinary battle file, and modes 1 and 2 the encrypted one, the only
    // kind marked as binary.
    const Row rows[] = {
        {0, "Battle Files (*.btl)|*.btl|", "btl", "battle.btl", false},
        {4, "Battle Files (*.btl)|*.btl|", "btl", "battle.btl", false},
        {3, "PBEM Battle Files (*.bte)|*.bte|", "bte", "battle.bte", false},
        {5, "Hot Seat Battle Files (*.btt)|*.btt|", "btt", "battle.btt", false},
        {1, "Encrypted Battle Files (*.btx)|*.btx|", "btx", "battle.btx", true},
        {2, "Encrypted Battle Files (*.btx)|*.btx|", "btx", "battle.btx", true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.mode);
        window->SetMode(row.mode);
        XCData open(0, "", "", "", "", false);
        window->GetOpenData(open);
        XCData save(0, "", "", "", "", false);
        window->GetSaveData(save);
        // The flags depend on whether a file is opened or saved and are the same in every mode.
        EXPECT_EQ(open.Flags(), 4108u);
        EXPECT_EQ(save.Flags(), 14u);
        for (const XCData* data : {&open, &save})
        {
            EXPECT_STREQ(data->Filter(), row.filter);
            EXPECT_STREQ(data->DefaultExtension(), row.extension);
            EXPECT_STREQ(data->FileName(), row.name);
            EXPECT_EQ(data->IsBinary(), row.binary);
        }
    }
    window->SetMode(0);
}

TEST_F(FileMenuTest, TheFileCommandsAreRefusedInTheirOrder)
{
    struct Row
    {
        const char* name;
        bool campaign;
        bool waiting;
        int mode;
        bool remote;
        unsigned id;
        const char* message;
    };
    // The first three rows remove one reason after another. With campaign, waiting and caller all
    // true the campaign message appears; without the campaign it is the waiting one, and without
    // waiting the caller's. The order of the checks shows in rows where several reasons hold at
    // once.
    const Row rows[] = {
        {"campaign before waiting", true, true, 2, false, 101, "New battle cannot be started during campaign battle"},
        {"waiting before caller", false, true, 2, false, 101, "Waiting for connection from Modem Caller"},
        {"caller new", false, false, 2, false, 101, "Modem host is responsible for starting scenario"},
        {"remote new", false, false, 5, true, 101, "Cannot start new scenario while under Remote Control"},
        {"waiting open", false, true, 2, false, 102, "Waiting for connection from Modem Caller"},
        {"caller open", false, false, 2, false, 102, "Modem host is responsible for reading battle file"},
        {"remote open", false, false, 5, true, 102, "Cannot read battle file while under Remote Control"},
        {"caller save", false, false, 2, false, 103, "Modem host is responsible for saving battle file"},
        {"caller save as", false, false, 2, false, 104, "Modem host is responsible for saving battle file"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        StartValues start;
        start.campaign = row.campaign;
        Make(start);
        // The battle is started while the window is still in its normal mode, so that the ordinary
        // start dialogs apply; the row's mode, side and waiting state are set afterwards.
        StartDemoFor(row.campaign);
        window->SetMode(row.mode);
        // Remote control here means that the local side is not the side to move: with side 0
        // moving, the local side becomes 1.
        window->SetLocalSideForTest(row.remote ? 1 - window->Engine().Side() : window->Engine().Side());
        window->SetHostWaiting(row.waiting);
        window->command(row.id);
        EXPECT_EQ(prompts->unanswered(), 0);
        // A refusal is told in the status bar, so none of these rows queues a message box.
        EXPECT_EQ(window->StatusPaneText(), row.message);
        window->SetMode(0);
        window.reset();
    }
}

TEST_F(FileMenuTest, ReplayIsRefusedInTheSpecialModesAndAMissingRecordingIsSaid)
{
    Make();
    StartDemo();
    window->SetModified(false);
    // The e-mail mode is enough to refuse the replay before any file is asked for.
    window->SetMode(3);
    prompts->expectMessageBox("Cannot replay while using Special modes", IDOK, "Replay Error");
    window->command(107);
    EXPECT_EQ(prompts->unanswered(), 0);
    window->SetMode(0);
    // The battle in play may be kept.
    window->SetModified(true);
    // Cancel ends the command at once; no file dialog is queued after it.
    prompts->expectMessageBox("Do you want to save the current file?", IDCANCEL, "File Has Changed");
    window->command(107);
    EXPECT_EQ(prompts->unanswered(), 0);
    window->SetModified(false);
    // With nothing to save the command goes straight to the file selection, and cancelling that
    // must not leave the window in a replay.
    prompts->expectOpenFile(std::nullopt);
    window->command(107);
    EXPECT_EQ(prompts->unanswered(), 0);
    EXPECT_FALSE(window->IsReplaying());
}

TEST_F(FileMenuTest, ExitAsksAboutChangesAndCancelKeepsTheWindow)
{
    struct Row
    {
        const char* name;
        bool modified;
        int answer; // 0: not asked
        bool closes;
        bool saved;
    };
    const Row rows[] = {
        {"unchanged", false, 0, true, false},
        {"changed, cancel", true, IDCANCEL, false, false},
        {"changed, no", true, IDNO, true, false},
        {"changed, yes", true, IDYES, true, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Make();
        StartDemo();
        window->SetFileName(Path("exit.btl").c_str());
        window->SetModified(row.modified);
        // Makes sure that a file found at the end was written in this row. Removing a file that
        // does not exist is no error.
        fs::remove(Path("exit.btl"));
        if (row.answer)
            prompts->expectMessageBox("Do you want to save the current file?", row.answer, "File Has Changed");
        window->command(108);
        // The window closes while events are processed and not within the command itself. The
        // limit of 20 rounds ends the wait in the cancel row, where the window stays open.
        for (int i = 0; i < 20 && window->isCreated(); ++i)
            platform::processEvents();
        EXPECT_EQ(prompts->unanswered(), 0);
        EXPECT_EQ(!window->isCreated(), row.closes);
        EXPECT_EQ(Exists("exit.btl"), row.saved);
        window.reset();
    }
}

TEST_F(FileMenuTest, ACancelledHostStartNoLongerWaitsForACaller)
{
    StartValues start;
    start.scenarioName = "demo.scn";
    start.startMode = StartHost;
    // Cancelling the player dialog gives up the session, and the window has to fall back to normal
    // play completely.
    prompts->expectDialog("PlayerDialog", platform::DialogScript().cancel());
    Make(start);
    EXPECT_EQ(prompts->unanswered(), 0);
    EXPECT_FALSE(window->IsHostWaiting());
    EXPECT_EQ(window->Mode(), 0);
    // New now reaches its file dialog. If the window still counted as waiting, the command would
    // be refused with a status text and this prompt would stay unanswered.
    prompts->expectOpenFile(std::nullopt);
    window->command(101);
    EXPECT_EQ(prompts->unanswered(), 0);
    EXPECT_NE(window->StatusPaneText(), "Waiting for connection from Modem Caller");
}

TEST_F(FileMenuTest, AFileSelectionWhoseModeChangeIsRefusedChangesNothing)
{
    Make();
    StartDemo();
    const std::string before = BattleText();
    // The demo battle is still unsaved, so the mode change chosen here leads to the save question.
    // Cancelling that must also drop the choices made in the dialog, which the checks on the start
    // mode, the battle flag and the start file show.
    prompts->expectDialog("FileSelDialog", platform::DialogScript().check(102).check(107).ok());
    prompts->expectMessageBox("Do you want to save the current file?", IDCANCEL, "File Has Changed");
    window->command(105);
    EXPECT_EQ(prompts->unanswered(), 0);
    EXPECT_EQ(window->StartMode(), 0);
    EXPECT_FALSE(window->OpensAsBattle());
    EXPECT_STREQ(window->StartFile().c_str(), "");
    EXPECT_EQ(window->Mode(), 0);
    EXPECT_EQ(BattleText(), before);
    EXPECT_TRUE(window->IsModified());
}

TEST_F(FileMenuTest, ATruncatedCampaignBattleIsLeftUnchangedAtExit)
{
    const std::string scenario = ReadText("demo.scn");
    // The campaign start asks for "Battle3" and looks for this file, which breaks off half-way.
    WriteText("Battle3.btc", scenario.substr(0, scenario.size() / 2));
    StartValues start;
    start.scenarioName = "Battle3";
    start.campaign = true;
    start.campaignSide = 0;
    prompts->expectDialog("AltRuleDialog", platform::DialogScript().ok());
    prompts->expectMessageBox("Error reading scenario file", IDOK, "File Read Error");
    Make(start);
    EXPECT_EQ(prompts->unanswered(), 0);
    EXPECT_EQ(window->Engine().Width(), 1);
    // Without a name there is nothing the exit could save to; the damaged file would otherwise be
    // replaced by an empty battle.
    EXPECT_EQ(Name(), "");
    window->command(108);
    for (int i = 0; i < 20 && window->isCreated(); ++i)
        platform::processEvents();
    EXPECT_FALSE(window->isCreated());
    // Destroyed before the file is compared, so that a write made while the window goes would be
    // caught as well.
    window.reset();
    EXPECT_EQ(ReadText("Battle3.btc"), scenario.substr(0, scenario.size() / 2));
    EXPECT_EQ(ProgramLog().find("Battle3.btc shown"), std::string::npos);
}

TEST_F(FileMenuTest, ACampaignBattleIsSavedOverItsFileAndAFailedSaveAtExitAsks)
{
    // The campaign's file begins as a plain scenario, which makes the battle saved over it easy to
    // tell apart.
    WriteText("Battle3.btc", ReadText("demo.scn"));
    StartValues start;
    start.scenarioName = "Battle3";
    start.campaign = true;
    start.campaignSide = 0;
    prompts->expectDialog("AltRuleDialog", platform::DialogScript().ok());
    Make(start);
    EXPECT_EQ(prompts->unanswered(), 0);
    // Saved at once as a battle: the campaign side manual, the other
    // automatic under fog.
    const std::string saved = ReadText("Battle3.btc");
    // Guards the subtraction below, which would wrap around for a text shorter than eight
    // characters.
    ASSERT_GT(saved.size(), 8u);
    // The file ends with a line for each side, its control and then its fog. "0 0" is side 0,
    // manual without fog, and "1 1" is side 1, automatic under fog.
    EXPECT_EQ(saved.substr(saved.size() - 8), "0 0\n1 1\n");
    {
        // Read into an engine of its own, which shows that the file is complete without the help
        // of the window that wrote it.
        std::istringstream in(saved);
        Control battle;
        EXPECT_TRUE(battle.ReadBattleFile(in));
    }
    EXPECT_FALSE(window->IsModified());
    // A save that cannot be written: the ordinary question follows.
    window->SetFileName(Path("gone/Battle3.btc").c_str());
    window->SetModified(true);
    // The folder "gone" does not exist, so the save made at exit fails. Its error comes first and
    // the ordinary question second; the cancel then keeps the window.
    prompts->expectMessageBox(Path("gone/Battle3.btc").string() + "\n\nNo such file or directory", IDOK,
                              "File Write Error");
    prompts->expectMessageBox("Do you want to save the current file?", IDCANCEL, "File Has Changed");
    window->command(108);
    // Waits for the prompts to be answered and not for the window to close, since the window is
    // meant to stay.
    for (int i = 0; i < 20 && prompts->unanswered() > 0; ++i)
        platform::processEvents();
    EXPECT_EQ(prompts->unanswered(), 0);
    EXPECT_TRUE(window->isCreated());
}

// A battle of the computer against itself (the preset flag, no preset side)
// started on the bundled scenario: the battle is saved at once and at exit
// to a battle file of the scenario's name beside it; the scenario stays byte
// for byte the game's, so that the next such start begins the battle anew.
TEST_F(FileMenuTest, APresetStartOfTheBundledScenarioSavesBesideItAndLeavesItWhole)
{
    // Read from the game's own folder in binary mode, byte for byte. The test works on a copy in
    // its folder, and the comparison below makes sure that both are equal to begin with.
    const std::string bundled = [] {
        std::ifstream in(GameFolder() / "demo.scn", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }();
    ASSERT_GT(bundled.size(), 100u);
    ASSERT_EQ(ReadText("demo.scn"), bundled);
    StartValues start;
    start.scenarioName = "demo.scn";
    start.preset = true;
    start.presetSide = -1;
    Make(start);
    EXPECT_EQ(prompts->unanswered(), 0);
    Control& engine = window->Engine();
    ASSERT_GT(engine.Width(), 1);
    EXPECT_EQ(Name(), Path("demo.btl").string());
    // Compared inside EXPECT_TRUE, so that a failure prints the short message and not two whole
    // files.
    EXPECT_TRUE(ReadText("demo.scn") == bundled) << "the start wrote over the scenario";
    {
        // Saved at once, a battle of two automatic sides without fog.
        const std::string saved = ReadText("demo.btl");
        ASSERT_GT(saved.size(), 8u);
        // Both sides read "1 0": automatic, without fog.
        EXPECT_EQ(saved.substr(saved.size() - 8), "1 0\n1 0\n");
        std::istringstream in(saved);
        Control battle;
        EXPECT_TRUE(battle.ReadBattleFile(in));
    }
    // The computer plays its first phase, and the program is closed.
    const int firstSide = engine.Side();
    window->command(1701);
    // The steps are driven by calling OnTimer() directly, so the test need not wait for real time.
    // The loop ends when the side to move changes or the step timer stops, and the count keeps a
    // battle that gets stuck from running for ever.
    for (int i = 0; i < 100000 && engine.Side() == firstSide && window->isTimerRunning(AIMenu::kStepTimer); ++i)
    {
        platform::processEvents();
        window->OnTimer(AIMenu::kStepTimer);
    }
    EXPECT_NE(engine.Side(), firstSide) << "the computer played its phase";
    const std::string played = BattleText();
    // Stopped before the exit, so that no further step changes the battle while the closing events
    // are processed and demo.btl can be compared with the text taken above.
    window->StopAI();
    window->command(108);
    for (int i = 0; i < 20 && window->isCreated(); ++i)
        platform::processEvents();
    EXPECT_FALSE(window->isCreated());
    window.reset();
    EXPECT_TRUE(ReadText("demo.scn") == bundled) << "the exit wrote over the scenario";
    EXPECT_TRUE(ReadText("demo.btl") == played) << "the battle as it stood at exit";
    const std::string log = ProgramLog();
    // The log names the files opened for writing. It shows that the scenario was not even opened
    // for it, which equal contents alone would not prove.
    EXPECT_EQ(log.find("demo.scn for writing"), std::string::npos);
    EXPECT_NE(log.find(Path("demo.btl").string() + " for writing"), std::string::npos);

    // The next such start begins at the first turn again.
    Make(start);
    // demo.btl now holds a battle that has moved on, yet the start reads demo.scn again and begins
    // with the same side in turn 1.
    EXPECT_EQ(window->Engine().TurnNumber(), 1);
    EXPECT_EQ(window->Engine().Side(), firstSide);
    window->StopAI();
}

// A preset start of a scenario whose name is already a battle file's keeps
// that file as well: the battle goes to a name of its own.
TEST_F(FileMenuTest, APresetStartOfAScenarioNamedLikeABattleFileWritesNotOverIt)
{
    const std::string scenario = ReadText("demo.scn");
    WriteText("opening.btl", scenario);
    StartValues start;
    start.scenarioName = "opening.btl";
    start.preset = true;
    Make(start);
    window->StopAI();
    // For demo.scn the extension is exchanged, giving demo.btl. Here that would give the
    // scenario's own name, so ".btl" is added to the full name instead.
    EXPECT_EQ(Name(), Path("opening.btl.btl").string());
    EXPECT_TRUE(ReadText("opening.btl") == scenario) << "the scenario was written over";
    EXPECT_TRUE(Exists("opening.btl.btl"));
}

TEST_F(FileMenuTest, AnEmailTurnWhoseReplayIsCancelledLoadsNothingAndSaysNothing)
{
    Make();
    StartDemo();
    // The turn handed over to the other side.
    window->SetMode(3);
    window->ResetPbemLog();
    // With the other side as the local one the save counts as a finished turn, which brings up the
    // message about e-mailing the file.
    window->SetLocalSideForTest(1 - window->Engine().Side());
    window->SetFileName(Path("turn.bte").c_str());
    prompts->expectMessageBox("Battle file is ready to be E-Mailed to your opponent", IDOK, "PBEM Message");
    window->OnFileSave();
    EXPECT_EQ(prompts->unanswered(), 0);
    const std::string file = ReadText("turn.bte");
    // The same turn under another name, so that a name taken over by the cancelled read would
    // show.
    WriteText("other.bte", file);
    const std::string before = BattleText();
    // Cancel gives up the whole opening, unlike No, which skips the replay and goes on to load. No
    // error message is queued, as a cancelled read is not a failed one.
    prompts->expectMessageBox("battle replay?", IDCANCEL, "Replay Message");
    EXPECT_FALSE(window->OpenBattle(Path("other.bte").c_str()));
    EXPECT_EQ(prompts->unanswered(), 0);
    EXPECT_EQ(BattleText(), before);
    EXPECT_EQ(Name(), Path("turn.bte").string());
    EXPECT_EQ(ReadText("turn.bte"), file);
}

// The demo's first phase is side 0's, with a rolling barrage of side 0 due:
// only the machine that commands side 0 fires it after reading the scenario.
TEST_F(FileMenuTest, ANewScenariosFirstBarragesFireOnlyOnTheMachineThatCommandsTheSideToMove)
{
    struct Row
    {
        const char* name;
        int mode;
        const char* dialog;
        platform::DialogScript script;
        bool fires;
    };
    // Ticking 102 in the modem dialog makes side 1 the local side. Those two rows command the side
    // that is not moving, and so expect no barrage.
    const std::vector<Row> rows = {
        {"normal play", 0, "ChooseDialog", platform::DialogScript().ok(), true},
        {"host of side 0", 1, "NewModemDialog", platform::DialogScript().ok(), true},
        {"host of side 1", 1, "NewModemDialog", platform::DialogScript().check(102).ok(), false},
        {"e-mail player of side 0", 3, "NewModemDialog", platform::DialogScript().ok(), true},
        {"e-mail player of side 1", 3, "NewModemDialog", platform::DialogScript().check(102).ok(), false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Make();
        // Set before the scenario is read, because the mode decides which side dialog appears.
        window->SetMode(row.mode);
        prompts->expectDialog(row.dialog, row.script);
        ASSERT_TRUE(window->ReadScenario("demo.scn"));
        EXPECT_EQ(prompts->unanswered(), 0);
        // The table rests on side 0 having the first phase; with another demo the expected counts
        // would mean nothing.
        ASSERT_EQ(window->Engine().Side(), 0);
        if (row.fires)
        {
            // One barrage with two impacts: it is counted once in `barrages` and twice in
            // `missions`.
            EXPECT_EQ(window->barrages, 1);
            EXPECT_EQ(window->missions, 2) << "the barrage's two impacts";
        }
        else
        {
            EXPECT_EQ(window->barrages, 0);
            EXPECT_EQ(window->missions, 0);
        }
        window->SetMode(0);
        window->StopAI();
        window.reset();
    }
}

TEST_F(FileMenuTest, TheCallersKeyStartsTheWaitingHostsBattleAndLaterKeysAreOnlyTold)
{
    StartValues start;
    start.scenarioName = "demo.scn";
    start.startMode = StartHost;
    // The session itself is not made here: the host is set up by hand.
    prompts->expectDialog("PlayerDialog", platform::DialogScript().cancel());
    Make(start);
    EXPECT_EQ(window->Engine().Width(), 1) << "a host opens nothing before its caller's key";
    // Puts back the host mode and the waiting state that the cancelled dialog cleared. The
    // scenario name from the start values is still there for the key to start.
    window->SetMode(1);
    window->SetHostWaiting(true);
    prompts->expectDialog("NewModemDialog", platform::DialogScript().check(102).ok());
    // The first key finds the host waiting: it ends the wait, asks for the sides and starts the
    // scenario. Ticking 102 gives the host side 1.
    window->OnKeyReceived();
    EXPECT_EQ(prompts->unanswered(), 0);
    EXPECT_FALSE(window->IsHostWaiting());
    EXPECT_GT(window->Engine().Width(), 1);
    EXPECT_EQ(window->LocalSide(), 1);
    prompts->expectMessageBox("New encryption key has been received", IDOK, "Modem Message");
    // The host no longer waits, so a second key brings up just the message. Starting again here
    // would throw away the battle in play.
    window->OnKeyReceived();
    EXPECT_EQ(prompts->unanswered(), 0);
    window->SetMode(0);
}

} // namespace
