// The Info menu: the command report's refusals, the objective line format,
// the location list, the fog rounding of the victory report, the outcome at
// each threshold, the strength trees and the barrage list, each with fog of
// war on for the computer's side.

#include "CommandWindowFixture.h"

#include "LocationDialog.h"
#include "ObjectiveDialog.h"
#include "RollingDialog.h"
#include "StrengthDialog.h"
#include "VictoryDialog.h"

#include "CompoundItem.h"
#include "GameNames.h"
#include "MapLabel.h"
#include "Objective.h"

#include <map>

#include "controls/Static.h"
#include "controls/TreeCtrl.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

// The victory values the test sets: thresholds, scored points and losses
// are the battle file's, so a test engine sets them directly.
class ScoreEngine : public Control
{
public:
    // The four levels go in rising order, from the limit of a major defeat up to that of a major
    // victory. Nothing sorts or checks them, so a test can also give equal ones.
    void SetThresholds(int t0, int t1, int t2, int t3) { m_thresholds = {t0, t1, t2, t3}; }
    void SetScored(int points) { m_scoredPoints = points; }
    void SetFirst(int side) { m_firstSide = side; }
    // Row is one of the Loss constants and side is 0 or 1. Neither is checked, and a negative
    // value would turn into a huge index through the cast. Count and points are stored apart:
    // neither is worked out from the other, so a test has to give both.
    void SetLoss(int row, int side, int count, int points)
    {
        m_lossCounts[static_cast<std::size_t>(row)][static_cast<std::size_t>(side)] = count;
        m_lossPoints[static_cast<std::size_t>(row)][static_cast<std::size_t>(side)] = points;
    }
};

// Tests whose dialog is a HexListDialog can use ShowList. The others write their own script,
// because they read trees, static texts or a list box.
class StatusMenuTest : public CommandWindowFixture
{
protected:
    // The lines of an owned list dialog as it is shown, then OK.
    std::vector<std::string> ShowList(unsigned command, const char* templateName, HexListDialog* dialog,
                                      platform::DialogScript steps = platform::DialogScript())
    {
        // The caller's steps run first, then the lines are read, then OK closes the dialog. A
        // selection passed in steps has therefore already been made when the lines are taken.
        std::vector<std::string> lines;
        // The expectation has to be queued before the command that opens the dialog. The script
        // writes into the local lines by reference, which works because the dialog is over by the
        // time the command returns.
        prompts->expectDialog(templateName,
                              steps.run([&](platform::Dialog&) { lines = dialog->Lines(); }).ok());
        frame->command(command);
        return lines;
    }
};

// Walks the tree depth first and indents each line by two spaces for every level, so a child of a
// root item reads "  B Company". Root items are followed through their siblings too, so several
// formations at the top are all listed. An empty tree has no root item and gives an empty vector.
std::vector<std::string> TreeLines(platform::TreeCtrl& tree)
{
    std::vector<std::string> lines;
    // A std::function rather than auto, because the lambda calls itself by name through the
    // captured reference.
    std::function<void(platform::TreeItem, int)> walk = [&](platform::TreeItem item, int depth)
    {
        for (; item; item = tree.getNextSiblingItem(item))
        {
            lines.push_back(std::string(static_cast<std::size_t>(depth) * 2, ' ') + tree.getItemText(item));
            walk(tree.getChildItem(item), depth + 1);
        }
    };
    walk(tree.getRootItem(), 0);
    return lines;
}

} // namespace

TEST(VictoryReportTest, FoggedValuesShowOnlyTheirTens)
{
    struct Case
    {
        long long value;
        const char* value_;
        const char* total;
    };
    // Under fog the last digit is replaced by a question mark: 127 shows as "12?", and anything
    // below ten has no tens left and shows as "?". The two functions part on negative values:
    // FogValue hides them completely, while FogTotal keeps sign and tens, so -127 gives "-12?" but
    // -9 still gives a plain "?".
    const Case cases[] = {
        {0, "?", "?"},  {5, "?", "?"},  {9, "?", "?"},     {10, "1?", "1?"},    {127, "12?", "12?"},
        {-5, "?", "?"}, {-9, "?", "?"}, {-10, "?", "-1?"}, {-127, "?", "-12?"}, {1000, "100?", "100?"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        // FogValue takes an int and FogTotal the wider type, hence the cast; every value in the
        // table fits in an int.
        EXPECT_EQ(VictoryDialog::FogValue(static_cast<int>(c.value), true), c.value_);
        EXPECT_EQ(VictoryDialog::FogTotal(c.value, true), c.total);
        EXPECT_EQ(VictoryDialog::FogValue(static_cast<int>(c.value), false), std::to_string(c.value));
        EXPECT_EQ(VictoryDialog::FogTotal(c.value, false), std::to_string(c.value));
    }
}

TEST(VictoryReportTest, TheOutcomeFollowsTheThresholdsFromTheFirstSidesView)
{
    // A plain TEST has no fixture to bring the application up, so it is done here.
    platform::ensureApplication();
    struct Case
    {
        int first;
        int total;
        int t0, t1, t2, t3;
        const char* outcome;
    };
    // A threshold belongs to the level it bounds. With 0, 5, 10, 20, a total of 0 is still a major
    // defeat and 5 a minor one, 7 lies strictly between the second and third and is a draw, 10 is
    // already a minor victory and 20 a major one. The side named is always the first side, so the
    // same thresholds speak of the Axis when side 1 is first.
    const Case cases[] = {
        {0, -10, 0, 5, 10, 20, "Allied Major Defeat"},
        {0, 0, 0, 5, 10, 20, "Allied Major Defeat"},
        {0, 5, 0, 5, 10, 20, "Allied Minor Defeat"},
        {0, 7, 0, 5, 10, 20, "Draw"},
        {0, 10, 0, 5, 10, 20, "Allied Minor Victory"},
        {0, 20, 0, 5, 10, 20, "Allied Major Victory"},
        {0, 99, 0, 5, 10, 20, "Allied Major Victory"},
        // Equal thresholds: the lower levels win, one table for every report.
        {0, 5, 0, 5, 5, 5, "Allied Minor Defeat"},
        {1, 0, 0, 5, 10, 20, "Axis Major Defeat"},
        {1, 10, 0, 5, 10, 20, "Axis Minor Victory"},
        {1, 25, 0, 5, 10, 20, "Axis Major Victory"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.first) + " " + std::to_string(c.total));
        ScoreEngine engine;
        engine.SetFirst(c.first);
        engine.SetThresholds(c.t0, c.t1, c.t2, c.t3);
        engine.SetScored(c.total);
        // With no losses set the total is just the scored points. Checking that first makes sure a
        // wrong outcome below comes from the thresholds and not from the sum.
        ASSERT_EQ(VictoryDialog::Total(engine), c.total);
        EXPECT_EQ(
            VictoryDialog::OutcomeText(VictoryDialog::FirstSideLevel(engine), SideName(c.first).c_str()),
            c.outcome);
    }
}

// The points of the losses enter the total, not their counts: the 12 men lost count as 24.
TEST(VictoryReportTest, TheTotalCountsTheOtherSidesNetLossesAgainstTheFirstSides)
{
    ScoreEngine engine;
    engine.SetFirst(0);
    engine.SetScored(30);
    engine.SetLoss(LossMen, 1, 12, 24);
    engine.SetLoss(LossVehicles, 1, 1, 10);
    engine.SetLoss(LossLeaders, 0, 1, 5);
    // 30 + (24 + 10) - 5, prisoners none.
    EXPECT_EQ(VictoryDialog::Total(engine), 59);
    // Swapping the first side swaps the signs of the losses but not that of the scored points: 30
    // + 5 - 34 = 1.
    engine.SetFirst(1);
    EXPECT_EQ(VictoryDialog::Total(engine), 30 + 5 - 34);
}

TEST(ObjectiveReportTest, TheLineHasItsFieldsAndAnExtraTabForShortNames)
{
    struct Case
    {
        const char* name;
        int x, y, points;
        const char* line;
    };
    // Names of up to eight letters, such as "Republic", get two tabs, and "Nationals" with nine
    // gets one, which keeps the next column aligned. Coordinates are padded to four places and
    // points to three, the minus sign included, so -15 fills its field exactly.
    const Case cases[] = {
        {"Axis", 3, 14, 20, "Axis\t\t(   3,   14) \tvalue =  20"},
        {"Republic", 0, 0, 5, "Republic\t\t(   0,    0) \tvalue =   5"},
        {"Nationals", 12, 140, 100, "Nationals\t(  12,  140) \tvalue = 100"},
        {"Nationalist", 1, 2, -15, "Nationalist\t(   1,    2) \tvalue = -15"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ObjectiveDialog::FormatLine(c.name, c.x, c.y, c.points), c.line);
}

TEST_F(StatusMenuTest, TheObjectiveDialogListsTheVisibleObjectivesAndJumpsToTheChosenOne)
{
    Make();
    Control& e = Engine();
    // A map of its own objectives: one open, one hidden of side 1.
    for (int x = 0; x < e.Width(); ++x)
        for (int y = 0; y < e.Height(); ++y)
            e.ObjectiveAt(x, y) = Objective();
    // Despite their names, side0 and side1 hold nationalities, which is what an Objective stores
    // as its owner. SideOfNationality maps them to sides, and the two assertions below make sure
    // that one of each side was found.
    const int side0 = e.Order().Formations().First()->value->Nationality();
    int side1 = -1;
    for (const ListNode<Item*>* n = e.Order().Formations().First(); n; n = n->next)
        if (SideOfNationality(n->value->Nationality()) == 1)
            side1 = n->value->Nationality();
    ASSERT_EQ(SideOfNationality(side0), 0);
    ASSERT_NE(side1, -1);
    // The third value is the hidden flag: the objective at (2, 3) is open, the one at (5, 1)
    // hidden.
    e.ObjectiveAt(2, 3) = Objective{20, Objective::Held, false, side0};
    e.ObjectiveAt(5, 1) = Objective{15, Objective::Held, true, side1};

    std::vector<std::string> lines = ShowList(603, ObjectiveDialog::kTemplate, frame->Objectives());
    const std::string name0 = NationalityName(side0).c_str();
    const std::string name1 = NationalityName(side1).c_str();
    ASSERT_EQ(lines.size(), 2u);
    // The list goes column by column: (2, 3) comes before (5, 1), whereas a scan by rows would put
    // (5, 1) first. With no side under fog the hidden objective is listed as well.
    EXPECT_EQ(lines[0], ObjectiveDialog::FormatLine(name0.c_str(), 2, 3, 20));
    EXPECT_EQ(lines[1], ObjectiveDialog::FormatLine(name1.c_str(), 5, 1, 15));

    // Side 1 played by the computer under fog: its hidden objective is gone.
    e.SetAutomaticWithFog(1);
    platform::Rect placed;
    // The rectangle is taken while the dialog is on the screen, and row 0 is then selected. The
    // choice is read from the frame's own dialog object after it has closed.
    lines = ShowList(
        603, ObjectiveDialog::kTemplate, frame->Objectives(),
        platform::DialogScript().run([&](platform::Dialog& d) { placed = d.windowRect(); }).select(101, 0));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind(name0, 0), 0u);
    EXPECT_EQ(frame->Objectives()->ChosenColumn(), 2);
    EXPECT_EQ(frame->Objectives()->ChosenRow(), 3);
    EXPECT_EQ(frame->View().HotSpot(), HexPos(2, 3));
    // The dialog stands with its centre at three quarters of the window.
    const platform::Rect around = frame->windowRect();
    // One pixel of slack allows for the integer divisions on both sides.
    EXPECT_NEAR(placed.left + placed.width() / 2, around.left + around.width() * 3 / 4, 1);
    EXPECT_NEAR(placed.top + placed.height() / 2, around.top + around.height() * 3 / 4, 1);
    EXPECT_EQ(prompts->unanswered(), 0);
}

TEST_F(StatusMenuTest, TheLocationDialogListsPrintedLabelsWithTheirWholeCoordinates)
{
    Make();
    Map& map = Engine();
    // The demo's own labels would otherwise appear among the expected lines.
    map.Labels().Clear();
    // The second argument decides whether a label is listed: "Never Shown", with 0, is left out
    // and takes up no row. Rows therefore count the listed labels, and "Mill Ford" is row 1
    // although it was appended third.
    map.Labels().Append(MapLabel(MapPoint(4.7, 9.2), 2, MapLabel::AlignLeft, 0, "Tollvard"));
    map.Labels().Append(MapLabel(MapPoint(1.0, 1.0), 0, MapLabel::AlignLeft, 0, "Never Shown"));
    map.Labels().Append(MapLabel(MapPoint(6.0, 3.5), 1, MapLabel::AlignCentre, 1, "Mill Ford"));
    // A label beyond the map's hexes is listed; choosing it moves nothing.
    map.Labels().Append(MapLabel(MapPoint(map.Width() + 3.0, 2.0), 1, MapLabel::AlignLeft, 0, "Far Hills"));
    std::vector<std::string> lines;
    // The lines are read before anything is chosen. Row 1 is selected, then row 2 beyond the map,
    // and the double click on row 1 comes last, with no OK after it.
    prompts->expectDialog(LocationDialog::kTemplate,
                          platform::DialogScript()
                              .run([&](platform::Dialog&) { lines = frame->Locations()->Lines(); })
                              .select(101, 1)
                              .select(101, 2)
                              .doubleClick(101, 1));
    frame->command(604);
    // Coordinates are cut off, not rounded: 4.7 becomes 4 and 3.5 becomes 3. The labels keep the
    // order in which they were appended.
    EXPECT_EQ(lines, (std::vector<std::string>{"Tollvard (4, 9)", "Mill Ford (6, 3)",
                                               "Far Hills (" + std::to_string(map.Width() + 3) + ", 2)"}));
    EXPECT_EQ(frame->View().HotSpot(), HexPos(6, 3));
}

TEST_F(StatusMenuTest, TheCommandReportIsRefusedUnderRemoteControlAndForAFoggedSideToMove)
{
    Make();
    frame->remote = true;
    frame->command(601);
    EXPECT_EQ(frame->StatusPaneText(), "Invalid request for Command Report");
    // Remote control is switched off again so that the second refusal can come from the fog alone.
    frame->remote = false;
    Engine().SetAutomaticWithFog(Engine().Side());
    // Both refusals show the same text. Without clearing the pane, the message left by the first
    // would satisfy the second check even if nothing had been refused.
    frame->ShowStatusText("");
    frame->command(601);
    EXPECT_EQ(frame->StatusPaneText(), "Invalid request for Command Report");
    // Played here and in the open: the report's box.
    Engine().SetManual(Engine().Side());
    prompts->expectMessageBox("", IDOK, "Command Report");
    frame->command(601);
    EXPECT_EQ(prompts->unanswered(), 0);
}

TEST_F(StatusMenuTest, TheVictoryDialogShowsAFoggedSidesLossesRoughlyAndTheExactOutcome)
{
    Make();
    auto& e = static_cast<Control&>(Engine());
    // Ten entries are five kinds of loss for two sides, stored as side + 2 * row: the men of side
    // 1 stand at 1 + 2 * LossMen.
    int counts[10];
    int points[10];
    // The tallies come from the engine and stay exact; the rounding under fog is done by the
    // dialog.
    e.GetTallies(counts, points);
    e.SetAutomaticWithFog(1);
    std::map<int, std::string> fields;
    prompts->expectDialog(VictoryDialog::kTemplate, platform::DialogScript()
                                                        .run(
                                                            [&](platform::Dialog& d)
                                                            {
                                                                // The texts are copied by control id while the
                                                                // dialog is open, so that the checks can run after
                                                                // it has closed.
                                                                for (int id : d.controlIds())
                                                                    fields[id] =
                                                                        platform::Static(d, id).text();
                                                            })
                                                        .ok());
    frame->command(605);
    EXPECT_EQ(fields[VictoryDialog::kGroup0], std::string(SideName(0).c_str()) + " Losses");
    EXPECT_EQ(fields[VictoryDialog::kGroup1], std::string(SideName(1).c_str()) + " Losses");
    // Men losses of each side: side 0 exact, side 1 rough.
    EXPECT_EQ(fields[131], std::to_string(counts[0 + 2 * LossMen]));
    EXPECT_EQ(fields[141], VictoryDialog::FogValue(counts[1 + 2 * LossMen], true));
    EXPECT_EQ(fields[VictoryDialog::kFirstSide], SideName(e.FirstSide()).c_str());
    EXPECT_EQ(fields[VictoryDialog::kObjectivePoints], std::to_string(e.VictoryPoints()));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(fields[VictoryDialog::kFirstThreshold + i], std::to_string(e.VictoryThreshold(i)));
    // The total contains the losses of the fogged side and is shown rounded for that reason. The
    // outcome is still taken from the exact total, so it can't be recomputed from the figure on
    // the screen.
    const long long total = VictoryDialog::Total(e);
    EXPECT_EQ(fields[VictoryDialog::kTotal], VictoryDialog::FogTotal(total, true));
    EXPECT_EQ(fields[VictoryDialog::kOutcome],
              VictoryDialog::OutcomeText(VictoryDialog::FirstSideLevel(e), SideName(e.FirstSide()).c_str()));
    // The scoring side may be neither side, so IsSide is asked before SideName.
    EXPECT_EQ(fields[VictoryDialog::kScoringSide],
              IsSide(e.ScoringSide()) ? SideName(e.ScoringSide()).c_str() : "No Side");
}

TEST_F(StatusMenuTest, TheStrengthTreesShowCountedFormationsAndNothingOfAFoggedSide)
{
    Make();
    std::vector<std::string> top;
    std::vector<std::string> bottom;
    std::string label0;
    std::string label1;
    // A function that builds a new script for each showing. Both showings write to the same
    // variables, and the vectors are assigned whole, so nothing of the first showing remains in
    // the second.
    auto script = [&]
    {
        return platform::DialogScript()
            .run(
                [&](platform::Dialog& d)
                {
                    platform::TreeCtrl t0(d, StrengthDialog::kTree0);
                    platform::TreeCtrl t1(d, StrengthDialog::kTree1);
                    top = TreeLines(t0);
                    bottom = TreeLines(t1);
                    label0 = platform::Static(d, StrengthDialog::kLabel0).text();
                    label1 = platform::Static(d, StrengthDialog::kLabel1).text();
                })
            .ok();
    };
    prompts->expectDialog(StrengthDialog::kTemplate, script());
    frame->command(602);
    EXPECT_EQ(label0, std::string(SideName(0).c_str()) + " Strength");
    EXPECT_EQ(label1, std::string(SideName(1).c_str()) + " Strength");
    ASSERT_FALSE(top.empty());
    ASSERT_FALSE(bottom.empty());
    // No unit is listed, every line is a formation with its counts.
    for (const std::string& line : top)
        EXPECT_NE(line.find(" ("), std::string::npos) << line;

    Engine().SetAutomaticWithFog(1);
    prompts->expectDialog(StrengthDialog::kTemplate, script());
    frame->command(602);
    // Fog empties the tree of side 1 altogether, formation names included, and leaves that of side
    // 0 filled.
    EXPECT_FALSE(top.empty());
    EXPECT_TRUE(bottom.empty());
}

TEST_F(StatusMenuTest, AFormationWithNothingCountedIsLeftOutWithEverythingBelowIt)
{
    Make();
    // Everything of the first formation's first child leaves the map.
    Control& e = Engine();
    const Item* top = e.Order().Formations().First()->value;
    const auto* formation = dynamic_cast<const CompoundItem*>(top);
    ASSERT_NE(formation, nullptr);
    const Item* company = nullptr;
    // Units may stand directly below the formation beside its sub-formations, so the first child
    // that is not a unit is looked for.
    for (const ListNode<Item*>* n = formation->Children().First(); n; n = n->next)
        if (!n->value->IsUnit())
        {
            company = n->value;
            break;
        }
    ASSERT_NE(company, nullptr);
    for (int x = 0; x < e.Width(); ++x)
        for (int y = 0; y < e.Height(); ++y)
            for (ListNode<Counter>* c = e.StackAt(x, y).First(); c;)
            {
                // The next node is fetched before the current one may be removed, since a removed
                // node can't be relied on to lead onward.
                ListNode<Counter>* next = c->next;
                if (company->Contains(c->value.GetItem()))
                    e.StackAt(x, y).Remove(c);
                c = next;
            }
    // Counters still waiting as reinforcements are taken out as well, so that the company has none
    // left in either place when its counts are expected to be zero.
    for (ListNode<Reinforcement>* r = e.Reinforcements().First(); r; r = r->next)
        for (ListNode<Counter>* c = r->value.counters.First(); c;)
        {
            ListNode<Counter>* next = c->next;
            if (company->Contains(c->value.GetItem()))
                r->value.counters.Remove(c);
            c = next;
        }
    // Built only after the counters are gone, and directly instead of through the menu command, so
    // that CountsOf can be asked before the dialog is shown.
    StrengthDialog dialog(frame.get(), e);
    EXPECT_EQ(dialog.CountsOf(company->Id()), (StrengthDialog::Counts{0, 0, 0, 0}));
    std::vector<std::string> lines;
    prompts->expectDialog(StrengthDialog::kTemplate,
                          platform::DialogScript()
                              .run(
                                  [&](platform::Dialog& d)
                                  {
                                      platform::TreeCtrl t0(d, StrengthDialog::kTree0);
                                      lines = TreeLines(t0);
                                  })
                              .ok());
    dialog.doModal();
    // A search within the line, because each line also carries its indentation and its counts.
    for (const std::string& line : lines)
        EXPECT_EQ(line.find(company->Name().c_str()), std::string::npos) << line;
}

TEST_F(StatusMenuTest, StrengthIdsOutsideTheTableCountNothing)
{
    Make();
    StrengthDialog dialog(frame.get(), Engine());
    // The ids lie below zero, one past the highest valid id, and far beyond it. Each must give
    // four zeros instead of reaching outside the table.
    for (int id : {-5, -1, Engine().Order().MaxId() + 1, 1 << 26})
        EXPECT_EQ(dialog.CountsOf(id), (StrengthDialog::Counts{0, 0, 0, 0})) << id;
}

TEST(StrengthReportTest, AFormationLineNamesOnlyTheNonZeroCounts)
{
    CompoundItem company(0, 4, nullptr);
    company.SetName("B Company");
    EXPECT_EQ(StrengthDialog::FormationText(company, {0, 0, 0, 0}), "B Company");
    // The four counts are vehicles, men, leaders and weapons, in that order. A zero is dropped
    // with its word, a 1 takes the singular, and with four zeros the brackets go as well.
    EXPECT_EQ(StrengthDialog::FormationText(company, {1, 24, 0, 2}),
              "B Company (1 Vehicle, 24 Men, 2 Weapons)");
    EXPECT_EQ(StrengthDialog::FormationText(company, {3, 1, 1, 1}),
              "B Company (3 Vehicles, 1 Man, 1 Leader, 1 Weapon)");
}

TEST_F(StatusMenuTest, TheBarrageListLeavesOutAFoggedSidesBarrages)
{
    Make();
    Control& e = Engine();
    e.Barrages().Clear();
    UnitItem* ours = nullptr;
    UnitItem* theirs = nullptr;
    // The highest id is itself valid, hence the <=. An id that yields no unit, for instance that
    // of a formation, fails the cast and is passed over. The search stops once each side has a
    // unit.
    for (int id = 0; id <= e.Order().MaxId() && (!ours || !theirs); ++id)
        if (auto* unit = dynamic_cast<UnitItem*>(e.Order().FindById(id)))
        {
            const int side = SideOfNationality(unit->Nationality());
            if (side == 0 && !ours)
                ours = unit;
            if (side == 1 && !theirs)
                theirs = unit;
        }
    ASSERT_TRUE(ours && theirs);
    RollingBarrage b;
    b.start = Date(1953, 5, 12, 6, 0);
    b.end = Date(1953, 5, 12, 7, 30);
    b.a1 = HexPos(1, 2);
    b.b1 = HexPos(5, 2);
    b.a2 = HexPos(1, 8);
    b.b2 = HexPos(5, 9);
    b.shots = 3;
    b.impacts = 2;
    b.unit = ours;
    e.Barrages().Append(b);
    // Append keeps a copy, so the same barrage can be changed and appended again: the two entries
    // differ only in their unit, and the unit's nationality decides whose barrage it is.
    b.unit = theirs;
    e.Barrages().Append(b);
    // Times have two digits, while dates are written day first without leading zeros. The start
    // line runs from a1 to b1, the end line from a2 to b2, and 3x2 is shots by impacts.
    const std::string expected0 =
        std::string(SideName(0).c_str()) +
        ", From: 06:00 12/5/1953 to 07:30 12/5/1953, Start Line: (1, 2) - (5, 2), End Line: "
        "(1, 8) - (5, 9): 3x2: " +
        ours->Name().c_str();
    std::vector<std::string> lines;
    auto script = [&]
    {
        return platform::DialogScript()
            .run(
                [&](platform::Dialog& d)
                {
                    // The script is built for two showings that share this vector, and push_back
                    // would otherwise add the second list to the first.
                    lines.clear();
                    platform::ListBox list(d, RollingDialog::kList);
                    for (int i = 0; i < list.getCount(); ++i)
                        lines.push_back(list.getText(i));
                })
            .ok();
    };
    // The edition takes the item off the menu (the command stays refused);
    // the layer's operation shows the dialog.
    EXPECT_TRUE(frame->IsRemovedByEdition(606));
    prompts->expectDialog(RollingDialog::kTemplate, script());
    frame->OnRollingBarrages();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], expected0);
    e.SetAutomaticWithFog(1);
    prompts->expectDialog(RollingDialog::kTemplate, script());
    frame->OnRollingBarrages();
    // Comparing the whole vector shows both that the barrage of side 1 is gone and that the line
    // of side 0 is unchanged.
    EXPECT_EQ(lines, std::vector<std::string>{expected0});
}
