// The phase-start work of the scenario layer on small fixtures: cleanup of
// lit hexes, smoke and zones, gas clearing and spreading with their draws,
// timed weapons, the command report, the "Next Stack" walk, formation
// centres, units by id and parachute arrivals.

#include "AssaultTestEngine.h"
#include "TargetDraws.h"

#include "Column.h"
#include "CompoundItem.h"
#include "GameNames.h"
#include "Reinforcement.h"
#include "ReinforcementGroup.h"
#include "SupportEntry.h"
#include "Withdrawal.h"
#include "Zone.h"

#include "BattleFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using target_test::Draw;
using target_test::ScriptedDraws;

namespace
{

// The assault layers' test data with a timed charge for each side and a
// parachute vehicle for side 0.
class FlowEngine : public assaulttest::Engine<Column>
{
public:
    // These ids must match the numbers given to the added weapons and the vehicle in the order
    // text that the constructor builds, since ById finds the items by them.
    static constexpr int OwnTimeBomb = 35;
    static constexpr int EnemyTimeBomb = 121;
    static constexpr int Chute = 48;

    // The new table rows go at the end of the weapon and vehicle texts and the order text names
    // them, so the tables are read first, then the order, then the map, and Load comes last. The
    // checks are EXPECT because ASSERT returns from the function, which a constructor does not
    // allow.
    explicit FlowEngine(const std::string& mapText = assaulttest::OpenMap(6, 5))
    {
        using battle_fixtures::Replaced;
        const std::string weapons = std::string(assaulttest::WeaponsText) + "0 6 0 2097152 0 1 TimeBomb\nCharge\n";
        const std::string vehicles = std::string(assaulttest::VehiclesText) + "0 1 10 0 1 6 512 0 0 0 Chute\n";
        // The replacement keeps the anchor line and puts the new entries right behind it, so the
        // charge and the vehicle land among the entries of side 0. The next one does the same for
        // the other side behind weapon 120.
        std::string order = Replaced(assaulttest::OrderText, "V 47 4 APC\n", "V 47 4 APC\nW 35 1 TimeBomb\nV 48 4 Chute\n");
        order = Replaced(order, "W 120 1 Projector\n", "W 120 1 Projector\nW 121 1 TimeBomb\n");
        std::istringstream loads(assaulttest::LoadsText), w(weapons), v(vehicles), o(order), m(mapText);
        Order().ReadDataFiles(loads, w, v);
        EXPECT_TRUE(Order().Read(o));
        EXPECT_TRUE(Map::Read(m));
        EXPECT_TRUE(Load());
        SetParameter(static_cast<int>(Parameters::TerrainElevations) + TerrainTrees, 20);
        SetSide(0);
    }

    UnitItem* ById(int id) const
    {
        // The downcast is unchecked, so the id must belong to a unit and not to a formation.
        return static_cast<UnitItem*>(const_cast<OrderOfBattle&>(Order()).FindById(id));
    }

    // Runs the phase start of the side to move and returns its report text. The arrival, release
    // and withdrawal lists are dropped; hexes receives the hexes to redraw, and a test that reuses
    // the list clears it first.
    String Begin(List<HexPos>& hexes)
    {
        List<ArrivalNotice> arrivals;
        List<int> releases, withdrawals;
        return BeginPhase(arrivals, releases, withdrawals, hexes);
    }
};

bool Holds(const List<HexPos>& hexes, int x, int y)
{
    return hexes.Find(HexPos(x, y)) != nullptr;
}

// The special charge of the edition, set for one test.
struct ChargeEdition
{
    // The nations and the word are set through free functions, outside the engine, so they would
    // outlast the test. The destructor empties both again, which means the object has to live as
    // long as reports are being checked.
    ChargeEdition(int nationality, const char* word)
    {
        SetSpecialChargeNations({nationality});
        SetSpecialChargeWord(word);
    }
    ~ChargeEdition()
    {
        SetSpecialChargeNations({});
        SetSpecialChargeWord("");
    }
};

}  // namespace

TEST(ScenarioPhase, CleanupClearsEveryLightButOnlyTheMovingSidesSmokeAndZones)
{
    FlowEngine e;
    e.SetHexFlags(1, 1, HexLit);
    e.SetHexFlags(2, 2, HexLitInfrared);
    // Smoke is stored as the side that laid it, with -1 for none. The fixture has side 0 to move,
    // so the smoke of side 0 at (3, 3) goes and that of side 1 at (4, 4) stays.
    e.SetSmoke(3, 3, 0);
    e.SetSmoke(4, 4, 1);
    e.Zones().Append(Zone{0, 1, 1, 2});
    e.Zones().Append(Zone{1, 4, 4, 3});
    // The script is empty because no hex holds gas, so there is nothing to draw for.
    ScriptedDraws none({});
    List<HexPos> hexes;
    EXPECT_STREQ(e.Begin(hexes), "");
    EXPECT_FALSE(e.HasHexFlags(1, 1, HexLit | HexLitInfrared));
    EXPECT_FALSE(e.HasHexFlags(2, 2, HexLit | HexLitInfrared));
    EXPECT_EQ(e.Smoke(3, 3), -1);
    EXPECT_EQ(e.Smoke(4, 4), 1);
    // ASSERT, because the next line dereferences the first node.
    ASSERT_EQ(e.Zones().Count(), 1);
    EXPECT_EQ(e.Zones().First()->value.side, 1);
    EXPECT_TRUE(Holds(hexes, 1, 1));
    EXPECT_TRUE(Holds(hexes, 2, 2));
    EXPECT_TRUE(Holds(hexes, 3, 3));
    // Smoke that stays is no change, so its hex is not reported.
    EXPECT_FALSE(Holds(hexes, 4, 4));
}

TEST(ScenarioPhase, AdvancingThePhaseExpiresTheZonesOfTheSideNowToMove)
{
    // Every machine advances the phase, so the zones go out everywhere; a
    // battle that is over keeps them.
    for (const bool over : {false, true})
    {
        SCOPED_TRACE(over ? "past the last turn" : "the next phase");
        FlowEngine e;
        e.SetTurnNumber(3);
        e.SetActualLastTurn(over ? 3 : 5);
        // Starting from the side that moves second makes the advance end the turn: from turn 3 it
        // goes on to turn 4 when the last turn is 5, but is refused when the last turn is 3.
        e.SetSide(OtherSide(e.FirstSide()));
        e.Zones().Append(Zone{0, 1, 1, 2});
        e.Zones().Append(Zone{1, 4, 4, 3});
        e.Zones().Append(Zone{0, 2, 3, 1});
        ScriptedDraws none({});
        EXPECT_EQ(e.AdvancePhase(), !over);
        if (over)
        {
            EXPECT_EQ(e.Zones().Count(), 3);
            continue;
        }
        const int moving = e.Side();
        // Two zones belong to side 0 and one to side 1, so 3 - 2 = 1 is left when side 0 comes to
        // move and 3 - 1 = 2 when side 1 does.
        ASSERT_EQ(e.Zones().Count(), moving == 0 ? 1 : 2);
        for (const ListNode<Zone>* n = e.Zones().First(); n; n = n->next)
            EXPECT_NE(n->value.side, moving);
    }
}

TEST(ScenarioPhase, GasDrawsOncePerHexToClearThenOncePerLowerNeighbourToSpread)
{
    // (2, 1) lies a level above the gas hex (2, 2): the gas never climbs
    // to it and draws nothing for it.
    FlowEngine e(assaulttest::MapText(std::vector<std::string>(5, "     "),
                                      {"00000", "00100", "00000", "00000", "00000"}));
    e.SetParameter(Parameters::GasClear, 0);
    e.SetParameter(Parameters::GasSpread, 50);
    e.SetHexFlags(2, 2, HexGas);
    // A draw succeeds when the parameter is above 100 times the draw. Clearing at 0 > 0 fails, so
    // the gas stays; spreading at 50 passes for 0.1 and 0.2 and fails for 0.5, 0.9 and 0.99. The
    // neighbours go clockwise from Up, which is skipped here as the higher hex. The script holds
    // nothing for the newly gassed hexes: they are not expected to spread further in the same
    // phase start.
    ScriptedDraws draws({{"clear (2,2): 0 is never above", 0.0},
                         {"spread UpR (3,2)", 0.1},
                         {"spread DnR (3,3)", 0.9},
                         {"spread Dn (2,3)", 0.2},
                         {"spread DnL (1,3)", 0.5},
                         {"spread UpL (1,2)", 0.99}});
    List<HexPos> hexes;
    e.Begin(hexes);
    draws.ExpectUsedUp();
    EXPECT_TRUE(e.HasHexFlags(2, 2, HexGas));
    EXPECT_TRUE(e.HasHexFlags(3, 2, HexGas));
    EXPECT_TRUE(e.HasHexFlags(2, 3, HexGas));
    EXPECT_FALSE(e.HasHexFlags(3, 3, HexGas));
    EXPECT_FALSE(e.HasHexFlags(1, 3, HexGas));  // 50 > 50 fails
    EXPECT_FALSE(e.HasHexFlags(2, 1, HexGas));
    EXPECT_TRUE(Holds(hexes, 3, 2));
    EXPECT_TRUE(Holds(hexes, 2, 3));
    // The source hex had gas before and after, so it is not listed as changed.
    EXPECT_FALSE(Holds(hexes, 2, 2));
}

TEST(ScenarioPhase, AHexCanClearAndBeGassedAgainInOnePhaseStart)
{
    FlowEngine e(assaulttest::MapText(std::vector<std::string>(5, "     "),
                                      {"00000", "00100", "00000", "00000", "00000"}));
    e.SetParameter(Parameters::GasClear, 50);
    e.SetParameter(Parameters::GasSpread, 50);
    e.SetHexFlags(2, 2, HexGas);
    e.SetHexFlags(3, 2, HexGas);
    // Spreading from (3, 2): Up, UpR, DnR, Dn, DnL (the cleared (2, 2));
    // UpL is (2, 1), higher.
    ScriptedDraws draws({{"clear (2,2)", 0.1},
                         {"clear (3,2)", 0.9},
                         {"spread Up (3,1)", 0.9},
                         {"spread UpR (4,1)", 0.9},
                         {"spread DnR (4,2)", 0.9},
                         {"spread Dn (3,3)", 0.9},
                         {"spread DnL (2,2)", 0.0}});
    List<HexPos> hexes;
    e.Begin(hexes);
    draws.ExpectUsedUp();
    EXPECT_TRUE(e.HasHexFlags(2, 2, HexGas));
    EXPECT_TRUE(e.HasHexFlags(3, 2, HexGas));
    // The hex is reported although its flag ends as it began.
    EXPECT_TRUE(Holds(hexes, 2, 2));
}

TEST(ScenarioPhase, TimedWeaponsCountDownOnlyInTheirOwnSidesPhaseStarts)
{
    FlowEngine e;
    // Puts one timed weapon alone in a hex, so the timer helper below can read it as the first
    // counter of the stack.
    auto put = [&](int x, int y, int id, int timer, bool armed) {
        Counter c(e.ById(id));
        c.SetTimer(timer);
        c.SetStatus(Counter::Hidden);  // as the spotting update leaves them: no other change

        if (armed)
            c.SetStatus2(Counter::TimerArmed);
        e.StackAt(x, y).Append(c);
    };
    // The four cases are an armed timer that runs from 2 to 1, an armed one already at 0 that must
    // not go below it, an unarmed one that stays at 3, and an armed one of the other side that has
    // to wait for its own phase start.
    put(0, 0, FlowEngine::OwnTimeBomb, 2, true);
    put(1, 0, FlowEngine::OwnTimeBomb, 0, true);
    put(2, 0, FlowEngine::OwnTimeBomb, 3, false);
    put(4, 4, FlowEngine::EnemyTimeBomb, 2, true);
    auto timer = [&](int x, int y) { return e.StackAt(x, y).First()->value.Timer(); };

    ScriptedDraws none({});
    List<HexPos> hexes;
    e.Begin(hexes);
    EXPECT_EQ(timer(0, 0), 1);
    EXPECT_EQ(timer(1, 0), 0);
    EXPECT_EQ(timer(2, 0), 3);
    EXPECT_EQ(timer(4, 4), 2);
    EXPECT_TRUE(Holds(hexes, 0, 0));
    // A timer that stays at 0 changes nothing, so its hex is not reported.
    EXPECT_FALSE(Holds(hexes, 1, 0));
    EXPECT_FALSE(Holds(hexes, 4, 4));

    e.SetSide(1);
    // Emptied so that the last check sees the hexes of the second phase start alone.
    hexes.Clear();
    e.Begin(hexes);
    EXPECT_EQ(timer(0, 0), 1);
    EXPECT_EQ(timer(4, 4), 1);
    EXPECT_TRUE(Holds(hexes, 4, 4));
}

TEST(ScenarioPhase, ReportShowsSupportAndArrivalsAlwaysAndTheLimitsOnTurnOneOrOnRequest)
{
    FlowEngine e;
    const int republican = e.Unit("captain")->Nationality();
    // The charge nationality is taken from a unit of side 0, which is why the charge limit shows
    // for side 0 and not for side 1.
    ChargeEdition edition(republican, "Wild");
    SupportEntry entry;
    entry.unit = e.Unit("mortar");
    // With -1 the support is not yet available: the report says on turn one that it exists and is
    // silent about it later. The value 2 set further down makes it available.
    entry.callState = -1;
    e.Support().Append(entry);
    ReinforcementGroup group;
    group.counters.Append(e.MakeCounter("team"));
    e.ArrivedList(0).Append(group);
    Withdrawal withdrawal;
    withdrawal.organisation = e.Unit("team")->Parent();
    e.Withdrawals().Append(withdrawal);
    e.SetSmokeAllowance(0, 2);
    e.SetIlluminationAllowance(0, 1);
    e.SetChemicalAllowance(0, 4);
    // Given to side 1 on purpose: it must be absent from the limits of side 0 and be the single
    // line of side 1 at the end.
    e.SetMineAllowance(1, 5);
    e.SetSpecialChargeAllowance(3);

    const std::string limits = "This scenario has Withdrawals\n"
                               "This scenario has a Smoke Limit of 2\n"
                               "This scenario has an Illumination Limit of 1\n"
                               "This scenario has a Chemical Limit of 4\n"
                               "This scenario has a Wild Limit of 3\n";
    // The limits appear without being requested because the battle is still on turn one.
    EXPECT_EQ(std::string(e.StatusReport(false).c_str()),
              "Support exists in this scenario\n*** Reinforcements have arrived ***\n" + limits);

    e.SetTurnNumber(2);
    EXPECT_EQ(std::string(e.StatusReport(false).c_str()), "*** Reinforcements have arrived ***\n");
    e.Support().First()->value.callState = 2;
    EXPECT_EQ(std::string(e.StatusReport(false).c_str()),
              " *** Support is available ***\n*** Reinforcements have arrived ***\n");
    EXPECT_EQ(std::string(e.StatusReport(true).c_str()),
              " *** Support is available ***\n*** Reinforcements have arrived ***\n" + limits);
    // Support without calls left is not announced, even though its call state still says
    // available.
    e.Support().First()->value.callsLeft = 0;
    EXPECT_EQ(std::string(e.StatusReport(false).c_str()), "*** Reinforcements have arrived ***\n");

    // The other side: its own limits, no charge (the edition's first
    // charge nationality is on side 0), nothing of side 0's schedules.
    e.SetSide(1);
    EXPECT_EQ(std::string(e.StatusReport(true).c_str()), "This scenario has a Mine Limit of 5\n");
}

TEST(ScenarioPhase, NextStackInMoveModeOffersUnitsThatHaveNotMoved)
{
    FlowEngine e;
    e.Put(0, 1, "team$3 squad");
    e.Put(1, 2, "eteam");
    e.Put(2, 3, "captain rifle");
    e.Put(3, 0, "truck section");
    // The number after the dollar sign marks a counter that has spent movement. This stack is
    // therefore never offered, and the one at (0, 1) is offered for its squad alone. The enemy
    // team at (1, 2) is passed over too.
    e.Put(4, 4, "team$1");

    HexPos hex;
    bool found = false;
    e.NextUnitHex(hex, Scenario::NextUnitCanMove, nullptr, found);
    EXPECT_TRUE(found);
    EXPECT_EQ(hex, HexPos(0, 1));
    e.NextUnitHex(hex, Scenario::NextUnitCanMove, nullptr, found);
    // The walk goes column by column: (2, 3) comes before (3, 0) although its row is lower on the
    // map.
    EXPECT_EQ(hex, HexPos(2, 3));
    // An odd starting value, to show that a walk that finds nothing writes -1 into the position as
    // well as resetting the hex.
    int position = -5;
    e.NextUnitHex(hex, Scenario::NextUnitCanMove, nullptr, found);
    EXPECT_EQ(hex, HexPos(3, 0));
    e.NextUnitHex(hex, Scenario::NextUnitCanMove, &position, found);
    // The truck is offered; the section it carries is not.
    EXPECT_FALSE(found);
    EXPECT_EQ(hex, HexPos());
    EXPECT_EQ(position, -1);
    // The walk starts again at the first hex.
    e.NextUnitHex(hex, Scenario::NextUnitCanMove, &position, found);
    EXPECT_TRUE(found);
    EXPECT_EQ(hex, HexPos(0, 1));
    EXPECT_EQ(position, 1);  // 0-based: the squad below the spent team
}

TEST(ScenarioPhase, NextStackWithAPositionGoesOnInTheSameHex)
{
    FlowEngine e;
    e.Put(1, 1, "team section");
    e.Put(3, 3, "squad");
    HexPos hex;
    bool found = false;
    int position = -1;
    e.NextUnitHex(hex, Scenario::NextUnitCanMove, &position, found);
    EXPECT_EQ(hex, HexPos(1, 1));
    EXPECT_EQ(position, 0);
    e.NextUnitHex(hex, Scenario::NextUnitCanMove, &position, found);
    EXPECT_EQ(hex, HexPos(1, 1));
    EXPECT_EQ(position, 1);
    // Both counters of (1, 1) have been offered, so the walk moves on to the next hex and the
    // position starts again at 0.
    e.NextUnitHex(hex, Scenario::NextUnitCanMove, &position, found);
    EXPECT_EQ(hex, HexPos(3, 3));
    EXPECT_EQ(position, 0);

    // Without a position the walk leaves the hex at once; a phase advance
    // starts it again.
    e.AdvancePhase();
    EXPECT_EQ(e.UnitCursor(), HexPos());
    // The advance handed the move to the other side, while the stacks here belong to side 0.
    e.SetSide(0);
    e.NextUnitHex(hex, Scenario::NextUnitCanMove, nullptr, found);
    EXPECT_EQ(hex, HexPos(1, 1));
    e.NextUnitHex(hex, Scenario::NextUnitCanMove, nullptr, found);
    EXPECT_EQ(hex, HexPos(3, 3));
}

TEST(ScenarioPhase, NextStackInFireModeOffersWeaponsWithAVisibleEnemyInRange)
{
    FlowEngine e(assaulttest::OpenMap(14, 5));
    e.Put(1, 1, "section mg");
    e.Put(12, 4, "squad rifle");  // ten or more hexes from the enemy
    e.Put(3, 1, "eteam");
    HexPos hex;
    bool found = false;
    int position = -1;
    e.NextUnitHex(hex, Scenario::NextUnitCanFire, &position, found);
    EXPECT_TRUE(found);
    EXPECT_EQ(hex, HexPos(1, 1));
    // The section on top is not offered in this mode; the machine gun below it is, at 0-based
    // position 1.
    EXPECT_EQ(position, 1);
    e.NextUnitHex(hex, Scenario::NextUnitCanFire, &position, found);
    EXPECT_FALSE(found);
    EXPECT_EQ(hex, HexPos());

    // A hidden enemy under fog of war is no target.
    e.fog[1] = true;
    e.At(3, 1, 1).SetStatus(Counter::Hidden);
    // The failed call before this one set the walk back to the start, so (1, 1) is examined again
    // and is now refused because its target is hidden.
    e.NextUnitHex(hex, Scenario::NextUnitCanFire, &position, found);
    EXPECT_FALSE(found);
}

TEST(ScenarioPhase, FormationCentreAveragesItsShownHexesAndScheduledEntries)
{
    FlowEngine e;
    const Item* first = e.Unit("team")->Parent();  // First Platoon: team, section
    e.Put(0, 0, "team");
    e.Put(4, 2, "section");
    e.Put(2, 4, "squad");  // Second Platoon

    HexPos centre;
    e.FormationCentre(centre, nullptr);
    // The hexes (0, 0), (4, 2) and (2, 4) sum to (6, 6), and a third of that is (2, 2). First
    // Platoon alone has the first two, giving (4, 2) / 2 = (2, 1).
    EXPECT_EQ(centre, HexPos(2, 2));
    e.FormationCentre(centre, first);
    EXPECT_EQ(centre, HexPos(2, 1));

    // Each scheduled counter of the formation counts its group's entry hex;
    // an entry off the map counts for nothing.
    Reinforcement r;
    r.counters.Append(e.MakeCounter("lieutenant"));
    r.counters.Append(e.MakeCounter("sergeant"));
    r.entry = HexPos(4, 4);
    e.Reinforcements().Append(r);
    r.entry = HexPos(-1, -1);
    e.Reinforcements().Append(r);
    e.FormationCentre(centre, first);
    // Two counters entering at (4, 4) join (0, 0) and (4, 2): the sum (12, 10) over 4 gives 3 and
    // 2.5, cut down to (3, 2). Counting the group once would give (2, 2) instead.
    EXPECT_EQ(centre, HexPos(3, 2));

    // Without a formation a centre that shows units gives way to its first
    // neighbour that does not.
    e.Put(2, 2, "major");
    e.FormationCentre(centre, nullptr);
    EXPECT_EQ(centre, HexPos(2, 1));

    e.FormationCentre(centre, e.Unit("corporal")->Parent());
    // A formation with nothing on the map or scheduled yields the default position, unlike the
    // whole empty map, which yields (0, 0).
    EXPECT_EQ(centre, HexPos());
}

TEST(ScenarioPhase, EmptyMapCentresAtTheCornerAndUnknownIdsFallBackToIt)
{
    FlowEngine e;
    HexPos centre(3, 3);
    e.FormationCentre(centre, nullptr);
    EXPECT_EQ(centre, HexPos(0, 0));
    // The id has no counter on the map yet, so the search falls back to the centre of the map's
    // units; once the unit is placed, the same id finds its hex.
    e.FindUnitHex(centre, 7);
    EXPECT_EQ(centre, HexPos(0, 0));
    e.Put(3, 2, "captain team");
    e.FindUnitHex(centre, 7);
    EXPECT_EQ(centre, HexPos(3, 2));
    e.FindUnitHex(centre, 999);
    EXPECT_EQ(centre, HexPos(3, 1));  // the centre (3, 2) shows units
}

TEST(ScenarioPhase, ParachuteArrivalsAreAGroupLedByAParachuteVehicle)
{
    FlowEngine e;
    EXPECT_FALSE(e.HasParachuteArrivals());
    ReinforcementGroup trucks;
    trucks.counters.Append(e.MakeCounter("truck"));
    trucks.counters.Append(Counter(e.ById(FlowEngine::Chute)));
    e.ArrivedList(0).Append(trucks);
    // The parachute vehicle is second in this group, and the first counter decides.
    EXPECT_FALSE(e.HasParachuteArrivals());
    ReinforcementGroup chutes;
    chutes.counters.Append(Counter(e.ById(FlowEngine::Chute)));
    chutes.counters.Append(e.MakeCounter("team"));
    e.ArrivedList(0).Append(chutes);
    // The later group qualifies although the one before it does not, so the search covers more
    // than the first group of the list.
    EXPECT_TRUE(e.HasParachuteArrivals());
    e.SetSide(1);
    // The arrivals looked at are those of the side to move, and side 1 has none.
    EXPECT_FALSE(e.HasParachuteArrivals());
}

TEST(ScenarioPhase, StatusTextIsTheTurnAndTheGround)
{
    FlowEngine e;
    e.SetGround(2);
    // The turn part is compared with Text() itself, so the test fixes the joining and the ground
    // wording but not the format of the turn.
    EXPECT_EQ(std::string(e.StatusText().c_str()), std::string(e.Text().c_str()) + ", Mud Conditions");
}
