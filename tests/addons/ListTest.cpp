/*
 * Checks a doubly linked list and a queue through their public operations. The list's next links
 * end in null, while the first node's prev link points to the last node, so a change at either end
 * has to repair that link as well. ExpectList walks a list and checks this shape; the table of
 * operations builds a list with Make, applies one change and passes the result to it. The other
 * tests cover numbering, searching, iteration, copying and the queue's order.
 */
#include "List.h"
#include "Queue.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// Checks every link of a list against the expected values.
void ExpectList(const List<int>& list, const std::vector<int>& values)
{
    // A failed ASSERT returns from this helper only; the calling test goes on with its next case.
    ASSERT_EQ(list.Count(), static_cast<int>(values.size()));
    if (values.empty())
    {
        EXPECT_EQ(list.First(), nullptr);
        return;
    }
    const ListNode<int>* first = list.First();
    ASSERT_NE(first, nullptr);
    const ListNode<int>* n = first;
    const ListNode<int>* prev = first->prev;
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->value, values[i]) << "at " << i;
        // The first node is skipped because its prev link is the last node, checked at the end of
        // the walk.
        if (i > 0)
        {
            EXPECT_EQ(n->prev, prev) << "prev link at " << i;
        }
        prev = n;
        if (i + 1 == values.size())
        {
            EXPECT_EQ(n->next, nullptr) << "last node's next link";
            EXPECT_EQ(first->prev, n) << "first node's previous link is the last node";
        }
        n = n->next;
    }
}

List<int> Make(const std::vector<int>& values)
{
    List<int> list;
    for (int v : values)
        list.Append(v);
    return list;
}

struct ListOpCase
{
    const char* name;
    std::vector<int> start;
    std::function<void(List<int>&)> op;
    std::vector<int> expected;
};

TEST(List, OperationsKeepEveryLink)
{
    // FindNth(0) yields the last node, which is how rows remove or extend at the end. AppendAll(l)
    // on its own list has to stop at the old end, or it would keep meeting the nodes it adds.
    const ListOpCase cases[] = {
        {"RemoveOnly", {1}, [](List<int>& l) { l.Remove(l.First()); }, {}},
        {"RemoveFirstOfTwo", {1, 2}, [](List<int>& l) { l.Remove(l.First()); }, {2}},
        {"RemoveLastOfTwo", {1, 2}, [](List<int>& l) { l.Remove(l.FindNth(0)); }, {1}},
        {"RemoveFirstOfThree", {1, 2, 3}, [](List<int>& l) { l.Remove(l.First()); }, {2, 3}},
        {"RemoveMiddleOfThree", {1, 2, 3}, [](List<int>& l) { l.Remove(l.FindNth(2)); }, {1, 3}},
        {"RemoveLastOfThree", {1, 2, 3}, [](List<int>& l) { l.Remove(l.FindNth(3)); }, {1, 2}},
        {"PrependToEmpty", {}, [](List<int>& l) { l.Prepend(9); }, {9}},
        {"PrependToThree", {1, 2, 3}, [](List<int>& l) { l.Prepend(0); }, {0, 1, 2, 3}},
        {"InsertAfterNullPrepends", {1, 2}, [](List<int>& l) { l.InsertAfter(nullptr, 0); }, {0, 1, 2}},
        {"InsertAfterNullOnEmpty", {}, [](List<int>& l) { l.InsertAfter(nullptr, 5); }, {5}},
        {"InsertAfterLast", {1, 2}, [](List<int>& l) { l.InsertAfter(l.FindNth(0), 3); }, {1, 2, 3}},
        {"InsertAfterMiddle", {1, 3}, [](List<int>& l) { l.InsertAfter(l.First(), 2); }, {1, 2, 3}},
        {"AddUniquePresentChangesNothing", {1, 2}, [](List<int>& l) { l.AddUnique(2); }, {1, 2}},
        {"AddUniqueAbsentAppends", {1, 2}, [](List<int>& l) { l.AddUnique(3); }, {1, 2, 3}},
        {"AddUniqueKeepsExistingDuplicates", {2, 2}, [](List<int>& l) { l.AddUnique(2); }, {2, 2}},
        {"ClearEmpties", {1, 2, 3}, [](List<int>& l) { l.Clear(); }, {}},
        {"AppendAllOfItself", {1, 2}, [](List<int>& l) { l.AppendAll(l); }, {1, 2, 1, 2}},
        {"SelfAssignmentKeeps", {1, 2}, [](List<int>& l) { const List<int>& self = l; l = self; }, {1, 2}},
        {"AppendAfterRemoveAll",
         {1},
         [](List<int>& l) {
             l.Remove(l.First());
             l.Append(4);
         },
         {4}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        List<int> list = Make(c.start);
        c.op(list);
        ExpectList(list, c.expected);
    }
}

TEST(List, FindNth)
{
    // Positions count from 1, 0 means the last node, and a position past the end gives null. Not
    // all positions below 1 mean the last node: -3 on three nodes gives the first.
    const List<int> empty;
    EXPECT_EQ(empty.FindNth(0), nullptr);
    EXPECT_EQ(empty.FindNth(1), nullptr);
    const List<int> one = Make({7});
    EXPECT_EQ(one.FindNth(0)->value, 7);
    EXPECT_EQ(one.FindNth(1)->value, 7);
    EXPECT_EQ(one.FindNth(2), nullptr);
    const List<int> three = Make({1, 2, 3});
    EXPECT_EQ(three.FindNth(0)->value, 3);
    EXPECT_EQ(three.FindNth(2)->value, 2);
    EXPECT_EQ(three.FindNth(4), nullptr);
    EXPECT_EQ(three.FindNth(-3)->value, 1);
}

TEST(List, FindAndIndexOf)
{
    const List<int> list = Make({4, 5, 4, 6});
    ListNode<int>* first4 = list.Find(4);
    ASSERT_NE(first4, nullptr);
    EXPECT_EQ(list.IndexOf(first4), 1);
    // The second argument is the node to search after, itself excluded: from the first 4 the
    // search reaches the third node, and from there it finds none.
    ListNode<int>* second4 = list.Find(4, first4);
    ASSERT_NE(second4, nullptr);
    EXPECT_EQ(list.IndexOf(second4), 3);
    EXPECT_EQ(list.Find(4, second4), nullptr);
    EXPECT_EQ(list.Find(9), nullptr);
    const List<int> other = Make({4});
    // IndexOf compares nodes, not values: a node of another list holding the same 4 gives 0, which
    // no real position uses.
    EXPECT_EQ(list.IndexOf(other.First()), 0);
    EXPECT_EQ(list.IndexOf(nullptr), 0);
}

TEST(List, RemovingTheNodeJustReturnedWhileIterating)
{
    List<int> list = Make({1, 2, 3, 4, 5});
    ListIterator<int> it(list);
    // The removed nodes are the first, a middle and the last one. The iterator must not need the
    // node it handed out to find the next, because the loop body may have taken it out of the
    // list.
    while (ListNode<int>* n = it.Next())
        if (n->value % 2 == 1)
            list.Remove(n);
    ExpectList(list, {2, 4});
}

TEST(List, CopiesHoldTheirOwnValues)
{
    List<std::string> a;
    a.Append("x");
    a.Append("y");
    List<std::string> b(a);
    a.First()->value = "changed";
    EXPECT_EQ(b.First()->value, "x");
    List<std::string> c;
    c.Append("old");
    // Assignment replaces what c held: "old" must be gone, leaving two nodes.
    c = b;
    EXPECT_EQ(c.Count(), 2);
    EXPECT_EQ(c.FindNth(0)->value, "y");
    List<std::string> moved(std::move(c));
    EXPECT_EQ(moved.Count(), 2);
    // Being empty after a move is a rule of this list; C++ alone does not promise it.
    EXPECT_EQ(c.Count(), 0);
}

TEST(Queue, FirstInFirstOutAndRestartAfterLastPop)
{
    Queue<int> q;
    EXPECT_TRUE(q.IsEmpty());
    q.Push(1);
    q.Push(2);
    EXPECT_EQ(q.Pop(), 1);
    EXPECT_EQ(q.Pop(), 2);
    EXPECT_TRUE(q.IsEmpty());
    // Popping the last element clears both links: the next push starts afresh.
    q.Push(3);
    q.Push(4);
    EXPECT_EQ(q.Pop(), 3);
    EXPECT_EQ(q.Pop(), 4);
    EXPECT_TRUE(q.IsEmpty());
    // Clear on a queue that still holds an element must also leave it ready for a push.
    q.Push(5);
    q.Clear();
    EXPECT_TRUE(q.IsEmpty());
    q.Push(6);
    EXPECT_EQ(q.Pop(), 6);
}
} // namespace
