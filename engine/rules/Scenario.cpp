/*
 * Runs the start of a scenario and of each phase, and answers the view's questions about where
 * units are. StartScenario and BeginPhase call the phase pieces in a fixed order; pieces that
 * change the map add each changed hex once to a shared list. AdvancePhase moves the turn on and
 * removes the zones of the side now to move. The unit search keeps its place between calls in
 * m_cursor and m_visited, which the chain steps reset so that a walk does not run on into another
 * phase or battle.
 */
#include "Scenario.h"

#include "GameNames.h"
#include "Item.h"
#include "LoadType.h"
#include "Parameters.h"
#include "Random.h"
#include "ReinforcementGroup.h"
#include "UnitItem.h"
#include "VehicleType.h"
#include "WeaponType.h"

#include <algorithm>
#include <sstream>
#include <vector>

Scenario::Scenario() = default;
Scenario::~Scenario() = default;
Scenario::Scenario(Scenario&&) noexcept = default;
Scenario& Scenario::operator=(Scenario&&) noexcept = default;

// --- Chain steps ---------------------------------------------------------------

void Scenario::ResetCursor()
{
    m_cursor = HexPos();
    m_visited.Clear();
}

bool Scenario::StartScenario(std::istream& in, std::uint32_t ruleFlags)
{
    // Reset before the base's step, so an old walk is dropped even when the start fails.
    ResetCursor();
    if (!Command::StartScenario(in, ruleFlags))
        return false;
    // The notices and changed hexes of the start go nowhere: every machine
    // starts the scenario from the same file.
    List<ArrivalNotice> arrivals;
    List<int> releases;
    List<HexPos> hexes;
    CheckArrivals(arrivals);
    CheckReleases(releases, hexes);
    PhaseCleanup(hexes);
    ExpireZones();
    // Everything is hidden first and spotting then worked out from nothing, where BeginPhase only
    // updates what is already known.
    HideAllUnits();
    RecomputeSpotting();
    PhaseRecovery(hexes, false);
    ReleaseTriggered(releases, hexes);
    TimerTick(hexes);
    return true;
}

String Scenario::BeginPhase(List<ArrivalNotice>& arrivals, List<int>& releases, List<int>& withdrawals,
                            List<HexPos>& hexes)
{
    // The text of the turn's events comes first and that of triggered releases is added behind it.
    // Gas moves before spotting is updated, so spotting sees the gas as it lies for this phase.
    String text = TurnEvents(arrivals, releases, withdrawals, hexes);
    PhaseCleanup(hexes);
    // The phase advance has removed them already; a phase begun without one
    // (a battle read at the start of a phase) may still hold them.
    ExpireZones();
    GasPhase(hexes);
    UpdateSpotting(hexes);
    PhaseRecovery(hexes, true);
    text += ReleaseTriggered(releases, hexes);
    TimerTick(hexes);
    return text;
}

bool Scenario::AdvancePhase()
{
    ResetCursor();
    // When the turn does not advance, zones stay as they are; only the cursor has been reset.
    if (!AdvanceTurn(Parameter(Parameters::TurnDelta)))
        return false;
    // The zones of the side now to move go out here rather than only in the
    // begin-phase chain: every machine advances the phase, while only the
    // one that commands the side to move runs the chain, and no message
    // removes a zone.
    ExpireZones();
    return true;
}

bool Scenario::ReadScenarioFile(std::istream& in, bool upgrade)
{
    ResetCursor();
    return Command::ReadScenarioFile(in, upgrade);
}

bool Scenario::ReadBattleFile(std::istream& in)
{
    ResetCursor();
    return Command::ReadBattleFile(in);
}

void Scenario::Reset()
{
    ResetCursor();
    Command::Reset();
}

// --- Phase-start pieces --------------------------------------------------------

void Scenario::PhaseCleanup(List<HexPos>& hexes)
{
    const int side = Side();
    for (int x = 0; x < Width(); ++x)
    {
        for (int y = 0; y < Height(); ++y)
        {
            bool changed = false;
            if (HasHexFlags(x, y, HexLit | HexLitInfrared))
            {
                ClearHexFlags(x, y, HexLit | HexLitInfrared);
                changed = true;
            }
            // Smoke holds the side it belongs to, or -1 once cleared, and goes when that side's
            // phase begins. Without the IsSide test, a Side() of -1 would match every hex without
            // smoke and report it as changed.
            if (IsSide(side) && Smoke(x, y) == side)
            {
                SetSmoke(x, y, -1);
                changed = true;
            }
            if (changed)
                hexes.AddUnique(HexPos(x, y));
        }
    }
}

void Scenario::ExpireZones()
{
    const int side = Side();
    // The iterator, not the node, leads on to the next zone, since a node just removed can no
    // longer be used for that.
    ListIterator<Zone> it(Zones());
    while (ListNode<Zone>* node = it.Next())
        if (node->value.side == side)
            Zones().Remove(node);
}

void Scenario::GasPhase(List<HexPos>& hexes)
{
    const int clearChance = Parameter(Parameters::GasClear);
    const int spreadChance = Parameter(Parameters::GasSpread);
    for (int x = 0; x < Width(); ++x)
    {
        for (int y = 0; y < Height(); ++y)
        {
            if (!HasHexFlags(x, y, HexGas))
                continue;
            // One draw per gas hex, whatever the chance.
            const double u = RandomFraction();
            // With a chance of 30 the gas clears for u below 0.3; a chance of 0 never clears it. A
            // hex cleared here can be reached again from a neighbour below and is still listed
            // once.
            if (clearChance > 100.0 * u)
            {
                ClearHexFlags(x, y, HexGas);
                hexes.AddUnique(HexPos(x, y));
            }
        }
    }

    // Spreading is decided over the gas as it lies now and applied after.
    std::vector<HexPos> reached;
    for (int x = 0; x < Width(); ++x)
    {
        for (int y = 0; y < Height(); ++y)
        {
            if (!HasHexFlags(x, y, HexGas))
                continue;
            const int level = ElevationLevel(x, y);
            for (Direction d = Direction::Up; d.IsValid(); d = d.Next())
            {
                int nx = 0, ny = 0;
                // Gas does not climb: a neighbour higher than the gas hex is passed over, and so
                // is one that has gas already. Neither costs a random number.
                if (!Neighbour(d, x, y, nx, ny) || HasHexFlags(nx, ny, HexGas) || ElevationLevel(nx, ny) > level)
                    continue;
                // Drawn for each pair of gas hex and open neighbour, even if that neighbour has
                // been reached. A hex beside two gas hexes thus gets two tries: at 25 percent
                // each, 1 - 0.75 * 0.75, or about 44 percent.
                const double u = RandomFraction();
                if (spreadChance > 100.0 * u &&
                    std::find(reached.begin(), reached.end(), HexPos(nx, ny)) == reached.end())
                    reached.push_back(HexPos(nx, ny));
            }
        }
    }
    // Gas set only now cannot spread further in the same phase. ApplyGas is called here for newly
    // reached hexes, not for those where the gas merely stayed.
    for (const HexPos& hex : reached)
    {
        SetHexFlags(hex.x, hex.y, HexGas);
        ApplyGas(hex.x, hex.y);
        hexes.AddUnique(hex);
    }
}

void Scenario::TimerTick(List<HexPos>& hexes)
{
    const int side = Side();
    if (!IsSide(side))
        return;
    for (int x = 0; x < Width(); ++x)
    {
        for (int y = 0; y < Height(); ++y)
        {
            bool changed = false;
            for (Node* node = StackAt(x, y).First(); node; node = node->next)
            {
                Counter& counter = node->value;
                const UnitItem* item = counter.GetItem();
                const WeaponType* type = item ? item->GetWeaponType() : nullptr;
                if (!type || !type->HasFlag(WeaponType::HasTimer) || SideOfNationality(item->Nationality()) != side)
                    continue;
                // Only an armed timer of the side to move runs, one step per call, and it stops at
                // 0: 2 becomes 1, then 0, and after that the hex is no longer reported.
                if (counter.HasStatus2(Counter::TimerArmed) && counter.Timer() >= 1)
                {
                    counter.SetTimer(counter.Timer() - 1);
                    changed = true;
                }
            }
            if (changed)
                hexes.AddUnique(HexPos(x, y));
        }
    }
}

// --- Reports ------------------------------------------------------------------------

String Scenario::StatusText() const
{
    // The qualified name picks the Units version directly, without virtual dispatch.
    return Units::StatusText();
}

bool Scenario::SupportAvailable() const
{
    for (const ListNode<SupportEntry>* node = Support().First(); node; node = node->next)
    {
        const SupportEntry& entry = node->value;
        // callState is compared with the turn number for equality, so an entry counts in that one
        // turn and not in later ones, and only while it has calls left.
        if (entry.unit && SideOfNationality(entry.unit->Nationality()) == Side() && entry.callState == TurnNumber() &&
            entry.callsLeft > 0)
            return true;
    }
    return false;
}

String Scenario::StatusReport(bool showAll) const
{
    // The first turn shows the full report whatever the caller asked for.
    if (TurnNumber() == 1)
        showAll = true;
    std::ostringstream text;
    // Support that can be called now takes the place of the general note that support exists; the
    // two lines do not appear together.
    if (SupportAvailable())
        text << " *** Support is available ***\n";
    else if (showAll && SideHasSupport())
        text << "Support exists in this scenario\n";
    if (HasArrivedUnits())
        text << "*** Reinforcements have arrived ***\n";
    const int side = Side();
    if (showAll)
    {
        if (SideHasWithdrawals())
            text << "This scenario has Withdrawals\n";
        if (IsSide(side))
        {
            if (SmokeAllowance(side) >= 1)
                text << "This scenario has a Smoke Limit of " << SmokeAllowance(side) << "\n";
            if (IlluminationAllowance(side) >= 1)
                text << "This scenario has an Illumination Limit of " << IlluminationAllowance(side) << "\n";
            if (MineAllowance(side) >= 1)
                text << "This scenario has a Mine Limit of " << MineAllowance(side) << "\n";
            if (ChemicalAllowance(side) >= 1)
                text << "This scenario has a Chemical Limit of " << ChemicalAllowance(side) << "\n";
            const std::vector<int>& nations = SpecialChargeNations();
            // The first nation in the list decides which side the limit is shown to; the empty
            // test has to come before front().
            if (!nations.empty() && SideOfNationality(nations.front()) == side && SpecialChargeAllowance() > 0)
                text << "This scenario has a " << SpecialChargeWord().c_str() << " Limit of "
                     << SpecialChargeAllowance() << "\n";
        }
    }
    return String(text);
}

// --- Next Stack ------------------------------------------------------------------------

void Scenario::AdvanceCursor()
{
    // The visited items belong to the hex being left, so they are dropped with every step.
    m_visited.Clear();
    if (!Contains(m_cursor.x, m_cursor.y))
    {
        m_cursor = HexPos();
        return;
    }
    // Runs down a column, then on to the next: with a height of 10, (3, 9) is followed by (4, 0).
    // Past the last column the cursor is unset, which ends the walk.
    if (++m_cursor.y < Height())
        return;
    m_cursor.y = 0;
    if (++m_cursor.x < Width())
        return;
    m_cursor = HexPos();
}

void Scenario::NextUnitHex(HexPos& hex, int mode, int* position, bool& found)
{
    found = false;
    if (position)
        *position = -1;
    // An unset cursor starts at (0, 0) and searches that hex too. Otherwise a caller without
    // position moves on to the next hex, while one with position stays, and m_visited lets it get
    // the next unit of the same stack.
    if (!m_cursor.IsSet())
    {
        m_cursor = HexPos(0, 0);
        m_visited.Clear();
    }
    else if (!position)
    {
        AdvanceCursor();
    }
    // Every pass either ends the walk or advances the cursor: at most one
    // pass per hex.
    while (Contains(m_cursor.x, m_cursor.y))
    {
        // The cheap tests on the hex come before the search of its stack. IsSide keeps a hex of no
        // side from matching when no valid side is to move.
        if (SideOfNationality(HexNationality(m_cursor.x, m_cursor.y)) == Side() && IsSide(Side()) &&
            HexHasActiveUnit(m_cursor.x, m_cursor.y))
        {
            const int at = SearchCursorHex(mode);
            if (at >= 0)
            {
                found = true;
                if (position)
                    *position = at;
                hex = m_cursor;
                return;
            }
        }
        AdvanceCursor();
    }
    // Nothing found: the caller gets an unset hex, and the next call begins again at the top of
    // the map.
    m_cursor = HexPos();
    hex = m_cursor;
}

int Scenario::SearchCursorHex(int mode)
{
    const int x = m_cursor.x;
    const int y = m_cursor.y;
    int at = 0;
    // The position counts every counter of the stack, including those skipped as visited, so it
    // can be used as an index into the stack.
    for (const Node* node = StackAt(x, y).First(); node; node = node->next, ++at)
    {
        const Counter& counter = node->value;
        const Item* item = counter.GetItem();
        if (m_visited.Find(item))
            continue;
        // Marked before the tests, so a counter that fails is not tried again while the cursor
        // stays on this hex. Marks go by item: of several counters sharing one item, only the
        // first is looked at.
        m_visited.Append(item);
        if (mode == NextUnitCanFire)
        {
            if (counter.IsWeapon() && CanFireFromHere(node, x, y))
                return at;
        }
        else if (mode == NextUnitCanMove)
        {
            // Only counters that have not moved at all qualify; weapons and whatever rides on a
            // vehicle are left out, as they move with their carrier.
            if (counter.Spent() == 0 && !counter.IsWeapon() && !IsVehicleBorne(node) && CanCounterMove(counter))
                return at;
        }
    }
    return -1;
}

bool Scenario::CanFireFromHere(const Node* weapon, int x, int y)
{
    const LoadType* load = CurrentLoad(weapon->value);
    if (!load)
        return false;
    const int enemy = OtherSide(Side());
    if (!IsSide(enemy))
        return false;
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    // The square only limits the search; whether the weapon can really fire at a hex is left to
    // CanFireAtUnitsInHex, asked last and only for hexes with a visible enemy.
    ClampSquare(x, y, load->effectiveRange, x0, x1, y0, y1);
    for (int i = x0; i <= x1; ++i)
        for (int j = y0; j <= y1; ++j)
            if (SideOfNationality(HexNationality(i, j)) == enemy && HexHasVisibleUnit(i, j) &&
                CanFireAtUnitsInHex(weapon, HexPos(x, y), HexPos(i, j)))
                return true;
    return false;
}

// --- Finding units for the view ----------------------------------------------------------

void Scenario::FormationCentre(HexPos& hex, const Item* formation) const
{
    long long columns = 0;
    long long rows = 0;
    long long count = 0;
    for (int x = 0; x < Width(); ++x)
    {
        for (int y = 0; y < Height(); ++y)
        {
            if (StackAt(x, y).IsEmpty() || !ShowsUnits(x, y))
                continue;
            if (formation && !HexHasFormationUnit(x, y, formation))
                continue;
            // A hex on the map counts once, however many counters it holds, whereas each waiting
            // reinforcement counter below adds its entry hex again: three members due at one hex
            // weigh as much as three hexes.
            columns += x;
            rows += y;
            ++count;
        }
    }
    if (formation)
    {
        // Entry hexes off the map do not pull the centre.
        for (const ListNode<Reinforcement>* r = Reinforcements().First(); r; r = r->next)
        {
            const ReinforcementGroup& group = r->value;
            if (!Contains(group.entry.x, group.entry.y))
                continue;
            for (const ListNode<Counter>* c = group.counters.First(); c; c = c->next)
            {
                if (!c->value.GetItem() || !formation->Contains(c->value.GetItem()))
                    continue;
                columns += group.entry.x;
                rows += group.entry.y;
                ++count;
            }
        }
    }
    if (count == 0)
    {
        // An empty result is an unset hex for a formation, but (0, 0) for the whole map, so a
        // caller without a formation gets a hex it can show.
        hex = formation ? HexPos() : HexPos(0, 0);
        return;
    }
    // Division cuts off the fraction: hexes (2, 3), (5, 4) and (6, 9) sum to 13 and 16, which
    // gives (4, 5). The centre need not hold a unit.
    hex = HexPos(static_cast<int>(columns / count), static_cast<int>(rows / count));
    if (formation || !ShowsUnits(hex.x, hex.y))
        return;
    // Without a formation, a centre that shows units gives way to its first neighbour that does
    // not; if all neighbours show some, the centre stays.
    for (Direction d = Direction::Up; d.IsValid(); d = d.Next())
    {
        int nx = 0, ny = 0;
        if (Neighbour(d, hex.x, hex.y, nx, ny) && !ShowsUnits(nx, ny))
        {
            hex = HexPos(nx, ny);
            return;
        }
    }
}

void Scenario::FindUnitHex(HexPos& hex, int id) const
{
    for (int x = 0; x < Width(); ++x)
        for (int y = 0; y < Height(); ++y)
            for (const Node* node = StackAt(x, y).First(); node; node = node->next)
                if (node->value.GetItem() && node->value.GetItem()->Id() == id)
                {
                    hex = HexPos(x, y);
                    return;
                }
    // An id not found on the map falls back to the centre of all shown units, so hex is set in
    // either case.
    FormationCentre(hex, nullptr);
}

bool Scenario::HasParachuteArrivals() const
{
    for (const ListNode<ReinforcementGroup>* g = ArrivedList(-1).First(); g; g = g->next)
    {
        // The first counter alone decides for its group; a parachute vehicle further back is not
        // noticed, and an empty group is passed over.
        const ListNode<Counter>* first = g->value.counters.First();
        if (!first || !first->value.GetItem())
            continue;
        const VehicleType* type = first->value.GetItem()->GetVehicleType();
        if (type && type->HasFlag(VehicleType::Parachute))
            return true;
    }
    return false;
}
