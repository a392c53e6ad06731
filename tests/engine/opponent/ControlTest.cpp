// The control layer: the per-side control values and fog flags, their two
// lines at the end of a battle file and what a bad tail does, the status
// text, the sides switched between manual and automatic play, and the
// default waypoints an automatic side without orders gets.

#include "Control.h"

#include "AITestEngine.h"
#include "BattleFixtures.h"

#include "Objective.h"
#include "UnitItem.h"
#include "Waypoint.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <sstream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace
{

using Engine = ai_test::AIEngineOf<Control>;

// Checks how each side's control value and fog flag are kept, written, read back and acted upon.
// Most tests build a small engine, switch its sides and compare a Sides snapshot or the whole
// battle text with what is expected. The tail tests cut the two control lines off a written
// battle, put others in their place and read the result into a second engine. The waypoint tests
// share the layout of PreparePlatoons and compare the script's full waypoint list. RowName turns a
// row's label into a test name by replacing everything but letters and digits with underscores.
template <class Row>
std::string RowName(const ::testing::TestParamInfo<Row>& info)
{
    std::string name = info.param.name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

int Nationality(const Engine& engine, const char* item)
{
    return engine.Unit(item)->Nationality();
}

std::string BattleText(const Engine& engine)
{
    std::ostringstream out;
    EXPECT_TRUE(engine.WriteBattleFile(out));
    return out.str();
}

// The battle text without its two control lines.
std::string WithoutTail(const std::string& text)
{
    std::size_t end = text.size();
    for (int line = 0; line < 2; ++line)
    {
        // The search starts two back from the end, before the newline that closes the last line,
        // and so finds the newline of the line above. With "x\n1 1\n0 0\n" the end goes from 10 to
        // 6 and then to 2, which leaves "x\n".
        end = text.rfind('\n', end - 2);
        // Fewer lines than expected give an empty text.
        if (end == std::string::npos)
            return "";
        ++end;
    }
    return text.substr(0, end);
}

struct Sides
{
    int control0, control1;
    bool fog0, fog1;
};

Sides SidesOf(const Engine& engine)
{
    return {engine.AIControl(0), engine.AIControl(1), engine.IsAIFog(0), engine.IsAIFog(1)};
}

// Four separate expectations, so that a failure tells which side and which value is wrong.
void ExpectSides(const Engine& engine, const Sides& expected)
{
    const Sides sides = SidesOf(engine);
    EXPECT_EQ(sides.control0, expected.control0);
    EXPECT_EQ(sides.control1, expected.control1);
    EXPECT_EQ(sides.fog0, expected.fog0);
    EXPECT_EQ(sides.fog1, expected.fog1);
}

// --- The tail --------------------------------------------------------------------------------

TEST(ControlTail, EachSideWritesItsControlValueAndFogFlagOnALine)
{
    Engine engine;
    ASSERT_TRUE(engine.Build(8, 8));
    engine.SetAIControl(0, true);
    const std::string text = BattleText(engine);
    // Without this the subtraction below would wrap round on a shorter text.
    ASSERT_GE(text.size(), 9u);
    // Nine characters are the newline before the tail and two lines of four. The leading newline
    // shows that the first control line begins a line of its own.
    EXPECT_EQ(text.substr(text.size() - 9), "\n1 1\n0 0\n");
    engine.SetManual(0);
    engine.SetAIControl(1, false);
    const std::string again = BattleText(engine);
    // Side 0 had fog, and its line is now "0 0": going back to manual clears the flag along with
    // the control value.
    EXPECT_EQ(again.substr(again.size() - 9), "\n0 0\n1 0\n");
}

struct TailRow
{
    const char* name;
    const char* tail;
    bool reads;
    Sides sides;  // when it reads
};

// Lets the test library print a row by its label instead of its raw bytes.
void PrintTo(const TailRow& row, std::ostream* out)
{
    *out << row.name;
}

class ControlTailRead : public ::testing::TestWithParam<TailRow>
{
};

TEST_P(ControlTailRead, ATailIsReadWholeOrTheBattleIsNotTaken)
{
    const TailRow& row = GetParam();
    Engine written;
    ASSERT_TRUE(written.Build(8, 8));
    written.Put(1, 1, "team");
    written.Put(6, 6, "eteam");
    // The body comes from a battle the engine wrote itself, so the tail is the only thing that
    // differs between the rows.
    const std::string text = WithoutTail(BattleText(written)) + row.tail;

    // The live battle, automatic on side 1 with fog.
    auto live = std::make_unique<Engine>();
    ASSERT_TRUE(live->Build(8, 8));
    live->SetAIControl(1, true);
    live->Put(3, 3, "team=3");
    const std::string before = BattleText(*live);

    // A read fills a fresh engine that the live one becomes only on success.
    auto fresh = std::make_unique<Engine>();
    ASSERT_TRUE(fresh->Build(8, 8));
    std::istringstream in(text);
    const bool read = fresh->ReadBattleFile(in);
    EXPECT_EQ(read, row.reads) << fresh->ReadError().c_str();
    if (read)
    {
        *live = std::move(*fresh);
        ExpectSides(*live, row.sides);
        EXPECT_EQ(live->StackAt(1, 1).Count(), 1);
    }
    else
    {
        // The message must speak of the control line, which shows that the read failed at the tail
        // and not earlier in the battle.
        EXPECT_NE(std::string(fresh->ReadError().c_str()).find("control line"), std::string::npos)
            << fresh->ReadError().c_str();
        // The whole text is compared, so a failed read may not change anything that the live
        // battle writes.
        EXPECT_EQ(BattleText(*live), before);
        ExpectSides(*live, {0, 1, false, true});
    }
}

// A control value is kept as read while fog becomes a flag: "2 5" gives control 2 and fog true. In
// the white space row the four numbers are 0, 0, 1 and 1, so side 0 is manual and side 1 automatic
// with fog, however the lines are broken.
INSTANTIATE_TEST_SUITE_P(
    Rows, ControlTailRead,
    ::testing::Values(TailRow{"automatic with fog and manual", "1 1\n0 0\n", true, {1, 0, true, false}},
                      TailRow{"any non zero values", "2 5\n0 0\n", true, {2, 0, true, false}},
                      TailRow{"any white space between the numbers", "0\t0 1\n\n1\n", true, {0, 1, false, true}},
                      TailRow{"a missing second line", "1 1\n", false, {}},
                      TailRow{"a fog that is no number", "1 x\n0 0\n", false, {}},
                      TailRow{"no tail at all", "", false, {}}),
    RowName<TailRow>);

TEST(ControlTail, ABattleReadForAnAutomaticSideToMoveHasItsDistanceGrid)
{
    Engine written;
    ASSERT_TRUE(written.Build(8, 8));
    written.Put(1, 1, "team");
    written.Put(1, 4, "eteam");
    written.SetAIControl(0, false);
    const std::string text = BattleText(written);
    Engine engine;
    ASSERT_TRUE(engine.Build(8, 8));
    std::istringstream in(text);
    ASSERT_TRUE(engine.ReadBattleFile(in)) << engine.ReadError().c_str();
    EXPECT_EQ(engine.AIControl(0), 1);
    // No setter was called on this engine, so the read alone has to build the grid. From (1, 1) to
    // the enemy at (1, 4) is 3 hexes.
    EXPECT_EQ(engine.DistanceAt(1, 1), 3);
}

TEST(ControlTail, AScenarioFileAndAClearLeaveBothSidesManual)
{
    Engine engine;
    ASSERT_TRUE(engine.Build(8, 8));
    engine.SetAIControl(0, true);
    engine.SetAIControl(1, false);
    std::ostringstream out;
    ASSERT_TRUE(engine.WriteScenarioFile(out));
    std::istringstream in(out.str());
    // Read into the engine whose sides are both automatic, so the manual sides expected next come
    // from the read and not from a fresh engine.
    ASSERT_TRUE(engine.ReadScenarioFile(in, false)) << engine.ReadError().c_str();
    ExpectSides(engine, {0, 0, false, false});
    engine.SetAIControl(1, true);
    engine.Clear();
    ExpectSides(engine, {0, 0, false, false});
}

TEST(ControlStart, AScenarioStartsWithTheValuesChosenForTheSides)
{
    battle_fixtures::TempGameFolder folder("control-start");
    battle_fixtures::InstallBattleData(folder);
    Engine engine;
    std::istringstream scenario(battle_fixtures::Replaced(battle_fixtures::BasicScenario(), "test.par\n", "\n"));
    ASSERT_TRUE(engine.StartScenario(scenario, 0, {0, 1}, {false, true})) << engine.ReadError().c_str();
    // The two sides get different values, so a mix-up of the sides or of control and fog would
    // show.
    ExpectSides(engine, {0, 1, false, true});
    std::istringstream broken("16\nbroken");
    EXPECT_FALSE(engine.StartScenario(broken, 0, {1, 1}, {false, false}));
}

// --- Switching the sides --------------------------------------------------------------------------

TEST(ControlSides, EachSwitchChangesOnlyWhatItNames)
{
    Engine engine;
    ASSERT_TRUE(engine.Build(8, 8));
    ExpectSides(engine, {0, 0, false, false});
    // Sets the control value and the flag together; the next call takes the fog away and leaves
    // the side automatic.
    engine.SetAutomaticWithFog(1);
    ExpectSides(engine, {0, 1, false, true});
    engine.SetAIFog(1, false);
    ExpectSides(engine, {0, 1, false, false});
    engine.SetAIControl(0, false);
    ExpectSides(engine, {1, 1, false, false});
    engine.SetManual(1);
    ExpectSides(engine, {1, 0, false, false});
    // No side: nothing changes.
    engine.SetAIControl(-1, true);
    // Sides are 0 and 1, so 2 is the first number past the end; -1 and 5 are tried as well.
    engine.SetAIControl(2, true);
    engine.SetAIFog(-1, true);
    engine.SetManual(5);
    ExpectSides(engine, {1, 0, false, false});
}

TEST(ControlSides, SwitchingTheSideToMoveToAutomaticBuildsItsDistanceGrid)
{
    Engine engine;
    ASSERT_TRUE(engine.Build(8, 8));
    engine.Put(1, 1, "team");
    engine.Put(1, 5, "eteam");
    // While its side is manual no grid has been built, and the hex reads as unreached. The switch
    // alone fills it: (1, 1) to (1, 5) is 4 hexes.
    EXPECT_EQ(engine.DistanceAt(1, 1), AI::Unreached);
    engine.SetAIControl(0, false);
    EXPECT_EQ(engine.DistanceAt(1, 1), 4);
}

TEST(ControlStatus, TheStatusTextTellsWhenTheSideToMoveIsAutomatic)
{
    Engine engine;
    ASSERT_TRUE(engine.Build(8, 8));
    const std::string manual = engine.StatusText().c_str();
    EXPECT_EQ(manual.find(" A/I Control"), std::string::npos);
    engine.SetAIControl(1, false);
    // Side 0 is to move, so an automatic side 1 leaves the text as it was.
    EXPECT_EQ(std::string(engine.StatusText().c_str()), manual);
    engine.SetAIControl(0, true);
    EXPECT_EQ(std::string(engine.StatusText().c_str()), manual + " A/I Control");
}

// --- Default waypoints -------------------------------------------------------------------------------

struct WaypointText
{
    int organisation;
    int step;
    HexPos hex;
    std::uint32_t flags;
    // Lets whole vectors be compared, which makes the order of the waypoints part of what is
    // expected.
    bool operator==(const WaypointText&) const = default;
};

std::vector<WaypointText> Waypoints(Engine& engine)
{
    std::vector<WaypointText> all;
    // Walks the one list of the current script, which holds the orders of both sides. A waypoint
    // without an organisation is shown with the id -1.
    for (const ListNode<Waypoint>* w = engine.CurrentScript().waypoints.First(); w; w = w->next)
        all.push_back({w->value.organisation ? w->value.organisation->Id() : -1, w->value.step, w->value.hex,
                       w->value.flags});
    return all;
}

// Puts one squad near each of two objectives held by the enemy: squad at (2, 2) by (1, 1), squad2
// at (8, 8) by (9, 9). The exit lies one hex from squad, where it could draw the platoon if it
// were counted. The function returns void because ASSERT_TRUE leaves it with a plain return.
void PreparePlatoons(Engine& engine)
{
    ASSERT_TRUE(engine.BuildWithOrder(ai_test::PlatoonOrderText, 10, 10));
    engine.Put(2, 2, "squad");
    engine.Put(8, 8, "squad2");
    engine.Put(5, 0, "esquad");
    engine.SetObjective(1, 1, Objective::Held, Nationality(engine, "esquad"));
    engine.SetObjective(9, 9, Objective::Held, Nationality(engine, "esquad"));
    // An exit is no goal.
    engine.SetObjective(2, 3, Objective::Exit, Nationality(engine, "esquad"));
}

TEST(ControlWaypoints, AnAutomaticSideWithoutOrdersSendsEachPlatoonToItsNearestObjective)
{
    Engine engine;
    PreparePlatoons(engine);
    engine.SetAIControl(0, false);
    // Platoons 30 and 32 each get a single waypoint, step 1 without flags, on the objective
    // nearest to them.
    const std::vector<WaypointText> expected = {{30, 1, HexPos(1, 1), 0}, {32, 1, HexPos(9, 9), 0}};
    EXPECT_EQ(Waypoints(engine), expected);
    // A second switch finds the orders it gave.
    engine.SetAIControl(0, true);
    EXPECT_EQ(Waypoints(engine), expected);
}

TEST(ControlWaypoints, APlatoonWithNothingToMeasureFromGetsNoWaypoint)
{
    Engine engine;
    PreparePlatoons(engine);
    engine.Put(8, 8, "");
    engine.SetAIControl(0, false);
    // Platoon 32 drops out and gets no substitute goal, while platoon 30 keeps the order it has in
    // the full layout.
    const std::vector<WaypointText> expected = {{30, 1, HexPos(1, 1), 0}};
    EXPECT_EQ(Waypoints(engine), expected);
}

struct NoWaypointRow
{
    const char* name;
    bool ownObjective;
    bool ownOrders;
    bool manual;
};

void PrintTo(const NoWaypointRow& row, std::ostream* out)
{
    *out << row.name;
}

class ControlNoWaypoints : public ::testing::TestWithParam<NoWaypointRow>
{
};

TEST_P(ControlNoWaypoints, ASideWithOrdersOrObjectivesOrAPlayerGetsNoDefaults)
{
    const NoWaypointRow& row = GetParam();
    Engine engine;
    PreparePlatoons(engine);
    if (row.ownObjective)
        engine.SetObjective(4, 4, Objective::Held, Nationality(engine, "squad"));
    if (row.ownOrders)
        engine.AddWaypoint("squad", 3, 7, 7);
    // Taken after the row's own orders are added, so the comparison expects those to stay and
    // nothing to join them.
    const std::vector<WaypointText> before = Waypoints(engine);
    // SetAIControl would make the side automatic, so the manual row calls the function directly
    // and shows that it declines a manual side by itself.
    if (row.manual)
        engine.AddDefaultWaypoints(0);
    else
        engine.SetAIControl(0, false);
    EXPECT_EQ(Waypoints(engine), before);
}

INSTANTIATE_TEST_SUITE_P(Rows, ControlNoWaypoints,
                         ::testing::Values(NoWaypointRow{"an objective of its own", true, false, false},
                                           NoWaypointRow{"orders of its own", false, true, false},
                                           NoWaypointRow{"a manual side", false, false, true}),
                         RowName<NoWaypointRow>);

TEST(ControlWaypoints, TheEnemysOrdersLeaveTheSideItsDefaults)
{
    Engine engine;
    PreparePlatoons(engine);
    engine.AddWaypoint("esquad", 2, 3, 3);
    engine.SetAIControl(0, false);
    // The enemy's one order and the two defaults: waypoints in the shared list count against a
    // side only when they are its own.
    EXPECT_EQ(Waypoints(engine).size(), 3u);
}

} // namespace
