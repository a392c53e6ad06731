#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The one place that turns a game-folder file name (from the program's fixed
// names, from a file or from a peer) into a path on disk. Names use "\" or
// "/" between folders and match case-insensitively, component by component.
// Only relative names without ".." are taken, and only regular files are
// found: a folder, a FIFO or a device is refused.
class GameFiles
{
public:
    explicit GameFiles(std::filesystem::path root);

    // The program's game folder: the current directory when first asked,
    // unless set.
    static GameFiles& Game();
    static void SetGameFolder(const std::filesystem::path& root);

    const std::filesystem::path& Root() const { return m_root; }

    // The existing regular file the name stands for. On failure the reason,
    // naming the file, is put in error.
    std::optional<std::filesystem::path> Resolve(std::string_view name, std::string* error = nullptr) const;

    // Where a file of that name is to be written: its folder must exist (found
    // case-insensitively); an existing entry must be a regular file. A new
    // file keeps the name's own spelling.
    std::optional<std::filesystem::path> ResolveForWrite(std::string_view name, std::string* error = nullptr) const;

    // The existing regular file a name the player chose stands for (a file
    // dialog's path, the command line's name): a path the player may read,
    // taken as given wherever it is, absolute or relative to the game folder;
    // a relative name that is not there as given is looked up as a
    // game-folder name. A folder, a FIFO or a device is refused, so that
    // opening it never waits for a writer or reads without end. What such a
    // file names inside it is a game-folder name (Resolve). On failure the
    // reason, naming the file, is put in error.
    std::optional<std::filesystem::path> ResolveChosen(std::string_view name, std::string* error = nullptr) const;

    bool Exists(std::string_view name) const { return Resolve(name).has_value(); }

    // File names (without folder) of the regular files matching a pattern
    // with "*" and "?" wildcards, case-insensitively, sorted; the pattern may
    // name a folder ("Map\*.bmp").
    std::vector<std::string> List(std::string_view pattern) const;

    // Deletes the regular file the name stands for; false when there is none.
    bool Delete(std::string_view name) const;

    // Checks a name's form and splits it into its components.
    static bool Split(std::string_view name, std::vector<std::string>& parts, std::string* error);
    static bool WildcardMatch(std::string_view pattern, std::string_view text);

private:
    std::optional<std::filesystem::path> Locate(std::string_view name, std::string* error, bool forWrite) const;
    std::optional<std::filesystem::path> FindFolder(const std::vector<std::string>& parts, std::size_t count,
                                                    std::string* error, std::string_view name) const;

    std::filesystem::path m_root;
};
