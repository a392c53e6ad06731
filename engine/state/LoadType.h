#pragma once

#include "List.h"
#include "String.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "FieldBound.h"

// An ammunition or effect type, read from "Loads.dat". Weapons hold copies of
// the loads they can fire.
class LoadType
{
public:
    enum Flag : std::uint32_t
    {
        IndirectFire = 0x1,
        GroundTargetsOnly = 0x2,
        Illumination = 0x4,
        VehicleTargetsOnly = 0x8,
        IncreasedAgainstVehicles = 0x10,
        Smoke = 0x20,
        Clearing = 0x40,
        Demolition = 0x80,
        Light = 0x100,
        NeedsVisibleTarget = 0x200,
        Infrared = 0x400,
        OwnWeaponSound = 0x800,
        Mine = 0x1000,
        Chemical = 0x2000,
        Stun = 0x4000,
        Beam = 0x8000,
        Demoralize = 0x10000,
    };
    // The loads a detection weapon fires to find hidden units.
    static constexpr std::uint32_t DetectionLoads = Light | NeedsVisibleTarget | Infrared;

    // One record: eleven numbers, one skipped character, the name as the rest
    // of that line. False when the stream failed or a number lies outside its
    // bound (NumberBounds; the reason goes to error when given).
    bool Read(std::istream& in, std::string* error = nullptr);

    // The bounds of the record's numbers, by their place in the record (the
    // flags, an unsigned word, have none): a grade is 0-7, a sound or
    // picture -1 for none. Ranges and sizes are in hexes: the rules multiply
    // them by distances and loop over them, lethality and penetration are
    // multiplied by strengths in double; each bound lies far above any
    // sensible value.
    static const std::vector<NumberBound>& NumberBounds();

    bool HasFlag(std::uint32_t flag) const { return (flags & flag) != 0; }
    // Clearing and ground targets only, with no lethality.
    bool IsClearingOnly() const;
    // Clearing, not limited to ground targets, with no lethality.
    bool IsNonGroundClearing() const;

    int lethality = 0;
    int penetration = 0;
    int effectiveRange = 0;
    int minimumRange = 0;
    int reliability = 6;
    std::uint32_t flags = 0;
    int weaponSound = -1;
    int explosionSound = -1;
    int explosionPicture = -1;
    int explosionRadius = 0;
    int explosionLength = 0;
    String name;
};

// The first load of that name (exact, case-sensitive), or null.
const LoadType* FindLoadType(const char* name, const List<LoadType>& loads);

// Reads load records until one fails; the failing record and the rest of the
// stream are dropped, the records before it stay. Returns the number appended.
// The reason the failing record was refused goes to error when given and known.
int ReadLoadTypes(std::istream& in, List<LoadType>& loads, std::string* error = nullptr);

// The letters of the set load flags, in the order of the data report; the
// detection (O) and own-sound (U) flags only with all.
String LoadFlagLetters(const LoadType& load, bool all);

// The letter of a reliability grade: 0 "G" up to 6 "A", 7 "X"; any other value "?".
String GradeLetter(int grade);
