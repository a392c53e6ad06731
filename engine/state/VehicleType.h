#pragma once

#include "List.h"
#include "String.h"
#include "WeaponType.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "FieldBound.h"

// A vehicle with copies of its weapons (each with its loads), read from
// "Vehicles.dat".
class VehicleType
{
public:
    enum Flag : std::uint32_t
    {
        Tracked = 0x1,
        Helicopter = 0x2,
        Amphibious = 0x4,
        Naval = 0x8,
        Aircraft = 0x10,
        CanTowArtillery = 0x20,
        Hovercraft = 0x40,
        CanCarryVehicles = 0x80,
        Glider = 0x100,
        Parachute = 0x200,
        HasBlade = 0x400,
        Diving = 0x800,
        Bridge = 0x1000,
        Sled = 0x2000,
        DirectFire = 0x4000,
        Horse = 0x8000,
        RemoteControl = 0x10000,
        Train = 0x20000,
        CanSmoke = 0x40000,
    };

    // A vehicle carries at most this many weapons: the ids of a vehicle
    // item's weapons are derived from the vehicle's id and stay apart from
    // the next vehicle's only up to this count.
    static constexpr int kMaxWeapons = 16;

    // One record: nine numbers, the weapon count, the name, then one line per
    // weapon naming a weapon of the list. False when the stream failed, a
    // number lies outside its bound (NumberBounds), or a weapon name is not in
    // the list; the reason goes to error when given.
    bool Read(std::istream& in, const List<WeaponType>& weaponList, std::string* error = nullptr);

    // The bounds of the record's numbers, by their place in the record (the
    // flags, an unsigned word, have none): a grade is 0-7, a picture -1 for
    // none, at most kMaxWeapons weapons. The rules multiply armour (facing,
    // assault values), crew (exit and loss points) and speed (the ground's
    // allowance) and add stacking and capacity over stacks in int: the
    // bounds keep those inside it.
    static const std::vector<NumberBound>& NumberBounds();

    bool HasFlag(std::uint32_t flag) const { return (flags & flag) != 0; }

    int armor = 0;
    int crew = 0;
    int speed = 0;
    int capacity = 0;
    int stacking = 0;
    int reliability = 6;
    std::uint32_t flags = 0;
    int soundClass = 0;
    int picture = 0;
    String name;
    List<WeaponType> weapons;
};

// The first vehicle of that name (exact, case-sensitive), or null.
const VehicleType* FindVehicleType(const char* name, const List<VehicleType>& vehicles);

// Reads vehicle records until one fails; the failing record and the rest of
// the stream are dropped. Returns the number appended.
// The reason the failing record was refused goes to error when given and known.
int ReadVehicleTypes(std::istream& in, const List<WeaponType>& weaponList, List<VehicleType>& vehicles,
                     std::string* error = nullptr);

// The letters of the set vehicle flags, in the order of the data report.
String VehicleFlagLetters(const VehicleType& vehicle);
