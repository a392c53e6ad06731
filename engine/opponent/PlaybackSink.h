#pragma once

#include "AIMove.h"
#include "HexPos.h"
#include "List.h"
#include "Selection.h"
#include "String.h"
#include "Units.h"

class UnitItem;

// Where the playback of the opponent's turn and of the phase flow shows what
// the engine did: every point at which the game window animates, shows a
// text, plays a sound, pauses or tells the other machines is one call here,
// after the engine has made the change. The window's playback layer
// implements it; tests record it. A sink never draws from the program-wide
// generator (the fire animation's pacing has a generator of its own) and
// never changes the battle.
//
// Every call has an empty default, so a sink implements what it shows.
class PlaybackSink
{
public:
    virtual ~PlaybackSink() = default;

    // --- Fire ------------------------------------------------------------------------

    // The counters of the selection's hex are about to fire at the target
    // (animation and its message). targetShown: the side not moving has
    // spotted the target, so the view shows it.
    virtual void FireAnimation(const Selection& /*firing*/, HexPos /*target*/, bool /*targetShown*/) {}
    // The fire's result: its text (shown over the target when showText),
    // the largest load spread of the firers, and how far from the target the
    // campaign character counts for the campaign score: the spread for the
    // shots of the opponent's fire stages, 0 (the target hex alone) for the
    // fire of a single counter and for fire resolved for a command.
    virtual void FireResult(HexPos /*firer*/, HexPos /*target*/, int /*spread*/, const String& /*text*/,
                            bool /*showText*/, int /*campaignReach*/)
    {
    }

    // --- Movement ----------------------------------------------------------------------

    // A move of the opponent's movement: the move itself, and the hexes of
    // its path the view redraws (none, the first, the last or all of them,
    // as the fog allows).
    virtual void MovePlayed(const AIMoveResult& /*move*/, const List<HexPos>& /*redraw*/) {}
    // One counter's move of an action: from, to, the counter at the
    // destination; shown when the destination is shown.
    virtual void CounterMoved(HexPos /*from*/, HexPos /*to*/, const Selection& /*counter*/, bool /*shown*/) {}
    // A refusal text of an action the playback asked for (status bar).
    virtual void Refused(const String& /*text*/) {}
    // An action the engine carried out itself changed the units of the hex
    // (a team took up a gun).
    virtual void UnitsChanged(HexPos /*hex*/) {}

    // --- Mines and opportunity fire --------------------------------------------------------

    // Mines went off at the hex; the hot spot may move there when hotSpot.
    virtual void MineAttack(HexPos /*hex*/, const String& /*text*/, bool /*hotSpot*/) {}
    // Opportunity fire of the counter at the position of firer at the
    // target, about to be fired (pause and animation), then its result.
    virtual void TripFireAnimation(HexPos /*firer*/, int /*position*/, HexPos /*target*/) {}
    virtual void TripFireResult(HexPos /*firer*/, HexPos /*target*/, int /*spread*/, const String& /*text*/,
                                bool /*showText*/)
    {
    }

    // --- Support -------------------------------------------------------------------------

    // A mission of the item at the target (after the scatter from the caller)
    // begins: firing effects.
    virtual void SupportMission(const UnitItem* /*item*/, HexPos /*target*/, HexPos /*caller*/, bool /*airStrike*/) {}
    // One shot of a mission at a hex: its text, spread, whether the text is
    // shown, whether it had an effect.
    virtual void SupportShot(const UnitItem* /*item*/, HexPos /*hex*/, const String& /*text*/, int /*spread*/,
                             bool /*showText*/)
    {
    }
    // The mission ended; effect: some shot had an effect.
    virtual void SupportMissionEnded(const UnitItem* /*item*/, bool /*effect*/) {}
    // A shot left craters in these hexes.
    virtual void Craters(const List<HexPos>& /*hexes*/) {}
    // Rolling barrages of the phase are about to fire.
    virtual void BarragesBegin() {}

    // --- Assault and landings ------------------------------------------------------------

    virtual void AssaultPlayed(HexPos /*target*/, const String& /*text*/) {}
    // Airborne counters of a hex are about to land.
    virtual void LandingBegins(const Selection& /*landing*/) {}
    // The landing at the hex: a refusal text, or impact (a crash that
    // destroyed a vehicle) or no counters left.
    virtual void Landed(HexPos /*hex*/, const String& /*refusal*/, bool /*impact*/, bool /*nothingLeft*/) {}
    // The landed counters unload: the counters unloaded (their hex), or a
    // refusal.
    virtual void Unloaded(const Selection& /*counters*/, const String& /*refusal*/) {}

    // --- Pacing and the phase --------------------------------------------------------------

    virtual void Pause(int /*milliseconds*/) {}
    // The phase of the side to move ended by the opponent or the Next
    // command; forced: the other machines are told ("p").
    virtual void PhaseEnded(bool /*forced*/) {}
    // A new phase began: its text and what the other machines are sent.
    virtual void PhaseBegun(const String& /*text*/, const List<ArrivalNotice>& /*arrivals*/,
                            const List<int>& /*releases*/, const List<int>& /*withdrawals*/,
                            const List<HexPos>& /*hexes*/)
    {
    }
    // The command report of a manual side to move without fog.
    virtual void CommandReport(const String& /*text*/) {}
    // The battle is over; both sides are manual; the victory level 0-4.
    virtual void BattleOver(int /*level*/) {}
    // Something went wrong that the player should know of.
    virtual void Error(const String& /*text*/) {}
};
