// Which design each picture number shows, learnt from our data files (a weapon named "Mortar"
// gets a mortar), with built-in defaults for picture numbers no data names.
#pragma once

#include "GameData.h"
#include "Models.h"

#include <map>
#include <string>
#include <vector>

namespace artgen
{

struct UnitPicture
{
    Role role = Role::Rifleman;
    int men = 3;
    bool disguised = false; // the picture + 5 of an other-side civilian
};

// The 13 infantry sheets a-m of the 3D views, by what they show.
constexpr int kInfantrySheets = 13;
struct InfantrySheet
{
    char letter;
    Role role;
    Arm arm;
};
const InfantrySheet& infantrySheet(int index);
int infantrySheetFor(Arm arm);

class Pictures
{
public:
    explicit Pictures(const GameData& data);

    int unitCount() const { return m_unitCount; }
    UnitPicture unit(int p) const;

    int count(MapWeaponSheet s) const;
    Arm weapon(MapWeaponSheet s, int p) const;
    int count(PanelWeaponSheet s) const;
    Arm weapon(PanelWeaponSheet s, int p) const;
    int crewOf(PanelWeaponSheet s, int p) const;

    int vehicleCount() const { return m_vehicleCount; }
    Machine vehicle(int p) const;
    bool isAircraft(int p) const;

    // The entries of "Info/Misc.dat", "Info/Guns.dat" and "Info/HvyWeapons.dat".
    std::vector<int> pictureList(PictureList list) const;

    // Explosion picture rows: every picture the loads name, plus the three rows each one plays.
    int explosionRows() const { return m_explosionRows; }

private:
    int m_unitCount = 20;
    std::map<int, UnitPicture> m_units;
    std::map<int, std::map<int, Arm>> m_map, m_panel;
    std::map<int, std::map<int, int>> m_panelCrew;
    std::map<int, int> m_mapCount, m_panelCount;
    std::map<int, std::map<int, Arm>> m_lists;
    int m_vehicleCount = 16;
    std::map<int, Machine> m_vehicles;
    std::map<int, bool> m_aircraft;
    int m_explosionRows = 8;
};

// The look of a weapon from its record (name words and flags).
Arm armOfWeapon(const WeaponRecord& w);
Machine machineOfVehicle(const VehicleRecord& v);
Role roleOfUnit(const UnitRecord& u);

} // namespace artgen
