#pragma once

#include "ModemMenu.h"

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
    static bool StateValues(ModemMenu& w, std::istream& in);         // v
    static bool ReleaseUsed(ModemMenu& w, std::istream& in);         // w
    static bool TwoHexes(ModemMenu& w, std::istream& in);            // x
    static bool Promotion(ModemMenu& w, std::istream& in);           // y
    static bool TimerWarning(ModemMenu& w);                          // z
};
