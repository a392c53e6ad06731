/*
 * Checks a file name given inside another file and opens it through the game folder, turning each
 * failure into a message that names the role of the file.
 */
#include "NamedFile.h"

#include <cstring>

#include "GameFiles.h"

bool IsAllowedFileName(const char* name)
{
    return name && *name && std::strchr(name, '|') == nullptr;
}

bool OpenNamedFile(const GameFiles& folder, const char* role, const char* name, std::ifstream& file,
                   std::string& error)
{
    // Built before the null test, so null has to be replaced here: adding a null pointer to a
    // std::string is undefined.
    const std::string quoted = std::string("\"") + (name ? name : "") + "\"";
    if (!name || !*name)
    {
        error = std::string(role) + " file: no file name was given";
        return false;
    }
    if (!IsAllowedFileName(name))
    {
        error = std::string(role) + " file " + quoted + " holds a vertical bar, which file names may not";
        return false;
    }
    std::string reason;
    const auto path = folder.Resolve(name, &reason);
    if (!path)
    {
        // The folder's own reason is used as it stands when there is one.
        error = std::string(role) + " file " + (reason.empty() ? quoted + " not found" : reason);
        return false;
    }
    file.open(*path, std::ios::in | std::ios::binary);
    if (!file)
    {
        error = std::string(role) + " file " + quoted + " cannot be opened";
        return false;
    }
    return true;
}
