/*
 * Searches a hex map for routes whose step costs come from a caller's function. Reachable spreads
 * outwards in order of total cost up to a budget; FindPath grows a tree towards one target under a
 * distance bound, with optional relaxed costs when it is stuck; Trace turns parent links into a
 * path. Nodes are only appended during a search, so an index stays valid as a parent, and
 * m_entered runs parallel to them. Size must come first, because AddNode marks cells in the grid
 * it allocates. The marks and lists are shared, so one object runs one search at a time.
 */
#include "MinPath.h"

#include "HexGeometry.h"
#include "Random.h"

#include <algorithm>
#include <climits>

namespace
{

constexpr int DirectionCount = 6;
// One past the valid indices 0 to 5: the start hex was not entered from anywhere.
constexpr unsigned char NoDirection = 6;
// A step cost not asked for yet.
constexpr int UnknownCost = INT_MIN;

// A step waiting in the heap of the reachable-hex search: its total, the
// node it leaves and the direction index. Ordered as the scan of the node
// list meets them: lower total first, then the earlier node, then the lower
// direction.
struct HeapStep
{
    int total;
    int node;
    int direction;
};

// The standard heap keeps its greatest element on top, so calling the later step greater brings
// the earliest one up. The tie rules make the order complete: with equal totals, a step from node
// 2 leaves before one from node 4.
bool LaterStep(const HeapStep& a, const HeapStep& b)
{
    if (a.total != b.total)
        return a.total > b.total;
    if (a.node != b.node)
        return a.node > b.node;
    return a.direction > b.direction;
}

HexPos NodeHex(const PathNode& node)
{
    return HexPos(node.x, node.y);
}

int Distance(HexPos a, HexPos b)
{
    return HexDistance(a.x, a.y, b.x, b.y);
}

}  // namespace

void PathSearch::Size(int width, int height)
{
    m_width = std::max(0, width);
    m_height = std::max(0, height);
    // Both factors are widened before multiplying, so the product is not formed in int.
    m_marks.assign(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height), 0);
}

void PathSearch::ClearMarks()
{
    std::fill(m_marks.begin(), m_marks.end(), 0);
}

// Grows the node list and m_entered together and marks the hex, which keeps a node index valid for
// both. The callers have checked that the hex is on the map and unvisited. It may move the node
// storage, so references into nodes do not outlive a call.
int PathSearch::AddNode(std::vector<PathNode>& nodes, HexPos hex, int cost, int parent, int direction)
{
    m_marks[Cell(hex)] = 1;
    nodes.push_back(PathNode{hex.x, hex.y, cost, parent});
    m_entered.push_back(static_cast<unsigned char>(direction));
    return static_cast<int>(nodes.size()) - 1;
}

// The direction by which the node was entered goes along, so a cost may depend on turning as well
// as on the two hexes.
int PathSearch::Ask(const StepCost& cost, int node, HexPos to, const std::vector<PathNode>& nodes)
{
    ++m_costCalls;
    const PathNode& from = nodes[static_cast<std::size_t>(node)];
    const Direction entered = DirectionFromIndex(m_entered[static_cast<std::size_t>(node)]);
    return cost(NodeHex(from), entered, to);
}

void PathSearch::Reachable(HexPos start, int budget, bool firstMove, const StepCost& cost,
                           std::vector<PathNode>& nodes)
{
    ClearMarks();
    nodes.clear();
    m_entered.clear();
    if (!OnMap(start))
        return;
    AddNode(nodes, start, 0, -1, NoDirection);

    if (firstMove)
    {
        // The first move ignores the budget: with a budget of 2, a neighbour costing 5 is still
        // listed, at cost 5. Its mark also keeps the later search from replacing it by a cheaper
        // way round.
        for (int d = 0; d < DirectionCount; ++d)
        {
            const HexPos next = NeighbourHex(start.x, start.y, DirectionFromIndex(d));
            if (!OnMap(next) || Visited(next))
                continue;
            const int c = Ask(cost, 0, next, nodes);
            if (c != 0)
                AddNode(nodes, next, c, 0, d);
        }
    }

    std::vector<HeapStep> heap;
    auto pushSteps = [&](int node) {
        const PathNode from = nodes[static_cast<std::size_t>(node)];
        for (int d = 0; d < DirectionCount; ++d)
        {
            const HexPos next = NeighbourHex(from.x, from.y, DirectionFromIndex(d));
            if (!OnMap(next) || Visited(next))
                continue;
            const int c = Ask(cost, node, next, nodes);
            // A cost of 0 means that the step is not possible, not that it is free.
            if (c == 0)
                continue;
            heap.push_back(HeapStep{from.cost + c, node, d});
            std::push_heap(heap.begin(), heap.end(), LaterStep);
        }
    };
    // Covers the start and any first-move neighbours; pushSteps adds heap entries but no nodes, so
    // the count holds during the loop.
    const int added = static_cast<int>(nodes.size());
    for (int n = 0; n < added; ++n)
        pushSteps(n);

    // Each pass adds one unvisited hex or drops one stale step: bounded by
    // the map and the steps pushed.
    while (!heap.empty())
    {
        std::pop_heap(heap.begin(), heap.end(), LaterStep);
        const HeapStep step = heap.back();
        heap.pop_back();
        const PathNode& from = nodes[static_cast<std::size_t>(step.node)];
        const HexPos next = NeighbourHex(from.x, from.y, DirectionFromIndex(step.direction));
        // Several steps to one hex can wait together. The earliest one taken claims the hex, and
        // the rest are dropped here instead of being searched for in the heap.
        if (Visited(next))
            continue;
        // The heap yields the lowest total first, so everything still waiting is over the budget
        // as well. A total equal to the budget is accepted.
        if (step.total > budget)
            break;
        pushSteps(AddNode(nodes, next, step.total, step.node, step.direction));
    }
}

// Picks the cheapest step from any open node to an unvisited hex within bound of the target,
// settling equal totals by chance. On the way it drops nodes from m_open that have no unvisited
// neighbour left.
PathSearch::Candidate PathSearch::Choose(const std::vector<PathNode>& nodes, const StepCost& cost,
                                         std::vector<int>& cache, HexPos target, int bound, Random& random)
{
    Candidate best;
    RandomChoice chooser(&random);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_open.size(); ++i)
    {
        const int n = m_open[i];
        const PathNode& from = nodes[static_cast<std::size_t>(n)];
        bool open = false;
        for (int d = 0; d < DirectionCount; ++d)
        {
            const HexPos next = NeighbourHex(from.x, from.y, DirectionFromIndex(d));
            if (!OnMap(next) || Visited(next))
                continue;
            // Set before the bound is tested: FindPath can widen the bound later, so a node whose
            // free neighbours are merely too far away must stay open.
            open = true;
            if (Distance(next, target) > bound)
                continue;
            // Six entries per node, so node 2 and direction 3 use entry 15. A node's entering
            // direction is fixed, so one answer serves the whole search, and a stored 0 keeps an
            // impossible step from being asked for again.
            int& c = cache[static_cast<std::size_t>(n) * DirectionCount + static_cast<std::size_t>(d)];
            if (c == UnknownCost)
                c = Ask(cost, n, next, nodes);
            if (c == 0)
                continue;
            const int total = from.cost + c;
            if (best.node < 0 || total < best.total)
            {
                best = Candidate{n, d, total};
                chooser.Reset(2);
            }
            else if (total == best.total && chooser.Offer())
            {
                best = Candidate{n, d, total};
            }
        }
        // Compacts the list in place; kept never passes i, so no unread entry is overwritten. A
        // dropped node cannot open again, as marks are not taken back during a search.
        if (open)
            m_open[kept++] = n;
    }
    m_open.resize(kept);
    return best;
}

int PathSearch::Nearest(const std::vector<PathNode>& nodes, HexPos target, Random& random) const
{
    // The cost a tie is compared against is the lowest cost of any node
    // chosen so far, also at a greater distance.
    int chosen = -1;
    int nearest = INT_MAX;
    int lowest = INT_MAX;
    RandomChoice chooser(&random);
    for (std::size_t i = 0; i < nodes.size(); ++i)
    {
        const PathNode& node = nodes[i];
        const int d = Distance(NodeHex(node), target);
        if (d < nearest)
        {
            chosen = static_cast<int>(i);
            nearest = d;
            lowest = std::min(lowest, node.cost);
            chooser.Reset(2);
        }
        else if (d == nearest)
        {
            if (node.cost < lowest)
            {
                chosen = static_cast<int>(i);
                lowest = node.cost;
                chooser.Reset(2);
            }
            else if (node.cost == lowest && chooser.Offer())
            {
                chosen = static_cast<int>(i);
            }
        }
    }
    // Still -1 only when the list is empty.
    return chosen;
}

int PathSearch::FindPath(const Request& request, Random& random, std::vector<PathNode>& nodes, int& end)
{
    ClearMarks();
    nodes.clear();
    m_entered.clear();
    m_open.clear();
    m_normalCosts.clear();
    m_relaxedCosts.clear();
    end = -1;
    // This distance is also the answer when the start is off the map or there is no cost function;
    // nodes is then empty and end is -1.
    int bound = Distance(request.start, request.target);
    if (!OnMap(request.start) || !request.cost)
        return bound;

    // Keeps the open list and both cost caches in step with the nodes. Normal and relaxed costs
    // need separate caches, since the same step may have a different cost in each.
    auto add = [&](HexPos hex, int cost, int parent, int direction) {
        const int n = AddNode(nodes, hex, cost, parent, direction);
        m_open.push_back(n);
        m_normalCosts.resize(nodes.size() * DirectionCount, UnknownCost);
        m_relaxedCosts.resize(nodes.size() * DirectionCount, UnknownCost);
        return n;
    };

    int current = add(request.start, 0, -1, NoDirection);
    int steps = 0;
    const bool limited = request.stepLimit > 0;
    // Every pass adds a hex not visited before: bounded by the map, and by
    // the step limit when there is one.
    for (;;)
    {
        if (NodeHex(nodes[static_cast<std::size_t>(current)]) == request.target)
            break;
        Candidate next = Choose(nodes, *request.cost, m_normalCosts, request.target, bound, random);
        if (next.node >= 0)
        {
            const PathNode& from = nodes[static_cast<std::size_t>(next.node)];
            const int d = Distance(NeighbourHex(from.x, from.y, DirectionFromIndex(next.direction)), request.target);
            // A normal step can only tighten the bound: from 5, a step landing at distance 3 makes
            // it 3, and later normal steps may not land farther away than that.
            bound = std::min(bound, d);
        }
        else if (request.relaxed)
        {
            bool stop = false;
            for (int tries = 0; tries < request.relaxedTries && next.node < 0; ++tries)
            {
                // Each try admits one hex more than the last: a bound of 3 allows landing at
                // distance 4, then at 5 after a failure. A success sets the bound to the distance
                // really reached, which may be larger than before. Failed tries count as steps
                // too.
                next = Choose(nodes, *request.relaxed, m_relaxedCosts, request.target, bound + 1, random);
                ++steps;
                if (next.node >= 0)
                {
                    const PathNode& from = nodes[static_cast<std::size_t>(next.node)];
                    bound = Distance(NeighbourHex(from.x, from.y, DirectionFromIndex(next.direction)),
                                     request.target);
                }
                else
                {
                    ++bound;
                    if (limited && steps > request.stepLimit)
                    {
                        stop = true;
                        break;
                    }
                }
            }
            if (stop)
                break;
        }
        if (next.node < 0)
            break;
        // A copy, because add appends to nodes and may move their storage.
        const PathNode from = nodes[static_cast<std::size_t>(next.node)];
        current = add(NeighbourHex(from.x, from.y, DirectionFromIndex(next.direction)), next.total, next.node,
                      next.direction);
        ++steps;
        if (limited && steps > request.stepLimit)
            break;
    }

    // Checked again because the step limit can end the loop right after the target was added.
    // Otherwise the result is the nearest hex reached, so a partial route still has an end.
    if (NodeHex(nodes[static_cast<std::size_t>(current)]) == request.target)
        end = current;
    else
        end = Nearest(nodes, request.target, random);
    return bound;
}

void PathSearch::Trace(const std::vector<PathNode>& nodes, int end, List<HexPos>& path)
{
    path.Clear();
    if (end < 0 || static_cast<std::size_t>(end) >= nodes.size())
        return;
    // A chain longer than the list has a loop: treat it as broken.
    int at = end;
    for (std::size_t walked = 0; walked <= nodes.size(); ++walked)
    {
        const PathNode& node = nodes[static_cast<std::size_t>(at)];
        // The walk runs from the end back to the start, so prepending puts the path in marching
        // order.
        path.Prepend(HexPos(node.x, node.y));
        if (node.parent == -1)
            return;
        // Only -1 marks a proper root. Any other parent outside the list is a broken chain, and
        // the path is emptied instead of being returned in part.
        if (node.parent < 0 || static_cast<std::size_t>(node.parent) >= nodes.size())
            break;
        at = node.parent;
    }
    path.Clear();
}
