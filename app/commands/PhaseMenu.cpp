/*
 * Takes a battle from one phase to the next and finally to its end. The Next command first settles
 * whether this player may advance at all; NextPhase then tidies the view, advances the engine and
 * goes on to either BeginPhase or EndOfBattle. BeginPhase does the engine's start-of-phase work on
 * the commanding machine and sends the results, after which PhaseStart shows the banner and
 * report, fires what is due and lets the AI continue. A loaded battle enters through
 * OnBattleLoaded instead, which shows the banner and report without repeating the engine's work.
 */
#include "PhaseMenu.h"

#include "TurnDialog.h"
#include "WaitCursor.h"
#include "XCSplashDS.h"

#include "Control.h"
#include "ForcesDraw.h"
#include "GameNames.h"
#include "Logging.h"
#include "PhaseFlow.h"
#include "Selection.h"
#include "UnitItem.h"

#include "window/MessagePump.h"

#include <string>
#include <vector>

PhaseMenu::PhaseMenu() : m_turnDialog(std::make_unique<TurnDialog>(Engine(), this)) {}

PhaseMenu::~PhaseMenu()
{
    CloseVictorySplash();
}

bool PhaseMenu::OnCommand(unsigned id)
{
    if (id == 201)
    {
        // While busy, Next is dropped but still counts as handled, so the base class does not see
        // it.
        if (!IsBusy())
            OnNext();
        return true;
    }
    return StatusMenu::OnCommand(id);
}

// --- Next ----------------------------------------------------------------------------------

void PhaseMenu::OnNext()
{
    Control& engine = Engine();
    // The checks run in a fixed order: remote control, an AI side, waiting arrivals, a player
    // without command, and last the question.
    if (!IsLocalControl())
    {
        if (m_campaignBattle)
            EndOfBattle();
        else
            ShowMessage("Cannot advance turn/phase while under Remote Control");
        return;
    }
    if (engine.AIControl(engine.Side()) != 0)
    {
        StepAI();
        return;
    }
    // Arrived groups still off the map are offered before the phase ends;
    // placing one keeps the phase going.
    if (!engine.ArrivedList(-1).IsEmpty() && OnArrived())
        return;
    // A player with local control who does not command the side only reports being done; the phase
    // is not advanced here.
    if (!IsLocalCommander())
    {
        SendPlayerDone();
        return;
    }
    // The question comes before anything changes: a Cancel leaves the
    // airborne counters in the air.
    if (m_askBeforeAdvancing &&
        MessageBoxX("OK to advance to next turn/phase?", "Ask Before Advancing", MB_OKCANCEL) != IDOK)
        return;
    FinishAISide();
    NextPhase(true);
}

// The base class's result is ignored: true means the engine advanced, false that the battle ended.
// FileMenu::NextPhase relies on this to skip the hot-seat hand-over after the end.
bool PhaseMenu::NextPhase(bool forced)
{
    StatusMenu::NextPhase(forced);
    PreAdvance();
    const bool advanced = Engine().AdvancePhase();
    // Sent before BeginPhase, so that the end of the old phase goes out ahead of the new phase's
    // changes.
    if (forced)
        SendEndPhase();
    if (advanced)
        return BeginPhase();
    EndOfBattle();
    return false;
}

void PhaseMenu::PreAdvance()
{
    MapView& view = View();
    view.SetHighlightMode(ForcesDraw::HighlightNone);
    Control& engine = Engine();
    // PreAdvance runs before AdvancePhase, so the automatic save holds the battle as the old phase
    // left it. A Caller is left out because its OnFileSave would only show a refusal.
    if (m_autoSave && engine.AIControl(engine.Side()) != 1 && Mode() != Caller && !IsReplaying())
        OnFileSave();
    RefreshAfterChange();
    RedrawChangedHexes();
    HidePopups();
    if (view.CurrentShadeMode() != 0)
        view.SetShadeMode(0);
}

// --- The start of a phase ------------------------------------------------------------------

bool PhaseMenu::BeginPhase()
{
    UpdateControlIndicator();
    UpdateStatusText();
    RefreshHotSpot();
    SetModified(true);
    // The engine's phase start runs only where the side is commanded; its four lists are then sent
    // on. PhaseStart below runs on every machine.
    if (IsLocalCommander())
    {
        if (isCreated())
            UpdateWindow();
        WaitCursor wait;
        List<ArrivalNotice> arrivals;
        List<int> releases;
        List<int> withdrawals;
        List<HexPos> hexes;
        const String text = Engine().BeginPhase(arrivals, releases, withdrawals, hexes);
        if (!hexes.IsEmpty())
            View().RedrawHexList(hexes);
        View().RedrawAll();
        RefreshHotSpot();
        SendChangedHexes(hexes);
        SendMovedEntries(arrivals);
        SendRemovedEntries(releases);
        SendRemovedSubEntries(withdrawals);
        if (text.Length() != 0)
            ShowStatusText(text.c_str());
    }
    return PhaseStart();
}

bool PhaseMenu::PhaseStart()
{
    CloseTurnBanner();
    Control& engine = Engine();
    // An e-mail player without local control sees no banner or report. The result is still true,
    // so FileMenu::NextPhase goes on to EndPbemTurn.
    if (!IsLocalControl() && Mode() == Pbem)
        return true;
    if (IsLocalControl() && engine.AIControl(engine.Side()) == 0)
        // However the banner is closed, the phase's start goes on.
        ShowTurnBanner();
    ShowCommandReport(false);
    // Only the machine that commands the side to move fires its weapons and
    // calls its support; the others follow its messages.
    if (IsLocalCommander())
        FireTimedWeapons();
    FireBarragesAndSupport();
    ContinueAI();
    return true;
}

void PhaseMenu::ShowTurnBanner()
{
    m_turnDialog->doModal();
}

void PhaseMenu::CloseTurnBanner()
{
    if (m_turnDialog->isCreated() && !m_turnDialog->hasEnded())
        m_turnDialog->endDialog(IDOK);
}

void PhaseMenu::ShowCommandReport(bool showAll)
{
    Control& engine = Engine();
    // Control 1 is tested exactly, while OnNext treats any value but 0 as an AI side.
    if (!IsLocalControl() || engine.AIControl(engine.Side()) == 1 || engine.IsAIFog(engine.Side()))
        return;
    const String report = engine.StatusReport(showAll);
    if (report.Length() != 0)
        MessageBoxX(report.c_str(), "Command Report", MB_OK);
}

void PhaseMenu::FireTimedWeapons()
{
    Control& engine = Engine();
    const int side = engine.Side();
    // The weapons due are gathered first and each is found again before it
    // fires: a fire may take counters off a stack or move them.
    struct Due
    {
        HexPos hex;
        // Only compared with the nodes now in the stack and never followed, since the counter may
        // be gone by the time its turn comes.
        const ListNode<Counter>* node;
    };
    std::vector<Due> due;
    for (int x = 0; x < engine.Width(); ++x)
        for (int y = 0; y < engine.Height(); ++y)
            for (const ListNode<Counter>* n = engine.StackAt(x, y).First(); n; n = n->next)
            {
                const Counter& c = n->value;
                // A timer at 0 or below is due; one still at 1 waits. Counters without an item are
                // passed over before their nationality is read.
                if (c.GetItem() && SideOfNationality(c.GetItem()->Nationality()) == side &&
                    c.HasStatus2(Counter::TimerArmed) && c.Timer() < 1)
                    due.push_back({HexPos(x, y), n});
            }
    for (const Due& d : due)
    {
        int position = 0;
        ListNode<Counter>* found = nullptr;
        int p = 1;
        for (ListNode<Counter>* n = engine.StackAt(d.hex.x, d.hex.y).First(); n; n = n->next, ++p)
            if (n == d.node)
            {
                position = p;
                found = n;
                break;
            }
        // An earlier fire in this loop may have removed or disarmed this weapon, so being on the
        // list is not enough.
        if (!found || !found->value.HasStatus2(Counter::TimerArmed))
            continue;
        // ResolveFire counts positions from 1, ShowHexCounters from 0: the third counter in a
        // stack has position 3 and selected 2.
        const int selected = position - 1;
        ShowHexCounters(d.hex.x, d.hex.y, &selected, 1, false);
        // Source and target are the same hex: a timed weapon goes off where it lies.
        ResolveFire(&position, 1, d.hex.x, d.hex.y, d.hex.x, d.hex.y);
        // A timer fires once; the counter may have left the stack by now.
        for (ListNode<Counter>* n = engine.StackAt(d.hex.x, d.hex.y).First(); n; n = n->next)
            if (n == found)
            {
                n->value.ClearStatus2(Counter::TimerArmed);
                break;
            }
    }
}

void PhaseMenu::FireBarragesAndSupport()
{
    // Another player's machine, a teammate who does not command the side, or
    // an e-mail player whose turn is over fires nothing: the commanding
    // machine's fire reaches the others as its messages.
    if (!IsLocalCommander())
        return;
    FireRollingBarrages();
    CallRandomSupport();
}

void PhaseMenu::FireRollingBarrages()
{
    const BusyScope busy(*this);
    Flow().FireRollingBarrages();
}

void PhaseMenu::CallRandomSupport()
{
    const BusyScope busy(*this);
    Flow().CallRandomSupport();
}

String PhaseMenu::ResolveFire(const int* indices, int count, int x1, int y1, int x2, int y2)
{
    String text;
    {
        const BusyScope busy(*this);
        // A count of zero or less gives an empty selection instead of an invalid range.
        std::vector<int> positions(indices, indices + (count > 0 ? count : 0));
        text = Flow().ResolveFire(Selection(HexPos(x1, y1), positions), HexPos(x2, y2));
    }
    // The inner block has closed the busy scope before the campaign check runs.
    CheckCampaignCharacter();
    SetModified(true);
    return text;
}

// --- The end of the battle -----------------------------------------------------------------

void PhaseMenu::EndOfBattle()
{
    m_completed = true;
    StopAI();
    Engine().SetManual(0);
    Engine().SetManual(1);
    View().RedrawAll();
    RefreshHotSpot();
    MessageBoxX("Time limit reached in scenario", "Command Report", MB_OK);
    ShowVictoryScreen();
    OnCommand(605);
    // Needed here because NextPhase returns false after the end, and FileMenu::NextPhase then
    // leaves before its own call.
    EndPbemTurn();
}

const char* PhaseMenu::VictoryPictureName(int level)
{
    // Level 2 alone gives "nvictory"; 3 and above give "avictory", 1 and below "xvictory".
    if (level >= 3)
        return "avictory";
    if (level <= 1)
        return "xvictory";
    return "nvictory";
}

void PhaseMenu::ShowVictoryScreen()
{
    const int level = Engine().VictoryLevel();
    // Stored before EndPbemTurn saves. OnBattleLoaded takes any value but -1 in a campaign battle
    // as already decided.
    BattleResult() = level;
    const std::string name = VictoryPictureName(level);
    const String sound = BuildPath(SoundsFolder().c_str(), (name + ".wav").c_str());
    StopBackground();
    CloseVictorySplash();
    // With the end song switched off the sound is null, but the picture is still shown. The splash
    // is modeless, so the member must keep it alive after this method returns.
    m_victorySplash = std::make_unique<XCSplashDS>("BlankDialog", this, m_endOfBattleSong ? sound.c_str() : nullptr,
                                                   (name + ".bmp").c_str(), &SoundPlayer(), 2000);
    m_victorySplash->createModeless();
}

void PhaseMenu::CloseVictorySplash()
{
    if (!m_victorySplash)
        return;
    // The window is destroyed before its object is released; calling this with no splash does
    // nothing.
    if (m_victorySplash->isCreated())
        m_victorySplash->destroy();
    m_victorySplash.reset();
}

void PhaseMenu::EndPbemTurn()
{
    // Callers need not check the mode: this acts only in play by e-mail, once local control has
    // passed on and no replay is running.
    if (IsLocalControl() || Mode() != Pbem || IsReplaying())
        return;
    MessageBoxX("End of Play-By-E-Mail local control", "Play by E-Mail", MB_OK);
    OnFileSave();
    if (m_campaignBattle && isCreated())
        postClose();
}

bool PhaseMenu::OnBattleLoaded()
{
    if (!StatusMenu::OnBattleLoaded())
        return false;
    // A campaign battle that already has a result gets no banner, music or report.
    if (m_campaignBattle && BattleResult() != -1)
        return true;
    // The same phase again from the session (a resync): its start was shown.
    if (IsPhaseRepeated())
        return true;
    CloseVictorySplash();
    PlayNextBackground();
    CloseTurnBanner();
    Control& engine = Engine();
    if (IsLocalControl() && engine.AIControl(engine.Side()) == 0)
        ShowTurnBanner();
    // The full report is asked for except in e-mail and hot-seat play; PhaseStart always asks for
    // the shorter form.
    ShowCommandReport(Mode() != Pbem && Mode() != HotSeat);
    return true;
}
