// The small questions the rule layers ask about a counter in its stack and
// about a hex: each a short walk over a stack or the hex's neighbours.

#include "Count.h"

#include "CompoundItem.h"
#include "CountStack.h"
#include "GameNames.h"
#include "Hex.h"

#include <algorithm>

using namespace countstack;

namespace
{

// A mask of type flags only: HexHasIntactFlyer uses it without asking whether the vehicle is
// airborne, so a landed helicopter still counts.
constexpr unsigned FlyerFlags = VehicleType::Helicopter | VehicleType::Glider | VehicleType::Parachute;

// The hexside directions in order round the hex. The walks that use them only ask whether some
// neighbour matches, so the order does not affect their results.
const Direction Sides[6] = {Direction::Up, Direction::UpR, Direction::DnR,
                            Direction::Dn, Direction::DnL, Direction::UpL};

}  // namespace

// --- Counter in its stack --------------------------------------------------------

bool Count::IsCrewed(const Node* node) const
{
    const Counter& weapon = node->value;
    if (!IsWeapon(weapon))
        return false;
    // The nearest team, leader or vehicle before the weapon decides. Other weapons are passed
    // over, so the second and third weapon behind a team are crewed as well as the first. A
    // vehicle crews just the weapons mounted on it: a portable weapon directly behind a vehicle
    // counts as uncrewed.
    for (const Node* n = Before(node); n; n = Before(n))
    {
        if (IsTeamOrLeader(n->value))
            return true;
        if (IsVehicle(n->value))
            return WeaponHas(weapon, WeaponType::OnVehicle);
    }
    return false;
}

// Looks at type flags alone, so a wrecked or uncrewed gun is still a gun; callers that care test
// the status themselves. The Heavy flag rules a weapon out even when it is towed or fixed.
bool Count::IsGun(const Node* node) const
{
    const Counter& c = node->value;
    return IsWeapon(c) && WeaponHas(c, WeaponType::TowedGun | WeaponType::FixedGun) &&
           !WeaponHas(c, WeaponType::Heavy);
}

// The walk ends at the first counter that is not a weapon, since whatever lies behind that belongs
// to another unit.
bool Count::CrewsGun(const Node* node) const
{
    for (const Node* n = node->next; n && IsWeapon(n->value); n = n->next)
        if (IsGun(n))
            return true;
    return false;
}

// Readiness is read from the crewing unit's status, not the weapon's own. A sniper weapon with
// nobody before it is never ready.
bool Count::IsReadySniper(const Node* node) const
{
    const Counter& c = node->value;
    if (!IsWeapon(c) || !WeaponHas(c, WeaponType::Sniper))
        return false;
    const Node* crew = CrewingUnit(node);
    return crew && !crew->value.HasStatus(Counter::Pinned) && !crew->value.HasStatus(Counter::Demoralized) &&
           !crew->value.HasStatus(Counter::Disrupted);
}

// The Demolition flag is read from the selected load, so changing the load can change the answer.
// The charge must need no crew, and a vehicle, team or leader anywhere before it in the stack
// makes it attended.
bool Count::IsUnattendedCharge(const Node* node) const
{
    const Counter& c = node->value;
    if (!IsWeapon(c))
        return false;
    const WeaponType* type = WeaponOf(c);
    const LoadType* load = CurrentLoad(c);
    return type && load && load->HasFlag(LoadType::Demolition) && type->crew < 1 && !CrewingUnit(node);
}

// Only the selected load of each carried weapon counts; a clearing load that is available but not
// selected gives false.
bool Count::HasClearingLoad(const Node* node) const
{
    bool found = false;
    ForCarriedWeapons(node, [&](const Counter& c) {
        const LoadType* load = CurrentLoad(c);
        if (load && (load->IsClearingOnly() || load->IsNonGroundClearing()))
            found = true;
    });
    return found;
}

// Guns are left out here because CrewsGun answers for them; the two together cover the weapons
// that tie men down.
bool Count::CarriesCrewServedWeapon(const Node* node) const
{
    for (const Node* n = node->next; n && IsWeapon(n->value); n = n->next)
    {
        const WeaponType* type = WeaponOf(n->value);
        if (type && type->crew >= 2 && !IsGun(n))
            return true;
    }
    return false;
}

bool Count::HasPassengers(const Node* node) const
{
    if (!IsVehicle(node->value))
        return false;
    bool found = false;
    ForVehicleCargo(node, [&](const Counter& c) { found = found || IsTeamOrLeader(c); });
    return found;
}

// Wider than HasPassengers: loose weapons count too. Mounted weapons are part of the vehicle, so
// one with nothing but its own armament has no cargo.
bool Count::VehicleHasCargo(const Node* node) const
{
    if (!IsVehicle(node->value))
        return false;
    bool found = false;
    ForVehicleCargo(node, [&](const Counter& c) {
        if (IsTeamOrLeader(c) || (IsWeapon(c) && !WeaponHas(c, WeaponType::OnVehicle)))
            found = true;
    });
    return found;
}

// A vehicle with zero capacity has no room inside, so whatever it carries rides on it. Gliders and
// parachutes are excluded whatever their capacity.
bool Count::HasRiders(const Node* node) const
{
    const Counter& c = node->value;
    const VehicleType* type = IsVehicle(c) ? VehicleOf(c) : nullptr;
    return type && type->capacity == 0 && !type->HasFlag(VehicleType::Glider | VehicleType::Parachute) &&
           VehicleHasCargo(node);
}

// Asks about the vehicle's whole cargo, not about the given counter, which may itself be a loose
// weapon. A counter with no vehicle before it gives false.
bool Count::CarrierHasRiders(const Node* node) const
{
    const Node* vehicle = VehicleBefore(node);
    if (!vehicle)
        return false;
    const VehicleType* type = VehicleOf(vehicle->value);
    return type && type->capacity == 0 && VehicleHasCargo(vehicle);
}

// Only a mounted radio counts. A portable set carried aboard does not, whereas HexHasRadio and
// HexHasSetUpRadio count portable sets alone.
bool Count::VehicleHasRadio(const Node* node) const
{
    if (!IsVehicle(node->value))
        return false;
    bool found = false;
    ForVehicleCargo(node, [&](const Counter& c) {
        if (IsWeapon(c) && WeaponHas(c, WeaponType::OnVehicle) && WeaponHas(c, WeaponType::Radio))
            found = true;
    });
    return found;
}

namespace
{

// An on-vehicle weapon with the given flag among a vehicle's cargo, or, for
// another counter, among the counters before it back to its vehicle.
bool HasVehicleEquipment(const Node* node, unsigned flag)
{
    // Both flags must sit on the same weapon; a mounted weapon and a separate portable ladder do
    // not add up to a match.
    auto matches = [flag](const Counter& c) {
        return IsWeapon(c) && WeaponHas(c, WeaponType::OnVehicle) && WeaponHas(c, flag);
    };
    if (IsVehicle(node->value))
    {
        // Teams and leaders in between do not end the walk; only the next vehicle does, as what
        // follows belongs to that one.
        for (const Node* n = node->next; n && !IsVehicle(n->value); n = n->next)
            if (matches(n->value))
                return true;
        return false;
    }
    // A match is only provisional until the walk reaches a vehicle. With the stack vehicle,
    // ladder, team, the team has the ladder; with ladder, team and no vehicle before them, the
    // answer is false.
    bool found = false;
    for (const Node* n = Before(node); n; n = Before(n))
    {
        if (IsVehicle(n->value))
            return found;
        found = found || matches(n->value);
    }
    // Equipment that stands behind no vehicle is no vehicle's.
    return false;
}

}  // namespace

bool Count::HasVehicleLadder(const Node* node) const
{
    return HasVehicleEquipment(node, WeaponType::Ladder);
}

bool Count::HasVehicleRope(const Node* node) const
{
    return HasVehicleEquipment(node, WeaponType::Rope);
}

// An issue to the whole side settles the matter; IsSide keeps an invalid side out of that lookup.
// Otherwise the strengths of the carried masks must add up to the counter's own: mask counters of
// 3 and 2 protect a unit of 5 but not one of 6.
bool Count::HasGasMasks(const Node* node) const
{
    const Counter& c = node->value;
    const int side = SideOfNationality(NationalityOf(c));
    if (IsSide(side) && GasMasks(side))
        return true;
    int masks = 0;
    ForCarriedWeapons(node, [&](const Counter& w) {
        if (WeaponHas(w, WeaponType::GasMask))
            masks += w.Strength();
    });
    return masks >= c.Strength();
}

// There is no issue by side as with gas masks: the carried skis must cover the full strength, so a
// team of 4 with 3 skis has none.
bool Count::HasSkis(const Node* node) const
{
    const Counter& c = node->value;
    if (!IsTeamOrLeader(c))
        return false;
    int skis = 0;
    ForCarriedWeapons(node, [&](const Counter& w) {
        if (WeaponHas(w, WeaponType::Skis))
            skis += w.Strength();
    });
    return skis >= c.Strength();
}

// Covers only motivators without the Heavy flag; MotivatorValue handles the heavy ones. The
// weapon's nationality must be on the carrier's side, so one taken from the enemy has no effect.
bool Count::HasMotivator(const Node* node) const
{
    const int side = SideOfNationality(NationalityOf(node->value));
    bool found = false;
    ForCarriedWeapons(node, [&](const Counter& w) {
        if (WeaponHas(w, WeaponType::Motivator) && !WeaponHas(w, WeaponType::Heavy) &&
            SideOfNationality(NationalityOf(w)) == side)
            found = true;
    });
    return found;
}

// The first matching weapon behind the unit decides, not the best. A reliability of 4 gives 3. The
// -1 for no match lies below the value of any reliability above 0, which lets BestMotivatorValue
// take a plain maximum.
int Count::MotivatorValue(const Node* node) const
{
    const int side = SideOfNationality(NationalityOf(node->value));
    for (const Node* n = node->next; n && IsWeapon(n->value); n = n->next)
    {
        const Counter& w = n->value;
        if (WeaponHas(w, WeaponType::Motivator) && WeaponHas(w, WeaponType::Heavy) &&
            SideOfNationality(NationalityOf(w)) == side)
            return WeaponOf(w)->reliability - 1;
    }
    return -1;
}

// Searches everything the crewing unit carries, so one infrared detector serves all the weapons of
// that crew, not just the given one.
bool Count::CrewHasDetection(const Node* node) const
{
    const Node* crew = CrewingUnit(node);
    if (!crew)
        return false;
    bool found = false;
    ForCarriedWeapons(crew, [&](const Counter& w) {
        const WeaponType* type = WeaponOf(w);
        if (type && type->DetectsWithInfrared())
            found = true;
    });
    return found;
}

// A passenger takes the state of its vehicle; its own airborne state is not consulted.
bool Count::IsAirborneVehicleOrRider(const Node* node) const
{
    if (IsVehicle(node->value))
        return node->value.IsAirborne();
    const Node* vehicle = VehicleBefore(node);
    return vehicle && vehicle->value.IsAirborne();
}

bool Count::CarrierIsDiving(const Node* node) const
{
    const Node* vehicle = VehicleBefore(node);
    return vehicle && VehicleHas(vehicle->value, VehicleType::Diving);
}

bool Count::IsShipborne(const Node* node) const
{
    const Counter& c = node->value;
    // A ship is never aboard another.
    if (IsVehicle(c) && VehicleHas(c, VehicleType::Naval) && !VehicleHas(c, VehicleType::Amphibious))
        return false;
    // The walk goes to the top of the stack and does not stop at other vehicles: with ship, tank,
    // truck, team, the last three are all shipborne. An amphibious naval vehicle gets this far
    // too, as it can be carried itself.
    for (const Node* n = Before(node); n; n = Before(n))
        if (IsVehicle(n->value) && VehicleHas(n->value, VehicleType::CanCarryVehicles))
            return true;
    return false;
}

// Asks about the vehicle rather than the counter: a team standing directly on a ship gives false,
// a team in a truck on that ship gives true.
bool Count::CarrierIsShipborne(const Node* node) const
{
    const Node* vehicle = VehicleBefore(node);
    return vehicle && IsShipborne(vehicle);
}

// For a vehicle, being borne means being aboard a ship; for anything else, having a vehicle before
// it is enough.
bool Count::IsVehicleBorne(const Node* node) const
{
    if (IsVehicle(node->value))
        return IsShipborne(node);
    return VehicleBefore(node) != nullptr;
}

bool Count::VehicleFireOverApplies(const Node* node) const
{
    return (RuleFlags() & RuleVehicleFireOver) != 0 && IsVehicleBorne(node);
}

bool Count::MovesUnderOwnPower(const Node* node) const
{
    const Counter& c = node->value;
    if (IsWeapon(c) || !c.GetItem())
        return false;
    if (IsVehicle(c))
        return !IsShipborne(node);
    // The topmost vehicle has nothing before it and so is never shipborne. A single vehicle before
    // a team or leader therefore gives false, even when nearer vehicles are themselves aboard
    // ship.
    for (const Node* n = Before(node); n; n = Before(n))
        if (IsVehicle(n->value) && !IsShipborne(n))
            return false;
    return true;
}

bool Count::IsHovering(const Node* node) const
{
    if ((RuleFlags() & RuleHelicopterHovering) == 0)
        return false;
    const Counter& c = node->value;
    if (c.IsAirborne() && c.HasStatus(Counter::Hovering))
        return true;
    const long long allowance = Allowance(c);
    // A mounted weapon shows hovering when its share of fires spent is at least the share of
    // movement spent plus two thirds. The division is multiplied out, and long long keeps the
    // products from overflowing. With an allowance of 12 and nothing spent the threshold is 8: a
    // weapon that fired 2 of its 3 shots gives 2 * 12 = 24 against 8 * 3 = 24, which is enough.
    // With 3 points spent the threshold is 11, and 24 against 33 is not.
    const long long threshold = 2 * allowance / 3 + c.Spent();
    for (const Node* n = node->next; n && IsWeapon(n->value) && WeaponHas(n->value, WeaponType::OnVehicle);
         n = n->next)
    {
        const Counter& w = n->value;
        if (static_cast<long long>(w.Spent()) * allowance >= threshold * Allowance(w))
            return true;
    }
    return false;
}

// The fog is that of the side the hex belongs to, not of the counter's own nationality.
bool Count::IsConcealed(const Node* node, int x, int y) const
{
    return node->value.HasStatus(Counter::Hidden) && IsAIFog(SideOfNationality(HexNationality(x, y)));
}

bool Count::IsHoldFire(const Node* node) const
{
    return node->value.HasStatus(Counter::HoldFire);
}

// Only items with men can be captured; an enemy weapon without men in the hex does not count.
bool Count::IsCapturedIn(const Node* node, int side) const
{
    const UnitItem* item = node->value.GetItem();
    return item && item->HasMen() && SideOfNationality(item->Nationality()) != side;
}

// CanCarry decides, not the kind of counter, so the nearest one before it that cannot carry this
// item is passed over and the search goes on towards the top.
Count::Node* Count::CarrierOf(const Node* node) const
{
    const UnitItem* cargo = node->value.GetItem();
    if (!cargo)
        return nullptr;
    for (Node* n = Before(node); n; n = Before(n))
        if (n->value.GetItem() && CanCarry(*n->value.GetItem(), *cargo))
            return n;
    return nullptr;
}

Direction Count::CarryingBoatFacing(const Node* node) const
{
    // Vehicles aboard a ship are skipped, so the outermost one gives the facing: with ship,
    // landing craft, team, the team gets the ship's. If the first vehicle that is not shipborne is
    // a land vehicle, there is no boat facing at all.
    for (const Node* n = Before(node); n; n = Before(n))
    {
        if (!IsVehicle(n->value) || IsShipborne(n))
            continue;
        if (VehicleHas(n->value, VehicleType::Amphibious | VehicleType::Naval | VehicleType::Hovercraft))
            return n->value.Facing();
        return Direction::None;
    }
    return Direction::None;
}

Direction Count::SelectionBoatFacing(int x, int y, const int* positions, int count) const
{
    // ForSelected cannot be stopped early, hence the flags. None is compared like any other
    // facing, so one counter in a boat and one ashore differ, and the result is None. An empty
    // selection also gives None.
    bool first = true;
    bool differ = false;
    Direction facing = Direction::None;
    ForSelected(x, y, positions, count, [&](const Node* n) {
        const Direction d = CarryingBoatFacing(n);
        if (first)
            facing = d;
        else if (!(d == facing))
            differ = true;
        first = false;
    });
    return differ ? Direction(Direction::None) : facing;
}

int Count::AirFireClass(const Node* node, int x, int y) const
{
    // This test must come first: an airborne carrier makes the whole hex airborne, and the next
    // test would then return 2 for its passengers.
    if (IsCarriedByAirborne(x, y, node))
        return 1;
    if (IsAirborneHex(x, y))
        return 2;
    return 0;
}

bool Count::IsDetectionFire(int x, int y, const int* positions, int count) const
{
    // True until a weapon disproves it, so a selection that is empty or holds no weapons counts as
    // detection fire. A detection weapon without a current load does not disprove it either.
    bool all = true;
    ForSelected(x, y, positions, count, [&](const Node* n) {
        const Counter& c = n->value;
        if (!IsWeapon(c))
            return;
        if (!WeaponHas(c, WeaponType::Detection))
        {
            all = false;
            return;
        }
        const LoadType* load = CurrentLoad(c);
        if (load && !load->HasFlag(LoadType::Light | LoadType::NeedsVisibleTarget | LoadType::Infrared))
            all = false;
    });
    return all;
}

// Vehicles stay outside the works, and so do the weapons mounted on them.
bool Count::IsFortificationProtected(const UnitItem* item, int x, int y) const
{
    if (!item || !HasHexFlags(x, y, HexBunker | HexPillbox))
        return false;
    if (item->Kind() == KindVehicle)
        return false;
    const WeaponType* type = item->GetWeaponType();
    return !(type && type->HasFlag(WeaponType::OnVehicle));
}

// Ownership is compared with the item's effective side in this hex, so men in a cave held by the
// other side get nothing from it.
bool Count::IsInOwnCave(const UnitItem* item, int x, int y) const
{
    return item && HasHexFlags(x, y, HexCave) && item->Kind() != KindVehicle &&
           FortificationOwner(x, y) == EffectiveSide(item, x, y);
}

// The item is tested first, then the hex. A null item fails both item tests, so the answer then
// rests on the terrain and the works alone.
bool Count::IsHardTarget(const UnitItem* item, int x, int y) const
{
    if (item && item->Kind() == KindVehicle)
        return true;
    if (IsInOwnCave(item, x, y))
        return true;
    const int terrain = CurrentEffectiveTerrain(x, y);
    return terrain == TerrainCity || terrain == TerrainIndustrial || HasHexFlags(x, y, HexBunker | HexPillbox);
}

// --- Hex -------------------------------------------------------------------------

namespace
{

// Walks from the top and stops at the first match; an empty stack gives false. The node is passed
// rather than the counter because some tests need its place in the stack.
template <class F>
bool AnyCounter(const List<Counter>& stack, F&& f)
{
    for (const Node* n = stack.First(); n; n = n->next)
        if (f(n))
            return true;
    return false;
}

// Pinned or demoralized units remain active; neither status is tested. Weapons do not count by
// themselves, so a hex holding only abandoned weapons has no active unit.
bool IsActiveUnit(const Counter& c)
{
    if (IsWeapon(c) || !c.GetItem())
        return false;
    if (c.HasStatus(Counter::Destroyed) || c.HasStatus(Counter::Civilian))
        return false;
    if (IsVehicle(c))
    {
        // An unmanned vehicle counts only when it is remote controlled.
        const VehicleType* type = VehicleOf(c);
        if (type && type->crew == 0 && !type->HasFlag(VehicleType::RemoteControl))
            return false;
    }
    return true;
}

}  // namespace

bool Count::HexHasActiveUnit(int x, int y) const
{
    return AnyCounter(StackAt(x, y), [](const Node* n) { return IsActiveUnit(n->value); });
}

bool Count::HexHasIntactVehicle(int x, int y) const
{
    return AnyCounter(StackAt(x, y), [](const Node* n) {
        return IsVehicle(n->value) && !n->value.HasStatus(Counter::Destroyed);
    });
}

bool Count::HexHasDestroyedUnit(int x, int y) const
{
    return AnyCounter(StackAt(x, y), [](const Node* n) { return n->value.HasStatus(Counter::Destroyed); });
}

bool Count::HexHasChargingUnit(int x, int y) const
{
    return AnyCounter(StackAt(x, y), [](const Node* n) { return n->value.HasStatus(Counter::Charging); });
}

bool Count::HexHasPinnedOrDemoralized(int x, int y) const
{
    return AnyCounter(StackAt(x, y), [](const Node* n) {
        return n->value.HasStatus(Counter::Pinned) || n->value.HasStatus(Counter::Demoralized);
    });
}

bool Count::HexHasIntactFlyer(int x, int y) const
{
    return AnyCounter(StackAt(x, y), [](const Node* n) {
        return IsVehicle(n->value) && VehicleHas(n->value, FlyerFlags) && !n->value.HasStatus(Counter::Destroyed);
    });
}

bool Count::IsAirborneHex(int x, int y) const
{
    return AnyCounter(StackAt(x, y), [](const Node* n) { return n->value.IsAirborne(); });
}

// Tells which end is airborne, 1 or 2, or 0 for neither. The first end wins when both are.
int Count::AirborneEnd(int x1, int y1, int x2, int y2) const
{
    if (IsAirborneHex(x1, y1))
        return 1;
    if (IsAirborneHex(x2, y2))
        return 2;
    return 0;
}

// A parachute is excluded even when it is not marked airborne.
bool Count::HasGroundUnit(int x, int y) const
{
    return AnyCounter(StackAt(x, y), [](const Node* n) {
        const Counter& c = n->value;
        return c.GetItem() && !IsWeapon(c) && !c.HasStatus(Counter::Destroyed) && !c.IsAirborne() &&
               !(IsVehicle(c) && VehicleHas(c, VehicleType::Parachute));
    });
}

bool Count::HexHasStandingUnit(int x, int y) const
{
    return AnyCounter(StackAt(x, y), [](const Node* n) {
        const Counter& c = n->value;
        if (IsVehicle(c))
            return !c.HasStatus(Counter::Destroyed) && !c.IsAirborne() && !VehicleHas(c, VehicleType::Parachute);
        return IsTeamOrLeader(c) && !c.HasStatus(Counter::OnGround);
    });
}

bool Count::HexHasVehicleOrGun(int x, int y) const
{
    // A vehicle, wrecked or not, or an intact gun settles the answer at once. A wrecked gun must
    // wait for the end of the walk, because a team or leader may stand before or behind it.
    bool gun = false;
    bool men = false;
    for (const Node* n = StackAt(x, y).First(); n; n = n->next)
    {
        const Counter& c = n->value;
        if (IsVehicle(c))
            return true;
        if (IsGun(n))
        {
            if (!c.HasStatus(Counter::Destroyed))
                return true;
            gun = true;
        }
        else if (IsTeamOrLeader(c))
        {
            men = true;
        }
    }
    // Wrecked guns count while nobody stands beside them.
    return gun && !men;
}

bool Count::HexHasClearingEquipment(int x, int y) const
{
    return AnyCounter(StackAt(x, y), [this](const Node* n) {
        return IsUnitCounter(n->value) && ClearingCapacity(n, true) > 0;
    });
}

bool Count::HexHasRadio(int x, int y) const
{
    return AnyCounter(StackAt(x, y), [](const Node* n) {
        return IsWeapon(n->value) && WeaponHas(n->value, WeaponType::Radio) &&
               !WeaponHas(n->value, WeaponType::OnVehicle);
    });
}

bool Count::HexHasSetUpRadio(int x, int y) const
{
    return AnyCounter(StackAt(x, y), [](const Node* n) {
        return IsWeapon(n->value) && WeaponHas(n->value, WeaponType::Radio) &&
               !WeaponHas(n->value, WeaponType::OnVehicle) && n->value.HasStatus(Counter::SetUp);
    });
}

bool Count::HexHasVisibleUnit(int x, int y) const
{
    return AnyCounter(StackAt(x, y), [&](const Node* n) { return IsCounterVisible(n, x, y); });
}

bool Count::HexHasCapturedUnit(int x, int y) const
{
    const int side = SideOfNationality(HexNationality(x, y));
    return AnyCounter(StackAt(x, y), [&](const Node* n) { return IsCapturedIn(n, side); });
}

bool Count::HexHasFormationUnit(int x, int y, const Item* formation) const
{
    // No formation means no restriction, so even an empty hex passes.
    if (!formation)
        return true;
    return AnyCounter(StackAt(x, y), [formation](const Node* n) {
        return n->value.GetItem() && formation->Contains(n->value.GetItem());
    });
}

int Count::TeamCount(int x, int y, const Item* formation) const
{
    int count = 0;
    for (const Node* n = StackAt(x, y).First(); n; n = n->next)
        if (IsTeam(n->value) && (!formation || formation->Contains(n->value.GetItem())))
            ++count;
    return count;
}

int Count::BestMotivatorValue(int x, int y) const
{
    const int side = SideOfNationality(HexNationality(x, y));
    // Starts at the same -1 that MotivatorValue returns for no match, so that value means nobody
    // suitable is here.
    int best = -1;
    for (const Node* n = StackAt(x, y).First(); n; n = n->next)
    {
        const Counter& c = n->value;
        // Men who are prisoners in this hex cannot contribute: only those of the hex's own side
        // are considered.
        if (!c.GetItem() || !c.GetItem()->HasMen() || SideOfNationality(c.GetItem()->Nationality()) != side)
            continue;
        if (c.HasStatus(Counter::OnGround | Counter::Pinned | Counter::Demoralized))
            continue;
        best = std::max(best, MotivatorValue(n));
    }
    return best;
}

bool Count::IsOwnExitHex(int x, int y) const
{
    const Objective& objective = ObjectiveAt(x, y);
    return objective.type == Objective::Exit &&
           SideOfNationality(objective.owner) == SideOfNationality(HexNationality(x, y));
}

// Neighbouring trenches held by different owners do not connect. Both hexes are checked to be on
// the map before their flags are read.
bool Count::IsTrenchConnected(int x1, int y1, int x2, int y2) const
{
    if (!Direction(x1, y1, x2, y2).IsSide() || !Contains(x1, y1) || !Contains(x2, y2))
        return false;
    return HasHexFlags(x1, y1, HexTrench) && HasHexFlags(x2, y2, HexTrench) &&
           FortificationOwner(x1, y1) == FortificationOwner(x2, y2);
}

bool Count::IsRoadOrRailHexside(int x1, int y1, int x2, int y2) const
{
    const Direction d(x1, y1, x2, y2);
    return d.IsSide() && HasRoadOrRail(x1, y1, d);
}

bool Count::IsBridgedByVehicle(int x1, int y1, int x2, int y2) const
{
    const Direction d(x1, y1, x2, y2);
    if (!d.IsSide())
        return false;
    // The bridging vehicle may stand at either end and face either way along the crossing; one
    // turned to another hexside does not bridge it. Either end may lie off the map, so this is
    // checked before the stack is read.
    auto bridges = [&](int x, int y) {
        if (!Contains(x, y))
            return false;
        return AnyCounter(StackAt(x, y), [&](const Node* n) {
            const Counter& c = n->value;
            return IsVehicle(c) && VehicleHas(c, VehicleType::Bridge) && !c.HasStatus(Counter::Destroyed) &&
                   (c.Facing() == d || c.Facing() == d.Opposite());
        });
    };
    return bridges(x1, y1) || bridges(x2, y2);
}

namespace
{

template <class Engine, class F>
bool AnyNeighbourCounter(const Engine& engine, int x, int y, F&& f)
{
    for (Direction d : Sides)
    {
        int nx, ny;
        if (!engine.Neighbour(d, x, y, nx, ny))
            continue;
        if (AnyCounter(engine.StackAt(nx, ny), f))
            return true;
    }
    return false;
}

}  // namespace

// One counter must have both statuses; a charging unit beside a different assaulting one is not
// enough.
bool Count::AdjacentChargingUnit(int x, int y) const
{
    return AnyNeighbourCounter(*this, x, y, [](const Node* n) {
        return n->value.HasStatus(Counter::Charging) && n->value.HasStatus(Counter::Assaulting);
    });
}

bool Count::AdjacentAssaultingVehicle(int x, int y) const
{
    return AnyNeighbourCounter(*this, x, y, [](const Node* n) {
        return IsVehicle(n->value) && n->value.HasStatus(Counter::Assaulting);
    });
}

// The armour limit is exclusive: 20 fails, 21 passes.
bool Count::AdjacentAssaultingArmour(int x, int y) const
{
    return AnyNeighbourCounter(*this, x, y, [](const Node* n) {
        const VehicleType* type = IsVehicle(n->value) ? VehicleOf(n->value) : nullptr;
        return type && type->armor > 20 && n->value.HasStatus(Counter::Assaulting);
    });
}

bool Count::HasBlockedNeighbour(int x, int y) const
{
    for (Direction d : Sides)
    {
        int nx, ny;
        // A missing neighbour blocks, so a hex on the map edge always answers true.
        // AnyNeighbourCounter merely skips such sides.
        if (!Neighbour(d, x, y, nx, ny))
            return true;
        if (CurrentEffectiveTerrain(nx, ny) == TerrainImpassible || HasHexFlags(nx, ny, HexImpassable))
            return true;
    }
    return false;
}

int Count::TerrainProtection(int x, int y) const
{
    // The terrain number is the offset into a table in the parameter block, so the terrain
    // numbering and the table's order must agree. The elevation lookups below work the same way.
    return Parameter(Parameters::TerrainProtection + CurrentEffectiveTerrain(x, y));
}

// One hexside with the feature is enough and more add nothing, but a hex with both stream and
// gully gets the sum of the two values.
int Count::HexsideProtection(int x, int y) const
{
    int protection = 0;
    for (int feature : {FeatureStream, FeatureGully})
        if (!HexsideMask(x, y, feature).IsEmpty())
            protection += Parameter(Parameters::FeatureProtection + feature);
    return protection;
}

// Destroyed terrain keeps half its height, rounded down: 3 becomes 1.
int Count::TerrainHeight(int x, int y) const
{
    const int height = Parameter(Parameters::TerrainElevations + CurrentEffectiveTerrain(x, y));
    return HasHexFlags(x, y, HexDestroyedTerrain) ? height / 2 : height;
}

// Uses the undivided table value: an elevation of 1 does not obstruct, 2 does.
bool Count::IsObstructingTerrain(int x, int y) const
{
    return Parameter(Parameters::TerrainElevations + CurrentEffectiveTerrain(x, y)) > 1;
}

bool Count::IsHighTerrain(int x, int y) const
{
    return Parameter(Parameters::TerrainElevations + CurrentEffectiveTerrain(x, y)) >= 3 &&
           !HasHexFlags(x, y, HexDestroyedTerrain);
}

// Only intact jungle forbids indirect fire, and only while the parameter is zero.
bool Count::IndirectFireAllowed(int x, int y) const
{
    return Parameter(Parameters::JungleIndirectFire) != 0 || CurrentEffectiveTerrain(x, y) != TerrainJungle ||
           HasHexFlags(x, y, HexDestroyedTerrain);
}

bool Count::IsConcealingHex(int x, int y) const
{
    // Concealment matters only when at least one side plays under the fog. Obstructing terrain
    // then conceals whoever is there, a cave only the side that owns it.
    if (!IsAIFog(0) && !IsAIFog(1))
        return false;
    if (IsObstructingTerrain(x, y))
        return true;
    return HasHexFlags(x, y, HexCave) && FortificationOwner(x, y) == SideOfNationality(HexNationality(x, y));
}

bool Count::IsHexResultVisible(int x, int y) const
{
    const int side = SideOfNationality(HexNationality(x, y));
    // A hex belonging to no side yields -1, which must not reach IsAIFog. Such a hex is treated
    // like one under the fog: open terrain and a visible unit are both required.
    if (side != -1 && !IsAIFog(side))
        return true;
    return !IsObstructingTerrain(x, y) && HexHasVisibleUnit(x, y);
}
