// The rosters of network play as the play-mode layer keeps them: players
// added, removed, promoted, switched and marked done; the organisations
// dealt, assigned and taken back; the assignment message; the chat log.

#include "ModemMenuFixture.h"

#include "CompoundItem.h"
#include "GameNames.h"

#include <string>
#include <vector>

namespace
{

// Drives the play-mode frame through its roster calls and checks which players stand on sides 0
// and 1, in what order, and which organisations they hold. Make() must run before the frame is
// used. The tests then add players, since the order of adding decides who comes first and receives
// the side's formations. Later calls name a player by position, counted from one, or by id, and
// the helpers below read the result back.
class ModemMenuRosterTest : public ModemMenuFixture
{
protected:
    const Item* ItemById(int id) { return frame->Engine().Order().FindById(id); }

    // Walks the linked list from First() along next, so the ids come out in roster order and one
    // comparison checks both membership and rank. An empty roster gives an empty vector.
    std::vector<std::uint32_t> IdsOf(int side)
    {
        std::vector<std::uint32_t> ids;
        for (const ListNode<Player>* p = frame->Roster(side).First(); p; p = p->next)
            ids.push_back(p->value.id);
        return ids;
    }
    // Positions count from one: At(0, 1) is the first player of side 0. The node is dereferenced
    // without a check, so ask only for a position that is filled.
    const Player& At(int side, int position) { return frame->Roster(side).FindNth(position)->value; }
};

using Ids = std::vector<std::uint32_t>;

TEST_F(ModemMenuRosterTest, FirstPlayerOfASideReceivesAllItsFormations)
{
    Make();
    frame->AddPlayer("Ada", 0, 5);
    frame->AddPlayer("Ben", 0, 6);
    frame->AddPlayer("Cal", 1, 7);
    EXPECT_EQ(IdsOf(0), (Ids{5, 6}));
    EXPECT_EQ(IdsOf(1), (Ids{7}));
    // Compared with a fresh deal, not a fixed number, so the test holds for an order of battle of
    // another size.
    EXPECT_EQ(At(0, 1).organisations.Count(), frame->DealOrganisations(0).Count());
    EXPECT_TRUE(At(0, 2).organisations.IsEmpty());
    // Stops the test here if the list is empty, because the next line dereferences its first node.
    ASSERT_FALSE(At(1, 1).organisations.IsEmpty());
    EXPECT_EQ(SideOfNationality(At(1, 1).organisations.First()->value->Nationality()), 1);
    EXPECT_EQ(std::string(At(0, 2).name.c_str()), "Ben");
}

TEST_F(ModemMenuRosterTest, PlayerAddedAgainStandsInOneRosterOnly)
{
    Make();
    frame->AddPlayer("Ada", 0, 5);
    frame->AddPlayer("Ben", 0, 6);
    // Id 6 is already on side 0. Adding it to side 1 takes it out of the first roster, so an id is
    // not held twice.
    frame->AddPlayer("Ben", 1, 6);
    EXPECT_EQ(IdsOf(0), (Ids{5}));
    EXPECT_EQ(IdsOf(1), (Ids{6}));
    // Alone on side 1 now: it commands it with all its formations.
    EXPECT_EQ(At(1, 1).organisations.Count(), frame->DealOrganisations(1).Count());
}

TEST_F(ModemMenuRosterTest, RemovedCommandersOrganisationsStayUnassigned)
{
    Make();
    frame->AddPlayer("Ada", 0, 5);
    frame->AddPlayer("Ben", 0, 6);
    frame->RemovePlayer(5);
    EXPECT_EQ(IdsOf(0), (Ids{6}));
    // Ben has moved up to position 1 but does not inherit what Ada held.
    EXPECT_TRUE(At(0, 1).organisations.IsEmpty());
    // No player has id 42, so the roster stays as it is.
    frame->RemovePlayer(42);
    EXPECT_EQ(IdsOf(0), (Ids{6}));
}

// The local side is 0. One opponent on side 1 leaves the flag on, and so do two players on the own
// side; the second player on side 1 turns it off.
TEST_F(ModemMenuRosterTest, SecondEnemyPlayerStopsTheScrollToEnemyAction)
{
    Make();
    frame->SetSide(0);
    frame->AddPlayer("Ada", 1, 5);
    EXPECT_TRUE(frame->ScrollsToEnemy());
    frame->AddPlayer("Ben", 0, 6);
    frame->AddPlayer("Cid", 0, 7);
    EXPECT_TRUE(frame->ScrollsToEnemy());
    frame->AddPlayer("Dee", 1, 8);
    EXPECT_FALSE(frame->ScrollsToEnemy());
}

TEST_F(ModemMenuRosterTest, PromotionPutsThePlayerFirst)
{
    Make();
    for (std::uint32_t id : {5u, 6u, 7u})
        frame->AddPlayer("P", 0, id);
    // Takes a position and a side: position 3 of {5, 6, 7} is id 7, which moves to the front while
    // 5 and 6 keep their order.
    frame->Promote(3, 0);
    EXPECT_EQ(IdsOf(0), (Ids{7, 5, 6}));
    // The organisations go with their players.
    EXPECT_FALSE(At(0, 2).organisations.IsEmpty());
    // Positions that name nobody, or the Commander, change nothing.
    for (int position : {0, -1, 1, 4})
        frame->Promote(position, 0);
    // Position 2 would be valid, but there is no side 5.
    frame->Promote(2, 5);
    EXPECT_EQ(IdsOf(0), (Ids{7, 5, 6}));
    frame->PromotePlayer(1, 0);
    frame->PromotePlayer(9, 0);
    EXPECT_EQ(IdsOf(0), (Ids{7, 5, 6}));
    // This call also takes a position, not an id: position 2 of {7, 5, 6} is id 5, which gives {5,
    // 7, 6}.
    frame->PromotePlayer(2, 0);
    EXPECT_EQ(IdsOf(0), (Ids{5, 7, 6}));
}

// The two rosters change places whole: the players of side 1 keep their order, 6 before 7, when
// they arrive on side 0.
TEST_F(ModemMenuRosterTest, SwappedRostersExchangeSides)
{
    Make();
    frame->AddPlayer("Ada", 0, 5);
    frame->AddPlayer("Ben", 1, 6);
    frame->AddPlayer("Cid", 1, 7);
    frame->SwapSideRosters();
    EXPECT_EQ(IdsOf(0), (Ids{6, 7}));
    EXPECT_EQ(IdsOf(1), (Ids{5}));
}

TEST_F(ModemMenuRosterTest, DoneFlagsAreClearedForTheMovingSideAtTheNextPhase)
{
    Make();
    frame->AddPlayer("Ada", 0, 5);
    frame->AddPlayer("Ben", 0, 6);
    frame->AddPlayer("Cid", 1, 7);
    frame->MarkPlayerDone(6, 0);
    frame->MarkPlayerDone(7, 1);
    // The id must stand on the given side. Player 7 is on side 1, so naming side 0 marks nobody,
    // and neither does side 9.
    frame->MarkPlayerDone(7, 0);
    frame->MarkPlayerDone(7, 9);
    EXPECT_FALSE(At(0, 1).IsDone());
    EXPECT_TRUE(At(0, 2).IsDone());
    EXPECT_TRUE(At(1, 1).IsDone());
    frame->Engine().SetSide(0);
    // The qualified name calls this layer's own NextPhase, even where the frame's class overrides
    // it. Side 0 is moving, so Ben's flag is cleared and Cid's on side 1 stays.
    EXPECT_TRUE(frame->ModemMenu::NextPhase(false));
    EXPECT_FALSE(At(0, 2).IsDone());
    EXPECT_TRUE(At(1, 1).IsDone());
}

TEST_F(ModemMenuRosterTest, ReceivedAssignmentReplacesThePlayersOrganisations)
{
    Make();
    frame->AddPlayer("Ada", 0, 5);
    frame->AddPlayer("Ben", 0, 6);
    List<const Item*> orgs;
    orgs.Append(ItemById(9));
    orgs.Append(ItemById(20));
    frame->SetAssignment(6, 0, orgs);
    ASSERT_EQ(At(0, 2).organisations.Count(), 2);
    EXPECT_EQ(At(0, 2).organisations.First()->value, ItemById(9));
    // Another side or an unknown id: nothing.
    frame->SetAssignment(6, 1, List<const Item*>());
    frame->SetAssignment(77, 0, List<const Item*>());
    frame->SetAssignment(6, -1, List<const Item*>());
    EXPECT_EQ(At(0, 2).organisations.Count(), 2);
    // For a known player on the right side, an empty list is a valid assignment and clears what he
    // held.
    frame->SetAssignment(6, 0, List<const Item*>());
    EXPECT_TRUE(At(0, 2).organisations.IsEmpty());
}

TEST_F(ModemMenuRosterTest, AssignmentMessageListsTheOrganisationIds)
{
    Make();
    List<const Item*> orgs;
    orgs.Append(ItemById(7));
    orgs.Append(ItemById(9));
    // The first line holds side, player id, and number of organisations; their ids follow one to a
    // line, with no line break at the end. The id 4000000000 is above 2147483647, so it would come
    // out negative if written as a signed 32-bit number.
    EXPECT_EQ(std::string(ModemMenu::AssignmentMessage(1, 4000000000u, orgs).c_str()), "t 1 4000000000 2\n7\n9");
    EXPECT_EQ(std::string(ModemMenu::AssignmentMessage(0, 3, List<const Item*>()).c_str()), "t 0 3 0");
}

struct AssignRefusal
{
    const char* what;
    int organisation; // 0: none
    int position;
    int side;
    const char* text;
};

// The rows differ in which check stops them. In the fourth both player and organisation belong to
// side 1, and the player's side decides the text; in the last only the organisation is foreign.
TEST_F(ModemMenuRosterTest, AssignmentIsRefusedWithoutSelectionOrAcrossSides)
{
    const AssignRefusal rows[] = {
        {"no organisation", 0, 1, 0, "No selections have been made for assignment"},
        {"no player", 9, 0, 0, "No selections have been made for assignment"},
        {"player out of range", 9, 5, 0, "No selections have been made for assignment"},
        {"the other side's player", 97, 1, 1, "Cannot make assignments for other side"},
        {"the other side's organisation", 97, 2, 0, "Cannot make assignments across sides"},
    };
    Make();
    frame->SetSide(0);
    frame->AddPlayer("Ada", 0, 5);
    frame->AddPlayer("Ben", 0, 6);
    frame->AddPlayer("Cid", 1, 7);
    for (const AssignRefusal& row : rows)
    {
        SCOPED_TRACE(row.what);
        // Clears the pane first, because the first three rows expect the same text and one left
        // over from the row before would pass.
        frame->ShowStatusText("");
        frame->AssignOrganisation(row.organisation ? ItemById(row.organisation) : nullptr, row.position, row.side);
        EXPECT_EQ(frame->StatusPaneText(), row.text);
        EXPECT_TRUE(At(0, 2).organisations.IsEmpty());
    }
}

TEST_F(ModemMenuRosterTest, AssignedOrganisationLeavesItsFormerHolder)
{
    Make();
    frame->SetSide(0);
    frame->AddPlayer("Ada", 0, 5);
    frame->AddPlayer("Ben", 0, 6);
    frame->AddPlayer("Cid", 0, 7);
    // Ada was added first, so she holds this formation until it is assigned to Ben at position 2.
    const Item* top = frame->DealOrganisations(0).First()->value;
    frame->AssignOrganisation(top, 2, 0);
    EXPECT_EQ(At(0, 1).organisations.Find(top), nullptr);
    ASSERT_EQ(At(0, 2).organisations.Count(), 1);
    EXPECT_EQ(At(0, 2).organisations.First()->value, top);
    frame->AssignOrganisation(ItemById(9), 3, 0);
    // Assigning it again to the same holder must not list it twice.
    frame->AssignOrganisation(ItemById(9), 3, 0);
    EXPECT_EQ(At(0, 3).organisations.Count(), 1);
    frame->AssignOrganisation(ItemById(9), 2, 0);
    EXPECT_TRUE(At(0, 3).organisations.IsEmpty());
    EXPECT_EQ(At(0, 2).organisations.Count(), 2);
    // Taken back: nobody holds it.
    frame->DeassignOrganisation(ItemById(9));
    EXPECT_EQ(At(0, 2).organisations.Count(), 1);
    // Nobody holds 97, and null names no organisation; both leave Ben's list alone.
    frame->DeassignOrganisation(ItemById(97));
    frame->DeassignOrganisation(nullptr);
    EXPECT_EQ(At(0, 2).organisations.Count(), 1);
}

TEST_F(ModemMenuRosterTest, SwitchedPlayerJoinsTheOtherSide)
{
    Make();
    frame->AddPlayer("Ada", 0, 5);
    frame->AddPlayer("Ben", 0, 6);
    frame->SwitchPlayer(2, 0);
    EXPECT_EQ(IdsOf(0), (Ids{5}));
    EXPECT_EQ(IdsOf(1), (Ids{6}));
    // Positions 4 and 0 name nobody on side 0, so nobody is moved.
    frame->SwitchPlayer(4, 0);
    frame->SwitchPlayer(0, 0);
    EXPECT_EQ(IdsOf(0), (Ids{5}));
}

TEST_F(ModemMenuRosterTest, ChatLogKeepsItsNewest1023Characters)
{
    Make();
    frame->AddChatLine("Ada: hello");
    frame->AddChatLine("(Ben): side only");
    EXPECT_EQ(std::string(frame->ChatLog().c_str()), "Ada: hello\r\n(Ben): side only");
    const std::string longLine = std::string("Cid: ").append(2000, 'x').append("end");
    frame->AddChatLine(longLine.c_str());
    const std::string log = frame->ChatLog().c_str();
    EXPECT_EQ(log.size(), 1023u);
    // The line is 5 + 2000 + 3 = 2008 characters, so just its tail fits: 1020 times x and then
    // "end". The earlier lines are pushed out.
    EXPECT_EQ(log, longLine.substr(longLine.size() - 1023));
    // A cut never splits a character.
    std::string accents;
    for (int i = 0; i < 600; ++i)
        accents += "\xC3\xA9";
    frame->AddChatLine(accents.c_str());
    const std::string kept = frame->ChatLog().c_str();
    // Each accented letter takes two bytes, 1200 in all. The last 1023 would begin with the second
    // half of a letter, so that byte is dropped too and 511 whole letters remain.
    EXPECT_EQ(kept.size(), 1022u);
    EXPECT_EQ(kept, accents.substr(accents.size() - 1022));
}

} // namespace
