#pragma once

#include "LoadType.h"
#include "List.h"
#include "String.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "FieldBound.h"

// A weapon with copies of the loads it can fire (the first is its default
// load), read from "Weapons.dat".
class WeaponType
{
public:
    enum Flag : std::uint32_t
    {
        IndirectFire = 0x1,
        Sniper = 0x2,
        OnVehicle = 0x4,
        TowedGun = 0x8,
        SingleUse = 0x10,
        Heavy = 0x20,
        Radio = 0x40,
        InLine = 0x80,
        AirTargetsOnly = 0x100,
        GuidedMissile = 0x200,
        Ladder = 0x400,
        Rope = 0x800,
        FixedGun = 0x1000,
        Detection = 0x2000,
        Suicide = 0x4000,
        NavalPicture = 0x8000,
        NeverDivided = 0x10000,
        Motivator = 0x20000,
        Skis = 0x40000,
        RemoteControl = 0x80000,
        GasMask = 0x100000,
        HasTimer = 0x200000,
    };

    // One record: five numbers, the load count, the name, then one line per
    // load naming a load of the list. False when the stream failed, a number
    // lies outside its bound (NumberBounds) or a load name is not in the
    // list; the reason goes to error when given.
    bool Read(std::istream& in, const List<LoadType>& loadList, std::string* error = nullptr);

    // The bounds of the record's numbers, by their place in the record (the
    // flags, an unsigned word, have none; the load count only bounds the
    // lines read): a grade is 0-7, a picture -1 for none. The rules multiply
    // the crew by strengths and exit values and add assault values over
    // stacks in int: the bounds keep those inside it.
    static const std::vector<NumberBound>& NumberBounds();

    bool HasFlag(std::uint32_t flag) const { return (flags & flag) != 0; }
    // A detection weapon with at least one infrared load.
    bool DetectsWithInfrared() const;
    // A crewed single-use weapon, not on a vehicle, with exactly one load of
    // ranges 0 and 0.
    bool IsPlainSingleUse() const;
    // Single use or suicide, or no load with a lethality.
    bool HasOnlyEmptyLoads() const;

    List<LoadType> loads;
    int assault = 0;
    int reliability = 6;
    int crew = 0;
    std::uint32_t flags = 0;
    int picture = 0;
    String name;
};

// The first weapon of that name (exact, case-sensitive), or null.
const WeaponType* FindWeaponType(const char* name, const List<WeaponType>& weapons);

// Reads weapon records until one fails; the failing record and the rest of
// the stream are dropped. Returns the number appended.
// The reason the failing record was refused goes to error when given and known.
int ReadWeaponTypes(std::istream& in, const List<LoadType>& loadList, List<WeaponType>& weapons,
                    std::string* error = nullptr);

// The letters of the set weapon flags, in the order of the data report; the
// naval-picture (O), heavy (H) and never-divided (N) flags only with all.
String WeaponFlagLetters(const WeaponType& weapon, bool all);
