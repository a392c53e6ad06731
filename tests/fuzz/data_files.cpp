// The three data files read from arbitrary bytes (split at NUL bytes into
// loads, weapons and vehicles): no read beyond a buffer, every kept vehicle
// within the weapon limit and every kept number within its bound, every kept
// record's letters and grade printable.
#include "LoadType.h"
#include "VehicleType.h"
#include "WeaponType.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

// Splits the input into three texts, parses them in dependency order, then walks the resulting
// lists and aborts on the first broken rule. The loads feed the weapon reader and the weapons feed
// the vehicle reader, so a name kept in a later list must still be found in the earlier one. The
// lists are local, so nothing carries over between runs.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string parts[3];
    std::size_t start = 0;
    for (int i = 0; i < 3; ++i)
    {
        // The third part takes the whole remainder, further NULs included: "a\0b\0c\0d" gives "a",
        // "b" and "c\0d". Without a NUL, all input goes to the loads and the other parts stay
        // empty.
        const std::size_t end = i < 2 ? input.find('\0', start) : std::string::npos;
        parts[i] = input.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (end == std::string::npos)
            break;
        // At most the input's size, when the NUL is the last byte; substr accepts that start and
        // gives an empty part.
        start = end + 1;
    }

    List<LoadType> loads;
    List<WeaponType> weapons;
    List<VehicleType> vehicles;
    std::istringstream l(parts[0]), w(parts[1]), v(parts[2]);
    const int nl = ReadLoadTypes(l, loads);
    const int nw = ReadWeaponTypes(w, loads, weapons);
    const int nv = ReadVehicleTypes(v, weapons, vehicles);
    if (nl != loads.Count() || nw != weapons.Count() || nv != vehicles.Count())
        std::abort();

    // The bounded numbers of a record, by their place in the record.
    auto within = [](const std::vector<NumberBound>& bounds, const std::vector<int>& numbers) {
        // A bound whose position lies past the end of the list is skipped, so a number is checked
        // only if the caller lists it.
        for (const NumberBound& b : bounds)
            if (static_cast<std::size_t>(b.position) < numbers.size() && !b.bound.Holds(numbers[b.position]))
                std::abort();
    };
    for (auto* n = loads.First(); n; n = n->next)
    {
        const LoadType& t = n->value;
        // List order must match the record positions; the 0 at index 5 fills a place so that
        // weaponSound stays at index 6.
        within(LoadType::NumberBounds(), {t.lethality, t.penetration, t.effectiveRange, t.minimumRange, t.reliability,
                                          0, t.weaponSound, t.explosionSound, t.explosionPicture, t.explosionRadius,
                                          t.explosionLength});
        LoadFlagLetters(n->value, true);
        if (GradeLetter(n->value.reliability).Length() != 1)
            std::abort();
    }
    for (auto* n = weapons.First(); n; n = n->next)
    {
        const WeaponType& t = n->value;
        within(WeaponType::NumberBounds(), {t.assault, t.reliability, t.crew, 0, t.picture});
        WeaponFlagLetters(n->value, true);
        // The answers are dropped; these calls only run the code over the parsed values.
        n->value.DetectsWithInfrared();
        n->value.IsPlainSingleUse();
        n->value.HasOnlyEmptyLoads();
        for (auto* load = n->value.loads.First(); load; load = load->next)
            if (!FindLoadType(load->value.name, loads))
                std::abort();
    }
    for (auto* n = vehicles.First(); n; n = n->next)
    {
        const VehicleType& t = n->value;
        within(VehicleType::NumberBounds(), {t.armor, t.crew, t.speed, t.capacity, t.stacking, t.reliability, 0,
                                             t.soundClass, t.picture, t.weapons.Count()});
        VehicleFlagLetters(n->value);
        const int count = n->value.weapons.Count();
        // Tested apart from the bounds table, so the limit holds even if the table has no entry
        // for the weapon count at index 9.
        if (count > VehicleType::kMaxWeapons)
            std::abort();
        for (auto* weapon = n->value.weapons.First(); weapon; weapon = weapon->next)
            if (!FindWeaponType(weapon->value.name, weapons))
                std::abort();
    }
    return 0;
}
