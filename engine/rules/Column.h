#pragma once

#include "HexPos.h"
#include "List.h"
#include "MinPath.h"
#include "Selection.h"
#include "String.h"

#include <cstdint>
#include <iosfwd>
#include <vector>

class CompoundItem;
class Move;

// A line of units moving one hex forward the way a column on a road moves:
// the head moves into a hex, then the unit behind it moves into the hex the
// head left, and so on back along the line. The march keeps the column's
// formation, the hex whose units move next, the hex they move into and the
// hexes the column has passed; the moves are the movement layer's, asked of
// the engine given to each call.
class ColumnMarch
{
public:
    // Forgets the column.
    void Clear();

    // Starts a column whose first unit in "from" moves to the neighbour "to":
    // the selected counters up to and including the first vehicle or team
    // among them, or with an empty selection the hex's leading unit. With a
    // selection only units of the first selected counter's formation follow.
    // The movement text ("" on success); the selection is what moved.
    String Start(Move& engine, HexPos from, HexPos to, Selection& selected);
    // Moves the leading unit of the column's next hex into the hex the unit
    // ahead left. next is that hex ((-1, -1) when the column has ended or is
    // ambiguous), from the hex the column stood at (the unit's destination),
    // selected the counters moved. The movement text, "" when the column
    // has ended, or "Ambiguous next unit to move by column".
    String Next(Move& engine, HexPos& next, HexPos& from, Selection& selected);

    // The hex's counters in stack order up to and including the first
    // vehicle or team (all of them when there is none).
    static Selection LeadingUnit(const Move& engine, HexPos hex);

    const CompoundItem* Formation() const { return m_formation; }
    HexPos Current() const { return m_current; }
    HexPos Destination() const { return m_destination; }
    const List<HexPos>& Visited() const { return m_visited; }

private:
    struct Candidate
    {
        HexPos hex;
        bool road = false;
    };

    // The first candidate, replaced by a later one while the one taken is not
    // road-connected; false when a second road-connected one turns up.
    static bool PickByRoad(const std::vector<Candidate>& candidates, Candidate& chosen);

    const CompoundItem* m_formation = nullptr;
    HexPos m_current;
    HexPos m_destination;
    List<HexPos> m_visited;
};

// The engine layer of column movement. The command layer starts a column
// with its first move and then asks, step by step, for the next unit to move,
// playing sounds and checking mines and opportunity fire between the steps.
class Column : public MinPath
{
public:
    Column();
    ~Column() override;
    Column(Column&&) noexcept;
    Column& operator=(Column&&) noexcept;

    // --- Chain steps: no column outlives a battle -----------------------------

    bool StartScenario(std::istream& in, std::uint32_t ruleFlags);
    bool ReadScenarioFile(std::istream& in, bool upgrade);
    bool ReadBattleFile(std::istream& in);
    void Reset();
    using MinPath::Reset;

    // A column whose first unit in "from" moves to the adjacent "to"; the
    // movement text ("" on success). See ColumnMarch::Start.
    String StartColumn(HexPos from, HexPos to, Selection& selected);
    // The next unit of the column moves; next is its hex, (-1, -1) when the
    // column has ended. See ColumnMarch::Next.
    String NextColumnUnit(HexPos& next, HexPos& from, Selection& selected);

    const ColumnMarch& March() const { return m_march; }

private:
    ColumnMarch m_march;
};
