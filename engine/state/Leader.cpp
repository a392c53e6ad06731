/*
 * Reads and writes a leader's record, gathering the fields in locals so that a failed read leaves
 * all but the id unchanged.
 */
#include "Leader.h"

#include "RecordText.h"

#include <istream>
#include <ostream>

bool Leader::Read(std::istream& in, int version, const List<WeaponType>&, const List<VehicleType>&,
                  std::string* error)
{
    int quality = 4;
    int picture = 0;
    int armor = 0;
    String name;
    if (!ReadId(in, error) || !ReadBounded(in, "leader", ItemBounds::Quality, quality, error) ||
        !ReadBounded(in, "leader", ItemBounds::Picture, picture, error))
        return false;
    // Older records have no armour number: the name follows the picture at once, and armour
    // becomes 0. Write puts the number in every time.
    if (version > 1 && !ReadBounded(in, "leader", ItemBounds::Armor, armor, error))
        return false;
    if (!RecordText::ReadName(in, name))
        return false;
    m_quality = quality;
    m_picture = picture;
    m_armor = armor;
    SetName(name);
    return true;
}

bool Leader::Write(std::ostream& out, int indent) const
{
    WriteLineStart(out, indent);
    out << "L " << Id() << ' ' << m_quality << ' ' << m_picture << ' ' << m_armor << ' ' << Name() << '\n';
    return static_cast<bool>(out);
}
