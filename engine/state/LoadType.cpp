#include "LoadType.h"

#include "RecordText.h"
#include "UnsignedField.h"

#include <istream>

bool LoadType::Read(std::istream& in)
{
    LoadType load;
    in >> load.lethality >> load.penetration >> load.effectiveRange >> load.minimumRange >> load.reliability >>
        UnsignedField(load.flags) >> load.weaponSound >> load.explosionSound >> load.explosionPicture >>
        load.explosionRadius >> load.explosionLength;
    if (!in || !RecordText::ReadName(in, load.name))
        return false;
    // Values, ranges and sizes are never negative; a sound or picture is -1
    // for none.
    if (load.lethality < 0 || load.penetration < 0 || load.effectiveRange < 0 || load.minimumRange < 0 ||
        load.reliability < 0 || load.explosionRadius < 0 || load.explosionLength < 0 || load.weaponSound < -1 ||
        load.explosionSound < -1 || load.explosionPicture < -1)
        return false;
    *this = std::move(load);
    return true;
}

bool LoadType::IsClearingOnly() const
{
    return HasFlag(Clearing) && HasFlag(GroundTargetsOnly) && lethality == 0;
}

bool LoadType::IsNonGroundClearing() const
{
    return HasFlag(Clearing) && !HasFlag(GroundTargetsOnly) && lethality == 0;
}

const LoadType* FindLoadType(const char* name, const List<LoadType>& loads)
{
    for (const ListNode<LoadType>* n = loads.First(); n; n = n->next)
        if (n->value.name == name)
            return &n->value;
    return nullptr;
}

int ReadLoadTypes(std::istream& in, List<LoadType>& loads)
{
    int count = 0;
    for (LoadType load; load.Read(in); load = LoadType())
    {
        loads.Append(std::move(load));
        ++count;
    }
    return count;
}

String LoadFlagLetters(const LoadType& load, bool all)
{
    struct Letter
    {
        std::uint32_t flag;
        char letter;
        bool always;
    };
    static const Letter kLetters[] = {
        {LoadType::IndirectFire, 'I', true},
        {LoadType::Illumination, 'L', true},
        {LoadType::Smoke, 'S', true},
        {LoadType::GroundTargetsOnly, 'G', true},
        {LoadType::VehicleTargetsOnly, 'V', true},
        {LoadType::IncreasedAgainstVehicles, 'C', true},
        {LoadType::Demolition, 'D', true},
        {LoadType::Clearing, 'E', true},
        {LoadType::Light, 'T', true},
        {LoadType::NeedsVisibleTarget, 'O', false},
        {LoadType::Infrared, 'R', true},
        {LoadType::OwnWeaponSound, 'U', false},
        {LoadType::Mine, 'M', true},
        {LoadType::Chemical, 'K', true},
        {LoadType::Stun, 'N', true},
        {LoadType::Demoralize, 'Z', true},
        {LoadType::Beam, 'B', true},
    };
    char text[sizeof kLetters / sizeof kLetters[0] + 1];
    int n = 0;
    for (const Letter& l : kLetters)
        if (load.HasFlag(l.flag) && (l.always || all))
            text[n++] = l.letter;
    text[n] = '\0';
    return String(text);
}

String GradeLetter(int grade)
{
    if (grade >= 0 && grade <= 6)
    {
        const char text[2] = {static_cast<char>('G' - grade), '\0'};
        return String(text);
    }
    return String(grade == 7 ? "X" : "?");
}
