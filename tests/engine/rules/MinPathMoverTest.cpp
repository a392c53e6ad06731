// The searches with the movement rules' step costs: the representative of a
// selection, reachable hexes against the plain form on random maps, closed
// enemy hexes, own and enemy mines, obstacles, enclosed targets, the limited
// search, selections of weapons and movers of a kind.

#include "MoveTestEngine.h"

#include "HexGeometry.h"
#include "MinPath.h"
#include "MinPathReference.h"
#include "Random.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

using movetest::MapFile;
using movetest::Sel;
using movetest::TestEngine;

namespace
{

// The test engine with hexes whose units the viewer does not see.
class FogEngine : public TestEngine
{
public:
    // A hex listed in hidden is answered false without asking the base class; any other hex gets
    // the base's own answer, so with an empty set this engine behaves just like TestEngine.
    bool ShowsUnits(int x, int y) const override
    {
        return hidden.count({x, y}) == 0 && TestEngine::ShowsUnits(x, y);
    }
    // Coordinates as (x, y) pairs. The set is looked up at each call, so a hex may be added after
    // its units are placed, as long as that is before the search.
    std::set<std::pair<int, int>> hidden;
};

// Writes the path from its first hex to its last, as in "(2,3)(2,2)"; an empty list gives an empty
// text. The brackets let a test look for one hex with find: "(1,2)" does not match inside
// "(11,2)".
std::string Hexes(const List<HexPos>& path)
{
    std::ostringstream text;
    for (const ListNode<HexPos>* n = path.First(); n; n = n->next)
        text << '(' << n->value.x << ',' << n->value.y << ')';
    return text.str();
}

// Looks at the coordinates alone: the node's cost and parent are not checked here, but by the
// comparisons with the plain form.
bool Reached(const std::vector<PathNode>& nodes, int x, int y)
{
    for (const PathNode& n : nodes)
        if (n.x == x && n.y == y)
            return true;
    return false;
}

// Keeps a reference to the engine, which must outlive it, and sizes its search from the map once,
// so the map has to be built first. The mover is shared: each method sets it up afresh, so its
// state is that of the last call.
struct Searcher
{
    explicit Searcher(TestEngine& engine) : e(engine) { search.Size(e.Width(), e.Height()); }

    // The list returned is a local one that shadows the member nodes, so the result of an earlier
    // Find stays as it was.
    std::vector<PathNode> Reachable(HexPos start, const Selection& selection)
    {
        mover.SetupForCounters(e, start, selection, true);
        std::vector<PathNode> nodes;
        mover.Reachable(e, search, start, nodes);
        return nodes;
    }

    // Runs the plain search with the budget, first-move flag and step costs of the same mover, so
    // that only the search itself can differ from Reachable. The setup has to come first because
    // these values are read from it. The nodes are converted to PathNode to let the two lists be
    // compared directly.
    std::vector<PathNode> PlainReachable(HexPos start, const Selection& selection)
    {
        mover.SetupForCounters(e, start, selection, true);
        std::vector<PathNode> nodes;
        for (const reference::ReachNode& n : reference::ReachableHexes(
                 e.Width(), e.Height(), start, mover.Budget(), mover.FirstMove(),
                 [&](HexPos from, Direction entered, HexPos to) { return mover.ReachCost(e, from, entered, to); }))
            nodes.push_back(PathNode{n.x, n.y, n.cost, n.parent});
        return nodes;
    }

    // Returns the distance left to the target, 0 when the path reaches it; the nodes and path stay
    // in the members for the test to read. The generator runs on from call to call, so a second
    // search does not repeat the draws of the first.
    int Find(HexPos start, HexPos target, const Selection& selection, bool limited = false)
    {
        mover.SetupForCounters(e, start, selection, false);
        return mover.Find(e, search, random, start, target, limited, nodes, path);
    }

    TestEngine& e;
    PathSearch search;
    PathMover mover;
    RandomSC random{12345u};
    std::vector<PathNode> nodes;
    List<HexPos> path;
};

}  // namespace

TEST(MinPathMover, RepresentativeIsTheFirstSelectedCounterThatIsNoWeapon)
{
    TestEngine e;
    ASSERT_TRUE(e.Build(MapFile({"      ", "      ", "      "})));
    e.Put(2, 1, "mg rifles.g^4$3 captain");
    PathMover mover;
    // Counters are numbered from 1 in the order they were put. Counter 1 is a weapon and is passed
    // over, so counter 2 represents the selection, though the captain is selected as well.
    mover.SetupForCounters(e, HexPos(2, 1), Sel(2, 1, {1, 2, 3}), false);
    EXPECT_EQ(mover.Representative().GetItem(), e.Unit("rifles"));
    EXPECT_FALSE(mover.Representative().HasStatus(Counter::OnGround));  // costed standing up
    EXPECT_EQ(mover.Representative().Facing(), Direction(4));
    EXPECT_EQ(mover.SelectionCount(), 3);
    // All three counters stack, the weapon included, although only one of them represents the
    // selection.
    EXPECT_EQ(mover.SelectionStacking(), e.SelectedStackValue(2, 1, Sel(2, 1, {1, 2, 3}).Data(), 3));
    // The mover was put with 3 already spent, so 3 is taken off its allowance, and having spent it
    // no longer counts as making its first move.
    EXPECT_EQ(mover.Budget(), e.Allowance(e.CounterAt(2, 1, 2)) - 3);
    EXPECT_FALSE(mover.FirstMove());
    EXPECT_EQ(mover.MovingSide(), 0);

    mover.SetupForCounters(e, HexPos(2, 1), Sel(2, 1, {2}), true);
    EXPECT_TRUE(mover.Representative().HasStatus(Counter::OnGround));  // the reachable search keeps it
}

TEST(MinPathMover, WeaponsAloneMoveAsATeamOfTheHexsNationality)
{
    TestEngine e;
    ASSERT_TRUE(e.Build(MapFile({"      ", "      ", "      "})));
    e.Put(2, 1, "rifles mg mortar");
    PathMover mover;
    // The rifles stand in the hex but are not selected, so no selected counter can represent the
    // weapons. A team with no facing and nothing spent stands in for them, which is why this is a
    // first move.
    mover.SetupForCounters(e, HexPos(2, 1), Sel(2, 1, {2, 3}), false);
    const Counter& r = mover.Representative();
    ASSERT_NE(r.GetItem(), nullptr);
    EXPECT_EQ(r.GetItem()->Kind(), KindTeam);
    EXPECT_EQ(r.GetItem()->Nationality(), e.HexNationality(2, 1));
    EXPECT_EQ(r.Facing(), Direction());
    EXPECT_EQ(mover.SelectionCount(), 2);
    EXPECT_TRUE(mover.FirstMove());

    // A mover of a kind from an empty hex takes the item's nationality.
    mover.SetupForKind(e, HexPos(0, 0), e.Unit("etruck"));
    EXPECT_EQ(mover.Representative().GetItem()->Kind(), KindVehicle);
    EXPECT_EQ(mover.Representative().GetItem()->Nationality(), e.Unit("etruck")->Nationality());
    // The hex is empty, so the side comes from the item. With no counters behind it, the mover
    // counts as one but adds nothing to stacking and has no budget.
    EXPECT_EQ(mover.MovingSide(), 1);
    EXPECT_EQ(mover.SelectionCount(), 1);
    EXPECT_EQ(mover.SelectionStacking(), 0);
    EXPECT_EQ(mover.Budget(), 0);
}

TEST(MinPathMover, HeapFormGivesThePlainFormsNodeListsWithTheMovementRules)
{
    RandomSC random(777u);
    // A number from 0 to n - 1, as Next() is below 1: a draw of 0.5 with n = 8 gives 4. Everything
    // about the maps comes from this one seeded generator, so a draw added or removed changes
    // every later map.
    auto below = [&](int n) { return static_cast<int>(random.Next() * n); };
    // Eight characters, to match below(8) further down. The blank is there twice, so it comes up
    // for a quarter of the hexes on average.
    const char terrains[] = "  bfpgaz";
    const char* movers[] = {"rifles", "truck", "tank", "rifles.g", "captain", "rifles.x", "horse"};
    for (int map = 0; map < 50; ++map)
    {
        std::vector<std::string> rows(10, std::string(12, ' '));
        std::vector<std::string> levels(10, std::string(12, '0'));
        std::vector<std::string> trails(10, std::string(12, ' '));
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x)
            {
                rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = terrains[below(8)];
                levels[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = static_cast<char>('0' + below(3));
                if (below(4) == 0)
                    trails[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] =
                        movetest::Side(Direction::Up | Direction::Dn);
            }
        TestEngine e;
        ASSERT_TRUE(e.Build(MapFile(rows, levels, {{'a', trails}})));
        const HexPos start(below(12), below(10));
        std::ostringstream mover;
        // The facing is one of six single bits, 1 to 32. The spent movement is a product from 0 to
        // 16 that is 0 in 11 of 27 cases (1/3 + 2/3 * 1/9), so that both first moves and moves
        // already begun come up often.
        mover << movers[below(7)] << "^" << (1 << below(6)) << "$" << below(3) * below(9);
        e.Put(start.x, start.y, mover.str() + (below(2) ? " captain" : ""));
        for (int k = 0; k < 4; ++k)
        {
            const int x = below(12), y = below(10);
            // The mover's own hex is left out, so a map may get fewer than four of these stacks.
            // The draws for the place are made before the test.
            if (HexPos(x, y) == start)
                continue;
            e.Put(x, y, below(2) ? "eteam" : "five");
        }
        Searcher s(e);
        const Selection selection = Selection::All(start, e.StackAt(start.x, start.y).Count());
        // Compares whole lists, so the order of the nodes counts too. It stops at the first map
        // that differs and names the mover and start needed to look into it.
        ASSERT_EQ(s.Reachable(start, selection), s.PlainReachable(start, selection))
            << "map " << map << " mover " << mover.str() << " at (" << start.x << "," << start.y << ")";
    }
}

// Paths with the movement rules' costs against the plain form's search on
// random maps: the same nodes, path, distance left and draws, plain and
// limited, for movers of several kinds, facings and spent movement.
TEST(MinPathMover, PathSearchGivesThePlainFormsPathsWithTheMovementRules)
{
    RandomSC random(4242u);
    auto below = [&](int n) { return static_cast<int>(random.Next() * n); };
    const char terrains[] = "  bfpgaz";
    const char* movers[] = {"rifles", "truck", "tank", "rifles.g", "captain", "rifles.x", "horse"};
    for (int map = 0; map < 40; ++map)
    {
        std::vector<std::string> rows(10, std::string(12, ' '));
        std::vector<std::string> levels(10, std::string(12, '0'));
        std::vector<std::string> trails(10, std::string(12, ' '));
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x)
            {
                rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = terrains[below(8)];
                levels[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = static_cast<char>('0' + below(3));
                if (below(4) == 0)
                    trails[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] =
                        movetest::Side(Direction::Up | Direction::Dn);
            }
        TestEngine e;
        ASSERT_TRUE(e.Build(MapFile(rows, levels, {{'a', trails}})));
        const HexPos start(below(12), below(10));
        // Nothing keeps the target off the start or off a hex that is occupied later; the two
        // forms have to agree in those cases as well.
        const HexPos target(below(12), below(10));
        std::ostringstream mover;
        mover << movers[below(7)] << "^" << (1 << below(6)) << "$" << below(3) * below(9);
        e.Put(start.x, start.y, mover.str());
        for (int k = 0; k < 4; ++k)
        {
            const int x = below(12), y = below(10);
            if (HexPos(x, y) == start)
                continue;
            e.Put(x, y, below(2) ? "eteam" : "five");
        }
        for (bool limited : {false, true})
        {
            Searcher s(e);
            const Selection selection(start, {1});
            // Two generators with one seed: each form makes its own draws from the same state, so
            // they choose alike among equal paths only if they draw at the same points.
            RandomSC fastDraws(static_cast<std::uint32_t>(map));
            RandomSC plainDraws(static_cast<std::uint32_t>(map));
            s.mover.SetupForCounters(e, start, selection, false);
            const int left = s.mover.Find(e, s.search, fastDraws, start, target, limited, s.nodes, s.path);
            // The mover keeps its target: the plain form asks it the same costs.
            const reference::ReachStepCost cost = [&](HexPos from, Direction entered, HexPos to) {
                return s.mover.PathCost(e, from, entered, to);
            };
            const reference::ReachStepCost relaxed = [&](HexPos from, Direction entered, HexPos to) {
                return s.mover.RelaxedCost(e, from, entered, to);
            };
            // Has to run after Find, since the cost functions ask the mover about the target that
            // Find left in it.
            const reference::PathRun run =
                reference::FindPath(e.Width(), e.Height(), start, target, cost, plainDraws, limited, &relaxed);
            const std::string where = "map " + std::to_string(map) + " mover " + mover.str() +
                                      (limited ? " limited" : "");
            ASSERT_EQ(left, run.left) << where;
            std::vector<PathNode> plainNodes;
            for (const reference::ReachNode& n : run.nodes)
                plainNodes.push_back(PathNode{n.x, n.y, n.cost, n.parent});
            ASSERT_EQ(s.nodes, plainNodes) << where;
            std::ostringstream plainPath;
            for (const HexPos& h : run.path)
                plainPath << '(' << h.x << ',' << h.y << ')';
            ASSERT_EQ(Hexes(s.path), plainPath.str()) << where;
            // Equal paths could still hide an extra draw, which would shift every later random
            // result of a battle; the seeds show it.
            ASSERT_EQ(fastDraws.Seed(), plainDraws.Seed()) << where;
        }
    }
}

TEST(MinPathMover, UnmovedUnitIsOfferedItsNeighboursWhateverTheirCost)
{
    TestEngine e;
    // Marsh all round (6 for a man), the allowance cut to 2 by spending.
    ASSERT_TRUE(e.Build(MapFile({"ggggg", "ggggg", "ggggg", "ggggg"})));
    e.Put(2, 1, "rifles");
    Searcher s(e);
    std::vector<PathNode> nodes = s.Reachable(HexPos(2, 1), Sel(2, 1, {1}));
    EXPECT_TRUE(s.mover.FirstMove());
    // The start is an inner hex, so all six neighbours exist; the loop ends when Next() gives no
    // valid direction.
    for (Direction d = Direction::Up; d.IsValid(); d = d.Next())
    {
        const HexPos n = NeighbourHex(2, 1, d);
        EXPECT_TRUE(Reached(nodes, n.x, n.y)) << d.ShortName().c_str();
    }

    // Leaves a budget of 2 against the marsh's cost of 6. No neighbour can be paid for, so the one
    // node found is the start itself.
    e.CounterAt(2, 1, 1).SetSpent(e.Allowance(e.CounterAt(2, 1, 1)) - 2);
    nodes = s.Reachable(HexPos(2, 1), Sel(2, 1, {1}));
    EXPECT_EQ(nodes.size(), 1u);  // spent already: only what the budget pays
}

TEST(MinPathMover, VisibleActiveEnemyHexesAreClosedHiddenOnesAreNot)
{
    FogEngine e;
    ASSERT_TRUE(e.Build(MapFile({"      ", "      ", "      ", "      "})));
    e.Put(1, 1, "rifles");
    e.Put(2, 1, "eteam");       // visible: closed
    e.Put(1, 2, "eteam");       // hidden from the viewer: open
    e.Put(1, 0, "emg eatgun");  // weapons only: no active unit, open
    e.hidden.insert({1, 2});
    Searcher s(e);
    const std::vector<PathNode> nodes = s.Reachable(HexPos(1, 1), Sel(1, 1, {1}));
    EXPECT_FALSE(Reached(nodes, 2, 1));
    EXPECT_TRUE(Reached(nodes, 1, 2));
    EXPECT_TRUE(Reached(nodes, 1, 0));
    // The plain search is given nothing about enemies but the step costs, so agreement here shows
    // that the closing of hexes lies in the mover's cost and not in the search.
    EXPECT_EQ(nodes, s.PlainReachable(HexPos(1, 1), Sel(1, 1, {1})));

    // On the enemy's own phase their hexes are not closed to them.
    e.SetSide(1);
    EXPECT_TRUE(Reached(s.Reachable(HexPos(1, 1), Sel(1, 1, {1})), 2, 1));
}

TEST(MinPathMover, PathsAvoidOwnMinesButCrossTheEnemys)
{
    // A corridor three hexes wide; the middle column mined.
    struct Row
    {
        const char* name;
        std::uint32_t flag;
        // 0 is the mover's own side, 1 the enemy and -1 nobody.
        int owner;
        bool entered;
    };
    const Row rows[] = {
        {"own AP mines", HexApMine, 0, false},
        {"own booby trap", HexBoobyTrap, 0, false},
        {"own tank mines", HexTankMine, 0, false},
        {"own teller mines", HexTellerMine, 0, false},
        {"own flame mines", HexFlameMine, 0, false},
        {"enemy AP mines", HexApMine, 1, true},
        {"unowned AP mines", HexApMine, -1, true},
    };
    for (const Row& row : rows)
    {
        TestEngine e;
        ASSERT_TRUE(e.Build(MapFile({"   ", "   ", "   ", "   ", "   "})));
        e.Put(1, 4, "rifles");
        for (int y = 1; y <= 3; ++y)
        {
            e.SetHexFlags(1, y, row.flag);
            e.SetFortificationOwner(1, y, row.owner);
        }
        Searcher s(e);
        // The outer columns are free of mines, so the target is reached in every row of the table;
        // only the way there differs.
        EXPECT_EQ(s.Find(HexPos(1, 4), HexPos(1, 0), Sel(1, 4, {1})), 0) << row.name;
        const std::string path = Hexes(s.path);
        // The straight way takes four steps and passes (1,2), while any way round the mines takes
        // at least five. The middle hex alone therefore tells which was chosen.
        EXPECT_EQ(path.find("(1,2)") != std::string::npos, row.entered) << row.name << " " << path;
    }
}

TEST(MinPathMover, ObstaclesTheSideKnowsCostAManThreeTimes)
{
    struct Row
    {
        const char* name;
        const char* mover;
        int owner;
        // What side 0, the mover's, has spotted in the hex. Its own obstacles count without it, as
        // the first row shows.
        int spotted;
        int factor;
    };
    const Row rows[] = {
        {"own obstacles", "rifles", 0, 0, 3},
        {"spotted enemy obstacles", "rifles", 1, 1, 3},
        {"unspotted enemy obstacles", "rifles", 1, 0, 1},
        {"vehicle in own obstacles", "truck", 0, 0, 1},
    };
    for (const Row& row : rows)
    {
        TestEngine e;
        ASSERT_TRUE(e.Build(MapFile({"   ", "   ", "   "})));
        e.Put(1, 2, row.mover);
        e.SetHexFlags(1, 1, HexObstacles);
        e.SetFortificationOwner(1, 1, row.owner);
        e.SetSpotted(0, 1, 1, row.spotted);
        PathMover mover;
        mover.SetupForCounters(e, HexPos(1, 2), Sel(1, 2, {1}), false);
        // The cost of the step without the obstacles' factor, asked with the mover's own stacking,
        // cost factor and riders, so that the factor is the only difference. It must be above 0,
        // or the comparison below would prove nothing: 0 * 3 is still 0.
        const int plain = e.CheckMoveInto(mover.Representative(), HexPos(1, 2), HexPos(1, 1), 1,
                                          mover.SelectionStacking(), mover.CostFactor(), mover.Riders());
        ASSERT_GT(plain, 0) << row.name;
        EXPECT_EQ(mover.PathCost(e, HexPos(1, 2), Direction(), HexPos(1, 1)), plain * row.factor) << row.name;
    }
}

TEST(MinPathMover, EnclosedTargetGivesTheDistanceLeftAndAPathToTheNearestHex)
{
    TestEngine e;
    // The ring closes off all six neighbours of (3,3), so the nearest hex that can be reached lies
    // two away, which is the distance expected below.
    ASSERT_TRUE(e.Build(MapFile({"       ", "       ", "  zzz  ", " zz zz ", "  zzz  ", "       ", "       "})));
    e.Put(3, 6, "rifles");
    Searcher s(e);
    const int left = s.Find(HexPos(3, 6), HexPos(3, 3), Sel(3, 6, {1}));
    EXPECT_EQ(left, 2);
    ASSERT_FALSE(s.path.IsEmpty());
    const HexPos last = s.path.Last()->value;
    // The distance returned and the end of the path must tell the same story: the path ends at the
    // hex from which the distance left was measured.
    EXPECT_EQ(HexDistance(last.x, last.y, 3, 3), 2);
    EXPECT_EQ(s.path.First()->value, HexPos(3, 6));
}

TEST(MinPathMover, LimitedSearchNeverAddsMoreThanAHundredAndOneNodes)
{
    TestEngine e;
    // The target lies 149 hexes up a straight map, more than 101 nodes can span, so the limit is
    // sure to stop the search before it arrives.
    std::vector<std::string> rows(150, std::string(4, ' '));
    ASSERT_TRUE(e.Build(MapFile(rows)));
    e.Put(1, 149, "rifles");
    Searcher s(e);
    const int left = s.Find(HexPos(1, 149), HexPos(1, 0), Sel(1, 149, {1}), true);
    EXPECT_EQ(s.nodes.size(), 101u);
    EXPECT_GT(left, 0);
    ASSERT_FALSE(s.path.IsEmpty());
    EXPECT_EQ(s.path.First()->value, HexPos(1, 149));
}

TEST(MinPathMover, RelaxedChoicesStepThroughWhatStackingRefuses)
{
    // The way to the target is a one-hex gap beside the start held by a
    // full friendly stack: the plain search cannot leave, the limited one
    // costs the gap for one counter alone and goes through.
    TestEngine e;
    ASSERT_TRUE(e.Build(MapFile({"zz zz", "zz zz", "zz zz", "zz zz", "zz zz"})));
    e.SetParameter(Parameters::MaximumStacking, 10);
    e.Put(2, 3, "rifles");
    e.Put(2, 2, "five five");
    Searcher s(e);
    // With the limit at 10, the two counters in the gap leave no room for a third. The only other
    // open hex, (2,4), is farther from the target, so the path is the start alone and the distance
    // left is the full 3.
    EXPECT_EQ(s.Find(HexPos(2, 3), HexPos(2, 0), Sel(2, 3, {1})), 3);
    EXPECT_EQ(Hexes(s.path), "(2,3)");
    EXPECT_EQ(s.Find(HexPos(2, 3), HexPos(2, 0), Sel(2, 3, {1}), true), 0);
    EXPECT_EQ(Hexes(s.path), "(2,3)(2,2)(2,1)(2,0)");
}

TEST(MinPathMover, MoverOfAKindFindsItsWayWithoutRealCounters)
{
    TestEngine e;
    // Water between the columns: a team cannot cross it, nor can a truck.
    ASSERT_TRUE(e.Build(MapFile({"  a  ", "  a  ", "     ", "  a  "})));
    Searcher s(e);
    s.mover.SetupForKind(e, HexPos(0, 0), e.Unit("rifles"));
    // Calls the mover directly: the Find of Searcher would set it up again from counters, and
    // there are none on this map.
    const int left = s.mover.Find(e, s.search, s.random, HexPos(0, 0), HexPos(4, 0), false, s.nodes, s.path);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(s.path.First()->value, HexPos(0, 0));
    EXPECT_EQ(s.path.Last()->value, HexPos(4, 0));
    // Column 2 has to be crossed, and (2,2) is its only hex without water, so a path that reaches
    // column 4 without these two hexes has gone down to the ford and back.
    EXPECT_EQ(Hexes(s.path).find("(2,0)"), std::string::npos);
    EXPECT_EQ(Hexes(s.path).find("(2,1)"), std::string::npos);
}
