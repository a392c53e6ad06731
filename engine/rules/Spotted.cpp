#include "Spotted.h"

#include "GameNames.h"
#include "HexGeometry.h"
#include "Item.h"
#include "Parameters.h"
#include "UnitItem.h"

namespace
{

// The height mode of a look from an observing hex: an airborne observer flies
// (mode 1) when it looks for itself, and counts as the airborne end (mode 2)
// when the rebuild asks whether it is seen from or sees into another hex.
int OwnLookMode(bool airborne)
{
    return airborne ? Sight::ObserverAirborne : Sight::GroundToGround;
}

int RebuildLookMode(bool airborne)
{
    return airborne ? Sight::TargetAirborne : Sight::GroundToGround;
}

}  // namespace

Spotted::Spotted()
{
    SizeGrids();
}

Spotted::~Spotted() = default;
Spotted::Spotted(Spotted&&) noexcept = default;
Spotted& Spotted::operator=(Spotted&&) noexcept = default;

void Spotted::SizeGrids()
{
    for (HexGrid<int>& grid : m_snapshot)
        grid.Size(Width(), Height(), 0);
    m_changed.Size(Width(), Height(), 0);
}

bool Spotted::Load()
{
    const bool result = Sight::Load();
    SizeGrids();
    return result;
}

bool Spotted::StartScenario(std::istream& in, std::uint32_t ruleFlags)
{
    const bool result = Sight::StartScenario(in, ruleFlags);
    SizeGrids();
    return result;
}

void Spotted::Reset()
{
    Sight::Reset();
    SizeGrids();
}

bool Spotted::ReadScenarioFile(std::istream& in, bool upgrade)
{
    const bool result = Sight::ReadScenarioFile(in, upgrade);
    SizeGrids();
    return result;
}

bool Spotted::ReadBattleFile(std::istream& in)
{
    const bool result = Sight::ReadBattleFile(in);
    SizeGrids();
    return result;
}

int Spotted::SnapshotValue(int side, int x, int y) const
{
    if (!IsSide(side) || !m_snapshot[static_cast<std::size_t>(side)].Contains(x, y))
        return 0;
    return m_snapshot[static_cast<std::size_t>(side)](x, y);
}

bool Spotted::IsMarkedChanged(int x, int y) const
{
    return m_changed.Contains(x, y) && m_changed(x, y) != 0;
}

// --- Single hexes ----------------------------------------------------------------

int Spotted::SpotValue(int x, int y, int side)
{
    if (!IsSide(side) || !Contains(x, y))
        return 0;
    int x0 = 0;
    int x1 = Width() - 1;
    int y0 = 0;
    int y1 = Height() - 1;
    if (!InZone(x, y))
        ClampSquare(x, y, Visibility(), x0, x1, y0, y1);
    int result = 0;
    for (int i = x0; i <= x1; ++i)
        for (int j = y0; j <= y1; ++j)
        {
            if (StackAt(i, j).IsEmpty() || SideOfNationality(HexNationality(i, j)) != side)
                continue;
            if (!HexHasActiveUnit(i, j) || !CanSee(i, j, x, y, OwnLookMode(IsAirborneHex(i, j))))
                continue;
            if (HexHasVisibleUnit(i, j))
                return 2;
            result = 1;
        }
    return result;
}

void Spotted::SpotHex(int x, int y, int side)
{
    if (!Contains(x, y))
        return;
    if (side == -1)
        side = SideOfNationality(HexNationality(x, y));
    const int enemy = OtherSide(side);
    if (!IsSide(enemy) || SpottedValue(enemy, x, y) != 0)
        return;
    const int value = SpotValue(x, y, enemy);
    if (value != 0)
    {
        SetSpotted(enemy, x, y, value);
        m_changed(x, y) = 1;
    }
}

void Spotted::SpotAround(const Zone& area)
{
    if (area.radius < 0)
        return;
    int side = area.side;
    if (side == -1)
        side = Contains(area.x, area.y) ? SideOfNationality(HexNationality(area.x, area.y)) : -1;
    int x0 = 0;
    int x1 = 0;
    int y0 = 0;
    int y1 = 0;
    ClampSquare(area.x, area.y, area.radius, x0, x1, y0, y1);
    for (int i = x0; i <= x1; ++i)
        for (int j = y0; j <= y1; ++j)
            if (HexDistance(area.x, area.y, i, j) <= area.radius)
                SpotHex(i, j, side);
}

bool Spotted::IsHexSpotted(int x, int y, int side)
{
    if (!Contains(x, y))
        return false;
    if (side == -1)
        side = OtherSide(SideOfNationality(HexNationality(x, y)));
    if (!IsSide(side))
        return false;
    return SpottedValue(side, x, y) != 0 || SpotValue(x, y, side) != 0;
}

// --- Hidden counters ---------------------------------------------------------------

bool Spotted::IsExposed(const ListNode<Counter>* counter, int x, int y) const
{
    if (!counter || !Contains(x, y))
        return true;
    const Counter& c = counter->value;
    const UnitItem* item = c.GetItem();
    const int kind = item ? item->Kind() : KindFormation;
    // A team or leader lying on the ground in low cover.
    if ((kind == KindTeam || kind == KindLeader) && c.HasStatus(Counter::OnGround) &&
        Parameter(Parameters::TerrainElevations + EffectiveTerrain(x, y, Ground())) == 1)
        return false;
    if (kind == KindWeapon && CrewingUnitIsHidden(counter))
        return false;
    if (IsUnattendedCharge(counter))
        return false;
    if (kind != KindVehicle && (IsObstructingTerrain(x, y) || IsInOwnCave(item, x, y)))
        return false;
    return true;
}

bool Spotted::HideUnits(int x, int y)
{
    bool any = false;
    for (ListNode<Counter>* n = StackAt(x, y).First(); n; n = n->next)
        if (!n->value.HasStatus(Counter::Hidden) && !IsExposed(n, x, y))
            any = n->value.SetStatus(Counter::Hidden) || any;
    return any;
}

bool Spotted::RevealUnits(int x, int y)
{
    bool any = false;
    for (ListNode<Counter>* n = StackAt(x, y).First(); n; n = n->next)
        if (n->value.HasStatus(Counter::Hidden) && IsExposed(n, x, y))
            any = n->value.ClearStatus(Counter::Hidden) || any;
    return any;
}

void Spotted::HideAllUnits()
{
    for (int x = 0; x < Width(); ++x)
        for (int y = 0; y < Height(); ++y)
            for (ListNode<Counter>* n = StackAt(x, y).First(); n; n = n->next)
                if (!IsExposed(n, x, y))
                    n->value.SetStatus(Counter::Hidden);
}

// --- The rebuild ---------------------------------------------------------------------
//
// The rebuild visits every hex, and for an occupied one the occupied hexes of
// its visibility square, in hex order (columns outer, rows inner), writing the
// grids in exactly the order the rules give. Empty hexes never observe and are
// never observed, so only the occupied ones are visited; a sight test whose
// answer could not change the grid (the value it would write is already
// there, or it writes only over 0 and the cell is set) is skipped; and the
// answer of each test between two occupied hexes is kept for the rest of the
// rebuild, since nothing a test looks at changes meanwhile.

void Spotted::CollectOccupied()
{
    m_occupied.clear();
    m_columnStart.assign(static_cast<std::size_t>(Width()) + 1, 0);
    for (int x = 0; x < Width(); ++x)
    {
        m_columnStart[static_cast<std::size_t>(x)] = static_cast<int>(m_occupied.size());
        for (int y = 0; y < Height(); ++y)
        {
            if (StackAt(x, y).IsEmpty())
                continue;
            const int side = SideOfNationality(HexNationality(x, y));
            if (!IsSide(side))
                continue;
            m_occupied.push_back(Occupied{x, y, side, HexHasActiveUnit(x, y), IsAirborneHex(x, y), -1});
        }
    }
    m_columnStart[static_cast<std::size_t>(Width())] = static_cast<int>(m_occupied.size());
    // Answers are kept for up to 4096 occupied hexes (16 MiB, set up at the
    // first test); beyond that every test is asked again.
    m_memoSize = m_occupied.size() <= 4096 ? static_cast<int>(m_occupied.size()) : 0;
    m_memo.clear();
}

// Whether the hex holds a visible unit. For an active hex the answer cannot
// change during the rebuild (it does not depend on the grids), so it is kept;
// for any other it is asked as it stands.
bool Spotted::VisibleUnitAt(Occupied& o)
{
    if (!o.active)
        return HexHasVisibleUnit(o.x, o.y);
    if (o.visible < 0)
        o.visible = HexHasVisibleUnit(o.x, o.y) ? 1 : 0;
    return o.visible != 0;
}

bool Spotted::MemoCanSee(int from, int to, int mode)
{
    const Occupied& a = m_occupied[static_cast<std::size_t>(from)];
    const Occupied& b = m_occupied[static_cast<std::size_t>(to)];
    if (m_memoSize == 0)
        return CanSee(a.x, a.y, b.x, b.y, mode);
    if (m_memo.empty())
        m_memo.assign(static_cast<std::size_t>(m_memoSize) * static_cast<std::size_t>(m_memoSize), 0);
    std::uint8_t& cell = m_memo[static_cast<std::size_t>(from) * static_cast<std::size_t>(m_memoSize) +
                                static_cast<std::size_t>(to)];
    const int shift = 2 * mode;
    if (cell & (1u << shift))
        return (cell & (2u << shift)) != 0;
    const bool seen = CanSee(a.x, a.y, b.x, b.y, mode);
    cell = static_cast<std::uint8_t>(cell | (1u << shift) | (seen ? 2u << shift : 0u));
    return seen;
}

void Spotted::FeatureStep(int x, int y)
{
    for (Occupied& o : m_occupied)
    {
        if (SpottedValue(o.side, x, y) != 0)
            continue;
        if (CanSee(o.x, o.y, x, y, RebuildLookMode(o.airborne)))
            SetSpotted(o.side, x, y, VisibleUnitAt(o) ? 2 : 1);
    }
}

void Spotted::OccupiedStep(int index)
{
    Occupied& target = m_occupied[static_cast<std::size_t>(index)];
    const int x = target.x;
    const int y = target.y;
    const int own = target.side;
    const int enemy = OtherSide(own);
    if (target.active)
        SetSpotted(own, x, y, 2);

    int x0 = 0;
    int x1 = Width() - 1;
    int y0 = 0;
    int y1 = Height() - 1;
    if (!InZone(x, y))
        ClampSquare(x, y, Visibility(), x0, x1, y0, y1);
    for (int i = x0; i <= x1; ++i)
    {
        const int end = m_columnStart[static_cast<std::size_t>(i) + 1];
        for (int q = m_columnStart[static_cast<std::size_t>(i)]; q < end; ++q)
        {
            Occupied& observer = m_occupied[static_cast<std::size_t>(q)];
            if (observer.y < y0)
                continue;
            if (observer.y > y1)
                break;
            if (observer.side == own && !target.active && observer.active)
            {
                // An inactive hex of the side, seen by the side's own active
                // units. The 1 is written when the enemy has not spotted the
                // hex, even over a 2.
                const bool visible = VisibleUnitAt(observer);
                if (visible ? SpottedValue(own, x, y) == 2 : SpottedValue(enemy, x, y) != 0)
                    continue;
                if (MemoCanSee(q, index, RebuildLookMode(observer.airborne)))
                {
                    if (visible)
                        SetSpotted(own, x, y, 2);
                    else if (SpottedValue(enemy, x, y) == 0)
                        SetSpotted(own, x, y, 1);
                }
            }
            else if (observer.side == enemy)
            {
                // The enemy's active units look at this hex...
                if (observer.active)
                {
                    const bool visible = VisibleUnitAt(observer);
                    const int value = SpottedValue(enemy, x, y);
                    if (!(visible ? value == 2 : value != 0) &&
                        MemoCanSee(q, index, RebuildLookMode(observer.airborne)))
                        SetSpotted(enemy, x, y, visible ? 2 : (SpottedValue(enemy, x, y) == 0 ? 1 : SpottedValue(enemy, x, y)));
                }
                // ...and this hex's active units look back at them.
                if (target.active)
                {
                    const bool visible = VisibleUnitAt(target);
                    const int value = SpottedValue(own, observer.x, observer.y);
                    if (!(visible ? value == 2 : value != 0) && MemoCanSee(index, q, OwnLookMode(target.airborne)))
                        SetSpotted(own, observer.x, observer.y,
                                   visible ? 2 : (SpottedValue(own, observer.x, observer.y) == 0 ? 1 : value));
                }
            }
        }
    }
}

void Spotted::RecomputeSpotting()
{
    for (int side = 0; side < 2; ++side)
        for (int x = 0; x < Width(); ++x)
            for (int y = 0; y < Height(); ++y)
                SetSpotted(side, x, y, 0);
    CollectOccupied();
    int next = 0;
    for (int x = 0; x < Width(); ++x)
        for (int y = 0; y < Height(); ++y)
        {
            const bool occupied = next < static_cast<int>(m_occupied.size()) &&
                                  m_occupied[static_cast<std::size_t>(next)].x == x &&
                                  m_occupied[static_cast<std::size_t>(next)].y == y;
            if (occupied)
                OccupiedStep(next++);
            else if ((HexFlags(x, y) & SpottableFeatures) != 0 && !m_occupied.empty())
                FeatureStep(x, y);
        }
    ResetBlockingHex();
    m_occupied.clear();
    m_memo.clear();
}

void Spotted::UpdateSpotting(List<HexPos>& hexes)
{
    for (int side = 0; side < 2; ++side)
        for (int x = 0; x < Width(); ++x)
            for (int y = 0; y < Height(); ++y)
                m_snapshot[static_cast<std::size_t>(side)](x, y) = SpottedValue(side, x, y);
    RecomputeSpotting();

    // The list may hold hexes already; each hex goes in once.
    HexGrid<unsigned char> listed(Width(), Height(), 0);
    for (const ListNode<HexPos>* n = hexes.First(); n; n = n->next)
        if (listed.Contains(n->value.x, n->value.y))
            listed(n->value.x, n->value.y) = 1;
    auto add = [&](int x, int y) {
        if (!listed(x, y))
        {
            listed(x, y) = 1;
            hexes.Append(HexPos(x, y));
        }
    };
    for (int x = 0; x < Width(); ++x)
        for (int y = 0; y < Height(); ++y)
        {
            if (SpottedValue(0, x, y) != m_snapshot[0](x, y) || SpottedValue(1, x, y) != m_snapshot[1](x, y) ||
                m_changed(x, y) != 0)
                add(x, y);
            m_changed(x, y) = 0;
        }
    for (int x = 0; x < Width(); ++x)
        for (int y = 0; y < Height(); ++y)
        {
            if (EnemyValueAt(x, y) == 0)
            {
                if (HideUnits(x, y))
                    add(x, y);
            }
            else if (RevealUnits(x, y))
                add(x, y);
        }
}
