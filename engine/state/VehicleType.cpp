#include "VehicleType.h"

#include "RecordText.h"
#include "UnsignedField.h"

#include <istream>

bool VehicleType::Read(std::istream& in, const List<WeaponType>& weaponList)
{
    VehicleType vehicle;
    int count = 0;
    in >> vehicle.armor >> vehicle.crew >> vehicle.speed >> vehicle.capacity >> vehicle.stacking >>
        vehicle.reliability >> UnsignedField(vehicle.flags) >> vehicle.soundClass >> vehicle.picture >> count;
    if (!in || count < 0 || count > kMaxWeapons || !RecordText::ReadName(in, vehicle.name))
        return false;
    // Values are never negative; a picture is -1 for none.
    if (vehicle.armor < 0 || vehicle.crew < 0 || vehicle.speed < 0 || vehicle.capacity < 0 || vehicle.stacking < 0 ||
        vehicle.reliability < 0 || vehicle.soundClass < 0 || vehicle.picture < -1)
        return false;
    for (int i = 0; i < count; ++i)
    {
        String weaponName;
        if (!RecordText::ReadListedName(in, weaponName))
            return false;
        const WeaponType* weapon = FindWeaponType(weaponName, weaponList);
        if (!weapon)
            return false;
        vehicle.weapons.Append(*weapon);
    }
    *this = std::move(vehicle);
    return true;
}

const VehicleType* FindVehicleType(const char* name, const List<VehicleType>& vehicles)
{
    for (const ListNode<VehicleType>* n = vehicles.First(); n; n = n->next)
        if (n->value.name == name)
            return &n->value;
    return nullptr;
}

int ReadVehicleTypes(std::istream& in, const List<WeaponType>& weaponList, List<VehicleType>& vehicles)
{
    int count = 0;
    for (VehicleType vehicle; vehicle.Read(in, weaponList); vehicle = VehicleType())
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
    char text[sizeof kLetters / sizeof kLetters[0] + 1];
    int n = 0;
    for (const Letter& l : kLetters)
        if (vehicle.HasFlag(l.flag))
            text[n++] = l.letter;
    text[n] = '\0';
    return String(text);
}
