/*
 * Reads the game's text data files into lists and picks picture sheets from weapon flags. Loads
 * are read before weapons and weapons before vehicles, because each record names entries of the
 * previous list and these names become indexes at once. Orders of battle come last and add their
 * leaders and teams to one shared list. The readers keep the complete records read before a
 * failure and drop the unfinished one.
 */
#include "GameData.h"
#include "Nationalities.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace artgen
{

namespace fs = std::filesystem;
using namespace weaponflag;

// The order of the tests decides: an own picture on a towed or fixed gun gives Heavy, on another
// weapon Special. Without either, a crew of 2 gives Heavy, but the same crew with OnVehicle gives
// Light.
MapWeaponSheet mapWeaponSheet(const WeaponRecord& w)
{
    const bool gun = (w.flags & (Towed | Fixed)) != 0;
    const bool own = (w.flags & OwnPicture) != 0;
    if (own && gun)
        return MapWeaponSheet::Heavy;
    if (own)
        return MapWeaponSheet::Special;
    if (gun)
        return MapWeaponSheet::Gun;
    if (w.crew > 1 && !(w.flags & OnVehicle))
        return MapWeaponSheet::Heavy;
    return MapWeaponSheet::Light;
}

// Agrees with mapWeaponSheet for own pictures and guns. After those, OnVehicle gives VehicleMount
// whatever the crew; otherwise a crew of 0 or 1 is Light and 2 or more is Heavy.
PanelWeaponSheet panelWeaponSheet(const WeaponRecord& w)
{
    const bool gun = (w.flags & (Towed | Fixed)) != 0;
    const bool own = (w.flags & OwnPicture) != 0;
    if (own && gun)
        return PanelWeaponSheet::Heavy;
    if (own)
        return PanelWeaponSheet::Special;
    if (gun)
        return PanelWeaponSheet::Gun;
    if (w.crew < 2 || (w.flags & OnVehicle))
        return (w.flags & OnVehicle) ? PanelWeaponSheet::VehicleMount : PanelWeaponSheet::Light;
    return PanelWeaponSheet::Heavy;
}

// Radio is tested first and overrides the other flags. Fixed is not looked at here, so a fixed
// weapon without the other flags is placed by its crew: 3 gives HvyWeapons, 1 gives None.
PictureList pictureList(const WeaponRecord& w)
{
    if (w.flags & Radio)
        return PictureList::None;
    if (w.flags & OwnPicture)
        return PictureList::Misc;
    if (w.flags & Towed)
        return PictureList::Guns;
    if (w.crew < 2 || (w.flags & OnVehicle))
        return PictureList::None;
    return PictureList::HvyWeapons;
}

namespace
{

// The rest of the line after the numbers: one character skipped, a trailing carriage return dropped.
bool readName(std::istream& in, std::string& name)
{
    // Formatted input stops right after the last number, so one separator is still waiting. After
    // "5 Rifle\r" has given its 5, this leaves "Rifle\r" for getline.
    in.get();
    if (!std::getline(in, name) && name.empty())
        return false;
    if (!name.empty() && name.back() == '\r')
        name.pop_back();
    return true;
}

// Reads one line of a name list and strips leading blanks and tabs, so indented names match: "\t
// Rifle\r" becomes "Rifle". Other trailing blanks stay. A blank line succeeds with an empty
// string.
bool readTrimmedLine(std::istream& in, std::string& line)
{
    if (!std::getline(in, line))
        return false;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    const size_t start = line.find_first_not_of(" \t");
    line = start == std::string::npos ? std::string() : line.substr(start);
    return true;
}

// Exact, case-sensitive search; with duplicate names the first record wins. Returns -1 when
// nothing matches.
template <class Record>
int findByName(const std::vector<Record>& list, const std::string& name)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].name == name)
            return int(i);
    return -1;
}

// Appends records until one fails to read, which is also how the end of the file ends the loop.
void readLoads(std::istream& in, std::vector<LoadRecord>& loads)
{
    for (;;)
    {
        LoadRecord r;
        if (!(in >> r.lethality >> r.penetration >> r.range >> r.minRange >> r.reliability >> r.flags >>
              r.weaponSound >> r.explosionSound >> r.explosionPicture >> r.radius >> r.length))
            return;
        if (!readName(in, r.name))
            return;
        loads.push_back(r);
    }
}

void readWeapons(std::istream& in, const std::vector<LoadRecord>& loads, std::vector<WeaponRecord>& weapons)
{
    for (;;)
    {
        WeaponRecord r;
        int n = 0;
        // n is the number of load names that follow, one on each line after the weapon's own name.
        if (!(in >> r.assault >> r.reliability >> r.crew >> r.flags >> r.picture >> n) || n < 0)
            return;
        if (!readName(in, r.name))
            return;
        for (int i = 0; i < n; ++i)
        {
            std::string load;
            if (!readTrimmedLine(in, load))
                return;
            const int index = findByName(loads, load);
            // An unknown load ends the reading: this weapon is dropped and the rest of the file is
            // not read.
            if (index < 0)
                return;
            r.loads.push_back(index);
        }
        weapons.push_back(r);
    }
}

// Works like readWeapons, with a longer row of numbers and the names looked up in the weapon list,
// which must already be filled.
void readVehicles(std::istream& in, const std::vector<WeaponRecord>& weapons, std::vector<VehicleRecord>& vehicles)
{
    for (;;)
    {
        VehicleRecord r;
        int n = 0;
        if (!(in >> r.armor >> r.crew >> r.speed >> r.capacity >> r.stacking >> r.reliability >> r.flags >>
              r.soundClass >> r.picture >> n) ||
            n < 0)
            return;
        if (!readName(in, r.name))
            return;
        for (int i = 0; i < n; ++i)
        {
            std::string weapon;
            if (!readTrimmedLine(in, weapon))
                return;
            const int index = findByName(weapons, weapon);
            if (index < 0)
                return;
            r.weapons.push_back(index);
        }
        vehicles.push_back(r);
    }
}

// The position in nationalityWords() is the nation number stored in the units; -1 means the word
// is no nationality.
int nationFromWord(const std::string& word)
{
    const auto& words = nationalityWords();
    for (size_t i = 0; i < words.size(); ++i)
        if (words[i] == word)
            return int(i);
    return -1;
}

// Collects the leaders and teams of an order-of-battle file; stops where the file stops reading.
void readOrderOfBattle(std::istream& in, std::vector<UnitRecord>& units)
{
    // The version decides whether leaders and teams have an armor column. nextId is read only to
    // step past it.
    int version = 0, nextId = 0;
    if (!(in >> version >> nextId))
        return;
    std::string rest;
    std::getline(in, rest);
    std::vector<int> nationStack; // nationality of each open formation
    std::string word;
    while (in >> word)
    {
        // End closes the innermost formation, so later items inherit from the one around it. A
        // surplus End is ignored.
        if (word == "End")
        {
            if (!nationStack.empty())
                nationStack.pop_back();
            continue;
        }
        // An item without a nationality word inherits that of its enclosing formation. A word of
        // its own overrides this, and on a formation it also passes to the items inside.
        int nation = nationStack.empty() ? -1 : nationStack.back();
        const int named = nationFromWord(word);
        if (named >= 0)
        {
            nation = named;
            if (!(in >> word))
                return;
        }
        else if (nationStack.empty())
        {
            return; // a top-level item needs its nationality word
        }
        if (word.size() != 1)
            return;
        const char letter = word[0];
        int id = 0;
        std::string name;
        // These letters open a formation: id, name, then the word Begin. The nation is pushed only
        // once Begin is seen, so that each End has one entry to remove.
        if (std::string("DGRBCPQ").find(letter) != std::string::npos)
        {
            if (!(in >> id) || !readName(in, name))
                return;
            std::string begin;
            if (!(in >> begin) || begin != "Begin")
                return;
            nationStack.push_back(nation);
        }
        else if (letter == 'L' || letter == 'S')
        {
            UnitRecord u;
            u.leader = letter == 'L';
            u.nation = nation;
            int quality = 0, armor = 0;
            if (!(in >> id))
                return;
            // Only teams have a men column; a leader keeps the default of 1.
            if (!u.leader && !(in >> u.men))
                return;
            if (!(in >> quality >> u.picture))
                return;
            // The armor value is not kept, but it must be consumed or it would become part of the
            // name.
            if (version > 1 && !(in >> armor))
                return;
            if (!readName(in, u.name))
                return;
            units.push_back(u);
        }
        else if (letter == 'V' || letter == 'W')
        {
            // These items give no unit; their fields are read so that the next word starts a new
            // item.
            int value = 0;
            if (!(in >> id >> value) || !readName(in, name))
                return;
        }
        else
        {
            return;
        }
    }
}

} // namespace

GameData GameData::read(const fs::path& folder)
{
    GameData data;
    if (folder.empty())
        return data;
    // Runs a reader on a file if it opens. The name is recorded before reading, so filesRead also
    // lists files whose reading stops early.
    auto open = [&](const std::string& file, auto&& reader) {
        std::ifstream in(folder / file, std::ios::binary);
        if (!in)
            return;
        data.filesRead.push_back(file);
        reader(in);
    };
    open("Loads.dat", [&](std::istream& in) { readLoads(in, data.loads); });
    open("Weapons.dat", [&](std::istream& in) { readWeapons(in, data.loads, data.weapons); });
    open("Vehicles.dat", [&](std::istream& in) { readVehicles(in, data.weapons, data.vehicles); });
    // With the error_code a folder that cannot be opened yields no entries instead of an
    // exception.
    std::error_code ec;
    std::vector<fs::path> oobs;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".oob")
            oobs.push_back(entry.path());
    // Directory order is unspecified; sorting keeps the order of units the same between runs.
    std::sort(oobs.begin(), oobs.end());
    for (const fs::path& p : oobs)
        open(p.filename().string(), [&](std::istream& in) { readOrderOfBattle(in, data.units); });
    return data;
}

} // namespace artgen
