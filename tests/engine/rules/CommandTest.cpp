// Command tests, rally, recovery, the special charge, support calls and the
// scatter walks, on small maps with scripted draws: each row lists the draws
// of the program-wide generator it consumes, in order.

#include "AssaultTestEngine.h"
#include "TargetDraws.h"

#include "GameNames.h"
#include "HexGeometry.h"
#include "Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using assaulttest::Engine;
using assaulttest::OpenMap;
using target_test::Die;
using target_test::Draw;
using target_test::ScriptedDraws;

// The engine with its scatter generators in reach.
class CommandEngine : public Engine<Command>
{
public:
    using Command::DriftGenerator;
    using Command::WalkGenerator;
};

class CommandRules : public ::testing::Test
{
protected:
    // The engine is a fixture member, so googletest builds a new one for each test, and this gives
    // it ten by ten hexes of open ground. Tests that need other ground call Build again
    // themselves.
    void SetUp() override { engine.Build(OpenMap(10, 10)); }
    // The nations and the word of the special charge are set through free functions, not through
    // the engine, so they would outlive the fixture and reach the next test. ChargeRules inherits
    // this and needs no clean-up of its own.
    void TearDown() override
    {
        SetSpecialChargeNations({});
        SetSpecialChargeWord("");
    }

    // Copies the linked list in its own order, so a comparison with a vector checks the order of
    // the changed hexes and any duplicate as well as which hexes are there.
    std::vector<HexPos> Changed(const List<HexPos>& hexes) const
    {
        std::vector<HexPos> list;
        for (const ListNode<HexPos>* n = hexes.First(); n; n = n->next)
            list.push_back(n->value);
        return list;
    }

    CommandEngine engine;
};

// --- Leaders ------------------------------------------------------------------------

TEST_F(CommandRules, CommandRadiusFollowsTheLevelOfTheParentFormation)
{
    // These radii come back in later tests: the major's 9 goes into the chance that he helps a
    // captain, and the lieutenant's 1 limits how far his charge reaches.
    const struct
    {
        const char* unit;
        int radius;
    } rows[] = {
        {"general", 71},  {"brigadier", 54}, {"colonel", 27}, {"major", 9},
        {"captain", 3},   {"lieutenant", 1}, {"team", 1},     {"corporal", 1},
    };
    for (const auto& row : rows)
        EXPECT_EQ(engine.CommandRadius(engine.MakeCounter(row.unit)), row.radius) << row.unit;
    // A default counter has no unit behind it, and must get the smallest radius in the table
    // instead of being followed to a parent.
    EXPECT_EQ(engine.CommandRadius(Counter()), 1) << "no item, no parent";
}

TEST_F(CommandRules, LeaderRatingAndScatterByQuality)
{
    UnitItem* leader = engine.Unit("major");
    // Indexed by quality. A lower rating is better, as it becomes steps of scatter: quality 5
    // gives 1, so 2 + 1 = 3 steps. Both ends, 0 and 8, give the same 5 that a missing leader gets.
    const int rating[] = {5, 5, 4, 3, 2, 1, 0, 0, 5};
    for (int quality = 0; quality <= 8; ++quality)
    {
        leader->SetQuality(quality);
        EXPECT_EQ(Command::LeaderRating(leader), rating[quality]) << "quality " << quality;
        EXPECT_EQ(Command::LeaderScatter(leader), 2 + rating[quality]) << "quality " << quality;
    }
    // The loop leaves the major at quality 8. He is put back to 5 because the stack lookup further
    // down expects his rating to be 1.
    leader->SetQuality(5);
    EXPECT_EQ(Command::LeaderRating(nullptr), 5);
    // An aircraft scatters by its rating alone.
    EXPECT_EQ(Command::LeaderScatter(engine.Unit("plane")), 2);
    EXPECT_EQ(Command::LeaderScatter(engine.Unit("heli")), 4);

    // Positions in a stack count from 1, so the major is number 2 and number 3 is past the end.
    // Neither an empty position nor a hex off the map is an error: both fall back to 5.
    engine.Put(2, 2, "team major");
    EXPECT_EQ(engine.LeaderRatingAt(HexPos(2, 2), 2), 1);
    EXPECT_EQ(engine.LeaderRatingAt(HexPos(2, 2), 3), 5) << "no counter there";
    EXPECT_EQ(engine.LeaderRatingAt(HexPos(-1, -1), 1), 5) << "off the map";
}

TEST_F(CommandRules, RangeScatterIsTheDistanceInTensRoundedUp)
{
    // The rows sit on both sides of each step: 10 hexes are still 1, 11 are already 2, and 0 is
    // the one distance that gives no scatter. Both hexes lie in the same column, so the difference
    // in rows is the distance.
    const struct
    {
        int distance;
        int steps;
    } rows[] = {{0, 0}, {1, 1}, {9, 1}, {10, 1}, {11, 2}, {20, 2}, {21, 3}};
    for (const auto& row : rows)
        EXPECT_EQ(Command::RangeScatter(HexPos(0, 0), HexPos(0, row.distance)), row.steps) << row.distance;
}

TEST_F(CommandRules, EnoughMovementToActIsTwoThirdsAndNoGasWithoutMasks)
{
    // The number after $ is the movement already spent. With 16 gone the lieutenant can still act,
    // with 17 he cannot. The third one is fresh.
    engine.Put(1, 1, "lieutenant$16 lieutenant$17 lieutenant");
    EXPECT_TRUE(engine.CanAct(engine.StackAt(1, 1).FindNth(1), HexPos(1, 1)));
    EXPECT_FALSE(engine.CanAct(engine.StackAt(1, 1).FindNth(2), HexPos(1, 1)));
    // Both lieutenants are fresh, so the gas alone decides here. Masks (.k) lift the ban.
    engine.Put(2, 2, "lieutenant lieutenant.k");
    engine.SetHexFlags(2, 2, HexGas);
    EXPECT_FALSE(engine.CanAct(engine.StackAt(2, 2).FindNth(1), HexPos(2, 2))) << "gas, no masks";
    EXPECT_TRUE(engine.CanAct(engine.StackAt(2, 2).FindNth(2), HexPos(2, 2))) << "gas, masks on";
}

// --- Command tests -----------------------------------------------------------------------

TEST_F(CommandRules, LeadersAreTestedTopDownAndASuperiorOutOfCommandGivesNoHelp)
{
    engine.Put(1, 1, "major.o");
    engine.Put(1, 3, "captain");
    engine.Put(1, 5, "lieutenant sergeant");
    engine.Put(3, 3, "ensign");
    engine.Put(6, 6, "eleader");  // the other side is not tested
    List<HexPos> hexes;
    {
        // The order of the script is part of the test: major, captain, lieutenant, ensign. A
        // superior helps when radius / (distance + radius) exceeds the draw. The captain is 2
        // hexes from a major with radius 9, so 0.82 beats 0.5 and his limit rises from 4 to 5. The
        // lieutenant takes no draw for help, because his captain has just failed; testing him
        // first would give another script.
        ScriptedDraws draws({
            Die("major: 4 below 5, in command", 4),
            {"captain: the major helps, 9 / (2 + 9) above", 0.5},
            Die("captain: 5 not below 4 + 1, out of command", 5),
            Die("lieutenant: no help from a captain out of command; 2 below 3", 2),
            Die("ensign: 2 not below 2", 2),
        });
        // The second argument is false in the tests of this group, whose scripts hold nothing but
        // command tests. The recovery table passes true.
        engine.PhaseRecovery(hexes, false);
    }
    EXPECT_FALSE(engine.At(1, 1, 1).HasStatus(Counter::OutOfCommand));
    EXPECT_TRUE(engine.At(1, 3, 1).HasStatus(Counter::OutOfCommand));
    EXPECT_FALSE(engine.At(1, 5, 1).HasStatus(Counter::OutOfCommand));
    EXPECT_TRUE(engine.At(3, 3, 1).HasStatus(Counter::OutOfCommand));
    // The major came into command, the captain and the ensign fell out of it;
    // the lieutenant stayed as he was.
    EXPECT_EQ(Changed(hexes), (std::vector<HexPos>{HexPos(1, 1), HexPos(1, 3), HexPos(3, 3)}));
}

TEST_F(CommandRules, ASuperiorTooFarAwayRarelyHelps)
{
    // The major has to pass first, since a superior out of command would not be asked for help and
    // the captain's draw of 0.5 would not be taken.
    engine.Put(0, 0, "major");
    engine.Put(0, 9, "captain");  // 9 hexes away: 9 / (9 + 9) = 0.5
    List<HexPos> hexes;
    // A 4 is the face that tells the two cases apart: with help the captain would need less than 5
    // and pass, without it he needs less than 4 and fails. The chance must be greater than the
    // draw, so equality counts as no help.
    ScriptedDraws draws({
        Die("major", 1),
        {"captain: 0.5 does not exceed 0.5", 0.5},
        Die("captain: 4 not below 4", 4),
    });
    engine.PhaseRecovery(hexes, false);
    EXPECT_TRUE(engine.At(0, 9, 1).HasStatus(Counter::OutOfCommand));
}

TEST_F(CommandRules, AQualityZeroLeaderIsNeverTested)
{
    // No face of a die is below 0, so a test could not succeed. The sergeant starts out of command
    // to show that he is passed over: no draw is taken, his status stays and his hex is not
    // listed.
    engine.Put(2, 2, "sergeant.o");
    List<HexPos> hexes;
    ScriptedDraws none({});
    engine.PhaseRecovery(hexes, false);
    EXPECT_TRUE(engine.At(2, 2, 1).HasStatus(Counter::OutOfCommand));
    EXPECT_TRUE(hexes.IsEmpty());
}

// --- Recovery -------------------------------------------------------------------------------

struct RecoveryRow
{
    const char* name;
    const char* stack;       // at (4, 4), the side to move's
    bool gas;
    // Every draw the call takes from the program-wide generator, in order. An empty list means
    // that the case is settled without chance.
    std::vector<Draw> draws;
    const char* statusAfter;  // per counter: letters of p m x c, "-" for none, blank separated
    // One value for each counter, in stack order; the comparison therefore also fails if a counter
    // is lost or added.
    std::vector<int> conditionAfter;
    // Whether the hex is reported as changed. Clearing a fired-upon or acted mark is enough for
    // that, even when the letters and the condition stay the same.
    bool listed;
};

// The letters come in a fixed order, so two results can be compared as text, and "-" keeps a place
// for a counter with no status when several are joined by blanks. Other marks, such as out of
// command or on ground, do not show here and are checked separately.
std::string StatusLetters(const Counter& c)
{
    std::string s;
    if (c.HasStatus(Counter::Pinned))
        s += 'p';
    if (c.HasStatus(Counter::Demoralized))
        s += 'm';
    if (c.HasStatus(Counter::Disrupted))
        s += 'x';
    if (c.HasStatus(Counter::Charging))
        s += 'c';
    return s.empty() ? "-" : s;
}

TEST_F(CommandRules, RecoveryOfOneCounterByCase)
{
    // A disrupted team recovers when its die is not above the leader's help plus 1. A lieutenant
    // of quality 3 in command gives 3 + 1 = 4, so a 4 passes. Out of command his 3 is halved in
    // whole numbers to 1, giving 2, so a 3 fails. With no leader only the 1 is left. Rest adds 2 x
    // draw x the Rest parameter: 80 + 2 x 0.3 x 10 = 86.
    const RecoveryRow rows[] = {
        {"a charging leader stops and is done", "sergeant.c", false, {}, "-", {100}, true},
        {"a charging team stops and goes on disrupted", "team.c", false,
         {Die("recovery without a leader passes only on 1", 3)}, "x", {100}, true},
        {"a disrupted team recovers under its platoon leader", "lieutenant team.x", false,
         {Die("lieutenant's command test", 1), Die("3 / 1 + 1 = 4 at least 4", 4)}, "- -", {100, 100}, true},
        {"a leader out of command helps less", "lieutenant.o team.x", false,
         {Die("lieutenant stays out of command", 6), Die("3 / 2 / 1 + 1 = 2 below 3", 3)}, "- x", {100, 100},
         false},
        {"a pinned unit not fired upon becomes disrupted", "team.p", false, {}, "x", {100}, true},
        {"a pinned unit fired upon stays pinned and does not rest; its fired-upon mark goes", "team.pu%80", false, {},
         "p", {80}, true},
        {"a demoralised unit rallies on a 1", "team.m", false, {Die("demoralised", 1)}, "x", {100}, true},
        {"a demoralised unit stays on another face", "team.m", false, {Die("demoralised", 2)}, "m", {100}, false},
        {"a demoralised unit fired upon is not tested; its fired-upon mark goes", "team.mu", false, {}, "m", {100},
         true},
        {"a team rests and the weapons behind it with it; a vehicle does not", "team%80 rifle%60 truck%50", false,
         {{"team: 2 x 0.3 x 10 = 6", 0.3}, {"rifle: 2 x 0.5 x 10 = 10", 0.5}}, "- - -", {86, 70, 50}, true},
        {"rest never passes 100", "team%95", false, {{"2 x 0.5 x 10 = 10", 0.5}}, "-", {100}, true},
        {"a team that acted does not rest; its acted mark goes", "team.e%80 rifle%60", false, {}, "- -", {80, 60},
         true},
        {"gas stops rest", "team%80", true, {{"drawn, but no rest in gas", 0.5}}, "-", {80}, false},
        {"a leader coming into command changes his hex", "lieutenant.o team", false,
         {Die("lieutenant's command test passes", 1)}, "- -", {100, 100}, true},
    };
    engine.SetParameter(Parameters::Rest, 10);
    for (const RecoveryRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A new map for each row removes the gas and the counters of the row before. Rest is set
        // after Build, so the 10 used in the rows' sums holds whatever Build does to the
        // parameters.
        engine.Build(OpenMap(10, 10));
        engine.SetParameter(Parameters::Rest, 10);
        engine.Put(4, 4, row.stack);
        if (row.gas)
            engine.SetHexFlags(4, 4, HexGas);
        List<HexPos> hexes;
        {
            // The script lives only for this call; the checks below run after it has gone out of
            // scope.
            ScriptedDraws script(row.draws);
            engine.PhaseRecovery(hexes, true);
        }
        std::string status;
        std::vector<int> conditions;
        for (const ListNode<Counter>* n = engine.StackAt(4, 4).First(); n; n = n->next)
        {
            if (!status.empty())
                status += ' ';
            status += StatusLetters(n->value);
            conditions.push_back(n->value.Condition());
            // These two marks must be gone in every row, whatever the case was about, so they are
            // checked here and have no column in the table.
            EXPECT_FALSE(n->value.HasStatus(Counter::UnderFire)) << "fired upon is cleared";
            EXPECT_FALSE(n->value.HasStatus(Counter::Acted)) << "placed is cleared";
        }
        EXPECT_EQ(status, row.statusAfter);
        EXPECT_EQ(conditions, row.conditionAfter);
        EXPECT_EQ(!hexes.IsEmpty(), row.listed);
    }
}

TEST_F(CommandRules, RecoveryLeavesTheOtherSideAlone)
{
    // One of our own teams in this state would become disrupted without any draw, as the recovery
    // table shows. The status is therefore the real check here, since the empty script would not
    // notice the mistake.
    engine.Put(4, 4, "eteam.p");
    List<HexPos> hexes;
    ScriptedDraws none({});
    engine.PhaseRecovery(hexes, true);
    EXPECT_TRUE(engine.At(4, 4, 1).HasStatus(Counter::Pinned));
    EXPECT_TRUE(hexes.IsEmpty());
}

// --- Rally -------------------------------------------------------------------------------------

TEST_F(CommandRules, RallyRefusalsInOrder)
{
    // Each row passes the checks that refuse the rows above it: the third has a pinned team, so
    // only the empty selection is left to object to. A leader who has spent 17 and one in gas
    // without masks get the same text, because both are unable to act.
    const struct
    {
        const char* name;
        const char* stack;
        std::vector<int> selected;
        bool gas;
        const char* text;
        int leaderSpent;
    } rows[] = {
        {"enemy hex", "eleader eteam.p", {1}, false, "Selected hex does not contain valid units to rally", 0},
        {"nobody to rally", "lieutenant team", {1}, false, "There are no Demoralized or Pinned units in current hex", 0},
        {"nothing selected", "lieutenant team.p", {}, false, "No leaders have been selected to rally", 0},
        {"no leader selected", "lieutenant team.p", {2}, false, "No leaders have been selected to rally", 0},
        {"leader spent too much", "lieutenant$17 team.p", {1}, false, "Leader has insufficient movement points to rally",
         17},
        {"leader in gas", "lieutenant team.p", {1}, true, "Leader has insufficient movement points to rally", 0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The map is not built again between rows. Put replaces the stack, but the gas belongs to
        // the hex and has to be set or cleared by hand.
        engine.Put(3, 3, row.stack);
        if (row.gas)
            engine.SetHexFlags(3, 3, HexGas);
        else
            engine.ClearHexFlags(3, 3, HexGas);
        // Starts at -1 so that the 0 expected below must have been written by the call, even when
        // it refuses.
        int rallied = -1;
        ScriptedDraws none({});
        EXPECT_EQ(engine.RallyText(Selection(HexPos(3, 3), row.selected), rallied), row.text);
        EXPECT_EQ(rallied, 0);
        EXPECT_EQ(engine.At(3, 3, 1).Spent(), row.leaderSpent) << "nothing spent";
    }
}

TEST_F(CommandRules, ALeaderRalliesItsOwnBetterThanOthers)
{
    // The lieutenant (quality 3, no motivator, no masks): 2 for his platoon,
    // 1 for the second platoon's squad.
    engine.Put(3, 3, "lieutenant.h team.m section.p squad.p");
    int rallied = 0;
    {
        // The dice follow the order of the stack. The leader's own platoon passes on 2 or less and
        // the squad of the second platoon on 1, so the section's 3 fails and the squad's 1 just
        // passes.
        ScriptedDraws draws({
            Die("team: 2 at least 2", 2),
            Die("section: 3 above 2", 3),
            Die("squad: 1 at least 1", 1),
        });
        EXPECT_EQ(engine.RallyText(Selection(HexPos(3, 3), {1}), rallied), "");
    }
    EXPECT_EQ(rallied, 2);
    // Rallying does not restore a counter fully: the demoralised team and the pinned squad both
    // end up disrupted.
    EXPECT_EQ(StatusLetters(engine.At(3, 3, 2)), "x");
    EXPECT_EQ(StatusLetters(engine.At(3, 3, 3)), "p");
    EXPECT_EQ(StatusLetters(engine.At(3, 3, 4)), "x");
    // The leader pays 8 once, however many counters he tries, and is no longer hidden. Those who
    // rally pay 8 as well, while the section that failed pays nothing.
    EXPECT_EQ(engine.At(3, 3, 1).Spent(), 8);
    EXPECT_FALSE(engine.At(3, 3, 1).HasStatus(Counter::Hidden));
    EXPECT_EQ(engine.At(3, 3, 2).Spent(), 8);
    EXPECT_EQ(engine.At(3, 3, 3).Spent(), 0);
    EXPECT_EQ(engine.At(3, 3, 4).Spent(), 8);
    // Asked again after the rally: with 8 spent the lieutenant is still below the limit of 16 and
    // is found as the leader.
    EXPECT_EQ(engine.RallyingLeader(Selection(HexPos(3, 3), {1, 2})), engine.Unit("lieutenant"));
}

TEST_F(CommandRules, AQualityZeroLeaderNeverRalliesTheDemoralisedAndHisFailuresDemoralise)
{
    engine.Put(3, 3, "sergeant team.m section.p");
    int rallied = 0;
    {
        // There is one die for two candidates, because the demoralised team is not tested at all
        // under quality 0. The pinned section passes on 3 or less.
        ScriptedDraws draws({Die("section: 4 above 3", 4)});
        EXPECT_EQ(engine.RallyText(Selection(HexPos(3, 3), {1}), rallied), "");
    }
    // The result is 1 although neither counter is better off, so this number must not be read as a
    // count of successes alone.
    EXPECT_EQ(rallied, 1);
    EXPECT_EQ(StatusLetters(engine.At(3, 3, 2)), "m") << "not tested";
    EXPECT_EQ(StatusLetters(engine.At(3, 3, 3)), "m") << "failed under quality 0";
}

TEST_F(CommandRules, AMotivatorHelpsAndMasksHinderTheRally)
{
    // The motivator raises the limit for the lieutenant's own platoon from 2 to 3; masks lower it
    // from 2 to 1. Each die is chosen so that it would give the opposite result without the
    // change.
    engine.Put(3, 3, "lieutenant motivator team.m");
    int rallied = 0;
    {
        ScriptedDraws draws({Die("with a motivator: 3 at least 3", 3)});
        EXPECT_EQ(engine.RallyText(Selection(HexPos(3, 3), {1}), rallied), "");
    }
    EXPECT_EQ(rallied, 1);

    engine.Put(4, 4, "lieutenant.k team.p");
    {
        ScriptedDraws draws({Die("masks on: 1, 2 fails", 2)});
        EXPECT_EQ(engine.RallyText(Selection(HexPos(4, 4), {1}), rallied), "");
    }
    // The same variable held 1 after the first rally, so the call sets the count afresh and does
    // not add to it.
    EXPECT_EQ(rallied, 0);
    EXPECT_EQ(StatusLetters(engine.At(4, 4, 2)), "p");
}

TEST_F(CommandRules, GasKeepsTheDemoralisedFromRallying)
{
    // The leader wears masks, so he can act and the rally is not refused. Neither demoralised team
    // is tested, not even the one with masks, so the call succeeds with no draw and nobody
    // rallied.
    engine.Put(3, 3, "lieutenant.k team.m team.mk");
    engine.SetHexFlags(3, 3, HexGas);
    int rallied = 0;
    ScriptedDraws none({});
    EXPECT_EQ(engine.RallyText(Selection(HexPos(3, 3), {1}), rallied), "");
    EXPECT_EQ(rallied, 0);
}

// --- Special charge ------------------------------------------------------------------------------

class ChargeRules : public CommandRules
{
protected:
    // The base set-up builds the map first; then come the word that appears in the texts, the
    // nation allowed to charge, and two attempts, so that the tests can see one being used.
    void SetUp() override
    {
        CommandRules::SetUp();
        SetSpecialChargeWord("Fury");
        SetSpecialChargeNations({NationalityFromName("Republican")});
        engine.SetSpecialChargeAllowance(2);
    }
};

TEST_F(ChargeRules, RefusalsInOrder)
{
    // The fourth row selects nobody and still gets the text about attempts, which shows that the
    // allowance is checked before the selection. The last three share one text: a spent leader,
    // one already charging and a team are all simply not valid leaders.
    const struct
    {
        const char* name;
        bool enabled;
        bool ourNations;
        int attempts;
        HexPos hex;
        std::vector<int> selected;
        const char* text;
    } rows[] = {
        {"not enabled", false, true, 2, HexPos(3, 3), {1}, "Berserk attacks have not been enabled for this game"},
        {"other side", true, true, 2, HexPos(6, 6), {1}, "Cannot conduct Fury Charge of other side"},
        {"nationality", true, false, 2, HexPos(3, 3), {1}, "Only specified leaders can Fury Charge"},
        {"no attempts, even with nothing selected", true, true, 0, HexPos(3, 3), {},
         "Limit to number of Fury Charge attempts has been reached"},
        {"spent leader", true, true, 2, HexPos(3, 3), {2}, "No valid leaders have been selected to Fury Charge"},
        {"charging leader", true, true, 2, HexPos(3, 3), {3}, "No valid leaders have been selected to Fury Charge"},
        {"no leader", true, true, 2, HexPos(3, 3), {4}, "No valid leaders have been selected to Fury Charge"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Positions 1 to 4 are a fresh leader, one who has spent a single point, one already
        // charging, and a team. One point is enough to bar a charge, whereas a rally is still
        // allowed after 16.
        engine.Put(3, 3, "lieutenant lieutenant$1 lieutenant.c team");
        engine.Put(6, 6, "eleader eteam");
        // An empty list of nations is what switches the special charge off; there is no separate
        // flag. The text for that case does not use the word set in SetUp.
        if (!row.enabled)
            SetSpecialChargeNations({});
        else if (row.ourNations)
            SetSpecialChargeNations({NationalityFromName("Republican")});
        else
            SetSpecialChargeNations({NationalityFromName("Nationalist")});
        engine.SetSpecialChargeAllowance(row.attempts);
        List<HexPos> hexes;
        ScriptedDraws none({});
        EXPECT_EQ(engine.ChargeText(Selection(row.hex, row.selected), hexes), row.text);
        EXPECT_EQ(engine.SpecialChargeAllowance(), row.attempts) << "no attempt used";
        EXPECT_TRUE(hexes.IsEmpty());
    }
}

TEST_F(ChargeRules, ASuccessfulChargeSetsThePlatoonWithinTheRadiusCharging)
{
    const HexPos leaderHex(3, 3);
    // The neighbour comes from the geometry function, so it is certain to be 1 hex away, just
    // inside the lieutenant's radius of 1. The far hex is three rows down and outside it.
    const HexPos next = NeighbourHex(3, 3, Direction(Direction::Dn));
    const HexPos far(3, 6);
    // The order of this stack matters. The second team is followed by a mortar and so counts as
    // its crew, and the last section comes after the truck and so counts as riding in it. Both
    // would charge if they stood elsewhere in the stack.
    engine.Put(leaderHex.x, leaderHex.y, "lieutenant.g team.pg squad team mortar truck section");
    engine.Put(next.x, next.y, "section.x");
    engine.Put(far.x, far.y, "section");
    List<HexPos> hexes;
    {
        ScriptedDraws draws({Die("3 not above 3", 3)});
        EXPECT_EQ(engine.ChargeText(Selection(leaderHex, {1}), hexes), "");
    }
    // A successful charge uses up an attempt just as a failed one does: 2 becomes 1.
    EXPECT_EQ(engine.SpecialChargeAllowance(), 1);
    EXPECT_EQ(StatusLetters(engine.At(3, 3, 1)), "c");
    EXPECT_FALSE(engine.At(3, 3, 1).HasStatus(Counter::OnGround));
    EXPECT_EQ(StatusLetters(engine.At(3, 3, 2)), "c") << "pinned and on ground no more";
    EXPECT_FALSE(engine.At(3, 3, 2).HasStatus(Counter::OnGround));
    EXPECT_EQ(StatusLetters(engine.At(3, 3, 3)), "-") << "another platoon";
    EXPECT_EQ(StatusLetters(engine.At(3, 3, 4)), "-") << "a team with a crew-served weapon";
    EXPECT_EQ(StatusLetters(engine.At(3, 3, 7)), "-") << "in the truck";
    // This section was disrupted, and the charge takes the place of that status as it did with the
    // pinned team.
    EXPECT_EQ(StatusLetters(engine.At(next.x, next.y, 1)), "c");
    EXPECT_EQ(StatusLetters(engine.At(far.x, far.y, 1)), "-") << "beyond the radius";
    EXPECT_EQ(Changed(hexes), (std::vector<HexPos>{leaderHex, next}));
}

TEST_F(ChargeRules, AFailedChargeUsesTheAttemptAndSpendsTheLeader)
{
    engine.Put(3, 3, "lieutenant team.p");
    List<HexPos> hexes;
    {
        ScriptedDraws draws({Die("4 above 3", 4)});
        EXPECT_EQ(engine.ChargeText(Selection(HexPos(3, 3), {1}), hexes), "Leader has failed morale test for Fury Charge");
    }
    EXPECT_EQ(engine.SpecialChargeAllowance(), 1);
    // The whole allowance is gone, so he cannot try again: a leader who has spent even one point
    // is refused. The hex is not listed, although his spent movement has changed.
    EXPECT_EQ(engine.At(3, 3, 1).Spent(), engine.Allowance(engine.At(3, 3, 1)));
    EXPECT_EQ(StatusLetters(engine.At(3, 3, 2)), "p") << "only a quality-0 failure demoralises";
    EXPECT_TRUE(hexes.IsEmpty());
}

TEST_F(ChargeRules, AFailedChargeOfAQualityZeroLeaderDemoralisesTheArea)
{
    engine.Put(3, 3, "sergeant team.p section.x");
    List<HexPos> hexes;
    {
        // Quality 0 is not tested against 0 but against 4, which is more than the 3 of a
        // lieutenant. A 5 is therefore the lowest face that fails.
        ScriptedDraws draws({Die("quality 0 without motivator: 5 above 4", 5)});
        EXPECT_EQ(engine.ChargeText(Selection(HexPos(3, 3), {1}), hexes), "Leader has failed morale test for Fury Charge");
    }
    // Demoralised replaces what was there before: the pinned and the disrupted counter both show
    // "m" alone.
    EXPECT_EQ(StatusLetters(engine.At(3, 3, 2)), "m");
    EXPECT_EQ(StatusLetters(engine.At(3, 3, 3)), "m");
    EXPECT_EQ(Changed(hexes), (std::vector<HexPos>{HexPos(3, 3)}));
}

TEST_F(ChargeRules, MotivatorAndMasksMoveTheTest)
{
    // The rows come in pairs, the highest face that passes and the next one that fails, so each
    // pair fixes the limit exactly.
    const struct
    {
        const char* stack;
        int face;
        bool success;
    } rows[] = {
        {"lieutenant motivator team", 4, true},   // 3 + 1
        {"lieutenant motivator team", 5, false},
        {"lieutenant.k team", 2, true},           // 3 - 1
        {"lieutenant.k team", 3, false},
        {"sergeant motivator team", 5, true},     // 5 for quality 0 with a motivator
        {"sergeant motivator team", 6, false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::string(row.stack) + " die " + std::to_string(row.face));
        engine.Put(3, 3, row.stack);
        // Each try uses an attempt, whether it succeeds or not, so the allowance is filled up
        // again for every row.
        engine.SetSpecialChargeAllowance(1);
        List<HexPos> hexes;
        ScriptedDraws draws({Die("charge test", row.face)});
        EXPECT_EQ(engine.AttemptCharge(Selection(HexPos(3, 3), {1}), hexes), row.success);
    }
}

// --- Support ---------------------------------------------------------------------------------------

TEST_F(CommandRules, CallingSupportNeedsALeaderWithARadioOrARadioVehicle)
{
    // One hex for each case: the enemy's, a leader without a radio, a leader with a radio who has
    // spent too much, a leader able to call, and a radio vehicle with a leader beside it. The
    // calls below take them in this order.
    engine.Put(1, 1, "eleader radio");
    engine.Put(2, 2, "lieutenant team");
    engine.Put(3, 3, "lieutenant$17 radio");
    engine.Put(4, 4, "lieutenant radio");
    engine.Put(5, 5, "radiocar carradio lieutenant");
    ScriptedDraws none({});
    EXPECT_EQ(engine.CallSupportText(Selection(HexPos(1, 1), {1})),
              "Selected hex does not contain valid units to call support");
    EXPECT_EQ(engine.CallSupportText(Selection(HexPos(2, 2), {1})),
              "No valid leader or vehicle has been selected to call support");
    EXPECT_EQ(engine.CallSupportText(Selection(HexPos(3, 3), {1})),
              "No valid leader or vehicle has been selected to call support");
    EXPECT_EQ(engine.CallSupportText(Selection(HexPos(4, 4), {1})), "");
    EXPECT_EQ(engine.At(4, 4, 1).Spent(), 8);
    // The radio car calls; the first leader able to act still spends.
    EXPECT_EQ(engine.CallSupportText(Selection(HexPos(5, 5), {1, 3})), "");
    // The lieutenant is the third counter of the stack and the second one selected. The 8 points
    // fall on him and not on the car in position 1.
    EXPECT_EQ(engine.At(5, 5, 3).Spent(), 8);
    // The lieutenant has already paid 8 for his call and still counts as the caller. The leader is
    // matched by the id of his unit, so the captain's id fails for the same selection.
    EXPECT_TRUE(engine.IsSupportCallerLeader(Selection(HexPos(4, 4), {1}), engine.Unit("lieutenant")->Id()));
    EXPECT_FALSE(engine.IsSupportCallerLeader(Selection(HexPos(4, 4), {1}), engine.Unit("captain")->Id()));
    EXPECT_FALSE(engine.IsSupportCallerLeader(Selection(HexPos(2, 2), {1}), engine.Unit("lieutenant")->Id()))
        << "no radio";
}

TEST_F(CommandRules, FindSupportCallerScansRowByRowFromTheStartAndWraps)
{
    engine.Build(OpenMap(4, 3));
    engine.Put(2, 0, "lieutenant radio");
    engine.Put(1, 2, "team radiocar carradio");
    engine.Put(3, 1, "eleader radio");  // the other side
    // On a map 4 wide and 3 high, the scan from (3, 0) goes through row 1, passes over the enemy
    // at (3, 1) and stops at (1, 2). From (2, 2) it runs off the last row and begins again at (0,
    // 0). The starting hex itself is looked at first, and one off the map means a scan from the
    // beginning.
    const struct
    {
        HexPos start;
        HexPos found;
        int position;
    } rows[] = {
        {HexPos(3, 0), HexPos(1, 2), 2},
        {HexPos(2, 0), HexPos(2, 0), 1},
        {HexPos(2, 2), HexPos(2, 0), 1},
        {HexPos(-1, -1), HexPos(2, 0), 1},
    };
    ScriptedDraws none({});
    for (const auto& row : rows)
    {
        // A copy, because the call overwrites the start with the hex it found.
        HexPos start = row.start;
        Selection caller;
        EXPECT_TRUE(engine.FindSupportCaller(start, caller));
        EXPECT_EQ(start, row.found);
        EXPECT_EQ(caller, Selection(row.found, {row.position}));
    }
    engine.Put(2, 0, "lieutenant");
    engine.Put(1, 2, "team");
    HexPos start(1, 1);
    // The selection goes in filled to show that a failed search empties it, while the start keeps
    // its value.
    Selection caller(HexPos(0, 0), {1});
    EXPECT_FALSE(engine.FindSupportCaller(start, caller));
    EXPECT_EQ(start, HexPos(1, 1));
    EXPECT_TRUE(caller.IsEmpty());
}

// --- Scatter walks ---------------------------------------------------------------------------------

// The number of draws a walk makes: one for staying and one per on-map
// neighbour, each step. Measured on the walk's own generator, with none
// allowed from the program-wide one.
TEST_F(CommandRules, RandomWalkDrawsFromItsOwnGeneratorOncePerCandidate)
{
    SeedRandom(77);
    // The seed of the generator is its whole position in the sequence. Advancing a second
    // generator from the same seed and comparing the two counts the draws without touching the
    // walk.
    const std::uint32_t before = static_cast<RandomSC&>(engine.WalkGenerator()).Seed();
    HexPos hex(5, 5);
    {
        ScriptedDraws none({});
        engine.RandomWalk(hex, 1);
    }
    // At (5, 5) all six neighbours are on the map, and staying is the seventh candidate, so one
    // step takes seven draws.
    RandomSC expected(before);
    for (int i = 0; i < 7; ++i)
        expected.Next();
    EXPECT_EQ(static_cast<RandomSC&>(engine.WalkGenerator()).Seed(), expected.Seed());
    EXPECT_LE(HexDistance(5, 5, hex.x, hex.y), 1);

    // In a corner only the on-map neighbours are candidates.
    engine.Build(OpenMap(10, 10));
    HexPos corner(0, 0);
    const std::uint32_t start = static_cast<RandomSC&>(engine.WalkGenerator()).Seed();
    {
        ScriptedDraws none({});
        engine.RandomWalk(corner, 1);
    }
    // Starts at 1 for the candidate of staying put, which exists in every hex.
    int onMap = 1;
    // The sides are single bits, so shifting left goes from one to the next, from Up round to UpL.
    for (int side = Direction::Up; side <= Direction::UpL; side <<= 1)
    {
        int nx = 0, ny = 0;
        onMap += engine.Neighbour(Direction(side), 0, 0, nx, ny) ? 1 : 0;
    }
    RandomSC corner_expected(start);
    for (int i = 0; i < onMap; ++i)
        corner_expected.Next();
    EXPECT_EQ(static_cast<RandomSC&>(engine.WalkGenerator()).Seed(), corner_expected.Seed());
    EXPECT_TRUE(engine.Contains(corner.x, corner.y));
}

TEST_F(CommandRules, RandomWalkRepeatsAfterSeedRandomAndStaysWithinItsSteps)
{
    // Seeding the program-wide generator also restarts the one used for walks; without that the
    // second scatter would go on from where the first had stopped.
    SeedRandom(1234);
    HexPos first(5, 5);
    engine.ScatterByLeader(first, engine.Unit("captain"));  // 2 + 2 steps
    SeedRandom(1234);
    HexPos second(5, 5);
    engine.ScatterByLeader(second, engine.Unit("captain"));
    EXPECT_EQ(first, second);
    // The captain's rating of 2 plus the fixed 2 makes four steps, and each step moves one hex at
    // most.
    EXPECT_LE(HexDistance(5, 5, first.x, first.y), 4);

    HexPos off(-1, -1);
    engine.RandomWalk(off, 3);
    EXPECT_EQ(off, HexPos(-1, -1)) << "a hex off the map stays";
}

TEST_F(CommandRules, ScatterFromCallerTakesTheCallersRating)
{
    // Far from the edges every step of the walk has seven candidates, so
    // its steps can be counted by the draws of its generator.
    engine.Build(OpenMap(30, 30));
    // Returns the number of steps in one scatter. It notes the generator's seed, lets the walk
    // run, then advances a copy until the seeds agree, and divides the draws by seven. The longest
    // walk expected, ten steps from (15, 15), cannot reach an edge of the map, so the divisor
    // holds throughout.
    const auto walked = [&](HexPos caller) {
        HexPos target(15, 15);
        // Must be made before the scatter runs, as it has to start from the seed the walk starts
        // from.
        RandomSC counted(static_cast<RandomSC&>(engine.WalkGenerator()).Seed());
        const std::uint32_t after = [&] {
            engine.ScatterFromCaller(target, caller);
            return static_cast<RandomSC&>(engine.WalkGenerator()).Seed();
        }();
        int draws = 0;
        // The bound ends the loop if the seeds never meet; the step count returned then cannot
        // match any of the expected values.
        while (counted.Seed() != after && draws < 1000)
        {
            counted.Next();
            ++draws;
        }
        EXPECT_EQ(draws % 7, 0);
        return draws / 7;
    };
    SeedRandom(9);
    engine.Put(12, 12, "lieutenant radio.s");  // rating 3; the radio set up
    EXPECT_EQ(walked(HexPos(12, 12)), 3);
    engine.Put(12, 12, "lieutenant radio");    // no set-up radio, but it sees the target
    EXPECT_EQ(walked(HexPos(12, 12)), 3);
    engine.Put(12, 12, "team radio");          // nobody there can call
    EXPECT_EQ(walked(HexPos(12, 12)), 10);
    EXPECT_EQ(walked(HexPos(-1, -1)), 5) << "no caller hex";
    // A caller who cannot see the target adds five steps.
    engine.SetVisibility(2);
    engine.Put(12, 12, "lieutenant radio");
    EXPECT_EQ(walked(HexPos(12, 12)), 8);
}

TEST_F(CommandRules, AnUnseenIndirectTargetDriftsAmongHexesTheFirerCannotSee)
{
    // Trees in column 4 hide what lies behind them from the mortar at (0, 5).
    std::vector<std::string> rows(10, std::string(10, ' '));
    for (int y = 0; y < 10; ++y)
        rows[static_cast<std::size_t>(y)][4] = 'f';
    engine.Build(assaulttest::MapText(rows));
    engine.Put(0, 5, "team mortar");
    engine.Put(7, 5, "eteam");
    // The mortar itself is selected, not the team in front of it.
    const Selection mortar(HexPos(0, 5), {2});
    // The drift is random, so the test does not expect a certain hex. It checks, over twenty
    // seeds, the limits that every drift has to keep.
    for (std::uint32_t seed = 1; seed <= 20; ++seed)
    {
        SeedRandom(seed);
        HexPos target(7, 5);
        // The drift may not take anything from the program-wide generator, just like the walks
        // above.
        ScriptedDraws none({});
        engine.CheckSupportTarget(target, mortar);
        EXPECT_LE(HexDistance(0, 5, target.x, target.y), 7) << "no farther than it was";
        EXPECT_GE(HexDistance(0, 5, target.x, target.y), 2) << "not inside the minimum range";
        EXPECT_FALSE(engine.CanSee(0, 5, target.x, target.y, 0)) << "stays out of sight";
    }
    // A target the firer sees stays.
    HexPos seen(2, 5);
    // This hex lies in front of the trees, in view of the mortar, so it must come back unchanged.
    engine.CheckSupportTarget(seen, mortar);
    EXPECT_EQ(seen, HexPos(2, 5));
}

} // namespace

// --- State of the layers and bad parameters ------------------------------------------------

namespace
{

// What the three layers hold between calls, put in place on a small battle:
// an assault in preparation, a trip fire pending with a raised trigger
// count, a mine attack pending, the enemy-vehicle flags, a refusal text.
void DirtyTheLayers(CommandEngine& engine)
{
    engine.Build(OpenMap(5, 5));
    engine.Put(2, 1, "team");
    engine.Put(2, 2, "eteam");
    // ASSERT returns from this helper only, and the test that called it goes on. These checks make
    // sure that each piece of state is really there, since otherwise ExpectForgotten would pass
    // for nothing.
    ASSERT_EQ(engine.AssaultText(Selection(HexPos(2, 1), {1}), HexPos(2, 2)), "");
    engine.Put(0, 0, "truck");
    engine.Put(2, 4, "etripflare team");
    // The flags are not kept up to date by Put; the truck placed above counts as an enemy vehicle
    // for side 1 once this has run.
    engine.CheckEnemyVehicles();
    ASSERT_TRUE(engine.EnemyVehiclePresent(1));
    SeedRandom(3);
    ASSERT_TRUE(engine.FindTripFire(HexPos(2, 4)));
    ASSERT_GT(engine.TriggerCount(), 1);
    engine.SetHexFlags(2, 4, HexApMine);
    bool triggered = false;
    // Whether a mine goes off is a matter of chance, so the check is repeated until it does, up to
    // a hundred times.
    for (int i = 0; i < 100 && !triggered; ++i)
        triggered = engine.CheckMineAttack(Selection(HexPos(2, 4), {2}));
    ASSERT_TRUE(triggered);
    int rallied = 0;
    // There is nobody to rally beside the truck. The refusal is wanted here, because its text
    // stays behind as the command message.
    engine.RallyText(Selection(HexPos(0, 0), {1}), rallied);
    ASSERT_FALSE(engine.CommandMessage() == String(""));
}

void ExpectForgotten(const CommandEngine& engine)
{
    EXPECT_FALSE(engine.IsPrepared());
    EXPECT_EQ(engine.AttackStrength(), 0);
    EXPECT_DOUBLE_EQ(engine.DefenceValue(), 0.0);
    EXPECT_EQ(engine.AssaultMessage(), String(""));
    EXPECT_FALSE(engine.IsPending());
    // The trigger count rests at 1, not at 0, unlike the other numbers checked here.
    EXPECT_EQ(engine.TriggerCount(), 1);
    EXPECT_EQ(engine.TripTarget(), HexPos());
    EXPECT_FALSE(engine.IsMinePending());
    EXPECT_FALSE(engine.EnemyVehiclePresent(0));
    EXPECT_FALSE(engine.EnemyVehiclePresent(1));
    EXPECT_EQ(engine.CommandMessage(), String(""));
}

} // namespace

TEST(CommandLayers, TheirStateIsForgottenByEveryChainStepAndRead)
{
    // Each row is a separate way into a new or loaded game. The reads get an empty stream and
    // their results are ignored: the old state must go even when there is nothing to read.
    const struct
    {
        const char* name;
        std::function<void(CommandEngine&)> step;
    } rows[] = {
        {"reset", [](CommandEngine& e) { e.Reset(); }},
        {"start of a scenario", [](CommandEngine& e) {
             std::istringstream nothing("");
             e.StartScenario(nothing, 0);
         }},
        {"read of a scenario", [](CommandEngine& e) {
             std::istringstream nothing("");
             e.ReadScenarioFile(nothing, true);
         }},
        {"read of a battle", [](CommandEngine& e) {
             std::istringstream nothing("");
             e.ReadBattleFile(nothing);
         }},
        {"load of the map", [](CommandEngine& e) { e.Load(); }},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A new engine for each row, so that nothing but the step of that row can have cleared the
        // state.
        CommandEngine engine;
        DirtyTheLayers(engine);
        row.step(engine);
        ExpectForgotten(engine);
    }
}

// Every divisor the three layers meet may be 0 in a parameter file: nothing
// divides by it, nothing becomes NaN, nothing is lost below 0.
TEST(CommandLayers, AZeroParameterBlockBreaksNothing)
{
    const struct
    {
        const char* name;
        std::vector<int> zeroed;  // empty: every parameter but what moving needs
    } rows[] = {
        {"hard vehicle armour", {Parameters::HardVehicleArmorValue}},
        {"vehicle infantry value", {Parameters::VehicleInfantryValue}},
        {"infantry assault value", {Parameters::InfantryAssaultValue}},
        {"vehicle fire factor", {Parameters::VehicleFireFactor}},
        {"maximum stacking", {Parameters::MaximumStacking}},
        {"rest", {Parameters::Rest, Parameters::Rest + 1}},
        {"every parameter", {}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        CommandEngine engine;
        engine.Build(OpenMap(6, 6));
        if (row.zeroed.empty())
        {
            // Everything goes to 0 first, and then only what a step into the next hex needs is put
            // back: the allowance, the terrain costs and the ground modifiers for infantry and
            // tracked units. The assault could otherwise be refused before any of the divisions is
            // reached.
            for (int i = 0; i < Parameters::ValueCount; ++i)
                engine.SetParameter(i, 0);
            // Units must still be able to step into the defending hex.
            engine.SetParameter(Parameters::InfantryAllowance, 24);
            for (int t = 0; t < TerrainTypeCount; ++t)
            {
                engine.SetParameter(Parameters::InfantryTerrainCost + t, 1);
                engine.SetParameter(Parameters::TrackedTerrainCost + t, 1);
            }
            for (int g = 0; g < GroundConditionCount; ++g)
            {
                engine.SetParameter(Parameters::InfantryMoveModifier + g, 100);
                engine.SetParameter(Parameters::TrackedMoveModifier + g, 100);
            }
        }
        for (int index : row.zeroed)
            engine.SetParameter(index, 0);
        // Counts the assaults that were really fought. The check at the end wants all ten, so a
        // row cannot pass just because its assaults were refused.
        int resolved = 0;
        for (std::uint32_t seed = 1; seed <= 10; ++seed)
        {
            SeedRandom(seed);
            engine.Put(2, 1, "team apc team");
            engine.Put(2, 2, "eteam etankette esection etank");
            const String prepared = engine.AssaultText(Selection(HexPos(2, 1), {1, 2}), HexPos(2, 2));
            // Checked even when the assault is refused, because the values may have been worked
            // out by then. A division by 0 in floating point does not stop the program but gives
            // an infinity or NaN, and isfinite rejects both.
            EXPECT_TRUE(std::isfinite(engine.AttackValue()));
            EXPECT_TRUE(std::isfinite(engine.DefenceValue()));
            if (prepared == String(""))
            {
                ++resolved;
                const std::string text = engine.ResolveText().c_str();
                // The result is either a plain "X" or losses with a slash between them. A minus
                // sign in it would mean a loss below 0.
                EXPECT_TRUE(text == "X" || text.find('/') != std::string::npos) << text;
                EXPECT_EQ(text.find('-'), std::string::npos) << "no negative loss: " << text;
            }
            // Goes over the whole map and not just the two hexes of the assault, since survivors
            // may have moved.
            for (int x = 0; x < 6; ++x)
                for (int y = 0; y < 6; ++y)
                    for (const ListNode<Counter>* n = engine.StackAt(x, y).First(); n; n = n->next)
                        EXPECT_GE(n->value.Strength(), 0);

            engine.Put(4, 4, "team truck");
            engine.Put(4, 1, "eteam emg eatgun");
            engine.SetHexFlags(4, 4, HexApMine | HexTankMine);
            // Has to follow Put, so that the flags include the truck just placed before trip fire
            // is looked for.
            engine.CheckEnemyVehicles();
            // Both the mine attack and the trip fire may fail to happen for a given seed. The text
            // is then not checked, and the spread keeps its 0.
            if (engine.CheckMineAttack(Selection(HexPos(4, 4), {1, 2})))
            {
                EXPECT_FALSE(engine.MineAttackText(Selection(HexPos(4, 4), {1, 2})) == String(""));
            }
            int spread = 0;
            if (engine.FindTripFire(HexPos(4, 4)))
                engine.ExecutePending(spread);
            EXPECT_GE(spread, 0);

            // Every condition starts below 100, so rest has something to add. The check after the
            // rally is for the upper limit only.
            engine.Put(0, 5, "lieutenant%60 team.p%70 rifle%40");
            List<HexPos> hexes;
            engine.PhaseRecovery(hexes, true);
            int rallied = 0;
            engine.RallyText(Selection(HexPos(0, 5), {1}), rallied);
            for (const ListNode<Counter>* n = engine.StackAt(0, 5).First(); n; n = n->next)
                EXPECT_LE(n->value.Condition(), 100);
        }
        EXPECT_EQ(resolved, 10) << engine.AssaultMessage().c_str();
    }
}
