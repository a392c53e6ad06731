/*
 * Picks single-unit moves for a computer-run side that is neither the attacker nor has an exit of
 * its own, from turn 3 on. The first successful request after a reset builds a plan: hexes are
 * scored, units are marked to garrison objectives or to stay in the fight, and the rest are listed
 * as free. Each later request takes free units from the end of that list and steps one uphill to a
 * better-scored neighbour. The action-done mark on the counters is the shared state that ties the
 * building steps together, so their order matters. The last functions separately find the
 * objective closest to a formation.
 */
#include "AIPlan.h"

#include "AIAssignment.h"
#include "GameNames.h"
#include "HexGeometry.h"
#include "Item.h"
#include "LoadType.h"
#include "Objective.h"
#include "Reinforcement.h"
#include "UnitItem.h"
#include "VehicleType.h"
#include "WeaponType.h"

#include <deque>
#include <vector>

namespace
{

// The order settles ties: MoveFreeUnit takes a later side only if its value is strictly higher.
constexpr Direction kSides[6] = {Direction::Up, Direction::UpR, Direction::DnR,
                                 Direction::Dn, Direction::DnL, Direction::UpL};

// Hex flags of fortified ground and of obstacles and mines.
constexpr std::uint32_t kFortificationFlags = 0x11E0;
constexpr std::uint32_t kObstacleFlags = 0x4801E;
// Pinned, demoralised, fixed, charging and committed.
constexpr std::uint32_t kNotFree = 0x20000E | Counter::Charging;
// Fixed guns and radios.
constexpr std::uint32_t kFirePositionWeapons = 0x1040;

int SideOfCounter(const Counter& counter)
{
    const UnitItem* item = counter.GetItem();
    return item ? SideOfNationality(item->Nationality()) : -1;
}

// Either side may be the holder. An objective whose owner belongs to neither side does not count,
// nor do exits.
bool IsHeldObjective(const Objective& objective)
{
    return objective.type != Objective::None && objective.type != Objective::Exit &&
           IsSide(SideOfNationality(objective.owner));
}

} // namespace

AIPlan::AIPlan()
{
    // A one-cell grid stands in until a plan sizes it to the map. Readers must therefore ask
    // Contains first, as HexValueAt and MoveFreeUnit do.
    m_value.Size(1, 1, 0);
}

AIPlan::~AIPlan() = default;
AIPlan::AIPlan(AIPlan&&) noexcept = default;
AIPlan& AIPlan::operator=(AIPlan&&) noexcept = default;

// --- Chain steps ---------------------------------------------------------------------

void AIPlan::ResetPlan(bool all)
{
    // Clearing this flag is what makes the next NextAction rebuild; the lists go with it so that
    // no entry outlives the plan it came from.
    m_planBuilt = false;
    m_objectives.clear();
    m_weak.clear();
    m_free.clear();
    // A partial reset keeps the side and the hex values, so HexValueAt goes on answering from the
    // last plan until the next one is built.
    if (all)
    {
        m_planSide = -1;
        m_value.Size(1, 1, 0);
    }
}

bool AIPlan::StartScenario(std::istream& in, std::uint32_t ruleFlags)
{
    // The plan is dropped before the base class reads anything, so it is gone even when the
    // reading fails.
    ResetPlan(true);
    return AIAction::StartScenario(in, ruleFlags);
}

bool AIPlan::ReadScenarioFile(std::istream& in, bool upgrade)
{
    ResetPlan(true);
    return AIAction::ReadScenarioFile(in, upgrade);
}

bool AIPlan::ReadBattleFile(std::istream& in)
{
    ResetPlan(true);
    return AIAction::ReadBattleFile(in);
}

String AIPlan::BeginPhase(List<ArrivalNotice>& arrivals, List<int>& releases, List<int>& withdrawals,
                          List<HexPos>& hexes)
{
    // The map stays the same between phases, so the partial reset is enough here.
    ResetPlan(false);
    return AIAction::BeginPhase(arrivals, releases, withdrawals, hexes);
}

void AIPlan::Reset()
{
    ResetPlan(true);
    AIAction::Reset();
}

// --- The plan's moves ------------------------------------------------------------------------

bool AIPlan::NextAction(AIActionRecord& record)
{
    record = AIActionRecord();
    m_planSide = Side();
    // These early returns leave m_planBuilt alone, so the conditions are tested afresh on each
    // call.
    if (!IsSide(m_planSide) || AIControl(m_planSide) == 0 || TurnNumber() <= 2)
        return false;
    if (!m_planBuilt)
    {
        EnsureAssignment();
        if (IsAttacker() || HasOwnExit())
            return false;
        BuildPlan(m_planSide);
        m_planBuilt = true;
    }
    // A unit that yields a move stays at the end of the list. On the next call it is looked for at
    // its old hex; if it has left, MoveFreeUnit fails and the entry is dropped.
    while (!m_free.empty())
    {
        if (MoveFreeUnit(static_cast<int>(m_free.size()) - 1, record))
            return true;
        m_free.pop_back();
    }
    return false;
}

// Lets a caller give up on the unit last offered. Without it, a proposed move that was not carried
// out could be offered again, since NextAction removes only units that yield no move.
void AIPlan::PassOverFreeUnit()
{
    if (!m_free.empty())
        m_free.pop_back();
}

bool AIPlan::MoveFreeUnit(int n, AIActionRecord& record)
{
    if (n < 0 || n >= static_cast<int>(m_free.size()))
        return false;
    // The chance of moving grows with the turn: a draw of 0.6 fails on turn 3, where the limit is
    // 0.5, but passes on turn 4, where it is about 0.67. A unit that fails is dropped by
    // NextAction for the rest of the plan.
    if (RandomFraction() > TurnNumber() / 6.0)
        return false;
    const FreeUnit& entry = m_free[static_cast<std::size_t>(n)];
    const HexPos hex = entry.hex;
    if (!Contains(hex.x, hex.y) || !m_value.Contains(hex.x, hex.y))
        return false;
    // Counts stack positions from 1 and advances over skipped counters too, because the selection
    // and the record name the unit by its place in the whole stack.
    int p = 1;
    for (const ListNode<Counter>* node = StackAt(hex.x, hex.y).First(); node; node = node->next, ++p)
    {
        const Counter& c = node->value;
        if (!c.GetItem() || c.GetItem()->Id() != entry.itemId || VehicleHas(c, VehicleType::Helicopter))
            continue;
        // Starting from the unit's own hex means it stays put unless a neighbour is strictly
        // better, which also keeps it from drifting over level ground.
        int best = m_value(hex.x, hex.y);
        HexPos destination;
        for (Direction d : kSides)
        {
            int nx = -1, ny = -1;
            if (Neighbour(d, hex.x, hex.y, nx, ny) && m_value(nx, ny) > best)
            {
                best = m_value(nx, ny);
                destination = HexPos(nx, ny);
            }
        }
        if (!destination.IsSet())
            return false;
        const Selection mover(hex, {p});
        if (!CanMoveUnits(destination, mover))
            return false;
        record.move = true;
        record.fire = false;
        record.from = hex;
        record.to = destination;
        record.counter = p;
        return true;
    }
    return false;
}

// --- Building the plan ---------------------------------------------------------------------------

void AIPlan::SizeGrids()
{
    // Every cell must start at Far, because FillProximity only ever lowers a distance.
    m_proximity.Size(Width(), Height(), Far);
    m_value.Size(Width(), Height(), 0);
}

int AIPlan::Proximity(int x, int y) const
{
    return m_proximity.Contains(x, y) ? m_proximity(x, y) : Far;
}

int AIPlan::HexValueAt(int x, int y) const
{
    return m_value.Contains(x, y) ? m_value(x, y) : EnemyHexValue;
}

// Old marks are cleared first, since Garrison skips marked units. Proximity must be filled before
// CommitEngaged reads it, and free units are listed last, when garrisons and engaged units have
// been marked.
void AIPlan::BuildPlan(int side)
{
    m_planSide = side;
    m_objectives.clear();
    m_weak.clear();
    m_free.clear();
    ClearActionMarks();
    SizeGrids();
    FillProximity(side);
    FillValues(side);
    ListObjectives(side);
    for (const PlanObjective& objective : m_objectives)
    {
        if (objective.owner != side)
            continue;
        int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        // The square only bounds the search; the distance test below trims it to the hexes within
        // 3 steps.
        ClampSquare(objective.hex.x, objective.hex.y, 3, x0, x1, y0, y1);
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y)
            {
                if (HexDistance(objective.hex.x, objective.hex.y, x, y) > 3)
                    continue;
                const HexPos hex(x, y);
                const bool centre = hex == objective.hex;
                const bool works = HasHexFlags(x, y, kFortificationFlags);
                // Units wanted by threat: at 0, one on the objective; at 1, two there and one on
                // each fortified hex nearby; at 2, three on each of these. Other hexes need none.
                int needed = 0;
                if (objective.threat == 0)
                    needed = centre ? 1 : 0;
                else if (objective.threat == 1)
                    needed = centre ? 2 : (works ? 1 : 0);
                else
                    needed = centre || works ? 3 : 0;
                if (needed == 0)
                    continue;
                // Nearby objectives can share hexes, so one already listed as weak is neither
                // tried again nor listed twice.
                bool weak = false;
                for (const HexPos& w : m_weak)
                    weak = weak || w == hex;
                if (!weak && !Garrison(side, hex, needed))
                    m_weak.push_back(hex);
            }
    }
    CommitEngaged(side);
    ListFreeUnits(side);
}

// A breadth-first search from all enemy hexes at once. The queue hands out hexes in order of
// distance, so the first value a hex gets is its shortest. Hexes past the reach keep Far, as does
// the whole map if there is no enemy hex.
void AIPlan::FillProximity(int side)
{
    const int enemy = OtherSide(side);
    std::deque<HexPos> queue;
    for (int x = 0; x < Width(); ++x)
        for (int y = 0; y < Height(); ++y)
            if (IsSide(enemy) && HexSide(x, y) == enemy)
            {
                m_proximity(x, y) = 0;
                queue.push_back(HexPos(x, y));
            }
    // Steps from the nearest enemy hex, as far as the reach.
    while (!queue.empty())
    {
        const HexPos at = queue.front();
        queue.pop_front();
        const int v = m_proximity(at.x, at.y);
        if (v > ProximityReach - 1)
            continue;
        for (Direction d : kSides)
        {
            int nx = -1, ny = -1;
            if (Neighbour(d, at.x, at.y, nx, ny) && m_proximity(nx, ny) > v + 1)
            {
                m_proximity(nx, ny) = v + 1;
                queue.push_back(HexPos(nx, ny));
            }
        }
    }
}

// Scores a hex before any spreading. A fortified hex with a team of strength 6 that sees an enemy
// scores 50 - 12 + 100 = 138, and 158 if it is also a held objective.
int AIPlan::HexValue(int side, HexPos hex)
{
    const int enemy = OtherSide(side);
    if ((IsSide(enemy) && HexSide(hex.x, hex.y) == enemy) || HasHexFlags(hex.x, hex.y, kObstacleFlags))
        return EnemyHexValue;
    int value = HasHexFlags(hex.x, hex.y, kFortificationFlags) ? 50 : 0;
    int strength = 0;
    for (const ListNode<Counter>* n = StackAt(hex.x, hex.y).First(); n; n = n->next)
    {
        const Counter& c = n->value;
        if (!c.GetItem() || SideOfCounter(c) != side)
            continue;
        if (IsTeam(c))
            strength += c.Strength();
        else if (IsLeader(c))
            strength += 1;
        else if (c.IsVehicle())
        {
            const VehicleType* type = VehicleOf(c);
            if (type && type->crew > 0)
                strength += 5;
        }
    }
    // Own strength counts against a hex, so ground already well manned draws fewer units.
    value -= 2 * strength;
    if (SeesEnemyUnit(hex, 5))
        value += 100;
    if (IsHeldObjective(ObjectiveAt(hex.x, hex.y)))
        value += 20;
    return value;
}

void AIPlan::FillValues(int side)
{
    std::vector<HexPos> work;
    for (int x = 0; x < Width(); ++x)
        for (int y = 0; y < Height(); ++y)
        {
            m_value(x, y) = HexValue(side, HexPos(x, y));
            if (m_value(x, y) > 0)
                work.push_back(HexPos(x, y));
        }
    // Good ground lends its neighbours its value less 5, as far as that stays
    // good; cells of the enemy and its obstacles take nothing. Values only
    // rise, so the spreading ends.
    while (!work.empty())
    {
        // The value is read when the hex is taken, not when it was added, so a hex raised again in
        // the meantime spreads its latest value. The order of work does not change the result.
        const HexPos at = work.back();
        work.pop_back();
        const int v = m_value(at.x, at.y);
        // A hex worth 100 gives 95, 90 and so on outwards; the one at 50 still passes on 45, which
        // goes no further.
        if (v < 50)
            continue;
        for (Direction d : kSides)
        {
            int nx = -1, ny = -1;
            if (!Neighbour(d, at.x, at.y, nx, ny))
                continue;
            const int there = m_value(nx, ny);
            // The lower limit shuts out enemy and obstacle hexes only as long as EnemyHexValue
            // lies below -499.
            if (there < v - 5 && there >= -499)
            {
                m_value(nx, ny) = v - 5;
                work.push_back(HexPos(nx, ny));
            }
        }
    }
}

int AIPlan::EnemyValueWithin(int side, HexPos hex, int range) const
{
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    ClampSquare(hex.x, hex.y, range, x0, x1, y0, y1);
    int sum = 0;
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y)
        {
            if (HexDistance(hex.x, hex.y, x, y) > range)
                continue;
            // Weapons are left out of the sum, and anything not of the given side is counted.
            for (const ListNode<Counter>* n = StackAt(x, y).First(); n; n = n->next)
                if (n->value.GetItem() && !n->value.IsWeapon() && SideOfCounter(n->value) != side)
                    sum += AIAssignment::UnitValue(n);
        }
    return sum;
}

void AIPlan::ListObjectives(int side)
{
    for (int x = 0; x < Width(); ++x)
        for (int y = 0; y < Height(); ++y)
        {
            const Objective& objective = ObjectiveAt(x, y);
            if (!IsHeldObjective(objective))
                continue;
            // A sum of 200 gives threat 0, 201 to 400 gives 1, and more gives 2. The sum is taken
            // against the planning side even for objectives the other side holds, which BuildPlan
            // then passes over.
            const int threat = EnemyValueWithin(side, HexPos(x, y), 4);
            m_objectives.push_back({HexPos(x, y), SideOfNationality(objective.owner),
                                    threat <= 200 ? 0 : threat <= 400 ? 1 : 2});
        }
}

// Reserves the strongest unmarked units one by one by marking them, so no unit serves two needs.
// If they run out it returns false, but those already marked stay marked and still hold the hex.
bool AIPlan::Garrison(int side, HexPos hex, int needed)
{
    for (int i = 0; i < needed; ++i)
    {
        ListNode<Counter>* strongest = nullptr;
        int best = 0;
        for (ListNode<Counter>* n = StackAt(hex.x, hex.y).First(); n; n = n->next)
        {
            const Counter& c = n->value;
            if (!c.GetItem() || c.IsWeapon() || SideOfCounter(c) != side || c.HasStatus(ActionDoneMark))
                continue;
            const int value = AIAssignment::UnitValue(n);
            // The null test lets the first candidate in even if its value is 0.
            if (!strongest || value > best)
            {
                strongest = n;
                best = value;
            }
        }
        if (!strongest)
            return false;
        strongest->value.SetStatus(ActionDoneMark);
    }
    return true;
}

void AIPlan::CommitEngaged(int side)
{
    for (int x = 0; x < Width(); ++x)
        for (int y = 0; y < Height(); ++y)
        {
            if (HexSide(x, y) != side)
                continue;
            List<Counter>& stack = StackAt(x, y);
            // Close to the enemy or in sight of one, the whole stack is kept in place; the finer
            // tests below are for quieter hexes.
            if (Proximity(x, y) < 5 || SeesEnemyUnit(HexPos(x, y), 15))
            {
                for (ListNode<Counter>* n = stack.First(); n; n = n->next)
                    if (n->value.GetItem() && !n->value.IsWeapon())
                        n->value.SetStatus(ActionDoneMark);
                continue;
            }
            bool radio = false;
            // One radio anywhere in the stack is enough to hold every leader in it.
            for (const ListNode<Counter>* n = stack.First(); n; n = n->next)
                radio = radio || (n->value.IsWeapon() && WeaponHas(n->value, WeaponType::Radio));
            for (ListNode<Counter>* n = stack.First(); n; n = n->next)
            {
                Counter& c = n->value;
                if (!c.GetItem() || c.IsWeapon())
                    continue;
                const int range = c.AIFireRange();
                bool holds = (range >= 1 && range <= 9) || (IsLeader(c) && radio);
                // Weapons follow their carrier in the stack, so the walk ends at the first counter
                // that is not a weapon.
                for (const ListNode<Counter>* w = n->next; w && w->value.IsWeapon() && !holds; w = w->next)
                {
                    const WeaponType* type = WeaponOf(w->value);
                    if (!type)
                        continue;
                    if (type->HasFlag(kFirePositionWeapons))
                        holds = true;
                    for (const ListNode<LoadType>* l = type->loads.First(); l && !holds; l = l->next)
                        holds = l->value.HasFlag(LoadType::IndirectFire) && l->value.lethality > 40;
                }
                if (holds)
                    c.SetStatus(ActionDoneMark);
            }
        }
}

void AIPlan::ListFreeUnits(int side)
{
    for (int x = 0; x < Width(); ++x)
        for (int y = 0; y < Height(); ++y)
            for (const ListNode<Counter>* n = StackAt(x, y).First(); n; n = n->next)
            {
                const Counter& c = n->value;
                // Vehicles are not listed, so the plan moves only teams and leaders. The item's id
                // is kept rather than a pointer or position, as the stack may change before
                // MoveFreeUnit looks the unit up.
                if (c.GetItem() && SideOfCounter(c) == side && (IsTeam(c) || IsLeader(c)) && !c.HasStatus(kNotFree))
                    m_free.push_back({HexPos(x, y), c.GetItem()->Id()});
            }
}

// --- Objectives of formations --------------------------------------------------------------------

HexPos AIPlan::FormationCentreOfAll(const Item* formation) const
{
    if (!formation)
        return HexPos();
    long long columns = 0;
    long long rows = 0;
    long long count = 0;
    // On the map each hex counts once however many of the formation's units it holds, while
    // arriving units below count one by one at their entry hex.
    for (int x = 0; x < Width(); ++x)
        for (int y = 0; y < Height(); ++y)
            if (!StackAt(x, y).IsEmpty() && HexHasFormationUnit(x, y, formation))
            {
                columns += x;
                rows += y;
                ++count;
            }
    for (const ListNode<Reinforcement>* r = Reinforcements().First(); r; r = r->next)
    {
        const ReinforcementGroup& group = r->value;
        if (!Contains(group.entry.x, group.entry.y))
            continue;
        for (const ListNode<Counter>* c = group.counters.First(); c; c = c->next)
            if (c->value.GetItem() && formation->Contains(c->value.GetItem()))
            {
                columns += group.entry.x;
                rows += group.entry.y;
                ++count;
            }
    }
    if (count == 0)
        return HexPos();
    // Hexes (2,4) and (5,4) with two arrivals at (10,8) give 27 / 4 and 24 / 4, so (6,6);
    // fractions are cut off. The centre need not hold any unit.
    return HexPos(static_cast<int>(columns / count), static_cast<int>(rows / count));
}

// Considers objectives held by either side. The result is unset if the formation has no unit on
// the map or arriving on it, or if no objective is held.
HexPos AIPlan::NearestObjective(const Item* formation) const
{
    const HexPos centre = FormationCentreOfAll(formation);
    if (!centre.IsSet())
        return HexPos();
    HexPos nearest;
    int best = 0;
    for (int x = 0; x < Width(); ++x)
        for (int y = 0; y < Height(); ++y)
        {
            if (!IsHeldObjective(ObjectiveAt(x, y)))
                continue;
            const int d = HexDistance(centre.x, centre.y, x, y);
            // At equal distance the first found wins, which is the lowest column and then the
            // lowest row.
            if (!nearest.IsSet() || d < best)
            {
                nearest = HexPos(x, y);
                best = d;
            }
        }
    return nearest;
}
