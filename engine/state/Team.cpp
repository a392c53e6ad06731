/*
 * Reads and writes the record line of a team. Men, quality, picture, armour and name are gathered
 * in locals and stored together, so none of these five changes unless the whole record was read.
 */
#include "Team.h"

#include "RecordText.h"

#include <istream>
#include <ostream>

bool Team::Read(std::istream& in, int version, const List<WeaponType>&, const List<VehicleType>&, std::string* error)
{
    int men = 1;
    int quality = 4;
    int picture = 0;
    int armor = 0;
    String name;
    if (!ReadId(in, error) || !ReadBounded(in, "team", ItemBounds::Men, men, error) ||
        !ReadBounded(in, "team", ItemBounds::Quality, quality, error) ||
        !ReadBounded(in, "team", ItemBounds::Picture, picture, error))
        return false;
    // Older records hold no armour number: the local stays 0, and the name follows the picture
    // directly.
    if (version > 1 && !ReadBounded(in, "team", ItemBounds::Armor, armor, error))
        return false;
    if (!RecordText::ReadName(in, name))
        return false;
    m_men = men;
    m_quality = quality;
    m_picture = picture;
    m_armor = armor;
    SetName(name);
    return true;
}

bool Team::Write(std::ostream& out, int indent) const
{
    WriteLineStart(out, indent);
    // Armour is written even when it is 0, so the line has the layout of version 2 and later.
    out << "S " << Id() << ' ' << m_men << ' ' << m_quality << ' ' << m_picture << ' ' << m_armor << ' ' << Name()
        << '\n';
    return static_cast<bool>(out);
}
