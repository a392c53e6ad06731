// The panel's terrain box as texts in slots: the terrain line with its
// letters and bridges, elevation and visibility, the objective, the
// fortifications, obstacles and mines the player may know of under fog of
// war, gas; the details drawing's hexside labels and stacking value; and
// the box in a composition.

#include "HexInfoFixture.h"

#include "TerrainBox.h"

#include "Direction.h"
#include "DirectionMask.h"

#include <gtest/gtest.h>

using namespace hexinfo_test;
using Slot = TerrainBox::Slot;

// GoogleTest looks for an overload of this name when it prints a Slot in a failed comparison. It
// stands outside the unnamed namespace because argument-dependent lookup does not search through
// one. The colour comes out as its raw value.
void PrintTo(const TerrainBox::Slot& s, std::ostream* out)
{
    *out << s.slot << ':' << s.text << " colour " << s.colour;
}

namespace
{

constexpr ColorRef kWhite = TerrainBox::kWhite;
constexpr ColorRef kYellow = TerrainBox::kYellow;
constexpr ColorRef kLime = TerrainBox::kLime;

// Joins the slots into one line for failure messages. Yellow and lime are marked by name; white,
// like any further colour, gets no mark, so an unmarked slot is not proof of white.
std::string Describe(const std::vector<Slot>& slots)
{
    std::ostringstream out;
    for (const Slot& s : slots)
        out << s.slot << ':' << s.text << (s.colour == kYellow ? " (yellow)" : s.colour == kLime ? " (lime)" : "")
            << "; ";
    return out.str();
}

// Each test gets a fresh engine holding the same 6 by 4 map and changes parameters, hex flags or
// fog on it before asking TerrainBox for texts. Hexes in the bottom rows are clear and without
// features, so (0, 2) and (0, 3) serve as blank hexes on which a test places one thing at a time.
class TerrainBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder scope is made before the map is built and lives as long as the fixture.
        // Members are destroyed in reverse order, so the engine goes first and the scope after it.
        folder = std::make_unique<mapdraw_test::GameFolderScope>(PanelArtFolder());
        // (1, 0) Water with a rail hexside, (2, 0) Trees, (4, 0) Shallow,
        // (1, 1) Jungle, (2, 1) Water with a trail and a secondary road,
        // (3, 1) Clear with a trail on its DnR side and a stream on its Dn side.
        engine.Build(MapText({" afzu ", " ja   ", "      ", "      "},
                             {{FeatureRail, 1, 0, 1}, {FeatureTrail, 2, 1, 1}, {FeatureSecondary, 2, 1, 8},
                              {FeatureTrail, 3, 1, 4}, {FeatureStream, 3, 1, 8}},
                             {"000000", "000300", "000000", "000000"}));
        // A cost of 0 means that the vehicle class may not enter. Giving each terrain type 2 for
        // wheels and tracks keeps the letters V, W and T out of the terrain line until a test sets
        // a cost to 0 itself.
        for (int t = 0; t < TerrainTypeCount; ++t)
        {
            engine.SetParameter(Parameters::WheeledTerrainCost + t, 2);
            engine.SetParameter(Parameters::TrackedTerrainCost + t, 2);
        }
        // These values come back as texts: 20 here is the "20m" beside Trees, 0 for indirect fire
        // gives Jungle its letter I, and visibility 12 is shown as "12h".
        engine.SetParameter(Parameters::TerrainElevations + static_cast<int>(TerrainTrees), 20);
        engine.SetParameter(Parameters::JungleIndirectFire, 0);
        engine.SetVisibility(12);
        // Side 0 becomes Reds and side 1 Blues, which is how the tests recognise the owner line of
        // a fortification.
        SetSideNames("Reds", "Blues");
    }
    // The side names are set by a free function and not through this engine, so they would outlive
    // the test; later tests in the same program expect the usual pair again.
    void TearDown() override { SetSideNames("Allied", "Axis"); }

    // Asks for the texts anew on each call, so a test may change the engine between two calls and
    // compare the results.
    std::vector<Slot> Slots(int x, int y) const { return TerrainBox::Slots(engine, x, y); }

    std::unique_ptr<mapdraw_test::GameFolderScope> folder;
    PanelEngine engine;
};

TEST_F(TerrainBoxTest, ClearHexShowsTerrainHeightElevationAndVisibility)
{
    const std::vector<Slot> expected = {{0, "Clear", kWhite},     {1, "0m", kWhite},      {2, "Elevation", kWhite},
                                        {3, "0m", kWhite},        {4, "Visibility", kWhite}, {5, "12h", kWhite}};
    EXPECT_EQ(Slots(0, 2), expected) << Describe(Slots(0, 2));
    // The elevation of level 3 in metres.
    EXPECT_EQ(Slots(3, 1)[3].text, "30m");
}

TEST_F(TerrainBoxTest, ImpassableHexGoesStraightOnToElevation)
{
    engine.SetHexFlags(2, 0, HexImpassable | HexCratered);
    const std::vector<Slot> slots = Slots(2, 0);
    ASSERT_GE(slots.size(), 3u) << Describe(slots);
    EXPECT_EQ(slots[0], (Slot{0, "IMPASSIBLE", kWhite}));
    EXPECT_EQ(slots[1], (Slot{2, "Elevation", kWhite}));
}

// The letters stand for conditions read from parameters and hex flags. With both costs at 0 the
// line has V and loses its C; with one cost at 0 it has W or T in front of the C. On water with a
// road or rail the bridge name replaces the terrain name.
TEST_F(TerrainBoxTest, TerrainLineNamesBridgesAndClassificationLetters)
{
    struct Case
    {
        const char* what;
        int x, y;
        std::uint32_t flags;
        int wheeled, tracked;
        // Value for the FlyingHeight parameter; 0 leaves out the letter O.
        int flying;
        const char* line;
    };
    const Case cases[] = {
        {"water with a rail hexside is a rail bridge", 1, 0, 0, 2, 2, 0, "RR Bridge"},
        {"the secondary road before the trail", 2, 1, 0, 2, 2, 0, "Med Bridge"},
        {"trees are close terrain vehicles may enter", 2, 0, 0, 2, 2, 0, "Trees (C)"},
        {"no vehicle may enter: V and no C", 2, 0, 0, 0, 0, 0, "Trees (V)"},
        {"only wheels are barred", 2, 0, 0, 0, 2, 0, "Trees (WC)"},
        {"only tracks are barred", 2, 0, 0, 2, 0, 0, "Trees (TC)"},
        {"high terrain while flying height is set", 2, 0, 0, 2, 2, 50, "Trees (OC)"},
        {"cratered and destroyed terrain", 0, 2, HexCratered | HexDestroyedTerrain, 2, 2, 0, "Clear (KX)"},
        {"no indirect fire into jungle", 1, 1, 0, 2, 2, 0, "Jungle (IC)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Costs belong to a terrain type and not to a hex, so the type in force on this hex has to
        // be looked up to find the two parameters to change.
        const int terrain = engine.EffectiveTerrain(c.x, c.y, engine.Ground());
        engine.SetParameter(Parameters::WheeledTerrainCost + terrain, c.wheeled);
        engine.SetParameter(Parameters::TrackedTerrainCost + terrain, c.tracked);
        engine.SetParameter(Parameters::FlyingHeight, c.flying);
        // Several rows use hex (2, 0), so the flags of a row replace the old ones instead of
        // joining them.
        engine.ClearHexFlags(c.x, c.y, 0xFFFFFFFFu);
        engine.SetHexFlags(c.x, c.y, c.flags);
        const std::vector<Slot> slots = Slots(c.x, c.y);
        ASSERT_FALSE(slots.empty());
        EXPECT_EQ(slots[0].text, c.line) << Describe(slots);
        // Puts the fixture's cost back. Otherwise the row that bars wheels and tracks from Trees
        // would reach into anything later that reads Trees.
        engine.SetParameter(Parameters::WheeledTerrainCost + terrain, 2);
        engine.SetParameter(Parameters::TrackedTerrainCost + terrain, 2);
    }
    // The terrain height stands beside the name, halved on destroyed terrain.
    EXPECT_EQ(Slots(2, 0)[1], (Slot{1, "20m", kWhite}));
}

// The line exists only when the terrain or a hexside gives a value above zero. With stream 3 and
// Clear 0 the text is "3"; with Clear raised to 2 it is "2+3"; the hex without hexside features
// then shows "2" alone.
TEST_F(TerrainBoxTest, ProtectionJoinsTerrainAndHexsideValues)
{
    // Zeroed first so that no value already in the parameters can produce the line by itself.
    engine.SetParameter(Parameters::TerrainProtection + static_cast<int>(TerrainClear), 0);
    engine.SetParameter(Parameters::FeatureProtection + static_cast<int>(FeatureStream), 0);
    engine.SetParameter(Parameters::FeatureProtection + static_cast<int>(FeatureGully), 0);
    // Neither: no protection line.
    EXPECT_EQ(Slots(3, 1)[2].text, "Elevation");
    engine.SetParameter(Parameters::FeatureProtection + static_cast<int>(FeatureStream), 3);
    std::vector<Slot> slots = Slots(3, 1);
    EXPECT_EQ(slots[2], (Slot{2, "Protection", kWhite}));
    EXPECT_EQ(slots[3], (Slot{3, "3", kWhite}));
    engine.SetParameter(Parameters::TerrainProtection + static_cast<int>(TerrainClear), 2);
    EXPECT_EQ(Slots(3, 1)[3].text, "2+3");
    EXPECT_EQ(Slots(0, 3)[3].text, "2");
}

// Capture points above zero stand in brackets, and below zero lose their sign: 3 gives "[3]pts"
// and -3 gives "3pts". Collateral keeps its sign, "-4pts". Zero points are still written out. The
// variant flag turns Capture into Cache, and makes a Held objective hidden.
TEST_F(TerrainBoxTest, ObjectiveLineByTypeAndPoints)
{
    struct Case
    {
        int type;
        bool variant;
        int points;
        bool ownerFog;
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        {Objective::Held, false, 10, false, "Objective", "10pts"},
        {Objective::Held, false, 0, false, "Objective", "0pts"},
        {Objective::Exit, false, 5, false, "Exit", "5pts"},
        {Objective::Exit, false, 5, true, "Exit", "?"},
        {Objective::Capture, false, 3, false, "Capture", "[3]pts"},
        {Objective::Capture, false, -3, false, "Capture", "3pts"},
        {Objective::Collateral, false, -4, false, "Collateral", "-4pts"},
        {Objective::Capture, true, 2, false, "Cache", "[2]pts"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " " + c.value);
        // The second fog entry is the one of the objective's owner. It changes the value of an
        // Exit from "5pts" to "?".
        engine.fog = {false, c.ownerFog};
        // This is a reference into the engine, so the assignment below overwrites the objective of
        // the hex as a whole and nothing of the row before remains.
        Objective& objective = engine.ObjectiveAt(0, 3);
        objective = Objective{c.points, c.type, c.variant, kNationalist};
        const std::vector<Slot> slots = Slots(0, 3);
        ASSERT_EQ(slots.size(), 8u) << Describe(slots);
        EXPECT_EQ(slots[6], (Slot{6, c.name, kYellow}));
        EXPECT_EQ(slots[7], (Slot{7, c.value, kYellow}));
    }
    // An exit without owner is not taken for one under fog.
    engine.fog = {true, true};
    engine.ObjectiveAt(0, 3) = Objective{5, Objective::Exit, false, -1};
    EXPECT_EQ(Slots(0, 3)[7].text, "5pts");
    // A hidden objective of a side under fog is not shown.
    engine.ObjectiveAt(0, 3) = Objective{5, Objective::Held, true, kNationalist};
    EXPECT_EQ(Slots(0, 3).size(), 6u);
}

TEST_F(TerrainBoxTest, FortificationsShowOwnerWordAndProtection)
{
    engine.SetParameter(Parameters::PillboxProtection, 7);
    engine.SetParameter(Parameters::BunkerProtection, 5);
    engine.SetParameter(Parameters::CrateredProtection, 1);
    engine.SetParameter(Parameters::TrenchProtection, 0);
    // Any cost but 0 keeps the mark for a missing tunnel off the cave in the third row.
    engine.SetParameter(Parameters::TunnelMoveCost, 2);
    struct Case
    {
        const char* what;
        std::uint32_t flags;
        int owner;
        Direction facing;
        std::vector<std::pair<std::string, std::string>> lines; // left, right
    };
    const Case cases[] = {
        {"a pillbox with its facing", HexPillbox, 0, Direction::DnR, {{"Reds", ""}, {"PILLBOX (DR)", "7"}}},
        {"a bunker of no owner", HexBunker, -1, Direction::Up, {{"Unknown", ""}, {"BUNKER (UP)", "5"}}},
        {"a cave shows the pillbox value", HexCave, 1, Direction::UpL, {{"Blues", ""}, {"CAVE (UL)", "7"}}},
        {"cratered has no owner line", HexCratered, 0, Direction::Up, {{"CRATERED", "1"}}},
        {"obstacles, then the AP mine", HexObstacles | HexApMine, 0, Direction::Up,
         {{"Reds", ""}, {"OBSTACLES", ""}, {"Reds", ""}, {"AP MINE", ""}}},
        {"grappling after a fortification has no owner line", HexTrench | HexGrappling, 0, Direction::Up,
         {{"Reds", ""}, {"TRENCH", "0"}, {"GRAPPLING", ""}}},
        {"grappling alone has the owner line", HexGrappling, 0, Direction::Up, {{"Reds", ""}, {"GRAPPLING", ""}}},
        {"a sewer in a hex held by a human side", HexSewer | HexTunnel, 0, Direction::Up, {{"Reds", ""}, {"SEWER", ""}}},
        {"a Teller mine and a booby trap", HexTellerMine | HexBoobyTrap, 1, Direction::Up,
         {{"Blues", ""}, {"TELLER MINE", ""}, {"Blues", ""}, {"BOOBY TRAP", ""}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        engine.ClearHexFlags(0, 3, 0xFFFFFFFFu);
        engine.SetHexFlags(0, 3, c.flags);
        engine.SetFortificationOwner(0, 3, c.owner);
        engine.SetFortificationFacing(0, 3, c.facing);
        std::vector<Slot> expected;
        int line = 3;
        for (const auto& [left, right] : c.lines)
        {
            if (!left.empty())
                expected.push_back({2 * line, left, kYellow});
            if (!right.empty())
                expected.push_back({2 * line + 1, right, kYellow});
            ++line;
        }
        std::vector<Slot> slots = Slots(0, 3);
        if (c.flags & HexCratered)
        {
            ASSERT_FALSE(slots.empty());
            slots[0].text = "Clear";
        }
        // Drops terrain, elevation and visibility, so that the comparison covers the fortification
        // lines alone.
        slots.erase(slots.begin(), slots.begin() + 6);
        EXPECT_EQ(slots, expected) << Describe(slots);
    }
}

// A tunnel cost of 0 puts "(NT)" between the word and the facing. The value on the right is again
// the pillbox protection, set to 9 here.
TEST_F(TerrainBoxTest, CaveWithoutTunnelCostIsMarkedNoTunnel)
{
    engine.SetParameter(Parameters::TunnelMoveCost, 0);
    engine.SetHexFlags(0, 3, HexCave);
    engine.SetFortificationOwner(0, 3, 0);
    engine.SetFortificationFacing(0, 3, Direction::Dn);
    engine.SetParameter(Parameters::PillboxProtection, 9);
    const std::vector<Slot> slots = Slots(0, 3);
    ASSERT_GE(slots.size(), 2u);
    // Read from the end: the cave's word and its value are the last two slots, whatever stands
    // above them.
    EXPECT_EQ(slots[slots.size() - 2], (Slot{8, "CAVE (NT) (DN)", kYellow}));
    EXPECT_EQ(slots.back(), (Slot{9, "9", kYellow}));
}

// Beyond the six basic slots there is room for just two more, the owner and the mine, so the exact
// size proves that the mine is not named a second time.
TEST_F(TerrainBoxTest, TellerMineInWaterIsShownOnlyWithTheMines)
{
    engine.SetHexFlags(4, 0, HexTellerMine);
    engine.SetFortificationOwner(4, 0, 0);
    const std::vector<Slot> slots = Slots(4, 0);
    ASSERT_EQ(slots.size(), 8u) << Describe(slots);
    // This is an index into the vector, not a slot number; slots left empty are not counted.
    EXPECT_EQ(slots[7].text, "TELLER MINE");
}

// Side 1 owns the hex and is under fog. Obstacles, bunker and both kinds of mine stay out of the
// box until side 0 has spotted the hex, and after that the mines are still left out.
TEST_F(TerrainBoxTest, MinefieldOfAFoggedSideInAnUnspottedUnheldHexShowsNothing)
{
    engine.SetParameter(Parameters::BunkerProtection, 0);
    engine.fog = {false, true};
    engine.SetHexFlags(0, 3, HexApMine | HexObstacles | HexBunker | HexTellerMine);
    engine.SetFortificationOwner(0, 3, 1);
    // Both conditions must hold at the start, since a spotted or held hex would show more. The
    // qualified name calls the function of Units itself, even where PanelEngine has one of the
    // same name.
    ASSERT_EQ(engine.Units::Spotted(0, 0, 3), 0);
    ASSERT_FALSE(engine.HexHeldByHumanSide(0, 3));
    EXPECT_EQ(Slots(0, 3).size(), 6u) << Describe(Slots(0, 3));

    // Once the other side has spotted the hex, the obstacles and the bunker
    // (without facing: the word alone) show; the mine stays hidden.
    engine.SetSpotted(0, 0, 3, 1);
    std::vector<Slot> slots = Slots(0, 3);
    slots.erase(slots.begin(), slots.begin() + 6);
    // Obstacles and bunker each bring their own owner line, hence "Blues" in slots 6 and 10. A
    // protection of 0 is written as "0" and not left out.
    const std::vector<Slot> expected = {{6, "Blues", kYellow}, {8, "OBSTACLES", kYellow}, {10, "Blues", kYellow},
                                        {12, "BUNKER", kYellow}, {13, "0", kYellow}};
    EXPECT_EQ(slots, expected) << Describe(slots);
}

// Gas takes slot 6 directly, with no owner line above it, for an unowned hex without fog as well
// as for a hex of a side under fog.
TEST_F(TerrainBoxTest, GasIsLimeWhateverTheOwnerAndFog)
{
    for (bool fogged : {false, true})
    {
        engine.fog = {fogged, fogged};
        engine.SetHexFlags(0, 3, HexGas);
        engine.SetFortificationOwner(0, 3, fogged ? 1 : -1);
        EXPECT_EQ(Slots(0, 3).back(), (Slot{6, "GAS", kLime}));
    }
}

TEST_F(TerrainBoxTest, HexOffTheMapHasNoTexts)
{
    // The map is 6 by 4, so (6, 0) and (0, 4) are the first hexes past its edges. The last pair is
    // so large that an index worked out before the bounds check would overflow an int.
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {6, 0}, {0, 4}, {1 << 30, 1 << 30}})
    {
        EXPECT_TRUE(TerrainBox::Slots(engine, x, y).empty());
        EXPECT_TRUE(TerrainBox::SideLabels(engine, x, y).empty());
        EXPECT_EQ(TerrainBox::CentreText(engine, x, y), "");
    }
}

// The offsets count from the centre of the hexagon with y growing downwards. Works come first in
// the list, then the outer labels, then the inner ones, and the comparison depends on that order.
TEST_F(TerrainBoxTest, DetailsLabelWorksAndHexsideFeaturesAroundTheHexagon)
{
    engine.SetWorks(3, 1, DirectionMask(Direction::Up));
    using Label = TerrainBox::SideLabel;
    const std::vector<Label> expected = {
        {{0, -48}, "Works"},
        {{29, 24}, HexsideFeatureName(FeatureTrail).c_str()}, // outer: the roads, rail and hedgerow
        {{0, 36}, HexsideFeatureName(FeatureStream).c_str()}, // inner: the rest
    };
    EXPECT_EQ(TerrainBox::SideLabels(engine, 3, 1), expected);
}

TEST_F(TerrainBoxTest, DetailsCentreShowsTheStackingValueMarkedBeyondTheRoadLimit)
{
    engine.Put(0, 3, kTeam);
    engine.Put(0, 3, kTruck);
    const std::string text = TerrainBox::CentreText(engine, 0, 3);
    // The number is taken from the engine, so this checks how the value is written and when the X
    // is added, not how stacking is counted.
    const std::string value = std::to_string(engine.StackValue(0, 3));
    EXPECT_EQ(text, engine.IsWithinRoadStacking(0, 3) ? value : value + "X");
    // Nothing for the hex of a side under fog, or one whose units are not shown.
    engine.fog = {true, false};
    EXPECT_EQ(TerrainBox::CentreText(engine, 0, 3), "");
    // Fog is lifted first, so that the empty text can only come from the hidden units.
    engine.fog = {false, false};
    engine.hideUnits = true;
    EXPECT_EQ(TerrainBox::CentreText(engine, 0, 3), "");
}

// The box starts at x 300 and is 125 pixels square. Without details the list holds the picture and
// one text for each of the six slots, seven entries; with details the hexagon follows the picture
// instead.
TEST_F(TerrainBoxTest, ComposeDrawsThePictureThenSlotsOrTheDetailsHexagon)
{
    PanelDrawList list;
    TerrainBox::Compose(engine, 0, 2, 300, {125, 125}, false, list);
    ASSERT_EQ(list.size(), 7u);
    EXPECT_EQ(list[0].picture, PanelPicture::TerrainBox);
    EXPECT_EQ(list[0].dest, (platform::Rect{300, 0, 425, 125}));
    // Slot 1 (right column) of line 0, slot 2 (left column) of line 1.
    EXPECT_EQ(list[2].dest, (platform::Rect{310, 5, 414, 19}));
    EXPECT_TRUE(list[2].format & platform::DT_RIGHT);
    EXPECT_EQ(list[3].dest.top, 19);
    EXPECT_FALSE(list[3].format & platform::DT_RIGHT);
    // Each text is clipped to the rectangle of the picture, so a long one cannot run into the rest
    // of the panel.
    for (std::size_t i = 1; i < list.size(); ++i)
    {
        EXPECT_EQ(list[i].font, PanelFont::TerrainText);
        EXPECT_EQ(list[i].effect, TextEffect::Shadow);
        EXPECT_EQ(list[i].clip, list[0].dest);
    }

    list.clear();
    TerrainBox::Compose(engine, 0, 2, 300, {125, 125}, true, list);
    ASSERT_GE(list.size(), 2u);
    EXPECT_EQ(list[1].op, PanelDraw::Hexagon);
    // Half of 125 is 62 in whole pixels: 300 + 62 across and 62 down. The outline has seven
    // points, the last repeating the first to close it.
    const platform::Point centre{362, 62};
    EXPECT_EQ(list[1].points[0], (platform::Point{centre.x - 17, centre.y - 30}));
    EXPECT_EQ(list[1].points[2], (platform::Point{centre.x + 35, centre.y}));
    EXPECT_EQ(list[1].points[6], list[1].points[0]);
}

TEST_F(TerrainBoxTest, ALabelAndValueTooWideForTheirLineShareItInProportionToTheirWidths)
{
    // Eight pixels a letter: "Collateral" and "15pts" need 80 + 6 + 40 of
    // the 104 a line has; "Elevation" and "0m" fit.
    engine.ObjectiveAt(0, 3) = Objective{15, Objective::Collateral, false, kNationalist};
    const TerrainBox::Measure measure = [](const std::string& text) { return 8 * static_cast<int>(text.size()); };
    PanelDrawList list;
    TerrainBox::Compose(engine, 0, 3, 300, {125, 125}, false, list, measure);
    // Returns the first text that matches, so "0m", which stands in slots 1 and 3, is found in
    // slot 1. A missing text throws and fails the test. The reference points into the list and
    // ends with its next clear.
    auto find = [&](const std::string& text) -> const PanelDraw& {
        for (const PanelDraw& d : list)
            if (d.op == PanelDraw::Text && d.text == text)
                return d;
        throw std::runtime_error("no " + text);
    };
    // With the gap of 6 the room is 98, and the label gets 98 * 80 / 120 = 65 pixels, the value
    // the other 33. The label then runs from 310 to 375 and the value from 381 to 414, which
    // leaves the gap between them.
    const int room = 104 - TerrainBox::kSlotGap;
    const int label = room * 80 / 120;
    EXPECT_EQ(find("Collateral").dest, (platform::Rect{310, 47, 310 + label, 61}));
    EXPECT_EQ(find("15pts").dest, (platform::Rect{414 - (room - label), 47, 414, 61}));
    EXPECT_TRUE(find("15pts").format & platform::DT_RIGHT);
    EXPECT_EQ(find("Elevation").dest, TerrainBox::SlotRect(300, 2));
    EXPECT_EQ(find("0m").dest, TerrainBox::SlotRect(300, 1));

    // Without a measure, or one that cannot measure, every slot keeps its line.
    for (const TerrainBox::Measure& none : {TerrainBox::Measure{}, TerrainBox::Measure([](const std::string&) { return -1; })})
    {
        // The search takes the first match, so the narrowed rectangles of the earlier composition
        // must be gone.
        list.clear();
        TerrainBox::Compose(engine, 0, 3, 300, {125, 125}, false, list, none);
        EXPECT_EQ(find("Collateral").dest, TerrainBox::SlotRect(300, 6));
        EXPECT_EQ(find("15pts").dest, TerrainBox::SlotRect(300, 7));
    }
}

} // namespace
