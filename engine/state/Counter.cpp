/*
 * Keeps the battle state of one placed item and reads and writes it as text. Units use the low
 * byte of the status word for flags and weapons use it for the load index, so the three status
 * methods check for a weapon first, and turning, flyer tests and reading go through them. Read
 * fills a local counter and replaces this one only once everything has passed.
 */
#include "Counter.h"

#include "Item.h"
#include "OrderOfBattle.h"
#include "UnitItem.h"
#include "UnsignedField.h"
#include "VehicleType.h"

#include <istream>
#include <ostream>
#include <string>

namespace
{

constexpr std::uint32_t kFlyerFlags = VehicleType::Helicopter | VehicleType::Glider | VehicleType::Parachute;

bool IsFlyer(const UnitItem* item)
{
    const VehicleType* type = item ? item->GetVehicleType() : nullptr;
    return type && (type->flags & kFlyerFlags) != 0;
}

} // namespace

Counter::Counter(UnitItem* item) : m_item(item), m_strength(item ? item->Strength() : 0)
{
}

bool Counter::IsUnit() const
{
    return m_item && m_item->Kind() != KindWeapon;
}

bool Counter::IsWeapon() const
{
    return m_item && m_item->Kind() == KindWeapon;
}

bool Counter::IsVehicle() const
{
    return m_item && m_item->Kind() == KindVehicle;
}

bool Counter::IsTeamLeaderOrFlyer() const
{
    if (HasStatus(Charging) || !m_item)
        return false;
    return m_item->Kind() == KindTeam || m_item->Kind() == KindLeader || IsFlyer(m_item);
}

bool Counter::IsAirborne() const
{
    return IsFlyer(m_item) && !HasStatus(OnGround);
}

void Counter::TurnClockwise()
{
    m_facing = m_facing.Clockwise();
    ClearStatus(HullDown);
}

void Counter::TurnCounterClockwise()
{
    m_facing = m_facing.CounterClockwise();
    ClearStatus(HullDown);
}

void Counter::TurnAbout()
{
    m_facing = m_facing.Opposite();
    ClearStatus(HullDown);
}

bool Counter::SetStatus(std::uint32_t mask)
{
    // One low-byte bit refuses the whole mask: 0x201 on a weapon sets neither OnGround nor Hidden,
    // since 0x1 would alter the load index.
    if (IsWeapon() && (mask & kLoadIndexBits))
        return false;
    m_status |= mask;
    return true;
}

bool Counter::ClearStatus(std::uint32_t mask)
{
    if (IsWeapon() && (mask & kLoadIndexBits))
        return false;
    m_status &= ~mask;
    return true;
}

bool Counter::HasStatus(std::uint32_t mask) const
{
    if (IsWeapon() && (mask & kLoadIndexBits))
        return false;
    return (m_status & mask) != 0;
}

void Counter::SetLoadIndex(int index)
{
    // There is no kind test here, so on a unit this would overwrite the flags OnGround to
    // UnderFire. Only the low byte of the index is kept: 256 selects load 0.
    m_status = (m_status & ~kLoadIndexBits) | (static_cast<std::uint32_t>(index) & kLoadIndexBits);
}

void Counter::SetAIFireRange(int range)
{
    const int held = range < 0 ? 0 : range > 15 ? 15 : range;
    // The old four bits are cleared first, or ranges would mix: 15 followed by 5 gives 0x1400000,
    // not 0x3C00000.
    m_status = (m_status & ~static_cast<std::uint32_t>(FireRangeBits)) | (static_cast<std::uint32_t>(held) << 22);
}

bool Counter::Read(std::istream& in, const OrderOfBattle& order, int version, std::string* error)
{
    int id = -1;
    if (!(in >> id))
        return false;
    Item* found = order.FindById(id);
    if (!found || !found->IsUnit())
        return false;

    // The cast rests on the IsUnit test above. When version is 13 or less, status2 and timer keep
    // their default of 0.
    Counter counter(static_cast<UnitItem*>(found));
    int facing = Direction::Up;
    int slot = Direction::Up;
    if (!(in >> facing))
        return false;
    if (version > 1 && !(in >> slot))
        return false;
    in >> counter.m_strength >> counter.m_condition >> counter.m_spent >> UnsignedField(counter.m_status);
    if (version > 13)
        in >> UnsignedField(counter.m_status2) >> counter.m_timer;
    if (!in || !Direction::IsDirectionValue(facing) || !Direction::IsDirectionValue(slot))
        return false;
    const struct
    {
        const char* field;
        int value;
        int bound;
    } values[] = {
        {"strength", counter.m_strength, kMaxStrength},
        {"condition", counter.m_condition, kMaxCondition},
        {"spent", counter.m_spent, kMaxSpent},
        {"timer", counter.m_timer, kMaxTimer},
    };
    for (const auto& v : values)
    {
        if (v.value < 0 || v.value > v.bound)
        {
            if (error)
                *error = std::string("unit ") + std::to_string(id) + ": " + v.field + ' ' + std::to_string(v.value) +
                         " is not 0 to " + std::to_string(v.bound);
            return false;
        }
    }
    counter.m_facing = facing;
    counter.m_slot = slot;
    // Refused for a weapon, so a load index that contains bit 0x10, such as 16, survives loading.
    counter.ClearStatus(Assaulting);
    // This follows the bounds test: with a crew of 4, a strength of 6 becomes 4, but 10000 has
    // already failed the read.
    if (const VehicleType* type = counter.m_item->GetVehicleType(); type && type->crew < counter.m_strength)
        counter.m_strength = type->crew;
    *this = counter;
    return true;
}

bool Counter::Write(std::ostream& out) const
{
    // The order must match Read, which takes all nine fields only for versions above 13.
    out << (m_item ? m_item->Id() : -1) << ' ' << m_facing.Value() << ' ' << m_slot.Value() << ' ' << m_strength << ' '
        << m_condition << ' ' << m_spent << ' ' << m_status << ' ' << m_status2 << ' ' << m_timer;
    return static_cast<bool>(out);
}
