/*
 * Does the arithmetic of a grid of flat-topped hexes stored as columns and rows, with y growing
 * downward. Even columns sit half a row lower than odd ones, so nearly every formula here depends
 * on the parity of a column. Distances, sectors and directions are worked out in whole rows and
 * columns. Lines of sight across hexsides use real coordinates in which a hex is 1 high:
 * LineThroughHexes supplies the slope and intercept that LineCrossesHexside then tests against one
 * side at a time. Nothing here knows the size of the map, so results may lie outside it.
 */
#include "HexGeometry.h"

#include <cmath>
#include <cstdlib>

namespace
{

// For a hex of height 1 these are sqrt(3)/2, sqrt(3)/6 and 1/sqrt(3): the distance between column
// centres, and the horizontal distances from a centre to its upper or lower corners and to its
// left or right corner.
constexpr double ColumnSpacing = 0.8660254037844386;
constexpr double CornerInset = 0.28867513459481287;
constexpr double CornerReach = 0.5773502691896257;

int Parity(int x)
{
    // Comparing with 0 rather than 1 keeps negative columns right, since -1 % 2 is -1 in C++.
    return x % 2 != 0 ? 1 : 0;
}

}  // namespace

HexPos NeighbourHex(int x, int y, Direction d)
{
    // An odd column is half a row higher, so its upper right neighbour is in row y - 1, while from
    // an even column the same neighbour keeps row y.
    const bool odd = Parity(x) == 1;
    switch (d.Value())
    {
    case Direction::Up:
        return HexPos(x, y - 1);
    case Direction::UpR:
        return odd ? HexPos(x + 1, y - 1) : HexPos(x + 1, y);
    case Direction::DnR:
        return odd ? HexPos(x + 1, y) : HexPos(x + 1, y + 1);
    case Direction::Dn:
        return HexPos(x, y + 1);
    case Direction::DnL:
        return odd ? HexPos(x - 1, y) : HexPos(x - 1, y + 1);
    case Direction::UpL:
        return odd ? HexPos(x - 1, y - 1) : HexPos(x - 1, y);
    default:
        return HexPos();
    }
}

double HexCentreX(int x, int /*y*/)
{
    return x * ColumnSpacing;
}

double HexCentreY(int x, int y)
{
    return Parity(x) == 0 ? y + 0.5 : static_cast<double>(y);
}

// The row offset at which a hex in column x2 lies exactly midway between straight up and the
// upward diagonal. From column 0 to column 2 it is 2 + 1 = 3 rows, and DirectionsToward reports
// both directions there.
int HexSectorRowsAbove(int x1, int x2)
{
    const int d = std::abs(x1 - x2);
    return d + (d + Parity(x1)) / 2;
}

// The same border downward. The parity term is reversed because an even column already sits half a
// row low: one column away it is 2 rows from an even column and 1 from an odd one.
int HexSectorRowsBelow(int x1, int x2)
{
    const int d = std::abs(x1 - x2);
    return d + (d + 1 - Parity(x1)) / 2;
}

namespace
{

// The rows of column x2 on the two straight hex lines running diagonally up
// and down from (x1, y1).
void DiagonalRows(int x1, int y1, int x2, int& yTop, int& yBottom)
{
    const int d = std::abs(x1 - x2);
    const int p = Parity(x1);
    yTop = y1 - (d + p) / 2;
    yBottom = y1 + (d - p + 1) / 2;
}

}  // namespace

// Each column step can also move half a row, so any row between the two diagonals costs only the d
// column steps; rows beyond them cost one each. From (0,0) to (3,5) the diagonals reach rows -1
// and 2, giving 3 + 3 = 6.
int HexDistance(int x1, int y1, int x2, int y2)
{
    const int d = std::abs(x1 - x2);
    int yTop = 0;
    int yBottom = 0;
    DiagonalRows(x1, y1, x2, yTop, yBottom);
    if (y2 <= yTop)
        return d + (yTop - y2);
    if (y2 >= yBottom)
        return d + (y2 - yBottom);
    return d;
}

// Gives one direction twice when it is clear, or the two equally good ones on a border, ordered so
// that second is one step clockwise from first. The same hex gives None twice.
void DirectionsToward(int x1, int y1, int x2, int y2, Direction& first, Direction& second)
{
    auto both = [&](Direction d) { first = second = d; };
    auto pair = [&](Direction a, Direction b) {
        first = a;
        second = b;
    };

    if (x1 == x2)
    {
        if (y2 > y1)
            both(Direction::Dn);
        else if (y2 < y1)
            both(Direction::Up);
        else
            both(Direction::None);
        return;
    }

    const int above = HexSectorRowsAbove(x1, x2);
    const int below = HexSectorRowsBelow(x1, x2);
    const bool sameParity = Parity(x1) == Parity(x2);
    const bool x1Odd = Parity(x1) == 1;

    if (x2 > x1)
    {
        if (y2 == y1)
        {
            // In the same row, columns of equal parity are exactly level, which is a tie.
            // Otherwise the half-row shift decides: seen from an odd column, an even one lies
            // lower.
            if (sameParity)
                pair(Direction::UpR, Direction::DnR);
            else
                both(x1Odd ? Direction::DnR : Direction::UpR);
        }
        else if (y2 < y1 - above)
            both(Direction::Up);
        else if (y2 == y1 - above)
            pair(Direction::Up, Direction::UpR);
        else if (y2 < y1)
            both(Direction::UpR);
        else if (y2 < y1 + below)
            both(Direction::DnR);
        else if (y2 == y1 + below)
            pair(Direction::DnR, Direction::Dn);
        else
            both(Direction::Dn);
        return;
    }

    if (y2 == y1)
    {
        if (sameParity)
            pair(Direction::DnL, Direction::UpL);
        else
            both(x1Odd ? Direction::DnL : Direction::UpL);
    }
    else if (y2 < y1 - above)
        both(Direction::Up);
    else if (y2 == y1 - above)
        pair(Direction::UpL, Direction::Up);
    else if (y2 < y1)
        both(Direction::UpL);
    else if (y2 < y1 + below)
        both(Direction::DnL);
    else if (y2 == y1 + below)
        pair(Direction::Dn, Direction::DnL);
    else
        both(Direction::Dn);
}

// Each sector spans 120 degrees centred on its direction, with its edges included, so neighbouring
// sectors overlap: a hex straight up is in Up, UpR and UpL. The starting hex itself is in all six.
bool InDirectionSector(int x1, int y1, Direction direction, int x2, int y2)
{
    int yTop = 0;
    int yBottom = 0;
    DiagonalRows(x1, y1, x2, yTop, yBottom);
    switch (direction.Value())
    {
    case Direction::Up:
        return y2 <= yTop;
    case Direction::UpR:
        return x2 >= x1 && y2 <= yBottom;
    case Direction::DnR:
        return x2 >= x1 && y2 >= yTop;
    case Direction::Dn:
        return y2 >= yBottom;
    case Direction::DnL:
        return x2 <= x1 && y2 >= yTop;
    case Direction::UpL:
        return x2 <= x1 && y2 <= yBottom;
    default:
        return false;
    }
}

// Looks for a only clockwise from c and for b only counter-clockwise, and a wins a tie because it
// is tested first. With c Up, a Dn and b UpL, the second pass finds b one step away.
Direction NearerDirection(Direction a, Direction b, Direction c)
{
    if (!a.IsSide() || !b.IsSide() || !c.IsSide())
        return c;
    Direction clockwise = c;
    Direction counterClockwise = c;
    // Six steps clockwise reach every side.
    for (int step = 0; step < 6; ++step)
    {
        if (clockwise == a)
            return a;
        if (counterClockwise == b)
            return b;
        clockwise = clockwise.Clockwise();
        counterClockwise = counterClockwise.CounterClockwise();
    }
    return a;
}

void LineThroughHexes(int x1, int y1, int x2, int y2, double& m, double& k)
{
    const double X1 = HexCentreX(x1, y1);
    const double Y1 = HexCentreY(x1, y1);
    const double X2 = HexCentreX(x2, y2);
    const double Y2 = HexCentreY(x2, y2);
    // The columns must differ. With x1 equal to x2 the division by zero makes m infinite or NaN,
    // and LineCrossesHexside then reports no crossing.
    m = (Y2 - Y1) / (X2 - X1);
    k = Y1 - m * X1;
}

bool LineCrossesHexside(Direction direction, int x, int y, double m, double k)
{
    const double X = HexCentreX(x, y);
    const double Y = HexCentreY(x, y);
    const double a = CornerInset;
    const double b = CornerReach;
    double xFrom = 0;
    double yFrom = 0;
    double xTo = 0;
    double yTo = 0;
    switch (direction.Value())
    {
    case Direction::Up:
        xFrom = X - a, yFrom = Y - 0.5, xTo = X + a, yTo = Y - 0.5;
        break;
    case Direction::UpR:
        xFrom = X + a, yFrom = Y - 0.5, xTo = X + b, yTo = Y;
        break;
    case Direction::DnR:
        xFrom = X + b, yFrom = Y, xTo = X + a, yTo = Y + 0.5;
        break;
    case Direction::Dn:
        xFrom = X + a, yFrom = Y + 0.5, xTo = X - a, yTo = Y + 0.5;
        break;
    case Direction::DnL:
        xFrom = X - a, yFrom = Y + 0.5, xTo = X - b, yTo = Y;
        break;
    case Direction::UpL:
        xFrom = X - b, yFrom = Y, xTo = X - a, yTo = Y - 0.5;
        break;
    default:
        return false;
    }
    // No side of a flat-topped hex is vertical, so the divisor is never zero, and comparing x
    // alone is enough to place the crossing on the side.
    const double s = (yTo - yFrom) / (xTo - xFrom);
    // A parallel line counts as not crossing, even when it runs along the side itself.
    if (s == m)
        return false;
    // Equates the side's line, with intercept yFrom - s * xFrom, to y = m * x + k and solves for
    // x.
    const double crossing = (k - (yFrom - s * xFrom)) / (s - m);
    // Nearly parallel lines meet far away (or nowhere, for a NaN slope).
    if (!(std::fabs(crossing) < 1e30))
        return false;
    // The last comparison runs in single precision, so that a line through a
    // corner counts as meeting both sides at that corner.
    const float c = static_cast<float>(crossing);
    const float from = static_cast<float>(xFrom);
    const float to = static_cast<float>(xTo);
    // DnR, Dn and DnL are listed from right to left, so the ends can come in either order.
    if (from <= to)
        return from <= c && c <= to;
    return to <= c && c <= from;
}

HexPos PointBetweenHexes(double t, int x1, int y1, int x2, int y2)
{
    // Written as a negated comparison so that a NaN also becomes 0.
    if (!(t >= 0.0))
        t = 0.0;
    else if (t > 1.0)
        t = 1.0;
    const int column = static_cast<int>(x1 + (x2 - x1) * t);
    const double r1 = Parity(x1) == 0 ? y1 + 0.5 : static_cast<double>(y1);
    const double r2 = Parity(x2) == 0 ? y2 + 0.5 : static_cast<double>(y2);
    const double r = r1 + (r2 - r1) * t;
    // Undoes the half-row shift of an even column before truncating. Halfway from (0,0) to (2,2)
    // the column is 1 and r is 1.5, which gives row 1.
    const int row = Parity(column) == 1 ? static_cast<int>(r) : static_cast<int>(r - 0.5);
    return HexPos(column, row);
}
