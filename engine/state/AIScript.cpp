/*
 * Turns a script into text and back, a header line of waypoint count, value and name followed by
 * one line per waypoint, with Read replacing the old contents only once the header is in.
 */
#include "AIScript.h"

#include <istream>
#include <limits>
#include <ostream>
#include <string>

#include "Map.h"

String BlankBars(const String& text)
{
    std::string copy = text.c_str();
    for (char& c : copy)
    {
        if (c == '|')
            c = ' ';
    }
    return String(copy.c_str());
}

void AIScript::Clear()
{
    waypoints.Clear();
    name = "";
    value = 100;
}

bool AIScript::Read(std::istream& in, const OrderOfBattle& order, int version, const Map* map)
{
    int count = 0;
    int worth = 0;
    if (!(in >> count >> worth))
        return false;
    // Takes just one separating blank; further blanks are left for ReadLine.
    if (in.peek() == ' ')
        in.get();
    String text;
    text.ReadLine(in);
    if (in.fail())
        return false;
    // Only one carriage return goes with the line end; drop any more, so
    // that the name reads back as it is written.
    while (text.Length() > 0 && text.c_str()[text.Length() - 1] == '\r')
        text.StripTrailing('\r');
    waypoints.Clear();
    name = BlankBars(text);
    value = worth;
    for (int i = 0; i < count; ++i)
    {
        Waypoint waypoint;
        const bool found = waypoint.Read(in, order, version);
        if (!in)
            return false;
        // Runs even for a waypoint not found, so that the next one starts on its own line. Meeting
        // the end of the file here fails nothing by itself, so the last line needs no line feed.
        in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        if (!found)
            continue;
        if (map && !map->Contains(waypoint.hex.x, waypoint.hex.y))
            continue;
        waypoints.Append(waypoint);
    }
    return true;
}

bool AIScript::Write(std::ostream& out) const
{
    out << waypoints.Count() << ' ' << value << ' ' << name << '\n';
    for (const ListNode<Waypoint>* node = waypoints.First(); node; node = node->next)
    {
        node->value.Write(out);
        out << '\n';
    }
    return static_cast<bool>(out);
}
