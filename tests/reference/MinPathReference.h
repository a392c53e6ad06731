#pragma once

// The plain form of the reachable-hex search, transcribed step by step with a
// node list and a mark grid (0 unvisited, 1 in the list and open, 2 closed),
// rescanning every open node for each hex it adds. For differential tests and
// benchmarks of the engine's fast form only.

#include "Direction.h"
#include "HexPos.h"

#include <functional>
#include <vector>

namespace reference
{

// A node as the fast form reports it: hex, total cost, index of its parent
// in the list (-1 for the start).
struct ReachNode
{
    bool operator==(const ReachNode& other) const = default;

    int x = -1;
    int y = -1;
    int cost = 0;
    int parent = -1;
};

// Step cost from a node's hex, given the direction from the node's parent to
// the node (None for the start), into a neighbour; 0 forbids the step.
using ReachStepCost = std::function<int(HexPos from, Direction entered, HexPos to)>;

std::vector<ReachNode> ReachableHexes(int width, int height, HexPos start, int budget, bool firstMove,
                                      const ReachStepCost& cost);

}  // namespace reference
