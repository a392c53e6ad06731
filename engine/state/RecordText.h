#pragma once

#include "String.h"

#include <iosfwd>

// The two ways the data and order-of-battle files end a record with a name.
class RecordText
{
public:
    // Skips the one character that follows the record's last number (a blank
    // or the line end; a CR LF pair counts as one line end), then takes the
    // rest of the line as the name, without a trailing CR. So the name stands
    // after one blank on the number line, or alone on the next line. False
    // when the stream failed or the name holds a NUL byte.
    static bool ReadName(std::istream& in, String& name);

    // A line that names another record: leading blanks and tabs are skipped,
    // the rest of the line is the name. False when the stream failed.
    static bool ReadListedName(std::istream& in, String& name);

private:
    // The rest of the line as the name; false when the stream failed or the
    // line holds a NUL byte (the stream is then failed).
    static bool ReadWholeLine(std::istream& in, String& name);
};
