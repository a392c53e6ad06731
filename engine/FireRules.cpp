/*
 * Works out the numbers and hexes of fire: loss factors, armour by facing, the ground a pattern or
 * beam covers, and what a load clears or demolishes. The functions keep no state between calls;
 * what varies comes in as arguments or from random draws. Hex lists go out through a vector that
 * is cleared first, so a caller can reuse one, and a hex off the map as centre, firer or target
 * leaves it empty. BeamHexes builds its list from BeamRadius and RadiusHexes, and ClearingMaskAt
 * narrows ClearingMask by distance.
 */
#include "FireRules.h"

#include "Counter.h"
#include "GameNames.h"
#include "Hex.h"
#include "HexGeometry.h"
#include "LoadType.h"
#include "Map.h"
#include "Parameters.h"
#include "Random.h"
#include "UnitItem.h"
#include "Units.h"

#include <algorithm>
#include <limits>

int RandomRoundedAverage(int a, int b)
{
    const int sum = a + b;
    int result = sum / 2;
    // Integer division dropped the half of an odd sum, so a whole point is given back half the
    // time: 3 and 4 give 3 or 4. The parity test stands first so that an even sum uses up no draw.
    if (sum % 2 != 0 && RandomFraction() < 0.5)
        ++result;
    return result;
}

double FireRules::ReliabilityDraw(int reliabilityClass)
{
    const double p = ProbabilityFactor(reliabilityClass);
    // The class factor is the floor of the result and the draw fills part of the gap up to 1: a
    // factor of 0.8 and a draw of 0.5 give 0.9.
    return p + RandomFraction() * (1.0 - p);
}

double FireRules::RangeFactor(int distance, int effectiveRange)
{
    // This test has to come first: with an effective range of 1 the integer half is 0, and an
    // adjacent target would fall to 0.5. With a range of 7 the half is 3, so distance 3 gives 1
    // and distance 4 gives 0.5.
    if (distance == 1)
        return 2.0;
    if (distance > effectiveRange / 2)
        return 0.5;
    return 1.0;
}

double FireRules::QualityLossFactor(const UnitItem* item, std::uint32_t ruleFlags)
{
    if (!(ruleFlags & RuleQualityLossModifier) || !item || !item->HasMen())
        return 1.0;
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
    // Quality 4 is the neutral grade and lands here with any number outside 1 to 6.
    default:
        return 1.0;
    }
}

int FireRules::LossRoll(const Parameters& parameters, double value, std::uint32_t ruleFlags)
{
    const int a = parameters.FireLoss(value);
    if (!(ruleFlags & RuleOptionalFireResults))
        return a;
    const int b = parameters.FireLoss(value);
    return RandomRoundedAverage(a, b);
}

double FireRules::ScaleByPenetration(double effect, int penetration, int protection, bool vehicle,
                                     bool vehicleTargetsOnly)
{
    // Without protection to divide by, the ratio is unbounded: full effect.
    const double r = protection > 0 ? static_cast<double>(penetration) / protection
                                    : std::numeric_limits<double>::infinity();
    double b = effect;
    if (vehicle)
    {
        // For a vehicle the factor climbs without jumps: 0 up to a ratio of 0.5, 1 at a ratio of
        // 1, and for a load against vehicles only on to 1.5 at a ratio of 2. Penetration 6 against
        // 8 is 0.75 and keeps half the effect; 12 against 8 is 1.5 and gives 1.25 times.
        if (r < 0.5)
            b = 0.0;
        else if (r < 1.0)
            b *= 2.0 * (r - 0.5);
        else if (vehicleTargetsOnly)
            b *= r < 2.0 ? (r + 1.0) / 2.0 : 1.5;
    }
    else if (r < 1.0)
    {
        // Other targets have no threshold: 6 against 8 keeps 0.75 of the effect.
        b *= r;
    }
    return std::max(0.0, b);
}

int FireRules::FacingArmor(int armor, int hardVehicleArmor, Direction facing, HexPos firer, HexPos target)
{
    if (!firer.IsSet())
        return armor;
    // Tested before the light armour exit, so light vehicles are halved in their own hex too.
    if (firer == target)
        return armor / 2;
    if (armor < hardVehicleArmor)
        return armor;
    Direction d1, d2;
    // Asked from the target towards the firer, because the facing is seen from the target;
    // swapping the ends would exchange front and rear.
    DirectionsToward(target.x, target.y, firer.x, firer.y, d1, d2);
    if (d1 == facing && d2 == facing)
        return armor * 150 / 100;
    // One matching direction is enough for the rear, while the front bonus needs both. Multiplying
    // before dividing keeps the percentage in integers: armour 15 gives 11 here and 22 in front.
    const Direction back = facing.Opposite();
    if (back.IsSide() && (back == d1 || back == d2))
        return armor * 75 / 100;
    return armor;
}

bool FireRules::IsHullDownFront(const Counter& counter, bool airborneFirer, HexPos firer, HexPos target)
{
    if (!counter.HasStatus(Counter::HullDown) || airborneFirer || !firer.IsSet() || firer == target)
        return false;
    const Direction facing = counter.Facing();
    if (!facing.IsSide())
        return false;
    Direction d1, d2;
    DirectionsToward(target.x, target.y, firer.x, firer.y, d1, d2);
    // The last two tests each look at one bound only, so the order in which DirectionsToward
    // returns d1 and d2 matters.
    return facing == d1 || facing == d2 || facing.CounterClockwise() == d1 || facing.Clockwise() == d2;
}

double FireRules::ImmobilisationFactor(const LoadType& load, double fireFactor, int distance)
{
    // Comes before the limits below, so a demolition load keeps its 2 at any distance and with any
    // penetration.
    if (load.HasFlag(LoadType::Demolition))
        return 2.0;
    if (load.lethality < 200 || load.penetration < 8 || load.HasFlag(LoadType::IndirectFire) || distance > 0)
        return 0.0;
    return fireFactor * 0.25;
}

namespace
{
bool IsWaterOrShallow(const Map& map, int ground, HexPos hex)
{
    // A hex off the map counts as dry, so its terrain is not asked for.
    if (!map.Contains(hex.x, hex.y))
        return false;
    const int terrain = map.EffectiveTerrain(hex.x, hex.y, ground);
    return terrain == TerrainWater || terrain == TerrainShallow;
}

void AddUnique(std::vector<HexPos>& hexes, HexPos hex)
{
    if (std::find(hexes.begin(), hexes.end(), hex) == hexes.end())
        hexes.push_back(hex);
}
} // namespace

int FireRules::PatternRadius(const Map& map, int ground, const LoadType& load, HexPos target)
{
    if (IsWaterOrShallow(map, ground, target) &&
        !load.HasFlag(LoadType::Light | LoadType::NeedsVisibleTarget | LoadType::Infrared))
        return 0;
    return std::max(0, load.explosionRadius);
}

int FireRules::LoadSpread(const Map& map, int ground, const LoadType& load, HexPos target)
{
    // No flag lifts the water rule here, unlike in PatternRadius: length 2 and radius 3 spread 5
    // hexes on land and 2 in water.
    const int radius = IsWaterOrShallow(map, ground, target) ? 0 : load.explosionRadius;
    return load.explosionLength + radius;
}

void FireRules::RadiusHexes(const Map& map, HexPos centre, int r, std::vector<PatternHex>& hexes)
{
    hexes.clear();
    if (r < 0 || !map.Contains(centre.x, centre.y))
        return;
    int x0, x1, y0, y1;
    map.ClampSquare(centre.x, centre.y, r, x0, x1, y0, y1);
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y)
        {
            // The corners of the square can lie farther away than r, so each hex is measured.
            const int d = HexDistance(centre.x, centre.y, x, y);
            if (d <= r)
                hexes.push_back({HexPos(x, y), d});
        }
}

void FireRules::PatternCentres(const Map& map, HexPos target, int length, Direction wind,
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
        if (!map.Neighbour(wind, at.x, at.y, nx, ny))
            break;
        at = HexPos(nx, ny);
        centres.push_back(at);
    }
}

int FireRules::BeamRadius(const LoadType& load, int distance)
{
    if (load.effectiveRange <= 0)
        return 0;
    // Adding half the divisor rounds to the nearest integer: with range 10 and radius 3, distance
    // 1 gives 8 / 10 = 0 and distance 5 gives 20 / 10 = 2.
    return std::max(0, (distance * load.explosionRadius + load.effectiveRange / 2) / load.effectiveRange);
}

void FireRules::BeamHexes(const Map& map, const LoadType& load, HexPos firer, HexPos target,
                          std::vector<HexPos>& hexes)
{
    hexes.clear();
    if (!map.Contains(firer.x, firer.y) || !map.Contains(target.x, target.y) || firer == target)
        return;
    std::vector<PatternHex> around;
    // Discs around neighbouring positions overlap, hence AddUnique; the radius follows the
    // distance from the firer, not from the target.
    const auto addPosition = [&](HexPos p) {
        RadiusHexes(map, p, BeamRadius(load, HexDistance(firer.x, firer.y, p.x, p.y)), around);
        for (const PatternHex& h : around)
            AddUnique(hexes, h.hex);
    };
    if (firer.x == target.x)
    {
        // Within one column the beam steps along y without needing m and k. Ending at target.y +
        // step keeps the target in: from y 2 to 5 the positions are 3, 4 and 5.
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
    // The line also crosses the side by which a hex was entered, so only the first direction and
    // its two neighbours are tried; the walk cannot turn straight back.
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
        // Checked before the position is added, so a hex beyond the target's distance contributes
        // nothing.
        if (!moved || HexDistance(firer.x, firer.y, at.x, at.y) > range)
            return;
        addPosition(at);
    }
}

std::uint32_t FireRules::ClearingMask(const LoadType& load)
{
    constexpr std::uint32_t mines = HexBoobyTrap | HexApMine | HexTankMine | HexTellerMine | HexFlameMine;
    // The widest mask is tested first: a load with both the Demolition and Clearing flags must
    // also clear barriers.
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

std::uint32_t FireRules::ClearingMaskAt(const LoadType& load, int distance)
{
    if (load.HasFlag(LoadType::IndirectFire) && distance != 0)
        return 0;
    return ClearingMask(load);
}

double FireRules::BridgeDemolitionChance(const Map& map, int x, int y)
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
    // Must follow the rail bridge test, or a rail bridge whose hex has rail would get 0.4 instead
    // of 0.05.
    if (map.HasRail(x, y))
        return 0.4;
    return 0.0;
}
