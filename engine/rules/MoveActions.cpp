// What a unit does in its hex: turning, going to ground, landing and taking
// off, loading and unloading, the placement of arrivals, leaving the map.

#include "Move.h"

#include "GameNames.h"
#include "Hex.h"
#include "HexGeometry.h"
#include "Item.h"
#include "LoadType.h"
#include "ReinforcementGroup.h"
#include "UnitItem.h"
#include "VehicleType.h"
#include "WeaponType.h"

#include <algorithm>
#include <vector>

namespace
{

using Node = ListNode<Counter>;

// A counter without an item neither carries nor is carried. The stack scans below rely on that to
// run past such counters without stopping.
bool Carries(const Counter& carrier, const Counter& cargo)
{
    return carrier.GetItem() && cargo.GetItem() && CanCarry(*carrier.GetItem(), *cargo.GetItem());
}

// Used with Carries to find where a carrier's cargo ends: the next counter of the same class as
// the carrier starts a group of its own.
bool SameClass(const Counter& a, const Counter& b)
{
    return a.GetItem() && b.GetItem() && SameUnitClass(*a.GetItem(), *b.GetItem());
}

// Puts a copy of the value before the node (at the end for null).
Node* InsertBefore(List<Counter>& stack, Node* before, const Counter& value)
{
    if (!before)
        return stack.Append(value);
    // The list only inserts after a node, so inserting before the first one is expressed by a null
    // predecessor, which puts the value at the front.
    return stack.InsertAfter(before == stack.First() ? nullptr : before->prev, value);
}

bool HasNode(const std::vector<Node*>& nodes, const Node* node)
{
    return std::find(nodes.begin(), nodes.end(), node) != nodes.end();
}

// Two weapon counters that combine into one: the same weapon type, condition
// and spent value, and pieces together within what a counter may hold.
bool MergesWith(const Counter& weapon, const Counter& other)
{
    // The item is read only after IsWeapon has held for both counters, and a missing weapon type
    // never merges. The strength test subtracts instead of adding: if the maximum were 10,
    // counters of 6 and 4 would merge, while 6 and 5 would stay apart.
    return weapon.IsWeapon() && other.IsWeapon() && weapon.GetItem()->GetWeaponType() &&
           weapon.GetItem()->GetWeaponType() == other.GetItem()->GetWeaponType() &&
           weapon.Condition() == other.Condition() && weapon.Spent() == other.Spent() &&
           weapon.Strength() <= Counter::kMaxStrength - other.Strength();
}

} // namespace

// --- Wrappers -----------------------------------------------------------------------

String Move::RotateWrapper(Selection& selection, bool clockwise)
{
    if (selection.IsEmpty())
        return "No units have been selected to change facing";
    const HexPos hex = selection.Hex();
    // OccupantSide gives -1 for an empty hex, so a selection whose hex has since been vacated is
    // refused here as well. The work forms do not make this check themselves.
    if (OccupantSide(hex.x, hex.y) != Side())
        return "Cannot change facing of units from other side";
    if (!TurnSelection(selection, clockwise))
        return m_message;
    // Charged only after the turn has succeeded. TurnSelection has completed the selection by
    // then, so the carriers and cargo it added are covered too.
    ChargeTurn(selection);
    return "";
}

String Move::RotateClockwise(Selection& selection)
{
    return RotateWrapper(selection, true);
}

String Move::RotateCounterclockwise(Selection& selection)
{
    return RotateWrapper(selection, false);
}

// Checks that something is selected and that the hex belongs to the side to move, then leaves the
// rules to ToggleOnGround. The flag out is not written when either check or the work form refuses,
// so callers should read it only when the text is empty.
String Move::ToggleGround(Selection& selection, bool& out)
{
    if (selection.IsEmpty())
        return "No units have been selected to toggle ground";
    const HexPos hex = selection.Hex();
    if (OccupantSide(hex.x, hex.y) != Side())
        return "Cannot change ground mode of units from other side";
    return ToggleOnGround(selection, out) ? String("") : String(m_message);
}

String Move::LoadSelection(Selection& selection)
{
    if (selection.IsEmpty())
        return "No units have been selected to load/unload";
    const HexPos hex = selection.Hex();
    if (OccupantSide(hex.x, hex.y) != Side())
        return "Cannot load/unload units from other side";
    return LoadUnits(selection) ? String("") : String(m_message);
}

String Move::Unload(Selection& selection, HexPos& destination)
{
    if (selection.IsEmpty())
        return "No units have been selected to load/unload";
    const HexPos hex = selection.Hex();
    if (OccupantSide(hex.x, hex.y) != Side())
        return "Cannot load/unload units from other side";
    return UnloadUnits(selection, destination) ? String("") : String(m_message);
}

String Move::Remove(Selection& selection)
{
    if (selection.IsEmpty())
        return "No units have been selected to remove";
    const HexPos hex = selection.Hex();
    if (OccupantSide(hex.x, hex.y) != Side())
        return "Cannot remove units from other side";
    return RemoveUnits(selection) ? String("") : String(m_message);
}

String Move::Place(ReinforcementGroup& group, Selection& placed, bool& displaced, List<HexPos>& hexes)
{
    return PlaceGroup(group, placed, displaced, hexes) ? String("") : String(m_message);
}

// --- Turning -----------------------------------------------------------------------------

int Move::TurnCost(const Counter& counter, int x, int y) const
{
    const HexPos hex(x, y);
    // Passing the same hex three times asks for the cost of entering the hex the counter already
    // stands in. A result of 0 means that gave no price, and the clear-terrain cost of the
    // counter's mobility is used instead.
    const int cost = EntryCost(counter, hex, hex, hex);
    if (cost != 0)
        return cost;
    // The cost parameters lie in runs indexed by terrain, so the first entry of a run plus the
    // terrain number picks the value. Horses use the infantry run, and whatever is neither horse
    // nor tracked falls through to the wheeled one.
    if (VehicleHas(counter, VehicleType::Horse))
        return Parameter(Parameters::InfantryTerrainCost + static_cast<int>(TerrainClear));
    if (VehicleHas(counter, VehicleType::Tracked))
        return Parameter(Parameters::TrackedTerrainCost + static_cast<int>(TerrainClear));
    return Parameter(Parameters::WheeledTerrainCost + static_cast<int>(TerrainClear));
}

bool Move::TurnClockwise(Selection& selection)
{
    return TurnSelection(selection, true);
}

bool Move::TurnCounterclockwise(Selection& selection)
{
    return TurnSelection(selection, false);
}

bool Move::TurnSelection(Selection& selection, bool clockwise)
{
    // Completion comes before the checks because it changes who turns: destroyed counters and
    // uncrewed weapons drop out, carriers and cargo come in. The selection can therefore be empty
    // afterwards even if it was not before.
    CompleteSelection(selection, false);
    if (selection.IsEmpty())
        return Refuse("No units have been selected to change facing");
    const HexPos hex = selection.Hex();
    for (const Node* node : selection.Nodes(StackAt(hex.x, hex.y)))
    {
        const Counter& c = node->value;
        if (c.IsVehicle())
        {
            if (VehicleHas(c, VehicleType::Glider))
                return Refuse("Gliders cannot turn in same hex");
            if (VehicleHas(c, VehicleType::Parachute))
                return Refuse("Parachutes cannot turn in same hex");
            if (c.HasStatus(Counter::OnGround) && VehicleHas(c, VehicleType::Helicopter))
                return Refuse("Helicopters cannot move when on ground");
            const bool remote = VehicleHas(c, VehicleType::RemoteControl);
            // Unlike IsRemoteOutOfControl, turning also demands that the controller has the
            // vehicle in sight, hence the true.
            if (remote && !HasControllerInRange(c, hex.x, hex.y, true))
                return Refuse("Vehicle cannot move without remote control");
            const VehicleType* type = VehicleOf(c);
            // A vehicle type with no crew of its own needs someone aboard to steer it.
            // Remote-controlled ones are exempt because the controller was checked just above.
            if (type && type->crew == 0 && !remote && !HasPassengers(node))
                return Refuse("Vehicle cannot move without passengers");
        }
        if (c.HasStatus(Counter::Immobile))
            return Refuse("Immobile unit cannot turn");
        // Turning has no first-move exception.
        if (c.IsVehicle() && c.Spent() + TurnCost(c, hex.x, hex.y) > Allowance(c))
            return Refuse("Movement allowance exceeded");
        // Only a set-up weapon whose current load has an effective range is held in place. One
        // with no current load, or a load of range 0, may turn with the rest.
        if (c.IsWeapon() && c.HasStatus(Counter::SetUp))
        {
            const LoadType* load = CurrentLoad(c);
            if (load && load->effectiveRange != 0)
                return Refuse("Setup weapons that can fire cannot turn");
        }
    }
    // The hex is saved after the last refusal and before the first change, so a refused turn
    // leaves no undo record and a successful one can be taken back whole.
    SaveHex(hex.x, hex.y);
    if (clockwise)
        RotateCountersClockwise(hex.x, hex.y, selection.Positions());
    else
        RotateCountersCounterclockwise(hex.x, hex.y, selection.Positions());
    return true;
}

// Looks the counters up again by their positions in the hex, so it must run on the selection
// TurnSelection completed. Only vehicles that are not aboard a ship pay and lose hidden; their
// cargo is brought into line through ShareSpentWithCargo.
void Move::ChargeTurn(const Selection& selection)
{
    const HexPos hex = selection.Hex();
    for (Node* node : selection.Nodes(StackAt(hex.x, hex.y)))
    {
        Counter& c = node->value;
        if (c.IsVehicle() && !IsShipborne(node))
        {
            const int cost = TurnCost(c, hex.x, hex.y);
            // The charge is held between 0 and what is left. With an allowance of 10 and 8 spent,
            // a cost of 3 adds 2; a counter already past its allowance adds nothing.
            c.AddSpent(std::max(0, std::min(cost, Allowance(c) - c.Spent())));
            c.ClearStatus(Counter::Hidden);
            ShareSpentWithCargo(node);
        }
        SetHoveringUnderRule(c);
    }
}

// --- Ground mode ---------------------------------------------------------------------------

int Move::FromGroundCost(const Counter& counter) const
{
    if (VehicleHas(counter, VehicleType::Helicopter))
        return Allowance(counter) / 3;
    if (VehicleHas(counter, VehicleType::Glider | VehicleType::Parachute))
        return 0;
    // Depends on the present status: getting up costs, going down is free. Callers must therefore
    // ask before they flip OnGround, or the two prices change places.
    return counter.HasStatus(Counter::OnGround) ? Parameter(Parameters::FromGroundCost) : 0;
}

bool Move::ToggleOnGround(Selection& selection, bool& out)
{
    const HexPos hex = selection.Hex();
    if (!Contains(hex.x, hex.y))
        return Refuse("No units have been selected to toggle ground");
    Stack& stack = StackAt(hex.x, hex.y);
    const std::vector<Node*> nodes = selection.Nodes(stack);
    // Riders keep the mode of their vehicle, so only teams, leaders and flyers that are not aboard
    // one take part. The same test is used for the checks, the charge and the setting of the
    // status, which keeps the three in step.
    const auto toggles = [this](const Node* node) {
        return node->value.IsTeamLeaderOrFlyer() && !IsVehicleBorne(node);
    };

    for (const Node* node : nodes)
    {
        if (!toggles(node))
            continue;
        const Counter& c = node->value;
        const bool onGround = c.HasStatus(Counter::OnGround);
        // Pinned stops a counter only from leaving the ground; a pinned counter that is standing
        // may still go down.
        if (onGround && c.HasStatus(Counter::Pinned))
            return Refuse("Cannot change Pinned units from ground");
        if (c.HasStatus(Counter::Immobile))
            return Refuse("Immobile unit cannot toggle ground");
        if (onGround && VehicleHas(c, VehicleType::Glider))
            return Refuse("Gliders cannot take-off once landed");
        if (onGround && VehicleHas(c, VehicleType::Parachute))
            return Refuse("Parachutes cannot take-off once landed");
        if (VehicleHas(c, VehicleType::Helicopter))
        {
            // Landing and taking off have different obstacles: high terrain and the stacking limit
            // bar a landing, aircraft already flying over the hex bar a take-off.
            if (!onGround && IsHighTerrain(hex.x, hex.y))
                return Refuse("Helicopter cannot land in Obstructed terrain");
            if (onGround && IsAirborneHex(hex.x, hex.y))
                return Refuse("Cannot take-off when hex contains flying aircraft");
            if (!onGround &&
                StackValue(hex.x, hex.y) + VehicleOf(c)->stacking > Parameter(Parameters::MaximumStacking))
                return Refuse("Landing exceeds maximum stacking in hex");
        }
        // Applies to counters without a vehicle type, and only on the way down; one already on the
        // ground may still get up.
        if (!VehicleOf(c) && !onGround && EffectiveTerrain(hex.x, hex.y) == TerrainShallow)
            return Refuse("Cannot change Ground Mode in Shallow Water");
        const int cost = FromGroundCost(c);
        // A counter that has spent nothing may always make the change, even if it costs more than
        // its allowance. With an allowance of 4 and a cost of 5 it passes at 0 spent and is
        // refused at 1.
        if (cost != 0 && c.Spent() != 0 && c.Spent() + cost > Allowance(c))
            return Refuse("Movement allowance exceeded");
    }

    SaveHex(hex.x, hex.y);
    for (Node* node : nodes)
        if (toggles(node))
        {
            Counter& c = node->value;
            // The charge must come before the loop that flips the status, because FromGroundCost
            // reads OnGround to tell standing up from lying down.
            c.AddSpent(FromGroundCost(c));
            c.ClearStatus(Counter::Hidden);
            ShareSpentWithCargo(node);
        }

    // Worked out from the status before the flip: a counter on the ground now is one about to
    // stand up. Flyers set the flag in either direction.
    out = false;
    for (const Node* node : nodes)
        if (node->value.HasStatus(Counter::OnGround) ||
            VehicleHas(node->value, VehicleType::Helicopter | VehicleType::Glider | VehicleType::Parachute))
            out = true;

    for (Node* node : nodes)
    {
        Counter& c = node->value;
        // The status is cleared on every selected counter that has it, but set only on those that
        // toggle, so a rider never gains it here. A mixed selection is not brought to one mode;
        // each counter changes from its own.
        if (c.HasStatus(Counter::OnGround))
            c.ClearStatus(Counter::OnGround);
        else if (toggles(node))
            c.SetStatus(Counter::OnGround);
        c.ClearStatus(Counter::Hidden);
        SetHoveringUnderRule(c);
    }

    int menLost = 0;
    LandAirborne(selection, menLost);
    UpdateObjectiveOwner(hex.x, hex.y);
    return true;
}

// --- Loading -------------------------------------------------------------------------------

bool Move::CarrierTakes(const Node* carrier, int size, int loadSum) const
{
    const Counter& t = carrier->value;
    const VehicleType* type = VehicleOf(t);
    if (!type)
        return false;
    // The spare capacity comes from the stack as it stands, so loadSum adds the passengers already
    // promised to this carrier in the same operation. With 6 spare and 4 promised, a team of 2
    // fits and a team of 3 does not.
    if (type->capacity > 0)
        return SpareCapacity(carrier) >= size + loadSum;
    if (type->HasFlag(VehicleType::Naval) && !type->HasFlag(VehicleType::Amphibious))
        return false;
    if (type->HasFlag(VehicleType::Helicopter) || type->HasFlag(VehicleType::Hovercraft) ||
        type->HasFlag(VehicleType::Glider) || type->HasFlag(VehicleType::Parachute))
        return false;
    // A vehicle without capacity that was not ruled out above takes a single passenger counter
    // whatever its size, provided it has no cargo and nothing has been promised to it yet.
    return !VehicleHasCargo(carrier) && loadSum == 0;
}

bool Move::LoadUnits(Selection& selection)
{
    const HexPos hex = selection.Hex();
    if (!Contains(hex.x, hex.y))
        return Refuse("No valid units have been selected to load/unload");
    if (EffectiveTerrain(hex.x, hex.y) == TerrainWater && !IsRoadBridge(hex.x, hex.y))
        return Refuse("Cannot load or unload in water");
    // Uncrewed weapons are kept, unlike for turning or removal, since picking them up is one of
    // the things loading is for.
    CompleteSelection(selection, true);
    Stack& stack = StackAt(hex.x, hex.y);
    const std::vector<Node*> nodes = selection.Nodes(stack);

    // These two facts decide the roles below. With any vehicle selected, teams and leaders are
    // passengers; with none, they become the carriers of weapons. With a vehicle carrier selected,
    // the other vehicles turn from carriers into passengers.
    bool anyVehicle = false;
    bool carriesVehicles = false;
    for (const Node* node : nodes)
        if (node->value.IsVehicle())
        {
            anyVehicle = true;
            if (VehicleHas(node->value, VehicleType::CanCarryVehicles))
                carriesVehicles = true;
        }

    std::vector<Node*> passengers;
    std::vector<Node*> carriers;
    for (Node* node : nodes)
    {
        const Counter& c = node->value;
        if (IsVehicleBorne(node))
        {
            const Node* carrier = CarrierOf(node);
            // Counters already riding are normally left alone. They join only when their vehicle
            // may itself be loaded into a vehicle carrier, so that they are checked and charged
            // along with it; those on boats or on shipborne vehicles stay out.
            if (!carriesVehicles || !carrier || VehicleHas(carrier->value, VehicleType::Naval) ||
                IsShipborne(carrier))
                continue;
        }
        if (IsTeamOrLeader(c))
            (anyVehicle ? passengers : carriers).push_back(node);
        else if (c.IsWeapon())
        {
            // A crewed weapon moves only onto a vehicle. Among people on foot it already has its
            // carrier, so only an uncrewed one is up for loading.
            if (!IsCrewed(node) || anyVehicle)
                passengers.push_back(node);
        }
        else if (c.IsVehicle())
        {
            if (!carriesVehicles || VehicleHas(c, VehicleType::CanCarryVehicles))
                carriers.push_back(node);
            else
                passengers.push_back(node);
        }
    }
    // Both lists must be filled: this also guarantees pairs is at least 1, which the index pairs -
    // 1 below needs.
    if (passengers.empty() || carriers.empty())
        return Refuse("No valid units have been selected to load/unload");

    // Passenger i goes onto carrier i; the passengers beyond the carriers all
    // go onto the last carrier paired, their loads adding up there.
    const std::size_t pairs = std::min(passengers.size(), carriers.size());
    const int occupant = OccupantSide(hex.x, hex.y);
    std::vector<Node*> carrierOf(passengers.size());
    std::vector<int> costs(passengers.size());
    int loadSum = 0;
    int equipmentSum = 0;
    for (std::size_t i = 0; i < passengers.size(); ++i)
    {
        // Each of the first pairs has a fresh carrier, so the running sums start again. Later
        // passengers share the last carrier and keep adding to its sums.
        if (i < pairs)
        {
            loadSum = 0;
            equipmentSum = 0;
        }
        // With 4 passengers and 2 carriers the indices come out as 0, 1, 1, 1: the last two
        // passengers follow the second onto carrier 1.
        Node* const tn = carriers[std::min(i, pairs - 1)];
        const Node* const pn = passengers[i];
        const Counter& t = tn->value;
        const Counter& p = pn->value;
        carrierOf[i] = tn;

        const int passengerAllowance = Allowance(p);
        const bool whole = IsAirborneVehicleOrRider(tn) || (WeaponHas(p, WeaponType::TowedGun) && t.IsVehicle());
        // Boarding an aircraft in flight or hitching a towed gun to a vehicle takes the
        // passenger's whole allowance, other loading a third rounded down: with 10 that is 10 or
        // 3. Nothing is exempt for not having moved yet, so the whole-allowance cases require a
        // passenger with nothing spent.
        const int cost = whole ? passengerAllowance : passengerAllowance / 3;
        costs[i] = cost;
        if (p.Spent() + cost > passengerAllowance)
            return Refuse("Movement allowance exceeded");

        if (t.HasStatus(Counter::Destroyed))
            return Refuse("Cannot load units on wreck");
        if (t.HasStatus(Counter::Civilian))
            return Refuse("Civilians cannot pick up weapons");
        // A stack can hold counters whose nationality is not that of the side occupying the hex;
        // those may not act as carriers.
        if (SideOfNationality(t.GetItem()->Nationality()) != occupant)
            return Refuse("Captured units cannot pick up weapons");

        // Reduced by what earlier passengers of this call claimed and kept from going negative,
        // since the division into crews below needs a count of free men.
        const int spare = std::max(0, SpareCapacity(tn) - loadSum);
        if (IsTeamOrLeader(p))
        {
            // A team takes as many places as it has men, a leader one.
            const int size = IsTeam(p) ? p.Strength() : 1;
            if (!CarrierTakes(tn, size, loadSum))
                return Refuse("Loading requirements exceed capacity");
            if (t.IsAirborne())
            {
                if (p.HasStatus(Counter::Civilian))
                    return Refuse("Civilians cannot board or leave flying helicopter");
                if (!HasVehicleLadder(tn))
                    return Refuse("Units can only load on flying helicopter with ladder");
            }
            loadSum += size;
        }
        else if (p.IsWeapon())
        {
            const WeaponType* weapon = WeaponOf(p);
            if (!weapon)
                return Refuse("No valid units have been selected to load/unload");
            if (t.IsVehicle())
            {
                if (weapon->HasFlag(WeaponType::FixedGun))
                    return Refuse("Fixed weapons cannot be moved");
                if (weapon->HasFlag(WeaponType::TowedGun) && !VehicleHas(t, VehicleType::CanTowArtillery))
                    return Refuse("Vehicle cannot tow artillery piece");
                if (weapon->HasFlag(WeaponType::TowedGun) && t.IsAirborne())
                    return Refuse("Towed guns cannot load on flying helicopters");
            }
            else if (!weapon->HasOnlyEmptyLoads())
            {
                // A weapon without crew is carried by as many men as carry
                // it, as when the counter is split for loading.
                const int crews = weapon->crew > 0 ? spare / weapon->crew : t.Strength();
                // A first weapon is accepted even by a team too small to crew it; shortage refuses
                // only when the team already carries a weapon or has been promised a load. With a
                // crew of 3 and 2 men spare, crews is 0: an unburdened team takes the weapon, a
                // burdened one does not. The test is made before loadSum grows, so the weapon does
                // not count against itself.
                const bool fails = crews == 0 && (CarriedWeaponCount(tn) > 0 || loadSum != 0);
                loadSum += weapon->crew * p.Strength();
                if (fails)
                    return Refuse("Loading requirements exceed capacity");
            }
            else
            {
                // Equipment goes by one piece per man. Only what is already carried or promised is
                // compared, because a counter too large for the remaining men is divided when the
                // stack is rearranged.
                if (CarriedEquipmentCount(tn) + equipmentSum >= t.Strength())
                    return Refuse("Loading requirements exceed capacity");
                equipmentSum += p.Strength();
            }
        }
        if (p.HasStatus(Counter::Fixed))
            return Refuse("Fixed units cannot load");
        // The carrier must be able to bear the same cost, since the spent value is shared back to
        // it at the end.
        if (t.Spent() + cost > Allowance(t))
            return Refuse("Movement allowance exceeded");
    }

    // Every check passed: rearrange the stack.
    std::vector<Node*> loaded(passengers.size(), nullptr);
    // Marks passengers already moved behind one they ride on. Their old nodes have left the stack,
    // so a later round must not touch them.
    std::vector<bool> placed(passengers.size(), false);
    for (std::size_t i = 0; i < passengers.size(); ++i)
    {
        if (placed[i])
            continue;
        Node* tn = carrierOf[i];
        Node* pn = passengers[i];
        const Counter& t = tn->value;

        if (pn->value.IsWeapon())
        {
            const WeaponType* weapon = WeaponOf(pn->value);
            int capacity = weapon->HasOnlyEmptyLoads() && !t.IsVehicle()
                               ? t.Strength() - CarriedEquipmentCount(tn)
                               : std::max(0, SpareCapacity(tn));
            // Turns free places into whole pieces that can be served. A weapon with no crew
            // replaces the figure above by the carrier's strength.
            capacity = weapon->crew > 0 ? capacity / weapon->crew : t.Strength();
            const int count = pn->value.Strength();
            // Divides a counter too large for the carrier: 5 pieces with a crew of 2 and 6 men
            // spare give 3, so 3 go and 2 stay behind. At a capacity of 0 nothing is divided and
            // the whole counter goes, which is the undermanned case the checks let through.
            if (capacity < count && capacity != 0 && !weapon->HasFlag(WeaponType::NeverDivided))
            {
                Counter part = pn->value;
                part.SetStrength(capacity);
                pn->value.SetStrength(count - capacity);
                pn = stack.InsertAfter(pn, part);
            }
        }

        // The value is copied before its node is removed. Removal also comes before the search for
        // the new place, so the counter cannot meet itself and merge.
        Counter moving = pn->value;
        if (!moving.IsVehicle())
            moving.ClearStatus(Counter::OnGround);
        stack.Remove(pn);

        Node* at = tn->next;
        Node* absorber = nullptr;
        for (; at; at = at->next)
        {
            if (MergesWith(moving, at->value))
            {
                absorber = at;
                break;
            }
            // The carrier's cargo ends at the next counter of its own class or of a kind that
            // could carry it. Inserting before that point makes the passenger the last of this
            // carrier's cargo and keeps it out of the next group.
            if (SameClass(at->value, t) || Carries(at->value, t))
                break;
        }
        placed[i] = true;
        if (absorber)
        {
            // The counter disappears into the other, and loaded[i] stays null so that the closing
            // loop does not look for a node of its own.
            absorber->value.SetStrength(absorber->value.Strength() + moving.Strength());
            continue;
        }
        Node* inserted = InsertBefore(stack, at, moving);
        loaded[i] = inserted;

        // The passengers it carries come along right behind it.
        Node* last = inserted;
        // Without this, riders of a loaded vehicle would stay at their old place in the stack and
        // fall to another carrier. The run ends at the first passenger the vehicle cannot carry or
        // that has already been moved.
        for (std::size_t j = i + 1; j < passengers.size() && Carries(moving, passengers[j]->value); ++j)
        {
            if (placed[j])
                break;
            const Counter follower = passengers[j]->value;
            stack.Remove(passengers[j]);
            last = stack.InsertAfter(last, follower);
            loaded[j] = last;
            placed[j] = true;
        }
    }

    std::vector<Node*> result;
    for (std::size_t i = 0; i < passengers.size(); ++i)
    {
        Node* tn = carrierOf[i];
        result.push_back(tn);
        Node* pn = loaded[i];
        if (!pn)
            continue;
        result.push_back(pn);
        // The charge waits until now because the nodes in the stack are new ones. The carrier's
        // spent value is shared to the passenger first; the passenger's goes back only if loading
        // cost something.
        pn->value.AddSpent(costs[i]);
        ShareSpent(tn->value, pn->value);
        if (costs[i] != 0)
            ShareSpent(pn->value, tn->value);
        SetHoveringUnderRule(tn->value);
    }
    // Removing and inserting has shifted positions in the stack, so the selection is rebuilt from
    // the nodes rather than kept.
    selection = Selection::FromNodes(hex, stack, result);
    return true;
}

// --- Unloading -------------------------------------------------------------------------------

bool Move::UnloadUnits(Selection& selection, HexPos& destination)
{
    const HexPos hex = selection.Hex();
    // Set before any check, so the caller has a valid answer even when nothing is put ashore
    // elsewhere or the call refuses early.
    destination = hex;
    if (!Contains(hex.x, hex.y))
        return Refuse("No valid units have been selected to load/unload");
    if (EffectiveTerrain(hex.x, hex.y) == TerrainWater)
    {
        // In water the boats' common facing picks the shore hex, which must be on the map, not
        // water and not held by the enemy. Without such a facing, unloading stays in the hex and
        // needs a road bridge.
        const Direction facing = SelectionBoatFacing(hex.x, hex.y, selection.Data(), selection.Count());
        if (facing.IsSide())
        {
            int nx = -1, ny = -1;
            if (!Neighbour(facing, hex.x, hex.y, nx, ny) || EffectiveTerrain(nx, ny) == TerrainWater ||
                IsEnemyHeld(HexPos(nx, ny), OccupantSide(hex.x, hex.y)))
                return Refuse("Boats are not facing non-Water hex");
            destination = HexPos(nx, ny);
        }
        else if (!IsRoadBridge(hex.x, hex.y))
            return Refuse("Cannot load or unload in water");
    }
    const HexPos to = destination;
    const bool elsewhere = !(to == hex);

    Stack& stack = StackAt(hex.x, hex.y);
    std::vector<Node*> nodes = selection.Nodes(stack);
    // A carried counter brings what it carries.
    std::vector<Node*> withCargo;
    for (Node* node : nodes)
    {
        if (!HasNode(withCargo, node))
            withCargo.push_back(node);
        // Only a carried counter needs this: taken off alone, it would leave its own cargo behind
        // with the old carrier. The scan stops where that cargo must end, at a counter that could
        // carry it or one of its own class.
        if (!IsCarried(hex.x, hex.y, node))
            continue;
        for (Node* q = node->next; q; q = q->next)
        {
            if (Carries(q->value, node->value) || SameClass(q->value, node->value))
                break;
            if (Carries(node->value, q->value) && !HasNode(withCargo, q))
                withCargo.push_back(q);
        }
    }
    std::vector<Node*> unloading;
    for (Node* node : withCargo)
    {
        const Counter& c = node->value;
        bool unloadable = false;
        if (IsTeamOrLeader(c) || c.IsVehicle())
            unloadable = IsVehicleBorne(node);
        else if (c.IsWeapon())
        {
            const Node* carrier = CarrierOf(node);
            // A weapon mounted on a vehicle does not come off by itself. It counts as unloadable
            // only when its carrier is a vessel or is aboard one, as when a vehicle leaves a ship
            // together with its gun.
            unloadable = !WeaponHas(c, WeaponType::OnVehicle) ||
                         (carrier && (VehicleHas(carrier->value, VehicleType::Naval) || IsShipborne(carrier)));
        }
        if (unloadable)
            unloading.push_back(node);
    }
    // Stack order, so that carriers come before what they carry.
    std::sort(unloading.begin(), unloading.end(),
              [&stack](const Node* a, const Node* b) { return stack.IndexOf(a) < stack.IndexOf(b); });
    if (unloading.empty())
        return Refuse("No valid units have been selected to load/unload");

    std::vector<int> costs;
    for (const Node* node : unloading)
    {
        const Counter& c = node->value;
        const bool airborne = IsAirborneVehicleOrRider(node);
        const bool ladder = HasVehicleLadder(node);
        const bool rope = HasVehicleRope(node);
        if (airborne && WeaponHas(c, WeaponType::TowedGun))
            return Refuse("Towed artillery cannot be unloaded while in air");
        if (airborne && c.HasStatus(Counter::Civilian))
            return Refuse("Civilians cannot board or leave flying helicopter");
        // In the air a unit needs a rope or a ladder to get out; either one is enough.
        if (airborne && !rope && !ladder)
            return Refuse("Unit cannot unload while in air");
        const int allowance = Allowance(c);
        int cost = 0;
        const Node* carrier = CarrierOf(node);
        // The ladder is tested first, so a vehicle with both charges the ladder's price. With an
        // allowance of 9 the ladder costs 9 and the rope 4; a towed gun leaving a vehicle on the
        // ground costs 9, and other unloading in the hex is free.
        if (airborne && ladder)
            cost = allowance;
        else if (airborne && rope)
            cost = allowance / 2;
        else if (WeaponHas(c, WeaponType::TowedGun) && carrier && carrier->value.IsVehicle())
            cost = allowance;
        if (elsewhere)
            cost += EntryCost(c, to, hex, to);
        // As when changing ground mode, a counter that has spent nothing is let through at any
        // cost.
        if (c.Spent() != 0 && c.Spent() + cost > allowance)
            return Refuse("Movement allowance exceeded");
        costs.push_back(cost);
    }

    for (std::size_t i = 0; i < unloading.size(); ++i)
    {
        Node* node = unloading[i];
        Counter& c = node->value;
        c.AddSpent(costs[i]);
        c.ClearStatus(Counter::Hidden);
        // Charging happens while the stack is still in its old order, because the carrier is found
        // from the counter's place in it. Once the counters are moved below, that link is gone.
        Node* carrier = CarrierOf(node);
        if (carrier && costs[i] != 0)
        {
            ShareSpent(c, carrier->value);
            SetHoveringUnderRule(carrier->value);
        }
    }

    Stack& target = StackAt(to.x, to.y);
    const bool concealing = IsConcealingHex(to.x, to.y);
    std::vector<Node*> moved;
    std::vector<bool> done(unloading.size(), false);
    for (std::size_t i = 0; i < unloading.size(); ++i)
    {
        if (done[i])
            continue;
        done[i] = true;
        Counter moving = unloading[i]->value;
        // The target may be this same stack, when unloading in place. Taking the counter out first
        // keeps the search from finding it and merging it with itself.
        stack.Remove(unloading[i]);

        Node* at = target.First();
        Node* absorber = nullptr;
        for (; at; at = at->next)
        {
            if (MergesWith(moving, at->value))
            {
                absorber = at;
                break;
            }
            // Stops at the first counter able to carry it and inserts before that one, so the
            // unloaded counter lies ahead of the carrier and is not taken for its cargo again.
            if (Carries(at->value, moving))
                break;
        }
        if (absorber)
        {
            absorber->value.SetStrength(absorber->value.Strength() + moving.Strength());
            continue;
        }
        // Comes after the charging loop cleared hidden, so a weapon set down in a concealing hex
        // ends up hidden again. A weapon merged into another above keeps that counter's status.
        if (moving.IsWeapon() && concealing)
            moving.SetStatus(Counter::Hidden);
        // With nothing that can carry it, the counter goes to the bottom of
        // the stack (in its own hex too, where it would otherwise be lost).
        Node* last = InsertBefore(target, at, moving);
        moved.push_back(last);
        // What the counter carries follows directly behind it in the same order, so a vehicle put
        // ashore keeps its riders. This relies on the sort into stack order above.
        for (std::size_t j = i + 1; j < unloading.size() && Carries(moving, unloading[j]->value); ++j)
        {
            if (done[j])
                break;
            Counter follower = unloading[j]->value;
            if (follower.IsWeapon() && concealing)
                follower.SetStatus(Counter::Hidden);
            stack.Remove(unloading[j]);
            last = target.InsertAfter(last, follower);
            moved.push_back(last);
            done[j] = true;
        }
    }

    // Positions are taken only when all counters have arrived, since each insertion can shift the
    // earlier ones.
    const Selection arrived = Selection::FromNodes(to, target, moved);
    AssignSlots(to.x, to.y, arrived.Positions());
    UpdateObjectiveOwner(to.x, to.y);
    selection = arrived;
    return true;
}

// --- Arrivals --------------------------------------------------------------------------------

bool Move::PlaceGroup(ReinforcementGroup& group, Selection& placed, bool& displaced, List<HexPos>& hexes)
{
    displaced = false;
    int x = group.entry.x;
    int y = group.entry.y;
    if (!Contains(x, y))
        return Refuse("Cannot place units off the map");
    // Changes x and y in place. The entry hex was checked before the drift, and everything from
    // here on uses the drifted hex.
    RandomDrift(x, y, group.drift);
    const HexPos hex(x, y);
    placed = Selection(hex);

    const int enemy = OtherSide(Side());
    if (group.radius > 0 && IsSide(enemy))
    {
        int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        ClampSquare(x, y, group.radius, x0, x1, y0, y1);
        for (int i = x0; i <= x1; ++i)
            for (int j = y0; j <= y1; ++j)
            {
                // The square is only a bound; the distance test makes it round, and it is strict.
                // A radius of 1 touches the placement hex alone, and a radius of 3 reaches hexes
                // up to 2 away.
                if (OccupantSide(i, j) != enemy || HexDistance(x, y, i, j) >= group.radius)
                    continue;
                bool demoralised = false;
                for (Node* node = StackAt(i, j).First(); node; node = node->next)
                {
                    Counter& c = node->value;
                    if (!IsTeam(c) || c.HasStatus(Counter::Charging))
                        continue;
                    // Demoralized replaces the two milder states instead of adding to them. Only
                    // teams are affected, and charging ones are spared.
                    c.ClearStatus(Counter::Pinned);
                    c.ClearStatus(Counter::Disrupted);
                    c.SetStatus(Counter::Demoralized);
                    demoralised = true;
                }
                if (demoralised)
                    hexes.AddUnique(HexPos(i, j));
                if (i == x && j == y)
                {
                    DisplaceEnemy(hex, hexes);
                    displaced = true;
                }
            }
    }

    // An enemy-held hex refuses the group only if an active unit is there. With a radius above 0
    // the enemy has already been displaced at this point, so this mainly concerns groups without
    // one.
    if (IsEnemyHeld(hex, Side()) && HexHasActiveUnit(x, y))
        return Refuse("Cannot place unit with enemy units");

    std::vector<int> positions;
    MergeStackInto(group.counters, hex, positions);
    // The counters now live in the hex's stack; emptying the group keeps them from being placed
    // twice.
    group.counters.Clear();
    placed = Selection(hex, positions);
    for (Node* node : placed.Nodes(StackAt(x, y)))
    {
        Counter& c = node->value;
        // Limits the spent value to the allowance, so an arrival does not begin with more spent
        // than it could have.
        c.SetSpent(std::min(c.Spent(), Allowance(c)));
        c.SetStatus(Counter::Acted);
    }
    return true;
}

// Moves the units of the hex to the neighbour they may enter that lies farthest from their own
// enemy, and eliminates them when there is none. Weapons without crew are left where they are.
void Move::DisplaceEnemy(HexPos hex, List<HexPos>& hexes)
{
    std::vector<int> positions;
    // Positions count from 1 and p advances for skipped counters too. A stack of team, uncrewed
    // weapon, team gives positions 1 and 3.
    int p = 1;
    for (const Node* node = StackAt(hex.x, hex.y).First(); node; node = node->next, ++p)
        if (!(node->value.IsWeapon() && !IsCrewed(node)))
            positions.push_back(p);
    const Selection units(hex, positions);
    if (units.IsEmpty())
        return;

    const int side = OccupantSide(hex.x, hex.y);
    RandomChoice chooser(&ProgramRandom());
    bool found = false;
    HexPos best;
    int bestScore = 0;
    for (Direction d = Direction::Up; d.IsValid(); d = d.Next())
    {
        int nx = -1, ny = -1;
        if (!Neighbour(d, hex.x, hex.y, nx, ny))
            continue;
        const HexPos n(nx, ny);
        // The probe applies the ordinary movement rules without changing anything, so trying all
        // directions leaves no trace.
        if (!CanMoveUnits(n, units))
            continue;
        const int score = DistanceToEnemy(nx, ny, side);
        // A better score takes the hex and restarts the chooser; an equal one replaces it only
        // when the chooser says so. Ties are thus settled at random and not by the order of
        // directions.
        if (!found || score > bestScore)
        {
            found = true;
            best = n;
            bestScore = score;
            chooser.Reset(2);
        }
        else if (score == bestScore && chooser.Offer())
            best = n;
    }
    if (!found)
    {
        EliminateCounters(hex.x, hex.y, units.Positions());
        return;
    }
    std::vector<int> moving = units.Positions();
    MoveCounters(hex, best, moving, true);
    hexes.AddUnique(best);
    // Gas in the new hex acts on the displaced units as it would after a move, so it is applied
    // once they have arrived.
    ApplyGas(best.x, best.y);
}

// --- Removal ---------------------------------------------------------------------------------

bool Move::RemoveUnits(Selection& selection)
{
    const HexPos hex = selection.Hex();
    if (!Contains(hex.x, hex.y))
        return Refuse("No units have been selected to remove");
    // Units may leave from a hex with a blocked neighbour or from an exit hex of their own side.
    // This is checked before completion, so a refusal here leaves the selection as it was.
    if (!HasBlockedNeighbour(hex.x, hex.y) && !IsOwnExitHex(hex.x, hex.y))
        return Refuse("Units are not on a valid exit hex");
    // Brings carriers and cargo along so that neither leaves without the other, and drops uncrewed
    // weapons, which stay on the map.
    CompleteSelection(selection, false);
    if (selection.IsEmpty())
        return Refuse("No units have been selected to remove");
    // The whole selection is checked before anyone leaves: one fixed or immobile counter keeps all
    // of them in the hex.
    for (const Node* node : selection.Nodes(StackAt(hex.x, hex.y)))
    {
        if (node->value.HasStatus(Counter::Fixed))
            return Refuse("Fixed unit cannot be removed");
        if (node->value.HasStatus(Counter::Immobile))
            return Refuse("Immobile unit cannot be removed");
    }
    ExitCounters(hex.x, hex.y, selection.Positions());
    // The positions no longer name these counters once they have left the stack, so the selection
    // must not outlive the call.
    selection.Clear();
    return true;
}
