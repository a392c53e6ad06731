/*
 * Checks how a carrier's spent allowance is passed on to its cargo. Each row builds two loose
 * counters from text, calls ShareSpent on them, and expects the same number from the return value
 * and from the cargo itself.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Reduce.h"
#include "RulesFixture.h"
#include "Selection.h"

using rulestest::MapText;

namespace
{

using ReduceEngine = rulestest::Engine<Reduce>;

const std::vector<std::string> ClearRows = {"     ", "     ", "     ", "     ", "     "};
const std::vector<std::string> FlatLevels = {"00000", "00000", "00000", "00000", "00000"};

struct ShareCase
{
    // Becomes the suffix of the gtest name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    const char* carrier;
    const char* cargo;
    int spent;  // the cargo's spent afterwards
};

class ReduceShareSpentCases : public ::testing::TestWithParam<ShareCase>
{
};

// Allowances: truck 20, team 24, parachute vehicle 10.
TEST_P(ReduceShareSpentCases, RaisesTheCargoToTheCarriersShare)
{
    const ShareCase& c = GetParam();
    ReduceEngine engine;
    // Comes before MakeCounter, which finds its items in the order of battle read here.
    engine.Build(MapText(ClearRows, FlatLevels));
    Counter carrier = engine.MakeCounter(c.carrier);
    Counter cargo = engine.MakeCounter(c.cargo);
    EXPECT_EQ(engine.ShareSpent(carrier, cargo), c.spent);
    EXPECT_EQ(cargo.Spent(), c.spent);
}

// Spent 7 of 20 gives 7 * 24 / 20 = 8.4, so 9. Spent 30 is first cut to 20, giving 24, not 36.
INSTANTIATE_TEST_SUITE_P(
    Rows, ReduceShareSpentCases,
    ::testing::ValuesIn(std::vector<ShareCase>{
        {"HalfTheCarriersAllowanceIsHalfTheCargos", "truck$10", "team", 12},
        {"TheShareIsRoundedUp", "truck$7", "team", 9},
        {"ACargoThatSpentMoreKeepsIt", "truck$10", "team$15", 15},
        {"SpentBeyondTheAllowanceCountsAsTheWholeAllowance", "truck$30", "team", 24},
        {"ACarrierThatSpentNothingChangesNothing", "truck", "team$3", 3},
        {"TwelveOfTwentyFourIsFiveOfTen", "team$12", "chute", 5},
        {"ThirteenOfTwentyFourIsSixOfTen", "team$13", "chute", 6},
    }),
    [](const ::testing::TestParamInfo<ShareCase>& info) { return std::string(info.param.name); });

}  // namespace
