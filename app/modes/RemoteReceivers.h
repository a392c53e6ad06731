#pragma once

#include "ModemMenu.h"

#include <cstdint>
#include <iosfwd>
#include <vector>

class HexContentsPayload;
class UnitItem;

// The receivers of the remote messages, one per letter, as members of the
// play-mode layer so that they reach its fields. Each reads its whole payload
// into temporaries and checks every number before it changes anything; it
// returns false when the payload cannot be applied and gives the pause the
// replay takes after it.
struct ModemMenu::RemoteReceivers
{
    // Applies one message; an unknown letter is ignored (true, 0 ms).
    static bool Apply(ModemMenu& w, const String& text, int& pause);

    // Who may send a letter in host and caller mode: the sender id is the
    // one the host stamped.
    enum class Sender
    {
        Anyone,              // chat
        Host,                // roster, timer and side changes of the host
        CallerToHost,        // a caller's greeting, naming its sender
        HostOrCommander,     // an assignment: the host or that side's Commander
        Caller,              // the session key
        Self,                // a player done, naming its sender
        CommanderOfMoving,   // phase ends and the side to move's list entries
        HostOrMoving,        // the full state: from the host, or to the host a resync request
                             // of a player of the side to move
        Moving,              // results and effects of the side to move's actions
    };
    // What the counters a message changes must be, beside the values.
    enum class Counters
    {
        Any,                   // results and effects, or no counters at all
        Commanded,             // of the sender's side, and ones it commands
        CommandedUnlessCommander, // as Commanded from a player who does not command the side
        GainedOwn,             // every counter a hex gains is of the sender's side
    };
    struct SenderRole
    {
        Sender sender;
        // Commanded: the message moves, loads, turns or changes the status
        // of counters: each counter it changes is of its sender's side, and
        // one the sender commands (see OwnershipViolation), beside what the
        // engine's rules do to the counters next to them (see
        // IsRuleSideEffect). GainedOwn: results of fire, assaults and mines
        // change either side's counters, but the units a hex gains are the
        // sender's side's (moved by column), or defenders that retreat out
        // of an assault's hex.
        Counters counters;
    };
    // The role of a letter; unknown letters are Anyone.
    static SenderRole RoleOf(char letter);

    // A message refused for what it says (not for its form): logged once,
    // with its letter and its true sender but never its payload.
    static void Refuse(ModemMenu& w, char letter, const char* why);
    // Why the new contents of a hex change a counter the sender may not
    // change, null when they do not (and outside network play): every
    // counter added, removed or changed must be of the sender's side, and
    // one the sender commands unless it commands the side or the counter
    // rides with or carries one the sender commands.
    static const char* OwnershipViolation(ModemMenu& w, const HexContentsPayload& payload);
    // Why the new contents of a hex add a unit of another side than the
    // sender's, null when they do not (and outside network play); the
    // other side's units may come into a hex next to an open assault's.
    static const char* GainViolation(ModemMenu& w, const HexContentsPayload& payload);
    // Why the payloads, taken together, are refused: a value the battle
    // cannot hold, or a unit (not a weapon, whose pieces may lie apart) in
    // two places at once, among them or beside a hex they leave alone.
    static const char* ValueViolation(ModemMenu& w, const HexContentsPayload* const* payloads, int count,
                                      bool placement);
    // Whether the results of the message being received are checked: in
    // network play, from any player but the session host.
    static bool ChecksSender(ModemMenu& w);
    // Why a move from one hex to another ("x") is refused, null when it is
    // not (and outside network play, and for the host's own messages, which
    // carry its automatic opponent's moves): the units the second hex gains
    // stood in the first, and the battle lets them go there by one step
    // within the movement they have left, through a tunnel, or by unloading.
    static const char* MoveViolation(ModemMenu& w, const HexContentsPayload& from, const HexContentsPayload& to);
    // Why the units of the sender's side a hex gains ("g", "h") may not
    // come there, null when they may (and outside network play, for the
    // host's own messages and for the phase-start hexes of the side's
    // Commander): each stood in the hex, advances into the sender's
    // assault's hex, is placed from its side's arrived groups, or was taken
    // out of a hex next to it by the sender's hex contents just before,
    // and enters no hex the other side holds.
    // The attackers of the sender's open assault advance into its hex only
    // from the hexes next to it: `advanced` holds those taken out of them.
    static const char* ArrivalViolation(ModemMenu& w, const HexContentsPayload& payload, bool commanderHexes,
                                        const std::vector<const UnitItem*>& advanced);
    // Notes that the sender's results reach the hexes within radius of centre
    // in the phase being played.
    static void NoteReach(ModemMenu& w, HexPos centre, int radius);
    // Whether results the sender sent in this phase reach the hex.
    static bool IsReached(ModemMenu& w, HexPos hex);
    // Why hex contents ("g") change the other side's counters as the
    // sender's results cannot, null when they do not (and where its results
    // are not checked): outside the reach of its fire and of its open
    // assault the other side's counters stay as they are (beside what the
    // engine's rules do to them, see IsRuleSideEffect); within it they only
    // lose: strength never rises and a wreck stays one.
    static const char* DefenderViolation(ModemMenu& w, const HexContentsPayload& payload);
    // Why hex contents change the hex's terrain marks as no result can, null
    // when they do not: results only light a hex, set mines, gas, craters
    // and destroyed terrain, or clear mines, obstacles and barriers, and
    // only within the reach of the sender's results.
    static const char* TerrainViolation(ModemMenu& w, const HexContentsPayload& payload);
    // Whether the units of the sender's side that the contents take out of
    // their hex may leave the map there: none leaves, the sender's results
    // reach the hex (or its open assault is beside it), or they exit at an
    // exit hex of their side or one beside the map's edge.
    static bool MayLeaveMap(ModemMenu& w, const HexContentsPayload& payload);
    // Drops the sender's held hex contents (see HeldLeave), logged once.
    static void DropHeldLeave(ModemMenu& w);
    // Hex contents as "g" and "h" apply them; mayHold says whether contents
    // that take the sender's units off the map are held back (see
    // HeldLeave) rather than applied.
    static bool ApplyContents(ModemMenu& w, std::istream& in, bool replace, bool mayHold);
    // Whether the sender commands the side to move (outside network play
    // and for replayed records: true).
    static bool IsCommanderOfMoving(ModemMenu& w);
    // Keeps the units of the sender's side that contents just applied took
    // out of the hex as on their way, and those that came into it as landed.
    static void NoteUnitsInFlight(ModemMenu& w, HexPos hex, const List<Counter>& before);
    // Adds to the sender's loss allowance what applied results took off the
    // counters of a hex: strength lost and counters destroyed. A counter
    // taken out of the hex is departed: no loss while a hex takes it in
    // again (then only the strength it lost on the way counts), lost once
    // the sender's state values find it nowhere on the map (see
    // TakeDepartedLosses). The units it took out of the hex are noted for
    // the sender's casualty records.
    static void AllowLosses(ModemMenu& w, const List<Counter>& before, const List<Counter>& after);
    // Adds to the sender's loss allowance what a counter lost from `was` to
    // `now` (null: the whole counter).
    static void AllowLoss(ModemMenu& w, const Counter& was, const Counter* now);
    // The sender's departed counters that stand nowhere on the map now are
    // lost: their losses are added to its allowance, and they no longer
    // come back into a hex.
    static void TakeDepartedLosses(ModemMenu& w);
    // Why a new owner and points of the hex's objective are refused, null
    // when they are taken (and where the sender's results are not checked):
    // `before` and `after` are the hex's counters as the change finds and
    // leaves them. An owner changes only as the battle's rules change it, to
    // the nationality of the ground units in the hex, from another side,
    // with a capture objective's points turning negative; for the other
    // side than the sender's only where its results or assault reach.
    // Points change otherwise only by damage to a collateral objective
    // within the sender's reach, or by what the sender took off the map at
    // an exit objective of its side (see NoteObjective).
    static const char* ObjectiveViolation(ModemMenu& w, HexPos hex, const List<Counter>& before,
                                          const List<Counter>& after, int owner, int points);
    // Keeps what applied contents took off the map at an exit objective of
    // the sender's side, and spends it by what the exit's points rose from
    // `points`: the units that raised them left by the exit.
    static void NoteObjective(ModemMenu& w, HexPos hex, const List<Counter>& before, const List<Counter>& after,
                              int points);
    // Why a casualty record is refused, null when it is taken (and outside
    // network play, and for the host's own): it names a unit the sender's
    // applied results took out of a hex and that stands nowhere on the map
    // now. A unit taken is no longer noted, so each casualty counts once.
    static const char* TakeCasualty(ModemMenu& w, const Counter& counter);
    // Why a zone is refused, null when it is taken (and outside network
    // play, and for the host's own): one the battle already holds as wide
    // changes nothing; any other is the side to move's, centred on the
    // target of the sender's last fire animation while that side moved and
    // no wider than an illumination load of the battle reaches.
    static const char* TakeZone(ModemMenu& w, const ::Zone& zone);
    // Whether the contents a message carries are refused (and logged): the
    // sender's role (for the letters that change its own counters) and the
    // values, with placement as for ValueViolation.
    static bool RefusesContents(ModemMenu& w, char letter, const HexContentsPayload* const* payloads, int count,
                                bool placement);

    static bool TimerSet(ModemMenu& w, std::istream& in);            // A
    static bool MovementSound(ModemMenu& w, std::istream& in);       // B
    static bool CombatSounds(ModemMenu& w, std::istream& in);        // C
    static bool Charge(ModemMenu& w, std::istream& in);              // D
    static bool Zone(ModemMenu& w, std::istream& in);                // E
    static bool ResultText(ModemMenu& w, std::istream& in);          // F
    static bool Casualty(ModemMenu& w, std::istream& in);            // G
    static bool Rally(ModemMenu& w, std::istream& in);               // J
    static bool WithdrawalUsed(ModemMenu& w, std::istream& in);      // K
    static bool Assault(ModemMenu& w, std::istream& in);             // a
    static bool HexRecord(ModemMenu& w, std::istream& in);           // b
    static bool Chat(ModemMenu& w, std::istream& in);                // c
    static bool PlayerAdded(ModemMenu& w, std::istream& in);         // d
    static bool CallerJoined(ModemMenu& w, std::istream& in);        // e
    static bool FireAnimation(ModemMenu& w, std::istream& in);       // f
    static bool HexContents(ModemMenu& w, std::istream& in, bool replace); // g h
    static bool ReinforcementArrived(ModemMenu& w, std::istream& in); // i
    static bool PlayerDone(ModemMenu& w, std::istream& in);          // j
    static bool SessionKey(ModemMenu& w, std::istream& in);          // k
    static bool MineAttack(ModemMenu& w, std::istream& in);          // l
    static bool UnitFire(ModemMenu& w, std::istream& in);            // m
    static bool HexCommand(ModemMenu& w, std::istream& in);          // o
    static bool EndPhase(ModemMenu& w);                              // p
    static bool SidesSwapped(ModemMenu& w);                          // q
    static bool ArrivedRemoved(ModemMenu& w, std::istream& in);      // r
    static bool FullState(ModemMenu& w, std::istream& in);           // s
    static bool Assignment(ModemMenu& w, std::istream& in);          // t
    static bool PlayerSwitched(ModemMenu& w, std::istream& in);      // u
    // State values: from a player other than the host, a loss count or
    // point total that falls, or rises by more than the sender's allowance
    // (see AllowLosses), is refused and the values are kept.
    static bool StateValues(ModemMenu& w, std::istream& in);         // v
    static bool ReleaseUsed(ModemMenu& w, std::istream& in);         // w
    static bool TwoHexes(ModemMenu& w, std::istream& in);            // x
    static bool Promotion(ModemMenu& w, std::istream& in);           // y
    static bool TimerWarning(ModemMenu& w);                          // z
};
