/*
 * Opens a document through the desktop and, when that fails, shows a box with its name and
 * location. The paths already reported are kept for the whole run, and forgetUnopenedDocuments()
 * empties them.
 */
#include "prompt/HelpDocuments.h"

#include "prompt/Prompts.h"
#include "system/Shell.h"

#include "Logging.h"

#include <filesystem>
#include <set>

namespace platform
{

namespace
{
// The documents the player has been told about in this run, by absolute path.
std::set<std::string>& toldDocuments()
{
    static std::set<std::string> told;
    return told;
}

std::string absoluteName(const std::string& path)
{
    // With the error code a failure does not throw; the path then stays as given. Normalising
    // makes "a/../b.pdf" and "b.pdf" one entry.
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute.lexically_normal().string();
}
} // namespace

std::string unopenedDocumentText(const std::string& absolutePath)
{
    const std::string file = std::filesystem::path(absolutePath).filename().string();
    return "The document " + file + " could not be opened: the desktop found no program to show it.\n\nIt is " +
           absolutePath + "\n\nOpen it there with a PDF viewer.";
}

bool openDocumentOrTell(const std::string& path, Window* owner)
{
    if (openDocument(path))
        return true;
    const std::string name = absoluteName(path);
    // insert() reports false in second for a path already present.
    if (toldDocuments().insert(name).second)
        messageBox(unopenedDocumentText(name), kUnopenedDocumentCaption, MB_OK | MB_ICONEXCLAMATION, owner);
    return false;
}

void forgetUnopenedDocuments()
{
    toldDocuments().clear();
}

} // namespace platform
