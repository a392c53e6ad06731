// The Units menu: the lines of the four lists (past dates, fogged sides,
// weighted entry hexes, groups, weapons without their parent, protection),
// the jump to a scheduled entry hex, placing arrived groups by double click
// and by OK, a line whose group is gone, the dialog that closes when the
// last group is placed, and the refusals under remote control.

#include "CommandWindowFixture.h"

#include "ArrivedDialog.h"
#include "CounterListDialog.h"
#include "ReleaseDialog.h"
#include "ScheduleDialog.h"
#include "UnitListText.h"
#include "WithdrawalDialog.h"

#include "CompoundItem.h"
#include "GameNames.h"
#include "HexInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Drives the Units menu's four list dialogs through scripted prompts and checks both the text of
// their lines and what choosing a line does to the battle and the map view. The fixture starts
// each test with empty lists and both sides manual, so a line's index follows from what the test
// itself appended. A test queues its script before the command that opens the dialog, because the
// script is played while that command runs. Capture copies the dialog's lines into a shared
// member, which the test compares once the command has returned. The format tests skip the dialogs
// and call FormatLine directly.
class ReinfMenuTest : public CommandWindowFixture
{
protected:
    void SetUp() override
    {
        CommandWindowFixture::SetUp();
        Make();
        Control& e = Engine();
        // The expected lines name side 0 for the demo's units. A fatal failure in SetUp keeps the
        // test body from running, so a changed nationality table shows up here and not as a string
        // mismatch.
        ASSERT_EQ(SideOfNationality(NationalityFromName("Republican")), 0);
        // Anything the demo battle brings along would shift the line indexes and counts that the
        // tests rely on.
        e.Reinforcements().Clear();
        e.Releases().Clear();
        e.Withdrawals().Clear();
        e.ArrivedList(0).Clear();
        e.ArrivedList(1).Clear();
        // A side under fog hides chances and whole lines, so fog starts switched off and the tests
        // that need it turn it on themselves.
        e.SetManual(0);
        e.SetManual(1);
        // The battle's current date is read through the engine's Date and kept as a value, so
        // tests can move copies of it without moving the battle's clock.
        now = static_cast<const Date&>(e);
    }

    // Units of the demo's order of battle by id: a squad and its rifle of
    // the first platoon, its leader, and a unit of the other side.
    static constexpr int kSquad = 11;
    // A weapon: its line is just "Rifle", with no parent after it, unlike the squad's and the
    // leader's.
    static constexpr int kRifle = 12;
    static constexpr int kLeader = 10;
    static constexpr int kPlatoon = 9;

    const ::Item* ItemOf(int id) { return Engine().Order().FindById(id); }
    int EnemyUnitId()
    {
        // Ids may have gaps and may belong to items that are not units; the dynamic_cast gives
        // null for both, and they are skipped.
        for (int id = 0; id <= Engine().Order().MaxId(); ++id)
            if (auto* u = dynamic_cast<UnitItem*>(Engine().Order().FindById(id)))
                if (SideOfNationality(u->Nationality()) == 1 && u->Kind() == KindTeam)
                    return id;
        // ASSERT_ macros need a function returning void, so this records a failure and returns -1;
        // the test goes on but is already marked as failed.
        ADD_FAILURE() << "no unit of side 1";
        return -1;
    }

    // The order of the ids matters: the line names the first counter and shortens the others to ",
    // ...". The alternative entry hexes are left for the test to add.
    Reinforcement MakeReinforcement(std::vector<int> ids, Date date, int chance, HexPos entry)
    {
        Reinforcement r;
        for (int id : ids)
            r.counters.Append(CounterOf(id));
        r.date = date;
        r.chance = chance;
        r.entry = entry;
        return r;
    }

    // An empty hex on the map that no enemy unit is next to.
    HexPos FreeHex()
    {
        Control& e = Engine();
        // The outermost rows and columns are left out so that the three by three block around a
        // candidate stays on the map: with a width of 10, x runs from 1 to 8.
        for (int x = 1; x + 1 < e.Width(); ++x)
            for (int y = 1; y + 1 < e.Height(); ++y)
            {
                // The block includes the candidate itself, and a stack of either side rules it
                // out. This is stricter than placing needs, but it lets tests count the hex's
                // stack from zero.
                bool clear = true;
                for (int i = x - 1; i <= x + 1 && clear; ++i)
                    for (int j = y - 1; j <= y + 1; ++j)
                        if (!e.StackAt(i, j).IsEmpty())
                            clear = false;
                if (clear)
                    return HexPos(x, y);
            }
        ADD_FAILURE() << "no free hex";
        return HexPos(0, 0);
    }

    // The radius is the number the arrived list prints as "Protection = ".
    ReinforcementGroup MakeGroup(std::vector<int> ids, HexPos entry, int radius = 0)
    {
        ReinforcementGroup g;
        for (int id : ids)
            g.counters.Append(CounterOf(id));
        g.entry = entry;
        g.radius = radius;
        return g;
    }

    // Holds the lines of the last captured dialog; each new Capture script overwrites them when it
    // plays.
    std::vector<std::string> lines;
    // The lines are read when the script plays, not when it is built, so the dialog must still
    // exist then. Steps chained after this one act later, so the captured lines show the list
    // before any double click or selection.
    platform::DialogScript Capture(EntryListDialog* dialog)
    {
        return platform::DialogScript().run([this, dialog](platform::Dialog&) { lines = dialog->Lines(); });
    }

    Date now;
};

std::string Side(int side)
{
    return SideName(side).c_str();
}

} // namespace

TEST_F(ReinfMenuTest, ScheduledLinesShowThePastTheChanceTheEntriesAndTheGroup)
{
    Control& e = Engine();
    Date past = now;
    past.AddMinutes(-30);
    Date later = now;
    later.AddMinutes(90);
    const std::string squad = "1st Squad, " + std::string(ItemOf(kPlatoon)->Name().c_str());

    // One counter, a future date and no alternatives give the plain form: date, "(40%)", "at (3,
    // 4)", side and unit, without a star.
    Reinforcement single = MakeReinforcement({kSquad}, later, 40, HexPos(3, 4));
    EXPECT_EQ(ScheduleDialog::FormatLine(e, single),
              std::string(later.LongText().c_str()) + " (40%) at (3, 4) " + Side(0) + " " + squad);

    // A date already past, a group of three.
    Reinforcement group = MakeReinforcement({kSquad, kRifle, kLeader}, past, 100, HexPos(0, 7));
    // The date 30 minutes back puts "* " in front, and of the three counters only the squad is
    // named.
    EXPECT_EQ(ScheduleDialog::FormatLine(e, group), "* " + std::string(past.LongText().c_str()) +
                                                        " (100%) at (0, 7) " + Side(0) + " " + squad +
                                                        ", ...");

    // A weapon first: no parent.
    Reinforcement weapon = MakeReinforcement({kRifle}, later, 50, HexPos(1, 1));
    EXPECT_EQ(ScheduleDialog::FormatLine(e, weapon),
              std::string(later.LongText().c_str()) + " (50%) at (1, 1) " + Side(0) + " Rifle");

    // Five weighted entry hexes: three of them, then "...".
    Reinforcement weighted = single;
    // Gives (10, 20) with 5% up to (14, 24) with 25%. The line stops after the third, 15%, and
    // puts "..." straight after it without a space.
    for (int i = 0; i < 5; ++i)
        weighted.alternatives.Append(AlternativeEntry{10 + i, 20 + i, 5 * (i + 1)});
    EXPECT_EQ(ScheduleDialog::FormatLine(e, weighted),
              std::string(later.LongText().c_str()) +
                  " (40%) at (3, 4) at (10, 20)/5% at (11, 21)/10% at (12, 22)/15%... " + Side(0) + " " +
                  squad);
    // The boundary case: exactly three alternatives are all written, and no "..." follows.
    Reinforcement three = single;
    for (int i = 0; i < 3; ++i)
        three.alternatives.Append(AlternativeEntry{i, i, 1});
    EXPECT_EQ(ScheduleDialog::FormatLine(e, three),
              std::string(later.LongText().c_str()) +
                  " (40%) at (3, 4) at (0, 0)/1% at (1, 1)/1% at (2, 2)/1% " + Side(0) + " " + squad);

    // The other side under fog of war: the chance is not told.
    e.SetAutomaticWithFog(1);
    EXPECT_EQ(ScheduleDialog::FormatLine(e, single),
              std::string(later.LongText().c_str()) + " (?\?) at (3, 4) " + Side(0) + " " + squad);
}

TEST_F(ReinfMenuTest, ArrivedReleaseWithdrawalAndUnitLines)
{
    Control& e = Engine();
    const std::string squad = "1st Squad, " + std::string(ItemOf(kPlatoon)->Name().c_str());
    EXPECT_EQ(ArrivedDialog::FormatLine(e, MakeGroup({kSquad}, HexPos(4, 9), 3)),
              Side(0) + " " + squad + " at (4, 9)  Protection = 3");
    // Two counters already bring the ", ...", here after a weapon that has no parent in its name.
    EXPECT_EQ(ArrivedDialog::FormatLine(e, MakeGroup({kRifle, kSquad}, HexPos(0, 0))),
              Side(0) + " Rifle, ... at (0, 0)  Protection = 0");

    Date past = now;
    past.AddMinutes(-1);
    Release release;
    release.date = past;
    release.chance = 30;
    // A triggered release carries a T right behind the percentage, "(30%T)"; clearing the flag
    // below takes it away again.
    release.triggered = true;
    release.organisation = Engine().Order().FindById(kPlatoon);
    const std::string platoon = ItemOf(kPlatoon)->Name().c_str();
    EXPECT_EQ(ReleaseDialog::FormatLine(e, release),
              "* " + std::string(past.LongText().c_str()) + " (30%T) " + Side(0) + " " + platoon);
    release.triggered = false;
    // A date equal to the current one does not count as past, so the star goes.
    release.date = now;
    EXPECT_EQ(ReleaseDialog::FormatLine(e, release),
              std::string(now.LongText().c_str()) + " (30%) " + Side(0) + " " + platoon);

    Withdrawal withdrawal;
    // Withdrawals are dated by turn, not by date. The turn before the current one is past, and
    // here the star stands without a space: "*Turn". The current turn, checked next, has no star.
    withdrawal.turn = e.TurnNumber() - 1;
    withdrawal.chance = 75;
    withdrawal.organisation = release.organisation;
    EXPECT_EQ(WithdrawalDialog::FormatLine(e, withdrawal),
              "*Turn " + std::to_string(e.TurnNumber() - 1) + " (75%) " + Side(0) + " " + platoon);
    withdrawal.turn = e.TurnNumber();
    EXPECT_EQ(WithdrawalDialog::FormatLine(e, withdrawal),
              "Turn " + std::to_string(e.TurnNumber()) + " (75%) " + Side(0) + " " + platoon);

    // Release and withdrawal lines follow the same rule as the schedule: fog on side 1 hides the
    // chance of side 0's platoon too.
    e.SetAutomaticWithFog(1);
    EXPECT_EQ(ReleaseDialog::FormatLine(e, release),
              std::string(now.LongText().c_str()) + " (?\?) " + Side(0) + " " + platoon);
    EXPECT_EQ(WithdrawalDialog::FormatLine(e, withdrawal),
              "Turn " + std::to_string(e.TurnNumber()) + " (?\?) " + Side(0) + " " + platoon);

    EXPECT_EQ(UnitListText::CounterName(CounterOf(kSquad)), squad);
    EXPECT_EQ(UnitListText::CounterName(CounterOf(kRifle)), "Rifle");
    EXPECT_EQ(UnitListText::CounterName(CounterOf(kLeader)),
              std::string(ItemOf(kLeader)->Name().c_str()) + ", " + platoon);
}

TEST_F(ReinfMenuTest, TheScheduleSkipsAFoggedSideJumpsToTheEntryAndShowsTheGroup)
{
    Control& e = Engine();
    Date later = now;
    later.AddMinutes(60);
    e.Reinforcements().Append(MakeReinforcement({kSquad, kRifle}, later, 60, HexPos(5, 6)));
    // A line for side 1, so that there is something for the fog to remove in the second half.
    e.Reinforcements().Append(MakeReinforcement({EnemyUnitId()}, later, 80, HexPos(8, 2)));

    std::vector<std::string> units;
    ScheduleDialog* dialog = frame->Schedule();
    prompts->expectDialog(ScheduleDialog::kTemplate, Capture(dialog).select(101, 0).doubleClick(101, 0).ok());
    prompts->expectDialog(CounterListDialog::kTemplate,
                          platform::DialogScript()
                              .run([&](platform::Dialog&) { units = dialog->CounterDialog().Lines(); })
                              .ok());
    frame->command(501);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], ScheduleDialog::FormatLine(e, e.Reinforcements().First()->value));
    // Selecting the line has moved the view's hot spot to the scheduled entry hex.
    EXPECT_EQ(frame->View().HotSpot(), HexPos(5, 6));
    EXPECT_EQ(units, (std::vector<std::string>{UnitListText::CounterName(CounterOf(kSquad)), "Rifle"}));
    // Icons are numbered like the group's counters: 0 is the squad and 1 the rifle. An index past
    // the end or below zero gives null.
    ASSERT_NE(dialog->CounterDialog().Icons().CounterAt(1), nullptr);
    EXPECT_EQ(dialog->CounterDialog().Icons().CounterAt(1)->GetItem()->Id(), kRifle);
    EXPECT_EQ(dialog->CounterDialog().Icons().CounterAt(2), nullptr);
    EXPECT_EQ(dialog->CounterDialog().Icons().CounterAt(-1), nullptr);

    // Side 1 played by the computer under fog: its reinforcement is gone and
    // side 0's chance is hidden.
    e.SetAutomaticWithFog(1);
    prompts->expectDialog(ScheduleDialog::kTemplate, Capture(dialog).ok());
    frame->command(501);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(" (?\?) at (5, 6) "), std::string::npos) << lines[0];
    // No remaining line may name side 1, whichever position it stands in.
    for (const std::string& line : lines)
        EXPECT_EQ(line.find(Side(1)), std::string::npos) << line;
    EXPECT_EQ(prompts->unanswered(), 0);
}

TEST_F(ReinfMenuTest, ADoubleClickPlacesTheGroupAndOkPlacesTheSelectedOne)
{
    Control& e = Engine();
    // The groups below go into side 0's list, and the dialog offers the arrivals of the side to
    // move.
    ASSERT_EQ(e.Side(), 0);
    const HexPos a = FreeHex();
    e.ArrivedList(0).Append(MakeGroup({kSquad, kRifle}, a));
    e.ArrivedList(0).Append(MakeGroup({kLeader}, a));
    e.ArrivedList(0).Append(MakeGroup({kSquad + 3}, a));
    std::vector<std::string> after;
    ArrivedDialog* dialog = frame->Arrived();
    prompts->expectDialog(ArrivedDialog::kTemplate,
                          Capture(dialog)
                              .doubleClick(101, 0)
                              .run([&](platform::Dialog&) { after = dialog->Lines(); })
                              .select(101, 1)
                              .ok());
    frame->command(502);
    ASSERT_EQ(lines.size(), 3u);
    // The first group went by the double click, the list was made again,
    // and OK placed the one then on line 1 (the third group).
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], lines[1]);
    EXPECT_EQ(after[1], lines[2]);
    ASSERT_EQ(e.ArrivedList(0).Count(), 1);
    EXPECT_EQ(e.ArrivedList(0).First()->value.counters.First()->value.GetItem()->Id(), kLeader);
    std::vector<int> ids;
    for (const ListNode<Counter>* n = e.StackAt(a.x, a.y).First(); n; n = n->next)
        ids.push_back(n->value.GetItem()->Id());
    // Two counters from the first group and one from the third; FreeHex gave a hex that was empty
    // before.
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_EQ(frame->View().HotSpot(), a);
    EXPECT_EQ(frame->Panel().HexX(), a.x);
    EXPECT_EQ(frame->Panel().HexY(), a.y);
}

TEST_F(ReinfMenuTest, APlacedGroupsHexIsScrolledIntoView)
{
    Control& e = Engine();
    MapView& view = frame->View();
    const HexPos a = FreeHex();
    // The visible range is half open: with position 4 and 5 columns shown, x from 4 to 8 is in
    // view and 9 is not.
    auto shown = [&]
    {
        const HexCount visible = view.VisibleHexCount();
        return a.x >= view.HorizontalPosition() && a.x < view.HorizontalPosition() + visible.columns &&
               a.y >= view.VerticalPosition() && a.y < view.VerticalPosition() + visible.rows;
    };
    // A small view that shows a corner of the map away from the entry hex.
    view.moveWindow({0, 0, 260, 240});
    // Lets the resize be handled before the scroll maximums are read.
    platform::processEvents();
    // Starts at the far corner; if the entry hex happens to be visible there, the opposite corner
    // is used.
    view.ScrollTo(view.HorizontalMaximum(), view.VerticalMaximum());
    if (shown())
        view.ScrollTo(0, 0);
    // Without this check the final one could pass with no scrolling at all.
    ASSERT_FALSE(shown()) << "the map fits the view: nothing to scroll";
    e.ArrivedList(0).Append(MakeGroup({kSquad}, a));
    // A second group keeps the dialog open after the double click, so that the script's cancel
    // still has a dialog to act on. Cancelling does not take back the group already placed.
    e.ArrivedList(0).Append(MakeGroup({kLeader}, a));
    prompts->expectDialog(ArrivedDialog::kTemplate, platform::DialogScript().doubleClick(101, 0).cancel());
    frame->command(502);
    EXPECT_EQ(prompts->unanswered(), 0);
    ASSERT_EQ(e.StackAt(a.x, a.y).Count(), 1);
    EXPECT_EQ(view.HotSpot(), a);
    EXPECT_TRUE(shown());
}

TEST_F(ReinfMenuTest, PlacingTheLastGroupClosesTheDialogAndOkPlacesNothingMore)
{
    Control& e = Engine();
    const HexPos a = FreeHex();
    e.ArrivedList(0).Append(MakeGroup({kSquad}, a));
    // The script ends with the double click: the dialog is gone by then.
    prompts->expectDialog(ArrivedDialog::kTemplate, Capture(frame->Arrived()).doubleClick(101, 0));
    // The command reports true when a group was placed; the tests with nothing to place expect
    // false.
    EXPECT_TRUE(frame->OnArrived());
    EXPECT_TRUE(frame->Arrived()->hasEnded());
    EXPECT_EQ(frame->Arrived()->result(), IDOK);
    EXPECT_TRUE(e.ArrivedList(0).IsEmpty());
    EXPECT_EQ(e.StackAt(a.x, a.y).Count(), 1);
    // The closing OK did not try the selected line again.
    EXPECT_NE(frame->StatusPaneText(), "The selected reinforcements are no longer waiting to be placed");
    EXPECT_EQ(prompts->unanswered(), 0);
}

TEST_F(ReinfMenuTest, ALineWhoseGroupIsGonePlacesNothingAndSaysSo)
{
    Control& e = Engine();
    const HexPos a = FreeHex();
    e.ArrivedList(0).Append(MakeGroup({kSquad}, a));
    e.ArrivedList(0).Append(MakeGroup({kLeader}, a));
    struct Case
    {
        const char* what;
        std::function<void(Control&)> change;
    };
    const Case cases[] = {
        // The line's position is past the end of the list now.
        {"list shortened", [](Control& c) { c.ArrivedList(0).Remove(c.ArrivedList(0).First()); }},
        // The position holds another group now.
        {"group replaced",
         [this, a](Control& c)
         {
             c.ArrivedList(0).Clear();
             c.ArrivedList(0).Append(MakeGroup({kSquad}, a));
             c.ArrivedList(0).Append(MakeGroup({kRifle}, a));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The case before has changed the list, so each one starts again with the same two groups.
        e.ArrivedList(0).Clear();
        e.ArrivedList(0).Append(MakeGroup({kSquad}, a));
        e.ArrivedList(0).Append(MakeGroup({kLeader}, a));
        const int before = e.StackAt(a.x, a.y).Count();
        prompts->expectDialog(
            ArrivedDialog::kTemplate,
            platform::DialogScript().select(101, 1).run([&](platform::Dialog&) { c.change(e); }).ok());
        EXPECT_FALSE(frame->OnArrived());
        // Neither the old group nor the one that took its position may reach the map.
        EXPECT_EQ(e.StackAt(a.x, a.y).Count(), before);
        EXPECT_EQ(frame->StatusPaneText(), "The selected reinforcements are no longer waiting to be placed");
    }
}

TEST_F(ReinfMenuTest, AFoggedSideToMoveListsNoArrivals)
{
    Control& e = Engine();
    e.ArrivedList(0).Append(MakeGroup({kSquad}, FreeHex()));
    // Here the fog is on side 0 itself, the side to move, and not on its opponent.
    e.SetAutomaticWithFog(0);
    prompts->expectDialog(ArrivedDialog::kTemplate, Capture(frame->Arrived()).ok());
    EXPECT_FALSE(frame->OnArrived());
    EXPECT_TRUE(lines.empty());
    // The group is only hidden: it stays in the list, waiting.
    EXPECT_EQ(e.ArrivedList(0).Count(), 1);
}

TEST_F(ReinfMenuTest, UnderRemoteControlOnlyTheScheduleOpens)
{
    frame->remote = true;
    struct Case
    {
        unsigned id;
        const char* message;
    };
    for (const Case& c : {Case{502, "Cannot show arrived units while under remote control"},
                          Case{503, "Cannot show releases while under remote control"},
                          Case{504, "Cannot show withdrawals while under remote control"}})
    {
        // Emptied each time so that the message checked comes from this command. No script is
        // queued for these three, since they must refuse without opening a dialog.
        frame->ShowStatusText("");
        frame->command(c.id);
        EXPECT_EQ(frame->StatusPaneText(), c.message);
    }
    prompts->expectDialog(ScheduleDialog::kTemplate, platform::DialogScript().ok());
    frame->command(501);
    // Nothing left unanswered means that the schedule did open and used up its script.
    EXPECT_EQ(prompts->unanswered(), 0);
}

TEST_F(ReinfMenuTest, AReleaseLineHighlightsItsOrganisationUntilCancel)
{
    Control& e = Engine();
    Release release;
    release.date = now;
    release.organisation = e.Order().FindById(kPlatoon);
    e.Releases().Append(release);
    Release enemy = release;
    // Releases belong to organisations, so the enemy team's parent is used to get one of side 1.
    enemy.organisation = e.Order().FindById(EnemyUnitId())->Parent();
    e.Releases().Append(enemy);
    const Item* highlighted = nullptr;
    prompts->expectDialog(
        ReleaseDialog::kTemplate,
        Capture(frame->Releases())
            .select(101, 0)
            .run([&](platform::Dialog&) { highlighted = frame->View().HighlightedOrganization(); })
            .cancel());
    frame->command(503);
    EXPECT_EQ(lines.size(), 2u);
    EXPECT_EQ(highlighted, release.organisation);
    EXPECT_EQ(frame->View().HighlightedOrganization(), nullptr);

    // OK keeps the highlight; the fogged side's release is not listed.
    e.SetAutomaticWithFog(1);
    prompts->expectDialog(ReleaseDialog::kTemplate, Capture(frame->Releases()).select(101, 0).ok());
    frame->command(503);
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_EQ(frame->View().HighlightedOrganization(), release.organisation);
}

TEST_F(ReinfMenuTest, AWithdrawalLineIsChosenByDoubleClickAsOk)
{
    Control& e = Engine();
    Withdrawal w;
    w.turn = e.TurnNumber() + 2;
    w.chance = 50;
    w.organisation = e.Order().FindById(kPlatoon);
    e.Withdrawals().Append(w);
    // The script has no OK of its own: the double click closes the dialog, and the result is IDOK
    // all the same.
    prompts->expectDialog(WithdrawalDialog::kTemplate, Capture(frame->Withdrawals()).doubleClick(101, 0));
    frame->command(504);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(frame->Withdrawals()->result(), IDOK);
    EXPECT_EQ(frame->View().HighlightedOrganization(), w.organisation);

    // A withdrawal of a side played under fog of war is not listed.
    Withdrawal enemy = w;
    enemy.organisation = e.Order().FindById(EnemyUnitId())->Parent();
    e.Withdrawals().Append(enemy);
    prompts->expectDialog(WithdrawalDialog::kTemplate, Capture(frame->Withdrawals()).ok());
    frame->command(504);
    // With both sides manual the enemy's withdrawal is listed, which shows that its absence below
    // comes from the fog.
    EXPECT_EQ(lines.size(), 2u);
    e.SetAutomaticWithFog(1);
    prompts->expectDialog(WithdrawalDialog::kTemplate, Capture(frame->Withdrawals()).ok());
    frame->command(504);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].find(Side(1)), std::string::npos);
    EXPECT_EQ(prompts->unanswered(), 0);
}
