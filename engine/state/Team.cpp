#include "Team.h"

#include "RecordText.h"

#include <istream>
#include <ostream>

bool Team::Read(std::istream& in, int version, const List<WeaponType>&, const List<VehicleType>&)
{
    int men = 1;
    int quality = 4;
    int picture = 0;
    int armor = 0;
    String name;
    if (!ReadId(in) || !(in >> men >> quality >> picture) || men < 0 || men > kMaxMen)
        return false;
    if (version > 1 && !(in >> armor))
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
    out << "S " << Id() << ' ' << m_men << ' ' << m_quality << ' ' << m_picture << ' ' << m_armor << ' ' << Name()
        << '\n';
    return static_cast<bool>(out);
}
