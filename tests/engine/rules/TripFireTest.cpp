// Opportunity fire and mines: the search for a trip fire with its draws per
// hex, the firer tests (hold fire, the opponent's range, armour-piercing
// loads saved, lights at unseen movers, hidden weapons), the bound on one
// step's fires, the mine check and the mine attack, and the target
// questions of the opponent's fire. Rows list the draws of the program-wide
// generator they consume.

#include "AssaultTestEngine.h"
#include "TargetDraws.h"

#include "GameNames.h"
#include "HexGeometry.h"
#include "Logging.h"
#include "Objective.h"
#include "Random.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using assaulttest::Engine;
using assaulttest::MapText;
using assaulttest::OpenMap;
using target_test::Die;
using target_test::Draw;
using target_test::ScriptedDraws;

// The mover's hex in the middle of a 5 x 5 map; the search square covers
// the whole map, 25 hexes, column by column.
constexpr HexPos kTarget(2, 2);
constexpr int kHexes = 25;

// The draws of one search: one per hex, all failing the chance test (0.99)
// except those given, each followed by what its counters draw when it is a
// candidate.
std::vector<Draw> Search(std::vector<std::pair<HexPos, std::vector<Draw>>> hexes, int height = 5, int width = 5)
{
    std::vector<Draw> draws;
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
        {
            bool given = false;
            for (const auto& [hex, extra] : hexes)
                if (hex == HexPos(x, y))
                {
                    draws.insert(draws.end(), extra.begin(), extra.end());
                    given = true;
                }
            if (!given)
                draws.push_back({"hex chance", 0.99});
        }
    return draws;
}
std::vector<Draw> Join(std::initializer_list<std::vector<Draw>> parts)
{
    std::vector<Draw> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

class TripFireRules : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine.Build(OpenMap(5, 5));
        engine.Put(kTarget.x, kTarget.y, "team");
    }

    Engine<Command> engine;
};

// --- Searching -------------------------------------------------------------------------

TEST_F(TripFireRules, AnEmptySquareDrawsOncePerHex)
{
    ScriptedDraws draws(Search({}));
    EXPECT_FALSE(engine.FindTripFire(kTarget));
    EXPECT_FALSE(engine.IsPending());
    EXPECT_EQ(engine.TriggerCount(), 1);
    EXPECT_EQ(draws.Used(), static_cast<std::size_t>(kHexes));
}

TEST_F(TripFireRules, TheSideNotToMoveTriggersNothing)
{
    engine.Put(kTarget.x, kTarget.y, "eteam");
    engine.Put(2, 4, "team mg");
    ScriptedDraws none({});
    EXPECT_FALSE(engine.FindTripFire(kTarget));
    EXPECT_FALSE(engine.FindTripFire(HexPos(-1, -1)));
}

TEST_F(TripFireRules, AMachinegunInSightFiresAndTurnsToTheMover)
{
    engine.Put(2, 4, "eteam^8 emg");
    {
        ScriptedDraws draws(Join({
            Search({{HexPos(2, 4), {{"distance 2: 0.1 below 1 / 3", 0.1}, {"hex choice", 0.7}}}}),
            {{"firer choice", 0.7}},
        }));
        ASSERT_TRUE(engine.FindTripFire(kTarget));
    }
    EXPECT_TRUE(engine.IsPending());
    EXPECT_EQ(engine.PendingFiringHex(), HexPos(2, 4));
    EXPECT_EQ(engine.PendingFiringPosition(), 2);
    EXPECT_EQ(engine.TripTarget(), kTarget);
    EXPECT_EQ(engine.TriggerCount(), 2);
    EXPECT_EQ(engine.At(2, 4, 1).Facing(), Direction(Direction::Up)) << "the crew faces the mover";
    EXPECT_EQ(engine.At(2, 4, 2).Spent(), 0) << "finding spends nothing";

    // The next search makes the same chance rarer: 1 / 3 / 2 is below 0.2.
    ScriptedDraws draws(Search({{HexPos(2, 4), {{"0.2 above 1 / 6", 0.2}}}}));
    EXPECT_FALSE(engine.FindTripFire(kTarget));
    EXPECT_EQ(engine.TriggerCount(), 1);
}

TEST_F(TripFireRules, FirersThatHoldTheirFireNeverTrip)
{
    const struct
    {
        const char* name;
        const char* stack;
        int control;
        int range;
    } rows[] = {
        {"hold fire", "eteam emg.l", 0, 0},
        {"opponent's range 1 below distance 2", "eteam emg", 1, 1},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        engine.Put(2, 4, row.stack);
        engine.control[1] = row.control;
        engine.At(2, 4, 2).SetAIFireRange(row.range);
        ScriptedDraws draws(Search({{HexPos(2, 4), {{"a chance", 0.1}}}}));
        EXPECT_FALSE(engine.FindTripFire(kTarget));
    }
    // The opponent's range at the distance lets it fire.
    engine.control[1] = 1;
    engine.At(2, 4, 2).ClearStatus(Counter::HoldFire);
    engine.At(2, 4, 2).SetAIFireRange(2);
    ScriptedDraws draws(
        Join({Search({{HexPos(2, 4), {{"a chance", 0.1}, {"hex choice", 0.5}}}}), {{"firer choice", 0.5}}}));
    EXPECT_TRUE(engine.FindTripFire(kTarget));
}

TEST_F(TripFireRules, ArmourPiercingRoundsAreSavedForVehicles)
{
    // An enemy vehicle of the mover's side stands on the map; the gun's
    // piercing load is kept for it, its ball load is not.
    engine.Put(0, 0, "truck");
    engine.Put(2, 4, "eteam eatgun#2");
    engine.CheckEnemyVehicles();
    EXPECT_TRUE(engine.EnemyVehiclePresent(1));
    EXPECT_FALSE(engine.EnemyVehiclePresent(0));
    {
        ScriptedDraws draws(Search({{HexPos(2, 4), {{"a chance", 0.1}}}}));
        EXPECT_FALSE(engine.FindTripFire(kTarget));
    }
    EXPECT_EQ(engine.At(2, 4, 2).LoadIndex(), 2) << "the load is put back";
    engine.At(2, 4, 2).SetLoadIndex(0);
    ScriptedDraws draws(
        Join({Search({{HexPos(2, 4), {{"a chance", 0.1}, {"hex choice", 0.5}}}}), {{"firer choice", 0.5}}}));
    EXPECT_TRUE(engine.FindTripFire(kTarget));
}

TEST_F(TripFireRules, AHardTargetMakesTheFirerPickAnArmourPiercingLoad)
{
    engine.Put(kTarget.x, kTarget.y, "tank");
    engine.Put(2, 4, "eteam eatgun");
    // Deck over Ball, Heavy, Pierce: the first draw takes Heavy (refused as
    // a heavy charge), the second Pierce.
    const std::vector<Draw> deck = {{"deck 0", 0.9}, {"deck 1", 0.3}, {"deck 2", 0.9}, {"deck 0", 0.5}, {"deck 2", 0.4}};
    ScriptedDraws draws(Join({
        Search({{HexPos(2, 4), Join({{{"a chance", 0.1}}, deck, {{"hex choice", 0.5}}})}}),
        deck,
        {{"firer choice", 0.5}},
        deck,
    }));
    ASSERT_TRUE(engine.FindTripFire(kTarget));
    EXPECT_EQ(engine.At(2, 4, 2).LoadIndex(), 2);
}

TEST_F(TripFireRules, SelectAPLoadTakesTheFirstFitLoadOfARandomOrder)
{
    engine.Put(1, 1, "eatgun erifle");
    Counter& gun = engine.At(1, 1, 1);
    {
        ScriptedDraws draws({{"deck 0", 0.9}, {"deck 1", 0.3}, {"deck 2", 0.9}, {"deck 0", 0.5}, {"deck 2", 0.4}});
        EXPECT_TRUE(engine.SelectAPLoad(gun));
    }
    EXPECT_EQ(gun.LoadIndex(), 2);
    Counter& rifle = engine.At(1, 1, 2);
    {
        ScriptedDraws draws({{"the only load", 0.5}});
        EXPECT_FALSE(engine.SelectAPLoad(rifle));
    }
    EXPECT_EQ(rifle.LoadIndex(), 0);
}

TEST_F(TripFireRules, ALightFiresAtMoversItCannotSee)
{
    engine.Put(2, 4, "eteam esearchlight");
    {
        // In plain sight a light does not fire.
        ScriptedDraws draws(Search({{HexPos(2, 4), {{"a chance", 0.1}}}}));
        EXPECT_FALSE(engine.FindTripFire(kTarget));
    }
    // At night (visibility 1) the mover two hexes away is unseen, and the
    // line to it is clear.
    engine.SetVisibility(1);
    ScriptedDraws draws(
        Join({Search({{HexPos(2, 4), {{"a chance", 0.1}, {"hex choice", 0.5}}}}), {{"firer choice", 0.5}}}));
    EXPECT_TRUE(engine.FindTripFire(kTarget));
}

// A hidden weapon fires only now and then, with chance 1 / d: in the
// entered hex itself (d = 0) its draw is made and passes. The satchel needs
// no crew, so the team next door cannot set it off in place: its single-use
// draw follows, and holds it back.
TEST_F(TripFireRules, AHiddenChargeInTheEnteredHexDrawsOnceWithoutDividingByZero)
{
    engine.Put(kTarget.x, kTarget.y, "esatchel.h team");
    const HexPos next = NeighbourHex(kTarget.x, kTarget.y, Direction(Direction::Up));
    engine.Put(next.x, next.y, "eteam");
    ScriptedDraws draws(Search({{kTarget,
                                 {{"distance 0: always a chance", 0.99},
                                  {"hidden at distance 0", 0.99},
                                  {"single use: 0.99 holds it back", 0.99}}}}));
    EXPECT_FALSE(engine.FindTripFire(kTarget));
}

// "A friendly neighbour" of a single-use weapon is one reading in both rule
// layers: friends next door that can set the weapon off in place (an
// unattended plain single-use charge). A crewed single-use weapon with a
// friend beside it has none: its opportunity fire is rationed, and its fire
// reaches flyers.
TEST_F(TripFireRules, ACrewedSingleUseWeaponBesideAFriendHoldsItsShotBackAndReachesFlyers)
{
    // Opportunity fire at the mover, two hexes away, a friend beside it.
    const HexPos beside = NeighbourHex(2, 4, Direction(Direction::UpL));
    ASSERT_TRUE(engine.Contains(beside.x, beside.y));
    engine.Put(2, 4, "eteam elauncher");
    engine.Put(beside.x, beside.y, "esection");
    {
        ScriptedDraws draws(Search({{HexPos(2, 4), {{"a chance", 0.1}, {"single use: 0.25 holds it back", 0.25}}}}));
        EXPECT_FALSE(engine.FindTripFire(kTarget));
        draws.ExpectUsedUp();
    }
    {
        ScriptedDraws draws(Join({
            Search({{HexPos(2, 4), {{"a chance", 0.1}, {"single use: 0.2 fires", 0.2}, {"hex choice", 0.5}}}}),
            {{"single use again", 0.2}, {"firer choice", 0.5}},
        }));
        EXPECT_TRUE(engine.FindTripFire(kTarget));
        draws.ExpectUsedUp();
        EXPECT_EQ(engine.PendingFiringPosition(), 2);
    }

    // The same weapon's own fire at a flying helicopter: it is hit.
    Engine<Command> fire;
    fire.Build(OpenMap(5, 5));
    fire.Put(2, 4, "team launcher");
    fire.Put(beside.x, beside.y, "section");
    fire.Put(2, 2, "eheli");
    ASSERT_TRUE(fire.At(2, 2, 1).IsAirborne());
    ASSERT_FALSE(fire.CanDetonateInPlace(fire.NodeAt(2, 4, 2), 2, 4));
    SeedRandom(7);
    fire.FireText(Selection(HexPos(2, 4), {2}), HexPos(2, 2));
    EXPECT_TRUE(fire.At(2, 2, 1).HasStatus(Counter::UnderFire));
}

TEST_F(TripFireRules, AChargeFriendsCanSetOffGoesOffWithoutItsDrawAndMissesFlyers)
{
    // An unattended grenade in the entered hex, the enemy next door.
    engine.Put(kTarget.x, kTarget.y, "egrenade team");
    const HexPos next = NeighbourHex(kTarget.x, kTarget.y, Direction(Direction::Up));
    engine.Put(next.x, next.y, "eteam");
    ASSERT_TRUE(engine.CanDetonateInPlace(engine.NodeAt(kTarget.x, kTarget.y, 1), kTarget.x, kTarget.y));
    {
        ScriptedDraws draws(Join({
            Search({{kTarget, {{"distance 0: always a chance", 0.99}, {"hex choice", 0.5}}}}),
            {{"firer choice", 0.5}},
        }));
        EXPECT_TRUE(engine.FindTripFire(kTarget));
        draws.ExpectUsedUp();
        EXPECT_EQ(engine.PendingFiringHex(), kTarget);
        EXPECT_EQ(engine.PendingFiringPosition(), 1);
    }

    // Set off in its own hex, it does not reach the helicopter flying over
    // it.
    Engine<Command> fire;
    fire.Build(OpenMap(5, 5));
    fire.Put(2, 2, "grenade heli");
    fire.Put(2, 1, "team");
    // The grenade is used up by its shot: the helicopter is held by its node.
    const Counter& heli = fire.At(2, 2, 2);
    ASSERT_TRUE(heli.IsAirborne());
    ASSERT_TRUE(fire.CanDetonateInPlace(fire.NodeAt(2, 2, 1), 2, 2));
    SeedRandom(7);
    EXPECT_NE(std::string(fire.FireText(Selection(HexPos(2, 2), {1}), HexPos(2, 2)).c_str()), "");
    EXPECT_FALSE(heli.HasStatus(Counter::UnderFire));
}

TEST_F(TripFireRules, AHiddenWeaponFartherAwayFiresOnlyNowAndThen)
{
    // The hidden crew draws as well (it cannot fire, but its test is
    // reached), then the machinegun.
    engine.Put(2, 4, "eteam.h emg.h");
    {
        ScriptedDraws draws(Search({{HexPos(2, 4), {{"a chance", 0.1}, {"crew", 0.6}, {"0.6 above 1 / 2", 0.6}}}}));
        EXPECT_FALSE(engine.FindTripFire(kTarget));
    }
    ScriptedDraws draws(Join({
        Search({{HexPos(2, 4),
                 {{"a chance", 0.1}, {"crew", 0.5}, {"0.5 within 1 / 2", 0.5}, {"hex choice", 0.5}}}}),
        {{"crew again", 0.4}, {"hidden again", 0.4}, {"firer choice", 0.5}},
    }));
    EXPECT_TRUE(engine.FindTripFire(kTarget));
    EXPECT_EQ(engine.PendingFiringPosition(), 2);
}

TEST_F(TripFireRules, FireThatWouldHitFriendsIsHeld)
{
    // The mortar's shell spreads one hex: the enemy's own unit next to the
    // mover keeps it silent.
    engine.Put(2, 0, "eteam emortar");
    const HexPos next = NeighbourHex(kTarget.x, kTarget.y, Direction(Direction::Dn));
    engine.Put(next.x, next.y, "esection");
    {
        ScriptedDraws draws(Search({{HexPos(2, 0), {{"a chance", 0.1}}}}));
        EXPECT_FALSE(engine.FindTripFire(kTarget));
    }
    // An undamaged collateral objective of the mover's side counts as one.
    engine.Put(next.x, next.y, "");
    Objective& objective = engine.ObjectiveAt(next.x, next.y);
    objective.type = Objective::Collateral;
    objective.variant = false;
    objective.owner = NationalityFromName("Republican");
    EXPECT_TRUE(engine.IsFriendlyOrCollateralHex(1, next.x, next.y));
    EXPECT_TRUE(engine.FriendlyOrCollateralHexWithin(1, kTarget.x, kTarget.y, 1));
    EXPECT_FALSE(engine.FriendlyOrCollateralHexWithin(1, kTarget.x, kTarget.y, 0));
    ScriptedDraws draws(Search({{HexPos(2, 0), {{"a chance", 0.1}}}}));
    EXPECT_FALSE(engine.FindTripFire(kTarget));
}

// An uncrewed light that is never spent lies in the hex the team entered:
// it finds the mover at every search. The searches of one step stop after
// 50 fires, with an error line.
TEST_F(TripFireRules, OneStepsTripFiresAtOneTargetAreBounded)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(TORVALE_BINARY_DIR) / "test-output" / "tripfire-bound";
    fs::remove_all(folder);
    fs::create_directories(folder);
    SetLogFolder(folder.string());

    engine.Put(kTarget.x, kTarget.y, "etripflare team");
    SeedRandom(11);
    int fires = 0;
    int spread = -1;
    // do-while: the pending fire is executed before the next search.
    if (engine.FindTripFire(kTarget))
    {
        do
        {
            engine.ExecutePending(spread);
            ++fires;
        } while (fires < 1000 && engine.FindTripFire(kTarget));
    }
    SetLogPaths("", "", "");
    EXPECT_EQ(fires, TripFire::MaxTripFiresPerStep);
    EXPECT_FALSE(engine.IsPending());
    EXPECT_EQ(engine.At(kTarget.x, kTarget.y, 1).Spent(), 0) << "opportunity fire spends nothing";
    std::ifstream log(folder / "error.log");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("stopped after 50 fires"), std::string::npos) << text.str();

    // A new step starts afresh.
    engine.Put(kTarget.x, kTarget.y, "team");
    const HexPos next(3, 3);
    engine.Put(next.x, next.y, "etripflare team");
    EXPECT_TRUE(engine.FindTripFire(next));
}

TEST_F(TripFireRules, ExecutingTheHeldFireFiresOnceAndClearsIt)
{
    engine.Put(2, 4, "eteam emg");
    {
        ScriptedDraws draws(
            Join({Search({{HexPos(2, 4), {{"a chance", 0.1}, {"hex choice", 0.5}}}}), {{"firer choice", 0.5}}}));
        ASSERT_TRUE(engine.FindTripFire(kTarget));
    }
    SeedRandom(5);
    int spread = -1;
    engine.ExecutePending(spread);
    EXPECT_FALSE(engine.IsPending());
    EXPECT_EQ(spread, 0);
    EXPECT_TRUE(engine.At(kTarget.x, kTarget.y, 1).HasStatus(Counter::UnderFire)) << "the mover was fired upon";
    EXPECT_EQ(engine.At(2, 4, 2).Spent(), 0) << "the side not to move spends no fire";
    EXPECT_EQ(engine.ExecutePending(spread), "") << "nothing pending";
}

// --- Mines ----------------------------------------------------------------------------------

TEST_F(TripFireRules, MineCheckByKindOfMine)
{
    const struct
    {
        const char* name;
        char terrain;
        std::uint32_t mines;
        const char* movers;
        std::vector<Draw> draws;
        bool triggered;
    } rows[] = {
        {"no mines", ' ', 0, "team", {}, false},
        {"teller mines on land never", ' ', HexTellerMine, "truck", {}, false},
        {"teller mines in water: 0.1 x 40 below 2 x 4", 'a', HexTellerMine, "truck", {{"U", 0.1}}, true},
        {"teller mines in water: 0.2 x 40 not below 8", 'a', HexTellerMine, "truck", {{"U", 0.2}}, false},
        {"AP mines: 0.4 x 40 below 2 x 10", ' ', HexApMine, "team", {{"U", 0.4}}, true},
        {"AP mines: 0.6 x 40 not below 20", ' ', HexApMine, "team", {{"U", 0.6}}, false},
        {"booby trap", ' ', HexBoobyTrap, "team", {{"U", 0.4}}, true},
        {"tank mines and men only", ' ', HexTankMine, "team", {{"U", 0.0}}, false},
        {"flame mines: a truck counts twice, 4 / 4 + 4", ' ', HexFlameMine, "truck", {{"U", 0.24}}, true},
        {"flame mines: 0.25 x 40 not below 10", ' ', HexFlameMine, "truck", {{"U", 0.25}}, false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::vector<std::string> terrain(5, std::string(5, ' '));
        terrain[static_cast<std::size_t>(kTarget.y)][static_cast<std::size_t>(kTarget.x)] = row.terrain;
        engine.Build(MapText(terrain));
        engine.Put(kTarget.x, kTarget.y, row.movers);
        engine.SetHexFlags(kTarget.x, kTarget.y, row.mines);
        ScriptedDraws draws(row.draws);
        EXPECT_EQ(engine.CheckMineAttack(Selection(kTarget, {1})), row.triggered);
        EXPECT_EQ(engine.IsMinePending(), row.triggered);
    }
}

TEST_F(TripFireRules, MineAttackByVictim)
{
    const struct
    {
        const char* name;
        std::uint32_t mines;
        const char* stack;
        std::vector<int> movers;
        std::vector<Draw> draws;
        const char* text;
        const char* after;
    } rows[] = {
        {"a standing team on AP mines: 1 + 5 x 0.5", HexApMine, "team", {1}, {{"victim", 0.5}, {"loss", 0.5}}, "3",
         "team=7"},
        {"a team on the ground: one man", HexApMine, "team.g", {1}, {{"victim", 0.5}}, "1", "team=9"},
        {"booby trap: one man", HexBoobyTrap, "team", {1}, {{"victim", 0.5}}, "1", "team=9"},
        {"a heavy tank is only immobilised", HexTankMine, "tank", {1}, {{"victim", 0.5}}, "0", "tank=4"},
        {"tank mines and men only: the first mover, one man", HexTankMine, "team", {1}, {}, "1", "team=9"},
        {"a lighter vehicle on AP mines is immobilised", HexApMine, "truck", {1}, {{"victim", 0.5}}, "0", "truck=2"},
        // The truck goes to the bottom as a wreck; the team it carried is
        // known first and reduced (0.5 x 11 = 5 men); the older wreck stays.
        {"a truck with its team on tank mines", HexTankMine, "truck team etruck.d=0", {1, 2},
         {{"victim", 0.5}, {"team's loss", 0.5}}, "2", "team=5 etruck=0(wreck) truck=0(wreck)"},
        // The last man dies; what he left empty goes, wrecks stay.
        {"the last man of a team", HexApMine, "team=1 etruck.d=0 erifle=0", {1}, {{"victim", 0.5}, {"loss", 0.5}},
         "1", "etruck=0(wreck)"},
        {"nothing selected", HexApMine, "team", {}, {}, "", "team=10"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        engine.Build(OpenMap(5, 5));
        engine.Put(kTarget.x, kTarget.y, row.stack);
        engine.SetHexFlags(kTarget.x, kTarget.y, row.mines);
        engine.SetFortificationOwner(kTarget.x, kTarget.y, 1);
        String text;
        {
            ScriptedDraws draws(row.draws);
            text = engine.MineAttackText(Selection(kTarget, row.movers));
        }
        EXPECT_EQ(text, row.text);
        EXPECT_EQ(engine.Describe(kTarget.x, kTarget.y), row.after);
        if (std::string(row.text).empty())
            continue;
        EXPECT_FALSE(engine.HasHexFlags(kTarget.x, kTarget.y,
                                        HexBoobyTrap | HexApMine | HexTankMine | HexTellerMine | HexFlameMine));
        EXPECT_EQ(engine.FortificationOwner(kTarget.x, kTarget.y), -1);
        EXPECT_FALSE(engine.IsMinePending());
    }
}

TEST_F(TripFireRules, MineVictimsAndTheirStates)
{
    // Of the mover's counters AP mines reach what is not carried: the team
    // and the two vehicles, one draw each (the first is taken, the others
    // fail to replace it); the rifle the team carries is no candidate.
    engine.Put(kTarget.x, kTarget.y, "team rifle tank truck");
    engine.SetHexFlags(kTarget.x, kTarget.y, HexApMine);
    {
        ScriptedDraws draws({{"team", 0.99}, {"tank", 0.99}, {"truck", 0.99}, {"loss", 0.0}});
        EXPECT_EQ(engine.MineAttackText(Selection(kTarget, {1, 2, 3, 4})), "1");
    }
    EXPECT_TRUE(engine.At(kTarget.x, kTarget.y, 1).HasStatus(Counter::Disrupted));
    EXPECT_EQ(engine.At(kTarget.x, kTarget.y, 1).Strength(), 9);

    engine.Put(kTarget.x, kTarget.y, "lieutenant");
    engine.SetHexFlags(kTarget.x, kTarget.y, HexApMine);
    ScriptedDraws draws({{"victim", 0.5}, {"loss", 0.9}});
    EXPECT_EQ(engine.MineAttackText(Selection(kTarget, {1})), "1") << "limited to the leader's strength";
    EXPECT_EQ(engine.Describe(kTarget.x, kTarget.y), "");
}

// --- Target questions -----------------------------------------------------------------------

TEST_F(TripFireRules, QuestionsOfTheOpponentsFire)
{
    engine.Put(kTarget.x, kTarget.y, "");
    engine.Put(0, 0, "etank");
    engine.Put(1, 1, "etank.d");
    engine.Put(2, 0, "eteam.m esection.x");
    engine.Put(3, 0, "eteam");
    engine.Put(2, 4, "team");
    EXPECT_TRUE(engine.HexHasEnemyVehicle(0, 0, 0));
    EXPECT_FALSE(engine.HexHasEnemyVehicle(1, 0, 0)) << "its own side";
    EXPECT_FALSE(engine.HexHasEnemyVehicle(0, 1, 1)) << "a wreck";
    EXPECT_FALSE(engine.HexHasEnemyVehicle(0, -1, 0)) << "off the map";
    engine.CheckEnemyVehicles();
    EXPECT_TRUE(engine.EnemyVehiclePresent(0));
    EXPECT_FALSE(engine.EnemyVehiclePresent(1));
    EXPECT_FALSE(engine.EnemyVehiclePresent(-1));

    EXPECT_TRUE(engine.HexHasEnemyTeamToDemoralize(0, 2, 0)) << "the disrupted section";
    EXPECT_FALSE(engine.HexHasSteadyEnemyTeam(0, 2, 0));
    EXPECT_TRUE(engine.HexHasSteadyEnemyTeam(0, 3, 0));
    EXPECT_FALSE(engine.HexHasSteadyEnemyTeam(1, 3, 0));

    EXPECT_TRUE(engine.IsFriendlyOrCollateralHex(0, 2, 4));
    EXPECT_FALSE(engine.IsFriendlyOrCollateralHex(1, 2, 4));
    EXPECT_FALSE(engine.IsFriendlyOrCollateralHex(-1, 2, 4));
    EXPECT_TRUE(engine.FriendlyOrCollateralHexWithin(0, 2, 2, 2));
    EXPECT_FALSE(engine.FriendlyOrCollateralHexWithin(0, 2, 2, 1));
    Objective& damaged = engine.ObjectiveAt(2, 2);
    damaged.type = Objective::Collateral;
    damaged.variant = true;
    damaged.owner = NationalityFromName("Nationalist");
    EXPECT_FALSE(engine.IsFriendlyOrCollateralHex(0, 2, 2)) << "damaged";
}

} // namespace
