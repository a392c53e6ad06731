#pragma once

#include <iosfwd>

#include "List.h"
#include "String.h"
#include "Waypoint.h"

class Map;
class OrderOfBattle;

// One of the automatic opponent's scripts: a named, weighted set of
// waypoints. A scenario holds at least one.
class AIScript
{
public:
    // No waypoints, an empty name, value 100.
    void Clear();

    // n value, then (after one blank, when there is one) the rest of the line
    // is the name; then n waypoint lines, each skipped to its end. A waypoint
    // whose organisation is not found, or whose hex lies off the given map,
    // is dropped. Vertical bars in the name become blanks: the name travels
    // in records that a bar ends. False when the stream failed.
    bool Read(std::istream& in, const OrderOfBattle& order, int version, const Map* map);
    // n value name and a line feed, then each waypoint and a line feed.
    bool Write(std::ostream& out) const;

    List<Waypoint> waypoints;
    String name;
    int value = 100;
};

// Vertical bars of a text read from a file become blanks.
String BlankBars(const String& text);
