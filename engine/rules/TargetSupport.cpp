// Support missions: one shot of an item's weapon spread over its pattern,
// with no firing counter (fire from the target hex itself for aircraft that
// fire directly), no test of what it may hit and no limit of one destroyed
// vehicle per hex.

#include "Target.h"

#include "CountStack.h"
#include "GameNames.h"
#include "LoadType.h"
#include "UnitItem.h"
#include "VehicleType.h"
#include "WeaponType.h"

using namespace countstack;

// Builds a shot with no firing counter and runs SupportAtHex over the whole pattern. An unknown
// item, weapon or load, or a target off the map, gives an empty text, while a mission without
// losses gives "0".
String Target::SupportFireText(const UnitItem* item, int weapon, int load, HexPos target)
{
    SetImpactFlag(false);
    const WeaponType* type = WeaponTypeOf(item, weapon);
    const LoadType* loadType = LoadOf(item, weapon, load);
    if (!item || !type || !loadType || !Contains(target.x, target.y))
        return "";
    Shot shot;
    shot.item = item;
    shot.weaponType = type;
    shot.load = loadType;
    shot.side = SideOfNationality(item->Nationality());
    shot.effectSide = shot.side;
    shot.support = true;
    const VehicleType* vehicle = item->GetVehicleType();
    const bool directFire = vehicle && vehicle->HasFlag(VehicleType::DirectFire);

    // The radius is judged once, from the terrain at the target, and then used for every centre
    // downwind.
    const int r = PatternRadius(*this, Ground(), *loadType, target);
    std::vector<HexPos> centres;
    PatternCentres(*this, target, loadType->explosionLength, WindDirection(), centres);
    std::vector<PatternHex> hexes;
    int total = 0;
    for (const HexPos& centre : centres)
    {
        RadiusHexes(*this, centre, r, hexes);
        for (const PatternHex& h : hexes)
        {
            // The firing hex moves with the pattern for aircraft that fire directly; for other
            // items it stays unset.
            shot.from = directFire ? h.hex : HexPos();
            shot.effectFrom = shot.from;
            total += SupportAtHex(shot, h.hex, h.distance);
        }
    }
    // The firing hex is unset again so the lasting effects do not inherit the last hex of the
    // loop.
    shot.from = HexPos();
    shot.effectFrom = HexPos();
    if (!centres.empty())
        LastingEffects(shot, centres.back());
    return DecimalText(total);
}

int Target::SupportAtHex(const Shot& shot, HexPos at, int d)
{
    const LoadType& load = *shot.load;
    // A detection load fired by a detection weapon does no damage. The factor of 100 exceeds any
    // random fraction, so the weapon's reliability alone decides.
    if (shot.weaponType->HasFlag(WeaponType::Detection) && load.HasFlag(LoadType::DetectionLoads))
    {
        DetectionEffect(shot, 100.0, HexPos(), at);
        return 0;
    }
    if (load.HasFlag(LoadType::Demolition))
        DemolishBridge(at);

    // Wrecks are gathered here and placed after the walk, so the loop does not come across them as
    // new counters.
    List<Counter> wrecks;
    int total = 0;
    bool carrierDestroyed = false;
    bool ridersHit = false;
    List<Counter>& stack = StackAt(at.x, at.y);
    // As in the direct walk, only the node in hand leaves the stack.
    for (Node* n = stack.First(); n;)
    {
        Node* following = n->next;
        Counter& c = n->value;
        const bool vehicle = IsVehicle(c);
        // Both flags describe the vehicle met last, whose load follows it in the stack. A new
        // vehicle must reset them, even one skipped below, or its load would suffer for the
        // vehicle before it.
        if (vehicle)
            carrierDestroyed = ridersHit = false;
        if (c.HasStatus(Counter::Destroyed) || c.IsAirborne())
        {
            n = following;
            continue;
        }
        // What follows a vehicle just destroyed goes through the loss step for lost carriers, not
        // through a hit of its own.
        if (!vehicle && carrierDestroyed)
        {
            int menLost = 0;
            ReduceCounter(n, at.x, at.y, false, menLost, wrecks);
            total += menLost;
        }
        else if (!vehicle && ridersHit)
        {
            RiderHit(shot, n, at, total);
        }
        else if (IsWeapon(c) || IsVehicleBorne(n))
        {
            // Weapons and carried counters are not hit for themselves here; they leave once their
            // strength is 0.
            if (c.Strength() == 0)
                EliminateCounter(at.x, at.y, n);
        }
        else
        {
            const bool destroyed = EffectOnCounter(shot, 1.0, n, at, d, total);
            if (c.GetItem() && c.GetItem()->HasMen())
            {
                // The losses are passed on while the counter is still in the stack, since
                // eliminating it would take the node away.
                ApplyLosses(n, at.x, at.y, true);
                if (destroyed)
                    EliminateCounter(at.x, at.y, n);
            }
            else if (vehicle && destroyed)
            {
                carrierDestroyed = true;
                if (!VehicleHas(c, VehicleType::Parachute | VehicleType::Horse))
                    SetImpactFlag(true);
                // The counter must be stored as a wreck before its node is removed, because c
                // refers into that node.
                wrecks.Append(c);
                stack.Remove(n);
            }
            else
            {
                // A vehicle that was hit passes the effect on to its riders: the flag sends the
                // counters after it to RiderHit.
                if (HasRiders(n))
                    ridersHit = true;
                if (destroyed)
                    EliminateCounter(at.x, at.y, n);
            }
        }
        n = following;
    }
    PlaceWrecks(wrecks, at.x, at.y);
    ClearHexFeatures(load, at, d);
    SupportCollateral(shot, at);
    return total;
}

// Unlike direct fire, support also scores when the owner's opponent has ground units in the hex,
// whoever fired. The roll uses lethality alone, with no factor or strength.
void Target::SupportCollateral(const Shot& shot, HexPos at)
{
    Objective& objective = ObjectiveAt(at.x, at.y);
    if (objective.type != Objective::Collateral)
        return;
    const int opposing = OtherSide(SideOfNationality(objective.owner));
    if (!IsSide(opposing))
        return;
    const bool byFirer = opposing == shot.side;
    const bool byOccupant =
        opposing == SideOfNationality(HexNationality(at.x, at.y)) && HasGroundUnits(at.x, at.y);
    if (!byFirer && !byOccupant)
        return;
    const int c = LossRoll(shot.load->lethality);
    objective.variant = false;
    objective.points += 10 * c;
}
