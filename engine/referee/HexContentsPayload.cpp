/*
 * Parses one hex's contents into members of its own, then judges them against the battle without
 * changing it. Read has to come first, since Violation looks the objective up by the coordinates
 * Read stored. Read refuses only a hex off the map, a negative count and input that does not
 * parse; limits and undefined bits are left to Violation, which returns a fixed text for the first
 * broken rule.
 */
#include "HexContentsPayload.h"

#include "Control.h"
#include "Item.h"
#include "UnitItem.h"

#include <istream>

namespace
{

constexpr int kMaxCondition = 100;

// Every hex flag bit the battle defines.
constexpr std::uint32_t kHexFlagBits = HexImpassable | HexObstacles | HexBoobyTrap | HexApMine | HexTankMine |
                                       HexImproved | HexTrench | HexBunker | HexPillbox | HexDestroyedTerrain |
                                       HexCratered | HexBarriers | HexCave | HexGrappling | HexLit | HexTellerMine |
                                       HexSewer | HexTunnel | HexFlameMine | HexGas | HexLitInfrared;

// Every bit of a counter's status word (a weapon's load index included).
constexpr std::uint32_t kStatusBits =
    Counter::OnGround | Counter::Pinned | Counter::Demoralized | Counter::Fixed | Counter::Assaulting |
    Counter::Acted | Counter::Hovering | Counter::UnderFire | Counter::Reported | Counter::Hidden |
    Counter::Disrupted | Counter::OutOfCommand | Counter::Destroyed | Counter::Immobile | Counter::OpponentMarkA |
    Counter::OpponentMarkB | Counter::HoldFire | Counter::Charging | Counter::GasMask | Counter::Vulnerable |
    Counter::SetUp | Counter::OpponentMarkC | Counter::FireRangeBits | Counter::MakingSmoke | Counter::Diving |
    Counter::Civilian | Counter::HullDown | Counter::kLoadIndexBits;
constexpr std::uint32_t kStatus2Bits = Counter::TimerArmed;

// The most a counter of the unit can hold. Pieces of one weapon type join
// whatever counter of that type they reach, so a weapon counter may hold
// every piece of its type in the order of battle.
long long StrengthLimit(const Control& engine, const UnitItem& unit)
{
    const WeaponType* type = unit.GetWeaponType();
    if (unit.Kind() != KindWeapon || !type)
        return unit.Strength();
    List<Item*> items;
    engine.Order().FindByName("", items);
    // Summed as long long so that many large strengths cannot overflow. With units of 4, 6 and 2
    // pieces of one type, a counter of any of them may hold 12.
    long long limit = 0;
    for (const ListNode<Item*>* n = items.First(); n; n = n->next)
        if (n->value && n->value->IsUnit() && n->value->Kind() == KindWeapon &&
            static_cast<const UnitItem*>(n->value)->GetWeaponType() == type)
            limit += static_cast<const UnitItem*>(n->value)->Strength();
    // The unit's own strength is the floor, whatever the search found.
    return limit > unit.Strength() ? limit : unit.Strength();
}

} // namespace

// A false return can leave the members partly filled, so they are of use only after true.
bool HexContentsPayload::Read(std::istream& in, const Control& engine, int x, int y)
{
    if (!engine.Contains(x, y))
        return false;
    m_x = x;
    m_y = y;
    m_counters.Clear();
    int count = 0;
    if (!(in >> count) || count < 0)
        return false;
    for (int i = 0; i < count; ++i)
    {
        Counter counter;
        if (!counter.Read(in, engine.Order(), engine.Version()))
            return false;
        m_counters.Append(counter);
    }
    // Points and smoke start from the battle's own values because older formats do not carry them:
    // up to version 5 the points stay as they are here, and below version 4 the smoke does too.
    m_points = engine.ObjectiveAt(x, y).points;
    m_smoke = engine.Smoke(x, y);
    if (!(in >> m_spotted[0] >> m_spotted[1] >> m_owner))
        return false;
    if (engine.Version() > 5 && !(in >> m_points))
        return false;
    // The order of the reads is the format: spotted values, owner, points, flags, smoke.
    if (!(in >> m_flags))
        return false;
    if (engine.Version() >= 4 && !(in >> m_smoke))
        return false;
    return true;
}

const char* HexContentsPayload::CounterViolation(const Control& engine, const Counter& counter)
{
    const UnitItem* unit = counter.GetItem();
    // Tested first because the strength limit below needs a unit to work from.
    if (!unit)
        return "a counter names no unit of the battle";
    if (counter.Strength() < 0 || counter.Strength() > StrengthLimit(engine, *unit))
        return "a counter's strength lies outside what its unit holds";
    if (counter.Condition() < 0 || counter.Condition() > kMaxCondition)
        return "a counter's condition lies outside 0 to 100";
    if ((counter.StatusWord() & ~kStatusBits) != 0 || (counter.Status2Word() & ~kStatus2Bits) != 0)
        return "a counter carries a status bit the battle does not define";
    return nullptr;
}

const char* HexContentsPayload::Violation(const Control& engine) const
{
    for (const ListNode<Counter>* n = m_counters.First(); n; n = n->next)
        if (const char* why = CounterViolation(engine, n->value))
            return why;
    if ((m_flags & ~kHexFlagBits) != 0)
        return "a hex flag bit the battle does not define";
    // -1 passes as well; it is the value the owner has before anything is read.
    if (m_owner < -1 || m_owner >= NationalityCount)
        return "an objective owner the battle does not define";
    return PointsViolation(engine.ObjectiveAt(m_x, m_y), m_points);
}

const char* HexContentsPayload::PointsViolation(const Objective& objective, int points)
{
    // Widened so that neither the negation nor the difference below can overflow an int.
    const long long now = objective.points;
    switch (objective.type)
    {
    case Objective::None:
        return points != now ? "objective points on a hex without an objective" : nullptr;
    case Objective::Held:
        return points != now ? "objective points other than the objective's" : nullptr;
    // From 20 the points may stay 20 or become -20; from -20 only -20 passes, so a taken objective
    // cannot turn back.
    case Objective::Capture:
        // Taken, the objective's points turn negative.
        return points != now && !(now >= 1 && points == -now) ? "objective points other than the objective's"
                                                                 : nullptr;
    // From 30, 30, 40 and 50 pass, while 35 and 20 are refused.
    case Objective::Collateral:
        // Damage adds ten points at a time.
        return points < now || (points - now) % 10 != 0 ? "objective points other than damage adds" : nullptr;
    case Objective::Exit:
        // The units that leave the map add their points.
        return points < now ? "objective points below what has left by the exit" : nullptr;
    // A type outside the cases above is refused even when its points are unchanged.
    default:
        return "objective points on a hex without an objective";
    }
}
