/*
 * Checks the arithmetic of a hex grid stored as columns and rows, in which even columns lie half a
 * hex lower than odd ones. Because of that shift most functions depend on column parity, so the
 * cases start from both an even and an odd column. Hand-written tables fix single results.
 * NeighbourHex then serves as the yardstick for others: a breadth-first search over it confirms
 * HexDistance, and its results are fed to DirectionsToward and InDirectionSector.
 */
#include "HexGeometry.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

TEST(HexGeometry, NeighboursFollowTheColumnParity)
{
    // Up and Dn change only the row. From even column 4 the upper side neighbours keep row 5 and
    // the lower ones are in row 6; from odd column 5 the upper ones are in row 4 and the lower
    // ones keep row 5.
    struct Row
    {
        int d;
        HexPos even, odd;
    };
    // From (4, 5) and from (5, 5).
    const Row rows[] = {
        {Direction::Up, {4, 4}, {5, 4}},  {Direction::UpR, {5, 5}, {6, 4}}, {Direction::DnR, {5, 6}, {6, 5}},
        {Direction::Dn, {4, 6}, {5, 6}},  {Direction::DnL, {3, 6}, {4, 5}}, {Direction::UpL, {3, 5}, {4, 4}},
        {Direction::None, {-1, -1}, {-1, -1}},
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(NeighbourHex(4, 5, row.d), row.even) << row.d;
        EXPECT_EQ(NeighbourHex(5, 5, row.d), row.odd) << row.d;
    }
}

TEST(HexGeometry, CentresLowerEvenColumnsByHalfAHex)
{
    // Row spacing is 1, and columns are sqrt(3) / 2, about 0.866, apart. y grows downward, so the
    // half added for even column 2 puts the centre of (2, 5) at 5.5.
    EXPECT_DOUBLE_EQ(HexCentreX(3, 0), 3 * 0.8660254037844386);
    EXPECT_DOUBLE_EQ(HexCentreY(2, 5), 5.5);
    EXPECT_DOUBLE_EQ(HexCentreY(3, 5), 5.0);
}

TEST(HexGeometry, DistanceOfTheListedPairs)
{
    // Both (1, 0) and (1, 1) touch (0, 0), as its UpR and DnR neighbours, so a distance built from
    // plain column and row differences would fail here.
    EXPECT_EQ(HexDistance(0, 0, 1, 0), 1);
    EXPECT_EQ(HexDistance(0, 0, 1, 1), 1);
    EXPECT_EQ(HexDistance(1, 1, 2, 0), 1);
    EXPECT_EQ(HexDistance(0, 0, 2, 0), 2);
    EXPECT_EQ(HexDistance(0, 0, 0, 3), 3);
    EXPECT_EQ(HexDistance(4, 4, 4, 4), 0);
}

TEST(HexGeometry, DistanceEqualsTheStepsOfABreadthFirstSearch)
{
    constexpr int Size = 9;
    for (int x1 = 0; x1 < Size; ++x1)
    {
        for (int y1 = 0; y1 < Size; ++y1)
        {
            // Search on a wider grid so that no shortest path is cut off.
            constexpr int Margin = 10;  // even, so that column parities stay
            constexpr int Wide = Size + 2 * Margin;
            // -1 marks a cell not reached yet. The grid is stored column by column, at x * Wide +
            // y.
            std::vector<int> steps(Wide * Wide, -1);
            std::deque<HexPos> queue;
            // The even margin keeps parity: column 3 becomes 13, still odd, so NeighbourHex takes
            // the same steps as on the unshifted grid.
            steps[(x1 + Margin) * Wide + y1 + Margin] = 0;
            queue.push_back(HexPos(x1 + Margin, y1 + Margin));
            while (!queue.empty())
            {
                const HexPos at = queue.front();
                queue.pop_front();
                for (Direction d = Direction::Up; d.IsValid(); d = d.Next())
                {
                    const HexPos next = NeighbourHex(at.x, at.y, d);
                    // Must come before the index is formed, since neighbours of the border cells
                    // lie outside the vector.
                    if (next.x < 0 || next.y < 0 || next.x >= Wide || next.y >= Wide)
                        continue;
                    int& cell = steps[next.x * Wide + next.y];
                    // The queue hands out hexes in order of distance, so the first visit already
                    // has the fewest steps and a later one must not overwrite it.
                    if (cell < 0)
                    {
                        cell = steps[at.x * Wide + at.y] + 1;
                        queue.push_back(next);
                    }
                }
            }
            for (int x2 = 0; x2 < Size; ++x2)
                for (int y2 = 0; y2 < Size; ++y2)
                    ASSERT_EQ(HexDistance(x1, y1, x2, y2), steps[(x2 + Margin) * Wide + y2 + Margin])
                        << x1 << "," << y1 << " -> " << x2 << "," << y2;
        }
    }
}

TEST(HexGeometry, SectorRowsDependOnTheParityOfTheFirstColumn)
{
    // The arguments are two columns, and the sector widens by 1.5 rows per column. From (2, 5),
    // centre 5.5, to column 3 the limits are 4.0 and 7.0, which are rows 4 and 7: one above, two
    // below. Four columns apart, the parities are equal and both counts are 6.
    EXPECT_EQ(HexSectorRowsAbove(2, 3), 1);
    EXPECT_EQ(HexSectorRowsBelow(2, 3), 2);
    EXPECT_EQ(HexSectorRowsAbove(3, 4), 2);
    EXPECT_EQ(HexSectorRowsBelow(3, 4), 1);
    EXPECT_EQ(HexSectorRowsAbove(2, 6), 6);
    EXPECT_EQ(HexSectorRowsBelow(2, 6), 6);
}

TEST(HexGeometry, DirectionsTowardGivesBothSectorsOnABoundary)
{
    // Inside a sector both directions are the same. On a boundary the first is the
    // counter-clockwise one: (3, 4) lies exactly one row above (2, 5), the limit from
    // HexSectorRowsAbove, so it gives Up and UpR. The hex itself gives None twice.
    struct Row
    {
        int x2, y2;
        int first, second;
    };
    // From (2, 5).
    const Row rows[] = {
        {4, 5, Direction::UpR, Direction::DnR}, {3, 5, Direction::UpR, Direction::UpR},
        {3, 4, Direction::Up, Direction::UpR},  {3, 7, Direction::DnR, Direction::Dn},
        {3, 6, Direction::DnR, Direction::DnR}, {3, 2, Direction::Up, Direction::Up},
        {3, 9, Direction::Dn, Direction::Dn},   {2, 9, Direction::Dn, Direction::Dn},
        {2, 1, Direction::Up, Direction::Up},   {2, 5, Direction::None, Direction::None},
        {0, 5, Direction::DnL, Direction::UpL}, {1, 5, Direction::UpL, Direction::UpL},
        {1, 4, Direction::UpL, Direction::Up},  {1, 7, Direction::Dn, Direction::DnL},
        {1, 6, Direction::DnL, Direction::DnL}, {1, 3, Direction::Up, Direction::Up},
    };
    for (const Row& row : rows)
    {
        Direction first, second;
        DirectionsToward(2, 5, row.x2, row.y2, first, second);
        EXPECT_EQ(first, Direction(row.first)) << row.x2 << "," << row.y2;
        EXPECT_EQ(second, Direction(row.second)) << row.x2 << "," << row.y2;
    }
    // From an odd column the unequal-parity row lies down the side.
    Direction first, second;
    // The centre of (3, 5) is at 5.0 and that of (4, 5) at 5.5, so the same row number means half
    // a hex lower.
    DirectionsToward(3, 5, 4, 5, first, second);
    EXPECT_EQ(first, Direction(Direction::DnR));
    EXPECT_EQ(second, Direction(Direction::DnR));
    DirectionsToward(3, 5, 2, 5, first, second);
    EXPECT_EQ(first, Direction(Direction::DnL));
    EXPECT_EQ(second, Direction(Direction::DnL));
}

TEST(HexGeometry, DirectionsTowardANeighbourIsItsSide)
{
    for (int x = 4; x <= 5; ++x)
        for (Direction d = Direction::Up; d.IsValid(); d = d.Next())
        {
            // A neighbour's centre lies in the middle of its sector, never on a boundary, so both
            // results must be that one side.
            const HexPos n = NeighbourHex(x, 5, d);
            Direction first, second;
            DirectionsToward(x, 5, n.x, n.y, first, second);
            EXPECT_EQ(first, d);
            EXPECT_EQ(second, d);
        }
}

TEST(HexGeometry, ArcOfASideSpansItsTwoNeighbours)
{
    // The Up arc of (4, 5) holds its UpL, Up and UpR neighbours and nothing level or below.
    EXPECT_TRUE(InDirectionSector(4, 5, Direction::Up, 4, 4));
    EXPECT_TRUE(InDirectionSector(4, 5, Direction::Up, 5, 5));
    EXPECT_TRUE(InDirectionSector(4, 5, Direction::Up, 3, 5));
    EXPECT_FALSE(InDirectionSector(4, 5, Direction::Up, 5, 6));
    EXPECT_FALSE(InDirectionSector(4, 5, Direction::Up, 4, 6));
    EXPECT_TRUE(InDirectionSector(4, 5, Direction::Dn, 4, 6));
    EXPECT_TRUE(InDirectionSector(4, 5, Direction::Dn, 5, 6));
    EXPECT_FALSE(InDirectionSector(4, 5, Direction::Dn, 5, 5));
    // The arc of UpR holds the Up, UpR and DnR neighbours; (3, 5) is the UpL neighbour and stays
    // out.
    EXPECT_TRUE(InDirectionSector(4, 5, Direction::UpR, 5, 6));
    EXPECT_TRUE(InDirectionSector(4, 5, Direction::UpR, 4, 4));
    EXPECT_FALSE(InDirectionSector(4, 5, Direction::UpR, 3, 5));
    EXPECT_TRUE(InDirectionSector(4, 5, Direction::DnL, 4, 6));
    EXPECT_TRUE(InDirectionSector(4, 5, Direction::DnL, 3, 5));
    EXPECT_FALSE(InDirectionSector(4, 5, Direction::DnL, 5, 6));
    EXPECT_FALSE(InDirectionSector(4, 5, Direction::None, 4, 4));
    // Each neighbour lies in exactly three arcs: its own side's and the two beside it.
    for (Direction d = Direction::Up; d.IsValid(); d = d.Next())
    {
        const HexPos n = NeighbourHex(4, 5, d);
        for (Direction arc = Direction::Up; arc.IsValid(); arc = arc.Next())
        {
            // Clockwise and CounterClockwise wrap between UpL and Up, so the arcs at both ends of
            // the order need no special case.
            const bool expected = arc == d || arc == d.Clockwise() || arc == d.CounterClockwise();
            EXPECT_EQ(InDirectionSector(4, 5, arc, n.x, n.y), expected) << d.Value() << " in " << arc.Value();
        }
    }
}

TEST(HexGeometry, NearerDirectionTurnsTowardTheCloserSideAndFavoursTheFirst)
{
    // a and b are the candidates and c is the side turned from. In the first row Dn is two steps
    // from UpR but three from Up, so UpR wins. When one of the three is None the result is c, as
    // the last three rows show.
    struct Row
    {
        int a, b, c;
        int expected;
    };
    const Row rows[] = {
        {Direction::Up, Direction::UpR, Direction::Dn, Direction::UpR},
        {Direction::Up, Direction::UpR, Direction::DnL, Direction::Up},
        {Direction::Up, Direction::UpR, Direction::UpR, Direction::UpR},
        {Direction::Up, Direction::UpR, Direction::Up, Direction::Up},
        {Direction::DnR, Direction::Dn, Direction::UpL, Direction::Dn},
        {Direction::DnR, Direction::Dn, Direction::Up, Direction::DnR},
        // A tie: one step each way.
        {Direction::UpR, Direction::UpL, Direction::Up, Direction::UpR},
        {Direction::UpL, Direction::UpL, Direction::Up, Direction::UpL},
        {Direction::UpR, Direction::UpR, Direction::Dn, Direction::UpR},
        {Direction::None, Direction::Dn, Direction::DnL, Direction::DnL},
        {Direction::Up, Direction::None, Direction::DnL, Direction::DnL},
        {Direction::Up, Direction::Dn, Direction::None, Direction::None},
    };
    for (const Row& row : rows)
        EXPECT_EQ(NearerDirection(row.a, row.b, row.c), Direction(row.expected))
            << row.a << " " << row.b << " from " << row.c;
}

TEST(HexGeometry, LineThroughHexCentres)
{
    double m = 0;
    double k = 0;
    // The line is y = m * x + k in centre coordinates. Both centres here are at y 5.5, so the
    // slope is 0 and k is 5.5.
    LineThroughHexes(2, 5, 4, 5, m, k);
    EXPECT_DOUBLE_EQ(m, 0.0);
    EXPECT_DOUBLE_EQ(k, 5.5);
    LineThroughHexes(2, 5, 3, 5, m, k);
    // The centre rises from 5.5 to 5.0 over one column width, which is a negative slope because y
    // grows downward.
    EXPECT_DOUBLE_EQ(m, -0.5 / 0.8660254037844386);
    EXPECT_DOUBLE_EQ(k, 5.5 - m * 2 * 0.8660254037844386);
}

TEST(HexGeometry, HorizontalLineThroughTheTopSideMeetsOnlyItsEndCorners)
{
    struct Row
    {
        int d;
        bool crosses;
    };
    // The centre of (2, 5) is at y 5.5, so the line y = 5.0 runs along its top side. Up is
    // parallel to it and gives no crossing, while UpR and UpL count as crossed because their upper
    // corners touch it.
    const Row rows[] = {{Direction::Up, false},  {Direction::UpR, true},  {Direction::DnR, false},
                        {Direction::Dn, false},  {Direction::DnL, false}, {Direction::UpL, true},
                        {Direction::None, false}};
    for (const Row& row : rows)
        EXPECT_EQ(LineCrossesHexside(row.d, 2, 5, 0.0, 5.0), row.crosses) << row.d;
}

TEST(HexGeometry, LineBetweenTwoCentresCrossesTheSideBetweenThem)
{
    double m = 0;
    double k = 0;
    LineThroughHexes(2, 5, 3, 5, m, k);
    EXPECT_TRUE(LineCrossesHexside(Direction::UpR, 2, 5, m, k));
    // The line has no ends, so it also crosses the side opposite the neighbour.
    EXPECT_TRUE(LineCrossesHexside(Direction::DnL, 2, 5, m, k));
    EXPECT_FALSE(LineCrossesHexside(Direction::DnR, 2, 5, m, k));
    EXPECT_TRUE(LineCrossesHexside(Direction::DnL, 3, 5, m, k));
    // A line far off and nearly parallel gives no crossing.
    EXPECT_FALSE(LineCrossesHexside(Direction::Up, 2, 5, 1e-300, 1e6));
}

TEST(HexGeometry, PointBetweenHexesStepsInColumnAndRowUnits)
{
    EXPECT_EQ(PointBetweenHexes(0.0, 2, 5, 6, 9), HexPos(2, 5));
    EXPECT_EQ(PointBetweenHexes(1.0, 2, 5, 6, 9), HexPos(6, 9));
    // Halfway is column 4 and y 5.5 + 2 = 7.5; column 4 is even, so the half is taken off again
    // and the row is 7.
    EXPECT_EQ(PointBetweenHexes(0.5, 2, 5, 6, 9), HexPos(4, 7));
    // Column 2 + 4 * 0.3 = 3.2 -> 3 (odd); rows 5.5 + 4 * 0.3 = 6.7 -> 6.
    EXPECT_EQ(PointBetweenHexes(0.3, 2, 5, 6, 9), HexPos(3, 6));
    // Column 3 + 0.5 = 3.5 -> 3; rows 3 + (4.5 - 3) * 0.5 = 3.75 -> 3.
    EXPECT_EQ(PointBetweenHexes(0.5, 3, 3, 4, 4), HexPos(3, 3));
    // Column 2 + 0.75 = 2.75 -> 2 (even); rows 5.5 - 0.5 * 0.75 = 5.125, less 0.5 -> 4.
    EXPECT_EQ(PointBetweenHexes(0.75, 2, 5, 3, 5), HexPos(2, 4));
    // A fraction above 1 stops at the end hex instead of running past it.
    EXPECT_EQ(PointBetweenHexes(2.0, 2, 5, 6, 9), HexPos(6, 9));
}
