/*
 * Reads vehicle records from text, checks their numbers against a table of bounds, and looks
 * vehicles up by name. ReadVehicleTypes calls Read until one fails; Read resolves each weapon name
 * in the given weapon list, so the weapons must be loaded first. The same bounds are offered to
 * other code through NumberBounds.
 */
#include "VehicleType.h"

#include "RecordText.h"
#include "UnsignedField.h"

#include <istream>

namespace
{
// The weapon count is read into a member of no record: it has no field.
const RecordNumber<VehicleType> kVehicleNumbers[] = {
    {{0, {"armor", 0, 9999}}, &VehicleType::armor},
    {{1, {"crew", 0, 99}}, &VehicleType::crew},
    {{2, {"speed", 0, 9999}}, &VehicleType::speed},
    {{3, {"capacity", 0, 99999}}, &VehicleType::capacity},
    {{4, {"stacking", 0, 9999}}, &VehicleType::stacking},
    {{5, {"reliability", 0, 7}}, &VehicleType::reliability},
    {{7, {"sound class", 0, 999}}, &VehicleType::soundClass},
    {{8, {"picture", -1, 9999}}, &VehicleType::picture},
};
constexpr NumberBound kWeaponCount{9, {"weapon count", 0, VehicleType::kMaxWeapons}};
}  // namespace

// Built once, on the first call. The weapon count is added by hand because it has no member; field
// 6, the flags, has no entry, since UnsignedField limits it while reading.
const std::vector<NumberBound>& VehicleType::NumberBounds()
{
    static const std::vector<NumberBound> bounds = [] {
        std::vector<NumberBound> all = BoundsOf(kVehicleNumbers);
        all.push_back(kWeaponCount);
        return all;
    }();
    return bounds;
}

bool VehicleType::Read(std::istream& in, const List<WeaponType>& weaponList, std::string* error)
{
    // The record is built in a local and moved into this object only at the end, so a failed read
    // leaves the object as it was.
    VehicleType vehicle;
    int count = 0;
    in >> vehicle.armor >> vehicle.crew >> vehicle.speed >> vehicle.capacity >> vehicle.stacking >>
        vehicle.reliability >> UnsignedField(vehicle.flags) >> vehicle.soundClass >> vehicle.picture >> count;
    if (!in)
        return false;
    // Checked before the name is read: a refused record leaves the stream on
    // the line of its numbers.
    if (!CheckRecordNumbers(vehicle, kVehicleNumbers, error))
        return false;
    if (!CheckFieldBound(kWeaponCount.bound, count, error) || !RecordText::ReadName(in, vehicle.name))
        return false;
    for (int i = 0; i < count; ++i)
    {
        String weaponName;
        if (!RecordText::ReadListedName(in, weaponName))
            return false;
        const WeaponType* weapon = FindWeaponType(weaponName, weaponList);
        if (!weapon)
        {
            // An error already noted is kept; the first one wins.
            if (error && error->empty())
                *error = std::string("no weapon is named \"") + weaponName.c_str() + '"';
            return false;
        }
        vehicle.weapons.Append(*weapon);
    }
    *this = std::move(vehicle);
    return true;
}

const VehicleType* FindVehicleType(const char* name, const List<VehicleType>& vehicles)
{
    // With duplicate names the first in the list is found. The pointer leads into the list, so it
    // lasts only as long as that node.
    for (const ListNode<VehicleType>* n = vehicles.First(); n; n = n->next)
        if (n->value.name == name)
            return &n->value;
    return nullptr;
}

int ReadVehicleTypes(std::istream& in, const List<WeaponType>& weaponList, List<VehicleType>& vehicles,
                     std::string* error)
{
    int count = 0;
    // The end of the input and a bad record both end the loop, and vehicles read earlier stay in
    // the list. Each pass starts from a fresh record because the last one was moved away.
    for (VehicleType vehicle; vehicle.Read(in, weaponList, error); vehicle = VehicleType())
    {
        vehicles.Append(std::move(vehicle));
        ++count;
    }
    return count;
}

String VehicleFlagLetters(const VehicleType& vehicle)
{
    struct Letter
    {
        std::uint32_t flag;
        char letter;
    };
    static const Letter kLetters[] = {
        {VehicleType::Tracked, 'T'},      {VehicleType::Horse, 'O'},
        {VehicleType::Glider, 'G'},       {VehicleType::Parachute, 'P'},
        {VehicleType::Helicopter, 'H'},   {VehicleType::Amphibious, 'A'},
        {VehicleType::Diving, 'D'},       {VehicleType::Bridge, 'I'},
        {VehicleType::Naval, 'N'},        {VehicleType::Aircraft, 'R'},
        {VehicleType::CanTowArtillery, 'C'}, {VehicleType::Hovercraft, 'V'},
        {VehicleType::CanCarryVehicles, 'L'}, {VehicleType::HasBlade, 'B'},
        {VehicleType::Sled, 'S'},         {VehicleType::DirectFire, 'F'},
        {VehicleType::RemoteControl, 'E'}, {VehicleType::Train, 'K'},
        {VehicleType::CanSmoke, 'M'},
    };
    // One place per table entry plus the terminator, so even a vehicle with every flag fits.
    // Letters follow the table: Amphibious with Tracked gives "TA".
    char text[sizeof kLetters / sizeof kLetters[0] + 1];
    int n = 0;
    for (const Letter& l : kLetters)
        if (vehicle.HasFlag(l.flag))
            text[n++] = l.letter;
    text[n] = '\0';
    return String(text);
}
