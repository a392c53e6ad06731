/*
 * Moves, turns, removes and serialises counters held in one linked stack per hex. Callers name
 * counters by 1-based position, which NodesAt resolves to node pointers before any node is
 * unlinked, while slot choice and stack order are left to HexStack. Eliminating or exiting copies
 * a counter, eliminated weapons apart, to an off-map list before its node goes. A move also spends
 * the smoke allowance of the side in the hex and updates the destination's objective owner. Both
 * payload readers parse into locals, pick fields by m_version and commit only at the end, so
 * writers and readers must keep one field order.
 */
#include "Units.h"

#include <cmath>
#include <istream>
#include <ostream>
#include <unordered_set>

#include "GameNames.h"
#include "HexGeometry.h"
#include "HexStack.h"
#include "Random.h"
#include "UnitItem.h"
#include "UnsignedField.h"
#include "VehicleType.h"
#include "WeaponType.h"

// The counter stacks of the hexes and the two payloads that carry hex and
// battle state to the other players.

namespace
{

// The nodes of the listed 1-based positions, each at most once, in the
// order given; positions outside the stack are skipped.
std::vector<Units::StackNode*> NodesAt(const Units::Stack& stack, const std::vector<int>& positions)
{
    // Positions are resolved against one snapshot of the stack, so callers may unlink the returned
    // nodes one by one without later positions shifting. With four counters, {3, 1, 3, 9} gives
    // the third node, then the first.
    std::vector<Units::StackNode*> all;
    for (Units::StackNode* node = stack.First(); node; node = node->next)
        all.push_back(node);
    std::vector<Units::StackNode*> nodes;
    std::vector<bool> taken(all.size(), false);
    for (int position : positions)
    {
        if (position < 1 || position > static_cast<int>(all.size()))
            continue;
        const auto i = static_cast<std::size_t>(position - 1);
        if (taken[i])
            continue;
        taken[i] = true;
        nodes.push_back(all[i]);
    }
    return nodes;
}

bool IsTrain(const UnitItem* item)
{
    const VehicleType* type = item ? item->GetVehicleType() : nullptr;
    return type && type->HasFlag(VehicleType::Train);
}

}  // namespace

void Units::PlaceCounter(const Counter& counter, int x, int y)
{
    // The slot is chosen against the stack before the counter joins it, and on a copy, so the
    // caller's counter keeps its own slot.
    Counter placed = counter;
    AssignSlot(placed, x, y);
    StackAt(x, y).Append(placed);
}

void Units::AssignSlot(Counter& counter, int x, int y) const
{
    HexStack::AssignSlot(StackAt(x, y), counter);
}

void Units::AssignSlots(int x, int y, const std::vector<int>& positions)
{
    HexStack::AssignSlots(StackAt(x, y), positions);
}

int Units::SlotMask(int x, int y) const
{
    return HexStack::SlotMask(StackAt(x, y));
}

// Turns a counter for a step in the given direction. Everything is judged against the facing it
// had before the step: ahead or one hex side to either hand counts as near. An airborne counter
// stops hovering on a near step and hovers on any other, even when the direction is invalid and
// the facing stays.
void Units::TurnToStep(Counter& counter, Direction direction)
{
    const Direction facing = counter.Facing();
    const bool nearFacing = direction == facing || direction == facing.Clockwise() ||
                            direction == facing.CounterClockwise();
    if (counter.IsAirborne())
    {
        if (nearFacing)
            counter.ClearStatus(Counter::Hovering);
        else
            counter.SetStatus(Counter::Hovering);
    }
    if (direction.IsValid())
    {
        if (counter.IsVehicle())
        {
            // A train backs up instead of turning round: for a step two sides clockwise of its
            // facing it takes the opposite direction, one side counter-clockwise of the old
            // facing. Another ground vehicle keeps its facing only when it reverses straight back.
            if (IsTrain(counter.GetItem()))
                counter.SetFacing(nearFacing ? direction : direction.Opposite());
            else if (!(direction == facing.Opposite() && !counter.IsAirborne()))
                counter.SetFacing(direction);
        }
        else
        {
            counter.SetFacing(direction);
        }
    }
}

// On entry positions lists counters in the source hex; on return it holds what InsertMoving
// reports for the destination, or nothing if either hex is off the map. The work is done on
// copies, which replace the source nodes only once status, facing and slots are settled.
void Units::MoveCounters(HexPos from, HexPos to, std::vector<int>& positions, bool stepping)
{
    if (!Contains(from.x, from.y) || !Contains(to.x, to.y))
    {
        positions.clear();
        return;
    }
    const Direction direction(from.x, from.y, to.x, to.y);
    Stack& source = StackAt(from.x, from.y);
    const std::vector<StackNode*> nodes = NodesAt(source, positions);
    const int smokeSide = SideOfNationality(HexNationality(from.x, from.y));

    std::vector<Counter> movers;
    movers.reserve(nodes.size());
    for (StackNode* node : nodes)
    {
        Counter counter = node->value;
        if (stepping)
            TurnToStep(counter, direction);
        // Each smoking mover costs one unit of allowance, in the order of the positions. With one
        // unit left and two smoking movers, the first lays smoke in the hex it leaves and keeps
        // its status, and the second loses the status. Without a valid side nobody can pay.
        if (counter.HasStatus(Counter::MakingSmoke))
        {
            if (!IsSide(smokeSide) || m_smokeAllowance[static_cast<std::size_t>(smokeSide)] < 1)
            {
                counter.ClearStatus(Counter::MakingSmoke);
            }
            else
            {
                SetSmoke(from.x, from.y, smokeSide);
                --m_smokeAllowance[static_cast<std::size_t>(smokeSide)];
            }
        }
        counter.ClearStatus(Counter::HullDown);
        movers.push_back(counter);
    }

    Stack& destination = StackAt(to.x, to.y);
    // The pointers lead into movers, which must not grow from here on. Slots are written through
    // them into the copies before those are inserted, so the destination stack seen by AssignSlots
    // does not yet hold the copies.
    std::vector<Counter*> arriving;
    arriving.reserve(movers.size());
    for (Counter& counter : movers)
        arriving.push_back(&counter);
    HexStack::AssignSlots(destination, arriving);

    // The copies now carry all that is needed; the node pointers must not be used after this loop.
    for (StackNode* node : nodes)
        source.Remove(node);
    positions = HexStack::InsertMoving(destination, movers, m_leadersOnTop);
    UpdateObjectiveOwner(to.x, to.y);
}

void Units::MergeStackInto(const List<Counter>& counters, HexPos to, std::vector<int>& positions)
{
    if (!Contains(to.x, to.y))
    {
        positions.clear();
        return;
    }
    positions = HexStack::Merge(StackAt(to.x, to.y), counters);
    UpdateObjectiveOwner(to.x, to.y);
}

namespace
{
// A counter kept off the map (eliminated or exited) as the battle file and
// the messages carry it: an assault mark is never read back, so none is kept.
Counter OffMap(Counter counter)
{
    counter.ClearStatus(Counter::Assaulting);
    return counter;
}
} // namespace

// Weapons vanish without a record; teams, leaders and vehicles are kept in m_eliminated. The copy
// has to be taken before Remove, and a null node is ignored.
void Units::EliminateCounter(int x, int y, StackNode* node)
{
    if (!node)
        return;
    if (!node->value.IsWeapon())
        m_eliminated.Append(OffMap(node->value));
    StackAt(x, y).Remove(node);
}

void Units::EliminateCounters(int x, int y, const std::vector<int>& positions)
{
    for (StackNode* node : NodesAt(StackAt(x, y), positions))
        EliminateCounter(x, y, node);
}

void Units::DestroyCounter(int x, int y, StackNode* node)
{
    if (!node)
        return;
    // The loss is the counter's whole strength. It is applied while the node is still in the
    // stack, and before EliminateCounter copies the counter, so the eliminated copy shows the
    // state after the loss.
    int loss = node->value.Strength();
    ApplyLoss(node->value, loss);
    EliminateCounter(x, y, node);
}

// Value of one counter leaving the map. A vehicle with a crew of 5 gives 20, a leader 2, and a
// towed or fixed gun of strength 2 with a crew of 4 gives 24. A team counts its strength,
// multiplied by the capture factor for civilians. Other weapons, and items without a type, give 0.
long long Units::ExitPoints(const Counter& counter)
{
    const UnitItem* item = counter.GetItem();
    if (!item)
        return 0;
    switch (item->Kind())
    {
    case KindVehicle:
        if (const VehicleType* type = item->GetVehicleType())
            return 4LL * type->crew;
        return 0;
    case KindTeam:
        return static_cast<long long>(counter.Strength()) *
               (counter.HasStatus(Counter::Civilian) ? ProgramCaptureFactor() : 1);
    case KindLeader:
        return 2;
    case KindWeapon:
        if (const WeaponType* type = item->GetWeaponType();
            type && (type->HasFlag(WeaponType::TowedGun) || type->HasFlag(WeaponType::FixedGun)))
            return 3LL * counter.Strength() * type->crew;
        return 0;
    default:
        return 0;
    }
}

void Units::ExitCounters(int x, int y, const std::vector<int>& positions)
{
    Stack& stack = StackAt(x, y);
    const std::vector<StackNode*> nodes = NodesAt(stack, positions);
    long long points = 0;
    // Unlike elimination, exiting records weapons too. Nodes stay in the stack until the points
    // are credited, because HexNationality below reads that stack and would no longer see the
    // leaving counters.
    for (StackNode* node : nodes)
    {
        points += ExitPoints(node->value);
        m_exited.Append(OffMap(node->value));
    }
    Objective& objective = ObjectiveAt(x, y);
    // Points are credited only in an exit hex whose owner is on the same side as the counters
    // standing there; elsewhere the counters still leave, but score nothing.
    if (objective.type == Objective::Exit && !nodes.empty() &&
        SideOfNationality(objective.owner) == SideOfNationality(HexNationality(x, y)))
        objective.points = static_cast<int>(objective.points + points);
    for (StackNode* node : nodes)
        stack.Remove(node);
}

void Units::RotateCountersClockwise(int x, int y, const std::vector<int>& positions)
{
    for (StackNode* node : NodesAt(StackAt(x, y), positions))
        node->value.TurnClockwise();
}

void Units::RotateCountersCounterclockwise(int x, int y, const std::vector<int>& positions)
{
    for (StackNode* node : NodesAt(StackAt(x, y), positions))
        node->value.TurnCounterClockwise();
}

void Units::RemoveWithCargo(int x, int y, StackNode* node)
{
    if (node)
        HexStack::RemoveWithCargo(StackAt(x, y), node);
}

// Makes n tries to drift and moves x and y along. The result is the distance between start and
// end, not the steps taken, so a step out and back returns 0.
int Units::RandomDrift(int& x, int& y, int n)
{
    const int startX = x;
    const int startY = y;
    const bool water = Contains(x, y) && EffectiveTerrain(x, y, m_ground) == TerrainWater;
    for (int i = 0; i < n; ++i)
    {
        // Gives 0 to 6: a fraction of 0.5 becomes 3, a direction, while 0.9 becomes 6, which means
        // staying put for this try.
        const int step = static_cast<int>(std::floor(RandomFraction() * 7));
        if (step >= 6)
            continue;
        int nx = 0;
        int ny = 0;
        if (!Neighbour(DirectionFromIndex(step), x, y, nx, ny))
            continue;
        // Drift never crosses a shoreline: what starts on water stays on water, and what starts on
        // land stays on land. A blocked step still uses up its try.
        if ((EffectiveTerrain(nx, ny, m_ground) == TerrainWater) != water)
            continue;
        x = nx;
        y = ny;
    }
    return HexDistance(startX, startY, x, y);
}

// Scans column by column and returns the 1-based position of the first match, so an item lying in
// several counters yields just one of them. Not found is 0, with x and y set to -1.
int Units::FindCounter(const Item* item, int& x, int& y) const
{
    for (int cx = 0; cx < Width(); ++cx)
    {
        for (int cy = 0; cy < Height(); ++cy)
        {
            int position = 1;
            for (const StackNode* node = StackAt(cx, cy).First(); node; node = node->next, ++position)
            {
                if (node->value.GetItem() == item)
                {
                    x = cx;
                    y = cy;
                    return position;
                }
            }
        }
    }
    x = -1;
    y = -1;
    return 0;
}

Units::StackNode* Units::FirstNonWeaponCounter(int x, int y) const
{
    return HexStack::FirstNonWeaponCounter(StackAt(x, y));
}

Units::StackNode* Units::FirstVehicleCounter(int x, int y) const
{
    return HexStack::FirstVehicleCounter(StackAt(x, y));
}

int Units::HexNationality(int x, int y) const
{
    if (!Contains(x, y))
        return -1;
    return HexStack::Nationality(StackAt(x, y));
}

bool Units::HasGroundUnits(int x, int y) const
{
    return Contains(x, y) && HexStack::HasGroundUnits(StackAt(x, y));
}

bool Units::IsCarried(int x, int y, const StackNode* node) const
{
    return node && HexStack::IsCarried(StackAt(x, y), node);
}

bool Units::IsCarriedByAirborne(int x, int y, const StackNode* node) const
{
    return node && HexStack::IsCarriedByAirborne(StackAt(x, y), node);
}

// Only the stack, the objective's owner and its points change hands; objective type, flags, smoke
// and spotting stay with the hex. A second call with the same arguments restores both sides.
void Units::SwapHexContents(int x, int y, List<Counter>& stack, int& owner, int& points)
{
    std::swap(StackAt(x, y), stack);
    Objective& objective = ObjectiveAt(x, y);
    std::swap(objective.owner, owner);
    std::swap(objective.points, points);
}

// --- Payloads -------------------------------------------------------------------

bool Units::WriteHexContents(std::ostream& out, int x, int y) const
{
    // ReadHexContents takes these fields back in exactly this order: count, counters, spotting of
    // both sides, owner, points, flags, smoke.
    const Stack& stack = StackAt(x, y);
    out << stack.Count();
    for (const StackNode* node = stack.First(); node; node = node->next)
    {
        out << ' ';
        node->value.Write(out);
    }
    const Objective& objective = ObjectiveAt(x, y);
    out << ' ' << Spotted(0, x, y) << ' ' << Spotted(1, x, y) << ' ' << objective.owner << ' ' << objective.points
        << ' ' << HexFlags(x, y) << ' ' << Smoke(x, y);
    return static_cast<bool>(out);
}

// Without overwrite the higher level survives, so a payload can raise spotting but not lower it:
// stored 1 and sent 0 stays 1, stored 1 and sent 2 becomes 2.
int Units::SpottedAfterContents(int stored, int sent, bool overwrite)
{
    return overwrite || sent == 2 || stored == 0 ? sent : stored;
}

bool Units::ReadHexContents(std::istream& in, int x, int y, bool overwrite)
{
    if (!Contains(x, y))
        return false;
    int count = 0;
    if (!(in >> count) || count < 0)
        return false;
    // The count only bounds the loop; the counters are collected apart from
    // the hex so that a malformed payload leaves it untouched.
    List<Counter> counters;
    std::unordered_set<const UnitItem*> units;
    for (int i = 0; i < count; ++i)
    {
        Counter counter;
        // A team, leader or vehicle stands in a hex once; the pieces of a
        // weapon may lie there in several counters.
        if (!counter.Read(in, m_order, m_version) || (!counter.IsWeapon() && !units.insert(counter.GetItem()).second))
            return false;
        counters.Append(counter);
    }
    int spotted[2] = {0, 0};
    int owner = -1;
    // Points and smoke start from the hex's present values, because payloads of older versions
    // lack them and must leave them as they are.
    int points = ObjectiveAt(x, y).points;
    std::uint32_t flags = 0;
    int smoke = Smoke(x, y);
    if (!(in >> spotted[0] >> spotted[1] >> owner))
        return false;
    if (m_version > 5 && !(in >> points))
        return false;
    if (!(in >> UnsignedField(flags)))
        return false;
    if (m_version >= 4 && !(in >> smoke))
        return false;
    for (int value : spotted)
    {
        if (value < 0 || value > 2)
            return false;
    }
    if (owner < -1 || owner >= NationalityCount || smoke < -1 || smoke > 1)
        return false;

    // Every field has been read and range-checked by now, so nothing after this can refuse the
    // payload and leave the hex half replaced.
    StackAt(x, y) = std::move(counters);
    for (int side = 0; side < 2; ++side)
    {
        int& stored = m_spotted[static_cast<std::size_t>(side)](x, y);
        stored = SpottedAfterContents(stored, spotted[side], overwrite);
    }
    Objective& objective = ObjectiveAt(x, y);
    objective.owner = owner;
    objective.points = points;
    // The old and new flags are compared before the old ones are overwritten; only a difference in
    // the destroyed-terrain bits counts as a hex change.
    if ((m_hexFlags(x, y) ^ flags) & HexDestroyedTerrain)
        NoteHexChange(x, y);
    m_hexFlags(x, y) = flags;
    SetSmoke(x, y, smoke);
    return true;
}

bool Units::WriteStateValues(std::ostream& out) const
{
    for (std::size_t side = 0; side < 2; ++side)
    {
        // For each side there is one line per table, in the order counts, points, scored points,
        // which ReadStateValues relies on.
        for (const auto* table : {&m_lossCounts, &m_lossPoints, &m_scoredLossPoints})
        {
            for (std::size_t row = 0; row < LossRowCount; ++row)
                out << (row ? " " : "") << (*table)[row][side];
            out << '\n';
        }
    }
    out << m_specialCharges << ' ' << m_smokeAllowance[0] << ' ' << m_smokeAllowance[1] << ' '
        << m_illuminationAllowance[0] << ' ' << m_illuminationAllowance[1] << ' ' << m_mineAllowance[0] << ' '
        << m_mineAllowance[1] << ' ' << m_chemicalAllowance[0] << ' ' << m_chemicalAllowance[1] << '\n';
    return static_cast<bool>(out);
}

bool Units::ReadStateValues(std::istream& in)
{
    // Working copies start from the current values, so whatever an older version omits stays
    // unchanged. Version 6, for instance, supplies special charges, smoke and illumination, but no
    // scored points, mines or chemical allowance.
    auto counts = m_lossCounts;
    auto points = m_lossPoints;
    auto scored = m_scoredLossPoints;
    for (std::size_t side = 0; side < 2; ++side)
    {
        for (std::size_t row = 0; row < LossRowCount; ++row)
            in >> counts[row][side];
        for (std::size_t row = 0; row < LossRowCount; ++row)
            in >> points[row][side];
        if (m_version > 11)
        {
            for (std::size_t row = 0; row < LossRowCount; ++row)
                in >> scored[row][side];
        }
    }
    int special = m_specialCharges;
    auto smoke = m_smokeAllowance;
    auto illumination = m_illuminationAllowance;
    auto mines = m_mineAllowance;
    auto chemical = m_chemicalAllowance;
    if (m_version > 3)
        in >> special >> smoke[0] >> smoke[1];
    if (m_version > 4)
        in >> illumination[0] >> illumination[1];
    if (m_version > 7)
        in >> mines[0] >> mines[1];
    if (m_version >= 10)
        in >> chemical[0] >> chemical[1];
    // One test is enough: after a failed extraction the later ones do nothing, and the members
    // have not been touched yet.
    if (!in)
        return false;
    m_lossCounts = counts;
    m_lossPoints = points;
    m_scoredLossPoints = scored;
    m_specialCharges = special;
    m_smokeAllowance = smoke;
    m_illuminationAllowance = illumination;
    m_mineAllowance = mines;
    m_chemicalAllowance = chemical;
    return true;
}
