#include "RecordText.h"

#include <istream>

bool RecordText::ReadName(std::istream& in, String& name)
{
    int c = in.get();
    if (!in)
        return false;
    if (c == '\r' && in.peek() == '\n')
        in.get();
    name.ReadLine(in);
    return !in.fail();
}

bool RecordText::ReadListedName(std::istream& in, String& name)
{
    for (int c = in.peek(); c == ' ' || c == '\t'; c = in.peek())
        in.get();
    name.ReadLine(in);
    return !in.fail();
}
