/*
 * Reads weapon records, finds weapons by name and answers questions about their flags and loads.
 * ReadWeaponTypes calls Read until a record is refused; Read checks the numbers against one table
 * of bounds, which NumberBounds also hands out, and copies each named load out of the load list.
 * That list therefore has to be filled before weapons are read.
 */
#include "WeaponType.h"

#include "RecordText.h"
#include "UnsignedField.h"

#include <istream>

namespace
{
// The first value of a row is the number's place in the record. Place 3 is missing because the
// flags word stands there.
const RecordNumber<WeaponType> kWeaponNumbers[] = {
    {{0, {"assault", 0, 9999}}, &WeaponType::assault},
    {{1, {"reliability", 0, 7}}, &WeaponType::reliability},
    {{2, {"crew", 0, 99}}, &WeaponType::crew},
    {{4, {"picture", -1, 9999}}, &WeaponType::picture},
};
}  // namespace

const std::vector<NumberBound>& WeaponType::NumberBounds()
{
    // Built from the table on the first call and shared by later ones, so the reference stays
    // valid.
    static const std::vector<NumberBound> bounds = BoundsOf(kWeaponNumbers);
    return bounds;
}

bool WeaponType::Read(std::istream& in, const List<LoadType>& loadList, std::string* error)
{
    // The record is built in a local and moved over this object only at the end, so a refused
    // record changes nothing here.
    WeaponType weapon;
    int count = 0;
    in >> weapon.assault >> weapon.reliability >> weapon.crew >> UnsignedField(weapon.flags) >> weapon.picture >>
        count;
    if (!in)
        return false;
    // Checked before the name is read: a refused record leaves the stream on
    // the line of its numbers.
    if (!CheckRecordNumbers(weapon, kWeaponNumbers, error))
        return false;
    if (!RecordText::ReadName(in, weapon.name))
        return false;
    // The count only bounds the loop: a false count runs into a failing line.
    for (int i = 0; i < count; ++i)
    {
        String loadName;
        if (!RecordText::ReadListedName(in, loadName))
            return false;
        const LoadType* load = FindLoadType(loadName, loadList);
        if (!load)
        {
            if (error && error->empty())
                *error = std::string("no load is named \"") + loadName.c_str() + '"';
            return false;
        }
        // Loads keep the order of their lines, which makes the first one named the default load.
        weapon.loads.Append(*load);
    }
    *this = std::move(weapon);
    return true;
}

bool WeaponType::DetectsWithInfrared() const
{
    // Without the detection flag an infrared load does not count.
    if (!HasFlag(Detection))
        return false;
    for (const ListNode<LoadType>* n = loads.First(); n; n = n->next)
        if (n->value.HasFlag(LoadType::Infrared))
            return true;
    return false;
}

bool WeaponType::IsPlainSingleUse() const
{
    // The count is tested here because the next step dereferences the first load, which an empty
    // list would not have.
    if (!HasFlag(SingleUse) || HasFlag(OnVehicle) || loads.Count() != 1 || crew <= 0)
        return false;
    const LoadType& load = loads.First()->value;
    return load.effectiveRange == 0 && load.minimumRange == 0;
}

bool WeaponType::HasOnlyEmptyLoads() const
{
    // These two flags settle the answer whatever the loads' lethality. Otherwise a single load
    // with a lethality other than 0 makes it false, and a weapon without loads gives true.
    if (HasFlag(SingleUse) || HasFlag(Suicide))
        return true;
    for (const ListNode<LoadType>* n = loads.First(); n; n = n->next)
        if (n->value.lethality != 0)
            return false;
    return true;
}

const WeaponType* FindWeaponType(const char* name, const List<WeaponType>& weapons)
{
    for (const ListNode<WeaponType>* n = weapons.First(); n; n = n->next)
        if (n->value.name == name)
            return &n->value;
    return nullptr;
}

int ReadWeaponTypes(std::istream& in, const List<LoadType>& loadList, List<WeaponType>& weapons, std::string* error)
{
    int count = 0;
    // The weapon is moved into the list, so each further pass starts from a fresh one. The end of
    // the stream stops the loop as a refused record does, but Read then returns before it sets a
    // reason.
    for (WeaponType weapon; weapon.Read(in, loadList, error); weapon = WeaponType())
    {
        weapons.Append(std::move(weapon));
        ++count;
    }
    return count;
}

String WeaponFlagLetters(const WeaponType& weapon, bool all)
{
    struct Letter
    {
        std::uint32_t flag;
        char letter;
        bool always;
    };
    // The row order is the order of the letters and differs from the bit order: the naval picture,
    // 0x8000, comes before the towed gun, 0x8.
    static const Letter kLetters[] = {
        {WeaponType::IndirectFire, 'I', true},   {WeaponType::Sniper, 'S', true},
        {WeaponType::OnVehicle, 'V', true},      {WeaponType::NavalPicture, 'O', false},
        {WeaponType::TowedGun, 'T', true},       {WeaponType::FixedGun, 'F', true},
        {WeaponType::SingleUse, 'U', true},      {WeaponType::Heavy, 'H', false},
        {WeaponType::Radio, 'R', true},          {WeaponType::InLine, 'L', true},
        {WeaponType::AirTargetsOnly, 'A', true}, {WeaponType::GuidedMissile, 'G', true},
        {WeaponType::Ladder, 'D', true},         {WeaponType::Rope, 'P', true},
        {WeaponType::Detection, 'C', true},      {WeaponType::Suicide, 'X', true},
        {WeaponType::NeverDivided, 'N', false},  {WeaponType::Motivator, 'M', true},
        {WeaponType::Skis, 'K', true},           {WeaponType::RemoteControl, 'E', true},
        {WeaponType::GasMask, 'B', true},        {WeaponType::HasTimer, 'J', true},
    };
    // One place per row and one for the terminator, enough even with all flags set.
    char text[sizeof kLetters / sizeof kLetters[0] + 1];
    int n = 0;
    // Flags 0x30, single use and heavy, give "UH" with all and "U" without.
    for (const Letter& l : kLetters)
        if (weapon.HasFlag(l.flag) && (l.always || all))
            text[n++] = l.letter;
    text[n] = '\0';
    return String(text);
}
