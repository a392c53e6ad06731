#include "SenderLogLimit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace
{

struct Line
{
    std::uint32_t sender;
    const char* kind;
    std::uint64_t at;
    bool written;      // the line itself is written
    unsigned counted;  // held back before it, said first
};

TEST(SenderLogLimit, RepeatsOfAKindFromOneSenderAreCountedUntilTheirStretchEnds)
{
    const std::uint64_t end = SenderLogLimit::kStretchMs;
    const Line lines[] = {
        {7, "x: other side", 0, true, 0},
        {7, "x: other side", 10, false, 0},
        {7, "x: other side", end - 1, false, 0},
        {7, "g: strength", 20, true, 0},       // another kind of the same sender
        {8, "x: other side", 30, true, 0},     // the same kind from another sender
        {7, "x: other side", end, true, 2},    // the stretch is over: the count, then the line
        {7, "x: other side", end + 5, false, 0},
        {7, "g: strength", end + 19, false, 0},
        {7, "g: strength", end + 20, true, 1},
    };
    SenderLogLimit limit;
    for (const Line& line : lines)
    {
        unsigned counted = 99;
        EXPECT_EQ(limit.Admit(line.sender, line.kind, line.at, counted), line.written)
            << line.sender << " " << line.kind << " at " << line.at;
        EXPECT_EQ(counted, line.counted) << line.sender << " " << line.kind << " at " << line.at;
    }
}

TEST(SenderLogLimit, ASenderThatLeavesGivesItsHeldBackCountsAndIsForgotten)
{
    SenderLogLimit limit;
    unsigned counted = 0;
    limit.Admit(7, "x: other side", 0, counted);
    limit.Admit(7, "x: other side", 1, counted);
    limit.Admit(7, "x: other side", 2, counted);
    limit.Admit(7, "g: strength", 3, counted);
    limit.Admit(8, "x: other side", 4, counted);
    limit.Admit(8, "x: other side", 5, counted);

    const auto held = limit.Forget(7);
    ASSERT_EQ(held.size(), 1u); // the kind with nothing held back says nothing
    EXPECT_EQ(held.at("x: other side"), 2u);
    EXPECT_TRUE(limit.Forget(7).empty());
    // Forgotten: its next line is the first of a new stretch.
    EXPECT_TRUE(limit.Admit(7, "x: other side", 6, counted));
    EXPECT_EQ(counted, 0u);
    // The other sender is untouched.
    EXPECT_EQ(limit.Forget(8).at("x: other side"), 1u);
}

} // namespace
