#pragma once

#include "HexPos.h"
#include "List.h"
#include "Selection.h"
#include "String.h"

#include <cstdint>

class Control;
class PlaybackSink;
class UnitItem;

// The engine's half of the turn and phase advance, and the playbacks that
// the opponent's turn shares with the player's commands: mines and
// opportunity fire after a move, fire resolved with its opportunity fire,
// support missions with their scatter and craters, and the landing of
// airborne counters at the end of a phase. Everything shown goes to the
// sink; everything decided is the engine's.
//
// A phase ends only through NextPhase: the engine advances the phase (false
// when the battle is over: both sides become manual and the victory level
// is fixed), then begins the next one: the phase-start work, timed weapons,
// rolling barrages and random support calls.
class PhaseFlow
{
public:
    // Shots and impacts of one mission or barrage beyond this are not fired:
    // a count read from a file cannot keep the playback busy for ever.
    static constexpr int MaxShotsPerMission = 1000;
    // Status2 mark of the counters that land together (cleared at once).
    static constexpr std::uint32_t LandingMark = 0x20000000u;

    PhaseFlow(Control& engine, PlaybackSink& sink);
    PhaseFlow(const PhaseFlow&) = delete;
    PhaseFlow& operator=(const PhaseFlow&) = delete;

    Control& Engine() { return m_engine; }
    PlaybackSink& Sink() { return m_sink; }

    // --- The phase -----------------------------------------------------------------

    // The Next command's engine half: the airborne counters of the side to
    // move land, then the phase ends (told to the other machines).
    bool Next();
    // Ends the phase: the engine advances; when the battle is over, its end;
    // otherwise the next phase begins. forced: the other machines are told.
    // False when the battle is over.
    bool NextPhase(bool forced);
    // The phase-start work of the engine and the phase's start: the report,
    // timed weapons, rolling barrages, random support calls.
    void BeginPhase();
    // Both sides manual, the victory level fixed.
    void EndOfBattle();
    bool BattleOver() const { return m_battleOver; }
    // The victory level of the ended battle (0-4), -1 before its end.
    int VictoryResult() const { return m_victory; }

    void FireTimedWeapons();
    void FireRollingBarrages();
    void CallRandomSupport();

    // --- Shared playbacks ----------------------------------------------------------------

    // Mines of the movers' hex: true when they went off (and were played).
    bool CheckMineAttack(const Selection& movers);
    void PlayMineAttack(const Selection& movers);
    // Opportunity fire at the target: true when found (and played).
    bool CheckTripFire(HexPos target);
    // The pending opportunity fire, then every further one found at the same
    // target (the engine stops the search at its cap).
    void PlayTripFire();
    // A support mission of the item: the target scattered from the caller
    // (unless noScatter), then each shot scattered by its leader; an air
    // strike fires every weapon of its vehicle at the target instead.
    void FireShots(const UnitItem* item, int shots, int weapon, int load, HexPos target, HexPos caller,
                   bool noScatter);
    // One shot; true when it had an effect.
    bool FireShot(const UnitItem* item, int weapon, int load, HexPos hex, bool airStrike);
    // Direct fire of the selected counters at the target with its result,
    // then the opportunity fire against the firer.
    String ResolveFire(const Selection& firers, HexPos target);
    // The airborne gliders and parachutes of the side to move land where
    // they are, with what they carry, and unload.
    void FinishAirborne();

private:
    void LandHex(HexPos hex);

    Control& m_engine;
    PlaybackSink& m_sink;
    bool m_battleOver = false;
    int m_victory = -1;
};
