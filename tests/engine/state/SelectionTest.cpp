/*
 * Exercises a selection of counters in one hex: the hex and a list of positions in its stack,
 * counted from 1. The constructor, Add and Assign bring positions into ascending order without
 * repeats, while FromUntrusted accepts a list only if it is already in that form and fits the
 * stack size. Nodes and FromNodes translate between positions and list nodes, which is how a
 * selection can be followed through a change of the stack.
 */
#include "Selection.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Gives the counter at position p the strength p, so a node's strength tells where it stood at
// first, even after the stack has changed.
List<Counter> StackOf(int n)
{
    List<Counter> stack;
    for (int i = 0; i < n; ++i)
    {
        Counter c;
        c.SetStrength(i + 1);
        stack.Append(c);
    }
    return stack;
}

} // namespace

TEST(Selection, KeepsPositionsAscendingAndUnique)
{
    // 0 and -2 are dropped because positions start at 1, and the second 3 and second 1 collapse
    // into the first, which leaves 1, 3, 5.
    const Selection s(HexPos(2, 3), {5, 1, 3, 3, 0, -2, 1});
    EXPECT_EQ(s.Hex(), HexPos(2, 3));
    EXPECT_EQ(s.Positions(), (std::vector<int>{1, 3, 5}));
}

TEST(Selection, GrowsInOrderPastAnyFixedSize)
{
    Selection s(HexPos(0, 0));
    // Adding in falling order makes each new position belong in front of those already held, so
    // the result depends on sorted insertion and not on appending.
    for (int p = 40; p >= 1; --p)
        EXPECT_TRUE(s.Add(p));
    EXPECT_EQ(s.Count(), 40);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(s[i], i + 1);
    EXPECT_FALSE(s.Add(7)) << "a repeated position is refused";
    EXPECT_FALSE(s.Add(0)) << "0 is no position";
    EXPECT_EQ(s.Count(), 40);
}

TEST(Selection, RemoveAndContains)
{
    Selection s(HexPos(1, 1), {2, 4, 6});
    EXPECT_TRUE(s.Contains(4));
    EXPECT_TRUE(s.Remove(4));
    EXPECT_FALSE(s.Contains(4));
    EXPECT_FALSE(s.Remove(4));
    EXPECT_EQ(s.Positions(), (std::vector<int>{2, 6}));
    EXPECT_EQ(s.At(5), 0) << "an index beyond the selection reads as no position";
    EXPECT_EQ(s.At(-1), 0);
}

TEST(Selection, AssignReSortsRewrittenPositions)
{
    // A stack operation that puts leaders on top can give back positions out
    // of order.
    Selection s(HexPos(1, 1), {1, 2, 3});
    // Assign replaces the old list rather than adding to it: 3 is gone afterwards.
    s.Assign({4, 1, 2});
    EXPECT_EQ(s.Positions(), (std::vector<int>{1, 2, 4}));
}

TEST(Selection, UntrustedPositionsAreCheckedAgainstTheStack)
{
    struct Row
    {
        const char* name;
        std::vector<int> positions;
        bool accepted;
    };
    const Row rows[] = {
        {"ascending inside the stack", {1, 2, 4}, true},
        {"empty", {}, true},
        {"beyond the stack", {1, 5}, false},
        {"zero", {0, 1}, false},
        {"negative", {-1}, false},
        {"repeated", {2, 2}, false},
        {"unsorted", {3, 1}, false},
    };
    for (const Row& row : rows)
    {
        // The target starts with another hex and a position of its own, so a refused input that
        // wrote even one of the two would show.
        Selection out(HexPos(9, 9), {1});
        const bool ok = Selection::FromUntrusted(HexPos(1, 2), row.positions, 4, out);
        EXPECT_EQ(ok, row.accepted) << row.name;
        if (ok)
        {
            EXPECT_EQ(out.Positions(), row.positions) << row.name;
            EXPECT_EQ(out.Hex(), HexPos(1, 2)) << row.name;
        }
        else
            EXPECT_EQ(out, Selection(HexPos(9, 9), {1})) << row.name << ": a refused input changes nothing";
    }
}

TEST(Selection, NodesAndFromNodesRoundTrip)
{
    List<Counter> stack = StackOf(5);
    // Position 7 does not exist in a stack of five: FitsStack is false, and Nodes leaves it out
    // instead of returning a null entry.
    const Selection s(HexPos(0, 0), {2, 5, 7});
    EXPECT_FALSE(s.FitsStack(stack));
    const std::vector<Selection::Node*> nodes = s.Nodes(stack);
    ASSERT_EQ(nodes.size(), 2u) << "the position beyond the stack has no node";
    EXPECT_EQ(nodes[0]->value.Strength(), 2);
    EXPECT_EQ(nodes[1]->value.Strength(), 5);

    // Moving a node changes positions; the handles find the new ones.
    Counter moved = nodes[1]->value;
    stack.Remove(nodes[1]);
    // With the fifth counter put on top the strengths read 5, 1, 2, 3, 4, so the node of strength
    // 2 now stands at position 3. FromNodes gets the nodes in the order 3, 1 and still yields 1,
    // 3.
    Selection::Node* again = stack.Prepend(moved);
    const Selection back = Selection::FromNodes(HexPos(0, 0), stack, {nodes[0], again});
    EXPECT_EQ(back.Positions(), (std::vector<int>{1, 3}));
    EXPECT_TRUE(back.FitsStack(stack));
}

TEST(Selection, AllSelectsTheWholeStack)
{
    EXPECT_EQ(Selection::All(HexPos(3, 3), 3).Positions(), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(Selection::All(HexPos(3, 3), 0).IsEmpty());
    EXPECT_EQ(Selection().Data(), nullptr);
}
