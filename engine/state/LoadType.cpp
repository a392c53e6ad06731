/*
 * Reads load types from text, each a record of eleven numbers and a name, and answers questions
 * about them. Read fills a local load and assigns it to the object only when the numbers, their
 * bounds and the name all hold, so a refused record changes nothing. ReadLoadTypes repeats this
 * until the first failure, and FindLoadType searches such a list by name. The letter functions
 * turn flags and grades into short text.
 */
#include "LoadType.h"

#include "RecordText.h"
#include "UnsignedField.h"

#include <istream>

namespace
{
// The leading number is the field's place in the record, counted from 0. Place 5 is absent because
// the flags stand there, which are read as an unsigned field and have no bound here.
const RecordNumber<LoadType> kLoadNumbers[] = {
    {{0, {"lethality", 0, 99999}}, &LoadType::lethality},
    {{1, {"penetration", 0, 9999}}, &LoadType::penetration},
    {{2, {"effective range", 0, 999}}, &LoadType::effectiveRange},
    {{3, {"minimum range", 0, 999}}, &LoadType::minimumRange},
    {{4, {"reliability", 0, 7}}, &LoadType::reliability},
    {{6, {"weapon sound", -1, 999}}, &LoadType::weaponSound},
    {{7, {"explosion sound", -1, 999}}, &LoadType::explosionSound},
    {{8, {"explosion picture", -1, 9999}}, &LoadType::explosionPicture},
    {{9, {"explosion radius", 0, 99}}, &LoadType::explosionRadius},
    {{10, {"explosion length", 0, 99}}, &LoadType::explosionLength},
};
}  // namespace

const std::vector<NumberBound>& LoadType::NumberBounds()
{
    static const std::vector<NumberBound> bounds = BoundsOf(kLoadNumbers);
    return bounds;
}

bool LoadType::Read(std::istream& in, std::string* error)
{
    LoadType load;
    in >> load.lethality >> load.penetration >> load.effectiveRange >> load.minimumRange >> load.reliability >>
        UnsignedField(load.flags) >> load.weaponSound >> load.explosionSound >> load.explosionPicture >>
        load.explosionRadius >> load.explosionLength;
    if (!in)
        return false;
    // Checked before the name is read: a refused record leaves the stream on
    // the line of its numbers.
    if (!CheckRecordNumbers(load, kLoadNumbers, error))
        return false;
    if (!RecordText::ReadName(in, load.name))
        return false;
    *this = std::move(load);
    return true;
}

bool LoadType::IsClearingOnly() const
{
    // Zero lethality is required, so a clearing load that also does harm passes neither this test
    // nor the next.
    return HasFlag(Clearing) && HasFlag(GroundTargetsOnly) && lethality == 0;
}

bool LoadType::IsNonGroundClearing() const
{
    return HasFlag(Clearing) && !HasFlag(GroundTargetsOnly) && lethality == 0;
}

const LoadType* FindLoadType(const char* name, const List<LoadType>& loads)
{
    // The first of several loads with the same name wins. The result points into the list and is
    // valid only while that node exists.
    for (const ListNode<LoadType>* n = loads.First(); n; n = n->next)
        if (n->value.name == name)
            return &n->value;
    return nullptr;
}

int ReadLoadTypes(std::istream& in, List<LoadType>& loads, std::string* error)
{
    int count = 0;
    // End of input and a refused record both end the loop, and the loads read before stay in the
    // list. The count alone does not tell the two apart.
    for (LoadType load; load.Read(in, error); load = LoadType())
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
        // Counts back from G: grade 0 gives "G", 2 gives "E" and 6 gives "A".
        const char text[2] = {static_cast<char>('G' - grade), '\0'};
        return String(text);
    }
    return String(grade == 7 ? "X" : "?");
}
