// The referee against the small battle: a Republican squad with a rifle and
// its leader at (1, 1), a Nationalist squad with a mortar and its leader at
// (4, 3). Each table holds honest changes beside doctored ones; each row is
// judged as a receiver would, and what is allowed is applied and told.

#include "BattleFixtures.h"
#include "Control.h"
#include "GameNames.h"
#include "HexContentsPayload.h"
#include "HexGeometry.h"
#include "HexStack.h"
#include "Parameters.h"
#include "Random.h"
#include "Referee.h"
#include "UnitItem.h"
#include "Zone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using battle_fixtures::InstallBattleData;
using battle_fixtures::Replaced;
using battle_fixtures::TempGameFolder;

using Change = std::function<void(Control&)>;

// The battle with its rule parameters open to a table.
class RefereeEngine : public Control
{
public:
    void SetParameter(int index, int value)
    {
        m_parameters.SetValue(index, value);
        TerrainChanged();
    }
    void SetTerrain(HexPos hex, int terrain)
    {
        HexAt(hex.x, hex.y).terrain = terrain;
        TerrainChanged();
    }
};

class RefereeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallBattleData(m_folder);
        SetSeedProvider([] { return 0x5eed5eedu; });
        SeedRandom(4242);
        // The engine reads the data files of the game folder as it is built.
        engine = std::make_unique<RefereeEngine>();
        std::istringstream scenario(Replaced(battle_fixtures::BasicScenario(), "test.par\n", "\n"));
        ASSERT_TRUE(engine->StartScenario(scenario, 0)) << engine->ReadError().c_str();
        moving = engine->Side();
        const HexPos republican(1, 1), nationalist(4, 3);
        const bool republicansMove = SideOfHex(republican) == moving;
        own = republicansMove ? republican : nationalist;
        enemy = republicansMove ? nationalist : republican;
        ASSERT_EQ(SideOfHex(enemy), 1 - moving);
        sender.id = 7;
        sender.side = moving;
        sender.commandsSide = true;
        sender.commands = [](const UnitItem&) { return true; };
        sender.roleChecked = true;
        sender.checked = true;
        referee = std::make_unique<Referee>(*engine);
        referee->PhaseBegins();
    }
    void TearDown() override { SetSeedProvider(nullptr); }

    int SideOfHex(HexPos hex) const
    {
        const ListNode<Counter>* first = engine->StackAt(hex.x, hex.y).First();
        return first ? SideOfNationality(first->value.GetItem()->Nationality()) : -1;
    }

    // The hex's contents as a message carries them after the change, which
    // is made on the battle and put back.
    std::string ContentsText(HexPos hex, const Change& change)
    {
        const List<Counter> stack = engine->StackAt(hex.x, hex.y);
        const std::uint32_t flags = engine->HexFlags(hex.x, hex.y);
        const int smoke = engine->Smoke(hex.x, hex.y);
        const int spotted[2] = {engine->SpottedValue(0, hex.x, hex.y), engine->SpottedValue(1, hex.x, hex.y)};
        if (change)
            change(*engine);
        std::ostringstream out;
        engine->WriteHexContents(out, hex.x, hex.y);
        engine->StackAt(hex.x, hex.y) = stack;
        engine->ClearHexFlags(hex.x, hex.y, ~std::uint32_t{0});
        engine->SetHexFlags(hex.x, hex.y, flags);
        engine->SetSmoke(hex.x, hex.y, smoke);
        engine->SetSpotted(0, hex.x, hex.y, spotted[0]);
        engine->SetSpotted(1, hex.x, hex.y, spotted[1]);
        return out.str();
    }

    HexContentsPayload Payload(HexPos hex, const std::string& text)
    {
        HexContentsPayload payload;
        std::istringstream in(text);
        EXPECT_TRUE(payload.Read(in, *engine, hex.x, hex.y));
        return payload;
    }

    // A message begins from the sender.
    void Begin(char letter)
    {
        if (const std::optional<Referee::Dropped> dropped = referee->MessageBegins(sender, letter))
            droppedHeld = dropped->letter;
    }

    // Hex contents ("g", "h" or "o") judged and, when allowed, applied and
    // told; null or the reason.
    const char* Contents(char letter, HexPos hex, const Change& change)
    {
        Begin(letter);
        const Referee::Contents kind = letter == 'h'   ? Referee::Contents::Replace
                                       : letter == 'o' ? Referee::Contents::Command
                                                       : Referee::Contents::Results;
        const std::string text = ContentsText(hex, change);
        const HexContentsPayload payload = Payload(hex, text);
        if (const char* why = referee->JudgeContents(sender, kind, payload, {}))
            return why;
        const List<Counter> before = engine->StackAt(hex.x, hex.y);
        const int points = engine->ObjectiveAt(hex.x, hex.y).points;
        std::istringstream in(text);
        EXPECT_TRUE(engine->ReadHexContents(in, hex.x, hex.y, kind == Referee::Contents::Replace));
        referee->ContentsApplied(sender, kind, hex, before, points);
        return nullptr;
    }

    // A move ("x") of the two hexes as the change leaves them.
    const char* Move(HexPos from, HexPos to, const Change& change)
    {
        Begin('x');
        const List<Counter> fromStack = engine->StackAt(from.x, from.y);
        const List<Counter> toStack = engine->StackAt(to.x, to.y);
        change(*engine);
        std::ostringstream first, second;
        engine->WriteHexContents(first, from.x, from.y);
        engine->WriteHexContents(second, to.x, to.y);
        engine->StackAt(from.x, from.y) = fromStack;
        engine->StackAt(to.x, to.y) = toStack;
        const HexContentsPayload a = Payload(from, first.str()), b = Payload(to, second.str());
        if (const char* why = referee->JudgeMove(sender, a, b))
            return why;
        const List<Counter> beforeFrom = engine->StackAt(from.x, from.y);
        std::istringstream inFrom(first.str());
        EXPECT_TRUE(engine->ReadHexContents(inFrom, from.x, from.y, false));
        const List<Counter> beforeTo = engine->StackAt(to.x, to.y);
        std::istringstream inTo(second.str());
        EXPECT_TRUE(engine->ReadHexContents(inTo, to.x, to.y, false));
        referee->ContentsApplied(sender, Referee::Contents::Command, from, beforeFrom, 0);
        referee->ContentsApplied(sender, Referee::Contents::Command, to, beforeTo, 0);
        return nullptr;
    }

    // The positions of the hex's counters.
    std::vector<int> AllOf(HexPos hex) const
    {
        std::vector<int> positions;
        for (int i = 1; i <= engine->StackAt(hex.x, hex.y).Count(); ++i)
            positions.push_back(i);
        return positions;
    }

    // A fire of the own hex's counters at the enemy's.
    const char* Fire()
    {
        Begin('f');
        return referee->FireAct(sender, AllOf(own), own, enemy);
    }

    // The enemy's squad brought next to the own hex, where the own hex's
    // counters may fire at it; the hex it stands in.
    HexPos BringEnemyNear()
    {
        for (int d = 0; d < 6; ++d)
        {
            int nx = 0, ny = 0;
            if (!engine->Neighbour(DirectionFromIndex(d), own.x, own.y, nx, ny) ||
                !engine->StackAt(nx, ny).IsEmpty())
                continue;
            engine->StackAt(nx, ny) = engine->StackAt(enemy.x, enemy.y);
            engine->StackAt(enemy.x, enemy.y).Clear();
            bool fires = false;
            for (ListNode<Counter>* n = engine->StackAt(own.x, own.y).First(); n; n = n->next)
                fires = fires || engine->WeaponCanFire(n, own, HexPos(nx, ny), false);
            if (fires)
            {
                enemy = HexPos(nx, ny);
                return enemy;
            }
            engine->StackAt(enemy.x, enemy.y) = engine->StackAt(nx, ny);
            engine->StackAt(nx, ny).Clear();
        }
        return HexPos(-1, -1);
    }

    // An empty hex next to the hex that the hex's counters may step into.
    HexPos StepFrom(HexPos hex, HexPos besides = HexPos(-1, -1))
    {
        for (int d = 0; d < 6; ++d)
        {
            int nx = 0, ny = 0;
            if (!engine->Neighbour(DirectionFromIndex(d), hex.x, hex.y, nx, ny) || !engine->StackAt(nx, ny).IsEmpty() ||
                HexPos(nx, ny) == besides)
                continue;
            const List<Counter> kept = engine->StackAt(hex.x, hex.y);
            Selection all(hex, AllOf(hex));
            const bool steps = engine->CanMoveUnits(HexPos(nx, ny), all);
            engine->StackAt(hex.x, hex.y) = kept;
            if (steps)
                return HexPos(nx, ny);
        }
        return HexPos(-1, -1);
    }

    // An empty hex next to the hex, the first in direction order.
    HexPos EmptyNeighbour(HexPos hex, HexPos besides = HexPos(-1, -1)) const
    {
        for (int d = 0; d < 6; ++d)
        {
            int nx = 0, ny = 0;
            if (engine->Neighbour(DirectionFromIndex(d), hex.x, hex.y, nx, ny) && engine->StackAt(nx, ny).IsEmpty() &&
                !(HexPos(nx, ny) == besides) && !(HexPos(nx, ny) == own) && !(HexPos(nx, ny) == enemy))
                return HexPos(nx, ny);
        }
        return HexPos(-1, -1);
    }

    static Change Strength(HexPos hex, int position, int delta)
    {
        return [=](Control& e)
        {
            Counter& c = e.StackAt(hex.x, hex.y).FindNth(position)->value;
            c.SetStrength(std::max(0, c.Strength() + delta));
        };
    }
    static Change Emptied(HexPos hex)
    {
        return [=](Control& e) { e.StackAt(hex.x, hex.y).Clear(); };
    }

    TempGameFolder m_folder{"referee"};
    std::unique_ptr<RefereeEngine> engine;
    std::unique_ptr<Referee> referee;
    Referee::Sender sender;
    int moving = 0;
    HexPos own, enemy;
    char droppedHeld = '\0';
};

// --- Acts: reach only from what the sender's units could do ------------------------------------------

TEST_F(RefereeTest, AnActReachesOnlyWhereTheSendersUnitsCouldActByTheRules)
{
    ASSERT_GE(BringEnemyNear().x, 0) << "the own squad may fire at a hex next to it";
    const HexPos far = HexPos(engine->Width() - 1, engine->Height() - 1);
    // A mine attack on the hex while mines lie there, which are taken up after.
    const auto minesUnder = [this](HexPos hex)
    {
        engine->SetHexFlags(hex.x, hex.y, HexApMine);
        Begin('l');
        const char* why = referee->MineAct(sender, hex);
        engine->ClearHexFlags(hex.x, hex.y, HexApMine);
        return why;
    };
    struct Row
    {
        const char* name;
        std::function<const char*()> act;
        const char* refusal; // null: allowed
    };
    const std::vector<Row> rows = {
        {"the own squad fires at the enemy beside it", [&] { return Fire(); }, nullptr},
        {"the enemy's own hex named as the firing hex at an empty hex",
         [&] { Begin('f'); return referee->FireAct(sender, AllOf(enemy), enemy, far); },
         "it fires with counters that cannot fire at its target"},
        {"a position its firing hex does not hold",
         [&] { Begin('f'); return referee->FireAct(sender, {9}, own, enemy); },
         "it fires with counters its firing hex does not hold"},
        {"mines that are not there", [&] { Begin('l'); return referee->MineAct(sender, own); },
         "it sets off mines that cannot attack its units"},
        {"mines under the enemy alone", [&] { return minesUnder(enemy); },
         "it sets off mines that cannot attack its units"},
        {"mines under its own squad", [&] { return minesUnder(own); }, nullptr},
        {"an assault with no unit of its side beside the hex",
         [&] { Begin('a'); return referee->AssaultAct(sender, far); },
         "no unit of its side stands beside the hex it assaults"},
        {"an assault on the enemy beside it", [&] { Begin('a'); return referee->AssaultAct(sender, enemy); },
         nullptr},
    };
    for (const Row& row : rows)
    {
        const char* why = row.act();
        if (row.refusal)
            EXPECT_STREQ(why, row.refusal) << row.name;
        else
            EXPECT_EQ(why, nullptr) << row.name << ": " << (why ? why : "");
    }
}

TEST_F(RefereeTest, AFiresResultsChangeTheHexesItReachesOnceAndOnlyUntilItsSendersNextMessage)
{
    ASSERT_GE(BringEnemyNear().x, 0);
    // With no fire, the enemy's squad loses nothing.
    EXPECT_STREQ(Contents('g', enemy, Strength(enemy, 1, -1)),
                 "it changes counters of the other side where its results do not reach");
    // The fire's results: the squad (worn already) loses a step, and gains none.
    Strength(enemy, 1, -2)(*engine);
    ASSERT_EQ(Fire(), nullptr);
    EXPECT_STREQ(Contents('g', enemy, Strength(enemy, 1, +1)),
                 "it gives counters of the other side what they did not have");
    EXPECT_EQ(Contents('g', enemy, Strength(enemy, 1, -1)), nullptr);
    // The hex it reached has had its results: it is not emptied after.
    EXPECT_STREQ(Contents('g', enemy, Emptied(enemy)),
                 "it changes counters of the other side where its results do not reach");
    // A new fire; a chat line ends its results before they come.
    ASSERT_EQ(Fire(), nullptr);
    Begin('c');
    EXPECT_STREQ(Contents('g', enemy, Emptied(enemy)),
                 "it changes counters of the other side where its results do not reach");
    // Smoke lies only where the results land.
    const HexPos empty = EmptyNeighbour(own);
    ASSERT_GE(empty.x, 0);
    const auto smoke = [](HexPos hex) { return [hex](Control& e) { e.SetSmoke(hex.x, hex.y, 0); }; };
    EXPECT_STREQ(Contents('g', empty, smoke(empty)), "it lays or lifts smoke where its results do not reach");
    ASSERT_EQ(Fire(), nullptr);
    EXPECT_EQ(Contents('g', enemy, smoke(enemy)), nullptr);
}

TEST_F(RefereeTest, AnAssaultChangesWhatASideHasSpottedBesideItsHexAndNoFarther)
{
    // Its attackers leave the hexes beside it and its defenders retreat
    // into them: what a side has spotted there changes with them.
    ASSERT_GE(BringEnemyNear().x, 0);
    const HexPos beside = EmptyNeighbour(enemy);
    HexPos farther(-1, -1);
    for (int x = 0; x < engine->Width() && farther.x < 0; ++x)
        for (int y = 0; y < engine->Height() && farther.x < 0; ++y)
            if (HexDistance(x, y, enemy.x, enemy.y) == 2 && HexDistance(x, y, own.x, own.y) > 1 &&
                engine->StackAt(x, y).IsEmpty())
                farther = HexPos(x, y);
    ASSERT_GE(beside.x, 0);
    ASSERT_GE(farther.x, 0);
    for (HexPos hex : {beside, farther})
        engine->SetSpotted(sender.side, hex.x, hex.y, 0);
    const auto seen = [this](HexPos hex) { return [this, hex](Control& e) { e.SetSpotted(sender.side, hex.x, hex.y, 2); }; };
    const char* const refused = "it changes what a side has spotted where its units and results do not reach";
    EXPECT_STREQ(Contents('g', beside, seen(beside)), refused);
    Begin('a');
    ASSERT_EQ(referee->AssaultAct(sender, enemy), nullptr);
    EXPECT_STREQ(Contents('g', farther, seen(farther)), refused);
    EXPECT_EQ(Contents('g', beside, seen(beside)), nullptr);
}

TEST_F(RefereeTest, AUnitItsResultsDestroyedWhereItStandsIsACasualtyAndALiveOneIsNot)
{
    ASSERT_GE(BringEnemyNear().x, 0);
    ASSERT_EQ(Fire(), nullptr);
    // The squad is left in its hex as a destroyed counter of no strength.
    const Change destroyed = [this](Control& e)
    {
        Counter& c = e.StackAt(enemy.x, enemy.y).First()->value;
        c.SetStrength(0);
        c.SetStatus(Counter::Destroyed);
    };
    ASSERT_EQ(Contents('g', enemy, destroyed), nullptr);
    const List<Counter>& stack = engine->StackAt(enemy.x, enemy.y);
    ASSERT_GE(stack.Count(), 2);
    const Counter squad = stack.First()->value;
    ASSERT_TRUE(squad.HasStatus(Counter::Destroyed));
    EXPECT_EQ(referee->TakeCasualty(sender, squad), nullptr);
    // Its leader stands there still, alive.
    const ListNode<Counter>* leader = stack.First()->next;
    while (leader && (leader->value.IsWeapon() || leader->value.HasStatus(Counter::Destroyed)))
        leader = leader->next;
    ASSERT_NE(leader, nullptr);
    EXPECT_STREQ(referee->TakeCasualty(sender, leader->value), "it files a casualty for a unit still on the map");
}

// --- The sender's own counters --------------------------------------------------------------------------

TEST_F(RefereeTest, TheSendersOwnCountersChangeOnlyAsTheRulesChangeThem)
{
    // A worn squad restored, a pinned squad unpinned, movement given back.
    const Change pinned = [this](Control& e) { e.StackAt(own.x, own.y).First()->value.SetStatus(Counter::Pinned); };
    const Change spent = [this](Control& e) { e.StackAt(own.x, own.y).First()->value.SetSpent(4); };
    struct Row
    {
        const char* name;
        char letter;
        Change before; // made on the battle first
        Change change;
        const char* refusal;
    };
    const std::vector<Row> rows = {
        {"strength restored", 'g', Strength(own, 1, -2), Strength(own, 1, +2),
         "it gives its counters strength they did not have"},
        {"strength lost", 'g', {}, Strength(own, 1, -1), nullptr},
        {"a pin cleared without a rally", 'g', pinned,
         [this](Control& e) { e.StackAt(own.x, own.y).First()->value.ClearStatus(Counter::Pinned); },
         "it rallies its counters without a command"},
        {"a pin cleared by a rally command", 'o', pinned,
         [this](Control& e) { e.StackAt(own.x, own.y).First()->value.ClearStatus(Counter::Pinned); }, nullptr},
        {"movement given back", 'g', spent,
         [this](Control& e) { e.StackAt(own.x, own.y).First()->value.SetSpent(0); },
         "it gives its counters back movement they have spent"},
        {"a wreck left with its allowance spent, less than its first step took", 'g',
         [this](Control& e) { e.StackAt(own.x, own.y).First()->value.SetSpent(40); },
         [this](Control& e)
         {
             Counter& c = e.StackAt(own.x, own.y).First()->value;
             c.SetStatus(Counter::Destroyed);
             c.SetStrength(0);
             c.SetSpent(4);
         },
         nullptr},
    };
    for (const Row& row : rows)
    {
        const List<Counter> kept = engine->StackAt(own.x, own.y);
        if (row.before)
            row.before(*engine);
        const char* why = Contents(row.letter, own, row.change);
        if (row.refusal)
            EXPECT_STREQ(why, row.refusal) << row.name;
        else
            EXPECT_EQ(why, nullptr) << row.name << ": " << (why ? why : "");
        engine->StackAt(own.x, own.y) = kept;
    }
}

TEST_F(RefereeTest, AMoveSpendsWhatThisMachineCountsAndAPathIsWalkedStepByStep)
{
    const HexPos step = StepFrom(own);
    ASSERT_GE(step.x, 0);
    // The step as the battle's move makes it, and the same step with the
    // movement it cost given back.
    const auto moved = [this](HexPos from, HexPos to, bool charged)
    {
        return [=, this](Control& e)
        {
            Selection all(from, AllOf(from));
            if (charged)
                ASSERT_EQ(std::string(e.MoveUnits(to, all).c_str()), "");
            else
            {
                std::vector<int> positions = AllOf(from);
                e.MoveCounters(from, to, positions, true);
            }
        };
    };
    EXPECT_STREQ(Move(own, step, moved(own, step, false)), "it spends less movement than its moves cost");
    EXPECT_EQ(Move(own, step, moved(own, step, true)), nullptr);
    EXPECT_FALSE(engine->StackAt(step.x, step.y).IsEmpty());

    // A path played whole and sent from its final state: the units leave
    // its first hex, walk its hexes and land in its last.
    const HexPos next = StepFrom(step, own);
    ASSERT_GE(next.x, 0);
    const List<Counter> start = engine->StackAt(step.x, step.y);
    Selection all(step, AllOf(step));
    ASSERT_EQ(std::string(engine->MoveUnits(next, all).c_str()), "");
    const List<Counter> landed = engine->StackAt(next.x, next.y);
    engine->StackAt(next.x, next.y).Clear();
    engine->StackAt(step.x, step.y) = start;
    const auto finalState = [&](Control& e)
    {
        e.StackAt(step.x, step.y).Clear();
        e.StackAt(next.x, next.y) = landed;
    };
    // Each message carries the final state of the hexes it names.
    EXPECT_EQ(Move(step, step, [&](Control& e) { e.StackAt(step.x, step.y).Clear(); }), nullptr);
    EXPECT_TRUE(engine->StackAt(step.x, step.y).IsEmpty());
    EXPECT_EQ(Move(step, next, finalState), nullptr);
    EXPECT_FALSE(engine->StackAt(next.x, next.y).IsEmpty());

    // The same path's units landing two hexes from where they left.
    HexPos farther(-1, -1);
    for (int x = 0; x < engine->Width() && farther.x < 0; ++x)
        for (int y = 0; y < engine->Height() && farther.x < 0; ++y)
            if (HexDistance(next.x, next.y, x, y) == 2 && engine->StackAt(x, y).IsEmpty())
                farther = HexPos(x, y);
    ASSERT_GE(farther.x, 0);
    const List<Counter> here = engine->StackAt(next.x, next.y);
    const auto jump = [&](Control& e)
    {
        e.StackAt(next.x, next.y).Clear();
        e.StackAt(farther.x, farther.y) = here;
    };
    EXPECT_EQ(Move(next, next, [&](Control& e) { e.StackAt(next.x, next.y).Clear(); }), nullptr);
    EXPECT_STREQ(Move(next, farther, jump), "it moves counters where the battle does not let them go");
}

TEST_F(RefereeTest, APathItsUnitsRoseFromTheGroundToWalkIsChargedAsItWasPlayed)
{
    // The squad and its leader lie on the ground when the path begins; the
    // sender stands them up and walks two steps, sending the final state.
    // Rising is free here: crawling the path would cost twice as much.
    engine->SetParameter(Parameters::FromGroundCost, 0);
    for (ListNode<Counter>* n = engine->StackAt(own.x, own.y).First(); n; n = n->next)
        if (n->value.IsTeamLeaderOrFlyer())
            n->value.SetStatus(Counter::OnGround);
    const List<Counter> start = engine->StackAt(own.x, own.y);
    Selection all(own, AllOf(own));
    bool out = false;
    ASSERT_EQ(std::string(engine->ToggleGround(all, out).c_str()), "");
    all = Selection(own, AllOf(own));
    std::vector<HexPos> path{own};
    while (path.size() < 3)
    {
        HexPos step(-1, -1);
        for (int d = 0; d < 6 && step.x < 0; ++d)
        {
            int nx = 0, ny = 0;
            const HexPos here = path.back();
            if (engine->Neighbour(DirectionFromIndex(d), here.x, here.y, nx, ny) && engine->StackAt(nx, ny).IsEmpty() &&
                std::find(path.begin(), path.end(), HexPos(nx, ny)) == path.end() &&
                HexDistance(nx, ny, enemy.x, enemy.y) > 2 && engine->CanMoveUnits(HexPos(nx, ny), all))
                step = HexPos(nx, ny);
        }
        ASSERT_GE(step.x, 0) << "no step " << path.size();
        ASSERT_EQ(std::string(engine->MoveUnits(step, all).c_str()), "");
        path.push_back(step);
    }
    const HexPos last = path.back();
    const List<Counter> landed = engine->StackAt(last.x, last.y);
    engine->StackAt(last.x, last.y).Clear();
    engine->StackAt(own.x, own.y) = start;

    // The path as its messages carry it, landing with the counters given.
    const auto walk = [&](const List<Counter>& arriving)
    {
        EXPECT_EQ(Move(own, own, Emptied(own)), nullptr);
        for (std::size_t i = 1; i + 1 < path.size(); ++i)
            EXPECT_EQ(Move(path[i - 1], path[i], Emptied(path[i - 1])), nullptr);
        const HexPos before = path[path.size() - 2];
        return Move(before, last,
                    [&](Control& e)
                    {
                        e.StackAt(before.x, before.y).Clear();
                        e.StackAt(last.x, last.y) = arriving;
                    });
    };
    EXPECT_EQ(walk(landed), nullptr);
    ASSERT_FALSE(engine->StackAt(last.x, last.y).IsEmpty());

    // Landing with less spent than walking the path costs at the least.
    engine->StackAt(last.x, last.y).Clear();
    engine->StackAt(own.x, own.y) = start;
    referee->PhaseBegins();
    List<Counter> cheap = landed;
    for (ListNode<Counter>* n = cheap.First(); n; n = n->next)
        if (n->value.IsTeamLeaderOrFlyer())
            n->value.SetSpent(1);
    EXPECT_STREQ(walk(cheap), "it spends less movement than its moves cost");
}

TEST_F(RefereeTest, APathStepNoGroundModeOfItsUnitsAsTheyLeftMayTakeIsJudgedWithThemStanding)
{
    // The squad lies on the ground and its leader stands when the path
    // begins; the sender stands the squad up and wades into shallow water,
    // which no unit on the ground may enter.
    const HexPos bank = own;
    const HexPos ford = StepFrom(own);
    ASSERT_GE(ford.x, 0);
    engine->SetTerrain(ford, TerrainShallow);
    ListNode<Counter>* squad = nullptr;
    bool leader = false;
    for (ListNode<Counter>* n = engine->StackAt(bank.x, bank.y).First(); n; n = n->next)
        if (n->value.IsTeamLeaderOrFlyer())
        {
            if (!squad && n->value.GetItem()->Kind() != KindLeader)
            {
                squad = n;
                n->value.SetStatus(Counter::OnGround);
            }
            else
            {
                leader = leader || n->value.GetItem()->Kind() == KindLeader;
                n->value.ClearStatus(Counter::OnGround);
            }
        }
    ASSERT_NE(squad, nullptr);
    ASSERT_TRUE(leader) << "the squad's leader stands with it";
    const List<Counter> start = engine->StackAt(bank.x, bank.y);
    Selection all(bank, AllOf(bank));
    ASSERT_FALSE(engine->CanMoveUnits(ford, all)) << "the squad on the ground may not wade";
    Selection lying(bank, {HexStack::PositionOf(engine->StackAt(bank.x, bank.y), squad)});
    bool out = false;
    ASSERT_EQ(std::string(engine->ToggleGround(lying, out).c_str()), "");
    all = Selection(bank, AllOf(bank));
    ASSERT_EQ(std::string(engine->MoveUnits(ford, all).c_str()), "");
    const List<Counter> landed = engine->StackAt(ford.x, ford.y);
    engine->StackAt(ford.x, ford.y).Clear();
    engine->StackAt(bank.x, bank.y) = start;

    // The path's first message takes the units off the bank; its second
    // lands them in the ford.
    EXPECT_EQ(Move(bank, bank, Emptied(bank)), nullptr);
    EXPECT_EQ(Move(bank, ford,
                   [&](Control& e)
                   {
                       e.StackAt(bank.x, bank.y).Clear();
                       e.StackAt(ford.x, ford.y) = landed;
                   }),
              nullptr);
}

// --- The Commander's phase start --------------------------------------------------------------------------

TEST_F(RefereeTest, TheCommandersChangedHexesAreTakenAsTheyComeOnlyAtThePhasesStart)
{
    const Change enemyEmptied = Emptied(enemy);
    const List<Counter> enemyStack = engine->StackAt(enemy.x, enemy.y);
    // At the phase's start, before anything else of the Commander's.
    EXPECT_TRUE(referee->IsPhaseStart(sender));
    EXPECT_EQ(Contents('h', enemy, enemyEmptied), nullptr);
    engine->StackAt(enemy.x, enemy.y) = enemyStack;
    EXPECT_EQ(Contents('h', own, Strength(own, 1, -1)), nullptr);
    // Once the phase has gone on, the same hexes are judged as results.
    Begin('c');
    EXPECT_FALSE(referee->IsPhaseStart(sender));
    EXPECT_STREQ(Contents('h', enemy, enemyEmptied),
                 "it changes counters of the other side where its results do not reach");
    // A player who does not command the side has no phase start.
    referee->PhaseBegins();
    Referee::Sender player = sender;
    player.commandsSide = false;
    EXPECT_FALSE(referee->IsPhaseStart(player));
    // A battle read in the middle of a phase has had its start.
    referee->BattleReplaced();
    EXPECT_FALSE(referee->IsPhaseStart(sender));
}

// --- Lifetimes --------------------------------------------------------------------------------------------

TEST_F(RefereeTest, NothingKeptOfASenderOutlivesTheBattleThePhaseOrTheSender)
{
    ASSERT_GE(BringEnemyNear().x, 0);
    // The enemy's hex as text: a battle read again holds new units, which
    // the text names by their identity.
    std::ostringstream enemyText;
    engine->WriteHexContents(enemyText, enemy.x, enemy.y);
    const int strength = engine->StackAt(enemy.x, enemy.y).First()->value.Strength();
    Counter squad;
    // Opens every kind of bookkeeping: the fire's reach and target, losses
    // its results took, a unit its results took off the map.
    const auto open = [&]
    {
        std::istringstream in(enemyText.str());
        ASSERT_TRUE(engine->ReadHexContents(in, enemy.x, enemy.y, true));
        squad = engine->StackAt(enemy.x, enemy.y).First()->value;
        ASSERT_EQ(Fire(), nullptr);
        ASSERT_EQ(Contents('g', enemy, Emptied(enemy)), nullptr);
    };
    Zone zone;
    zone.side = moving;
    zone.x = enemy.x;
    zone.y = enemy.y;
    zone.radius = 0;
    Referee::Losses before;
    Referee::Losses after;
    after.counts[LossMen][static_cast<std::size_t>(1 - moving)] = strength;
    after.points[LossMen][static_cast<std::size_t>(1 - moving)] = strength;
    after.scored[LossMen][static_cast<std::size_t>(1 - moving)] = strength;
    struct Row
    {
        const char* name;
        std::function<void()> end;
    };
    // The battle replaced by reading it again into the live object.
    const auto replaced = [&]
    {
        std::ostringstream text;
        engine->WriteBattleFile(text);
        std::istringstream in(text.str());
        ASSERT_TRUE(ReadIntoFreshEngine(*engine, [&in](Control& fresh) { return fresh.ReadBattleFile(in); }));
        referee->BattleReplaced();
    };
    const std::vector<Row> rows = {
        {"the battle replaced", replaced},
        {"a phase begun", [&] { referee->PhaseBegins(); }},
        {"the sender gone", [&] { referee->SenderLeft(sender.id); }},
    };
    // Kept, each is used once by the messages that follow the results.
    open();
    EXPECT_EQ(referee->TakeLosses(sender, before, after), nullptr);
    EXPECT_EQ(referee->TakeCasualty(sender, squad), nullptr);
    EXPECT_EQ(referee->TakeZone(sender, zone), nullptr);
    for (const Row& row : rows)
    {
        open();
        // The squad as the battle now holds it, off the map.
        std::ostringstream squadText;
        squad.Write(squadText);
        row.end();
        std::istringstream squadIn(squadText.str());
        ASSERT_TRUE(squad.Read(squadIn, engine->Order(), engine->Version()));
        EXPECT_STREQ(referee->TakeLosses(sender, before, after),
                     "it raises losses or points by more than its results took")
            << row.name;
        EXPECT_STREQ(referee->TakeCasualty(sender, squad),
                     "it files a casualty for a unit its results did not take off the map")
            << row.name;
        EXPECT_STREQ(referee->TakeZone(sender, zone), "it sets a zone where its sender fired nothing") << row.name;
        EXPECT_STREQ(Contents('g', enemy, [&](Control& e) { e.SetSmoke(enemy.x, enemy.y, 0); }),
                     "it lays or lifts smoke where its results do not reach")
            << row.name;
    }
}

TEST_F(RefereeTest, HeldContentsAndUnitsOnTheirWayEndWithTheBattleTheyWereHeldIn)
{
    const HexPos step = EmptyNeighbour(own);
    ASSERT_GE(step.x, 0);
    referee->Hold(sender, 'g', "1 1 0");
    referee->BattleReplaced();
    EXPECT_FALSE(referee->TakeHeld(sender).has_value());
    // Units that left their hex land nowhere once the battle is replaced.
    const List<Counter> squad = engine->StackAt(own.x, own.y);
    ASSERT_EQ(Contents('g', own, Emptied(own)), nullptr);
    referee->BattleReplaced();
    EXPECT_STREQ(Contents('g', step, [&](Control& e) { e.StackAt(step.x, step.y) = squad; }),
                 "it moves counters that did not stand in the hex they leave");
}

} // namespace
