/*
 * Looks through a game folder for the files the program needs and puts what is missing into words.
 * Find builds the list for the window's art and resources, and Report turns it into the start-up
 * text. HoldsTheGame asks the narrower question of whether the rules' data files are there, and
 * NotFoundReport joins both checks for two candidate folders. Nothing is cached between calls
 * except the constant name list, so each call looks at the folder afresh.
 */
#include "GameFolderCheck.h"

#include "GameFiles.h"
#include "Map.h"

#include "window/ResourceTables.h"

namespace
{

struct KeySheet
{
    // The stem without size or extension; Find appends "100.bmp" and "50.bmp" to it.
    const char* name;
    const char* purpose;
    bool inArtSets; // also found in the art-set folders under "Map/"
};

// The sheets without which the map has no ground, no symbols or no
// counter pictures; the others only leave single pieces out.
const KeySheet kKeySheets[] = {
    {"2DNormal", "the ground tiles", true},
    {"2DSymbols", "the map symbols", true},
    {"2DUnits", "the unit pictures", false},
};

// Looks in "Map/" first and turns to the art-set folders only for sheets flagged as living there
// too. One copy in any set is enough, whichever set is in use.
bool SheetFileExists(const GameFiles& files, const std::string& file, bool inArtSets)
{
    if (files.Exists("Map/" + file))
        return true;
    if (!inArtSets)
        return false;
    for (int set = 1; set <= 5; ++set)
        if (files.Exists(std::string("Map/") + MapArtSetName(set).c_str() + "/" + file))
            return true;
    return false;
}

// A folder counts as there when it holds a file that matches; an empty
// folder is as good as none.
bool HasFiles(const GameFiles& files, const std::string& folder, const char* pattern)
{
    return !files.List(folder + "/" + pattern).empty();
}

// True as soon as "Map/" itself or one of the five set folders holds a bitmap, so a folder whose
// art lies only in the sets still passes.
bool HasMapArt(const GameFiles& files)
{
    if (HasFiles(files, "Map", "*.bmp"))
        return true;
    for (int set = 1; set <= 5; ++set)
        if (HasFiles(files, std::string("Map/") + MapArtSetName(set).c_str(), "*.bmp"))
            return true;
    return false;
}

} // namespace

// The order of the checks is the order of the report: map art, then resources. Without any map art
// a single "Map/" entry replaces the per-sheet ones, which can number six (three sheets in two
// sizes).
std::vector<GameFolderCheck::Missing> GameFolderCheck::Find(const GameFiles& files)
{
    std::vector<Missing> missing;
    if (!HasMapArt(files))
        missing.push_back({"Map/", "the map art: ground, terrain, counters and symbols"});
    else
        for (const KeySheet& sheet : kKeySheets)
            for (const char* size : {"100.bmp", "50.bmp"})
            {
                // "2DNormal" and "50.bmp" give "2DNormal50.bmp", reported as "Map/2DNormal50.bmp"
                // even when the art-set folders were searched as well.
                const std::string file = std::string(sheet.name) + size;
                if (!SheetFileExists(files, file, sheet.inArtSets))
                    missing.push_back({"Map/" + file, sheet.purpose});
            }
    if (!HasFiles(files, "resources", "*"))
    {
        // Returning here keeps the files inside the absent folder from being listed after the
        // folder itself.
        missing.push_back({"resources/", "the menu bar, the toolbar and the dialogs"});
        return missing;
    }
    const Missing resources[] = {
        {platform::ResourceTables::menuFile("MainMenu"), "the menu bar"},
        {platform::ResourceTables::toolbarFile("Toolbar"), "the toolbar"},
        {platform::ResourceTables::stringFile("Strings"), "the command prompts and tooltips"},
    };
    for (const Missing& m : resources)
        if (!files.Exists(m.name))
            missing.push_back(m);
    if (!HasFiles(files, "resources/dialogs", "*.ui"))
        missing.push_back({"resources/dialogs/", "the dialogs"});
    return missing;
}

// An empty result doubles as the sign that nothing is missing, so a caller can test the text
// instead of calling Find as well.
std::string GameFolderCheck::Report(const GameFiles& files)
{
    const std::vector<Missing> missing = Find(files);
    if (missing.empty())
        return {};
    std::string text = "These files are missing from the game folder " + files.Root().string() + ":\n\n";
    for (const Missing& m : missing)
        text += "    " + m.name + " (" + m.purpose + ")\n";
    text += "\nThe program goes on without them.";
    return text;
}

const std::vector<std::string>& GameFolderCheck::GameDataFiles()
{
    static const std::vector<std::string> names{"Loads.dat", "Weapons.dat", "Vehicles.dat"};
    return names;
}

// One absent data file is enough for false.
bool GameFolderCheck::HoldsTheGame(const GameFiles& files)
{
    for (const std::string& name : GameDataFiles())
        if (!files.Exists(name))
            return false;
    return true;
}

std::string GameFolderCheck::NotFoundReport(const GameFiles& current, const GameFiles& own)
{
    std::string text = "The game's files are neither in the folder the program was started in nor in the "
                       "program's own folder.\n";
    for (const GameFiles* folder : {&current, &own})
    {
        // On the second pass equal roots end the loop, so the same folder is not listed twice.
        if (folder == &own && own.Root() == current.Root())
            break;
        text += "\nMissing from " + folder->Root().string() + ":\n";
        for (const std::string& name : GameDataFiles())
            if (!folder->Exists(name))
                text += "    " + name + " (the rules' data)\n";
        for (const Missing& m : Find(*folder))
            text += "    " + m.name + " (" + m.purpose + ")\n";
    }
    text += "\nThe program ends.";
    return text;
}
