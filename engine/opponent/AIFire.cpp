/*
 * Finds shots for the side to move one at a time and picks targets for its support missions.
 * FindFire walks the map with the scan cursor, asks each weapon of a hex whether it fits the fire
 * mode, and lets it choose a load and a target; the result stays in m_firerHex, m_targetHex and
 * m_counterIndex until ExecuteFire resolves it, so ExecuteFire must follow a successful FindFire.
 * Smoke and illumination budgets are shared by direct fire and support calls. They depend on the
 * side to move, so the chain steps renew them after the base class has done its part.
 */
#include "AIFire.h"

#include "CompoundItem.h"
#include "GameNames.h"
#include "HexGeometry.h"
#include "Item.h"
#include "LoadType.h"
#include "Objective.h"
#include "SupportEntry.h"
#include "UnitItem.h"
#include "VehicleType.h"
#include "Waypoint.h"
#include "WeaponType.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace
{

using Node = ListNode<Counter>;

// The loads a second weapon of a firing hex never joins with: illumination,
// smoke, clearing and gas.
constexpr std::uint32_t kNotJoiningLoads =
    LoadType::Illumination | LoadType::Smoke | LoadType::Clearing | LoadType::Chemical;
// The hex flags demolition and clearing with lethality remove.
constexpr std::uint32_t kDemolitionTargets = 0x4881E;
// The same bits as for demolition less 0x800, so a hex with that flag alone draws demolition loads
// but not clearing ones.
constexpr std::uint32_t kClearingTargets = 0x4801E;
// What clearing without lethality removes in the firer's own hex.
constexpr std::uint32_t kOwnHexClearing = 0x4801C;
// Waypoint flag: the formation fires at the waypoint's hex.
constexpr std::uint32_t kFireWaypoint = 0x1;

const WeaponType* WeaponTypeOfCounter(const Counter& c)
{
    return c.GetItem() ? c.GetItem()->GetWeaponType() : nullptr;
}

// A null load has no flags, so the result of CurrentLoad can be passed in unchecked.
bool LoadHas(const LoadType* load, std::uint32_t flag)
{
    return load && load->HasFlag(flag);
}

} // namespace

// The chooser is given a raw pointer to the generator. Both live on the heap, so that pointer
// still holds after this object is moved.
AIFire::AIFire()
    : m_hexRandom(std::make_unique<StreamRandom>(StreamOpponentFireHex)),
      m_hexChooser(std::make_unique<RandomChoice>(m_hexRandom.get()))
{
}

AIFire::~AIFire() = default;
AIFire::AIFire(AIFire&&) noexcept = default;
AIFire& AIFire::operator=(AIFire&&) noexcept = default;

// --- Helpers -----------------------------------------------------------------------------

int AIFire::CounterSide(const Node* counter, HexPos hex) const
{
    return EffectiveSide(counter->value.GetItem(), hex.x, hex.y);
}

// Positions count from 1, as Selection and FindNth use them; 0 means that the counter is not in
// the hex or the hex is off the map.
int AIFire::PositionOf(const Node* counter, HexPos hex) const
{
    return Contains(hex.x, hex.y) ? StackAt(hex.x, hex.y).IndexOf(counter) : 0;
}

int AIFire::CounterSightMode(const Node* counter, HexPos hex) const
{
    return IsCarriedByAirborne(hex.x, hex.y, counter) ? Sight::ObserverAirborne : Sight::GroundToGround;
}

// Climbs from the item through its parents and takes the first waypoint met, so a unit's own
// waypoint goes before that of its formation.
const Waypoint* AIFire::FirstWaypointOfFormation(const Item* item) const
{
    for (const Item* i = item; i; i = i->Parent())
        if (const Waypoint* waypoint = FirstWaypoint(i))
            return waypoint;
    return nullptr;
}

// One live unit is enough. Destroyed counters, weapons and vehicles with a crew of 0 do not make a
// hex worth shooting at.
bool AIFire::HexHasTargetUnit(int x, int y) const
{
    for (const Node* n = StackAt(x, y).First(); n; n = n->next)
    {
        const Counter& c = n->value;
        if (!c.GetItem() || c.IsWeapon() || c.HasStatus(Counter::Destroyed))
            continue;
        const VehicleType* vehicle = c.IsVehicle() ? c.GetItem()->GetVehicleType() : nullptr;
        if (vehicle && vehicle->crew == 0)
            continue;
        return true;
    }
    return false;
}

// The side of the leader is not asked; TriggerHexes uses this just to narrow a sniper's hexes and
// leaves the rest to ShouldFire.
bool AIFire::HexHasLeader(int x, int y) const
{
    for (const Node* n = StackAt(x, y).First(); n; n = n->next)
        if (n->value.GetItem() && n->value.GetItem()->Kind() == KindLeader && !n->value.HasStatus(Counter::Destroyed))
            return true;
    return false;
}

// Goes by the nationality of each unit, not by the side holding the hex. Radius 0 looks at the hex
// itself; a negative radius finds nothing.
bool AIFire::EnemyUnitWithin(HexPos hex, int radius) const
{
    const int enemy = OtherSide(Side());
    if (enemy == -1 || radius < 0 || !Contains(hex.x, hex.y))
        return false;
    int x0, x1, y0, y1;
    ClampSquare(hex.x, hex.y, radius, x0, x1, y0, y1);
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y)
        {
            // The clamped square has corners farther away than the radius, and this cuts them off.
            if (HexDistance(hex.x, hex.y, x, y) > radius)
                continue;
            for (const Node* n = StackAt(x, y).First(); n; n = n->next)
                if (n->value.GetItem() && !n->value.IsWeapon() &&
                    SideOfNationality(n->value.GetItem()->Nationality()) == enemy)
                    return true;
        }
    return false;
}

// The index counts from 0 and looks only at the item's weapon 0. A null item or one without a
// weapon type gives -1, which lets CallSupport ask before it has checked the item.
int AIFire::FirstLoadWith(const UnitItem* item, std::uint32_t flag) const
{
    const WeaponType* type = item ? WeaponTypeOf(item, 0) : nullptr;
    if (!type)
        return -1;
    int index = 0;
    for (const ListNode<LoadType>* n = type->loads.First(); n; n = n->next, ++index)
        if (n->value.HasFlag(flag))
            return index;
    return -1;
}

// --- One shot ----------------------------------------------------------------------

bool AIFire::FindFire(int mode, HexPos& firer, HexPos& target, int& index)
{
    // Forgets the last shot at once, so that a search that finds nothing leaves index 0 and
    // ExecuteFire then does nothing.
    m_firerHex = HexPos();
    m_counterIndex = 0;
    // The first counter of the hex still to be asked.
    int first = 1;
    // The cursor moves on only when the hex has no shot left to offer. After a success it stays,
    // so the next call asks the same hex again from its first counter and several weapons there
    // can fire in turn.
    while (m_scan.IsSet())
    {
        const HexPos hex = m_scan;
        if (HexCanFire(hex, mode, first))
        {
            const Selection shooter(hex, {m_counterIndex});
            Node* weapon = StackAt(hex.x, hex.y).FindNth(m_counterIndex);
            HexPos aim = m_targetHex;
            // An unseen target may drift. A shot the weapon can no longer
            // make is no shot (the fire rules would refuse it, and the same
            // weapon would be found again and again unfired): its pick is
            // taken back and the hex's later counters are asked.
            if (CheckSupportTarget(aim, shooter) && !CanWeaponFireAt(weapon, hex, aim))
            {
                // The undo has to come before the next HexCanFire, which clears the pick. If
                // counter 3 was refused, the hex is asked again from counter 4.
                UndoPick(weapon);
                first = m_counterIndex + 1;
                m_counterIndex = 0;
                continue;
            }
            // The hex after any drift is stored, since ExecuteFire resolves the shot from the
            // members and must agree with what the caller was told.
            m_targetHex = aim;
            m_firerHex = hex;
            FaceTarget(shooter, aim);
            firer = hex;
            target = aim;
            index = m_counterIndex;
            return true;
        }
        first = 1;
        NextScanHex();
    }
    // The map is used up, so the cursor goes back to the start and the next search, perhaps in
    // another mode, sees every hex again.
    StartScan();
    return false;
}

// Asks the counters from position first on and stops at the first with a shot. The pick is cleared
// beforehand, so that a later undo cannot touch a weapon from an earlier search.
bool AIFire::HexCanFire(HexPos hex, int mode, int first)
{
    m_pick = Pick();
    if (!Contains(hex.x, hex.y) || HexSide(hex.x, hex.y) != Side())
        return false;
    int index = 0;
    for (Node* n = StackAt(hex.x, hex.y).First(); n; n = n->next)
    {
        // Skipped counters are counted too, which keeps the index equal to the position in the
        // stack.
        ++index;
        if (index < first || !FitsFireMode(n, hex, mode))
            continue;
        // In mode 3 the target comes from a waypoint and the load is left alone; in the other
        // modes the weapon picks both.
        const bool found = mode == 3 ? ScriptedFire(n, hex) : PickTarget(n, hex);
        if (found)
        {
            m_counterIndex = index;
            return true;
        }
    }
    return false;
}

// Mode 0 takes weapons that can fire indirectly, mode 1 also others that have not fired yet, mode
// 2 whatever passes the common tests, and mode 3 is the script's fire, which skips the
// holding-back tests. The random numbers are drawn only when the conditions before them hold, so
// reordering the tests changes the sequence of draws.
bool AIFire::FitsFireMode(const Node* counter, HexPos hex, int mode)
{
    const Counter& c = counter->value;
    if (mode < 0 || mode > 3 || !c.IsWeapon())
        return false;
    const int side = CounterSide(counter, hex);
    // An automatic side picks the load it fires with later, each load
    // checked then: here only the weapon itself must be ready. The script's
    // fire uses the load the weapon has.
    if (AIControl(side) != 0 && mode != 3)
    {
        if (!WeaponReady(counter, false))
            return false;
    }
    else if (!LoadAllowed(counter, hex.x, hex.y, false))
        return false;
    if (mode == 3)
        return true;
    const LoadType* load = CurrentLoad(c);
    // Tested before the holding-back rules, so in mode 1 a stun load is ready even when its crew
    // is hidden or charging.
    if (mode == 1 && LoadHas(load, LoadType::Stun))
        return true;
    // A hidden crew gives itself away by firing, so under AI fog it usually keeps still: only a
    // draw of 0.95 or more lets it go on.
    if (CrewingUnitIsHidden(counter) && IsAIFog(side) && EnemyValueAt(hex.x, hex.y) != 0 && RandomFraction() < 0.95)
        return false;
    // Single-use weapons are spent sparingly, more freely the more there are: strength 3 goes on
    // when the draw is below 0.3. Suicide and vehicle weapons and the three special kinds of load
    // are exempt.
    if (WeaponHas(c, WeaponType::SingleUse) && !WeaponHas(c, WeaponType::Suicide) &&
        !WeaponHas(c, WeaponType::OnVehicle) &&
        !LoadHas(load, LoadType::Demoralize | LoadType::Stun | LoadType::Clearing) &&
        !(RandomFraction() < 0.1 * c.Strength()))
        return false;
    if (mode == 2)
        return true;
    if (CrewingUnitIsCharging(counter))
        return false;
    if (mode == 0)
    {
        if (!CanFireIndirect(c))
            return false;
        // A weapon that has already fired is offered again only on a draw below 0.75.
        return c.Spent() == 0 || RandomFraction() < 0.75;
    }
    if (mode == 1)
        return CanFireIndirect(c) || c.Spent() == 0;
    return false;
}

// Gives back the load and whatever budget the pick had paid. The pick is cleared at the end, so a
// second call cannot refund twice, and a counter other than the picked one is left alone.
void AIFire::UndoPick(Node* counter)
{
    if (!counter || m_pick.counter != counter)
        return;
    counter->value.SetLoadIndex(m_pick.loadBefore);
    if (m_pick.smoke)
        ++m_smokeBudget;
    if (m_pick.illumination)
        ++m_illuminationBudget;
    m_pick = Pick();
}

bool AIFire::PickTarget(Node* counter, HexPos hex)
{
    // Drawn once for the weapon, so each load tried below looks for targets in the same way.
    const bool closest = RandomFraction() < 0.75;
    Counter& c = counter->value;
    m_pick = Pick();
    m_pick.counter = counter;
    m_pick.loadBefore = c.LoadIndex();
    // On a side not run by the computer the weapon keeps the load it has, and no budget is
    // charged.
    if (AIControl(CounterSide(counter, hex)) == 0)
    {
        const LoadType* load = CurrentLoad(c);
        if (!load)
            return false;
        return TriggerHexes(counter, hex, load->minimumRange, load->effectiveRange, closest);
    }
    const WeaponType* type = WeaponTypeOfCounter(c);
    const int count = type ? type->loads.Count() : 0;
    if (count == 0)
        return false;
    const bool singleUse = type->HasFlag(WeaponType::SingleUse);
    const int before = c.LoadIndex();
    // The loads are tried in random order, and the first that is affordable, allowed and has a
    // target wins, not the best one.
    RandomDeck loads(count, &ProgramRandom());
    for (int slot = loads.Draw(); slot >= 0; slot = loads.Draw())
    {
        // The load must be set on the counter before the tests, because LoadAllowed, TriggerHexes
        // and the checks under it read the counter's current load.
        c.SetLoadIndex(slot);
        const LoadType* load = CurrentLoad(c);
        if (!load)
            continue;
        const bool smoke = load->HasFlag(LoadType::Smoke);
        const bool illumination = load->HasFlag(LoadType::Illumination);
        if (smoke && m_smokeBudget <= 0 && !singleUse)
            continue;
        if (illumination && m_illuminationBudget <= 0 && !singleUse)
            continue;
        // The load the weapon would fire must be allowed to it (allowances
        // of the side, indirect fire from the hex).
        if (!LoadAllowed(counter, hex.x, hex.y, false))
            continue;
        if (!TriggerHexes(counter, hex, load->minimumRange, load->effectiveRange, closest))
            continue;
        // The budget is paid when the shot is picked, not when it is fired, and noted in m_pick so
        // that UndoPick can return it. Single-use weapons neither need nor touch the budget.
        if (!singleUse)
        {
            if (smoke)
                --m_smokeBudget;
            if (illumination)
                --m_illuminationBudget;
            m_pick.smoke = smoke;
            m_pick.illumination = illumination;
        }
        return true;
    }
    // No load had a target, so the weapon gets its old load back. After a success the chosen load
    // stays set, ready for the shot.
    c.SetLoadIndex(before);
    return false;
}

bool AIFire::TriggerClosest(const Node* counter, HexPos hex, int minimumRange, int maximumRange)
{
    return TriggerHexes(counter, hex, minimumRange, maximumRange, true);
}

bool AIFire::TriggerRandom(const Node* counter, HexPos hex, int minimumRange, int maximumRange)
{
    return TriggerHexes(counter, hex, minimumRange, maximumRange, false);
}

// Tries every hex between the two ranges and leaves the choice in m_targetHex, unset if there is
// none. In closest mode equal distances are settled by chance; otherwise chance decides among all
// hexes that pass.
bool AIFire::TriggerHexes(const Node* counter, HexPos hex, int minimumRange, int maximumRange, bool closest)
{
    m_targetHex = HexPos();
    if (!Contains(hex.x, hex.y) || maximumRange < 0 || maximumRange < minimumRange)
        return false;
    // A ready sniper looks only at hexes with a leader, but just in closest mode; in random mode
    // it may fire at other targets as well.
    const bool sniper = closest && IsReadySniper(counter);
    int x0, x1, y0, y1;
    ClampSquare(hex.x, hex.y, maximumRange, x0, x1, y0, y1);
    int best = INT_MAX;
    m_hexChooser->Reset(1);
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y)
        {
            const int d = HexDistance(hex.x, hex.y, x, y);
            if (d < minimumRange || d > maximumRange)
                continue;
            // Farther than the closest found: it cannot win (and the
            // questions below draw nothing).
            if (closest && d > best)
                continue;
            if (sniper && !HexHasLeader(x, y))
                continue;
            if (!ShouldFire(counter, hex, HexPos(x, y)))
                continue;
            if (closest && d < best)
            {
                // A nearer hex replaces the earlier find, and the chooser restarts as if one
                // candidate had been seen. With targets at distances 5, 3 and 3, the first 3 ousts
                // the 5 and the second 3 competes with the first alone.
                best = d;
                m_targetHex = HexPos(x, y);
                m_hexChooser->Reset(2);
            }
            else if (m_hexChooser->Offer())
                m_targetHex = HexPos(x, y);
        }
    return m_targetHex.IsSet();
}

// Decides whether one hex is worth a shot with the current load. Two vetoes come first, then the
// special uses, and last an ordinary shot at enemy units that can be seen.
bool AIFire::ShouldFire(const Node* counter, HexPos firer, HexPos target)
{
    if (!counter || !Contains(firer.x, firer.y) || !Contains(target.x, target.y))
        return false;
    const Counter& c = counter->value;
    const int side = CounterSide(counter, firer);
    const int d = HexDistance(firer.x, firer.y, target.x, target.y);
    // The limit binds computer-run sides only, and a range of 0 means no limit. With a limit of 6,
    // a hex 7 away is refused.
    if (AIControl(side) != 0 && c.AIFireRange() > 0 && c.AIFireRange() < d)
        return false;
    // While the enemy has vehicles in play, a weapon with a strongly penetrating load waits for
    // one and leaves other hexes alone.
    if (SavesArmourPiercing(counter) && EnemyVehiclePresent(side) && !HexHasEnemyVehicle(side, target.x, target.y))
        return false;
    // The special loads and the objective, clearing and screening shots
    // are made only where the weapon may fire; else the same shot would be
    // chosen again and again and never fired.
    if (UseDemoralize(counter, firer, target) || UseStun(counter, firer, target) || UseBeam(counter, firer, target) ||
        UseSmoke(counter, firer, target) || UseIllumination(counter, firer, target) ||
        UseChemical(counter, firer, target) || UseDetectionLoad(counter, firer, target))
    {
        // A refusal here is not final: control drops to the ordinary test at the end, without
        // trying the objective and clearing shots.
        if (CanWeaponFireAt(counter, firer, target))
            return true;
    }
    else if (IsObjectiveTarget(counter, firer, target) || CanClearObstacle(counter, firer, target) ||
             CanClearOwnHex(counter, firer, target) || IsSmokeScreenHex(counter, firer, target))
    {
        if (CanWeaponFireAt(counter, firer, target))
            return true;
    }
    // Here the hex must show enemy units, the load must be able to hurt them, and no friendly or
    // collateral hex may be at risk.
    return IsVisibleEnemyTarget(target) && CanFireAtUnitsInHex(counter, firer, target) &&
           !RisksFriendlyHex(counter, firer, target);
}

// Penetration from 40 up is saved, except for loads of lethality 200 or more whose penetration is
// exactly 64. At lethality 200, penetration 64 is fired freely and 65 is held back.
bool AIFire::SavesArmourPiercing(const Node* counter) const
{
    const LoadType* load = CurrentLoad(counter->value);
    return load && load->penetration >= 40 && !(load->lethality >= 200 && load->penetration == 64);
}

// Tests the effective range only; the minimum range has already been applied by TriggerHexes.
bool AIFire::UseDemoralize(const Node* counter, HexPos firer, HexPos target)
{
    const LoadType* load = CurrentLoad(counter->value);
    return LoadHas(load, LoadType::Demoralize) && HexHasEnemyTeamToDemoralize(Side(), target.x, target.y) &&
           HexDistance(firer.x, firer.y, target.x, target.y) <= load->effectiveRange &&
           CanSee(firer.x, firer.y, target.x, target.y, Sight::GroundToGround);
}

bool AIFire::UseStun(const Node* counter, HexPos firer, HexPos target)
{
    const LoadType* load = CurrentLoad(counter->value);
    return LoadHas(load, LoadType::Stun) && HexHasSteadyEnemyTeam(Side(), target.x, target.y) &&
           HexDistance(firer.x, firer.y, target.x, target.y) <= load->effectiveRange &&
           CanSee(firer.x, firer.y, target.x, target.y, Sight::GroundToGround);
}

// Unlike the stun load, a beam is also held back when friendly or collateral hexes lie in its
// path.
bool AIFire::UseBeam(const Node* counter, HexPos firer, HexPos target)
{
    const LoadType* load = CurrentLoad(counter->value);
    return LoadHas(load, LoadType::Beam) && HexHasSteadyEnemyTeam(Side(), target.x, target.y) &&
           HexDistance(firer.x, firer.y, target.x, target.y) <= load->effectiveRange &&
           CanSee(firer.x, firer.y, target.x, target.y, Sight::GroundToGround) &&
           !RisksFriendlyHex(counter, firer, target);
}

// Smoke gives -1 for a hex without smoke, so a hex that already has some is not chosen again. The
// risk to friendly hexes is not asked here.
bool AIFire::UseSmoke(const Node* counter, HexPos firer, HexPos target)
{
    const LoadType* load = CurrentLoad(counter->value);
    return LoadHas(load, LoadType::Smoke) && Smoke(target.x, target.y) == -1 &&
           (IsObjectiveTarget(counter, firer, target) || IsVisibleEnemyTarget(target));
}

// A hex inside a zone counts as lit already and needs no further illumination.
bool AIFire::UseIllumination(const Node* counter, HexPos firer, HexPos target)
{
    const LoadType* load = CurrentLoad(counter->value);
    return LoadHas(load, LoadType::Illumination) && !InZone(target.x, target.y) &&
           (IsObjectiveTarget(counter, firer, target) || IsVisibleEnemyTarget(target)) &&
           !RisksFriendlyHex(counter, firer, target);
}

bool AIFire::UseChemical(const Node* counter, HexPos firer, HexPos target)
{
    const LoadType* load = CurrentLoad(counter->value);
    return LoadHas(load, LoadType::Chemical) && !HasHexFlags(target.x, target.y, HexGas) &&
           (IsObjectiveTarget(counter, firer, target) || IsVisibleEnemyTarget(target));
}

// There are two ways to use it. A load that needs a visible target goes to obstructing terrain the
// firer can see; any other goes to a hex that cannot be seen although the line of sight to it is
// open. Neither goes to a hex of the side to move.
bool AIFire::UseDetectionLoad(const Node* counter, HexPos firer, HexPos target)
{
    const LoadType* load = CurrentLoad(counter->value);
    if (!LoadHas(load, LoadType::DetectionLoads) || !WeaponHas(counter->value, WeaponType::Detection))
        return false;
    const int d = HexDistance(firer.x, firer.y, target.x, target.y);
    if (d < load->minimumRange || d > load->effectiveRange || HexSide(target.x, target.y) == Side())
        return false;
    if (load->HasFlag(LoadType::NeedsVisibleTarget))
        return IsObstructingTerrain(target.x, target.y) &&
               CanSee(firer.x, firer.y, target.x, target.y, AirborneEnd(firer.x, firer.y, target.x, target.y));
    return !CanSee(firer.x, firer.y, target.x, target.y, Sight::GroundToGround) &&
           LineOfSight(firer.x, firer.y, target.x, target.y, Sight::GroundToGround);
}

// Allows fire at an enemy-held objective in obstructing terrain even when no unit shows there.
// Only a weapon that has not fired yet may do so, which keeps repeated shots for targets that are
// really seen.
bool AIFire::IsObjectiveTarget(const Node* counter, HexPos firer, HexPos target)
{
    const Counter& c = counter->value;
    if (WeaponHas(c, WeaponType::Suicide) || WeaponHas(c, WeaponType::AirTargetsOnly) ||
        WeaponHas(c, WeaponType::SingleUse) || c.Spent() != 0)
        return false;
    const Objective& objective = ObjectiveAt(target.x, target.y);
    const int enemy = OtherSide(Side());
    if (objective.type != Objective::Held || objective.variant || enemy == -1 ||
        SideOfNationality(objective.owner) != enemy || !IsObstructingTerrain(target.x, target.y))
        return false;
    return CounterCanSee(counter, firer.x, firer.y, target.x, target.y, CounterSightMode(counter, firer)) &&
           CanWeaponFireAt(counter, firer, target);
}

// Each kind of load is matched with its own set of hex flags, so a load of both kinds needs just
// one match. Hexes held or fortified by the side to move are spared.
bool AIFire::CanClearObstacle(const Node* counter, HexPos firer, HexPos target)
{
    const LoadType* load = CurrentLoad(counter->value);
    if (!LoadHas(load, LoadType::Demolition | LoadType::Clearing))
        return false;
    if (HexSide(target.x, target.y) == Side() || FortificationOwner(target.x, target.y) == Side())
        return false;
    const bool demolition = load->HasFlag(LoadType::Demolition) && HasHexFlags(target.x, target.y, kDemolitionTargets);
    const bool clearing = load->HasFlag(LoadType::Clearing) && HasHexFlags(target.x, target.y, kClearingTargets);
    return (demolition || clearing) && CanWeaponFireAt(counter, firer, target);
}

// The target is the firer's own hex at distance 0, so TriggerHexes offers it only to loads with a
// minimum range of 0.
bool AIFire::CanClearOwnHex(const Node* counter, HexPos firer, HexPos target) const
{
    const LoadType* load = CurrentLoad(counter->value);
    if (!load || !(target == firer) || FortificationOwner(target.x, target.y) == Side())
        return false;
    return (load->IsClearingOnly() && HasHexFlags(target.x, target.y, kOwnHexClearing)) ||
           (load->IsNonGroundClearing() && HasHexFlags(target.x, target.y, HexObstacles));
}

// Lays smoke from a short-range weapon on the neighbouring hex when the enemy holds the next hex
// in the same direction, so the smoke lies between the two.
bool AIFire::IsSmokeScreenHex(const Node* counter, HexPos firer, HexPos target) const
{
    const LoadType* load = CurrentLoad(counter->value);
    if (!LoadHas(load, LoadType::Smoke) || load->effectiveRange > 1)
        return false;
    if (HexDistance(firer.x, firer.y, target.x, target.y) != 1 || HexSide(target.x, target.y) == Side() ||
        Smoke(target.x, target.y) != -1)
        return false;
    int bx, by;
    // At the edge of the map there is no hex beyond, and so nothing to screen against.
    if (!Neighbour(Direction(firer.x, firer.y, target.x, target.y), target.x, target.y, bx, by))
        return false;
    const int enemy = OtherSide(Side());
    return enemy != -1 && HexSide(bx, by) == enemy;
}

// The enemy must hold the hex, its units must be shown, their value must not be 0, and at least
// one must be a live unit with a crew. This keeps the opponent from using positions it has not
// discovered.
bool AIFire::IsVisibleEnemyTarget(HexPos target) const
{
    const int enemy = OtherSide(Side());
    return enemy != -1 && Contains(target.x, target.y) && HexSide(target.x, target.y) == enemy &&
           ShowsUnits(target.x, target.y) && EnemyValueAt(target.x, target.y) != 0 &&
           HexHasTargetUnit(target.x, target.y);
}

// Measures how far the shot may stray and looks for friendly or collateral hexes inside that
// radius. An unseen target adds its scatter: spread 1 and scatter 2 search 3 hexes around the
// target.
bool AIFire::RisksFriendlyHex(const Node* counter, HexPos firer, HexPos target)
{
    const Counter& c = counter->value;
    if (WeaponHas(c, WeaponType::Suicide))
        return false;
    int radius = MaxLoadSpread(Selection(firer, {PositionOf(counter, firer)}), target);
    if (!CounterCanSee(counter, firer.x, firer.y, target.x, target.y, CounterSightMode(counter, firer)))
        radius += RangeScatter(firer, target);
    const LoadType* load = CurrentLoad(c);
    // A beam strikes a set of hexes rather than a circle, so these are checked one by one and the
    // radius is not used.
    if (LoadHas(load, LoadType::Beam))
    {
        std::vector<HexPos> hexes;
        BeamHexes(hexes, *load, firer, target);
        for (const HexPos& h : hexes)
            if (IsFriendlyOrCollateralHex(Side(), h.x, h.y))
                return true;
        return false;
    }
    return FriendlyOrCollateralHexWithin(Side(), target.x, target.y, radius);
}

// Fires at the hex given by the waypoint of the crew or its formation, and stores it in
// m_targetHex as TriggerHexes does, so FindFire treats both alike.
bool AIFire::ScriptedFire(const Node* counter, HexPos hex)
{
    if (!counter || !Contains(hex.x, hex.y))
        return false;
    const List<Counter>& stack = StackAt(hex.x, hex.y);
    if (stack.IndexOf(counter) == 0)
        return false;
    const Node* crew = nullptr;
    // Walks back towards the front of the stack to the nearest unit, which is the one crewing this
    // weapon. Without such a unit there are no orders to follow.
    for (const Node* n = counter; n != stack.First() && !crew;)
    {
        n = n->prev;
        if (n->value.IsUnit())
            crew = n;
    }
    if (!crew)
        return false;
    const Waypoint* waypoint = FirstWaypointOfFormation(crew->value.GetItem());
    // The waypoint holds up to and including its turn: with step 5 it still counts on turn 5 and
    // no longer on turn 6.
    if (!waypoint || waypoint->step < TurnNumber() || (waypoint->flags & kFireWaypoint) == 0)
        return false;
    const HexPos target = waypoint->hex;
    if (!Contains(target.x, target.y) || !CanWeaponFireAt(counter, hex, target))
        return false;
    // A hex that can be seen is fired at only if an enemy is within the largest explosion radius
    // of the weapon's loads; one that cannot be seen is fired at blindly.
    if (CanSee(hex.x, hex.y, target.x, target.y, Sight::GroundToGround))
    {
        int radius = 0;
        if (const WeaponType* type = WeaponTypeOfCounter(counter->value))
            for (const ListNode<LoadType>* n = type->loads.First(); n; n = n->next)
                radius = std::max(radius, n->value.explosionRadius);
        if (!EnemyUnitWithin(target, radius))
            return false;
    }
    m_targetHex = target;
    return true;
}

// The weapon at firstIndex goes in untested, since FindFire has already cleared it. The weapons
// right behind it join if they can hurt the target: in a stack of team, weapon, weapon, leader,
// weapon with firstIndex 2, position 3 may join and the leader ends the search.
Selection AIFire::SelectWeapons(HexPos firer, int firstIndex, HexPos target)
{
    Selection chosen(firer);
    if (!Contains(firer.x, firer.y) || firstIndex < 1)
        return chosen;
    int position = 0;
    for (const Node* n = StackAt(firer.x, firer.y).First(); n; n = n->next)
    {
        ++position;
        if (position < firstIndex)
            continue;
        if (position == firstIndex)
        {
            chosen.Add(position);
            continue;
        }
        if (!n->value.IsWeapon())
            break;
        const LoadType* load = CurrentLoad(n->value);
        if (load && !load->HasFlag(kNotJoiningLoads) && CanFireAtUnitsInHex(n, firer, target))
            chosen.Add(position);
    }
    return chosen;
}

// Without a shot from FindFire the text is empty and the spread 0. The stored shot is not cleared
// here, so another FindFire should come before the next call.
String AIFire::ExecuteFire(HexPos& firer, HexPos& target, int& spread)
{
    firer = m_firerHex;
    target = m_targetHex;
    spread = 0;
    if (!Contains(m_firerHex.x, m_firerHex.y) || !Contains(m_targetHex.x, m_targetHex.y) || m_counterIndex < 1)
        return "";
    const Selection firing = SelectWeapons(m_firerHex, m_counterIndex, m_targetHex);
    // The spread covers all the weapons that joined, not just the one that was found.
    spread = MaxLoadSpread(firing, m_targetHex);
    return FireText(firing, m_targetHex);
}

// --- Support missions ----------------------------------------------------------------

bool AIFire::CallSupport(SupportCall& call)
{
    // Without a caller no mission is possible, and this is checked before any budget is spent.
    HexPos callerHex(0, 0);
    Selection caller;
    if (!FindSupportCaller(callerHex, caller) || caller.IsEmpty())
        return false;
    // Places at most one mission per call: the first entry that is due and finds a target ends the
    // loop.
    for (ListNode<SupportEntry>* n = Support().First(); n; n = n->next)
    {
        SupportEntry& entry = n->value;
        UnitItem* item = entry.unit;
        // The load is taken, and the budget paid, before the entry's own
        // tests: an entry that is not due still costs its shots.
        int load = 0;
        bool smoke = false;
        int illuminationRadius = -1;
        const int smokeLoad = FirstLoadWith(item, LoadType::Smoke);
        const int illuminationLoad = FirstLoadWith(item, LoadType::Illumination);
        // Smoke is preferred to illumination. One point is enough for the whole mission, so the
        // budget can drop below zero: 1 left and 3 shots give -2, which bars smoke until the
        // budget is renewed.
        if (m_smokeBudget >= 1 && smokeLoad >= 0)
        {
            load = smokeLoad;
            smoke = true;
            m_smokeBudget -= entry.shots;
        }
        else if (m_illuminationBudget > 0 && illuminationLoad >= 0)
        {
            // A radius of 0 or more also marks the mission as illumination and picks the target
            // search below; -1 stands for the other loads.
            load = illuminationLoad;
            const LoadType* chosen = LoadOf(item, 0, load);
            illuminationRadius = chosen ? chosen->explosionRadius : 0;
            m_illuminationBudget -= entry.shots;
        }
        if (!item || SideOfNationality(item->Nationality()) != Side())
            continue;
        // States -1 and 0 are not on call, and a state above the turn number is not due yet.
        if (entry.callState == -1 || entry.callState == 0 || entry.callState > TurnNumber() || entry.callsLeft <= 0)
            continue;
        // Half the sum of rating and scatter, rounded down, plus the spread of the load: 3 and 4
        // with spread 1 give 3 + 1 = 4.
        const int radius =
            (LeaderRatingAt(callerHex, caller.At(0)) + LeaderScatter(item)) / 2 + LoadSpread(item, 0, load, HexPos());
        HexPos target;
        const bool found = illuminationRadius >= 0 ? AITargetIllum(illuminationRadius, target)
                                                   : ChooseSupportTarget(callerHex, radius, smoke, false, target);
        if (!found)
            continue;
        // Counted down only once a target is found, so a fruitless search does not use up a call.
        entry.CountDown();
        call.unit = item;
        call.shots = entry.shots;
        call.weapon = 0;
        call.load = load;
        call.target = target;
        call.caller = callerHex;
        return true;
    }
    return false;
}

// Applies exactly one test: smoke missions avoid hexes with smoke, the lit test avoids lit ones,
// and only the remaining missions use the radius to keep clear of friendly and collateral hexes.
bool AIFire::IsSupportTargetClear(HexPos hex, int radius, bool smoke, bool litTest) const
{
    if (smoke)
        return Smoke(hex.x, hex.y) == -1;
    if (litTest)
        return !InZone(hex.x, hex.y);
    return !FriendlyOrCollateralHexWithin(Side(), hex.x, hex.y, radius);
}

// Gathers three classes in one pass and takes the best that has a hex: seen by the caller, spotted
// by the side, or any enemy hex with an active unit. A caller off the map leaves the first class
// empty.
bool AIFire::ChooseSupportTarget(HexPos caller, int radius, bool smoke, bool litTest, HexPos& target)
{
    target = HexPos();
    const int enemy = OtherSide(Side());
    if (enemy == -1)
        return false;
    const bool fromCaller = Contains(caller.x, caller.y);
    RandomChoice visibleChooser(&ProgramRandom());
    RandomChoice spottedChooser(&ProgramRandom());
    RandomChoice anyChooser(&ProgramRandom());
    HexPos visible, spotted, any;
    for (int x = 0; x < Width(); ++x)
        for (int y = 0; y < Height(); ++y)
        {
            const HexPos hex(x, y);
            if (HexSide(x, y) != enemy || !HexHasActiveUnit(x, y) || !IsSupportTargetClear(hex, radius, smoke, litTest))
                continue;
            // Offer stands last in each condition, so hexes outside the class do not enter its
            // draw.
            if (fromCaller && CanSee(caller.x, caller.y, x, y, Sight::GroundToGround) && visibleChooser.Offer())
                visible = hex;
            if (Units::Spotted(Side(), x, y) != 0 && spottedChooser.Offer())
                spotted = hex;
            if (anyChooser.Offer())
                any = hex;
        }
    target = visible.IsSet() ? visible : spotted.IsSet() ? spotted : any;
    return target.IsSet();
}

// Rates lighting a hex by the unlit enemy hexes it would reach. An own hex within radius + 1 rules
// it out with -1; one a little farther, up to radius + 4, adds 5, and without it 10 is taken off.
// Seven unlit enemy hexes score 12 or -3.
int AIFire::IlluminationScore(int x, int y, int radius) const
{
    if (!Contains(x, y))
        return -1;
    const int r = std::max(radius, 0);
    const int enemy = OtherSide(Side());
    int x0, x1, y0, y1;
    ClampSquare(x, y, r + 5, x0, x1, y0, y1);
    int unlit = 0;
    bool ownBeyond = false;
    for (int hx = x0; hx <= x1; ++hx)
        for (int hy = y0; hy <= y1; ++hy)
        {
            const int side = HexSide(hx, hy);
            if (side == -1)
                continue;
            const int d = HexDistance(x, y, hx, hy);
            if (side == Side())
            {
                if (d <= r + 1)
                    return -1;
                if (d <= r + 4)
                    ownBeyond = true;
            }
            else if (side == enemy && d <= r + 1 && !InZone(hx, hy))
                ++unlit;
        }
    return unlit + (ownBeyond ? 5 : -10);
}

// Hexes fall into three bands, from 15, from 10 and from 5, and chance picks within the highest
// band that has any. Scores of 12, 13 and 6 leave the draw to the first two; with nothing from 5
// up there is no target.
bool AIFire::AITargetIllum(int radius, HexPos& target)
{
    target = HexPos();
    RandomChoice high(&ProgramRandom());
    RandomChoice middle(&ProgramRandom());
    RandomChoice low(&ProgramRandom());
    HexPos best, good, fair;
    for (int x = 0; x < Width(); ++x)
        for (int y = 0; y < Height(); ++y)
        {
            const int score = IlluminationScore(x, y, radius);
            if (score >= 15)
            {
                if (high.Offer())
                    best = HexPos(x, y);
            }
            else if (score >= 10)
            {
                if (middle.Offer())
                    good = HexPos(x, y);
            }
            else if (score >= 5)
            {
                if (low.Offer())
                    fair = HexPos(x, y);
            }
        }
    target = best.IsSet() ? best : good.IsSet() ? good : fair;
    return target.IsSet();
}

// --- Chain steps ---------------------------------------------------------------------

void AIFire::ResetFireState()
{
    // Index 0 and unset hexes are what ExecuteFire takes as no shot.
    m_firerHex = HexPos();
    m_targetHex = HexPos();
    m_counterIndex = 0;
}

// Half the side's allowance, rounded up: 5 gives 3, 1 gives 1 and 0 gives 0.
void AIFire::SetBudgets()
{
    m_smokeBudget = (SmokeAllowance(Side()) + 1) / 2;
    m_illuminationBudget = (IlluminationAllowance(Side()) + 1) / 2;
}

bool AIFire::StartScenario(std::istream& in, std::uint32_t ruleFlags)
{
    // The old shot is dropped before the base class starts, so it is gone even when the start
    // fails.
    ResetFireState();
    if (!AIAssault::StartScenario(in, ruleFlags))
        return false;
    // Must follow the base step, since both the allowances and the side to move come from the
    // battle it sets up.
    SetBudgets();
    CheckEnemyVehicles();
    return true;
}

String AIFire::BeginPhase(List<ArrivalNotice>& arrivals, List<int>& releases, List<int>& withdrawals,
                          List<HexPos>& hexes)
{
    // A shot found in the last phase must not be fired in this one. Budgets and the check for
    // enemy vehicles are renewed afterwards, when the base class has brought the new phase about.
    ResetFireState();
    String text = AIAssault::BeginPhase(arrivals, releases, withdrawals, hexes);
    SetBudgets();
    CheckEnemyVehicles();
    return text;
}

bool AIFire::ReadScenarioFile(std::istream& in, bool upgrade)
{
    ResetFireState();
    // On failure the budgets stay as they were; only the stored shot is lost.
    if (!AIAssault::ReadScenarioFile(in, upgrade))
        return false;
    SetBudgets();
    CheckEnemyVehicles();
    return true;
}

bool AIFire::ReadBattleFile(std::istream& in)
{
    ResetFireState();
    if (!AIAssault::ReadBattleFile(in))
        return false;
    // Budgets are worked out afresh from the allowances of the battle just read, as at the start
    // of a phase.
    SetBudgets();
    CheckEnemyVehicles();
    return true;
}

void AIFire::Reset()
{
    AIAssault::Reset();
    ResetFireState();
    // An empty battle has nothing to spend; the budgets stay at 0 until a scenario, a battle or a
    // phase sets them.
    m_smokeBudget = 0;
    m_illuminationBudget = 0;
}
