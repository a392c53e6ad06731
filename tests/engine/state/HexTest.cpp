/*
 * Checks how a single hex stores its hexside features, and how terrain codes and base-36 digits
 * pass through streams. A feature holds a mask of sides and belongs to a group, and giving a side
 * to one feature takes it from the others of that group. The hex tests set features in sequence
 * and compare the masks that are left. The stream tests write values and read them back, and also
 * feed in characters outside the accepted set to pin the result the caller gets.
 */
#include "Hex.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{

DirectionMask Sides(int mask)
{
    return DirectionMask(mask);
}

}  // namespace

TEST(Hex, DefaultIsClearLevelZeroWithoutFeatures)
{
    const Hex hex;
    EXPECT_EQ(hex.terrain, TerrainClear);
    EXPECT_EQ(hex.level, 0);
    EXPECT_EQ(hex.flag, 0);
    for (int f = 0; f < HexsideFeatureCount; ++f)
        EXPECT_TRUE(hex.Feature(f).IsEmpty());
    EXPECT_STREQ(hex.FeatureText(), "");
}

TEST(Hex, SetFeatureTakesTheSidesFromItsGroupOnly)
{
    Hex hex;
    hex.SetFeature(Sides(Direction::Up | Direction::Dn), FeatureTrail);
    // Stream belongs to another group than the two roads, so it can share Up with them. Secondary
    // then takes Up from Trail, which is left with Dn alone.
    hex.SetFeature(Sides(Direction::Up), FeatureStream);
    hex.SetFeature(Sides(Direction::Up), FeatureSecondary);
    EXPECT_EQ(hex.Feature(FeatureTrail).Value(), Direction::Dn);
    EXPECT_EQ(hex.Feature(FeatureSecondary).Value(), Direction::Up);
    EXPECT_EQ(hex.Feature(FeatureStream).Value(), Direction::Up);
}

TEST(Hex, SetFeatureClearsEveryFeatureOfTheSameGroupOnThoseSides)
{
    Hex hex;
    hex.SetFeature(Sides(Direction::Up), FeatureWall);
    hex.SetFeature(Sides(Direction::Dn | Direction::DnL), FeatureFence);
    hex.SetFeature(Sides(Direction::Up), FeatureCliff);
    hex.SetFeature(Sides(Direction::UpR), FeatureHedgeRow);
    // These two masks are written directly because SetFeature would first take Up from Wall and Dn
    // from Fence. That way two features of one group lie on the same side, and the Hedge call has
    // to clear both.
    hex.features[FeatureTankDitch] = Sides(Direction::Up);
    hex.features[FeatureHigh] = Sides(Direction::Dn);
    hex.SetFeature(Sides(Direction::Up | Direction::Dn), FeatureHedge);
    EXPECT_TRUE(hex.Feature(FeatureWall).IsEmpty());
    EXPECT_EQ(hex.Feature(FeatureFence).Value(), Direction::DnL);
    EXPECT_TRUE(hex.Feature(FeatureTankDitch).IsEmpty());
    EXPECT_TRUE(hex.Feature(FeatureHigh).IsEmpty());
    // HedgeRow survives because UpR is not among the given sides, while Cliff survives on a given
    // side because its group is different.
    EXPECT_EQ(hex.Feature(FeatureHedgeRow).Value(), Direction::UpR);
    EXPECT_EQ(hex.Feature(FeatureHedge).Value(), Direction::Up | Direction::Dn);
    EXPECT_EQ(hex.Feature(FeatureCliff).Value(), Direction::Up);
}

TEST(Hex, FeatureGroupsAndMirrorFlags)
{
    // The index is the feature number, so reordering the feature constants breaks this table. The
    // range checks below, 0 to 3 for road or rail and 4 to 5 for stream or gully, depend on the
    // same order.
    const int groups[HexsideFeatureCount] = {0, 0, 0, 0, 1, 1, 4, 4, 4, 2, 2, 3, 3, 3, 3, 4, 5, 4, 3, 4};
    for (int f = 0; f < HexsideFeatureCount; ++f)
    {
        EXPECT_EQ(HexsideFeatureGroup(f), groups[f]) << f;
        const bool oneSided = f == FeatureEmbank || f == FeatureEscarp || f == FeatureCliff;
        EXPECT_EQ(HexsideFeatureShown(f), !oneSided) << f;
        EXPECT_EQ(IsRoadOrRailFeature(f), f <= 3) << f;
        EXPECT_EQ(IsStreamOrGullyFeature(f), f == 4 || f == 5) << f;
    }
    // The last feature number is 19, so 20 is the first one past the end.
    EXPECT_EQ(HexsideFeatureGroup(20), -1);
    EXPECT_FALSE(HexsideFeatureShown(-1));
}

TEST(Hex, OutOfRangeFeatureIsIgnored)
{
    Hex hex;
    hex.SetFeature(Sides(Direction::Up), 20);
    hex.SetFeature(Sides(Direction::Up), -1);
    hex.ClearFeature(Sides(Direction::Up), 99);
    EXPECT_EQ(hex, Hex());
    EXPECT_TRUE(hex.Feature(20).IsEmpty());
}

TEST(Hex, ClearFeatureRemovesOnlyTheGivenSides)
{
    Hex hex;
    hex.SetFeature(Sides(Direction::Up | Direction::Dn), FeatureRail);
    // UpL was never set, and asking to clear it leaves the rest of the mask alone: Up and Dn
    // without Dn and UpL gives Up.
    hex.ClearFeature(Sides(Direction::Dn | Direction::UpL), FeatureRail);
    EXPECT_EQ(hex.Feature(FeatureRail).Value(), Direction::Up);
}

TEST(Hex, MirroredTurnsEverySideToItsOpposite)
{
    Hex hex;
    hex.terrain = TerrainCity;
    hex.level = 3;
    hex.flag = 1;
    // Cliff is one of the one-sided features, yet it turns with the hex like the others: UpR
    // becomes DnL.
    hex.SetFeature(Sides(Direction::UpR), FeatureCliff);
    hex.SetFeature(Sides(Direction::Up | Direction::DnR), FeatureTrail);
    const Hex turned = hex.Mirrored();
    EXPECT_EQ(turned.Feature(FeatureCliff).Value(), Direction::DnL);
    EXPECT_EQ(turned.Feature(FeatureTrail).Value(), Direction::Dn | Direction::UpL);
    EXPECT_EQ(turned.terrain, TerrainCity);
    EXPECT_EQ(turned.level, 3);
    EXPECT_EQ(turned.flag, 1);
    EXPECT_EQ(turned.Mirrored(), hex);
}

TEST(Hex, FeatureTextListsFeaturesThenSidesInOrder)
{
    Hex hex;
    // Sides are listed clockwise from Up whatever the order they were given in, and each feature
    // name starts with a space, even the first.
    hex.SetFeature(Sides(Direction::Dn | Direction::Up), FeatureTrail);
    hex.SetFeature(Sides(Direction::UpR), FeatureStream);
    EXPECT_STREQ(hex.FeatureText(), " Trail: Up Dn Stream: UpR");
    hex.SetFeature(Sides(Direction::UpL | Direction::DnL), FeatureFence);
    EXPECT_STREQ(hex.FeatureText(), " Trail: Up Dn Stream: UpR Fence: DnL UpL");
}

TEST(Hex, CloseTerrain)
{
    for (int t = 0; t < TerrainTypeCount; ++t)
    {
        const bool close = t == 6 || t == 8 || t == 9 || t == 13 || t == 14 || t == 15 || t == 16 || t == 17;
        EXPECT_EQ(IsCloseTerrain(t), close) << t;
    }
    EXPECT_FALSE(IsCloseTerrain(-1));
    EXPECT_FALSE(IsCloseTerrain(22));
}

TEST(Hex, TerrainCodesByTable)
{
    // The position in the string is the terrain number. It is not plain alphabetical order: j
    // stands before i, and k and s are left out.
    const char* codes = " abcdefghjilmnopqrtuv";
    for (int t = 0; t < TerrainImpassible; ++t)
    {
        std::istringstream in(std::string(1, codes[t]));
        // Starts out true so that the check below proves the reader stores false for a lower-case
        // code or a blank.
        bool flag = true;
        EXPECT_EQ(ReadTerrainCode(in, flag), t) << t;
        EXPECT_FALSE(flag);
        std::ostringstream out;
        WriteTerrainCode(out, t, false);
        EXPECT_EQ(out.str(), std::string(1, codes[t]));
    }
}

TEST(Hex, TerrainCodeReadCases)
{
    struct Row
    {
        const char* text;
        int terrain;
        bool flag;
    };
    // Upper case sets the flag. A character without a terrain, a line feed included, reads as
    // Impassible and leaves the stream usable; only a missing character fails it.
    const Row rows[] = {{"J", TerrainJungle, true}, {"i", TerrainHard, false},   {"k", TerrainImpassible, false},
                        {"s", TerrainImpassible, false}, {"z", TerrainImpassible, false}, {"Z", TerrainImpassible, true},
                        {"A", TerrainWater, true},  {"\n", TerrainImpassible, false}, {"\xff", TerrainImpassible, false}};
    for (const Row& row : rows)
    {
        std::istringstream in(row.text);
        // Starts as the opposite of the expected value, so a reader that left it untouched would
        // be caught.
        bool flag = !row.flag;
        EXPECT_EQ(ReadTerrainCode(in, flag), row.terrain) << row.text;
        EXPECT_EQ(flag, row.flag) << row.text;
        EXPECT_TRUE(in) << row.text;
    }
    std::istringstream empty("");
    bool flag = true;
    ReadTerrainCode(empty, flag);
    EXPECT_FALSE(empty);
    EXPECT_FALSE(flag);
}

TEST(Hex, TerrainCodeWriteUpperCasesWithTheFlag)
{
    struct Row
    {
        int terrain;
        bool flag;
        const char* text;
    };
    const Row rows[] = {{TerrainImpassible, false, "z"}, {TerrainImpassible, true, "Z"}, {TerrainClear, true, " "},
                        {TerrainBroken, true, "L"},      {TerrainJungle, false, "j"},    {40, false, "z"},
                        {-1, true, "Z"}};
    for (const Row& row : rows)
    {
        std::ostringstream out;
        WriteTerrainCode(out, row.terrain, row.flag);
        EXPECT_EQ(out.str(), row.text) << row.terrain;
        std::istringstream in(out.str());
        bool flag = false;
        // A terrain number out of range, such as 40 or -1, is written as Impassible and therefore
        // comes back as Impassible.
        const int expected = row.terrain >= 0 && row.terrain < TerrainTypeCount ? row.terrain : TerrainImpassible;
        EXPECT_EQ(ReadTerrainCode(in, flag), expected);
        // Clear is written as a blank, which has no upper case, so its flag is lost on the way
        // through the text.
        EXPECT_EQ(flag, row.flag && row.terrain != TerrainClear);
    }
}

TEST(Hex, Digit36RoundTripsAndRefusesOtherCharacters)
{
    for (int n = 0; n < 36; ++n)
    {
        std::ostringstream out;
        WriteDigit36(out, n);
        std::istringstream in(out.str());
        EXPECT_EQ(ReadDigit36(in), n);
    }
    std::istringstream c("c");
    EXPECT_EQ(ReadDigit36(c), 12);
    std::ostringstream z;
    WriteDigit36(z, 35);
    EXPECT_EQ(z.str(), "z");
    // The slash and the brace stand just before '0' and just after 'z' in ASCII, so they test the
    // edges of the accepted ranges. Capitals are refused, unlike in terrain codes.
    for (const char* text : {"A", " ", "-", "{", "/", ""})
    {
        std::istringstream in(text);
        EXPECT_EQ(ReadDigit36(in), -1) << text;
    }
}
