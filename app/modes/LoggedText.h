#pragma once

// A text a peer chose (a player's name, a reason, a line), as a log line may
// hold it: every control character is written as "?", so that a line feed in
// a name cannot begin a log line of its own.

#include <string>

inline std::string LoggedText(const char* text)
{
    std::string out = text ? text : "";
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    return out;
}
