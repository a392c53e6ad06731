#include "RecordText.h"

#include <istream>

bool RecordText::ReadName(std::istream& in, String& name)
{
    int c = in.get();
    if (!in)
        return false;
    if (c == '\r' && in.peek() == '\n')
        in.get();
    return ReadWholeLine(in, name);
}

bool RecordText::ReadWholeLine(std::istream& in, String& name)
{
    // The line up to its line feed, as String::ReadLine takes it, but a NUL
    // byte inside it fails the record: the name would end there, and the
    // file that holds it, not the one that names it, is to blame.
    name.ReadLine(in);
    if (in.fail())
        return false;
    // The characters taken beyond the name are at most a CR and the LF.
    const std::streamsize taken = in.gcount();
    if (taken > static_cast<std::streamsize>(name.Length()) + 2)
    {
        in.setstate(std::ios::failbit);
        return false;
    }
    return true;
}

bool RecordText::ReadListedName(std::istream& in, String& name)
{
    for (int c = in.peek(); c == ' ' || c == '\t'; c = in.peek())
        in.get();
    return ReadWholeLine(in, name);
}
