// Assault tests: the refusals of the preparation, the prepared values, and
// resolutions with their retreats, surrenders, advances and riders, on a
// small open map with scripted draws. Each resolution row lists the draws of
// the program-wide generator it consumes, in order.

#include "AssaultTestEngine.h"
#include "TargetDraws.h"

#include "GameNames.h"
#include "HexGeometry.h"

#include <gtest/gtest.h>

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

// The defending hex and the attacking hex above it.
constexpr HexPos kDefender(3, 3);
constexpr HexPos kAttacker(3, 2);

// Fixture of the assault tests. A test starts with its own engine on an open 8 x 8 map, puts
// counters in kAttacker and kDefender, and reads the prepared values or resolves with scripted
// draws. Tests that loop over rows build the map again for each row.
class AssaultRules : public ::testing::Test
{
protected:
    void SetUp() override { engine.Build(OpenMap(8, 8)); }
    // SetSpecialChargeNations is a free function, so what it sets does not go away with the
    // engine. Clearing it keeps a test that names a charging nation from changing the tests after
    // it.
    void TearDown() override { SetSpecialChargeNations({}); }

    // Searches the whole map and not just the attackers' hex, because after a resolution the
    // attackers may have advanced.
    bool AnyAssaulting() const
    {
        for (int x = 0; x < engine.Width(); ++x)
            for (int y = 0; y < engine.Height(); ++y)
                for (const ListNode<Counter>* n = engine.StackAt(x, y).First(); n; n = n->next)
                    if (n->value.HasStatus(Counter::Assaulting))
                        return true;
        return false;
    }

    // Puts the attackers and the defenders in their hexes and prepares the
    // assault of the attackers' top counter: the refusal, empty when ready.
    String Prepare(const char* attackers, const char* defenders)
    {
        engine.Put(kAttacker.x, kAttacker.y, attackers);
        engine.Put(kDefender.x, kDefender.y, defenders);
        // Positions in a stack count from 1. Just the first counter is selected, so units and
        // weapons listed after it stand in the hex unselected; a test that needs more calls
        // AssaultText itself.
        return engine.AssaultText(Selection(kAttacker, {1}), kDefender);
    }

    // Resolves the prepared assault with the draws of the parts, in order;
    // every one of them must be drawn.
    String ResolveWith(std::initializer_list<std::vector<Draw>> parts)
    {
        // The order of the parts is the order in which the resolution draws, so a part in the
        // wrong place feeds its numbers to another step.
        ScriptedDraws draws(target_test::Join(parts));
        return engine.ResolveText();
    }

    Engine<Command> engine;
};

// --- Preparation ------------------------------------------------------------------------

TEST_F(AssaultRules, EveryRefusalOfThePreparationUndoesIt)
{
    // A leading e in a name puts the counter on the enemy side. The movement row is the edge of an
    // allowance of 24: 17 spent leaves 7, less than the 8 points an assault costs.
    const struct
    {
        const char* name;
        const char* attackers;
        std::vector<int> selected;
        const char* defenders;
        // kAttacker except in the row that needs a gap: (3, 0) is three hexes above the target.
        HexPos from;
        const char* text;
    } rows[] = {
        {"empty target", "team", {1}, "", kAttacker, "No enemy units in target hex"},
        {"own target", "team", {1}, "section", kAttacker, "No enemy units in target hex"},
        {"only weapons defend", "team", {1}, "erifle", kAttacker, "No valid defending units in target hex"},
        {"attackers of the other side", "eteam", {1}, "eteam", kAttacker, "Cannot assault using units from other side"},
        {"nothing selected", "team", {}, "eteam", kAttacker, "No attacking units have been selected"},
        {"not adjacent", "team", {1}, "eteam", HexPos(3, 0), "Cannot assault from non-adjacent hex"},
        {"towed gun", "team atgun", {1, 2}, "eteam", kAttacker, "Towed guns cannot be used in assault"},
        {"fixed gun", "team fixedgun", {1, 2}, "eteam", kAttacker, "Fixed weapons cannot be used in assault"},
        {"civilians", "team.v", {1}, "eteam", kAttacker, "Civilians cannot assault"},
        {"prisoners", "team eteam", {1, 2}, "eteam", kAttacker, "Captured units cannot assault"},
        {"fixed unit", "team.f", {1}, "eteam", kAttacker, "Fixed unit cannot assault"},
        {"pinned", "team.p", {1}, "eteam", kAttacker, "Pinned units cannot assault"},
        {"demoralised after a good one", "team section.m", {1, 2}, "eteam", kAttacker,
         "Demoralized units cannot assault"},
        {"flying", "heli", {1}, "eteam", kAttacker, "Flying vehicles cannot overfly or assault enemy units"},
        {"riders outside", "tankette team", {1}, "eteam", kAttacker, "Vehicles with external riders cannot assault"},
        {"immobile", "tank.i", {1}, "eteam", kAttacker, "Units cannot make move into defending hex"},
        {"two thirds spent", "team$17", {1}, "eteam", kAttacker,
         "Unit does not have enough Movement Points to assault"},
        {"a weapon without its unit", "team rifle", {2}, "eteam", kAttacker, "No attacking units have been selected"},
        {"vehicles against vehicles", "tank", {1}, "etank", kAttacker, "Vehicles cannot assault other vehicles"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Nothing of the row before may remain: AnyAssaulting looks at every hex, so a leftover
        // mark anywhere would count.
        engine.Build(OpenMap(8, 8));
        engine.Put(row.from.x, row.from.y, row.attackers);
        engine.Put(kDefender.x, kDefender.y, row.defenders);
        // The empty script states that a preparation draws nothing. It also covers the ResolveText
        // that ends the row, which must return before any draw.
        ScriptedDraws none({});
        // One unfit counter refuses the whole selection: the team listed before the demoralised
        // section could assault alone.
        EXPECT_EQ(engine.AssaultText(Selection(row.from, row.selected), kDefender), row.text);
        EXPECT_FALSE(engine.IsPrepared());
        EXPECT_FALSE(AnyAssaulting());
        EXPECT_EQ(engine.ResolveText(), "") << "nothing to resolve";
    }
}

// This refusal has a lasting effect although no assault is prepared: the side's spotted value for
// the target rises to at least 1.
TEST_F(AssaultRules, VehiclesAgainstVehiclesLeaveTheHexSpotted)
{
    engine.Put(kAttacker.x, kAttacker.y, "tank");
    engine.Put(kDefender.x, kDefender.y, "etank");
    engine.SetSpotted(0, kDefender.x, kDefender.y, 0);
    EXPECT_EQ(engine.AssaultText(Selection(kAttacker, {1}), kDefender), "Vehicles cannot assault other vehicles");
    EXPECT_EQ(engine.SpottedValue(0, kDefender.x, kDefender.y), 1);
    // A value the side already has stays.
    engine.SetSpotted(0, kDefender.x, kDefender.y, 2);
    // The tanks have not moved, so the same refusal runs again. It sets a minimum and does not
    // assign: 0 became 1, but 2 stays 2.
    engine.AssaultText(Selection(kAttacker, {1}), kDefender);
    EXPECT_EQ(engine.SpottedValue(0, kDefender.x, kDefender.y), 2);
}

TEST_F(AssaultRules, TwoThirdsOfTheAllowanceMayBeSpentBeforeAnAssault)
{
    // 16 is the last value that passes: with the 8 points of the assault the team reaches its
    // allowance of 24 exactly.
    engine.Put(kAttacker.x, kAttacker.y, "team$16");
    engine.Put(kDefender.x, kDefender.y, "eteam");
    EXPECT_EQ(engine.AssaultText(Selection(kAttacker, {1}), kDefender), "");
    EXPECT_TRUE(engine.At(kAttacker.x, kAttacker.y, 1).HasStatus(Counter::Assaulting));
}

// Checks the numbers a preparation stores for the resolution, one kind of attacker per row against
// the same defending team. The base is a team of 10 men worth 20 each, 200. Disruption halves it,
// a charge or higher ground doubles it, and strength and men stay at 10. A leader counts as one
// more man: 11 x 20 = 220.
TEST_F(AssaultRules, PreparedValuesByKindOfAttacker)
{
    const struct
    {
        const char* name;
        const char* attackers;
        std::vector<int> selected;
        // A digit of the map's level text, written into the attackers' hex alone.
        char attackerLevel;
        // Weapons add to the value but not to strength or men: the rifle and the machinegun bring
        // 200 to 203.
        double value;
        int strength;
        int men;
        int morale;
        int lowest;
        int shock;
    } rows[] = {
        {"a team: men x IAV", "team", {1}, '0', 200, 10, 10, 4, 4, 0},
        {"disrupted: half", "team.x", {1}, '0', 100, 10, 10, 3, 3, 0},
        {"charging: double", "team.c", {1}, '0', 400, 10, 10, 4, 4, 0},
        {"from higher ground: double", "team", {1}, '1', 400, 10, 10, 4, 4, 0},
        {"a team with its rifle and machinegun", "team rifle mg", {1, 2, 3}, '0', 203, 10, 10, 4, 4, 0},
        {"a heavy tank: VIV x IAV x (a - 4) / HVAV", "tank", {1}, '0', 300, 16, 0, 4, 4, 3},
        {"the tank's own weapon counts once", "tank carmg", {1, 2}, '0', 302, 16, 0, 4, 4, 3},
        {"the same without selecting it", "tank carmg", {1}, '0', 302, 16, 0, 4, 4, 3},
        {"a truck: crew, no armour", "truck team", {1, 2}, '0', 0, 0, 0, 4, 6, 0},
        {"a better leader raises morale by one", "major team", {1, 2}, '0', 220, 11, 11, 5, 5, 0},
        {"an equal leader does not", "captain team", {1, 2}, '0', 220, 11, 11, 4, 4, 0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::vector<std::string> levels(8, std::string(8, '0'));
        // The level text is a list of rows, so y comes before x.
        levels[static_cast<std::size_t>(kAttacker.y)][static_cast<std::size_t>(kAttacker.x)] = row.attackerLevel;
        engine.Build(MapText(std::vector<std::string>(8, std::string(8, ' ')), levels));
        engine.Put(kAttacker.x, kAttacker.y, row.attackers);
        engine.Put(kDefender.x, kDefender.y, "eteam");
        ScriptedDraws none({});
        const String text = engine.AssaultText(Selection(kAttacker, row.selected), kDefender);
        // Strength 0 marks a row that is refused. No values are prepared then, and the row's other
        // numbers are not compared.
        if (row.strength == 0)
        {
            EXPECT_EQ(text, "No attacking units have been selected");
            continue;
        }
        EXPECT_EQ(text, "");
        EXPECT_DOUBLE_EQ(engine.AttackValue(), row.value);
        EXPECT_EQ(engine.AttackStrength(), row.strength);
        EXPECT_EQ(engine.AttackerMen(), row.men);
        EXPECT_EQ(engine.AttackerMorale(), row.morale);
        EXPECT_EQ(engine.AttackerLowestMorale(), row.lowest);
        EXPECT_EQ(engine.ArmourShock(), row.shock);
        // The defending team is the same in every row and stays on level 0, so its four numbers
        // must not change with the attackers.
        EXPECT_DOUBLE_EQ(engine.DefenceValue(), 200);
        EXPECT_EQ(engine.DefenceStrength(), 10);
        EXPECT_EQ(engine.DefenderMen(), 10);
        EXPECT_EQ(engine.DefenderMorale(), 4);
        // Dropping the prepared assault must also take away the marks that the preparation put on
        // the counters.
        engine.Reset(false);
        EXPECT_FALSE(AnyAssaulting());
    }
}

// The section is of the attackers' side and stands among the defenders as three prisoners. They
// count as captives and stay out of men and strength: 10 of the team and 1 leader give 11, and 11
// x 20 = 220.
TEST_F(AssaultRules, DefendersCountTheirLeaderAndHoldPrisoners)
{
    ASSERT_EQ(Prepare("team", "eteam eleader section=3 etank.d"), "");
    EXPECT_DOUBLE_EQ(engine.DefenceValue(), 220);
    EXPECT_EQ(engine.DefenceStrength(), 11) << "the wreck takes no part";
    EXPECT_EQ(engine.DefenderMen(), 11);
    EXPECT_EQ(engine.Captives(), 3);
    EXPECT_EQ(engine.DefenderMorale(), 4);
}

// Asks for the values of single vehicles with no assault prepared. The horse's 20 is 4 x 5, from
// the team that follows it in the stack. That team is counter 5, so the positions asked for go
// from 4 to 6.
TEST_F(AssaultRules, VehicleAssaultValues)
{
    engine.Put(1, 1, "tank tankette truck horse team=5 heli tank.i");
    const List<Counter>& stack = engine.StackAt(1, 1);
    EXPECT_EQ(engine.VehicleAssaultValue(stack.FindNth(1)), 300);
    EXPECT_EQ(engine.VehicleAssaultValue(stack.FindNth(2)), 50);
    EXPECT_EQ(engine.VehicleAssaultValue(stack.FindNth(3)), 0) << "armour below 5";
    EXPECT_EQ(engine.VehicleAssaultValue(stack.FindNth(4)), 20) << "4 x the strength it carries";
    EXPECT_EQ(engine.VehicleAssaultValue(stack.FindNth(6)), 8);
    EXPECT_EQ(engine.VehicleAssaultValue(stack.FindNth(7)), 0) << "immobile";
    // Without a hard armour value the vehicle terms are 0, never a division.
    engine.SetParameter(Parameters::HardVehicleArmorValue, 0);
    // The same tank gave 300 above; its value and its strength both drop to 0.
    EXPECT_EQ(engine.VehicleAssaultValue(stack.FindNth(1)), 0);
    EXPECT_EQ(engine.AssaultStrength(stack.FindNth(1)->value), 0);
}

// --- Resolution ------------------------------------------------------------------------------

// The draws of one side's loss roll and its hit roll, each two fractions.
std::vector<Draw> Rolls(const char* what, double lossC, double lossD, double hitC, double hitD)
{
    // The first fraction places a result between its least and greatest value. The second rounds
    // it, up if the part after the point is greater than the draw. With a range of 0.48 to 4.8, a
    // 0.5 gives 2.64; 0.64 is not above 0.9, so 2 remains. A 0.99 therefore rounds down in these
    // scripts.
    return {{what, lossC}, {what, lossD}, {what, hitC}, {what, hitD}};
}
// The four draws of an assigned loss: share, rounding, hit, rounding.
std::vector<Draw> Share(const char* what, double share, double round = 0.5, double hit = 0.5, double hitRound = 0.5)
{
    // A unit's loss is share x 2 x the side's loss x its strength / the side's strength, so a
    // share of 0.5 is the even case. The four draws are taken even when the side's loss is 0, and
    // a script must still list them.
    return {{what, share}, {what, round}, {what, hit}, {what, hitRound}};
}
// The defend loss is 0, and the script ends after the shares: no hold die is drawn, and nobody
// retreats or advances.
TEST_F(AssaultRules, AttackersWhoLoseMenAgainstUnhurtDefendersStopPinned)
{
    ASSERT_EQ(Prepare("team", "eteam.h"), "");
    const String text = ResolveWith({
        // Attack loss of 200: 0.48 + 0.5 x 4.32 = 2.64, rounded down; no hit.
        Rolls("attack", 0.5, 0.9, 0.0, 0.9),
        // The team: 0.75 x 2 x 2 x 10 / 10 = 3 men.
        Share("attacking team", 0.75),
        // Defend loss of 200: 0.24, rounded down to 0.
        Rolls("defence", 0.0, 0.99, 0.0, 0.99),
        Share("defending team", 0.5),
    });
    // Men lost by the attackers, then by the defenders.
    EXPECT_EQ(text, "3/0");
    const Counter& team = engine.At(kAttacker.x, kAttacker.y, 1);
    EXPECT_EQ(team.Strength(), 7);
    EXPECT_EQ(team.Spent(), 8) << "a third of the allowance";
    EXPECT_TRUE(team.HasStatus(Counter::Pinned));
    EXPECT_TRUE(team.HasStatus(Counter::OnGround));
    const Counter& enemy = engine.At(kDefender.x, kDefender.y, 1);
    EXPECT_EQ(enemy.Strength(), 10);
    EXPECT_FALSE(enemy.HasStatus(Counter::Hidden)) << "revealed";
    EXPECT_TRUE(enemy.HasStatus(Counter::UnderFire));
    EXPECT_TRUE(enemy.HasStatus(Counter::OnGround));
    EXPECT_FALSE(AnyAssaulting());
    EXPECT_FALSE(engine.IsPrepared());
}

// Against heavy armour the attackers first have to pass a die that must not exceed half their
// morale: 4 / 2 = 2, and 3 is too much. This is the single draw in the script, so neither side
// rolls losses, yet the attackers pay for the assault and end pinned.
TEST_F(AssaultRules, HeavyArmourMayShockTheAttackIntoFailing)
{
    ASSERT_EQ(Prepare("team", "eteam etank"), "");
    const String text = ResolveWith({{Die("shock: half of 4 is below 3", 3)}});
    // The X stands in place of the two loss counts.
    EXPECT_EQ(text, "X");
    const Counter& team = engine.At(kAttacker.x, kAttacker.y, 1);
    EXPECT_TRUE(team.HasStatus(Counter::Pinned));
    EXPECT_TRUE(team.HasStatus(Counter::OnGround));
    EXPECT_EQ(team.Spent(), 8);
    EXPECT_FALSE(AnyAssaulting());
}

// The other side of the edge: a 2 passes and the usual rolls follow. The defence value is 500, 200
// for the team and 300 for the tank.
TEST_F(AssaultRules, AnAttackThatStandsTheShockGoesIn)
{
    ASSERT_EQ(Prepare("team", "eteam etank"), "");
    const String text = ResolveWith({
        {Die("shock: half of 4 is at least 2", 2)},
        // Attack loss of 500: 1.2 down to 1; hit of 2500: 1.5 down to 1.
        Rolls("attack", 0.0, 0.99, 0.0, 0.99),
        Share("attacking team", 0.0, 0.5, 0.0),
        Rolls("defence", 0.0, 0.99, 0.0, 0.99),
        // The tank: more armour than hard armour takes no share; no hit,
        // so no immobilisation draw.
        Share("defending team", 0.5),
        Share("tank", 0.5),
    });
    EXPECT_EQ(text, "0/0");
}

// Follows a won assault through losses, hold dice, choice of a retreat hex and advance. The
// retreat prefers the neighbour farthest from the attackers. DnR, Dn and DnL are all 2 away, so
// each later one draws to replace the choice so far: 0.9 keeps DnR, 0.1 changes it to DnL.
TEST_F(AssaultRules, BeatenDefendersRetreatFromTheEnemyAndTheAttackersAdvance)
{
    ASSERT_EQ(Prepare("team", "eteam"), "");
    const String text = ResolveWith({
        Rolls("attack", 0.0, 0.99, 0.0, 0.99),
        Share("attacking team", 0.5),
        // Defend loss: 0.24 + 0.5 x 2.16 = 1.32, down to 1.
        Rolls("defence", 0.5, 0.99, 0.0, 0.99),
        // 0.75 x 2 x 1 x 10 / 10 = 1.5: the half beats 0.25, 2 men.
        Share("defending team", 0.75, 0.25),
        {Die("hold: morale 4 below 5", 5), Die("hold: attacker morale 4 not below 4", 4)},
        // Neighbours Up (the attackers), UpR (1 from them), DnR (2: taken),
        // Dn (2: stays with 0.9), DnL (2: replaces with 0.1), UpL (1).
        {{"retreat tie Dn", 0.9}, {"retreat tie DnL", 0.1}},
    });
    EXPECT_EQ(text, "0/2");
    const HexPos retreat = NeighbourHex(kDefender.x, kDefender.y, Direction(Direction::DnL));
    EXPECT_EQ(engine.Describe(retreat.x, retreat.y), "eteam=8");
    EXPECT_TRUE(engine.At(retreat.x, retreat.y, 1).HasStatus(Counter::Demoralized));
    // Retreating does not hide the team: the attackers' side has it spotted in its new hex.
    EXPECT_EQ(engine.SpottedValue(0, retreat.x, retreat.y), 2);
    EXPECT_EQ(engine.Describe(kDefender.x, kDefender.y), "team=10");
    EXPECT_FALSE(engine.At(kDefender.x, kDefender.y, 1).HasStatus(Counter::Pinned)) << "no pin after an advance";
    EXPECT_EQ(engine.Describe(kAttacker.x, kAttacker.y), "");
    EXPECT_FALSE(AnyAssaulting());
}

// A die equal to the morale holds. It is drawn although no man falls: the defend loss is 1, but
// the team's part is 0.25 x 2 x 1 x 10 / 10 = 0.5, which 0.9 rounds down to 0. The attackers'
// morale is not tried once the defenders stay.
TEST_F(AssaultRules, DefendersWhoHoldKeepTheHex)
{
    ASSERT_EQ(Prepare("team", "eteam"), "");
    const String text = ResolveWith({
        Rolls("attack", 0.0, 0.99, 0.0, 0.99),
        Share("attacking team", 0.5),
        Rolls("defence", 0.5, 0.99, 0.0, 0.99),
        Share("defending team", 0.25, 0.9),
        {Die("hold: morale 4 at least 4", 4)},
    });
    EXPECT_EQ(text, "0/0");
    EXPECT_EQ(engine.Describe(kDefender.x, kDefender.y), "eteam=10");
    EXPECT_TRUE(engine.At(kAttacker.x, kAttacker.y, 1).HasStatus(Counter::Pinned));
}

// With every way out closed, the result depends on each defender's state. The steady team becomes
// demoralised, while the section, demoralised from the start, is removed.
TEST_F(AssaultRules, DefendersWithNowhereToGoAreDemoralisedOrDieAsChargers)
{
    SetSpecialChargeNations({NationalityFromName("Nationalist")});
    // Directions are single bits, so the shift steps through the five neighbours from UpR round to
    // UpL. Up is left out because the attackers stand there.
    for (int side = Direction::UpR; side <= Direction::UpL; side <<= 1)
    {
        const HexPos n = NeighbourHex(kDefender.x, kDefender.y, Direction(side));
        engine.SetHexFlags(n.x, n.y, HexImpassable);
    }
    ASSERT_EQ(Prepare("team", "eteam esection.m"), "");
    const String text = ResolveWith({
        Rolls("attack", 0.0, 0.99, 0.0, 0.99),
        Share("attacking team", 0.5),
        Rolls("defence", 0.5, 0.99, 0.0, 0.99),
        Share("defending team", 0.0),
        Share("defending section", 0.0),
        {Die("hold: morale 4 below 6", 6), Die("hold: attacker morale 4 not below 1", 1)},
    });
    // The section's men are missing from the count: they die for want of a retreat and not from
    // the rolled losses.
    EXPECT_EQ(text, "0/0");
    EXPECT_EQ(engine.Describe(kDefender.x, kDefender.y), "eteam=10") << "the demoralised charger dies";
    EXPECT_TRUE(engine.At(kDefender.x, kDefender.y, 1).HasStatus(Counter::Demoralized));
    // The attackers passed their die, but the team still holds the hex.
    EXPECT_EQ(engine.Describe(kAttacker.x, kAttacker.y), "team=10") << "no advance";
    EXPECT_TRUE(engine.At(kAttacker.x, kAttacker.y, 1).HasStatus(Counter::Pinned));
}

// The defence value is the tankette's 50 alone; the truck and the carried infantry add nothing.
// The two vehicles take four draws each and the infantry none.
TEST_F(AssaultRules, OnlyTheRidersOfADefendingVehicleDieWithIt)
{
    // The tankette carries a team outside; the truck behind it carries its
    // own section, which the riders' fate must not reach.
    ASSERT_EQ(Prepare("team", "etankette eteam etruck esection"), "");
    EXPECT_DOUBLE_EQ(engine.DefenceValue(), 50);
    const String text = ResolveWith({
        Rolls("attack", 0.0, 0.99, 0.0, 0.99),
        Share("attacking team", 0.5),
        Rolls("defence", 0.0, 0.99, 0.0, 0.99),
        Share("tankette", 0.5),
        Share("truck", 0.5),
    });
    EXPECT_EQ(text, "0/10");
    EXPECT_EQ(engine.Describe(kDefender.x, kDefender.y), "etankette=3 etruck=2 esection=6");
}

// Just the apc is selected, so the truck and its section are bystanders. The team aboard the
// wrecked apc takes a draw of its own, multiplied by 11, one more than its 10 men, so that
// rounding down can give anything from 0 to 10: 5.5 becomes 5.
TEST_F(AssaultRules, ADestroyedAttackingCarrierTakesOnlyItsOwnCargo)
{
    ASSERT_EQ(Prepare("apc team truck section", "eteam"), "");
    EXPECT_DOUBLE_EQ(engine.AttackValue(), 66);
    EXPECT_EQ(engine.AttackStrength(), 5);
    const String text = ResolveWith({
        // Attack loss of 200: 4.8 down to 4.
        Rolls("attack", 1.0 - 1e-9, 0.99, 0.0, 0.99),
        // 0.5 x 2 x 4 x 5 / 5 x 0.25 x (24 / 12) = 2 hits.
        Share("carrier", 0.5),
        {{"carrier immobilised? no", 0.5}},
        {{"its team loses 0.5 x 11 = 5", 0.5}},
        Rolls("defence", 0.0, 0.99, 0.0, 0.99),
        Share("defending team", 0.5),
    });
    EXPECT_EQ(text, "7/0") << "the crew of 2 and 5 men";
    // The wreck goes to the end of the stack and the others move up: the team is now 1, the truck
    // 2 and the section 3.
    EXPECT_EQ(engine.Describe(kAttacker.x, kAttacker.y), "team=5 truck=2 section=6 apc=0(wreck)");
    EXPECT_TRUE(engine.At(kAttacker.x, kAttacker.y, 1).HasStatus(Counter::Demoralized));
    EXPECT_FALSE(engine.At(kAttacker.x, kAttacker.y, 3).HasStatus(Counter::Demoralized));
}

// With this option the defend loss is rolled twice and averaged: 2.4 goes down to 2, 1.32 to 1,
// and 3 / 2 = 1.5 needs a rounding draw. The hit is rolled once, after that, so Rolls does not
// fit. The team then loses 0.5 x 2 x 1 x 10 / 10 = 1 man.
TEST_F(AssaultRules, OptionalAssaultResultsAverageTwoDefendLosses)
{
    engine.SetOptionFlags(RuleOptionalAssaultResults);
    ASSERT_EQ(Prepare("team", "eteam"), "");
    const String text = ResolveWith({
        Rolls("attack", 0.0, 0.99, 0.0, 0.99),
        Share("attacking team", 0.5),
        // 2 and 1: an odd sum draws for the rounding (0.9: down to 1).
        {{"defend loss", 1.0 - 1e-9}, {"", 0.99}, {"second defend loss", 0.5}, {"", 0.99}, {"rounding", 0.9}},
        {{"hit", 0.0}, {"", 0.99}},
        Share("defending team", 0.5, 0.9),
        {Die("hold", 1)},
    });
    EXPECT_EQ(text, "0/1");
}

} // namespace
