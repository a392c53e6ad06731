// Fire arithmetic and pattern geometry that stand on the map, the parameter
// block and the data records alone.

#include <gtest/gtest.h>

#include "Target.h"

#include "Counter.h"
#include "Hex.h"
#include "HexGeometry.h"
#include "Leader.h"
#include "LoadType.h"
#include "Map.h"
#include "Parameters.h"
#include "Team.h"
#include "Units.h"
#include "VehicleUnit.h"

#include "TargetDraws.h"

#include <cmath>
#include <set>
#include <vector>

using target_test::Draw;
using target_test::ScriptedDraws;

namespace
{

// Sets the six fields named here and leaves the rest of the load as default construction makes it.
// Radius, length and effective range are plain ints in a row, so a caller that wants its own range
// must give the two before it as well: 2, 0, 8 at the end means radius 2, length 0, range 8.
LoadType MakeLoad(int lethality, int penetration, std::uint32_t flags, int radius = 0, int length = 0,
                  int effectiveRange = 10)
{
    LoadType load;
    load.lethality = lethality;
    load.penetration = penetration;
    load.flags = flags;
    load.explosionRadius = radius;
    load.explosionLength = length;
    load.effectiveRange = effectiveRange;
    return load;
}

} // namespace

// An even sum has an exact half, so no random number may be spent on it: a needless draw would
// shift each later draw of a seeded sequence. The empty scripts hold the function to that, the
// one-entry scripts cover the odd sums.
TEST(TargetRules, RandomRoundedAverageDrawsOnlyForAnOddSum)
{
    struct Row
    {
        const char* name;
        int a, b;
        std::vector<Draw> draws;
        int expected;
    };
    // For 2 and 3 the average is 2.5 and the draw picks the side: 0.49 is below one half and gives
    // 3, 0.5 is not and gives 2. The comparison is strict.
    const Row rows[] = {
        {"EvenSumNoDraw", 2, 4, {}, 3},
        {"ZeroNoDraw", 0, 0, {}, 0},
        {"OddSumRoundsUpBelowHalf", 2, 3, {{"rounding", 0.49}}, 3},
        {"OddSumStaysAtHalf", 2, 3, {{"rounding", 0.5}}, 2},
        {"OneAndZero", 1, 0, {{"rounding", 0.0}}, 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ScriptedDraws draws(row.draws);
        EXPECT_EQ(RandomRoundedAverage(row.a, row.b), row.expected);
    }
}

// One roll takes c for the place between the low and the high loss, then d to make the fraction
// whole: up when the fraction is greater than d. Under the optional rule two such whole rolls are
// averaged, and an odd sum costs a fifth draw. The scripts fix this order of draws.
TEST(TargetRules, LossRollTakesOneFireLossOrTheRoundedAverageOfTwo)
{
    // Defaults: Fire Low 6, Fire High 60 per 10000. For 1000: 0.6 + c x 5.4.
    Parameters parameters;
    struct Row
    {
        const char* name;
        std::uint32_t rules;
        std::vector<Draw> draws;
        int expected;
    };
    // The optional rows share a first roll of 4. A c2 of 0.0 leaves 0.6, which d2 0.9 drops to 0:
    // sum 4, average 2, no further draw. A c2 of 0.1 gives 1.14, which d2 0.5 makes 1: sum 5, and
    // the last draw decides between 3 and 2.
    const Row rows[] = {
        {"PlainRoundsUpWhenFractionExceedsD", 0, {{"c", 0.5}, {"d", 0.2}}, 4},  // 3.3
        {"PlainKeepsWholePart", 0, {{"c", 0.5}, {"d", 0.31}}, 3},               // 3.3
        {"OptionalEvenSumNoRounding", RuleOptionalFireResults, {{"c", 0.5}, {"d", 0.2}, {"c2", 0.0}, {"d2", 0.9}}, 2},
        {"OptionalOddSumRoundsUp",
         RuleOptionalFireResults,
         {{"c", 0.5}, {"d", 0.2}, {"c2", 0.1}, {"d2", 0.5}, {"rounding", 0.3}},
         3},  // 4 and 1
        {"OptionalOddSumRoundsDown",
         RuleOptionalFireResults,
         {{"c", 0.5}, {"d", 0.2}, {"c2", 0.1}, {"d2", 0.5}, {"rounding", 0.7}},
         2},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ScriptedDraws draws(row.draws);
        EXPECT_EQ(Target::LossRoll(parameters, 1000.0, row.rules), row.expected);
    }
}

// The factor multiplies losses, so 1.0 is the neutral answer wherever the rule doesn't apply: rule
// bit not set, a vehicle, or no unit at all.
TEST(TargetRules, QualityLossFactorOnlyWithTheRuleAndOnlyForMen)
{
    Team team(0, nullptr);
    Leader leader(0, nullptr);
    VehicleUnit vehicle(0, nullptr);
    // Quality 1 would double the loss of a team. The 1.0 expected for the vehicle below therefore
    // comes from the kind of unit and not from a quality that happens to be neutral.
    vehicle.SetQuality(1);
    // Indexed by quality. From 1 to 6 the factor falls from double to half loss; the values 0 and
    // 7 on either side of that scale must give the neutral 1.0.
    const double byQuality[8] = {1.0, 2.0, 1.6, 1.3, 1.0, 0.75, 0.5, 1.0};
    for (int q = 0; q < 8; ++q)
    {
        SCOPED_TRACE(q);
        team.SetQuality(q);
        leader.SetQuality(q);
        EXPECT_EQ(Target::QualityLossFactor(&team, RuleQualityLossModifier), byQuality[q]);
        EXPECT_EQ(Target::QualityLossFactor(&leader, RuleQualityLossModifier), byQuality[q]);
        EXPECT_EQ(Target::QualityLossFactor(&team, 0), 1.0);
    }
    EXPECT_EQ(Target::QualityLossFactor(&vehicle, RuleQualityLossModifier), 1.0);
    // A null unit is a valid argument and counts as neutral, so it must not be dereferenced for
    // its quality.
    EXPECT_EQ(Target::QualityLossFactor(nullptr, RuleQualityLossModifier), 1.0);
}

// The ratio of penetration to protection is read in three ways. Against men it is the factor
// itself, up to 1. Against a vehicle nothing passes up to one half, and from there the factor
// climbs to 1 at equal values. A load for vehicles only gains beyond that, up to 1.5.
TEST(TargetRules, PenetrationAgainstProtectionScalesTheEffect)
{
    struct Row
    {
        const char* name;
        int penetration, protection;
        bool vehicle, vehicleOnly;
        double expected; // of an effect of 100
    };
    // With an effect of 100, 15 against 20 is ratio 0.75 and gives 50 on a vehicle, while 3
    // against 12 gives men's plain ratio, 25. At ratio 2 the vehicle-only gain is (2 + 1) / 2 =
    // 1.5, the most it may reach.
    const Row rows[] = {
        {"VehicleBelowHalfNothing", 4, 10, true, false, 0.0},
        {"VehicleAtHalfStillNothing", 5, 10, true, false, 0.0},
        {"VehicleThreeQuarters", 15, 20, true, false, 50.0}, // 2 x (0.75 - 0.5)
        {"VehicleFullRatio", 20, 20, true, false, 100.0},
        {"VehicleOnlyRatioOneAndHalf", 30, 20, true, true, 125.0}, // (1.5 + 1) / 2
        {"VehicleOnlyRatioTwoCapped", 40, 20, true, true, 150.0},
        {"VehicleOnlyBelowOneAsOthers", 15, 20, true, true, 50.0},
        {"OtherLoadAboveOneNoGain", 40, 20, true, false, 100.0},
        {"MenBelowOneByRatio", 3, 12, false, false, 25.0},
        {"MenAboveOneFull", 30, 12, false, false, 100.0},
        // Protection 0 or below: full effect, never a gain, never NaN.
        {"ZeroAgainstZeroFull", 0, 0, false, false, 100.0},
        {"ZeroAgainstZeroVehicleFull", 0, 0, true, false, 100.0},
        {"ZeroProtectionVehicleOnlyAtMost", 10, 0, true, true, 150.0},
        {"NegativeProtectionMenNoGain", 5, -4, false, false, 100.0},
        {"NegativeProtectionVehicleFull", 5, -4, true, false, 100.0},
        {"NegativePenetrationNoNegativeEffect", -5, 10, false, false, 0.0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const double b = Target::ScaleByPenetration(100.0, row.penetration, row.protection, row.vehicle,
                                                       row.vehicleOnly);
        // Zero against zero would be 0.0 / 0.0 if the ratio were formed before protection is
        // tested. The check of its own names that cause directly in the test output.
        EXPECT_FALSE(std::isnan(b));
        EXPECT_DOUBLE_EQ(b, row.expected);
    }
}

// Armour below the hard vehicle value of 24 doesn't vary with the side hit. From that value on,
// fire from straight ahead meets one and a half times the armour, fire from the back three
// quarters, fire from the vehicle's own hex half, and the sides the plain value.
TEST(TargetRules, FacingArmorByTheSectorTheFireComesFrom)
{
    // Vehicle at (4, 4) facing Up; hard vehicle armour 24.
    const HexPos t(4, 4);
    struct Row
    {
        const char* name;
        int armor;
        HexPos firer;
        int expected;
    };
    // Results are whole numbers: 41 halved is 20. The light vehicle is hit from straight ahead,
    // where 20 would become 30 if the rule applied to it. Front and back differ on a boundary
    // between two directions: Up together with UpR is not enough for the front bonus, but Dn
    // together with DnL is enough for the rear reduction.
    const Row rows[] = {
        {"NoFiringHex", 40, HexPos(), 40},
        {"OwnHexHalf", 41, t, 20},
        {"LightArmourUnchanged", 20, HexPos(4, 0), 20},
        {"StraightAheadOneAndHalf", 40, HexPos(4, 1), 60},
        {"StraightBehindThreeQuarters", 40, HexPos(4, 7), 30},
        {"FrontBoundaryIsNotStraightAhead", 40, HexPos(5, 3), 40},       // Up and UpR
        {"SideUnchanged", 40, HexPos(7, 4), 40},
        {"RearQuarterBoundaryThreeQuarters", 40, HexPos(3, 6), 30},      // Dn and DnL: Dn is the back
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        if (row.firer.IsSet() && !(row.firer == t))
        {
            Direction d1, d2;
            DirectionsToward(t.x, t.y, row.firer.x, row.firer.y, d1, d2);
            SCOPED_TRACE(d1.ShortName().c_str());
            SCOPED_TRACE(d2.ShortName().c_str());
        }
        EXPECT_EQ(Target::FacingArmor(row.armor, 24, Direction::Up, row.firer, t), row.expected);
    }
}

// The covered arc is wider than the front that earns extra armour in FacingArmor: here the two
// sectors beside the facing count as well. Cover needs the hull-down status, a firer on the ground
// and a firing hex other than the target's own.
TEST(TargetRules, HullDownCoversTheFrontSectorAndItsNeighbours)
{
    Team team(0, nullptr);
    Counter c(&team);
    c.SetFacing(Direction::Up);
    const HexPos t(4, 4);
    // This must run before the status is set on the next line. The firer stands straight ahead, so
    // the missing status is the one reason for the false result.
    EXPECT_FALSE(Target::IsHullDownFront(c, false, HexPos(4, 1), t)); // not hull down
    c.SetStatus(Counter::HullDown);
    struct Row
    {
        const char* name;
        HexPos firer;
        bool airborne;
        bool expected;
    };
    // The airborne row uses the same hex as the first row, so only the firer's height changes the
    // answer. With no firing hex, or with the firer in the target's hex, there is no direction to
    // compare and the answer is false.
    const Row rows[] = {
        {"StraightAhead", HexPos(4, 1), false, true},
        {"AheadRight", HexPos(6, 2), false, true},  // UpR sector: clockwise of Up is d2
        {"AheadLeft", HexPos(2, 2), false, true},   // UpL sector: counter-clockwise of Up is d1
        {"Side", HexPos(7, 5), false, false},
        {"Behind", HexPos(4, 7), false, false},
        {"AirborneFirer", HexPos(4, 1), true, false},
        {"NoFiringHex", HexPos(), false, false},
        {"OwnHex", t, false, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Target::IsHullDownFront(c, row.airborne, row.firer, t), row.expected);
    }
}

// A load that is not for demolition must meet four conditions together: lethality of at least 200,
// penetration of at least 8, direct fire and distance 0.
TEST(TargetRules, ImmobilisationFactorOfALoad)
{
    struct Row
    {
        const char* name;
        LoadType load;
        int distance;
        double expected; // for fire factor 2
    };
    // The heavy row sits exactly on both limits, so they are inclusive. Each of the four rows
    // after it breaks one condition and drops to 0. The demolition row has lethality 10,
    // penetration 1 and distance 3, which shows that none of those limits applies to it.
    const Row rows[] = {
        {"DemolitionAlwaysTwo", MakeLoad(10, 1, LoadType::Demolition), 3, 2.0},
        {"HeavyAtCentre", MakeLoad(200, 8, 0), 0, 0.5},
        {"LethalityBelow200", MakeLoad(199, 50, 0), 0, 0.0},
        {"PenetrationBelow8", MakeLoad(300, 7, 0), 0, 0.0},
        {"IndirectFire", MakeLoad(300, 50, LoadType::IndirectFire), 0, 0.0},
        {"OffCentre", MakeLoad(300, 50, 0), 1, 0.0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Target::ImmobilisationFactor(row.load, 2.0, row.distance), row.expected);
    }
}

// The first argument is the distance, the second the effective range. Half the range is taken in
// whole numbers and still counts as near, so with range 11 a distance of 5 is full and 6 is
// halved.
TEST(TargetRules, RangeFactorDoublesNextToTheTargetAndHalvesBeyondHalfRange)
{
    EXPECT_EQ(Target::RangeFactor(1, 10), 2.0);
    EXPECT_EQ(Target::RangeFactor(5, 10), 1.0);
    EXPECT_EQ(Target::RangeFactor(6, 10), 0.5);
    EXPECT_EQ(Target::RangeFactor(5, 11), 1.0); // 11 / 2 = 5
    EXPECT_EQ(Target::RangeFactor(6, 11), 0.5);
    EXPECT_EQ(Target::RangeFactor(0, 0), 1.0);  // own hex
    // The test for distance 1 must come before the one for half range. Otherwise 1 would lie
    // beyond 0 / 2 and give 0.5.
    EXPECT_EQ(Target::RangeFactor(1, 0), 2.0);
}

// The draw is stretched over the span from the class's factor up to 1: class 2 starts at 0.8, so
// 0.5 lands at 0.9, and class 0 starts at 0.7.
TEST(TargetRules, ReliabilityDrawLiesBetweenTheFactorAndOne)
{
    ScriptedDraws draws({{"class 2", 0.5}, {"class 7", 0.3}, {"class 0", 0.0}});
    EXPECT_DOUBLE_EQ(Target::ReliabilityDraw(2), 0.8 + 0.5 * 0.2);
    // Class 7 is already at 1.0, so its draw can't change the result, yet it must be taken. If it
    // were skipped, the next call would get 0.3 in place of 0.0 and give 0.79.
    EXPECT_DOUBLE_EQ(Target::ReliabilityDraw(7), 1.0);
    EXPECT_DOUBLE_EQ(Target::ReliabilityDraw(0), 0.7);
}

// Water and shallow water take away the explosion radius, here 2, while trees leave it. The second
// argument decides whether water counts as frozen: at 0 it is open, at 4 the same hex keeps the
// full radius.
TEST(TargetRules, PatternRadiusIsZeroOnWaterExceptForDetectionLoads)
{
    Map map(8, 8);
    map.HexAt(2, 2).terrain = TerrainWater;
    map.HexAt(3, 3).terrain = TerrainShallow;
    map.HexAt(4, 4).terrain = TerrainTrees;
    const LoadType he = MakeLoad(100, 5, 0, 2, 1);
    const LoadType flare = MakeLoad(0, 0, LoadType::Light, 2, 1);
    const LoadType spotter = MakeLoad(0, 0, LoadType::NeedsVisibleTarget, 2);
    const LoadType infrared = MakeLoad(0, 0, LoadType::Infrared, 2);
    EXPECT_EQ(Target::PatternRadius(map, 0, he, HexPos(2, 2)), 0);
    EXPECT_EQ(Target::PatternRadius(map, 0, he, HexPos(3, 3)), 0);
    EXPECT_EQ(Target::PatternRadius(map, 0, he, HexPos(4, 4)), 2);
    EXPECT_EQ(Target::PatternRadius(map, 4, he, HexPos(2, 2)), 2); // frozen water is land
    EXPECT_EQ(Target::PatternRadius(map, 0, flare, HexPos(2, 2)), 2);
    EXPECT_EQ(Target::PatternRadius(map, 0, spotter, HexPos(3, 3)), 2);
    EXPECT_EQ(Target::PatternRadius(map, 0, infrared, HexPos(2, 2)), 2);
    // The spread keeps the length and drops the radius on water, for every load.
    EXPECT_EQ(Target::LoadSpread(map, 0, he, HexPos(4, 4)), 3);
    EXPECT_EQ(Target::LoadSpread(map, 0, he, HexPos(2, 2)), 1);
    EXPECT_EQ(Target::LoadSpread(map, 0, flare, HexPos(2, 2)), 1);
}

// The same vector is passed to each call, and the expected sizes hold only if a call replaces what
// the last one left. Radius 0 is the centre alone, radius 1 adds its 6 neighbours, radius 2 a
// further ring of 12: 1, 7, 19.
TEST(TargetRules, RadiusHexesFollowTheSquareColumnsFirstWithinTheRadius)
{
    Map map(10, 10);
    std::vector<PatternHex> hexes;
    Target::RadiusHexes(map, HexPos(5, 5), 0, hexes);
    EXPECT_EQ(hexes, (std::vector<PatternHex>{{HexPos(5, 5), 0}}));
    Target::RadiusHexes(map, HexPos(5, 5), 1, hexes);
    ASSERT_EQ(hexes.size(), 7u);
    Target::RadiusHexes(map, HexPos(5, 5), 2, hexes);
    ASSERT_EQ(hexes.size(), 19u);
    // Columns outer, rows inner; each distance within the radius and right.
    for (std::size_t i = 1; i < hexes.size(); ++i)
    {
        const HexPos a = hexes[i - 1].hex, b = hexes[i].hex;
        // The comparison is strict, so it proves the order and also that no hex appears twice.
        EXPECT_TRUE(a.x < b.x || (a.x == b.x && a.y < b.y));
    }
    for (const PatternHex& h : hexes)
        EXPECT_EQ(h.distance, HexDistance(5, 5, h.hex.x, h.hex.y));
    // Held to the map at a corner.
    Target::RadiusHexes(map, HexPos(0, 0), 1, hexes);
    for (const PatternHex& h : hexes)
        EXPECT_TRUE(map.Contains(h.hex.x, h.hex.y));
    EXPECT_LT(hexes.size(), 7u);
    // Column 12 is two columns beyond the last one, 9, so even the ring around this centre misses
    // the map. An outside centre is allowed and yields an empty list.
    Target::RadiusHexes(map, HexPos(12, 0), 1, hexes);
    EXPECT_TRUE(hexes.empty());
}

// The start is included and the length counts the steps after it, so length 2 gives three centres.
// The map's last row is 5, so from row 4 a length of 5 ends after one step. Length 0 leaves the
// start.
TEST(TargetRules, PatternCentresMoveDownwindAndStopAtTheEdge)
{
    Map map(6, 6);
    std::vector<HexPos> centres;
    Target::PatternCentres(map, HexPos(2, 3), 2, Direction::Dn, centres);
    EXPECT_EQ(centres, (std::vector<HexPos>{HexPos(2, 3), HexPos(2, 4), HexPos(2, 5)}));
    Target::PatternCentres(map, HexPos(2, 4), 5, Direction::Dn, centres);
    EXPECT_EQ(centres, (std::vector<HexPos>{HexPos(2, 4), HexPos(2, 5)}));
    Target::PatternCentres(map, HexPos(2, 4), 0, Direction::Dn, centres);
    EXPECT_EQ(centres, (std::vector<HexPos>{HexPos(2, 4)}));
}

// Radius times distance over effective range, rounded to the nearest whole by adding half the
// range first. At distance 8 that is (16 + 4) / 8 = 2, the full explosion radius.
TEST(TargetRules, BeamRadiusWidensToTheExplosionRadiusAtEffectiveRange)
{
    const LoadType beam = MakeLoad(50, 10, LoadType::Beam, 2, 0, 8);
    EXPECT_EQ(Target::BeamRadius(beam, 0), 0);
    EXPECT_EQ(Target::BeamRadius(beam, 1), 0);  // (2 + 4) / 8
    EXPECT_EQ(Target::BeamRadius(beam, 2), 1);  // (4 + 4) / 8
    EXPECT_EQ(Target::BeamRadius(beam, 8), 2);
    const LoadType noRange = MakeLoad(50, 10, LoadType::Beam, 2, 0, 0);
    // An effective range of 0 would be the divisor, so it has to be caught first; the beam then
    // stays one hex wide.
    EXPECT_EQ(Target::BeamRadius(noRange, 5), 0);
}

// The list runs outward from the firer, and its order matters to the checks below, which read the
// last entry as the target. The output vector is refilled by each call, and a beam onto the
// firer's own hex is empty.
TEST(TargetRules, BeamHexesRunFromTheFirerToTheTarget)
{
    Map map(12, 12);
    const LoadType narrow = MakeLoad(50, 10, LoadType::Beam, 0, 0, 10);
    std::vector<HexPos> hexes;
    // Same column, both ways: the firer left out, the target included.
    Target::BeamHexes(map, narrow, HexPos(3, 2), HexPos(3, 5), hexes);
    EXPECT_EQ(hexes, (std::vector<HexPos>{HexPos(3, 3), HexPos(3, 4), HexPos(3, 5)}));
    Target::BeamHexes(map, narrow, HexPos(3, 5), HexPos(3, 3), hexes);
    EXPECT_EQ(hexes, (std::vector<HexPos>{HexPos(3, 4), HexPos(3, 3)}));
    Target::BeamHexes(map, narrow, HexPos(3, 5), HexPos(3, 5), hexes);
    EXPECT_TRUE(hexes.empty());

    // Along the top row the line runs through corners whose upper hexes lie
    // off the map: the beam keeps to the hexes on it. Stopping at the first
    // crossed side, the one off the map, would leave the beam without a
    // single hex, its target among them.
    Target::BeamHexes(map, narrow, HexPos(1, 0), HexPos(3, 0), hexes);
    EXPECT_EQ(hexes, (std::vector<HexPos>{HexPos(2, 0), HexPos(3, 0)}));

    // Every pair of a map: a narrow beam ends at its target, each hex once,
    // none farther from the firer than the target, the firer never in it.
    int pairs = 0;
    for (int x1 = 0; x1 < 12; ++x1)
        for (int y1 = 0; y1 < 12; ++y1)
            for (int x2 = 0; x2 < 12; ++x2)
                for (int y2 = 0; y2 < 12; ++y2)
                {
                    // Firer and target in one hex give an empty beam, as checked above, and would
                    // fail the assertion that follows.
                    if (x1 == x2 && y1 == y2)
                        continue;
                    Target::BeamHexes(map, narrow, HexPos(x1, y1), HexPos(x2, y2), hexes);
                    ++pairs;
                    // This has to stop the test and not just record a failure, because back() on
                    // an empty vector is undefined.
                    ASSERT_FALSE(hexes.empty()) << x1 << "," << y1 << " to " << x2 << "," << y2;
                    EXPECT_EQ(hexes.back(), HexPos(x2, y2)) << x1 << "," << y1 << " to " << x2 << "," << y2;
                    const int range = HexDistance(x1, y1, x2, y2);
                    std::set<int> seen;
                    for (const HexPos& h : hexes)
                    {
                        // Column times 100 plus row is a unique key as long as rows stay below
                        // 100; this map has 12.
                        EXPECT_TRUE(seen.insert(h.x * 100 + h.y).second);
                        EXPECT_LE(HexDistance(x1, y1, h.x, h.y), range);
                        EXPECT_FALSE(h == HexPos(x1, y1));
                    }
                    // Consecutive positions of a narrow beam are neighbours.
                    HexPos previous(x1, y1);
                    for (const HexPos& h : hexes)
                    {
                        EXPECT_EQ(HexDistance(previous.x, previous.y, h.x, h.y), 1);
                        previous = h;
                    }
                }
    // 144 hexes, each with the 143 others as target. The count shows that the loops covered every
    // pair and skipped only the equal ones.
    EXPECT_EQ(pairs, 144 * 143);

    // A wide beam: radius 1 from 5 hexes on with Eff Range 10 and radius 2.
    const LoadType wide = MakeLoad(50, 10, LoadType::Beam, 2, 0, 10);
    Target::BeamHexes(map, wide, HexPos(2, 5), HexPos(8, 5), hexes);
    std::set<int> seen;
    for (const HexPos& h : hexes)
        EXPECT_TRUE(seen.insert(h.x * 100 + h.y).second);
    // At the target (distance 6) the radius is (12 + 5) / 10 = 1: its ring is in.
    for (int d = 0; d < 6; ++d)
    {
        int nx, ny;
        if (map.Neighbour(DirectionFromIndex(d), 8, 5, nx, ny))
        {
            EXPECT_TRUE(seen.count(nx * 100 + ny)) << nx << "," << ny;
        }
    }
    // Next to the firer (distance 1) the radius is 0: the hex beside the
    // first position and away from the line is not covered.
    EXPECT_FALSE(seen.count(2 * 100 + 4));
}

// A load's flags and lethality choose the mask, and ClearingMaskAt narrows it by distance. The
// masks are compared whole, so a bit too many fails as surely as a missing one.
TEST(TargetRules, ClearingMasksByLoad)
{
    struct Row
    {
        const char* name;
        LoadType load;
        std::uint32_t mask;
    };
    // Among clearing loads, positive lethality adds the bit 0x2 to what the ground-only load
    // gives. A load with lethality 0 and no ground-only flag gets that bit alone, and a negative
    // lethality gives nothing.
    const Row rows[] = {
        {"Demolition", MakeLoad(100, 20, LoadType::Demolition), 0x4881Eu},
        {"ClearingWithLethality", MakeLoad(40, 5, LoadType::Clearing), 0x4801Eu},
        {"ClearingOnly", MakeLoad(0, 0, LoadType::Clearing | LoadType::GroundTargetsOnly), 0x4801Cu},
        {"NonGroundClearing", MakeLoad(0, 0, LoadType::Clearing), 0x2u},
        {"PlainHighExplosive", MakeLoad(100, 5, 0), 0u},
        {"ClearingNegativeLethality", MakeLoad(-1, 0, LoadType::Clearing), 0u},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Target::ClearingMask(row.load), row.mask);
        EXPECT_EQ(Target::ClearingMaskAt(row.load, 1), row.mask);
    }
    // For indirect fire the mask holds at distance 0 only. The rows above, all without that flag,
    // keep theirs at distance 1.
    const LoadType indirect = MakeLoad(40, 5, LoadType::Clearing | LoadType::IndirectFire);
    EXPECT_EQ(Target::ClearingMaskAt(indirect, 0), 0x4801Eu);
    EXPECT_EQ(Target::ClearingMaskAt(indirect, 1), 0u);
}

// The chance depends on the feature and on the terrain under it: over water it falls from 0.4 for
// a trail to 0.05 for rail.
TEST(TargetRules, BridgeDemolitionChanceByBridge)
{
    Map map(6, 6);
    // Lays one feature through a hex on its Up and Dn sides and sets the ground below it. The map
    // is captured by reference, so the calls change the one tested afterwards.
    const auto road = [&](int x, int y, int terrain, int feature) {
        map.HexAt(x, y).terrain = terrain;
        map.HexAt(x, y).SetFeature(DirectionMask(Direction::Up | Direction::Dn), feature);
    };
    road(0, 0, TerrainWater, FeatureTrail);
    road(1, 0, TerrainShallow, FeatureSecondary);
    road(2, 0, TerrainWater, FeaturePrimary);
    road(3, 0, TerrainWater, FeatureRail);
    road(4, 0, TerrainClear, FeatureRail);
    road(5, 0, TerrainClear, FeaturePrimary);
    EXPECT_EQ(Target::BridgeDemolitionChance(map, 0, 0), 0.4);
    EXPECT_EQ(Target::BridgeDemolitionChance(map, 1, 0), 0.2);
    EXPECT_EQ(Target::BridgeDemolitionChance(map, 2, 0), 0.1);
    EXPECT_EQ(Target::BridgeDemolitionChance(map, 3, 0), 0.05);
    EXPECT_EQ(Target::BridgeDemolitionChance(map, 4, 0), 0.4); // rail on land
    EXPECT_EQ(Target::BridgeDemolitionChance(map, 5, 0), 0.0); // road on land
    // A hex without any feature and a position outside the 6 by 6 map both give 0, so callers need
    // not check the bounds first.
    EXPECT_EQ(Target::BridgeDemolitionChance(map, 0, 3), 0.0);
    EXPECT_EQ(Target::BridgeDemolitionChance(map, 9, 9), 0.0);
}
