// Our own data files, read only to learn which pictures and sounds they name, so that every
// picture number the game can reach has art that fits the weapon, vehicle or team behind it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace artgen
{

struct LoadRecord
{
    int lethality = 0, penetration = 0, range = 0, minRange = 0, reliability = 6;
    uint32_t flags = 0;
    int weaponSound = -1, explosionSound = -1, explosionPicture = -1, radius = 0, length = 0;
    std::string name;
};

struct WeaponRecord
{
    int assault = 0, reliability = 6, crew = 0;
    uint32_t flags = 0;
    int picture = 0;
    std::string name;
    std::vector<int> loads; // indexes into the load list
};

struct VehicleRecord
{
    int armor = 0, crew = 0, speed = 0, capacity = 0, stacking = 0, reliability = 6;
    uint32_t flags = 0;
    int soundClass = 0, picture = 0;
    std::string name;
    std::vector<int> weapons; // indexes into the weapon list
};

// A leader or team of an order of battle.
struct UnitRecord
{
    bool leader = false;
    int nation = -1;
    int men = 1;
    int picture = 0;
    std::string name;
};

// Weapon flags the pictures depend on.
namespace weaponflag
{
constexpr uint32_t Sniper = 0x2, OnVehicle = 0x4, Towed = 0x8, OwnPicture = 0x20, Radio = 0x40,
                   AirOnly = 0x100, Ladder = 0x400, Rope = 0x800, Fixed = 0x1000, Detection = 0x2000,
                   Motivator = 0x20000;
}
namespace vehicleflag
{
constexpr uint32_t Tracked = 0x1, Helicopter = 0x2, Amphibious = 0x4, Naval = 0x8, Aircraft = 0x10,
                   Glider = 0x100, Parachute = 0x200, Bridge = 0x1000, Sled = 0x2000, Horse = 0x8000,
                   Train = 0x20000;
}
namespace loadflag
{
constexpr uint32_t Indirect = 0x1, Illumination = 0x4, Smoke = 0x20, Mine = 0x1000, Chemical = 0x2000,
                   Beam = 0x8000;
}

// The sheets a weapon picture number selects, by the weapon's flags.
enum class MapWeaponSheet
{
    Light,  // 2DWeapons
    Heavy,  // 2DHvyWeapons
    Gun,    // 2DGuns
    Special // 2DMisc
};
MapWeaponSheet mapWeaponSheet(const WeaponRecord& w);

enum class PanelWeaponSheet
{
    Light,        // Info/Weapons
    VehicleMount, // Info/VehWeapons
    Heavy,        // Info/HvyWeapons (heavy guns and crewed weapons)
    Gun,          // Info/Guns
    Special       // Info/Misc
};
PanelWeaponSheet panelWeaponSheet(const WeaponRecord& w);

// Which of the three picture lists names the infantry sheet of a weapon (none: the weapon uses
// the default sheets).
enum class PictureList
{
    None,
    Misc,
    Guns,
    HvyWeapons
};
PictureList pictureList(const WeaponRecord& w);

struct GameData
{
    std::vector<LoadRecord> loads;
    std::vector<WeaponRecord> weapons;
    std::vector<VehicleRecord> vehicles;
    std::vector<UnitRecord> units;
    std::vector<std::string> filesRead;

    // Reads "Loads.dat", "Weapons.dat", "Vehicles.dat" and every "*.oob" of the folder. Missing
    // files give empty lists; a record that does not read ends its file, as in the game.
    static GameData read(const std::filesystem::path& folder);
};

} // namespace artgen
