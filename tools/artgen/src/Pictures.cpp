/*
 * Decides what each picture number of the unit, weapon and vehicle sheets shows. armOfWeapon,
 * machineOfVehicle and roleOfUnit classify a record by its flags and by words in its name, where
 * the first matching test wins, so the order of the tests matters. The Pictures constructor runs
 * them over the game data once, keeps the results by picture number and works out how many cells
 * each sheet needs. The const queries then answer from those maps and fall back on built-in
 * defaults for numbers that no record uses, so a sheet has no undefined cells.
 */
#include "Pictures.h"

#include <algorithm>
#include <cctype>

namespace artgen
{

namespace
{

// The added spaces let a pattern like " at " match a word at either end of the name: "AT gun"
// becomes " at gun ". The cast is needed because tolower is undefined for negative char values.
std::string lower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return " " + s + " ";
}

// Matches parts of words too, and is case-sensitive, so the text must come from lower and the
// words must be in lower case.
bool has(const std::string& text, std::initializer_list<const char*> words)
{
    for (const char* w : words)
        if (text.find(w) != std::string::npos)
            return true;
    return false;
}

// Counts below 1 are taken as 1, so there is at least one full row: 0 by 5 gives 5, and 11 by 5
// gives 15.
int roundUp(int n, int k)
{
    return ((std::max(n, 1) + k - 1) / k) * k;
}

// No list may be empty, since weapon takes the picture number modulo the list's size. The order
// matters as well: the position in a list is the picture number that shows that arm by default.
const std::vector<Arm>& defaults(int sheet, bool panel)
{
    static const std::vector<Arm> light = {Arm::Rifle, Arm::Smg,   Arm::Lmg,       Arm::Pistol, Arm::Grenade,
                                           Arm::Rocket, Arm::Flame, Arm::Radio,    Arm::Satchel, Arm::Sniper,
                                           Arm::Mine,   Arm::Binoculars, Arm::Ladder, Arm::Rope, Arm::Crate};
    static const std::vector<Arm> heavy = {Arm::Hmg, Arm::Mortar, Arm::HeavyMortar, Arm::Recoilless, Arm::AaGun,
                                           Arm::AtGun, Arm::InfantryGun, Arm::Hmg, Arm::Mortar};
    static const std::vector<Arm> gun = {Arm::AtGun, Arm::FieldGun, Arm::Howitzer, Arm::AaGun, Arm::InfantryGun, Arm::AtGun};
    static const std::vector<Arm> special = {Arm::Flag, Arm::Bugle, Arm::Ladder, Arm::Rope, Arm::Binoculars};
    static const std::vector<Arm> mounted = {Arm::Hmg,  Arm::AutoCannon, Arm::TankGun, Arm::Howitzer, Arm::Flame,
                                             Arm::RocketPod, Arm::Lmg, Arm::TankGun, Arm::AutoCannon, Arm::Hmg};
    if (panel)
    {
        switch (PanelWeaponSheet(sheet))
        {
        case PanelWeaponSheet::Light: return light;
        case PanelWeaponSheet::VehicleMount: return mounted;
        case PanelWeaponSheet::Heavy: return heavy;
        case PanelWeaponSheet::Gun: return gun;
        case PanelWeaponSheet::Special: return special;
        }
    }
    switch (MapWeaponSheet(sheet))
    {
    case MapWeaponSheet::Light: return light;
    case MapWeaponSheet::Heavy: return heavy;
    case MapWeaponSheet::Gun: return gun;
    case MapWeaponSheet::Special: return special;
    }
    return light;
}

// Cells a row of each sheet, so that counts end on full rows.
int perRow(int sheet, bool panel)
{
    if (panel)
    {
        switch (PanelWeaponSheet(sheet))
        {
        case PanelWeaponSheet::Light: case PanelWeaponSheet::VehicleMount: return 10;
        case PanelWeaponSheet::Heavy: return 3;
        case PanelWeaponSheet::Gun: return 2;
        case PanelWeaponSheet::Special: return 5;
        }
    }
    switch (MapWeaponSheet(sheet))
    {
    case MapWeaponSheet::Light: return 10;
    case MapWeaponSheet::Heavy: return 3;
    case MapWeaponSheet::Gun: return 2;
    case MapWeaponSheet::Special: return 5;
    }
    return 1;
}

// The defaults repeat every twenty pictures, in two blocks of ten whose second five are the first
// five disguised, the same p + 5 pairing that the constructor uses. Picture 17 is place 7 of block
// 1, so it takes roles[2 + 5], a disguised Crew of 3. p must not be negative, as its remainders
// index the array.
UnitPicture defaultUnit(int p)
{
    static const Role roles[10] = {Role::Leader,   Role::Rifleman, Role::Gunner, Role::Mortar,  Role::AntiTank,
                                   Role::Engineer, Role::Sniper,   Role::Crew,   Role::Assault, Role::Radio};
    const int block = (p / 10) % 2, inRow = p % 10;
    UnitPicture u;
    u.role = roles[(inRow % 5) + 5 * block];
    u.men = u.role == Role::Leader ? 1 : 3;
    u.disguised = inRow >= 5;
    return u;
}

} // namespace

// The position in this table is the number that infantrySheetFor returns, for example 2 for 'c'
// with the Hmg, so the two must be changed together. Numbers out of range get the first or last
// sheet.
const InfantrySheet& infantrySheet(int i)
{
    static const InfantrySheet sheets[kInfantrySheets] = {
        {'a', Role::Leader, Arm::Pistol},    {'b', Role::Rifleman, Arm::Rifle},  {'c', Role::Gunner, Arm::Hmg},
        {'d', Role::Mortar, Arm::Mortar},    {'e', Role::AntiTank, Arm::Rocket}, {'f', Role::Flamer, Arm::Flame},
        {'g', Role::Radio, Arm::Radio},      {'h', Role::AntiTank, Arm::AtRifle}, {'i', Role::Crew, Arm::AtGun},
        {'j', Role::Crew, Arm::FieldGun},    {'k', Role::Crew, Arm::AaGun},      {'l', Role::Gunner, Arm::Lmg},
        {'m', Role::Bugler, Arm::Flag}};
    return sheets[std::clamp(i, 0, kInfantrySheets - 1)];
}

// Arms without a sheet of their own, such as Pistol or Mine, share the rifle sheet 1. The leader
// sheet 0 is never returned.
int infantrySheetFor(Arm a)
{
    switch (a)
    {
    case Arm::Hmg: return 2;
    case Arm::Mortar: case Arm::HeavyMortar: return 3;
    case Arm::Rocket: case Arm::Recoilless: return 4;
    case Arm::Flame: case Arm::Satchel: return 5;
    case Arm::Radio: return 6;
    case Arm::AtRifle: return 7;
    case Arm::AtGun: case Arm::InfantryGun: return 8;
    case Arm::FieldGun: case Arm::Howitzer: return 9;
    case Arm::AaGun: case Arm::AutoCannon: return 10;
    case Arm::Lmg: return 11;
    case Arm::Flag: case Arm::Bugle: case Arm::Ladder: case Arm::Rope: return 12;
    default: return 1;
    }
}

// Specific names have to be tested before the general ones they contain, and the guesses by flags
// and crew alone come last. Moving a test can change the picture of weapons that match more than
// one.
Arm armOfWeapon(const WeaponRecord& w)
{
    using namespace weaponflag;
    const std::string n = lower(w.name);
    if ((w.flags & Radio) || has(n, {"radio", "phone"}))
        return Arm::Radio;
    if (has(n, {"flame"}))
        return Arm::Flame;
    // Has to precede the plain mortar test, which would match this name too.
    if (has(n, {"heavy mortar"}))
        return Arm::HeavyMortar;
    if (has(n, {"mortar"}))
        return Arm::Mortar;
    if (has(n, {"howitzer"}))
        return Arm::Howitzer;
    // The AirOnly flag is enough here, whatever later words the name holds: an AirOnly rocket
    // becomes an AaGun.
    if (has(n, {"anti-aircraft", "antiaircraft", " aa ", " flak"}) || (w.flags & AirOnly))
        return Arm::AaGun;
    if (has(n, {"recoilless"}))
        return Arm::Recoilless;
    if (has(n, {"rocket", "launcher", "bazooka", "tube"}))
        return (w.flags & OnVehicle) ? Arm::RocketPod : Arm::Rocket;
    // A towed or fixed weapon with such a name goes on to the AtGun test further down, and one
    // that is only on a vehicle ends as a TankGun.
    if (has(n, {"anti-tank rifle", "antitank rifle", "at rifle"}) && !(w.flags & (Towed | Fixed | OnVehicle)))
        return Arm::AtRifle;
    if (has(n, {"sniper"}) || (w.flags & Sniper))
        return Arm::Sniper;
    if (has(n, {"pistol", "revolver"}))
        return Arm::Pistol;
    if (has(n, {"grenade"}))
        return Arm::Grenade;
    if (has(n, {"satchel", "demolition", "charge", "explosive"}))
        return Arm::Satchel;
    if (has(n, {"mine", "engineer", "pioneer", "sapper"}))
        return Arm::Mine;
    if (has(n, {"ladder"}) || (w.flags & Ladder))
        return Arm::Ladder;
    if (has(n, {"rope", "grapnel"}) || (w.flags & Rope))
        return Arm::Rope;
    if (has(n, {"binocular", "glass", "observer"}) || (w.flags & Detection))
        return Arm::Binoculars;
    if (has(n, {"bugle", "horn"}))
        return Arm::Bugle;
    if (has(n, {"flag", "banner", "standard"}) || (w.flags & Motivator))
        return Arm::Flag;
    // "submachine" contains "machine", so this must come before the machine gun tests.
    if (has(n, {"submachine", "smg", "machine pistol", "carbine"}))
        return Arm::Smg;
    // On a vehicle, "20 mm cannon" gives a TankGun and "20 mm autocannon" an AutoCannon. Off a
    // vehicle, a cannon falls through to the tests by mount and crew.
    if (has(n, {"autocannon", "auto cannon", " mm cannon", "cannon"}) && (w.flags & OnVehicle))
        return has(n, {"auto"}) ? Arm::AutoCannon : Arm::TankGun;
    if (has(n, {"heavy machine", "hmg", "heavy mg"}))
        return Arm::Hmg;
    // A light machine gun is one even when a second man carries its ammunition.
    if (has(n, {"light machine", "light mg", "lmg"}) && !(w.flags & OnVehicle))
        return Arm::Lmg;
    // Without heavy or light in the name, the crew decides: two men make it an Hmg, one man an
    // Lmg. A light machine gun on a vehicle also ends here, as an Hmg.
    if (has(n, {"machine", " mg", "lmg"}))
        return (w.crew > 1 || (w.flags & OnVehicle)) ? Arm::Hmg : Arm::Lmg;
    if (has(n, {"anti-tank", "antitank", " at "}) && (w.flags & (Towed | Fixed)))
        return Arm::AtGun;
    if (has(n, {"infantry gun"}))
        return Arm::InfantryGun;
    if (has(n, {"field gun", "gun"}) && (w.flags & (Towed | Fixed)))
        return Arm::FieldGun;
    if (w.flags & OnVehicle)
        return Arm::TankGun;
    if (w.flags & (Towed | Fixed))
        return Arm::FieldGun;
    if (has(n, {"rifle"}))
        return Arm::Rifle;
    // With neither a known word nor a mount, a weapon that needs more than one man is taken for a
    // machine gun.
    return w.crew > 1 ? Arm::Hmg : Arm::Rifle;
}

// Flags for the kind of vehicle go first, then the name, and tracks and armour settle what is
// left.
Machine machineOfVehicle(const VehicleRecord& v)
{
    using namespace vehicleflag;
    const std::string n = lower(v.name);
    if (v.flags & Aircraft)
        return Machine::Plane;
    if (v.flags & Helicopter)
        return Machine::Helicopter;
    if (v.flags & Glider)
        return Machine::Glider;
    // Comes before the names, so a naval destroyer becomes a Boat and not a TankDestroyer.
    if (v.flags & Naval)
        return Machine::Boat;
    if (v.flags & Horse || has(n, {"horse", "cavalry", "mount"}))
        return Machine::Horse;
    if (v.flags & Train)
        return Machine::Train;
    if (v.flags & Sled)
        return Machine::Sled;
    if (v.flags & Bridge)
        return Machine::BridgeLayer;
    if (has(n, {"destroyer", "assault gun", "self-propelled", "sp gun"}))
        return Machine::TankDestroyer;
    if (has(n, {"half"}))
        return Machine::HalfTrack;
    if (has(n, {"truck", "lorry"}))
        return Machine::Truck;
    // Must precede the car test, because " armoured car " also contains " car ".
    if (has(n, {"armoured car", "armored car", "scout car"}))
        return Machine::ArmouredCar;
    if (has(n, {"motorcycle", "motorbike", "bike"}))
        return Machine::Motorcycle;
    // The spaces around "car" keep "carrier" from matching, which leaves it for the Apc test
    // below.
    if (has(n, {"jeep", "staff car", " car "}))
        return Machine::Car;
    if (has(n, {"tractor", "prime mover"}))
        return Machine::Tractor;
    if (has(n, {"carrier", "apc", "personnel"}))
        return Machine::Apc;
    // Heavy comes first, so a tracked vehicle with armour of 10 or more is a HeavyTank even
    // without weapons; below that, an unarmed one is taken for a carrier.
    if (v.flags & Tracked)
        return (has(n, {"heavy"}) || v.armor >= 10) ? Machine::HeavyTank : v.weapons.empty() ? Machine::Apc : Machine::Tank;
    return v.armor > 0 ? Machine::ArmouredCar : Machine::Truck;
}

// The leader flag beats any name. Among the names, the weapon words come before "crew", so a
// "Mortar crew" is drawn as Mortar and not as Crew.
Role roleOfUnit(const UnitRecord& u)
{
    if (u.leader)
        return Role::Leader;
    const std::string n = lower(u.name);
    if (has(n, {"leader", "commander", "officer", " hq", "headquarters", "captain", "lieutenant", "sergeant"}))
        return Role::Leader;
    if (has(n, {"mortar"}))
        return Role::Mortar;
    if (has(n, {"machine", " mg", "gun team", "lmg", "hmg"}))
        return Role::Gunner;
    if (has(n, {"anti-tank", "antitank", " at ", "bazooka", "rocket", "tank hunter"}))
        return Role::AntiTank;
    if (has(n, {"flame"}))
        return Role::Flamer;
    if (has(n, {"radio", "signal", "observer", "forward"}))
        return Role::Radio;
    if (has(n, {"sniper", "sharpshooter"}))
        return Role::Sniper;
    if (has(n, {"engineer", "pioneer", "sapper"}))
        return Role::Engineer;
    if (has(n, {"crew", "gunners", "driver"}))
        return Role::Crew;
    if (has(n, {"assault", "smg", "submachine", "storm"}))
        return Role::Assault;
    if (has(n, {"medic", "aid", "stretcher"}))
        return Role::Medic;
    if (has(n, {"scout", "recon", "patrol"}))
        return Role::Scout;
    if (has(n, {"cavalry", "horse", "mounted"}))
        return Role::Cavalry;
    if (has(n, {"civil", "militia", "volunteer", "irregular"}))
        return Role::Civilian;
    if (has(n, {"bugle", "drum", "band"}))
        return Role::Bugler;
    return Role::Rifleman;
}

Pictures::Pictures(const GameData& data)
{
    // A picture shows what most of the units that use it are (a patrol among the rifle squads
    // of its picture gets the squads' look); of equals, the first one read.
    int maxUnit = -1;
    std::map<int, std::vector<std::pair<Role, int>>> users;
    for (const UnitRecord& u : data.units)
    {
        // Such units take no part in the vote or in the size of the sheet; weapons and vehicles
        // below are held to the same range.
        if (u.picture < 0 || u.picture > 4000)
            continue;
        maxUnit = std::max(maxUnit, u.picture);
        users[u.picture].push_back({roleOfUnit(u), std::clamp(u.leader ? 1 : u.men, 1, 3)});
    }
    for (const auto& entry : users)
    {
        const int picture = entry.first;
        const auto& list = entry.second;
        size_t best = 0, bestCount = 0;
        for (size_t i = 0; i < list.size(); ++i)
        {
            const size_t count = size_t(std::count_if(list.begin(), list.end(),
                                                      [&](const auto& other) { return other.first == list[i].first; }));
            // Strictly greater keeps the first of equals. For Scout, Rifleman, Rifleman the second
            // unit wins with a count of 2, and its number of men is used as well.
            if (count > bestCount)
            {
                best = i;
                bestCount = count;
            }
        }
        m_units[picture] = UnitPicture{list[best].first, list[best].second, false};
    }
    // The other-side civilian picture of each one, unless the data uses that number itself.
    std::map<int, UnitPicture> disguised;
    // Gathered in a separate map so that an added picture doesn't breed another: if the data uses
    // only 3, then 8 is added but 13 is not.
    for (const auto& [p, u] : m_units)
        if (!m_units.count(p + 5))
            disguised[p + 5] = UnitPicture{u.role, u.men, true};
    m_units.insert(disguised.begin(), disguised.end());
    // maxUnit + 6 makes room for the disguised picture at maxUnit + 5, and the other 5 are spare.
    // A highest picture of 17 gives 28, rounded up to 30; without units the count is 20.
    m_unitCount = roundUp(std::max(20, maxUnit + 6 + 5), 5);

    // The defaults set the smallest size of each sheet, and the weapons below can only raise it.
    // The 15 light arms round up to 20 cells, the last five starting the list again.
    for (int s = 0; s < 4; ++s)
        m_mapCount[s] = roundUp(int(defaults(s, false).size()), perRow(s, false));
    for (int s = 0; s < 5; ++s)
        m_panelCount[s] = roundUp(int(defaults(s, true).size()), perRow(s, true));
    for (const WeaponRecord& w : data.weapons)
    {
        if (w.picture < 0 || w.picture > 4000)
            continue;
        const Arm arm = armOfWeapon(w);
        const int ms = int(mapWeaponSheet(w)), ps = int(panelWeaponSheet(w));
        // The first weapon read for a picture decides its arm. Below, the panel's crew is stored
        // with the arm, so both come from the same record.
        if (!m_map[ms].count(w.picture))
            m_map[ms][w.picture] = arm;
        if (!m_panel[ps].count(w.picture))
        {
            m_panel[ps][w.picture] = arm;
            m_panelCrew[ps][w.picture] = std::clamp(w.crew, 0, 3);
        }
        // One cell more than the highest picture needs, then up to a full row: picture 21 on a
        // sheet of 10 a row gives 23, so 30 cells.
        m_mapCount[ms] = std::max(m_mapCount[ms], roundUp(w.picture + 1 + 1, perRow(ms, false)));
        m_panelCount[ps] = std::max(m_panelCount[ps], roundUp(w.picture + 1 + 1, perRow(ps, true)));
        // The qualifier is needed because the plain name would find the member function
        // pictureList here.
        const PictureList list = artgen::pictureList(w);
        if (list != PictureList::None && !m_lists[int(list)].count(w.picture))
            m_lists[int(list)][w.picture] = arm;
    }

    int maxVehicle = -1;
    for (const VehicleRecord& v : data.vehicles)
    {
        if (v.picture < 0 || v.picture > 4000)
            continue;
        maxVehicle = std::max(maxVehicle, v.picture);
        if (!m_vehicles.count(v.picture))
        {
            m_vehicles[v.picture] = machineOfVehicle(v);
            m_aircraft[v.picture] = (v.flags & vehicleflag::Aircraft) != 0;
        }
    }
    // The minimum of 16 gives each default machine of vehicle() a cell.
    m_vehicleCount = roundUp(std::max(16, maxVehicle + 2), 4);

    int maxExplosion = 3;
    for (const LoadRecord& l : data.loads)
        maxExplosion = std::max(maxExplosion, std::min(l.explosionPicture, 200));
    m_explosionRows = std::max(8, maxExplosion + 4);
}

UnitPicture Pictures::unit(int p) const
{
    const auto it = m_units.find(p);
    return it != m_units.end() ? it->second : defaultUnit(p);
}

// The constructor fills the counts of sheets 0 to 3, and at() throws for any other number.
int Pictures::count(MapWeaponSheet s) const
{
    return m_mapCount.at(int(s));
}

Arm Pictures::weapon(MapWeaponSheet s, int p) const
{
    const auto sheet = m_map.find(int(s));
    if (sheet != m_map.end())
        if (const auto it = sheet->second.find(p); it != sheet->second.end())
            return it->second;
    const auto& d = defaults(int(s), false);
    // Picture 17 on the light sheet, which has 15 defaults, gives entry 2, the Lmg.
    return d[size_t(p) % d.size()];
}

int Pictures::count(PanelWeaponSheet s) const
{
    return m_panelCount.at(int(s));
}

Arm Pictures::weapon(PanelWeaponSheet s, int p) const
{
    const auto sheet = m_panel.find(int(s));
    if (sheet != m_panel.end())
        if (const auto it = sheet->second.find(p); it != sheet->second.end())
            return it->second;
    const auto& d = defaults(int(s), true);
    return d[size_t(p) % d.size()];
}

int Pictures::crewOf(PanelWeaponSheet s, int p) const
{
    const auto sheet = m_panelCrew.find(int(s));
    if (sheet != m_panelCrew.end())
        if (const auto it = sheet->second.find(p); it != sheet->second.end())
            return it->second;
    // Reached for pictures that no weapon of the data uses on this sheet, so the default arm
    // decides between two men and none.
    return isCrewServed(weapon(s, p)) ? 2 : 0;
}

Machine Pictures::vehicle(int p) const
{
    const auto it = m_vehicles.find(p);
    if (it != m_vehicles.end())
        return it->second;
    static const Machine d[16] = {Machine::Tank,      Machine::HeavyTank, Machine::TankDestroyer, Machine::Apc,
                                  Machine::HalfTrack, Machine::ArmouredCar, Machine::Truck,     Machine::Car,
                                  Machine::Motorcycle, Machine::Tractor,   Machine::Boat,       Machine::Helicopter,
                                  Machine::Plane,     Machine::Glider,    Machine::Horse,       Machine::Train};
    // The second step brings a negative remainder back into range: -1 gives 15, the Train.
    return d[((p % 16) + 16) % 16];
}

bool Pictures::isAircraft(int p) const
{
    const auto it = m_aircraft.find(p);
    // A picture from the data answers by its stored Aircraft flag alone. For the others the
    // default machine decides, which makes 12 and 13, Plane and Glider, aircraft.
    return it != m_aircraft.end() ? it->second : vehicle(p) == Machine::Plane || vehicle(p) == Machine::Glider;
}

std::vector<int> Pictures::pictureList(PictureList list) const
{
    // Without data, the lists follow the default pictures of their sheets.
    std::map<int, Arm> entries;
    // Other kinds of list have no sheet to follow, so they hold only what the data put in m_lists
    // and may come out empty.
    if (list == PictureList::Misc)
        for (int p = 0; p < count(MapWeaponSheet::Special); ++p)
            entries[p] = weapon(MapWeaponSheet::Special, p);
    else if (list == PictureList::Guns)
        for (int p = 0; p < count(MapWeaponSheet::Gun); ++p)
            entries[p] = weapon(MapWeaponSheet::Gun, p);
    else if (list == PictureList::HvyWeapons)
        for (int p = 0; p < count(MapWeaponSheet::Heavy); ++p)
            entries[p] = weapon(MapWeaponSheet::Heavy, p);
    // Comes second so that the data's arm for a list replaces the one from the sheet.
    if (const auto it = m_lists.find(int(list)); it != m_lists.end())
        for (const auto& [p, arm] : it->second)
            entries[p] = arm;
    std::vector<int> out;
    if (entries.empty())
        return out;
    // The result is indexed by picture number up to the highest one, and gaps keep sheet 1, the
    // rifle sheet. Entries 0 and 3 give four elements, with 1 and 2 left at 1.
    out.assign(size_t(entries.rbegin()->first + 1), 1);
    for (const auto& [p, arm] : entries)
        out[size_t(p)] = infantrySheetFor(arm);
    return out;
}

} // namespace artgen
