/*
 * Plays an automatic side's phase one action per call. Step walks a fixed chain of stages, stays
 * on a stage as long as it plays actions, and moves on when it finds none, so a stage left behind
 * is not tried again in that phase. The engine chooses and resolves actions, the sink shows them,
 * and the phase flow plays the mine attacks and trip fire they set off. An action count, tied to
 * side and turn, stops a phase that would not end by itself. A manual side can borrow the driver
 * for a run of fire through stage 6, which bypasses both the chain and the count.
 */
#include "AiTurnDriver.h"

#include "Control.h"
#include "GameNames.h"
#include "Logging.h"
#include "PhaseFlow.h"
#include "PlaybackSink.h"
#include "SupportEntry.h"
#include "UnitItem.h"

namespace
{

// The stage after each stage of an automatic phase; 5 is the last.
int NextStage(int stage)
{
    // The numbers are labels and not an order: the chain runs 0, 7, 8, 9, 1, 2, 3, 4, 5. Step
    // handles stages 5 and 6 before it would ask for a successor, so the default is only a
    // fallback.
    switch (stage)
    {
    case 0: return 7;
    case 7: return 8;
    case 8: return 9;
    case 9: return 1;
    case 1: return 2;
    case 2: return 3;
    case 3: return 4;
    case 4: return 5;
    default: return 0;
    }
}

// A missing item gives -1, which matches neither side in the counts below.
int SideOfItem(const UnitItem* item)
{
    return item ? SideOfNationality(item->Nationality()) : -1;
}

// Marks a step as running while it lives.
class Running
{
public:
    explicit Running(bool& flag) : m_flag(flag) { m_flag = true; }
    // Clearing the flag here covers every return of Step, and an exception too; a flag left set
    // would make each later step answer Busy.
    ~Running() { m_flag = false; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

private:
    bool& m_flag;
};

} // namespace

AiTurnDriver::AiTurnDriver(PhaseFlow& flow) : m_flow(flow), m_engine(flow.Engine()), m_sink(flow.Sink()) {}

// A generous bound that grows with the force: 30 counters and 4 support entries give 600 + 40 +
// 200 = 840, and a side with nothing left still gets 200. The sum is kept in long long and clamped
// before it is narrowed to int.
int AiTurnDriver::PhaseCap(const Control& engine)
{
    const int side = engine.Side();
    long long counters = 0;
    for (int x = 0; x < engine.Width(); ++x)
        for (int y = 0; y < engine.Height(); ++y)
            for (const ListNode<Counter>* n = engine.StackAt(x, y).First(); n; n = n->next)
                if (SideOfItem(n->value.GetItem()) == side)
                    ++counters;
    long long support = 0;
    for (const ListNode<SupportEntry>* e = engine.Support().First(); e; e = e->next)
        if (SideOfItem(e->value.unit) == side)
            ++support;
    const long long cap = 20 * counters + 10 * support + 200;
    return cap > 1000000000 ? 1000000000 : static_cast<int>(cap);
}

void AiTurnDriver::StartCounting()
{
    // Within one phase the count runs on and the cap stays as first measured, so losses during the
    // phase do not lower it. A change of side or turn also starts a new count, which covers a
    // phase that was ended without EndPhase.
    if (m_counting && m_countedSide == m_engine.Side() && m_countedTurn == m_engine.TurnNumber())
        return;
    m_counting = true;
    m_countedSide = m_engine.Side();
    m_countedTurn = m_engine.TurnNumber();
    m_actions = 0;
    m_cap = PhaseCap(m_engine);
}

void AiTurnDriver::Activate()
{
    if (m_engine.AIControl(m_engine.Side()) == 0)
        m_stage = 6;
}

void AiTurnDriver::Stop()
{
    if (m_stage == 6)
        m_stage = 0;
}

void AiTurnDriver::Reset()
{
    m_stage = 0;
    // The old count stays readable until the next step of an automatic side, where StartCounting
    // sets it to zero and measures a new cap.
    m_counting = false;
}

AiTurnDriver::StepResult AiTurnDriver::Step()
{
    // The sink is called in the middle of a step, and a handler there that steps again must not
    // start a second action inside the first.
    if (m_running)
        return StepResult::Busy;
    const Running running(m_running);
    if (m_flow.BattleOver())
        return StepResult::Idle;

    // This must come before the test for automatic control, since the one-shot run belongs to a
    // manual side and would otherwise end as Idle without a shot.
    if (m_stage == 6)
    {
        // The one-shot run fires one shot per step and ends by itself.
        if (PlayFire(2))
            return StepResult::Action;
        m_stage = 0;
        return StepResult::Idle;
    }
    if (m_engine.AIControl(m_engine.Side()) == 0)
        return StepResult::Idle;

    StartCounting();
    for (;;)
    {
        if (RunStage(m_stage))
        {
            // The action that reaches the cap has already been played: with a cap of 200, the
            // 199th returns Action and the 200th ends the phase.
            if (++m_actions < m_cap)
                return StepResult::Action;
            LogMessage(LOG_TO_ERROR, false, LOG_ERROR, ID_DATA_ERROR, __FILE__, __LINE__, "AiTurnDriver::Step",
                       "The opponent's phase of side %d on turn %d stopped after %d actions\n", m_engine.Side(),
                       m_engine.TurnNumber(), m_actions);
            ++m_capHits;
            m_sink.Error("The automatic opponent stopped its phase after too many actions");
            m_stage = 0;
            m_flow.FinishAirborne();
            return EndPhase();
        }
        if (m_stage == 5)
        {
            // The stage goes back to 0 before the phase ends, because EndPhase may begin the next
            // phase, which has to start at the head of the chain.
            m_stage = 0;
            m_flow.FinishAirborne();
            return EndPhase();
        }
        m_stage = NextStage(m_stage);
    }
}

AiTurnDriver::StepResult AiTurnDriver::EndPhase()
{
    // Dropping the count here makes the next automatic step start a new one even if side and turn
    // are the same. Both callers have landed the airborne counters already, so NextPhase is called
    // directly and not through Next, which would land them again.
    m_counting = false;
    if (!m_endsPhase)
        return StepResult::PhaseDone;
    return m_flow.NextPhase(true) ? StepResult::PhaseEnded : StepResult::BattleOver;
}

bool AiTurnDriver::RunStage(int stage)
{
    switch (stage)
    {
    case 0:
        return PlaySupport();
    case 7:
        return PlayFire(3);
    case 8:
    {
        AIActionRecord record;
        // Here a refused move counts as nothing found, so the stage gives way to the next one. The
        // same counter is not offered again and again.
        return m_engine.AIAction::NextAction(record) && PlayAction(record);
    }
    case 9:
        // The loop ends because every refusal drops one free unit from the plan, until a move is
        // accepted or NextAction finds no more.
        for (;;)
        {
            AIActionRecord record;
            if (!m_engine.AIPlan::NextAction(record))
                return false;
            if (PlayAction(record))
                return true;
            // The plan asks for the counter alone, the move takes what the
            // counter brings with it (a gun its team crews): a refused move
            // passes to the next free unit instead of ending the stage.
            m_engine.PassOverFreeUnit();
        }
    case 1:
        return PlayFire(0);
    case 2:
        return PlayMove();
    case 3:
        return PlayFire(1);
    case 4:
        return PlayAssault();
    case 5:
    case 6:
        return PlayFire(2);
    default:
        return false;
    }
}

bool AiTurnDriver::PlaySupport()
{
    SupportCall call;
    if (!m_engine.CallSupport(call))
        return false;
    // The last argument leaves the scatter from the caller switched on, unlike the rolling
    // barrages of the phase flow.
    m_flow.FireShots(call.unit, call.shots, call.weapon, call.load, call.target, call.caller, false);
    return true;
}

bool AiTurnDriver::PlayFire(int mode)
{
    HexPos firer;
    HexPos target;
    int index = 0;
    // The search fills in firer, target and index together, and nothing is shown or resolved when
    // it fails.
    if (!m_engine.FindFire(mode, firer, target, index))
        return false;
    // Visibility is judged for the other side, the one that watches this phase. The target is
    // tested before the shot, so the animation and the result agree on whether it was seen.
    const int viewer = OtherSide(m_engine.Side());
    const bool shown = m_engine.IsHexSpotted(target.x, target.y, viewer);
    m_sink.FireAnimation(m_engine.SelectWeapons(firer, index, target), target, shown);
    int spread = 0;
    const String text = m_engine.ExecuteFire(firer, target, spread);
    m_sink.FireResult(firer, target, spread, text, shown && !m_engine.IsAIFog(viewer), spread);
    m_flow.CheckTripFire(firer);
    return true;
}

bool AiTurnDriver::PlayAction(const AIActionRecord& record)
{
    const int viewer = OtherSide(m_engine.Side());
    // A record comes in three kinds: a fire or a move that is still to be carried out here, or an
    // action that the engine has already done.
    if (record.fire)
    {
        const Selection firing(record.from, {record.counter});
        m_sink.FireAnimation(firing, record.to, m_engine.IsHexSpotted(record.to.x, record.to.y, viewer));
        const int spread = m_engine.MaxLoadSpread(firing, record.to);
        const String text = m_engine.FireText(firing, record.to);
        m_sink.FireResult(record.from, record.to, spread, text, !m_engine.IsAIFog(viewer), 0);
        m_flow.CheckTripFire(record.from);
        return true;
    }
    if (record.move)
    {
        Selection moving(record.from, {record.counter});
        // The selection is passed on as MoveUnits leaves it, since the move can take along more
        // than the one counter named in the record.
        const String refusal = m_engine.MoveUnits(record.to, moving);
        if (refusal.Length() != 0)
        {
            // A refused move is no action.
            m_sink.Refused(refusal);
            return false;
        }
        m_engine.SpotHex(record.to.x, record.to.y, -1);
        const bool fromShown = m_engine.IsHexShownDuringAITurn(record.from.x, record.from.y);
        const bool toShown = m_engine.IsHexShownDuringAITurn(record.to.x, record.to.y);
        // One hidden end is enough to drop the undo record, so that such a move cannot be taken
        // back.
        if (!fromShown || !toShown)
            m_engine.Undo::Clear();
        m_sink.CounterMoved(record.from, record.to, moving, toShown);
        // Mines come first and fire at the new hex second, both after the move has been shown.
        m_flow.CheckMineAttack(moving);
        m_flow.CheckTripFire(record.to);
        return true;
    }
    // An action the engine carried out itself; what it changed and what it
    // triggered are played.
    for (const HexPos& hex : record.changed)
        m_sink.UnitsChanged(hex);
    PlayPending();
    return true;
}

bool AiTurnDriver::PlayMove()
{
    AIMoveResult move;
    if (!m_engine.NextMove(move))
        return false;
    List<HexPos> redraw;
    const HexPos first = move.FirstHex();
    const HexPos last = move.LastHex();
    const bool firstShown = m_engine.IsHexShownDuringAITurn(first.x, first.y);
    const bool lastShown = m_engine.IsHexShownDuringAITurn(last.x, last.y);
    // The whole path is redrawn only when both ends are shown. Otherwise just the visible end is,
    // or nothing: a path of five hexes with only its first shown redraws one hex.
    if (firstShown && lastShown)
        redraw = move.path;
    else
    {
        m_engine.Undo::Clear();
        if (firstShown)
            redraw.Append(first);
        else if (lastShown)
            redraw.Append(last);
    }
    m_sink.MovePlayed(move, redraw);
    // The engine has already found this mine attack while moving, so it is played directly instead
    // of being searched for with CheckMineAttack.
    if (m_engine.IsMinePending())
        m_flow.PlayMineAttack(move.counters);
    PlayPending();
    return true;
}

void AiTurnDriver::PlayPending()
{
    // Plays only fire that is already pending; unlike CheckTripFire, it starts no search of its
    // own.
    if (m_engine.IsPending())
        m_flow.PlayTripFire();
}

bool AiTurnDriver::PlayAssault()
{
    HexPos target;
    if (!m_engine.FindAssault(target))
        return false;
    // The target is all that is needed, as the engine gathers the attackers itself, and the text
    // it returns goes to the sink unchanged.
    const String text = m_engine.ExecuteAssault(target);
    m_sink.AssaultPlayed(target, text);
    return true;
}
