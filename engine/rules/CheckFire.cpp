/*
 * Decides whether a weapon may fire from one hex at another and words the reason when it may not.
 * DirectFireText hands the weapons of a selection to WeaponCanFire, which first goes through
 * LoadAllowed and WeaponReady (weapon, crew, load and firing hex), then tests facing, cave and
 * fortification arcs, range and, for direct fire, sight. CanWeaponFireAt asks the same question
 * without wording a reason. Refusals share m_reason and the blocking hex, so a stale blocking hex
 * has to be cleared before a check that reports. Support fire has a shorter check of its own,
 * based on an item instead of a counter in a hex.
 */
#include "CheckFire.h"

#include "GameNames.h"
#include "Hex.h"
#include "HexGeometry.h"
#include "Item.h"
#include "LoadType.h"
#include "UnitItem.h"
#include "VehicleType.h"
#include "WeaponType.h"

namespace
{

// The first node's prev wraps round to the last node, whose next is null; any other node's
// prev->next is the node itself. A node alone in its stack counts as top. The node must be linked
// in a list, since prev is followed without a test.
bool IsTopNode(const ListNode<Counter>* node)
{
    return node->prev->next == nullptr;
}

} // namespace

CheckFire::CheckFire() = default;
CheckFire::~CheckFire() = default;
CheckFire::CheckFire(CheckFire&&) noexcept = default;
CheckFire& CheckFire::operator=(CheckFire&&) noexcept = default;

// The fire state is cleared before the Move layer reads, so it is gone even when that read fails.
bool CheckFire::StartScenario(std::istream& in, std::uint32_t ruleFlags)
{
    ResetFireState();
    return Move::StartScenario(in, ruleFlags);
}

bool CheckFire::ReadScenarioFile(std::istream& in, bool upgrade)
{
    ResetFireState();
    return Move::ReadScenarioFile(in, upgrade);
}

bool CheckFire::ReadBattleFile(std::istream& in)
{
    ResetFireState();
    return Move::ReadBattleFile(in);
}

void CheckFire::Reset()
{
    ResetFireState();
    Move::Reset();
}

// Returns false in every case, so a check can refuse in one statement. Without report m_reason
// keeps its old text, and success does not clear it either: it means something only after a
// reporting check has failed.
bool CheckFire::Fail(bool report, const char* text)
{
    if (report)
        m_reason = text;
    return false;
}

// The counterpart of Fail for sight refusals: the wording comes from ReasonText instead of a fixed
// string, so it has to be taken before the blocking hex is reset.
bool CheckFire::FailWithSight(bool report)
{
    if (report)
        m_reason = ReasonText();
    return false;
}

// Walks up the stack to the nearest vehicle above the node. The node itself is not tested, so a
// vehicle gets the one above it or null. The top test must come before each step, because prev of
// the top node leads back to the bottom of the stack.
const CheckFire::Node* CheckFire::CarryingVehicle(const Node* node)
{
    for (const Node* n = node; !IsTopNode(n);)
    {
        n = n->prev;
        if (n->value.IsVehicle())
            return n;
    }
    return nullptr;
}

// --- Direct fire --------------------------------------------------------------------

String CheckFire::DirectFireText(const Selection& selection, HexPos target)
{
    const HexPos from = selection.Hex();
    if (selection.IsEmpty() || !Contains(from.x, from.y))
        return "No units have been selected to fire";
    if (!Contains(target.x, target.y))
        return "Range exceeds weapon maximum";
    const std::vector<Node*> nodes = selection.Nodes(StackAt(from.x, from.y));
    // This also guards the two flags below, which would both stay true over an empty list.
    if (nodes.empty())
        return "No units have been selected to fire";

    // Firing at the own hex is accepted at once when the whole selection can detonate in place, or
    // the whole selection is unattended charges. One counter that fits neither clears both flags,
    // and the selection then goes through the ordinary checks.
    if (target == from)
    {
        bool allDetonate = true;
        bool allCharges = true;
        for (const Node* node : nodes)
        {
            if (!CanDetonateInPlace(node, from.x, from.y))
                allDetonate = false;
            if (!IsUnattendedCharge(node))
                allCharges = false;
        }
        if (allDetonate || allCharges)
            return "";
    }
    if (OccupantSide(from.x, from.y) != Side())
        return "Cannot fire units from other side";

    // A blocking hex left by an earlier check must not speak for this one.
    ResetBlockingHex();
    // Counts the weapons tested, so that the refusal can be specific when there was just one.
    int tried = 0;
    for (const Node* node : nodes)
    {
        if (!node->value.IsWeapon())
            continue;
        ++tried;
        // The first weapon able to fire settles the answer for the selection; an empty text
        // therefore does not promise that the other weapons can fire too. Facing changes only
        // after this success, so a refused shot turns nobody.
        if (WeaponCanFire(node, from, target, true))
        {
            ResetBlockingHex();
            FaceTarget(selection, target);
            return "";
        }
    }
    // Without a blocking hex a single weapon gives its own reason, while none or several get the
    // general text, since m_reason would hold just the last weapon's refusal. With a blocking hex
    // the sight reason is used, however many weapons were tried.
    if (!BlockingHex().IsSet())
        return tried == 1 ? m_reason : String("No valid firing units have been selected");
    return ReasonText();
}

// A silent query: report is false, so Fail leaves m_reason alone. The blocking hex is reset after
// the check, which also drops one left by an earlier check; read that first if it is still needed.
bool CheckFire::CanWeaponFireAt(const Node* counter, HexPos from, HexPos to)
{
    if (!counter || !counter->value.IsWeapon())
        return false;
    const bool result = WeaponCanFire(counter, from, to, false);
    ResetBlockingHex();
    return result;
}

bool CheckFire::WeaponCanFire(const Node* counter, HexPos from, HexPos to, bool report)
{
    if (!counter || !Contains(from.x, from.y) || !Contains(to.x, to.y))
        return Fail(report, "Weapon cannot fire");
    const Counter& c = counter->value;
    const LoadType* load = CurrentLoad(c);
    if (!load)
        return Fail(report, "Weapon cannot fire");
    // Detonation in place is accepted before LoadAllowed, so crew, allowance and terrain rules do
    // not apply to it.
    if (to == from && CanDetonateInPlace(counter, from.x, from.y))
        return true;
    if (!LoadAllowed(counter, from.x, from.y, report))
        return false;

    const int d = HexDistance(from.x, from.y, to.x, to.y);
    const int mode = AirFireClass(counter, to.x, to.y);
    const bool lightOrInfrared = load->HasFlag(LoadType::Light) || load->HasFlag(LoadType::Infrared);
    const bool needsVisible = load->HasFlag(LoadType::NeedsVisibleTarget);
    // Detection weapons with such a load are settled entirely in this branch: facing, cave and
    // fortification arcs are not consulted. A load that is both light or infrared and in need of a
    // visible target must pass both sight tests.
    if (WeaponHas(c, WeaponType::Detection) && (lightOrInfrared || needsVisible))
    {
        if (d > load->effectiveRange)
            return Fail(report, "Range exceeds weapon maximum");
        if (d < load->minimumRange)
            return Fail(report, "Range is less than weapon minimum");
        if (lightOrInfrared && !LineOfSightCore(from.x, from.y, to.x, to.y, mode, report))
            return FailWithSight(report);
        if (needsVisible && !Visible(from.x, from.y, to.x, to.y, mode, report))
            return FailWithSight(report);
        return true;
    }

    if (!InFacingArc(counter, from, to))
        return Fail(report, "Weapon can only fire in direction of facing");
    if (!CaveAllows(c.GetItem(), from, to))
        return Fail(report, "Unit cannot fire behind Cave");
    if (!FortificationArcAllows(c.GetItem(), from, to))
        return Fail(report, "Cannot fire out of rear of fortification");
    // Both range limits are inclusive: with a minimum of 2 and an effective range of 10, distances
    // 2 and 10 pass while 1 and 11 are refused.
    if (d < load->minimumRange)
        return Fail(report, "Range is less than weapon minimum");
    if (d > load->effectiveRange)
        return Fail(report, "Range exceeds weapon maximum");
    // Indirect fire is excused from sight alone; the arcs and ranges above still bind it, and
    // LoadAllowed has already applied the terrain rule for the firing hex.
    if (CanFireIndirect(c))
        return true;
    if (CounterVisible(counter, from.x, from.y, to.x, to.y, mode, report))
    {
        ResetBlockingHex();
        return true;
    }
    return FailWithSight(report);
}

bool CheckFire::WeaponReady(const Node* counter, bool report)
{
    if (!counter)
        return Fail(report, "Weapon cannot fire");
    const Counter& c = counter->value;
    if (c.HasStatus(Counter::Destroyed))
        return Fail(report, "Destroyed gun cannot fire");
    const WeaponType* weapon = WeaponOf(c);
    // An armed timer that has run down to 0 or below lifts the need for a crew. Weapons whose type
    // asks for a crew of 0 never need one.
    const bool timedOut = c.HasStatus2(Counter::TimerArmed) && c.Timer() <= 0;
    if (weapon && weapon->crew > 0 && !IsCrewed(counter) && !timedOut)
        return Fail(report, "Weapon is uncrewed");
    // No fire is left once the fires spent reach the allowance (a clearing
    // load allows one fire a turn, whatever was spent before it was chosen).
    if (c.Spent() >= Allowance(c))
        return Fail(report, "Firing allowance of weapon exceeded");
    const Node* vehicle = CarryingVehicle(counter);
    if (vehicle && (VehicleHas(vehicle->value, VehicleType::Naval) || IsShipborne(vehicle)))
        return Fail(report, "Unit cannot fire while passenger");
    const bool remote = weapon && weapon->HasFlag(WeaponType::RemoteControl);
    // A weapon riding on a vehicle fires only if its type is marked OnVehicle; otherwise it is
    // cargo and gets the passenger refusal at the end. Remote controls are refused even when they
    // are not carried.
    if (!IsVehicleBorne(counter) || !weapon || weapon->HasFlag(WeaponType::OnVehicle))
    {
        if (weapon && remote)
            return Fail(report, "Remote Controls cannot be fired");
        return true;
    }
    return Fail(report, "Unit cannot fire while passenger");
}

int CheckFire::SideAllowanceLeft(std::uint32_t loadFlag, int side) const
{
    // A hex without a valid side yields 0, which LoadAllowed treats as no allowance.
    if (!IsSide(side))
        return 0;
    // Expects exactly one flag: a combination of flags matches no case and gives 0.
    switch (loadFlag)
    {
    case LoadType::Smoke:
        return SmokeAllowance(side);
    case LoadType::Illumination:
        return IlluminationAllowance(side);
    case LoadType::Mine:
        return MineAllowance(side);
    case LoadType::Chemical:
        return ChemicalAllowance(side);
    default:
        return 0;
    }
}

bool CheckFire::LoadAllowed(const Node* counter, int x, int y, bool report)
{
    // Must stay first: WeaponReady refuses a null counter, and the code below dereferences it.
    if (!WeaponReady(counter, report))
        return false;
    if (!Contains(x, y))
        return Fail(report, "Weapon cannot fire");
    const Counter& c = counter->value;
    const LoadType* load = CurrentLoad(c);
    // Single-use weapons do not draw on the side's allowances. For the others the side is that of
    // the firing hex's occupant, not of the weapon's nationality.
    if (load && !WeaponHas(c, WeaponType::SingleUse))
    {
        const int side = OccupantSide(x, y);
        struct Limit
        {
            std::uint32_t flag;
            const char* text;
        };
        static const Limit limits[] = {
            {LoadType::Smoke, "Current side has no smoke allowance"},
            {LoadType::Illumination, "Current side has no illumination allowance"},
            {LoadType::Mine, "Current side has no mine allowance"},
            {LoadType::Chemical, "Current side has no chemical allowance"},
        };
        // A load carrying several of these flags needs an allowance for each; the first one
        // missing, in table order, supplies the reason.
        for (const Limit& limit : limits)
            if (load->HasFlag(limit.flag) && SideAllowanceLeft(limit.flag, side) <= 0)
                return Fail(report, limit.text);
    }

    const int terrain = EffectiveTerrain(x, y);
    const WeaponType* weapon = WeaponOf(c);
    if (CanFireIndirect(c) && !IndirectFireAllowed(x, y))
        return Fail(report, "Indirect Fire not possible from Jungle hexes");
    if (CarrierHasRiders(counter))
        return Fail(report, "Vehicle with external riders cannot fire");
    if (CarrierIsDiving(counter) && terrain == TerrainWater)
        return Fail(report, "Diving vehicles cannot fire while in water");
    // Weapons with a crew of 1 and weapons mounted on a vehicle are exempt from the shallow water
    // rule.
    if (weapon && weapon->crew >= 2 && !weapon->HasFlag(WeaponType::OnVehicle) && terrain == TerrainShallow)
        return Fail(report, "Crew-served weapons cannot be fired from Shallow Water");
    if (IsRemoteOutOfControl(counter, x, y))
        return Fail(report, "Weapon on Remote Control vehicle cannot fire without control");
    if (IsUnattendedCharge(counter) && !HasControllerInRange(c, x, y, false))
        return Fail(report, "Remote Control Weapon cannot fire without control");
    // The gas tested is in the firing hex, not at the target. When no crewing unit is found the
    // test is skipped, so a weapon that needs no crew can fire out of gas.
    const Node* crew = CrewingUnit(counter);
    if (crew && HasHexFlags(x, y, HexGas) && !crew->value.HasStatus(Counter::GasMask))
        return Fail(report, "Crew is incapacitated by gas");
    return true;
}

// Weapon and current load must both allow it: an indirect weapon with a direct load chosen needs
// sight like any other.
bool CheckFire::CanFireIndirect(const Counter& counter) const
{
    const LoadType* load = CurrentLoad(counter);
    return WeaponHas(counter, WeaponType::IndirectFire) && load && load->HasFlag(LoadType::IndirectFire);
}

// --- Support -------------------------------------------------------------------------

String CheckFire::SupportFireText(const UnitItem* item, int weapon, int load)
{
    if (!item)
        return "";
    const LoadType* l = LoadOf(item, weapon, load);
    if (!l)
        return "";
    const WeaponType* type = WeaponTypeOf(item, weapon);
    const bool singleUse = type && type->HasFlag(WeaponType::SingleUse);
    const int side = SideOfNationality(item->Nationality());
    if (l->HasFlag(LoadType::Smoke) && SideAllowanceLeft(LoadType::Smoke, side) < 1 && !singleUse)
        return m_reason = "Current side has no smoke allowance";
    if (l->HasFlag(LoadType::Illumination) && SideAllowanceLeft(LoadType::Illumination, side) < 1 && !singleUse)
        return m_reason = "Current side has no illumination allowance";
    const VehicleType* vehicle = item->GetVehicleType();
    const bool flies = vehicle && (vehicle->HasFlag(VehicleType::Aircraft) || vehicle->HasFlag(VehicleType::Helicopter));
    // Support needs an indirect load unless the item is an aircraft or helicopter, which may use
    // direct loads.
    if (!l->HasFlag(LoadType::IndirectFire) && !flies)
        return m_reason = "Direct Fire load cannot be used for support";
    return "";
}

// --- Position ----------------------------------------------------------------------------

bool CheckFire::InFacingArc(const Node* counter, HexPos from, HexPos to) const
{
    const Counter& c = counter->value;
    // A set-up counter is judged by its own facing and a whole sector, and this takes precedence
    // over the in-line rule. An in-line weapon uses its owner's facing, which must equal one of
    // the two directions toward the target. Other weapons fire all round.
    if (c.HasStatus(Counter::SetUp))
        return InDirectionSector(from.x, from.y, c.Facing(), to.x, to.y);
    if (WeaponHas(c, WeaponType::InLine))
    {
        Direction d1, d2;
        DirectionsToward(from.x, from.y, to.x, to.y, d1, d2);
        const Direction facing = OwnerFacing(counter);
        return facing == d1 || facing == d2;
    }
    return true;
}

bool CheckFire::CaveAllows(const UnitItem* item, HexPos from, HexPos to) const
{
    if (!IsInOwnCave(item, from.x, from.y))
        return true;
    Direction d1, d2;
    DirectionsToward(from.x, from.y, to.x, to.y, d1, d2);
    const Direction facing = FortificationFacing(from.x, from.y);
    // With a side facing, the shot passes when d1 is the facing or one step clockwise of it, or d2
    // is the facing or one step counter-clockwise of it. The two tests are not interchangeable, so
    // the order in which DirectionsToward fills d1 and d2 matters.
    if (facing.IsSide())
        return d1 == facing || d1.CounterClockwise() == facing || d2 == facing || d2.Clockwise() == facing;
    // Without a side facing the ground decides: a neighbour toward the target that is higher than
    // the cave's hex blocks the shot. From level 2, a neighbour at 2 passes and one at 3 refuses.
    // A neighbour off the map blocks nothing.
    const int level = ElevationLevel(from.x, from.y);
    for (const Direction d : {d1, d2})
    {
        int nx = -1, ny = -1;
        if (Neighbour(d, from.x, from.y, nx, ny) && ElevationLevel(nx, ny) > level)
            return false;
    }
    return true;
}

// The view from the other end: directions run from the cave toward the firer, and fire is refused
// when it comes in from around the back. Units not in their own cave, and fire from the same or an
// adjacent hex, are not restricted.
bool CheckFire::CanFireIntoCave(const Counter& counter, HexPos from, HexPos to) const
{
    if (!IsInOwnCave(counter.GetItem(), to.x, to.y))
        return true;
    if (HexDistance(from.x, from.y, to.x, to.y) <= 1)
        return true;
    Direction d1, d2;
    DirectionsToward(to.x, to.y, from.x, from.y, d1, d2);
    const Direction facing = FortificationFacing(to.x, to.y);
    if (facing.IsSide())
    {
        const Direction back = facing.Opposite();
        return !(d1 == back || d1.CounterClockwise() == back || d2 == back || d2.Clockwise() == back);
    }
    // As in CaveAllows, higher ground next to the cave on the firer's side shuts the shot out;
    // either of the two neighbours is enough.
    const int level = ElevationLevel(to.x, to.y);
    int nx = -1, ny = -1;
    if (Neighbour(d1, to.x, to.y, nx, ny) && ElevationLevel(nx, ny) > level)
        return false;
    return !Neighbour(d2, to.x, to.y, nx, ny) || ElevationLevel(nx, ny) <= level;
}

// The arc binds only a protected item in a fortification with a side facing; if either is absent,
// fire is allowed all round.
bool CheckFire::FortificationArcAllows(const UnitItem* item, HexPos from, HexPos to) const
{
    const Direction facing = FortificationFacing(from.x, from.y);
    if (IsFortificationProtected(item, from.x, from.y) && facing.IsSide())
        return InDirectionSector(from.x, from.y, facing, to.x, to.y);
    return true;
}

void CheckFire::FaceTarget(const Selection& selection, HexPos target)
{
    const HexPos from = selection.Hex();
    // The own hex gives no direction to turn to.
    if (target == from || !Contains(from.x, from.y))
        return;
    Direction d1, d2;
    DirectionsToward(from.x, from.y, target.x, target.y, d1, d2);
    for (const Node* node : selection.Nodes(StackAt(from.x, from.y)))
    {
        Node* carrier = CarrierOf(node);
        // Vehicles keep their facing; other carriers turn to whichever of the two directions is
        // nearer to their present one.
        if (carrier && !carrier->value.IsVehicle())
            carrier->value.SetFacing(NearerDirection(d1, d2, carrier->value.Facing()));
    }
}

bool CheckFire::CanDetonateInPlace(const Node* counter, int x, int y) const
{
    if (!counter || !Contains(x, y))
        return false;
    const Counter& c = counter->value;
    const WeaponType* weapon = WeaponOf(c);
    // The weapon must be plain single-use, have no crew available and be in a condition above 75:
    // 76 qualifies, 75 does not.
    if (!c.IsWeapon() || !weapon || !weapon->IsPlainSingleUse() || CrewingUnitCrewAvailable(counter) != 0 ||
        c.Condition() <= 75)
        return false;
    const int side = SideOfNationality(c.GetItem()->Nationality());
    // One adjacent hex held by the weapon's own side with an active unit is enough. Units in the
    // weapon's own hex do not count, and neighbours off the map are skipped.
    for (Direction d = Direction::Up; d.IsValid(); d = d.Next())
    {
        int nx = -1, ny = -1;
        if (Neighbour(d, x, y, nx, ny) && OccupantSide(nx, ny) == side && HexHasActiveUnit(nx, ny))
            return true;
    }
    return false;
}
