/*
 * Checks the lookups that turn game numbers into names, sides, art sheets and factors, plus the
 * die roll. Side names, the side swap and the special-charge settings are state shared by the
 * whole program: a setter changes what later lookups return until it is set again. The fixture
 * therefore puts them back after each test. Many cases probe numbers just outside a table, since
 * the fallback differs from one lookup to the next.
 */
#include "GameNames.h"

#include <gtest/gtest.h>

#include <set>

namespace
{

// Restores the edition-set names after each test.
class GameNames : public ::testing::Test
{
protected:
    // Runs even when an ASSERT has ended the test early, so changed settings don't reach the next
    // test, whichever order they run in.
    void TearDown() override
    {
        SetSideNames("Allied", "Axis");
        SetNationalitySideSwap(false);
        SetSpecialChargeNations({});
        SetSpecialChargeWord("");
    }
};

}  // namespace

TEST_F(GameNames, SideOfNationalityByTable)
{
    // Nationalities that belong to side 1; the loop expects side 0 for the others. Outside the
    // table only -1 gives -1 here, while 51, -2 and 1000000 fall to side 1.
    const int side1[] = {0, 1, 2, 3, 4, 12, 19, 25, 26, 30, 31, 32, 33, 34, 35, 36, 38, 40, 43, 44, 45, 46, 47, 50};
    const std::set<int> onSide1(std::begin(side1), std::end(side1));
    for (int n = 0; n < NationalityCount; ++n)
        EXPECT_EQ(SideOfNationality(n), onSide1.count(n) ? 1 : 0) << n;
    EXPECT_EQ(SideOfNationality(-1), -1);
    EXPECT_EQ(SideOfNationality(51), 1);
    EXPECT_EQ(SideOfNationality(-2), 1);
    EXPECT_EQ(SideOfNationality(1000000), 1);
}

TEST_F(GameNames, SideSwapMovesFiveNationalities)
{
    SetNationalitySideSwap(true);
    // These four move from side 0 to side 1, and 34 goes the other way. 0 and 8 show that the rest
    // of the table stays as it was.
    for (int n : {5, 20, 37, 42})
        EXPECT_EQ(SideOfNationality(n), 1) << n;
    EXPECT_EQ(SideOfNationality(34), 0);
    EXPECT_EQ(SideOfNationality(0), 1);
    EXPECT_EQ(SideOfNationality(8), 0);
}

TEST_F(GameNames, SideNamesAndOtherSide)
{
    EXPECT_STREQ(SideName(0), "Allied");
    EXPECT_STREQ(SideName(1), "Axis");
    EXPECT_STREQ(SideName(2), "Unknown");
    EXPECT_STREQ(SideName(-1), "Unknown");
    SetSideNames("Republic", "Junta");
    EXPECT_STREQ(SideName(0), "Republic");
    EXPECT_STREQ(SideName(1), "Junta");
    EXPECT_EQ(OtherSide(0), 1);
    EXPECT_EQ(OtherSide(1), 0);
    EXPECT_EQ(OtherSide(2), -1);
    EXPECT_EQ(OtherSide(-1), -1);
}

TEST_F(GameNames, NationalityWordsAndDisplayNames)
{
    // The word is the form NationalityFromName reads back; the name is for display and can differ,
    // as for 17. A display name that differs is not accepted as a word, and the match is
    // case-sensitive.
    struct Row
    {
        int n;
        const char* word;
        const char* name;
    };
    const Row rows[] = {
        {0, "German", "German"},
        {17, "Romanian-Allied", "Rumanian-Allied"},
        {21, "American-AB", "American-Airborne"},
        {24, "American-Marines", "American-Marine"},
        {30, "German-AB", "German-FJ"},
        {36, "North-Korean", "North Korean"},
        {47, "Iraqi-Insurgents", "Iraqi Insurgents"},
        {50, "Grenadian", "Grenadian"},
    };
    for (const Row& row : rows)
    {
        EXPECT_STREQ(NationalityNameOrX(row.n), row.word);
        EXPECT_STREQ(NationalityName(row.n), row.name);
        EXPECT_EQ(NationalityFromName(row.word), row.n);
    }
    EXPECT_STREQ(NationalityNameOrX(-1), "X");
    EXPECT_STREQ(NationalityName(-1), "Unknown");
    EXPECT_STREQ(NationalityName(51), "Unknown");
    EXPECT_EQ(NationalityFromName("X"), -1);
    EXPECT_EQ(NationalityFromName("german"), -1);
    EXPECT_EQ(NationalityFromName("Rumanian-Allied"), -1);
    EXPECT_EQ(NationalityFromName(""), -1);
    EXPECT_EQ(NationalityFromName(nullptr), -1);
}

TEST_F(GameNames, EveryWordReadsBackAsItsNationality)
{
    // Two nationalities with the same word would leave the set smaller than NationalityCount.
    std::set<std::string> words;
    for (int n = 0; n < NationalityCount; ++n)
    {
        EXPECT_EQ(NationalityFromName(NationalityNameOrX(n)), n);
        words.insert(NationalityNameOrX(n).c_str());
    }
    EXPECT_EQ(words.size(), static_cast<size_t>(NationalityCount));
}

TEST_F(GameNames, ArtNationalityBorrowsFourSheets)
{
    struct Row
    {
        int n, art;
    };
    // Several nationalities share the art of 0, 5, 15 or 8. Others keep their own number, and -1
    // passes through unchanged.
    const Row rows[] = {{1, 0},   {2, 0},  {3, 0},  {4, 0},  {19, 0}, {30, 0}, {35, 0}, {6, 5},
                        {20, 5},  {16, 15}, {21, 15}, {24, 15}, {23, 8}, {28, 8}, {49, 8}, {0, 0},
                        {5, 5},   {41, 41}, {40, 40}, {-1, -1}};
    for (const Row& row : rows)
        EXPECT_EQ(ArtNationality(row.n), row.art) << row.n;
}

TEST_F(GameNames, SpecialChargeIsOffUntilTheEditionNamesItsNations)
{
    EXPECT_FALSE(HasBerserkAbility(41));
    EXPECT_STREQ(SpecialChargeWord(), "");
    EXPECT_TRUE(SpecialChargeNations().empty());
    SetSpecialChargeNations({41, 5});
    EXPECT_EQ(SpecialChargeNations(), (std::vector<int>{41, 5}));
    SetSpecialChargeWord("Wild");
    EXPECT_TRUE(HasBerserkAbility(41));
    EXPECT_TRUE(HasBerserkAbility(5));
    // 20 is not in the list {41, 5} but has the ability while 5 is listed; its art nationality is
    // 5 as well. Listing 20 alone, further down, doesn't give it the ability.
    EXPECT_TRUE(HasBerserkAbility(20));
    EXPECT_FALSE(HasBerserkAbility(40));
    EXPECT_STREQ(SpecialChargeWord(), "Wild");
    // The new list replaces the old one, so 5 no longer counts.
    SetSpecialChargeNations({20});
    EXPECT_FALSE(HasBerserkAbility(20));
}

TEST_F(GameNames, MonthAndGroundNames)
{
    EXPECT_STREQ(MonthName(1), "January");
    EXPECT_STREQ(MonthName(6), "June");
    EXPECT_STREQ(MonthName(12), "December");
    EXPECT_STREQ(MonthName(0), "");
    EXPECT_STREQ(MonthName(13), "");
    // One name for each condition: the loop indexes this array up to GroundConditionCount, so a
    // new condition needs an entry here.
    const char* grounds[] = {"Normal Conditions", "Soft Conditions", "Mud Conditions", "Snow Conditions",
                             "Frozen Conditions"};
    for (int g = 0; g < GroundConditionCount; ++g)
        EXPECT_STREQ(GroundConditionsName(g), grounds[g]);
    EXPECT_STREQ(GroundConditionsName(7), "Normal Conditions");
    EXPECT_STREQ(GroundConditionsName(-1), "Normal Conditions");
}

TEST_F(GameNames, TerrainAndFeatureNames)
{
    EXPECT_STREQ(TerrainName(0), "Clear");
    EXPECT_STREQ(TerrainName(9), "Jungle");
    EXPECT_STREQ(TerrainName(18), "Rice Paddy");
    EXPECT_STREQ(TerrainName(20), "Grass");
    EXPECT_STREQ(TerrainLongName(20), "High Grass");
    EXPECT_STREQ(TerrainLongName(21), "Impassible");
    EXPECT_STREQ(TerrainName(22), "");
    EXPECT_STREQ(TerrainLongName(-1), "");
    EXPECT_STREQ(HexsideFeatureName(0), "Trail");
    EXPECT_STREQ(HexsideFeatureName(8), "Tank Ditch");
    // 9 and 10 are gaps inside the table, not its end; names go on at 11.
    EXPECT_STREQ(HexsideFeatureName(9), "");
    EXPECT_STREQ(HexsideFeatureName(10), "");
    EXPECT_STREQ(HexsideFeatureName(11), "Dune");
    EXPECT_STREQ(HexsideFeatureName(19), "Fence");
    EXPECT_STREQ(HexsideFeatureName(20), "");
}

TEST_F(GameNames, ProbabilityFactorByClass)
{
    // Indexed by class. 0, 8 and -3 lie outside classes 1 to 7 and get the factor of class 1, 0.7.
    const double expected[] = {0.7, 0.7, 0.8, 0.85, 0.9, 0.95, 0.98, 1.0, 0.7};
    for (int c = 0; c <= 8; ++c)
        EXPECT_DOUBLE_EQ(ProbabilityFactor(c), expected[c]) << c;
    EXPECT_DOUBLE_EQ(ProbabilityFactor(-3), 0.7);
}

TEST_F(GameNames, FogOfWarCountTextKeepsTheLeadingDigits)
{
    struct Row
    {
        int n;
        const char* text;
    };
    // Below 10 no digit is shown. Up to 999 only the first digit stays, so 999 gives 9XX; from
    // 1000 on only the last three are hidden, so 25000 gives 25XXX. The last row is the largest
    // 32-bit int.
    const Row rows[] = {{-5, "X"},    {0, "X"},      {9, "X"},        {10, "1X"},          {99, "9X"},
                        {100, "1XX"}, {999, "9XX"},  {1000, "1XXX"},  {25000, "25XXX"},    {2147483647, "2147483XXX"}};
    for (const Row& row : rows)
        EXPECT_STREQ(FogOfWarCountText(row.n), row.text) << row.n;
}

TEST_F(GameNames, RollDieStaysWithinOneToN)
{
    // A fixed seed makes the rolls repeatable. With 600 fair rolls the chance of missing one of
    // the six faces is practically nil.
    SeedRandom(12345);
    std::set<int> seen;
    for (int i = 0; i < 600; ++i)
    {
        const int roll = RollDie(6);
        ASSERT_GE(roll, 1);
        ASSERT_LE(roll, 6);
        seen.insert(roll);
    }
    EXPECT_EQ(seen.size(), 6u);
}
