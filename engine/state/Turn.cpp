/*
 * Tracks the clock, the side to move and the turn count of a battle between two sides. A turn is
 * two phases, and only the return to the first side moves the count and the clock. Text shows
 * m_lastTurn, while m_actualLastTurn alone decides when the battle ends.
 */
#include "Turn.h"

#include <cstdio>
#include <istream>
#include <ostream>

#include "GameNames.h"

Turn::Turn(int side, const Date& date) : Date(date), m_side(side)
{
}

void Turn::Reset()
{
    *this = Turn();
}

bool Turn::IsBattleOver(int firstSide) const
{
    return m_side == OtherSide(firstSide) && m_turn >= m_actualLastTurn;
}

bool Turn::Advance(int firstSide, int minutesPerTurn)
{
    // Tested before the side changes, because the answer depends on whose phase is ending.
    if (IsBattleOver(firstSide))
        return false;
    m_side = OtherSide(m_side);
    // With side 0 first, turn 3 goes from side 0 to side 1 and stays turn 3; the next call returns
    // to side 0 and starts turn 4.
    if (m_side != firstSide)
        return true;
    ++m_turn;
    if (m_lastTurn < m_turn)
        m_lastTurn = m_turn;
    AddMinutes(minutesPerTurn);
    return true;
}

String Turn::Text() const
{
    char text[64];
    std::snprintf(text, sizeof text, " Turn, Turn %d of %d", m_turn, m_lastTurn);
    return LongText() + " " + SideName(m_side) + text;
}

std::istream& Turn::Read(std::istream& in, bool extended)
{
    Turn read;
    if (!read.Date::Read(in))
        return in;
    int side = 0;
    if (!(in >> side >> read.m_turn >> read.m_lastTurn))
        return in;
    if (side != 0 && side != 1)
    {
        in.setstate(std::ios::failbit);
        return in;
    }
    read.m_side = side;
    if (read.m_turn < 0)
        read.m_turn = 0;
    // Set before the optional read, so the short form has a value too.
    read.m_actualLastTurn = read.m_lastTurn;
    if (extended && !(in >> read.m_actualLastTurn))
        return in;
    *this = read;
    return in;
}

std::ostream& Turn::Write(std::ostream& out) const
{
    // Writes the long form, which Read takes in full only with extended set.
    Date::Write(out);
    return out << ' ' << m_side << ' ' << m_turn << ' ' << m_lastTurn << ' ' << m_actualLastTurn;
}
