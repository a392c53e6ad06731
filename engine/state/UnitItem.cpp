/*
 * Decides which unit may carry which and which two count as one class. Both functions go by the
 * vehicle type flags when both units have a type, and by Kind otherwise.
 */
#include "UnitItem.h"

#include "VehicleType.h"

bool CanCarry(const UnitItem& carrier, const UnitItem& cargo)
{
    const VehicleType* carrierType = carrier.GetVehicleType();
    const VehicleType* cargoType = cargo.GetVehicleType();
    if (carrierType && cargoType)
    {
        // A vehicle that carries vehicles is refused as cargo, so such loads cannot nest.
        if (!carrierType->HasFlag(VehicleType::CanCarryVehicles) || cargoType->HasFlag(VehicleType::CanCarryVehicles))
            return false;
        // Naval cargo passes only when it is amphibious as well; cargo that is not naval always
        // passes here.
        return !cargoType->HasFlag(VehicleType::Naval) || cargoType->HasFlag(VehicleType::Amphibious);
    }
    switch (carrier.Kind())
    {
    case KindVehicle:
        return cargo.Kind() != KindVehicle;
    case KindTeam:
    case KindLeader:
        return cargo.Kind() == KindWeapon;
    default:
        return false;
    }
}

bool SameUnitClass(const UnitItem& a, const UnitItem& b)
{
    const VehicleType* typeA = a.GetVehicleType();
    const VehicleType* typeB = b.GetVehicleType();
    if (typeA && typeB)
        return typeA->HasFlag(VehicleType::CanCarryVehicles) == typeB->HasFlag(VehicleType::CanCarryVehicles);
    if (a.Kind() == b.Kind())
        return true;
    // Both orders are spelled out so that swapping a and b gives the same answer.
    return (a.Kind() == KindTeam && b.Kind() == KindLeader) || (a.Kind() == KindLeader && b.Kind() == KindTeam);
}
