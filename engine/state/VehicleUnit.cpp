/*
 * Reads and writes a vehicle's one-line record and keeps its weapon items in step with its type.
 * Read looks the type up by name and hands it to SetVehicleType, which discards the old weapons
 * and builds one for each weapon of the type. The new ids derive from the vehicle's own, so the id
 * has to be in place before the type is set.
 */
#include "VehicleUnit.h"

#include "RecordText.h"
#include "VehicleType.h"
#include "WeaponUnit.h"

#include <istream>
#include <ostream>

VehicleUnit::~VehicleUnit()
{
    ClearContents();
}

bool VehicleUnit::Read(std::istream& in, int, const List<WeaponType>&, const List<VehicleType>& vehicles,
                       std::string* error)
{
    int quality = 0;
    String name;
    if (!ReadId(in, error) || !ReadBounded(in, "vehicle", ItemBounds::Quality, quality, error) ||
        !RecordText::ReadName(in, name))
        return false;
    const VehicleType* type = FindVehicleType(name, vehicles);
    if (!type)
    {
        // A reason already recorded is kept; only an empty error is filled.
        if (error && error->empty())
            *error = std::string("no vehicle type is named \"") + name.c_str() + '"';
        return false;
    }
    // Quality and type change only once the name is found, so an unknown type leaves both as they
    // were.
    m_quality = quality;
    SetVehicleType(type);
    return true;
}

bool VehicleUnit::Write(std::ostream& out, int indent) const
{
    WriteLineStart(out, indent);
    // The weapons are not written, since Read rebuilds them from the type.
    out << "V " << Id() << ' ' << m_quality << ' ' << Name() << '\n';
    return static_cast<bool>(out);
}

Item* VehicleUnit::FindById(int id)
{
    if (Id() == id)
        return this;
    for (ListNode<WeaponUnit*>* n = m_contents.First(); n; n = n->next)
        if (n->value->Id() == id)
            return n->value;
    return nullptr;
}

int VehicleUnit::Strength() const
{
    return m_vehicleType ? m_vehicleType->crew : 0;
}

int VehicleUnit::Picture() const
{
    return m_vehicleType ? m_vehicleType->picture : 0;
}

void VehicleUnit::SetVehicleType(const VehicleType* type)
{
    m_vehicleType = type;
    if (!type)
        return;
    SetName(type->name);
    RebuildContents();
}

void VehicleUnit::ClearContents()
{
    // The list holds bare pointers, so the items are deleted before the list lets go of them.
    for (ListNode<WeaponUnit*>* n = m_contents.First(); n; n = n->next)
        delete n->value;
    m_contents.Clear();
}

void VehicleUnit::RebuildContents()
{
    ClearContents();
    int k = 0;
    for (const ListNode<WeaponType>* n = m_vehicleType->weapons.First(); n; n = n->next)
    {
        // Vehicle 3 gives its first weapon id -(48 + 1 + 1) = -50 and its 16th -65; vehicle 4
        // starts at -66. A 17th weapon would run into that range and so gets -1.
        ++k;
        // A vehicle with no id yet (not read from a file) gets weapons without
        // ids; otherwise the k-th weapon's id follows from the vehicle's.
        const int id = Id() >= 0 && Id() < kIdLimit && k <= 16 ? ContentId(Id(), k) : -1;
        // The weapon gets the vehicle's own parent, not the vehicle, as its parent.
        auto* weapon = new WeaponUnit(Nationality(), Parent(), id);
        // This points into the type's own weapon list, so the type must outlive the item.
        weapon->SetWeaponType(&n->value);
        m_contents.Append(weapon);
    }
}
