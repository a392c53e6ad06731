/*
 * Compares map labels and reads and writes them as one line of text each.
 */
#include "MapLabel.h"

#include <istream>
#include <ostream>

bool MapLabel::operator==(const MapLabel& other) const
{
    return SamePlace(other) && text == other.text;
}

bool MapLabel::SamePlace(const MapLabel& other) const
{
    return position == other.position && size == other.size && alignment == other.alignment &&
           colour == other.colour;
}

bool MapLabel::Read(std::istream& in)
{
    MapPoint at;
    int fontSize = 0;
    int align = 0;
    int labelColour = 0;
    if (!at.Read(in) || !(in >> fontSize >> align >> labelColour))
        return false;
    // Takes the one separator after the colour before the text is read as a line.
    in.get();
    if (!in)
        return false;
    String labelText;
    labelText.ReadLine(in);
    if (in.fail())
        return false;
    // The members change only once the whole record is read, so a failed Read leaves the label as
    // it was.
    position = at;
    size = fontSize;
    alignment = align;
    colour = labelColour;
    text = labelText;
    return true;
}

bool MapLabel::Write(std::ostream& out) const
{
    position.Write(out);
    out << ' ' << size << ' ' << alignment << ' ' << colour << ' ' << text << '\n';
    return static_cast<bool>(out);
}
