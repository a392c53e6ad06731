/*
 * Works out the opponent's unit actions for the side to move and hands them out one per call of
 * NextAction. The stages run in a fixed order, and flags kept for the phase skip those already
 * finished: the assignment, the waypoint changes of an attacker, the pick-up of heavy weapons,
 * then demolition shots and one-hex moves. Waypoint changes and pick-ups are carried out here,
 * while shots and moves are only described in the record. The caller therefore has to play such a
 * record before asking again, since the search starts over from hex (0, 0) and reads the stacks as
 * they then stand.
 */
#include "AIAction.h"

#include "AIAssignment.h"
#include "GameNames.h"
#include "HexGeometry.h"
#include "LoadType.h"
#include "UnitItem.h"
#include "VehicleType.h"
#include "Waypoint.h"
#include "WeaponType.h"

#include <algorithm>

namespace
{

constexpr Direction kSides[6] = {Direction::Up, Direction::UpR, Direction::DnR,
                                 Direction::Dn, Direction::DnL, Direction::UpL};

// A counter without an item gives -1, so it fails the comparison with a valid side.
int SideOfCounter(const Counter& counter)
{
    const UnitItem* item = counter.GetItem();
    return item ? SideOfNationality(item->Nationality()) : -1;
}

const WeaponType* WeaponTypeOfCounter(const Counter& counter)
{
    const UnitItem* item = counter.GetItem();
    return item ? item->GetWeaponType() : nullptr;
}

// A weapon a team may carry and drop again: one that needs at most one man
// or rides on a vehicle.
bool IsLightWeapon(const Counter& counter)
{
    const WeaponType* type = WeaponTypeOfCounter(counter);
    return type && (type->crew < 2 || type->HasFlag(WeaponType::OnVehicle));
}

// Whether a light weapon of that condition is given up for a heavy weapon
// of that condition.
bool DropsFor(int heavyCondition, int lightCondition)
{
    // A heavy weapon above 49 is worth any light one. From 35 to 49 only light weapons below 75
    // go, and at 34 or less only those below 50: a heavy weapon of 40 costs a light one of 74 but
    // not one of 75.
    if (heavyCondition > 34)
        return heavyCondition > 49 || lightCondition < 75;
    return lightCondition < 50;
}

int HighestLethality(const Counter& counter)
{
    const WeaponType* type = WeaponTypeOfCounter(counter);
    // Stays 0 for a weapon without a type or loads, so TryPickUp gives up such a weapon among the
    // first.
    int best = 0;
    if (type)
        for (const ListNode<LoadType>* l = type->loads.First(); l; l = l->next)
            best = std::max(best, l->value.lethality);
    return best;
}

} // namespace

AIAction::AIAction() = default;
AIAction::~AIAction() = default;
AIAction::AIAction(AIAction&&) noexcept = default;
AIAction& AIAction::operator=(AIAction&&) noexcept = default;

// --- Chain steps ---------------------------------------------------------------------

void AIAction::ResetActionFlags(bool all)
{
    // Clearing the done flags reopens the stages, and clearing m_assignmentDone makes the next
    // NextAction size up the battle again.
    m_stepUpDone = false;
    m_holdUpDone = false;
    m_pickUpDone = false;
    m_oneHexDone = false;
    m_assignmentDone = false;
    m_attacker = false;
    if (all)
        m_ownExit = false;
    // A refusal holds for one phase only. The entries are plain item pointers, so they also have
    // to go before a load can replace the items they name.
    m_refused.clear();
}

bool AIAction::StartScenario(std::istream& in, std::uint32_t ruleFlags)
{
    ResetActionFlags(false);
    return AIMove::StartScenario(in, ruleFlags);
}

bool AIAction::ReadScenarioFile(std::istream& in, bool upgrade)
{
    ResetActionFlags(false);
    return AIMove::ReadScenarioFile(in, upgrade);
}

bool AIAction::ReadBattleFile(std::istream& in)
{
    ResetActionFlags(false);
    return AIMove::ReadBattleFile(in);
}

String AIAction::BeginPhase(List<ArrivalNotice>& arrivals, List<int>& releases, List<int>& withdrawals,
                            List<HexPos>& hexes)
{
    ResetActionFlags(true);
    return AIMove::BeginPhase(arrivals, releases, withdrawals, hexes);
}

void AIAction::Reset()
{
    ResetActionFlags(true);
    AIMove::Reset();
}

// --- The actions of a phase ---------------------------------------------------------------

void AIAction::EnsureAssignment()
{
    // The assignment object lives only for this call. Its answers are kept, so the role of the
    // side stays the same through the phase however the battle shifts.
    if (m_assignmentDone)
        return;
    const AIAssignment assignment(*this, Side());
    m_attacker = assignment.IsAttacker();
    m_ownExit = assignment.HasOwnExit();
    m_assignmentDone = true;
}

// A mark should spare a team only within the stage that set it. One left over would make
// IsOneHexCandidate, HoldUpOrders and StepUpOrders pass over the counter.
void AIAction::ClearActionMarks()
{
    for (int x = 0; x < Width(); ++x)
        for (int y = 0; y < Height(); ++y)
            for (ListNode<Counter>* n = StackAt(x, y).First(); n; n = n->next)
                n->value.ClearStatus(ActionDoneMark);
}

bool AIAction::NextAction(AIActionRecord& record)
{
    // Reset first, so that a false return leaves an empty record and no field of an earlier action
    // carries over.
    record = AIActionRecord();
    const int side = Side();
    if (!IsSide(side))
        return false;
    EnsureAssignment();

    if (!m_holdUpDone)
    {
        // Set for a defender too: the role is fixed for the phase, so there is nothing to come
        // back for.
        m_holdUpDone = true;
        if (m_attacker)
            for (int x = 0; x < Width(); ++x)
                for (int y = 0; y < Height(); ++y)
                    if (HexSide(x, y) == side)
                        HoldUpOrders(side, HexPos(x, y));
    }
    if (!m_stepUpDone)
    {
        m_stepUpDone = true;
        if (m_attacker)
            for (int x = 0; x < Width(); ++x)
                for (int y = 0; y < Height(); ++y)
                    if (HexSide(x, y) == side)
                        StepUpOrders(side, HexPos(x, y));
    }

    // The stage stays open while a call changes something: such a call returns before m_pickUpDone
    // is set, and the next one searches the whole map again. A search that changes no hex closes
    // it.
    if (!m_pickUpDone)
    {
        const bool picked = PickUpHeavyWeapons(side);
        // Weapons dropped for a gun the team could not then take up change
        // the hex all the same: that too is an action to play.
        if (!m_pickUpChanged.empty())
        {
            // One record can name several hexes: those where weapons were dropped in vain before
            // the search reached the hex that succeeded.
            record.changed.swap(m_pickUpChanged);
            m_pickUpChanged.clear();
            return true;
        }
        if (picked)
            return true;
        m_pickUpDone = true;
        ClearActionMarks();
    }

    if (!m_oneHexDone)
    {
        for (int x = 0; x < Width(); ++x)
            for (int y = 0; y < Height(); ++y)
            {
                const HexPos hex(x, y);
                int p = 1;
                // p is the 1-based stack position and counts weapons as well, because NodeAt and
                // the record address counters that way.
                for (ListNode<Counter>* n = StackAt(x, y).First(); n; n = n->next, ++p)
                {
                    if (!IsOneHexCandidate(side, n))
                        continue;
                    // Shots are tried before the move, so a team clears an obstacle beside it
                    // before it walks on.
                    for (Direction d : kSides)
                    {
                        int nx = -1, ny = -1;
                        if (!Neighbour(d, x, y, nx, ny) || HexSide(nx, ny) == side ||
                            !HasHexFlags(nx, ny, ObstacleFlags))
                            continue;
                        if (DemolishHex(hex, HexPos(nx, ny), p, record))
                            return true;
                    }
                    if (MoveOneHex(side, hex, p, record))
                        return true;
                    // Only a team that can neither shoot nor move is marked. One that gave a
                    // record stays unmarked and is asked again at the next call, so it can go on
                    // until its weapons' allowance or its path gives out.
                    n->value.SetStatus(ActionDoneMark);
                }
            }
        m_oneHexDone = true;
        ClearActionMarks();
    }
    return false;
}

bool AIAction::IsOneHexCandidate(int side, const ListNode<Counter>* node) const
{
    const Counter& c = node->value;
    if (!IsTeam(c) || SideOfCounter(c) != side || c.HasStatus(ActionDoneMark))
        return false;
    const Waypoint* waypoint = FirstWaypointOfFormation(c.GetItem());
    if (!waypoint || waypoint->step != 1 || (waypoint->flags & 1u) != 0)
        return false;
    // The weapons a team carries are the nodes right behind it in the stack, up to the first
    // counter that is not a weapon.
    for (const ListNode<Counter>* w = node->next; w && w->value.IsWeapon(); w = w->next)
    {
        const WeaponType* type = WeaponTypeOfCounter(w->value);
        if (!type)
            continue;
        // A value above 63 means that a bit of 64 or higher is set, whatever the lower bits say.
        // One such load on one weapon is enough.
        for (const ListNode<LoadType>* l = type->loads.First(); l; l = l->next)
            if (l->value.flags > 63)
                return true;
    }
    return false;
}

bool AIAction::DemolishHex(HexPos hex, HexPos target, int team, AIActionRecord& record)
{
    const ListNode<Counter>* leader = NodeAt(hex, team);
    if (!leader)
        return false;
    // The first carried weapon stands right behind the team: with the team at position 3, its
    // second weapon is counter 5.
    int p = team + 1;
    for (const ListNode<Counter>* w = leader->next; w && w->value.IsWeapon(); w = w->next, ++p)
    {
        // A weapon with no allowance left is passed over and the team's next one is tried, so one
        // team can fire several weapons over several calls.
        if (Allowance(w->value) - w->value.Spent() <= 0 || !CanClearObstacle(w, hex, target))
            continue;
        record.fire = true;
        record.move = false;
        record.from = hex;
        record.to = target;
        record.counter = p;
        return true;
    }
    return false;
}

void AIAction::PathFor(HexPos hex, const Selection& movers, HexPos target, List<HexPos>& path)
{
    SeekPath(hex, target, movers, path);
}

bool AIAction::MoveOneHex(int, HexPos hex, int team, AIActionRecord& record)
{
    const ListNode<Counter>* node = NodeAt(hex, team);
    if (!node || !node->value.GetItem())
        return false;
    const Waypoint* waypoint = FirstWaypointOfFormation(node->value.GetItem());
    if (!waypoint || waypoint->step > TurnNumber() || (waypoint->flags & 1u) != 0 ||
        !Contains(waypoint->hex.x, waypoint->hex.y))
        return false;
    const Selection mover(hex, {team});
    List<HexPos> path;
    PathFor(hex, mover, waypoint->hex, path);
    // The path includes its start, so fewer than two entries leave no step to take. Otherwise the
    // second entry is the hex to move to.
    if (path.Count() < 2)
        return false;
    const HexPos next = path.First()->next->value;
    if (!CanMoveUnits(next, mover))
        return false;
    record.move = true;
    record.fire = false;
    record.from = hex;
    record.to = next;
    record.counter = team;
    return true;
}

// --- Orders -------------------------------------------------------------------------------------

Waypoint* AIAction::EditableWaypoint(const Waypoint* waypoint)
{
    // Waypoint queries give out const pointers. Finding the same address in the script's own list
    // gives write access without a cast, and null for a waypoint that is not in the current
    // script.
    for (ListNode<Waypoint>* n = CurrentScript().waypoints.First(); n; n = n->next)
        if (&n->value == waypoint)
            return &n->value;
    return nullptr;
}

bool AIAction::SideHasTeamOnMap(int side) const
{
    for (int x = 0; x < Width(); ++x)
        for (int y = 0; y < Height(); ++y)
            for (const ListNode<Counter>* n = StackAt(x, y).First(); n; n = n->next)
                if (IsTeam(n->value) && SideOfCounter(n->value) == side)
                    return true;
    return false;
}

bool AIAction::TeamWithin(int side, HexPos hex, int range) const
{
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    // The square only bounds the loops. Its corners can lie farther off than the range, which the
    // distance test below cuts away.
    ClampSquare(hex.x, hex.y, range, x0, x1, y0, y1);
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y)
        {
            if (HexDistance(hex.x, hex.y, x, y) > range)
                continue;
            for (const ListNode<Counter>* n = StackAt(x, y).First(); n; n = n->next)
                if (IsTeam(n->value) && SideOfCounter(n->value) == side)
                    return true;
        }
    return false;
}

void AIAction::HoldUpOrders(int side, HexPos hex)
{
    // With no team of the side on the map TeamWithin would fail for every waypoint, and the
    // vehicles would wait for infantry that is not there.
    if (!Contains(hex.x, hex.y) || !SideHasTeamOnMap(side))
        return;
    for (const ListNode<Counter>* n = StackAt(hex.x, hex.y).First(); n; n = n->next)
    {
        const Counter& c = n->value;
        if (!c.IsVehicle() || SideOfCounter(c) != side || c.HasStatus(ActionDoneMark) ||
            VehicleHas(c, VehicleType::Helicopter))
            continue;
        const Waypoint* found = FirstWaypointOfFormation(c.GetItem());
        // Bit 1 is the mark set below, so a second vehicle that finds the same waypoint does not
        // push it back again.
        if (!found || found->step > TurnNumber() || (found->flags & 3u) != 0 ||
            !Contains(found->hex.x, found->hex.y) || TeamWithin(side, found->hex, 4))
            continue;
        Waypoint* held = EditableWaypoint(found);
        if (!held)
            continue;
        // The old step decides which waypoints come later. Measured by the new step, those due in
        // between would be missed and end up before the held one.
        const int oldStep = held->step;
        held->flags |= 2u;
        held->step = TurnNumber() + 2;
        // The organisation's later waypoints that the held one now reaches
        // follow it one turn apart, keeping their order.
        std::vector<Waypoint*> later;
        for (ListNode<Waypoint>* w = CurrentScript().waypoints.First(); w; w = w->next)
            if (&w->value != held && w->value.organisation == held->organisation && w->value.step >= oldStep)
                later.push_back(&w->value);
        std::stable_sort(later.begin(), later.end(),
                         [](const Waypoint* a, const Waypoint* b) { return a->step < b->step; });
        // Example on turn 5: a held waypoint of step 4 moves to 7, and followers of steps 6, 7, 9
        // and 14 become 8, 9, 10 and 14. A wide enough gap takes up the delay, and waypoints of
        // equal step keep their script order.
        int last = held->step;
        for (Waypoint* w : later)
        {
            if (w->step <= last)
                w->step = last + 1;
            last = w->step;
        }
    }
}

bool AIAction::SeesEnemyUnit(HexPos hex, int range)
{
    const int enemy = OtherSide(Side());
    if (!IsSide(enemy))
        return false;
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    ClampSquare(hex.x, hex.y, range, x0, x1, y0, y1);
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y)
        {
            if (HexDistance(hex.x, hex.y, x, y) > range)
                continue;
            bool unit = false;
            for (const ListNode<Counter>* n = StackAt(x, y).First(); n && !unit; n = n->next)
                unit = n->value.GetItem() && !n->value.IsWeapon() && SideOfCounter(n->value) == enemy;
            // The sight check comes last, so it is made only for hexes within range that hold an
            // enemy unit.
            if (unit && CanSee(hex.x, hex.y, x, y, Sight::GroundToGround))
                return true;
        }
    return false;
}

void AIAction::StepUpOrders(int side, HexPos hex)
{
    if (!Contains(hex.x, hex.y))
        return;
    const int enemy = OtherSide(side);
    int p = 1;
    for (const ListNode<Counter>* n = StackAt(hex.x, hex.y).First(); n; n = n->next, ++p)
    {
        const Counter& c = n->value;
        if (!c.GetItem() || c.IsWeapon() || SideOfCounter(c) != side || c.HasStatus(ActionDoneMark) ||
            VehicleHas(c, VehicleType::Helicopter))
            continue;
        const Waypoint* found = FirstWaypointOfFormation(c.GetItem());
        if (!found || found->step <= TurnNumber() || (found->flags & 1u) != 0 ||
            !Contains(found->hex.x, found->hex.y))
            continue;
        List<HexPos> path;
        // The path is sought for this one counter from its own position, so p has to count each
        // counter of the stack, including those skipped above.
        PathFor(hex, Selection(hex, {p}), found->hex, path);
        bool safe = true;
        // The start hex is tested but the last one is not: an enemy seen only from the waypoint's
        // own hex does not keep the order from being brought forward.
        if (path.Count() >= 2)
            for (const ListNode<HexPos>* h = path.First(); h && h != path.Last() && safe; h = h->next)
                safe = HexSide(h->value.x, h->value.y) != enemy && !SeesEnemyUnit(h->value, 4);
        if (!safe)
            continue;
        // A step equal to the current turn is due at once, since the tests for due waypoints
        // refuse only a step greater than the turn.
        if (Waypoint* due = EditableWaypoint(found))
            due->step = TurnNumber();
    }
}

// --- Heavy weapons ----------------------------------------------------------------------------------

bool AIAction::FindUncrewedHeavyInHex(int side, HexPos hex, int& position, int& crewNeeded, int& condition) const
{
    if (!Contains(hex.x, hex.y))
        return false;
    int p = 1;
    for (const ListNode<Counter>* n = StackAt(hex.x, hex.y).First(); n; n = n->next, ++p)
    {
        const Counter& c = n->value;
        const WeaponType* type = WeaponTypeOfCounter(c);
        if (!c.IsWeapon() || !type || SideOfCounter(c) != side || IsCrewed(n) || type->crew <= 1 ||
            type->HasFlag(WeaponType::OnVehicle) || c.HasStatus(Counter::Destroyed))
            continue;
        position = p;
        // The crew is counted per piece: a crew of 3 and a strength of 2 need 6 men. A strength of
        // 0 still counts as one piece, so the need is at least 2.
        crewNeeded = type->crew * std::max(1, c.Strength());
        condition = c.Condition();
        return true;
    }
    return false;
}

// Compares items rather than stack positions, because positions shift when weapons are split off.
bool AIAction::WasRefused(HexPos hex, const UnitItem* weapon, const UnitItem* team) const
{
    for (const RefusedPickUp& r : m_refused)
        if (r.hex == hex && r.weapon == weapon && r.team == team)
            return true;
    return false;
}

bool AIAction::PickUpHeavyWeapons(int side)
{
    for (int x = 0; x < Width(); ++x)
        for (int y = 0; y < Height(); ++y)
            if (TryPickUp(side, HexPos(x, y)))
                return true;
    return false;
}

bool AIAction::TryPickUp(int side, HexPos hex)
{
    int heavyPosition = 0, need = 0, heavyCondition = 0;
    if (!FindUncrewedHeavyInHex(side, hex, heavyPosition, need, heavyCondition))
        return false;
    // Kept as a node, because the position found here may no longer be right once light weapons
    // have been dropped.
    ListNode<Counter>* heavy = NodeAt(hex, heavyPosition);
    const UnitItem* heavyItem = heavy->value.GetItem();

    // The crew its carried weapons take, and what it could give up.
    const auto committed = [](const ListNode<Counter>* team) {
        int men = 0;
        for (const ListNode<Counter>* w = team->next; w && w->value.IsWeapon(); w = w->next)
            if (const WeaponType* type = WeaponTypeOfCounter(w->value))
                men += type->crew * w->value.Strength();
        return men;
    };
    const auto droppable = [heavyCondition](const ListNode<Counter>* team) {
        int pieces = 0;
        for (const ListNode<Counter>* w = team->next; w && w->value.IsWeapon(); w = w->next)
            if (IsLightWeapon(w->value) && DropsFor(heavyCondition, w->value.Condition()))
                pieces += w->value.Strength();
        return pieces;
    };

    ListNode<Counter>* team = nullptr;
    for (ListNode<Counter>* n = StackAt(hex.x, hex.y).First(); n; n = n->next)
    {
        const Counter& c = n->value;
        if (!IsTeam(c) || SideOfCounter(c) != side ||
            c.HasStatus(Counter::Pinned | Counter::Demoralized | Counter::Fixed) ||
            WasRefused(hex, heavyItem, c.GetItem()))
            continue;
        // Strength less committed men is what is free now, and each droppable piece counts as one
        // man more. A team of 8 with a light weapon of crew 1 and strength 3 has 5 men free and
        // could have 8, so it meets a need of 6 only by dropping.
        if (c.Strength() + droppable(n) - committed(n) >= need)
        {
            team = n;
            break;
        }
    }
    if (!team)
        return false;

    // Light weapons go, the least lethal first, until enough men are free.
    bool dropped = false;
    // The committed men are counted anew at each pass, because a drop lowers the strength of the
    // counter it came from.
    while (team->value.Strength() - committed(team) < need)
    {
        ListNode<Counter>* drop = nullptr;
        int lowest = 0;
        for (ListNode<Counter>* w = team->next; w && w->value.IsWeapon(); w = w->next)
        {
            // A counter whose last piece was dropped stays behind empty.
            if (w->value.Strength() <= 0 || !IsLightWeapon(w->value) ||
                !DropsFor(heavyCondition, w->value.Condition()))
                continue;
            const int lethality = HighestLethality(w->value);
            // The comparison is strict, so among equally lethal weapons the first in the stack
            // goes.
            if (!drop || lethality < lowest)
            {
                drop = w;
                lowest = lethality;
            }
        }
        // A split that returns 0 counts as failed. Weapons dropped in earlier passes are not taken
        // back, so the hex is reported although the pick-up fails.
        if (!drop || SplitOff(drop, hex.x, hex.y, drop->value.Condition()) == 0)
        {
            if (dropped)
                m_pickUpChanged.push_back(hex);
            return false;
        }
        dropped = true;
    }

    // The drops may have put counters before the team: positions now.
    Selection pair(hex, {PositionIn(hex, heavy), PositionIn(hex, team)});
    const UnitItem* teamItem = team->value.GetItem();
    if (!LoadUnits(pair))
    {
        // Without this entry the next search would choose the same pair again. Another team in the
        // hex gets its chance only in a later search, since this one moves on to the next hex.
        m_refused.push_back({hex, heavyItem, teamItem});
        if (dropped)
            m_pickUpChanged.push_back(hex);
        return false;
    }
    // A success is noted too, because NextAction hands the action out through this list.
    m_pickUpChanged.push_back(hex);
    FindTripFire(hex);
    return true;
}
