#pragma once

#include <iosfwd>

#include "MapPoint.h"
#include "String.h"

// A place name printed on the map.
class MapLabel
{
public:
    enum Alignment
    {
        AlignLeft = 0,    // shown with "+ " before the text
        AlignCentre = 1,
        AlignRight = 2,   // shown with " +" after the text
    };

    MapLabel() = default;
    MapLabel(MapPoint at, int fontSize, int align, int labelColour, const String& labelText)
        : position(at), size(fontSize), alignment(align), colour(labelColour), text(labelText)
    {
    }

    // The same anchor (within the point tolerance), the same three integers
    // and the same text.
    bool operator==(const MapLabel& other) const;
    // The same anchor and the same three integers, whatever the text: the
    // label an empty-text line of a derived map removes.
    bool SamePlace(const MapLabel& other) const;

    // x y size alignment colour, then one character is skipped and the rest
    // of the line is the text. Size, alignment and colour are kept as read.
    // False when the stream failed.
    bool Read(std::istream& in);
    // x y size alignment colour, a blank, the text and a line feed.
    bool Write(std::ostream& out) const;

    MapPoint position;
    int size = 0;
    int alignment = AlignLeft;
    int colour = 0;   // 0 black, 1 blue, 2 dark green
    String text;
};
