#pragma once

// The opponent's half of a phase as the turn playback runs it, for tests
// that play whole phases: support calls, scripted fire, indirect fire, fire
// of weapons that have not fired, assaults and any fire, each until it finds
// nothing more, every action written to a log. Movement is not played.

#include "AIFire.h"

#include "Item.h"
#include "UnitItem.h"

#include <memory>
#include <sstream>
#include <string>

namespace ai_play
{

// An engine of the opponent's layers whose control values and fog flags the
// test sets, as the control layer will.
class PlayEngine : public AIFire
{
public:
    void SetControl(int side, int value) { SetControlValue(side, value); }
    void SetFog(int side, bool fog) { SetFogFlag(side, fog); }
};

struct PhaseResult
{
    int actions = 0;
    bool capped = false;  // a stage ran into the cap: it would never have ended
};

inline void Write(std::ostream& log, HexPos h)
{
    log << '(' << h.x << ',' << h.y << ')';
}

// Plays the opponent's stages of one phase; every stage stops after cap
// actions.
template <class Engine>
PhaseResult PlayOpponentPhase(Engine& engine, std::ostream& log, int cap = 500)
{
    PhaseResult result;
    const auto stageEnded = [&](int actions) {
        if (actions >= cap)
            result.capped = true;
        result.actions += actions;
    };

    int actions = 0;
    SupportCall call;
    while (actions < cap && engine.CallSupport(call))
    {
        HexPos target = call.target;
        engine.ScatterFromCaller(target, call.caller);
        log << "support " << (call.unit ? call.unit->Id() : -1) << " load " << call.load << ' ';
        Write(log, target);
        for (int shot = 0; shot < call.shots; ++shot)
        {
            HexPos at = target;
            engine.ScatterByLeader(at, call.unit);
            log << ' ';
            Write(log, at);
            log << ' ' << engine.SupportFireText(call.unit, call.weapon, call.load, at).c_str();
        }
        log << '\n';
        ++actions;
    }
    stageEnded(actions);

    const auto fireStage = [&](int mode) {
        int shots = 0;
        HexPos firer, target;
        int index = 0;
        while (shots < cap && engine.FindFire(mode, firer, target, index))
        {
            int spread = 0;
            const String text = engine.ExecuteFire(firer, target, spread);
            log << "fire " << mode << ' ';
            Write(log, firer);
            log << '#' << index << " at ";
            Write(log, target);
            log << " spread " << spread << ": " << text.c_str() << '\n';
            ++shots;
        }
        stageEnded(shots);
    };
    fireStage(3);
    fireStage(0);
    fireStage(1);

    int assaults = 0;
    HexPos target;
    while (assaults < cap && engine.FindAssault(target))
    {
        const String text = engine.ExecuteAssault(target);
        log << "assault ";
        Write(log, target);
        log << ": " << text.c_str() << '\n';
        ++assaults;
    }
    stageEnded(assaults);

    fireStage(2);
    return result;
}

// The written battle.
template <class Engine>
std::string BattleText(const Engine& engine)
{
    std::ostringstream out;
    engine.WriteBattleFile(out);
    return out.str();
}

} // namespace ai_play
