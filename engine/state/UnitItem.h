#pragma once

#include "Item.h"

class WeaponUnit;

// The base of the four unit classes: what a counter on the map stands for.
class UnitItem : public Item
{
public:
    using Item::Item;

    int Level() const override { return 7; }
    bool IsUnit() const override { return true; }

    // Men for a leader (1) or team, the crew of a vehicle's type, the count of
    // a weapon.
    virtual int Strength() const = 0;
    virtual void SetStrength(int) {}
    virtual int Quality() const { return 4; }
    virtual int Armor() const { return 0; }
    virtual int Picture() const { return 0; }
    virtual void SetPicture(int) {}
    virtual const WeaponType* GetWeaponType() const { return nullptr; }
    virtual void SetWeaponType(const WeaponType*) {}
    virtual const VehicleType* GetVehicleType() const { return nullptr; }
    virtual void SetVehicleType(const VehicleType*) {}
    // A vehicle's weapons; null for the other units.
    virtual const List<WeaponUnit*>* Contents() const { return nullptr; }
};

// Whether the carrier can carry the cargo: a vehicle that carries vehicles
// takes one that does not and is not a plain naval vehicle; otherwise a
// vehicle carries anything but a vehicle, a team or leader carries weapons and
// a weapon carries nothing.
bool CanCarry(const UnitItem& carrier, const UnitItem& cargo);

// Whether the two units combine their effect: two vehicles when both or
// neither carry vehicles; otherwise equal kinds, or a team and a leader.
bool SameUnitClass(const UnitItem& a, const UnitItem& b);
