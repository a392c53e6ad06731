#pragma once

#include <string>
#include <utility>
#include <vector>

namespace platform
{

// The program's settings: integers and texts by section and key, kept per
// user under the organisation (the company word, "Kelmarsh" unless set) and
// the application name (the program's name unless set). Tests keep theirs
// apart with XDG_CONFIG_HOME.
class Profile
{
public:
    static void setOrganisation(const std::string& company);
    static std::string organisation();
    static void setApplicationName(const std::string& name);
    static std::string applicationName();

    static int getInt(const std::string& section, const std::string& key, int defaultValue);
    static bool writeInt(const std::string& section, const std::string& key, int value);
    // Several values of one section, written to the store at once: quick
    // where a write of each would go to the disk each time.
    static bool writeInts(const std::string& section, const std::vector<std::pair<std::string, int>>& values);
    static std::string getString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue);
    static bool writeString(const std::string& section, const std::string& key, const std::string& value);
    static bool contains(const std::string& section, const std::string& key);
    static void remove(const std::string& section, const std::string& key);
    // Writes what is pending to the store now.
    static bool flush();
    // Removes every setting of the application (tests).
    static void clear();
};

} // namespace platform
