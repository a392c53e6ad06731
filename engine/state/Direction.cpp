#include "Direction.h"

#include <istream>
#include <ostream>

#include "HexGeometry.h"

Direction::Direction(int x1, int y1, int x2, int y2) : m_value(None)
{
    // The neighbours of NeighbourHex, worked out from the offset: odd columns
    // sit half a row above even ones, so a step across to an odd column's
    // upper neighbour rises a row, to an even column's lower one falls one.
    // (The movement rules ask this for every step they cost.)
    const long long dx = static_cast<long long>(x2) - x1;
    const long long dy = static_cast<long long>(y2) - y1;
    const bool odd = x1 % 2 != 0;
    if (dx == 0)
    {
        if (dy == -1)
            m_value = Up;
        else if (dy == 1)
            m_value = Dn;
    }
    else if (dx == 1 || dx == -1)
    {
        // Row offsets of the upper and the lower neighbour in that column.
        const long long upper = odd ? -1 : 0;
        if (dy == upper)
            m_value = dx == 1 ? UpR : UpL;
        else if (dy == upper + 1)
            m_value = dx == 1 ? DnR : DnL;
    }
}

Direction Direction::Clockwise() const
{
    if (!IsSide())
        return None;
    return m_value == UpL ? Up : m_value * 2;
}

Direction Direction::CounterClockwise() const
{
    if (!IsSide())
        return None;
    return m_value == Up ? UpL : m_value / 2;
}

Direction Direction::Next() const
{
    if (!IsSide())
        return None;
    return m_value * 2;
}

Direction Direction::Opposite() const
{
    // Half a turn: Up, UpR, DnR to Dn, DnL, UpL and back.
    if (!IsSide())
        return None;
    return m_value < Dn ? m_value << 3 : m_value >> 3;
}

Direction Direction::Rotate(int n) const
{
    if (!IsSide())
        return None;
    int steps = n % 6;
    if (steps < 0)
        steps += 6;
    return DirectionFromIndex((DirectionIndex(*this) + steps) % 6);
}

String Direction::ShortName() const
{
    switch (m_value)
    {
    case Up:
        return "Up";
    case UpR:
        return "UpR";
    case DnR:
        return "DnR";
    case Dn:
        return "Dn";
    case DnL:
        return "DnL";
    case UpL:
        return "UpL";
    default:
        return "No";
    }
}

std::istream& Direction::Read(std::istream& in)
{
    int c = in.get();
    if (!in)
        return in;
    int value = static_cast<unsigned char>(c) - 32;
    if (!IsDirectionValue(value))
    {
        in.setstate(std::ios::failbit);
        return in;
    }
    m_value = value;
    return in;
}

std::ostream& Direction::Write(std::ostream& out) const
{
    return out.put(static_cast<char>(m_value + 32));
}

int DirectionIndex(Direction d)
{
    switch (d.Value())
    {
    case Direction::Up:
        return 0;
    case Direction::UpR:
        return 1;
    case Direction::DnR:
        return 2;
    case Direction::Dn:
        return 3;
    case Direction::DnL:
        return 4;
    case Direction::UpL:
        return 5;
    default:
        return 6;
    }
}

Direction DirectionFromIndex(int n)
{
    if (n < 0 || n > 5)
        return Direction::None;
    return 1 << n;
}
