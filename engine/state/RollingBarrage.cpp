/*
 * Works out where a moving line of fire stands at a date, and reads and writes the barrage as
 * text. PositionAt interpolates twice: over time for each end of the line, then along the line
 * between those two points.
 */
#include "RollingBarrage.h"

#include <istream>
#include <ostream>

#include "HexGeometry.h"
#include "OrderOfBattle.h"
#include "UnitItem.h"

HexPos RollingBarrage::PositionAt(const Date& date, double fraction) const
{
    // From 08:00 to 09:00 the span is 60 minutes, so 08:15 gives t = 15 / 60 = 0.25. t is not
    // clamped: a date before the start makes it negative, one after the end takes it above 1.
    const auto span = end.TotalMinutes() - start.TotalMinutes();
    // Equal dates leave no time to walk: the barrage stays on its start line.
    const double t =
        span == 0 ? 0.0 : static_cast<double>(date.TotalMinutes() - start.TotalMinutes()) / static_cast<double>(span);
    const HexPos a = PointBetweenHexes(t, a1.x, a1.y, a2.x, a2.y);
    const HexPos b = PointBetweenHexes(t, b1.x, b1.y, b2.x, b2.y);
    return PointBetweenHexes(fraction, a.x, a.y, b.x, b.y);
}

bool RollingBarrage::Read(std::istream& in, const OrderOfBattle& order)
{
    // Filled aside and copied over at the end, so a failed read leaves this barrage unchanged.
    RollingBarrage read;
    int id = 0;
    if (!read.start.Read(in) || !read.end.Read(in) || !read.a1.Read(in) || !read.b1.Read(in) || !read.a2.Read(in) ||
        !read.b2.Read(in) || !(in >> read.shots >> read.impacts >> id))
        return false;
    Item* item = order.FindById(id);
    // The static_cast below is valid only for a unit, and the id may name another kind of item.
    if (!item || !item->IsUnit())
        return false;
    read.unit = static_cast<UnitItem*>(item);
    *this = read;
    return true;
}

bool RollingBarrage::Write(std::ostream& out) const
{
    start.Write(out);
    out << ' ';
    end.Write(out);
    // Both A1 and B1 come before A2 and B2, the order Read expects.
    for (const HexPos* hex : {&a1, &b1, &a2, &b2})
    {
        out << ' ';
        hex->Write(out);
    }
    out << ' ' << shots << ' ' << impacts << ' ' << (unit ? unit->Id() : -1);
    return static_cast<bool>(out);
}
