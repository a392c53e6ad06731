#pragma once

#include "Count.h"
#include "Counter.h"
#include "HexGrid.h"
#include "HexPos.h"
#include "List.h"

// One hex as it stood before the current command changed it: its stack and
// its objective's owner and points.
struct SavedHex
{
    int x = -1;
    int y = -1;
    List<Counter> stack;
    int owner = -1;
    int points = 0;
};

// The engine layer above Count. Before a move changes a hex, the hex is
// saved once; undoing puts every saved hex back. Each hex that units moved
// out of is marked with the direction of the move, for the map view's
// movement arrows.
class Undo : public Count
{
public:
    // Marks: 0 none, 1..6 a move left the hex in direction index 0..5 (Up ..
    // UpL) plus 1, NotAdjacentMark a move to a hex that is no neighbour.
    static constexpr int NotAdjacentMark = 7;

    Undo();
    ~Undo() override;
    Undo(Undo&&) noexcept;
    Undo& operator=(Undo&&) noexcept;

    // The count layer's read, then the mark grid sized to the new map, all
    // marks 0 and nothing saved.
    bool Load() override;

    // Saves the hex's stack, objective owner and points unless the hex is
    // already saved. A hex off the map is ignored.
    void SaveHex(int x, int y);
    // Saves both hexes and marks the one left with the direction of the move.
    void SaveMove(HexPos from, HexPos to);
    // Exchanges every saved hex's stack, objective owner and points with the
    // saved ones, in the order they were saved. The saved list stays (the
    // caller clears it afterwards).
    void Restore();
    // Takes the marks of the saved hexes (of every hex after MarkHex) and
    // empties the saved list.
    void Clear();
    // Empties the list, then adds every saved hex and every other marked hex.
    void CollectHexes(List<HexPos>& hexes) const;

    // Marks a hex without saving it (a move that cannot be undone); clearing
    // and collecting then look at the whole grid.
    void MarkHex(int x, int y, int mark);

    // The mark of a hex; 0 off the map.
    int Mark(int x, int y) const;
    const List<SavedHex>& SavedHexes() const { return m_saved; }

private:
    bool IsSaved(int x, int y) const;
    void SizeMarks();

    List<SavedHex> m_saved;
    HexGrid<int> m_marks;
    bool m_wholeGrid = false;
};
