/*
 * Moves the main window's settings between a FrameOptions value and the settings store. One table
 * ties each key to the member that holds it, and Load and Save both walk that table, so a row
 * added there is read and written alike. All reading ends in ReadInt, which checks the text and
 * falls back or clamps with a warning instead of failing. The rule mask goes through ReadInt too
 * but has no row, so Save does not write it.
 */
#include "FrameOptions.h"

#include "Logging.h"
#include "system/Profile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace
{
void Warn(const std::string& key, const std::string& value, const char* what, int used)
{
    LogMessage(LOG_TO_PROGRAM, false, LOG_WARNING, ID_DATA_ERROR, __FILE__, __LINE__, "FrameOptions::ReadInt",
               "setting %s/%s is \"%s\", %s; %d is used", FrameOptions::Section, key.c_str(), value.c_str(),
               what, used);
}

bool ReadBool(const char* key, bool defaultValue)
{
    // With the full int range nothing is clamped: "2" reads as true, while "yes" is no integer and
    // leaves the default.
    return FrameOptions::ReadInt(key, defaultValue ? 1 : 0, INT_MIN, INT_MAX) != 0;
}

// Every "Options" key the frame keeps, in the order the settings are read
// and written: a flag (0 or 1) or a number with its range.
struct OptionKey
{
    const char* key;
    // Exactly one of the two member pointers is set in a row; a null flag means that number is
    // used, together with low and high.
    bool FrameOptions::*flag;
    int FrameOptions::*number;
    int low;
    int high;
};

const OptionKey kOptionKeys[] = {
    {"intro", &FrameOptions::intro, nullptr, 0, 0},
    {"prompt", &FrameOptions::prompt, nullptr, 0, 0},
    {"beep", &FrameOptions::beep, nullptr, 0, 0},
    {"blink", &FrameOptions::blink, nullptr, 0, 0},
    {"smooth", &FrameOptions::smooth, nullptr, 0, 0},
    {"outlines", &FrameOptions::outlines, nullptr, 0, 0},
    {"sound", &FrameOptions::sound, nullptr, 0, 0},
    {"background", &FrameOptions::background, nullptr, 0, 0},
    {"song", &FrameOptions::song, nullptr, 0, 0},
    {"save", &FrameOptions::save, nullptr, 0, 0},
    {"last", &FrameOptions::last, nullptr, 0, 0},
    {"initial", nullptr, &FrameOptions::initial, 0, 3},
    {"auto", &FrameOptions::autoScroll, nullptr, 0, 0},
    {"complete", &FrameOptions::complete, nullptr, 0, 0},
    {"highlight", &FrameOptions::highlight, nullptr, 0, 0},
    {"encrypt", &FrameOptions::encrypt, nullptr, 0, 0},
    {"ask", &FrameOptions::ask, nullptr, 0, 0},
    {"unload", &FrameOptions::unload, nullptr, 0, 0},
    {"company", &FrameOptions::company, nullptr, 0, 0},
    {"contours", &FrameOptions::contours, nullptr, 0, 0},
    {"nato", &FrameOptions::nato, nullptr, 0, 0},
    {"altlabels", &FrameOptions::altlabels, nullptr, 0, 0},
    {"single", &FrameOptions::single, nullptr, 0, 0},
    {"leaders", &FrameOptions::leaders, nullptr, 0, 0},
    {"altgraphics", &FrameOptions::altgraphics, nullptr, 0, 0},
    {"fast", &FrameOptions::fast, nullptr, 0, 0},
    {"weapons", nullptr, &FrameOptions::weapons, 0, 2},
    {"wheel", &FrameOptions::wheel, nullptr, 0, 0},
};
} // namespace

int FrameOptions::ReadInt(const std::string& key, int defaultValue, int low, int high)
{
    if (!platform::Profile::contains(Section, key))
        return defaultValue;
    const std::string text = platform::Profile::getString(Section, key, "");
    // The whole text, blanks around it aside, must be one decimal integer.
    const char* begin = text.c_str();
    // Skipped by hand although strtol skips blanks too: for a text of blanks only, end would stay
    // at the start, the loop below would carry it to the terminator, and the text would pass as 0.
    while (*begin == ' ' || *begin == '\t')
        ++begin;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an older ERANGE would
    // spoil a good value.
    errno = 0;
    const long value = std::strtol(begin, &end, 10);
    while (end && (*end == ' ' || *end == '\t'))
        ++end;
    // "12abc" stops at the a and is refused, as is an empty text. The int limits matter where long
    // is wider than int.
    if (end == begin || !end || *end != '\0' || errno == ERANGE || value < INT_MIN || value > INT_MAX)
    {
        Warn(key, text, "not an integer", defaultValue);
        return defaultValue;
    }
    if (value < low || value > high)
    {
        // For "initial" with its range 0 to 3, a stored 7 becomes 3 and -1 becomes 0.
        const int held = value < low ? low : high;
        Warn(key, text, "out of range", held);
        return held;
    }
    return static_cast<int>(value);
}

FrameOptions FrameOptions::Load()
{
    FrameOptions o;
    for (const OptionKey& k : kOptionKeys)
    {
        // A fresh object already holds the defaults from its member initializers, so the member's
        // own value serves as the default for its key.
        if (k.flag)
            o.*k.flag = ReadBool(k.key, o.*k.flag);
        else
            o.*k.number = ReadInt(k.key, o.*k.number, k.low, k.high);
    }
    return o;
}

bool FrameOptions::Save() const
{
    // All at once: the window closing (and a program told to end) does not
    // wait for a write to the disk per value.
    std::vector<std::pair<std::string, int>> values;
    for (const OptionKey& k : kOptionKeys)
        values.emplace_back(k.key, k.flag ? (this->*k.flag ? 1 : 0) : this->*k.number);
    const bool ok = platform::Profile::writeInts(Section, values);
    if (!ok)
        LogMessage(LOG_TO_ERROR, false, LOG_WARNING, ID_WRITE_ERROR, __FILE__, __LINE__, "FrameOptions::Save",
                   "the settings could not all be written");
    return ok;
}

unsigned FrameOptions::LoadRuleMask()
{
    // A mask with the top bit set has to be stored as a negative number: "-1" turns into all bits
    // set.
    return static_cast<unsigned>(ReadInt("rules", 0, INT_MIN, INT_MAX));
}
