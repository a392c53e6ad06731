/*
 * Holds the SightRays table to two independent yardsticks, the floating-point line test and plain
 * hex geometry. FloatExit asks the line test for one exit side; CompareFrom follows the tabled
 * rays from one observer hex, asks it at each step and sorts the mismatches into a Comparison. The
 * first two tests run this from many places and then demand no mismatch outside the choices
 * flagged fragile, nor at a corner in a float-safe column. The last one uses no floating point and
 * checks that the steps of a ray join up.
 */
#include <gtest/gtest.h>

#include "Direction.h"
#include "HexGeometry.h"
#include "SightRays.h"

namespace
{

// The exit side the float line test picks for hex (x, y): the first of the
// three candidates it accepts, 7 when none.
int FloatExit(Direction dir, int x, int y, double m, double k)
{
    // A line through a corner can satisfy two sides at once, so the order decides: the main
    // direction wins over its clockwise neighbour, and that over the counter-clockwise one.
    const Direction candidates[3] = {dir, dir.Clockwise(), dir.CounterClockwise()};
    for (const Direction& d : candidates)
        if (LineCrossesHexside(d, x, y, m, k))
            return DirectionIndex(d);
    return 7;
}

// Tallies that add up over all CompareFrom calls given the same object. A ray adds at most one
// disagreement, because its walk ends there, but it can add several safeCornerChoices.
struct Comparison
{
    long long rays = 0;
    long long fragileDisagreements = 0;
    long long firmDisagreements = 0;
    // Choices at corners the line passes through, in columns whose corner
    // values are float-safe: these are not confirmed by the layer.
    long long safeCornerChoices = 0;
    long long safeCornerDisagreements = 0;
};

// Walks every tabled ray from (x1, y1) with the float test and compares each
// choice with the table's.
void CompareFrom(int x1, int y1, Comparison& result)
{
    const SightRays& table = SightRays::Table();
    for (int dx = -SightRays::Radius; dx <= SightRays::Radius; ++dx)
        for (int dy = -SightRays::Radius - 1; dy <= SightRays::Radius + 1; ++dy)
        {
            // The table is keyed by column parity and offset, not by place, so the ray used at
            // (60, 60) serves again at (500, 500), where the line has other floating-point values.
            const SightRays::Ray* ray = table.Find(x1 & 1, dx, dy);
            if (!ray)
                continue;
            ++result.rays;
            const int x2 = x1 + dx;
            const int y2 = y1 + dy;
            Direction dir;
            Direction second;
            DirectionsToward(x1, y1, x2, y2, dir, second);
            double m = 0;
            double k = 0;
            LineThroughHexes(x1, y1, x2, y2, m, k);
            const int observerExit = FloatExit(dir, x1, y1, m, k);
            if (observerExit != ray->observerExit)
            {
                if (ray->flags & SightRays::ObserverFragile)
                    ++result.fragileDisagreements;
                else
                    ++result.firmDisagreements;
                // After a different exit the two walks stand in different hexes, so later steps
                // have nothing to be compared with.
                continue;
            }
            const SightRays::Step* steps = table.Steps(*ray);
            for (int i = 0; i < ray->count; ++i)
            {
                const SightRays::Step& s = steps[i];
                const int exit = FloatExit(dir, x1 + s.dx, y1 + s.dy, m, k);
                const bool safeCorner = SightRays::IsExactCorner(s) && SightRays::IsFloatSafeColumn(x1 + s.dx);
                result.safeCornerChoices += safeCorner ? 1 : 0;
                if (exit != SightRays::ExitIndex(s))
                {
                    // The safe-corner case comes first, so a mismatch there counts against the
                    // table even when the step is also flagged fragile.
                    if (safeCorner)
                        ++result.safeCornerDisagreements;
                    else if (SightRays::IsFragile(s))
                        ++result.fragileDisagreements;
                    else
                        ++result.firmDisagreements;
                    break;
                }
            }
        }
}

}  // namespace

TEST(SightRays, TableWalksMatchTheFloatLineTestAwayFromCorners)
{
    Comparison result;
    const int places[][2] = {{60, 60}, {61, 60}, {62, 73}, {63, 300}, {500, 500}, {501, 17}, {900, 950}, {951, 951}};
    for (const auto& p : places)
        CompareFrom(p[0], p[1], result);
    // Without any rays the zero counts below would pass untested.
    EXPECT_GT(result.rays, 50000);
    EXPECT_EQ(result.firmDisagreements, 0);
    EXPECT_EQ(result.safeCornerDisagreements, 0);
    std::printf("rays %lld, fragile disagreements %lld, tabled %d, fragile rays %d\n", result.rays,
                result.fragileDisagreements, SightRays::Table().TabledRayCount(),
                SightRays::Table().FragileRayCount());
}

// Lines through corners in float-safe columns are walked as the table says
// in every column a map can have.
TEST(SightRays, SafeColumnCornersAgreeWithTheFloatTestAcrossTheWidestMap)
{
    Comparison result;
    // The odd stride of 29 alternates even and odd columns, 38 of them from 50 to 1123. The row
    // varies with the column: x = 137 gives 959 % 900 = 59 and so row 109.
    for (int x = 50; x < 1182 - 50; x += 29)
        CompareFrom(x, 50 + (x * 7) % 900, result);
    EXPECT_GT(result.safeCornerChoices, 10000);
    EXPECT_EQ(result.safeCornerDisagreements, 0);
    EXPECT_EQ(result.firmDisagreements, 0);
    int unsafe = 0;
    for (int x = 0; x < 1182; ++x)
        unsafe += SightRays::IsFloatSafeColumn(x) ? 0 : 1;
    EXPECT_LT(unsafe, 1182 / 10);
    std::printf("columns not float-safe: %d of 1182; corner choices checked %lld\n", unsafe,
                result.safeCornerChoices);
}

TEST(SightRays, StepsLeadFromNeighbourToNeighbour)
{
    const SightRays& table = SightRays::Table();
    for (int parity = 0; parity < 2; ++parity)
        for (int dx = -SightRays::Radius; dx <= SightRays::Radius; ++dx)
            for (int dy = -SightRays::Radius - 1; dy <= SightRays::Radius + 1; ++dy)
            {
                const SightRays::Ray* ray = table.Find(parity, dx, dy);
                if (!ray)
                    continue;
                int x = parity;
                int y = 0;
                int exit = ray->observerExit;
                const SightRays::Step* steps = table.Steps(*ray);
                for (int i = 0; i < ray->count; ++i)
                {
                    const HexPos next = NeighbourHex(x, y, DirectionFromIndex(exit));
                    ASSERT_EQ(next.x, parity + steps[i].dx);
                    ASSERT_EQ(next.y, steps[i].dy);
                    ASSERT_EQ(HexDistance(parity, 0, next.x, next.y), steps[i].distance);
                    x = next.x;
                    y = next.y;
                    exit = SightRays::ExitIndex(steps[i]);
                }
                // The steps leave out the target itself, so the last exit has to lead into it;
                // with no steps at all that is the observer's exit. Rays flagged EndsInFailure are
                // exempt.
                if (!(ray->flags & SightRays::EndsInFailure))
                {
                    const HexPos last = NeighbourHex(x, y, DirectionFromIndex(exit));
                    ASSERT_EQ(last.x, parity + dx);
                    ASSERT_EQ(last.y, dy);
                }
            }
}
