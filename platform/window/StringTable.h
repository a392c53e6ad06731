#pragma once

#include "window/ResourceTables.h"

#include <string>

namespace platform
{

// The program's string table ("Strings"), read from the game folder the
// first time a string is asked for.
class StringTable
{
public:
    // The whole string of the id ("prompt\ntooltip"); empty when there is none.
    static std::string loadString(unsigned id);
    // Its first line (the status-bar prompt) and its second (the tooltip).
    static std::string prompt(unsigned id);
    static std::string tooltip(unsigned id);
    // Reads the table again from the game folder (after the folder changed);
    // false when the file could not be read.
    static bool reload(ResourceReport* report = nullptr);
    // For tests: replaces the table.
    static void set(StringResource strings);
};

} // namespace platform
