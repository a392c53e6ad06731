/*
 * Checks small value types of a hex grid: one side, a set of sides, a position and a bounding
 * area. A side is a single bit, 1 for Up and doubling clockwise to 32 for UpL, so it can be
 * turned, indexed from 0 to 5 or combined in a mask. Hand-written tables fix the expected results,
 * and loops compare a method with simpler ones, such as Rotate with single turns. Text forms go
 * through string streams, where a failed read must leave the old value in place.
 */
#include "Area.h"
#include "Direction.h"
#include "DirectionMask.h"
#include "HexGeometry.h"
#include "HexPos.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{

// The order must stay clockwise from Up, because the Next test uses the place in this array as the
// expected DirectionIndex.
const Direction Sides[6] = {Direction::Up, Direction::UpR, Direction::DnR,
                            Direction::Dn, Direction::DnL, Direction::UpL};

}  // namespace

TEST(Direction, TurningFollowsTheClockwiseOrderOfTheSides)
{
    struct Row
    {
        Direction d;
        Direction clockwise, counterClockwise, next, opposite;
        const char* name;
    };
    // Next equals Clockwise except at UpL, where it gives None so that a loop over the sides ends.
    // The values 3 (Up and UpR together) and 0 are no single side and must act like None.
    const Row rows[] = {
        {Direction::Up, Direction::UpR, Direction::UpL, Direction::UpR, Direction::Dn, "Up"},
        {Direction::UpR, Direction::DnR, Direction::Up, Direction::DnR, Direction::DnL, "UpR"},
        {Direction::DnR, Direction::Dn, Direction::UpR, Direction::Dn, Direction::UpL, "DnR"},
        {Direction::Dn, Direction::DnL, Direction::DnR, Direction::DnL, Direction::Up, "Dn"},
        {Direction::DnL, Direction::UpL, Direction::Dn, Direction::UpL, Direction::UpR, "DnL"},
        {Direction::UpL, Direction::Up, Direction::DnL, Direction::None, Direction::DnR, "UpL"},
        {Direction::None, Direction::None, Direction::None, Direction::None, Direction::None, "No"},
        {3, Direction::None, Direction::None, Direction::None, Direction::None, "No"},
        {0, Direction::None, Direction::None, Direction::None, Direction::None, "No"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.d.Value());
        EXPECT_EQ(row.d.Clockwise(), row.clockwise);
        EXPECT_EQ(row.d.CounterClockwise(), row.counterClockwise);
        EXPECT_EQ(row.d.Next(), row.next);
        EXPECT_EQ(row.d.Opposite(), row.opposite);
        EXPECT_STREQ(row.d.ShortName(), row.name);
    }
}

TEST(Direction, RotateTurnsBothWaysAndKeepsNone)
{
    const Direction up = Direction::Up;
    EXPECT_EQ(up.Rotate(0), Direction(Direction::Up));
    EXPECT_EQ(up.Rotate(-1), Direction(Direction::UpL));
    EXPECT_EQ(up.Rotate(7), Direction(Direction::UpR));
    // Whole turns of six drop out for negative counts too: -13 is two full turns back and one more
    // step, so Up ends at UpL.
    EXPECT_EQ(up.Rotate(-13), Direction(Direction::UpL));
    EXPECT_EQ(Direction(Direction::DnR).Rotate(3), Direction(Direction::UpL));
    EXPECT_EQ(Direction(Direction::None).Rotate(2), Direction(Direction::None));
    for (int n = -12; n <= 12; ++n)
    {
        // Single turns give the expected side, so the check doesn't depend on how Rotate reduces
        // n.
        Direction stepped = up;
        for (int i = 0; i < (n < 0 ? -n : n); ++i)
            stepped = n < 0 ? stepped.CounterClockwise() : stepped.Clockwise();
        EXPECT_EQ(up.Rotate(n), stepped) << n;
    }
}

TEST(Direction, NextFromUpVisitsTheSixSidesInOrder)
{
    int count = 0;
    for (Direction d = Direction::Up; d.IsValid(); d = d.Next())
    {
        // This must stop the test before Sides is read at index 6. If Next went from UpL back to
        // Up, the loop would not end.
        ASSERT_LT(count, 6);
        EXPECT_EQ(d, Sides[count]);
        EXPECT_EQ(DirectionIndex(d), count);
        EXPECT_EQ(DirectionFromIndex(count), d);
        ++count;
    }
    EXPECT_EQ(count, 6);
}

TEST(Direction, IndexOfNoneOrOfSeveralSidesIsSix)
{
    // Six, one past the last side, stands for no side; it reads back as None, as do other indexes
    // outside 0 to 5.
    EXPECT_EQ(DirectionIndex(Direction::None), 6);
    EXPECT_EQ(DirectionIndex(Direction::Up | Direction::Dn), 6);
    EXPECT_EQ(DirectionIndex(0), 6);
    EXPECT_EQ(DirectionFromIndex(6), Direction(Direction::None));
    EXPECT_EQ(DirectionFromIndex(40), Direction(Direction::None));
    EXPECT_EQ(DirectionFromIndex(-1), Direction(Direction::None));
}

TEST(Direction, FromTwoHexesIsTheSideBetweenNeighbours)
{
    struct Row
    {
        int x1, y1, x2, y2;
        int expected;
    };
    // A side's row offset depends on the column's parity: (5, 5) is UpR of (4, 5), while (6, 5) is
    // DnR of (5, 5). The last row expects None because the left neighbours of (5, 5) are (4, 4)
    // and (4, 5), not (4, 6).
    const Row rows[] = {
        {4, 5, 5, 5, Direction::UpR}, {5, 5, 6, 5, Direction::DnR}, {4, 5, 6, 5, Direction::None},
        {4, 5, 4, 5, Direction::None}, {4, 5, 4, 4, Direction::Up},  {4, 5, 5, 6, Direction::DnR},
        {4, 5, 4, 6, Direction::Dn},   {4, 5, 3, 6, Direction::DnL}, {4, 5, 3, 5, Direction::UpL},
        {5, 5, 6, 4, Direction::UpR},  {5, 5, 4, 5, Direction::DnL}, {5, 5, 4, 4, Direction::UpL},
        {5, 5, 4, 6, Direction::None},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Direction(row.x1, row.y1, row.x2, row.y2), Direction(row.expected))
            << row.x1 << "," << row.y1 << " -> " << row.x2 << "," << row.y2;
}

TEST(Direction, FromTwoHexesAgreesWithTheNeighboursOfEveryHexNearby)
{
    // Both column parities, negative and large coordinates.
    for (int x1 : {-3, -2, -1, 0, 1, 2, 3, 998, 999})
        for (int y1 : {-2, -1, 0, 1, 5, 999})
            for (int dx = -2; dx <= 2; ++dx)
                for (int dy = -2; dy <= 2; ++dy)
                {
                    // NeighbourHex supplies the expected side, so the constructor is checked as
                    // its inverse. Offsets that reach no neighbour, including 0, 0, must give
                    // None. Negative columns matter because x % 2 is -1 for a negative odd x in
                    // C++.
                    int expected = Direction::None;
                    for (const Direction& d : Sides)
                        if (NeighbourHex(x1, y1, d) == HexPos(x1 + dx, y1 + dy))
                            expected = d.Value();
                    EXPECT_EQ(Direction(x1, y1, x1 + dx, y1 + dy), Direction(expected))
                        << x1 << "," << y1 << " -> " << x1 + dx << "," << y1 + dy;
                }
}

TEST(Direction, CharacterFormRoundTripsEveryValue)
{
    // Each character's code is the value plus 32: 1 gives 33, which is '!', and 64 gives 96, which
    // is '`'.
    const char expected[] = {'!', '"', '$', '(', '0', '@', '`'};
    int i = 0;
    for (int value : {1, 2, 4, 8, 16, 32, 64})
    {
        std::ostringstream out;
        Direction(value).Write(out);
        EXPECT_EQ(out.str(), std::string(1, expected[i]));
        std::istringstream in(out.str());
        Direction read = Direction::Up;
        ASSERT_TRUE(read.Read(in));
        EXPECT_EQ(read, Direction(value));
        ++i;
    }
}

TEST(Direction, CharacterThatIsNoDirectionFailsTheRead)
{
    // Less 32, '#' gives 3 (two sides), the blank 0 and 'A' 33 (two sides again). The newline lies
    // below 32, and the empty text has nothing to read.
    for (const char* text : {"#", " ", "A", "\n", ""})
    {
        std::istringstream in(text);
        Direction read = Direction::Dn;
        EXPECT_FALSE(read.Read(in)) << int(text[0]);
        EXPECT_EQ(read, Direction(Direction::Dn));
    }
}

TEST(DirectionMask, AddRemoveHasKeepOnlySideBits)
{
    DirectionMask mask;
    EXPECT_TRUE(mask.IsEmpty());
    mask.Add(Direction::Up);
    mask.Add(Direction::DnL);
    EXPECT_EQ(mask.Value(), 17);
    EXPECT_TRUE(mask.Has(Direction::Up));
    EXPECT_FALSE(mask.Has(Direction::Dn));
    // One shared side is enough: DnL is in the mask, Dn is not.
    EXPECT_TRUE(mask.Has(DirectionMask(Direction::Dn | Direction::DnL)));
    mask.Add(Direction::None);
    EXPECT_EQ(mask.Value(), 17);
    EXPECT_FALSE(mask.Has(Direction::None));
    mask.Remove(Direction::Up);
    EXPECT_EQ(mask.Value(), 16);
    mask.Remove(DirectionMask(Direction::DnL));
    EXPECT_TRUE(mask.IsEmpty());
}

TEST(DirectionMask, DecimalFormRoundTripsAndRefusesStrayBits)
{
    std::ostringstream out;
    DirectionMask(41).Write(out);
    EXPECT_EQ(out.str(), "41");
    struct Row
    {
        const char* text;
        bool ok;
        int value;
    };
    // 63 has all six side bits set, so 64 is the first number with a stray bit. Refused text must
    // leave the mask at 5, a value no accepted row uses.
    const Row rows[] = {{"41", true, 41}, {"0", true, 0}, {"63", true, 63}, {"64", false, 5},
                        {"-1", false, 5}, {"x", false, 5}, {"", false, 5}};
    for (const Row& row : rows)
    {
        std::istringstream in(row.text);
        DirectionMask mask(5);
        EXPECT_EQ(static_cast<bool>(mask.Read(in)), row.ok) << row.text;
        EXPECT_EQ(mask.Value(), row.value) << row.text;
    }
}

TEST(HexPos, TextFormIsXBlankY)
{
    std::ostringstream out;
    HexPos(12, 7).Write(out);
    EXPECT_EQ(out.str(), "12 7");
    std::istringstream in("12 7");
    HexPos read;
    ASSERT_TRUE(read.Read(in));
    EXPECT_EQ(read, HexPos(12, 7));
    EXPECT_FALSE(HexPos().IsSet());
    EXPECT_EQ(HexPos(), HexPos(-1, -1));
}

TEST(HexPos, FailedReadLeavesThePositionUnchanged)
{
    // The 12 parses before the second number fails, so storing it at once would leave (12, 4)
    // instead of (3, 4).
    std::istringstream in("12 x");
    HexPos read(3, 4);
    EXPECT_FALSE(read.Read(in));
    EXPECT_EQ(read, HexPos(3, 4));
}

TEST(Area, ExtendGrowsFromEmptyToHoldEveryHex)
{
    Area area;
    EXPECT_TRUE(area.IsEmpty());
    area.Extend(3, 4);
    EXPECT_FALSE(area.IsEmpty());
    EXPECT_EQ(area, Area(3, 4, 3, 4));
    EXPECT_EQ(area.minX, 3);
    EXPECT_EQ(area.maxX, 3);
    EXPECT_EQ(area.minY, 4);
    EXPECT_EQ(area.maxY, 4);
    // (1, 9) moves minX and maxY, then (6, 2) moves maxX and minY, so each bound is seen to
    // change.
    area.Extend(1, 9);
    area.Extend(6, 2);
    EXPECT_EQ(area.minX, 1);
    EXPECT_EQ(area.maxX, 6);
    EXPECT_EQ(area.minY, 2);
    EXPECT_EQ(area.maxY, 9);
}

TEST(Area, ConstructorTakesBothMinimaFirst)
{
    const Area area(1, 2, 3, 4);
    EXPECT_EQ(area.minX, 1);
    EXPECT_EQ(area.minY, 2);
    EXPECT_EQ(area.maxX, 3);
    EXPECT_EQ(area.maxY, 4);
}
