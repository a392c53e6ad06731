// The movement-point cost of one counter's step from a hex to a neighbour:
// stacking, terrain, roads, hexside features, elevation, trains.

#include "Move.h"

#include "GameNames.h"
#include "Hex.h"
#include "VehicleType.h"
#include "WeaponType.h"

#include <algorithm>

namespace
{

// A cost piece that refused the step; its text is in the message.
constexpr int kRefused = -1;

// A condition outside the table falls back to normal ground, so the offset that MoveModifier adds
// to a parameter base stays inside that block.
int GroundIndex(int ground)
{
    return ground >= 0 && ground < GroundConditionCount ? ground : GroundNormal;
}

// EntryCost asks this before using a terrain as a parameter offset; an index outside the range
// would read some unrelated parameter.
bool IsTerrainIndex(int terrain)
{
    return terrain >= 0 && terrain < TerrainTypeCount;
}

// The cost of a climb: the elevation cost per 10 metres. A map's levels may
// lie any height apart, so the product is taken in 64 bits and held below
// the largest allowance a counter can spend, where every such climb is out
// of reach anyway.
int ClimbCost(int elevationCost, int climb)
{
    // The product is divided last, so only the final result is cut down: an elevation cost of 3
    // over a climb of 25 gives 75 / 10 = 7.
    const long long cost = static_cast<long long>(elevationCost) * climb / 10;
    return static_cast<int>(std::clamp<long long>(cost, 0, Counter::kMaxSpent));
}

} // namespace

// Returns the cost of the step, at least 1, or 0 when it is refused. Each refusal leaves its text
// through Refuse, whose own result the comma operator drops in favour of the 0. Only stacking is
// settled here; the rest is left to CheckTerrainEntry.
int Move::CheckMoveInto(const Counter& counter, HexPos from, HexPos to, int count, int stackValue, double factor,
                        bool riders)
{
    if (!Contains(from.x, from.y) || !Contains(to.x, to.y))
        return Refuse("Cannot move units to non-adjacent hex"), 0;
    const bool airborne = counter.IsAirborne();
    if (!airborne)
    {
        // An empty destination has no side: no stacking test.
        const int destinationSide = OccupantSide(to.x, to.y);
        // Only a hex held by the mover's own side is tested; a step into an enemy hex passes this
        // point whatever its stack value.
        if (IsSide(destinationSide) && destinationSide == OccupantSide(from.x, from.y) &&
            ExceedsStackingLimit(to.x, to.y, stackValue))
            return Refuse("Movement exceeds maximum stacking limitation"), 0;
    }
    else if (IsAirborneHex(to.x, to.y))
        return Refuse("Cannot fly into hex containing flying aircraft"), 0;
    return CheckTerrainEntry(counter, from, to, count, stackValue, factor, riders);
}

// Runs the refusals first, then takes a base cost from the road or the terrain, then applies
// facing, climb, factor and status in that order. The order matters because the integer steps
// round down.
int Move::CheckTerrainEntry(const Counter& counter, HexPos from, HexPos to, int count, int stackValue,
                            double factor, bool riders)
{
    if (!Contains(from.x, from.y) || !Contains(to.x, to.y))
        return Refuse("Cannot move units to non-adjacent hex"), 0;
    if (HasHexFlags(to.x, to.y, HexImpassable))
        return Refuse("Cannot enter Impassible hex"), 0;

    // With the enemy 3 hexes away, a step that ends at 3 or more is allowed and one that ends at 2
    // is not. A hex next to an enemy is refused even when the counter already stands next to one.
    if (counter.HasStatus(Counter::Pinned) || counter.HasStatus(Counter::Demoralized))
    {
        const int side = OccupantSide(from.x, from.y);
        const int there = DistanceToEnemy(to.x, to.y, side);
        if (there == 1 || there < DistanceToEnemy(from.x, from.y, side))
            return Refuse("Pinned or Demoralized units can only move away from enemy"), 0;
    }
    if (!CanCounterMove(counter))
        return 0;

    const int terrain = EffectiveTerrain(to.x, to.y);
    const bool water = terrain == TerrainWater;
    const bool shallow = terrain == TerrainShallow;
    // An amphibious naval unit passes this test and is priced on land by EntryCost like a wheeled
    // vehicle.
    if (VehicleHas(counter, VehicleType::Naval) && !VehicleHas(counter, VehicleType::Amphibious) && !water &&
        !shallow)
        return Refuse("Naval units cannot move on land"), 0;
    if (VehicleHas(counter, VehicleType::Hovercraft) && !water && !shallow && terrain != TerrainMarsh)
        return Refuse("Hovercraft can only move on Water, Shallow, or Marsh hexes"), 0;
    // Trains leave here, so the facing, status and two-thirds rules further down do not touch
    // them; TrainCost applies the climb and the factor itself.
    if (VehicleHas(counter, VehicleType::Train))
        return TrainCost(counter, from, to, factor);

    const bool airborne = counter.IsAirborne();
    int cost = 0;
    // The road is tried first because it can carry a counter over water it could not enter
    // otherwise. When IsRoadStep says no, the step is still open at the terrain cost, except over
    // water for a counter that can neither fly, float nor dive.
    if (IsRoadStep(counter, from, to, count, stackValue))
    {
        // A 0 here ends the step; there is no second try at the terrain cost.
        cost = RoadCost(counter, from, to);
        if (cost == 0)
            return Refuse("Unit is blocked by hexside"), 0;
    }
    else if (!water || airborne ||
             VehicleHas(counter, VehicleType::Diving | VehicleType::Naval | VehicleType::Amphibious |
                                     VehicleType::Hovercraft))
    {
        if (VehicleHas(counter, VehicleType::Diving) && riders && water)
            return Refuse("Diving vehicles cannot carry riders into water"), 0;
        if (counter.HasStatus(Counter::OnGround) && shallow)
            return Refuse("Cannot move into Shallow Water in Ground Mode"), 0;
        // TerrainCost needs a refusal value other than 0, because ground scaling can bring a legal
        // cost down to 0.
        cost = TerrainCost(counter, from, to);
        if (cost == kRefused)
            return 0;
    }
    else if (IsRoadOrRailHexside(from.x, from.y, to.x, to.y))
        return Refuse("Bridge movement not possible"), 0;
    else
        return Refuse("Unit is not amphibious and cannot enter water"), 0;
    // A terrain or road cost that the ground scales below 1 is no refusal:
    // the floor below makes it 1. Only the table's own 0 refuses.

    const Direction direction(from.x, from.y, to.x, to.y);
    // A vehicle stepping directly away from its facing pays double. This stands before the
    // airborne return, so it holds for airborne vehicles too.
    if (counter.IsVehicle() && counter.Facing() == direction.Opposite())
        cost *= 2;
    if (airborne)
        return std::max(1, cost);

    // Only a rise is charged; level and falling steps add nothing. A vehicle bridge across the
    // side cancels the charge.
    const int climb = Elevation(to.x, to.y) - Elevation(from.x, from.y);
    if (climb > 0 && !IsBridgedByVehicle(from.x, from.y, to.x, to.y))
        cost += ClimbCost(Parameter(Parameters::ElevationCost), climb);

    // The fraction is dropped before the doublings: cost 3 with factor 0.5 becomes 1, and a
    // disrupted counter then pays 2, not 3. Disrupted and making smoke together multiply by four.
    cost = static_cast<int>(cost * factor);
    if (counter.HasStatus(Counter::Disrupted))
        cost *= 2;
    if (counter.HasStatus(Counter::MakingSmoke))
        cost *= 2;
    cost = std::max(1, cost);

    // A standing unit on the level or going down never pays more than two
    // thirds of its allowance for one step (at least 1, so that a small
    // allowance still moves).
    const int limit = std::max(1, 2 * Allowance(counter) / 3);
    // Cliff scaling is left out of the cap because HexsideCost charges a standing team its whole
    // allowance for it, which the cap would cut to two thirds.
    if (cost > limit && !counter.HasStatus(Counter::OnGround) && climb < 1 && !ScalesCliff(from, to))
        cost = limit;
    return cost;
}

// Checks the counter's own state only, without regard to the hexes. The result of Refuse is passed
// on as the answer, and CheckTerrainEntry returns 0 on false, relying on the message already being
// set.
bool Move::CanCounterMove(const Counter& counter)
{
    if (counter.HasStatus(Counter::Fixed))
        return Refuse("Fixed unit cannot move");
    if (counter.HasStatus(Counter::Immobile))
        return Refuse("Immobile unit cannot move");
    if (counter.HasStatus(Counter::OnGround))
    {
        if (VehicleHas(counter, VehicleType::Helicopter))
            return Refuse("Helicopters cannot move when on ground");
        if (VehicleHas(counter, VehicleType::Glider))
            return Refuse("Gliders cannot move when on ground");
        if (VehicleHas(counter, VehicleType::Parachute))
            return Refuse("Parachutes cannot move when on ground");
    }
    return true;
}

// Decides whether the step is priced as a road step. It sets no message, since false sends the
// caller on to the terrain rules rather than refusing.
bool Move::IsRoadStep(const Counter& counter, HexPos from, HexPos to, int count, int stackValue) const
{
    if (counter.HasStatus(Counter::OnGround) || counter.IsAirborne())
        return false;
    const bool bridged = IsBridgedByVehicle(from.x, from.y, to.x, to.y);
    if (!bridged && !IsRoadOrRailHexside(from.x, from.y, to.x, to.y))
        return false;

    const bool enemyHeld = IsEnemyHeld(to, OccupantSide(from.x, from.y));
    const int destinationValue = enemyHeld ? 0 : StackValue(to.x, to.y);
    // A lone counter entering a hex with no friendly value is exempt, however large it is.
    // Otherwise both values count together: with a limit of 6, a stack of 4 entering a hex that
    // holds 3 makes 7 and loses the road.
    if ((count > 1 || destinationValue > 0) && stackValue > 0 &&
        stackValue + destinationValue > Parameter(Parameters::RoadStacking))
        return false;

    const int terrain = EffectiveTerrain(to.x, to.y);
    const bool vehicle = counter.IsVehicle();
    if (terrain == TerrainImpassible || HasHexFlags(to.x, to.y, HexImpassable) ||
        HasHexFlags(to.x, to.y, HexDestroyedTerrain))
        return false;
    // Horses keep the road through barriers. Other ground vehicles lose it here and then get 0
    // from EntryCost, which closes the hex to them.
    if (HasHexFlags(to.x, to.y, HexBarriers) && vehicle && !VehicleHas(counter, VehicleType::Horse))
        return false;
    // The bridge strength tests below matter only for a road over water; a vehicle bridge skips
    // them.
    if (bridged || terrain != TerrainWater)
        return true;
    const VehicleType* type = VehicleOf(counter);
    // A vehicle without a type counts as armor 0.
    const int armor = type ? type->armor : 0;
    // A medium bridge carries vehicles below the hard armor value, a light one carries no vehicle,
    // and counters that are not vehicles cross both.
    const bool mediumHolds = !IsMediumBridge(to.x, to.y) || !vehicle ||
                             armor < Parameter(Parameters::HardVehicleArmorValue);
    const bool lightHolds = !IsLightBridge(to.x, to.y) || !vehicle;
    return mediumHolds && lightHolds;
}

// Returns 0 when the road is closed to this counter. The first matching feature sets the price and
// the others are not tried, so a side with both a trail and a primary road is charged as a trail.
// A vehicle bridge is priced as a trail too.
int Move::RoadCost(const Counter& counter, HexPos from, HexPos to) const
{
    const Direction direction(from.x, from.y, to.x, to.y);
    int table = 0;
    bool scaled = true;
    if (HexsideMask(from.x, from.y, FeatureTrail).Has(direction) || IsBridgedByVehicle(from.x, from.y, to.x, to.y))
        table = HexsideCost(counter, FeatureTrail, false);
    else if (HexsideMask(from.x, from.y, FeatureSecondary).Has(direction))
        table = HexsideCost(counter, FeatureSecondary, false);
    else if (HexsideMask(from.x, from.y, FeaturePrimary).Has(direction))
    {
        table = HexsideCost(counter, FeaturePrimary, false);
        // A primary road costs the same in all ground conditions.
        scaled = false;
    }
    else if (HexsideMask(from.x, from.y, FeatureRail).Has(direction))
        table = HexsideCost(counter, FeatureRail, false);
    // A road the table costs 0 (or closes) is not for this kind of mover.
    if (table <= 0)
        return 0;
    // The ground may scale a cheap road below 1; it stays open at cost 1.
    int cost = scaled ? std::max(1, table * MoveModifier(counter) / 100) : table;
    // Craters are added after the ground scaling, so their cost is not scaled.
    if (HasHexFlags(to.x, to.y, HexCratered))
        cost += Parameter(Parameters::CrateredMoveCost);
    return cost;
}

// Sums the entry cost, the hexside features crossed and the craters. Refusals set their message
// and return kRefused.
int Move::TerrainCost(const Counter& counter, HexPos from, HexPos to)
{
    // The counter must also be able to move in the terrain it leaves, unless a road or rail
    // crosses the side.
    if (EntryCost(counter, from, from, to) == 0 && !IsRoadOrRailHexside(from.x, from.y, to.x, to.y))
        return Refuse("Unit cannot move from terrain"), kRefused;
    const int entry = EntryCost(counter, to, from, to);
    if (entry == 0)
        return Refuse("Unit is blocked by terrain"), kRefused;
    // Airborne counters pay the bare entry cost: ground condition, hexsides and craters do not
    // count.
    if (counter.IsAirborne())
        return entry;

    int m = MoveModifier(counter);
    if (VehicleHas(counter, VehicleType::Sled))
    {
        if (Ground() != GroundSnow && Ground() != GroundFrozen)
            return Refuse("Sled vehicles can only move on snow"), kRefused;
        // Sleds run at the plain table cost, for the entry and for the hexsides alike.
        m = 100;
    }
    // Each piece is rounded down by itself: an entry of 3 at 150 percent is 4, and an entry of 1
    // at 50 percent is 0, which is still a legal result.
    int cost = entry * m / 100;
    const bool cliff = ScalesCliff(from, to);
    // The side crossed, found once for all the features.
    const Direction direction(from.x, from.y, to.x, to.y);
    for (int feature = 0; feature < HexsideFeatureCount; ++feature)
    {
        if (!CrossesFeature(from, to, direction, feature))
            continue;
        const int sideCost = HexsideCost(counter, feature, cliff);
        // Here -1 closes the side and 0 is a free crossing, unlike in RoadCost, where 0 closes.
        if (sideCost == -1)
            return Refuse("Unit is blocked by hexside"), kRefused;
        cost += m * sideCost / 100;
        if (feature == FeatureHedgeRow && VehicleHas(counter, VehicleType::HasBlade))
            cost = Allowance(counter);
    }
    if (HasHexFlags(to.x, to.y, HexCratered))
        cost += Parameter(Parameters::CrateredMoveCost);
    return cost;
}

// A flat or falling step costs 1 before the factor. With an elevation cost of 2, a climb of 30
// gives 6 + 1 = 7, and a factor of 0.5 makes that 3.
int Move::TrainCost(const Counter&, HexPos from, HexPos to, double factor)
{
    const Direction direction(from.x, from.y, to.x, to.y);
    if (!HexsideMask(from.x, from.y, FeatureRail).Has(direction))
        return Refuse("Trains can only move via rail lines"), 0;
    if (HasHexFlags(to.x, to.y, HexBarriers))
        return Refuse("Train cannot move into hex containing Barrier"), 0;
    if (HasHexFlags(to.x, to.y, HexDestroyedTerrain))
        return Refuse("Train cannot move through Destroyed rail"), 0;
    const int climb = Elevation(to.x, to.y) - Elevation(from.x, from.y);
    const int b = climb >= 1 ? ClimbCost(Parameter(Parameters::ElevationCost), climb) + 1 : 1;
    return std::max(1, static_cast<int>(b * factor));
}

// Prices the terrain of one hex, with 0 meaning closed. TerrainCost calls it for both the hex left
// and the hex entered; from and to serve only the trench test.
int Move::EntryCost(const Counter& counter, HexPos hex, HexPos from, HexPos to) const
{
    const int terrain = EffectiveTerrain(hex.x, hex.y);
    if (!IsTerrainIndex(terrain))
        return 0;
    const int infantry = Parameter(Parameters::InfantryTerrainCost + terrain);
    const int wheeled = Parameter(Parameters::WheeledTerrainCost + terrain);
    if (counter.IsVehicle())
    {
        const bool horse = VehicleHas(counter, VehicleType::Horse);
        // This holds for the hex being left as well, so a ground vehicle other than a horse can
        // leave a barrier hex only across a road or rail side.
        if (HasHexFlags(hex.x, hex.y, HexBarriers) && !counter.IsAirborne())
            return horse ? infantry : 0;
        const VehicleType* type = VehicleOf(counter);
        if (!type)
            return wheeled;
        if (horse)
            return infantry;
        // Tracked is tested before the flying and naval kinds, so a tracked vehicle uses its own
        // table in water too.
        if (type->HasFlag(VehicleType::Tracked))
            return Parameter(Parameters::TrackedTerrainCost + terrain);
        if (type->HasFlag(VehicleType::Helicopter) || type->HasFlag(VehicleType::Glider) ||
            type->HasFlag(VehicleType::Parachute))
            return Parameter(Parameters::FlyingMoveCost);
        const bool water = terrain == TerrainWater || terrain == TerrainShallow;
        if (type->HasFlag(VehicleType::Naval) && water)
            return Parameter(Parameters::NavalMoveCost);
        if (type->HasFlag(VehicleType::Hovercraft) && (water || terrain == TerrainMarsh))
            return Parameter(Parameters::NavalMoveCost);
        return wheeled;
    }
    if (IsTeamOrLeader(counter))
    {
        // Along a connected trench the team pays the clear terrain cost whatever the hex holds;
        // the doubling on the ground still applies to it.
        int cost = IsTrenchConnected(from.x, from.y, to.x, to.y)
                       ? Parameter(Parameters::InfantryTerrainCost + static_cast<int>(TerrainClear))
                       : infantry;
        if (counter.HasStatus(Counter::OnGround))
            cost *= 2;
        return cost;
    }
    return 0;
}

// The result is a percentage, so 100 leaves a cost unchanged. Horses use the infantry row, as they
// do in EntryCost and HexsideCost.
int Move::MoveModifier(const Counter& counter) const
{
    const int g = GroundIndex(Ground());
    if (counter.IsVehicle())
    {
        if (VehicleHas(counter, VehicleType::Tracked))
            return Parameter(Parameters::TrackedMoveModifier + g);
        if (VehicleHas(counter, VehicleType::Horse))
            return Parameter(Parameters::InfantryMoveModifier + g);
        return Parameter(Parameters::WheeledMoveModifier + g);
    }
    if (IsTeamOrLeader(counter))
        return Parameter(Parameters::InfantryMoveModifier + g);
    return 0;
}

int Move::HexsideCost(const Counter& counter, int feature, bool scalesCliff) const
{
    if (feature < 0 || feature >= HexsideFeatureCount)
        return 0;
    if (counter.IsVehicle())
    {
        if (VehicleHas(counter, VehicleType::Tracked))
            return Parameter(Parameters::TrackedFeatureCost + feature);
        if (VehicleHas(counter, VehicleType::Horse))
            return Parameter(Parameters::InfantryFeatureCost + feature);
        return Parameter(Parameters::WheeledFeatureCost + feature);
    }
    if (IsTeamOrLeader(counter))
    {
        // A standing team with grappling pays its whole allowance in place of the table value, so
        // a table entry of -1 does not block it.
        if ((feature == FeatureCliff || feature == FeatureHigh) && !counter.HasStatus(Counter::OnGround) &&
            scalesCliff)
            return Allowance(counter);
        return Parameter(Parameters::InfantryFeatureCost + feature);
    }
    return 0;
}

// The grappling flag must be in the same hex that records the steep side. Either hex will do, so
// the climb works in both directions.
bool Move::ScalesCliff(HexPos from, HexPos to) const
{
    const Direction direction(from.x, from.y, to.x, to.y);
    const auto steep = [this](HexPos hex, Direction side) {
        return HexsideMask(hex.x, hex.y, FeatureCliff).Has(side) || HexsideMask(hex.x, hex.y, FeatureHigh).Has(side);
    };
    return (steep(from, direction) && HasHexFlags(from.x, from.y, HexGrappling)) ||
           (steep(to, direction.Opposite()) && HasHexFlags(to.x, to.y, HexGrappling));
}

// Roads and rails are left out because RoadCost and TrainCost price them.
bool Move::CrossesFeature(HexPos from, HexPos to, Direction direction, int feature) const
{
    if (IsRoadOrRailFeature(feature))
        return false;
    // A stream or gully counts when the destination has one on any of its sides, not just the side
    // crossed; one found only in the hex being left costs nothing.
    if (IsStreamOrGullyFeature(feature))
        return !HexsideMask(to.x, to.y, feature).IsEmpty();
    // Other features may be recorded in either of the two hexes; a side marked in both is still
    // charged once.
    return HexsideMask(from.x, from.y, feature).Has(direction) ||
           HexsideMask(to.x, to.y, feature).Has(direction.Opposite());
}
