#include "MinPathReference.h"

#include "HexGeometry.h"
#include "List.h"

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

std::vector<ReachNode> ReachableHexes(int width, int height, HexPos start, int budget, bool firstMove,
                                      const ReachStepCost& cost)
{
    std::vector<ReachNode> result;
    if (start.x < 0 || start.x >= width || start.y < 0 || start.y >= height)
        return result;
    std::vector<int> mark(static_cast<std::size_t>(width * height), 0);
    auto markOf = [&](int x, int y) -> int& { return mark[static_cast<std::size_t>(x * height + y)]; };
    auto onMap = [&](const HexPos& h) { return h.x >= 0 && h.x < width && h.y >= 0 && h.y < height; };

    List<Node> nodes;
    int count = 0;
    ListNode<Node>* first = nodes.Append(Node{start.x, start.y, 0, nullptr, count++});
    markOf(start.x, start.y) = 1;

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
            markOf(node.x, node.y) = 2;
            Direction facing;
            if (node.parent)
                facing = Direction(node.parent->value.x, node.parent->value.y, node.x, node.y);
            for (Direction d = Direction::Up; d.IsValid(); d = d.Next())
            {
                const HexPos h = NeighbourHex(node.x, node.y, d);
                if (!onMap(h) || markOf(h.x, h.y) != 0)
                    continue;
                markOf(node.x, node.y) = 1;
                const int c = cost(HexPos(node.x, node.y), facing, h);
                if (c == 0)
                    continue;
                const int total = node.cost + c;
                if (!found || total < bestTotal)
                {
                    found = true;
                    bestTotal = total;
                    bestHex = h;
                    bestParent = n;
                }
            }
        }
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

}  // namespace reference
