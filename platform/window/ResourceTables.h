#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

// One entry of a menu: a command item, a separator or a popup with entries
// of its own.
struct MenuEntry
{
    enum class Kind
    {
        Item,
        Separator,
        Popup,
    };
    Kind kind = Kind::Item;
    unsigned id = 0;  // items only
    std::string text; // items and popups
    std::vector<MenuEntry> entries; // popups only

    friend bool operator==(const MenuEntry&, const MenuEntry&) = default;
};

// A menu bar: its top-level popups in order.
using MenuResource = std::vector<MenuEntry>;

// Modifier keys of an accelerator.
enum AcceleratorModifier : unsigned
{
    ACCEL_SHIFT = 0x1,
    ACCEL_CONTROL = 0x2,
    ACCEL_ALT = 0x4,
};

// One accelerator: a virtual key (see WindowTypes.h; keypad digits are
// VK_NUMPAD0 + n, distinct from the digit keys) with its modifiers.
struct Accelerator
{
    unsigned key = 0;
    unsigned modifiers = 0;
    unsigned command = 0;

    friend bool operator==(const Accelerator&, const Accelerator&) = default;
};

using AcceleratorResource = std::vector<Accelerator>;

// One toolbar layout: its entries in order (a command id, or 0 for a
// separator) and the image strip that holds one 20x20 image per button, in
// the order of the buttons.
struct ToolbarLayout
{
    int number = 0;
    std::string strip;
    std::vector<unsigned> entries;

    std::size_t buttonCount() const;
    friend bool operator==(const ToolbarLayout&, const ToolbarLayout&) = default;
};

using ToolbarResource = std::vector<ToolbarLayout>;

// Strings by id: "prompt\ntooltip" for a command.
using StringResource = std::map<unsigned, std::string>;

// What a reader says about its input: every bad line, each with the file
// name and the line number. A bad line drops that entry only; a file that
// cannot be read at all leaves the table empty and says so in error.
struct ResourceReport
{
    std::vector<std::string> lines;
    std::string error; // empty when the file was read

    bool ok() const { return error.empty(); }
};

// The program's text resources: the files under the game folder's
// "resources" folder, each named after its resource ("MainMenu" is
// "resources/MainMenu.menu"). The grammars are in ResourceTables.cpp. Every
// problem is logged (one WARNING line per dropped line, one ERROR line for a
// file that cannot be read, is empty or too large) and also returned in
// the report; past 100 bad lines in a file the rest are only counted.
class ResourceTables
{
public:
    // The largest resource file read (larger ones are refused unread), and
    // the deepest nesting of popups in a menu (a deeper popup is dropped
    // with all it holds).
    static constexpr std::size_t kMaxFileSize = 1024 * 1024;
    static constexpr int kMaxMenuDepth = 16;

    // The resource file name of a menu, accelerator table, toolbar table or
    // string table of that name, relative to the game folder.
    static std::string menuFile(const std::string& name);
    static std::string acceleratorFile(const std::string& name);
    static std::string toolbarFile(const std::string& name);
    static std::string stringFile(const std::string& name);

    // From the game folder (GameFiles::Game()).
    static MenuResource loadMenu(const std::string& name, ResourceReport* report = nullptr);
    static AcceleratorResource loadAccelerators(const std::string& name, ResourceReport* report = nullptr);
    static ToolbarResource loadToolbars(const std::string& name, ResourceReport* report = nullptr);
    static StringResource loadStrings(const std::string& name, ResourceReport* report = nullptr);

    // From text; source names the text in the report and the log.
    static MenuResource parseMenu(std::string_view text, const std::string& source, ResourceReport* report = nullptr);
    static AcceleratorResource parseAccelerators(std::string_view text, const std::string& source,
                                                 ResourceReport* report = nullptr);
    static ToolbarResource parseToolbars(std::string_view text, const std::string& source,
                                         ResourceReport* report = nullptr);
    static StringResource parseStrings(std::string_view text, const std::string& source,
                                       ResourceReport* report = nullptr);

    // A key as the accelerator file writes it ("Ctrl+Alt+T", "Num0", "F10")
    // and back; nullopt for a name that is no key.
    static std::optional<Accelerator> parseKey(std::string_view name);
    static std::string keyName(unsigned key, unsigned modifiers);
};

} // namespace platform
