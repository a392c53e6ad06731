#pragma once

#include <string>

// An installed game: the program in "<prefix>/bin" and its game folder, read
// only for all the program cares, in "<prefix>/share/torvale". The player
// plays in a game folder of his own, "torvale" in his data folder
// ($XDG_DATA_HOME, else ~/.local/share): it holds a link to every file and
// folder of the installed game folder, and whatever the program writes (its
// logs, the battles saved by name, the e-mail and hot-seat files) lies beside
// them, the player's own.
class PlayerGameFolder
{
public:
    // The installed game folder beside the program's folder ("../share/torvale").
    static std::string InstalledFolderOf(const std::string& programFolder);
    // The player's data folder as the environment gives it: $XDG_DATA_HOME
    // when it is an absolute path, else $HOME/.local/share; empty when
    // neither is set.
    static std::string DataFolderOfEnvironment();
    // The player's game folder in that data folder.
    static std::string In(const std::string& dataFolder);

    // Makes the player's game folder when it is missing and links every
    // entry of the installed folder that it lacks; a link of the folder
    // that leads into the installed folder to nothing (a file a newer
    // installation dropped) is removed. The player's own files and links
    // stay as they are. False, with the reason, when the folder cannot be
    // made or an entry cannot be linked.
    static bool Update(const std::string& installed, const std::string& player, std::string* error);

    // The folder name under the data folder and the prefix's share folder.
    static constexpr const char* kFolderName = "torvale";
};
