/*
 * Finds where a group of counters can move and which way it goes to a target hex. MinPath first
 * sets up the PathMover from the selection or a unit kind, and the mover wraps the engine's move
 * checks as a cost function in which 0 means the step is refused. PathSearch then grows a list of
 * nodes, each holding the index of its parent, and the route is read by walking those indexes
 * back. The mover, the search and the node buffer are reused between queries, so a setup has to
 * precede its search. Equal choices draw from the layer's own generator.
 */
#include "MinPath.h"

#include "GameNames.h"
#include "HexGeometry.h"
#include "Item.h"
#include "Leader.h"
#include "Move.h"
#include "Random.h"
#include "Team.h"
#include "VehicleUnit.h"

#include <algorithm>
#include <climits>

namespace
{

constexpr int DirectionCount = 6;
// Stands for the start, which was entered from no hex. It lies just past the direction indexes 0
// to 5, and FaceEntered answers a direction that is no side with the saved facing.
constexpr unsigned char NoDirection = 6;
// A step cost not asked for yet.
constexpr int UnknownCost = INT_MIN;
// No step a choice could take.
constexpr int NoStep = INT_MAX;
// Mines of every kind: the moving side never routes through its own.
constexpr std::uint32_t MineFlags = HexBoobyTrap | HexApMine | HexTankMine | HexTellerMine | HexFlameMine;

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

// The standard heap functions keep the largest element on top, so the comparison is reversed to
// bring up the smallest. Of two steps with total 5 from node 2, direction 1 comes out before
// direction 4. Since no two pushed steps share both node and direction, the order has no ties.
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

// 1 / k for the tie counts of a choice, worked out once: the same values a
// division gives, without the division's wait at every equal candidate.
constexpr int TabledShares = 4096;

const std::array<double, TabledShares>& Shares()
{
    // Built at the first call and shared by later ones. Entry 0 stays 0.0 and is not asked for,
    // because the tie counts start at 2.
    static const std::array<double, TabledShares> shares = [] {
        std::array<double, TabledShares> table{};
        for (int k = 1; k < TabledShares; ++k)
            table[static_cast<std::size_t>(k)] = 1.0 / static_cast<double>(k);
        return table;
    }();
    return shares;
}

double Share(const std::array<double, TabledShares>& shares, int k)
{
    return k < TabledShares ? shares[static_cast<std::size_t>(k)] : 1.0 / static_cast<double>(k);
}

}  // namespace

void PathSearch::Size(int width, int height)
{
    // Negative sizes become 0, which leaves the arrays empty. The product is formed in size_t so
    // that a large map does not overflow int.
    m_width = std::max(0, width);
    m_height = std::max(0, height);
    m_marks.assign(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height), 0);
    m_stamps.assign(m_marks.size(), 0);
    m_nodeAt.assign(m_marks.size(), -1);
    // The stamps are all 0 here and a search raises the stamp before using it, so the first one
    // runs with 1 and finds every cell unvisited.
    m_stamp = 0;
}

void PathSearch::ClearMarks()
{
    std::fill(m_marks.begin(), m_marks.end(), 0);
}

// Marks the hex and appends to two parallel lists: m_entered[i] is the direction by which nodes[i]
// was entered. Both must grow together, since Ask reads them with the same index. The returned
// index serves as the parent of later nodes.
int PathSearch::AddNode(std::vector<PathNode>& nodes, HexPos hex, int cost, int parent, int direction)
{
    m_marks[Cell(hex)] = 1;
    nodes.push_back(PathNode{hex.x, hex.y, cost, parent});
    m_entered.push_back(static_cast<unsigned char>(direction));
    return static_cast<int>(nodes.size()) - 1;
}

int PathSearch::Ask(const StepCost& cost, int node, HexPos to, const std::vector<PathNode>& nodes)
{
    ++m_costCalls;
    const PathNode& from = nodes[static_cast<std::size_t>(node)];
    // The cost may depend on the facing, and the facing comes from the way the hex was entered. A
    // hex gets one node, so the first accepted way in fixes the facing for its onward steps.
    const Direction entered = DirectionFromIndex(m_entered[static_cast<std::size_t>(node)]);
    return cost(NodeHex(from), entered, to);
}

// A cheapest-first search: the waiting step with the lowest total is taken next, and its hex gets
// its final cost when it is added. Nodes are appended after their parents, with the start as node
// 0. A start off the map gives an empty list.
void PathSearch::Reachable(HexPos start, int budget, bool firstMove, const StepCost& cost,
                           std::vector<PathNode>& nodes)
{
    ClearMarks();
    nodes.clear();
    m_entered.clear();
    if (!OnMap(start))
        return;
    AddNode(nodes, start, 0, -1, NoDirection);

    // On a first move the neighbours are added without looking at the budget. With a budget of 2,
    // a neighbour costing 3 is still reachable, while a further step of 1 from it totals 4 and is
    // cut below.
    if (firstMove)
    {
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
            if (c == 0)
                continue;
            heap.push_back(HeapStep{from.cost + c, node, d});
            std::push_heap(heap.begin(), heap.end(), LaterStep);
        }
    };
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
        // A hex can wait in the heap several times, once for each neighbour that offered a step.
        // The cheapest of these has already been taken, so the later ones are dropped.
        if (Visited(next))
            continue;
        // The heap gives totals in rising order, so once one exceeds the budget all the remaining
        // ones do too, and the search can end instead of skipping.
        if (step.total > budget)
            break;
        pushSteps(AddNode(nodes, next, step.total, step.node, step.direction));
    }
}

// Scans the open nodes for the cheapest step into an unvisited hex no farther than bound from the
// target. The result has a node below 0 when there is none. Nodes and directions are visited in
// ascending order, which also fixes the order of the random draws.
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
            // Set before the bound and the cost are looked at. A step that is too far or refused
            // now may be taken later, when the relaxed search widens the bound or asks the other
            // cost, so its node must stay in the list.
            open = true;
            if (Distance(next, target) > bound)
                continue;
            // Six slots per node, so node 3 in direction 2 uses slot 20. A cost is asked for once
            // and then kept, also when it is a refusal. This holds because a node's entry
            // direction does not change during a search.
            int& c = cache[static_cast<std::size_t>(n) * DirectionCount + static_cast<std::size_t>(d)];
            if (c == UnknownCost)
                c = Ask(cost, n, next, nodes);
            if (c == 0)
                continue;
            const int total = from.cost + c;
            if (best.node < 0 || total < best.total)
            {
                best = Candidate{n, d, total};
                // The best so far counts as the first candidate, so the next equal one is offered
                // as the second. A cheaper step starts the count again.
                chooser.Reset(2);
            }
            else if (total == best.total && chooser.Offer())
            {
                best = Candidate{n, d, total};
            }
        }
        // Moves the kept nodes to the front in their old order. Nodes whose neighbours are all
        // visited or off the map drop out for good, because visited hexes stay visited.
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
            // The minimum keeps an earlier, lower cost. After a start of cost 0 at distance 5, a
            // node of cost 3 at distance 4 is chosen but lowest stays 0, so another node at
            // distance 4 with cost 2 does not replace it.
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
    return chosen;
}

// Grows the tree of nodes towards the target and sets end to the target's node or, failing that,
// to the one Nearest picks. With a start off the map or no cost function, nodes stays empty and
// end is -1. The returned bound is 0 when the target was reached.
int PathSearch::FindPath(const Request& request, Random& random, std::vector<PathNode>& nodes, int& end)
{
    ClearMarks();
    nodes.clear();
    m_entered.clear();
    m_open.clear();
    m_normalCosts.clear();
    m_relaxedCosts.clear();
    end = -1;
    int bound = Distance(request.start, request.target);
    if (!OnMap(request.start) || !request.cost)
        return bound;

    auto add = [&](HexPos hex, int cost, int parent, int direction) {
        const int n = AddNode(nodes, hex, cost, parent, direction);
        m_open.push_back(n);
        m_normalCosts.resize(nodes.size() * DirectionCount, UnknownCost);
        m_relaxedCosts.resize(nodes.size() * DirectionCount, UnknownCost);
        return n;
    };

    // Without relaxed steps and limit the bound can only shrink, which lets the faster tree search
    // do the work. It stops as soon as it adds the target, so looking at the last node is enough
    // to tell success.
    if (!request.relaxed && request.stepLimit <= 0)
    {
        bound = FindPathWithoutLimit(request, random, nodes);
        const int last = static_cast<int>(nodes.size()) - 1;
        end = NodeHex(nodes[static_cast<std::size_t>(last)]) == request.target ? last
                                                                               : Nearest(nodes, request.target, random);
        return bound;
    }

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
            // The bound follows the closest hex reached. From a start 5 hexes away, steps to
            // distance 5 or 4 are allowed and 6 is not; once a hex at distance 4 is taken, other
            // hexes at distance 5 are out.
            bound = std::min(bound, d);
        }
        else if (request.relaxed)
        {
            bool stop = false;
            for (int tries = 0; tries < request.relaxedTries && next.node < 0; ++tries)
            {
                // The normal search is stuck, so the other cost function is asked with one more
                // hex of distance. With a bound of 4 the first try allows distance 5; if it fails
                // the bound becomes 5 and the second try allows 6. The costs have their own cache
                // because the two functions can differ for the same step.
                next = Choose(nodes, *request.relaxed, m_relaxedCosts, request.target, bound + 1, random);
                ++steps;
                if (next.node >= 0)
                {
                    const PathNode& from = nodes[static_cast<std::size_t>(next.node)];
                    // Set outright rather than to a minimum: a detour may lead away from the
                    // target, and the following normal steps need the wider bound to go on from
                    // there.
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
        const PathNode from = nodes[static_cast<std::size_t>(next.node)];
        current = add(NeighbourHex(from.x, from.y, DirectionFromIndex(next.direction)), next.total, next.node,
                      next.direction);
        ++steps;
        // Tries count as steps as well, so a relaxed hex uses at least two. With a limit of 99 and
        // no relaxed tries, the search ends after adding 100 hexes beyond the start.
        if (limited && steps > request.stepLimit)
            break;
    }

    if (NodeHex(nodes[static_cast<std::size_t>(current)]) == request.target)
        end = current;
    else
        end = Nearest(nodes, request.target, random);
    return bound;
}

// --- The search without limit ---------------------------------------------------

void PathSearch::ResetTree()
{
    // The tree is an array with the root at 1, the children of i at 2i and 2i + 1, and the leaf of
    // node n at m_leaves + n. A leaf holds the lowest of its node's six step totals, an inner
    // entry the lower of its two children.
    if (m_leaves == 0)
    {
        m_leaves = 1024;
        m_tree.assign(static_cast<std::size_t>(2 * m_leaves), NoStep);
    }
    else if (m_treeNodes > 0)
    {
        // Only the leaves of the last search's nodes and their ancestors
        // hold totals.
        for (int lo = m_leaves, hi = m_leaves + m_treeNodes; lo >= 1; lo >>= 1, hi = (hi + 1) >> 1)
        {
            // Clears one level per pass. With 1024 leaves and 5 nodes these are entries 1024 to
            // 1028, then 512 to 514, then 256 and 257, and so on up to the root. The upper end is
            // rounded up so that a parent with a single used child is included.
            std::fill(m_tree.begin() + lo, m_tree.begin() + hi, NoStep);
            if (lo == 1)
                break;
        }
    }
    m_treeNodes = 0;
}

// Doubles the leaves, which shifts every leaf to a new index, so the inner entries are worked out
// again from the bottom up. The larger tree is kept for later searches.
void PathSearch::GrowTree()
{
    const int leaves = 2 * m_leaves;
    std::vector<int> tree(static_cast<std::size_t>(2 * leaves), NoStep);
    std::copy(m_tree.begin() + m_leaves, m_tree.begin() + m_leaves + m_treeNodes, tree.begin() + leaves);
    for (int i = leaves - 1; i >= 1; --i)
        tree[static_cast<std::size_t>(i)] =
            std::min(tree[static_cast<std::size_t>(2 * i)], tree[static_cast<std::size_t>(2 * i + 1)]);
    m_tree.swap(tree);
    m_leaves = leaves;
}

// Stores a step total, or NoStep to remove it, and carries the node's new minimum up the tree. All
// changes after a node is added must pass through here, or the tree and the totals would disagree.
void PathSearch::SetStepTotal(int node, int direction, int total)
{
    std::array<int, 6>& totals = m_stepTotals[static_cast<std::size_t>(node)];
    totals[static_cast<std::size_t>(direction)] = total;
    const int smallest = std::min({totals[0], totals[1], totals[2], totals[3], totals[4], totals[5]});
    std::size_t at = static_cast<std::size_t>(m_leaves + node);
    if (m_tree[at] == smallest)
        return;
    m_tree[at] = smallest;
    for (at >>= 1; at >= 1; at >>= 1)
    {
        const int value = std::min(m_tree[2 * at], m_tree[2 * at + 1]);
        // An ancestor that keeps its value leaves everything above it unchanged, so the climb can
        // end early.
        if (m_tree[at] == value)
            break;
        m_tree[at] = value;
    }
}

// Returns the lowest node index from "from" on whose smallest total is within the limit, or -1.
// The limit must be below NoStep, or unused leaves would match. With four leaves at 4 to 7, a
// search from node 1 where only node 3 fits goes 5, 2, 3, 6, 7 and returns 3.
int PathSearch::FirstNodeWithin(int from, int limit) const
{
    if (from >= m_treeNodes)
        return -1;
    std::size_t at = static_cast<std::size_t>(m_leaves + from);
    // Up until a subtree to the right holds a total within the limit ...
    while (m_tree[at] > limit)
    {
        while (at & 1)
        {
            if (at == 1)
                return -1;
            at >>= 1;
        }
        ++at;
    }
    // ... then down to its first such leaf.
    while (at < static_cast<std::size_t>(m_leaves))
    {
        at *= 2;
        if (m_tree[at] > limit)
            ++at;
    }
    return static_cast<int>(at) - m_leaves;
}

// Adds a visited hex to all the records of the unlimited search: the stamp, the cell's node index,
// the distance list and a leaf without steps. It then keeps the rule that stored totals lead only
// into unvisited hexes, which is why ChooseInTree needs no check of its own.
int PathSearch::AddSearchNode(std::vector<PathNode>& nodes, HexPos hex, int cost, int parent, int direction,
                              HexPos target)
{
    const int node = static_cast<int>(nodes.size());
    nodes.push_back(PathNode{hex.x, hex.y, cost, parent});
    m_entered.push_back(static_cast<unsigned char>(direction));
    m_stepTotals.push_back({NoStep, NoStep, NoStep, NoStep, NoStep, NoStep});
    if (m_treeNodes == m_leaves)
        GrowTree();
    ++m_treeNodes;
    const std::size_t cell = Cell(hex);
    m_stamps[cell] = m_stamp;
    m_nodeAt[cell] = node;
    const std::size_t distance = static_cast<std::size_t>(Distance(hex, target));
    if (distance >= m_byDistance.size())
        m_byDistance.resize(distance + 1);
    m_byDistance[distance].push_back(node);
    // The hex is visited now: no step of its neighbours leads into it.
    for (int d = 0; d < DirectionCount; ++d)
    {
        const HexPos next = NeighbourHex(hex.x, hex.y, DirectionFromIndex(d));
        if (!OnMap(next) || m_stamps[Cell(next)] != m_stamp)
            continue;
        const int other = m_nodeAt[Cell(next)];
        // The opposite direction is three further round the hex: a neighbour lying in direction 4
        // steps back in direction 1.
        const int back = (d + 3) % DirectionCount;
        if (other != node && m_stepTotals[static_cast<std::size_t>(other)][static_cast<std::size_t>(back)] != NoStep)
            SetStepTotal(other, back, NoStep);
    }
    return node;
}

// Fills in the steps of a newly added node. Steps beyond the bound are not even asked for: in this
// search the bound does not grow, so they could not be chosen later.
void PathSearch::AskSteps(std::vector<PathNode>& nodes, int node, const StepCost& cost, HexPos target, int bound)
{
    const PathNode from = nodes[static_cast<std::size_t>(node)];
    for (int d = 0; d < DirectionCount; ++d)
    {
        const HexPos next = NeighbourHex(from.x, from.y, DirectionFromIndex(d));
        if (!OnMap(next) || m_stamps[Cell(next)] == m_stamp || Distance(next, target) > bound)
            continue;
        const int c = Ask(cost, node, next, nodes);
        if (c != 0)
            SetStepTotal(node, d, from.cost + c);
    }
}

void PathSearch::ShrinkBound(const std::vector<PathNode>& nodes, HexPos target, int from, int to)
{
    // Every node lies at least the old bound away, so only the nodes one
    // hex farther than the new bound or nearer have steps within the old
    // one; of those, the steps beyond the new bound go.
    const std::size_t last = std::min(static_cast<std::size_t>(from) + 1, m_byDistance.size() - 1);
    // When the bound falls from 5 to 4, the nodes at distances 5 and 6 are looked at. Those at 5
    // keep their steps to distance 4 and lose the ones to 5, and those at 6 lose their steps to 5.
    for (std::size_t distance = static_cast<std::size_t>(std::max(0, to + 1)); distance <= last; ++distance)
        for (int node : m_byDistance[distance])
        {
            const PathNode& n = nodes[static_cast<std::size_t>(node)];
            for (int d = 0; d < DirectionCount; ++d)
                if (m_stepTotals[static_cast<std::size_t>(node)][static_cast<std::size_t>(d)] != NoStep &&
                    Distance(NeighbourHex(n.x, n.y, DirectionFromIndex(d)), target) > to)
                    SetStepTotal(node, d, NoStep);
        }
}

// Picks the cheapest stored step, going through nodes and directions in ascending order. That
// order matters, since equal totals consume draws as they are met, and another order would change
// the routes a given seed produces.
PathSearch::Candidate PathSearch::ChooseInTree(Random& random)
{
    Candidate best;
    // The draws of a RandomChoice, made here: an equal candidate replaces
    // the choice when 1 / k exceeds the draw, k counting the candidates met
    // at the best total so far.
    int k = 1;
    const std::array<double, TabledShares>& shares = Shares();
    // A node whose smallest total is above the best so far neither changes
    // the choice nor draws.
    int limit = NoStep - 1;
    const int* leaves = m_tree.data() + m_leaves;
    for (int n = FirstNodeWithin(0, limit); n >= 0;)
    {
        const std::array<int, 6>& totals = m_stepTotals[static_cast<std::size_t>(n)];
        for (int d = 0; d < DirectionCount; ++d)
        {
            const int total = totals[static_cast<std::size_t>(d)];
            if (total == NoStep)
                continue;
            if (best.node < 0 || total < best.total)
            {
                best = Candidate{n, d, total};
                k = 2;
            }
            else if (total == best.total)
            {
                const double x = random.Next();
                // For totals 7, 5, 5, 5 the first 5 replaces the 7 without a draw, the second wins
                // with a chance of 1/2 and the third with 1/3. With even draws each of the three
                // equal steps ends up chosen one time in three.
                if (Share(shares, k) > x)
                    best = Candidate{n, d, total};
                ++k;
            }
        }
        limit = best.total;
        // The next node often qualifies itself: no walk through the tree.
        ++n;
        if (n < m_treeNodes && leaves[n] <= limit)
            continue;
        n = FirstNodeWithin(n, limit);
    }
    return best;
}

int PathSearch::FindPathWithoutLimit(const Request& request, Random& random, std::vector<PathNode>& nodes)
{
    // Raising the stamp makes all cells unvisited without clearing the map. When the counter wraps
    // to 0, old stamps could match again, so they are wiped and counting restarts at 1.
    if (++m_stamp == 0)
    {
        std::fill(m_stamps.begin(), m_stamps.end(), 0);
        m_stamp = 1;
    }
    ResetTree();
    m_stepTotals.clear();
    for (std::vector<int>& list : m_byDistance)
        list.clear();

    const HexPos target = request.target;
    int bound = Distance(request.start, target);
    int current = AddSearchNode(nodes, request.start, 0, -1, NoDirection, target);
    // Every pass adds a hex not visited before: bounded by the map.
    while (!(NodeHex(nodes[static_cast<std::size_t>(current)]) == target))
    {
        AskSteps(nodes, current, *request.cost, target, bound);
        const Candidate next = ChooseInTree(random);
        if (next.node < 0)
            break;
        const PathNode from = nodes[static_cast<std::size_t>(next.node)];
        const HexPos hex = NeighbourHex(from.x, from.y, DirectionFromIndex(next.direction));
        const int d = Distance(hex, target);
        if (d < bound)
        {
            // Done before the new hex is added, while the stored steps still belong to the old
            // bound. AskSteps then works with the new one in the next pass.
            ShrinkBound(nodes, target, bound, d);
            bound = d;
        }
        current = AddSearchNode(nodes, hex, next.total, next.node, next.direction, target);
    }
    return bound;
}

// Follows the parents from end to the start and prepends, so the path runs from start to end with
// both included. An end outside the list gives an empty path.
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
        path.Prepend(HexPos(node.x, node.y));
        if (node.parent == -1)
            return;
        if (node.parent < 0 || static_cast<std::size_t>(node.parent) >= nodes.size())
            break;
        at = node.parent;
    }
    path.Clear();
}

// --- The mover ------------------------------------------------------------------

PathMover::PathMover() = default;
PathMover::~PathMover() = default;
PathMover::PathMover(PathMover&&) noexcept = default;
PathMover& PathMover::operator=(PathMover&&) noexcept = default;

void PathMover::Clear()
{
    *this = PathMover();
}

// Makes a bare item of the given kind when no real counter leads the move; a kind other than
// vehicle or leader becomes a team. The representative is built on a raw pointer to it, so the
// mover has to own the item for as long as the counter is used.
void PathMover::UsePlaceholder(int kind, int nationality)
{
    m_placeholder.reset();
    if (kind == KindVehicle)
        m_placeholder = std::make_unique<VehicleUnit>(nationality, nullptr);
    else if (kind == KindLeader)
        m_placeholder = std::make_unique<Leader>(nationality, nullptr);
    else
        m_placeholder = std::make_unique<Team>(nationality, nullptr);
    m_representative = Counter(m_placeholder.get());
    m_representative.SetFacing(Direction());
    m_savedFacing = Direction();
}

// Takes from the selection what the move checks need: count, stacking value, cost factor, riders
// and a representative counter. It must run before Reachable or Find. If the start is off the map
// or no selected counter is other than a weapon, a placeholder team stands in.
void PathMover::SetupForCounters(const Move& engine, HexPos start, const Selection& selection, bool staysDown)
{
    m_start = start;
    m_target = HexPos();
    m_selectionCount = 0;
    m_selectionStacking = 0;
    m_costFactor = 1.0;
    m_riders = false;
    m_budget = 0;
    const int nationality =
        engine.Contains(start.x, start.y) ? engine.HexNationality(start.x, start.y) : NoNationality;
    m_movingSide = SideOfNationality(nationality);
    const ListNode<Counter>* lead = nullptr;
    if (engine.Contains(start.x, start.y))
    {
        const std::vector<ListNode<Counter>*> nodes = selection.Nodes(engine.StackAt(start.x, start.y));
        m_selectionCount = static_cast<int>(nodes.size());
        m_selectionStacking = engine.SelectedStackValue(start.x, start.y, selection.Data(), selection.Count());
        // The first counter that is no weapon represents the group. Weapons still count in the
        // selection's number and stacking value.
        for (const ListNode<Counter>* node : nodes)
            if (!node->value.IsWeapon())
            {
                lead = node;
                break;
            }
    }
    if (lead)
    {
        m_placeholder.reset();
        m_representative = lead->value;
        // Changes the mover's copy; the counter in the stack keeps its status.
        if (!staysDown)
            m_representative.ClearStatus(Counter::OnGround);
        m_savedFacing = m_representative.Facing();
        m_costFactor = engine.SkisFactor(lead) * engine.OverloadFactor(lead);
        m_riders = engine.HasRiders(lead);
    }
    else
    {
        UsePlaceholder(KindTeam, nationality);
    }
    // Worked out last, because the allowance is asked for the representative as prepared above.
    // Reachable uses this budget; the route searches do not look at it.
    m_budget = engine.Allowance(m_representative) - m_representative.Spent();
}

// Prepares a search for a kind of unit instead of placed counters, as a single unit without
// stacking, riders or extra cost. The nationality comes from the start hex and, if that has none,
// from the item. The budget stays 0, so this setup suits the route searches and not Reachable.
void PathMover::SetupForKind(const Move& engine, HexPos start, const UnitItem* item)
{
    m_start = start;
    m_target = HexPos();
    int nationality = engine.Contains(start.x, start.y) ? engine.HexNationality(start.x, start.y) : NoNationality;
    if (!IsNationality(nationality) && item)
        nationality = item->Nationality();
    UsePlaceholder(item ? item->Kind() : KindTeam, nationality);
    m_selectionCount = 1;
    m_selectionStacking = 0;
    m_costFactor = 1.0;
    m_riders = false;
    m_budget = 0;
    m_movingSide = SideOfNationality(nationality);
}

void PathMover::FaceEntered(Direction entered)
{
    m_representative.SetFacing(entered.IsSide() ? entered : m_savedFacing);
}

// Refuses a hex that shows an active unit of the side not to move, then leaves the rest to the
// engine's move check. Units the hex does not show are not ruled out here.
int PathMover::ReachCost(Move& engine, HexPos from, Direction entered, HexPos to)
{
    FaceEntered(entered);
    const int notMoving = OtherSide(engine.Side());
    if (IsSide(notMoving) && engine.ShowsUnits(to.x, to.y) && engine.HexHasActiveUnit(to.x, to.y) &&
        SideOfNationality(engine.HexNationality(to.x, to.y)) == notMoving)
        return 0;
    return engine.CheckMoveInto(m_representative, from, to, m_selectionCount, m_selectionStacking, m_costFactor,
                                m_riders);
}

int PathMover::PathCost(Move& engine, HexPos from, Direction entered, HexPos to)
{
    FaceEntered(entered);
    // The target is judged by its terrain alone, so a route may end on a hex that the full move
    // check would refuse, for instance because of who stands there.
    if (to == m_target)
        return engine.CheckTerrainEntry(m_representative, from, to, m_selectionCount, m_selectionStacking,
                                        m_costFactor, m_riders);
    const bool known = IsSide(m_movingSide);
    if (known && engine.HasHexFlags(to.x, to.y, MineFlags) && engine.FortificationOwner(to.x, to.y) == m_movingSide)
        return 0;
    int cost = engine.CheckMoveInto(m_representative, from, to, m_selectionCount, m_selectionStacking, m_costFactor,
                                    m_riders);
    // Makes obstacles the moving side owns or has spotted unattractive without closing them to
    // units on foot: a step of 2 counts as 6, so a detour of up to 5 is cheaper. Other obstacles
    // do not affect the route.
    if (cost != 0 && known && engine.HasHexFlags(to.x, to.y, HexObstacles) && !m_representative.IsVehicle() &&
        (engine.FortificationOwner(to.x, to.y) == m_movingSide || engine.Units::Spotted(m_movingSide, to.x, to.y) != 0))
        cost *= 3;
    return cost;
}

// The fallback for a stuck search. A step the move check allows keeps its cost, without the mine
// ban and the obstacle factor of PathCost; a refused one is tried again on terrain alone, with no
// stacking, riders or cost factor. Such a path can therefore cross hexes that cannot be entered at
// the moment.
int PathMover::RelaxedCost(Move& engine, HexPos from, Direction entered, HexPos to)
{
    FaceEntered(entered);
    if (!(to == m_target))
    {
        const int cost = engine.CheckMoveInto(m_representative, from, to, m_selectionCount, m_selectionStacking,
                                              m_costFactor, m_riders);
        if (cost != 0)
            return cost;
    }
    return engine.CheckTerrainEntry(m_representative, from, to, 0, 0, 1.0, false);
}

void PathMover::Reachable(Move& engine, PathSearch& search, HexPos start, std::vector<PathNode>& nodes)
{
    const PathSearch::StepCost cost = [&](HexPos from, Direction entered, HexPos to) {
        return ReachCost(engine, from, entered, to);
    };
    search.Reachable(start, m_budget, FirstMove(), cost, nodes);
}

int PathMover::Find(Move& engine, PathSearch& search, Random& random, HexPos start, HexPos target, bool limited,
                    std::vector<PathNode>& nodes, List<HexPos>& path)
{
    // Must be set before the search starts: the setup cleared it, and both cost functions compare
    // hexes with it.
    m_target = target;
    const PathSearch::StepCost cost = [&](HexPos from, Direction entered, HexPos to) {
        return PathCost(engine, from, entered, to);
    };
    const PathSearch::StepCost relaxed = [&](HexPos from, Direction entered, HexPos to) {
        return RelaxedCost(engine, from, entered, to);
    };
    PathSearch::Request request;
    request.start = start;
    request.target = target;
    request.cost = &cost;
    // The request holds pointers to the two local functions, which is enough because FindPath uses
    // them during the call and keeps neither.
    request.relaxed = limited ? &relaxed : nullptr;
    request.stepLimit = limited ? 99 : 0;
    int end = -1;
    // This is the bound, not the length of the path. Failed relaxed tries raise it, so after a
    // limited search it can exceed the distance of the hex where the path ends.
    const int left = search.FindPath(request, random, nodes, end);
    PathSearch::Trace(nodes, end, path);
    return left;
}

// --- The layer ------------------------------------------------------------------

MinPath::MinPath() : m_pathRandom(std::make_unique<StreamRandom>(StreamPathTies))
{
    m_search.Size(Width(), Height());
}

MinPath::~MinPath() = default;
MinPath::MinPath(MinPath&&) noexcept = default;
MinPath& MinPath::operator=(MinPath&&) noexcept = default;

bool MinPath::Load()
{
    const bool loaded = Scenario::Load();
    // The search arrays follow the map size as it stands after the base layer's read, also when
    // that read failed.
    m_search.Size(Width(), Height());
    return loaded;
}

void MinPath::ResetSearch()
{
    // Drops the counter and item of the last search before the callers go on to the base layer's
    // read or reset.
    m_mover.Clear();
    m_nodes.clear();
    // A fresh chooser from the seed provider: the ties of a battle never
    // depend on the searches made before it was read.
    m_pathRandom = std::make_unique<StreamRandom>(StreamPathTies);
}

bool MinPath::StartScenario(std::istream& in, std::uint32_t ruleFlags)
{
    ResetSearch();
    return Scenario::StartScenario(in, ruleFlags);
}

bool MinPath::ReadScenarioFile(std::istream& in, bool upgrade)
{
    ResetSearch();
    return Scenario::ReadScenarioFile(in, upgrade);
}

bool MinPath::ReadBattleFile(std::istream& in)
{
    ResetSearch();
    return Scenario::ReadBattleFile(in);
}

void MinPath::Reset()
{
    ResetSearch();
    Scenario::Reset();
}

// Lists the reachable hexes with their costs, the start first. The counters are taken as staying
// down if they are on the ground. A start off the map leaves the list empty.
void MinPath::ReachableHexes(HexPos start, const Selection& selection, List<PathNode>& nodes)
{
    nodes.Clear();
    if (!Contains(start.x, start.y))
        return;
    m_mover.SetupForCounters(*this, start, selection, true);
    m_mover.Reachable(*this, m_search, start, m_nodes);
    // The order must be kept: the parent values are positions in this list, and TracePath looks
    // them up that way.
    for (const PathNode& node : m_nodes)
        nodes.Append(node);
}

// Reads a route out of the list made by ReachableHexes. It is empty when "to" is not in the list
// or "from" is not among its ancestors.
void MinPath::TracePath(List<HexPos>& path, const List<PathNode>& nodes, HexPos from, HexPos to)
{
    path.Clear();
    std::vector<const PathNode*> list;
    for (const ListNode<PathNode>* n = nodes.First(); n; n = n->next)
        list.push_back(&n->value);
    std::size_t at = list.size();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i]->x == to.x && list[i]->y == to.y)
        {
            at = i;
            break;
        }
    if (at == list.size())
        return;
    // A chain longer than the list loops without reaching "from".
    for (std::size_t walked = 0; walked < list.size(); ++walked)
    {
        const PathNode& node = *list[at];
        path.Prepend(HexPos(node.x, node.y));
        // The walk ends at "from" and not at the root, so a route can also begin at a hex part of
        // the way along.
        if (node.x == from.x && node.y == from.y)
            return;
        if (node.parent < 0 || static_cast<std::size_t>(node.parent) >= list.size())
            break;
        at = static_cast<std::size_t>(node.parent);
    }
    path.Clear();
}

int MinPath::Find(HexPos start, HexPos target, List<HexPos>& path, bool limited)
{
    return m_mover.Find(*this, m_search, *m_pathRandom, start, target, limited, m_nodes, path);
}

// The unlimited search: if the target cannot be reached, the path leads to the hex Nearest chose.
// A start off the map gives an empty path and the plain distance.
int MinPath::FindPath(HexPos start, HexPos target, const Selection& selection, List<HexPos>& path, bool staysDown)
{
    path.Clear();
    if (!Contains(start.x, start.y))
        return HexDistance(start.x, start.y, target.x, target.y);
    m_mover.SetupForCounters(*this, start, selection, staysDown);
    return Find(start, target, path, false);
}

// Differs from FindPath in the last argument, which adds the relaxed steps and the step limit. It
// can get past hexes closed at the moment, where FindPath would stop short.
int MinPath::FindPathLimited(HexPos start, HexPos target, const Selection& selection, List<HexPos>& path,
                             bool staysDown)
{
    path.Clear();
    if (!Contains(start.x, start.y))
        return HexDistance(start.x, start.y, target.x, target.y);
    m_mover.SetupForCounters(*this, start, selection, staysDown);
    return Find(start, target, path, true);
}

int MinPath::FindPathForKind(HexPos start, HexPos target, const UnitItem* item, List<HexPos>& path)
{
    path.Clear();
    if (!Contains(start.x, start.y))
        return HexDistance(start.x, start.y, target.x, target.y);
    m_mover.SetupForKind(*this, start, item);
    return Find(start, target, path, false);
}
