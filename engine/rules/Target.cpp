/*
 * Works out what a shot does to the counters of a hex and what firing costs the weapon and its
 * crew. A selection is fired one weapon at a time: the firing hex gives a fire factor, the shot
 * carries it to the target, and the walk down the target stack turns it into losses, condition
 * loss, morale results, immobilisation and wrecks. Status marks on the counters, not positions or
 * kept pointers, tell which weapon is queued or firing, because a shot may take counters off the
 * firing stack. Random draws are made along the way, so the order of the steps affects the
 * outcome. The last two methods only answer questions about a possible shot and change no counter.
 */
#include "Target.h"

#include "CountStack.h"
#include "GameNames.h"
#include "Hex.h"
#include "HexGeometry.h"
#include "LoadType.h"
#include "Parameters.h"
#include "UnitItem.h"
#include "VehicleType.h"
#include "WeaponType.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace countstack;

String Target::DecimalText(int n)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", n);
    return String(text);
}

// --- Fire arithmetic --------------------------------------------------------------

int RandomRoundedAverage(int a, int b)
{
    // An odd sum is rounded up or down with even odds, so the average is not biased: 2 and 3 give
    // 2 or 3, while 2 and 4 always give 3 and take no random draw.
    const int sum = a + b;
    int result = sum / 2;
    if (sum % 2 != 0 && RandomFraction() < 0.5)
        ++result;
    return result;
}

double Target::ReliabilityDraw(int reliabilityClass)
{
    // The draw is spread evenly between the class's probability p and 1, so p is the worst result,
    // not the chance of success. With p at 0.8, a random fraction of 0.5 gives 0.8 + 0.5 * 0.2 =
    // 0.9.
    const double p = ProbabilityFactor(reliabilityClass);
    return p + RandomFraction() * (1.0 - p);
}

double Target::RangeFactor(int distance, int effectiveRange)
{
    // The adjacent hex is tested first, so it doubles the fire even for a load whose effective
    // range is 1. The halving below is an integer one: with range 5 the limit is 2, so distance 2
    // keeps full effect and distance 3 is halved. Distance 0 does not get the doubling.
    if (distance == 1)
        return 2.0;
    if (distance > effectiveRange / 2)
        return 0.5;
    return 1.0;
}

double Target::QualityLossFactor(const UnitItem* item, std::uint32_t ruleFlags)
{
    if (!(ruleFlags & RuleQualityLossModifier) || !item || !item->HasMen())
        return 1.0;
    // The factor multiplies the condition loss, so low quality numbers suffer more. Quality 4 is
    // the neutral value and reaches the default, as does a number outside 1 to 6.
    switch (item->Quality())
    {
    case 1:
        return 2.0;
    case 2:
        return 1.6;
    case 3:
        return 1.3;
    case 5:
        return 0.75;
    case 6:
        return 0.5;
    default:
        return 1.0;
    }
}

int Target::LossRoll(const Parameters& parameters, double value, std::uint32_t ruleFlags)
{
    const int a = parameters.FireLoss(value);
    if (!(ruleFlags & RuleOptionalFireResults))
        return a;
    // With the optional rule the loss table is asked a second time and the two answers are
    // averaged, which pulls results toward the middle.
    const int b = parameters.FireLoss(value);
    return RandomRoundedAverage(a, b);
}

double Target::ScaleByPenetration(double effect, int penetration, int protection, bool vehicle,
                                     bool vehicleTargetsOnly)
{
    // Without protection to divide by, the ratio is unbounded: full effect.
    const double r = protection > 0 ? static_cast<double>(penetration) / protection
                                    : std::numeric_limits<double>::infinity();
    // For a vehicle, nothing gets through below half the protection; from there the effect climbs
    // to full at equality. Penetration 6 against 8 gives r = 0.75 and half effect. Only loads
    // limited to vehicle targets gain beyond that, up to 1.5 times at r = 2. Other targets have no
    // such threshold: 4 against 8 still leaves half. The pieces meet at r = 1, so there is no jump
    // there.
    double b = effect;
    if (vehicle)
    {
        if (r < 0.5)
            b = 0.0;
        else if (r < 1.0)
            b *= 2.0 * (r - 0.5);
        else if (vehicleTargetsOnly)
            b *= r < 2.0 ? (r + 1.0) / 2.0 : 1.5;
    }
    else if (r < 1.0)
    {
        b *= r;
    }
    return std::max(0.0, b);
}

int Target::FacingArmor(int armor, int hardVehicleArmor, Direction facing, HexPos firer, HexPos target)
{
    // The order of the tests matters. An unset firer means the direction is unknown and leaves the
    // armour as it is. Fire from within the hex halves it before the hard-vehicle test, so that
    // applies to light armour too, and light vehicles then leave without any facing adjustment.
    if (!firer.IsSet())
        return armor;
    if (firer == target)
        return armor / 2;
    if (armor < hardVehicleArmor)
        return armor;
    Direction d1, d2;
    DirectionsToward(target.x, target.y, firer.x, firer.y, d1, d2);
    // The frontal bonus needs both directions toward the firer to be the facing, while the rear
    // penalty below needs only one of them to be its opposite. Multiplying before dividing keeps
    // the percentages in integers: armour 10 becomes 15 in front and 7 behind.
    if (d1 == facing && d2 == facing)
        return armor * 150 / 100;
    const Direction back = facing.Opposite();
    if (back.IsSide() && (back == d1 || back == d2))
        return armor * 75 / 100;
    return armor;
}

bool Target::IsHullDownFront(const Counter& counter, bool airborneFirer, HexPos firer, HexPos target)
{
    // An unset firer hex, as indirect fire has, rules the benefit out, as does fire from the same
    // hex, where there is no direction to compare.
    if (!counter.HasStatus(Counter::HullDown) || airborneFirer || !firer.IsSet() || firer == target)
        return false;
    const Direction facing = counter.Facing();
    if (!facing.IsSide())
        return false;
    Direction d1, d2;
    DirectionsToward(target.x, target.y, firer.x, firer.y, d1, d2);
    // The neighbours of the facing are each compared with one direction only, counterclockwise
    // with d1 and clockwise with d2, so this depends on the order in which DirectionsToward fills
    // the two.
    return facing == d1 || facing == d2 || facing.CounterClockwise() == d1 || facing.Clockwise() == d2;
}

double Target::ImmobilisationFactor(const LoadType& load, double fireFactor, int distance)
{
    // The result is both a switch and a multiplier for ApplyHitEffects: 0 means no immobilising
    // effect, anything else scales the chance. Demolition loads leave before the other tests, so
    // neither distance nor fire factor touches their 2.0. Other loads must be strong, direct and
    // in the centre hex; a fire factor of 2.0 then gives 0.5.
    if (load.HasFlag(LoadType::Demolition))
        return 2.0;
    if (load.lethality < 200 || load.penetration < 8 || load.HasFlag(LoadType::IndirectFire) || distance > 0)
        return 0.0;
    return fireFactor * 0.25;
}


// --- The layer ----------------------------------------------------------------------

Target::Target() : m_efficiencyRandom(std::make_unique<StreamRandom>(StreamFireEfficiency)) {}
Target::~Target() = default;
Target::Target(Target&&) noexcept = default;
Target& Target::operator=(Target&&) noexcept = default;

// --- Chain steps -------------------------------------------------------------------

void Target::ResetFireState()
{
    m_resultShown = false;
}

bool Target::StartScenario(std::istream& in, std::uint32_t ruleFlags)
{
    ResetFireState();
    return CheckFire::StartScenario(in, ruleFlags);
}

bool Target::ReadScenarioFile(std::istream& in, bool upgrade)
{
    ResetFireState();
    return CheckFire::ReadScenarioFile(in, upgrade);
}

bool Target::ReadBattleFile(std::istream& in)
{
    ResetFireState();
    return CheckFire::ReadBattleFile(in);
}

void Target::Reset()
{
    ResetFireState();
    CheckFire::Reset();
}

// --- Small questions ---------------------------------------------------------------

int Target::TerrainAt(HexPos hex) const
{
    return EffectiveTerrain(hex.x, hex.y, Ground());
}

bool Target::InWaterOrShallow(HexPos hex) const
{
    const int terrain = TerrainAt(hex);
    return terrain == TerrainWater || terrain == TerrainShallow;
}

int Target::LossRoll(double value) const
{
    return LossRoll(Params(), value, RuleFlags());
}

double Target::QualityLossFactor(const UnitItem* item) const
{
    return QualityLossFactor(item, RuleFlags());
}

int Target::MoraleValue(const Counter& counter, int x, int y)
{
    // Demoralized counters get no lift from friends. For the others, one point is added however
    // many friendly units see the hex.
    int morale = EffectiveMorale(counter);
    if (!counter.HasStatus(Counter::Demoralized) && SeenByFriendlyInRange(x, y))
        ++morale;
    return morale;
}

void Target::SetSpottedValue(int x, int y, int side, int value)
{
    // The argument order changes here: callers pass the hex first and then the side, while the
    // grid setter wants the side first.
    SetSpotted(side, x, y, value);
}

// --- Direct fire ---------------------------------------------------------------------

String Target::FireText(const Selection& selection, HexPos target)
{
    const HexPos from = selection.Hex();
    m_resultShown = false;
    if (!Contains(from.x, from.y) || !Contains(target.x, target.y))
        return "";
    // This has to be asked before the first shot, because the selection refers to the stack as it
    // stands now and firing may change it.
    const bool detection = IsDetectionFire(from.x, from.y, selection.Data(), selection.Count());

    // The selected counters are marked, then fired one at a time from the
    // top of the stack: a shot may remove counters of the firing hex (a
    // single-use weapon used up, a suicide weapon's vehicle and its weapons,
    // losses when the target is the firing hex), so positions would shift.
    List<Counter>& stack = StackAt(from.x, from.y);
    for (Node* n : selection.Nodes(stack))
        n->value.SetStatus2(kQueuedToFire);
    int total = 0;
    // The selection's size bounds the loop, and each pass searches again from the top for a mark,
    // since no node pointer is kept from one shot to the next.
    for (int shots = 0; shots < selection.Count(); ++shots)
    {
        Node* next = nullptr;
        for (Node* n = StackAt(from.x, from.y).First(); n && !next; n = n->next)
            if (n->value.HasStatus2(kQueuedToFire))
                next = n;
        if (!next)
            break;
        // The mark goes before the weapon is tested, so one that cannot fire is passed over
        // instead of being found again on the next pass. The test is made per weapon because
        // earlier shots may have changed the firing or target hex.
        next->value.ClearStatus2(kQueuedToFire);
        if (CanWeaponFireAt(next, from, target))
            total += DirectFire(next, from, target);
    }
    // Marks can outlive the loop, and one left behind would make a later FiringWeapon or queue
    // search pick the wrong counter.
    for (Node* n = StackAt(from.x, from.y).First(); n; n = n->next)
        n->value.ClearStatus2(kQueuedToFire | kFiring);

    // The total is shown only if m_resultShown was set while the shots ran; it was cleared at the
    // start, so an earlier result cannot leak into this one.
    if (detection || !m_resultShown)
        return "";
    return DecimalText(total);
}

Target::Shot Target::DirectShot(const Node* weapon, HexPos from) const
{
    // The shot gathers what the effect needs before any counter is touched, so the firer's
    // strength counts as it was when the shot began. The fire factor is not filled in here;
    // DirectFire sets it.
    Shot shot;
    const Counter& w = weapon->value;
    shot.item = w.GetItem();
    shot.weaponType = WeaponOf(w);
    shot.load = CurrentLoad(w);
    shot.side = SideOfNationality(NationalityOf(w));
    shot.effectSide = SideOfNationality(HexNationality(from.x, from.y));
    shot.strength = w.Strength();
    shot.from = from;
    shot.indirect = CanFireIndirect(w);
    // An unset hex tells the effect code that the fire has no direction. It switches off facing
    // armour, the hull-down test, hexside and elevation protection, and the halving for smoke or
    // gas in the firing hex. The true origin stays in shot.from.
    shot.effectFrom = shot.indirect ? HexPos() : from;
    shot.airborneFirer = IsCarriedByAirborne(from.x, from.y, weapon);
    shot.readySniper = IsReadySniper(weapon);
    const Node* crew = CrewingUnit(weapon);
    shot.gasMasks = crew && crew->value.HasStatus(Counter::GasMask);
    shot.detonatedInPlace = CanDetonateInPlace(weapon, from.x, from.y);
    return shot;
}

int Target::DirectFire(Node* weapon, HexPos from, HexPos to)
{
    const LoadType* load = CurrentLoad(weapon->value);
    if (!load)
        return 0;
    // The mark lets the weapon be found again after the effects, when the pointer may be stale
    // because the weapon was destroyed by its own fire. FireAtHex also uses it to find the firer's
    // crew.
    weapon->value.SetStatus2(kFiring);
    int total = 0;
    if (load->HasFlag(LoadType::Beam))
    {
        total = BeamFire(from, to);
    }
    else
    {
        Shot shot = DirectShot(weapon, from);
        // The factor is worked out once, for the aimed hex and before any effect, so all hexes of
        // the pattern share the same reliability draw and the same visibility and range result.
        shot.factor = FireFactor(weapon, from, to);
        total = PatternFire(shot, to, PatternRadius(*this, Ground(), *load, to));
    }
    // If the marked weapon is no longer in the hex, there is nothing left to wear down and
    // AfterFire is skipped.
    if (Node* w = FiringWeapon(from))
    {
        w->value.ClearStatus2(kFiring);
        AfterFire(w, from);
    }
    return total;
}

Target::Node* Target::FiringWeapon(HexPos from) const
{
    for (Node* n = StackAt(from.x, from.y).First(); n; n = n->next)
        if (n->value.HasStatus2(kFiring))
            return n;
    return nullptr;
}

double Target::FireFactor(const Node* weapon, HexPos from, HexPos at)
{
    const Counter& w = weapon->value;
    const WeaponType* type = WeaponOf(w);
    const LoadType* load = CurrentLoad(w);
    if (!type || !load)
        return 0.0;
    double c = 1.0;
    // Indirect fire, guided missiles and ready snipers keep 1.0 at every distance; other weapons
    // take the range factor of the load.
    if (!CanFireIndirect(w) && !type->HasFlag(WeaponType::GuidedMissile) && !IsReadySniper(weapon))
        c = RangeFactor(HexDistance(from.x, from.y, at.x, at.y), load->effectiveRange);
    if (!CounterCanSee(weapon, from.x, from.y, at.x, at.y, AirFireClass(weapon, at.x, at.y)))
        c *= 0.5;
    // The factors multiply. With a crew factor of 1, condition 80 and a range factor of 0.5, f is
    // 0.4; with two of four crew available it falls to 0.2, and a set-up weapon brings it to 0.6,
    // before the crew's condition is counted.
    double f = CrewFireFactor(weapon) * w.Condition() / 100.0 * c;
    if (type->HasFlag(WeaponType::SingleUse | WeaponType::Suicide))
        f *= ReliabilityDraw(load->reliability);
    if (!CanDetonateInPlace(weapon, from.x, from.y) && !type->HasFlag(WeaponType::HasTimer))
    {
        const int available = CrewingUnitCrewAvailable(weapon);
        // A missing crew scales the fire in proportion, but surplus men add nothing. The test for
        // a crew above 0 also keeps the division valid.
        if (available < type->crew && type->crew > 0)
            f *= static_cast<double>(available) / type->crew;
    }
    f *= CrewConditionFactor(weapon);
    if (w.HasStatus(Counter::SetUp))
        f *= 3.0;
    return f;
}

void Target::AfterFire(Node* weapon, HexPos from)
{
    Counter& w = weapon->value;
    const WeaponType* type = WeaponOf(w);
    // The crew is looked up before anything is removed, since the weapon's node may be gone
    // further down. Firing gives away both the weapon and its crew.
    Node* crew = CrewingUnit(weapon);
    w.ClearStatus(Counter::Hidden);
    if (crew)
    {
        crew->value.ClearStatus(Counter::Hidden);
        if (type && type->HasFlag(WeaponType::GuidedMissile) && crew->value.IsAirborne() &&
            (RuleFlags() & RuleHelicopterHovering))
            crew->value.SetStatus(Counter::Hovering);
    }
    if (!type)
        return;

    // A counter can stand for several weapons, and one is spent per shot: strength 3 becomes 2,
    // and strength 1 removes the counter. After that removal neither w nor weapon may be used, so
    // both callers return straight away.
    const auto useUp = [&]() {
        if (w.Strength() > 1)
            w.SetStrength(w.Strength() - 1);
        else
            EliminateCounter(from.x, from.y, weapon);
    };

    // Suicide is handled before single use and returns, so a weapon with both flags is used up
    // only once.
    if (type->HasFlag(WeaponType::Suicide))
    {
        bool weaponGone = false;
        if (crew && IsVehicle(crew->value))
        {
            MakeWreck(crew->value);
            // The vehicle's own weapons go with it; the firing weapon may be
            // one of them, and its node is gone then.
            for (Node* n = crew->next; n && IsWeapon(n->value);)
            {
                // The next node is read first because DestroyCounter takes the current one off the
                // stack. The walk covers just the unbroken run of weapons below the vehicle, and
                // weapons not mounted on it stay.
                Node* following = n->next;
                if (WeaponHas(n->value, WeaponType::OnVehicle))
                {
                    if (n == weapon)
                        weaponGone = true;
                    DestroyCounter(from.x, from.y, n);
                }
                n = following;
            }
        }
        else if (crew)
        {
            // The men who served the weapon are lost with it: a unit of 5 with a weapon crew of 2
            // keeps 3, and a unit left with none is eliminated.
            const int left = crew->value.Strength() - type->crew;
            if (left < 1)
                EliminateCounter(from.x, from.y, crew);
            else
                crew->value.SetStrength(left);
        }
        // When the walk above has destroyed the firing weapon itself, using it up would touch a
        // removed node.
        if (!weaponGone)
            useUp();
        return;
    }
    if (type->HasFlag(WeaponType::SingleUse))
    {
        useUp();
        return;
    }
    // Only the side whose turn it is pays for the shot here; fire by the other side does not add
    // to the weapon's spent value.
    if (CrewingUnitSide(weapon) == Side())
        w.AddSpent(1);
    // Wear is a fresh reliability draw times the present condition: 80 with a draw of 0.9 becomes
    // 72. It does not take the condition below 25. Detection devices do not wear.
    if (!type->HasFlag(WeaponType::Detection))
        w.SetCondition(std::max(25, static_cast<int>(ReliabilityDraw(type->reliability) * w.Condition())));
    if (crew)
    {
        ShareSpent(w, crew->value);
        // Riders are the counters below their vehicle in the stack, up to the next vehicle. Those
        // on foot share what was spent, while weapons and airborne counters are left out.
        if (IsVehicle(crew->value))
            for (Node* n = crew->next; n && !IsVehicle(n->value); n = n->next)
                if (!IsWeapon(n->value) && !n->value.IsAirborne())
                    ShareSpent(w, n->value);
    }
}

// --- The stack walk of direct fire ---------------------------------------------------

int Target::FireAtHex(const Shot& shot, HexPos at, int d)
{
    // The weapon type may be null and is tested before each use, but the load is dereferenced at
    // once, so a shot must carry one.
    const WeaponType* type = shot.weaponType;
    const LoadType& load = *shot.load;
    if (type && type->HasFlag(WeaponType::Detection) &&
        load.HasFlag(LoadType::Light | LoadType::NeedsVisibleTarget | LoadType::Infrared))
    {
        DetectionEffect(shot, shot.factor, shot.from, at);
        return 0;
    }
    if (load.HasFlag(LoadType::Demolition))
        DemolishBridge(at);

    // The firer's crew is left out of the effects, which matters when the fire falls on the firing
    // hex. Support fire has no marked weapon, so nobody is exempt by this rule.
    const Node* firing = shot.support ? nullptr : FiringWeapon(shot.from);
    const Node* crewOfFirer = firing ? CrewingUnit(firing) : nullptr;
    // A charge set off beside its side (it has the friendly neighbour the
    // rules ask for) reaches no flyer, as indirect fire and ground loads.
    const bool groundOnly = shot.indirect || shot.detonatedInPlace ||
                            load.HasFlag(LoadType::GroundTargetsOnly | LoadType::VehicleTargetsOnly);
    // Wrecks are collected here and placed only after the walk, so the shot does not meet the
    // wrecks it has just made.
    List<Counter> wrecks;
    int total = 0;
    bool carrierDestroyed = false;
    bool carrierAirborne = false;
    bool ridersHit = false;
    bool vehicleCascade = false;
    bool vehicleDestroyed = false;

    // Only the node in hand is ever taken off the stack (counters that losses
    // split off are put above it), so the next node stays valid.
    List<Counter>& stack = StackAt(at.x, at.y);
    for (Node* n = stack.First(); n;)
    {
        Node* following = n->next;
        Counter& c = n->value;
        // What happened to a vehicle applies to the counters below it, so each new vehicle starts
        // afresh. After the loss of a vehicle that can carry vehicles, the reset stays off for the
        // rest of the walk, and vehicles below are treated as its cargo too.
        if (IsVehicle(c) && !vehicleCascade)
            carrierDestroyed = ridersHit = false;

        bool affected = n != crewOfFirer && !c.HasStatus(Counter::Destroyed);
        if (affected && groundOnly && (c.IsAirborne() || IsCarriedByAirborne(at.x, at.y, n)))
            affected = false;
        // The load's target limits are asked only of counters that are hit in their own right.
        // Those below a destroyed or hit carrier suffer through it, so a load limited to vehicles
        // still reaches the passengers.
        if (affected && !carrierDestroyed && !ridersHit)
        {
            const UnitItem* item = c.GetItem();
            affected = (!shot.indirect || !IsInOwnCave(item, at.x, at.y)) &&
                       CanFireIntoCave(c, shot.from, at) &&
                       (!load.HasFlag(LoadType::VehicleTargetsOnly) || IsHardTarget(item, at.x, at.y)) &&
                       (!type || !type->HasFlag(WeaponType::Sniper) || load.HasFlag(LoadType::VehicleTargetsOnly) ||
                        !IsVehicle(c)) &&
                       (!type || !type->HasFlag(WeaponType::AirTargetsOnly) || c.IsAirborne()) &&
                       !c.HasStatus(Counter::Diving);
        }
        if (!affected)
        {
            n = following;
            continue;
        }

        if (carrierDestroyed)
        {
            int menLost = 0;
            ReduceCounter(n, at.x, at.y, carrierAirborne, menLost, wrecks);
            total += menLost;
        }
        else if (ridersHit)
        {
            RiderHit(shot, n, at, total);
        }
        else if (IsWeapon(c) || IsVehicleBorne(n))
        {
            // Weapons and vehicle-borne counters take no direct effect here; they are only cleared
            // away if their strength is already 0.
            if (c.Strength() == 0)
                EliminateCounter(at.x, at.y, n);
        }
        else
        {
            const bool vehicle = IsVehicle(c);
            // Once the shot has destroyed a vehicle in this hex, the vehicles after it get a fire
            // factor of 0.
            const double factor = vehicle && vehicleDestroyed ? 0.0 : shot.factor;
            const bool destroyed = EffectOnCounter(shot, factor, n, at, d, total);
            if (c.GetItem() && c.GetItem()->HasMen())
            {
                // Losses are not carried through this way when the fire falls on the firing hex
                // itself. A destroyed counter is eliminated in either case.
                if (!(shot.from == at))
                    ApplyLosses(n, at.x, at.y, true);
                if (destroyed)
                    EliminateCounter(at.x, at.y, n);
            }
            else if (vehicle && destroyed)
            {
                vehicleDestroyed = true;
                carrierDestroyed = true;
                // The flying state is read and the counter copied to the wreck list before the
                // node is removed, because c refers into that node.
                carrierAirborne = c.IsAirborne();
                if (VehicleHas(c, VehicleType::CanCarryVehicles))
                    vehicleCascade = true;
                if (!VehicleHas(c, VehicleType::Parachute | VehicleType::Horse))
                    SetImpactFlag(true);
                wrecks.Append(c);
                stack.Remove(n);
            }
            else
            {
                // The riders are looked for before the vehicle or other counter can be eliminated.
                // A carrier that survives passes the hit on to them through RiderHit.
                if (HasRiders(n))
                    ridersHit = true;
                if (destroyed)
                    EliminateCounter(at.x, at.y, n);
            }
        }
        n = following;
    }
    PlaceWrecks(wrecks, at.x, at.y);
    ClearHexFeatures(load, at, d);
    DirectCollateral(shot, at);
    return total;
}

void Target::RiderHit(const Shot& shot, Node* node, HexPos at, int& total)
{
    Counter& c = node->value;
    const int lethality = shot.load ? shot.load->lethality : 0;
    const bool onVehicleWeapon = WeaponHas(c, WeaponType::OnVehicle);
    if (TerrainAt(at) == TerrainWater && lethality != 0)
    {
        // On water a lethal load takes the riders as well. Strength and kind are read before
        // DestroyCounter ends the life of c, and only men, not weapons, add to the total. Weapons
        // mounted on the vehicle stay with it.
        if (!onVehicleWeapon)
        {
            const bool weapon = IsWeapon(c);
            const int strength = c.Strength();
            DestroyCounter(at.x, at.y, node);
            if (!weapon)
                total += strength;
        }
        return;
    }
    if (c.GetItem() && c.GetItem()->HasMen())
    {
        // The loss runs from 0 up to about half the strength, rounded up: strength 6 gives 4 as
        // the multiplier and so 0 to 3 for a fraction below 1, and strength 1 gives 0 or 1.
        int loss = static_cast<int>(RandomFraction() * ((c.Strength() + 1) / 2 + 1));
        bool destroyed = false;
        // A load without lethality kills no riders, but the survivors are still shaken and put off
        // the carrier below.
        if (lethality != 0 && loss != 0)
            destroyed = ApplyLoss(c, loss);
        else
            loss = 0;
        c.ClearStatus(Counter::Pinned | Counter::Demoralized);
        if (IsTeam(c))
            c.SetStatus(Counter::Disrupted);
        ApplyLosses(node, at.x, at.y, true);
        total += loss;
        if (destroyed)
            EliminateCounter(at.x, at.y, node);
        else
            UnloadFromCarrier(at.x, at.y, node);
        return;
    }
    if (c.Strength() == 0 && !c.HasStatus(Counter::Destroyed))
        EliminateCounter(at.x, at.y, node);
    else if (!onVehicleWeapon)
        UnloadFromCarrier(at.x, at.y, node);
}

// --- The effect of a shot on one counter ---------------------------------------------

int Target::Protection(const Counter& c, HexPos target, HexPos from, bool airborneFirer) const
{
    const UnitItem* item = c.GetItem();
    const bool vehicle = IsVehicle(c);
    const VehicleType* vehicleType = VehicleOf(c);
    // This value is used twice: as the base protection of everyone who is neither airborne nor a
    // vehicle, and again as cover when an intact vehicle stands in the hex.
    const int infantry = Parameter(Parameters::InfantryProtection);

    // Armour.
    int armor = 0;
    if (c.IsAirborne())
    {
        armor = vehicleType ? vehicleType->armor : 0;
        if (c.HasStatus(Counter::Vulnerable))
            armor /= 2;
    }
    else if (vehicle)
    {
        armor = FacingArmor(vehicleType ? vehicleType->armor : 0,
                                       Parameter(Parameters::HardVehicleArmorValue), c.Facing(), from, target);
    }
    else
    {
        armor = (item ? item->Armor() : 0) + infantry;
    }

    // Terrain and fortifications.
    int ground = 0;
    if (!c.IsAirborne())
    {
        const int t = TerrainProtection(target.x, target.y);
        // Ownership decides how much a work helps. Its own side gets the full value, other
        // counters on foot get half, and vehicles get nothing from enemy improvements or trenches.
        const bool own = FortificationOwner(target.x, target.y) == EffectiveSide(item, target.x, target.y);
        int sum = 0;
        const bool improved = HasHexFlags(target.x, target.y, HexImproved);
        const bool trench = HasHexFlags(target.x, target.y, HexTrench);
        const bool bunker = HasHexFlags(target.x, target.y, HexBunker);
        const bool pillbox = HasHexFlags(target.x, target.y, HexPillbox);
        const bool cave = IsInOwnCave(item, target.x, target.y);
        if (improved)
        {
            const int v = Parameter(Parameters::ImprovedProtection);
            sum += own ? v : !vehicle ? v / 2 : 0;
        }
        if (trench)
        {
            int v = Parameter(Parameters::TrenchProtection);
            // Fire along a connected trench halves its worth first, and the ownership rule then
            // applies: a value of 8 becomes 4 for the owner and 2 for an enemy on foot.
            if (from.IsSet() && IsTrenchConnected(from.x, from.y, target.x, target.y))
                v /= 2;
            sum += own ? v : !vehicle ? v / 2 : 0;
        }
        if (vehicle)
        {
            // Vehicles take half the terrain value and gain nothing from bunkers, pillboxes,
            // caves, craters or other vehicles.
            ground = sum + t / 2;
        }
        else
        {
            // The fortification's arc is the arc it fires into: fire from
            // outside it meets the fortification's back.
            const bool arcAllows = !from.IsSet() || FortificationArcAllows(item, target, from);
            if (bunker)
            {
                int v = Parameter(Parameters::BunkerProtection);
                if (!arcAllows)
                    v *= 2;
                sum += own ? v : v / 2;
            }
            if (pillbox)
            {
                int v = Parameter(Parameters::PillboxProtection);
                if (!arcAllows)
                    v *= 2;
                sum += own ? v : v / 2;
            }
            if (cave)
                sum += Parameter(Parameters::PillboxProtection);
            // Craters count only when the hex offers no better works, so they never add to a
            // fortification.
            if (HasHexFlags(target.x, target.y, HexCratered) && !improved && !trench && !bunker && !pillbox && !cave)
                sum += Parameter(Parameters::CrateredProtection);
            if (HexHasIntactVehicle(target.x, target.y))
                sum += infantry;
            ground = t + sum;
        }
    }

    // Hexsides and elevation, against fire from another hex.
    int sides = 0;
    int elevation = 0;
    if (from.IsSet() && !(from == target))
    {
        // An airborne firer counts as raised by the flying height, so a target on higher ground
        // may still lose its hexside and elevation cover.
        int h = ElevationLevel(from.x, from.y);
        if (airborneFirer)
            h += Parameter(Parameters::FlyingHeight);
        const int level = ElevationLevel(target.x, target.y);
        // Hexside cover needs a target at least level with the firer; fire from above passes over
        // it. Elevation adds more only when the target is strictly higher: level 3 against 1 with
        // a parameter of 2 gives 4.
        if (level >= h)
        {
            Direction d1, d2;
            DirectionsToward(from.x, from.y, target.x, target.y, d1, d2);
            // The directions run from firer to target, so their opposites are the target's sides
            // that the fire crosses.
            const DirectionMask facing(d1.Opposite().Value() | d2.Opposite().Value());
            for (int feature = 0; feature < HexsideFeatureCount; ++feature)
            {
                const DirectionMask mask = HexsideMask(target.x, target.y, feature);
                // Streams and gullies protect whichever side of the hex they lie on, while the
                // other features must match the facing sides.
                const bool anySide = feature == FeatureStream || feature == FeatureGully;
                if (anySide ? !mask.IsEmpty() : mask.Has(facing))
                    sides += Parameter(Parameters::FeatureProtection + feature);
            }
            if (Works(target.x, target.y).Has(facing))
                sides += Parameter(Parameters::BreastworkProtection);
        }
        if (level > h)
            elevation = Parameter(Parameters::ElevationProtection) * (level - h);
    }
    return armor + ground + sides + elevation;
}

bool Target::EffectOnCounter(const Shot& shot, double factor, Node* node, HexPos at, int d, int& total)
{
    Counter& c = node->value;
    const LoadType& load = *shot.load;
    const bool vehicle = IsVehicle(c);
    const bool singleOrSuicide =
        shot.weaponType && shot.weaponType->HasFlag(WeaponType::SingleUse | WeaponType::Suicide);

    // 1-3: the firer's strength and the target's kind.
    double b = load.lethality * factor;
    // Single-use and suicide weapons spend one item per shot in AfterFire, so the number held in
    // the counter does not multiply their effect.
    if (!singleOrSuicide)
        b *= shot.strength;
    if (vehicle)
    {
        b = b * Parameter(Parameters::VehicleFireFactor) / 100.0;
        if (c.IsAirborne() && IsHovering(node))
            b *= 2.0;
    }
    else if (IsTeamOrLeader(c) && !c.HasStatus(Counter::Charging) && !c.HasStatus(Counter::OnGround))
    {
        // Teams and leaders who are neither lying down nor charging are twice as exposed.
        b *= 2.0;
    }
    if (load.HasFlag(LoadType::IncreasedAgainstVehicles) && IsHardTarget(c.GetItem(), at.x, at.y))
        b *= 2.0;

    // 4: penetration against protection.
    const int protection = Protection(c, at, shot.effectFrom, shot.airborneFirer);
    b = ScaleByPenetration(b, load.penetration, protection, vehicle,
                                      load.HasFlag(LoadType::VehicleTargetsOnly));

    // 5-7: the target's state, smoke and gas, distance from the centre.
    if (c.HasStatus(Counter::Vulnerable) || c.HasStatus(Counter::Immobile))
        b *= 2.0;
    if (c.HasStatus(Counter::Hidden))
        b *= 0.5;
    if (IsHullDownFront(c, shot.airborneFirer, shot.effectFrom, at))
        b *= 0.5;
    const HexPos from = shot.effectFrom;
    if (from.IsSet() && Smoke(from.x, from.y) != -1)
        b *= 0.5;
    // Smoke over the target does not hinder an indirect load from an indirect-fire weapon; both
    // flags are needed for that exemption.
    if (Smoke(at.x, at.y) != -1 &&
        !(shot.weaponType && shot.weaponType->HasFlag(WeaponType::IndirectFire) && load.HasFlag(LoadType::IndirectFire)))
        b *= 0.5;
    if ((from.IsSet() && HasHexFlags(from.x, from.y, HexGas)) || shot.gasMasks)
        b *= 0.5;
    // The centre hex has distance 0 and takes the full value; at distance 1 half is left, at
    // distance 2 a third.
    b /= d + 1;

    // 8: condition loss.
    const int conditionLoss = Params().FireLossFivefold(QualityLossFactor(c.GetItem()) * (vehicle ? b * 10.0 : b));

    // 9: immobilisation.
    double immobilisation = ImmobilisationFactor(load, factor, d);
    // This factor concerns only vehicles on land or in a hex that is not deep water. Infantry and
    // flyers lose it here, whatever the load.
    if (!vehicle || TerrainAt(at) == TerrainWater || c.IsAirborne())
        immobilisation = 0.0;

    // 10: density.
    if (!shot.readySniper && !vehicle)
    {
        // Density comes after the condition loss has been worked out, so strength changes the men
        // lost but not the wear. A team of 6 keeps 0.6 of the effect and a leader a fixed 0.1.
        // Ready snipers ignore density.
        const int strength = c.Strength();
        b *= IsLeader(c) ? 0.1 : strength / 10.0;
        if ((RuleFlags() & RuleAlternateFireDensity) && PersonnelStackValue(at.x, at.y) < 5)
            b *= strength > 0 ? 5 / strength : 0;
    }

    // 11-12: demoralising and stunning loads.
    const bool beam = load.HasFlag(LoadType::Beam);
    // A beam demoralises or stuns only if its penetration at least equals the protection; other
    // loads need no such test.
    const bool beamReaches = !beam || load.penetration >= protection;
    if (load.HasFlag(LoadType::Demoralize) && beamReaches && IsTeam(c) && !c.HasStatus(Counter::Demoralized) &&
        !(c.HasStatus(Counter::Charging) && c.HasStatus(Counter::Disrupted)))
    {
        // A charging team passes without a die and ends up disrupted at most. Others pass when
        // morale is at least the roll, so morale 4 holds on 1 to 4. Passing still disrupts;
        // failing demoralises.
        bool passed = true;
        if (!c.HasStatus(Counter::Charging))
            passed = MoraleValue(c, at.x, at.y) >= RollDie(6);
        if (!passed)
        {
            c.ClearStatus(Counter::Pinned | Counter::Disrupted);
            c.SetStatus(Counter::Demoralized);
        }
        else if (!c.HasStatus(Counter::Disrupted))
        {
            c.SetStatus(Counter::Disrupted);
        }
    }
    if (load.HasFlag(LoadType::Stun) && beamReaches && IsTeam(c) &&
        !c.HasStatus(Counter::Pinned) && !c.HasStatus(Counter::Demoralized) && !c.HasStatus(Counter::Disrupted))
        c.SetStatus(Counter::Disrupted);

    // 13-16: losses.
    int hits = LossRoll(b);
    const bool forced = load.HasFlag(LoadType::Demolition) || shot.readySniper;
    // The hits go in by reference and come back changed, for instance to 0 when the vehicle was
    // immobilised instead, so the totals below must be taken after this call.
    const bool destroyed = ApplyHitEffects(node, at.x, at.y, hits, conditionLoss, forced, immobilisation);
    if (load.HasFlag(LoadType::VehicleTargetsOnly) && vehicle && !destroyed && conditionLoss > 9)
    {
        const VehicleType* type = VehicleOf(c);
        if (type && type->armor >= Parameter(Parameters::HardVehicleArmorValue))
            SetHitFlag(true);
    }
    if (vehicle)
    {
        // For a vehicle the total counts its crew, and only when it is destroyed; hits it survives
        // add nothing.
        if (destroyed)
            total += VehicleOf(c) ? VehicleOf(c)->crew : 0;
    }
    else
    {
        total += hits;
    }

    // 17: fired upon.
    if (b != 0.0)
    {
        // A counter is marked as fired upon even when it lost nothing, as long as some effect was
        // left. Only fire from the other side frees it from being fixed.
        c.SetStatus(Counter::UnderFire);
        if (IsSide(shot.side) && shot.side != SideOfNationality(NationalityOf(c)))
            c.ClearStatus(Counter::Fixed);
    }
    return destroyed;
}

bool Target::ApplyHitEffects(Node* node, int x, int y, int& hits, int conditionLoss, bool forcedMorale,
                             double immobilisation)
{
    Counter& c = node->value;
    c.SetCondition(std::max(c.Condition() - conditionLoss, 25));
    const bool shallow = EffectiveTerrain(x, y, Ground()) == TerrainShallow;
    // Only counters of the side not on turn drop to the ground here, and neither in shallow water
    // nor when a motivator value applies.
    if (IsTeamOrLeader(c) && !c.HasStatus(Counter::Charging) && SideOfNationality(NationalityOf(c)) != Side() &&
        !shallow && MotivatorValue(node) == -1)
        c.SetStatus(Counter::OnGround);
    // Without condition loss there is no morale check. With it, hits or a forced check are enough,
    // and otherwise a roll of 1 brings one on; that die is rolled only when there were no hits.
    if (conditionLoss > 0 && IsTeam(c) && (hits > 0 || RollDie(6) == 1 || forcedMorale))
        MoraleCheck(c, x, y);

    const bool vehicle = IsVehicle(c);
    if ((hits > 0 || immobilisation != 0.0) && vehicle && EffectiveTerrain(x, y, Ground()) != TerrainWater &&
        !(c.IsAirborne() && IsHighTerrain(x, y)))
    {
        // Immobilisation replaces the loss rather than adding to it. With a parameter of 40, plain
        // hits give a chance of 0.4, a demolition load's factor of 2.0 makes it 0.8 and a factor
        // of 0.5 makes it 0.2. On success the hits are cleared and the vehicle survives the shot.
        double chance = Parameter(Parameters::ImmobileProbability) / 100.0;
        if (immobilisation != 0.0)
            chance *= immobilisation;
        if (RandomFraction() < chance)
        {
            c.SetStatus(Counter::Immobile);
            if (c.IsAirborne())
                c.SetStatus(Counter::OnGround);
            hits = 0;
            return false;
        }
    }
    if (const VehicleType* type = VehicleOf(c))
    {
        // Trains, and vehicles on a road bridge whose terrain is destroyed, become immobile when
        // fire leaves them without hits.
        if (hits == 0 && ((HasHexFlags(x, y, HexDestroyedTerrain) && IsRoadBridge(x, y)) ||
                          type->HasFlag(VehicleType::Train)))
            c.SetStatus(Counter::Immobile);
        if (type->HasFlag(VehicleType::Naval) && !type->HasFlag(VehicleType::Amphibious))
        {
            // A ship takes one hit once its condition is down to 50, from
            // fire that did it harm.
            if ((hits > 0 || conditionLoss > 0) && c.Condition() <= 50)
            {
                // The rolled number of hits is replaced by one, and above condition 50 by none, so
                // heavy fire sinks a ship no faster than the wear on its condition allows.
                hits = 1;
                return ApplyLoss(c, hits);
            }
            hits = 0;
            return false;
        }
    }
    if (hits > 0)
        return ApplyLoss(c, hits);
    hits = 0;
    return false;
}

void Target::MoraleCheck(Counter& c, int x, int y)
{
    // The morale is read before the counter is disrupted on the next lines, so this check is not
    // made against the worsened state.
    const int morale = MoraleValue(c, x, y);
    if (!c.HasStatus(Counter::Pinned) && !c.HasStatus(Counter::Demoralized))
        c.SetStatus(Counter::Disrupted);
    // The disruption above stands even if the check is passed. A charging team can get no worse
    // than that here.
    if (c.HasStatus(Counter::Charging) || morale >= RollDie(6))
        return;
    // A failed check moves the team one step down: first pinned in place of disrupted, then
    // demoralized, but only if it was already pinned and worn to 50 or less. A pinned team in
    // better condition stays pinned.
    if (c.HasStatus(Counter::Pinned) && c.Condition() <= 50)
    {
        c.ClearStatus(Counter::Pinned);
        c.SetStatus(Counter::Demoralized);
    }
    else if (!c.HasStatus(Counter::Demoralized))
    {
        c.ClearStatus(Counter::Disrupted);
        c.SetStatus(Counter::Pinned);
    }
    if (IsTeamOrLeader(c) && EffectiveTerrain(x, y, Ground()) != TerrainShallow)
        c.SetStatus(Counter::OnGround);
}

// --- Questions of the opponent and the animation -----------------------------------------

bool Target::CanFireAtUnitsInHex(const Node* weapon, HexPos from, HexPos to)
{
    if (!weapon || !CanWeaponFireAt(weapon, from, to))
        return false;
    const Counter& w = weapon->value;
    const WeaponType* type = WeaponOf(w);
    const LoadType* load = CurrentLoad(w);
    if (!type || !load)
        return false;
    const bool indirect = CanFireIndirect(w);
    const bool vehicleOnly = load->HasFlag(LoadType::VehicleTargetsOnly);
    // The load is judged at its best, with a full fire factor in the centre hex, so 0 means it
    // cannot immobilise at all.
    const double immobilisationOfLoad = ImmobilisationFactor(*load, 1.0, 0);
    for (const Node* n = StackAt(to.x, to.y).First(); n; n = n->next)
    {
        const Counter& c = n->value;
        const UnitItem* item = c.GetItem();
        // Hidden counters are passed over, so the answer does not depend on them. The tests that
        // follow match the target limits in FireAtHex and should change together with them.
        if (IsWeapon(c) || IsVehicleBorne(n) || c.HasStatus(Counter::Hidden) || c.HasStatus(Counter::Destroyed))
            continue;
        const bool airborne = c.IsAirborne();
        if (airborne && (indirect || load->HasFlag(LoadType::GroundTargetsOnly | LoadType::VehicleTargetsOnly)))
            continue;
        if (type->HasFlag(WeaponType::AirTargetsOnly) && !airborne)
            continue;
        if (vehicleOnly && !IsHardTarget(item, to.x, to.y))
            continue;
        if (type->HasFlag(WeaponType::Sniper) && !vehicleOnly && IsVehicle(c))
            continue;
        if (indirect && IsInOwnCave(item, to.x, to.y))
            continue;
        if (!CanFireIntoCave(c, from, to) || c.HasStatus(Counter::Diving))
            continue;
        const VehicleType* vehicleType = VehicleOf(c);
        const bool immobilisable = IsVehicle(c) && TerrainAt(to) != TerrainWater &&
                                   !(airborne && IsHighTerrain(to.x, to.y));
        const bool immobilisingImpossible =
            !immobilisable || airborne || c.HasStatus(Counter::Immobile) || immobilisationOfLoad == 0.0;
        // One vehicle that can still be immobilised settles the question, even if its armour would
        // stop the shot from destroying it.
        if (!immobilisingImpossible)
            return true;
        const int facingArmor =
            vehicleType ? FacingArmor(vehicleType->armor, Parameter(Parameters::HardVehicleArmorValue),
                                                 c.Facing(), indirect ? HexPos() : from, to)
                        : 0;
        // The armour test follows ScaleByPenetration, where a vehicle takes no effect below half
        // its protection. It looks at armour alone, without terrain: armour 9 halves to 4, so a
        // penetration of 5 is enough.
        if (load->HasFlag(LoadType::Stun | LoadType::Demoralize) || (load->lethality != 0 && !vehicleType) ||
            HasRiders(n) || load->penetration > facingArmor / 2)
            return true;
    }
    return false;
}

int Target::AverageFireEfficiency(const Selection& selection, HexPos target)
{
    const HexPos from = selection.Hex();
    if (!Contains(from.x, from.y) || !Contains(target.x, target.y))
        return 100;
    long long sum = 0;
    int count = 0;
    for (const Node* n : selection.Nodes(StackAt(from.x, from.y)))
    {
        if (!CanWeaponFireAt(n, from, target))
            continue;
        const Counter& w = n->value;
        const WeaponType* type = WeaponOf(w);
        const LoadType* load = CurrentLoad(w);
        double e = 100.0 * CrewConditionFactor(n) * CrewFireFactor(n) * w.Condition() / 100.0;
        if (type && load && type->HasFlag(WeaponType::SingleUse | WeaponType::Suicide))
        {
            // The reliability draw has the form of ReliabilityDraw but comes from a generator of
            // its own, so asking for the efficiency does not use up draws that real fire would
            // take.
            const double p = ProbabilityFactor(load->reliability);
            e *= p + m_efficiencyRandom->Next() * (1.0 - p);
        }
        if (type && !CanDetonateInPlace(n, from.x, from.y) && !type->HasFlag(WeaponType::HasTimer))
        {
            const int available = CrewingUnitCrewAvailable(n);
            if (available < type->crew && type->crew > 0)
                e *= static_cast<double>(available) / type->crew;
        }
        // Each weapon that can fire counts for at least 1, and fractions are dropped, so weapons
        // at 80 and 45 average to 62. Range, visibility and set-up are not part of this figure.
        sum += std::max(1, static_cast<int>(e));
        ++count;
    }
    // With no weapon able to fire the answer is 100, as for a hex off the map, which also avoids
    // dividing by zero.
    return count > 0 ? static_cast<int>(sum / count) : 100;
}
