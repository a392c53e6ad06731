#pragma once

#include "HexPos.h"

class Control;
class PhaseFlow;
class PlaybackSink;
struct AIActionRecord;

// The automatic opponent's turn, one action at a time, without a window. A
// step runs the stages in the order 0 (support calls), 7 (scripted fire), 8
// (unit actions), 9 (the plan's moves), 1 (indirect fire), 2 (movement), 3
// (direct fire), 4 (assaults), 5 (any fire) until one plays an action, and
// then returns; the next step goes on with the same stage. When stage 5
// finds nothing more, the airborne counters land and the phase ends. Stage
// 6 is the one-shot run of a manual side: its weapons fire, one shot per
// step, and the phase never ends from it. A move of the unit actions that
// the movement rules refuse ends that stage; one of the plan's moves passes
// to the plan's next free unit.
//
// A step never runs the next phase: the caller steps again while the side
// to move is automatic. The playback of every action (its text, the mines
// and opportunity fire it triggers) goes to the phase flow's sink.
//
// Every phase has a cap on its actions: 20 for every counter the side had
// at the phase's start, 10 for every support entry of the side, and 200. A
// phase that reaches it is a fault: one error line, the airborne counters
// land and the phase ends.
class AiTurnDriver
{
public:
    enum class StepResult
    {
        Action,        // an action was played; step again
        PhaseEnded,    // the phase ended and the next one began
        BattleOver,    // the phase ended and the battle with it
        Idle,          // nothing to do: the side is manual, or the one-shot run is over
        Busy,          // called while a step was running
        PhaseDone,     // the phase's actions are over and its airborne counters
                       // landed; the caller ends the phase (see SetEndsPhase)
    };

    explicit AiTurnDriver(PhaseFlow& flow);
    AiTurnDriver(const AiTurnDriver&) = delete;
    AiTurnDriver& operator=(const AiTurnDriver&) = delete;

    StepResult Step();
    // The one-shot run of "Activate A/I" on a manual side: stage 6.
    void Activate();
    // Stops a one-shot run; an automatic side's stage stays.
    void Stop();
    // Back to stage 0 with a fresh action count: for a phase ended from
    // outside the driver.
    void Reset();
    // Whether a step ends the phase itself (the default). A window that
    // ends phases through its own phase advance clears it: the step then
    // returns PhaseDone where it would have ended the phase.
    void SetEndsPhase(bool ends) { m_endsPhase = ends; }

    int Stage() const { return m_stage; }
    // Actions played in the current phase and the phase's cap.
    int ActionsThisPhase() const { return m_actions; }
    int ActionCap() const { return m_cap; }
    // How often a phase reached its cap since the driver was made.
    int CapHits() const { return m_capHits; }

    // The cap of a phase of the side to move, as it stands now.
    static int PhaseCap(const Control& engine);

private:
    // Runs one stage; true when it played an action.
    bool RunStage(int stage);
    bool PlayFire(int mode);
    bool PlayMove();
    bool PlayAction(const AIActionRecord& record);
    bool PlayAssault();
    bool PlaySupport();
    // The pending mine attack of the movers, then pending opportunity fire.
    void PlayPending();
    StepResult EndPhase();
    void StartCounting();

    PhaseFlow& m_flow;
    Control& m_engine;
    PlaybackSink& m_sink;
    int m_stage = 0;
    bool m_running = false;
    bool m_counting = false;
    int m_actions = 0;
    int m_cap = 0;
    int m_capHits = 0;
    bool m_endsPhase = true;
    // The phase the count belongs to: the side and turn at its start.
    int m_countedSide = -1;
    int m_countedTurn = -1;
};
