/*
 * Drives the scenario engine through its public calls and checks the state they leave: grids,
 * turns, losses, objectives, victory, waypoints and force counts. Most tests feed scenario text to
 * the engine, often BasicScenario() with one passage swapped by Replaced, then edit stacks or
 * objectives directly and compare the results. The engine behind units belongs to the fixture,
 * which gtest builds anew for each test, so changes carry over between the rows of a table but not
 * between tests. In the basic scenario side 0 is Republican, with a squad, a rifle and a leader at
 * (1, 1), and side 1 is Nationalist, with three counters at (4, 3).
 */
#include "Units.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "UnitsFixture.h"
#include "Item.h"
#include "UnitItem.h"

using battle_fixtures::BasicScenario;
using battle_fixtures::Replaced;
using battle_fixtures::SetNextDraw;

namespace
{

class UnitsTest : public battle_fixtures::UnitsFixture
{
protected:
    UnitsTest() : UnitsFixture("units", false) {}

    // Loads into the fixture's existing engine, so a second call in one test reads over the state
    // left by the first. EmptyFileNamesKeepTheMapAndOrderOfBattle depends on that.
    bool Read(const std::string& text, bool upgrade = true)
    {
        std::istringstream in(text);
        return units->ReadScenarioFile(in, upgrade);
    }

    // The ASSERT leaves just this helper when the read fails; the calling test runs on. The
    // message from ReadError() is then the first thing to look at, ahead of any later failures.
    void ReadBasic() { ASSERT_TRUE(Read(BasicScenario())) << units->ReadError(); }

    // Builds a loose counter that stands in no stack. Tests call it after reading a scenario and
    // then append it to a hex, a reinforcement or a saved list themselves.
    Counter Make(int id)
    {
        Counter counter(Unit(id));
        return counter;
    }
};

// No scenario is read here, so these are the values of a bare engine. In the owner, scoring side
// and smoke queries -1 means none, because 0 is a valid side.
TEST_F(UnitsTest, ConstructionDefaults)
{
    EXPECT_EQ(units->Version(), 16);
    EXPECT_EQ(units->Width(), 1);
    EXPECT_EQ(units->Height(), 1);
    EXPECT_EQ(units->Visibility(), 50);
    EXPECT_EQ(units->ScoringSide(), -1);
    EXPECT_EQ(units->FirstSide(), 0);
    ASSERT_EQ(units->ScriptCount(), 1);
    EXPECT_EQ(units->Script(0).name, "AI Script #1");
    EXPECT_EQ(units->Script(0).value, 100);
    EXPECT_TRUE(units->StackAt(0, 0).IsEmpty());
    EXPECT_EQ(units->FortificationOwner(0, 0), -1);
    EXPECT_EQ(units->Smoke(0, 0), -1);
    EXPECT_FALSE(units->FortificationFacing(0, 0).IsValid());
    EXPECT_EQ(units->ObjectiveAt(0, 0).type, Objective::None);
    // The data files of the game folder were read.
    EXPECT_EQ(units->Order().Vehicles().Count(), 4);
}

TEST_F(UnitsTest, LoadSizesEveryGridToTheMap)
{
    ReadBasic();
    EXPECT_EQ(units->Width(), 6);
    EXPECT_EQ(units->Height(), 5);
    EXPECT_EQ(units->StackAt(1, 1).Count(), 3);
    EXPECT_EQ(units->StackAt(4, 3).Count(), 3);
    EXPECT_EQ(units->ObjectiveAt(2, 2).type, Objective::Capture);
    EXPECT_EQ(units->ObjectiveAt(2, 2).owner, NationalityFromName("Nationalist"));
    EXPECT_EQ(units->ParameterFileName(), "test.par");
    EXPECT_EQ(units->Terrain(1, 0), TerrainTrees);
    // Walks all 30 hexes, since a grid left at its old 1 x 1 size or not cleared would show up
    // away from the origin.
    for (int x = 0; x < units->Width(); ++x)
        for (int y = 0; y < units->Height(); ++y)
        {
            EXPECT_EQ(units->HexFlags(x, y), 0u);
            EXPECT_EQ(units->Spotted(0, x, y), 0);
            EXPECT_EQ(units->Smoke(x, y), -1);
        }
}

TEST_F(UnitsTest, EmptyFileNamesKeepTheMapAndOrderOfBattle)
{
    ReadBasic();
    std::string text = BasicScenario();
    // Blanks the three file names but leaves their lines in place, because the reader takes the
    // header line by line.
    for (const char* name : {"test.map\n", "test.oob\n", "test.par\n"})
        text = Replaced(text, name, "\n");
    // This is the second read on the same engine. The blank names leave the 6 x 5 map and unit 13
    // from the first read in force, which the unit records in the text need.
    ASSERT_TRUE(Read(text)) << units->ReadError();
    EXPECT_EQ(units->Width(), 6);
    EXPECT_NE(units->Order().FindById(13), nullptr);
    EXPECT_EQ(units->StackAt(1, 1).Count(), 3);

    // Reset empties the stacks and the title but leaves the map dimensions alone.
    units->Reset();
    EXPECT_EQ(units->Width(), 6);  // the map stays
    EXPECT_TRUE(units->StackAt(1, 1).IsEmpty());
    EXPECT_EQ(units->Title(), "");

    // A fresh engine with empty names has the 1 x 1 map and no formations.
    Units fresh;
    // Cuts the text at the first unit record: with a 1 x 1 map and no order of battle, neither hex
    // (1, 1) nor unit 13 exists. The appended tail ends the unit list with a lone 0 and gives one
    // script of value 100 without waypoints.
    std::string cut = text.substr(0, text.find("1 1 1 13"));
    cut.append("0\n1 0\n0 100 Main\n");
    std::istringstream header(cut);
    ASSERT_TRUE(fresh.ReadScenarioFile(header, true)) << fresh.ReadError();
    EXPECT_EQ(fresh.Width(), 1);
    EXPECT_TRUE(fresh.Order().Formations().IsEmpty());
}

TEST_F(UnitsTest, StartScenarioDrawsTheBattleLength)
{
    struct Row
    {
        double r;
        int actualLast;
    };
    // The nominal last turn is 12 and the draw adds 0, 1 or 2 turns, each for a third of the
    // range. For example 0.25 * 3 = 0.75 adds none, 0.34 * 3 = 1.02 adds one and 0.75 * 3 = 2.25
    // adds two.
    const Row rows[] = {{0.0, 12}, {0.25, 12}, {0.34, 13}, {0.75, 14}, {0.999, 14}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.r);
        // The draw has to be fixed before StartScenario, which uses it during the call.
        SetNextDraw(row.r);
        std::istringstream in(BasicScenario());
        ASSERT_TRUE(units->StartScenario(in, RuleVariableEnding | RuleOptionalFireResults));
        EXPECT_EQ(units->LastTurn(), 12);
        EXPECT_EQ(units->ActualLastTurn(), row.actualLast);
        EXPECT_EQ(units->RuleFlags(), RuleVariableEnding | RuleOptionalFireResults);
    }
    // Without RuleVariableEnding the battle ends on the nominal turn.
    std::istringstream in(BasicScenario());
    ASSERT_TRUE(units->StartScenario(in, 0));
    EXPECT_EQ(units->ActualLastTurn(), 12);
}

// The draw times 100 is compared with the running sum of the script values, and the first script
// whose sum reaches it is chosen. Values 20, 30 and 50 give the sums 20, 50 and 100.
TEST_F(UnitsTest, StartScenarioChoosesAScriptByValue)
{
    std::string text = BasicScenario();
    text = Replaced(text, "1 0\n0 100 Main\n", "3 2\n0 20 Left\n0 30 Centre\n0 50 Right\n");
    // The values here add up to just 50, so a draw can lie above the whole sum; the choice must
    // still land on an existing script.
    std::string lowSum = BasicScenario();
    lowSum = Replaced(lowSum, "1 0\n0 100 Main\n", "2 0\n0 20 Left\n0 30 Right\n");
    struct Row
    {
        const std::string* text;
        double r;
        int chosen;
    };
    const Row rows[] = {
        {&text, 0.25, 1},    // 20 < 25 <= 50
        {&text, 0.10, 0},    // 10 <= 20
        {&text, 0.20, 0},    // the running sum reaches 20
        {&text, 0.999, 2},   // 99 <= 100
        {&lowSum, 0.90, 1},  // the sums stay below 90: the last script
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.r);
        SetNextDraw(row.r);
        std::istringstream in(*row.text);
        ASSERT_TRUE(units->StartScenario(in, 0));
        EXPECT_EQ(units->CurrentScriptIndex(), row.chosen);
        for (int i = 0; i < units->ScriptCount(); ++i)
        {
            // Scripts that were not chosen are blanked in place: the name goes and the value
            // returns to 100. They stay in the list, so the chosen index still points at the right
            // script.
            if (i == row.chosen)
                continue;
            EXPECT_EQ(units->Script(i).name, "");
            EXPECT_EQ(units->Script(i).value, 100);
        }
        EXPECT_NE(units->CurrentScript().name, "");
    }
}

// One call hands the move to the other side, and two calls make a turn. The first call clears the
// spent values of side 0, which has just moved, and the Vulnerable and Hovering marks of side 1,
// which moves next.
TEST_F(UnitsTest, AdvanceTurnResetsSpentAndScores)
{
    ReadBasic();
    // A reference, not a copy, so the checks after each AdvanceTurn see the live counters.
    Units::Stack& own = units->StackAt(1, 1);
    own.First()->value.SetSpent(5);                       // squad: acted
    own.First()->next->value.SetSpent(1);                 // rifle: weapon, keeps its status
    own.First()->next->value.SetLoadIndex(0x20);
    own.Last()->value.SetStatus(Counter::Vulnerable | Counter::Destroyed);
    own.Last()->value.SetSpent(3);                        // destroyed: keeps its spent value
    Units::Stack& enemy = units->StackAt(4, 3);
    enemy.First()->value.SetStatus(Counter::Vulnerable | Counter::Hovering);

    ASSERT_TRUE(units->AdvanceTurn(5));  // side 0 -> side 1, same turn
    EXPECT_EQ(units->Side(), 1);
    EXPECT_EQ(units->TurnNumber(), 1);
    EXPECT_EQ(own.First()->value.Spent(), 0);
    // Acted is derived from the spent value before that is reset: the squad had spent 5, so it is
    // marked. The rifle's spent value is cleared too, but its load index must survive.
    EXPECT_TRUE(own.First()->value.HasStatus(Counter::Acted));
    EXPECT_EQ(own.First()->next->value.Spent(), 0);
    EXPECT_EQ(own.First()->next->value.LoadIndex(), 0x20);
    EXPECT_EQ(own.Last()->value.Spent(), 3);
    EXPECT_TRUE(own.Last()->value.HasStatus(Counter::Vulnerable));  // not the side to move
    EXPECT_FALSE(enemy.First()->value.HasStatus(Counter::Vulnerable));
    EXPECT_FALSE(enemy.First()->value.HasStatus(Counter::Hovering));

    ASSERT_TRUE(units->AdvanceTurn(5));  // back to side 0: a new turn
    EXPECT_EQ(units->TurnNumber(), 2);
    EXPECT_EQ(units->Minute(), 5);
    // Being destroyed exempts the leader from the spent reset but not from this one: Vulnerable
    // goes as soon as its own side is to move.
    EXPECT_FALSE(own.Last()->value.HasStatus(Counter::Vulnerable));
}

TEST_F(UnitsTest, AdvanceTurnScoresForAScoringSide)
{
    std::string text = BasicScenario();
    // The last two numbers of this header line are the scoring side and the points scored so far;
    // -1 there means that no side scores by turn.
    text = Replaced(text, "-10 0 10 20 -1 0", "-10 0 10 20 1 3");
    // There is one tally line per side, in groups of three: count, points and points scored per
    // turn. The second group is men, so side 1 starts with 2 in each of the three.
    text = Replaced(text, "0 0 0 0 0 0 0 0 0 0 0 0\n0 0 0 0 0 0 0 0 0 0 0 0\n", "0 0 0 0 0 0 0 0 0 0 0 0\n0 0 0 2 2 2 0 0 0 0 0 0\n");
    ASSERT_TRUE(Read(text)) << units->ReadError();
    EXPECT_EQ(units->ScoringSide(), 1);
    EXPECT_EQ(units->ScoredPoints(), 3);
    EXPECT_EQ(units->LossPoints(LossMen, 1), 2);
    EXPECT_EQ(units->ScoredLossPoints(LossMen, 1), 2);
    // The capture objective at (2, 2) belongs to side 1, not captured: 0.
    ASSERT_TRUE(units->AdvanceTurn(5));
    EXPECT_EQ(units->LossPoints(LossMen, 1), 2);  // not yet a new turn
    ASSERT_TRUE(units->AdvanceTurn(5));
    // The new turn adds the scored loss points to the total once more: 2 + 2 = 4. Handing over
    // from side 0 to side 1 added nothing.
    EXPECT_EQ(units->LossPoints(LossMen, 1), 4);
    EXPECT_EQ(units->ScoredPoints(), 3);
}

TEST_F(UnitsTest, StatusTextAndWind)
{
    ReadBasic();
    units->SetGround(GroundMud);
    EXPECT_EQ(units->StatusText(), units->Text() + ", Mud Conditions");
    // 7 is no known ground condition; the text falls back to the normal one.
    units->SetGround(7);
    EXPECT_EQ(units->StatusText(), units->Text() + ", Normal Conditions");
    // 6 + 5 = 11, 11 mod 6 = 5 turns clockwise from Up.
    EXPECT_EQ(units->WindDirection(), Direction(Direction::UpL));
    EXPECT_TRUE(units->ShowsUnits(1, 1));
    EXPECT_FALSE(units->ShowsUnits(0, 0));
    // A hex off the map is a valid question and gets false, so callers need no range check first.
    EXPECT_FALSE(units->ShowsUnits(-1, 0));
}

TEST_F(UnitsTest, HexFlagOperations)
{
    ReadBasic();
    units->SetHexFlags(3, 3, HexTrench | HexApMine);
    EXPECT_TRUE(units->HasHexFlags(3, 3, HexTrench));
    // The query passes when any of the flags asked for is set. Trench alone satisfies trench or
    // gas, so it can't be used to test that several flags are all present.
    EXPECT_TRUE(units->HasHexFlags(3, 3, HexTrench | HexGas));
    EXPECT_FALSE(units->HasHexFlags(3, 3, HexGas));
    units->ClearHexFlags(3, 3, HexTrench);
    EXPECT_EQ(units->HexFlags(3, 3), static_cast<std::uint32_t>(HexApMine));
}

TEST_F(UnitsTest, LossesAreTalliedByKind)
{
    ReadBasic();
    struct Row
    {
        const char* name;
        int id;
        int strength;
        int loss;
        int taken;
        bool eliminated;
        int row;
        int side;
        int countAdded;
        int pointsAdded;
    };
    // Teams lose men up to their strength and are eliminated when none remain. Vehicles and guns
    // go at a single loss whatever their strength, and add 1 to the count: the tank of strength 4
    // adds one vehicle, not four. The points depend on the kind and, for ground vehicles, on
    // armour.
    const Row rows[] = {
        {"team of 6 takes 10", 14, 6, 10, 6, true, LossMen, 0, 6, 6},
        {"team of 7 takes 3", 23, 7, 3, 3, false, LossMen, 1, 3, 3},
        {"leader", 22, 1, 5, 1, true, LossLeaders, 1, 1, 2},
        {"truck, armour below 24", 17, 2, 1, 1, true, LossVehicles, 0, 1, 4},
        {"tank, armour above 47", 18, 4, 1, 1, true, LossVehicles, 0, 1, 16},
        {"halftrack, armour 30", 27, 3, 1, 1, true, LossVehicles, 1, 1, 9},
        {"helicopter", 28, 2, 1, 1, true, LossVehicles, 1, 1, 8},
        {"towed gun of 1, crew 4", 26, 1, 3, 1, true, LossGuns, 1, 1, 12},
        {"mortar: no tally", 25, 2, 1, 1, true, LossGuns, 1, 0, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Counter counter = Make(row.id);
        counter.SetStrength(row.strength);
        // The tallies add up over the rows, which share one engine, so differences are compared
        // and not totals.
        const int countBefore = units->LossCount(row.row, row.side);
        const int pointsBefore = units->LossPoints(row.row, row.side);
        const int scoredBefore = units->ScoredLossPoints(row.row, row.side);
        // ApplyLoss takes the loss by reference and lowers it to what the counter could suffer: 10
        // asked of a team of 6 comes back as 6.
        int loss = row.loss;
        EXPECT_EQ(units->ApplyLoss(counter, loss), row.eliminated);
        EXPECT_EQ(loss, row.taken);
        EXPECT_EQ(units->LossCount(row.row, row.side) - countBefore, row.countAdded);
        EXPECT_EQ(units->LossPoints(row.row, row.side) - pointsBefore, row.pointsAdded);
        EXPECT_EQ(units->ScoredLossPoints(row.row, row.side) - scoredBefore, row.pointsAdded);
    }
}

TEST_F(UnitsTest, DestroyAndEliminate)
{
    ReadBasic();
    Units::Stack& stack = units->StackAt(1, 1);
    units->DestroyCounter(1, 1, stack.First());  // the squad of 8
    EXPECT_EQ(units->LossCount(LossMen, 0), 8);
    ASSERT_EQ(units->Eliminated().Count(), 1);
    EXPECT_EQ(units->Eliminated().First()->value.GetItem(), Unit(13));
    // Positions count from 1 in the stack as it stands now, with the squad already gone. Position
    // 7 lies past the end and is ignored. The leader is the one copy added, which makes two with
    // the squad.
    units->EliminateCounters(1, 1, {1, 2, 7});  // the rifle (a weapon: no copy) and the leader
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(units->Eliminated().Count(), 2);
}

TEST_F(UnitsTest, ACounterTakenOffTheMapKeepsItsRecordAsTheBattleFileReadsItBack)
{
    // An assault mark is never read back from a battle file or a message:
    // an eliminated or exited counter keeps none, or two machines holding
    // the same battle would write it apart.
    ReadBasic();
    Units::Stack& stack = units->StackAt(1, 1);
    for (ListNode<Counter>* n = stack.First(); n; n = n->next)
        n->value.SetStatus(Counter::Assaulting | Counter::HoldFire);
    units->EliminateCounters(1, 1, {1});  // the squad
    // Finds the leader's position by counting past the weapons in front of it, so the test doesn't
    // depend on whether the rifle went with the squad. With the rifle still there, the leader is
    // at 2.
    int leader = 1;
    for (const ListNode<Counter>* n = stack.First(); n && n->value.IsWeapon(); n = n->next)
        ++leader;
    units->ExitCounters(1, 1, {leader});
    for (const List<Counter>* list : {&units->Eliminated(), &units->Exited()})
    {
        ASSERT_EQ(list->Count(), 1);
        const Counter& kept = list->First()->value;
        EXPECT_FALSE(kept.HasStatus(Counter::Assaulting));
        EXPECT_FALSE(kept.IsWeapon());
        EXPECT_TRUE(kept.HasStatus(Counter::HoldFire));
        std::ostringstream written;
        ASSERT_TRUE(kept.Write(written));
        std::istringstream in(written.str());
        Counter read;
        ASSERT_TRUE(read.Read(in, units->Order(), units->Version()));
        // The whole counter must survive the round trip, so a status bit that is written but not
        // read back, or kept but not written, fails here.
        EXPECT_TRUE(read == kept);
    }
}

// Points are positive when they favour the first side, here the Republicans. For a capture
// objective the sign of the stored points carries its state: positive is still to be taken,
// negative is captured, and a captured one pays its absolute value to its owner. Negative
// collateral counts against the owner only while the other side holds the hex.
TEST_F(UnitsTest, ObjectivePointsFromTheFirstSidesView)
{
    ReadBasic();
    const int republican = NationalityFromName("Republican");
    const int nationalist = NationalityFromName("Nationalist");
    // Removes the scenario's own objective so that the sum holds the row's objective alone.
    units->ObjectiveAt(2, 2) = Objective();
    struct Row
    {
        const char* name;
        int type;
        int points;
        int owner;
        int x, y;  // the hex: (1, 1) holds Republicans, (4, 3) Nationalists, (0, 0) nothing
        int expected;
    };
    const Row rows[] = {
        {"objective, own", Objective::Held, 10, republican, 0, 0, 10},
        {"objective, enemy", Objective::Held, 10, nationalist, 0, 0, 0},
        {"exit, own", Objective::Exit, 7, republican, 0, 0, 7},
        {"exit, enemy", Objective::Exit, 7, nationalist, 0, 0, -7},
        {"capture, not captured", Objective::Capture, 20, nationalist, 0, 0, 0},
        {"capture, captured by own", Objective::Capture, -20, republican, 0, 0, 20},
        {"capture, captured by enemy", Objective::Capture, -20, nationalist, 0, 0, -20},
        {"collateral, positive, enemy", Objective::Collateral, 5, nationalist, 0, 0, -5},
        {"collateral, negative, hex not held against it", Objective::Collateral, -5, republican, 0, 0, 0},
        {"collateral, negative, hex held by the other side", Objective::Collateral, -5, republican, 4, 3, -5},
        {"collateral, negative, enemy's, held by us", Objective::Collateral, -5, nationalist, 1, 1, 5},
        {"none", Objective::None, 50, republican, 0, 0, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Objective& objective = units->ObjectiveAt(row.x, row.y);
        objective = Objective{row.points, row.type, false, row.owner};
        EXPECT_EQ(units->ObjectivePoints(), row.expected);
        EXPECT_EQ(units->VictoryPoints(), row.expected + units->ScoredPoints());
        // Clears the hex again; rows use different hexes, and a leftover objective would be added
        // to the next row's sum.
        objective = Objective();
    }
}

TEST_F(UnitsTest, CaptureObjectiveChangesHandsOnce)
{
    ReadBasic();
    // (2, 2): capture objective of 20 held by the Nationalists. A Republican
    // squad moves in.
    std::vector<int> positions{1};
    // Moving in is enough to change the owner: MoveCounters updates the objective of the hex it
    // reaches. The sign of the points flips from 20 to -20 in the same step.
    units->MoveCounters(HexPos(1, 1), HexPos(2, 2), positions, true);
    Objective& objective = units->ObjectiveAt(2, 2);
    EXPECT_EQ(objective.owner, NationalityFromName("Republican"));
    EXPECT_EQ(objective.points, -20);
    EXPECT_EQ(units->ObjectivePoints(), 20);
    // A Nationalist squad retakes the hex: the points are no longer
    // positive, so nothing more changes.
    units->StackAt(2, 2).Clear();
    units->StackAt(2, 2).Append(Make(23));
    // The stack was edited by hand, which doesn't touch the objective, so the update has to be
    // called explicitly.
    units->UpdateObjectiveOwner(2, 2);
    EXPECT_EQ(objective.owner, NationalityFromName("Republican"));
    EXPECT_EQ(objective.points, -20);
}

// The same counter is tried twice on an ordinary held objective. A helicopter in the air leaves
// the owner as it is; once it has OnGround it takes the hex like other units.
TEST_F(UnitsTest, AirborneHelicopterTakesNoObjective)
{
    ReadBasic();
    units->ObjectiveAt(3, 0) = Objective{10, Objective::Held, false, NationalityFromName("Republican")};
    units->StackAt(3, 0).Append(Make(28));  // Nationalist helicopter, in the air
    units->UpdateObjectiveOwner(3, 0);
    EXPECT_EQ(units->ObjectiveAt(3, 0).owner, NationalityFromName("Republican"));
    units->StackAt(3, 0).First()->value.SetStatus(Counter::OnGround);
    units->UpdateObjectiveOwner(3, 0);
    EXPECT_EQ(units->ObjectiveAt(3, 0).owner, NationalityFromName("Nationalist"));
}

TEST_F(UnitsTest, TalliesMultiplyOnlyForAScoringSide)
{
    std::string text = BasicScenario();
    text = Replaced(text, "0 0 0 0 0 0 0 0 0 0 0 0\n0 0 0 0 0 0 0 0 0 0 0 0\n", "0 0 0 3 3 0 0 0 0 0 0 0\n0 0 0 2 2 2 0 0 0 0 0 0\n");
    ASSERT_TRUE(Read(text)) << units->ReadError();
    // Both arrays need ten entries, indexed by side + 2 * row: four loss rows, then the prisoners
    // at 8 and 9.
    int counts[10];
    int points[10];
    units->GetTallies(counts, points);
    EXPECT_EQ(counts[0 + 2 * LossMen], 3);
    EXPECT_EQ(points[0 + 2 * LossMen], 3);
    EXPECT_EQ(points[1 + 2 * LossMen], 2);
    EXPECT_EQ(counts[8], 0);

    // Makes side 0 the scoring side. The tally lines changed above remain, so the two reads differ
    // in this one setting.
    text = Replaced(text, "-10 0 10 20 -1 0", "-10 0 10 20 0 0");
    ASSERT_TRUE(Read(text)) << units->ReadError();
    units->GetTallies(counts, points);
    EXPECT_EQ(points[0 + 2 * LossMen], 3);        // the scoring side's own
    EXPECT_EQ(points[1 + 2 * LossMen], 2 * 12);   // the other side: times the nominal last turn
}

TEST_F(UnitsTest, PrisonersCountAtTheCaptureFactor)
{
    ReadBasic();
    // A Nationalist squad of 7 among Republicans: prisoners of side 0.
    Counter prisoner = Make(23);
    // Prisoners are worked out from the stacks when asked for, so appending a counter is enough
    // and no tally has to be updated.
    units->StackAt(1, 1).Append(prisoner);
    EXPECT_EQ(units->PrisonersHeldBy(0), 7);
    EXPECT_EQ(units->PrisonersHeldBy(1), 0);
    int counts[10];
    int points[10];
    units->GetTallies(counts, points);
    EXPECT_EQ(counts[8], 7);
    EXPECT_EQ(points[8], 7 * ProgramCaptureFactor());
}

// The two lower thresholds belong to the level below them and the two upper ones to the level
// above: -10 gives 0 and -9 gives 1, while 19 gives 3 and 20 gives 4. Level 2 is what lies
// strictly between 0 and 10. When side 1 moves first the scale is mirrored to 4 minus the level,
// so 20 points give 0.
TEST_F(UnitsTest, VictoryLevelsAtEachThreshold)
{
    ReadBasic();
    // Thresholds -10 0 10 20; only objective points count here.
    units->ObjectiveAt(2, 2) = Objective();
    struct Row
    {
        int firstSide;
        int points;  // exit points: + for a first-side owner
        int level;
    };
    const Row rows[] = {
        {0, -11, 0}, {0, -10, 0}, {0, -9, 1}, {0, 0, 1}, {0, 1, 2}, {0, 9, 2},
        {0, 10, 3}, {0, 19, 3}, {0, 20, 4}, {0, 21, 4},
        {1, -10, 4}, {1, 0, 3}, {1, 5, 2}, {1, 10, 1}, {1, 20, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(::testing::Message() << "first side " << row.firstSide << " points " << row.points);
        std::string text = BasicScenario();
        if (row.firstSide == 1)
            text = Replaced(text, "0 0 50 0 0", "1 0 50 0 0");
        // The first side comes from the header, so the scenario is read again for each row, and
        // the capture objective that this brings back is cleared again.
        ASSERT_TRUE(Read(text)) << units->ReadError();
        units->ObjectiveAt(2, 2) = Objective();
        // The owner follows the first side, because exit points count as positive for that side's
        // own objective.
        const int owner = NationalityFromName(row.firstSide == 0 ? "Republican" : "Nationalist");
        units->ObjectiveAt(0, 0) = Objective{row.points, Objective::Exit, false, owner};
        EXPECT_EQ(units->VictoryPoints(), row.points);
        EXPECT_EQ(units->VictoryLevel(), row.level);
    }
}

TEST_F(UnitsTest, VictoryCountsNetLosses)
{
    std::string text = BasicScenario();
    // Side 0 lost 5 men, side 1 lost 16 points of vehicles.
    text = Replaced(text, "0 0 0 0 0 0 0 0 0 0 0 0\n0 0 0 0 0 0 0 0 0 0 0 0\n", "0 0 0 5 5 5 0 0 0 0 0 0\n1 16 16 0 0 0 0 0 0 0 0 0\n");
    ASSERT_TRUE(Read(text)) << units->ReadError();
    units->ObjectiveAt(2, 2) = Objective();
    // 11 lies from 10 up to but not including 20, hence level 3. The other side's loss points add
    // and the first side's own subtract.
    EXPECT_EQ(units->VictoryLevel(), 3);  // V = 0 + 16 - 5 = 11
}

TEST_F(UnitsTest, CountForcesSizesTheTableByTheLargestId)
{
    // The header's next id (5) lies below the ids the file uses.
    folder.Write("low.oob", "2 5\nRepublican C 30 Company\nBegin\nS 40 6 4 1 0 Squad\nW 41 2 Rifle\nEnd\n");
    std::string text = BasicScenario();
    text = Replaced(text, "test.oob", "low.oob");
    const std::size_t records = text.find("1 1 1 13");
    text.resize(records);
    // Places the squad with strength 6 and the rifle with strength 2, then ends the list with 0.
    // The scenario's own records must go, as their ids are not in low.oob.
    text.append("1 0 0 40 1 1 6 100 0 0 0 0\n1 0 0 41 1 1 2 100 0 0 0 0\n0\n1 0\n0 100 M\n");
    ASSERT_TRUE(Read(text)) << units->ReadError();
    std::vector<std::array<int, 4>> table;
    units->CountForces(table);
    // The table is indexed by id and so needs the largest id plus one: 41 + 1 = 42 rows. Sizing it
    // by the header's 5 would put rows 30, 40 and 41 out of bounds.
    ASSERT_EQ(table.size(), 42u);
    EXPECT_EQ(table[40][KindTeam], 6);
    EXPECT_EQ(table[41][KindWeapon], 2);
    // A formation's row sums the units below it, so company 30 shows the squad's 6 and the rifle's
    // 2.
    EXPECT_EQ(table[30][KindTeam], 6);
    EXPECT_EQ(table[30][KindWeapon], 2);
    EXPECT_EQ(table[5][KindTeam], 0);
}

TEST_F(UnitsTest, CountForcesIncludesGroupsAndVehicleWeapons)
{
    ReadBasic();
    Counter tank = Make(18);
    units->StackAt(0, 0).Append(tank);
    // The tank's gun, placed behind it with its computed id.
    Item* gun = units->Order().FindById(-(16 * 18 + 2));
    ASSERT_NE(gun, nullptr);
    units->StackAt(0, 0).Append(Counter(static_cast<UnitItem*>(gun)));
    Reinforcement later;
    // Counters still waiting as reinforcements are part of the force count although they stand on
    // no hex.
    later.counters.Append(Make(14));
    units->Reinforcements().Append(later);
    std::vector<std::array<int, 4>> table;
    units->CountForces(table);
    EXPECT_EQ(table[18][KindVehicle], 1);
    EXPECT_EQ(table[11][KindVehicle], 1);
    EXPECT_EQ(table[11][KindWeapon], 2);   // the rifle on the map and the tank's gun
    EXPECT_EQ(table[11][KindTeam], 8 + 6);  // squad on the map, squad in the reinforcement
    EXPECT_EQ(table[10][KindLeader], 1);
    EXPECT_EQ(table[21][KindTeam], 7);
}

TEST_F(UnitsTest, FogQueriesAtThisLayer)
{
    ReadBasic();
    // Nobody plays under fog of war at this layer.
    EXPECT_TRUE(units->IsHexRevealed(0, 0));
    EXPECT_TRUE(units->HexHeldByHumanSide(1, 1));
    EXPECT_FALSE(units->HexHeldByHumanSide(0, 0));
    // Owning a fortification is enough to hold a hex that has no counters in it.
    units->SetFortificationOwner(0, 0, 1);
    EXPECT_TRUE(units->HexHeldByHumanSide(0, 0));
    // Stores the value 2 for side 1 at the hex where side 0 stands; EnemyValueAt finds the side to
    // look up from the counters there, and gives 0 for an empty hex.
    units->SetSpotted(1, 1, 1, 2);
    EXPECT_EQ(units->EnemyValueAt(1, 1), 2);
    EXPECT_EQ(units->EnemyValueAt(4, 3), 0);
    EXPECT_EQ(units->EnemyValueAt(0, 0), 0);
    const Objective hidden{10, Objective::Held, true, NationalityFromName("Republican")};
    EXPECT_TRUE(units->IsObjectiveVisible(hidden, 0, 0));
    // An objective of type None is not shown, even though nothing is hidden at this layer.
    EXPECT_FALSE(units->IsObjectiveVisible(Objective(), 0, 0));
}

TEST_F(UnitsTest, WaypointsOfTheCurrentScript)
{
    std::string text = BasicScenario();
    // Five waypoints, each starting with formation id, step and hex. They are deliberately out of
    // order, with step 3 of company 11 first, so the lookups must go by formation and step and not
    // by list position.
    text = Replaced(text, "1 0\n0 100 Main\n", "1 0\n5 100 Main\n11 3 2 2 0\n11 1 1 1 0\n21 1 1 1 0\n11 2 3 1 0\n21 2 4 3 0\n");
    ASSERT_TRUE(Read(text)) << units->ReadError();
    const Item* company = units->Order().FindById(11);
    const Waypoint* first = units->FirstWaypoint(company);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->step, 1);
    const Waypoint* second = units->NextWaypoint(first);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->step, 2);
    EXPECT_EQ(units->NextWaypoint(second)->step, 3);
    EXPECT_EQ(units->NextWaypoint(units->NextWaypoint(second)), nullptr);
    EXPECT_EQ(units->PreviousWaypoint(second), first);
    EXPECT_EQ(units->PreviousWaypoint(first), nullptr);
    // A formation without waypoints gives null, and so do the steps before the first and after the
    // last, so callers have to check.
    EXPECT_EQ(units->FirstWaypoint(units->Order().FindById(10)), nullptr);

    // Turn 2: both step-1 waypoints have a next one that is due. The
    // Republican one goes; the Nationalist one stays, because its hex (1, 1)
    // is held by its enemy. Step 2 waits for step 3.
    units->DropPassedWaypoints();
    EXPECT_EQ(units->CurrentScript().waypoints.Count(), 5);  // turn 1: nothing due yet
    // Two calls, one per side, are needed to get from turn 1 to turn 2.
    ASSERT_TRUE(units->AdvanceTurn(5));
    ASSERT_TRUE(units->AdvanceTurn(5));
    ASSERT_EQ(units->TurnNumber(), 2);
    units->DropPassedWaypoints();
    EXPECT_EQ(units->FirstWaypoint(company)->step, 2);
    EXPECT_EQ(units->FirstWaypoint(units->Order().FindById(21))->step, 1);
    EXPECT_EQ(units->CurrentScript().waypoints.Count(), 4);
}

// Counters point at items owned by the order of battle. A move must hand over those same items;
// copying them would leave the stacks pointing at the old ones. The moved-from engine is not used
// again.
TEST_F(UnitsTest, MovedEngineKeepsItsItems)
{
    ReadBasic();
    const Item* squad = units->Order().FindById(13);
    Units moved = std::move(*units);
    EXPECT_EQ(moved.Order().FindById(13), squad);
    EXPECT_EQ(moved.StackAt(1, 1).First()->value.GetItem(), squad);
    EXPECT_EQ(moved.Width(), 6);
}

TEST_F(UnitsTest, SwapHexContentsExchangesStackOwnerAndPoints)
{
    ReadBasic();
    List<Counter> saved;
    saved.Append(Make(14));
    int owner = NationalityFromName("Republican");
    int points = 20;
    // Marks the objective as captured, so that the swap is seen to carry the sign over in both
    // directions.
    units->ObjectiveAt(2, 2).points = -20;
    // The list, owner and points are both input and output: they go into the hex and come back
    // with what it held. The hex was empty, so saved ends up empty. The objective's type is not
    // exchanged.
    units->SwapHexContents(2, 2, saved, owner, points);
    EXPECT_EQ(units->StackAt(2, 2).Count(), 1);
    EXPECT_EQ(units->ObjectiveAt(2, 2).owner, NationalityFromName("Republican"));
    EXPECT_EQ(units->ObjectiveAt(2, 2).points, 20);
    EXPECT_EQ(units->ObjectiveAt(2, 2).type, Objective::Capture);
    EXPECT_TRUE(saved.IsEmpty());
    EXPECT_EQ(owner, NationalityFromName("Nationalist"));
    EXPECT_EQ(points, -20);
}

}  // namespace

// A move gives slots to the counters that arrive on their own: a weapon that
// its team carries rides with it and does not count, so the team keeps the
// slot it would have had alone.
TEST_F(UnitsTest, AMoveGivesSlotsOnlyToTheUncarriedCountersArriving)
{
    struct Row
    {
        const char* what;
        std::vector<int> positions; // at (1, 1): squad, rifle, leader
        int squadStep;              // the squad's slot: its facing turned by this
        int leaderStep;             // the leader's, when it moves
    };
    // One counter arriving on its own takes the slot straight ahead, equal to its facing. Two are
    // spread to either side of it, the first one step back and the second one step on. The
    // leader's 0 in the first two rows is not used, as it stays behind.
    const Row rows[] = {
        {"the squad alone", {1}, 0, 0},
        {"the squad with the rifle it carries", {1, 2}, 0, 0},
        {"squad, rifle and leader: two arrive on their own", {1, 2, 3}, -1, 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // Read again for each row, since the row before moved counters out of (1, 1) and into (2,
        // 1).
        ReadBasic();
        ASSERT_TRUE(units->StackAt(2, 1).IsEmpty());
        // A copy taken before the move, to keep the rifle's old slot for comparison.
        const Counter rifle = units->StackAt(1, 1).First()->next->value;
        ASSERT_TRUE(rifle.IsWeapon());
        std::vector<int> positions = row.positions;
        // A step to the next hex: every mover turns to face it.
        units->MoveCounters(HexPos(1, 1), HexPos(2, 1), positions, true);
        const Units::Stack& stack = units->StackAt(2, 1);
        const Direction step(1, 1, 2, 1);
        ASSERT_TRUE(step.IsValid());
        ASSERT_EQ(stack.Count(), static_cast<int>(row.positions.size()));
        for (const auto* n = stack.First(); n; n = n->next)
        {
            const Counter& c = n->value;
            if (c.IsWeapon())
            {
                EXPECT_EQ(c.Slot().Value(), rifle.Slot().Value()) << "a carried weapon keeps its slot";
                continue;
            }
            EXPECT_EQ(c.Facing().Value(), step.Value());
            if (c.GetItem()->Kind() == KindLeader)
            {
                EXPECT_EQ(c.Slot().Value(), c.Facing().Rotate(row.leaderStep).Value()) << "leader";
            }
            else
            {
                EXPECT_EQ(c.Slot().Value(), c.Facing().Rotate(row.squadStep).Value()) << "squad";
            }
        }
    }
}
