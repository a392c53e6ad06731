// The play-mode layer in network play, on loopback: several main windows in
// this process, each with its own session over real sockets, entering the
// host and caller modes through the Mode menu and the player and address
// dialogs, hearing of players who join and leave, and of a new host when the
// host goes. Boxes of several windows may come in any order: they are
// answered and recorded, and compared as a set per window where that order
// is not fixed.

#include "ModemMenuNetworkFixture.h"

#include "CommDialog.h"
#include "DirectPlaySession.h"
#include "IPAddressDialog.h"
#include "MapStatus.h"
#include "KeyDialog.h"
#include "MultiDialog.h"
#include "NetworkBattleText.h"
#include "PlayerDialog.h"
#include "TimerDialog.h"

#include "Control.h"
#include "UnitItem.h"

#include "prompt/DialogScript.h"
#include "prompt/Prompts.h"
#include "system/Beep.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

TEST_F(ModemMenuNetworkTest, HostCommandsItsSideAndHearsACallerJoinAndLeave)
{
    Host();
    const std::uint32_t hostId = frame->LocalPlayerId();
    EXPECT_NE(hostId, 0u);
    ASSERT_EQ(frame->Roster(0).Count(), 1);
    EXPECT_EQ(frame->Roster(0).First()->value.id, hostId);
    EXPECT_EQ(std::string(frame->Roster(0).First()->value.name.c_str()), "Host");
    EXPECT_TRUE(frame->Roster(1).IsEmpty());
    EXPECT_TRUE(frame->IsCommander(0));
    EXPECT_TRUE(frame->IsCommanderFlag());
    EXPECT_TRUE(frame->IsSameSide());
    frame->Engine().SetSide(0);
    EXPECT_TRUE(frame->IsLocalCommander());
    frame->Engine().SetSide(1);
    EXPECT_FALSE(frame->IsLocalCommander());
    EXPECT_TRUE(frame->commandState(1101).checked);

    // The first caller of the other side commands it and is asked for its
    // side's key when the host's roster message reaches it, which may come
    // before it leaves or not.
    recorder->AnswerWhenever(KeyDialog::kTemplate, platform::DialogScript().type(KeyDialog::kKeyId, "river").ok());
    TestModemMenu& caller = Call("Bea", false);
    ASSERT_EQ(caller.Mode(), ModemMenu::Caller);
    EXPECT_EQ(caller.LocalSide(), 1);
    EXPECT_FALSE(caller.IsSameSide());
    EXPECT_NE(caller.LocalPlayerId(), 0u);
    EXPECT_NE(caller.LocalPlayerId(), hostId);
    ASSERT_TRUE(WaitUntil([&] { return frame->StatusPaneText() == "Player 'Bea' has joined the game"; }));

    // The caller leaves without a question; the host is told.
    caller.SetModified(true);
    ASSERT_TRUE(caller.command(1102));
    EXPECT_EQ(caller.Mode(), ModemMenu::Normal);
    EXPECT_EQ(caller.Session(), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return recorder->Saw("Player 'Bea' has left the game", kRoster); }));
    EXPECT_EQ(frame->Mode(), ModemMenu::Host);
    EXPECT_TRUE(recorder->unexpected.empty());
}

TEST_F(ModemMenuNetworkTest, SameSideCallerPlaysTheHostsSide)
{
    Host();
    TestModemMenu& caller = Call("Cid", true);
    ASSERT_EQ(caller.Mode(), ModemMenu::Caller);
    EXPECT_EQ(caller.LocalSide(), 0);
    EXPECT_TRUE(caller.IsSameSide());
    EXPECT_TRUE(recorder->unexpected.empty());
}

TEST_F(ModemMenuNetworkTest, NoHostAtTheAddressKeepsTheOldMode)
{
    Make();
    frame->command(1104);
    ASSERT_EQ(frame->Mode(), ModemMenu::HotSeat);
    // A port nobody listens on: take one and let it go.
    platform::Profile::writeString("Network", "port", "0");
    recorder->ExpectDialog(PlayerDialog::kTemplate, platform::DialogScript().ok());
    recorder->ExpectDialog(IPAddressDialog::kTemplate,
                           platform::DialogScript().type(IPAddressDialog::kAddressId, "127.0.0.1:1").ok());
    testing::internal::CaptureStdout();
    frame->command(1102);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(recorder->Saw("Error establishing system as caller", "Direct Play Error"));
    EXPECT_EQ(frame->Mode(), ModemMenu::HotSeat);
    EXPECT_EQ(frame->Session(), nullptr);
    EXPECT_TRUE(frame->ActionLogOpen());
    EXPECT_TRUE(recorder->unexpected.empty());
}

TEST_F(ModemMenuNetworkTest, HostingFromPlayByEmailClosesTheActionLog)
{
    Make();
    frame->command(1103);
    ASSERT_TRUE(frame->ActionLogOpen());
    recorder->ExpectDialog(PlayerDialog::kTemplate, platform::DialogScript().ok());
    frame->command(1101);
    EXPECT_EQ(frame->Mode(), ModemMenu::Host);
    EXPECT_FALSE(frame->ActionLogOpen());
    // Leaving the host mode closes its session.
    frame->command(1101);
    EXPECT_EQ(frame->Mode(), ModemMenu::Normal);
    EXPECT_EQ(frame->Session(), nullptr);
    EXPECT_TRUE(recorder->unexpected.empty());
}

TEST_F(ModemMenuNetworkTest, CancelledHostEntryEndsTheWaitForTheCallersKey)
{
    Make();
    frame->SetHostWaiting(true);
    recorder->ExpectDialog(PlayerDialog::kTemplate, platform::DialogScript().cancel());
    frame->command(1101);
    EXPECT_FALSE(frame->IsHostWaiting());
    EXPECT_EQ(frame->Mode(), ModemMenu::Normal);
}

TEST_F(ModemMenuNetworkTest, AHostWaitingForTheKeyStillTellsItsFirstCallerTheRoster)
{
    Make();
    frame->SetHostWaiting(true);
    recorder->ExpectDialog(PlayerDialog::kTemplate, platform::DialogScript().ok());
    ASSERT_TRUE(frame->command(1101));
    ASSERT_TRUE(frame->IsHostWaiting());
    const std::uint32_t hostId = frame->LocalPlayerId();
    TestModemMenu& b = Call("Bea", false);
    recorder->ExpectDialog(KeyDialog::kTemplate, platform::DialogScript().type(KeyDialog::kKeyId, "ridge").ok());
    ASSERT_EQ(b.Mode(), ModemMenu::Caller);
    // Without the host in its roster the caller would drop every message
    // the host sends for side 0, its phase ends among them.
    ASSERT_TRUE(WaitUntil([&] { return b.Roster(0).Count() == 1 && b.IsCommander(1); }));
    EXPECT_EQ(b.Roster(0).First()->value.id, hostId);
    EXPECT_EQ(b.Roster(1).Count(), 1);
    EXPECT_TRUE(recorder->unexpected.empty());
}

TEST_F(ModemMenuNetworkTest, ANetworkBattleSavedFromTheOtherSideSwapsTheRostersOnceAndTheHostKeepsCommanding)
{
    Host();
    const std::uint32_t hostId = frame->LocalPlayerId();
    TestModemMenu& b = Call("Bea", false);
    recorder->ExpectDialog(KeyDialog::kTemplate, platform::DialogScript().type(KeyDialog::kKeyId, "ridge").ok());
    ASSERT_EQ(b.Mode(), ModemMenu::Caller);
    const std::uint32_t beaId = b.LocalPlayerId();
    ASSERT_TRUE(WaitUntil([&] { return frame->Roster(1).Count() == 1 && b.IsCommander(1); }));
    // The same battle, saved by a machine that played side 1, with the key Bea chose.
    std::ostringstream battle;
    frame->Engine().WriteBattleFile(battle);
    std::string file = NetworkBattleText::Join(1, battle.str());
    NetworkBattleText::Xor(file.data(), file.size(), "ridge");
    // It reads once Bea's key has reached the host.
    ASSERT_TRUE(WaitUntil([&] {
        std::istringstream in(file);
        return frame->ReadNetworkBattle(in);
    }));

    EXPECT_EQ(frame->LocalSide(), 1);
    ASSERT_EQ(frame->Roster(1).Count(), 1);
    EXPECT_EQ(frame->Roster(1).First()->value.id, hostId);
    ASSERT_EQ(frame->Roster(0).Count(), 1);
    EXPECT_EQ(frame->Roster(0).First()->value.id, beaId);
    EXPECT_TRUE(frame->IsCommander(1));
    // Bea learns the sides from the full state the host sends after the read.
    frame->SendFullState();
    ASSERT_TRUE(WaitUntil([&] { return b.LocalSide() == 0; }));
    platform::processEvents();
    EXPECT_EQ(b.Roster(0).Count(), 1);
    EXPECT_EQ(b.Roster(0).First()->value.id, beaId);
    EXPECT_EQ(b.Roster(1).First()->value.id, hostId);
    EXPECT_TRUE(b.IsCommander(0));
    EXPECT_EQ(ErrorLog().find("was dropped"), std::string::npos) << ErrorLog();
    EXPECT_TRUE(recorder->unexpected.empty());
}

TEST_F(ModemMenuNetworkTest, WhenTheHostGoesTheOldestCallerHostsAndCommandsItsSide)
{
    Host();
    const std::uint32_t hostId = frame->LocalPlayerId();
    // Bea, the first of side 1, commands it and chooses the key.
    TestModemMenu& b = Call("Bea", false);
    recorder->ExpectDialog(KeyDialog::kTemplate, platform::DialogScript().cancel());
    ASSERT_EQ(b.Mode(), ModemMenu::Caller);
    const std::uint32_t bId = b.LocalPlayerId();
    ASSERT_TRUE(WaitUntil([&] { return b.IsCommander(1); }));
    TestModemMenu& c = Call("Cid", false);
    ASSERT_EQ(c.Mode(), ModemMenu::Caller);
    const std::uint32_t cId = c.LocalPlayerId();
    ASSERT_LT(bId, cId);
    // The host's messages build the same rosters everywhere: the host on
    // side 0, Bea commanding side 1 with Cid under her.
    const auto settled = [&](TestModemMenu& w)
    {
        return w.Roster(0).Count() == 1 && w.Roster(0).First()->value.id == hostId && w.Roster(1).Count() == 2 &&
               w.Roster(1).First()->value.id == bId && w.Roster(1).Last()->value.id == cId;
    };
    ASSERT_TRUE(WaitUntil([&] { return settled(b) && settled(c); }));
    EXPECT_TRUE(b.IsCommander(1));
    EXPECT_FALSE(c.IsCommander(1));
    const int commanderBoxes = recorder->Count("You are the Commander for your side");
    EXPECT_EQ(commanderBoxes, 1);

    frame->command(1101);
    ASSERT_EQ(frame->Mode(), ModemMenu::Normal);
    ASSERT_TRUE(WaitUntil([&] { return recorder->Count("Player 'Host' has left the game") == 2; }));
    EXPECT_EQ(b.Mode(), ModemMenu::Host);
    EXPECT_EQ(c.Mode(), ModemMenu::Caller);
    EXPECT_EQ(recorder->Count("You are now the host computer"), 1);
    // The new host plays side 1: its side-mate now counts as on the host's side.
    EXPECT_TRUE(b.IsSameSide());
    EXPECT_TRUE(c.IsSameSide());
    EXPECT_TRUE(b.Roster(0).IsEmpty());
    EXPECT_TRUE(c.Roster(0).IsEmpty());
    // Bea commanded side 1 before: nobody is told of a new Commander.
    EXPECT_EQ(recorder->Count("You are the Commander for your side"), commanderBoxes);

    // Bea goes too: Cid takes her side's command and is told so.
    b.command(1101);
    ASSERT_TRUE(
        WaitUntil([&] { return recorder->Count("You are the Commander for your side") == commanderBoxes + 1; }));
    EXPECT_TRUE(c.IsCommander(1));
    EXPECT_TRUE(c.IsCommanderFlag());
    EXPECT_EQ(c.Mode(), ModemMenu::Host);
    ASSERT_EQ(c.Roster(1).Count(), 1);
    EXPECT_EQ(c.Roster(1).First()->value.id, cId);
    EXPECT_TRUE(recorder->unexpected.empty());
}

TEST_F(ModemMenuNetworkTest, ANoticeThatComesWhileABoxIsShownWaitsUntilTheBoxCloses)
{
    Host();
    TestModemMenu& b = Call("Bea", false);
    recorder->ExpectDialog(KeyDialog::kTemplate, platform::DialogScript().cancel());
    ASSERT_EQ(b.Mode(), ModemMenu::Caller);
    ASSERT_TRUE(WaitUntil([&] { return b.IsCommander(1) && b.Roster(0).Count() == 1; }));

    // The host goes: Bea is told first that she hosts now, then that the
    // host left. Her first box runs its loop until the second notice has
    // come; it must wait for the box, not open a box over it.
    bool hostBoxOpen = false;
    std::size_t heldWhileOpen = 0;
    bool leftOverHostBox = false;
    int modeWhenLeft = -1;
    recorder->whileShown = [&](const RecordingPrompts::Box& box)
    {
        if (box.text == "You are now the host computer")
        {
            hostBoxOpen = true;
            WaitUntil([&] { return b.HeldNoticeCount() > 0 || recorder->Count("Player 'Host' has left the game") > 0; },
                      5000);
            heldWhileOpen = b.HeldNoticeCount();
            hostBoxOpen = false;
        }
        else if (box.text == "Player 'Host' has left the game")
        {
            leftOverHostBox = hostBoxOpen;
            modeWhenLeft = b.Mode();
        }
    };
    frame->command(1101);
    ASSERT_TRUE(WaitUntil([&] { return recorder->Count("Player 'Host' has left the game") == 1; }));
    EXPECT_EQ(heldWhileOpen, 1u);
    EXPECT_FALSE(leftOverHostBox);
    EXPECT_EQ(modeWhenLeft, ModemMenu::Host);
    const auto at = [&](const std::string& text)
    {
        return std::find(recorder->boxes.begin(), recorder->boxes.end(), RecordingPrompts::Box{text, kRoster}) -
               recorder->boxes.begin();
    };
    EXPECT_LT(at("You are now the host computer"), at("Player 'Host' has left the game"));
    EXPECT_EQ(b.HeldNoticeCount(), 0u);
    EXPECT_TRUE(b.Roster(0).IsEmpty());
    EXPECT_TRUE(recorder->unexpected.empty());
}

TEST_F(ModemMenuNetworkTest, FirstCallerOfTheOtherSideCommandsItAndChoosesTheKey)
{
    Host();
    // The key is asked when the host's "d" adds the caller to its side's
    // roster, which may come while the caller is still joining.
    recorder->AnswerWhenever(KeyDialog::kTemplate, platform::DialogScript().type(KeyDialog::kKeyId, "river").ok());
    TestModemMenu& b = Call("Bea", false);
    ASSERT_EQ(b.Mode(), ModemMenu::Caller);
    ASSERT_TRUE(WaitUntil([&] { return b.IsCommanderFlag(); }));
    EXPECT_TRUE(recorder->Saw("You are the Commander for your side", kRoster));
    EXPECT_EQ(recorder->standingAnswered, 1);
    EXPECT_TRUE(b.IsCommanderFlag());
    EXPECT_TRUE(b.IsCommander(1));
    EXPECT_TRUE(recorder->unexpected.empty());

    // A caller on the host's side does not: the host's side has its Commander.
    TestModemMenu& c = Call("Cid", true);
    c.AddPlayer("Host", 0, frame->LocalPlayerId());
    c.AddPlayer("Cid", 0, c.LocalPlayerId());
    EXPECT_FALSE(c.IsCommanderFlag());
    EXPECT_EQ(recorder->Count("You are the Commander for your side"), 1);
    EXPECT_TRUE(recorder->unexpected.empty());
}

TEST_F(ModemMenuNetworkTest, CallerIsToldOfItsPromotionAndDemotion)
{
    Host();
    TestModemMenu& b = Call("Bea", true);
    b.AddPlayer("Host", 0, frame->LocalPlayerId());
    b.AddPlayer("Bea", 0, b.LocalPlayerId());
    b.Promote(2, 0);
    EXPECT_TRUE(recorder->Saw("You have been promoted to Commander of your side", kRoster));
    EXPECT_TRUE(b.IsCommanderFlag());
    b.Promote(2, 0);
    EXPECT_TRUE(recorder->Saw("You have been demoted from Commander of your side", kRoster));
    EXPECT_FALSE(b.IsCommanderFlag());
    // The host shows no such box for its own promotions.
    const std::size_t boxes = recorder->boxes.size();
    frame->AddPlayer("Bea", 0, b.LocalPlayerId());
    frame->PromotePlayer(2, 0);
    EXPECT_EQ(frame->Roster(0).First()->value.id, b.LocalPlayerId());
    EXPECT_EQ(recorder->boxes.size(), boxes);
    // Nor can the local player switch itself.
    frame->SwitchPlayer(2, 0);
    EXPECT_EQ(frame->Roster(0).Count(), 2);
    EXPECT_TRUE(recorder->unexpected.empty());
}

TEST_F(ModemMenuNetworkTest, OnlyTheHostSetsTheTurnTimer)
{
    Host();
    frame->Engine().SetSide(0);
    recorder->ExpectDialog(TimerDialog::kTemplate, platform::DialogScript().type(TimerDialog::kMinutesId, "3").ok());
    frame->command(1110);
    EXPECT_EQ(frame->TimerMinutes(), 3);
    EXPECT_TRUE(frame->IsTurnTimerRunning());
    EXPECT_EQ(frame->TurnTimerInterval(), 120000);
    // Cancel keeps the timer.
    recorder->ExpectDialog(TimerDialog::kTemplate, platform::DialogScript().type(TimerDialog::kMinutesId, "9").cancel());
    frame->command(1110);
    EXPECT_EQ(frame->TimerMinutes(), 3);

    TestModemMenu& b = Call("Bea", false);
    b.ShowStatusText("");
    b.command(1110);
    EXPECT_EQ(b.StatusPaneText(), "Only the host can establish timer");
    // The caller does not play the side to move: no timer there.
    EXPECT_FALSE(b.IsTurnTimerRunning());
    EXPECT_TRUE(recorder->unexpected.empty());
}

TEST_F(ModemMenuNetworkTest, ChatLinesNameTheirSender)
{
    Host();
    frame->SendChatLine("hello all", false);
    frame->SendChatLine("only us", true);
    EXPECT_EQ(std::string(frame->ChatLog().c_str()), "Host: hello all\r\n(Host): only us");
}

TEST_F(ModemMenuNetworkTest, AChatLineFromAnotherPlayerIsShownWithTheErrorBeepWhenBeepOnErrorIsOn)
{
    int beeps = 0;
    platform::setBeepHookForTesting([&beeps] { ++beeps; });
    Host();
    TestModemMenu& b = Call("Bea", true);
    ASSERT_EQ(b.Mode(), ModemMenu::Caller);
    ASSERT_TRUE(frame->commandState(1203).checked) << "Beep on Error is on by default";
    beeps = 0;
    b.SendChatLine("hello", false);
    ASSERT_TRUE(WaitUntil([&] { return std::string(frame->ChatLog().c_str()) == "Bea: hello"; }));
    EXPECT_TRUE(frame->ChatDialog().isVisible());
    EXPECT_EQ(beeps, 1);
    // The sender's own line does not beep on its own machine.
    EXPECT_EQ(std::string(b.ChatLog().c_str()), "Bea: hello");

    // Beep on Error off: the line is shown without the beep.
    frame->command(1203);
    ASSERT_FALSE(frame->commandState(1203).checked);
    b.SendChatLine("again", false);
    ASSERT_TRUE(WaitUntil([&] { return std::string(frame->ChatLog().c_str()) == "Bea: hello\r\nBea: again"; }));
    EXPECT_EQ(beeps, 1);
    platform::setBeepHookForTesting({});
    EXPECT_TRUE(recorder->unexpected.empty());
}

TEST_F(ModemMenuNetworkTest, RosterDialogButtonsActOnTheRosters)
{
    Host();
    frame->Engine().SetSide(0);
    frame->SetSide(0);
    frame->AddPlayer("Bea", 0, 77);
    frame->command(1111);
    MultiDialog& dialog = frame->RosterDialog();
    ASSERT_TRUE(dialog.isCreated());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.HostFlag());
    EXPECT_TRUE(dialog.CommanderFlag());

    // Bea gets the bridge company; then Bea is promoted to Commander.
    const Item* company = frame->Engine().Order().FindById(7);
    ASSERT_NE(company, nullptr);
    ASSERT_TRUE(dialog.PlayerListOf(0).choose(1));
    ASSERT_TRUE(dialog.PlayerTreeOf(0).selectItem(dialog.PlayerTreeOf(0).FindItem(company)));
    ASSERT_TRUE(platform::Button(dialog, MultiDialog::kAssign).click());
    const Player& bea = frame->Roster(0).Last()->value;
    ASSERT_EQ(bea.organisations.Count(), 1);
    EXPECT_EQ(bea.organisations.First()->value, company);
    ASSERT_TRUE(platform::Button(dialog, MultiDialog::kDeassign).click());
    EXPECT_TRUE(frame->Roster(0).Last()->value.organisations.IsEmpty());
    ASSERT_TRUE(dialog.PlayerListOf(0).choose(1));
    ASSERT_TRUE(platform::Button(dialog, MultiDialog::kPromote).click());
    EXPECT_EQ(frame->Roster(0).First()->value.id, 77u);
    // Bea goes to the other side; the host itself cannot be switched.
    ASSERT_TRUE(dialog.PlayerListOf(0).choose(0));
    ASSERT_TRUE(platform::Button(dialog, MultiDialog::kSwitch).click());
    EXPECT_EQ(frame->Roster(1).Count(), 1);
    EXPECT_EQ(frame->Roster(0).Count(), 1);
    ASSERT_TRUE(dialog.PlayerListOf(0).choose(0));
    ASSERT_TRUE(platform::Button(dialog, MultiDialog::kSwitch).click());
    EXPECT_EQ(frame->Roster(0).Count(), 1);
    EXPECT_TRUE(recorder->unexpected.empty());
}

TEST_F(ModemMenuNetworkTest, ChatDialogSendsWhatThePlayerTypes)
{
    Host();
    frame->command(1109);
    CommDialog& chat = frame->ChatDialog();
    ASSERT_TRUE(chat.isCreated());
    ASSERT_TRUE(platform::Edit(chat, CommDialog::kInputEdit).type("evening"));
    chat.OnOK();
    EXPECT_EQ(std::string(frame->ChatLog().c_str()), "Host: evening");
}

TEST_F(ModemMenuNetworkTest, CommandChecksFollowTheAssignments)
{
    Host();
    // Entering the mode cleared the battle: the File layer opens one.
    LoadDemo();
    const Control& engine = frame->Engine();
    const auto unit = [&](int id) { return dynamic_cast<const UnitItem*>(engine.Order().FindById(id)); };
    // A second player of side 0 holds the bridge company (7), which holds
    // the first platoon's squad (11); the host keeps the battalion's leader (2).
    frame->AddPlayer("Bea", 0, 77);
    List<const Item*> company;
    company.Append(engine.Order().FindById(7));
    frame->SetAssignment(77, 0, company);
    ASSERT_NE(unit(11), nullptr);
    ASSERT_NE(unit(2), nullptr);
    EXPECT_EQ(frame->UnitOwner(unit(11)), 77);
    EXPECT_FALSE(frame->IsUnitCommanded(unit(11)));
    EXPECT_TRUE(frame->IsUnitCommanded(unit(2)));

    int x = -1, y = -1;
    const int squad = engine.FindCounter(unit(11), x, y);
    ASSERT_GT(squad, 0) << "the squad stands on the map";
    EXPECT_FALSE(frame->AreUnitsCommanded(&squad, 1, x, y));
    int lx = -1, ly = -1;
    const int leader = engine.FindCounter(unit(2), lx, ly);
    ASSERT_GT(leader, 0);
    EXPECT_TRUE(frame->AreUnitsCommanded(&leader, 1, lx, ly));
    EXPECT_TRUE(frame->IsHexCommanded(lx, ly));
    // Taken back from Bea, the company falls to nobody: the host's battalion
    // still holds it.
    frame->SetAssignment(77, 0, List<const Item*>());
    EXPECT_TRUE(frame->IsUnitCommanded(unit(11)));
    EXPECT_TRUE(frame->AreUnitsCommanded(&squad, 1, x, y));
    EXPECT_TRUE(frame->IsHexCommanded(x, y));
    EXPECT_FALSE(frame->IsHexCommanded(-5, -5));
}

TEST_F(ModemMenuNetworkTest, ASwitchedCommanderHandsItsSideOnAndItsTreesFollowTheFog)
{
    Host();
    // The host opens the battle before the callers come: they get it on joining.
    LoadDemo();
    const std::uint32_t hostId = frame->LocalPlayerId();
    TestModemMenu& b = Call("Bea", false);
    recorder->ExpectDialog(KeyDialog::kTemplate, platform::DialogScript().cancel());
    ASSERT_EQ(b.Mode(), ModemMenu::Caller);
    ASSERT_TRUE(WaitUntil([&] { return b.IsCommanderFlag(); }));
    TestModemMenu& c = Call("Cid", false);
    ASSERT_EQ(c.Mode(), ModemMenu::Caller);
    const std::uint32_t bId = b.LocalPlayerId();
    const std::uint32_t cId = c.LocalPlayerId();
    const auto settled = [&](TestModemMenu& w)
    { return w.Roster(1).Count() == 2 && w.Roster(1).First()->value.id == bId && w.Roster(1).Last()->value.id == cId; };
    ASSERT_TRUE(WaitUntil([&] { return settled(b) && settled(c); }));
    EXPECT_FALSE(c.IsCommanderFlag());

    // Bea's view of side 0 is under fog; her roster dialog is open.
    b.Engine().SetAIFog(0, true);
    b.command(1111);
    MultiDialog& dialog = b.RosterDialog();
    ASSERT_TRUE(dialog.isCreated());
    const Item* company = b.Engine().Order().FindById(7);
    ASSERT_NE(company, nullptr);
    ASSERT_EQ(SideOfNationality(company->Nationality()), 0);
    const List<const Item*> sideOneFormations = b.DealOrganisations(1);
    ASSERT_FALSE(sideOneFormations.IsEmpty());
    const Item* sideOne = sideOneFormations.First()->value;
    EXPECT_FALSE(dialog.PlayerTreeOf(0).FindItem(company)) << "side 0 is hidden under fog";
    EXPECT_TRUE(dialog.PlayerTreeOf(1).FindItem(sideOne));
    EXPECT_TRUE(dialog.CommanderFlag());

    // The host moves Bea to its own side.
    frame->SwitchPlayer(1, 1);
    ASSERT_TRUE(WaitUntil([&] {
        return recorder->Saw("You have been switched to the other side", kRoster) &&
               recorder->Saw("Player 'Bea' has changed sides", kRoster);
    }));
    EXPECT_EQ(b.LocalSide(), 0);
    EXPECT_TRUE(b.IsSameSide());
    EXPECT_FALSE(b.Engine().IsAIFog(0));
    EXPECT_TRUE(b.Engine().IsAIFog(1));
    // Bea serves under the host now; Cid is left first on side 1 and commands it.
    ASSERT_EQ(b.Roster(0).Count(), 2);
    EXPECT_EQ(b.Roster(0).First()->value.id, hostId);
    EXPECT_FALSE(b.IsCommanderFlag());
    EXPECT_FALSE(dialog.CommanderFlag());
    EXPECT_TRUE(c.IsCommander(1));
    EXPECT_TRUE(c.IsCommanderFlag());
    EXPECT_TRUE(c.RosterDialog().CommanderFlag());
    // Bea's trees were built again: her new side shows, the side left is hidden.
    EXPECT_TRUE(dialog.PlayerTreeOf(0).FindItem(company));
    EXPECT_FALSE(dialog.PlayerTreeOf(1).FindItem(sideOne));
    EXPECT_TRUE(recorder->unexpected.empty());
}

TEST_F(ModemMenuNetworkTest, ChangingTheLocalSideSwapsTheRosters)
{
    Host();
    frame->AddPlayer("Bea", 1, 77);
    frame->SetLocalSide(1);
    EXPECT_EQ(frame->LocalSide(), 1);
    ASSERT_EQ(frame->Roster(0).Count(), 1);
    EXPECT_EQ(frame->Roster(0).First()->value.id, 77u);
    EXPECT_EQ(frame->Roster(1).First()->value.id, frame->LocalPlayerId());
    // The same side again changes nothing.
    frame->SetLocalSide(1);
    EXPECT_EQ(frame->Roster(0).First()->value.id, 77u);
}

TEST_F(ModemMenuNetworkTest, NoticesOfAClosedSessionAreDropped)
{
    Host();
    const unsigned old = frame->Session()->Generation();
    frame->command(1101);
    ASSERT_EQ(frame->Session(), nullptr);
    // Without a session every notice is dropped.
    for (unsigned id = 0x400; id <= 0x403; ++id)
        frame->post(id, old, 0);
    platform::processEvents();
    recorder->ExpectDialog(PlayerDialog::kTemplate, platform::DialogScript().ok());
    frame->command(1101);
    ASSERT_NE(frame->Session(), nullptr);
    ASSERT_NE(frame->Session()->Generation(), old);
    // Those of the old session find a new one: still dropped.
    frame->ShowStatusText("unchanged");
    for (unsigned id = 0x400; id <= 0x403; ++id)
        frame->post(id, old, 0);
    platform::processEvents();
    EXPECT_EQ(frame->StatusPaneText(), "unchanged");
    EXPECT_EQ(frame->Mode(), ModemMenu::Host);
    EXPECT_TRUE(recorder->boxes.empty());
    EXPECT_TRUE(recorder->unexpected.empty());
}

} // namespace
