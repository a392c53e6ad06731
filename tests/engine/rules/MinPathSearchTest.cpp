// The searches of the path-search layer on maps of step costs given in the
// test: reachable hexes against the plain reference form, paths with their
// draws, the limited search's node cap and relaxation, tracing.

#include "HexGeometry.h"
#include "MinPath.h"
#include "MinPathReference.h"
#include "Random.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{

// A generator whose draws are listed by the test; a draw past the list fails.
class ListedDraws : public Random
{
public:
    explicit ListedDraws(std::vector<double> draws = {}) : m_draws(std::move(draws)) {}
    double Next() override
    {
        if (m_next >= m_draws.size())
        {
            ADD_FAILURE() << "a draw beyond the " << m_draws.size() << " listed ones";
            ++m_next;
            return 0.0;
        }
        return m_draws[m_next++];
    }
    std::size_t Used() const { return m_next; }
    std::size_t Listed() const { return m_draws.size(); }

private:
    std::vector<double> m_draws;
    std::size_t m_next = 0;
};

// Entry costs per hex (0: cannot be entered), plus one for a step that turns
// back across the side the node was entered by (the facing matters).
struct CostMap
{
    CostMap(int w, int h, int cost) : width(w), height(h), entry(static_cast<std::size_t>(w * h), cost) {}

    int& At(int x, int y) { return entry[static_cast<std::size_t>(x * height + y)]; }
    int At(int x, int y) const { return entry[static_cast<std::size_t>(x * height + y)]; }

    int Step(HexPos from, Direction entered, HexPos to) const
    {
        const int c = At(to.x, to.y);
        if (c == 0)
            return 0;
        if (entered.IsSide() && Direction(from.x, from.y, to.x, to.y) == entered.Opposite())
            return c + 1;
        return c;
    }

    int width;
    int height;
    std::vector<int> entry;
};

std::vector<PathNode> Reachable(const CostMap& map, HexPos start, int budget, bool firstMove)
{
    PathSearch search;
    search.Size(map.width, map.height);
    std::vector<PathNode> nodes;
    search.Reachable(start, budget, firstMove,
                     [&](HexPos from, Direction entered, HexPos to) { return map.Step(from, entered, to); }, nodes);
    return nodes;
}

std::vector<PathNode> AsNodes(const std::vector<reference::ReachNode>& plain)
{
    std::vector<PathNode> nodes;
    for (const reference::ReachNode& n : plain)
        nodes.push_back(PathNode{n.x, n.y, n.cost, n.parent});
    return nodes;
}

std::vector<PathNode> PlainReachable(const CostMap& map, HexPos start, int budget, bool firstMove)
{
    return AsNodes(reference::ReachableHexes(
        map.width, map.height, start, budget, firstMove,
        [&](HexPos from, Direction entered, HexPos to) { return map.Step(from, entered, to); }));
}

std::string Hexes(const List<HexPos>& path)
{
    std::ostringstream text;
    for (const ListNode<HexPos>* n = path.First(); n; n = n->next)
        text << '(' << n->value.x << ',' << n->value.y << ')';
    return text.str();
}

struct PathResult
{
    int left = 0;
    std::vector<PathNode> nodes;
    int end = -1;
    std::string path;
};

PathResult FindPath(const CostMap& map, HexPos start, HexPos target, Random& random, const CostMap* relaxed = nullptr,
                    int stepLimit = 0)
{
    PathSearch search;
    search.Size(map.width, map.height);
    const PathSearch::StepCost cost = [&](HexPos from, Direction entered, HexPos to) {
        return map.Step(from, entered, to);
    };
    const PathSearch::StepCost relaxedCost = [&](HexPos from, Direction entered, HexPos to) {
        return relaxed->Step(from, entered, to);
    };
    PathSearch::Request request;
    request.start = start;
    request.target = target;
    request.cost = &cost;
    request.relaxed = relaxed ? &relaxedCost : nullptr;
    request.stepLimit = stepLimit;
    PathResult result;
    result.left = search.FindPath(request, random, result.nodes, result.end);
    List<HexPos> path;
    PathSearch::Trace(result.nodes, result.end, path);
    result.path = Hexes(path);
    return result;
}

// Draws from a seeded generator or, with a script, the script's fractions
// over and over; every draw is kept, so that two searches can be compared
// draw by draw.
class RecordedDraws : public Random
{
public:
    explicit RecordedDraws(std::uint32_t seed, std::vector<double> script = {})
        : m_random(seed), m_script(std::move(script))
    {
    }
    double Next() override
    {
        const double draw = m_script.empty() ? m_random.Next() : m_script[made.size() % m_script.size()];
        made.push_back(draw);
        return draw;
    }
    std::vector<double> made;

private:
    RandomSC m_random;
    std::vector<double> m_script;
};

// The plain form's search, as the fast form's result.
PathResult PlainFindPath(const CostMap& map, HexPos start, HexPos target, Random& random,
                         const CostMap* relaxed = nullptr)
{
    const reference::ReachStepCost cost = [&](HexPos from, Direction entered, HexPos to) {
        return map.Step(from, entered, to);
    };
    const reference::ReachStepCost relaxedCost = [&](HexPos from, Direction entered, HexPos to) {
        return relaxed->Step(from, entered, to);
    };
    const reference::PathRun run = reference::FindPath(map.width, map.height, start, target, cost, random,
                                                       relaxed != nullptr, relaxed ? &relaxedCost : nullptr);
    PathResult result;
    result.left = run.left;
    result.nodes = AsNodes(run.nodes);
    result.end = run.end;
    List<HexPos> path;
    for (const HexPos& h : run.path)
        path.Append(h);
    result.path = Hexes(path);
    return result;
}

}  // namespace

TEST(MinPathReachable, HeapFormGivesThePlainFormsNodeListsOnRandomMaps)
{
    RandomSC random(20240611u);
    auto below = [&](int n) { return static_cast<int>(random.Next() * n); };
    for (int map = 0; map < 50; ++map)
    {
        CostMap costs(12, 10, 1);
        for (int& c : costs.entry)
            c = below(6);  // 0 blocks; 1..5 costs, so totals tie often
        const HexPos start(below(12), below(10));
        for (int budget : {0, 2, 5, 9, 40})
            for (bool firstMove : {false, true})
                ASSERT_EQ(Reachable(costs, start, budget, firstMove), PlainReachable(costs, start, budget, firstMove))
                    << "map " << map << " start (" << start.x << "," << start.y << ") budget " << budget
                    << (firstMove ? " first move" : "");
    }
}

TEST(MinPathReachable, FirstMoveOffersEveryEnterableNeighbourWhateverTheBudget)
{
    CostMap costs(5, 5, 7);
    costs.At(2, 1) = 0;  // Up of (2, 2) cannot be entered
    const std::vector<PathNode> nodes = Reachable(costs, HexPos(2, 2), 3, true);
    ASSERT_EQ(nodes.size(), 6u);
    EXPECT_EQ(nodes[0], (PathNode{2, 2, 0, -1}));
    // UpR, DnR, Dn, DnL, UpL of an even column, each at its own cost.
    EXPECT_EQ(nodes[1], (PathNode{3, 2, 7, 0}));
    EXPECT_EQ(nodes[2], (PathNode{3, 3, 7, 0}));
    EXPECT_EQ(nodes[3], (PathNode{2, 3, 7, 0}));
    EXPECT_EQ(nodes[4], (PathNode{1, 3, 7, 0}));
    EXPECT_EQ(nodes[5], (PathNode{1, 2, 7, 0}));

    EXPECT_EQ(Reachable(costs, HexPos(2, 2), 3, false), (std::vector<PathNode>{{2, 2, 0, -1}}));
}

TEST(MinPathReachable, EachHexAtItsLowestTotalWithTiesToTheEarlierNodeAndDirection)
{
    // 2 x 3, every hex cost 1 but (0, 1) cost 5. From (0, 0): UpR (1, 0),
    // DnR (1, 1) and Dn (0, 1).
    CostMap costs(2, 3, 1);
    costs.At(0, 1) = 5;
    const std::vector<PathNode> nodes = Reachable(costs, HexPos(0, 0), 10, false);
    const std::vector<PathNode> expected = {
        {0, 0, 0, -1},
        {1, 0, 1, 0},  // ties with (1, 1): the lower direction first
        {1, 1, 1, 0},  // start -> (1, 1) at 1 beats (1, 0) -> (1, 1) at 2
        {1, 2, 2, 2},
        {0, 2, 3, 3},  // through (1, 2), cheaper than through (0, 1)
        {0, 1, 5, 0},  // the direct step at 5 beats 6 through (1, 1)
    };
    EXPECT_EQ(nodes, expected);
    EXPECT_EQ(nodes, PlainReachable(costs, HexPos(0, 0), 10, false));
    // A budget of 4 stops before the 5.
    EXPECT_EQ(Reachable(costs, HexPos(0, 0), 4, false),
              std::vector<PathNode>(expected.begin(), expected.begin() + 5));
}

TEST(MinPathReachable, StartOffTheMapGivesNoNodes)
{
    CostMap costs(4, 4, 1);
    EXPECT_TRUE(Reachable(costs, HexPos(4, 0), 10, true).empty());
    EXPECT_TRUE(Reachable(costs, HexPos(-1, -1), 10, true).empty());
}

TEST(MinPathFind, SingleCandidatesTakeNoDraws)
{
    CostMap costs(1, 5, 2);
    ListedDraws draws;
    const PathResult r = FindPath(costs, HexPos(0, 4), HexPos(0, 0), draws);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.path, "(0,4)(0,3)(0,2)(0,1)(0,0)");
    EXPECT_EQ(r.nodes.back().cost, 8);
    EXPECT_EQ(draws.Used(), 0u);
}

TEST(MinPathFind, EqualCandidatesDrawOnceEachInScanOrder)
{
    // 2 x 2, all cost 1, from (0,0) to (1,1). First choice: (1,0), (1,1) and
    // (0,1) all total 1: two draws (1/2 against .9 keeps (1,0); 1/3 against
    // .2 takes (0,1)). Second choice: start -> (1,0) total 1, start -> (1,1)
    // total 1 (one draw), (0,1) -> (1,1) total 2 (worse: no draw).
    CostMap costs(2, 2, 1);
    struct Row
    {
        std::vector<double> draws;
        std::string path;
        std::size_t nodes;
    };
    const Row rows[] = {
        {{0.9, 0.2, 0.1}, "(0,0)(1,1)", 3},
        {{0.9, 0.2, 0.9}, "(0,0)(1,1)", 4},  // (1,0) kept, then start -> (1,1) alone
        {{0.1, 0.9}, "(0,0)(1,1)", 2},       // (1,1) taken at the first choice
    };
    for (const Row& row : rows)
    {
        ListedDraws draws(row.draws);
        const PathResult r = FindPath(costs, HexPos(0, 0), HexPos(1, 1), draws);
        EXPECT_EQ(r.left, 0);
        EXPECT_EQ(r.path, row.path);
        EXPECT_EQ(r.nodes.size(), row.nodes);
        EXPECT_EQ(draws.Used(), draws.Listed());
    }
}

TEST(MinPathFind, NeverStepsFartherFromTheTargetThanTheNearestHexReached)
{
    // A wall between start and target with a gap that needs a step away
    // from the target: the plain search cannot take it and ends at the
    // nearest hex it reached.
    CostMap costs(7, 7, 1);
    for (int x = 0; x < 7; ++x)
        if (x != 6)
            costs.At(x, 3) = 0;
    RandomSC random(7u);
    const PathResult r = FindPath(costs, HexPos(1, 6), HexPos(1, 0), random);
    EXPECT_GT(r.left, 0);
    ASSERT_GE(r.end, 0);
    const PathNode& last = r.nodes[static_cast<std::size_t>(r.end)];
    EXPECT_EQ(HexDistance(last.x, last.y, 1, 0), r.left);
    for (const PathNode& n : r.nodes)
        EXPECT_GE(HexDistance(n.x, n.y, 1, 0), r.left);
}

TEST(MinPathFind, EnclosedTargetGivesTheDistanceLeftAndThePathToTheFirstNearestNode)
{
    CostMap costs(9, 9, 1);
    for (Direction d = Direction::Up; d.IsValid(); d = d.Next())
    {
        const HexPos h = NeighbourHex(4, 4, d);
        costs.At(h.x, h.y) = 0;
    }
    RandomSC random(99u);
    const PathResult r = FindPath(costs, HexPos(4, 8), HexPos(4, 4), random);
    EXPECT_EQ(r.left, 2);
    ASSERT_GE(r.end, 0);
    // Every later node at distance 2 costs more than the start's 0, so the
    // first node at that distance is the end.
    int first = -1;
    for (std::size_t i = 0; i < r.nodes.size() && first < 0; ++i)
        if (HexDistance(r.nodes[i].x, r.nodes[i].y, 4, 4) == 2)
            first = static_cast<int>(i);
    EXPECT_EQ(r.end, first);
    EXPECT_FALSE(r.path.empty());
    EXPECT_EQ(r.path.substr(0, 5), "(4,8)");
}

TEST(MinPathFind, NoStepPossibleGivesTheStartAlone)
{
    CostMap costs(3, 3, 0);
    ListedDraws draws;
    const PathResult r = FindPath(costs, HexPos(1, 1), HexPos(1, 0), draws);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.path, "(1,1)");
    EXPECT_EQ(draws.Used(), 0u);
}

TEST(MinPathFind, LimitedSearchAddsTheStartAndAtMostAHundredNodes)
{
    CostMap costs(1, 200, 1);
    ListedDraws draws;
    const PathResult r = FindPath(costs, HexPos(0, 199), HexPos(0, 0), draws, &costs, 99);
    EXPECT_EQ(r.nodes.size(), 101u);
    EXPECT_EQ(r.left, 99);
    EXPECT_EQ(r.nodes.back().y, 99);

    // Without the limit the whole strip is walked.
    ListedDraws none;
    EXPECT_EQ(FindPath(costs, HexPos(0, 199), HexPos(0, 0), none).left, 0);
}

TEST(MinPathFind, LimitedSearchRelaxesThroughWhatTheNormalCostRefuses)
{
    // A strip with a hex the normal cost refuses and the relaxed cost
    // allows: the plain search stops before it, the limited one passes.
    CostMap normal(1, 8, 1);
    normal.At(0, 4) = 0;
    CostMap relaxed(1, 8, 3);
    ListedDraws draws;
    const PathResult plain = FindPath(normal, HexPos(0, 7), HexPos(0, 0), draws);
    EXPECT_EQ(plain.left, 5);
    EXPECT_EQ(plain.path, "(0,7)(0,6)(0,5)");

    const PathResult limited = FindPath(normal, HexPos(0, 7), HexPos(0, 0), draws, &relaxed, 99);
    EXPECT_EQ(limited.left, 0);
    EXPECT_EQ(limited.path, "(0,7)(0,6)(0,5)(0,4)(0,3)(0,2)(0,1)(0,0)");
    EXPECT_EQ(limited.nodes[3].cost, 2 + 3);
    EXPECT_EQ(draws.Used(), 0u);
}

TEST(MinPathFind, RelaxedChoicesGiveUpAfterTenTriesAndRaiseTheBound)
{
    // Nothing can be entered, relaxed or not: ten relaxed tries, each
    // raising the bound by one.
    CostMap blocked(1, 5, 0);
    ListedDraws draws;
    const PathResult r = FindPath(blocked, HexPos(0, 4), HexPos(0, 0), draws, &blocked, 99);
    EXPECT_EQ(r.left, 4 + 10);
    EXPECT_EQ(r.path, "(0,4)");
}

TEST(MinPathFind, SameDrawsGiveTheSamePath)
{
    CostMap costs(20, 20, 1);
    RandomSC a(5u), b(5u);
    const PathResult first = FindPath(costs, HexPos(0, 0), HexPos(19, 19), a);
    const PathResult second = FindPath(costs, HexPos(0, 0), HexPos(19, 19), b);
    EXPECT_EQ(first.left, 0);
    EXPECT_EQ(first.path, second.path);
    EXPECT_EQ(first.nodes, second.nodes);
    EXPECT_EQ(a.Seed(), b.Seed());
}

TEST(MinPathTrace, FollowsParentsAndEmptiesABrokenOrLoopingChain)
{
    List<HexPos> path;
    const std::vector<PathNode> nodes = {{0, 0, 0, -1}, {0, 1, 1, 0}, {1, 1, 2, 1}};
    PathSearch::Trace(nodes, 2, path);
    EXPECT_EQ(Hexes(path), "(0,0)(0,1)(1,1)");

    PathSearch::Trace(nodes, 3, path);
    EXPECT_TRUE(path.IsEmpty());
    PathSearch::Trace({{0, 0, 0, -1}, {0, 1, 1, 5}}, 1, path);
    EXPECT_TRUE(path.IsEmpty());
    PathSearch::Trace({{0, 0, 0, 1}, {0, 1, 1, 0}}, 1, path);
    EXPECT_TRUE(path.IsEmpty());
}

// The path search against the plain form on random maps: the same nodes in
// the same order, the same end, path and distance left, and the same draws.
// Costs 1..3 (and uniform costs) tie often; walls of cost 0 make the search
// stop short and trace from the nearest node; the limited search relaxes
// through them. Seeded and scripted draws.
TEST(MinPathFind, FastFormGivesThePlainFormsNodesDrawsAndDistanceOnRandomMaps)
{
    RandomSC random(20261216u);
    auto below = [&](int n) { return static_cast<int>(random.Next() * n); };
    struct Shape
    {
        int width, height, costs, walls;
    };
    const Shape shapes[] = {{12, 10, 3, 10}, {12, 10, 1, 0}, {12, 10, 1, 25}, {30, 24, 3, 15}, {1, 9, 2, 20},
                            {9, 1, 2, 0}};
    const std::vector<std::vector<double>> scripts = {{}, {0.99}, {0.0}, {0.3, 0.7, 0.05, 0.5}};
    int draws = 0;
    int reached = 0;
    int short_ = 0;
    for (int map = 0; map < 600; ++map)
    {
        const Shape& shape = shapes[map % 6];
        CostMap costs(shape.width, shape.height, 1);
        CostMap relaxed(shape.width, shape.height, 1);
        for (std::size_t i = 0; i < costs.entry.size(); ++i)
        {
            costs.entry[i] = below(100) < shape.walls ? 0 : 1 + below(shape.costs);
            relaxed.entry[i] = below(100) < shape.walls / 2 ? 0 : 2 + below(3);
        }
        const HexPos start(below(shape.width), below(shape.height));
        const HexPos target(below(shape.width), below(shape.height));
        const bool limited = map % 3 == 0;
        const std::vector<double>& script = scripts[static_cast<std::size_t>(map / 6) % scripts.size()];
        RecordedDraws fastDraws(static_cast<std::uint32_t>(map), script);
        RecordedDraws plainDraws(static_cast<std::uint32_t>(map), script);
        const PathResult fast = FindPath(costs, start, target, fastDraws, limited ? &relaxed : nullptr,
                                         limited ? 99 : 0);
        const PathResult plain = PlainFindPath(costs, start, target, plainDraws, limited ? &relaxed : nullptr);
        const std::string where = "map " + std::to_string(map) + " from (" + std::to_string(start.x) + "," +
                                  std::to_string(start.y) + ") to (" + std::to_string(target.x) + "," +
                                  std::to_string(target.y) + (limited ? ") limited" : ")");
        ASSERT_EQ(fast.nodes, plain.nodes) << where;
        ASSERT_EQ(fast.end, plain.end) << where;
        ASSERT_EQ(fast.path, plain.path) << where;
        ASSERT_EQ(fast.left, plain.left) << where;
        ASSERT_EQ(fastDraws.made, plainDraws.made) << where;
        draws += static_cast<int>(fastDraws.made.size());
        (fast.left == 0 ? reached : short_) += 1;
    }
    // The maps show ties, reached targets and searches that stop short.
    EXPECT_GT(draws, 5000);
    EXPECT_GT(reached, 200);
    EXPECT_GT(short_, 50);
}
