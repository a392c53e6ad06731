/*
 * Checks which occupied hexes each side has spotted on a small level map. Stacks are put down
 * first, then RecomputeSpotting fills the values that SpottedValue reads by side and hex.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RulesFixture.h"
#include "Spotted.h"

using rulestest::MapText;

namespace
{

using SpottedEngine = rulestest::Engine<Spotted>;

const std::vector<std::string> ClearRows = {"       ", "       ", "       ", "       ", "       "};
const std::vector<std::string> FlatLevels = {"0000000", "0000000", "0000000", "0000000", "0000000"};

TEST(Spotted, EnemiesInTheOpenSpotEachOtherFromVisibleHexes)
{
    SpottedEngine engine;
    engine.Build(MapText(ClearRows, FlatLevels));
    engine.Put(1, 2, "team");
    engine.Put(5, 2, "eteam");
    engine.RecomputeSpotting();
    EXPECT_EQ(engine.SpottedValue(0, 1, 2), 2);
    EXPECT_EQ(engine.SpottedValue(1, 5, 2), 2);
    EXPECT_EQ(engine.SpottedValue(1, 1, 2), 2);
    EXPECT_EQ(engine.SpottedValue(0, 5, 2), 2);
    // The empty hex between the two teams stays 0 although it lies in the open.
    EXPECT_EQ(engine.SpottedValue(0, 3, 2), 0);
}

TEST(Spotted, WoodsBetweenKeepEnemiesUnspotted)
{
    SpottedEngine engine;
    // The trees at (3, 2) stand midway in the column joining the two teams.
    engine.Build(MapText({"       ", "       ", "   f   ", "       ", "       "}, FlatLevels));
    engine.Put(3, 0, "team");
    engine.Put(3, 4, "eteam");
    engine.RecomputeSpotting();
    EXPECT_EQ(engine.SpottedValue(1, 3, 0), 0);
    EXPECT_EQ(engine.SpottedValue(0, 3, 4), 0);
    // Side 0's own hex still reads 2, so the zeros above don't come from a skipped recompute.
    EXPECT_EQ(engine.SpottedValue(0, 3, 0), 2);
}

}  // namespace
