/*
 * Reads and writes the one-line record of a weapon item: id, number of pieces and type name. The
 * name is looked up in the weapon list, and the item keeps a pointer to the type found, so that
 * type must outlive it.
 */
#include "WeaponUnit.h"

#include "RecordText.h"
#include "WeaponType.h"

#include <istream>
#include <ostream>

bool WeaponUnit::Read(std::istream& in, int, const List<WeaponType>& weapons, const List<VehicleType>&,
                      std::string* error)
{
    int count = 1;
    String name;
    if (!ReadId(in, error) || !ReadBounded(in, "weapon", ItemBounds::Pieces, count, error) ||
        !RecordText::ReadName(in, name))
        return false;
    const WeaponType* type = FindWeaponType(name, weapons);
    if (!type)
    {
        if (error && error->empty())
            *error = std::string("no weapon type is named \"") + name.c_str() + '"';
        return false;
    }
    // Reached only with a known type, so an unknown name leaves count and type alone.
    m_count = count;
    SetWeaponType(type);
    return true;
}

bool WeaponUnit::Write(std::ostream& out, int indent) const
{
    WriteLineStart(out, indent);
    out << "W " << Id() << ' ' << m_count << ' ' << Name() << '\n';
    return static_cast<bool>(out);
}

int WeaponUnit::Picture() const
{
    return m_weaponType ? m_weaponType->picture : 0;
}

void WeaponUnit::SetWeaponType(const WeaponType* type)
{
    // A null type clears the pointer but leaves the last name standing.
    m_weaponType = type;
    if (type)
        SetName(type->name);
}
