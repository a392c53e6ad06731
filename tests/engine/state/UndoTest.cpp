// Saving hexes before a move, the moved-from marks, and putting the hexes
// back.

#include "CountTestEngine.h"

#include "HexGeometry.h"
#include "HexStack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using counttest::TestEngine;

namespace
{

// Item ids and facings of a stack, top first.
std::string Contents(const List<Counter>& stack)
{
    // Facings are part of the text because a move turns counters, so a restore that brought back
    // only the items would not compare equal.
    std::string text;
    for (const ListNode<Counter>* n = stack.First(); n; n = n->next)
        text += std::to_string(n->value.GetItem()->Id()) + "^" + std::to_string(n->value.Facing().Value()) + " ";
    return text;
}

// One step of a move as the movement rules make it: save, then move.
void Step(TestEngine& e, HexPos from, HexPos to, std::vector<int> positions)
{
    // Both hexes must be saved while they still hold their old contents; saving after MoveCounters
    // would store the result of the move. The positions come in by value, so a change made to them
    // by the move does not reach the caller.
    e.SaveMove(from, to);
    e.MoveCounters(from, to, positions, true);
}

std::vector<std::pair<int, int>> Hexes(const List<HexPos>& list)
{
    std::vector<std::pair<int, int>> hexes;
    for (const ListNode<HexPos>* n = list.First(); n; n = n->next)
        hexes.emplace_back(n->value.x, n->value.y);
    return hexes;
}

// Three hexes in a row, each next to the following one, so both steps of a move get a direction
// mark.
const HexPos A(2, 4);
const HexPos B(3, 4);
const HexPos C(4, 4);

}  // namespace

TEST(Undo, AMoveOverTwoStepsSavesEachHexOnceAndRestoresAll)
{
    TestEngine e;
    ASSERT_TRUE(e.Build());
    e.Put(A.x, A.y, "team mg");
    e.Put(B.x, B.y, "crew");
    e.Put(C.x, C.y, "leader");
    // The contents are recorded before the first step and serve as the expected state after
    // Restore.
    const std::string a = Contents(e.StackAt(A.x, A.y));
    const std::string b = Contents(e.StackAt(B.x, B.y));
    const std::string c = Contents(e.StackAt(C.x, C.y));

    Step(e, A, B, {1, 2});
    // B now holds its own crew and the two arrivals. Its top counter is looked up by node and goes
    // on together with position 2, so one counter stays behind and C ends with three.
    Step(e, B, C, {HexStack::PositionOf(e.StackAt(B.x, B.y), e.StackAt(B.x, B.y).First()), 2});
    ASSERT_EQ(e.StackAt(A.x, A.y).Count(), 0);
    ASSERT_EQ(e.StackAt(C.x, C.y).Count(), 3);

    // B takes part in both steps, as destination and then as origin, yet counts once: three saved
    // hexes and not four.
    EXPECT_EQ(e.SavedHexes().Count(), 3);
    // A mark is the direction index plus one, which keeps 0 free for "no mark". C was entered but
    // not left, so it has none.
    EXPECT_EQ(e.Mark(A.x, A.y), DirectionIndex(Direction(A.x, A.y, B.x, B.y)) + 1);
    EXPECT_EQ(e.Mark(B.x, B.y), DirectionIndex(Direction(B.x, B.y, C.x, C.y)) + 1);
    EXPECT_EQ(e.Mark(C.x, C.y), 0);
    List<HexPos> collected;
    e.CollectHexes(collected);
    EXPECT_EQ(Hexes(collected), (std::vector<std::pair<int, int>>{{2, 4}, {3, 4}, {4, 4}}));

    e.Restore();
    EXPECT_EQ(Contents(e.StackAt(A.x, A.y)), a);
    EXPECT_EQ(Contents(e.StackAt(B.x, B.y)), b);
    EXPECT_EQ(Contents(e.StackAt(C.x, C.y)), c);
    EXPECT_EQ(e.SavedHexes().Count(), 3) << "the caller clears after restoring";
}

TEST(Undo, AnUndoneCaptureGivesTheObjectiveBack)
{
    TestEngine e;
    ASSERT_TRUE(e.Build());
    Objective& objective = e.ObjectiveAt(B.x, B.y);
    objective.type = Objective::Capture;
    objective.points = 20;
    objective.owner = 40;  // Nationalist
    e.Put(A.x, A.y, "team");

    Step(e, A, B, {1});
    ASSERT_EQ(e.ObjectiveAt(B.x, B.y).owner, 41) << "the Republican team captured it";
    // Capture by the other side turns the sign of the points, 20 to -20, besides changing the
    // owner. Restore therefore has to bring back the objective along with the stack.
    ASSERT_EQ(e.ObjectiveAt(B.x, B.y).points, -20);

    e.Restore();
    EXPECT_EQ(e.ObjectiveAt(B.x, B.y).owner, 40);
    EXPECT_EQ(e.ObjectiveAt(B.x, B.y).points, 20);
    EXPECT_EQ(e.ObjectiveAt(B.x, B.y).type, Objective::Capture);
    EXPECT_EQ(e.StackAt(B.x, B.y).Count(), 0);
    EXPECT_EQ(e.StackAt(A.x, A.y).Count(), 1);
}

TEST(Undo, ASecondSaveOfAHexKeepsTheFirst)
{
    TestEngine e;
    ASSERT_TRUE(e.Build());
    e.Put(A.x, A.y, "team");
    e.SaveHex(A.x, A.y);
    e.Put(A.x, A.y, "truck crew");
    e.ObjectiveAt(A.x, A.y).points = 5;
    // By now the hex holds a second counter and 5 points. This save must not replace the first, or
    // Restore would return to this state instead of the one with a single counter and 0 points.
    e.SaveHex(A.x, A.y);
    EXPECT_EQ(e.SavedHexes().Count(), 1);
    e.Restore();
    EXPECT_EQ(Contents(e.StackAt(A.x, A.y)), "2^1 ");
    EXPECT_EQ(e.ObjectiveAt(A.x, A.y).points, 0);
}

TEST(Undo, ClearAfterRestoreTakesEveryArrow)
{
    TestEngine e;
    ASSERT_TRUE(e.Build());
    e.Put(A.x, A.y, "team");
    Step(e, A, B, {1});
    Step(e, B, C, {1});
    e.Restore();
    e.Clear();
    EXPECT_EQ(e.Mark(A.x, A.y), 0);
    EXPECT_EQ(e.Mark(B.x, B.y), 0);
    EXPECT_EQ(e.SavedHexes().Count(), 0);
    List<HexPos> collected;
    // The entry put in beforehand shows that CollectHexes empties the list it is given; without
    // that, (0, 0) would remain.
    collected.Append(HexPos(0, 0));
    e.CollectHexes(collected);
    EXPECT_TRUE(collected.IsEmpty()) << "the list is emptied first";
    EXPECT_EQ(e.StackAt(A.x, A.y).Count(), 1) << "clearing keeps the restored state";
}

TEST(Undo, MarksTellTheDirectionOfTheMove)
{
    TestEngine e;
    ASSERT_TRUE(e.Build());
    // The sides run clockwise from Up, in the order of the direction index, so entry i must give
    // the mark i + 1.
    const Direction sides[] = {Direction::Up, Direction::UpR, Direction::DnR,
                               Direction::Dn, Direction::DnL, Direction::UpL};
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        // Without clearing, the mark and the saved hexes of the previous side would still be there
        // in the next round.
        e.Clear();
        const HexPos to = NeighbourHex(B.x, B.y, sides[i]);
        e.SaveMove(B, to);
        EXPECT_EQ(e.Mark(B.x, B.y), i + 1);
    }
    e.Clear();
    e.SaveMove(B, HexPos(B.x, B.y + 2));
    EXPECT_EQ(e.Mark(B.x, B.y), Undo::NotAdjacentMark) << "a jump to a hex that is no neighbour";
}

TEST(Undo, HexesOffTheMapAreIgnored)
{
    TestEngine e;
    ASSERT_TRUE(e.Build());
    e.SaveHex(-1, 0);
    e.SaveHex(6, 0);
    // The origin lies below the map and the destination on it. The destination is saved all the
    // same, which accounts for the single entry, and asking for the mark of the origin gives 0.
    e.SaveMove(HexPos(0, 6), HexPos(0, 5));
    EXPECT_EQ(e.SavedHexes().Count(), 1) << "only the hex on the map";
    EXPECT_EQ(e.Mark(0, 6), 0);
    e.Restore();
    e.Clear();
    EXPECT_EQ(e.SavedHexes().Count(), 0);
}

TEST(Undo, MarksOutsideTheSavedHexesAreCollectedAndCleared)
{
    TestEngine e;
    ASSERT_TRUE(e.Build());
    e.Put(A.x, A.y, "team");
    Step(e, A, B, {1});
    e.MarkHex(0, 0, 3);
    // A is both saved and marked, so it qualifies twice for the collected list. (0, 0) was never
    // saved and gets in by its mark alone.
    e.MarkHex(A.x, A.y, 2);
    List<HexPos> collected;
    e.CollectHexes(collected);
    EXPECT_EQ(Hexes(collected), (std::vector<std::pair<int, int>>{{2, 4}, {3, 4}, {0, 0}}))
        << "the saved hexes, then the other marked ones, each once";
    e.Clear();
    EXPECT_EQ(e.Mark(0, 0), 0);
    EXPECT_EQ(e.Mark(A.x, A.y), 0);
    e.CollectHexes(collected);
    EXPECT_TRUE(collected.IsEmpty());
}

TEST(Undo, LoadStartsWithNothingSaved)
{
    TestEngine e;
    ASSERT_TRUE(e.Build());
    e.Put(A.x, A.y, "team");
    Step(e, A, B, {1});
    // This mark lies outside the saved hexes, so Load has to reset the marks of the whole map and
    // not just those of the saved hexes.
    e.MarkHex(5, 5, 1);
    ASSERT_TRUE(e.Load());
    EXPECT_EQ(e.SavedHexes().Count(), 0);
    EXPECT_EQ(e.Mark(A.x, A.y), 0);
    EXPECT_EQ(e.Mark(5, 5), 0);
    List<HexPos> collected;
    e.CollectHexes(collected);
    EXPECT_TRUE(collected.IsEmpty());
}

TEST(Undo, TheSavedStateMovesWithTheEngine)
{
    TestEngine e;
    ASSERT_TRUE(e.Build());
    e.Put(A.x, A.y, "team");
    Step(e, A, B, {1});
    TestEngine moved(std::move(e));
    EXPECT_EQ(moved.SavedHexes().Count(), 2);
    EXPECT_EQ(moved.Mark(A.x, A.y), DirectionIndex(Direction(A.x, A.y, B.x, B.y)) + 1);
    // Restore has to act on the stacks of the engine that now owns the state; the moved-from
    // engine is not used again.
    moved.Restore();
    EXPECT_EQ(moved.StackAt(A.x, A.y).Count(), 1);
    EXPECT_EQ(moved.StackAt(B.x, B.y).Count(), 0);
}
