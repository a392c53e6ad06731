#pragma once

#include <iosfwd>

#include "Date.h"
#include "String.h"

// The scenario's date with whose phase it is: the side to move, the turn
// number, the last turn announced to the players and the turn after which the
// battle really ends.
class Turn : public Date
{
public:
    Turn() = default;
    // That date and side to move, turn 1 of 1.
    Turn(int side, const Date& date);

    void Reset();

    // The most a turn number, the last turn or the actual last turn may be:
    // turns are counted on, multiplied by loss points and Turn Delta, and a
    // variable ending extends the last turn, all in int.
    static constexpr int kMaxTurn = 9999;

    int Side() const { return m_side; }
    int TurnNumber() const { return m_turn; }
    int LastTurn() const { return m_lastTurn; }
    int ActualLastTurn() const { return m_actualLastTurn; }
    void SetSide(int side) { m_side = side; }
    void SetTurnNumber(int turn) { m_turn = turn; }
    void SetLastTurn(int turn) { m_lastTurn = turn; }
    void SetActualLastTurn(int turn) { m_actualLastTurn = turn; }
    void SetDate(const Date& date) { static_cast<Date&>(*this) = date; }

    // Whether the battle is over: the second side of the turn moves and the
    // turn is the actual last turn or beyond it.
    bool IsBattleOver(int firstSide) const;

    // Passes the phase to the other side; when it returns to the first side a
    // new turn begins, the clock moves on by the given minutes and the
    // announced last turn rises to the turn if it was below. False, changing
    // nothing, when the battle is over.
    bool Advance(int firstSide, int minutesPerTurn);

    // "07:05 3 June 1950 Allied Turn, Turn 3 of 12".
    String Text() const;

    // The date, side, turn and last turn; the actual last turn follows when
    // extended is set, else it equals the last turn. A negative turn reads as
    // 0. A side other than 0 or 1 fails the stream; a failed read leaves the
    // turn unchanged.
    std::istream& Read(std::istream& in, bool extended);
    // The date, side, turn, last turn and actual last turn, separated by
    // single blanks.
    std::ostream& Write(std::ostream& out) const;

protected:
    int m_side = 0;
    int m_turn = 1;
    int m_lastTurn = 1;
    int m_actualLastTurn = 1;
};
