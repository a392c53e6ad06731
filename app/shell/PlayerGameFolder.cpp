/*
 * Finds the installed data folder and the player's own one, and fills the second with symbolic
 * links to the entries of the first. Update clears out dead links before it adds new ones, and a
 * name the player's folder already has is left alone. The path functions return an empty string
 * when they have nothing to build on.
 */
#include "PlayerGameFolder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::string PlayerGameFolder::InstalledFolderOf(const std::string& programFolder)
{
    if (programFolder.empty())
        return {};
    // A program in "/opt/app/bin" gives "/opt/app/share/" followed by kFolderName.
    return (fs::path(programFolder).parent_path() / "share" / kFolderName).lexically_normal().string();
}

std::string PlayerGameFolder::DataFolderOfEnvironment()
{
    // A relative value is passed over, as the XDG rules ask, and HOME is tried next:
    // "/home/player" gives "/home/player/.local/share".
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data && fs::path(data).is_absolute())
        return data;
    if (const char* home = std::getenv("HOME"); home && *home)
        return (fs::path(home) / ".local" / "share").string();
    return {};
}

std::string PlayerGameFolder::In(const std::string& dataFolder)
{
    if (dataFolder.empty())
        return {};
    return (fs::path(dataFolder) / kFolderName).string();
}

bool PlayerGameFolder::Update(const std::string& installed, const std::string& player, std::string* error)
{
    auto fail = [&](const std::string& what, const std::error_code& ec)
    {
        if (error)
            *error = what + ": " + ec.message();
        return false;
    };
    std::error_code ec;
    const fs::path source = fs::absolute(installed, ec);
    fs::create_directories(player, ec);
    if (ec || !fs::is_directory(player))
        return fail("the folder " + player + " cannot be made",
                    ec ? ec : std::make_error_code(std::errc::not_a_directory));

    // Links a newer installation no longer backs.
    for (fs::directory_iterator it(player, ec), end; !ec && it != end; it.increment(ec))
    {
        std::error_code linkError;
        if (!it->is_symlink(linkError))
            continue;
        const fs::path target = fs::read_symlink(it->path(), linkError);
        // Removed only if the link points directly into the installed folder and its target is
        // gone; the player's other links stay, even broken ones.
        if (!linkError && target.parent_path() == source && !fs::exists(fs::status(it->path(), linkError)))
            fs::remove(it->path(), linkError);
    }

    for (fs::directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec))
    {
        const fs::path name = it->path().filename();
        const fs::path link = fs::path(player) / name;
        std::error_code present;
        // symlink_status does not follow the link, so a broken link also counts as present;
        // following it would lead to a create_symlink that fails on the taken name.
        if (fs::exists(fs::symlink_status(link, present)))
            continue;
        std::error_code made;
        fs::create_symlink(it->path(), link, made);
        // Links made before the failure remain, and a later run skips them and goes on.
        if (made)
            return fail("the link " + link.string() + " cannot be made", made);
    }
    if (ec)
        return fail("the folder " + installed + " cannot be read", ec);
    return true;
}
