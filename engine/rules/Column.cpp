/*
 * Moves a line of units back to front through the hexes they hold, each unit into the hex the one
 * ahead has left. Start moves the head and records its formation; each Next then searches the
 * neighbours of the current hex for the follower, moves it and shifts the recorded hexes back by
 * one, so Start has to come first. The Column layer owns one march and clears it at every
 * scenario, battle or reset step before the lower layer runs.
 */
#include "Column.h"

#include "CompoundItem.h"
#include "Item.h"
#include "Move.h"
#include "Random.h"
#include "UnitItem.h"

namespace
{

bool IsVehicleOrTeam(const UnitItem* item)
{
    return item && (item->Kind() == KindVehicle || item->Kind() == KindTeam);
}

}  // namespace

void ColumnMarch::Clear()
{
    m_formation = nullptr;
    m_current = HexPos();
    m_destination = HexPos();
    m_visited.Clear();
}

Selection ColumnMarch::LeadingUnit(const Move& engine, HexPos hex)
{
    Selection unit(hex);
    if (!engine.Contains(hex.x, hex.y))
        return unit;
    int position = 1;
    for (const ListNode<Counter>* node = engine.StackAt(hex.x, hex.y).First(); node; node = node->next, ++position)
    {
        // Positions count from 1 in step with the nodes, so counters lying before the first
        // vehicle or team come along with it.
        unit.Add(position);
        if (IsVehicleOrTeam(node->value.GetItem()))
            break;
    }
    return unit;
}

String ColumnMarch::Start(Move& engine, HexPos from, HexPos to, Selection& selected)
{
    Clear();
    m_current = from;
    m_destination = to;
    // Marking the head's new hex as passed keeps a curling column from taking its followers from
    // there.
    m_visited.Append(to);
    Selection moving(from);
    if (!selected.IsEmpty() && engine.Contains(from.x, from.y))
    {
        const std::vector<ListNode<Counter>*> nodes = selected.Nodes(engine.StackAt(from.x, from.y));
        // An item without a parent, like an empty selection, leaves the formation null, and Next
        // then accepts units of any formation.
        if (!nodes.empty() && nodes.front()->value.GetItem())
            m_formation = nodes.front()->value.GetItem()->Parent();
        for (std::size_t i = 0; i < nodes.size(); ++i)
        {
            // Relies on nodes[i] being the counter at position selected[i].
            moving.Add(selected[static_cast<int>(i)]);
            if (IsVehicleOrTeam(nodes[i]->value.GetItem()))
                break;
        }
    }
    else
    {
        moving = LeadingUnit(engine, from);
    }
    selected = moving;
    return engine.MoveUnits(to, selected);
}

bool ColumnMarch::PickByRoad(const std::vector<Candidate>& candidates, Candidate& chosen)
{
    bool have = false;
    for (const Candidate& c : candidates)
    {
        // Among roadless candidates the last one wins, and a road displaces a roadless choice:
        // roadless A, road B, roadless C gives B. An empty list returns true with chosen
        // untouched, so callers test for emptiness themselves.
        if (!have || !chosen.road)
        {
            chosen = c;
            have = true;
        }
        else if (c.road)
        {
            return false;
        }
    }
    return true;
}

String ColumnMarch::Next(Move& engine, HexPos& next, HexPos& from, Selection& selected)
{
    from = m_current;
    next = HexPos();
    const HexPos here = m_current;
    // Nothing is recorded on this exit, so a later call looks again from the same hex.
    if (!engine.Contains(here.x, here.y) || engine.ActiveStackValue(here.x, here.y) > 0)
        return String();

    // Every occupied neighbour not passed yet, except the one ahead.
    const Direction march(here.x, here.y, m_destination.x, m_destination.y);
    std::vector<Candidate> candidates;
    for (Direction d = Direction::Up; d.IsValid(); d = d.Next())
    {
        int nx = 0, ny = 0;
        if (d == march || !engine.Neighbour(d, here.x, here.y, nx, ny) || engine.StackAt(nx, ny).IsEmpty() ||
            m_visited.Find(HexPos(nx, ny)))
            continue;
        candidates.push_back(Candidate{HexPos(nx, ny), engine.HasRoadOrRail(here.x, here.y, d)});
    }

    auto leadItem = [&](const Candidate& c) -> const UnitItem* {
        const ListNode<Counter>* lead = engine.FirstNonWeaponCounter(c.hex.x, c.hex.y);
        return lead ? lead->value.GetItem() : nullptr;
    };

    Candidate chosen;
    bool found = false;
    if (!m_formation)
    {
        if (!PickByRoad(candidates, chosen))
            return String("Ambiguous next unit to move by column");
        found = !candidates.empty();
    }
    else
    {
        // The formation's own units first, each as likely as the others.
        RandomChoice chooser(&ProgramRandom());
        for (const Candidate& c : candidates)
        {
            const UnitItem* item = leadItem(c);
            if (item && item->Parent() == m_formation && chooser.Offer())
            {
                chosen = c;
                found = true;
            }
        }
        // Units deeper inside the formation count when no neighbour is led by a direct child of
        // it; here roads decide instead of chance.
        if (!found)
        {
            std::vector<Candidate> inside;
            for (const Candidate& c : candidates)
            {
                const UnitItem* item = leadItem(c);
                if (item && m_formation->Contains(item))
                    inside.push_back(c);
            }
            if (!PickByRoad(inside, chosen))
                return String("Ambiguous next unit to move by column");
            found = !inside.empty();
        }
    }
    if (!found)
        return String();

    // The march advances before the move is asked for, whatever text comes back. If the head went
    // from B to A and C follows, the destination becomes B and the current hex C.
    m_visited.Append(here);
    m_destination = here;
    m_current = chosen.hex;
    next = chosen.hex;
    selected = LeadingUnit(engine, chosen.hex);
    return engine.MoveUnits(m_destination, selected);
}

// --- The layer ------------------------------------------------------------------

Column::Column() = default;
Column::~Column() = default;
Column::Column(Column&&) noexcept = default;
Column& Column::operator=(Column&&) noexcept = default;

bool Column::StartScenario(std::istream& in, std::uint32_t ruleFlags)
{
    // The march holds a raw formation pointer, so it is dropped before the lower layer can replace
    // the items, and stays dropped if the read fails.
    m_march.Clear();
    return MinPath::StartScenario(in, ruleFlags);
}

bool Column::ReadScenarioFile(std::istream& in, bool upgrade)
{
    m_march.Clear();
    return MinPath::ReadScenarioFile(in, upgrade);
}

bool Column::ReadBattleFile(std::istream& in)
{
    m_march.Clear();
    return MinPath::ReadBattleFile(in);
}

void Column::Reset()
{
    m_march.Clear();
    MinPath::Reset();
}

String Column::StartColumn(HexPos from, HexPos to, Selection& selected)
{
    return m_march.Start(*this, from, to, selected);
}

String Column::NextColumnUnit(HexPos& next, HexPos& from, Selection& selected)
{
    return m_march.Next(*this, next, from, selected);
}
