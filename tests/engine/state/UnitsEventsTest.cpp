/*
 * Exercises what happens to units between turns: reinforcements arrive, fixed units are released
 * by date or by enemy contact, and units are withdrawn. Each case appends entries to the lists of
 * the fixture's units and then runs a check, which reports the list positions of the entries it
 * handled, the hexes touched and a text for the player. Handled entries leave their list; entries
 * that are not due, or that belong to the other side, stay. Where chance plays a part, SetNextDraw
 * fixes the coming random number, so it has to be set before the call that draws. Support windows
 * and zones are covered at the end.
 */
#include "Units.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "UnitsFixture.h"
#include "Item.h"
#include "UnitItem.h"

using battle_fixtures::SetNextDraw;

namespace
{

// Adds builders for counters and reinforcement groups to the shared fixture. Units are named by
// item id, and the fixture supplies both the units under test and the items behind the ids.
class UnitsEventsTest : public battle_fixtures::UnitsFixture
{
protected:
    UnitsEventsTest() : UnitsFixture("events") {}

    Counter Make(int id) { return Counter(Unit(id)); }

    // The group holds a single counter. Chance is a percentage, and entry is the hex where the
    // group comes in unless an alternative entry is drawn.
    Reinforcement Group(int id, Date date, int chance, HexPos entry)
    {
        Reinforcement r;
        r.date = date;
        r.chance = chance;
        r.entry = entry;
        r.counters.Append(Make(id));
        return r;
    }
};

TEST_F(UnitsEventsTest, ArrivalDependsOnTheChanceDraw)
{
    struct Row
    {
        double r;
        bool arrives;
    };
    // The chance is 60 percent: a draw of 0.59 falls below 0.60 and brings the group in, while
    // 0.61 does not.
    const Row rows[] = {{0.59, true}, {0.61, false}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.r);
        // Both rows use the same units, so what the first row leaves in either list has to go
        // before the second one counts entries.
        units->Reinforcements().Clear();
        units->ArrivedList(0).Clear();
        units->Reinforcements().Append(Group(14, Date(1944, 6, 3, 7, 0), 60, HexPos(0, 2)));
        List<ArrivalNotice> notices;
        SetNextDraw(row.r);
        const String text = units->CheckArrivals(notices);
        EXPECT_EQ(notices.Count(), row.arrives ? 1 : 0);
        EXPECT_EQ(units->ArrivedList(0).Count(), row.arrives ? 1 : 0);
        EXPECT_EQ(text, row.arrives ? "*** Reinforcements have arrived ***\n" : "");
        if (row.arrives)
        {
            // The notice holds the position in the reinforcement list, here 1, and the entry hex
            // (0, 2).
            EXPECT_EQ(notices.First()->value, (ArrivalNotice{1, 0, 2}));
            EXPECT_TRUE(units->Reinforcements().IsEmpty());
            // Asking for side -1 gives the same list here as asking for side 0.
            EXPECT_EQ(units->ArrivedList(-1).First()->value.entry, HexPos(0, 2));
        }
    }
}

TEST_F(UnitsEventsTest, ArrivalsNeedTheirDateAndSide)
{
    units->Reinforcements().Append(Group(14, Date(1944, 6, 3, 7, 5), 100, HexPos(0, 2)));  // not yet
    units->Reinforcements().Append(Group(23, Date(1944, 6, 3, 7, 0), 100, HexPos(5, 2)));  // other side
    units->Reinforcements().Append(Group(19, Date(1944, 6, 3, 6, 0), 100, HexPos(0, 1)));
    units->Reinforcements().Append(Group(13, Date(1944, 6, 3, 7, 0), 100, HexPos(0, 0)));
    units->Reinforcements().Append(Group(16, Date(1944, 6, 3, 7, 0), 0, HexPos(0, 0)));  // never
    List<ArrivalNotice> notices;
    units->CheckArrivals(notices);
    // Two arrive; both were third in the list when they arrived.
    ASSERT_EQ(notices.Count(), 2);
    // Group 19 stands third and leaves the list, which moves group 13 up from fourth to third
    // before its own turn comes. A notice therefore counts positions at the moment of arrival, not
    // in the list as it was at the start.
    EXPECT_EQ(notices.First()->value.position, 3);
    EXPECT_EQ(notices.Last()->value.position, 3);
    // The groups that are too early, of the other side, or without a chance remain waiting.
    EXPECT_EQ(units->Reinforcements().Count(), 3);
    EXPECT_EQ(units->ArrivedList(0).Count(), 2);
    EXPECT_TRUE(units->HasArrivedUnits());
}

TEST_F(UnitsEventsTest, ArrivalTakesAWeightedEntry)
{
    Reinforcement r = Group(14, Date(1944, 6, 3, 7, 0), 100, HexPos(0, 2));
    r.alternatives.Append(AlternativeEntry{3, 4, 50});
    units->Reinforcements().Append(r);
    List<ArrivalNotice> notices;
    // The first draw decides the arrival, the second (0.25 here, whatever
    // the generator gives after 0.0) the entry.
    SetNextDraw(0.0);
    // A second generator with the same seed runs ahead of the program's own and uses up none of
    // its draws. The first value is skipped, as it decides the arrival, and the next one is the
    // draw for the entry.
    RandomSC follow(ProgramRandom().Seed());
    follow.Next();
    const double r2 = follow.Next();
    units->CheckArrivals(notices);
    ASSERT_EQ(notices.Count(), 1);
    // The alternative has a weight of 50 out of 100: a draw of 0.25 gives 25 and picks (3, 4),
    // while 0.5 or more leaves the group at its own entry (0, 2).
    const HexPos expected = r2 * 100 < 50 ? HexPos(3, 4) : HexPos(0, 2);
    EXPECT_EQ(units->ArrivedList(0).First()->value.entry, expected);
    EXPECT_EQ(notices.First()->value.x, expected.x);
}

TEST_F(UnitsEventsTest, DatedReleasesFreeFixedUnits)
{
    // The whole stack gets the status bit, weapons included, so that the release can be seen to
    // treat kinds of counters differently.
    for (Units::StackNode* node = units->StackAt(1, 1).First(); node; node = node->next)
        node->value.SetStatus(Counter::Fixed);
    units->StackAt(4, 3).First()->value.SetStatus(Counter::Fixed);
    Release early;
    early.date = Date(1944, 6, 3, 7, 0);
    early.organisation = ItemOf(11);
    Release enemy = early;
    enemy.organisation = ItemOf(21);
    Release late = early;
    late.date = Date(1944, 6, 3, 8, 0);
    units->Releases().Append(late);
    units->Releases().Append(enemy);
    // The entry that is due goes in last, behind one that is too late and one for the other side,
    // so its notice must say 3.
    units->Releases().Append(early);
    List<int> notices;
    List<HexPos> hexes;
    EXPECT_EQ(units->CheckReleases(notices, hexes), "Units have been released\n");
    ASSERT_EQ(notices.Count(), 1);
    EXPECT_EQ(notices.First()->value, 3);
    // Several counters stand in (1, 1), but the hex is reported once.
    EXPECT_EQ(hexes.Count(), 1);
    EXPECT_EQ(hexes.First()->value, HexPos(1, 1));
    // The rifle is a weapon: its fixed bit is its load index, untouched.
    EXPECT_FALSE(units->StackAt(1, 1).First()->value.HasStatus(Counter::Fixed));
    EXPECT_FALSE(units->StackAt(1, 1).Last()->value.HasStatus(Counter::Fixed));
    // The enemy release has a date that is due as well, yet it is not carried out during this
    // side's check, and its entry stays in the list.
    EXPECT_TRUE(units->StackAt(4, 3).First()->value.HasStatus(Counter::Fixed));
    EXPECT_EQ(units->Releases().Count(), 2);
}

TEST_F(UnitsEventsTest, TriggeredReleaseOnEnemyContact)
{
    units->StackAt(1, 1).First()->value.SetStatus(Counter::Fixed);
    Release plain;
    plain.date = Date(1944, 6, 3, 9, 0);
    plain.organisation = ItemOf(10);
    // The two entries differ in the trigger flag and the organisation. Only the one with the flag
    // may react to contact; the other waits for its date at 9:00.
    Release trigger = plain;
    trigger.triggered = true;
    trigger.organisation = ItemOf(11);
    units->Releases().Append(plain);
    units->Releases().Append(trigger);
    List<int> notices;
    List<HexPos> hexes;
    EXPECT_EQ(units->ReleaseTriggered(notices, hexes), "");  // not spotted yet
    // The arguments are side, column, row and level. Level 1 for side 1 is not enough for a
    // release, level 2 is.
    units->SetSpotted(1, 1, 1, 1);
    EXPECT_EQ(units->ReleaseTriggered(notices, hexes), "");  // only a 2 triggers
    units->SetSpotted(1, 1, 1, 2);
    EXPECT_EQ(units->ReleaseTriggered(notices, hexes), "Units have been released\n    A Company\n");
    ASSERT_EQ(notices.Count(), 1);
    // The notice is 2 because the plain entry stands before the triggered one, and the plain entry
    // is the one left over.
    EXPECT_EQ(notices.First()->value, 2);
    EXPECT_FALSE(units->StackAt(1, 1).First()->value.HasStatus(Counter::Fixed));
    EXPECT_EQ(units->Releases().Count(), 1);
}

TEST_F(UnitsEventsTest, WithdrawalsTakeCargoAndSkipImmobileUnits)
{
    // A truck carrying the second squad at (0, 0), both of A Company.
    units->StackAt(0, 0).Append(Make(17));
    units->StackAt(0, 0).Append(Make(14));
    units->StackAt(1, 1).Last()->value.SetStatus(Counter::Immobile);  // the leader stays
    // Two entries for the same organisation, for turns 1 and 2. The check handles the first and
    // leaves the second for later in this test.
    Withdrawal w;
    w.turn = 1;
    w.organisation = ItemOf(11);
    units->Withdrawals().Append(w);
    Withdrawal later = w;
    later.turn = 2;
    units->Withdrawals().Append(later);
    EXPECT_TRUE(units->SideHasWithdrawals());
    List<int> notices;
    List<HexPos> hexes;
    EXPECT_EQ(units->CheckWithdrawals(notices, hexes), "Units have been withdrawn\n");
    EXPECT_TRUE(units->StackAt(0, 0).IsEmpty());
    ASSERT_EQ(units->StackAt(1, 1).Count(), 1);
    EXPECT_EQ(units->StackAt(1, 1).First()->value.GetItem(), ItemOf(12));
    // Units leave from (0, 0) and from (1, 1), where the leader alone stays because it cannot
    // move.
    EXPECT_EQ(hexes.Count(), 2);
    EXPECT_EQ(units->Withdrawals().Count(), 1);
    // Withdrawn units are counted neither as exited nor as eliminated.
    EXPECT_TRUE(units->Exited().IsEmpty());
    EXPECT_TRUE(units->Eliminated().IsEmpty());

    // Only an immobile leader left: nothing goes, no text, the entry goes.
    units->Withdrawals().First()->value.turn = 1;
    // The remaining entry is now due. It is used up and gets a notice although no unit can go, so
    // an empty text does not mean that nothing was handled.
    notices.Clear();
    EXPECT_EQ(units->CheckWithdrawals(notices, hexes), "");
    EXPECT_EQ(notices.Count(), 1);
    EXPECT_TRUE(units->Withdrawals().IsEmpty());
    EXPECT_EQ(units->StackAt(1, 1).Count(), 1);
}

TEST_F(UnitsEventsTest, TurnEventsJoinTheTexts)
{
    units->Reinforcements().Append(Group(14, Date(1944, 6, 3, 7, 0), 100, HexPos(0, 2)));
    Release release;
    release.date = Date(1944, 6, 3, 7, 0);
    release.organisation = ItemOf(11);
    units->Releases().Append(release);
    Withdrawal w;
    // The turn is left at its default, and the entry is due at once. The organisation may also be
    // a single unit, as here.
    w.organisation = ItemOf(13);
    units->Withdrawals().Append(w);
    List<ArrivalNotice> arrivals;
    List<int> releases;
    List<int> withdrawals;
    List<HexPos> hexes;
    // The texts follow each other in a fixed order: arrivals, releases, withdrawals. Each part
    // ends its own line, so they can be joined without a separator.
    EXPECT_EQ(units->TurnEvents(arrivals, releases, withdrawals, hexes),
              "*** Reinforcements have arrived ***\nUnits have been released\nUnits have been withdrawn\n");
}

TEST_F(UnitsEventsTest, SupportAndItsWindow)
{
    EXPECT_FALSE(units->SideHasSupport());
    SupportEntry entry;
    entry.unit = static_cast<UnitItem*>(ItemOf(26));  // Nationalist
    entry.delayFrom = 1;
    entry.delayTo = 3;
    units->Support().Append(entry);
    // An entry counts for the side to move only if its unit belongs to that side and it has shots
    // left. The first entry fails on the side, the second on its 0 shots until these are set to 2.
    EXPECT_FALSE(units->SideHasSupport());
    entry.unit = static_cast<UnitItem*>(ItemOf(16));
    entry.shots = 0;
    units->Support().Append(entry);
    EXPECT_FALSE(units->SideHasSupport());
    units->Support().Last()->value.shots = 2;
    EXPECT_TRUE(units->SideHasSupport());
    struct Row
    {
        double r;
        int turn;
    };
    // Delays from 1 to 3 give three equal parts of the draw. 0.0 falls in the first, 0.34 * 3 =
    // 1.02 in the second and 0.999 * 3 = 2.997 in the third, so the delays 1, 2 and 3 lead to
    // turns 2, 3 and 4.
    for (const Row& row : {Row{0.0, 2}, Row{0.34, 3}, Row{0.999, 4}})
    {
        SetNextDraw(row.r);
        EXPECT_EQ(units->RandomTurnInWindow(entry), row.turn) << row.r;
    }
}

TEST_F(UnitsEventsTest, ZonesKeepTheLargerRadius)
{
    units->AddZone(Zone{0, 2, 2, 3});
    // Zones of the same side and centre share one entry. The smaller radius 2 leaves the 3 alone,
    // and the 4 that follows replaces it. The same centre for side 1 gets an entry of its own.
    units->AddZone(Zone{0, 2, 2, 2});
    ASSERT_EQ(units->Zones().Count(), 1);
    EXPECT_EQ(units->Zones().First()->value.radius, 3);
    units->AddZone(Zone{0, 2, 2, 4});
    EXPECT_EQ(units->Zones().First()->value.radius, 4);
    units->AddZone(Zone{1, 2, 2, 1});
    EXPECT_EQ(units->Zones().Count(), 2);
    EXPECT_TRUE(units->IsZoneCentre(2, 2));
    EXPECT_FALSE(units->IsZoneCentre(2, 3));
    units->Zones().Clear();
    units->AddZone(Zone{1, 0, 0, 1});
    EXPECT_TRUE(units->InZone(1, 0));
    EXPECT_FALSE(units->InZone(3, 3));
    // (3, 3) is out of reach of the zone around (0, 0) with radius 1. The lit flag alone is enough
    // to count the hex as inside.
    units->SetHexFlags(3, 3, HexLit);
    EXPECT_TRUE(units->InZone(3, 3));
}

}  // namespace
