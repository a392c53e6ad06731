/*
 * Decides whether one hex can see another by following the straight line between their centres
 * until something obstructs it. Visible and CounterVisible settle map bounds, adjacency and range,
 * then LineOfSightCore stores both ends, the height difference and the distance in members that
 * every later test reads. It picks one of four walks: along a column, through hex interiors, or
 * along hex edges on a diagonal or a row. Units obstruct the line only while blockingSide is set,
 * which CanSeeFromSide and CounterVisible do for one question and then undo.
 */
#include "ReferenceSight.h"

#include <cstdlib>

#include "Count.h"
#include "GameNames.h"
#include "Hex.h"
#include "Map.h"
#include "Parameters.h"
#include "Units.h"

namespace
{

// Directions by value, clockwise from straight up.
constexpr int UP = 1;
constexpr int UPR = 2;
constexpr int DNR = 4;
constexpr int DN = 8;
constexpr int DNL = 16;
constexpr int UPL = 32;

// A negative odd column also gives 1, although C++ makes -1 % 2 equal -1.
int Parity(int x)
{
    return x % 2 != 0 ? 1 : 0;
}

// Adjacent centres are one unit apart, which puts the columns sqrt(3)/2 apart.
double CentreX(int x)
{
    return x * 0.8660254037844386;
}

// Even columns sit half a row lower: hex (2, 3) has its centre at 3.5, hex (3, 3) at 3.
double CentreY(int x, int y)
{
    return Parity(x) == 0 ? y + 0.5 : static_cast<double>(y);
}

// The row of a sideways step depends on the half-row shift: UPR from (2, 3) is (3, 3), but from
// (3, 3) it is (4, 2). A value that is no single direction, such as 0, gives the same hex back.
void Neighbour(int x, int y, int d, int& nx, int& ny)
{
    const bool even = Parity(x) == 0;
    nx = x;
    ny = y;
    if (d == UP)
        ny = y - 1;
    else if (d == UPR)
        nx = x + 1, ny = even ? y : y - 1;
    else if (d == DNR)
        nx = x + 1, ny = even ? y + 1 : y;
    else if (d == DN)
        ny = y + 1;
    else if (d == DNL)
        nx = x - 1, ny = even ? y + 1 : y;
    else if (d == UPL)
        nx = x - 1, ny = even ? y : y - 1;
}

// Each direction is one bit, so a turn is a doubling, and UPL (32) wraps round to UP.
int Clockwise(int d)
{
    return d == UPL ? UP : d * 2;
}

int CounterClockwise(int d)
{
    return d == UP ? UPL : d / 2;
}

int Opposite(int d)
{
    switch (d)
    {
    case UP:
        return DN;
    case UPR:
        return DNL;
    case DNR:
        return UPL;
    case DN:
        return UP;
    case DNL:
        return UPR;
    default:
        return DNR;
    }
}

// Rows to go up in column x2 until the line from x1 runs exactly along hex edges, between UP and
// its sideways neighbour. One column from an even column that is 1 row, from an odd one 2.
int RowsAbove(int x1, int x2)
{
    const int d = std::abs(x1 - x2);
    return d + (d + Parity(x1)) / 2;
}

int RowsBelow(int x1, int x2)
{
    const int d = std::abs(x1 - x2);
    return d + (d + 1 - Parity(x1)) / 2;
}

// Moving d columns also allows a drift of about d / 2 rows for free, so rows from yTop to yBot
// cost just d and rows beyond cost one more each. From (2, 3) to (5, 7): d is 3, yBot is 3 + 2 =
// 5, and the distance is 3 + 2 = 5.
int Distance(int x1, int y1, int x2, int y2)
{
    const int d = std::abs(x1 - x2);
    const int p = Parity(x1);
    const int yTop = y1 - (d + p) / 2;
    const int yBot = y1 + (d - p + 1) / 2;
    if (y2 <= yTop)
        return d + (yTop - y2);
    if (y2 >= yBot)
        return d + (y2 - yBot);
    return d;
}

// Gives one direction twice when the line leaves through a hexside, or two adjacent ones in
// clockwise order when it leaves through the corner between them. LineOfSightCore compares the
// pair in that order, so swapping the two would choose the wrong walk.
void Toward(int x1, int y1, int x2, int y2, int& first, int& second)
{
    const int above = RowsAbove(x1, x2);
    const int below = RowsBelow(x1, x2);
    const bool sameParity = Parity(x1) == Parity(x2);
    auto one = [&](int d) { first = second = d; };
    auto two = [&](int a, int b) { first = a, second = b; };
    if (x1 == x2)
        one(y2 > y1 ? DN : UP);
    else if (x2 > x1)
    {
        // On the same row number, columns of equal parity have level centres and the line runs
        // through a corner. With unequal parity the target lies half a row off: lower when the
        // start column is odd, higher when it is even.
        if (y2 == y1)
            sameParity ? two(UPR, DNR) : one(Parity(x1) == 1 ? DNR : UPR);
        else if (y2 < y1 - above)
            one(UP);
        else if (y2 == y1 - above)
            two(UP, UPR);
        else if (y2 < y1)
            one(UPR);
        else if (y2 < y1 + below)
            one(DNR);
        else if (y2 == y1 + below)
            two(DNR, DN);
        else
            one(DN);
    }
    else
    {
        if (y2 == y1)
            sameParity ? two(DNL, UPL) : one(Parity(x1) == 1 ? DNL : UPL);
        else if (y2 < y1 - above)
            one(UP);
        else if (y2 == y1 - above)
            two(UPL, UP);
        else if (y2 < y1)
            one(UPL);
        else if (y2 < y1 + below)
            one(DNL);
        else if (y2 == y1 + below)
            two(DN, DNL);
        else
            one(DN);
    }
}

// Tells whether the line y = m * x + k meets side d of the hex. The line has no ends here, so the
// side behind the walker is crossed as well, and the caller must ask about forward sides only.
bool Crosses(int d, int x, int y, double m, double k)
{
    const double X = CentreX(x);
    const double Y = CentreY(x, y);
    // With hexes one unit high, the corners lie a = 1 / (2 * sqrt(3)) across at the top and
    // bottom, and b = 1 / sqrt(3) across at the middle. No side is vertical, so the slope s below
    // never divides by zero.
    const double a = 0.28867513459481287;
    const double b = 0.5773502691896257;
    double xFrom, yFrom, xTo, yTo;
    if (d == UP)
        xFrom = X - a, yFrom = Y - 0.5, xTo = X + a, yTo = Y - 0.5;
    else if (d == UPR)
        xFrom = X + a, yFrom = Y - 0.5, xTo = X + b, yTo = Y;
    else if (d == DNR)
        xFrom = X + b, yFrom = Y, xTo = X + a, yTo = Y + 0.5;
    else if (d == DN)
        xFrom = X + a, yFrom = Y + 0.5, xTo = X - a, yTo = Y + 0.5;
    else if (d == DNL)
        xFrom = X - a, yFrom = Y + 0.5, xTo = X - b, yTo = Y;
    else if (d == UPL)
        xFrom = X - b, yFrom = Y, xTo = X - a, yTo = Y - 0.5;
    else
        return false;
    const double s = (yTo - yFrom) / (xTo - xFrom);
    // A parallel side has no single crossing, and the division below would be by zero.
    if (s == m)
        return false;
    const double cross = (k - (yFrom - s * xFrom)) / (s - m);
    // Comparing as float absorbs the last digits of the double arithmetic, so a line through a
    // corner still counts as touching both sides that meet there.
    const float c = static_cast<float>(cross);
    const float f = static_cast<float>(xFrom);
    const float t = static_cast<float>(xTo);
    return (f <= c && c <= t) || (t <= c && c <= f);
}

int MirrorLeftRight(int d)
{
    switch (d)
    {
    case UPR:
        return UPL;
    case UPL:
        return UPR;
    case DNR:
        return DNL;
    case DNL:
        return DNR;
    default:
        return d;
    }
}

int MirrorUpDown(int d)
{
    switch (d)
    {
    case UP:
        return DN;
    case DN:
        return UP;
    case UPR:
        return DNR;
    case DNR:
        return UPR;
    case UPL:
        return DNL;
    // Of the six directions just DNL is left here.
    default:
        return UPL;
    }
}

}  // namespace

// Checks run from cheap to costly. Adjacent hexes and the hex itself are visible whatever the
// terrain, and a target in a zone is exempt from the range limit but not from the line test. The
// reason text is written only when a report is asked for, and an earlier text is not cleared on
// success.
bool ReferenceSight::Visible(int x1, int y1, int x2, int y2, int mode, bool report)
{
    blockingHex = HexPos(-1, -1);
    if (!m_battle.Contains(x1, y1) || !m_battle.Contains(x2, y2))
    {
        if (report)
            reason = "Failure of general LOS algorithm";
        return false;
    }
    const int d = Distance(x1, y1, x2, y2);
    if (d <= 1)
        return true;
    if (d > m_battle.Visibility() && !m_battle.InZone(x2, y2))
    {
        if (report)
            reason = "Range exceeds maximum visibility";
        return false;
    }
    return LineOfSightCore(x1, y1, x2, y2, mode, report);
}

// Asks without leaving a trace: no reason is written and the blocking hex is cleared again, so
// callers learn the answer alone.
bool ReferenceSight::CanSee(int x1, int y1, int x2, int y2, int mode)
{
    const bool result = Visible(x1, y1, x2, y2, mode, false);
    blockingHex = HexPos(-1, -1);
    return result;
}

// Units of the side holding the observer's hex obstruct the line for this one question. Both
// settings must be reset, because a later plain CanSee would otherwise be blocked by units too.
bool ReferenceSight::CanSeeFromSide(int x1, int y1, int x2, int y2, int mode, bool standing)
{
    blockingSide = SideOfNationality(m_battle.HexNationality(x1, y1));
    standingOnly = standing;
    const bool result = CanSee(x1, y1, x2, y2, mode);
    blockingSide = -1;
    standingOnly = false;
    return result;
}

bool ReferenceSight::CounterVisible(const ListNode<Counter>* counter, int x1, int y1, int x2, int y2, int mode,
                                    bool report)
{
    blockingHex = HexPos(-1, -1);
    if (!m_battle.Contains(x1, y1) || !m_battle.Contains(x2, y2))
    {
        if (report)
            reason = "Failure of general LOS algorithm";
        return false;
    }
    const int d = Distance(x1, y1, x2, y2);
    if (d <= 1)
        return true;
    // The flag on the target's hex together with a counter whose crew has detection lifts the
    // range limit, as a zone does. A null counter never gets this.
    const bool infrared = m_battle.HasHexFlags(x2, y2, 0x100000) && counter && m_battle.CrewHasDetection(counter);
    if (d > m_battle.Visibility() && !m_battle.InZone(x2, y2) && !infrared)
    {
        if (report)
            reason = "Range exceeds maximum visibility";
        return false;
    }
    // Set after the early returns above, so that none of them can leave the unit rule switched on.
    blockingSide = SideOfNationality(m_battle.HexNationality(x1, y1));
    standingOnly = counter && m_battle.VehicleFireOverApplies(counter);
    const bool result = LineOfSightCore(x1, y1, x2, y2, mode, report);
    blockingSide = -1;
    standingOnly = false;
    return result;
}

// Height of b above a. Mode 1 takes the parameter off every height measured from the observer,
// which amounts to raising the observer by that much.
int ReferenceSight::HeightDiff(int xa, int ya, int xb, int yb) const
{
    int h = m_battle.Elevation(xb, yb) - m_battle.Elevation(xa, ya);
    if (m_mode == 1)
        h -= m_battle.Parameter(232);
    return h;
}

// An intact obstacle of height 1 counts as flat, but a destroyed one that halves to 1 still
// counts: 3 becomes 1 and stays, while a destroyed 1 becomes 0.
int ReferenceSight::Obstacle(int x, int y) const
{
    const int terrain = m_battle.EffectiveTerrain(x, y, m_battle.Ground());
    int o = m_battle.Parameter(15 + terrain);
    const bool destroyed = m_battle.HasHexFlags(x, y, 0x200);
    if (destroyed)
        o = o / 2;
    if (o == 1 && !destroyed)
        o = 0;
    return o;
}

void ReferenceSight::Blocked(int x, int y, const char* what)
{
    blockingHex = HexPos(x, y);
    if (m_report)
    {
        reason = "Line-Of-Sight is blocked by ";
        reason += what;
        reason += FormatLocation(x, y);
    }
}

// The hex test, recording the block.
bool ReferenceSight::BlocksAt(int x, int y)
{
    // At distance dI the line has risen dI * H / D. Multiplying both sides by D keeps the
    // comparison in whole numbers and needs D not to be negative. With H = 2 and D = 4 the line is
    // at 1 halfway: a top of 1 lets it pass, a top of 2 blocks.
    const long long dI = Distance(m_x1, m_y1, x, y);
    const long long hI = HeightDiff(m_x1, m_y1, x, y);
    if (dI * m_H < (hI + Obstacle(x, y)) * m_D)
    {
        Blocked(x, y, "terrain");
        return true;
    }
    // Smoke of -1 means none. Its height is added to the bare ground, not to the terrain obstacle.
    if (m_battle.Smoke(x, y) != -1 && dI * m_H < (hI + m_battle.Parameter(234)) * m_D)
    {
        Blocked(x, y, "smoke");
        return true;
    }
    // Units add no height: they obstruct when the ground under them reaches the line, equality
    // included, whereas bare ground level with the line does not block.
    if (blockingSide != -1 && m_battle.HasGroundUnit(x, y) &&
        SideOfNationality(m_battle.HexNationality(x, y)) == blockingSide && !m_battle.HasHexFlags(x, y, 0x80) &&
        !m_battle.HasHexFlags(x, y, 0x100) && hI * m_D >= dI * m_H &&
        (!standingOnly || m_battle.HexHasStandingUnit(x, y)))
    {
        Blocked(x, y, "units");
        return true;
    }
    return false;
}

// The hexside test, recording the block.
bool ReferenceSight::HexsideBlocks(int x, int y, int side)
{
    const DirectionMask sides(side);
    // Any one of the four feature kinds on this side is enough. It turns ground that merely
    // touches the line into a block, which the terrain test in BlocksAt would let pass.
    const bool feature = m_battle.HexsideMask(x, y, 17).Has(sides) || m_battle.HexsideMask(x, y, 6).Has(sides) ||
                         m_battle.HexsideMask(x, y, 11).Has(sides) || m_battle.HexsideMask(x, y, 13).Has(sides);
    if (!feature)
        return false;
    const long long dI = Distance(m_x1, m_y1, x, y);
    const long long hI = HeightDiff(m_x1, m_y1, x, y);
    if (hI * m_D >= dI * m_H)
    {
        Blocked(x, y, "terrain");
        return true;
    }
    return false;
}

// Two sides of one hex meeting at a corner: blocked only when both are.
bool ReferenceSight::Either(int x, int y, int sideA, int sideB)
{
    // The first side may record a block that the second does not confirm, so the record is saved
    // and put back unless both hold. When both do, the record of the second stays.
    const HexPos before = blockingHex;
    const String text = reason;
    if (HexsideBlocks(x, y, sideA) && HexsideBlocks(x, y, sideB))
        return true;
    blockingHex = before;
    reason = text;
    return false;
}

// One side on each of two flanking hexes: blocked only when both are; a
// flank off the map never blocks.
bool ReferenceSight::Pair(int xa, int ya, int sideA, int xb, int yb, int sideB)
{
    // This must come first, because the tests below would query hexes outside the map.
    if (!m_battle.Contains(xa, ya) || !m_battle.Contains(xb, yb))
        return false;
    const HexPos before = blockingHex;
    const String text = reason;
    if (HexsideBlocks(xa, ya, sideA) && HexsideBlocks(xb, yb, sideB))
        return true;
    blockingHex = before;
    reason = text;
    return false;
}

// The two hexes beside the line: blocked only when both fail the hex test.
bool ReferenceSight::Flanks(int xa, int ya, int xb, int yb)
{
    if (!m_battle.Contains(xa, ya) || !m_battle.Contains(xb, yb))
        return false;
    const HexPos before = blockingHex;
    const String text = reason;
    if (BlocksAt(xa, ya) && BlocksAt(xb, yb))
        return true;
    blockingHex = before;
    reason = text;
    return false;
}

// Does not clear blockingHex, so a direct caller still finds the old one when nothing blocks.
bool ReferenceSight::LineOfSightCore(int x1, int y1, int x2, int y2, int mode, bool report)
{
    // The mode must be stored before HeightDiff is called, since that reads it.
    m_mode = mode;
    m_report = report;
    if (!m_battle.Contains(x1, y1) || !m_battle.Contains(x2, y2))
    {
        if (report)
            reason = "Failure of general LOS algorithm";
        return false;
    }
    m_x1 = x1, m_y1 = y1, m_x2 = x2, m_y2 = y2;
    m_H = HeightDiff(x1, y1, x2, y2);
    // Mode 2 raises the target alone, so it changes the slope of the line but not the heights of
    // the hexes between.
    if (mode == 2)
        m_H += m_battle.Parameter(232);
    m_D = Distance(x1, y1, x2, y2);

    // Handled first because GeneralWalk divides by the difference in columns. A hex asked about
    // itself also ends here, with no hex to test.
    if (x1 == x2)
        return SameColumn();
    int first = 0;
    int second = 0;
    Toward(x1, y1, x2, y2, first, second);
    if (first == second)
        return GeneralWalk(first);
    if (first == DN && second == DNL)
        return DiagonalSpine(true, true);
    if (first == DNR && second == DN)
        return DiagonalSpine(true, false);
    if (first == UPL && second == UP)
        return DiagonalSpine(false, true);
    if (first == UP && second == UPR)
        return DiagonalSpine(false, false);
    if (first == DNL && second == UPL)
        return RowSpine(true);
    return RowSpine(false);
}

// Sides touching the observer's or the target's hex are left out. From row 2 to row 6 the hexes 3,
// 4 and 5 are tested, with the lower sides of 3 and 4 and the upper sides of 4 and 5, so each
// inner edge is asked from both its hexes.
bool ReferenceSight::SameColumn()
{
    if (m_y2 > m_y1)
    {
        for (int i = m_y1 + 1; i < m_y2; ++i)
        {
            if (BlocksAt(m_x1, i))
                return false;
            if (i != m_y2 - 1 && HexsideBlocks(m_x1, i, DN))
                return false;
            if (i != m_y1 + 1 && HexsideBlocks(m_x1, i, UP))
                return false;
        }
        return true;
    }
    for (int i = m_y1 - 1; i > m_y2; --i)
    {
        if (BlocksAt(m_x1, i))
            return false;
        if (i != m_y2 + 1 && HexsideBlocks(m_x1, i, UP))
            return false;
        if (i != m_y1 - 1 && HexsideBlocks(m_x1, i, DN))
            return false;
    }
    return true;
}

// Steps from hex to hex through whichever side the line leaves by, until it reaches the target or
// finds no way on.
bool ReferenceSight::GeneralWalk(int dir)
{
    const double X1 = CentreX(m_x1);
    const double Y1 = CentreY(m_x1, m_y1);
    const double X2 = CentreX(m_x2);
    const double Y2 = CentreY(m_x2, m_y2);
    const double m = (Y2 - Y1) / (X2 - X1);
    const double k = Y1 - m * X1;
    int cx = m_x1;
    int cy = m_y1;
    for (;;)
    {
        if (cx == m_x2 && cy == m_y2)
            return true;
        const bool observer = cx == m_x1 && cy == m_y1;
        if (!observer && BlocksAt(cx, cy))
            return false;
        int exit = 0;
        // Only the three forward sides are tried, so the walk cannot turn back. The order decides
        // when the line touches a corner and two sides answer: the main direction wins.
        if (Crosses(dir, cx, cy, m, k))
            exit = dir;
        else if (Crosses(Clockwise(dir), cx, cy, m, k))
            exit = Clockwise(dir);
        else if (Crosses(CounterClockwise(dir), cx, cy, m, k))
            exit = CounterClockwise(dir);
        int nx = 0;
        int ny = 0;
        Neighbour(cx, cy, exit, nx, ny);
        // Without an exit Neighbour returns the same hex, and the loop would never end.
        if (exit == 0 || !m_battle.Contains(nx, ny))
        {
            if (m_report)
                reason = "Failure of general LOS algorithm";
            return false;
        }
        // An edge of the observer's or the target's hex does not block. Other edges are tested
        // from both hexes, since the feature may be recorded on either.
        if (!observer && !(nx == m_x2 && ny == m_y2))
        {
            if (HexsideBlocks(cx, cy, exit))
                return false;
            if (HexsideBlocks(nx, ny, Opposite(exit)))
                return false;
        }
        cx = nx;
        cy = ny;
    }
}

// The walk along a diagonal spine, written for the line going down and to
// the left and mirrored for the other three.
bool ReferenceSight::DiagonalSpine(bool down, bool left)
{
    // The walk below names sides for down and left; this turns each name into the side for the
    // actual direction.
    auto side = [&](int d) {
        if (!left)
            d = MirrorLeftRight(d);
        if (!down)
            d = MirrorUpDown(d);
        return d;
    };
    // One spine hex per column: going down and left from (2, 2) they are (1, 4) and (0, 5). The
    // target is on the spine because Toward returned two directions.
    auto spineRow = [&](int x) { return down ? m_y1 + RowsBelow(m_x1, x) : m_y1 - RowsAbove(m_x1, x); };
    const int step = left ? -1 : 1;
    for (int x = m_x1; x != m_x2; x += step)
    {
        // Spine hex S, the next spine hex N, and the flanks: S's neighbour
        // below (F) and the hex above N (G).
        const int sy = spineRow(x);
        const int nx = x + step;
        const int ny = spineRow(nx);
        int fx = 0, fy = 0, gx = 0, gy = 0;
        Neighbour(x, sy, side(DN), fx, fy);
        Neighbour(nx, ny, side(UP), gx, gy);
        const bool observer = x == m_x1;
        const bool target = nx == m_x2;
        if (!observer)
        {
            if (BlocksAt(x, sy))
                return false;
            // The line leaves S through the corner between these two sides, so one clear side lets
            // it pass. The pair below asks about the same two edges from the flanks.
            if (Either(x, sy, side(DNL), side(DN)))
                return false;
            if (Pair(fx, fy, side(UP), gx, gy, side(UPR)))
                return false;
        }
        if (Flanks(fx, fy, gx, gy))
            return false;
        // The corner where the line enters N, asked from N and then from the flanks; at the target
        // it is left out, like the observer's corner above.
        if (!target)
        {
            if (Either(nx, ny, side(UPR), side(UP)))
                return false;
            if (Pair(fx, fy, side(DNL), gx, gy, side(DN)))
                return false;
        }
    }
    return true;
}

// The walk along a row: spine hexes in every second column, and between
// them the line on the edge between an upper and a lower hex.
bool ReferenceSight::RowSpine(bool left)
{
    // Toward gives a row pair only for columns of equal parity, so steps of two land exactly on
    // the target column and the loop ends.
    const int step = left ? -2 : 2;
    for (int x = m_x1; x != m_x2; x += step)
    {
        const int cx = x + step / 2;
        const int nx = x + step;
        // The line runs between these two hexes: from (2, 3) to the right they are (3, 3) and (3,
        // 4), from (3, 3) they are (4, 2) and (4, 3).
        const int upperY = Parity(cx) == 1 ? m_y1 : m_y1 - 1;
        const int lowerY = upperY + 1;
        const bool observer = x == m_x1;
        const bool target = nx == m_x2;
        if (!observer)
        {
            if (BlocksAt(x, m_y1))
                return false;
            if (left ? Either(x, m_y1, UPL, DNL) : Either(x, m_y1, UPR, DNR))
                return false;
            if (left ? Pair(cx, upperY, DNR, cx, lowerY, UPR) : Pair(cx, upperY, DNL, cx, lowerY, UPL))
                return false;
        }
        if (Flanks(cx, upperY, cx, lowerY))
            return false;
        if (!target)
        {
            if (left ? Either(nx, m_y1, UPR, DNR) : Either(nx, m_y1, UPL, DNL))
                return false;
            if (left ? Pair(cx, upperY, DNL, cx, lowerY, UPL) : Pair(cx, upperY, DNR, cx, lowerY, UPR))
                return false;
        }
    }
    return true;
}
