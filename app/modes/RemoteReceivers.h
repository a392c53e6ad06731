#pragma once

#include "ModemMenu.h"
#include "Referee.h"

#include <cstdint>
#include <iosfwd>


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
    // Who may send a letter; unknown letters are Anyone. The letters that
    // move, load, turn or change the status of counters also change only
    // the sender's own: the receivers check their contents.
    static Sender RoleOf(char letter);

    // A message refused for what it says (not for its form): logged once,
    // with its letter and its true sender but never its payload.
    static void Refuse(ModemMenu& w, char letter, const char* why);
    // The sender of the message being received, as the referee judges it.
    static Referee::Sender SenderOfMessage(ModemMenu& w);
    // Hex contents as "g" and "h" apply them; mayHold says whether contents
    // that take the sender's units off the map are held back (see
    // Referee::Hold) rather than applied.
    static bool ApplyContents(ModemMenu& w, std::istream& in, Referee::Contents kind, bool mayHold);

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
    // point total that falls, or rises by more than the sender's results
    // took, is refused and the values are kept.
    static bool StateValues(ModemMenu& w, std::istream& in);         // v
    static bool ReleaseUsed(ModemMenu& w, std::istream& in);         // w
    static bool TwoHexes(ModemMenu& w, std::istream& in);            // x
    static bool Promotion(ModemMenu& w, std::istream& in);           // y
    static bool TimerWarning(ModemMenu& w);                          // z
};
