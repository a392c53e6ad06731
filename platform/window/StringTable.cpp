/*
 * Serves strings by id from one table for the whole process. It is loaded on the first lookup and
 * then kept, even when that load failed, until reload or set replaces it.
 */
#include "window/StringTable.h"

#include <optional>

namespace platform
{

namespace
{
std::optional<StringResource>& table()
{
    static std::optional<StringResource> strings;
    return strings;
}

const StringResource& strings()
{
    if (!table())
        StringTable::reload();
    return *table();
}

// Lines count from 0: for "Open\nOpen a file", index 1 skips one line feed and gives "Open a
// file". A text with too few lines gives an empty string.
std::string line(const std::string& text, int index)
{
    std::size_t start = 0;
    for (int i = 0; i < index; ++i)
    {
        const std::size_t feed = text.find('\n', start);
        if (feed == std::string::npos)
            return {};
        start = feed + 1;
    }
    const std::size_t feed = text.find('\n', start);
    return text.substr(start, feed == std::string::npos ? std::string::npos : feed - start);
}
} // namespace

std::string StringTable::loadString(unsigned id)
{
    const StringResource& s = strings();
    const auto it = s.find(id);
    return it == s.end() ? std::string() : it->second;
}

std::string StringTable::prompt(unsigned id) { return line(loadString(id), 0); }

std::string StringTable::tooltip(unsigned id) { return line(loadString(id), 1); }

bool StringTable::reload(ResourceReport* report)
{
    ResourceReport own;
    ResourceReport& r = report ? *report : own;
    table() = ResourceTables::loadStrings("Strings", &r);
    return r.ok();
}

void StringTable::set(StringResource strings) { table() = std::move(strings); }

} // namespace platform
