#include "window/ResourceTables.h"

#include "GameFiles.h"
#include "Logging.h"
#include "window/WindowTypes.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

// The resource files are plain text, one entry a line. In every file:
// - a line is cut at its line feed (a carriage return before it is dropped);
// - blank lines and lines whose first non-blank character is "#" are skipped;
// - tokens are separated by blanks (spaces or tabs); a text token is written
//   in double quotes, where \" stands for a quote, \\ for a backslash, \n for
//   a line feed and \t for a tab;
// - a command id is a decimal number from 1 to 65535.
// A line that breaks its grammar is dropped with a WARNING naming the file
// and the line; the rest of the file is still read.
//
// Menu ("<name>.menu"):
//     popup "<text>"            opens a popup (top level or nested)
//     item <id> "<text>"        a command item in the open popup
//     separator                 a separator in the open popup
//     end                       closes the open popup
//   Items and separators belong inside a popup. A popup still open at the
//   end of the file is closed there (with a warning). A popup line that is
//   malformed drops the popup with everything up to its "end".
//
// Accelerators ("<name>.accel"):
//     <key> <id>
//   key: modifiers joined by "+" before the key name, as "Ctrl+Alt+T";
//   modifiers Ctrl, Alt, Shift; key names 0-9, A-Z, F1-F12, Num0-Num9 (the
//   keypad digits). A key given twice keeps its first entry.
//
// Toolbars ("<name>.toolbar"):
//     layout <number> "<strip file>"
//     <entry> <entry> ...       on the lines after it, up to the next layout
//   entry: a command id, or "/" for a separator. The strip file names the
//   layout's image strip in the game folder. A layout number given twice
//   keeps its first layout.
//
// Strings ("<name>.strings"):
//     <id> "<text>"
//   An id given twice keeps its first string.

namespace platform
{

std::size_t ToolbarLayout::buttonCount() const
{
    std::size_t n = 0;
    for (unsigned e : entries)
        n += e != 0 ? 1 : 0;
    return n;
}

namespace
{
constexpr std::size_t kMaxResourceFileSize = ResourceTables::kMaxFileSize;

struct Token
{
    std::string text;
    bool quoted = false;
};

// Splits a line into tokens; false with the reason for a malformed text.
bool tokenize(std::string_view line, std::vector<Token>& tokens, std::string& why)
{
    tokens.clear();
    std::size_t i = 0;
    while (i < line.size())
    {
        const char c = line[i];
        if (c == ' ' || c == '\t')
        {
            ++i;
            continue;
        }
        Token token;
        if (c == '"')
        {
            token.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size())
            {
                const char d = line[i++];
                if (d == '"')
                {
                    closed = true;
                    break;
                }
                if (d != '\\')
                {
                    token.text += d;
                    continue;
                }
                if (i >= line.size())
                    break;
                const char e = line[i++];
                switch (e)
                {
                case '"':
                case '\\':
                    token.text += e;
                    break;
                case 'n':
                    token.text += '\n';
                    break;
                case 't':
                    token.text += '\t';
                    break;
                default:
                    why = std::string("unknown escape \\") + e;
                    return false;
                }
            }
            if (!closed)
            {
                why = "text without its closing quote";
                return false;
            }
            if (i < line.size() && line[i] != ' ' && line[i] != '\t')
            {
                why = "no blank after a text";
                return false;
            }
        }
        else
        {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            {
                if (line[i] == '"')
                {
                    why = "a quote inside a word";
                    return false;
                }
                token.text += line[i++];
            }
        }
        tokens.push_back(std::move(token));
    }
    return true;
}

bool parseNumber(const Token& token, unsigned low, unsigned high, unsigned& value)
{
    if (token.quoted || token.text.empty())
        return false;
    const char* first = token.text.data();
    const char* last = first + token.text.size();
    unsigned v = 0;
    const auto [end, ec] = std::from_chars(first, last, v);
    if (ec != std::errc() || end != last || v < low || v > high)
        return false;
    value = v;
    return true;
}

bool parseId(const Token& token, unsigned& id) { return parseNumber(token, 1, 65535, id); }

// Reads a text file line by line, reporting bad lines with their numbers.
class LineReader
{
public:
    LineReader(std::string_view text, const std::string& source, ResourceReport* report)
        : m_text(text), m_source(source), m_report(report)
    {
    }

    // The next line that is neither blank nor a comment, tokenized; a line
    // that cannot be tokenized is reported and skipped.
    bool next(std::vector<Token>& tokens)
    {
        while (!m_done)
        {
            std::size_t end = m_text.find('\n', m_pos);
            if (end == std::string_view::npos)
            {
                end = m_text.size();
                m_done = true;
            }
            std::string_view line = m_text.substr(m_pos, end - m_pos);
            m_pos = end + 1;
            ++m_line;
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            const std::size_t first = line.find_first_not_of(" \t");
            if (first == std::string_view::npos || line[first] == '#')
                continue;
            std::string why;
            if (!tokenize(line, tokens, why))
            {
                bad(why);
                continue;
            }
            return true;
        }
        return false;
    }

    void bad(const std::string& why) { warn(m_line, why); }

    void warn(int line, const std::string& why)
    {
        say(m_source + ", line " + std::to_string(line) + ": " + why + "; line dropped");
    }

    void note(const std::string& why) { say(m_source + ", line " + std::to_string(m_line) + ": " + why); }

    int line() const { return m_line; }

    // Bad lines past this many are counted, not listed one by one: a file
    // of nothing but bad lines costs no more than a good one.
    static constexpr int kMaxListed = 100;

    ~LineReader()
    {
        if (m_said <= kMaxListed)
            return;
        report(m_source + ": " + std::to_string(m_said - kMaxListed) + " more bad lines not listed");
    }

private:
    void say(const std::string& text)
    {
        if (++m_said <= kMaxListed)
            report(text);
    }

    void report(const std::string& text)
    {
        LogMessage(LOG_TO_ERROR, false, LOG_WARNING, ID_DATA_ERROR, __FILE__, __LINE__, "LineReader", "%s", text.c_str());
        if (m_report)
            m_report->lines.push_back(text);
    }

    int m_said = 0;
    std::string_view m_text;
    std::string m_source;
    ResourceReport* m_report;
    std::size_t m_pos = 0;
    bool m_done = false;
    int m_line = 0;
};

std::string tooLarge(const std::string& file)
{
    return "resource file " + file + " is larger than " + std::to_string(kMaxResourceFileSize) +
           " bytes, which no resource file is";
}

// Reads a resource file from the game folder; false (reported and logged)
// when it cannot be read or holds nothing.
bool readResourceFile(const std::string& file, std::string& text, ResourceReport* report)
{
    std::string why;
    std::string error;
    const auto path = GameFiles::Game().Resolve(file, &why);
    if (!path)
        error = "resource file " + file + " not found" + (why.empty() ? "" : " (" + why + ")");
    else
    {
        // The size is checked before anything is read, and no more than the
        // largest size allowed is read (the file may grow meanwhile).
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(*path, ec);
        std::ifstream in;
        if (!ec && size <= kMaxResourceFileSize)
            in.open(*path, std::ios::binary);
        if (!ec && size > kMaxResourceFileSize)
            error = tooLarge(file);
        else if (ec || !in)
            error = "resource file " + file + " cannot be opened";
        else
        {
            text.resize(kMaxResourceFileSize + 1);
            in.read(text.data(), static_cast<std::streamsize>(text.size()));
            text.resize(static_cast<std::size_t>(in.gcount()));
            if (in.bad())
                error = "resource file " + file + " cannot be read";
            else if (text.size() > kMaxResourceFileSize)
                error = tooLarge(file);
            else if (text.find_first_not_of(" \t\r\n") == std::string::npos)
                error = "resource file " + file + " is empty";
        }
    }
    if (error.empty())
        return true;
    text.clear();
    LogMessage(LOG_TO_ERROR, false, LOG_ERROR, ID_NOT_FOUND, __FILE__, __LINE__, __func__, "%s", error.c_str());
    if (report)
        report->error = error;
    return false;
}

struct KeyName
{
    const char* name;
    unsigned key;
};

std::optional<unsigned> keyFromName(std::string_view name)
{
    if (name.size() == 1)
    {
        const char c = name[0];
        if (c >= '0' && c <= '9')
            return static_cast<unsigned>(c);
        if (c >= 'A' && c <= 'Z')
            return static_cast<unsigned>(c);
        return std::nullopt;
    }
    unsigned n = 0;
    if (name.size() >= 2 && name[0] == 'F' && parseNumber({std::string(name.substr(1)), false}, 1, 12, n) &&
        name[1] != '0')
        return VK_F1 + n - 1;
    if (name.size() == 4 && name.substr(0, 3) == "Num" && name[3] >= '0' && name[3] <= '9')
        return VK_NUMPAD0 + static_cast<unsigned>(name[3] - '0');
    return std::nullopt;
}
} // namespace

std::string ResourceTables::menuFile(const std::string& name) { return "resources/" + name + ".menu"; }
std::string ResourceTables::acceleratorFile(const std::string& name) { return "resources/" + name + ".accel"; }
std::string ResourceTables::toolbarFile(const std::string& name) { return "resources/" + name + ".toolbar"; }
std::string ResourceTables::stringFile(const std::string& name) { return "resources/" + name + ".strings"; }

MenuResource ResourceTables::loadMenu(const std::string& name, ResourceReport* report)
{
    std::string text;
    const std::string file = menuFile(name);
    if (!readResourceFile(file, text, report))
        return {};
    return parseMenu(text, file, report);
}

AcceleratorResource ResourceTables::loadAccelerators(const std::string& name, ResourceReport* report)
{
    std::string text;
    const std::string file = acceleratorFile(name);
    if (!readResourceFile(file, text, report))
        return {};
    return parseAccelerators(text, file, report);
}

ToolbarResource ResourceTables::loadToolbars(const std::string& name, ResourceReport* report)
{
    std::string text;
    const std::string file = toolbarFile(name);
    if (!readResourceFile(file, text, report))
        return {};
    return parseToolbars(text, file, report);
}

StringResource ResourceTables::loadStrings(const std::string& name, ResourceReport* report)
{
    std::string text;
    const std::string file = stringFile(name);
    if (!readResourceFile(file, text, report))
        return {};
    return parseStrings(text, file, report);
}

MenuResource ResourceTables::parseMenu(std::string_view text, const std::string& source, ResourceReport* report)
{
    LineReader reader(text, source, report);
    MenuResource menu;
    // The open popups, innermost last; a null entry stands for a dropped
    // popup whose contents are dropped with it.
    struct Open
    {
        MenuEntry* popup;
        int line;
    };
    std::vector<Open> open;
    std::vector<Token> t;
    auto containerOf = [&]() -> std::vector<MenuEntry>* {
        if (open.empty())
            return nullptr;
        return open.back().popup ? &open.back().popup->entries : nullptr;
    };
    // Everything inside a dropped popup is dropped: the dropped ones are
    // always the innermost.
    auto dropped = [&] { return !open.empty() && !open.back().popup; };
    while (reader.next(t))
    {
        const std::string& word = t[0].quoted ? std::string() : t[0].text;
        if (word == "popup")
        {
            const bool good = t.size() == 2 && t[1].quoted && !t[1].text.empty();
            const bool tooDeep = open.size() >= static_cast<std::size_t>(ResourceTables::kMaxMenuDepth);
            if (!good)
                reader.bad("a popup needs one text in quotes");
            else if (tooDeep && !dropped())
                reader.bad("popups nested deeper than " + std::to_string(ResourceTables::kMaxMenuDepth) +
                           " levels (the popup is dropped with all it holds)");
            if (!good || tooDeep || dropped())
            {
                open.push_back({nullptr, reader.line()});
                continue;
            }
            MenuEntry popup;
            popup.kind = MenuEntry::Kind::Popup;
            popup.text = t[1].text;
            std::vector<MenuEntry>* into = open.empty() ? &menu : containerOf();
            into->push_back(std::move(popup));
            open.push_back({&into->back(), reader.line()});
        }
        else if (word == "end")
        {
            if (t.size() != 1)
                reader.bad("\"end\" takes nothing after it");
            else if (open.empty())
                reader.bad("\"end\" without an open popup");
            else
                open.pop_back();
        }
        else if (word == "item")
        {
            MenuEntry item;
            if (t.size() != 3 || !parseId(t[1], item.id) || !t[2].quoted)
            {
                reader.bad("an item needs an id from 1 to 65535 and one text in quotes");
                continue;
            }
            item.text = t[2].text;
            if (open.empty())
                reader.bad("an item outside a popup");
            else if (std::vector<MenuEntry>* into = containerOf())
                into->push_back(std::move(item));
        }
        else if (word == "separator")
        {
            if (t.size() != 1)
                reader.bad("\"separator\" takes nothing after it");
            else if (open.empty())
                reader.bad("a separator outside a popup");
            else if (std::vector<MenuEntry>* into = containerOf())
            {
                MenuEntry separator;
                separator.kind = MenuEntry::Kind::Separator;
                into->push_back(std::move(separator));
            }
        }
        else
            reader.bad("unknown entry \"" + t[0].text + "\"");
        // Pointers into the containers stay valid: a vector only grows at
        // its end, and every open popup is the last entry of its container
        // while it is open.
    }
    while (!open.empty())
    {
        reader.warn(open.back().line, "popup without its \"end\" (closed at the end of the file)");
        open.pop_back();
    }
    return menu;
}

AcceleratorResource ResourceTables::parseAccelerators(std::string_view text, const std::string& source,
                                                      ResourceReport* report)
{
    LineReader reader(text, source, report);
    AcceleratorResource table;
    std::vector<Token> t;
    while (reader.next(t))
    {
        if (t.size() != 2 || t[0].quoted)
        {
            reader.bad("an accelerator is a key and a command id");
            continue;
        }
        std::optional<Accelerator> a = parseKey(t[0].text);
        if (!a)
        {
            reader.bad("unknown key \"" + t[0].text + "\"");
            continue;
        }
        if (!parseId(t[1], a->command))
        {
            reader.bad("an accelerator's command is an id from 1 to 65535");
            continue;
        }
        bool taken = false;
        for (const Accelerator& b : table)
            taken = taken || (b.key == a->key && b.modifiers == a->modifiers);
        if (taken)
        {
            reader.bad("the key " + t[0].text + " has an accelerator already");
            continue;
        }
        table.push_back(*a);
    }
    return table;
}

ToolbarResource ResourceTables::parseToolbars(std::string_view text, const std::string& source,
                                              ResourceReport* report)
{
    LineReader reader(text, source, report);
    ToolbarResource layouts;
    std::set<int> numbers;
    bool inLayout = false; // entries go to layouts.back()
    bool skipping = false; // the entries of a dropped layout
    std::vector<Token> t;
    while (reader.next(t))
    {
        if (!t[0].quoted && t[0].text == "layout")
        {
            unsigned number = 0;
            if (t.size() != 3 || !parseNumber(t[1], 1, 1000, number) || !t[2].quoted || t[2].text.empty())
            {
                reader.bad("a layout needs a number from 1 to 1000 and a strip file name in quotes");
                inLayout = false;
                skipping = true;
                continue;
            }
            if (!numbers.insert(static_cast<int>(number)).second)
            {
                reader.bad("layout " + std::to_string(number) + " is given already");
                inLayout = false;
                skipping = true;
                continue;
            }
            layouts.push_back({static_cast<int>(number), t[2].text, {}});
            inLayout = true;
            skipping = false;
            continue;
        }
        if (skipping)
            continue;
        if (!inLayout)
        {
            reader.bad("toolbar entries before any layout");
            continue;
        }
        std::vector<unsigned> entries;
        bool good = true;
        for (const Token& token : t)
        {
            unsigned id = 0;
            if (!token.quoted && token.text == "/")
                entries.push_back(0);
            else if (parseId(token, id))
                entries.push_back(id);
            else
            {
                reader.bad("a toolbar entry is a command id or \"/\", not \"" + token.text + "\"");
                good = false;
                break;
            }
        }
        if (good)
            layouts.back().entries.insert(layouts.back().entries.end(), entries.begin(), entries.end());
    }
    return layouts;
}

StringResource ResourceTables::parseStrings(std::string_view text, const std::string& source, ResourceReport* report)
{
    LineReader reader(text, source, report);
    StringResource strings;
    std::vector<Token> t;
    while (reader.next(t))
    {
        unsigned id = 0;
        if (t.size() != 2 || !parseId(t[0], id) || !t[1].quoted)
        {
            reader.bad("a string is an id from 1 to 65535 and one text in quotes");
            continue;
        }
        if (!strings.emplace(id, t[1].text).second)
            reader.bad("string " + std::to_string(id) + " is given already");
    }
    return strings;
}

std::optional<Accelerator> ResourceTables::parseKey(std::string_view name)
{
    Accelerator a;
    while (true)
    {
        const std::size_t plus = name.find('+');
        if (plus == std::string_view::npos)
            break;
        const std::string_view modifier = name.substr(0, plus);
        unsigned bit = 0;
        if (modifier == "Ctrl")
            bit = ACCEL_CONTROL;
        else if (modifier == "Alt")
            bit = ACCEL_ALT;
        else if (modifier == "Shift")
            bit = ACCEL_SHIFT;
        if (bit == 0 || (a.modifiers & bit))
            return std::nullopt;
        a.modifiers |= bit;
        name.remove_prefix(plus + 1);
    }
    const std::optional<unsigned> key = keyFromName(name);
    if (!key)
        return std::nullopt;
    a.key = *key;
    return a;
}

std::string ResourceTables::keyName(unsigned key, unsigned modifiers)
{
    std::string name;
    if (modifiers & ACCEL_CONTROL)
        name += "Ctrl+";
    if (modifiers & ACCEL_ALT)
        name += "Alt+";
    if (modifiers & ACCEL_SHIFT)
        name += "Shift+";
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        name += static_cast<char>(key);
    else if (key >= VK_F1 && key <= VK_F12)
    {
        name += 'F';
        name += std::to_string(key - VK_F1 + 1);
    }
    else if (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9)
    {
        name += "Num";
        name += std::to_string(key - VK_NUMPAD0);
    }
    else
        name += "?";
    return name;
}

} // namespace platform
