/*
 * Computes two searches on a hex map: which hexes a budget reaches, and a path towards a target.
 * Both grow a list of nodes by one cheapest step at a time, rescanning the list for each choice,
 * and link nodes to their parents so routes can be traced back. A mark per hex is 0 for unvisited,
 * 1 for listed and 2 for a node with no unvisited neighbour left. ReachableHexes uses the included
 * geometry, FindPath the functions written out here. FindPath also draws among equal choices, so
 * the number and order of draws affect its result.
 */
#include "MinPathReference.h"

#include "HexGeometry.h"
#include "List.h"
#include "Random.h"

#include <algorithm>
#include <cstdlib>

namespace reference
{
namespace
{

struct Node
{
    int x;
    int y;
    int cost;
    const ListNode<Node>* parent;
    // The node's place in the list, for the result.
    int index;
};

}  // namespace

// A step cost of 0 means no passage. The nodes come back in the order they were added, the start
// first with cost 0 and parent -1; a start off the map gives an empty result.
std::vector<ReachNode> ReachableHexes(int width, int height, HexPos start, int budget, bool firstMove,
                                      const ReachStepCost& cost)
{
    std::vector<ReachNode> result;
    if (start.x < 0 || start.x >= width || start.y < 0 || start.y >= height)
        return result;
    std::vector<int> mark(static_cast<std::size_t>(width * height), 0);
    // Column by column: with height 10, hex (2, 3) is entry 23.
    auto markOf = [&](int x, int y) -> int& { return mark[static_cast<std::size_t>(x * height + y)]; };
    auto onMap = [&](const HexPos& h) { return h.x >= 0 && h.x < width && h.y >= 0 && h.y < height; };

    List<Node> nodes;
    int count = 0;
    ListNode<Node>* first = nodes.Append(Node{start.x, start.y, 0, nullptr, count++});
    markOf(start.x, start.y) = 1;

    // On a first move every passable neighbour is listed whatever it costs, even beyond the
    // budget.
    if (firstMove)
    {
        for (Direction d = Direction::Up; d.IsValid(); d = d.Next())
        {
            const HexPos h = NeighbourHex(start.x, start.y, d);
            if (!onMap(h))
                continue;
            const int c = cost(start, Direction(), h);
            if (c != 0)
            {
                nodes.Append(Node{h.x, h.y, c, first, count++});
                markOf(h.x, h.y) = 1;
            }
        }
    }

    for (;;)
    {
        bool found = false;
        int bestTotal = 0;
        HexPos bestHex;
        const ListNode<Node>* bestParent = nullptr;
        for (ListNode<Node>* n = nodes.First(); n; n = n->next)
        {
            Node& node = n->value;
            if (markOf(node.x, node.y) == 2)
                continue;
            // Taken as closed until an unvisited neighbour turns up below. Marks never go back to
            // 0, so later scans can skip a closed node.
            markOf(node.x, node.y) = 2;
            Direction facing;
            if (node.parent)
                facing = Direction(node.parent->value.x, node.parent->value.y, node.x, node.y);
            for (Direction d = Direction::Up; d.IsValid(); d = d.Next())
            {
                const HexPos h = NeighbourHex(node.x, node.y, d);
                if (!onMap(h) || markOf(h.x, h.y) != 0)
                    continue;
                // Reopened before the cost is asked, so a node beside an impassable hex stays open
                // and asks again at every scan.
                markOf(node.x, node.y) = 1;
                const int c = cost(HexPos(node.x, node.y), facing, h);
                if (c == 0)
                    continue;
                const int total = node.cost + c;
                // Strictly smaller, so of equal totals the first in list and direction order wins.
                if (!found || total < bestTotal)
                {
                    found = true;
                    bestTotal = total;
                    bestHex = h;
                    bestParent = n;
                }
            }
        }
        // The choice is the cheapest of all, so when it exceeds the budget no other fits either.
        if (!found || bestTotal > budget)
            break;
        nodes.Append(Node{bestHex.x, bestHex.y, bestTotal, bestParent, count++});
        markOf(bestHex.x, bestHex.y) = 1;
    }

    for (ListNode<Node>* n = nodes.First(); n; n = n->next)
        result.push_back(
            ReachNode{n->value.x, n->value.y, n->value.cost, n->value.parent ? n->value.parent->value.index : -1});
    return result;
}

namespace
{

// The hex geometry of the path search, written out: odd columns sit half a
// row higher than even ones; directions by value, clockwise from straight up.
constexpr int Sides[6] = {1, 2, 4, 8, 16, 32};

bool Odd(int x)
{
    // A test for == 1 would miss negative odd columns, where the remainder is -1.
    return x % 2 != 0;
}

// From even (2, 3) side 2 is (3, 3), and from odd (3, 3) the opposite side 16 leads back to (2,
// 3). Side 32 is handled by the default.
HexPos Beside(int x, int y, int side)
{
    switch (side)
    {
    case 1:
        return HexPos(x, y - 1);
    case 2:
        return Odd(x) ? HexPos(x + 1, y - 1) : HexPos(x + 1, y);
    case 4:
        return Odd(x) ? HexPos(x + 1, y) : HexPos(x + 1, y + 1);
    case 8:
        return HexPos(x, y + 1);
    case 16:
        return Odd(x) ? HexPos(x - 1, y) : HexPos(x - 1, y + 1);
    default:
        return Odd(x) ? HexPos(x - 1, y - 1) : HexPos(x - 1, y);
    }
}

// Steps sideways can also shift the row, so across steps reach every row from top to bottom in b's
// column, and only rows beyond cost extra. From (2, 3) to (4, 6): across is 2, top 2, bottom 4, so
// 2 + 2 = 4.
int HexesBetween(HexPos a, HexPos b)
{
    const int across = std::abs(a.x - b.x);
    const int p = Odd(a.x) ? 1 : 0;
    const int top = a.y - (across + p) / 2;
    const int bottom = a.y + (across - p + 1) / 2;
    if (b.y <= top)
        return across + (top - b.y);
    if (b.y >= bottom)
        return across + (b.y - bottom);
    return across;
}

// The side of a leading to its neighbour b; none when they are no neighbours.
Direction SideToward(HexPos a, HexPos b)
{
    for (int side : Sides)
        if (Beside(a.x, a.y, side) == b)
            return Direction(side);
    return Direction();
}

struct PathNodeRecord
{
    HexPos hex;
    int cost;
    const ListNode<PathNodeRecord>* parent;
    int index;
};

}  // namespace

PathRun FindPath(int width, int height, HexPos start, HexPos target, const ReachStepCost& cost, Random& random,
                 bool limited, const ReachStepCost* relaxed, int relaxedTries)
{
    PathRun run;
    // Limits how far from the target a new hex may lie. It is set before the start is checked, so
    // left is filled even for a start off the map.
    int bound = HexesBetween(start, target);
    run.left = bound;
    auto onMap = [&](HexPos h) { return h.x >= 0 && h.x < width && h.y >= 0 && h.y < height; };
    if (!onMap(start))
        return run;
    std::vector<int> mark(static_cast<std::size_t>(width * height), 0);
    auto markOf = [&](HexPos h) -> int& { return mark[static_cast<std::size_t>(h.x * height + h.y)]; };

    List<PathNodeRecord> nodes;
    int count = 0;
    const ListNode<PathNodeRecord>* last = nullptr;
    auto add = [&](HexPos h, int c, const ListNode<PathNodeRecord>* parent) {
        last = nodes.Append(PathNodeRecord{h, c, parent, count++});
        markOf(h) = 1;
    };

    // One choice of the next node: over the nodes not closed, in list order,
    // and their unvisited neighbours within reach of the bound, the smallest
    // total of a non-zero cost; equal totals drawn (the k-th equal one
    // replaces the choice when 1/k exceeds a fresh fraction, k back at 2 at
    // every strictly smaller total).
    struct Choice
    {
        bool found = false;
        int total = 0;
        HexPos hex;
        const ListNode<PathNodeRecord>* parent = nullptr;
    };
    auto choose = [&](const ReachStepCost& stepCost, int reach) {
        Choice best;
        int k = 1;
        for (const ListNode<PathNodeRecord>* n = nodes.First(); n; n = n->next)
        {
            const PathNodeRecord& node = n->value;
            if (markOf(node.hex) == 2)
                continue;
            markOf(node.hex) = 2;
            const Direction facing = node.parent ? SideToward(node.parent->value.hex, node.hex) : Direction();
            for (int side : Sides)
            {
                const HexPos h = Beside(node.hex.x, node.hex.y, side);
                if (!onMap(h) || markOf(h) != 0)
                    continue;
                // Reopened before the reach test: a hex too far out now may come within reach when
                // a relaxed try raises the bound.
                markOf(node.hex) = 1;
                if (HexesBetween(h, target) > reach)
                    continue;
                const int c = stepCost(node.hex, facing, h);
                if (c == 0)
                    continue;
                const int total = node.cost + c;
                if (!best.found || total < best.total)
                {
                    best = Choice{true, total, h, n};
                    k = 2;
                }
                else if (total == best.total)
                {
                    // The second equal total wins on a draw below 1/2, the third below 1/3, so
                    // evenly spread draws give each of three a third. A draw is used up even when
                    // the choice stays.
                    const double draw = random.Next();
                    if (1.0 / k > draw)
                        best = Choice{true, total, h, n};
                    ++k;
                }
            }
        }
        return best;
    };

    add(start, 0, nullptr);
    int steps = 0;
    for (;;)
    {
        if (last->value.hex == target)
            break;
        Choice next = choose(cost, bound);
        if (next.found)
        {
            // Never rises here: from a bound of 5, a chosen hex at distance 4 shuts out those at 5
            // from then on.
            bound = std::min(bound, HexesBetween(next.hex, target));
        }
        else if (limited && relaxed)
        {
            bool stop = false;
            for (int tries = 0; tries < relaxedTries && !next.found; ++tries)
            {
                // Reach grows by one after each failed try: with bound 3 the first try reaches 4,
                // the next 5. A found hex sets the bound to its own distance, which may be larger
                // than before.
                next = choose(*relaxed, bound + 1);
                ++steps;
                if (next.found)
                    bound = HexesBetween(next.hex, target);
                else
                {
                    ++bound;
                    if (steps > 99)
                    {
                        stop = true;
                        break;
                    }
                }
            }
            if (stop)
                break;
        }
        if (!next.found)
            break;
        add(next.hex, next.total, next.parent);
        ++steps;
        if (limited && steps > 99)
            break;
    }

    // The end: the target when the last node is it, else the nearest node,
    // ties to the lower cost (against the lowest cost of any node chosen so
    // far) and then drawn.
    const ListNode<PathNodeRecord>* end = nullptr;
    // Asked again because the step limit can end the loop just after the target was added.
    if (last->value.hex == target)
        end = last;
    else
    {
        int nearest = 0;
        int lowest = 0;
        int k = 1;
        for (const ListNode<PathNodeRecord>* n = nodes.First(); n; n = n->next)
        {
            const int d = HexesBetween(n->value.hex, target);
            if (!end || d < nearest)
            {
                // The lowest cost is kept even when the end moves to a dearer node. With the start
                // at distance 3 and cost 0, then nodes at distance 2 costing 5 and 4, the end
                // stays at the 5: lowest is still 0, and 4 is not below it.
                lowest = end ? std::min(lowest, n->value.cost) : n->value.cost;
                end = n;
                nearest = d;
                k = 2;
            }
            else if (d == nearest)
            {
                if (n->value.cost < lowest)
                {
                    end = n;
                    lowest = n->value.cost;
                    k = 2;
                }
                else if (n->value.cost == lowest)
                {
                    const double draw = random.Next();
                    if (1.0 / k > draw)
                        end = n;
                    ++k;
                }
            }
        }
    }

    for (const ListNode<PathNodeRecord>* n = nodes.First(); n; n = n->next)
        run.nodes.push_back(ReachNode{n->value.hex.x, n->value.hex.y, n->value.cost,
                                      n->value.parent ? n->value.parent->value.index : -1});
    run.end = end ? end->value.index : -1;
    // Walks from the end back to the start, putting each hex in front, so the path begins with the
    // start.
    for (const ListNode<PathNodeRecord>* n = end; n; n = n->value.parent)
        run.path.insert(run.path.begin(), n->value.hex);
    run.left = bound;
    return run;
}

}  // namespace reference
