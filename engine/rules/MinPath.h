#pragma once

#include "Counter.h"
#include "Direction.h"
#include "HexPos.h"
#include "List.h"
#include "Scenario.h"
#include "Selection.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class Move;
class Random;
class UnitItem;

// One node of a path search: a hex, the total movement cost from the start
// and the node it was reached from (its index in the node list; -1 for the
// start).
struct PathNode
{
    bool operator==(const PathNode& other) const = default;

    int x = -1;
    int y = -1;
    int cost = 0;
    int parent = -1;
};

// The searches of the path-search layer on a map of a given size, with the
// cost of one step given by the caller. A step cost of 0 forbids the step.
// The cost of a step out of a node may depend on the direction the node was
// entered by (its facing), which the searches pass along: None for the start.
//
// Nodes are kept in the order they were added. Every loop is bounded by the
// map: each added node takes a hex that was not yet visited.
class PathSearch
{
public:
    using StepCost = std::function<int(HexPos from, Direction entered, HexPos to)>;

    // What a path search asks for.
    struct Request
    {
        HexPos start;
        HexPos target;
        // The cost of a normal step.
        const StepCost* cost = nullptr;
        // The cost of a relaxed step, tried when the normal choice finds
        // nothing; null for no relaxed choices.
        const StepCost* relaxed = nullptr;
        // Relaxed choices tried in a row before the search gives up.
        int relaxedTries = 10;
        // The step counter (nodes added after the start and relaxed choices
        // tried) above which the search stops; 0 for no limit.
        int stepLimit = 0;
    };

    // Gives the visit marks the map's size; every search clears them.
    void Size(int width, int height);
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // Every hex reachable from the start within the budget, each at its
    // lowest total cost; nodes in the order of their totals, a tie going to
    // the candidate met first (the earlier node, then the lower direction
    // Up .. UpL). With firstMove the start's neighbours with a non-zero step
    // cost are added at once, whatever the budget.
    void Reachable(HexPos start, int budget, bool firstMove, const StepCost& cost, std::vector<PathNode>& nodes);

    // A path towards the target through hexes no farther from it than the
    // nearest hex reached so far, always extending the cheapest candidate;
    // equal candidates are settled by the chooser's draws, one per equal
    // candidate in scan order (nodes in list order, directions Up .. UpL).
    // The result is the final bound: the hex distance still left (0 when
    // the target was reached); end is the node the path ends at.
    int FindPath(const Request& request, Random& random, std::vector<PathNode>& nodes, int& end);

    // The hexes from the start to the node, following the parent links;
    // empty when a link is broken.
    static void Trace(const std::vector<PathNode>& nodes, int end, List<HexPos>& path);

    // Step costs asked for since the last reset (for measuring).
    std::int64_t CostCalls() const { return m_costCalls; }
    void ResetCostCalls() { m_costCalls = 0; }

private:
    struct Candidate
    {
        int node = -1;
        int direction = -1;
        int total = 0;
    };

    bool OnMap(HexPos hex) const { return hex.x >= 0 && hex.x < m_width && hex.y >= 0 && hex.y < m_height; }
    std::size_t Cell(HexPos hex) const { return static_cast<std::size_t>(hex.x) * static_cast<std::size_t>(m_height) + static_cast<std::size_t>(hex.y); }
    bool Visited(HexPos hex) const { return m_marks[Cell(hex)] != 0; }
    void ClearMarks();
    int AddNode(std::vector<PathNode>& nodes, HexPos hex, int cost, int parent, int direction);
    int Ask(const StepCost& cost, int node, HexPos to, const std::vector<PathNode>& nodes);
    // One choice of the next node over the open nodes: candidates no farther
    // from the target than the bound, the cheapest total, equal totals by
    // draws. Open nodes without an unvisited neighbour are dropped.
    Candidate Choose(const std::vector<PathNode>& nodes, const StepCost& cost, std::vector<int>& cache, HexPos target,
                     int bound, Random& random);
    // The node nearest to the target for a search that did not reach it.
    int Nearest(const std::vector<PathNode>& nodes, HexPos target, Random& random) const;

    // The search without relaxed choices or step limit. It keeps, for every
    // node, the totals of its steps that a choice could take (unvisited
    // neighbours within the bound, non-zero cost; each cost asked once, in
    // the order the scan of the node list would first ask it), and a tree of
    // each node's smallest such total over the node list. A choice then
    // visits, in list order, only the nodes that can beat or tie the best
    // total found so far: those are the nodes where the scan of every open
    // node would change its choice or draw, so choice and draws are the
    // scan's.
    int FindPathWithoutLimit(const Request& request, Random& random, std::vector<PathNode>& nodes);
    int AddSearchNode(std::vector<PathNode>& nodes, HexPos hex, int cost, int parent, int direction, HexPos target);
    void AskSteps(std::vector<PathNode>& nodes, int node, const StepCost& cost, HexPos target, int bound);
    void ShrinkBound(const std::vector<PathNode>& nodes, HexPos target, int from, int to);
    Candidate ChooseInTree(Random& random);
    void SetStepTotal(int node, int direction, int total);
    void ResetTree();
    void GrowTree();
    // The first node at or after `from` whose smallest step total is at most
    // `limit`; -1 for none.
    int FirstNodeWithin(int from, int limit) const;

    int m_width = 0;
    int m_height = 0;
    std::vector<unsigned char> m_marks;
    // Per node, the direction it was entered by (index 0..5, 6 for none).
    std::vector<unsigned char> m_entered;
    std::vector<int> m_open;
    std::vector<int> m_normalCosts;
    std::vector<int> m_relaxedCosts;

    // The search without limit: per hex its node (valid where the stamp is
    // the search's), per node the six step totals (NoStep for none), the
    // tree of the nodes' smallest totals (leaves from m_leaves on), and the
    // nodes by their hex distance to the target.
    std::vector<std::uint32_t> m_stamps;
    std::vector<int> m_nodeAt;
    std::uint32_t m_stamp = 0;
    std::vector<std::array<int, 6>> m_stepTotals;
    std::vector<int> m_tree;
    int m_leaves = 0;
    int m_treeNodes = 0;
    std::vector<std::vector<int>> m_byDistance;
    std::int64_t m_costCalls = 0;
};

// The mover whose steps a search costs: one representative counter standing
// for the whole selection (a copy of the first selected counter that is not
// a weapon, or a placeholder of the kind that moves), with the selection's
// count and stacking, its cost factor and riders, and the movement it has
// left. The costs are the movement layer's step checks for it, asked of the
// engine given to each call.
class PathMover
{
public:
    PathMover();
    ~PathMover();
    PathMover(PathMover&&) noexcept;
    PathMover& operator=(PathMover&&) noexcept;

    // Forgets the mover (and its placeholder).
    void Clear();

    // The selected counters of the start hex (on the map). Unless staysDown,
    // the representative stands up. A selection of weapons only (or none)
    // moves as a team of the hex's nationality.
    void SetupForCounters(const Move& engine, HexPos start, const Selection& selection, bool staysDown);
    // A mover of the item's kind (vehicle, team or leader) of the start hex's
    // nationality (the item's, when the hex has none): no real counter, no
    // movement left.
    void SetupForKind(const Move& engine, HexPos start, const UnitItem* item);

    // Every hex the mover reaches within the movement it has left; an
    // unmoved mover is always offered its enterable neighbours.
    void Reachable(Move& engine, PathSearch& search, HexPos start, std::vector<PathNode>& nodes);
    // A path to the target (limited: at most 100 steps, relaxed choices
    // when stuck); the hex distance still left.
    int Find(Move& engine, PathSearch& search, Random& random, HexPos start, HexPos target, bool limited,
             std::vector<PathNode>& nodes, List<HexPos>& path);

    // The step costs (0 refuses) of a step out of a node entered by the
    // given direction (None: the start, which keeps the mover's own facing).
    // Reach: hexes showing active units of the side not moving are closed.
    int ReachCost(Move& engine, HexPos from, Direction entered, HexPos to);
    // Path: into the target the terrain check alone; never into the moving
    // side's mines; obstacles the side knows of cost a man three times.
    int PathCost(Move& engine, HexPos from, Direction entered, HexPos to);
    // Relaxed: the step check, or when it refuses the terrain check for one
    // counter alone.
    int RelaxedCost(Move& engine, HexPos from, Direction entered, HexPos to);

    int Budget() const { return m_budget; }
    bool FirstMove() const { return m_representative.Spent() == 0; }
    const Counter& Representative() const { return m_representative; }
    int SelectionCount() const { return m_selectionCount; }
    int SelectionStacking() const { return m_selectionStacking; }
    double CostFactor() const { return m_costFactor; }
    bool Riders() const { return m_riders; }
    int MovingSide() const { return m_movingSide; }
    HexPos Target() const { return m_target; }

private:
    void UsePlaceholder(int kind, int nationality);
    void FaceEntered(Direction entered);

    HexPos m_start;
    HexPos m_target;
    Counter m_representative;
    Direction m_savedFacing;
    std::unique_ptr<UnitItem> m_placeholder;
    int m_selectionCount = 0;
    int m_selectionStacking = 0;
    double m_costFactor = 1.0;
    bool m_riders = false;
    int m_budget = 0;
    int m_movingSide = -1;
};

// The engine layer of path search: where the selected counters can go with
// the movement they have left (shown on the map while moving), and a path
// from a hex to a target hex for a move order, the automatic opponent and
// column movement. The step costs are the movement layer's checks for one
// representative counter that stands for the whole selection. Path ties are
// settled by the layer's own chooser, a stream of its own.
class MinPath : public Scenario
{
public:
    MinPath();
    ~MinPath() override;
    MinPath(MinPath&&) noexcept;
    MinPath& operator=(MinPath&&) noexcept;

    // The scenario layer's read, then the search marks sized to the map.
    bool Load() override;

    // --- Chain steps: no search state and no chooser state outlive a battle ---

    bool StartScenario(std::istream& in, std::uint32_t ruleFlags);
    bool ReadScenarioFile(std::istream& in, bool upgrade);
    bool ReadBattleFile(std::istream& in);
    void Reset();
    using Scenario::Reset;

    // --- Searches ---------------------------------------------------------------

    // Every hex the selected counters of the start hex can reach within the
    // movement they have left; a unit that has not moved this turn is always
    // offered its enterable neighbours. Hexes that show active units of the
    // side not moving are never reached.
    void ReachableHexes(HexPos start, const Selection& selection, List<PathNode>& nodes);
    // The hexes from "from" to "to" along the parent links of a reachable
    // list; empty when "to" is not in it or the chain breaks first.
    static void TracePath(List<HexPos>& path, const List<PathNode>& nodes, HexPos from, HexPos to);
    // A path for the selected counters of the start hex to the target, from
    // the start to the last hex reached; the hex distance still left (0 when
    // the path reaches the target). Unless staysDown the path is costed for
    // units that stand up.
    int FindPath(HexPos start, HexPos target, const Selection& selection, List<HexPos>& path,
                 bool staysDown = false);
    // The same with at most 100 steps and relaxed choices when stuck.
    int FindPathLimited(HexPos start, HexPos target, const Selection& selection, List<HexPos>& path,
                        bool staysDown = false);
    // A path for a mover of the item's kind (vehicle, team or leader)
    // without real counters.
    int FindPathForKind(HexPos start, HexPos target, const UnitItem* item, List<HexPos>& path);

    // Step costs asked for by the searches since the last reset.
    std::int64_t PathCostCalls() const { return m_search.CostCalls(); }
    void ResetPathCostCalls() { m_search.ResetCostCalls(); }

private:
    void ResetSearch();
    int Find(HexPos start, HexPos target, List<HexPos>& path, bool limited);

    PathSearch m_search;
    PathMover m_mover;
    std::vector<PathNode> m_nodes;
    std::unique_ptr<Random> m_pathRandom;
};
