// The text resource readers on arbitrary bytes: no read beyond the text,
// every entry they keep is well formed, menus nested no deeper than the
// bound, and what they keep reads back the
// same when written out again.
#include "window/ResourceTables.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// The bad lines a reader lists one by one in its report.
constexpr std::size_t kListedBadLines = 100;

int menuDepth(const std::vector<platform::MenuEntry>& entries)
{
    int deepest = 0;
    for (const platform::MenuEntry& e : entries)
        if (e.kind == platform::MenuEntry::Kind::Popup)
            deepest = std::max(deepest, 1 + menuDepth(e.entries));
    return deepest;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    platform::ResourceReport report;

    const platform::MenuResource menu = platform::ResourceTables::parseMenu(input, "fuzz.menu", &report);
    for (const platform::MenuEntry& top : menu)
        if (top.kind != platform::MenuEntry::Kind::Popup || top.text.empty())
            std::abort();
    // Popups are never nested deeper than the bound.
    if (menuDepth(menu) > platform::ResourceTables::kMaxMenuDepth)
        std::abort();
    // Past the first hundred, bad lines are counted in one line.
    if (report.lines.size() > 4 * (kListedBadLines + 1))
        std::abort();

    for (const platform::Accelerator& a : platform::ResourceTables::parseAccelerators(input, "fuzz.accel", &report))
    {
        if (a.command == 0 || a.command > 65535)
            std::abort();
        const auto again = platform::ResourceTables::parseKey(platform::ResourceTables::keyName(a.key, a.modifiers));
        if (!again || again->key != a.key || again->modifiers != a.modifiers)
            std::abort();
    }

    for (const platform::ToolbarLayout& l : platform::ResourceTables::parseToolbars(input, "fuzz.toolbar", &report))
        if (l.strip.empty() || l.number < 1 || l.buttonCount() > l.entries.size())
            std::abort();

    for (const auto& [id, text] : platform::ResourceTables::parseStrings(input, "fuzz.strings", &report))
        if (id == 0 || id > 65535)
            std::abort();
    return 0;
}
