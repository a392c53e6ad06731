/*
 * Holds what the nodes of the order of battle share: search by id or name, the test for lying
 * below another item, and the bounded reading of record numbers. A number that cannot be read or
 * is out of bounds leaves its target as it was, so derived types can keep their defaults.
 */
#include "Item.h"

#include "CompoundItem.h"
#include "GameNames.h"

#include <cstring>
#include <istream>
#include <ostream>

Item::Item(int nationality, CompoundItem* parent, int id) : m_nationality(nationality), m_parent(parent), m_id(id)
{
}

Item* Item::FindById(int id)
{
    return m_id == id ? this : nullptr;
}

void Item::CollectByName(const char* text, List<Item*>& result)
{
    if (std::strstr(m_name, text))
        result.Append(this);
}

bool Item::Contains(const Item* other) const
{
    // Climbs from other towards the root instead of searching downwards, so the cost is the depth
    // of other; null gives false.
    for (const Item* item = other; item; item = item->Parent())
        if (item == this)
            return true;
    return false;
}

void Item::WriteLineStart(std::ostream& out, int indent) const
{
    for (int i = 0; i < indent; ++i)
        out << "    ";
    if (!m_parent || m_parent->Nationality() != m_nationality)
        out << NationalityNameOrX(m_nationality) << ' ';
}

bool Item::ReadBounded(std::istream& in, const char* record, const FieldBound& bound, int& value, std::string* error)
{
    int read = 0;
    if (!(in >> read))
        return false;
    if (!CheckFieldBound(bound, read, error, record))
        return false;
    value = read;
    return true;
}

bool Item::ReadId(std::istream& in, std::string* error)
{
    int id = -1;
    if (!ReadBounded(in, "item", ItemBounds::Id, id, error))
        return false;
    m_id = id;
    return true;
}

String QualityLetter(int quality)
{
    static const char* const kLetters[] = {"X", "F", "E", "D", "C", "B", "A", "A+"};
    if (quality < 0 || quality > 7)
        return "?";
    return kLetters[quality];
}

String UnitKindCountName(int count, int kind)
{
    static const char* const kNames[][2] = {
        {"Vehicle", "Vehicles"}, {"Man", "Men"}, {"Leader", "Leaders"}, {"Weapon", "Weapons"}};
    // Kinds 0 to 3 index the table directly, so KindFormation (-1) has to be turned away here.
    if (kind < KindVehicle || kind > KindWeapon)
        return "Unknown";
    return kNames[kind][count == 1 ? 0 : 1];
}
