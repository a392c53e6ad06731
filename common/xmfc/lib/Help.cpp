/*
 * Maps the name of a help file to that of a PDF manual, looks the manual up in the game folder and
 * hands it to the desktop. OpenHelp returns nothing, so its caller cannot tell whether a document
 * opened; failures go to the program log. ShellOpen takes a path directly, without the lookup.
 */
#include "Help.h"

#include "GameFiles.h"
#include "Logging.h"
#include "prompt/HelpDocuments.h"
#include "system/Shell.h"

std::string HelpManualName(const char* helpFile)
{
    std::string name = helpFile ? helpFile : "";
    const auto slash = name.find_last_of("\\/");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    // Four characters go whatever they are: "help\Game.hlp" becomes "Game.pdf", but "a.html"
    // becomes "a..pdf". A null name ends as ".pdf".
    if (name.size() >= 4)
        name.erase(name.size() - 4);
    return name + ".pdf";
}

void OpenHelp(platform::Window* owner, const char* helpFile, const char* keyword)
{
    static const char* const name = "OpenHelp";
    const std::string manual = HelpManualName(helpFile);
    if (const auto path = GameFiles::Game().Resolve(manual))
    {
        if (!platform::openDocumentOrTell(path->string(), owner))
            LogMessage(LOG_TO_PROGRAM, false, LOG_WARNING, ID_INFO, __FILE__, __LINE__, name,
                       "in %s(), the desktop could not open %s", name, path->string().c_str());
        // A manual that was found ends the call even if it did not open, so the lines below are
        // logged only when none resolved.
        return;
    }
    std::string bare = helpFile ? helpFile : "";
    const auto slash = bare.find_last_of("\\/");
    if (slash != std::string::npos)
        bare.erase(0, slash + 1);
    if (keyword && *keyword)
        LogMessage(LOG_TO_PROGRAM, false, LOG_INFO, ID_INFO, __FILE__, __LINE__, name,
                   "in %s(), %s not found and no help viewer for %s, keyword %s", name, manual.c_str(),
                   bare.c_str(), keyword);
    else
        LogMessage(LOG_TO_PROGRAM, false, LOG_INFO, ID_INFO, __FILE__, __LINE__, name,
                   "in %s(), %s not found and no help viewer for %s", name, manual.c_str(), bare.c_str());
}

bool ShellOpen(const char* file)
{
    return file && *file && platform::openDocument(file);
}
