// The play-mode layer: who plays the side to move on this machine, the
// status text and the control indicator, the turn timer, the Mode menu with
// its refusals and dialogs, entering and leaving the modes, and who commands
// a unit.

#include "ModemMenuFixture.h"

#include "IPAddressDialog.h"
#include "KeyDialog.h"
#include "MapStatus.h"
#include "PlayerDialog.h"
#include "TimerDialog.h"

#include "CompoundItem.h"
#include "GameNames.h"
#include "UnitItem.h"

#include <filesystem>
#include <string>

namespace
{

// Puts the play-mode frame into a mode, local side and side to move, either directly or by running
// a menu command by its id, and reads back control, status text, indicator and mode. Make() comes
// first; the tests that step the clock by hand call Make(true). Dialogs and message boxes are
// queued on prompts before the command that opens them, and unanswered() at zero shows that the
// queued ones were used.
class ModemMenuTest : public ModemMenuFixture
{
protected:
    const Item* ItemById(int id) { return frame->Engine().Order().FindById(id); }
    // Gives null when the id belongs to a formation rather than a unit, and also when there is no
    // such item, since a dynamic_cast of null is null.
    const UnitItem* UnitById(int id) { return dynamic_cast<const UnitItem*>(ItemById(id)); }
    int Arrow() { return frame->StatusBar().Arrow(); }
    std::string Pane() { return frame->StatusPaneText(); }
    void SetMoving(int side) { frame->Engine().SetSide(side); }
    std::filesystem::path PbemLog() const { return m_folder / "pbemail.yyy"; }
};

// --- Who plays the side to move ------------------------------------------------------------------

struct ControlRow
{
    int mode;
    // True puts the local side on the side to move, false on the other one.
    bool localMoves;
    bool completed;
    bool localControl;
    // What the frame appends to the engine's own status text.
    const char* suffix;
};

// Normal and Record give local control whichever side moves and show no control text. The other
// modes give it when the local side is to move. Completion replaces the control text; it ends
// local control in an e-mail game but not in hot seat.
const ControlRow kControlRows[] = {
    {ModemMenu::Normal, true, false, true, ""},
    {ModemMenu::Normal, false, false, true, ""},
    {ModemMenu::Normal, false, true, true, " (Completed)"},
    {ModemMenu::Host, true, false, true, " (Local Control)"},
    {ModemMenu::Host, false, false, false, " (Remote Control)"},
    {ModemMenu::Caller, true, false, true, " (Local Control)"},
    {ModemMenu::Caller, false, false, false, " (Remote Control)"},
    {ModemMenu::Pbem, true, false, true, " (Local Control)"},
    {ModemMenu::Pbem, false, false, false, " (Remote Control)"},
    // A completed e-mail game is played by nobody.
    {ModemMenu::Pbem, true, true, false, " (Completed)"},
    {ModemMenu::Record, true, false, true, ""},
    {ModemMenu::Record, false, false, true, ""},
    {ModemMenu::HotSeat, true, false, true, " (Local Control)"},
    {ModemMenu::HotSeat, false, false, false, " (Remote Control)"},
    {ModemMenu::HotSeat, true, true, true, " (Completed)"},
};

TEST_F(ModemMenuTest, LocalControlAndStatusSuffixFollowModeSideToMoveAndCompletion)
{
    Make();
    for (const ControlRow& row : kControlRows)
    {
        // Runs each row with either side moving, because the result must depend on whether the
        // local side moves and not on its number.
        for (int moving = 0; moving < 2; ++moving)
        {
            SCOPED_TRACE("mode " + std::to_string(row.mode) + (row.localMoves ? " local" : " remote") +
                         (row.completed ? " completed" : "") + " moving " + std::to_string(moving));
            SetMoving(moving);
            frame->SetMode(row.mode);
            // For example, with side 1 moving and localMoves false, the local side becomes 0.
            frame->SetSide(row.localMoves ? moving : OtherSide(moving));
            frame->SetCompleted(row.completed);
            EXPECT_EQ(frame->IsLocalControl(), row.localControl);
            // Read after the row is set up, so the comparison checks the suffix alone whatever the
            // engine reports for this state.
            const std::string base = frame->Engine().StatusText().c_str();
            EXPECT_EQ(std::string(frame->GetStatusText().c_str()), base + row.suffix);
        }
    }
}

TEST_F(ModemMenuTest, NoSideIsUnderLocalControlWhileAReplayRuns)
{
    Make();
    std::ofstream(m_folder / "replay.btr") << "p|\n";
    // Opened before the loop: the replay must outlast the mode changes, and while it runs it
    // overrides what a mode would otherwise allow.
    frame->OpenReplay(m_folder / "replay.btr");
    for (int mode : {0, 1, 2, 3, 4, 5})
    {
        frame->SetMode(mode);
        EXPECT_FALSE(frame->IsLocalControl()) << mode;
        EXPECT_FALSE(frame->IsLocalCommander()) << mode;
    }
    // Closing asks nothing while the replay runs.
    frame->SetModified(true);
    // No message box is queued here, though a changed battle would otherwise bring up the save
    // question.
    EXPECT_TRUE(frame->CanClose());
}

// --- The control indicator and the turn timer --------------------------------------------------------

TEST_F(ModemMenuTest, ControlIndicatorShowsNoneLocalOrRemote)
{
    Make();
    frame->SetMode(ModemMenu::Normal);
    frame->UpdateControlIndicator();
    // Arrow 0 means no indicator, 1 local control and 4 remote control. The timer tests below also
    // meet 2, the warning of the last minute.
    EXPECT_EQ(Arrow(), 0);
    frame->SetMode(ModemMenu::HotSeat);
    SetMoving(0);
    frame->SetSide(0);
    frame->UpdateControlIndicator();
    EXPECT_EQ(Arrow(), 1);
    // Side 0 is still moving, so putting the local side on 1 turns the same hot-seat game remote.
    frame->SetSide(1);
    frame->UpdateControlIndicator();
    EXPECT_EQ(Arrow(), 4);
}

// Three cases, each with one thing in the way: zero minutes under local control, three minutes
// while the other side moves, and three minutes in Normal mode.
TEST_F(ModemMenuTest, NoTurnTimerWithoutMinutesOrOutsideLocalControl)
{
    Make(true);
    frame->SetMode(ModemMenu::HotSeat);
    SetMoving(0);
    frame->SetSide(0);
    frame->SetTimerMinutes(0);
    EXPECT_FALSE(frame->IsTurnTimerRunning());
    frame->SetSide(1);
    frame->SetTimerMinutes(3);
    EXPECT_FALSE(frame->IsTurnTimerRunning());
    frame->SetMode(ModemMenu::Normal);
    frame->SetSide(0);
    frame->SetTimerMinutes(3);
    EXPECT_FALSE(frame->IsTurnTimerRunning());
    EXPECT_EQ(Arrow(), 0);
}

TEST_F(ModemMenuTest, OneMinuteTimerWarnsAtOnce)
{
    Make(true);
    frame->SetMode(ModemMenu::HotSeat);
    SetMoving(0);
    frame->SetSide(0);
    frame->SetTimerMinutes(1);
    ASSERT_TRUE(frame->IsTurnTimerRunning());
    // The warning is due one minute before the end, after (minutes - 1) * 60000 ms, which is 0 for
    // a single minute.
    EXPECT_EQ(frame->TurnTimerInterval(), 0);
    // Even a zero delay needs the clock to run before the warning comes. The timer then starts
    // again with 60000 ms for the last minute, and the phase has not ended yet.
    clock->advance(1);
    EXPECT_EQ(Arrow(), 2);
    EXPECT_EQ(frame->TurnTimerInterval(), 60000);
    EXPECT_EQ(frame->nextPhases, 0);
}

TEST_F(ModemMenuTest, ThreeMinuteTimerWarnsAfterTwoAndEndsThePhaseAfterThree)
{
    Make(true);
    frame->SetMode(ModemMenu::HotSeat);
    SetMoving(0);
    frame->SetSide(0);
    frame->SetTimerMinutes(3);
    // The first stretch is (3 - 1) * 60000 = 120000 ms; the last minute is timed separately after
    // the warning.
    EXPECT_EQ(frame->TurnTimerInterval(), 120000);
    // One millisecond short of the warning; the steps below meet both limits exactly, and together
    // they make 180000 ms.
    clock->advance(119999);
    EXPECT_EQ(Arrow(), 1);
    clock->advance(1);
    EXPECT_EQ(Arrow(), 2);
    EXPECT_EQ(frame->nextPhases, 0);
    clock->advance(59999);
    EXPECT_EQ(frame->nextPhases, 0);
    clock->advance(1);
    EXPECT_EQ(frame->nextPhases, 1);
    // The timeout asks for the next phase with the forced flag set, unlike the plain
    // NextPhase(false).
    EXPECT_TRUE(frame->lastForced);
}

TEST_F(ModemMenuTest, IndicatorUpdateInTheSamePhaseKeepsTheRunningTimer)
{
    Make(true);
    frame->SetMode(ModemMenu::HotSeat);
    SetMoving(0);
    frame->SetSide(0);
    frame->SetTimerMinutes(3);
    // A resync at 2:30 (in the warning minute) changes neither the time
    // left nor the warning.
    clock->advance(150000);
    EXPECT_EQ(Arrow(), 2);
    // The turn and phase are the same, so the update must leave the timer alone. A restart would
    // put the arrow back to 1 and give the player another three minutes.
    frame->UpdateControlIndicator();
    EXPECT_EQ(Arrow(), 2);
    // 150000 + 30000 = 180000 ms, the full time counted from the first start.
    clock->advance(30000);
    EXPECT_EQ(frame->nextPhases, 1);
}

TEST_F(ModemMenuTest, ANewPhaseOrANewTimerStartsTheTimerAfresh)
{
    Make(true);
    frame->SetMode(ModemMenu::HotSeat);
    SetMoving(0);
    frame->SetSide(0);
    frame->SetTimerMinutes(3);
    clock->advance(100000);
    // The turn goes on to the next phase of the same side's player.
    frame->Engine().SetTurnNumber(frame->Engine().TurnNumber() + 1);
    // The update finds another turn number than the one the timer was started for and begins
    // again. Without that, the next 100 seconds would pass the old warning mark at 120.
    frame->UpdateControlIndicator();
    clock->advance(100000);
    EXPECT_EQ(Arrow(), 1);
    // 100000 + 20000 = 120000 ms since the restart, so the warning is due now.
    clock->advance(20000);
    EXPECT_EQ(Arrow(), 2);
    // Setting the timer again gives the full time.
    frame->SetTimerMinutes(2);
    // The arrow was at 2. Setting the timer starts it again and takes the warning back at once,
    // not at the next indicator update.
    EXPECT_EQ(Arrow(), 1);
    // Two minutes warn after one, at 60000 ms.
    clock->advance(59999);
    EXPECT_EQ(Arrow(), 1);
    clock->advance(1);
    EXPECT_EQ(Arrow(), 2);
}

TEST_F(ModemMenuTest, AReceivedTimerStartsTheTurnTimerAfreshEvenWithTheSameMinutes)
{
    Make(true);
    frame->SetMode(ModemMenu::HotSeat);
    SetMoving(0);
    frame->SetSide(0);
    frame->SetTimerMinutes(3);
    clock->advance(100000);
    // The host sets the same 3 minutes again: the full time runs anew.
    prompts->expectMessageBox("Timer has been set to 3 minutes", IDOK, "Timer Message");
    // The message carries the minutes after its letter. The box that reports it is queued
    // beforehand, since it opens during this call.
    frame->DispatchRemoteMessage("A 3");
    EXPECT_EQ(frame->TimerMinutes(), 3);
    EXPECT_EQ(frame->TurnTimerInterval(), 120000);
    // By now 200 seconds have passed since the first start, well beyond its warning at 120, but
    // just 100 since the restart.
    clock->advance(100000);
    EXPECT_EQ(Arrow(), 1) << "the warning of the first start is gone";
    clock->advance(20000);
    EXPECT_EQ(Arrow(), 2);
    // A received cancel in the warning minute: the phase is not ended.
    prompts->expectMessageBox("Timer has been canceled", IDOK, "Timer Message");
    frame->DispatchRemoteMessage("A 0");
    EXPECT_FALSE(frame->IsTurnTimerRunning());
    // Twice the minute that was left. If the cancel had merely taken the warning away, the phase
    // would end within this time.
    clock->advance(120000);
    EXPECT_EQ(frame->nextPhases, 0);
    EXPECT_EQ(prompts->unanswered(), 0);
}

// --- Who commands a unit ---------------------------------------------------------------------------------

TEST_F(ModemMenuTest, DeepestAssignmentOwnsTheUnitAndTheLaterPlayerWinsATie)
{
    Make();
    // The demo's side 0: battalion 1 > company 7 > platoon 9 > squad 11;
    // company 7's leader 8; the battalion's leader 2.
    Player a;
    // The players are built by hand and appended straight to the roster, so they hold exactly the
    // items given here and nothing is dealt to the first one.
    a.id = 11;
    a.organisations.Append(ItemById(1));
    Player b;
    b.id = 12;
    b.organisations.Append(ItemById(7));
    Player c;
    c.id = 13;
    c.organisations.Append(ItemById(9));
    Player d;
    d.id = 14;
    // The same company as player 12 holds, which makes the tie: equal depth, two holders.
    d.organisations.Append(ItemById(7));
    // Player c is first in roster order: the deeper platoon still wins.
    frame->Players(0).Append(c);
    frame->Players(0).Append(a);
    frame->Players(0).Append(b);
    frame->Players(0).Append(d);
    // Checked first because a null unit gives owner -1, so a wrong id would otherwise look like a
    // unit without an owner.
    ASSERT_NE(UnitById(11), nullptr);
    // Squad 11 lies under battalion 1, company 7 and platoon 9, all of them assigned. The platoon
    // is nearest to it, so its holder, 13, owns it.
    EXPECT_EQ(frame->UnitOwner(UnitById(11)), 13);
    // Leader 8 is in company 7 but not in platoon 9. Players 12 and 14 both hold the company, and
    // 14 comes later in the roster.
    EXPECT_EQ(frame->UnitOwner(UnitById(8)), 14);
    // Leader 2 belongs to the battalion itself, below none of the smaller formations, so the
    // battalion's holder owns it.
    EXPECT_EQ(frame->UnitOwner(UnitById(2)), 11);
    // No assignment of the unit's side holds it.
    const int other = 97;
    ASSERT_NE(ItemById(other), nullptr);
    ASSERT_EQ(SideOfNationality(ItemById(other)->Nationality()), 1);
    const UnitItem* enemy = nullptr;
    // Tries ten ids from 97 on and stops at the first that is a unit; UnitById gives null for the
    // formations on the way.
    for (int id = other; id < other + 10 && !enemy; ++id)
        enemy = UnitById(id);
    ASSERT_NE(enemy, nullptr);
    // Side 1 has no players here, so nobody can hold the unit. -1 stands for no owner.
    EXPECT_EQ(frame->UnitOwner(enemy), -1);
    EXPECT_EQ(frame->UnitOwner(nullptr), -1);
}

TEST_F(ModemMenuTest, WithoutASessionEveryUnitIsCommanded)
{
    Make();
    Player other;
    other.id = 99;
    other.organisations.Append(ItemById(1));
    frame->Players(0).Append(other);
    // Player 99 holds the battalion that contains unit 11, yet the unit can be commanded here:
    // without a session the rosters do not restrict anyone.
    EXPECT_TRUE(frame->IsUnitCommanded(UnitById(11)));
    const int positions[] = {1, 2};
    EXPECT_TRUE(frame->AreUnitsCommanded(positions, 2, 0, 0));
    EXPECT_TRUE(frame->IsHexCommanded(0, 0));
    EXPECT_TRUE(frame->IsLocalCommander());
    // The two questions differ without a session: the local player may command, but nobody is the
    // Commander of side 0.
    EXPECT_FALSE(frame->IsCommander(0));
}

TEST_F(ModemMenuTest, BattleLoadDealsEachSidesFormationsToItsFirstPlayer)
{
    Make();
    Player first;
    first.id = 1;
    Player second;
    second.id = 2;
    // An assignment from before the load. It must be gone afterwards, because loading deals the
    // side again from scratch.
    second.organisations.Append(ItemById(9));
    frame->Players(0).Append(first);
    frame->Players(0).Append(second);
    frame->OnBattleLoaded();
    const List<Player>& roster = frame->Roster(0);
    ASSERT_EQ(roster.Count(), 2);
    const List<const Item*> dealt = frame->DealOrganisations(0);
    // The loop below proves nothing about an empty deal, so at least one formation is demanded
    // first.
    ASSERT_GE(dealt.Count(), 1);
    for (const ListNode<const Item*>* n = dealt.First(); n; n = n->next)
    {
        // Only formations at the top of the order, those without a parent, are dealt; whatever
        // lies below comes with them.
        EXPECT_EQ(n->value->Parent(), nullptr);
        EXPECT_EQ(SideOfNationality(n->value->Nationality()), 0);
    }
    EXPECT_EQ(roster.First()->value.organisations.Count(), dealt.Count());
    EXPECT_TRUE(roster.Last()->value.organisations.IsEmpty());
    EXPECT_EQ(frame->DealOrganisations(1).First()->value->Id(), 97);
}

// --- The Mode menu -------------------------------------------------------------------------------------

TEST_F(ModemMenuTest, ModeMenuChecksTheActiveModeAndTheScrollFlag)
{
    Make();
    // Listed in the order of the mode numbers, so index i stands for mode i + 1. The last two ids
    // are out of sequence: 1105 goes with mode 4 and 1104 with mode 5.
    const int ids[] = {1101, 1102, 1103, 1105, 1104};
    for (int mode = 0; mode <= 5; ++mode)
    {
        frame->SetMode(mode);
        // In mode 0 none of the five entries may be checked; in the others exactly the matching
        // one.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(frame->commandState(static_cast<unsigned>(ids[i])).checked, mode == i + 1)
                << "mode " << mode << " id " << ids[i];
    }
    frame->SetMode(0);
    // The flag is on at the start, and command 1112 toggles it, so running it twice restores it.
    EXPECT_TRUE(frame->commandState(1112).checked);
    EXPECT_TRUE(frame->command(1112));
    EXPECT_FALSE(frame->commandState(1112).checked);
    EXPECT_FALSE(frame->ScrollsToEnemy());
    frame->command(1112);
    EXPECT_TRUE(frame->ScrollsToEnemy());
}

struct Refusal
{
    unsigned id;
    int mode;
    // As in the control table: true makes the local side the one to move. Resync needs this, since
    // it has one refusal for the wrong mode and another for remote control.
    bool localMoves;
    const char* text;
};

// Pairs a command id with a mode that does not allow it. Some commands depend on more than the
// mode: 1108 has one text for special modes and another for Normal play without an open replay.
const Refusal kRefusals[] = {
    {1106, ModemMenu::Normal, true, "Encryption keys are only used with modem callers"},
    {1106, ModemMenu::Host, true, "Encryption keys are only used with modem callers"},
    {1106, ModemMenu::Pbem, true, "Encryption keys are only used with modem callers"},
    {1107, ModemMenu::Normal, true, "Resync only applies when using modem"},
    {1107, ModemMenu::HotSeat, false, "Resync can only be performed under local control"},
    {1108, ModemMenu::Pbem, true, "Restart cannot be used when special mode is on"},
    {1108, ModemMenu::Normal, true, "No replay file is currently open"},
    {1109, ModemMenu::Normal, true, "Comm dialog only available when modem is being used"},
    {1109, ModemMenu::HotSeat, true, "Comm dialog only available when modem is being used"},
    {1110, ModemMenu::Normal, true, "Timer can only be established under network play"},
    {1110, ModemMenu::Pbem, true, "Timer can only be established under network play"},
    {1111, ModemMenu::Normal, true, "Multi-Player dialog only available under network play"},
    {1111, ModemMenu::Record, true, "Multi-Player dialog only available under network play"},
};

TEST_F(ModemMenuTest, ModeCommandsRefuseWithTheirReasons)
{
    Make();
    for (const Refusal& r : kRefusals)
    {
        SCOPED_TRACE(std::to_string(r.id) + " in mode " + std::to_string(r.mode));
        // Mode, sides and pane are set anew for each row, so no row depends on the one before.
        SetMoving(0);
        frame->SetMode(r.mode);
        frame->SetSide(r.localMoves ? 0 : 1);
        frame->ShowStatusText("");
        // A refused command still counts as handled and returns true; the reason appears in the
        // status pane.
        EXPECT_TRUE(frame->command(r.id));
        EXPECT_EQ(Pane(), r.text);
        EXPECT_EQ(frame->Mode(), r.mode);
    }
    EXPECT_EQ(prompts->unanswered(), 0);
    // The refusals open neither a dialog nor a message box.
    EXPECT_TRUE(prompts->seen().empty());
}

TEST_F(ModemMenuTest, SpecialModesAreRefusedInACampaignBattle)
{
    StartValues start;
    start.campaign = true;
    start.campaignSide = 0;
    Make();
    // Set after Make() because it needs the frame. The campaign flag alone must block the five
    // mode commands below.
    frame->SetStartValues(start);
    for (unsigned id = 1101; id <= 1105; ++id)
    {
        frame->ShowStatusText("");
        EXPECT_TRUE(frame->command(id));
        EXPECT_EQ(Pane(), "Special mode cannot be invoked during campaign battle") << id;
        EXPECT_EQ(frame->Mode(), ModemMenu::Normal);
    }
    EXPECT_TRUE(prompts->seen().empty());
    // The refusal must come before the action log is opened, or commands 1103 and 1104 would leave
    // a file behind.
    EXPECT_FALSE(std::filesystem::exists(PbemLog()));
}

TEST_F(ModemMenuTest, CancelInThePlayerOrAddressDialogChangesNothing)
{
    Make();
    // With a changed battle, leaving the mode too early would bring up a save question that nobody
    // has queued.
    frame->SetModified(true);
    prompts->expectDialog(PlayerDialog::kTemplate, platform::DialogScript().cancel());
    frame->command(1101);
    prompts->expectDialog(PlayerDialog::kTemplate, platform::DialogScript().cancel());
    frame->command(1102);
    // Calling asks for the player first and the address second. This round accepts the first and
    // cancels the second, and still nothing may be kept.
    prompts->expectDialog(PlayerDialog::kTemplate, platform::DialogScript().ok());
    prompts->expectDialog(IPAddressDialog::kTemplate, platform::DialogScript().cancel());
    frame->command(1102);
    EXPECT_EQ(prompts->unanswered(), 0);
    EXPECT_EQ(frame->Mode(), ModemMenu::Normal);
    EXPECT_EQ(frame->Session(), nullptr);
    EXPECT_TRUE(frame->IsModified());
}

TEST_F(ModemMenuTest, KeepingTheChangedBattleCancelsTheHostEntry)
{
    Make();
    // Hot seat gives the test something to lose: a mode and an open action log that must survive
    // the cancelled entry.
    frame->command(1104);
    ASSERT_EQ(frame->Mode(), ModemMenu::HotSeat);
    frame->SetModified(true);
    prompts->expectDialog(PlayerDialog::kTemplate, platform::DialogScript().ok());
    // The question comes after the player dialog was accepted, so the old mode has to stay intact
    // until it is answered.
    prompts->expectMessageBox("Do you want to save the current file?", IDCANCEL);
    frame->command(1101);
    EXPECT_EQ(prompts->unanswered(), 0);
    EXPECT_EQ(frame->Mode(), ModemMenu::HotSeat);
    EXPECT_TRUE(frame->ActionLogOpen());
    EXPECT_TRUE(frame->IsModified());
    EXPECT_EQ(frame->Session(), nullptr);
}

TEST_F(ModemMenuTest, HostDialogOffersTheHostsNameWithTheSameSideBoxFixed)
{
    Make();
    // The start values are the opposite of what the host's dialog should show, so a callback that
    // never ran would fail the checks.
    bool checked = false;
    bool enabled = true;
    std::string name;
    // Reads what the player dialog offers, then cancels it.
    const auto expectPlayerDialog = [&]
    {
        prompts->expectDialog(PlayerDialog::kTemplate,
                              platform::DialogScript()
                                  .run(
                                      [&](platform::Dialog& d)
                                      {
                                          platform::CheckBox box(d, PlayerDialog::kSameSideId);
                                          checked = box.getCheck() == 1;
                                          enabled = box.isEnabled();
                                          name = platform::Edit(d, PlayerDialog::kNameId).text();
                                      })
                                  .cancel());
    };
    // A host finds the box ticked and locked. The caller's dialog further down has it clear and
    // free to change, so the same variables must come back reversed.
    expectPlayerDialog();
    frame->command(1101);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(enabled);
    EXPECT_EQ(name, "Host");
    expectPlayerDialog();
    frame->command(1102);
    EXPECT_FALSE(checked);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(name, "Caller");
}

TEST_F(ModemMenuTest, KeyOfACallerIsAskedAndCancelSendsNothing)
{
    Make();
    frame->SetMode(ModemMenu::Caller);
    std::string label;
    bool password = false;
    // The label and the echo mode are read inside the script because the controls exist while the
    // dialog is open. The typed key must be masked.
    prompts->expectDialog(KeyDialog::kTemplate,
                          platform::DialogScript()
                              .run(
                                  [&](platform::Dialog& d)
                                  {
                                      label = platform::Static(d, KeyDialog::kLabelId).text();
                                      password = platform::Edit(d, KeyDialog::kKeyId).isPasswordEcho();
                                  })
                              .cancel());
    frame->command(1106);
    EXPECT_EQ(prompts->unanswered(), 0);
    EXPECT_EQ(label, "Encryption key:");
    EXPECT_TRUE(password);
    EXPECT_EQ(frame->Mode(), ModemMenu::Caller);
}

// --- E-mail, hot seat and recording --------------------------------------------------------------------

TEST_F(ModemMenuTest, PlayByEmailAndHotSeatStartAnEmptyActionLog)
{
    Make();
    // Each round enters the mode and leaves it again with the same command, so the second begins
    // in Normal mode like the first.
    for (const auto& [id, mode] : {std::pair<unsigned, int>{1103, ModemMenu::Pbem}, {1104, ModemMenu::HotSeat}})
    {
        SCOPED_TRACE(id);
        // Gives the log some old text, so that the later check for an empty file proves that
        // entering the mode discards it.
        std::ofstream(PbemLog(), std::ios::binary) << "old actions|\n";
        // Side and same-side flag are set to values the mode must not keep: entering puts the
        // local side on 0 and clears the flag.
        frame->SetSide(1);
        frame->SetSameSide(true);
        EXPECT_TRUE(frame->command(id));
        EXPECT_EQ(frame->Mode(), mode);
        EXPECT_EQ(frame->LocalSide(), 0);
        EXPECT_FALSE(frame->IsSameSide());
        EXPECT_TRUE(frame->ActionLogOpen());
        EXPECT_EQ(ReadText(PbemLog()), "");
        EXPECT_TRUE(frame->commandState(id).checked);
        // The same command leaves the mode again.
        EXPECT_TRUE(frame->command(id));
        EXPECT_EQ(frame->Mode(), ModemMenu::Normal);
        EXPECT_FALSE(frame->ActionLogOpen());
    }
    EXPECT_TRUE(prompts->seen().empty());
}

TEST_F(ModemMenuTest, HotSeatFromPlayByEmailLeavesTheOldModeFirst)
{
    Make();
    frame->command(1103);
    ASSERT_EQ(frame->Mode(), ModemMenu::Pbem);
    frame->SetModified(true);
    // Leaving asks about the changed battle; Cancel keeps the e-mail game.
    prompts->expectMessageBox("Do you want to save the current file?", IDCANCEL);
    frame->command(1104);
    EXPECT_EQ(frame->Mode(), ModemMenu::Pbem);
    EXPECT_TRUE(frame->ActionLogOpen());
    prompts->expectMessageBox("Do you want to save the current file?", IDNO);
    // Answering No leaves the e-mail game without saving, and the same command goes on into hot
    // seat without being given again.
    frame->command(1104);
    EXPECT_EQ(frame->Mode(), ModemMenu::HotSeat);
    EXPECT_EQ(prompts->unanswered(), 0);
}

TEST_F(ModemMenuTest, ActionLogThatCannotBeOpenedKeepsTheMode)
{
    Make();
    for (bool symlink : {false, true})
    {
        SCOPED_TRACE(symlink ? "a symbolic link" : "a folder");
        // The second round must first get rid of the folder made in the first, or the link could
        // not be created under that name.
        std::filesystem::remove_all(PbemLog());
        if (symlink)
        {
            std::ofstream(m_folder / "elsewhere.txt") << "keep";
            // The link points to an existing file that could be opened. The log must be refused
            // because it is a link, not because its target is absent.
            std::filesystem::create_symlink(m_folder / "elsewhere.txt", PbemLog());
        }
        else
            std::filesystem::create_directory(PbemLog());
        prompts->expectMessageBox("Error opening log file: pbemail.yyy", IDOK, "Modem Error");
        frame->command(1103);
        EXPECT_EQ(frame->Mode(), ModemMenu::Normal);
        EXPECT_FALSE(frame->ActionLogOpen());
        // Hot seat opens the same log, so it has to fail with the same message and also leave
        // Normal mode in place.
        prompts->expectMessageBox("Error opening log file: pbemail.yyy", IDOK, "Modem Error");
        frame->command(1104);
        EXPECT_EQ(frame->Mode(), ModemMenu::Normal);
        EXPECT_EQ(prompts->unanswered(), 0);
    }
    // The target still has its text, so the failed attempts did not empty it through the link.
    EXPECT_EQ(ReadText(m_folder / "elsewhere.txt"), "keep");
}

TEST_F(ModemMenuTest, RecordStartsOnlyFromNormalPlay)
{
    Make();
    frame->command(1104);
    ASSERT_EQ(frame->Mode(), ModemMenu::HotSeat);
    // Record does not leave another mode by itself. It reports the conflict, and hot seat has to
    // be switched off by its own command first.
    prompts->expectMessageBox("Must toggle special modes off before starting Record", IDOK, "Modem State Error");
    frame->command(1105);
    EXPECT_EQ(frame->Mode(), ModemMenu::HotSeat);
    frame->command(1104);
    ASSERT_EQ(frame->Mode(), ModemMenu::Normal);

    // Cancel in the save dialog: nothing starts.
    prompts->expectSaveFile(std::nullopt);
    frame->command(1105);
    EXPECT_EQ(frame->Mode(), ModemMenu::Normal);

    const std::filesystem::path target = m_folder / "mine.btr";
    prompts->expectSaveFile(target.string());
    frame->command(1105);
    EXPECT_EQ(frame->Mode(), ModemMenu::Record);
    // The file is created when recording begins, not when it ends.
    EXPECT_TRUE(std::filesystem::exists(target));
    EXPECT_EQ(frame->LocalSide(), 0);
    EXPECT_EQ(Arrow(), 1);
    // Play by e-mail while recording leaves Record without a question.
    frame->SetModified(false);
    frame->command(1103);
    EXPECT_EQ(frame->Mode(), ModemMenu::Pbem);
    EXPECT_EQ(prompts->unanswered(), 0);
    const auto& seen = prompts->seen();
    ASSERT_FALSE(seen.empty());
    // The last prompt shown is still the save dialog that started the recording, so switching to
    // e-mail asked nothing.
    EXPECT_EQ(seen.back().kind, "saveFile");
}

TEST_F(ModemMenuTest, RecordingUnderTheOpponentsFogPlaysSideOne)
{
    Make();
    // Putting side 0 under computer control turns on its fog, which the next line makes sure of.
    // Recording then takes side 1 as the local side instead of the usual 0.
    frame->Engine().SetAIControl(0, true);
    ASSERT_TRUE(frame->Engine().IsAIFog(0));
    prompts->expectSaveFile((m_folder / "fog.btr").string());
    frame->command(1105);
    EXPECT_EQ(frame->Mode(), ModemMenu::Record);
    EXPECT_EQ(frame->LocalSide(), 1);
}

TEST_F(ModemMenuTest, RecordFileThatCannotBeOpenedIsReported)
{
    Make();
    // The parent folder does not exist, so choosing the name succeeds and opening the file fails.
    // The mode may change only after the file is open.
    prompts->expectSaveFile((m_folder / "no-such-folder" / "battle.btr").string());
    prompts->expectMessageBox("Error opening replay file", IDOK, "Replay Error");
    frame->command(1105);
    EXPECT_EQ(frame->Mode(), ModemMenu::Normal);
    EXPECT_FALSE(frame->ActionLogOpen());
    EXPECT_EQ(prompts->unanswered(), 0);
}

struct LeaveRow
{
    int mode;
    int answer; // 0: no question expected
    // The expected result of LeaveMode(); false means that the player cancelled and the mode
    // stays.
    bool left;
};

// Caller and Record leave without a question even though the battle is changed. The other modes
// ask: Cancel stops the leaving, and No lets it go ahead.
TEST_F(ModemMenuTest, LeaveModeAsksWhereTheModeWantsIt)
{
    const LeaveRow rows[] = {
        {ModemMenu::Normal, IDCANCEL, false}, {ModemMenu::Normal, IDNO, true},
        {ModemMenu::Host, IDCANCEL, false},   {ModemMenu::Host, IDNO, true},
        {ModemMenu::Caller, 0, true},         {ModemMenu::Pbem, IDCANCEL, false},
        {ModemMenu::Pbem, IDNO, true},        {ModemMenu::Record, 0, true},
        {ModemMenu::HotSeat, IDCANCEL, false}, {ModemMenu::HotSeat, IDNO, true},
    };
    Make();
    for (const LeaveRow& row : rows)
    {
        SCOPED_TRACE("mode " + std::to_string(row.mode) + " answer " + std::to_string(row.answer));
        frame->SetMode(row.mode);
        // Set again for each row, since an unchanged battle would give no reason to ask.
        frame->SetModified(true);
        if (row.answer)
            prompts->expectMessageBox("Do you want to save the current file?", row.answer);
        EXPECT_EQ(frame->LeaveMode(), row.left);
        EXPECT_EQ(prompts->unanswered(), 0);
        // A mode that was left ends in Normal, so Host with No gives Normal and Host with Cancel
        // stays Host. Normal itself stays Normal whatever the answer.
        EXPECT_EQ(frame->Mode(), row.left && row.mode != ModemMenu::Normal ? ModemMenu::Normal : row.mode);
        frame->SetMode(ModemMenu::Normal);
    }
}

TEST_F(ModemMenuTest, CallerNeverMarksTheBattleChanged)
{
    Make();
    frame->SetModified(false);
    frame->SetMode(ModemMenu::Caller);
    // The qualified name goes straight to this layer's SetModified, past an override in the
    // frame's class. As a caller the flag stays down; as host the same call raises it.
    frame->ModemMenu::SetModified(true);
    EXPECT_FALSE(frame->IsModified());
    frame->SetMode(ModemMenu::Host);
    frame->ModemMenu::SetModified(true);
    EXPECT_TRUE(frame->IsModified());
}

// --- The dialogs -----------------------------------------------------------------------------------------

TEST_F(ModemMenuTest, KeyDialogTakesOnlyPrintableAscii)
{
    Make();
    struct Row
    {
        std::string typed;
        bool accepted;
    };
    // The edges of printable ASCII: a tab lies below the space, \x7F comes right after the tilde,
    // and the accented letter is made of bytes above both. An empty key is accepted, and so are 40
    // characters: length does not disable OK.
    const Row rows[] = {
        {"Secret key 42", true}, {"", true},     {"tab\there", false}, {"caf\xC3\xA9", false},
        {"~!{}", true},          {"\x7F", false}, {std::string(40, 'k'), true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.typed);
        // Starts false and is read after typing. The dialog is then cancelled, so a row tests the
        // state of the OK button and nothing else.
        bool okEnabled = false;
        prompts->expectDialog(KeyDialog::kTemplate,
                              platform::DialogScript()
                                  .type(KeyDialog::kKeyId, row.typed)
                                  .run([&](platform::Dialog& d)
                                       { okEnabled = platform::Button(d, IDOK).isEnabled(); })
                                  .cancel());
        KeyDialog dialog(frame.get());
        EXPECT_EQ(dialog.doModal(), IDCANCEL);
        EXPECT_EQ(okEnabled, row.accepted);
    }
    // OK gives the key, cut to 29 characters.
    prompts->expectDialog(KeyDialog::kTemplate,
                          platform::DialogScript().type(KeyDialog::kKeyId, std::string(40, 'k')).ok());
    KeyDialog dialog(frame.get(), "Allied encryption key:");
    EXPECT_EQ(dialog.doModal(), IDOK);
    // The limit is applied to the result: 40 characters are typed, and the first 29 come back.
    EXPECT_EQ(dialog.Key(), std::string(29, 'k'));
}

TEST_F(ModemMenuTest, TimerDialogReadsMinutes)
{
    struct Row
    {
        std::string typed;
        int minutes; // -1: OK stays disabled
    };
    // Leading blanks and trailing letters are ignored, so " 12x" gives 12. Text without a number,
    // empty text and negative numbers count as 0. The largest value accepted is 1440, one day;
    // 1441 is refused.
    const Row rows[] = {
        {"5", 5}, {"0", 0}, {"-3", 0}, {"abc", 0}, {"", 0}, {" 12x", 12}, {"1440", 1440}, {"1441", -1},
    };
    Make();
    // A number too large for an integer must be refused like 1441, not wrap round to some valid
    // count of minutes.
    EXPECT_EQ(TimerDialog::ParseMinutes("99999999999999999999"), -1);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.typed);
        std::string shown;
        bool okEnabled = false;
        prompts->expectDialog(TimerDialog::kTemplate,
                              platform::DialogScript()
                                  .run([&](platform::Dialog& d)
                                       { shown = platform::Edit(d, TimerDialog::kMinutesId).text(); })
                                  .type(TimerDialog::kMinutesId, row.typed)
                                  .run([&](platform::Dialog& d)
                                       { okEnabled = platform::Button(d, IDOK).isEnabled(); })
                                  // Enter, then Escape when Enter was refused.
                                  .run(
                                      [&](platform::Dialog& d)
                                      {
                                          // Calls OnOK directly, as Enter would, because a
                                          // disabled button does not stop that. The dialog has to
                                          // refuse by itself, and then needs the cancel below to
                                          // end.
                                          d.OnOK();
                                          if (!d.hasEnded())
                                              d.OnCancel();
                                      }));
        // The 7 is the starting value. It must be shown before typing, and it is what a refused
        // entry leaves behind.
        TimerDialog dialog(frame.get(), 7);
        const int result = dialog.doModal();
        EXPECT_EQ(shown, "7");
        EXPECT_EQ(okEnabled, row.minutes >= 0);
        if (row.minutes >= 0)
        {
            EXPECT_EQ(result, IDOK);
            EXPECT_EQ(dialog.Minutes(), row.minutes);
        }
        else
        {
            // The enabled button and the result must agree: where OK was disabled, Enter did not
            // close the dialog and it ended by Cancel.
            EXPECT_EQ(result, IDCANCEL);
            EXPECT_EQ(dialog.Minutes(), 7);
        }
    }
}

TEST_F(ModemMenuTest, PlayerAndAddressDialogsKeepTheirLimits)
{
    Make();
    prompts->expectDialog(PlayerDialog::kTemplate, platform::DialogScript()
                                                       .type(PlayerDialog::kNameId, std::string(100, 'n'))
                                                       .check(PlayerDialog::kSameSideId, true)
                                                       .ok());
    PlayerDialog player(frame.get(), "Caller", false, true);
    EXPECT_EQ(player.doModal(), IDOK);
    // Names are cut rather than refused: of 100 characters typed, 79 remain, and OK still works.
    EXPECT_EQ(player.Name(), std::string(79, 'n'));
    EXPECT_TRUE(player.SameSide());
    prompts->expectDialog(IPAddressDialog::kTemplate,
                          platform::DialogScript().type(IPAddressDialog::kAddressId, std::string(300, 'a')).ok());
    IPAddressDialog address(frame.get());
    EXPECT_EQ(address.doModal(), IDOK);
    // The address is cut in the same way, from 300 characters to 255.
    EXPECT_EQ(address.Address(), std::string(255, 'a'));
}

} // namespace
