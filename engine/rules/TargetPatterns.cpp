// How one shot spreads over hexes (radius, length downwind, beams), support
// missions, and what a load leaves in a hex.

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
#include "Zone.h"

#include <algorithm>
#include <cstdio>

using namespace countstack;

namespace
{
// A hex off the map counts as dry, so callers may pass a target before checking it. The terrain is
// the effective one under the given ground state, not the printed one.
bool IsWaterOrShallow(const Map& map, int ground, HexPos hex)
{
    if (!map.Contains(hex.x, hex.y))
        return false;
    const int terrain = map.EffectiveTerrain(hex.x, hex.y, ground);
    return terrain == TerrainWater || terrain == TerrainShallow;
}

// A linear search keeps the hexes in the order they were first reached, so a beam list runs
// outward from the firer with no hex twice.
void AddUnique(std::vector<HexPos>& hexes, HexPos hex)
{
    if (std::find(hexes.begin(), hexes.end(), hex) == hexes.end())
        hexes.push_back(hex);
}
} // namespace

// --- Pattern geometry ----------------------------------------------------------------


int Target::PatternRadius(const Map& map, int ground, const LoadType& load, HexPos target)
{
    // Water swallows the spread of ordinary loads, which leaves just the target hex. Loads that
    // light or detect keep their radius, since they act on sight and not by blast.
    if (IsWaterOrShallow(map, ground, target) &&
        !load.HasFlag(LoadType::Light | LoadType::NeedsVisibleTarget | LoadType::Infrared))
        return 0;
    return std::max(0, load.explosionRadius);
}

// How far from the target the pattern can reach: the last centre lies at most explosionLength
// steps away and the radius is added around it. Length 3 and radius 1 give 4, or 3 when the target
// is in water.
int Target::LoadSpread(const Map& map, int ground, const LoadType& load, HexPos target)
{
    const int radius = IsWaterOrShallow(map, ground, target) ? 0 : load.explosionRadius;
    return load.explosionLength + radius;
}

// Replaces the list with the hexes within r of the centre, paired with their distance. A negative
// r or a centre off the map leaves it empty, and r 0 gives the centre alone.
void Target::RadiusHexes(const Map& map, HexPos centre, int r, std::vector<PatternHex>& hexes)
{
    hexes.clear();
    if (r < 0 || !map.Contains(centre.x, centre.y))
        return;
    int x0, x1, y0, y1;
    // The clamped square keeps the loops on the map, but its corners can lie farther than r, so
    // the hex distance is tested again below.
    map.ClampSquare(centre.x, centre.y, r, x0, x1, y0, y1);
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y)
        {
            const int d = HexDistance(centre.x, centre.y, x, y);
            if (d <= r)
                hexes.push_back({HexPos(x, y), d});
        }
}

// Lists the target first and then up to length hexes along the wind direction, so length 2 gives
// at most three centres. The order matters: PatternFire and SupportFireText take the last entry as
// the place for lasting effects.
void Target::PatternCentres(const Map& map, HexPos target, int length, Direction wind,
                               std::vector<HexPos>& centres)
{
    centres.clear();
    if (!map.Contains(target.x, target.y))
        return;
    centres.push_back(target);
    HexPos at = target;
    for (int i = 0; i < length; ++i)
    {
        int nx, ny;
        // At the map edge the pattern is cut short; the centres found so far still count.
        if (!map.Neighbour(wind, at.x, at.y, nx, ny))
            break;
        at = HexPos(nx, ny);
        centres.push_back(at);
    }
}

// The beam widens in proportion to distance and reaches explosionRadius at the effective range.
// Adding half the divisor rounds to nearest: with range 10 and radius 3, distance 5 gives (15 + 5)
// / 10 = 2 and distance 1 gives (3 + 5) / 10 = 0. A range of zero or less returns early to avoid
// dividing by it.
int Target::BeamRadius(const LoadType& load, int distance)
{
    if (load.effectiveRange <= 0)
        return 0;
    return std::max(0, (distance * load.explosionRadius + load.effectiveRange / 2) / load.effectiveRange);
}

// Walks from the first hex beyond the firer to the target and collects the hexes within the beam's
// radius at each position. The list stays empty when either end is off the map or both are the
// same hex.
void Target::BeamHexes(const Map& map, const LoadType& load, HexPos firer, HexPos target,
                          std::vector<HexPos>& hexes)
{
    hexes.clear();
    if (!map.Contains(firer.x, firer.y) || !map.Contains(target.x, target.y) || firer == target)
        return;
    std::vector<PatternHex> around;
    const auto addPosition = [&](HexPos p) {
        RadiusHexes(map, p, BeamRadius(load, HexDistance(firer.x, firer.y, p.x, p.y)), around);
        for (const PatternHex& h : around)
            AddUnique(hexes, h.hex);
    };
    // Hexes in one column lie on a vertical line, which has no finite slope m, so they are stepped
    // directly. The loop ends one past the target to include it: from y 5 to y 2 it visits 4, 3
    // and 2.
    if (firer.x == target.x)
    {
        const int step = target.y > firer.y ? 1 : -1;
        for (int y = firer.y + step; y != target.y + step; y += step)
            addPosition(HexPos(firer.x, y));
        return;
    }
    Direction first, second;
    DirectionsToward(firer.x, firer.y, target.x, target.y, first, second);
    double m, k;
    LineThroughHexes(firer.x, firer.y, target.x, target.y, m, k);
    const int range = HexDistance(firer.x, firer.y, target.x, target.y);
    // The straight direction is tried first and its two neighbours after it, so the walk leans
    // toward the target and sidesteps where the line leaves through another side.
    const Direction tried[3] = {first, first.Clockwise(), first.CounterClockwise()};
    // A straight line between two centres crosses fewer than twice as many
    // hexes as their distance; the bound keeps a degenerate walk finite.
    const int maxSteps = 2 * range + 2;
    HexPos at = firer;
    for (int step = 0; step < maxSteps && !(at == target); ++step)
    {
        // Through a corner the line crosses two sides and both hexes beyond
        // lie on it equally: one off the map does not end the beam.
        bool moved = false;
        for (const Direction d : tried)
        {
            int nx, ny;
            if (LineCrossesHexside(d, at.x, at.y, m, k) && map.Neighbour(d, at.x, at.y, nx, ny))
            {
                at = HexPos(nx, ny);
                moved = true;
                break;
            }
        }
        // A walk that finds no way on, or has gone farther out than the target, ends here; the
        // hexes already collected stay in the list.
        if (!moved || HexDistance(firer.x, firer.y, at.x, at.y) > range)
            return;
        addPosition(at);
    }
}

// The first matching case wins, from the widest mask to the narrowest. Demolition therefore takes
// barriers too, even if the load also has the clearing flag.
std::uint32_t Target::ClearingMask(const LoadType& load)
{
    constexpr std::uint32_t mines = HexBoobyTrap | HexApMine | HexTankMine | HexTellerMine | HexFlameMine;
    if (load.HasFlag(LoadType::Demolition))
        return HexObstacles | mines | HexBarriers;
    if (load.HasFlag(LoadType::Clearing) && load.lethality > 0)
        return HexObstacles | mines;
    if (load.IsClearingOnly())
        return mines;
    if (load.IsNonGroundClearing())
        return HexObstacles;
    return 0;
}

// Indirect loads clear features just in the hex at distance 0, the centre of the pattern; other
// loads clear at any distance the pattern hands in.
std::uint32_t Target::ClearingMaskAt(const LoadType& load, int distance)
{
    if (load.HasFlag(LoadType::IndirectFire) && distance != 0)
        return 0;
    return ClearingMask(load);
}

// The heavier the bridge, the smaller the chance that one shot brings it down. The order of the
// tests decides for hexes that answer to several: a rail bridge must be asked for before plain
// rail, or it would get 0.4 instead of 0.05.
double Target::BridgeDemolitionChance(const Map& map, int x, int y)
{
    if (!map.Contains(x, y))
        return 0.0;
    if (map.IsLightBridge(x, y))
        return 0.4;
    if (map.IsMediumBridge(x, y))
        return 0.2;
    if (map.IsHeavyBridge(x, y))
        return 0.1;
    if (map.IsRailBridge(x, y))
        return 0.05;
    if (map.HasRail(x, y))
        return 0.4;
    return 0.0;
}

// --- Patterns ------------------------------------------------------------------------

int Target::PatternFire(const Shot& shot, HexPos target, int r)
{
    // The flag is cleared before the first hex is resolved, so an impact from an earlier pattern
    // does not carry over.
    SetImpactFlag(false);
    std::vector<HexPos> centres;
    PatternCentres(*this, target, shot.load->explosionLength, WindDirection(), centres);
    std::vector<PatternHex> hexes;
    int total = 0;
    // Centres are resolved one after another and overlaps are not merged. With radius 1, two
    // adjacent centres share four hexes, and those are fired at twice.
    for (const HexPos& centre : centres)
    {
        RadiusHexes(*this, centre, r, hexes);
        for (const PatternHex& h : hexes)
        {
            // Whether the player may see the result is judged as the hex
            // stood when the shot came in.
            const bool visible = IsHexResultVisible(h.hex.x, h.hex.y);
            // The fire is resolved in hidden hexes as well; their losses are just left out of the
            // total that is returned to the player.
            const int n = FireAtHex(shot, h.hex, h.distance);
            if (visible)
            {
                m_resultShown = true;
                total += n;
            }
        }
    }
    // Smoke, mines, gas and light are settled once per pattern, at the centre farthest downwind.
    // There are no centres when the target is off the map.
    if (!centres.empty())
        LastingEffects(shot, centres.back());
    return total;
}

// Collects the beam's hexes once and then fires a separate pattern at each. The radius passed on
// is 0 because BeamHexes has already accounted for the beam's width.
int Target::BeamFire(HexPos from, HexPos to)
{
    const Node* weapon = FiringWeapon(from);
    const LoadType* load = weapon ? CurrentLoad(weapon->value) : nullptr;
    if (!load)
        return 0;
    std::vector<HexPos> hexes;
    BeamHexes(*this, *load, from, to, hexes);
    int total = 0;
    for (const HexPos& h : hexes)
    {
        // Each covered hex is a shot of its own; the beam ends when it has
        // taken its own weapon off the stack.
        Node* w = FiringWeapon(from);
        if (!w)
            break;
        // A blocked hex is skipped and does not stop the beam, so hexes farther on are still
        // tested for themselves. Weapons able to fire indirectly need no line of sight.
        if (!CanFireIndirect(w->value) && !LineOfSightCore(from.x, from.y, h.x, h.y, AirFireClass(w, h.x, h.y), false))
            continue;
        Shot shot = DirectShot(w, from);
        // The factor is worked out anew per hex, since it depends on the hex fired at.
        shot.factor = FireFactor(w, from, h);
        total += PatternFire(shot, h, 0);
    }
    ResetBlockingHex();
    return total;
}

void Target::BeamHexes(std::vector<HexPos>& hexes, const LoadType& load, HexPos from, HexPos to) const
{
    BeamHexes(*this, load, from, to, hexes);
}

// Looks up the load by item, weapon and index and passes it to the static version with the current
// ground state; an unknown load spreads 0.
int Target::LoadSpread(const UnitItem* item, int weapon, int load, HexPos target) const
{
    const LoadType* type = LoadOf(item, weapon, load);
    if (!type)
        return 0;
    return LoadSpread(*this, Ground(), *type, target);
}

// The widest reach, measured from the target, among the selected weapons that have a load. It is 0
// when none has, or when the selection's hex is off the map.
int Target::MaxLoadSpread(const Selection& selection, HexPos target) const
{
    const HexPos from = selection.Hex();
    if (!Contains(from.x, from.y))
        return 0;
    int spread = 0;
    for (const Node* n : selection.Nodes(StackAt(from.x, from.y)))
    {
        const LoadType* load = CurrentLoad(n->value);
        if (!load)
            continue;
        int s = LoadSpread(*this, Ground(), *load, target);
        // A beam also covers the hexes back toward the firer, so its reach from the target must
        // include the whole firing distance: distance 4, length 0 and radius 2 give 6.
        if (load->HasFlag(LoadType::Beam))
            s = HexDistance(from.x, from.y, target.x, target.y) + load->explosionLength + load->explosionRadius;
        spread = std::max(spread, s);
    }
    return spread;
}

// --- What loads leave in a hex -----------------------------------------------------------

void Target::DetectionEffect(const Shot& shot, double factor, HexPos from, HexPos at)
{
    const LoadType& load = *shot.load;
    const int s = shot.side;
    const int enemy = OtherSide(s);
    // Reliability is compared with a six-sided die, so 4 succeeds four times in six. Without a
    // weapon type it is 0 and the roll cannot succeed.
    const int reliability = shot.weaponType ? shot.weaponType->reliability : 0;
    const bool fromKnown = from.IsSet() && Contains(from.x, from.y);
    if (load.HasFlag(LoadType::NeedsVisibleTarget))
    {
        const int occupant = SideOfNationality(HexNationality(at.x, at.y));
        // These loads find something just in a hex held by the enemy. The side tests come first,
        // so no die is rolled and no random number used up when there is nothing to find.
        if (IsSide(enemy) && occupant == enemy && RollDie(6) <= reliability && RandomFraction() < factor)
        {
            SetSpottedValue(at.x, at.y, s, 2);
            // One counter with men, chosen uniformly, is found.
            RandomChoice choice(&ProgramRandom());
            choice.Reset(1);
            Node* found = nullptr;
            for (Node* n = StackAt(at.x, at.y).First(); n; n = n->next)
                if (n->value.GetItem() && n->value.GetItem()->HasMen() && choice.Offer())
                    found = n;
            if (found)
                found->value.ClearStatus(Counter::Hidden);
        }
    }
    else
    {
        // Using a light gives away the place it shines from: the firing hex becomes spotted for
        // the enemy, whether or not the light finds anything.
        if (load.HasFlag(LoadType::Light) && fromKnown && IsSide(enemy))
            SetSpottedValue(from.x, from.y, enemy, 2);
        if (RollDie(6) <= reliability && RandomFraction() < factor && IsSide(s))
            SetSpottedValue(at.x, at.y, s, 2);
    }
    // Lighting does not depend on the detection roll. Both ends of the light are marked, the
    // firing end just when it is a known hex on the map.
    if (load.HasFlag(LoadType::Light))
    {
        if (fromKnown)
            SetHexFlags(from.x, from.y, HexLit);
        SetHexFlags(at.x, at.y, HexLit);
    }
    if (load.HasFlag(LoadType::Infrared))
        SetHexFlags(at.x, at.y, HexLitInfrared);
}

// The four kinds of load are tested independently, so a load with several flags leaves several
// effects. The side's allowance is charged even when the effect then fails, except for single-use
// weapons.
void Target::LastingEffects(const Shot& shot, HexPos at)
{
    const LoadType& load = *shot.load;
    const int s = shot.effectSide;
    const bool side = IsSide(s);
    const bool singleUse = shot.weaponType && shot.weaponType->HasFlag(WeaponType::SingleUse);
    const double p = ProbabilityFactor(load.reliability);
    const bool water = InWaterOrShallow(at);
    if (load.HasFlag(LoadType::Smoke))
    {
        if (!singleUse && side)
            SetSmokeAllowance(s, SmokeAllowance(s) - 1);
        // In water smoke does not form, although the allowance has been charged above.
        if (!water && RandomFraction() < p && side)
            SetSmoke(at.x, at.y, s);
    }
    if (load.HasFlag(LoadType::Mine))
    {
        if (!singleUse && side)
            SetMineAllowance(s, MineAllowance(s) - 1);
        // Mines are laid just where the fortification owner is -1 and the hex is not water;
        // MineAttackText puts the owner back to -1 when a field has gone off.
        if (!water && FortificationOwner(at.x, at.y) == -1 && RandomFraction() < p)
            SetHexFlags(at.x, at.y, HexApMine);
    }
    if (load.HasFlag(LoadType::Illumination))
    {
        if (!singleUse && side)
            SetIlluminationAllowance(s, IlluminationAllowance(s) - 1);
        if (RandomFraction() < p && side)
        {
            Zone zone;
            zone.side = s;
            zone.x = at.x;
            zone.y = at.y;
            zone.radius = load.explosionRadius;
            AddZone(zone);
            // Every hex of the zone is spotted for s: the hexes are looked at
            // as held by s's enemy.
            Zone area = zone;
            area.side = OtherSide(s);
            SpotAround(area);
        }
    }
    if (load.HasFlag(LoadType::Chemical))
    {
        if (!singleUse && side)
            SetChemicalAllowance(s, ChemicalAllowance(s) - 1);
        if (RandomFraction() < p)
        {
            SetHexFlags(at.x, at.y, HexGas);
            ApplyGas(at.x, at.y);
        }
    }
}

// An empty mask returns before the reliability draw, so loads that clear nothing use no random
// number.
void Target::ClearHexFeatures(const LoadType& load, HexPos at, int d)
{
    const std::uint32_t mask = ClearingMaskAt(load, d);
    if (mask == 0)
        return;
    if (RandomFraction() < ProbabilityFactor(load.reliability))
        ClearHexFlags(at.x, at.y, mask);
}

// A hex with neither bridge nor rail has chance 0 and draws nothing.
void Target::DemolishBridge(HexPos at)
{
    const double chance = BridgeDemolitionChance(*this, at.x, at.y);
    if (chance > 0.0 && RandomFraction() < chance)
        SetHexFlags(at.x, at.y, HexDestroyedTerrain);
}

// Scores direct fire on a collateral hex. It counts just when the side holding the firing hex is
// the opponent of the objective's owner, so a shot without a firing hex scores nothing.
void Target::DirectCollateral(const Shot& shot, HexPos at)
{
    Objective& objective = ObjectiveAt(at.x, at.y);
    if (objective.type != Objective::Collateral || !shot.from.IsSet())
        return;
    const int opposing = OtherSide(SideOfNationality(objective.owner));
    const int firing = SideOfNationality(HexNationality(shot.from.x, shot.from.y));
    if (!IsSide(opposing) || opposing != firing)
        return;
    // Losses follow the full strength of the shot and are worth ten points each: a roll of 3 adds
    // 30. With variant cleared, IsFriendlyOrCollateralHex can report the hex as one to spare.
    const int c = LossRoll(shot.load->lethality * shot.factor * shot.strength);
    objective.variant = false;
    objective.points += 10 * c;
}
