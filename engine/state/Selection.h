#pragma once

#include "Counter.h"
#include "HexPos.h"
#include "List.h"

#include <vector>

// Counters chosen in one hex: the hex and the 1-based stack positions of the
// chosen counters, kept ascending and each at most once. A selection grows
// and shrinks as rule operations complete it (a carrier joins its cargo) or
// drop counters; it never holds a position below 1. Whether its positions lie
// inside the hex's stack is the stack's question (FitsStack): positions go
// stale when counters move, so operations that rearrange a stack rebuild the
// selection from node handles (FromNodes) or re-sort it (Assign).
class Selection
{
public:
    using Node = ListNode<Counter>;

    Selection() = default;
    explicit Selection(HexPos hex) : m_hex(hex) {}
    // The positions sorted, repeats and positions below 1 dropped.
    Selection(HexPos hex, std::vector<int> positions);

    // Every counter of a stack of the given size.
    static Selection All(HexPos hex, int stackSize);
    // The positions of the given nodes in the stack (nodes not in it are
    // left out), sorted.
    static Selection FromNodes(HexPos hex, const List<Counter>& stack, const std::vector<Node*>& nodes);
    // A selection from outside input (the panel, a remote message): false,
    // leaving out unchanged, when a position lies outside 1..stackSize or the
    // positions are not strictly ascending.
    static bool FromUntrusted(HexPos hex, const std::vector<int>& positions, int stackSize, Selection& out);

    bool operator==(const Selection& other) const = default;

    HexPos Hex() const { return m_hex; }
    void SetHex(HexPos hex) { m_hex = hex; }

    int Count() const { return static_cast<int>(m_positions.size()); }
    bool IsEmpty() const { return m_positions.empty(); }
    // The i-th position, i from 0; 0 outside 0..Count() - 1.
    int At(int i) const;
    int operator[](int i) const { return At(i); }
    const std::vector<int>& Positions() const { return m_positions; }
    // The positions as the array the counting layer takes (null when empty).
    const int* Data() const { return m_positions.empty() ? nullptr : m_positions.data(); }
    std::vector<int>::const_iterator begin() const { return m_positions.begin(); }
    std::vector<int>::const_iterator end() const { return m_positions.end(); }

    bool Contains(int position) const;
    // Inserts the position in order; false when it is below 1 or already held.
    bool Add(int position);
    // False when the position is not held.
    bool Remove(int position);
    void Clear() { m_positions.clear(); }
    // Replaces the positions (sorted, repeats and positions below 1 dropped):
    // for positions a stack operation rewrote.
    void Assign(std::vector<int> positions);

    // Every position lies within the stack.
    bool FitsStack(const List<Counter>& stack) const;
    // The nodes of the positions in the stack, in order; positions beyond the
    // stack are left out.
    std::vector<Node*> Nodes(const List<Counter>& stack) const;

private:
    HexPos m_hex;
    std::vector<int> m_positions;
};
