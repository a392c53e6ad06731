#pragma once

// The plain forms of the path searches, transcribed step by step with a node
// list and a mark grid (0 unvisited, 1 in the list and open, 2 closed),
// rescanning every open node (and asking every step cost again) for each hex
// they add. They compute their own hex geometry and draw their own ties. For
// differential tests and benchmarks of the engine's fast forms only.

#include "Direction.h"
#include "HexPos.h"

#include <functional>
#include <vector>

class Random;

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

// What a path search leaves: its nodes in the order they were added, the
// node the path is traced from (-1 for none), the path from the start to
// that node and the final bound (the hex distance still left).
struct PathRun
{
    std::vector<ReachNode> nodes;
    int end = -1;
    std::vector<HexPos> path;
    int left = 0;
};

// The path search towards the target through hexes no farther from it than
// the bound, ties drawn from the generator. Limited: the step counter and up
// to relaxedTries relaxed choices with the relaxed cost when stuck.
PathRun FindPath(int width, int height, HexPos start, HexPos target, const ReachStepCost& cost, Random& random,
                 bool limited = false, const ReachStepCost* relaxed = nullptr, int relaxedTries = 10);

}  // namespace reference
