/*
 * Keeps stack positions ascending, without repeats and from 1 up, and converts between positions
 * and the nodes of a counter list. The binary searches in Contains, Add and Remove, the look at
 * the last element in FitsStack and the single walk in Nodes all depend on that order, so code
 * that writes m_positions must keep it.
 */
#include "Selection.h"

#include <algorithm>

Selection::Selection(HexPos hex, std::vector<int> positions) : m_hex(hex)
{
    Assign(std::move(positions));
}

// Counting up from 1 yields a valid order without Assign; a size below 1 gives an empty selection.
Selection Selection::All(HexPos hex, int stackSize)
{
    Selection all(hex);
    for (int p = 1; p <= stackSize; ++p)
        all.m_positions.push_back(p);
    return all;
}

Selection Selection::FromNodes(HexPos hex, const List<Counter>& stack, const std::vector<Node*>& nodes)
{
    std::vector<int> positions;
    positions.reserve(nodes.size());
    for (const Node* node : nodes)
    {
        // An index below 1 is taken to mean that the node is not in this stack.
        const int p = stack.IndexOf(node);
        if (p > 0)
            positions.push_back(p);
    }
    return Selection(hex, std::move(positions));
}

bool Selection::FromUntrusted(HexPos hex, const std::vector<int>& positions, int stackSize, Selection& out)
{
    int previous = 0;
    for (int p : positions)
    {
        // Starting from 0, one comparison rejects positions below 1, repeats and wrong order. For
        // a stack of 5, 1 3 5 passes, 3 3 fails at the second 3 and 0 fails at once. An empty list
        // passes.
        if (p <= previous || p > stackSize)
            return false;
        previous = p;
    }
    out.m_hex = hex;
    out.m_positions = positions;
    return true;
}

int Selection::At(int i) const
{
    if (i < 0 || i >= Count())
        return 0;
    return m_positions[static_cast<std::size_t>(i)];
}

bool Selection::Contains(int position) const
{
    return std::binary_search(m_positions.begin(), m_positions.end(), position);
}

bool Selection::Add(int position)
{
    if (position < 1)
        return false;
    // Finds the first position not below the new one, which is where a repeat would sit and also
    // where the new one belongs: 4 added to 2 5 goes in before the 5.
    auto at = std::lower_bound(m_positions.begin(), m_positions.end(), position);
    if (at != m_positions.end() && *at == position)
        return false;
    m_positions.insert(at, position);
    return true;
}

bool Selection::Remove(int position)
{
    auto at = std::lower_bound(m_positions.begin(), m_positions.end(), position);
    if (at == m_positions.end() || *at != position)
        return false;
    m_positions.erase(at);
    return true;
}

void Selection::Assign(std::vector<int> positions)
{
    positions.erase(std::remove_if(positions.begin(), positions.end(), [](int p) { return p < 1; }),
                    positions.end());
    std::sort(positions.begin(), positions.end());
    // unique drops only neighbouring repeats, so the sort has to come first: 3 0 1 3 is filtered
    // to 3 1 3, sorted to 1 3 3 and ends as 1 3.
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    m_positions = std::move(positions);
}

bool Selection::FitsStack(const List<Counter>& stack) const
{
    return m_positions.empty() || m_positions.back() <= stack.Count();
}

std::vector<Selection::Node*> Selection::Nodes(const List<Counter>& stack) const
{
    std::vector<Node*> nodes;
    nodes.reserve(m_positions.size());
    Node* node = stack.First();
    int at = 1;
    for (int p : m_positions)
    {
        // node and at advance together and carry over to the next position, so the list is walked
        // at most once.
        while (node && at < p)
        {
            node = node->next;
            ++at;
        }
        // Past the end of the stack; the remaining positions are larger still.
        if (!node)
            break;
        nodes.push_back(node);
    }
    return nodes;
}
