#pragma once

#include <string>
#include <vector>

class GameFiles;

// What of the game folder the window cannot show itself properly without:
// the map art folder "Map/" and the sheets every map needs (ground tiles,
// map symbols, unit pictures), and the resource folder "resources/" with the
// menu bar, the toolbar, the command strings and the dialog templates. The
// program goes on without them; the start-up says once what is missing.
class GameFolderCheck
{
public:
    struct Missing
    {
        std::string name;    // folder ("Map/") or file ("Map/2DNormal100.bmp"), game-folder relative
        std::string purpose; // what the window lacks without it
    };

    // The missing items in a fixed order. A missing folder stands for
    // everything in it: its files are not listed one by one.
    static std::vector<Missing> Find(const GameFiles& files);
    // The text of the start-up box: the missing items and the folder they
    // were looked for in; empty when nothing is missing.
    static std::string Report(const GameFiles& files);

    // Whether a folder holds the game at all: the rules' data files (the
    // loads, weapons and vehicles) that every battle is read against.
    static bool HoldsTheGame(const GameFiles& files);
    // The data files HoldsTheGame looks for, game-folder relative.
    static const std::vector<std::string>& GameDataFiles();
    // The text of the box when neither the folder the program was started
    // in nor the program's own folder holds the game: both folders and what
    // each lacks; the program ends after it.
    static std::string NotFoundReport(const GameFiles& current, const GameFiles& own);

    static constexpr const char* kCaption = "Missing Game Files";
};
