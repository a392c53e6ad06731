// Movement-point costs of one counter's step and their refusals.

#include "MoveTestEngine.h"

#include <gtest/gtest.h>

using movetest::MapFile;
using movetest::Sides;
using movetest::TestEngine;

namespace
{

struct CostRow
{
    const char* name;
    const char* counter;
    HexPos from;
    HexPos to;
    int cost;         // 0: refused
    const char* text; // the refusal, when refused
    bool riders = false;
};

void CheckRows(TestEngine& engine, const std::vector<CostRow>& rows)
{
    for (const CostRow& row : rows)
    {
        const Counter c = engine.MakeCounter(row.counter);
        const int cost = engine.CheckMoveInto(c, row.from, row.to, 1, engine.StackingValue(c), 1.0, row.riders);
        EXPECT_EQ(cost, row.cost) << row.name;
        if (row.cost == 0)
        {
            EXPECT_STREQ(engine.MoveMessage(), row.text) << row.name;
        }
    }
}

// Row 1 is Clear; each hex of row 0 is entered from the hex below it (Up).
// Row 0: Clear, Trees, Water, Marsh, Shallow, Town, Impassible, Clear.
const std::string TerrainStrip = MapFile({" fagupz ", "        "});

} // namespace

TEST(MoveCost, TerrainCostByKindOfMover)
{
    TestEngine e;
    ASSERT_TRUE(e.Build(TerrainStrip));
    const std::vector<CostRow> rows = {
        {"team into trees pays the infantry cost", "rifles", {1, 1}, {1, 0}, 4, ""},
        {"team into marsh", "rifles", {3, 1}, {3, 0}, 6, ""},
        {"team into shallow", "rifles", {4, 1}, {4, 0}, 8, ""},
        {"team into water", "rifles", {2, 1}, {2, 0}, 0, "Unit is not amphibious and cannot enter water"},
        {"team into impassible terrain", "rifles", {6, 1}, {6, 0}, 0, "Unit is blocked by terrain"},
        {"team on the ground pays double and is not capped", "rifles.g", {0, 1}, {0, 0}, 4, ""},
        {"team on the ground into shallow", "rifles.g", {4, 1}, {4, 0}, 0,
         "Cannot move into Shallow Water in Ground Mode"},
        {"disrupted team pays double", "rifles.x", {1, 1}, {1, 0}, 8, ""},
        {"disrupted team making smoke pays four times", "rifles.xy", {1, 1}, {1, 0}, 16, ""},
        {"wheeled into town", "truck", {5, 1}, {5, 0}, 6, ""},
        {"wheeled into trees", "truck", {1, 1}, {1, 0}, 0, "Unit is blocked by terrain"},
        {"wheeled reversing pays double", "truck^8", {0, 1}, {0, 0}, 6, ""},
        {"tracked into trees", "tank", {1, 1}, {1, 0}, 8, ""},
        {"tracked into marsh is capped at two thirds", "tank", {3, 1}, {3, 0}, 10, ""},
        {"amphibious into water pays the naval cost", "amphib", {2, 1}, {2, 0}, 3, ""},
        {"amphibious on land pays the wheeled cost", "amphib", {0, 1}, {0, 0}, 3, ""},
        {"ship on land", "ship", {0, 1}, {0, 0}, 0, "Naval units cannot move on land"},
        {"ship into water", "ship", {2, 1}, {2, 0}, 3, ""},
        {"hovercraft on land", "hover", {0, 1}, {0, 0}, 0, "Hovercraft can only move on Water, Shallow, or Marsh hexes"},
        {"hovercraft into marsh", "hover", {3, 1}, {3, 0}, 3, ""},
        {"flying helicopter into trees", "heli", {1, 1}, {1, 0}, 3, ""},
        {"flying helicopter into water", "heli", {2, 1}, {2, 0}, 3, ""},
        {"landed helicopter", "heli.g", {0, 1}, {0, 0}, 0, "Helicopters cannot move when on ground"},
        {"landed glider", "glider.g", {0, 1}, {0, 0}, 0, "Gliders cannot move when on ground"},
        {"landed parachute", "chute.g", {0, 1}, {0, 0}, 0, "Parachutes cannot move when on ground"},
        {"horse pays the infantry cost", "horse", {1, 1}, {1, 0}, 4, ""},
        {"sled on normal ground", "sled", {0, 1}, {0, 0}, 0, "Sled vehicles can only move on snow"},
        {"fixed team", "rifles.f", {0, 1}, {0, 0}, 0, "Fixed unit cannot move"},
        {"immobile truck", "truck.i", {0, 1}, {0, 0}, 0, "Immobile unit cannot move"},
        {"diving vehicle with riders into water", "sub", {2, 1}, {2, 0}, 0,
         "Diving vehicles cannot carry riders into water", true},
        {"allowance of 1 still moves (two-thirds cap held at 1)", "crawler", {0, 1}, {0, 0}, 1, ""},
    };
    CheckRows(e, rows);
}

TEST(MoveCost, SledMovesOnSnowAtFullRate)
{
    TestEngine e;
    ASSERT_TRUE(e.Build(TerrainStrip));
    e.SetGround(GroundSnow);
    // Snow modifiers would halve the wheeled cost; a sled pays it in full.
    e.SetParameter(int(Parameters::WheeledMoveModifier) + GroundSnow, 50);
    const Counter sled = e.MakeCounter("sled");
    EXPECT_EQ(e.CheckMoveInto(sled, {0, 1}, {0, 0}, 1, 3, 1.0, false), 3);
    const Counter truck = e.MakeCounter("truck");
    EXPECT_EQ(e.CheckMoveInto(truck, {5, 1}, {5, 0}, 1, 4, 1.0, false), 3) << "6 x 50 / 100";
}

TEST(MoveCost, ScaledCostBelowOneCostsOne)
{
    TestEngine e;
    ASSERT_TRUE(e.Build(TerrainStrip));
    e.SetTerrainCosts(TerrainClear, 1, 1, 1);
    e.SetParameter(int(Parameters::InfantryMoveModifier) + GroundMud, 50);
    e.SetGround(GroundMud);
    EXPECT_EQ(e.CheckMoveInto(e.MakeCounter("rifles"), {0, 1}, {0, 0}, 1, 6, 1.0, false), 1);
    // The factor of a heavily laden team can make it 0 as well.
    e.SetGround(GroundNormal);
    EXPECT_EQ(e.CheckMoveInto(e.MakeCounter("rifles"), {0, 1}, {0, 0}, 1, 6, 0.3, false), 1);
}

TEST(MoveCost, ImpassableFlagAndLeavingTerrain)
{
    TestEngine e;
    ASSERT_TRUE(e.Build(MapFile({"a ", "  "})));
    e.SetHexFlags(1, 0, HexImpassable);
    const Counter team = e.MakeCounter("rifles");
    // (0, 0) Water, (1, 0) Clear with the impassable flag; (0, 0) UpR is (1, 0).
    EXPECT_EQ(e.CheckMoveInto(team, {0, 1}, {1, 0}, 1, 6, 1.0, false), 0);
    EXPECT_STREQ(e.MoveMessage(), "Cannot enter Impassible hex");
    // A team standing in water (it got there by a bridge) cannot wade out.
    EXPECT_EQ(e.CheckMoveInto(team, {0, 0}, {0, 1}, 1, 6, 1.0, false), 0);
    EXPECT_STREQ(e.MoveMessage(), "Unit cannot move from terrain");
}

TEST(MoveCost, HexsideFeatures)
{
    // Four columns, two rows; every step goes Up from row 1 to row 0. The
    // features lie on the Up side of the row-1 hexes (and, for the cliff
    // rows, on the Dn side of the row-0 hex only).
    // (0,1)-(0,0) hedge row, (1,1)-(1,0) stream in (1,0), (2,1)-(2,0) wall,
    // (3,1)-(3,0) cliff on (3,0)'s Dn side, (4,1)-(4,0) high ground.
    const int up = Direction::Up;
    const std::string map = MapFile({"     ", "     "}, {},
                                    {{'g', {"     ", Sides("*    ", {up})}},
                                     {'e', {Sides(" *   ", {Direction::DnR}), "     "}},
                                     {'p', {"     ", Sides("  *  ", {up})}},
                                     {'s', {Sides("   * ", {Direction::Dn}), "     "}},
                                     {'r', {"     ", Sides("    *", {up})}}});
    TestEngine e;
    ASSERT_TRUE(e.Build(map));
    const std::vector<CostRow> rows = {
        {"team over a hedge row", "rifles", {0, 1}, {0, 0}, 4, ""},
        {"wheeled over a hedge row", "truck", {0, 1}, {0, 0}, 0, "Unit is blocked by hexside"},
        {"tracked over a hedge row", "tank", {0, 1}, {0, 0}, 5, ""},
        {"bladed vehicle over a hedge row pays its allowance, capped", "dozer", {0, 1}, {0, 0}, 10, ""},
        {"team into a stream hex (any side)", "rifles", {1, 1}, {1, 0}, 4, ""},
        {"team over a wall", "rifles", {2, 1}, {2, 0}, 3, ""},
        {"tracked over a wall", "tank", {2, 1}, {2, 0}, 0, "Unit is blocked by hexside"},
        {"team up a cliff without grappling", "rifles", {3, 1}, {3, 0}, 0, "Unit is blocked by hexside"},
        {"team over high ground", "rifles", {4, 1}, {4, 0}, 6, ""},
        {"the same step backwards crosses the same side", "rifles", {4, 0}, {4, 1}, 6, ""},
    };
    CheckRows(e, rows);

    // With grappling the cliff is scaled: the hexside costs the whole
    // allowance and the two-thirds cap does not apply.
    e.SetFeatureCosts(FeatureCliff, 4, -1, -1);
    e.SetHexFlags(3, 0, HexGrappling);
    EXPECT_EQ(e.CheckMoveInto(e.MakeCounter("rifles"), {3, 1}, {3, 0}, 1, 6, 1.0, false), 2 + 24);
    e.SetHexFlags(4, 1, HexGrappling);
    EXPECT_EQ(e.CheckMoveInto(e.MakeCounter("rifles"), {4, 1}, {4, 0}, 1, 6, 1.0, false), 2 + 24);
}

TEST(MoveCost, ClimbingIsChargedAndUncapped)
{
    // Level 0 below, level 3 (30 metres) above; Elevation Cost 12 per 10 m.
    TestEngine e;
    ASSERT_TRUE(e.Build(MapFile({"  ", "  "}, {"30", "00"})));
    const Counter tank = e.MakeCounter("tank");
    const Counter tankFacingDown = e.MakeCounter("tank^8");
    EXPECT_EQ(e.CheckMoveInto(tank, {0, 1}, {0, 0}, 1, 6, 1.0, false), 2 + 36) << "uphill: full cost";
    EXPECT_EQ(e.CheckMoveInto(tankFacingDown, {0, 0}, {0, 1}, 1, 6, 1.0, false), 2) << "downhill: no climb";
    EXPECT_EQ(e.CheckMoveInto(tank, {0, 0}, {0, 1}, 1, 6, 1.0, false), 4) << "downhill in reverse";
    e.SetTerrainCosts(TerrainClear, 2, 3, 14);
    EXPECT_EQ(e.CheckMoveInto(tankFacingDown, {0, 0}, {0, 1}, 1, 6, 1.0, false), 10)
        << "downhill: capped at 16 x 2 / 3";
    EXPECT_EQ(e.CheckMoveInto(tank, {0, 0}, {1, 0}, 1, 6, 1.0, false), 10) << "level: capped";
}

// Map levels may lie any height apart: a climb's cost stops at the largest
// allowance a counter can spend instead of overflowing.
TEST(MoveCost, AClimbOfAnyHeightCostsAtMostTheLargestAllowance)
{
    TestEngine e;
    ASSERT_TRUE(e.Build(MapFile({"  ", "  "}, {"30", "00"})));
    e.SetMetresPerLevel(3, 2147483647);
    const Counter tank = e.MakeCounter("tank");
    EXPECT_EQ(e.CheckMoveInto(tank, {0, 1}, {0, 0}, 1, 6, 1.0, false), 2 + Counter::kMaxSpent);

    const std::vector<std::string> rail = {"   ", Sides("*  ", {Direction::UpR})};
    TestEngine t;
    ASSERT_TRUE(t.Build(MapFile({"   ", "   "}, {"000", "010"}, {{'d', rail}})));
    t.SetMetresPerLevel(1, 2147483647);
    EXPECT_EQ(t.CheckMoveInto(t.MakeCounter("train"), {0, 1}, {1, 1}, 1, 8, 1.0, false), Counter::kMaxSpent + 1);
}

TEST(MoveCost, Roads)
{
    // A road along row 1 from (0, 1) to (2, 1): (1, 1) is the UpR neighbour
    // of (0, 1), and (2, 1) the DnR neighbour of (1, 1). (1, 1) is Trees.
    auto roadRow = [](int mask0, int mask1) { return std::vector<std::string>{"   ", Sides("** ", {mask0, mask1})}; };
    const int upR = Direction::UpR, dnR = Direction::DnR;
    TestEngine e;
    ASSERT_TRUE(e.Build(MapFile({"   ", " f "}, {},
                                {{'a', roadRow(upR, 0)},              // trail (0,1)->(1,1)
                                 {'c', roadRow(upR, dnR)},            // primary on both
                                 {'b', roadRow(0, dnR)}})));          // secondary (1,1)->(2,1)
    e.SetFeatureCosts(FeatureTrail, 1, 2, 2);
    e.SetFeatureCosts(FeaturePrimary, 1, 1, 1);
    e.SetFeatureCosts(FeatureSecondary, 2, 4, 2);
    e.SetParameter(int(Parameters::WheeledMoveModifier) + GroundMud, 50);
    e.SetParameter(int(Parameters::InfantryMoveModifier) + GroundMud, 50);
    const Counter truck = e.MakeCounter("truck");
    // Trail and primary together: costed as trail; the trees do not count.
    EXPECT_EQ(e.CheckMoveInto(truck, {0, 1}, {1, 1}, 1, 4, 1.0, false), 2);
    // Secondary beside primary: the secondary is checked first.
    EXPECT_EQ(e.CheckMoveInto(truck, {1, 1}, {2, 1}, 1, 4, 1.0, false), 4);
    e.SetGround(GroundMud);
    EXPECT_EQ(e.CheckMoveInto(truck, {0, 1}, {1, 1}, 1, 4, 1.0, false), 1) << "trail scales with the ground";
    EXPECT_EQ(e.CheckMoveInto(truck, {1, 1}, {2, 1}, 1, 4, 1.0, false), 2) << "secondary scales";
    // Only primary: unscaled.
    e.Map::HexAt(1, 1).ClearFeature(DirectionMask(Direction::DnR), FeatureSecondary);
    EXPECT_EQ(e.CheckMoveInto(truck, {1, 1}, {2, 1}, 1, 4, 1.0, false), 1) << "primary is not scaled";
    e.SetFeatureCosts(FeaturePrimary, 3, 3, 3);
    EXPECT_EQ(e.CheckMoveInto(truck, {1, 1}, {2, 1}, 1, 4, 1.0, false), 3);
    // A road the table costs 0 or closes is not for the mover: the step is
    // refused (and not costed as a step through the trees).
    e.SetFeatureCosts(FeaturePrimary, 0, 0, 0);
    EXPECT_EQ(e.CheckMoveInto(truck, {1, 1}, {2, 1}, 1, 4, 1.0, false), 0);
    EXPECT_STREQ(e.MoveMessage(), "Unit is blocked by hexside");
    e.SetFeatureCosts(FeaturePrimary, -1, -1, -1);
    EXPECT_EQ(e.CheckMoveInto(truck, {1, 1}, {2, 1}, 1, 4, 1.0, false), 0);
    EXPECT_STREQ(e.MoveMessage(), "Unit is blocked by hexside");
    e.SetFeatureCosts(FeaturePrimary, 1, 1, 1);
    // A team lying on the ground does not use the road: the trees cost.
    EXPECT_EQ(e.CheckMoveInto(e.MakeCounter("rifles.g"), {0, 1}, {1, 1}, 1, 6, 1.0, false), 4 * 50 / 100 * 2);
}

TEST(MoveCost, ARoadTheGroundScalesBelowOneCostsOneAndATableZeroRefuses)
{
    // A secondary road from (0, 1) to (1, 1) (the UpR neighbour): the wheeled
    // table cost 1 on soft ground (75 %) comes to 0.75, which is still a
    // road; the table's 0 is the data saying no.
    const int upR = Direction::UpR;
    TestEngine e;
    ASSERT_TRUE(e.Build(MapFile({"  ", "  "}, {}, {{'b', {"  ", Sides("* ", {upR})}}})));
    e.SetGround(GroundSoft);
    e.SetParameter(int(Parameters::WheeledMoveModifier) + GroundSoft, 75);
    e.SetParameter(int(Parameters::TrackedMoveModifier) + GroundSoft, 75);
    e.SetParameter(int(Parameters::InfantryMoveModifier) + GroundSoft, 75);
    struct Row
    {
        const char* name;
        const char* counter;
        int infantry, wheeled, tracked;  // the secondary road's table costs
        int cost;                        // 0: refused
    };
    const Row rows[] = {
        {"wheeled, table 1 at 75 %", "truck", 2, 1, 2, 1},
        {"wheeled, table 2 at 75 %", "truck", 2, 2, 2, 1},
        {"wheeled, table 4 at 75 %", "truck", 2, 4, 2, 3},
        {"wheeled, table 0", "truck", 2, 0, 2, 0},
        {"tracked, table 1 at 75 %", "tank", 2, 2, 1, 1},
        {"tracked, table 0", "tank", 2, 2, 0, 0},
        {"infantry, table 1 at 75 %", "rifles", 1, 2, 2, 1},
        {"infantry, table 0", "rifles", 0, 2, 2, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        e.SetFeatureCosts(FeatureSecondary, row.infantry, row.wheeled, row.tracked);
        const Counter c = e.MakeCounter(row.counter);
        EXPECT_EQ(e.CheckMoveInto(c, {0, 1}, {1, 1}, 1, e.StackingValue(c), 1.0, false), row.cost);
        if (row.cost == 0)
        {
            EXPECT_STREQ(e.MoveMessage(), "Unit is blocked by hexside");
        }
    }
}

TEST(MoveCost, RoadStacking)
{
    // A trail along row 0: (0,0)-(1,0) is UpR of (0,0).
    TestEngine e;
    ASSERT_TRUE(e.Build(MapFile({"ff", "  "}, {}, {{'a', {Sides("* ", {Direction::UpR}), "  "}}})));
    // Road stacking 10: one team of 6 into an empty hex needs no test.
    const Counter team = e.MakeCounter("rifles");
    EXPECT_EQ(e.CheckMoveInto(team, {0, 0}, {1, 0}, 1, 6, 1.0, false), 1);
    EXPECT_EQ(e.CheckMoveInto(team, {0, 0}, {1, 0}, 1, 12, 1.0, false), 1) << "one counter: no road stacking test";
    // Two counters of 12 men: over the road limit, costed as a trees step.
    EXPECT_EQ(e.CheckMoveInto(team, {0, 0}, {1, 0}, 2, 12, 1.0, false), 4);
    // An own team of 5 in the destination: 6 + 5 > 10.
    e.Put(0, 0, "rifles");
    e.Put(1, 0, "five");
    EXPECT_EQ(e.CheckMoveInto(team, {0, 0}, {1, 0}, 1, 6, 1.0, false), 4);
    // An enemy there adds nothing to the road total.
    e.Put(1, 0, "eteam");
    EXPECT_EQ(e.CheckMoveInto(team, {0, 0}, {1, 0}, 1, 6, 1.0, false), 1);
}

TEST(MoveCost, Bridges)
{
    // (1, 1) is water with a bridge: a secondary road crossing it from
    // (0, 1) (UpR of (0, 1)) on to (2, 1) (DnR of (1, 1)).
    const std::vector<std::string> secondary = {"   ", Sides("** ", {Direction::UpR, Direction::DnR})};
    TestEngine e;
    ASSERT_TRUE(e.Build(MapFile({"   ", " a "}, {}, {{'b', secondary}})));
    EXPECT_EQ(e.CheckMoveInto(e.MakeCounter("truck"), {0, 1}, {1, 1}, 1, 4, 1.0, false), 1);
    // A medium bridge does not carry a hard vehicle: the step is no road step
    // and water stops it.
    EXPECT_EQ(e.CheckMoveInto(e.MakeCounter("tank"), {0, 1}, {1, 1}, 1, 6, 1.0, false), 0);
    EXPECT_STREQ(e.MoveMessage(), "Bridge movement not possible");
    // Off the road into the water.
    EXPECT_EQ(e.CheckMoveInto(e.MakeCounter("truck"), {1, 0}, {1, 1}, 1, 4, 1.0, false), 0);
    EXPECT_STREQ(e.MoveMessage(), "Unit is not amphibious and cannot enter water");
    // A bridging vehicle across the water (facing along the step) carries the
    // tank, if the road holds both.
    e.Put(1, 1, "bridger^2");
    EXPECT_EQ(e.CheckMoveInto(e.MakeCounter("tank"), {0, 1}, {1, 1}, 1, 6, 1.0, false), 0) << "6 + 5 on the road";
    e.SetParameter(Parameters::RoadStacking, 11);
    EXPECT_EQ(e.CheckMoveInto(e.MakeCounter("tank"), {0, 1}, {1, 1}, 1, 6, 1.0, false), 2);
}

TEST(MoveCost, Trains)
{
    // Rail from (0,1) UpR to (1,1); (1,1) DnR to (2,1) has no rail.
    const std::vector<std::string> rail = {"   ", Sides("*  ", {Direction::UpR})};
    TestEngine e;
    ASSERT_TRUE(e.Build(MapFile({"   ", "   "}, {"000", "010"}, {{'d', rail}})));
    const Counter train = e.MakeCounter("train");
    EXPECT_EQ(e.CheckMoveInto(train, {0, 1}, {1, 1}, 1, 8, 1.0, false), 12 * 10 / 10 + 1) << "climbing 10 m";
    EXPECT_EQ(e.CheckMoveInto(train, {1, 1}, {2, 1}, 1, 8, 1.0, false), 0);
    EXPECT_STREQ(e.MoveMessage(), "Trains can only move via rail lines");
    e.SetHexFlags(1, 1, HexBarriers);
    EXPECT_EQ(e.CheckMoveInto(train, {0, 1}, {1, 1}, 1, 8, 1.0, false), 0);
    EXPECT_STREQ(e.MoveMessage(), "Train cannot move into hex containing Barrier");
    e.ClearHexFlags(1, 1, HexBarriers);
    e.SetHexFlags(1, 1, HexDestroyedTerrain);
    EXPECT_EQ(e.CheckMoveInto(train, {0, 1}, {1, 1}, 1, 8, 1.0, false), 0);
    EXPECT_STREQ(e.MoveMessage(), "Train cannot move through Destroyed rail");
}

TEST(MoveCost, CratersTrenchesAndBarriers)
{
    TestEngine e;
    ASSERT_TRUE(e.Build(MapFile({"ff", "  "})));
    e.SetHexFlags(0, 1, HexCratered);
    const Counter team = e.MakeCounter("rifles");
    EXPECT_EQ(e.CheckMoveInto(team, {0, 0}, {0, 1}, 1, 6, 1.0, false), 2 + 3) << "cratered move cost";
    // Trench-connected woods cost as Clear.
    e.SetHexFlags(0, 0, HexTrench);
    e.SetHexFlags(1, 0, HexTrench);
    EXPECT_EQ(e.CheckMoveInto(team, {0, 0}, {1, 0}, 1, 6, 1.0, false), 2);
    e.SetFortificationOwner(1, 0, 1);
    EXPECT_EQ(e.CheckMoveInto(team, {0, 0}, {1, 0}, 1, 6, 1.0, false), 4) << "trenches of two owners";
    // Barriers stop vehicles other than horses.
    e.SetHexFlags(1, 1, HexBarriers);
    EXPECT_EQ(e.CheckMoveInto(e.MakeCounter("truck"), {0, 1}, {1, 1}, 1, 4, 1.0, false), 0);
    EXPECT_STREQ(e.MoveMessage(), "Unit is blocked by terrain");
    EXPECT_EQ(e.CheckMoveInto(e.MakeCounter("horse"), {0, 1}, {1, 1}, 1, 2, 1.0, false), 2);
}

TEST(MoveCost, StackingAndFlyingAircraft)
{
    TestEngine e;
    ASSERT_TRUE(e.Build(MapFile({"  ", "  "})));
    e.Put(0, 1, "rifles");
    e.Put(0, 0, "rifles=36");
    const Counter team = e.MakeCounter("rifles");
    // 36 + 6 > 40 in an own hex.
    EXPECT_EQ(e.CheckMoveInto(team, {0, 1}, {0, 0}, 1, 6, 1.0, false), 0);
    EXPECT_STREQ(e.MoveMessage(), "Movement exceeds maximum stacking limitation");
    EXPECT_EQ(e.CheckMoveInto(team, {0, 1}, {0, 0}, 1, 4, 1.0, false), 2) << "36 + 4 is within the limit";
    // Flying counters are not stacked, but two aircraft never share a hex.
    e.Put(0, 0, "heli");
    const Counter heli = e.MakeCounter("heli");
    EXPECT_EQ(e.CheckMoveInto(heli, {0, 1}, {0, 0}, 1, 0, 1.0, false), 0);
    EXPECT_STREQ(e.MoveMessage(), "Cannot fly into hex containing flying aircraft");
}

TEST(MoveCost, PinnedUnitsOnlyMoveAwayFromTheEnemy)
{
    // A line of five hexes along row 0; the enemy stands at (4, 0).
    TestEngine e;
    ASSERT_TRUE(e.Build(MapFile({"     ", "     "})));
    e.Put(1, 0, "rifles.p");
    e.Put(4, 0, "eteam");
    const Counter pinned = e.MakeCounter("rifles.p");
    EXPECT_EQ(e.CheckMoveInto(pinned, {1, 0}, {0, 0}, 1, 6, 1.0, false), 2) << "away";
    EXPECT_EQ(e.CheckMoveInto(pinned, {1, 0}, {2, 0}, 1, 6, 1.0, false), 0) << "towards";
    EXPECT_STREQ(e.MoveMessage(), "Pinned or Demoralized units can only move away from enemy");
    const Counter shaken = e.MakeCounter("rifles.m");
    EXPECT_EQ(e.CheckMoveInto(shaken, {2, 0}, {3, 0}, 1, 6, 1.0, false), 0) << "next to the enemy";
}
