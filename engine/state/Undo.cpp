/*
 * Remembers hexes before a command changes them, puts them back on request and keeps a grid of
 * movement marks. The save must come before the change; Restore then undoes it, and Clear ends the
 * command either way. m_saved holds a hex at most once, and m_wholeGrid tells that marks may also
 * sit on hexes outside that list.
 */
#include "Undo.h"

#include "Direction.h"

Undo::Undo()
{
    SizeMarks();
}

Undo::~Undo() = default;
Undo::Undo(Undo&&) noexcept = default;
Undo& Undo::operator=(Undo&&) noexcept = default;

void Undo::SizeMarks()
{
    m_marks.Size(Width(), Height(), 0);
    m_wholeGrid = false;
    m_saved.Clear();
}

bool Undo::Load()
{
    const bool result = Count::Load();
    // Runs whatever the result, so the marks match the size the map has now and no saved hex of
    // the former map remains.
    SizeMarks();
    return result;
}

bool Undo::IsSaved(int x, int y) const
{
    for (const ListNode<SavedHex>* n = m_saved.First(); n; n = n->next)
        if (n->value.x == x && n->value.y == y)
            return true;
    return false;
}

void Undo::SaveHex(int x, int y)
{
    // The first save wins: saving again after a change would store the changed stack, and undoing
    // would stop halfway.
    if (!Contains(x, y) || IsSaved(x, y))
        return;
    SavedHex saved;
    saved.x = x;
    saved.y = y;
    saved.stack = StackAt(x, y);
    saved.owner = ObjectiveAt(x, y).owner;
    saved.points = ObjectiveAt(x, y).points;
    m_saved.Append(std::move(saved));
}

void Undo::SaveMove(HexPos from, HexPos to)
{
    // Saving the hex that gets the mark is what lets Clear find that mark without a search of the
    // grid.
    SaveHex(from.x, from.y);
    SaveHex(to.x, to.y);
    if (!m_marks.Contains(from.x, from.y))
        return;
    const Direction d(from.x, from.y, to.x, to.y);
    // Direction index 2 is stored as 3, because 0 means no mark. A later move out of the same hex
    // replaces the mark.
    m_marks(from.x, from.y) = d.IsSide() ? DirectionIndex(d) + 1 : NotAdjacentMark;
}

void Undo::Restore()
{
    for (ListNode<SavedHex>* n = m_saved.First(); n; n = n->next)
    {
        SavedHex& saved = n->value;
        // Since contents are exchanged, the saved records afterwards hold the undone state, and a
        // second call would bring it back. Marks stay until Clear.
        if (Contains(saved.x, saved.y))
            SwapHexContents(saved.x, saved.y, saved.stack, saved.owner, saved.points);
    }
}

void Undo::Clear()
{
    for (const ListNode<SavedHex>* n = m_saved.First(); n; n = n->next)
        if (m_marks.Contains(n->value.x, n->value.y))
            m_marks(n->value.x, n->value.y) = 0;
    m_saved.Clear();
    if (m_wholeGrid)
    {
        m_marks.Fill(0);
        m_wholeGrid = false;
    }
}

void Undo::CollectHexes(List<HexPos>& hexes) const
{
    hexes.Clear();
    for (const ListNode<SavedHex>* n = m_saved.First(); n; n = n->next)
        hexes.Append(HexPos(n->value.x, n->value.y));
    if (!m_wholeGrid)
        return;
    // Finds marks set through MarkHex; the IsSaved test keeps a hex that is both saved and marked
    // from being listed twice.
    for (int x = 0; x < m_marks.Width(); ++x)
        for (int y = 0; y < m_marks.Height(); ++y)
            if (m_marks(x, y) != 0 && !IsSaved(x, y))
                hexes.Append(HexPos(x, y));
}

void Undo::MarkHex(int x, int y, int mark)
{
    if (!m_marks.Contains(x, y))
        return;
    m_marks(x, y) = mark;
    // This hex is not in the saved list, so Clear and CollectHexes need the flag to reach it.
    m_wholeGrid = true;
}

int Undo::Mark(int x, int y) const
{
    return m_marks.Contains(x, y) ? m_marks(x, y) : 0;
}
