/*
 * Checks, prices and carries out the movement of a selection of counters from one hex to another,
 * over land or through tunnels. A surface move first completes the selection with carriers and
 * cargo, then passes CheckStep, is saved, charges each self-moving counter and moves the stack.
 * Effects of the entered hex (obstacles, abandoned guns, gas) come last because they act on the
 * arrived stack. CheckStep and StepCharge both price a step through CheckMoveInto, so legality and
 * charge rest on the same cost. Refusal texts travel through m_message, and hexes where a refused
 * move uncovered hidden units collect in m_foundHexes until TakeFoundHexes empties it.
 */
#include "Move.h"

#include "CompoundItem.h"
#include "GameNames.h"
#include "HexGeometry.h"
#include "Item.h"
#include "LoadType.h"
#include "UnitItem.h"
#include "VehicleType.h"
#include "WeaponType.h"

#include <algorithm>
#include <vector>

namespace
{

// Every node of a stack, top first, for random access by position.
std::vector<ListNode<Counter>*> StackNodes(const List<Counter>& stack)
{
    // Stack positions count from 1, so position p sits at index p - 1. The entries point at the
    // stack's own nodes, so changes to a counter reach the stack, but the order goes stale once
    // counters enter or leave the hex.
    std::vector<ListNode<Counter>*> nodes;
    for (ListNode<Counter>* n = stack.First(); n; n = n->next)
        nodes.push_back(n);
    return nodes;
}

bool Carries(const Counter& carrier, const Counter& cargo)
{
    return carrier.GetItem() && cargo.GetItem() && CanCarry(*carrier.GetItem(), *cargo.GetItem());
}

bool SameClass(const Counter& a, const Counter& b)
{
    return a.GetItem() && b.GetItem() && SameUnitClass(*a.GetItem(), *b.GetItem());
}

// How far a controller reaches for the remote-control test.
constexpr int kControllerSearchRadius = 20;

} // namespace

Move::Move() = default;
Move::~Move() = default;
Move::Move(Move&&) noexcept = default;
Move& Move::operator=(Move&&) noexcept = default;

// --- Chain steps ---------------------------------------------------------------

bool Move::StartScenario(std::istream& in, std::uint32_t ruleFlags)
{
    // Clearing comes before the inherited read, so nothing from the previous battle is left even
    // when the read fails.
    ResetMoveState();
    return Reduce::StartScenario(in, ruleFlags);
}

bool Move::ReadScenarioFile(std::istream& in, bool upgrade)
{
    ResetMoveState();
    return Reduce::ReadScenarioFile(in, upgrade);
}

bool Move::ReadBattleFile(std::istream& in)
{
    ResetMoveState();
    return Reduce::ReadBattleFile(in);
}

void Move::Reset()
{
    ResetMoveState();
    m_foundHexes.Clear();
    Reduce::Reset();
}

// --- Small helpers ---------------------------------------------------------------

int Move::KindOf(const Counter& c)
{
    // A counter without an item counts as a formation, which makes IsTeam and IsLeader false for
    // it without a null test of their own.
    return c.GetItem() ? c.GetItem()->Kind() : KindFormation;
}

bool Move::IsTeam(const Counter& c)
{
    return KindOf(c) == KindTeam;
}

bool Move::IsLeader(const Counter& c)
{
    return KindOf(c) == KindLeader;
}

bool Move::IsTeamOrLeader(const Counter& c)
{
    return IsTeam(c) || IsLeader(c);
}

const VehicleType* Move::VehicleOf(const Counter& c)
{
    return c.GetItem() ? c.GetItem()->GetVehicleType() : nullptr;
}

const WeaponType* Move::WeaponOf(const Counter& c)
{
    return c.GetItem() ? c.GetItem()->GetWeaponType() : nullptr;
}

// True when at least one of the given flags is set, so a combined mask asks for "either of these".
// A counter without a vehicle type has none of them.
bool Move::VehicleHas(const Counter& c, std::uint32_t flags)
{
    const VehicleType* type = VehicleOf(c);
    return type && (type->flags & flags) != 0;
}

bool Move::WeaponHas(const Counter& c, std::uint32_t flags)
{
    const WeaponType* type = WeaponOf(c);
    return type && (type->flags & flags) != 0;
}

int Move::OccupantSide(int x, int y) const
{
    // An off-map hex yields -1, which IsEnemyHeld treats as held by nobody.
    if (!Contains(x, y))
        return -1;
    return SideOfNationality(HexNationality(x, y));
}

bool Move::IsEnemyHeld(HexPos hex, int side) const
{
    const int occupant = OccupantSide(hex.x, hex.y);
    // Both sides must be real before they are compared, so an empty hex or a mover of no side
    // never counts as enemy contact.
    return IsSide(occupant) && IsSide(side) && occupant == OtherSide(side);
}

// The result is false in every case, so a check can store its text and fail in one return
// statement. A later refusal overwrites the text.
bool Move::Refuse(const char* text)
{
    m_message = text;
    return false;
}

int Move::EffectiveTerrain(int x, int y) const
{
    return Map::EffectiveTerrain(x, y, Ground());
}

// Only sets the status; a counter that is not airborne, or play without the rule, leaves it as it
// was.
void Move::SetHoveringUnderRule(Counter& counter) const
{
    if ((RuleFlags() & RuleHelicopterHovering) != 0 && counter.IsAirborne())
        counter.SetStatus(Counter::Hovering);
}

// --- Selections ---------------------------------------------------------------------

void Move::CompleteSelection(Selection& selection, bool keepUncrewedWeapons)
{
    // Rebuilds the selection so that carriers and cargo travel together. Example: a stack holds a
    // truck (1), a team (2), a weapon the team carries (3) and another team (4), with only 2
    // selected. The backward scan adds 1 as carrier, then 2 is added, the forward scan adds 3 as
    // carried and stops at 4, which is of the same class. The result is 1, 2, 3.
    const HexPos hex = selection.Hex();
    if (!Contains(hex.x, hex.y))
    {
        selection.Clear();
        return;
    }
    const std::vector<Node*> all = StackNodes(StackAt(hex.x, hex.y));
    const int size = static_cast<int>(all.size());
    const std::vector<int> original = selection.Positions();

    Selection result(hex);
    int lastKept = 0;  // the highest position taken so far
    for (std::size_t i = 0; i < original.size(); ++i)
    {
        const int p = original[i];
        // A position may no longer exist if the stack has shrunk since the selection was made; it
        // is dropped rather than used as an index.
        if (p < 1 || p > size)
            continue;
        const Node* node = all[static_cast<std::size_t>(p - 1)];
        const Counter& counter = node->value;
        if (counter.HasStatus(Counter::Destroyed) ||
            (!keepUncrewedWeapons && counter.IsWeapon() && CrewingUnitCrewAvailable(node) == 0))
            continue;

        // Its carrier, between it and the counter taken before it.
        for (int q = p - 1; q > lastKept; --q)
            if (Carries(all[static_cast<std::size_t>(q - 1)]->value, counter))
            {
                result.Add(q);
                break;
            }
        result.Add(p);
        lastKept = std::max(lastKept, p);

        // Its cargo, up to the next selected counter.
        const int next = i + 1 < original.size() ? original[i + 1] : size + 1;
        for (int q = p + 1; q < next && q <= size; ++q)
        {
            const Node* behind = all[static_cast<std::size_t>(q - 1)];
            if (Carries(behind->value, counter) || SameClass(behind->value, counter))
                break;
            if (IsCarried(hex.x, hex.y, behind))
            {
                result.Add(q);
                lastKept = std::max(lastKept, q);
            }
        }
    }
    selection = result;
}

// --- Step legality --------------------------------------------------------------------

bool Move::CanMoveUnits(HexPos to, const Selection& selection)
{
    return CheckStep(to, selection, false);
}

bool Move::CheckStep(HexPos to, const Selection& selection, bool revealEnemy)
{
    // Tests the whole selection without moving it, and the first failing counter refuses the step
    // for all. The selection is taken as given: cargo left out of it is not checked, so
    // MoveSelectedUnits completes it first.
    const HexPos from = selection.Hex();
    const Direction direction(from.x, from.y, to.x, to.y);
    if (!direction.IsSide() || !Contains(from.x, from.y) || !Contains(to.x, to.y))
        return Refuse("Cannot move units to non-adjacent hex");

    const int count = selection.Count();
    // Count and stacking value describe the whole selection and go into each counter's cost, so a
    // counter may be priced differently alone than in a group.
    const int stackValue = SelectedStackValue(from.x, from.y, selection.Data(), count);
    for (const Node* node : selection.Nodes(StackAt(from.x, from.y)))
    {
        const Counter& counter = node->value;
        // Only counters that move themselves need movement points. Carried ones skip the cost but
        // still face the vehicle and weapon rules below.
        if (MovesUnderOwnPower(node))
        {
            const double factor = OverloadFactor(node) * SkisFactor(node);
            if (!CounterStepCheck(counter, from, to, count, stackValue, factor, HasRiders(node)))
                return false;
        }
        if (counter.IsVehicle())
        {
            const bool remote = VehicleHas(counter, VehicleType::RemoteControl);
            if (remote && !HasControllerInRange(counter, from.x, from.y, true))
                return Refuse("Vehicle cannot move without remote control");
            const VehicleType* type = VehicleOf(counter);
            if (type && type->crew == 0 && !remote && !HasPassengers(node))
                return Refuse("Vehicle cannot move without passengers");
            if (VehicleHas(counter, VehicleType::Horse) && HasHexFlags(to.x, to.y, HexObstacles))
                return Refuse("Horse vehicles cannot move into Obstacles");
        }
        if (counter.IsWeapon())
        {
            if (WeaponHas(counter, WeaponType::TowedGun) && !IsVehicleBorne(node))
                return Refuse("Towed Guns cannot move unless carried by vehicle");
            if (WeaponHas(counter, WeaponType::FixedGun))
                return Refuse("Fixed weapons cannot move");
        }
    }

    // Enemy contact is tested last, so a move refused for any other reason uncovers nothing. An
    // enemy hex without an active unit does not stop the step.
    if (IsEnemyHeld(to, OccupantSide(from.x, from.y)) && HexHasActiveUnit(to.x, to.y))
    {
        // Only a real move finds out what hides there; a probe learns nothing.
        if (revealEnemy && RevealHex(to.x, to.y))
            m_foundHexes.AddUnique(to);
        return Refuse("Cannot move into hex containing enemy units");
    }
    return true;
}

bool Move::CounterStepCheck(const Counter& counter, HexPos from, HexPos to, int count, int stackValue,
                            double factor, bool riders)
{
    const int cost = CheckMoveInto(counter, from, to, count, stackValue, factor, riders);
    // Zero is the refusal value of CheckMoveInto, not a free step.
    if (cost == 0)
        return false;
    // The direction is taken from the target back to the origin: if the glider faces that way, the
    // step would carry it tail first.
    if (VehicleHas(counter, VehicleType::Glider) && Direction(to.x, to.y, from.x, from.y) == counter.Facing())
        return Refuse("Gliders cannot fly backwards");
    const int allowance = Allowance(counter);
    // The first step of a turn is always allowed, whatever it costs.
    if (counter.Spent() == 0 && allowance > 0)
        return true;
    // With an allowance of 6 and 4 spent, a step costing 3 gives 7 and is refused. With nothing
    // spent, even a cost of 9 passes the test above, and StepCharge later limits the charge to 6.
    // An allowance of 0 gets no free first step and fails here.
    if (counter.Spent() + cost > allowance)
        return Refuse("Movement allowance exceeded");
    return true;
}

// --- The move ----------------------------------------------------------------------------

String Move::MoveUnits(HexPos to, Selection& selection)
{
    if (selection.IsEmpty())
        return "No units have been selected to move";
    // This is where ownership is enforced; MoveSelectedUnits does not ask whose turn it is, so a
    // direct caller must know that the units may move. An empty string means success.
    const HexPos from = selection.Hex();
    if (OccupantSide(from.x, from.y) != Side())
        return "Cannot move units from other side";
    return MoveSelectedUnits(to, selection) ? String("") : String(m_message);
}

bool Move::MoveSelectedUnits(HexPos to, Selection& selection)
{
    // The caller's selection is altered even if the step is then refused: uncrewed weapons and
    // destroyed counters drop out, carriers and cargo come in.
    CompleteSelection(selection, false);
    if (selection.IsEmpty())
        return Refuse("No units have been selected to move");
    if (!CheckStep(to, selection, true))
        return false;

    const HexPos from = selection.Hex();
    // Read while the units are still in the hex, because the origin may be empty after the move.
    const int originSide = OccupantSide(from.x, from.y);
    // Saved after the last check that can refuse and before the first counter is charged.
    SaveMove(from, to);

    const int count = selection.Count();
    const int stackValue = SelectedStackValue(from.x, from.y, selection.Data(), count);
    const std::vector<Node*> nodes = selection.Nodes(StackAt(from.x, from.y));
    // Settled for all counters before the first is charged, because ChargeStep changes statuses
    // and spent points, also those of cargo further down the list.
    std::vector<bool> ownPower;
    ownPower.reserve(nodes.size());
    for (const Node* node : nodes)
        ownPower.push_back(MovesUnderOwnPower(node));
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (ownPower[i])
            ChargeStep(nodes[i], from, to, count, stackValue);

    // Done before the counters arrive, so RevealHex sees only the units already there. The hex is
    // not noted in m_foundHexes, as the move succeeds.
    if (IsEnemyHeld(to, originSide))
        RevealHex(to.x, to.y);

    // The old positions refer to the origin's stack, so the selection is rebuilt for the target
    // hex before anything below uses it.
    std::vector<int> positions = selection.Positions();
    MoveCounters(from, to, positions, true);
    selection = Selection(to, positions);

    SetSpotted(Side(), to.x, to.y, 2);

    // Teams entering obstacles on foot are pinned, with Pinned replacing Disrupted. Demoralized
    // teams keep their status, including those that were pinned before this step and that
    // ChargeStep has just demoralized.
    if (HasHexFlags(to.x, to.y, HexObstacles))
        for (Node* node : selection.Nodes(StackAt(to.x, to.y)))
        {
            Counter& counter = node->value;
            if (IsTeam(counter) && !IsVehicleBorne(node) && !counter.HasStatus(Counter::Demoralized) &&
                !counter.HasStatus(Counter::Charging))
            {
                counter.ClearStatus(Counter::Disrupted);
                counter.SetStatus(Counter::Pinned);
            }
        }

    // Must follow the move, as it compares each gun's side with the side that now holds the hex.
    DestroyAbandonedGuns(to.x, to.y);
    ApplyGas(to.x, to.y);
    return true;
}

bool Move::BreaksThroughHedge(const Counter& counter, HexPos from, HexPos to) const
{
    const Direction direction(from.x, from.y, to.x, to.y);
    // Only a ground vehicle without a blade breaks through. The same test sets the full charge in
    // StepCharge and the Vulnerable status in ChargeStep, so the two stay in step.
    return HexsideMask(from.x, from.y, FeatureHedgeRow).Has(direction) && counter.IsVehicle() &&
           !VehicleHas(counter, VehicleType::HasBlade) && !counter.IsAirborne();
}

int Move::StepCharge(const Node* node, HexPos from, HexPos to, int count, int stackValue)
{
    const Counter& counter = node->value;
    const double factor = OverloadFactor(node) * SkisFactor(node);
    const int allowance = Allowance(counter);
    int f = CheckMoveInto(counter, from, to, count, stackValue, factor, HasRiders(node));
    // A vehicle breaking through a hedgerow spends its whole allowance.
    if (BreaksThroughHedge(counter, from, to))
        f = allowance;
    // What is left of the allowance bounds the charge; an allowance that fell
    // below what was spent never gives points back.
    return std::max(0, std::min(f, allowance - counter.Spent()));
}

// Lists what each self-moving counter would pay, in selection order, without charging it.
// CheckStep is not consulted, so an entry does not mean the step is allowed. Hexes off the map
// give an empty list.
std::vector<std::pair<const UnitItem*, int>> Move::StepCharges(HexPos to, const Selection& selection)
{
    std::vector<std::pair<const UnitItem*, int>> charges;
    const HexPos from = selection.Hex();
    if (!Contains(from.x, from.y) || !Contains(to.x, to.y))
        return charges;
    const int count = selection.Count();
    const int stackValue = SelectedStackValue(from.x, from.y, selection.Data(), count);
    for (const Node* node : selection.Nodes(StackAt(from.x, from.y)))
        if (MovesUnderOwnPower(node))
            charges.emplace_back(node->value.GetItem(), StepCharge(node, from, to, count, stackValue));
    return charges;
}

void Move::ChargeStep(Node* node, HexPos from, HexPos to, int count, int stackValue)
{
    Counter& counter = node->value;
    // Road use and charge are worked out before AddSpent, since StepCharge subtracts the points
    // already spent and would return less afterwards.
    const bool roadStep = IsRoadStep(counter, from, to, count, stackValue);
    const int f = StepCharge(node, from, to, count, stackValue);
    if (BreaksThroughHedge(counter, from, to))
        counter.SetStatus(Counter::Vulnerable);
    counter.AddSpent(f);

    // Moving while pinned costs a unit its nerve. This runs before the obstacle rule in
    // MoveSelectedUnits, so a pin received on arrival only turns into demoralization on a later
    // step.
    if (counter.HasStatus(Counter::Pinned))
    {
        counter.ClearStatus(Counter::Pinned);
        counter.SetStatus(Counter::Demoralized);
    }

    const bool intoWater = EffectiveTerrain(to.x, to.y) == TerrainWater;
    // Diving is renewed on each step and cleared as soon as a step does not qualify, such as
    // leaving the water or crossing it by road.
    if (intoWater && !roadStep && !counter.IsAirborne() && VehicleHas(counter, VehicleType::Diving))
        counter.SetStatus(Counter::Diving);
    else
        counter.ClearStatus(Counter::Diving);
    counter.ClearStatus(Counter::SetUp);

    if (counter.IsVehicle() && !counter.IsAirborne() && !intoWater)
    {
        const int immobileFactor = Parameter(Parameters::MoveImmobileFactor);
        // A factor of 0 switches breakdowns off and also guards the division.
        if (immobileFactor > 0)
        {
            const VehicleType* type = VehicleOf(counter);
            const int reliability = type ? type->reliability : 0;
            // The risk grows with the points charged and falls with reliability. A charge of 4, a
            // factor of 200 and a reliability of 5 give 4 / 200 * 2 = 0.04 to hold against the
            // draw. A reliability of 7 gives 0, and a charge of 0 carries no risk either.
            if (static_cast<double>(f) / immobileFactor * (7 - reliability) > RandomFraction())
                counter.SetStatus(Counter::Immobile);
        }
    }

    counter.ClearStatus(Counter::Hidden);
    // Comes after AddSpent so that the cargo receives the new total.
    ShareSpentWithCargo(node);
}

// --- Tunnels ---------------------------------------------------------------------------

bool Move::CanTunnelMove(HexPos to, const Selection& selection)
{
    // Works on a copy, so asking leaves the caller's selection unchanged.
    Selection completed = selection;
    CompleteSelection(completed, false);
    return CheckTunnelMove(to, completed);
}

bool Move::CheckTunnelMove(HexPos to, const Selection& selection)
{
    if (selection.IsEmpty())
        return false;
    const HexPos from = selection.Hex();
    const int side = Side();
    if (OccupantSide(from.x, from.y) != side || !Contains(to.x, to.y) || IsEnemyHeld(to, side))
        return false;
    constexpr std::uint32_t passages = HexCave | HexSewer | HexTunnel;
    if (!HasHexFlags(from.x, from.y, passages) || !HasHexFlags(to.x, to.y, passages) ||
        FortificationOwner(from.x, from.y) != side || FortificationOwner(to.x, to.y) != side)
        return false;
    // A tunnel cost of 0 means tunnel movement is not available, not that it is free.
    const int tunnelCost = Parameter(Parameters::TunnelMoveCost);
    if (tunnelCost == 0 || from == to)
        return false;
    // The units already in the target hex and the arriving ones must fit together under the
    // stacking limit.
    if (StackValue(to.x, to.y) + SelectedStackValue(from.x, from.y, selection.Data(), selection.Count()) >
        Parameter(Parameters::MaximumStacking))
        return false;
    // The price is the direct hex distance times the cost per hex. Three hexes at 2 each cost 6,
    // so a team with 3 spent of 8 is refused (9 > 8). Unlike a surface step, a first move gets no
    // exemption.
    const int d = HexDistance(from.x, from.y, to.x, to.y) * tunnelCost;
    for (const Node* node : selection.Nodes(StackAt(from.x, from.y)))
    {
        const Counter& counter = node->value;
        if (counter.IsVehicle() || counter.HasStatus(Counter::Charging))
            return false;
        // Weapons have no points tested here; they only have to come along with the selection.
        if (IsTeamOrLeader(counter) && counter.Spent() + d > Allowance(counter))
            return false;
    }
    return true;
}

bool Move::TunnelMove(HexPos to, Selection& selection)
{
    CompleteSelection(selection, false);
    if (!CheckTunnelMove(to, selection))
        return false;
    const HexPos from = selection.Hex();
    // The full price is charged without a cap, which relies on CheckTunnelMove having proved that
    // each team and leader can pay it. ChargeStep is not used, so the road, hedge and breakdown
    // rules play no part.
    const int d = HexDistance(from.x, from.y, to.x, to.y) * Parameter(Parameters::TunnelMoveCost);
    std::vector<int> positions = selection.Positions();
    MoveCounters(from, to, positions, false);
    selection = Selection(to, positions);
    for (Node* node : selection.Nodes(StackAt(to.x, to.y)))
    {
        Counter& counter = node->value;
        if (IsTeamOrLeader(counter))
        {
            counter.AddSpent(d);
            ShareSpentWithCargo(node);
        }
        // Separate masks: a weapon's status keeps its load in the low byte.
        counter.ClearStatus(Counter::Hidden);
        counter.ClearStatus(Counter::OnGround);
        // The same penalty as for a surface step: a pinned counter that moves becomes demoralized.
        if (counter.HasStatus(Counter::Pinned))
        {
            counter.ClearStatus(Counter::Pinned);
            counter.SetStatus(Counter::Demoralized);
        }
    }
    ApplyGas(to.x, to.y);
    return true;
}

// --- Remote control, lead, gas, guns ----------------------------------------------------------

bool Move::HasControllerInRange(const Counter& vehicle, int x, int y, bool needSight)
{
    // Searches the square around the vehicle, clipped to the map, for a remote-control weapon
    // under the same parent item. One that passes all the tests is enough, and the search ends
    // there.
    if (!Contains(x, y) || !vehicle.GetItem())
        return false;
    const Item* formation = vehicle.GetItem()->Parent();
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    ClampSquare(x, y, kControllerSearchRadius, x0, x1, y0, y1);
    for (int i = x0; i <= x1; ++i)
        for (int j = y0; j <= y1; ++j)
        {
            const int distance = HexDistance(x, y, i, j);
            for (const Node* node = StackAt(i, j).First(); node; node = node->next)
            {
                const Counter& c = node->value;
                if (!WeaponHas(c, WeaponType::RemoteControl) || !c.GetItem() || c.GetItem()->Parent() != formation)
                    continue;
                // The range comes from the load in use now, so changing loads can gain or lose
                // control. A range of 5 does not serve a vehicle 6 hexes away.
                const LoadType* load = CurrentLoad(c);
                if (!load || load->effectiveRange < distance)
                    continue;
                // A weapon carried by a vehicle needs no crew test. Otherwise its crew must exist
                // and be neither pinned nor demoralized.
                if (!IsVehicleBorne(node))
                {
                    const Node* crew = CrewingUnit(node);
                    if (!crew || crew->value.HasStatus(Counter::Pinned) ||
                        crew->value.HasStatus(Counter::Demoralized))
                        continue;
                }
                if (needSight)
                {
                    // An airborne controller decides the sight mode even when the controlled
                    // vehicle is airborne too.
                    const int mode = IsAirborneVehicleOrRider(node) ? 1 : vehicle.IsAirborne() ? 2 : 0;
                    if (!CanSee(x, y, i, j, mode))
                        continue;
                }
                return true;
            }
        }
    return false;
}

bool Move::IsRemoteOutOfControl(const Node* weapon, int x, int y)
{
    if (!weapon)
        return false;
    const Node* crew = CrewingUnit(weapon);
    // Applies to a weapon crewed by a remote-controlled vehicle. Sight is not required here,
    // whereas CheckStep demands it before such a vehicle may move.
    return crew && crew->value.IsVehicle() && VehicleHas(crew->value, VehicleType::RemoteControl) &&
           !HasControllerInRange(crew->value, x, y, false);
}

Move::Node* Move::LeadCounter(const Selection& selection, bool flyersOnly) const
{
    const HexPos hex = selection.Hex();
    if (!Contains(hex.x, hex.y))
        return nullptr;
    // Vehicles take precedence: the first suitable non-vehicle is only held while the scan looks
    // for a vehicle behind it. A leader, a team and a vehicle give the vehicle; without the
    // vehicle, the team leads. A selection of only leaders, weapons and gun crews gives null.
    Node* lead = nullptr;
    for (Node* node : selection.Nodes(StackAt(hex.x, hex.y)))
    {
        const Counter& c = node->value;
        if (IsVehicleBorne(node) || (flyersOnly && !c.IsTeamLeaderOrFlyer()))
            continue;
        if (!lead)
        {
            if (!IsLeader(c) && !c.IsWeapon() && !CrewsGun(node))
            {
                lead = node;
                if (c.IsVehicle())
                    return lead;
            }
        }
        else if (c.IsVehicle())
            return node;
    }
    return lead;
}

void Move::ApplyGas(int x, int y)
{
    if (!Contains(x, y) || !HasHexFlags(x, y, HexGas))
        return;
    // Gas acts on the whole stack, not just on the counters that have arrived.
    for (Node* node = StackAt(x, y).First(); node; node = node->next)
    {
        Counter& c = node->value;
        if (!c.GetItem() || !c.GetItem()->HasMen() || c.HasStatus(Counter::GasMask))
            continue;
        // Pinned and demoralized teams are left as they are. Disruption comes before the mask goes
        // on, so even a team with masks suffers the first exposure, while its GasMask status
        // shields it from later ones.
        if (IsTeam(c) && !c.HasStatus(Counter::Pinned) && !c.HasStatus(Counter::Demoralized))
            c.SetStatus(Counter::Disrupted);
        if (HasGasMasks(node))
            c.SetStatus(Counter::GasMask);
    }
}

void Move::DestroyAbandonedGuns(int x, int y)
{
    if (!Contains(x, y))
        return;
    const int occupant = OccupantSide(x, y);
    for (Node* node = StackAt(x, y).First(); node; node = node->next)
    {
        Counter& c = node->value;
        if (!WeaponHas(c, WeaponType::TowedGun | WeaponType::FixedGun) || c.HasStatus(Counter::Destroyed))
            continue;
        // The item can be used without a null test, because WeaponHas is true only for a counter
        // that has one.
        if (SideOfNationality(c.GetItem()->Nationality()) == occupant)
            continue;
        // The status also keeps the loss from being tallied again, since a later call skips
        // destroyed guns.
        c.SetStatus(Counter::Destroyed);
        int loss = c.Strength();
        TallyWeaponLoss(c, loss);
    }
}

bool Move::RevealHex(int x, int y)
{
    if (!Contains(x, y))
        return false;
    // The scan goes on after the first find so that all hidden counters of the hex are uncovered.
    // The result tells whether anything was hidden at all.
    bool found = false;
    for (Node* node = StackAt(x, y).First(); node; node = node->next)
        if (node->value.HasStatus(Counter::Hidden))
        {
            node->value.ClearStatus(Counter::Hidden);
            found = true;
        }
    return found;
}

void Move::TakeFoundHexes(List<HexPos>& out)
{
    // Appends to what the list already holds, then empties the store, so a found hex is handed
    // over once.
    for (const ListNode<HexPos>* n = m_foundHexes.First(); n; n = n->next)
        out.Append(n->value);
    m_foundHexes.Clear();
}
