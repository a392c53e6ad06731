/*
 * Turns the stored settings of a file dialog into a request for the platform's own dialog and runs
 * it. Request builds the starting path, the name filters and the checks; DoModal hands them to the
 * open or save call and keeps the chosen path in m_pathName. The open and save classes differ in
 * the flag they give the base constructor, which decides the title, the checks that apply and the
 * call made.
 */
#include "XCFileDialog.h"

#include "Logging.h"

#include <algorithm>
#include <filesystem>

namespace
{
// Strips spaces only, not tabs; a text of nothing but spaces becomes empty.
std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

bool HasWildcard(const std::string& name)
{
    return name.find_first_of("*?") != std::string::npos;
}

// "*.*" means every file, as the player expects from it.
std::string PatternList(const std::string& patterns)
{
    // Patterns may be parted by semicolons, spaces or both, and empty pieces are dropped: "*.btl;
    // *.*" becomes "*.btl *".
    std::string out;
    std::string one;
    auto flush = [&]
    {
        const std::string p = Trimmed(one);
        one.clear();
        if (p.empty())
            return;
        if (!out.empty())
            out += ' ';
        out += p == "*.*" ? "*" : p;
    };
    for (char c : patterns)
    {
        if (c == ';' || c == ' ')
            flush();
        else
            one += c;
    }
    // The last pattern has no separator after it, so it is added here.
    flush();
    return out;
}
// The patterns of a name filter: inside its last parentheses, or the whole.
std::string FilterPatterns(const std::string& filter)
{
    const auto open = filter.rfind('(');
    if (open == std::string::npos || filter.empty() || filter.back() != ')')
        return filter;
    // The 2 stands for both parentheses: in "Battle Files (*.btl)" the size is 20 and the opening
    // one is at 13, which leaves 5 characters, "*.btl".
    return filter.substr(open + 1, filter.size() - open - 2);
}
} // namespace

std::string FileDialogInitialName(const std::string& currentDirectory, const char* fileName,
                                  const char* defaultExtension)
{
    std::string name = currentDirectory + "/";
    if (fileName && *fileName)
        name += fileName;
    else
        name.append("*.").append(defaultExtension ? defaultExtension : "");
    return name;
}

std::vector<std::string> FileDialogNameFilters(const char* filter)
{
    std::vector<std::string> parts;
    std::string part;
    for (const char* p = filter ? filter : ""; *p; ++p)
    {
        if (*p == '|')
        {
            parts.push_back(part);
            part.clear();
        }
        else
        {
            part += *p;
        }
    }
    // A last part without a closing bar still counts.
    if (!part.empty())
        parts.push_back(part);

    std::vector<std::string> filters;
    // Parts are taken in pairs, so a description at the end with no pattern part is dropped.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2)
    {
        const std::string patterns = PatternList(parts[i + 1]);
        if (patterns.empty())
            continue;
        std::string description = Trimmed(parts[i]);
        // The description often shows the patterns itself: they are given
        // once, from the pattern part.
        if (!description.empty() && description.back() == ')')
        {
            const auto open = description.rfind('(');
            if (open != std::string::npos)
                description = Trimmed(description.substr(0, open));
        }
        if (description.empty())
        {
            // With no description the patterns stand alone, a form that FilterPatterns returns
            // whole.
            filters.push_back(patterns);
            continue;
        }
        // "Battle Files (*.btl)|*.btl|" has been cut to "Battle Files" and gets its patterns back
        // here. FilterPatterns relies on this form, with the patterns in the last parentheses at
        // the very end.
        std::string named = description;
        named.append(" (").append(patterns).append(")");
        filters.push_back(named);
    }
    return filters;
}

XCFileDialog::XCFileDialog(bool save, const char* defaultExtension, const char* fileName, unsigned flags,
                           const char* filter, platform::Window* parent)
    : m_save(save), m_defaultExtension(defaultExtension ? defaultExtension : ""),
      m_fileName(fileName ? fileName : ""), m_flags(flags), m_filter(filter ? filter : ""), m_parent(parent)
{
}

platform::FileDialogRequest XCFileDialog::Request() const
{
    platform::FileDialogRequest request;
    request.title = m_save ? "Save As" : "Open";
    std::error_code ec;
    // The form with an error code does not throw; if the current folder cannot be found, "." is
    // used in its place.
    const std::filesystem::path current = std::filesystem::current_path(ec);
    request.initialPath =
        FileDialogInitialName(ec ? std::string(".") : current.string(), m_fileName, m_defaultExtension);
    request.nameFilters = FileDialogNameFilters(m_filter);
    // A wildcard name shows the files it matches: it is a filter of its own
    // unless one of the filters already has exactly its patterns.
    const std::string name = std::filesystem::path(request.initialPath).filename().string();
    if (HasWildcard(name))
    {
        // The name goes through PatternList like the filters did, so "*.*" matches a filter
        // already listed as "*".
        const std::string patterns = PatternList(name);
        const bool listed = std::any_of(request.nameFilters.begin(), request.nameFilters.end(),
                                        [&](const std::string& f) { return FilterPatterns(f) == patterns; });
        if (!listed)
            request.nameFilters.insert(request.nameFilters.begin(), patterns);
    }
    request.defaultSuffix = m_defaultExtension.c_str();
    // Each check belongs to one kind of dialog: the flag for an existing file has no effect when
    // saving, nor the overwrite flag when opening.
    request.mustExist = !m_save && (m_flags & OFN_FILEMUSTEXIST) != 0;
    request.confirmOverwrite = m_save && (m_flags & OFN_OVERWRITEPROMPT) != 0;
    return request;
}

int XCFileDialog::DoModal()
{
    const platform::FileDialogRequest request = Request();
    const auto chosen =
        m_save ? platform::saveFile(request, m_parent) : platform::openFile(request, m_parent);
    // An empty path is treated as a cancel, and m_pathName keeps its earlier value in both cases.
    if (!chosen || chosen->empty())
        return IDCANCEL;
    m_pathName = chosen->c_str();
    return IDOK;
}

XCFileOpenDialog::XCFileOpenDialog(const char* defaultExtension, const char* fileName, unsigned flags,
                                   const char* filter, platform::Window* parent)
    : XCFileDialog(false, defaultExtension, fileName, flags, filter, parent)
{
}

// The unnamed first argument is ignored; the rest is handled as in the shorter constructor.
XCFileOpenDialog::XCFileOpenDialog(const char*, const char* defaultExtension, const char* fileName,
                                   unsigned flags, const char* filter, platform::Window* parent)
    : XCFileDialog(false, defaultExtension, fileName, flags, filter, parent)
{
}

XCFileSaveDialog::XCFileSaveDialog(const char* defaultExtension, const char* fileName, unsigned flags,
                                   const char* filter, platform::Window* parent)
    : XCFileDialog(true, defaultExtension, fileName, flags, filter, parent)
{
}

XCFileSaveDialog::XCFileSaveDialog(const char*, const char* defaultExtension, const char* fileName,
                                   unsigned flags, const char* filter, platform::Window* parent)
    : XCFileDialog(true, defaultExtension, fileName, flags, filter, parent)
{
}
