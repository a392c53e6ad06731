#include "FrameOptions.h"

#include "Logging.h"
#include "system/Profile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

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
    return FrameOptions::ReadInt(key, defaultValue ? 1 : 0, INT_MIN, INT_MAX) != 0;
}

bool WriteBool(const char* key, bool value)
{
    return platform::Profile::writeInt(FrameOptions::Section, key, value ? 1 : 0);
}
} // namespace

int FrameOptions::ReadInt(const std::string& key, int defaultValue, int low, int high)
{
    if (!platform::Profile::contains(Section, key))
        return defaultValue;
    const std::string text = platform::Profile::getString(Section, key, "");
    // The whole text, blanks around it aside, must be one decimal integer.
    const char* begin = text.c_str();
    while (*begin == ' ' || *begin == '\t')
        ++begin;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(begin, &end, 10);
    while (end && (*end == ' ' || *end == '\t'))
        ++end;
    if (end == begin || !end || *end != '\0' || errno == ERANGE || value < INT_MIN || value > INT_MAX)
    {
        Warn(key, text, "not an integer", defaultValue);
        return defaultValue;
    }
    if (value < low || value > high)
    {
        const int held = value < low ? low : high;
        Warn(key, text, "out of range", held);
        return held;
    }
    return static_cast<int>(value);
}

FrameOptions FrameOptions::Load()
{
    FrameOptions o;
    o.intro = ReadBool("intro", o.intro);
    o.prompt = ReadBool("prompt", o.prompt);
    o.beep = ReadBool("beep", o.beep);
    o.blink = ReadBool("blink", o.blink);
    o.smooth = ReadBool("smooth", o.smooth);
    o.outlines = ReadBool("outlines", o.outlines);
    o.sound = ReadBool("sound", o.sound);
    o.background = ReadBool("background", o.background);
    o.song = ReadBool("song", o.song);
    o.save = ReadBool("save", o.save);
    o.last = ReadBool("last", o.last);
    o.initial = ReadInt("initial", o.initial, 0, 3);
    o.autoScroll = ReadBool("auto", o.autoScroll);
    o.complete = ReadBool("complete", o.complete);
    o.highlight = ReadBool("highlight", o.highlight);
    o.encrypt = ReadBool("encrypt", o.encrypt);
    o.ask = ReadBool("ask", o.ask);
    o.unload = ReadBool("unload", o.unload);
    o.company = ReadBool("company", o.company);
    o.contours = ReadBool("contours", o.contours);
    o.nato = ReadBool("nato", o.nato);
    o.altlabels = ReadBool("altlabels", o.altlabels);
    o.single = ReadBool("single", o.single);
    o.leaders = ReadBool("leaders", o.leaders);
    o.altgraphics = ReadBool("altgraphics", o.altgraphics);
    o.fast = ReadBool("fast", o.fast);
    o.weapons = ReadInt("weapons", o.weapons, 0, 2);
    o.wheel = ReadBool("wheel", o.wheel);
    return o;
}

bool FrameOptions::Save() const
{
    using platform::Profile;
    bool ok = true;
    ok &= WriteBool("intro", intro);
    ok &= WriteBool("prompt", prompt);
    ok &= WriteBool("beep", beep);
    ok &= WriteBool("blink", blink);
    ok &= WriteBool("smooth", smooth);
    ok &= WriteBool("outlines", outlines);
    ok &= WriteBool("sound", sound);
    ok &= WriteBool("background", background);
    ok &= WriteBool("song", song);
    ok &= WriteBool("save", save);
    ok &= WriteBool("last", last);
    ok &= Profile::writeInt(Section, "initial", initial);
    ok &= WriteBool("auto", autoScroll);
    ok &= WriteBool("complete", complete);
    ok &= WriteBool("highlight", highlight);
    ok &= WriteBool("encrypt", encrypt);
    ok &= WriteBool("ask", ask);
    ok &= WriteBool("unload", unload);
    ok &= WriteBool("company", company);
    ok &= WriteBool("contours", contours);
    ok &= WriteBool("nato", nato);
    ok &= WriteBool("altlabels", altlabels);
    ok &= WriteBool("single", single);
    ok &= WriteBool("leaders", leaders);
    ok &= WriteBool("altgraphics", altgraphics);
    ok &= WriteBool("fast", fast);
    ok &= Profile::writeInt(Section, "weapons", weapons);
    ok &= WriteBool("wheel", wheel);
    if (!ok)
        LogMessage(LOG_TO_ERROR, false, LOG_WARNING, ID_WRITE_ERROR, __FILE__, __LINE__, "FrameOptions::Save",
                   "the settings could not all be written");
    return ok;
}

unsigned FrameOptions::LoadRuleMask()
{
    return static_cast<unsigned>(ReadInt("rules", 0, INT_MIN, INT_MAX));
}
