/*
 * Turns a file name as the game writes it, with either slash and in any letter case, into a path
 * on disk under one root folder. Split cuts the name into components, FindFolder walks all but the
 * last of them from the root, and Locate looks up the last one and decides whether the result may
 * be used. The root lives in one static path that Game() copies into its single instance at each
 * call, so a folder set with SetGameFolder reaches that instance at the next Game(). Failures come
 * back as an empty optional or false, with the reason in the optional error text.
 */
#include "GameFiles.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace fs = std::filesystem;

namespace
{
char Fold(char c)
{
    // tolower is undefined for negative values other than EOF, and a plain char above 127 may be
    // negative, hence the cast.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Fold(a[i]) != Fold(b[i]))
            return false;
    return true;
}

void SetError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

// "<name>" followed by the reason.
void SetError(std::string* error, std::string_view name, const char* reason)
{
    if (!error)
        return;
    error->assign(1, '"');
    error->append(name);
    error->push_back('"');
    error->append(reason);
}

// A name that can stand for a file at all: not empty, no NUL in it.
bool UsableName(std::string_view name, std::string* error)
{
    if (name.empty())
    {
        SetError(error, "an empty file name was given");
        return false;
    }
    // System file calls end a name at the first NUL, so the text after it would be silently
    // dropped.
    if (name.find('\0') != std::string_view::npos)
    {
        SetError(error, "the file name holds a NUL character");
        return false;
    }
    return true;
}

// The entry of a folder that the component names: the exact spelling when it
// exists, else the first case-insensitive match in name order.
std::optional<fs::path> FindEntry(const fs::path& folder, const std::string& component)
{
    std::error_code ec;
    const fs::path exact = folder / component;
    // symlink_status looks at the link itself, so a link whose target is missing still counts as
    // an entry here.
    if (fs::exists(fs::symlink_status(exact, ec)))
        return exact;
    std::vector<std::string> matches;
    // A folder that cannot be read sets ec and ends the loop, which then looks the same as finding
    // no match.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    {
        const std::string entry = it->path().filename().string();
        if (SameIgnoringCase(entry, component))
            matches.push_back(entry);
    }
    if (matches.empty())
        return std::nullopt;
    // Directory order is unspecified; sorting makes the choice repeatable. With "Map.dat" and
    // "MAP.dat" on disk, asking for "map.dat" gives "MAP.dat", as capitals sort first.
    std::sort(matches.begin(), matches.end());
    return folder / matches.front();
}

fs::path& GameRoot()
{
    // A local static is built on first use, so the root can be set or read even while other
    // statics are being initialised.
    static fs::path root;
    return root;
}
} // namespace

GameFiles::GameFiles(fs::path root) : m_root(std::move(root)) {}

GameFiles& GameFiles::Game()
{
    static GameFiles game{fs::path()};
    // With no folder set, the current directory is taken once and kept, so a later change of
    // directory does not move the root.
    if (GameRoot().empty())
    {
        std::error_code ec;
        GameRoot() = fs::current_path(ec);
    }
    game.m_root = GameRoot();
    return game;
}

void GameFiles::SetGameFolder(const fs::path& root)
{
    GameRoot() = root;
}

// On success parts holds at least one component, which the callers need for parts.size() - 1 and
// parts.back(). For example, "maps\.\A.map" gives "maps" and "A.map". After a failure parts may
// hold the components read so far.
bool GameFiles::Split(std::string_view name, std::vector<std::string>& parts, std::string* error)
{
    parts.clear();
    if (!UsableName(name, error))
        return false;
    // The colon test also refuses drive-relative names such as "C:a.map". UsableName has already
    // refused an empty name, so front() is valid.
    if (name.front() == '/' || name.front() == '\\' || (name.size() >= 2 && name[1] == ':'))
    {
        SetError(error, name, " is an absolute name; only names inside the game folder are allowed");
        return false;
    }
    std::string current;
    auto flush = [&]() -> bool {
        if (current == "..")
        {
            SetError(error, name, " leaves the game folder (\"..\" is not allowed)");
            return false;
        }
        // Empty components come from doubled or trailing separators, so "a//b/" gives "a" and "b".
        if (!current.empty() && current != ".")
            parts.push_back(current);
        current.clear();
        return true;
    };
    for (char c : name)
    {
        if (c == '\\' || c == '/')
        {
            if (!flush())
                return false;
        }
        else
        {
            current.push_back(c);
        }
    }
    // The last component has no separator after it and must be flushed here.
    if (!flush())
        return false;
    if (parts.empty())
    {
        SetError(error, name, " names no file");
        return false;
    }
    return true;
}

// Follows the first count components down from the root, using the spelling found on disk at each
// level. A count of 0 gives the root itself.
std::optional<fs::path> GameFiles::FindFolder(const std::vector<std::string>& parts, std::size_t count,
                                              std::string* error, std::string_view name) const
{
    fs::path folder = m_root;
    for (std::size_t i = 0; i < count; ++i)
    {
        std::optional<fs::path> entry = FindEntry(folder, parts[i]);
        std::error_code ec;
        if (!entry || !fs::is_directory(*entry, ec))
        {
            SetError(error, name, " not found in the game folder");
            return std::nullopt;
        }
        folder = *entry;
    }
    return folder;
}

std::optional<fs::path> GameFiles::Locate(std::string_view name, std::string* error, bool forWrite) const
{
    std::vector<std::string> parts;
    if (!Split(name, parts, error))
        return std::nullopt;
    std::optional<fs::path> folder = FindFolder(parts, parts.size() - 1, error, name);
    if (!folder)
        return std::nullopt;
    std::optional<fs::path> entry = FindEntry(*folder, parts.back());
    std::error_code ec;
    // status follows links, so a link without a target is found as an entry yet reported as not
    // existing.
    const fs::file_status status = entry ? fs::status(*entry, ec) : fs::file_status(fs::file_type::not_found);
    if (!fs::exists(status))
    {
        // A file to be written may be new: it keeps the name's own spelling.
        if (forWrite)
            return entry ? *entry : *folder / parts.back();
        SetError(error, name, " not found in the game folder");
        return std::nullopt;
    }
    if (!fs::is_regular_file(status))
    {
        SetError(error, name, " is not a regular file");
        return std::nullopt;
    }
    return entry;
}

std::optional<fs::path> GameFiles::Resolve(std::string_view name, std::string* error) const
{
    return Locate(name, error, false);
}

// Unlike Resolve, this accepts absolute names. The name is tried first as given, relative to the
// root unless absolute, and only if nothing exists there is it looked up component by component.
std::optional<fs::path> GameFiles::ResolveChosen(std::string_view name, std::string* error) const
{
    if (!UsableName(name, error))
        return std::nullopt;
    const fs::path given{std::string(name)};
    const fs::path path = given.is_absolute() || m_root.empty() ? given : m_root / given;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (fs::exists(status))
    {
        if (!fs::is_regular_file(status))
        {
            SetError(error, name, " is not a regular file");
            return std::nullopt;
        }
        return path;
    }
    // A game-folder name, with its "\" and its case-insensitive spelling.
    std::vector<std::string> parts;
    // Split serves only as a test here; its reason is discarded, so a name it refuses is reported
    // as not found.
    if (!given.is_absolute() && Split(name, parts, nullptr))
        return Resolve(name, error);
    SetError(error, name, " not found");
    return std::nullopt;
}

std::optional<fs::path> GameFiles::ResolveForWrite(std::string_view name, std::string* error) const
{
    return Locate(name, error, true);
}

bool GameFiles::WildcardMatch(std::string_view pattern, std::string_view text)
{
    // Iterative "*" and "?" matching with one backtrack point.
    std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
    while (t < text.size())
    {
        if (p < pattern.size() && (pattern[p] == '?' || Fold(pattern[p]) == Fold(text[t])))
        {
            ++p;
            ++t;
        }
        else if (p < pattern.size() && pattern[p] == '*')
        {
            star = p++;
            mark = t;
        }
        else if (star != std::string_view::npos)
        {
            // On a mismatch the latest "*" takes one more character and matching resumes after it.
            // With "*.scn" and "a.s.scn", the try at the first dot fails on "c" against the second
            // dot; mark then moves on until the second dot starts the full match.
            p = star + 1;
            t = ++mark;
        }
        else
        {
            return false;
        }
    }
    // Stars left over at the end of the text match nothing.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// Wildcards work in the last component only; folders before it are looked up as plain names. The
// result holds bare file names without their folder, and is empty for a refused pattern or a
// missing folder.
std::vector<std::string> GameFiles::List(std::string_view pattern) const
{
    std::vector<std::string> names;
    std::vector<std::string> parts;
    if (!Split(pattern, parts, nullptr))
        return names;
    std::optional<fs::path> folder = FindFolder(parts, parts.size() - 1, nullptr, pattern);
    if (!folder)
        return names;
    std::error_code ec;
    for (fs::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec))
    {
        std::error_code sec;
        if (!fs::is_regular_file(it->status(sec)))
            continue;
        const std::string entry = it->path().filename().string();
        if (WildcardMatch(parts.back(), entry))
            names.push_back(entry);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool GameFiles::Delete(std::string_view name) const
{
    // Resolve finds only existing regular files, so a folder or a missing name returns false.
    std::optional<fs::path> path = Resolve(name);
    if (!path)
        return false;
    std::error_code ec;
    return fs::remove(*path, ec);
}
